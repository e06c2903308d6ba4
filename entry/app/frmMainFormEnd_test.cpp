// The stops of the main window's long commands, offscreen, with the forms installed as at start-up
// and each command chosen from its menu: Generate VOREL200 File and Process All (with the hand-over
// to the VOREL200 file) over a batch of twenty certificates whose earlier .10N file stands, each
// stopped at a certificate by Esc on the progress form, by the close box answered Yes, or by an
// end signal (SIGTERM at a logout, SIGHUP). What each road says (to the operator, or on the seam
// of a program that nobody answers any more), the lines it adds to the batch's action log, the
// .10N and .ERN files it leaves, the certificates it coded or marked, and whether the window
// stays. Esc keeps the results the Parts give a Cancel; the program's end never leaves "Complete"
// or a cut .10N under the batch's name. Also the end while the window waits, and the end signal
// while a file dialog is open.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/ScriptedDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/platform/atomic_file.h"
#include "entry/app/OmnVorelWindow_test.h"
#include "entry/app/app_test_support.h"
#include "entry/app/dlgProcessed.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;
using testing_support::FixtureCert;
using testing_support::OmnVorelWindow;
using testing_support::ScriptedDialogs;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";
constexpr const char* kBatch = "AL10001";
constexpr int kCertificates = 20;
constexpr const char* kExit = "Are you sure you want to exit OmniVOREL?";
constexpr const char* kEarlier10N = "the earlier file\r\n";
constexpr const char* kEarlierLog = "03/18/2010, 02:07:45 PM  --  an earlier line\r\n";
constexpr const char* kOverwrite = "VOREL 200 File Exists! Overwrite it?";
constexpr const char* kCancelQuestion = "Are you sure you want to Cancel Processing?";
constexpr const char* kGenerationStarts = "Generation of the VOREL200 file will now start.";

std::string Number(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "%06d", i);
  return text;
}

// What the writer and the run say and log when the program's end stops them after `done` of
// the twenty certificates.
std::string Vorel200Stopped(int done, bool earlier = true) {
  return "The VOREL200 input file was stopped by the end of the session after " + std::to_string(done) + " of 20 " +
         "certificates; " + (earlier ? std::string("the earlier ") + kBatch + ".10N stays as it was." :
                                       std::string(kBatch) + ".10N was not written.");
}
std::string Vorel200StoppedLine(int done) {
  return "Process|Generate_VOREL200_File -- stopped by the end of the session after " + std::to_string(done) +
         " of 20 certificates";
}
std::string RunStopped(int done) {
  return "Process All Records was stopped by the end of the session after " + std::to_string(done) +
         " of 20 certificates; the certificates after them keep their earlier coding, and no VOREL200 input file "
         "was written.";
}
std::string RunStoppedLine(int done) {
  return "Process|All_Records -- stopped by the end of the session after " + std::to_string(done) +
         " of 20 certificates";
}

// How a road is stopped, and where.
enum class Stop { kNone, kEsc, kCloseBox, kSigterm, kSighup };
struct RoadCase;

class MainWindowEndTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    std::vector<FixtureCert> certificates;
    for (int i = 1; i <= kCertificates; ++i) certificates.push_back({Number(i), "PNEUMONIA", ""});
    testing_support::MakeFixtureBatch(data(), kBatch, certificates);
    ASSERT_TRUE(WriteFileAtomically(Kind(".10N"), kEarlier10N));
    ASSERT_TRUE(WriteFileAtomically(Kind(".EEL"), kEarlierLog));
    p = std::make_unique<OmnVorelWindow>(program());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p->form));
    p->Open(Table());
    p->form.UpdateCaption(Table().string());
    // As the processing run leaves it: Generate VOREL200 File is there.
    p->form.SetMenuState(3);
    dialogs.texts.clear();  // what the start said of its tables
  }
  void TearDown() override {
    SetUserDialogs(&dialogs);
    p.reset();
    ClearProgramEndRequest();
    ControllerTest::TearDown();
  }

  // The case's stop at its place in `command` chosen from the menu, and what the case expects of
  // the window, the boxes, the log, the VOREL200 file and the batch's rows after it.
  void RunToTheStop(const RoadCase& c, const char* command);

  fs::path Table() const { return data() / (std::string(kBatch) + ".DBF"); }
  fs::path Kind(const char* kind) const { return data() / (std::string(kBatch) + kind); }

  // The records of the .10N file.
  size_t Vorel200Records() const {
    const std::string bytes = FileBytes(Kind(".10N"));
    size_t lines = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
    return lines;
  }
  // The certificates whose rows carry `flag`, read from the table once the program has closed it
  // (a table of its own otherwise).
  int Flagged(uint32_t flag) const {
    xbase::Code4 code;
    TVorelFile table(code, data(), kMainFile);
    EXPECT_EQ(table.Open(Table().filename().string()), 0);
    int marked = 0;
    for (int i = 1; i <= kCertificates; ++i) {
      CertRecord record;
      EXPECT_EQ(table.Seek(record, Number(i)), 0) << i;
      if (record.HasFlag(flag)) ++marked;
    }
    return marked;
  }
  // The texts of the lines the command added to the batch's action log.
  std::vector<std::string> LoggedLines() const {
    const std::string log = FileBytes(Kind(".EEL"));
    EXPECT_EQ(log.rfind(kEarlierLog, 0), 0u) << log;
    std::vector<std::string> lines;
    for (size_t at = std::string(kEarlierLog).size(); at < log.size();) {
      const size_t end = log.find("\r\n", at);
      if (end == std::string::npos) break;
      const std::string line = log.substr(at, end - at);
      const size_t text = line.find("  --  ");
      lines.push_back(text == std::string::npos ? line : line.substr(text + 6));
      at = end + 2;
    }
    return lines;
  }
  // The program ended as its close ends it: the window gone, the batch closed and named as the
  // one to open next.
  void ExpectClosedAsAtExit() {
    EXPECT_TRUE(WaitFor([&] { return !p->form.isVisible(); }));
    EXPECT_EQ(p->controller.MainFile, nullptr);
    EXPECT_NE(FileBytes(program() / "PLOX2003.ini").find("LastFileOpened=" + Table().string()), std::string::npos)
        << FileBytes(program() / "PLOX2003.ini");
  }
  // The end signals reach the program as they do at start-up: its questions go to `unattended`
  // once an end comes from outside.
  void WatchTheEndSignals(ScriptedDialogs& unattended) {
    p->form.ProgramEnd().SetUnattendedHook([&unattended] { SetUserDialogs(&unattended); });
    ASSERT_TRUE(p->form.ProgramEnd().Watch());
  }

  std::unique_ptr<OmnVorelWindow> p;
};

// Acts once, as soon as the progress form shows a text that holds `at`: the stop comes while the
// run lets the window's events through at that certificate. Every "Processing Results" form
// shown meanwhile is noted and answered No.
class StopAt : public QObject {
 public:
  StopAt(std::string at, std::function<void()> act) : at_(std::move(at)), act_(std::move(act)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }
  bool Acted() const { return acted_; }
  int ResultsShown() const { return results_; }

 private:
  void Poll() {
    if (auto* results = qobject_cast<TProcessedDlg*>(QApplication::activeModalWidget())) {
      ++results_;
      results->reject();
      return;
    }
    if (acted_ || at_.empty()) return;
    const IProgressView* form = ProgressDlg();
    if (form == nullptr || form->Text().find(at_) == std::string::npos) return;
    acted_ = true;
    act_();
  }

  std::string at_;
  std::function<void()> act_;
  QTimer timer_;
  bool acted_ = false;
  int results_ = 0;
};

struct RoadCase {
  const char* name;
  Stop stop;
  const char* at;  // the progress text at which the stop comes
  bool earlier10N = true;
  std::vector<std::string> toOperator;    // the boxes the operator saw
  std::vector<std::string> unattended;    // what went to the seam of nobody
  std::vector<std::string> logged;        // the lines added to the action log
  size_t records10N = 0;                  // 0: the earlier .10N (or none) stands
  int marked = 0;                         // rows with bit 8 (written to the .10N file)
  int coded = 0;                          // rows the run coded
  bool ern = false;                       // an .ERN file was written
  bool windowStays = true;
  int resultsShown = 0;
};

// The stop as the road's case makes it.
std::function<void()> StopOf(Stop stop, OmnVorelWindow& p) {
  switch (stop) {
    case Stop::kEsc:
      return [] {
        if (auto* form = dynamic_cast<QWidget*>(ProgressDlg())) QTest::keyClick(form, Qt::Key_Escape);
      };
    case Stop::kCloseBox:
      return [&p] {
        QCloseEvent close;
        QCoreApplication::sendEvent(p.form.windowHandle(), &close);
      };
    case Stop::kSigterm: return [] { std::raise(SIGTERM); };
    case Stop::kSighup: return [] { std::raise(SIGHUP); };
    case Stop::kNone: break;
  }
  return [] {};
}

