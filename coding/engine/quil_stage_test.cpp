// The record loop of the QUIL stage over small fixture QIN files with scripted selections: the
// golden outputs of a run, the intentional rejects, Cancel answered Yes and No, out of disk space,
// failed writes, reject mode, the batch redirect, exceptions of the selection, and the ends of a
// run that does not start.
#include "coding/engine/quil_stage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_test_support.h"
#include "common/base/ProgramEnd.h"
#include "common/platform/end_signals.h"
#include "common/platform/write_faults.h"

namespace plox::quil {
namespace {

using testing::CrLfLines;
using testing::EngineTest;
using testing::ExpectGolden;
using testing::QinFields;
using testing::QinRecord;
using testing::ScriptedSelection;

const char* const kOutOfDisk = "Out of disk space.  Clear space on drive and reprocess.";

QinFields Cert(const std::string& certificate) {
  QinFields f;
  f.certificate = certificate;
  return f;
}

class StageTest : public EngineTest {
 protected:
  // Ten records, each showing one road through the loop, and the end-of-file mark.
  std::vector<std::string> GoldenInput() {
    std::vector<std::string> r;
    QinFields f = Cert("000001");
    f.codes = "I219 /I10 J00";
    r.push_back(QinRecord(f));
    f = Cert("000002");
    f.manualCause = "I219";
    f.rejectMark = "2";
    r.push_back(QinRecord(f));
    f = Cert("000003");
    f.manualCause = "I10";
    r.push_back(QinRecord(f));
    f = Cert("000004");
    f.intentionalReject = "9";
    r.push_back(QinRecord(f));
    f = Cert("000005");
    f.intentionalReject = "5";
    f.rejectMark = "2";
    r.push_back(QinRecord(f));
    f = Cert("000006");
    f.intentionalReject = "X";
    r.push_back(QinRecord(f));
    f = Cert("000007");
    f.state = "  ";
    f.intentionalReject = "5";
    f.activity = "2";
    r.push_back(QinRecord(f));
    f = Cert("000008");
    f.codes = "D01 /X599";
    r.push_back(QinRecord(f));
    f = Cert("000009");
    r.push_back(QinRecord(f));
    f = Cert("000010");
    f.zeros = "00000000";  // a QC sample's
    f.autopsy = "Y";
    f.findings = "N";
    f.tobacco = "1";
    f.pregnancy = "3";
    f.injuryDate = "07042031";
    f.injuryTime = "0930";
    f.atWork = "N";
    f.activity = "0";
    r.push_back(QinRecord(f));
    return r;
  }

  void ScriptGoldenRun(ScriptedSelection& s) {
    s.On("000001", [](QuilRecordState&) {
      IsDueTo("I219", "I10");
      IsTrivialCode("J00");
      CountOutcome(1, 0);
      ScriptedSelection::Accept("I219");
    });
    s.On("000002", [](QuilRecordState&) {
      ScriptedSelection::Reject(19);
      ScriptedSelection::Accept("I219");
    });
    s.On("000003", [](QuilRecordState&) {
      IsDueTo("I219", "E119");
      CountOutcome(5, 1);
      WriteQuilMessage("TUC = I219");
      ScriptedSelection::Reject(16);
    });
    s.On("000005", [](QuilRecordState&) { ScriptedSelection::Reject(18); });
    s.On("000008", [](QuilRecordState&) {
      LoadValidCode("D01");
      std::string cause = "X599 ";
      ConvertCreatedCode(cause);
      ScriptedSelection::Accept("D01");
    });
    s.On("000009", [](QuilRecordState&) {
      WriteQuilMessage("BEFORE THE FAULT");
      throw std::runtime_error("fault");
    });
  }

  std::vector<std::string> Certificates(const std::string& name, size_t at = 6) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(name)) out.push_back(line.substr(at, 6));
    return out;
  }
  void WriteEarlierOutputs() {
    for (const char* name : {"ABC1234.OIN", "ABC1234.QMS", "ABC1234.QRJ", "ABC1234.QST"}) WriteData(name, "EARLIER\r\n");
  }
};

