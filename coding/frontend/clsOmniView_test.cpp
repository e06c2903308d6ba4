// The record viewer over fixture tables of the data-entry program: each answer of the look-up,
// the display texts, the not-found texts, the files untouched by its use, a damaged index and
// a table the data-entry program holds.
#include "coding/frontend/clsOmniView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;
using tables_testing::FolderContents;
using tables_testing::SampleCert;

// Each test gets its own folder and fake dialogs; scoped is declared after dialogs because it
// refers to them and must be destroyed first. What building the tables says goes to separate
// dialogs, so dialogs.requests holds only what is asked outside those scopes.
class OmniViewTest : public ::testing::Test {
 protected:
  fs::path data() const { return folder.path(); }

  // A table of the data-entry program with the certificates given; `marker` goes into their
  // Part II so that the table a record came from shows.
  void MakeTable(const std::string& name, const std::vector<std::string>& numbers, const std::string& marker) {
    // The data-entry program's own messages (no state table here) are not the viewer's.
    FakeUserDialogs entryDialogs;
    ScopedUserDialogs entryScope(entryDialogs);
    xbase::Code4 writer;
    TVorelFile file(writer, name, data(), kMainFile);
    // A fatal assertion in a helper leaves only the helper; the test that called it runs on with
    // the failure recorded.
    ASSERT_TRUE(file.IsOpen());
    for (const std::string& n : numbers) {
      CertRecord r = SampleCert(n);
      r.lines[4].text = marker + " " + n;
      // The Id flag is left out, so that the flags test sees a false one among the true.
      r.SetFlag(kCertContinuedIc | kCertContinuedPartII | kCertIncomplete, true);
      ASSERT_EQ(file.Append(r), 0);
    }
    // Closed before its context is undone and before the viewer opens the same files.
    EXPECT_EQ(file.Close(), 0);
    xbase::code4initUndo(writer);
  }

  // The main table ABC1234 with 000001 to 000003, the additional-information table with 000002.
  void MakeBatch(bool withAdditionalInfo = true) {
    // 000002 is in both tables and so shows which one answered; 000001 is in the main table only.
    MakeTable("ABC1234.DBF", {"000001", "000002", "000003"}, "MAIN");
    if (withAdditionalInfo) MakeTable("ABC1234A.DBF", {"000002"}, "ADDITIONAL");
  }

  TestFolder folder;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
};

