// The editor's crash recovery as a coder meets it in the main window, offscreen: every road that
// opens the editor (the menus, F4, a new input file) in each mode; a correction typed into the
// UC field (F7, the cause, Tab) and the record left with PgDn; then the end of that session: a
// kill (the files exactly as a kill leaves them), SIGTERM, a close after a save that failed on a
// full drive, a save that succeeded. At the next start the same road opens the editor again:
// "Crash recovery file found." is asked exactly when the session did not save, and Yes shows
// the correction again.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coding/engine/quil_stage.h"
#include "coding/frontend/QuilHeaderDialog.h"
#include "coding/frontend/clsHeaderFields.h"
#include "coding/frontend/frmEditAllInput.h"
#include "coding/frontend/frmQuil.h"
#include "coding/frontend/qtQuilEditor.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/base/ProgramEnd.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtProgramEnd.h"
#include "common/platform/end_signals.h"
#include "common/platform/write_fault_sweep.h"

namespace plox::quil {
namespace {

using plox::testing::ModalDriver;
using plox::testing::WaitFor;
using testing::CrLfLines;
using testing::FixtureRecords;
using testing::FrontEndTest;

constexpr const char* kCorrection = "J189";

enum class Road { kQcFile, kAllInputMenu, kAllInputKey, kNewInputFile, kVorelRejects, kQuilRejects };
enum class End { kKilled, kEndSignal, kFailedSave, kSaved };

struct RoadRow {
  Road road;
  const char* what;
  const char* batch;  // the file File > Open opens
  const char* edited;  // the file the editor edits
  const char* swap;    // its swap copy
};

const RoadRow kRoads[] = {
    {Road::kQcFile, "Tools > Edit QC File", "ABC1234.QIN", "ABC1234.QIN", "ABC1234.SQI"},
    {Road::kAllInputMenu, "Edit > All Input Records", "ABC1234.QIN", "ABC1234.QIN", "ABC1234.SQI"},
    {Road::kAllInputKey, "F4", "ABC1234.QIN", "ABC1234.QIN", "ABC1234.SQI"},
    {Road::kNewInputFile, "File > New Input File", "NEW1234.QIN", "NEW1234.QIN", "NEW1234.SQI"},
    {Road::kVorelRejects, "Edit > VOREL Rejects", "ABC1234.QIN", "ABC1234.VRJ", "ABC1234.SVR"},
    {Road::kQuilRejects, "Edit > QUIL Rejects", "ABC1234.QIN", "ABC1234.QRJ", "TEMPREJ.SWC"},
};

struct EndRow {
  End end;
  const char* what;
  bool offered;  // at the next opening
};

const EndRow kEnds[] = {
    {End::kKilled, "killed after a PgDn", true},
    {End::kEndSignal, "ended by SIGTERM", true},
    {End::kFailedSave, "closed after a failed save", true},
    {End::kSaved, "a save that succeeded", false},
};

size_t Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

class EditorRecoveryTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    InstallEditorForm(nullptr);
    testing::AcceptTheTestHeader();
  }
  void TearDown() override {
    DisarmWriteFaults();
    ClearProgramEndRequest();
    ForgetEndSignal();
    SetUserDialogs(&dialogs);
    RemoveEditorForm();
    SetQuilHeaderDialogRunner({});
    FrontEndTest::TearDown();
  }

  static QWidget* Focused() {
    WaitFor([] { return QApplication::focusWidget() != nullptr; });
    return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
  }

  // The batch of a road: the input of three records, and the converter's or the first stage's
  // rejects of two of them where the road edits those.
  void WriteBatch(Road road) {
    const std::vector<std::string> r = FixtureRecords({"I219", "A419", "I10", "I500"});
    switch (road) {
      case Road::kNewInputFile: break;  // File > New makes it
      case Road::kVorelRejects:
        WriteRecords("ABC1234.QIN", {r[0], r[2]});
        WriteRecords("ABC1234.VRJ", {r[1], r[3]});
        break;
      case Road::kQuilRejects:
        WriteRecords("ABC1234.QIN", r);
        WriteData("ABC1234.QRJ", CrLfLines({MakeQrjLine(r[1]), MakeQrjLine(r[2])}));
        break;
      default: WriteRecords("ABC1234.QIN", {r[0], r[1], r[2]});
    }
  }