TEST_F(StageTest, AGoldenRun) {
  WriteInput(GoldenInput(), "\x1a");
  ScriptedSelection selection;
  ScriptGoldenRun(selection);
  RunQuilInput();
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_EQ(selection.calls, (std::vector<std::string>{"000001", "000002", "000003", "000005", "000008", "000009", "000010"}));
  EXPECT_EQ(Texts(), std::vector<std::string>{"E-mail .QIN file to ZORN."});
  ExpectGolden("GOLDEN.QMS", bytes("ABC1234.QMS"));
  ExpectGolden("GOLDEN.QRJ", bytes("ABC1234.QRJ"));
  ExpectGolden("GOLDEN.OIN", bytes("ABC1234.OIN"));
  ExpectGolden("GOLDEN.RAR", bytes("ABC1234.RAR"));
  ExpectGolden("GOLDEN.QST", bytes("ABC1234.QST"));
  EXPECT_EQ(Certificates("ABC1234.OIN"), (std::vector<std::string>{"000001", "000002", "000008", "000010"}));
  EXPECT_EQ(Lines("ABC1234.QRJ"), (std::vector<std::string>{"AD 000003", "AD 000004", "AD 000005", "AD 000006", "002000007"}));
  for (const std::string& line : Lines("ABC1234.OIN")) EXPECT_EQ(line.size(), kOinLength);
  for (const std::string& line : Lines("ABC1234.QMS")) EXPECT_EQ(line.size(), kQmsLength);
  EXPECT_EQ(Certificates("ABC1234.RAR"), std::vector<std::string>{"000008"});
}

TEST_F(StageTest, TheWorkRecordCarriesTheInputAndItsDefaults) {
  QinFields f;
  f.zeros = "00000000";
  const std::string qin = QinRecord(f);
  std::string work;
  BuildWorkRecord(qin, work);
  ASSERT_EQ(work.size(), kOinLength);
  EXPECT_EQ(work.substr(0, 37), qin.substr(0, 37));
  EXPECT_EQ(work.substr(21, 8), "00000000");
  EXPECT_EQ(work.substr(37, 4), "1010");
  EXPECT_EQ(work.substr(41, 9), qin.substr(41, 9));
  EXPECT_EQ(work.substr(50, 5), "     ");
  EXPECT_EQ(work.substr(55, 160), qin.substr(50, 120) + std::string(40, ' '));
  EXPECT_EQ(work.substr(215, 4), "UUU9");
  EXPECT_EQ(work.substr(219, 44), qin.substr(174, 44));
  EXPECT_EQ(work.substr(263, 43), qin.substr(218, 43));
  f.zeros = "";  // blanks from the converter are carried as they come
  BuildWorkRecord(QinRecord(f), work);
  EXPECT_EQ(work.substr(21, 8), std::string(8, ' '));
}

TEST_F(StageTest, IntentionalRejectCodes) {
  struct Case {
    const char* code;
    const char* mark;
    int state;  // 0: the record goes to the selection
    const char* message;
  };
  const Case cases[] = {
      {" ", "0", 0, ""},  {"0", "0", 0, ""},  {"4", "2", 0, ""},
      {"5", "0", 14, "REJECT CODE=5"}, {"5", "2", 0, ""},
      {"9", "0", 3, "REJECT CODE=9"},  {"9", "2", 0, ""},
      {"X", "0", 11, "REJECT CODE=X"}, {"X", "2", 11, "REJECT CODE=X"}, {"6", "0", 11, "REJECT CODE=6"},
  };
  for (const Case& c : cases) {
    QinFields f = Cert("000001");
    f.intentionalReject = c.code;
    f.rejectMark = c.mark;
    WriteInput({QinRecord(f)});
    ScriptedSelection selection;
    selection.On("000001", [](QuilRecordState&) { ScriptedSelection::Reject(15); });
    RunQuilInput();
    EXPECT_EQ(selection.calls.size(), c.state == 0 ? 1u : 0u) << c.code << c.mark;
    const std::vector<std::string> qms = Lines("ABC1234.QMS");
    if (c.state != 0) {
      ASSERT_EQ(qms.size(), 3u);
      EXPECT_EQ(qms[1].substr(12, 2 + 2 + std::string(c.message).size()), std::string("02  ") + c.message);
      const std::string manual = std::string("03  MANUAL UC: ") + "     " + "  QUIL UC: " + "     ";
      EXPECT_EQ(qms[2].substr(12, manual.size()), manual);
      EXPECT_EQ(Engine().counters.states[static_cast<size_t>(c.state)], 1);
      EXPECT_EQ(Lines("ABC1234.QRJ").size(), 1u);
      EXPECT_FALSE(exists("ABC1234.OIN") && !Lines("ABC1234.OIN").empty());
    }
  }
}

TEST_F(StageTest, ProgressTitleAndTexts) {
  WriteInput({QinRecord(Cert("000001")), QinRecord(Cert("000002"))});
  ScriptedSelection selection;
  RunQuilInput();
  ASSERT_FALSE(progress_.Record().captions.empty());
  EXPECT_EQ(progress_.Record().captions.front(), "Processing  QUIL Batch ABC1234.QIN ...");
  EXPECT_EQ(progress_.Texts(), (std::vector<std::string>{"CERT# 000001    Record # 00001 of 00002",
                                                         "CERT# 000002    Record # 00002 of 00002"}));
}

