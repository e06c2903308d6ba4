// The editor form's rules without a display: showing a record, the record save and its order,
// the key tables, the moves and the search, the three views, the help contexts and the closing
// branches, over a small fixture file.
#include "coding/frontend/clsQuilEditorForm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coding/engine/quil_files.h"
#include "coding/frontend/QuilIntervalDialog.h"
#include "coding/frontend/clsOmniView.h"
#include "coding/frontend/quil_edit_test_support.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;

// A QIN line with a few more fields: manner of death, autopsy, date and time of injury,
// certifier and state data.
std::string Line(int certificate, const std::string& codes = "I219", const std::string& uc = "") {
  // The edits below overwrite columns counted from 0 and keep the line's length. Further tests put
  // the reject code at 42, the place of injury at 44, the UC at 45 to 49 and the codes from 50 on.
  std::string line = testing::EditLine(certificate, codes, uc);
  line[41] = 'N';
  line[170] = 'Y';
  // The date is stored as eight digits, month first, and the time as four digits at 183. Column
  // 187 stays between them and the certifier at 188.
  line.replace(175, 8, "03152009");
  line.replace(183, 4, "1230");
  line.replace(188, 5, "SMITH");
  line.replace(231, 5, "STATE");
  return line;
}

// Cuts trailing blanks only, so that viewer texts compare without their padding; an empty text
// stays empty.
std::string Trim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Runs the form on real files in a test folder, with the message boxes answered by a fake. A test
// opens a file, sends keys or sets controls, then looks at the form, the current record and the
// messages asked.
class EditorFormTest : public ::testing::Test {
 protected:
  // The empty runner replaces whatever a test installed, so that it cannot reach the next test.
  void TearDown() override { SetIntervalDialogRunner({}); }

  fs::path Write(const std::vector<std::string>& lines, const std::string& name = "ABC1234.QIN") {
    const fs::path path = folder / name;
    // Binary mode keeps the CR LF below as written; a text stream on Windows would make CR CR LF
    // of it. The stream is flushed and closed when the function returns, before a form reads the
    // file.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    return path;
  }

  // Takes a form through the start of its life in the order it needs: file, run names,
  // construction, FormCreate, FormShow. A second call destroys the form of the first, so a
  // reference from an earlier call must not be used after it.
  TQuilEditorForm& Open(const std::vector<std::string>& lines, int mode = kEditInput) {
    const fs::path file = Write(lines);
    // The batch's run file names, as the main window leaves them for its open file.
    SetRunFileNames(file.string(), folder.path().string() + "/");
    form = std::make_unique<TQuilEditorForm>(mode, file.string());
    // Set before the first key, so that F1 only notes the context and opens no help file.
    form->showHelp = [this](int context) { helpShown.push_back(context); };
    form->FormCreate();
    form->FormShow();
    return *form;
  }

  // The main table of the batch with the certificates given, and the additional-information
  // table with `inAi`.
  void MakeTables(const std::vector<std::string>& numbers, const std::vector<std::string>& inAi = {}) {
    // An ASSERT that fails in this lambda leaves the lambda only, not the test. The marker goes
    // into line Ia, which lets the viewer test tell from which table a record came.
    auto make = [&](const std::string& name, const std::vector<std::string>& certs, const std::string& marker) {
      // Messages of the table writing go to a fake of their own, so that tests can still expect an
      // empty list in the fixture's dialogs.
      FakeUserDialogs entryDialogs;
      ScopedUserDialogs entryScope(entryDialogs);
      xbase::Code4 writer;
      TVorelFile file(writer, name, folder.path(), kMainFile);
      ASSERT_TRUE(file.IsOpen());
      for (const std::string& n : certs) {
        CertRecord r = tables_testing::SampleCert(n);
        r.lines[0].text = marker + " " + n;
        // This flag is what hides the line Ic label in the viewer test.
        r.SetFlag(kCertContinuedIc, true);
        ASSERT_EQ(file.Append(r), 0);
      }
      // The tables are closed and the session is ended before a form opens them; a table still
      // held elsewhere counts as in use.
      EXPECT_EQ(file.Close(), 0);
      xbase::code4initUndo(writer);
    };
    make("ABC1234.DBF", numbers, "MAIN");
    if (!inAi.empty()) make("ABC1234A.DBF", inAi, "ADDITIONAL");
  }

  // Reads through the model, which a close frees, so it may be called only while the form is open.
  std::string Record() { return form->Edit()->GetRecord(); }
  void Key(int key, ShiftState shift = {}, char ch = 0) { form->KeyDown(key, shift, ch); }
  // The three flags are Shift, Alt and Ctrl, in this order.
  static ShiftState Alt() { return ShiftState{false, true, false}; }
  static ShiftState Ctrl() { return ShiftState{false, false, true}; }

  // The order of the members matters: they are destroyed from the last to the first, so the form
  // goes while the fake dialogs are still installed and the folder still exists.
  TestFolder folder;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
  std::unique_ptr<TQuilEditorForm> form;
  std::vector<int> helpShown;
};

