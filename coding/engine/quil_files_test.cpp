// The run file set, the rerun of rejects with its two merges, the outcome of every end of a run,
// the sort in place with its .BAK copy, the rebuild of the .OIN file and the engine's boxes.
#include "coding/engine/quil_files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "coding/engine/quil_test_support.h"

namespace plox::quil {
namespace {

using testing::CrLfLines;
using testing::EngineTest;
using testing::QinFields;
using testing::QinRecord;
using testing::ScriptedSelection;

QinFields Cert(const std::string& certificate) {
  QinFields f;
  f.certificate = certificate;
  return f;
}

std::string OinRecord(const std::string& certificate, const std::string& tag) {
  return Fit("2003AD" + certificate + " " + tag, kOinLength);
}

std::string QmsLine(const std::string& certificate, const std::string& number, const std::string& text) {
  return Fit("2003AD" + certificate + number + "  " + text, kQmsLength);
}

// Runs `body` in a child whose files may not grow beyond `limit` bytes; answers its exit code.
int InChildWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FilesTest : public EngineTest {
 public:
  // Cancel is pressed at the next text the progress form is handed.
  void CancelAtNextText() { progress_.CancelAtText(static_cast<int>(progress_.Texts().size()) + 1); }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Five input records; the previous run passed 000001, 000003 and 000005 and rejected 000002
  // and 000004, with five message lines for 000002.
  void PreviousRun() {
    std::vector<std::string> input;
    for (const char* c : {"000001", "000002", "000003", "000004", "000005"}) input.push_back(QinRecord(Cert(c)));
    WriteInput(input);
    WriteData("ABC1234.OIN", CrLfLines({OinRecord("000001", "OLD"), OinRecord("000003", "OLD"), OinRecord("000005", "OLD")}));
    WriteData("ABC1234.QRJ", CrLfLines({"AD 000002", "AD 000004"}));
    std::vector<std::string> qms = {QmsLine("000001", "01", "HEAD 1"), QmsLine("000001", "02", "OLD 1")};
    for (int n = 1; n <= 5; ++n) qms.push_back(QmsLine("000002", "0" + std::to_string(n), "OLD 2 LINE " + std::to_string(n)));
    for (const char* c : {"000003", "000004", "000005"}) qms.push_back(QmsLine(c, "01", "OLD HEAD"));
    WriteData("ABC1234.QMS", CrLfLines(qms));
  }
};

TEST_F(FilesTest, TheRunFileSetKeepsTheWholeBaseName) {
  struct Case {
    std::string input;
    std::string folder;
    std::string base;
  };
  const Case cases[] = {
      {"/d/ABC1234.QIN", "/d/", "ABC1234"},
      {"/d/ABCD1234.QIN", "/d/", "ABCD1234"},  // 8 characters: names of 12
      {"/d/e/A_BATCH_NAME_OF_ANY_LENGTH.qin", "/d/e/", "A_BATCH_NAME_OF_ANY_LENGTH"},
      {"/d/A.B.QIN", "/d/", "A.B"},
      {"X.QIN", "", "X"},
      {"/d/NOKIND", "/d/", "NOKIND"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SetRunFileNames(c.input, "T:\\%s\\");
    const RunFileSet& f = RunFiles();
    EXPECT_EQ(f.dataFolder, c.folder) << c.input;
    EXPECT_EQ(f.baseName, c.base) << c.input;
    EXPECT_EQ(f.inputName, c.base + ".QIN");
    EXPECT_EQ(f.messageName, c.base + ".QMS");
    EXPECT_EQ(f.rejectName, c.base + ".QRJ");
    EXPECT_EQ(f.oinName, c.base + ".OIN");
    EXPECT_EQ(f.statsName, c.base + ".QST");
    EXPECT_EQ(f.vrjName, c.base + ".VRJ");
    EXPECT_EQ(f.obxName, c.base + ".OBX");
    EXPECT_EQ(f.ostName, c.base + ".OST");
    EXPECT_EQ(f.inputPath, c.folder + c.base + ".QIN");
    EXPECT_EQ(GetTablePath(), "T:\\%s\\");  // plain text, never a format
  }
  SetRunFileNames("/d/ABCD1234.QIN", "");
  EXPECT_EQ(RunFiles().inputName.size(), 12u);
}

TEST_F(FilesTest, ARerunWhereEveryListedCertificatePasses) {
  PreviousRun();
  ScriptedSelection selection;
  selection.On("000002", [](QuilRecordState&) {
    WriteQuilMessage("NEW 2");
    ScriptedSelection::Accept("I219");
  });
  EXPECT_FALSE(RunQuilRejects());
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_EQ(selection.calls, (std::vector<std::string>{"000002", "000004"}));
  const std::vector<std::string> oin = Lines("ABC1234.OIN");
  ASSERT_EQ(oin.size(), 5u);
  for (size_t i = 0; i < oin.size(); ++i) {
    EXPECT_EQ(oin[i].substr(6, 6), "00000" + std::to_string(i + 1));
    EXPECT_EQ(oin[i].size(), kOinLength);
  }
  EXPECT_EQ(oin[0], OinRecord("000001", "OLD"));
  EXPECT_EQ(oin[1].substr(50, 5), "I219 ");
  // The five old lines of 000002 are replaced by its three new ones, where they stood.
  const std::vector<std::string> qms = Lines("ABC1234.QMS");
  std::vector<std::string> texts;
  for (const std::string& line : qms) texts.push_back(line.substr(6, 8) + " " + line.substr(16, 10));
  EXPECT_EQ(texts, (std::vector<std::string>{"00000101 HEAD 1    ", "00000102 OLD 1     ", "00000201 I219 /I10 ",
                                             "00000202 NEW 2     ", "00000203 TUC = I219", "00000301 OLD HEAD  ",
                                             "00000401 I219 /I10 ", "00000402 TUC = I219", "00000501 OLD HEAD  "}));
  EXPECT_FALSE(exists("ABC1234.QRJ"));  // empty, removed
  EXPECT_FALSE(exists("ABC1234.QST"));  // a rerun writes no statistics
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ABC1234.OIN", "ABC1234.QIN", "ABC1234.QMS", "TEMP$$$.QRJ"}));
  EXPECT_EQ(bytes("TEMP$$$.QRJ"), "AD 000002\r\nAD 000004\r\n");
}

TEST_F(FilesTest, ARerunWhereACertificateRejectsAgain) {
  PreviousRun();
  ScriptedSelection selection;
  selection.On("000004", [](QuilRecordState&) { ScriptedSelection::Reject(16); });
  EXPECT_TRUE(RunQuilRejects());
  EXPECT_EQ(Lines("ABC1234.QRJ"), std::vector<std::string>{"AD 000004"});
  EXPECT_EQ(Lines("ABC1234.OIN").size(), 4u);
}

TEST_F(FilesTest, AnEqualCertificateNumberPutsTheNewRecordFirst) {
  WriteData(kTempOin, CrLfLines({OinRecord("000001", "OLD"), OinRecord("000002", "OLD"), OinRecord("000003", "OLD")}));
  WriteData("ABC1234.OIN", CrLfLines({OinRecord("000002", "NEW"), OinRecord("000004", "NEW")}));
  EXPECT_TRUE(MergeOinAfterRejectRun());
  EXPECT_EQ(Lines("ABC1234.OIN"), (std::vector<std::string>{OinRecord("000001", "OLD"), OinRecord("000002", "NEW"),
                                                            OinRecord("000002", "OLD"), OinRecord("000003", "OLD"),
                                                            OinRecord("000004", "NEW")}));
  EXPECT_FALSE(exists(kTempOin));
  EXPECT_EQ(Entries(), std::vector<std::string>{"ABC1234.OIN"});
}

TEST_F(FilesTest, TheMessageMergeLeavesOtherCertificatesInTheirOrder) {
  WriteData(kTempQms, CrLfLines({QmsLine("000003", "01", "C"), QmsLine("000001", "01", "A"), QmsLine("000002", "01", "B OLD"),
                                 QmsLine("000002", "02", "B OLD"), QmsLine("000009", "01", "Z")}));
  WriteData("ABC1234.QMS", CrLfLines({QmsLine("000002", "01", "B NEW"), QmsLine("000007", "01", "Q NEW")}));
  EXPECT_TRUE(MergeQmsAfterRejectRun());
  EXPECT_EQ(Lines("ABC1234.QMS"), (std::vector<std::string>{QmsLine("000003", "01", "C"), QmsLine("000001", "01", "A"),
                                                            QmsLine("000002", "01", "B NEW"), QmsLine("000009", "01", "Z"),
                                                            QmsLine("000007", "01", "Q NEW")}));
  EXPECT_FALSE(exists(kTempQms));
}

TEST_F(FilesTest, AnAbortedRerunKeepsThePreviousOutputs) {
  struct Case {
    const char* how;
    std::function<void(FilesTest&)> arrange;
    StageEnd end;
    StopCause cause;
  };
  const Case cases[] = {
      {"cancelled", [](FilesTest& t) { t.CancelAtNextText(); t.dialogs_.Plan(mrYes); }, StageEnd::kStopped,
       StopCause::kCancelled},
      {"out of disk", [](FilesTest&) { SetFreeSpaceProbe([](const fs::path&) { return 0LL; }); }, StageEnd::kFinished,
       StopCause::kNone},  // reject mode does not test the free space
      {"certificate not found", [](FilesTest& t) { t.WriteInput({QinRecord(Cert("000001"))}); }, StageEnd::kStopped,
       StopCause::kCertificateNotFound},
      {"missing table", [](FilesTest& t) { fs::remove(t.tables() / "VCODES.2KX"); }, StageEnd::kMissingTable,
       StopCause::kNone},
      {"no input", [](FilesTest& t) { fs::remove(t.file("ABC1234.QIN")); }, StageEnd::kNotStarted,
       StopCause::kInputMissing},
  };
  // With the batch's earlier .QMS, and without one: a file that was not there before the rerun
  // is not there after it either (a stopped rerun leaves its partial .QMS).
  for (const bool earlierQms : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(earlierQms ? "with an earlier .QMS" : "without an earlier .QMS");
      PreviousRun();
      if (!earlierQms) fs::remove(file("ABC1234.QMS"));
      testing::WriteFixtureTables(tables());
      const std::string oin = bytes("ABC1234.OIN"), qrj = bytes("ABC1234.QRJ"), qms = bytes("ABC1234.QMS");
      ScriptedSelection selection;
      c.arrange(*this);
      const bool result = RunQuilRejects();
      EXPECT_EQ(LastStageOutcome().end, c.end) << c.how;
      EXPECT_EQ(LastStageOutcome().cause, c.cause) << c.how;
      SetFreeSpaceProbe({});
      if (c.end == StageEnd::kFinished) continue;
      EXPECT_FALSE(result) << c.how;
      EXPECT_EQ(bytes("ABC1234.OIN"), oin) << c.how;
      EXPECT_EQ(bytes("ABC1234.QRJ"), qrj) << c.how;
      if (earlierQms) EXPECT_EQ(bytes("ABC1234.QMS"), qms) << c.how;
      else EXPECT_FALSE(exists("ABC1234.QMS")) << c.how;
      for (const std::string& name : Entries()) EXPECT_EQ(name.find("TEMP$$$"), std::string::npos) << c.how << " " << name;
    }
  }
}

// The merges of a rerun that cannot be written (the merged .QMS does not fit the drive) put the
// batch's .OIN, .QRJ and .QMS back as they were before the rerun, say so, and end the rerun as
// stopped by a failed write; no "TEMP$$$" file is left.
TEST_F(FilesTest, AMergeThatCannotBeWrittenPutsTheBatchsFilesBack) {
  PreviousRun();
  // An earlier .QMS of 30,000 bytes and more, which the merged one cannot be written beside.
  std::vector<std::string> qms = Lines("ABC1234.QMS");
  for (int n = 0; n < 120; ++n) qms.push_back(QmsLine("000005", "02", "EARLIER LINE " + std::to_string(n)));
  WriteData("ABC1234.QMS", CrLfLines(qms));
  const std::string oin = bytes("ABC1234.OIN"), qrj = bytes("ABC1234.QRJ"), earlierQms = bytes("ABC1234.QMS");
  ASSERT_GT(earlierQms.size(), 30000u);
  const int ended = InChildWithFileSizeLimit(30000, [] {
    ScriptedSelection selection;
    selection.On("000002", [](QuilRecordState&) { ScriptedSelection::Accept("I219"); });
    const bool result = RunQuilRejects();
    return (result ? 100 : 0) + static_cast<int>(LastStageOutcome().cause);
  });
  EXPECT_EQ(ended, static_cast<int>(StopCause::kWriteFailure));
  EXPECT_EQ(bytes("ABC1234.OIN"), oin);
  EXPECT_EQ(bytes("ABC1234.QRJ"), qrj);
  EXPECT_EQ(bytes("ABC1234.QMS"), earlierQms);
  for (const std::string& name : Entries()) EXPECT_EQ(name.find("TEMP$$$"), std::string::npos) << name;
}

TEST_F(FilesTest, TheOutcomeOfEveryEndOfARun) {
  struct Case {
    const char* how;
    bool rejects;  // RunQuilRejects, else RunQuilInput
    std::function<void(FilesTest&)> arrange;
    StageEnd end;
    StopCause cause;
  };
  const Case cases[] = {
      {"finished", false, [](FilesTest&) {}, StageEnd::kFinished, StopCause::kNone},
      {"finished", true, [](FilesTest&) {}, StageEnd::kFinished, StopCause::kNone},
      {"cancelled", false, [](FilesTest& t) { t.CancelAtNextText(); t.dialogs_.Plan(mrYes); }, StageEnd::kStopped,
       StopCause::kCancelled},
      {"cancelled", true, [](FilesTest& t) { t.CancelAtNextText(); t.dialogs_.Plan(mrYes); }, StageEnd::kStopped,
       StopCause::kCancelled},
      {"out of disk", false, [](FilesTest&) { SetFreeSpaceProbe([](const fs::path&) { return 0LL; }); },
       StageEnd::kStopped, StopCause::kOutOfDisk},
      {"certificate not found", true, [](FilesTest& t) { t.WriteData("ABC1234.QRJ", "AD 000009\r\n"); },
       StageEnd::kStopped, StopCause::kCertificateNotFound},
      {"missing table", false, [](FilesTest& t) { fs::remove(t.tables() / "TRIV.2KX"); }, StageEnd::kMissingTable,
       StopCause::kNone},
      {"missing table", true, [](FilesTest& t) { fs::remove(t.tables() / "TRIV.2KX"); }, StageEnd::kMissingTable,
       StopCause::kNone},
      {"no reject list", true, [](FilesTest& t) { fs::remove(t.file("ABC1234.QRJ")); fs::remove(t.file(kTempQrj)); }, StageEnd::kNotStarted,
       StopCause::kRejectListMissing},
  };
  for (const Case& c : cases) {
    PreviousRun();
    testing::WriteFixtureTables(tables());
    ScriptedSelection selection;
    c.arrange(*this);
    if (c.rejects) RunQuilRejects();
    else RunQuilInput();
    EXPECT_EQ(LastStageOutcome().end, c.end) << c.how << (c.rejects ? " rejects" : " input");
    EXPECT_EQ(LastStageOutcome().cause, c.cause) << c.how << (c.rejects ? " rejects" : " input");
    EXPECT_EQ(LastStageOutcome().WorkedToEnd(), c.end == StageEnd::kFinished);
    SetFreeSpaceProbe({});
  }
  // A failed write, in a child whose files may not grow beyond 1000 bytes.
  for (bool rejects : {false, true}) {
    PreviousRun();
    ScriptedSelection selection;
    selection.On("000002", [](QuilRecordState&) { for (int i = 0; i < 5; ++i) WriteOinWorkRecord(); });
    const int cause = InChildWithFileSizeLimit(1000, [rejects] {
      if (rejects) RunQuilRejects();
      else RunQuilInput();
      return static_cast<int>(LastStageOutcome().cause);
    });
    EXPECT_EQ(cause, static_cast<int>(StopCause::kWriteFailure)) << rejects;
  }
}

TEST_F(FilesTest, TheBakCopyKeepsOnlyRecordLines) {
  WriteData("ABC1234.BAK", "AN EARLIER COPY\r\n");
  const std::string a = QinRecord(Cert("000002"));
  const std::string b = QinRecord(Cert("000001"));
  const std::string original = a + "\r\n\r\nHEADER TEXT\r\n" + b + "\n2003AD\r\n\x1a";
  WriteData("ABC1234.QIN", original);
  EXPECT_TRUE(MakeBakCopy(file("ABC1234.QIN")));
  EXPECT_EQ(bytes("ABC1234.BAK"), original);
  EXPECT_EQ(bytes("ABC1234.QIN"), a + "\r\n" + b + "\r\n");
  EXPECT_TRUE(Texts().empty());
}

TEST_F(FilesTest, TheSortOrdersByCertificateWithoutRegardToCase) {
  WriteData("ABC1234.QIN", CrLfLines({"2003AD000003 c", "2003ad000002 b", "2003AD000001 a", "2003AD000002 B"}) + "\x1a");
  EXPECT_TRUE(SortFileInPlace(file("ABC1234.QIN")));
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines({"2003AD000001 a", "2003ad000002 b", "2003AD000002 B", "2003AD000003 c"}));
  EXPECT_TRUE(exists("ABC1234.BAK"));
}

// The copy and the sort read every line end (LF, CR LF, CR CR LF, a CR alone) as one, so that two
// records with a lone CR between them stay two records; a file they would give back byte for
// byte is not rewritten at all (its times, its inode and its .BAK namesake stay), any other is.
TEST_F(FilesTest, TheSortReadsEveryLineEndAndLeavesASortedFileAlone) {
  const std::string a = "2003AD000001 a", b = "2003AD000002 b", c = "2003AD000003 c";
  const struct {
    const char* name;
    std::string text;
    bool rewritten;
  } cases[] = {
      {"sorted, CR LF", a + "\r\n" + b + "\r\n" + c + "\r\n", false},
      {"empty", "", false},
      {"a CR alone between two records", b + "\r" + a + "\r\n" + c + "\r\n", true},
      {"sorted, a CR alone", a + "\r" + b + "\r\n" + c + "\r\n", true},
      {"sorted, LF", a + "\n" + b + "\n" + c + "\n", true},
      {"sorted, CR CR LF", a + "\r\r\n" + b + "\r\n" + c + "\r\n", true},
      {"sorted, the last line without its line end", a + "\r\n" + b + "\r\n" + c, true},
      {"sorted, an end-of-file mark", a + "\r\n" + b + "\r\n" + c + "\r\n\x1a", true},
      {"sorted, an empty line", a + "\r\n\r\n" + b + "\r\n" + c + "\r\n", true},
      {"out of order", a + "\r\n" + c + "\r\n" + b + "\r\n", true},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    WriteData("ABC1234.BAK", "AN EARLIER COPY\r\n");
    WriteData("ABC1234.QIN", t.text);
    const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file("ABC1234.QIN"), past);
    struct stat before {};
    ASSERT_EQ(::stat(file("ABC1234.QIN").c_str(), &before), 0);
    EXPECT_TRUE(SortFileInPlace(file("ABC1234.QIN")));
    EXPECT_TRUE(Texts().empty());
    struct stat after {};
    ASSERT_EQ(::stat(file("ABC1234.QIN").c_str(), &after), 0);
    if (t.rewritten) {
      EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines({a, b, c}));
      EXPECT_EQ(bytes("ABC1234.BAK"), t.text);
    } else {
      EXPECT_EQ(bytes("ABC1234.QIN"), t.text);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(fs::last_write_time(file("ABC1234.QIN")), past);
      EXPECT_EQ(bytes("ABC1234.BAK"), "AN EARLIER COPY\r\n");
    }
  }
}