TEST_F(StageTest, CancelAnsweredYesStopsTheRun) {
  WriteEarlierOutputs();
  WriteInput(GoldenInput());
  ScriptedSelection selection;
  ScriptGoldenRun(selection);
  progress_.CancelAtText(3);  // while record 000003 is selected
  dialogs_.Plan(mrYes);
  RunQuilInput();
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kStopped);
  EXPECT_EQ(LastStageOutcome().cause, StopCause::kCancelled);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Stop processing and return to menu?"});
  // The partial .OIN and .QRJ are gone with the earlier files of their names; the .QMS stays.
  EXPECT_FALSE(exists("ABC1234.OIN"));
  EXPECT_FALSE(exists("ABC1234.QRJ"));
  EXPECT_EQ(Certificates("ABC1234.QMS"), (std::vector<std::string>{"000001", "000001", "000002", "000002", "000002",
                                                                    "000003", "000003", "000003"}));
  EXPECT_FALSE(exists("ABC1234.QST"));  // no statistics, and none of an earlier run
  for (const auto& entry : fs::directory_iterator(data()))
    EXPECT_EQ(entry.path().string().find(".tmp$"), std::string::npos) << entry.path();
}

TEST_F(StageTest, CancelAnsweredNoGoesOnWithoutUpdatingThePendingText) {
  std::vector<std::string> input;
  for (const char* c : {"000001", "000002", "000003", "000004"}) input.push_back(QinRecord(Cert(c)));
  WriteInput(input);
  ScriptedSelection selection;
  // Cancel is pressed as the loop moves the gauge before record 000003: its text is not shown.
  progress_.CancelWhen([](const FakeProgressRecord& r) { return r.positions.size() == 5; });
  dialogs_.Plan(mrNo);
  RunQuilInput();
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Stop processing and return to menu?"});
  EXPECT_EQ(progress_.Texts(), (std::vector<std::string>{"CERT# 000001    Record # 00001 of 00004",
                                                         "CERT# 000002    Record # 00002 of 00004",
                                                         "CERT# 000004    Record # 00004 of 00004"}));
  const std::vector<int>& positions = progress_.Record().positions;
  EXPECT_NE(std::find(positions.begin() + 5, positions.end(), 0), positions.end());  // the answer No
  EXPECT_EQ(Certificates("ABC1234.OIN"), (std::vector<std::string>{"000001", "000002", "000003", "000004"}));
  EXPECT_TRUE(exists("ABC1234.QST"));
}

// A run stopped by a full drive puts none of its three outputs in place, not even the reject list
// of the records before it: a cut list would be taken for the batch's rejects.
TEST_F(StageTest, OutOfDiskSpace) {
  for (const bool rejectFirst : {true, false}) {  // a record rejected before the disk fills, or none
    WriteEarlierOutputs();
    WriteInput({QinRecord(Cert("000001")), QinRecord(Cert("000002")), QinRecord(Cert("000003"))});
    ScriptedSelection selection;
    if (rejectFirst) selection.On("000001", [](QuilRecordState&) { ScriptedSelection::Reject(15); });
    int calls = 0;
    SetFreeSpaceProbe([&](const fs::path&) { return ++calls == 1 ? -1LL : calls == 2 ? 5000LL : 0LL; });
    RunQuilInput();
    EXPECT_EQ(LastStageOutcome().cause, StopCause::kOutOfDisk);
    EXPECT_EQ(Texts().back(), kOutOfDisk);
    EXPECT_EQ(selection.calls, (std::vector<std::string>{"000001", "000002"}));
    EXPECT_FALSE(exists("ABC1234.OIN"));
    EXPECT_FALSE(exists("ABC1234.QMS"));
    EXPECT_FALSE(exists("ABC1234.QRJ"));
    EXPECT_FALSE(exists("ABC1234.QST"));
    SetFreeSpaceProbe({});
  }
}

// The bytes of the files still being written in the folder (the run's outputs under their
// temporary names).
uintmax_t BytesBeingWritten(const fs::path& folder) {
  uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().string().find(".tmp$") != std::string::npos) bytes += entry.file_size();
  return bytes;
}

