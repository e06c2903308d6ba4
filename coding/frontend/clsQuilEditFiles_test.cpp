// The editor's files without a display: swap copies and their retirement, crash recovery (also
// of a child killed between record saves), the saves of each mode, the reject working file and
// the reject merge, and the .VRJ merge with its duplicates file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "coding/frontend/QuilIntervalDialog.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_test_support.h"
#include "coding/frontend/clsQuilEdit.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;
using testing::CrLfLines;

// A QIN line of 261 characters: year 2010, the state, the certificate, the codes.
std::string Rec(int certificate, const std::string& codes = "I219", const std::string& state = "AB",
                char activity = '1') {
  std::string line(261, ' ');
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", certificate);
  line.replace(0, 12, "2010" + state + digits);
  line.replace(29, 8, "XYZ12345");
  line[43] = '0';
  line.replace(50, codes.size(), codes);
  line[218] = activity;
  line[260] = '.';
  return line;
}

std::string QrjLine(const std::string& state, char activity, int certificate) {
  char line[32];
  std::snprintf(line, sizeof line, "%s%c%06d", state.c_str(), activity, certificate);
  return line;
}

std::string With(std::string line, size_t offset, const std::string& text) {
  line.replace(offset, text.size(), text);
  return line;
}

class QuilEditFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { SetIntervalDialogRunner({}); }
  fs::path Put(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path Put(const std::string& name, const std::vector<std::string>& lines) { return Put(name, CrLfLines(lines)); }
  // One record, which a braced list would pass as the file's bytes.
  fs::path Put(const std::string& name, std::initializer_list<std::string> lines) {
    return Put(name, CrLfLines(std::vector<std::string>(lines)));
  }
  bool Has(const std::string& name) const { return fs::exists(folder / name); }
  std::string Read(const std::string& name) const { return FileBytes(folder / name); }
  std::unique_ptr<TQuilEdit> Open(const std::string& name, int mode) {
    return std::make_unique<TQuilEdit>((folder / name).string(), mode);
  }
  // The messages shown, in order.
  std::vector<std::string> Texts() const { return dialogs.Texts(); }

  TestFolder folder;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
};

// Swap copies ------------------------------------------------------------------------------------

TEST_F(QuilEditFilesTest, SwapCopiesOfEachModeAreRetiredAtEveryClose) {
  Put("ABC1234.QIN", {Rec(1), Rec(2)});
  Put("ABC1234.VRJ", {Rec(5)});
  Put("ABC1234.QRJ", {QrjLine("AB", '1', 2)});
  struct Row {
    int mode;
    std::string file, swap, kept;
  };
  for (const Row& row : {Row{kEditInput, "ABC1234.QIN", "ABC1234.SQI", "ABC1234.$QI"},
                         Row{kEditVorelRejects, "ABC1234.VRJ", "ABC1234.SVR", "ABC1234.$VR"},
                         Row{kEditQuilRejects, "ABC1234.QRJ", "TEMPREJ.SWC", "TEMPREJ.$QI"}}) {
    SCOPED_TRACE(row.file);
    for (int close = 0; close < 2; ++close) {
      auto edit = Open(row.file, row.mode);
      ASSERT_TRUE(edit->Loaded());
      edit->SetUC(close == 0 ? "A01" : "B02");
      ASSERT_TRUE(edit->WriteSwapFile());
      EXPECT_EQ(Read(row.swap), edit->ListBytes());
      const std::string swapped = edit->ListBytes();
      edit->RetireSwapFiles();
      EXPECT_FALSE(Has(row.swap));
      EXPECT_EQ(Read(row.kept), swapped);  // the second close replaces the first kept copy
    }
  }
  EXPECT_TRUE(dialogs.requests.empty());  // no swap copy was left for recovery
}

TEST_F(QuilEditFilesTest, SwapWritingOffLeavesTheCopyWrittenBeforeTheSwitch) {
  Put("ABC1234.QIN", {Rec(1), Rec(2)});
  auto edit = Open("ABC1234.QIN", kEditInput);
  edit->SetUC("A01");
  edit->WriteSwapFile();
  const std::string before = Read("ABC1234.SQI");
  edit->SetSwapWriting(false);
  edit->SetUC("B02");
  edit->WriteSwapFile();
  EXPECT_EQ(Read("ABC1234.SQI"), before);
  edit->SetSwapWriting(true);
  edit->WriteSwapFile();
  EXPECT_NE(Read("ABC1234.SQI"), before);
}

// Crash recovery ---------------------------------------------------------------------------------

TEST_F(QuilEditFilesTest, RecoveryYesPutsTheCopyInPlaceAndKeepsTheEditedFileAside) {
  const std::vector<std::string> original = {Rec(1), Rec(2)};
  const std::vector<std::string> swapped = {Rec(1, "J189"), Rec(2), Rec(3)};
  struct Row {
    int mode;
    int becomes;
    std::string file, swap, setAside;
  };
  for (const Row& row : {Row{kEditQc, kEditInput, "QCFILE.QIN", "QCFILE.SQI", "QCFILE.QI$"},
                         Row{kEditInput, kEditInput, "ABC1234.QIN", "ABC1234.SQI", "ABC1234.QI$"},
                         Row{kEditVorelRejects, kEditVorelRejects, "ABC1234.VRJ", "ABC1234.SVR", "ABC1234.VR$"}}) {
    SCOPED_TRACE(row.file);
    dialogs.requests.clear();
    Put(row.file, original);
    Put(row.swap, swapped);
    bool skipAsked = false;
    SetIntervalDialogRunner([&](const TIntervalDialogRequest&) {
      skipAsked = true;
      return TIntervalDialogAnswer{"5", IntervalClose::Enter};
    });
    dialogs.Plan(mrYes);
    auto edit = Open(row.file, row.mode);
    EXPECT_EQ(Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kFileRestored}));
    EXPECT_EQ(edit->Mode(), row.becomes);
    EXPECT_EQ(edit->CrashKindFound(), row.mode == kEditVorelRejects ? kCrashVrj : kCrashInput);
    EXPECT_FALSE(skipAsked);  // a QC editor goes on as the input editor, without a skip value
    EXPECT_EQ(edit->Count(), 3);
    EXPECT_EQ(Read(row.file), CrLfLines(swapped));
    EXPECT_EQ(Read(row.setAside), CrLfLines(original));
    EXPECT_FALSE(Has(row.swap));
  }
}

