/*
 * Checks which names count as batch names, which files of a folder belong to a batch, and what a
 * deletion removes, keeps and counts. The tests on files fill a fresh folder with one-byte files,
 * call DeleteBatchFiles or BatchFiles, and compare the names left with an exact set, so a file
 * wrongly kept shows as well as one wrongly deleted. The tests on names alone go through tables of
 * cases and touch no files.
 */
#include "common/platform/batch_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

TEST(BatchName, SevenAsciiLettersOrDigitsOnly) {
  struct Case {
    std::string name;
    bool batch;
  };
  // The name with the zero byte is built with its length, since a plain literal would end at six
  // characters and be refused for its length instead of its content.
  const Case cases[] = {
      {"ABCDEFG", true},    {"abc1234", true},    {"0000001", true},    {"ABCDEF", false},  // six
      {"ABCDEFGH", false},  // eight
      {"", false},          {"ABC DEF", false},   {"ABC.DEF", false},   {"AB/CDEF", false},
      {"AB\\CDEF", false},  {"..ABCDE", false},   {"ABCDEF-", false},   {"ABCDEF_", false},
      {std::string("ABCDEF\0", 7), false},        {"ABCDEF\xC9", false},  // a Windows-1252 letter
  };
  for (const Case& c : cases) EXPECT_EQ(IsBatchName(c.name), c.batch) << c.name;
}

// The framework makes a new object for each test, so no test sees another's files. Names returns a
// set because a folder's listing has no fixed order.
class BatchFilesTest : public ::testing::Test {
 protected:
  void Make(const std::string& name) { std::ofstream(dir / name) << "x"; }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
  }
  TestFolder dir;
};

TEST_F(BatchFilesTest, EveryFileWhoseNameBeginsWithTheBatchNameInAnyCase) {
  for (const char* name : {"ABCDEFG.DBF", "abcdefg.cdx", "AbcdefgA.FPT", "ABCDEFG.EBK", "ABCDEFG", "ABCDEF.DBF",
                           "XABCDEFG.DBF", "ABCDEFG.DBF.1234.0.tmp$", "abcdefg.hdr.9.9.TMP$", "OTHER01.DBF"}) {
    Make(name);
  }
  fs::create_directory(dir / "ABCDEFG.DIR");
  fs::create_symlink("/etc/hostname", dir / "ABCDEFG.LNK");

  const BatchFileDeletion all = DeleteBatchFiles(dir.path(), "ABCDEFG");
  // The six are the four names with an ending, the bare "ABCDEFG" and the link. The folder and the
  // two temporary files match by name but are passed over, and do not count as failures.
  EXPECT_EQ(all.deleted, 6);
  EXPECT_TRUE(all.Complete());
  EXPECT_EQ(Names(), (std::set<std::string>{"ABCDEF.DBF", "XABCDEFG.DBF", "ABCDEFG.DBF.1234.0.tmp$",
                                            "abcdefg.hdr.9.9.TMP$", "OTHER01.DBF", "ABCDEFG.DIR"}));
  EXPECT_TRUE(fs::exists("/etc/hostname"));  // the link went, not what it leads to
}

TEST_F(BatchFilesTest, NamedKindsOnly) {
  for (const char* name : {"ABCDEFG.DBF", "abcdefg.cdx", "ABCDEFGA.DBF", "abcdefga.fpt", "ABCDEFG.HDR", "ABCDEFG.EEL"}) {
    Make(name);
  }
  // The batch name and the kinds are given in mixed case on purpose. No ".SEQ" file exists, which
  // is not a failure, so the count is three.
  const BatchFileDeletion some = DeleteBatchFiles(dir.path(), "abcdefg", BatchKinds({".CDX", "a.fpt", "A.DBF", ".SEQ"}));
  EXPECT_EQ(some.deleted, 3);
  EXPECT_EQ(Names(), (std::set<std::string>{"ABCDEFG.DBF", "ABCDEFG.HDR", "ABCDEFG.EEL"}));
  EXPECT_EQ(BatchFiles(dir.path(), "ABCDEFG", [](std::string_view rest) { return rest != ".EEL"; }).size(), 2u);
}

TEST_F(BatchFilesTest, NothingForANameThatIsNotABatchName) {
  // ".." leads to the parent folder, which cannot be opened for writing, so Make creates nothing
  // for it and only four files exist.
  for (const char* name : {"ABCDEF.DBF", "ABCDEFGH.DBF", "A.DBF", "..", "X"}) Make(name);
  // "../ABCD" and "ABC?EFG" have the right length of seven and are refused for their characters
  // alone.
  for (const char* name : {"", "ABCDEF", "ABCDEFGH", "A", "../ABCD", "*", "ABC?EFG"}) {
    EXPECT_EQ(DeleteBatchFiles(dir.path(), name).deleted, 0) << name;
  }
  EXPECT_EQ(Names().size(), 4u);
  EXPECT_TRUE(BatchFiles(fs::path(), "ABCDEFG").empty());  // no folder: not the working folder
}