TEST_F(OmniViewTest, EachAnswerOfTheLookUp) {
  MakeBatch();
  // Taken once the tables are built and compared after the viewer is gone, so that opening,
  // seeking and closing are all covered.
  const auto before = FolderContents(data());
  {
    TOmniView viewer((data() / "ABC1234.QIN").string());
    EXPECT_TRUE(viewer.MainExists());
    EXPECT_TRUE(viewer.AdditionalInfoExists());
    ASSERT_TRUE(viewer.FindCertificate("ABC1234.DBF", data()));
    EXPECT_TRUE(viewer.AdditionalInfoOpen());
    struct Case {
      const char* number;
      bool showOriginal;
      int answer;
      const char* partII;
    };
    // One viewer serves all cases, with the switch changed between look-ups. 000001 with the
    // original shown answers 2 although only the main table has it, as a main-table hit gives 2 in
    // that mode.
    const Case cases[] = {
        {"000002", false, kFoundInAdditionalInfo, "ADDITIONAL 000002"},
        {"000002", true, kFoundInAdditionalInfo, "MAIN 000002"},
        {"000001", false, kFoundInMainTable, "MAIN 000001"},
        {"000001", true, kFoundInAdditionalInfo, "MAIN 000001"},
        {"000009", false, kCertificateNotFound, nullptr},
        {"000009", true, kCertificateNotFound, nullptr},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.number) + (c.showOriginal ? " original" : ""));
      viewer.showOriginal = c.showOriginal;
      EXPECT_EQ(viewer.LocateCertificate(c.number), c.answer);
      if (c.partII != nullptr) {
        viewer.ShowRecord();
        // The texts keep the blank padding of the table's columns.
        EXPECT_EQ(trim_right(viewer.Text(kPartII)), c.partII);
      }
    }
    viewer.CloseTables();
  }
  const auto after = FolderContents(data());
  // Fatal, because the loop below indexes before by the size of after.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << after[i].first;
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(OmniViewTest, TheDisplayTextsAndFlagsOfARecordAndOfNone) {
  MakeBatch(false);
  // A bare name: the data folder reaches this viewer only through FindCertificate.
  TOmniView viewer("ABC1234.QIN");
  EXPECT_FALSE(viewer.AdditionalInfoExists());
  ASSERT_TRUE(viewer.FindCertificate("ABC1234.DBF", data()));
  EXPECT_FALSE(viewer.AdditionalInfoOpen());
  ASSERT_EQ(viewer.LocateCertificate("000003"), kFoundInMainTable);
  viewer.ShowRecord();
  std::vector<std::string> texts;
  for (int i = 0; i < kOmniTextCount; ++i) texts.push_back(trim_right(viewer.Text(static_cast<OmniText>(i))));
  // In the order of OmniText; the fourteenth, MAIN 000003, is kPartII with the marker from
  // MakeTable.
  const std::vector<std::string> expected = {
      "F", "45", "YEARS", "03/14/2003", "CARDIAC ARREST", "MINUTES", "MYOCARDIAL INFARCTION", "2 DAYS",
      "CORONARY ARTERY DISEASE", "YEARS", "DIABETES", "10 YRS", "FELL FROM LADDER", "MAIN 000003",
      "03/10/2003", "0", "03/01/2003", "N", "1", "HOME", "NONE"};
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(viewer.Flag(kContinuesIb));
  EXPECT_TRUE(viewer.Flag(kContinuesIc));
  EXPECT_FALSE(viewer.Flag(kContinuesId));
  EXPECT_TRUE(viewer.Flag(kContinuesPartII));
  EXPECT_TRUE(viewer.Flag(kIncomplete));
  // Without an additional-information table only 1 and -1 come.
  EXPECT_EQ(viewer.LocateCertificate("000002"), kFoundInMainTable);
  EXPECT_EQ(viewer.LocateCertificate("000004"), kCertificateNotFound);

  // ShowRecord left four flags set, so the false ones below prove the clearing. The texts are
  // compared untrimmed, since one blank and three blanks differ.
  viewer.ShowNotFound();
  texts.clear();
  for (int i = 0; i < kOmniTextCount; ++i) texts.push_back(viewer.Text(static_cast<OmniText>(i)));
  const std::vector<std::string> notFound = {" ",   " ",   " ",   " ",   kOmniRecordNotFound, "   ", " ",
                                             "   ", "   ", "   ", "   ", "   ", "   ", "   ",
                                             " ",   " ",   " ",   " ",   " ",   " ",   " "};
  EXPECT_EQ(texts, notFound);
  for (int i = 0; i < kOmniFlagCount; ++i) EXPECT_FALSE(viewer.Flag(static_cast<OmniFlag>(i)));
}

TEST_F(OmniViewTest, NoTableADamagedIndexAndATableHeldElsewhere) {
  {
    TOmniView viewer("ABC1234.QIN");
    EXPECT_FALSE(viewer.FindCertificate("ABC1234.DBF", data()));
    EXPECT_FALSE(viewer.InUse());
    EXPECT_FALSE(viewer.FindCertificate("", data()));
  }
  EXPECT_TRUE(fs::is_empty(data()));

  MakeBatch();
  tables_testing::WriteText(data() / "ABC1234.CDX", std::string(600, '\x01'));
  // The .CDX is already overwritten here; the failed open must leave even the damaged file as it
  // is.
  const auto before = FolderContents(data());
  {
    TOmniView viewer("ABC1234.QIN");
    EXPECT_FALSE(viewer.FindCertificate("ABC1234.DBF", data()));
    // The table object exists after this failed open, so the false comes from an error code other
    // than 70.
    EXPECT_FALSE(viewer.InUse());
  }
  EXPECT_EQ(FolderContents(data()), before);

  // Table, index and memo file go together, so that MakeTable starts from none of them.
  fs::remove(data() / "ABC1234.CDX");
  fs::remove(data() / "ABC1234.DBF");
  fs::remove(data() / "ABC1234.FPT");
  MakeTable("ABC1234.DBF", {"000001"}, "MAIN");
  FakeUserDialogs entryDialogs;
  // An optional, so that the scope can end before the viewer runs: messages from opening held go
  // to entryDialogs, the viewer's to the fixture's dialogs.
  std::optional<ScopedUserDialogs> entryScope(std::in_place, entryDialogs);
  xbase::Code4 entry;
  TVorelFile held(entry, "ABC1234.DBF", data(), kMainFile);
  ASSERT_TRUE(held.IsOpen());
  entryScope.reset();
  TOmniView viewer("ABC1234.QIN");
  EXPECT_FALSE(viewer.FindCertificate("ABC1234.DBF", data()));
  EXPECT_TRUE(viewer.InUse());
  EXPECT_TRUE(dialogs.requests.empty());
}

}  // namespace
}  // namespace plox::quil