// The free space is measured once per thousand records while it is plentiful, before every
// record while it is small or unknown, and sooner when the outputs grow by half of it; at each
// measure every byte written so far is in the files, and a drive found full stops the run
// before the record, with none of its outputs put in place.
TEST_F(StageTest, TheFreeSpaceIsMeasuredWhenItCouldHaveRunOut) {
  struct Case {
    const char* name;
    std::function<long long(int call)> freeBytes;
    int minCalls, maxCalls;  // measures over the run
    int selected;            // records selected before the run ended
  };
  const Case cases[] = {
      {"plentiful", [](int) { return 2147483647LL; }, 3, 3, 2500},
      {"unknown", [](int) { return -1LL; }, 2500, 2500, 2500},
      {"small", [](int) { return 131071LL; }, 2500, 2500, 2500},
      {"a megabyte: measured again when half of it may be gone", [](int) { return 1048576LL; }, 4, 8, 2500},
      {"a drive that fills at the second measure", [](int call) { return call == 1 ? 2147483647LL : 0LL; }, 2, 2, 1000},
  };
  std::vector<std::string> input;
  for (int i = 1; i <= 2500; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", i);
    QinFields f = Cert(number);
    if (i % 2 == 0) f.intentionalReject = "9";  // a .QRJ line and messages, no selection
    input.push_back(QinRecord(f));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteInput(input);
    ScriptedSelection selection;
    int calls = 0;
    bool flushed = true;
    long long answer = 0;
    uintmax_t atMeasure = 0;
    bool grewTooMuch = false;
    SetFreeSpaceProbe([&](const fs::path&) {
      const RunOutputs& o = Outputs();
      const uintmax_t written = o.qms.BytesWritten() + o.qrj.BytesWritten() + o.oin.BytesWritten();
      flushed = flushed && BytesBeingWritten(data()) == written;
      if (calls > 0 && answer >= 131072 && static_cast<long long>(written - atMeasure) > answer / 2) grewTooMuch = true;
      atMeasure = written;
      answer = c.freeBytes(++calls);
      return answer;
    });
    RunQuilInput();
    SetFreeSpaceProbe({});
    EXPECT_GE(calls, c.minCalls);
    EXPECT_LE(calls, c.maxCalls);
    EXPECT_TRUE(flushed);
    EXPECT_FALSE(grewTooMuch);
    if (c.selected < 2500) {
      EXPECT_EQ(selection.calls.size(), 500u);
      EXPECT_EQ(LastStageOutcome().cause, StopCause::kOutOfDisk);
      EXPECT_FALSE(exists("ABC1234.QRJ"));
      EXPECT_FALSE(exists("ABC1234.OIN"));
    } else {
      EXPECT_EQ(selection.calls.size(), 1250u);
      EXPECT_EQ(LastStageOutcome().cause, StopCause::kNone);
      EXPECT_EQ(Lines("ABC1234.OIN").size(), 1250u);
    }
  }
}

// Runs the stage in a child whose files may not grow beyond `limit` bytes; answers the stop cause.
int RunWithFileSizeLimit(rlim_t limit) {
  return testing::RunWithFileSizeLimit(limit, [] {
    RunQuilInput();
    return static_cast<int>(LastStageOutcome().cause);
  });
}

// Runs `run` in a child process that can open only `free` more files (every lower descriptor is
// taken); answers the child's exit status, the value `run` answered (0 to 255).
int RunWithFreeDescriptors(int free, const std::function<int()>& run) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit r {};
    ::getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &r);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    for (int i = 0; i < free && !taken.empty(); ++i) {
      ::close(taken.back());
      taken.pop_back();
    }
    ::_exit(run());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StageTest, AFailedWriteStopsTheRunAsAFullDiskDoes) {
  struct Case {
    const char* failing;
    std::function<void(QuilRecordState&)> select;
  };
  const Case cases[] = {
      {".QMS", [](QuilRecordState&) { ScriptedSelection::Accept("I219"); }},
      {".OIN", [](QuilRecordState&) { for (int i = 0; i < 8; ++i) WriteOinWorkRecord(); }},
      {".QRJ", [](QuilRecordState& r) { for (int i = 0; i < 300; ++i) WriteQrjLine(r.qrjLine); }},
  };
  for (const Case& c : cases) {
    WriteEarlierOutputs();
    std::vector<std::string> input;
    for (int i = 1; i <= 6; ++i) input.push_back(QinRecord(Cert("00000" + std::to_string(i))));
    WriteInput(input);
    ScriptedSelection selection;
    for (int i = 1; i <= 6; ++i) selection.On("00000" + std::to_string(i), c.select);
    EXPECT_EQ(RunWithFileSizeLimit(2000), static_cast<int>(StopCause::kWriteFailure)) << c.failing;
    EXPECT_FALSE(exists("ABC1234.OIN")) << c.failing;
    EXPECT_FALSE(exists("ABC1234.QMS")) << c.failing;
    EXPECT_FALSE(exists("ABC1234.QRJ")) << c.failing;  // empty, or itself the failed file
    EXPECT_FALSE(exists("ABC1234.QST")) << c.failing;
    for (const auto& entry : fs::directory_iterator(data()))
      EXPECT_EQ(entry.path().string().find(".tmp$"), std::string::npos) << entry.path();
  }
}