TEST_F(EditorFormTest, ShowsARecordInEachControl) {
  // A blank starts the next cell, a slash the next row and an asterisk jumps to row 5. So A419 and
  // J189 stand in row 0, I219 in row 1 and E119 in row 5. The certificates fall from 30 to 10 to
  // show that opening keeps the file's order.
  std::string second = Line(20, "A419 J189/I219*E119", "I219");
  second[42] = '3';
  second[44] = '4';
  second[173] = '2';
  TQuilEditorForm& f = Open({Line(30), second, Line(10)}, kEditQc);
  EXPECT_TRUE(f.Opened());
  EXPECT_EQ(f.Label(kRecCountLbl).caption, "1 of 3");
  f.NextBtnClick();
  EXPECT_EQ(f.Label(kRecCountLbl).caption, "2 of 3");
  EXPECT_EQ(f.Text(kCertVal), "000020");
  EXPECT_EQ(f.Text(kEntCodes), "A419 J189/I219*E119");
  EXPECT_EQ(f.Text(kUCVal), "I219");
  EXPECT_EQ(f.Text(kRejectVal), "3");
  EXPECT_EQ(f.Text(kPOIVal), "4");
  EXPECT_EQ(f.Text(kMODVal), "N");
  EXPECT_EQ(f.Text(kAutopVal), "Y");
  EXPECT_EQ(f.Text(kPregVal2), "2");
  EXPECT_EQ(f.Text(kCertifierVal), "SMITH");
  // The state field takes columns 231 to 260, the end of the 261-character record, so the period
  // in the last column shows as part of its text.
  EXPECT_EQ(f.Text(kStateVal), "STATE                        .");
  // The separators belong to the display only: 03152009 and 1230 in the record become 03/15/2009
  // and 12:30.
  EXPECT_EQ(f.Text(kDoInjVal), "03/15/2009");
  EXPECT_EQ(f.Text(kTimeInjVal), "12:30");
  // Mode 0 shows '2' whatever the record holds.
  EXPECT_EQ(f.Text(kQUILRejectVal), "2");
  // The grid is indexed by row first and column second.
  EXPECT_EQ(f.GridCells()[0][1], "J189");
  EXPECT_EQ(f.GridCells()[5][0], "E119");
  // The number of a record that already has one is locked, which is why tests that change it
  // enable the control themselves.
  EXPECT_FALSE(f.Model().Control(kCertVal).enabled);
  EXPECT_EQ(f.ActiveControl(), kEntCodes);
  EXPECT_EQ(f.GridColumn(), 7);  // outside grid mode the cell rests at column 7, row 4
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(EditorFormTest, AFileThatDoesNotLoadIsNotOpened) {
  form = std::make_unique<TQuilEditorForm>(kEditInput, (folder / "MISSING.QIN").string());
  form->FormCreate();
  EXPECT_FALSE(form->Opened());
  // Comparing the whole list also proves that the failed load gives one message and no more.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kUnableToOpenFile});
}

TEST_F(EditorFormTest, ANewFilesHeaderLineTakesItsNumberTyped) {
  // A certificate number of 0 makes the first line count as a new record, so its number can be
  // typed and takes the focus.
  TQuilEditorForm& f = Open({Line(0)});
  EXPECT_TRUE(f.Edit()->NewRecord());
  EXPECT_TRUE(f.Model().Control(kCertVal).enabled);
  EXPECT_EQ(f.ActiveControl(), kCertVal);
  EXPECT_EQ(f.HelpContext(kCertVal), 202);
  EXPECT_EQ(f.HelpContext(kTimeInjVal), 50);
  EXPECT_EQ(f.HelpContext(kQUILMsgViewer), 205);
}

TEST_F(EditorFormTest, AFieldEnteredSelectsItsTextSoThatTypingReplacesIt) {
  TQuilEditorForm& f = Open({Line(10, "I219", "I219")});
  // The record has its number, so the control is disabled and could not take the focus in the
  // loop.
  f.Model().Control(kCertVal).enabled = true;
  struct Row {
    EditorControl control;
    bool selects;  // else the caret stays where it was
  };
  const std::vector<Row> rows = {
      {kCertVal, true},      {kRejectVal, true}, {kUCVal, true},   {kQUILRejectVal, true}, {kMODVal, true},
      {kActVal, true},       {kAutopVal, true},  {kFindingsVal, true}, {kCertifierVal, true}, {kTobacVal, true},
      {kPregVal2, true},     {kStateVal, true},  {kPOIVal, true},  {kIAWVal, true},        {kDoInjVal, true},
      {kTimeInjVal, true},   {kEntCodes, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(f.Model().Control(row.control).name);
    // The focus is put elsewhere first, so that the Focus call below really enters the control.
    f.Focus(row.control == kEntCodes ? kUCVal : kEntCodes);
    TMaskEngine& engine = f.Model().Control(row.control).engine;
    // The caret starts away from 0, so both outcomes can be told apart: a selecting field moves it
    // to 0, while the code line must keep it at 2.
    engine.SetCaret(row.control == kEntCodes ? 2 : 1);
    f.Focus(row.control);
    ASSERT_EQ(f.ActiveControl(), row.control);
    EXPECT_EQ(engine.SelLength(), row.selects ? engine.EditText().size() : 0u);
    EXPECT_EQ(engine.SelStart(), row.selects ? 0u : 2u);
  }
  // Typed over: the whole text is replaced.
  f.Focus(kCertifierVal);
  f.Type("JONES");
  EXPECT_EQ(f.Text(kCertifierVal), "JONES");
  f.Focus(kUCVal);
  // The new code is shorter than the old I219 on purpose: a character left over from it would give
  // C349.
  f.Type("C34");
  EXPECT_EQ(f.Text(kUCVal), "C34");
  // Tab enters the next field in the same way.
  f.Focus(kQUILRejectVal);
  Key(vk::Tab);
  ASSERT_EQ(f.ActiveControl(), kMODVal);
  EXPECT_EQ(f.Model().Control(kMODVal).engine.SelLength(), 1u);
  // A click selects nothing: the caret stays where the click put it.
  f.Focus(kEntCodes);
  // The caret is placed before the entry, as a click would do, and the entry must leave it there.
  f.Model().Control(kStateVal).engine.SetCaret(3);
  f.FocusByMouse(kStateVal);
  EXPECT_EQ(f.ActiveControl(), kStateVal);
  EXPECT_EQ(f.Model().Control(kStateVal).engine.SelLength(), 0u);
  EXPECT_EQ(f.Model().Control(kStateVal).engine.SelStart(), 3u);
}

TEST_F(EditorFormTest, SaveRecordWritesEveryControlInItsPlace) {
  TQuilEditorForm& f = Open({Line(10), Line(20)});
  std::vector<std::string> order;
  // The hook notes the certifier it finds in the record. JONES proves that the swap copy is
  // written after the controls' values have reached the record; SMITH would mean it came too
  // early.
  f.hooks.writeSwapFile = [&] { order.push_back("swap:" + f.Edit()->GetRecord().substr(188, 5)); };
  f.SetText(kEntCodes, "C349 , I10");
  f.SetText(kUCVal, "C349");
  f.SetText(kRejectVal, "1");
  f.SetText(kCertifierVal, "JONES");
  f.SetText(kStateVal, "X");
  f.SetText(kDoInjVal, "01/02/2008");
  // An emptied time keeps its colon on the screen but is stored as four blanks. With the date
  // before it, columns 175 to 186 read 01022008 and four blanks.
  f.SetText(kTimeInjVal, "  :  ");
  f.SetText(kPregVal2, "7");
  EXPECT_TRUE(f.SaveRecord());
  const std::string r = Record();
  EXPECT_EQ(r.size(), 261u);
  EXPECT_EQ(r.substr(6, 6), "000010");
  // The UC has five columns, so a four-character code is filled up with a blank.
  EXPECT_EQ(r.substr(45, 5), "C349 ");
  EXPECT_EQ(r.substr(50, 10), "C349 , I10");  // the code line as typed; the grid reads it at the next showing
  EXPECT_EQ(r[42], '1');
  EXPECT_EQ(r[173], '7');
  EXPECT_EQ(r.substr(175, 12), "01022008    ");
  EXPECT_EQ(r.substr(231, 30), "X                            .");
  EXPECT_EQ(order, std::vector<std::string>{"swap:JONES"});
  f.ShowRecord();
  // Showing the record reads the codes into the grid and writes them back in the grid's own form,
  // which drops the stray comma.
  EXPECT_EQ(f.Text(kEntCodes), "C349 I10");

  // A certificate that is no number: its message, nothing written, the record stays.
  f.Model().Control(kCertVal).enabled = true;
  f.SetText(kCertVal, "");
  f.SetText(kCertifierVal, "BROWN");
  EXPECT_FALSE(f.SaveRecord());
  EXPECT_EQ(dialogs.Texts().back(), kInvalidCertificate);
  // The old certifier is still there: a refused save leaves the other fields alone too, not just
  // the number.
  EXPECT_EQ(Record().substr(188, 5), "JONES");
  // A move saves first, so the same bad number also holds the record. Positions count from 1.
  f.NextBtnClick();
  EXPECT_EQ(f.Edit()->Position(), 1);
  // A short number is padded.
  f.SetText(kCertVal, "15");
  EXPECT_TRUE(f.SaveRecord());
  EXPECT_EQ(f.Text(kCertVal), "000015");
  EXPECT_EQ(Record().substr(6, 6), "000015");
}

TEST_F(EditorFormTest, MovesAreRefusedWhileAnExitCheckFails) {
  TQuilEditorForm& f = Open({Line(10), Line(20), Line(30)});
  // A stand-in of the UC check: "BAD" fails and keeps the focus.
  f.Model().Control(kUCVal).onExit = [&f] {
    // The flag is set before the test of the text; otherwise one failure would go on blocking the
    // moves after the field was corrected.
    f.Edit()->SetRecordValid(true);
    if (f.Text(kUCVal) == "X") {
      f.Edit()->SetRecordValid(false);
      f.Focus(kUCVal);
    }
  };
  f.Focus(kUCVal);
  f.SetText(kUCVal, "X");
  for (int key : {vk::Next, vk::Prior}) {
    Key(key);
    EXPECT_EQ(f.Edit()->Position(), 1);
    EXPECT_EQ(f.ActiveControl(), kUCVal);
  }
  // Leaving by the saving key runs the same exit check, so the form stays open and says why.
  Key(vk::F(9), Alt());
  EXPECT_EQ(dialogs.Texts().back(), kSaveAborted);
  EXPECT_FALSE(f.Closed());
  f.SetText(kUCVal, "I21");
  Key(vk::Next);
  EXPECT_EQ(f.Edit()->Position(), 2);
  EXPECT_EQ(f.ActiveControl(), kEntCodes);
  // A failed grid cell keeps the record too.
  f.hooks.validGridCell = [](const std::string& cell) { return cell != "Q"; };
  Key('G', Alt());
  ASSERT_TRUE(f.GridMode());
  // A typed change goes into the code line at once.
  f.GridCells()[0][0] = "Q";
  // The save takes the codes from the code line, so a cell changed directly must be carried over
  // first, as the typing in the grid does.
  f.SaveGrid();
  Key(vk::Next);
  EXPECT_EQ(f.Edit()->Position(), 2);
  EXPECT_EQ(f.ActiveControl(), kICDGrid);
  EXPECT_EQ(f.GridCells()[0][0], "Q");
  f.GridCells()[0][0] = "I10";
  f.SaveGrid();
  Key(vk::Next);
  EXPECT_EQ(f.Edit()->Position(), 3);
  // A move made in grid mode leaves the focus in the grid, while the move before, made from the UC
  // field, ended in the code line.
  EXPECT_EQ(f.ActiveControl(), kICDGrid);
  // Lines() counts from 0, so index 1 is the record at position 2. Everything up to the UC in
  // columns 45 to 49 is unchanged; only the codes from column 50 on differ.
  EXPECT_EQ(Line(20).substr(0, 50), f.Edit()->Lines()[1].substr(0, 50));
  EXPECT_EQ(f.Edit()->Lines()[1].substr(50, 4), "I10 ");
}

TEST_F(EditorFormTest, KeyTable) {
  // One row is one key pressed in a freshly opened file of three records, standing on the first
  // one. The check runs right after the key.
  struct Row {
    const char* what;
    int key;
    ShiftState shift;
    EditorControl focus;
    // When set, the message view is opened before the key is sent.
    bool messageView;
    std::function<void(TQuilEditorForm&)> check;
  };
  // The hooks append to this text and the checks read it, so it shows the order of the calls as
  // well as which were made.
  std::string hookCalls;
  const std::vector<Row> rows = {
      {"PgDn", vk::Next, {}, kEntCodes, false, [](TQuilEditorForm& f) { EXPECT_EQ(f.Edit()->Position(), 2); }},
      {"Ctrl+PgDn", vk::Next, Ctrl(), kEntCodes, false, [](TQuilEditorForm& f) { EXPECT_EQ(f.Edit()->Position(), 3); }},
      {"Shift+PgDn left alone", vk::Next, ShiftState{true, false, false}, kEntCodes, false,
       [](TQuilEditorForm& f) { EXPECT_EQ(f.Edit()->Position(), 1); }},
      {"Alt+M shows the messages", 'M', Alt(), kEntCodes, false,
       [](TQuilEditorForm& f) {
         EXPECT_TRUE(f.MessageViewShown());
         EXPECT_TRUE(f.MsgPanelVisible());
         EXPECT_FALSE(f.GridVisible());
         EXPECT_TRUE(f.Label(kMsgLabel).visible);
       }},
      {"Alt+M hides them", 'M', Alt(), kEntCodes, true,
       [](TQuilEditorForm& f) {
         EXPECT_FALSE(f.MessageViewShown());
         EXPECT_TRUE(f.GridVisible());
       }},
      {"Esc hides the messages", vk::Escape, {}, kEntCodes, true,
       [](TQuilEditorForm& f) {
         EXPECT_FALSE(f.MessageViewShown());
         // The key has to stop at the view. The planned Yes would confirm an exit, so an Esc that
         // went on to the close would show here.
         EXPECT_FALSE(f.Closed());
       }},
      {"Alt+G", 'G', Alt(), kEntCodes, false,
       [](TQuilEditorForm& f) {
         EXPECT_EQ(f.ActiveControl(), kICDGrid);
         EXPECT_TRUE(f.GridMode());
         EXPECT_EQ(f.GridRow(), 0);
       }},
      {"Alt+2", '2', Alt(), kEntCodes, false,
       [](TQuilEditorForm& f) {
         EXPECT_EQ(f.ActiveControl(), kICDGrid);
         // Row 5 is the row that takes the codes after the asterisk.
         EXPECT_EQ(f.GridRow(), 5);
         EXPECT_EQ(f.GridColumn(), 0);
       }},
      {"Ctrl+End", vk::End, Ctrl(), kRejectVal, false,
       [](TQuilEditorForm& f) {
         EXPECT_EQ(f.ActiveControl(), kICDGrid);
         EXPECT_EQ(f.GridRow(), 5);
       }},
      {"Alt+B", 'B', Alt(), kEntCodes, false, [](TQuilEditorForm& f) { EXPECT_FALSE(f.Edit()->SwapWriting()); }},
      {"F7", vk::F(7), {}, kEntCodes, false, [](TQuilEditorForm& f) { EXPECT_EQ(f.ActiveControl(), kUCVal); }},
      {"Enter", vk::Return, {}, kRejectVal, false, [](TQuilEditorForm& f) { EXPECT_EQ(f.ActiveControl(), kUCVal); }},
      {"Up outside the grid", vk::Up, {}, kRejectVal, false,
       [](TQuilEditorForm& f) {
         EXPECT_EQ(f.ActiveControl(), kICDGrid);
         EXPECT_EQ(f.GridRow(), 0);
       }},
      {"Down outside the grid", vk::Down, {}, kEntCodes, false,
       [](TQuilEditorForm& f) {
         EXPECT_EQ(f.ActiveControl(), kICDGrid);
         EXPECT_EQ(f.GridRow(), 0);  // entering the grid starts at its first cell
       }},
      {"Alt+S without tables", 'S', Alt(), kEntCodes, false,
       [this](TQuilEditorForm&) { EXPECT_EQ(dialogs.Texts().back(), kNoOmniFile); }},
      {"F1", vk::F(1), {}, kEntCodes, false,
       [this](TQuilEditorForm&) { EXPECT_EQ(helpShown, std::vector<int>{kEditorFormHelpContext}); }},
      {"F1 on the Help button", vk::F(1), {}, kHelpBtn, false,
       [this](TQuilEditorForm&) { EXPECT_EQ(helpShown, std::vector<int>{51}); }},
      {"Insert", vk::Insert, {}, kEntCodes, false, [&](TQuilEditorForm&) { EXPECT_EQ(hookCalls, "insert"); }},
      {"F8 deletes", vk::F(8), {}, kEntCodes, false,
       [this](TQuilEditorForm& f) {
         EXPECT_EQ(dialogs.Texts().back(), kDeleteRecordQuestion);
         EXPECT_EQ(f.Edit()->Count(), 2);
         // Certificate 10 is gone and 20 moves up into its place, so the form stands on position 1
         // of the two records left.
         EXPECT_EQ(f.Label(kRecCountLbl).caption, "1 of 2");
         EXPECT_EQ(f.Text(kCertVal), "000020");
       }},
      {"Ctrl+F9", vk::F(9), Ctrl(), kEntCodes, false,
       [&](TQuilEditorForm& f) {
         EXPECT_TRUE(f.Saved());
         // The close has freed the model, so this check may ask only the form itself and not
         // Edit().
         EXPECT_TRUE(f.Closed());
         EXPECT_EQ(hookCalls, "save retire");
       }},
      {"Alt+F9", vk::F(9), Alt(), kEntCodes, false,
       [&](TQuilEditorForm& f) {
         EXPECT_TRUE(f.Closed());
         EXPECT_EQ(hookCalls, "save retire");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    dialogs.requests.clear();
    helpShown.clear();
    hookCalls.clear();
    TQuilEditorForm& f = Open({Line(10), Line(20), Line(30)});
    f.hooks.insertBtnClick = [&] { hookCalls += "insert"; };
    f.hooks.saveOnClose = [&] {
      hookCalls += "save ";
      return true;
    };
    f.hooks.retireSwapFiles = [&] { hookCalls += "retire"; };
    f.Focus(row.focus);
    if (row.messageView) f.MsgBtnClick();
    // Yes is planned for all rows alike; a key that asks nothing leaves it unused.
    dialogs.Plan(mrYes);
    Key(row.key, row.shift);
    row.check(f);
  }
}

TEST_F(EditorFormTest, GridKeysInGridMode) {
  TQuilEditorForm& f = Open({Line(10, "A419 J189/I219*E119"), Line(20)});
  std::vector<std::string> calls;
  f.hooks.deleteGridRow = [&](int row) { calls.push_back("delete row " + std::to_string(row)); };
  f.hooks.insertGridRow = [&](int row) {
    calls.push_back("insert row " + std::to_string(row));
    f.GridCells()[1][1] = "K20";
  };
  // Moves J189 into the first cell and empties the second, so A419 must vanish from the code line.
  f.hooks.deleteGridCell = [&] {
    calls.push_back("delete cell");
    f.GridCells()[0][0] = f.GridCells()[0][1];
    f.GridCells()[0][1].clear();
  };
  Key('G', Alt());
  ASSERT_TRUE(f.GridMode());
  Key(vk::Return, Ctrl());
  EXPECT_EQ(f.Text(kEntCodes), "A419 J189/I219 K20*E119");
  Key('D', Ctrl());
  EXPECT_EQ(f.Text(kEntCodes), "J189/I219 K20*E119");
  Key(vk::Back, Ctrl());
  // The row handed over is the grid's current one, which is 0 since Alt+G starts at the first
  // cell.
  EXPECT_EQ(calls, (std::vector<std::string>{"insert row 0", "delete cell", "delete row 0"}));
  // The column comes first here, while GridCells() takes the row first. This is the cell of E119,
  // which Ctrl+W empties without a hook.
  f.SetGridCell(0, 5);
  Key('W', Ctrl());
  EXPECT_EQ(f.GridCells()[5][0], "");
  // Up in grid mode: the column becomes 0; on row 0 the focus goes to the control before.
  f.SetGridCell(3, 2);
  Key(vk::Up);
  EXPECT_EQ(f.GridColumn(), 0);
  EXPECT_EQ(f.ActiveControl(), kICDGrid);
  f.SetGridCell(0, 0);
  Key(vk::Up);
  EXPECT_EQ(f.ActiveControl(), kEntCodes);
  EXPECT_FALSE(f.GridMode());
  // E119 was the only code of row 5, so its asterisk goes with it.
  EXPECT_EQ(f.Text(kEntCodes), "J189/I219 K20");
  // On leaving the grid the column returns to its resting 7, but the row stays where it was.
  EXPECT_EQ(f.GridColumn(), 7);
  EXPECT_EQ(f.GridRow(), 0);
  // Enter in grid mode leaves the focus where it is (the grid takes the character).
  Key('2', Alt());
  Key(vk::Return);
  EXPECT_EQ(f.ActiveControl(), kICDGrid);
  // Down on row 5 leaves the grid for the next control in tab order, as Up on row 0 left it for
  // the one before.
  Key(vk::Down);
  EXPECT_EQ(f.ActiveControl(), kRejectVal);
}

TEST_F(EditorFormTest, CodesThatDoNotFitTheGridStayAsStored) {
  const std::string codes = "A419 B20 C30 D40 E50 F60 G70 H80 J90 K10";  // nine codes on line Ia
  TQuilEditorForm& f = Open({Line(10, codes), Line(20)});
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kCodesDoNotFit});
  EXPECT_EQ(f.Text(kEntCodes), codes);
  EXPECT_EQ(Record().substr(50, codes.size()), codes);
  // The codes that find a cell are still shown: H80, the eighth, sits in column 7.
  EXPECT_EQ(f.GridCells()[0][7], "H80");
  // While the codes do not fit, the grid may not be entered: Alt+G ends in the code line, and Tab
  // below passes over the grid.
  Key('G', Alt());
  EXPECT_EQ(f.ActiveControl(), kEntCodes);
  f.Focus(kEntCodes);
  Key(vk::Tab);
  EXPECT_EQ(f.ActiveControl(), kRejectVal);
  Key(vk::Next);
  // The move saves the record, yet the line stays the same to the last character. A save from the
  // incomplete grid would lose codes.
  EXPECT_EQ(Line(10, codes), f.Edit()->Lines()[0]);
  Key(vk::Prior);
  EXPECT_EQ(dialogs.Texts().size(), 2u);  // once per showing
  // Mended in the code line, the grid takes it again.
  f.Focus(kEntCodes);
  f.SetText(kEntCodes, "A419 B20/J90 K10");
  // Leaving the code line lays its new text out again. It fits now, so the grid takes the focus,
  // with K10 as the second code of row 1.
  Key('G', Alt());
  EXPECT_EQ(f.ActiveControl(), kICDGrid);
  EXPECT_EQ(f.GridCells()[1][1], "K10");
}

TEST_F(EditorFormTest, PgDnOnTheLastRecordOffersANewOne) {
  TQuilEditorForm& f = Open({Line(10), Line(20)});
  f.LastBtnClick();
  dialogs.Plan(mrYes);
  Key(vk::Next);
  EXPECT_EQ(dialogs.Texts().back(), kAddNewRecordQuestion);
  EXPECT_EQ(f.Edit()->Count(), 3);
  // The number offered is one above the 20 of the last record.
  EXPECT_EQ(f.Text(kCertVal), "000021");
  EXPECT_EQ(f.ActiveControl(), kCertVal);
  EXPECT_TRUE(f.Model().Control(kCertVal).enabled);
  // The typed number is taken by another record: PgUp is blocked.
  f.SetText(kCertVal, "000010");
  Key(vk::Prior);
  EXPECT_EQ(dialogs.Texts().back(), kCertificateExists);
  EXPECT_EQ(f.Edit()->Position(), 3);
  EXPECT_EQ(f.ActiveControl(), kCertVal);
  f.SetText(kCertVal, "15");
  Key(vk::Prior);
  // The save puts the new record in its place by number, giving 10, 15, 20. It then stands at
  // position 2 (index 1), so one step back from it lands on position 1.
  EXPECT_EQ(f.Edit()->Position(), 1);
  EXPECT_EQ(f.Edit()->IndexOfCertificate(15), 1);
  EXPECT_FALSE(f.Model().Control(kCertVal).enabled);
}

TEST_F(EditorFormTest, Search) {
  TQuilEditorForm& f = Open({Line(10), Line(20), Line(30)});
  f.FindBtnClick();  // no dialog installed: an empty field
  EXPECT_EQ(dialogs.Texts().back(), kNoSearchPerformed);
  std::string answer = "000030";
  // Counts how often the dialog is opened, which the last step needs.
  int shown = 0;
  f.certSearch = [&] {
    ++shown;
    return answer;
  };
  Key(vk::F(5));
  EXPECT_EQ(f.Edit()->Position(), 3);
  answer = "000025";
  Key('F', Alt());
  EXPECT_EQ(dialogs.Texts().back(), kEditCertificateNotFound);
  EXPECT_EQ(f.Edit()->Position(), 3);
  answer = "";
  f.FindBtnClick();
  EXPECT_EQ(dialogs.Texts().back(), kNoSearchPerformed);
  // A record with invalid data blocks the search before the dialog opens, so the count stays at
  // the three earlier searches.
  f.Edit()->SetRecordValid(false);
  f.FindBtnClick();
  EXPECT_EQ(shown, 3);
}

TEST_F(EditorFormTest, EscWithTheMessageViewThenTheQuestion) {
  TQuilEditorForm& f = Open({Line(10), Line(20)});
  Key('M', Alt());
  Key(vk::Escape);
  EXPECT_FALSE(f.MessageViewShown());
  // Hiding the view used up the key: the exit question has not been asked yet.
  EXPECT_TRUE(dialogs.requests.empty());
  dialogs.Plan(mrNo);
  Key(vk::Escape);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kExitWithoutSaving});
  EXPECT_FALSE(f.Closed());
  dialogs.Plan(mrYes);
  f.CloseBtnClick();
  EXPECT_TRUE(f.Closed());
  // A close that went through frees the model, so code running after it must expect a null pointer
  // here.
  EXPECT_EQ(f.Edit(), nullptr);
  EXPECT_FALSE(f.Saved());
  // The close box with the message view shown hides it first, as Esc does.
  TQuilEditorForm& g = Open({Line(10)});
  g.MsgBtnClick();
  // No answer is planned, as this close only hides the view; a second one would be needed to
  // leave.
  g.Close();
  EXPECT_FALSE(g.Closed());
  EXPECT_FALSE(g.MessageViewShown());
}

