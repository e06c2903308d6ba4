// The read-only kind of the record-file class: a look into a batch's certificate table that
// another program may hold, which finds, reads and walks the rows and never makes, indexes,
// converts or writes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

using tables_testing::FolderContents;
using tables_testing::SampleCert;

class ReadOnlyTest : public tables_testing::TableTest {
 protected:
  // BATCH01 with the certificates 000010, 000020 and 000030, and its header file.
  void MakeBatch() {
    WriteHeader("BATCH01.HDR");
    xbase::Code4 writer;
    TVorelFile file(writer, "BATCH01.DBF", data(), kMainFile);
    ASSERT_TRUE(file.IsOpen());
    for (const char* n : {"000020", "000010", "000030"}) ASSERT_EQ(file.Append(SampleCert(n)), 0);
    EXPECT_EQ(file.Close(), 0);
    xbase::code4initUndo(writer);
  }
};

TEST_F(ReadOnlyTest, ReadsAndWalksTheRowsAndChangesNoByte) {
  MakeBatch();
  const auto before = FolderContents(data());
  {
    TVorelFile file(code, "batch01.dbf", data(), kMainFileReadOnly);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Count(kCountLive), 3);
    CertRecord r;
    ASSERT_EQ(file.Seek(r, "000020"), 0);
    EXPECT_EQ(tables_testing::WithoutPadding(r).certNumber, "000020");
    EXPECT_EQ(tables_testing::WithoutPadding(r).lines[0].text, "CARDIAC ARREST");
    EXPECT_EQ(file.Seek(r, "000025"), -1);
    ASSERT_TRUE(file.SelectTag(1));
    ASSERT_EQ(file.First(r), 0);
    EXPECT_EQ(tables_testing::WithoutPadding(r).certNumber, "000010");
    EXPECT_EQ(file.Next(r), 0);
    EXPECT_EQ(file.Position(), 2);
    // Every change is refused.
    EXPECT_EQ(file.Append(SampleCert("000040")), -1);
    EXPECT_EQ(file.Update(SampleCert("000010"), "000010"), -1);
    EXPECT_EQ(file.UpdateFlags("000010", 256), -1);
    EXPECT_EQ(file.WriteRecord(SampleCert("000010")), -1);
    EXPECT_EQ(file.Delete("000010"), 0);
    EXPECT_EQ(file.Pack(), 0);
    EXPECT_FALSE(file.CloseAndDeleteFiles());
    EXPECT_EQ(file.Count(kCountLive), 3);
  }
  xbase::code4initUndo(code);
  EXPECT_EQ(FolderContents(data()), before);
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(ReadOnlyTest, WhatIsNotThereOrNotWholeIsNotMadeAndNotOpened) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int code;
  };
  const std::vector<Case> cases = {
      {"no table", [] {}, xbase::e4open},
      {"no index",
       [this] {
         MakeBatch();
         std::filesystem::remove(data() / "BATCH01.CDX");
       },
       xbase::e4index},
      {"a damaged index",
       [this] {
         MakeBatch();
         tables_testing::WriteText(data() / "BATCH01.CDX", std::string(1024, 'x'));
       },
       xbase::e4index},
      {"the older layout",
       [this] {
         tables_testing::BuildTable(data() / "BATCH01.DBF",
                                    tables_testing::CertFieldsWithout(tables_testing::NewerCertFields()), {},
                                    tables_testing::TagsOf<OMNVOREL_TBL>());
       },
       kOlderCertLayout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(data())) {
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    }
    c.arrange();
    const auto before = FolderContents(data());
    xbase::Code4 viewer;
    TVorelFile file(viewer, "BATCH01.DBF", data(), kMainFileReadOnly);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Open("BATCH01.DBF"), c.code);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(FolderContents(data()), before);
    EXPECT_TRUE(dialogs.requests.empty());
  }
}

TEST_F(ReadOnlyTest, ATableHeldByTheDataEntryProgramFailsWithItsCode70) {
  MakeBatch();
  // The data-entry program holds its open batch exclusively.
  xbase::Code4 entry;
  TVorelFile held(entry, "BATCH01.DBF", data(), kMainFile);
  ASSERT_TRUE(held.IsOpen());
  xbase::Code4 viewer;
  TVorelFile file(viewer, "BATCH01.DBF", data(), kMainFileReadOnly);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(xbase::code4errorCode(viewer), xbase::e4open);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(held.Close(), 0);
  EXPECT_EQ(file.Open("BATCH01.DBF"), 0);
  EXPECT_TRUE(file.IsOpen());
}

}  // namespace
}  // namespace plox