// A run that stops before its end, whatever stops it, takes back the rare causes it appended to
// the .RAR (the earlier lines stay whole) and leaves no statistics and no second-stage output of
// an earlier run beside its input, which would be taken for this input's; the end signals stop it
// as a confirmed Esc does, with nobody asked. A rerun to the end then holds each rare cause once.
TEST_F(StageTest, AStoppedRunTakesBackItsRareCausesAndLeavesNoEarlierResults) {
  ASSERT_TRUE(InstallEndSignalHandlers());
  struct Case {
    const char* name;
    std::function<void(StageTest&)> arrange;  // before the run
    std::function<void()> atThird;            // while record 000003 is selected
    StopCause cause;
    bool asked;  // the cancel question
  };
  const Case cases[] = {
      {"Esc", [](StageTest& t) { t.progress_.CancelAtText(3), t.dialogs_.Plan(mrYes); }, [] {}, StopCause::kCancelled, true},
      {"SIGTERM", [](StageTest&) {}, [] { ::raise(SIGTERM); }, StopCause::kCancelled, false},
      {"SIGHUP", [](StageTest&) {}, [] { ::raise(SIGHUP); }, StopCause::kCancelled, false},
      {"a write failing", [](StageTest&) {}, [] { ArmWriteFault(1); }, StopCause::kWriteFailure, false},
      {"a full drive",
       [](StageTest&) {
         auto calls = std::make_shared<int>(0);
         SetFreeSpaceProbe([calls](const fs::path&) { return ++*calls <= 3 ? -1LL : 0LL; });
       },
       [] {}, StopCause::kOutOfDisk, false},
      {"a line that is no record",
       [](StageTest& t) {
         std::string qin;
         for (const char* c : {"000001", "000002", "000003"}) qin += QinRecord(Cert(c)) + "\r\n";
         t.WriteData("ABC1234.QIN", qin + QinRecord(Cert("000004")) + QinRecord(Cert("000005")) + "\r\n");
       },
       [] {}, StopCause::kUnreadableRecord, false},
  };
  std::vector<std::string> input;
  for (const char* c : {"000001", "000002", "000003", "000004", "000005"}) input.push_back(QinRecord(Cert(c)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.requests.clear();
    WriteData("ABC1234.RAR", "EARLIER\r\n");
    for (const char* kind : {".OBX", ".OST", ".QST"}) WriteData(std::string("ABC1234") + kind, "EARLIER\r\n");
    WriteInput(input);
    c.arrange(*this);
    {
      ScriptedSelection selection;
      for (const std::string& record : input) {
        const std::string certificate = record.substr(6, 6);
        selection.On(certificate, [&c, certificate](QuilRecordState&) {
          LoadValidCode("D03");  // a rare cause
          if (certificate == "000003") c.atThird();
          ScriptedSelection::Accept("D03");
        });
      }
      RunQuilInput();
    }
    DisarmWriteFaults();
    ClearProgramEndRequest();
    SetFreeSpaceProbe({});
    EXPECT_EQ(LastStageOutcome().end, StageEnd::kStopped);
    EXPECT_EQ(LastStageOutcome().cause, c.cause);
    EXPECT_EQ(bytes("ABC1234.RAR"), "EARLIER\r\n");
    for (const char* kind : {".OBX", ".OST", ".QST", ".OIN"}) EXPECT_FALSE(exists(std::string("ABC1234") + kind)) << kind;
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Stop processing and return to menu?"), c.asked ? 1 : 0);

    // The run again, to its end.
    WriteInput(input);
    ScriptedSelection selection;
    for (const std::string& record : input) {
      selection.On(record.substr(6, 6), [](QuilRecordState&) {
        LoadValidCode("D03");
        ScriptedSelection::Accept("D03");
      });
    }
    RunQuilInput();
    EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
    EXPECT_EQ(bytes("ABC1234.RAR"), "EARLIER\r\n" + CrLfLines(input));
  }
}

// A stopped run whose rare causes cannot be taken back out of the .RAR says so, naming the file,
// so that the operator knows it holds them (a rerun would add them again); a take-back that is
// done says nothing. The run is ended at its third record, from which on each truncation and
// each removal fails in turn, with an earlier .RAR (cut back to its size) and without one
// (removed).
TEST_F(StageTest, ARareCauseTakeBackThatCannotBeDoneIsSaid) {
  std::vector<std::string> input;
  for (const char* c : {"000001", "000002", "000003", "000004", "000005"}) input.push_back(QinRecord(Cert(c)));
  const std::string said = RareCausesKeptMessage(file("ABC1234.RAR").string());
  for (const bool earlier : {true, false}) {
    for (const WriteOp op : {WriteOp::kTruncate, WriteOp::kRemove}) {
      const std::string before = earlier ? "EARLIER\r\n" : "<none>";
      int kept = 0;  // the runs whose take-back failed
      for (unsigned long long n = 1; n < 50; ++n) {
        SCOPED_TRACE(std::string(earlier ? "an earlier .RAR, " : "no earlier .RAR, ") +
                     (op == WriteOp::kTruncate ? "truncation " : "removal ") + std::to_string(n));
        dialogs_.requests.clear();
        std::error_code ec;
        fs::remove(file("ABC1234.RAR"), ec);
        if (earlier) WriteData("ABC1234.RAR", "EARLIER\r\n");
        WriteInput(input);
        {
          ScriptedSelection selection;
          for (const std::string& record : input) {
            const std::string certificate = record.substr(6, 6);
            selection.On(certificate, [certificate, op, n](QuilRecordState&) {
              LoadValidCode("D03");  // a rare cause
              if (certificate == "000003") {
                ArmWriteFaultAt(op, n);
                RequestProgramEnd();  // the run stops after this record
              }
              ScriptedSelection::Accept("D03");
            });
          }
          RunQuilInput();
        }
        const bool fired = WriteFaultFired();
        DisarmWriteFaults();
        ClearProgramEndRequest();
        EXPECT_EQ(LastStageOutcome().end, StageEnd::kStopped);
        const std::string rar = exists("ABC1234.RAR") ? bytes("ABC1234.RAR") : "<none>";
        const std::vector<std::string> texts = Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), said), rar == before ? 0 : 1) << rar;
        if (rar != before) {
          // The earlier lines, then the run's.
          ++kept;
          EXPECT_EQ(rar, (earlier ? "EARLIER\r\n" : "") + CrLfLines({input[0], input[1], input[2]}));
        }
        if (!fired) break;
      }
      // The take-back was among the points that failed: a truncation where there was a file, a
      // removal where there was none.
      EXPECT_EQ(kept, earlier == (op == WriteOp::kTruncate) ? 1 : 0);
    }
  }
}