  // The program started: its controller, its window and the end watch as the start-up makes them.
  struct Program {
    explicit Program(const fs::path& folder) : controller(folder), form(controller), end(form) {}
    TQuil controller;
    TQUILFrm form;
    TProgramEnd end;
  };
  std::unique_ptr<Program> Start(const RoadRow& row) {
    auto p = std::make_unique<Program>(program());
    p->end.SetUnattendedHook([this] { SetUserDialogs(&unattended); });
    EXPECT_TRUE(p->end.Watch());
    p->form.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&p->form));
    // The file reopened at the start, else opened as the coder opens it.
    if (row.road != Road::kNewInputFile || fs::exists(file(row.batch))) {
      if (!p->controller.FileIsOpen()) {
        shared.openAnswers.push_back(file(row.batch).string());
        p->form.Action("FileOpenMnu")->trigger();
      }
      EXPECT_TRUE(p->controller.FileIsOpen());
    }
    return p;
  }
  // Opens the editor by the road (a new input file, once made, is opened by F4).
  void OpenEditor(Program& p, Road road) {
    TQUILFrm& form = p.form;
    switch (road) {
      case Road::kQcFile: form.Action("ToolsEditQCFileMnu")->trigger(); break;
      case Road::kAllInputMenu: form.Action("EditAllInputMnu")->trigger(); break;
      case Road::kAllInputKey: QTest::keyClick(&form, Qt::Key_F4); break;
      case Road::kNewInputFile:
        if (fs::exists(file("NEW1234.QIN"))) {
          QTest::keyClick(&form, Qt::Key_F4);
        } else {
          shared.newFileAnswers.push_back({mrOk, "NEW1234"});
          form.Action("FileNewMnu")->trigger();
        }
        break;
      case Road::kVorelRejects: form.Action("EditVORELRejMnu")->trigger(); break;
      case Road::kQuilRejects: form.Action("EditQUILRejMnu")->trigger(); break;
    }
  }

  // The files of the data folder and the settings file, as a kill leaves them.
  struct Snapshot {
    FolderFiles data;
    std::string settings;
  };
  Snapshot Take() { return {ReadFolderFiles(data()), FileBytes(program() / "PLOX2003.INI")}; }
  void PutBack(const Snapshot& snapshot) {
    for (const auto& entry : fs::directory_iterator(data())) fs::remove_all(entry.path());
    for (const auto& [name, content] : snapshot.data) WriteData(name, content);
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI", snapshot.settings));
  }

  // The first session: the correction typed and the record left, then its end.
  void EditAndEnd(const RoadRow& row, End end) {
    std::optional<Snapshot> killed;
    {
      auto p = Start(row);
      ModalDriver driver;
      driver.Then([&](QWidget* dialog) {
        auto* editor = dynamic_cast<TfrmEditAllInput*>(dialog);
        ASSERT_NE(editor, nullptr);
        if (row.road == Road::kNewInputFile) {
          // The header line's certificate is typed first.
          QTest::keyClicks(Focused(), "000007");
        }
        QTest::keyClick(Focused(), Qt::Key_F7);
        ASSERT_EQ(QApplication::focusWidget(), editor->Edit(kUCVal));
        QTest::keyClicks(Focused(), kCorrection);
        QTest::keyClick(Focused(), Qt::Key_Tab);
        if (row.road == Road::kNewInputFile) dialogs.Plan(mrNo);  // "Add new record?" after the only record
        QTest::keyClick(Focused(), Qt::Key_PageDown);
        ASSERT_TRUE(exists(row.swap));
        const std::string position = editor->RecCountLbl()->text().toStdString();
        switch (end) {
          case End::kKilled:
            killed = Take();
            QTest::keyClick(Focused(), Qt::Key_Escape);  // the session goes on to its close, unseen
            break;
          case End::kEndSignal:
            // A logout: the end comes from outside while the editor waits for the coder.
            std::raise(SIGTERM);
            break;
          case End::kFailedSave: {
            ArmWriteFault(1, WriteFaultMode::kFullDrive);
            QTest::keyClick(Focused(), Qt::Key_F9, Qt::ControlModifier);
            DisarmWriteFaults();
            // The editor stays with its records, for another try.
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->RecCountLbl()->text().toStdString(), position);
            const std::string notSaved =
                "File " + fs::path(file(row.road == Road::kQuilRejects ? "TEMPREJ.QRJ" : row.edited)).filename().string() +
                " could not be saved.";
            EXPECT_EQ(Count(Texts(), notSaved), 1u) << ::testing::PrintToString(Texts());
            if (editor->isVisible()) QTest::keyClick(Focused(), Qt::Key_Escape);  // "Exit without saving?": Yes
            break;
          }
          case End::kSaved:
            QTest::keyClick(Focused(), Qt::Key_F9, Qt::ControlModifier);  // the .VRJ merge: No
            break;
        }
      });
      OpenEditor(*p, row.road);
      if (end == End::kEndSignal) {
        // The window closes once the editor's command has come back; nobody was asked anything.
        EXPECT_TRUE(WaitFor([&] { return !p->form.isVisible(); }));
        EXPECT_EQ(Count(Texts(), kExitWithoutSaving) + Count(unattendedTexts, kExitWithoutSaving), 0u);
        EXPECT_TRUE(exists(row.swap));
      }
    }
    if (killed) PutBack(*killed);
    ClearProgramEndRequest();
    ForgetEndSignal();
    SetUserDialogs(&dialogs);
  }

  // What the program says once nobody is there to answer.
  std::vector<std::string> unattendedTexts;
  BatchUserDialogs unattended{[this](const std::string& text) { unattendedTexts.push_back(text); }};
};

