// The main window's end while a command runs, offscreen, with the forms installed as at start-up:
// Esc on the progress form of Generate VOREL200 File, the close box during that file's run, and
// the end signals while the window is idle and while the file is being written. The batch is
// never closed under a running writer: the writer stops as after Esc, its message says how many
// certificates it wrote, and only then are the batch and the window closed.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeProgressView.h"
#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/ScriptedDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/platform/atomic_file.h"
#include "entry/app/OmnVorelWindow_test.h"
#include "entry/app/app_test_support.h"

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

std::string Number(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "%06d", i);
  return text;
}

std::string Stopped(int written) {
  return "The VOREL200 input file was stopped: " + std::to_string(written) + " of " + std::to_string(kCertificates) +
         " certificates written.";
}

class MainWindowEndTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    std::vector<FixtureCert> certificates;
    for (int i = 1; i <= kCertificates; ++i) certificates.push_back({Number(i), "PNEUMONIA", ""});
    testing_support::MakeFixtureBatch(data(), kBatch, certificates);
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

  fs::path Table() const { return data() / (std::string(kBatch) + ".DBF"); }
  fs::path Kind(const char* kind) const { return data() / (std::string(kBatch) + kind); }

  // The records of the .10N file.
  size_t Vorel200Records() const {
    const std::string bytes = FileBytes(Kind(".10N"));
    size_t lines = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
    return lines;
  }
  // The certificates whose rows carry bit 8 (written to the .10N file), read from the table once
  // the program has closed it.
  int MarkedWritten() const {
    xbase::Code4 code;
    TVorelFile table(code, data(), kMainFile);
    EXPECT_EQ(table.Open(Table().filename().string()), 0);
    int marked = 0;
    for (int i = 1; i <= kCertificates; ++i) {
      CertRecord record;
      EXPECT_EQ(table.Seek(record, Number(i)), 0) << i;
      if (record.HasFlag(kCertWritten10N)) ++marked;
    }
    return marked;
  }
  // The program ended as its close ends it: the window gone, the batch closed and named as the
  // one to open next.
  void ExpectClosedAsAtExit() {
    EXPECT_TRUE(WaitFor([&] { return !p->form.isVisible(); }));
    EXPECT_EQ(p->controller.MainFile, nullptr);
    EXPECT_NE(FileBytes(program() / "PLOX2003.ini").find("LastFileOpened=" + Table().string()), std::string::npos)
        << FileBytes(program() / "PLOX2003.ini");
  }

  std::unique_ptr<OmnVorelWindow> p;
};

// Esc on the progress form: the file keeps the certificate written so far, the message says so,
// the .ERN file follows and the window stays with the batch open.
TEST_F(MainWindowEndTest, EscDuringTheVorel200FileSaysHowManyWereWritten) {
  QTimer::singleShot(0, [] {
    if (auto* form = dynamic_cast<QWidget*>(ProgressDlg())) QTest::keyClick(form, Qt::Key_Escape);
  });
  p->Choose("Process200");

  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{Stopped(1), "ERN file generated."}));
  EXPECT_EQ(Vorel200Records(), 1u);
  EXPECT_TRUE(fs::exists(Kind(".ERN")));
  EXPECT_TRUE(p->form.isVisible());
  EXPECT_TRUE(p->controller.FileIsOpen());
  p->controller.FileClose();
  EXPECT_EQ(MarkedWritten(), 1);
}

// The close box answered Yes while the file is written: the writer stops first, says how many it
// wrote, writes no .ERN file; then the batch and the window close.
TEST_F(MainWindowEndTest, TheCloseBoxDuringTheVorel200FileStopsItBeforeTheBatchCloses) {
  dialogs.answers[kExit] = {mrYes};
  FakeProgress progress;
  progress.CancelWhen([&](const FakeProgressRecord& r) {
    if (r.positions.empty() || r.positions.back() < 30) return false;
    QCloseEvent close;
    QCoreApplication::sendEvent(p->form.windowHandle(), &close);
    return false;
  });
  p->Choose("Process200");

  ExpectClosedAsAtExit();
  // 30 % is reached at the sixth of twenty certificates, which is still written.
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kExit, Stopped(6)}));
  EXPECT_EQ(Vorel200Records(), 6u);
  EXPECT_FALSE(fs::exists(Kind(".ERN")));
  EXPECT_EQ(MarkedWritten(), 6);
}

// The close box at the start of the file's run, with the program's own progress form on the
// screen: the program's event loop ends with its window (no hidden window left running), after
// the stopped run has kept the earlier file.
TEST_F(MainWindowEndTest, ClosedDuringTheRunTheEventLoopEndsWithTheWindow) {
  ASSERT_TRUE(WriteFileAtomically(Kind(".10N"), "the earlier file\r\n"));
  dialogs.answers[kExit] = {mrYes};
  dialogs.answers["VOREL 200 File Exists!"] = {mrYes};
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
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"VOREL 200 File Exists! Overwrite it?", kExit, Stopped(0)}));
  EXPECT_EQ(FileBytes(Kind(".10N")), "the earlier file\r\n");
  EXPECT_EQ(MarkedWritten(), 0);
}

// SIGTERM and SIGHUP, while the window waits and while the file is written: nobody is asked, a
// running writer stops as after Esc, and the batch closes as at the program's exit.
TEST_F(MainWindowEndTest, AnEndSignalClosesTheBatchAsTheExitDoes) {
  struct Case {
    const char* name;
    int signo;
    bool duringTheFile;
  };
  for (const Case& c : {Case{"SIGTERM while waiting", SIGTERM, false}, Case{"SIGHUP while waiting", SIGHUP, false},
                        Case{"SIGTERM during the file", SIGTERM, true}}) {
    SCOPED_TRACE(c.name);
    if (!p) SetUp();
    ScriptedDialogs unattended;
    p->form.ProgramEnd().SetUnattendedHook([&] { SetUserDialogs(&unattended); });
    ASSERT_TRUE(p->form.ProgramEnd().Watch());
    dialogs.texts.clear();
    if (c.duringTheFile) {
      FakeProgress progress;
      progress.CancelWhen([&](const FakeProgressRecord& r) {
        if (r.positions.empty() || r.positions.back() < 30) return false;
        std::raise(c.signo);
        return false;
      });
      p->Choose("Process200");
      ExpectClosedAsAtExit();
      EXPECT_EQ(Vorel200Records(), 6u);
      EXPECT_EQ(MarkedWritten(), 6);
      EXPECT_FALSE(fs::exists(Kind(".ERN")));
      // The stop is said where someone may read it, and nothing is asked.
      std::vector<std::string> said = dialogs.texts;
      said.insert(said.end(), unattended.texts.begin(), unattended.texts.end());
      EXPECT_EQ(said, std::vector<std::string>{Stopped(6)});
    } else {
      std::raise(c.signo);
      ExpectClosedAsAtExit();
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{});
      EXPECT_EQ(unattended.texts, std::vector<std::string>{});
    }
    TearDown();
    fs::remove_all(dir.path());
  }
}

}  // namespace
}  // namespace plox