// A file sorted in runs merged from files beside it, in several rounds of merges: the same lines
// in the same order as a sort of the whole in memory, equal lines (letter case aside) in the
// order they came, and no file of the runs left behind.
TEST_F(FilesTest, ALargeFileIsSortedInRunsAsAWholeSortWould) {
  std::mt19937 rng(61);
  std::vector<std::string> lines;
  for (int i = 0; i < 700; ++i) {
    // Lines equal but for letter case, in every order: "2003AD000012 xy", "2003ad000012 XY", ...
    static const char* const kCases[] = {"AD", "ad", "Ad", "aD"};
    char line[64];
    const int cert = std::uniform_int_distribution<int>(1, 60)(rng);
    std::snprintf(line, sizeof line, "2003%s%06d %s", kCases[std::uniform_int_distribution<int>(0, 3)(rng)], cert,
                  kCases[std::uniform_int_distribution<int>(0, 3)(rng)]);
    lines.push_back(line);
    if (i % 50 == 0) lines.push_back("");  // dropped by the copy: no digit at offset 6
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::vector<std::string> expected;
  for (const std::string& line : lines)
    if (!line.empty()) expected.push_back(line);
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return std::toupper(x) < std::toupper(y); });
  });
  for (const size_t ways : {size_t{3}, size_t{64}}) {
    SCOPED_TRACE(ways);
    WriteData("ABC1234.QIN", text);
    SetSortLimits(1000, ways);  // 22 lines a run: 32 runs
    EXPECT_TRUE(SortFileInPlace(file("ABC1234.QIN")));
    SetSortLimits(0, 0);
    EXPECT_EQ(Lines("ABC1234.QIN"), expected);
    EXPECT_EQ(bytes("ABC1234.BAK"), text);
    for (const auto& entry : fs::directory_iterator(data()))
      EXPECT_EQ(entry.path().string().find(".tmp$"), std::string::npos) << entry.path();
  }
}