TEST_F(QuilEditFilesTest, RecoveryNoRestoresNothingAndTheFirstSaveReplacesTheCopy) {
  Put("ABC1234.QIN", {Rec(1), Rec(2)});
  Put("ABC1234.SQI", {Rec(1, "J189"), Rec(2), Rec(3)});
  dialogs.Plan(mrNo);
  auto edit = Open("ABC1234.QIN", kEditInput);
  EXPECT_EQ(Texts(), std::vector<std::string>{kCrashRecoveryQuestion});
  EXPECT_EQ(edit->CrashKindFound(), kNoCrash);
  EXPECT_EQ(edit->Count(), 2);
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(1), Rec(2)}));
  EXPECT_FALSE(Has("ABC1234.QI$"));
  edit->WriteSwapFile();
  EXPECT_EQ(Read("ABC1234.SQI"), edit->ListBytes());
}

TEST_F(QuilEditFilesTest, OnlyTheCopyOfTheEditorsOwnKindIsOffered) {
  Put("ABC1234.QIN", {Rec(1)});
  Put("ABC1234.VRJ", {Rec(5)});
  Put("ABC1234.SVR", {Rec(6)});
  auto edit = Open("ABC1234.QIN", kEditInput);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(Has("ABC1234.SVR"));
}

TEST_F(QuilEditFilesTest, AFailedRestoreLeavesEverythingAsItWasAndTheEditorClosed) {
  Put("ABC1234.QIN", {Rec(1)});
  Put("ABC1234.SQI", {Rec(1), Rec(2)});
  // A folder where the set-aside file goes: the edited file cannot be moved there.
  fs::create_directories(folder / "ABC1234.QI$" / "inside");
  dialogs.Plan(mrYes);
  auto edit = Open("ABC1234.QIN", kEditInput);
  EXPECT_FALSE(edit->Loaded());
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kCrashNotRestored}));
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(1)}));
  EXPECT_EQ(Read("ABC1234.SQI"), CrLfLines({Rec(1), Rec(2)}));
}

// Another batch's TEMPREJ.SWC is never put back into this batch.
TEST_F(QuilEditFilesTest, AnotherBatchsRejectCopyIsDiscardedOrKeepsTheEditorClosed) {
  const std::vector<std::string> foreign = {Rec(7, "X59", "CD")};
  for (int answer : {mrYes, mrNo}) {
    SCOPED_TRACE(answer);
    dialogs.requests.clear();
    Put("ABC1234.QIN", {Rec(1), Rec(2)});
    Put("ABC1234.QRJ", {QrjLine("AB", '1', 2)});
    Put("TEMPREJ.SWC", foreign);
    fs::remove(folder / "TEMPREJ.$QI");
    dialogs.Plan(answer);
    auto edit = Open("ABC1234.QRJ", kEditQuilRejects);
    EXPECT_EQ(Texts(), std::vector<std::string>{kForeignRejectCopyQuestion});
    EXPECT_EQ(edit->CrashKindFound(), kNoCrash);
    if (answer == mrYes) {
      EXPECT_TRUE(edit->Loaded());
      EXPECT_EQ(edit->Lines(), std::vector<std::string>{With(Rec(2), 43, "2")});
      EXPECT_FALSE(Has("TEMPREJ.SWC"));
      EXPECT_EQ(Read("TEMPREJ.$QI"), CrLfLines(foreign));
    } else {
      EXPECT_FALSE(edit->Loaded());
      EXPECT_EQ(Read("TEMPREJ.SWC"), CrLfLines(foreign));
    }
    EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(1), Rec(2)}));
  }
}

TEST_F(QuilEditFilesTest, TheBatchsOwnRejectCopyIsRestoredAndClosedWithSave) {
  Put("ABC1234.QIN", {Rec(1), Rec(2, "R99", "CD", '4'), Rec(3), Rec(4, "R54", "  ", '7')});
  Put("ABC1234.QRJ", {QrjLine("CD", '4', 2), QrjLine("00", '7', 4)});
  {
    auto first = Open("ABC1234.QRJ", kEditQuilRejects);  // builds TEMPREJ.QRJ
    ASSERT_TRUE(first->Loaded());
    first->First();  // the blank state sorts certificate 4 first
    first->SetUC("I219");
    first->WriteSwapFile();  // killed here: no close
  }
  const std::string builtWork = Read("TEMPREJ.QRJ");
  const std::string swap = Read("TEMPREJ.SWC");
  dialogs.Plan(mrYes);
  auto edit = Open("ABC1234.QRJ", kEditQuilRejects);
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kFileRestored}));
  EXPECT_EQ(edit->CrashKindFound(), kCrashRejects);
  EXPECT_EQ(Read("TEMPREJ.QRJ"), swap);
  EXPECT_EQ(Read("TEMPREJ.QR$"), builtWork);
  ASSERT_TRUE(edit->Loaded());
  edit->First();
  EXPECT_EQ(edit->GetUC(), "I219");
  edit->Last();
  edit->SetCodes("I64");
  ASSERT_TRUE(edit->SaveRejectFile());
  edit->RetireSwapFiles();
  const std::string edited2 = With(Rec(2, "I64", "CD", '4'), 43, "2");
  const std::string edited4 = With(With(Rec(4, "R54", "  ", '7'), 43, "2"), 45, "I219");
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(1), edited2, Rec(3), edited4}));
  EXPECT_EQ(Read("ABC1234.QRJ"), CrLfLines({QrjLine("CD", '4', 2), QrjLine("00", '7', 4)}));
  EXPECT_EQ(Read("QUILIN.BAK"), CrLfLines({Rec(1), Rec(2, "R99", "CD", '4'), Rec(3), Rec(4, "R54", "  ", '7')}));
  EXPECT_FALSE(Has("TEMPREJ.SWC"));
}

