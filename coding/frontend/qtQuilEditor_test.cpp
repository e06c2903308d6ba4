// The editor opened offscreen from the main window's commands, in each mode: edits in the grid,
// the code line and the fields, the saved close (Alt+F9, Ctrl+F6) and the files it leaves; the
// reject editor's changed rejects enabling Process > QUIL Rejects; File > New Input File into
// the editor.
#include "coding/frontend/qtQuilEditor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "coding/engine/quil_files.h"
#include "coding/engine/quil_messages.h"
#include "coding/engine/quil_stage.h"
#include "coding/frontend/QuilHeaderDialog.h"
#include "coding/frontend/clsHeaderFields.h"
#include "coding/frontend/frmEditAllInput.h"
#include "coding/frontend/frmQuil.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {
namespace {

using plox::testing::ModalDriver;
using testing::CrLfLines;
using testing::FixtureRecords;
using testing::FrontEndTest;

class EditorCommandsTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    InstallEditorForm(nullptr);
  }
  void TearDown() override {
    RemoveEditorForm();
    SetQuilHeaderDialogRunner({});
    FrontEndTest::TearDown();
  }
  static QWidget* Focused() {
    plox::testing::WaitFor([] { return QApplication::focusWidget() != nullptr; });
    return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
  }
  static TfrmEditAllInput* Editor(QWidget* dialog) {
    auto* editor = dynamic_cast<TfrmEditAllInput*>(dialog);
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  // The main window with the data folder's file open.
  void OpenInWindow(TQUILFrm& form, const std::string& name) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    shared.openAnswers.push_back(file(name).string());
    form.Action("FileOpenMnu")->trigger();
  }
  static std::string With(std::string record, size_t offset, const std::string& text) {
    record.replace(offset, text.size(), text);
    return record;
  }
};

TEST_F(EditorCommandsTest, AllInputRecordsEditedInTheGridAndSaved) {
  const std::vector<std::string> records = FixtureRecords({"I219", "A419", "I10"});
  WriteRecords("ABC1234.QIN", records);
  WriteData("ABC1234.OIN", "x\r\n");
  TQuil controller(program());
  TQUILFrm form(controller);
  OpenInWindow(form, "ABC1234.QIN");
  ASSERT_TRUE(form.Action("EditAllInputMnu")->isEnabled());
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    TfrmEditAllInput* editor = Editor(dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle().toStdString(), "Edit .QIN File - " + file("ABC1234.QIN").string());
    QTest::keyClick(Focused(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), editor->ICDGrid());
    QTest::keyClicks(editor->ICDGrid(), ";j189");
    EXPECT_EQ(editor->ICDGrid()->item(0, 1)->text(), "J189");
    EXPECT_EQ(editor->Edit(kEntCodes)->Text(), "I219 J189");  // the code line follows the grid
    QTest::keyClick(Focused(), Qt::Key_PageDown);
    EXPECT_TRUE(exists("ABC1234.SQI"));  // the record save wrote the swap copy
    QTest::keyClick(Focused(), Qt::Key_F9, Qt::AltModifier);
  });
  form.Action("EditAllInputMnu")->trigger();
  // A record saved by the form ends in '.' (its state-specific data set back).
  EXPECT_EQ(bytes("ABC1234.QIN"),
            CrLfLines({With(With(records[0], 50, "I219 J189"), 260, "."), With(records[1], 260, "."), records[2]}));
  EXPECT_FALSE(exists("ABC1234.SQI"));
  EXPECT_TRUE(exists("ABC1234.$QI"));
  EXPECT_FALSE(exists("ABC1234.OIN"));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(EditorCommandsTest, AQcFileSavedWithEveryRecordMarkedCoded) {
  const std::vector<std::string> records = FixtureRecords({"I219", "A419"});
  WriteRecords("ABC1234.QIN", records);
  WriteData("ABC1234.QRJ", "AD 000001\r\n");
  TQuil controller(program());
  TQUILFrm form(controller);
  OpenInWindow(form, "ABC1234.QIN");
  ASSERT_TRUE(form.Action("ToolsEditQCFileMnu")->isEnabled());
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    TfrmEditAllInput* editor = Editor(dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle().toStdString(), "Edit QC - .QIN File - " + file("ABC1234.QIN").string());
    EXPECT_EQ(editor->Edit(kQUILRejectVal)->Text(), "2");
    QTest::keyClick(Focused(), Qt::Key_F9, Qt::AltModifier);
  });
  form.Action("ToolsEditQCFileMnu")->trigger();
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines({With(With(records[0], 43, "2"), 260, "."), With(records[1], 43, "2")}));
  EXPECT_FALSE(exists("ABC1234.QRJ"));  // the outputs of earlier runs no longer match
}