TEST_F(FilesTest, ASortWhoseCopyFailsLeavesTheFileAsItWas) {
  const std::string original = CrLfLines({"2003AD000003 c", "2003AD000001 a"});
  WriteData("ABC1234.QIN", original);
  // The .BAK name cannot be deleted: a folder that is not empty stands there.
  fs::create_directories(file("ABC1234.BAK") / "x");
  EXPECT_FALSE(SortFileInPlace(file("ABC1234.QIN")));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to delete " + file("ABC1234.BAK").string()});
  EXPECT_EQ(bytes("ABC1234.QIN"), original);
  fs::remove_all(file("ABC1234.BAK"));
  // The copy back fails after the move (no room for it): the file is moved back.
  const int result = InChildWithFileSizeLimit(20, [this] { return SortFileInPlace(file("ABC1234.QIN")) ? 1 : 0; });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(bytes("ABC1234.QIN"), original);
  EXPECT_FALSE(exists("ABC1234.BAK"));
  if (::geteuid() != 0) {  // root reads every file
    ::chmod(file("ABC1234.QIN").c_str(), 0200);
    EXPECT_FALSE(SortFileInPlace(file("ABC1234.QIN")));
    EXPECT_EQ(Texts().back(), "Unable to create temp file " + file("ABC1234.BAK").string());
    ::chmod(file("ABC1234.QIN").c_str(), 0600);
    EXPECT_EQ(bytes("ABC1234.QIN"), original);
  }
}