// A child edits a list, saving the record after each step, and is killed after a save; the
// next editor restores exactly the list of a completed save.
class CrashChildTest : public QuilEditFilesTest {
 protected:
  static void Step(TQuilEdit& edit, int i) {
    edit.GoTo(i % edit.Count());
    char uc[8];
    std::snprintf(uc, sizeof uc, "A%03d", i % 1000);
    edit.SetUC(uc);
    edit.SetCertifier("CERTIFIER " + std::to_string(i));
  }
  // Runs a child over the file: a step and its swap copy per save, each completed save reported
  // through a pipe. In lockstep the child waits for the parent before each further step, so the
  // kill comes right after the report of save `killAfter`; otherwise it lands at a random moment.
  // Answers the number of saves reported before the kill.
  int RunAndKill(const fs::path& file, int mode, int saves, int killAfter, int extraMicroseconds, bool lockstep) {
    int report[2], go[2];
    if (pipe(report) != 0 || pipe(go) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      close(go[1]);
      TQuilEdit edit(file.string(), mode);
      if (!edit.Loaded()) _exit(3);
      for (int i = 1; i <= saves; ++i) {
        char c = 0;
        if (lockstep && i > 1 && read(go[0], &c, 1) != 1) _exit(5);
        Step(edit, i);
        edit.WriteSwapFile();
        c = 's';
        if (write(report[1], &c, 1) != 1) _exit(4);
      }
      pause();
      _exit(0);
    }
    close(report[1]);
    close(go[0]);
    int seen = 0;
    char c = 0;
    while (seen < killAfter && read(report[0], &c, 1) == 1) {
      ++seen;
      if (lockstep && seen < killAfter && write(go[1], "g", 1) != 1) break;
    }
    if (extraMicroseconds > 0) usleep(static_cast<useconds_t>(extraMicroseconds));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(report[0]);
    close(go[1]);
    return seen;
  }
  // The list of each save 0 .. n, replayed over a copy of the original in another folder.
  std::vector<std::string> Replay(const std::string& originalBytes, int mode, int saves, const std::string& name) {
    const fs::path replayFolder = folder / "replay";
    fs::create_directories(replayFolder);
    std::ofstream(replayFolder / name, std::ios::binary) << originalBytes;
    TQuilEdit edit((replayFolder / name).string(), mode);
    std::vector<std::string> lists{edit.ListBytes()};
    for (int i = 1; i <= saves; ++i) {
      Step(edit, i);
      lists.push_back(edit.ListBytes());
    }
    fs::remove_all(replayFolder);
    return lists;
  }
};

TEST_F(CrashChildTest, KilledAfterTheNthSaveRestoresThatSave) {
  struct Row {
    int mode;
    std::string file;
  };
  for (const Row& row : {Row{kEditQc, "QCFILE.QIN"}, Row{kEditInput, "ABC1234.QIN"},
                         Row{kEditVorelRejects, "ABC1234.VRJ"}}) {
    SCOPED_TRACE(row.file);
    const std::vector<std::string> records = {Rec(1), Rec(2), Rec(3), Rec(4)};
    Put(row.file, records);
    SetIntervalDialogRunner([](const TIntervalDialogRequest&) { return TIntervalDialogAnswer{"1", IntervalClose::Enter}; });
    const int n = 3;
    ASSERT_EQ(RunAndKill(folder / row.file, row.mode, 6, n, 0, true), n);
    const std::vector<std::string> lists = Replay(CrLfLines(records), row.mode, n, row.file);
    dialogs.requests.clear();
    dialogs.Plan(mrYes);
    auto edit = Open(row.file, row.mode);
    EXPECT_EQ(Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kFileRestored}));
    EXPECT_EQ(Read(row.file), lists[n]);
    const std::string setAside = row.file.substr(0, row.file.find('.')) + ".QI$";
    EXPECT_EQ(Read(row.mode == kEditVorelRejects ? "ABC1234.VR$" : setAside), CrLfLines(records));
    edit->RetireSwapFiles();
  }
}

TEST_F(CrashChildTest, KillsAtRandomMomentsAlwaysLeaveOneWholeSave) {
  std::vector<std::string> records;
  for (int i = 0; i < 2000; ++i) records.push_back(Rec(100 + i));
  const std::string original = CrLfLines(records);
  const int saves = 30;
  const std::vector<std::string> lists = Replay(original, kEditInput, saves, "ABC1234.QIN");
  std::mt19937 random(12345);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Put("ABC1234.QIN", original);
    fs::remove(folder / "ABC1234.SQI");
    const int killAfter = static_cast<int>(random() % 20) + 1;
    const int seen = RunAndKill(folder / "ABC1234.QIN", kEditInput, saves, killAfter,
                                static_cast<int>(random() % 20000), false);
    ASSERT_GE(seen, 1);
    dialogs.requests.clear();
    dialogs.Plan(mrYes);
    auto edit = Open("ABC1234.QIN", kEditInput);
    ASSERT_TRUE(edit->Loaded());
    const std::string restored = Read("ABC1234.QIN");
    int which = -1;
    for (int i = seen; i <= saves && which < 0; ++i)
      if (restored == lists[static_cast<size_t>(i)]) which = i;
    EXPECT_GE(which, seen);
    EXPECT_EQ(Read("ABC1234.QI$"), original);
  }
}