TEST_F(EditorRecoveryTest, TheQuestionIsAskedExactlyWhenTheSessionDidNotSaveAndYesBringsTheCorrectionBack) {
  for (const RoadRow& row : kRoads) {
    for (const EndRow& e : kEnds) {
      SCOPED_TRACE(std::string(row.what) + ", " + e.what);
      for (const auto& entry : fs::directory_iterator(data())) fs::remove_all(entry.path());
      WriteSettings();
      dialogs.requests.clear();
      dialogs.planned.clear();
      WriteBatch(row.road);
      EditAndEnd(row, e.end);
      ASSERT_EQ(Count(Texts(), kCrashRecoveryQuestion), 0u);

      // The next start: the same road.
      dialogs.requests.clear();
      dialogs.planned.clear();
      auto p = Start(row);
      std::string shown;
      ModalDriver driver;
      driver.Then([&](QWidget* dialog) {
        auto* editor = dynamic_cast<TfrmEditAllInput*>(dialog);
        ASSERT_NE(editor, nullptr);
        shown = editor->Edit(kUCVal)->Text();
        QTest::keyClick(Focused(), Qt::Key_Escape);  // "Exit without saving?": Yes
      });
      OpenEditor(*p, row.road == Road::kNewInputFile ? Road::kAllInputKey : row.road);
      EXPECT_EQ(Count(Texts(), kCrashRecoveryQuestion), e.offered ? 1u : 0u) << ::testing::PrintToString(Texts());
      EXPECT_EQ(Count(Texts(), kFileRestored), e.offered ? 1u : 0u);
      // Restored or saved, the first record shows the typed cause.
      EXPECT_EQ(shown, kCorrection);
    }
  }
}

// A logout while the next start's "Crash recovery file found." waits: the question closes as
// its close box would (nothing restored), the editor that opens then closes unasked, and the
// copy of the killed session is still there for the start after, with its correction.
TEST_F(EditorRecoveryTest, AnEndSignalWhileTheRecoveryQuestionWaitsKeepsTheCopy) {
  const RoadRow& row = kRoads[2];  // F4
  WriteBatch(row.road);
  EditAndEnd(row, End::kKilled);
  const std::string copy = bytes(row.swap);
  {
    auto p = Start(row);
    QtUserDialogs boxes(&p->form);
    SetUserDialogs(&boxes);
    std::string asked;
    ModalDriver driver;
    driver.Then([&](QWidget* box) {
      if (auto* message = qobject_cast<QMessageBox*>(box)) asked = message->text().toStdString();
      std::raise(SIGTERM);  // the box is left for the program to close
    });
    driver.Then([](QWidget*) {});  // the editor, which the end closes
    OpenEditor(*p, row.road);
    EXPECT_TRUE(WaitFor([&] { return !p->form.isVisible(); }));
    EXPECT_EQ(asked, kCrashRecoveryQuestion);
    SetUserDialogs(&dialogs);
  }
  ClearProgramEndRequest();
  ForgetEndSignal();
  EXPECT_EQ(bytes(row.swap), copy);

  dialogs.requests.clear();
  auto p = Start(row);
  std::string shown;
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    auto* editor = dynamic_cast<TfrmEditAllInput*>(dialog);
    ASSERT_NE(editor, nullptr);
    shown = editor->Edit(kUCVal)->Text();
    QTest::keyClick(Focused(), Qt::Key_Escape);
  });
  OpenEditor(*p, row.road);
  EXPECT_EQ(Count(Texts(), kCrashRecoveryQuestion), 1u);
  EXPECT_EQ(shown, kCorrection);
}

}  // namespace
}  // namespace plox::quil
