#include "common/platform/file_renames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "common/platform/temporary_files.h"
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

// A swap of a batch's files cut short by a kill at each of its renames, and at the removal of its
// record: at every point a QIN stands only beside the .VRJ it belongs with (the rejects arrive
// before their QIN and leave after it), and the next recovery leaves the earlier files whole. A
// swap that got to its end is not undone.
TEST_F(FileRenamesTest, ASwapCutShortByAKillIsUndoneWholeAtTheNextRecovery) {
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    Files before;  // in data
    Files staged;
    std::vector<std::string> names;
    std::vector<std::string> removed;
    // The .VRJ that stands beside each QIN ("" none).
    std::map<std::string, std::string> vrjOfQin;
  };
  const Case cases[] = {
      {"a conversion's outputs",
       {{"ABC1234.QIN", "old input"}, {"abc1234.vrj", "old rejects"}, {"ABC1234.2ST", "old statistics"},
        {"OTHER01.QIN", "another batch"}},
       {{"ABC1234.VRJ", "new rejects"}, {"ABC1234.2ST", "new statistics"}, {"ABC1234.QIN", "new input"}},
       {"ABC1234.VRJ", "ABC1234.2ST", "ABC1234.QIN"},
       {},
       {{"old input", "old rejects"}, {"new input", "new rejects"}}},
      {"a merge of the corrected rejects",
       {{"ABC1234.QIN", "old input"}, {"ABC1234.VRJ", "rejects"}},
       {{"ABC1234.QIN", "merged input"}},
       {"ABC1234.QIN"},
       {"ABC1234.VRJ"},
       {{"old input", "rejects"}, {"merged input", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto arrange = [&] {
      for (const char* sub : {"data"}) fs::remove_all(dir / sub);
      for (const auto& [name, text] : c.before) Make(dir / "data" / name, text);
      for (const auto& [name, text] : c.staged) Make(dir / "data" / "~stage.tmp$" / name, text);
    };
    auto swap = [&] {
      return SwapIntoFolder(dir / "data" / "~stage.tmp$", dir / "data", dir / "data" / "~stage.bak$", c.names, nullptr,
                            c.removed);
    };
    auto data = [&] {
      Files files;
      for (const auto& e : fs::directory_iterator(dir / "data"))
        if (e.is_regular_file()) files[e.path().filename().string()] = FileBytes(e.path());
      return files;
    };
    auto vrjBesideQin = [&](const Files& files) {
      std::string vrj;
      for (const auto& [name, text] : files)
        if (name == "ABC1234.VRJ" || name == "abc1234.vrj") vrj = text;
      return vrj;
    };
    arrange();
    const Files before = data();
    ASSERT_TRUE(swap());
    const Files after = data();
    for (const WriteOp op : {WriteOp::kRename, WriteOp::kRemove}) {
      arrange();
      CountWriteCallsOf(op);
      ASSERT_TRUE(swap());
      const unsigned long long points = WriteCallsSeen();
      DisarmWriteFaults();
      ASSERT_GE(points, 1u);
      for (unsigned long long n = 1; n <= points; ++n) {
        SCOPED_TRACE((op == WriteOp::kRename ? "killed at rename " : "killed at remove ") + std::to_string(n));
        arrange();
        ASSERT_EQ(InChild([&] {
                    ArmWriteFaultAt(op, n, WriteFaultMode::kKill);
                    return swap() ? 0 : 1;
                  }),
                  -1);
        const Files cut = data();
        const bool recordLeft = fs::exists(dir / "data" / "~stage.tmp$" / kSwapRecordName);
        if (cut.count("ABC1234.QIN") != 0) {
          const auto expected = c.vrjOfQin.find(cut.at("ABC1234.QIN"));
          ASSERT_NE(expected, c.vrjOfQin.end());
          EXPECT_EQ(vrjBesideQin(cut), expected->second) << "a QIN beside another batch state's rejects";
        }
        std::string why;
        EXPECT_TRUE(RecoverInterruptedSwaps(dir / "data", "ABC1234", &why)) << why;
        const Files recovered = data();
        EXPECT_TRUE(recovered == before || recovered == after) << "neither the earlier set nor the new one";
        // Only a swap that was done (its record gone after its last rename) keeps the new set.
        EXPECT_EQ(recovered == after, cut == after && !recordLeft);
        EXPECT_FALSE(fs::exists(dir / "data" / "~stage.tmp$" / kSwapRecordName));
        // The next run makes its staging folder afresh.
        EXPECT_TRUE(MakeStagingFolder(dir / "data" / "~stage.tmp$", &why)) << why;
        EXPECT_TRUE(fs::is_empty(dir / "data" / "~stage.tmp$"));
      }
    }
  }
}

// The folder of a swap cut short is emptied by the next staging only once the files it set aside
// are back: they may be the only copies of the files it replaced.
TEST_F(FileRenamesTest, ANewStagingFolderFirstUndoesTheSwapCutShortInIt) {
  Make(dir / "data" / "ABCDEFG.DBF", "old table");
  Make(dir / "data" / "ABCDEFG.CDX", "old index");
  Make(dir / "data" / "~stage.tmp$" / "ABCDEFG.DBF", "new table");
  Make(dir / "data" / "~stage.tmp$" / "ABCDEFG.CDX", "new index");
  const auto before = Files();
  // Killed after setting both old files aside, before any new one is in.
  ASSERT_EQ(InChild([&] {
              ArmWriteFaultAt(WriteOp::kRename, 4, WriteFaultMode::kKill);  // the record's own rename is the first
              return SwapIntoFolder(dir / "data" / "~stage.tmp$", dir / "data", dir / "data" / "~stage.bak$",
                                    StagedFileNames(dir / "data" / "~stage.tmp$"))
                         ? 0
                         : 1;
            }),
            -1);
  EXPECT_FALSE(fs::exists(dir / "data" / "ABCDEFG.DBF"));
  EXPECT_FALSE(fs::exists(dir / "data" / "ABCDEFG.CDX"));
  EXPECT_EQ(StagedFileNames(dir / "data" / "~stage.tmp$"), (std::vector<std::string>{"ABCDEFG.CDX", "ABCDEFG.DBF"}))
      << "the record is no staged file";
  std::string why;
  ASSERT_TRUE(MakeStagingFolder(dir / "data" / "~stage.tmp$", &why)) << why;
  auto expected = before;
  expected.erase("data/~stage.tmp$/ABCDEFG.DBF");
  expected.erase("data/~stage.tmp$/ABCDEFG.CDX");
  EXPECT_EQ(Files(), expected);
  EXPECT_FALSE(fs::exists(dir / "data" / "~stage.bak$"));
}

// A record whose lock is held belongs to a swap that is still running: nothing of it is undone,
// and only a batch whose files it names is told so. Once its program has gone, the opening of
// that batch undoes it, and the opening of another batch leaves it alone.
TEST_F(FileRenamesTest, ASwapStillRunningIsNeverUndone) {
  Make(dir / "data" / "ABC1234.QIN", "old input");
  Make(dir / "data" / "~stage.tmp$" / "ABC1234.QIN", "new input");
  ASSERT_EQ(InChild([&] {
              // The record's rename, the old input's, then the new one's.
              ArmWriteFaultAt(WriteOp::kRename, 3, WriteFaultMode::kKill);
              return SwapIntoFolder(dir / "data" / "~stage.tmp$", dir / "data", dir / "data" / "~stage.bak$",
                                    {"ABC1234.QIN"})
                         ? 0
                         : 1;
            }),
            -1);
  const auto cut = Files();
  ASSERT_EQ(cut.count("data/ABC1234.QIN"), 0u);
  // Another program holds the record, as the swap's own program does while it runs.
  const int held = TakeOverWriterLock(dir / "data" / "~stage.tmp$" / kSwapRecordName, O_RDWR);
  ASSERT_GE(held, 0);
  std::string why;
  EXPECT_FALSE(RecoverInterruptedSwaps(dir / "data", "ABC1234", &why));
  EXPECT_NE(why.find("still running"), std::string::npos) << why;
  EXPECT_TRUE(RecoverInterruptedSwaps(dir / "data", "OTHER01", &why)) << "another batch's files are not held";
  EXPECT_FALSE(MakeStagingFolder(dir / "data" / "~stage.tmp$", &why));
  EXPECT_EQ(Files(), cut);
  ::close(held);
  // Its program gone, the swap is undone by the opening of its own batch only.
  EXPECT_TRUE(RecoverInterruptedSwaps(dir / "data", "OTHER01", &why)) << why;
  EXPECT_EQ(Files(), cut);
  EXPECT_TRUE(RecoverInterruptedSwaps(dir / "data", "abc1234", &why)) << why;
  EXPECT_EQ(FileBytes(dir / "data" / "ABC1234.QIN"), "old input");
  EXPECT_FALSE(fs::exists(dir / "data" / "~stage.tmp$" / kSwapRecordName));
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