TEST_F(CrashChildTest, TheRejectEditorKilledAfterASaveIsRestored) {
  Put("ABC1234.QIN", {Rec(1), Rec(2), Rec(3), Rec(4)});
  Put("ABC1234.QRJ", {QrjLine("AB", '1', 2), QrjLine("AB", '1', 3)});
  ASSERT_EQ(RunAndKill(folder / "ABC1234.QRJ", kEditQuilRejects, 5, 2, 0, true), 2);
  const std::string built = Read("TEMPREJ.QRJ");
  const std::vector<std::string> lists = Replay(built, kEditInput, 2, "TEMPREJ.QRJ");
  dialogs.Plan(mrYes);
  auto edit = Open("ABC1234.QRJ", kEditQuilRejects);
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kFileRestored}));
  EXPECT_EQ(Read("TEMPREJ.QRJ"), lists[2]);
  EXPECT_EQ(Read("TEMPREJ.QR$"), built);
  EXPECT_EQ(edit->ListBytes(), lists[2]);
}

// Saves ------------------------------------------------------------------------------------------

TEST_F(QuilEditFilesTest, TheSaveOfEachModeWritesTheListAndDeletesTheOutputsOfEarlierRuns) {
  const std::vector<std::string> companions = {"ABC1234.QRJ", "ABC1234.OIN", "ABC1234.OBX", "ABC1234.RAR"};
  struct Row {
    int mode;
    std::string file;
    std::vector<std::string> gone;
  };
  for (const Row& row : {Row{kEditQc, "ABC1234.QIN", companions}, Row{kEditInput, "ABC1234.QIN", companions},
                         Row{kEditVorelRejects, "ABC1234.VRJ", {"ABC1234.QRJ", "ABC1234.OIN", "ABC1234.OBX"}}}) {
    SCOPED_TRACE(row.mode);
    Put(row.file, {Rec(2), Rec(1)});
    for (const std::string& name : companions) Put(name, "x\r\n");
    SetIntervalDialogRunner([](const TIntervalDialogRequest&) { return TIntervalDialogAnswer{"1", IntervalClose::Enter}; });
    auto edit = Open(row.file, row.mode);
    edit->SetUC("I64");
    if (row.mode == kEditQc) edit->MarkAllCoded();
    ASSERT_TRUE(row.mode == kEditVorelRejects ? edit->SaveVrjFile() : edit->SaveInputFile());
    const char mark = row.mode == kEditQc ? '2' : '0';
    EXPECT_EQ(Read(row.file), CrLfLines({With(With(Rec(1), 45, "I64"), 43, std::string(1, mark)),
                                     With(Rec(2), 43, std::string(1, mark))}));
    for (const std::string& name : companions) {
      const bool deleted = std::find(row.gone.begin(), row.gone.end(), name) != row.gone.end();
      EXPECT_EQ(Has(name), !deleted) << name;
    }
  }
}

// An output of an earlier run left beside the saved file would be taken for its result: a save
// that cannot delete it says so and answers that it failed (the editor then stays open).
TEST_F(QuilEditFilesTest, AnOutputOfAnEarlierRunThatCannotBeDeletedFailsTheSave) {
  for (const auto& [file, mode] : {std::pair{"ABC1234.QIN", kEditInput}, std::pair{"ABC1234.VRJ", kEditVorelRejects}}) {
    SCOPED_TRACE(file);
    dialogs.requests.clear();
    const auto save = [&, mode = mode](TQuilEdit& edit) {
      return mode == kEditVorelRejects ? edit.SaveVrjFile() : edit.SaveInputFile();
    };
    // The write points of the save; its last is the deletion of the one output there is.
    Put("ABC1234.QIN", {Rec(1), Rec(2)});
    Put("ABC1234.VRJ", {Rec(5)});
    Put("ABC1234.OIN", "x\r\n");
    unsigned long long points = 0;
    {
      auto edit = Open(file, mode);
      edit->SetUC("I64");
      CountWriteCalls();
      ASSERT_TRUE(save(*edit));
      points = WriteCallsSeen();
      DisarmWriteFaults();
    }
    ASSERT_FALSE(Has("ABC1234.OIN"));
    Put("ABC1234.OIN", "x\r\n");
    auto edit = Open(file, mode);
    edit->SetUC("I64");
    {
      ScopedWriteFault fault(points);
      EXPECT_FALSE(save(*edit));
      EXPECT_TRUE(WriteFaultFired());
    }
    EXPECT_TRUE(Has("ABC1234.OIN"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to delete " + (folder / "ABC1234.OIN").string()});
  }
}

TEST_F(QuilEditFilesTest, AFailedSaveDeletesNothingAndIsOfferedNextTime) {
  Put("ABC1234.QIN", {Rec(1), Rec(2)});
  Put("ABC1234.QRJ", "x\r\n");
  Put("ABC1234.OIN", "x\r\n");
  std::string saved;
  {
    auto edit = Open("ABC1234.QIN", kEditInput);
    edit->SetUC("I64");
    edit->SetSwapWriting(false);  // the copy on disk comes from the failed save itself
    saved = edit->ListBytes();
    // The edited file cannot be replaced: a folder with something in it stands in its place.
    fs::rename(folder / "ABC1234.QIN", folder / "held.QIN");
    fs::create_directories(folder / "ABC1234.QIN" / "inside");
    EXPECT_FALSE(edit->SaveInputFile());
    EXPECT_EQ(Texts(), std::vector<std::string>{"File ABC1234.QIN could not be saved."});
    edit->RetireSwapFiles();
  }
  EXPECT_TRUE(Has("ABC1234.QRJ"));
  EXPECT_TRUE(Has("ABC1234.OIN"));
  EXPECT_EQ(Read("ABC1234.SQI"), saved);
  fs::remove_all(folder / "ABC1234.QIN");
  fs::rename(folder / "held.QIN", folder / "ABC1234.QIN");
  dialogs.requests.clear();
  dialogs.Plan(mrYes);
  auto next = Open("ABC1234.QIN", kEditInput);
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kFileRestored}));
  EXPECT_EQ(Read("ABC1234.QIN"), saved);
}