void MainWindowEndTest::RunToTheStop(const RoadCase& c, const char* command) {
  dialogs.answers[kExit] = {mrYes};
  dialogs.answers[kOverwrite] = {mrYes};
  dialogs.answers[kCancelQuestion] = {mrYes};
  ScriptedDialogs unattended;
  WatchTheEndSignals(unattended);
  StopAt stop(c.at, StopOf(c.stop, *p));
  p->Choose(command);
  EXPECT_EQ(stop.Acted(), c.stop != Stop::kNone);

  if (c.windowStays) {
    EXPECT_TRUE(p->form.isVisible());
    EXPECT_TRUE(p->controller.FileIsOpen());
    p->controller.FileClose();
  } else {
    ExpectClosedAsAtExit();
  }
  EXPECT_EQ(stop.ResultsShown(), c.resultsShown);
  EXPECT_EQ(dialogs.texts, c.toOperator);
  EXPECT_EQ(unattended.texts, c.unattended);
  EXPECT_EQ(LoggedLines(), c.logged);
  if (c.records10N > 0) {
    EXPECT_EQ(Vorel200Records(), c.records10N);
  } else if (c.earlier10N) {
    // A later Backup All finds the batch's earlier file, not a cut one.
    EXPECT_EQ(FileBytes(Kind(".10N")), kEarlier10N);
  } else {
    EXPECT_FALSE(fs::exists(Kind(".10N")));
  }
  EXPECT_EQ(fs::exists(Kind(".ERN")), c.ern);
  EXPECT_EQ(Flagged(kCertWritten10N), c.marked);
  EXPECT_EQ(Flagged(kCertProcessed), c.coded);
}

// The writer's progress text at certificate 6, and the run's.
constexpr const char* kWriterAt6 = "CERT# 000006    Record # 00006";
constexpr const char* kRunAt6 = "CERT# 000006 -- Record # 000006";

// Generate VOREL200 File stopped at the sixth certificate. Esc: the six records stand as the
// file, ".10N File Complete" and the .ERN follow, as the Part says of a Cancel. The close box
// answered Yes and the end signals: the six records never take the batch's name (the earlier
// file stays, or none stands), the stop is said (to the operator who closed, or on the seam of
// nobody for a signal) and logged, no .ERN is written, and the window closes.
TEST_F(MainWindowEndTest, GenerateVorel200FileStoppedAtACertificate) {
  const RoadCase cases[] = {
      {"Esc", Stop::kEsc, kWriterAt6, true, {kOverwrite, ".10N File Complete", "ERN file generated."}, {}, {}, 6, 6, 0,
       true, true},
      {"the close box", Stop::kCloseBox, kWriterAt6, true, {kOverwrite, kExit, Vorel200Stopped(6)}, {},
       {Vorel200StoppedLine(6)}, 0, 6, 0, false, false},
      {"SIGTERM", Stop::kSigterm, kWriterAt6, true, {kOverwrite}, {Vorel200Stopped(6)}, {Vorel200StoppedLine(6)}, 0,
       6, 0, false, false},
      {"SIGHUP", Stop::kSighup, kWriterAt6, true, {kOverwrite}, {Vorel200Stopped(6)}, {Vorel200StoppedLine(6)}, 0, 6,
       0, false, false},
      {"SIGTERM, no earlier file", Stop::kSigterm, kWriterAt6, false, {}, {Vorel200Stopped(6, false)},
       {Vorel200StoppedLine(6)}, 0, 6, 0, false, false},
  };
  bool first = true;
  for (const RoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) SetUp();
    first = false;
    if (!c.earlier10N) fs::remove(Kind(".10N"));
    RunToTheStop(c, "Process200");
    TearDown();
    fs::remove_all(dir.path());
  }
}