TEST_F(EditorFormTest, ClosingBranches) {
  struct Case {
    const char* what;
    int mode;
    int mergeAnswer;  // of mode 2's save and merge; 0 for none
    bool closed;
    bool saved;
    // The hooks called, in order. The blank after save and merge remains when no retire follows.
    const char* calls;
    bool saveWorks = true;  // what the save of modes 0 and 1 answers
  };
  const std::vector<Case> cases = {
      {"mode 0", kEditQc, 0, true, true, "save retire"},
      {"mode 1", kEditInput, 0, true, true, "save retire"},
      // A save that failed has said so; the editor stays for another try.
      {"mode 0 save failed", kEditQc, 0, false, false, "save ", false},
      {"mode 1 save failed", kEditInput, 0, false, false, "save ", false},
      {"mode 2 merged", kEditVorelRejects, 1, true, true, "merge retire"},
      {"mode 2 No", kEditVorelRejects, mrNo, true, false, "merge retire"},
      {"mode 2 Cancel", kEditVorelRejects, mrCancel, false, false, "merge "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string calls;
    std::string certifierAtMerge;
    form = std::make_unique<TQuilEditorForm>(c.mode, Write({Line(10), Line(20)}).string());
    TQuilEditorForm& f = *form;
    f.FormCreate();
    f.FormShow();
    f.hooks.saveAndMergeVrj = [&] {
      calls += "merge ";
      // Read at the moment of the merge: the text on the screen must already be in the record, or
      // the merge would write the old one.
      certifierAtMerge = f.Edit()->GetCertifier();
      return c.mergeAnswer;
    };
    f.hooks.saveOnClose = [&] {
      calls += "save ";
      return c.saveWorks;
    };
    f.hooks.retireSwapFiles = [&] { calls += "retire"; };
    f.SetText(kCertifierVal, "ON SCREEN");
    Key(vk::F(9), Ctrl());
    EXPECT_EQ(f.Closed(), c.closed);
    // Closed and saved are separate results: the No of mode 2 closes the form with its changes
    // unsaved.
    EXPECT_EQ(f.Saved(), c.saved);
    // The swap copies are retired only in the cases that close; a form that stays open keeps them.
    EXPECT_EQ(calls, c.calls);
    if (c.mergeAnswer != 0) {
      EXPECT_EQ(certifierAtMerge, "ON SCREEN");
    }
  }
  // Ctrl+F6: the caption, then the saved close.
  form = std::make_unique<TQuilEditorForm>(kEditInput, Write({Line(10)}).string());
  form->FormCreate();
  // No hooks are installed here: an empty save hook counts as success, so the close still ends as
  // saved.
  Key(vk::F(6), Ctrl());
  EXPECT_EQ(form->Caption(), kUpdatingMaybesCaption);
  EXPECT_TRUE(form->Saved());
  EXPECT_TRUE(form->Closed());
}

TEST_F(EditorFormTest, ViewerPanel) {
  // The tables must exist before the form opens. Certificate 20 is in both, 10 only in the main
  // one and 30 in neither, which gives the three states the panel can show.
  MakeTables({"000010", "000020"}, {"000020"});
  TQuilEditorForm& f = Open({Line(10), Line(20), Line(30)});
  ASSERT_TRUE(f.Edit()->ViewerOpen());
  // A colour unlike the default, so that the panel shows whether it was taken from the viewer.
  f.Edit()->Viewer()->backgroundColor = 0x00FFCC;
  // The panel's texts are filled while it is still hidden.
  EXPECT_EQ(Trim(f.ViewerText(kView1a)), "MAIN 000010");
  EXPECT_FALSE(f.Label(kBtnAI).visible);
  Key('S', Alt());
  EXPECT_TRUE(f.OmniPanelVisible());
  EXPECT_TRUE(f.OmniPanelEnabled());
  EXPECT_TRUE(f.DataEntryLinesVisible());
  EXPECT_FALSE(f.GridVisible());
  EXPECT_FALSE(f.Label(kLine1cLbl).visible);  // line Ic continues the line before
  // Compared with the record's own flag instead of a fixed value, since the sample record decides
  // it.
  EXPECT_EQ(f.Label(kLine1bLbl).visible, !f.Edit()->Viewer()->Flag(kContinuesIb));
  EXPECT_EQ(f.OmniPanelColor(), clBtnFace);
  // The certificate found in the additional-information table.
  Key(vk::Next);
  // A certificate found in both tables is shown from the additional one first; the button then
  // offers the original.
  EXPECT_EQ(Trim(f.ViewerText(kView1a)), "ADDITIONAL 000020");
  EXPECT_EQ(f.ViewerHint(kView1a), f.ViewerText(kView1a));
  EXPECT_TRUE(f.Label(kBtnAI).visible);
  EXPECT_EQ(f.Label(kBtnAI).caption, kShowOrig);
  EXPECT_EQ(f.OmniPanelColor(), 0x00FFCC);
  Key('A', Alt());
  EXPECT_EQ(Trim(f.ViewerText(kView1a)), "MAIN 000020");
  EXPECT_EQ(f.Label(kBtnAI).caption, kShowAI);
  EXPECT_EQ(f.OmniPanelColor(), clBtnFace);
  f.btnAIClick();
  EXPECT_EQ(Trim(f.ViewerText(kView1a)), "ADDITIONAL 000020");
  // Not in the tables.
  Key(vk::Next);
  // The message takes the place of line Ia, so the text of the record before cannot be mistaken
  // for this one's.
  EXPECT_EQ(f.ViewerText(kView1a), kOmniRecordNotFound);
  EXPECT_FALSE(f.Label(kBtnAI).visible);
  EXPECT_EQ(f.Label(kBtnAI).caption, kOrigShown);
  // Esc hides the panel and keeps the editor open.
  Key(vk::Escape);
  EXPECT_FALSE(f.OmniPanelVisible());
  EXPECT_TRUE(f.GridVisible());
  // Closing the panel brings back the label that the continued line had hidden.
  EXPECT_TRUE(f.Label(kLine1cLbl).visible);
  EXPECT_FALSE(f.Closed());
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(EditorFormTest, ViewerPanelOfATableHeldByTheDataEntryProgram) {
  MakeTables({"000010"});
  FakeUserDialogs entryDialogs;
  // Held in an optional so that it can be ended before the test does; the fixture's fake must be
  // in charge again when the form opens.
  std::optional<ScopedUserDialogs> entryScope(std::in_place, entryDialogs);
  // A second session that keeps the table open plays the part of the data-entry program.
  xbase::Code4 entry;
  TVorelFile held(entry, "ABC1234.DBF", folder.path(), kMainFile);
  ASSERT_TRUE(held.IsOpen());
  entryScope.reset();
  TQuilEditorForm& f = Open({Line(10)});
  EXPECT_FALSE(f.Edit()->ViewerOpen());
  // Tells a table in use from one that is missing: both leave the viewer closed, but Alt+S then
  // gives different messages.
  EXPECT_TRUE(f.Edit()->TableHeld());
  Key('S', Alt());
  // The single entry also shows that opening the form said nothing; the message comes only when
  // the panel is asked for.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kOmniFileInUse});
  EXPECT_FALSE(f.OmniPanelVisible());
}

}  // namespace
}  // namespace plox::quil