// A save that fails keeps the swap copy for the next editor; one that then succeeds has put the
// records in their file, and the copy is retired at the close as after any save.
TEST_F(QuilEditFilesTest, ASaveThatSucceedsAfterOneThatFailedRetiresTheSwapCopy) {
  Put("ABC1234.QIN", {Rec(1)});
  Put("ABC1234.VRJ", {Rec(5), Rec(7)});
  {
    auto edit = Open("ABC1234.VRJ", kEditVorelRejects);
    edit->SetUC("I64");
    {
      ScopedWriteFault fault(1);  // the save's first write
      EXPECT_FALSE(edit->SaveVrjFile());
    }
    EXPECT_TRUE(Has("ABC1234.SVR"));
    ASSERT_TRUE(edit->SaveVrjFile());
    edit->RetireSwapFiles();
  }
  EXPECT_FALSE(Has("ABC1234.SVR"));
  EXPECT_TRUE(Has("ABC1234.$VR"));
  dialogs.requests.clear();
  auto next = Open("ABC1234.VRJ", kEditVorelRejects);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(next->Count(), 2);
}

// Whether the next editor of the kind offers the swap copy follows from how the session that
// wrote it ended, never from file times: the opening's own sort rewrites the edited file after
// every copy. Copies of unsaved work (a kill, a failed save) are offered and bring the correction
// back; a save that succeeded never leaves one to offer, even when the program is stopped before
// the editor's close.
TEST_F(QuilEditFilesTest, CrashRecoveryDecidesByHowTheSessionEndedNeverByFileTimes) {
  enum End { kKilled, kFailedSaveClosed, kSavedThenKilled, kSavedAndClosed, kClosedWithoutSaving };
  struct Mode {
    int mode;
    std::string file, swap, kept;
  };
  const Mode modes[] = {{kEditInput, "ABC1234.QIN", "ABC1234.SQI", "ABC1234.$QI"},
                        {kEditVorelRejects, "ABC1234.VRJ", "ABC1234.SVR", "ABC1234.$VR"},
                        {kEditQuilRejects, "ABC1234.QRJ", "TEMPREJ.SWC", "TEMPREJ.$QI"}};
  struct EndRow {
    End end;
    const char* what;
    bool offered;
  };
  const EndRow ends[] = {{kKilled, "killed after a record save", true},
                         {kFailedSaveClosed, "closed after a failed save", true},
                         {kSavedThenKilled, "killed after a save that succeeded", false},
                         {kSavedAndClosed, "a save that succeeded", false},
                         {kClosedWithoutSaving, "closed without saving", false}};
  for (const Mode& m : modes) {
    for (const EndRow& e : ends) {
      SCOPED_TRACE(m.file + ", " + e.what);
      for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
      dialogs.requests.clear();
      Put("ABC1234.QIN", {Rec(3), Rec(1), Rec(2)});
      if (m.mode == kEditVorelRejects) Put("ABC1234.VRJ", {Rec(6), Rec(5)});
      if (m.mode == kEditQuilRejects) Put("ABC1234.QRJ", {QrjLine("AB", '1', 1), QrjLine("AB", '1', 2)});
      // The session: a correction on the first record, the record saved (the swap copy written).
      {
        auto edit = Open(m.file, m.mode);
        ASSERT_TRUE(edit->Loaded());
        edit->SetUC("J189");
        ASSERT_TRUE(edit->WriteSwapFile());
        const auto save = [&] { return m.mode == kEditVorelRejects ? edit->SaveVrjFile()
                                       : m.mode == kEditQuilRejects ? edit->SaveRejectFile()
                                                                    : edit->SaveInputFile(); };
        switch (e.end) {
          case kKilled: break;  // no close
          case kFailedSaveClosed: {
            {
              ScopedWriteFault fault(1);
              EXPECT_FALSE(save());
            }
            edit->RetireSwapFiles();
            break;
          }
          case kSavedThenKilled: ASSERT_TRUE(save()); break;
          case kSavedAndClosed:
            ASSERT_TRUE(save());
            edit->RetireSwapFiles();
            break;
          case kClosedWithoutSaving: edit->RetireSwapFiles(); break;
        }
      }
      // The next opening sorts the edited file first (the reject editor rebuilds its working
      // file): whatever copy is left is older than the file it would replace.
      if (m.mode != kEditQuilRejects) {
        ASSERT_TRUE(SortFileInPlace(folder / m.file));
      }
      if (Has(m.swap)) {
        const fs::path replaced = folder / (m.mode == kEditQuilRejects ? "TEMPREJ.QRJ" : m.file);
        fs::last_write_time(folder / m.swap, fs::last_write_time(replaced) - std::chrono::minutes(5));
      }
      dialogs.requests.clear();
      dialogs.Plan(mrYes);
      auto next = Open(m.file, m.mode);
      ASSERT_TRUE(next->Loaded());
      if (e.offered) {
        EXPECT_EQ(Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kFileRestored}));
      } else {
        EXPECT_EQ(Texts(), std::vector<std::string>{});
        EXPECT_FALSE(Has(m.swap));
      }
      // The correction is there, restored or saved; only a close without saving has dropped it.
      next->First();
      EXPECT_EQ(next->GetUC(), e.end == kClosedWithoutSaving ? "" : "J189");
    }
  }
}