TEST_F(StageTest, RejectModeSelectsTheListedRecordsOnly) {
  std::vector<std::string> input;
  for (const char* c : {"000001", "000002", "000003", "000004"}) input.push_back(QinRecord(Cert(c)));
  WriteInput(input);
  WriteData("TEMP$$$.QRJ", CrLfLines({"AD 000002", "AD 000004"}));
  ScriptedSelection selection;
  selection.On("000004", [](QuilRecordState&) { ScriptedSelection::Reject(16); });
  Engine().rejectMode = true;
  RunQuilStage(RunFiles().dataFolder, RunFiles().inputName);
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_EQ(selection.calls, (std::vector<std::string>{"000002", "000004"}));
  EXPECT_EQ(Certificates("ABC1234.OIN"), std::vector<std::string>{"000002"});
  EXPECT_EQ(Lines("ABC1234.QRJ"), std::vector<std::string>{"AD 000004"});
  EXPECT_FALSE(exists("ABC1234.QST"));
  EXPECT_EQ(progress_.Texts(), (std::vector<std::string>{"CERT# 000002    Record # 00001 of 00002",
                                                         "CERT# 000004    Record # 00002 of 00002"}));
}

TEST_F(StageTest, RejectModeWithAListOutOfInputOrderStops) {
  WriteEarlierOutputs();
  std::vector<std::string> input;
  for (const char* c : {"000001", "000002", "000003"}) input.push_back(QinRecord(Cert(c)));
  WriteInput(input);
  WriteData("TEMP$$$.QRJ", CrLfLines({"AD 000003", "AD 000002"}));
  ScriptedSelection selection;
  Engine().rejectMode = true;
  RunQuilStage(RunFiles().dataFolder, RunFiles().inputName);
  EXPECT_EQ(LastStageOutcome().cause, StopCause::kCertificateNotFound);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to find input record for certificate number 000002."});
  EXPECT_EQ(selection.calls, std::vector<std::string>{"000003"});
  EXPECT_FALSE(exists("ABC1234.OIN"));
  EXPECT_EQ(Certificates("ABC1234.QMS"), (std::vector<std::string>{"000003", "000003"}));
  EXPECT_FALSE(exists("ABC1234.QRJ"));
}