TEST_F(FilesTest, TheOinFileRebuiltFromTheObxFile) {
  const std::string full = std::string(215, 'A') + std::string(101, 'X') + std::string(91, 'B');
  WriteData("ABC1234.OBX", CrLfLines({full, std::string(215, 'C') + std::string(101, 'X') + "DD"}));
  WriteData("ABC1234.OIN", "PREVIOUS\r\n");
  EXPECT_TRUE(RebuildOinFromObx(file("ABC1234.OBX")));
  EXPECT_EQ(bytes("ABC1234.OIN"), std::string(215, 'A') + std::string(91, 'B') + "\r\n" + std::string(215, 'C') + "DD" +
                                      std::string(89, ' ') + "\r\n");
  EXPECT_EQ(bytes("ABC1234.OI$"), "PREVIOUS\r\n");
  fs::remove(file("ABC1234.OBX"));
  EXPECT_FALSE(RebuildOinFromObx(file("ABC1234.OBX")));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to create temp file " + file("ABC1234.OBX").string()});
  EXPECT_EQ(bytes("ABC1234.OIN"), "");
}

TEST_F(FilesTest, EngineBoxes) {
  EXPECT_FALSE(ShowEngineError(2, "A.BAK"));
  EXPECT_FALSE(ShowEngineError(3, "A.QIN"));
  EXPECT_FALSE(ShowEngineError(5, "A.OIN"));
  EXPECT_FALSE(ShowEngineError(7, "A.OBX"));
  ShowEngineMessage("Cannot open -- A.OIN\nFile does not exist.");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Unable to delete A.BAK", "Unable to rename file - A.QIN",
                                               "Unable to create temp file A.OIN", "Unable to open file - A.OBX",
                                               "Cannot open -- A.OIN\nFile does not exist."}));
}

TEST_F(FilesTest, TheSecondStageGetsTheOinPath) {
  EXPECT_EQ(RunOblonix(true), 0);
  fs::path seen;
  bool traced = false;
  SetOblonixStage([&](const fs::path& oin, bool trace) {
    seen = oin;
    traced = trace;
    return 114;
  });
  EXPECT_EQ(RunOblonix(true), 114);
  EXPECT_EQ(seen, file("ABC1234.OIN"));
  EXPECT_TRUE(traced);
}

TEST_F(FilesTest, RejectListWithRecords) {
  EXPECT_FALSE(QrjFileHasRecords());
  WriteData("abc1234.qrj", "AD 000001\r\n");
  EXPECT_TRUE(QrjFileHasRecords());
  WriteData("abc1234.qrj", "");
  EXPECT_FALSE(QrjFileHasRecords());
}

}  // namespace
}  // namespace plox::quil