// An editor's close retires only the swap copy of its own kind: the copy of another kind is an
// unsaved edit of another editor (the batch's input, its converter rejects, the reject editor's
// working file), which its next opening offers.
TEST_F(QuilEditFilesTest, AClosedEditorLeavesTheCopiesOfTheOtherKindsForTheirEditors) {
  Put("ABC1234.QIN", {Rec(1), Rec(2)});
  Put("ABC1234.VRJ", {Rec(5)});
  Put("ABC1234.QRJ", {QrjLine("AB", '1', 2)});
  Put("ABC1234.SVR", {With(Rec(5), 45, "J189")});
  Put("TEMPREJ.SWC", {With(With(Rec(2), 43, "2"), 45, "I64")});
  {
    auto edit = Open("ABC1234.QIN", kEditInput);
    EXPECT_TRUE(dialogs.requests.empty());
    edit->SetUC("A01");
    edit->WriteSwapFile();
    edit->RetireSwapFiles();
  }
  EXPECT_FALSE(Has("ABC1234.SQI"));
  EXPECT_TRUE(Has("ABC1234.$QI"));
  for (const auto& [file, mode, uc] : {std::tuple{"ABC1234.VRJ", kEditVorelRejects, "J189"},
                                      std::tuple{"ABC1234.QRJ", kEditQuilRejects, "I64"}}) {
    SCOPED_TRACE(file);
    dialogs.requests.clear();
    dialogs.Plan(mrYes);
    auto edit = Open(file, mode);
    EXPECT_EQ(Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kFileRestored}));
    EXPECT_EQ(edit->GetUC(), uc);
    edit->RetireSwapFiles();
  }
}

// On a full drive every record save fails to write the swap copy; the coder is told once.
TEST_F(QuilEditFilesTest, ASwapCopyThatCannotBeWrittenIsSaidOnce) {
  Put("ABC1234.QIN", {Rec(1), Rec(2), Rec(3)});
  auto edit = Open("ABC1234.QIN", kEditInput);
  {
    ScopedWriteFault fault(1, WriteFaultMode::kFullDrive);
    for (int i = 0; i < 3; ++i) {
      edit->GoTo(i);
      edit->SetUC("A0" + std::to_string(i));
      EXPECT_FALSE(edit->WriteSwapFile());
    }
    EXPECT_FALSE(edit->SaveInputFile());
  }
  EXPECT_EQ(Texts(), (std::vector<std::string>{SwapCopyNotWrittenMessage("ABC1234.SQI"),
                                               "File ABC1234.QIN could not be saved."}));
  EXPECT_FALSE(Has("ABC1234.SQI"));
  // Once the drive has room again the copy is written as before.
  EXPECT_TRUE(edit->WriteSwapFile());
  EXPECT_EQ(Read("ABC1234.SQI"), edit->ListBytes());
}

// The reject working file and the reject merge ---------------------------------------------------

struct RejectRow {
  const char* name;
  std::vector<std::string> qin;
  std::vector<std::string> qrj;
  std::vector<int> work;         // certificates of TEMPREJ.QRJ, in its order
  std::vector<int> edit;         // certificates whose UC the coder sets to I64
  std::vector<std::string> newQrj;
  std::string message;           // shown while the working file is built
};

class RejectMergeTest : public QuilEditFilesTest, public ::testing::WithParamInterface<RejectRow> {};

TEST_P(RejectMergeTest, EveryCertificateOfTheOldQinIsInTheNewOne) {
  const RejectRow& row = GetParam();
  Put("ABC1234.QIN", row.qin);
  Put("ABC1234.QRJ", row.qrj);
  auto edit = Open("ABC1234.QRJ", kEditQuilRejects);
  ASSERT_TRUE(edit->Loaded());
  EXPECT_EQ(Texts(), row.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.message});
  std::vector<std::string> work;
  for (const std::string& line : row.qin)
    for (int certificate : row.work)
      if (CertificateNumberOf(line) == certificate) work.push_back(With(line, 43, "2"));
  std::sort(work.begin(), work.end());
  EXPECT_EQ(edit->Lines(), work);
  std::vector<std::string> expected;
  for (const std::string& old : row.qin) {
    const int certificate = CertificateNumberOf(old);
    const bool inWork = std::find(row.work.begin(), row.work.end(), certificate) != row.work.end();
    const bool edited = std::find(row.edit.begin(), row.edit.end(), certificate) != row.edit.end();
    std::string line = inWork ? With(old, 43, "2") : old;
    if (edited) line = With(line, 45, "I64");
    expected.push_back(line);
  }
  for (int certificate : row.edit) {
    edit->GoToCertificate(certificate);
    edit->SetUC("I64");
  }
  ASSERT_TRUE(edit->SaveRejectFile());
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines(expected));
  EXPECT_EQ(Read("QUILIN.BAK"), CrLfLines(row.qin));
  if (row.newQrj.empty()) EXPECT_FALSE(Has("ABC1234.QRJ"));
  else EXPECT_EQ(Read("ABC1234.QRJ"), CrLfLines(row.newQrj));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RejectMergeTest,
    ::testing::Values(
        RejectRow{"NothingChanged", {Rec(1), Rec(2, "R99", "CD", '4'), Rec(3)}, {"CD4000002"}, {2}, {},
                  {"CD4000002"}, ""},
        RejectRow{"BlankStateGivesZeroZero", {Rec(1), Rec(2, "R99", "  ", '7')}, {"007000002"}, {2}, {2},
                  {"007000002"}, ""},
        RejectRow{"RepeatedRejectLine", {Rec(1), Rec(2), Rec(3), Rec(4)},
                  {QrjLine("AB", '1', 2), QrjLine("AB", '1', 2), QrjLine("AB", '1', 4)}, {2, 4}, {4},
                  {QrjLine("AB", '1', 2), QrjLine("AB", '1', 4)}, ""},
        RejectRow{"MissingCertificate", {Rec(1), Rec(3), Rec(5)},
                  {QrjLine("AB", '1', 2), QrjLine("AB", '1', 3), QrjLine("AB", '1', 5)}, {3, 5}, {5},
                  {QrjLine("AB", '1', 3), QrjLine("AB", '1', 5)},
                  std::string(kListedNotInInput) + "000002"},
        RejectRow{"ListOutOfOrder", {Rec(1), Rec(2), Rec(3), Rec(4)},
                  {QrjLine("AB", '1', 4), QrjLine("AB", '1', 1), QrjLine("AB", '1', 3)}, {4, 1, 3}, {1, 3},
                  {QrjLine("AB", '1', 1), QrjLine("AB", '1', 3), QrjLine("AB", '1', 4)}, ""},
        RejectRow{"QinOutOfOrder", {Rec(3), Rec(1), Rec(2)}, {QrjLine("AB", '1', 1), QrjLine("AB", '1', 2)},
                  {1, 2}, {2}, {QrjLine("AB", '1', 1), QrjLine("AB", '1', 2)}, ""}),
    [](const ::testing::TestParamInfo<RejectRow>& row) { return std::string(row.param.name); });