TEST_F(StageTest, BatchModeSendsRejectsToTheOinFileUnlessReprocessing) {
  for (const char* reprocess : {"", "+"}) {
    ResetQuilEngine();
    UseBatch("ABC1234");
    SetEngineClock([] { return LocalDateTime{2031, 7, 4, 9, 30, 0}; });
    SetStartedWithArguments(true);
    SetReprocessSwitch(reprocess);
    WriteInput(GoldenInput());
    ScriptedSelection selection;
    ScriptGoldenRun(selection);
    RunQuilInput();
    EXPECT_TRUE(Engine().batchFlag);
    if (std::string(reprocess).empty()) {
      EXPECT_FALSE(exists("ABC1234.QRJ"));
      EXPECT_EQ(Certificates("ABC1234.OIN"), (std::vector<std::string>{"000001", "000002", "000003", "000004", "000005",
                                                                        "000006", "000007", "000008", "000010"}));
    } else {
      EXPECT_EQ(Certificates("ABC1234.QRJ", 3).size(), 5u);
      EXPECT_EQ(Certificates("ABC1234.OIN"), (std::vector<std::string>{"000001", "000002", "000008", "000010"}));
    }
    EXPECT_NE(bytes("ABC1234.QST").find(Fit("TOTAL RECORDS IN .QRJ FILE", 38) + "     5\r\n"), std::string::npos);
  }
}

TEST_F(StageTest, ARunawayRecordEndsAndTheRunGoesOn) {
  WriteInput({QinRecord(Cert("000001")), QinRecord(Cert("000002"))});
  ScriptedSelection selection;
  // Both records meet a rare cause; the one stopped by its hundredth message line gets no
  // further output, so it is neither appended to the rare causes nor counted among them.
  selection.On("000001", [](QuilRecordState&) {
    LoadValidCode("D03");
    for (;;) WriteQuilMessage("AGAIN");
  });
  selection.On("000002", [](QuilRecordState&) {
    LoadValidCode("D03");
    ScriptedSelection::Accept("D03");
  });
  RunQuilInput();
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Error in record # 000001\nReport occurence to ZORN.", "E-mail .QIN file to ZORN."}));
  EXPECT_EQ(Certificates("ABC1234.OIN"), std::vector<std::string>{"000002"});
  EXPECT_EQ(Lines("ABC1234.QRJ"), std::vector<std::string>{"AD 000001"});
  EXPECT_EQ(Lines("ABC1234.QMS").size(), 100u + 2u);
  EXPECT_EQ(Certificates("ABC1234.RAR"), std::vector<std::string>{"000002"});
  EXPECT_EQ(Engine().counters.rareCauses, 1);
  EXPECT_NE(bytes("ABC1234.QST").find(Fit("TOTAL RECORDS WITH RARE CAUSES", 38) + "     1\r\n"), std::string::npos);
}

TEST_F(StageTest, InputLinesOfAnyLengthAndLineEnd) {
  const std::string a = QinRecord(Cert("000001"));
  const std::string b = QinRecord(Cert("000002"));
  const std::string c = QinRecord(Cert("000003"));
  const std::string d = QinRecord(Cert("000004"));
  // A record with blanks after its 261 characters and LF, one ended by a CR alone (a file edited
  // by hand on another system), one by CR CR LF, a short one, and the end-of-file mark.
  WriteData("ABC1234.QIN", a + "      \n" + b + "\r" + c + "\r\r\n" + d.substr(0, 100) + "\r\n\x1a\r\n" +
                               QinRecord(Cert("000009")) + "\r\n");
  ScriptedSelection selection;
  RunQuilInput();
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_EQ(selection.calls, (std::vector<std::string>{"000001", "000002", "000003", "000004"}));  // the mark ends the input
  const std::vector<std::string> oin = Lines("ABC1234.OIN");
  ASSERT_EQ(oin.size(), 4u);
  std::string work;
  BuildWorkRecord(a, work);
  EXPECT_EQ(oin[0].substr(0, 50), work.substr(0, 50));
  EXPECT_EQ(oin[0].substr(55), work.substr(55));
  for (size_t i : {1, 2}) {
    BuildWorkRecord(i == 1 ? b : c, work);
    EXPECT_EQ(oin[i].substr(55), work.substr(55)) << i;
  }
  BuildWorkRecord(Fit(d.substr(0, 100), kQinLength), work);
  EXPECT_EQ(oin[3].substr(55, 160), work.substr(55, 160));
}