TEST_F(EditorCommandsTest, VorelRejectsMergedIntoTheInput) {
  std::vector<std::string> records = FixtureRecords({"I219", "A419", "I10"});
  WriteRecords("ABC1234.QIN", {records[0], records[2]});
  WriteRecords("ABC1234.VRJ", {records[1]});
  TQuil controller(program());
  TQUILFrm form(controller);
  OpenInWindow(form, "ABC1234.QIN");
  ASSERT_TRUE(form.Action("EditVORELRejMnu")->isEnabled());
  dialogs.Plan(mrYes);  // "Finished editing ALL rejects?"
  dialogs.Plan(mrYes);  // "Do you wish to merge VRJ file with QIN file?"
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    TfrmEditAllInput* editor = Editor(dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle().toStdString(), "Edit Vorel Reject File - " + file("ABC1234.VRJ").string());
    QTest::keyClick(Focused(), Qt::Key_F7);  // the UC field
    QTest::keyClicks(Focused(), "I64");
    QTest::keyClick(Focused(), Qt::Key_F9, Qt::AltModifier);
  });
  form.Action("EditVORELRejMnu")->trigger();
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines({records[0], With(With(records[1], 45, "I64"), 260, "."), records[2]}));
  EXPECT_FALSE(exists("ABC1234.VRJ"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{kFinishedAllRejectsQuestion, kMergeVrjQuestion}));
  EXPECT_FALSE(form.Action("EditVORELRejMnu")->isEnabled());
}

TEST_F(EditorCommandsTest, AVrjRecordTheInputHoldsAlreadyLeavesTheBatchWithoutRejects) {
  // The only record of the .VRJ has a certificate that the .QIN holds: the merge leaves it out,
  // keeps it in the duplicates file and deletes the .VRJ, so the batch is one without rejects.
  std::vector<std::string> records = FixtureRecords({"I219", "A419"});
  WriteRecords("ABC1234.QIN", records);
  WriteRecords("ABC1234.VRJ", {records[1]});
  TQuil controller(program());
  TQUILFrm form(controller);
  OpenInWindow(form, "ABC1234.QIN");
  ASSERT_TRUE(form.Action("EditVORELRejMnu")->isEnabled());
  ASSERT_FALSE(form.Action("ProcessQUILInputMnu")->isEnabled());
  dialogs.Plan(mrYes);  // "Finished editing ALL rejects?"
  dialogs.Plan(mrYes);  // "Do you wish to merge VRJ file with QIN file?"
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    ASSERT_NE(Editor(dialog), nullptr);
    QTest::keyClick(Focused(), Qt::Key_F7);  // the UC field
    QTest::keyClicks(Focused(), "I64");
    QTest::keyClick(Focused(), Qt::Key_F9, Qt::AltModifier);
  });
  form.Action("EditVORELRejMnu")->trigger();
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines(records));
  EXPECT_EQ(bytes("ABC1234.DUP"), CrLfLines({With(With(records[1], 45, "I64"), 260, ".")}));
  EXPECT_FALSE(exists("ABC1234.VRJ"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Finished editing ALL rejects?",
                                               "Do you wish to merge VRJ file with QIN file?",
                                               DuplicateVrjRecordsMessage("ABC1234.DUP", 1)}));
  EXPECT_FALSE(form.Action("EditVORELRejMnu")->isEnabled());
  EXPECT_TRUE(form.Action("ProcessQUILInputMnu")->isEnabled());
  EXPECT_TRUE(form.Action("RebuildVRJFile1")->isEnabled());
  EXPECT_TRUE(form.Action("EditAllInputMnu")->isEnabled());
}

TEST_F(EditorCommandsTest, ChangedQuilRejectsWithTheirMaybesEnableProcessQuilRejects) {
  const std::vector<std::string> records = FixtureRecords({"I219", "R99", "R54", "I10"});
  WriteRecords("ABC1234.QIN", records);
  WriteRecords("ABC1234.QRJ", {MakeQrjLine(records[1]), MakeQrjLine(records[2])});
  SetRunFileNames(file("ABC1234.QIN").string(), tables().string() + "/");
  ASSERT_TRUE(OpenQmsFile());
  for (const std::string& record : {records[1], records[2]}) {
    std::string line = record.substr(0, 12) + "01" + "MANUAL UC:       QUIL UC: I219 ";
    line.resize(261, ' ');
    ASSERT_TRUE(WriteQmsLine(line));
  }
  ASSERT_TRUE(CloseQmsFile());
  TQuil controller(program());
  TQUILFrm form(controller);
  OpenInWindow(form, "ABC1234.QIN");
  ASSERT_TRUE(form.Action("EditQUILRejMnu")->isEnabled());
  ASSERT_FALSE(form.Action("ProcessQUILRejectsMnu")->isEnabled());
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    TfrmEditAllInput* editor = Editor(dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Edit(kUCVal)->Text(), "I219");  // the shown record takes its QUIL UC
    QTest::keyClick(Focused(), Qt::Key_F6, Qt::ControlModifier);
  });
  form.Action("EditQUILRejMnu")->trigger();
  EXPECT_EQ(Texts(), std::vector<std::string>{"1 - Maybes updated."});
  const std::string uc = "I219 ";
  // Only the shown record went through the form's record save (its state-specific data ends in '.').
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines({records[0], With(With(With(records[1], 43, "2"), 45, uc), 260, "."),
                                             With(With(records[2], 43, "2"), 45, uc), records[3]}));
  EXPECT_EQ(bytes("ABC1234.QRJ"), CrLfLines({MakeQrjLine(records[1]), MakeQrjLine(records[2])}));
  EXPECT_TRUE(form.Action("ProcessQUILRejectsMnu")->isEnabled());
  EXPECT_TRUE(form.Action("ProcessMnu")->isEnabled());
}