TEST_F(QuilEditFilesTest, NoRejectListOrAnEmptyOneLeavesTheRejectEditorUnopened) {
  Put("ABC1234.QIN", {Rec(1)});
  Put("ABC1234.QRJ", "");
  EXPECT_FALSE(Open("ABC1234.QRJ", kEditQuilRejects)->Loaded());
  auto edit = std::make_unique<TQuilEdit>((folder / "ABC1234.QRJ").string(), kEditQuilRejects);
  fs::remove(folder / "ABC1234.QRJ");
  EXPECT_EQ(edit->BuildRejectWorkFile(), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{kQrjNotFound});
}

TEST_F(QuilEditFilesTest, TheWorkingFileLiesInTheDataFolder) {
  fs::create_directories(folder / "data");
  Put("data/ABC1234.QIN", {Rec(1), Rec(2)});
  Put("data/ABC1234.QRJ", {QrjLine("AB", '1', 2)});
  auto edit = Open("data/ABC1234.QRJ", kEditQuilRejects);
  ASSERT_TRUE(edit->Loaded());
  EXPECT_TRUE(Has("data/TEMPREJ.QRJ"));
  EXPECT_FALSE(Has("TEMPREJ.QRJ"));
}

TEST_F(QuilEditFilesTest, AMergeThatCannotWriteChangesNothing) {
  Put("ABC1234.QIN", {Rec(1), Rec(2)});
  Put("ABC1234.QRJ", {QrjLine("AB", '1', 2)});
  auto edit = Open("ABC1234.QRJ", kEditQuilRejects);
  ASSERT_TRUE(edit->Loaded());
  edit->SetUC("I64");
  fs::create_directories(folder / "QUILIN.BAK" / "inside");  // the old .QIN cannot be kept
  EXPECT_FALSE(edit->SaveRejectFile());
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(1), Rec(2)}));
  EXPECT_EQ(Read("ABC1234.QRJ"), CrLfLines({QrjLine("AB", '1', 2)}));
  EXPECT_EQ(Texts(), std::vector<std::string>{"File ABC1234.QIN could not be saved."});
  edit->RetireSwapFiles();
  EXPECT_TRUE(Has("TEMPREJ.SWC"));  // the next reject editor offers the edits
}

TEST_F(QuilEditFilesTest, AMergeKilledInAChildLeavesAWholeQin) {
  std::vector<std::string> records, list;
  for (int i = 1; i <= 3000; ++i) {
    records.push_back(Rec(i));
    if (i % 3 == 0) list.push_back(QrjLine("AB", '1', i));
  }
  Put("ABC1234.QIN", records);
  Put("ABC1234.QRJ", list);
  auto edit = Open("ABC1234.QRJ", kEditQuilRejects);
  ASSERT_TRUE(edit->Loaded());
  edit->SetUC("I64");
  ASSERT_TRUE(edit->SaveRejectFile());
  const std::string merged = Read("ABC1234.QIN");
  std::mt19937 random(99);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Put("ABC1234.QIN", records);
    Put("ABC1234.QRJ", list);
    const pid_t child = fork();
    if (child == 0) _exit(edit->SaveRejectFile() ? 0 : 1);
    usleep(static_cast<useconds_t>(random() % 40000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string after = Read("ABC1234.QIN");
    EXPECT_TRUE(after == CrLfLines(records) || after == merged);
  }
}

// The .VRJ merge ---------------------------------------------------------------------------------

TEST_F(QuilEditFilesTest, VrjRecordsGoInOrderAndADuplicateGoesToTheDuplicatesFile) {
  for (const std::string qinName : {"ABC1234.QIN", "abc1234.qin"}) {
    SCOPED_TRACE(qinName);
    dialogs.requests.clear();
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
    Put(qinName, {Rec(104), Rec(106), Rec(108)});
    Put("ABC1234.VRJ", {Rec(107), Rec(105), With(Rec(106), 50, "X59")});
    auto edit = Open("ABC1234.VRJ", kEditVorelRejects);
    ASSERT_TRUE(edit->Loaded());
    ASSERT_TRUE(edit->SaveVrjFile());
    dialogs.Plan(mrYes);
    dialogs.Plan(mrYes);
    EXPECT_EQ(edit->MergeVrjIntoQin(), 1);
    // The message names the file that keeps the record left out.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Finished editing ALL rejects?",
                                                 "Do you wish to merge VRJ file with QIN file?",
                                                 "Duplicate records detected.  Please check data.\nThe records left out, "
                                                 "with the corrections made to them, are in ABC1234.DUP, which holds "
                                                 "1 record."}));
    EXPECT_EQ(Read(qinName), CrLfLines({Rec(104), Rec(105), Rec(106), Rec(107), Rec(108)}));
    // The .VRJ is gone; the coder's version of 000106 is kept beside the batch.
    EXPECT_EQ(Read("ABC1234.DUP"), CrLfLines({With(Rec(106), 50, "X59")}));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{qinName, "ABC1234.DUP"}));
  }
}