// A line with more than blanks after its 261 characters (here two records run together, as a
// file edited by hand may hold them) is no record: the run stops there and says which line it
// is, over the input as over the rejects, and the record after it is never dropped unseen.
TEST_F(StageTest, ALineThatIsNoRecordStopsTheRunAndIsNamed) {
  const std::string a = QinRecord(Cert("000001"));
  const std::string b = QinRecord(Cert("000002"));
  const std::string c = QinRecord(Cert("000003"));
  for (const bool rejects : {false, true}) {
    SCOPED_TRACE(rejects ? "rejects" : "input");
    dialogs_.requests.clear();
    WriteEarlierOutputs();
    WriteData("ABC1234.QIN", a + "\r\n" + b + c + "\r\n");
    ScriptedSelection selection;
    if (rejects) {
      WriteData("ABC1234.QRJ", CrLfLines({"AD 000001", "AD 000003"}));
      EXPECT_FALSE(RunQuilRejects());
    } else {
      RunQuilInput();
    }
    EXPECT_EQ(LastStageOutcome().end, StageEnd::kStopped);
    EXPECT_EQ(LastStageOutcome().cause, StopCause::kUnreadableRecord);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Line 2 of " + file("ABC1234.QIN").string() +
                                                " cannot be read as a record: it holds 522 characters, a record 261."});
    EXPECT_EQ(selection.calls, std::vector<std::string>{"000001"});
    if (rejects) {  // the rerun puts the batch's files back
      for (const char* kind : {".OIN", ".QMS", ".QST"}) EXPECT_EQ(bytes(std::string("ABC1234") + kind), "EARLIER\r\n") << kind;
      EXPECT_EQ(bytes("ABC1234.QRJ"), CrLfLines({"AD 000001", "AD 000003"}));
    } else {
      for (const char* kind : {".OIN", ".QMS", ".QRJ", ".QST"}) EXPECT_FALSE(exists(std::string("ABC1234") + kind)) << kind;
    }
  }
}

TEST_F(StageTest, RunsThatDoNotStart) {
  ScriptedSelection selection;
  // No input: nothing is written.
  RunQuilInput();
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kNotStarted);
  EXPECT_EQ(LastStageOutcome().cause, StopCause::kInputMissing);
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 0);
  EXPECT_TRUE(Texts().empty());
  // A missing critical table: its message, and the batch's earlier outputs as they were (the
  // tables are checked before any output is made).
  WriteEarlierOutputs();
  WriteInput({QinRecord(Cert("000001"))});
  fs::remove(tables() / "TABB.2KX");
  RunQuilInput();
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kMissingTable);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot open - " + tables().string() + "/TABB.2KX No such file or directory"});
  for (const char* kind : {".QMS", ".OIN", ".QRJ", ".QST"})
    EXPECT_EQ(bytes(std::string("ABC1234") + kind), "EARLIER\r\n") << kind;
  EXPECT_TRUE(selection.calls.empty());
  // One output that cannot be created after another could: neither replaces its earlier file (a
  // child that can open only two or three more files: the input, then one or two outputs).
  testing::WriteFixtureTables(tables());
  for (const int free : {2, 3}) {
    SCOPED_TRACE(free);
    const int cause = RunWithFreeDescriptors(free, [] {
      RunQuilInput();
      return static_cast<int>(LastStageOutcome().cause);
    });
    EXPECT_EQ(cause, static_cast<int>(StopCause::kOutputNotCreated));
    for (const char* kind : {".QMS", ".OIN", ".QRJ", ".QST"})
      EXPECT_EQ(bytes(std::string("ABC1234") + kind), "EARLIER\r\n") << kind;
    for (const auto& entry : fs::directory_iterator(data()))
      EXPECT_EQ(entry.path().string().find(".tmp$"), std::string::npos) << entry.path();
  }
  // Outputs that cannot be created.
  if (::geteuid() != 0) {  // root writes into read-only folders
    testing::WriteFixtureTables(tables());
    ::chmod(data().c_str(), 0500);
    RunQuilInput();
    ::chmod(data().c_str(), 0700);
    EXPECT_EQ(LastStageOutcome().cause, StopCause::kOutputNotCreated);
    for (const char* kind : {".QMS", ".OIN", ".QRJ"})
      EXPECT_EQ(bytes(std::string("ABC1234") + kind), "EARLIER\r\n") << kind;
  }
}

TEST_F(StageTest, TheRareCauseFileIsAppendedOnlyOutsideRejectMode) {
  WriteData("ABC1234.RAR", "EARLIER\r\n");
  WriteInput({QinRecord(Cert("000001"))});
  ScriptedSelection selection;
  selection.On("000001", [](QuilRecordState&) {
    LoadValidCode("D03");
    ScriptedSelection::Accept("D03");
  });
  RunQuilInput();
  EXPECT_EQ(bytes("ABC1234.RAR"), "EARLIER\r\n" + QinRecord(Cert("000001")) + "\r\n");
  EXPECT_EQ(Engine().counters.rareCauses, 1);
  WriteData("TEMP$$$.QRJ", "AD 000001\r\n");
  Engine().rejectMode = true;
  RunQuilStage(RunFiles().dataFolder, RunFiles().inputName);
  EXPECT_EQ(bytes("ABC1234.RAR"), "EARLIER\r\n" + QinRecord(Cert("000001")) + "\r\n");
}

}  // namespace
}  // namespace plox::quil
