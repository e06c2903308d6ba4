#include "common/platform/file_renames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

class FileRenamesTest : public ::testing::Test {
 protected:
  void Make(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // Every file under the test folder, by its path below it, with its text.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (e.is_regular_file()) files[fs::relative(e.path(), dir.path()).string()] = FileBytes(e.path());
    }
    return files;
  }
  TestFolder dir;
};

TEST_F(FileRenamesTest, AllRenamesOrNone) {
  Make(dir / "a", "1");
  Make(dir / "b", "2");
  Make(dir / "taken", "3");
  EXPECT_TRUE(RenameAllOrNone({{dir / "a", dir / "a2"}, {dir / "b", dir / "b2"}}));
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"a2", "1"}, {"b2", "2"}, {"taken", "3"}}));

  // A missing source, and a target that exists: the renames before it are undone.
  std::string why;
  EXPECT_FALSE(RenameAllOrNone({{dir / "a2", dir / "a"}, {dir / "b2", dir / "b"}, {dir / "none", dir / "x"}}, &why));
  EXPECT_NE(why.find("none"), std::string::npos);
  EXPECT_FALSE(RenameAllOrNone({{dir / "a2", dir / "a"}, {dir / "b2", dir / "taken"}}, &why));
  EXPECT_NE(why.find("exists"), std::string::npos);
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"a2", "1"}, {"b2", "2"}, {"taken", "3"}}));
  EXPECT_TRUE(RenameAllOrNone({}));
}

TEST_F(FileRenamesTest, ARenameNeverReplacesAnExistingName) {
  Make(dir / "old", "1");
  Make(dir / "taken", "2");
  std::string why;
  EXPECT_FALSE(RenameNoReplace(dir / "old", dir / "taken", &why));
  EXPECT_NE(why.find("taken"), std::string::npos);
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"old", "1"}, {"taken", "2"}}));
  EXPECT_FALSE(RenameNoReplace(dir / "missing", dir / "new"));
  EXPECT_TRUE(RenameNoReplace(dir / "old", dir / "new"));
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"new", "1"}, {"taken", "2"}}));
}

TEST_F(FileRenamesTest, AStagingFolderStartsEmpty) {
  Make(dir / "stage" / "left.DBF", "from a run that stopped");
  EXPECT_TRUE(MakeStagingFolder(dir / "stage"));
  EXPECT_TRUE(fs::is_empty(dir / "stage"));
  Make(dir / "file", "x");
  EXPECT_FALSE(MakeStagingFolder(dir / "file"));
  fs::create_directory(dir / "elsewhere");
  Make(dir / "elsewhere" / "kept", "k");
  fs::create_directory_symlink(dir / "elsewhere", dir / "link");
  EXPECT_FALSE(MakeStagingFolder(dir / "link"));
  EXPECT_EQ(FileBytes(dir / "elsewhere" / "kept"), "k");
}

TEST_F(FileRenamesTest, StagedFilesTakeThePlacesOfTheOldOnes) {
  Make(dir / "data" / "abcdefg.dbf", "old table");
  Make(dir / "data" / "ABCDEFG.CDX", "old index");
  Make(dir / "data" / "ABCDEFG.HDR", "header");
  Make(dir / "stage" / "ABCDEFG.DBF", "new table");
  Make(dir / "stage" / "ABCDEFG.CDX", "new index");
  Make(dir / "stage" / "ABCDEFGA.DBF", "new additional");
  EXPECT_TRUE(SwapIntoFolder(dir / "stage", dir / "data", dir / "backup",
                             {"ABCDEFGA.DBF", "ABCDEFG.CDX", "ABCDEFG.FPT", "ABCDEFG.DBF"}));
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"data/ABCDEFG.DBF", "new table"},
                                                         {"data/ABCDEFG.CDX", "new index"},
                                                         {"data/ABCDEFGA.DBF", "new additional"},
                                                         {"data/ABCDEFG.HDR", "header"}}));
  EXPECT_FALSE(fs::exists(dir / "stage"));
  EXPECT_FALSE(fs::exists(dir / "backup"));
}