TEST_F(QuilEditFilesTest, AVrjWhoseOnlyRecordIsADuplicateIsMergedAway) {
  // The batch that a duplicate kept in the .VRJ would hold in the reject state for good.
  Put("ABC1234.QIN", {Rec(104), Rec(105)});
  Put("ABC1234.VRJ", {With(Rec(105), 45, "I64")});
  auto edit = Open("ABC1234.VRJ", kEditVorelRejects);
  ASSERT_TRUE(edit->SaveVrjFile());
  dialogs.Plan(mrYes);
  dialogs.Plan(mrYes);
  EXPECT_EQ(edit->MergeVrjIntoQin(), 1);
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(104), Rec(105)}));
  EXPECT_FALSE(Has("ABC1234.VRJ"));
  EXPECT_EQ(Read("ABC1234.DUP"), CrLfLines({With(Rec(105), 45, "I64")}));
  EXPECT_EQ(Texts().back(), DuplicateVrjRecordsMessage("ABC1234.DUP", 1));
}

TEST_F(QuilEditFilesTest, TheDuplicatesOfALaterMergeAreAddedToTheEarlierOnes) {
  // An earlier file in another letter case, its last line without a line end.
  Put("ABC1234.QIN", {Rec(104), Rec(106)});
  Put("abc1234.dup", With(Rec(104), 50, "A01"));
  Put("ABC1234.VRJ", {Rec(105), With(Rec(106), 50, "X59")});
  auto edit = Open("ABC1234.VRJ", kEditVorelRejects);
  dialogs.Plan(mrYes);
  dialogs.Plan(mrYes);
  EXPECT_EQ(edit->MergeVrjIntoQin(), 1);
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(104), Rec(105), Rec(106)}));
  EXPECT_EQ(Read("abc1234.dup"), CrLfLines({With(Rec(104), 50, "A01"), With(Rec(106), 50, "X59")}));
  EXPECT_FALSE(Has("ABC1234.DUP"));
  EXPECT_FALSE(Has("ABC1234.VRJ"));
  // The message names the file as it lies in the folder, with every record it holds.
  EXPECT_EQ(Texts().back(), DuplicateVrjRecordsMessage("abc1234.dup", 2));
}

// The new .QIN, the duplicates file and the .VRJ gone take effect together: duplicates that
// cannot be kept leave the merge undone, the batch's files as they were.
TEST_F(QuilEditFilesTest, DuplicatesThatCannotBeWrittenLeaveTheMergeUndone) {
  Put("ABC1234.QIN", {Rec(104), Rec(106)});
  fs::create_directory(folder / "ABC1234.DUP");  // no file can be written under that name
  Put("ABC1234.VRJ", {Rec(105), With(Rec(106), 50, "X59")});
  auto edit = Open("ABC1234.VRJ", kEditVorelRejects);
  dialogs.Plan(mrYes);
  dialogs.Plan(mrYes);
  EXPECT_EQ(edit->MergeVrjIntoQin(), mrNo);
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(104), Rec(106)}));
  EXPECT_EQ(Read("ABC1234.VRJ"), CrLfLines({Rec(105), With(Rec(106), 50, "X59")}));
  EXPECT_TRUE(fs::is_directory(folder / "ABC1234.DUP"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Finished editing ALL rejects?",
                                               "Do you wish to merge VRJ file with QIN file?",
                                               "File ABC1234.QIN could not be saved."}));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"ABC1234.QIN", "ABC1234.VRJ", "ABC1234.DUP"}));
}

TEST_F(QuilEditFilesTest, VrjMergeWithoutDuplicateDeletesTheVrj) {
  Put("ABC1234.QIN", {Rec(104)});
  Put("ABC1234.VRJ", {Rec(105)});
  auto edit = Open("ABC1234.VRJ", kEditVorelRejects);
  dialogs.Plan(mrYes);
  dialogs.Plan(mrYes);
  EXPECT_EQ(edit->MergeVrjIntoQin(), 1);
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"Finished editing ALL rejects?", "Do you wish to merge VRJ file with QIN file?"}));
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(104), Rec(105)}));
  EXPECT_FALSE(Has("ABC1234.VRJ"));
  EXPECT_FALSE(Has("ABC1234.DUP"));
}

TEST_F(QuilEditFilesTest, AVrjRecordBeginningWithTheEndOfFileMarkIsKeptOutOfTheQin) {
  Put("ABC1234.QIN", {Rec(104), Rec(106)});
  const std::string marked = With(Rec(105), 0, "\x1a");
  Put("ABC1234.VRJ", {Rec(105), marked});
  auto edit = Open("ABC1234.VRJ", kEditVorelRejects);
  dialogs.Plan(mrYes);
  dialogs.Plan(mrYes);
  EXPECT_EQ(edit->MergeVrjIntoQin(), 1);
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(104), Rec(105), Rec(106)}));
  EXPECT_EQ(Read("ABC1234.DUP"), CrLfLines({marked}));
  EXPECT_FALSE(Has("ABC1234.VRJ"));
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"Finished editing ALL rejects?", "Do you wish to merge VRJ file with QIN file?"}));
}

TEST_F(QuilEditFilesTest, EachQuestionOfTheVrjMergeAnsweredEachWay) {
  struct Row {
    int first, second, result;
    size_t asked;
  };
  for (const Row& row : {Row{mrNo, 0, mrNo, 1}, Row{mrCancel, 0, mrCancel, 1}, Row{mrYes, mrNo, mrNo, 2},
                         Row{mrYes, mrCancel, mrCancel, 2}}) {
    SCOPED_TRACE(row.result);
    dialogs.requests.clear();
    Put("ABC1234.QIN", {Rec(104)});
    Put("ABC1234.VRJ", {Rec(105)});
    auto edit = Open("ABC1234.VRJ", kEditVorelRejects);
    dialogs.Plan(row.first);
    if (row.second != 0) dialogs.Plan(row.second);
    EXPECT_EQ(edit->MergeVrjIntoQin(), row.result);
    EXPECT_EQ(dialogs.requests.size(), row.asked);
    EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(104)}));
    EXPECT_EQ(Read("ABC1234.VRJ"), CrLfLines({Rec(105)}));
  }
}

}  // namespace
}  // namespace plox::quil