// Process All, stopped in its run or in the VOREL200 file it hands over to. Esc answered Yes: the
// run ends as the Part says of a Cancel (its log lines, no results, no VOREL200 file). The close
// box during the run: the long command's frame has no close box, and the run goes on to its end.
// The close box answered Yes during the VOREL200 file, and the end signals: what was stopped is
// said and logged with how far it got, never "Complete", the earlier .10N stays, and the window
// closes.
TEST_F(MainWindowEndTest, ProcessAllStoppedAtACertificate) {
  const std::vector<std::string> whole = {kGenerationStarts, kOverwrite, ".10N File Complete", "ERN file generated."};
  const RoadCase cases[] = {
      {"not stopped", Stop::kNone, "", true, whole, {}, {"Process|All_Records"}, 20, 20, 20, true, true, 1},
      {"Esc in the run", Stop::kEsc, kRunAt6, true, {kCancelQuestion}, {},
       {"Process|All_Records -- Cancelled by User", "Process|All_Records"}, 0, 0, 5, false, true, 0},
      {"the close box in the run", Stop::kCloseBox, kRunAt6, true, whole, {}, {"Process|All_Records"}, 20, 20, 20,
       true, true, 1},
      {"the close box in the VOREL200 file", Stop::kCloseBox, kWriterAt6, true,
       {kGenerationStarts, kOverwrite, kExit, Vorel200Stopped(6)}, {},
       {"Process|All_Records", Vorel200StoppedLine(6)}, 0, 6, 20, false, false, 1},
      {"SIGTERM in the run", Stop::kSigterm, kRunAt6, true, {}, {RunStopped(5)}, {RunStoppedLine(5)}, 0, 0, 5, false,
       false, 0},
      {"SIGHUP in the run", Stop::kSighup, kRunAt6, true, {}, {RunStopped(5)}, {RunStoppedLine(5)}, 0, 0, 5, false,
       false, 0},
      {"SIGTERM in the VOREL200 file", Stop::kSigterm, kWriterAt6, true, {kGenerationStarts, kOverwrite},
       {Vorel200Stopped(6)}, {"Process|All_Records", Vorel200StoppedLine(6)}, 0, 6, 20, false, false, 1},
  };
  bool first = true;
  for (const RoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) SetUp();
    first = false;
    p->form.SetMenuStateByCount();
    RunToTheStop(c, "ProcessAll");
    TearDown();
    fs::remove_all(dir.path());
  }
}

// The close box at the start of the file's run, with the program's own progress form on the
// screen: the program's event loop ends with its window (no hidden window left running), after
// the stopped run has kept the earlier file.
TEST_F(MainWindowEndTest, ClosedDuringTheRunTheEventLoopEndsWithTheWindow) {
  dialogs.answers[kExit] = {mrYes};
  dialogs.answers[kOverwrite] = {mrYes};
  QCoreApplication::processEvents();  // nothing left over from the start
  QTimer::singleShot(0, [&] { p->Choose("Process200"); });
  // The close box comes as the progress form first lets the window's events through.
  QTimer::singleShot(0, [&] {
    QCloseEvent close;
    QCoreApplication::sendEvent(p->form.windowHandle(), &close);
  });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });  // a loop that would not end
  EXPECT_EQ(QApplication::exec(), 0);

  EXPECT_FALSE(p->form.isVisible());
  EXPECT_EQ(p->controller.MainFile, nullptr);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kOverwrite, kExit, Vorel200Stopped(0)}));
  EXPECT_EQ(FileBytes(Kind(".10N")), kEarlier10N);
  EXPECT_EQ(Flagged(kCertWritten10N), 0);
}

// File > Exit answered Yes while another top-level window of the program is still shown (a form
// left open beside the main window): the program's event loop ends with the main window.
TEST_F(MainWindowEndTest, TheEventLoopEndsWithTheMainWindowWhileAnotherWindowIsShown) {
  dialogs.answers[kExit] = {mrYes};
  QWidget other;
  other.setWindowTitle(QStringLiteral("another window of the program"));
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  QTimer::singleShot(0, [&] { p->Choose("FileExit"); });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });  // a loop that would not end
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(p->form.isVisible());
  EXPECT_EQ(p->controller.MainFile, nullptr);
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kExit});
}

// SIGTERM and SIGHUP while the window waits: nobody is asked, and the batch closes as at the
// program's exit.
TEST_F(MainWindowEndTest, AnEndSignalWhileTheWindowWaitsClosesTheBatchAsTheExitDoes) {
  bool first = true;
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    if (!first) SetUp();
    first = false;
    ScriptedDialogs unattended;
    WatchTheEndSignals(unattended);
    std::raise(signo);
    ExpectClosedAsAtExit();
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{});
    EXPECT_EQ(unattended.texts, std::vector<std::string>{});
    EXPECT_EQ(LoggedLines(), std::vector<std::string>{});
    TearDown();
    fs::remove_all(dir.path());
  }
}

// An end signal while a file dialog of a command is open (File > Import's): nobody will answer
// it, so it is closed as Esc closes it, the command comes back with nothing imported, and the
// program ends with its window.
TEST_F(MainWindowEndTest, AnEndSignalClosesAnOpenFileDialogAndTheProgramEnds) {
  ScriptedDialogs unattended;
  WatchTheEndSignals(unattended);
  bool dialogSeen = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (dialogSeen || qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) == nullptr) return;
    dialogSeen = true;
    std::raise(SIGTERM);
  });
  poll.start();
  const std::vector<std::string> before = testing_support::FolderNames(data());
  QTimer::singleShot(0, [&] { p->Choose("FileImport"); });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });  // a loop that would not end
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(p->form.isVisible());
  EXPECT_EQ(p->controller.MainFile, nullptr);
  EXPECT_EQ(testing_support::FolderNames(data()), before);
}

}  // namespace
}  // namespace plox