TEST_F(FileRenamesTest, AFailedSwapLeavesBothFoldersAsTheyWere) {
  Make(dir / "data" / "ABCDEFG.DBF", "old table");
  Make(dir / "stage" / "ABCDEFG.DBF", "new table");
  Make(dir / "stage" / "ABCDEFG.CDX", "new index");
  const auto before = Files();
  // A backup folder left by a swap that stopped may hold the only copy of a table.
  Make(dir / "backup" / "ABCDEFG.DBF", "older");
  EXPECT_FALSE(SwapIntoFolder(dir / "stage", dir / "data", dir / "backup", {"ABCDEFG.CDX", "ABCDEFG.DBF"}));
  fs::remove_all(dir / "backup");
  EXPECT_EQ(Files(), before);
  // The second rename of the same name finds its source gone: the first is undone.
  EXPECT_FALSE(SwapIntoFolder(dir / "stage", dir / "data", dir / "backup", {"ABCDEFG.CDX", "ABCDEFG.CDX"}));
  EXPECT_EQ(Files(), before);
  EXPECT_FALSE(fs::exists(dir / "backup"));
  EXPECT_FALSE(SwapIntoFolder(dir / "stage", dir / "data", dir / "backup", {"../ABCDEFG.DBF"}));
  EXPECT_EQ(Files(), before);
}

// A file named for removal goes with the swap, and is back with every other file when one of
// the swap's syncs or renames fails, whichever it is.
TEST_F(FileRenamesTest, AFileNamedForRemovalGoesWithTheSwapOrStaysWhenTheSwapFails) {
  auto arrange = [&] {
    for (const char* sub : {"data", "stage", "backup"}) fs::remove_all(dir / sub);
    Make(dir / "data" / "ABC1234.QIN", "old input");
    Make(dir / "data" / "abc1234.vrj", "rejects merged");
    Make(dir / "stage" / "ABC1234.QIN", "merged input");
  };
  arrange();
  const auto before = Files();
  CountWriteCalls();
  ASSERT_TRUE(SwapIntoFolder(dir / "stage", dir / "data", dir / "backup", {"ABC1234.QIN"}, nullptr, {"ABC1234.VRJ"}));
  const unsigned long long points = WriteCallsSeen();
  DisarmWriteFaults();
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"data/ABC1234.QIN", "merged input"}}));
  EXPECT_FALSE(fs::exists(dir / "backup"));
  EXPECT_GE(points, 4u);  // a sync and three renames
  for (unsigned long long n = 1; n <= points; ++n) {
    arrange();
    std::string why;
    {
      ScopedWriteFault fault(n);
      EXPECT_FALSE(SwapIntoFolder(dir / "stage", dir / "data", dir / "backup", {"ABC1234.QIN"}, &why,
                                  {"ABC1234.VRJ"}))
          << n;
    }
    EXPECT_EQ(Files(), before) << n << ": " << why;
  }
}

TEST_F(FileRenamesTest, ACopyIntoStagingIsWholeOrNothing) {
  // Over a block of the fallback copy, so that a copy in pieces shows too.
  std::string big(200 * 1024 + 17, 'x');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  Make(dir / "data" / "BATCH01.DBF", big);
  Make(dir / "data" / "EMPTY01.FPT", "");
  fs::create_directories(dir / "stage");
  std::string why;
  ASSERT_TRUE(CopyIntoStaging(dir / "data" / "BATCH01.DBF", dir / "stage", &why)) << why;
  ASSERT_TRUE(CopyIntoStaging(dir / "data" / "EMPTY01.FPT", dir / "stage", &why)) << why;
  EXPECT_EQ(FileBytes(dir / "stage" / "BATCH01.DBF"), big);
  EXPECT_EQ(FileBytes(dir / "stage" / "EMPTY01.FPT"), "");

  // A copy already staged is not overwritten; a missing source leaves nothing behind.
  Make(dir / "data" / "BATCH01.DBF", "changed");
  EXPECT_FALSE(CopyIntoStaging(dir / "data" / "BATCH01.DBF", dir / "stage", &why));
  EXPECT_EQ(FileBytes(dir / "stage" / "BATCH01.DBF"), big);
  EXPECT_FALSE(CopyIntoStaging(dir / "data" / "NONE001.DBF", dir / "stage", &why));
  EXPECT_NE(why.find("NONE001.DBF"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(dir / "stage" / "NONE001.DBF"));
}

}  // namespace
}  // namespace plox