// A file edited by hand on another system, with a CR alone between two records, through each
// menu road to the editor: every record opens (the sort before the editor, where there is one,
// keeps them apart too). A line that holds two records run together is no record: the editor does
// not open, and the message says which line of which file it is, not only "Unable to open file.".
TEST_F(EditorCommandsTest, ALoneCarriageReturnEndsARecordAndALineThatIsNoRecordIsNamed) {
  const std::vector<std::string> records = FixtureRecords({"I219", "A419", "I10"});
  const std::string crAlone = records[0] + "\r" + records[1] + "\r\n" + records[2] + "\r\n";
  const std::string runTogether = records[0] + "\r\n" + records[1] + records[2] + "\r\n";
  const struct Road {
    const char* action;
    const char* edited;  // the file with the lone CR, or with the line that is no record
    std::vector<std::pair<const char*, std::string>> beside;
    const char* shown;  // the editor's count once open
    size_t first;       // the record it shows first
  } roads[] = {
      {"EditAllInputMnu", "ABC1234.QIN", {}, "1 of 3", 0},
      {"ToolsEditQCFileMnu", "ABC1234.QIN", {}, "1 of 3", 0},
      {"EditVORELRejMnu", "ABC1234.VRJ", {{"ABC1234.QIN", CrLfLines({records[0]})}}, "1 of 3", 0},
      {"EditQUILRejMnu", "ABC1234.QIN", {{"ABC1234.QRJ", CrLfLines({MakeQrjLine(records[1]), MakeQrjLine(records[2])})}},
       "1 of 2", 1},
  };
  for (const Road& road : roads) {
    for (const bool readable : {true, false}) {
      SCOPED_TRACE(std::string(road.action) + (readable ? ", a CR alone" : ", two records run together"));
      WriteSettings();  // no file opened at the start
      for (const char* kind : {".QIN", ".VRJ", ".QRJ", ".BAK"}) fs::remove(file(std::string("ABC1234") + kind));
      for (const auto& [name, bytes] : road.beside) WriteData(name, bytes);
      WriteData(road.edited, readable ? crAlone : runTogether);
      dialogs.requests.clear();
      TQuil controller(program());
      TQUILFrm form(controller);
      OpenInWindow(form, "ABC1234.QIN");
      ASSERT_TRUE(form.Action(road.action)->isEnabled());
      ModalDriver driver;
      if (readable) {
        dialogs.Plan(mrYes);  // "Exit without saving?"
        driver.Then([&](QWidget* dialog) {
          TfrmEditAllInput* editor = Editor(dialog);
          ASSERT_NE(editor, nullptr);
          EXPECT_EQ(editor->RecCountLbl()->text().toStdString(), road.shown);
          EXPECT_EQ(editor->Edit(kCertVal)->Text(), records[road.first].substr(6, 6));
          QTest::keyClick(Focused(), Qt::Key_Escape);
        });
      }
      form.Action(road.action)->trigger();
      if (readable) {
        EXPECT_EQ(Texts(), std::vector<std::string>{"Exit without saving?"});
      } else {
        EXPECT_EQ(Texts(), (std::vector<std::string>{"Line 2 of " + file(road.edited).string() +
                                                         " cannot be read as a record: it holds 522 characters, a record 261.",
                                                     "Unable to open file."}));
      }
    }
  }
}

TEST_F(EditorCommandsTest, ANewInputFileGoesIntoTheEditor) {
  testing::AcceptTheTestHeader();
  shared.newFileAnswers.push_back({mrOk, "NEW1234"});
  TQuil controller(program());
  TQUILFrm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(form.Action("FileNewMnu")->isEnabled());
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    TfrmEditAllInput* editor = Editor(dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle().toStdString(), "Edit .QIN File - " + file("NEW1234.QIN").string());
    EXPECT_EQ(QApplication::focusWidget(), editor->Edit(kCertVal));  // the header line's number is typed
    QTest::keyClicks(Focused(), "000007");
    EXPECT_EQ(QApplication::focusWidget(), editor->Edit(kEntCodes));
    QTest::keyClicks(Focused(), "I219");
    QTest::keyClick(Focused(), Qt::Key_F9, Qt::AltModifier);
  });
  form.Action("FileNewMnu")->trigger();
  const std::vector<std::string> lines = testing::SplitLines(bytes("NEW1234.QIN"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 12), "2010AD000007");
  EXPECT_EQ(lines[0].substr(50, 5), "I219 ");
  EXPECT_EQ(lines[0].size(), 261u);
}

}  // namespace
}  // namespace plox::quil