TEST_F(BatchFilesTest, FilesThatCannotBeDeletedAreCounted) {
  if (::geteuid() == 0) GTEST_SKIP() << "root deletes in read-only folders";
  Make("ABCDEFG.DBF");
  Make("ABCDEFG.HDR");
  ::chmod(dir.path().c_str(), 0500);
  // The folder can still be listed, so both files are found and each refused removal counts as a
  // failure.
  const BatchFileDeletion result = DeleteBatchFiles(dir.path(), "ABCDEFG");
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(result.deleted, 0);
  EXPECT_EQ(result.failed, 2);
  EXPECT_FALSE(result.Complete());
}

TEST_F(BatchFilesTest, AReadOnlyFileIsKeptAndCountedAsFailed) {
  Make("ABCDEFG.DBF");
  Make("ABCDEFG.HDR");
  // The folder stays writable, so the system itself would allow the removal; the file is kept by
  // the permission check in DeleteBatchFiles.
  fs::permissions(dir / "ABCDEFG.HDR", fs::perms::owner_read | fs::perms::group_read);
  const BatchFileDeletion result = DeleteBatchFiles(dir.path(), "ABCDEFG");
  EXPECT_EQ(result.deleted, 1);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(Names(), (std::set<std::string>{"ABCDEFG.HDR"}));
}

TEST_F(BatchFilesTest, ABatchRemovedButForTheKindsItKeeps) {
  for (const char* name : {"ABCDEFG.DBF", "ABCDEFG.CDX", "ABCDEFG.FPT", "ABCDEFG.HDR", "ABCDEFGA.DBF", "ABCDEFGA.CDX",
                           "ABCDEFGA.FPT", "ABCDEFG.EEL", "abcdefg.ebk", "ABCDEFG.OMN", "ABCDEFG.EFB", "ABCDEFG.EF$",
                           "ABCDEFG.EB$", "ABCDEFG.OM$", "ABCDEFGA.EBK", "ABCDEFG.ESQ", "ABCDEF.DBF", "ABCDEFH.DBF"}) {
    Make(name);
  }
  std::vector<std::string_view> keep(std::begin(kBackupArchiveKinds), std::end(kBackupArchiveKinds));
  keep.push_back(kActionLogKind);
  // Sixteen of the files belong to the batch and seven are kept, leaving nine. "ABCDEFGA.EBK" is
  // among those deleted, because its rest is "A.EBK" and not ".EBK".
  EXPECT_EQ(DeleteBatchFiles(dir.path(), "ABCDEFG", AllBatchFilesExcept(keep)).deleted, 9);
  EXPECT_EQ(Names(), (std::set<std::string>{"ABCDEFG.EEL", "abcdefg.ebk", "ABCDEFG.OMN", "ABCDEFG.EFB", "ABCDEFG.EF$",
                                            "ABCDEFG.EB$", "ABCDEFG.OM$", "ABCDEF.DBF", "ABCDEFH.DBF"}));
  // The archives survive a second time; only the action log, no longer among the kinds kept, is
  // left to delete.
  EXPECT_EQ(DeleteBatchFiles(dir.path(), "ABCDEFG", AllBatchFilesExcept(kBackupArchiveKinds)).deleted, 1);
  EXPECT_FALSE(fs::exists(dir / "ABCDEFG.EEL"));
}

TEST(BatchNameOfTable, TheNameWithoutItsKindWhenThatIsABatchName) {
  struct Case {
    const char* table;
    std::optional<std::string> batch;
  };
  // The folder part plays no role and the letter case is kept. "ABCDEFG" without an ending loses
  // its own last four letters and leaves "ABC", which is no batch name.
  const Case cases[] = {
      {"/data/ABCDEFG.DBF", "ABCDEFG"}, {"abcdefg.dbf", "abcdefg"}, {"/data/ABCDEF.DBF", std::nullopt},
      {"/data/ABCDEFGA.DBF", std::nullopt}, {"ABCDEFG", std::nullopt}, {".DBF", std::nullopt},
      {"", std::nullopt}, {"/data/ABC DEF.DBF", std::nullopt}, {"VRLTIME.DBF", "VRLTIME"},
  };
  for (const Case& c : cases) EXPECT_EQ(BatchNameOfTable(c.table), c.batch) << c.table;
}

}  // namespace
}  // namespace plox
