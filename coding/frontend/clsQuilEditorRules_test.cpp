// The editor form with its rules installed, without a display: the field checks as they are
// typed, the code grid's keys and operations, the typing mode, and the files each mode writes on
// its saves and closes.
#include "coding/frontend/clsQuilEditorRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "coding/engine/quil_test_support.h"
#include "coding/frontend/QuilIntervalDialog.h"
#include "coding/frontend/clsQuilFieldChecks.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;
using testing::CrLfLines;

// A QIN line of 261 characters: data year 2008, state "AB", the certificate and the codes.
std::string Rec(int certificate, const std::string& codes = "I219") {
  std::string line(261, ' ');
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", certificate);
  // Positions count from 0: year and state fill 0 to 5, the certificate 6 to 11, so 104 is written
  // as "000104". The UC that some tests add goes to 45.
  line.replace(0, 12, std::string("2008AB") + digits);
  line[43] = '0';
  // Overwrites as many blanks as there are code characters, which keeps the line at 261.
  line.replace(50, codes.size(), codes);
  line[260] = '.';
  return line;
}

// Runs a real form on files in a test folder, with faked dialogs. Each Open builds a new form and
// new rules, so the rows of a looping test do not affect one another.
class EditorRulesTest : public ::testing::Test {
 protected:
  // The runner outlives a single test, and one test installs a lambda that refers to its own local
  // variable; clearing it here keeps later tests from calling into a finished one.
  void TearDown() override { SetIntervalDialogRunner({}); }
  void Put(const std::string& name, const std::vector<std::string>& lines) {
    // Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of the
    // statement, so the file is complete before the editor opens it.
    std::ofstream(folder / name, std::ios::binary) << CrLfLines(lines);
  }
  TQuilEditorForm& Open(const std::string& name, int mode) {
    form = std::make_unique<TQuilEditorForm>(mode, (folder / name).string());
    form->showHelp = [](int) {};
    // Installed before FormCreate and FormShow, so that whatever opening does, crash recovery
    // included, already finds the hooks in place.
    rules = InstallEditorRules(*form);
    form->FormCreate();
    form->FormShow();
    return *form;
  }
  TQuilEditorForm& OpenInput(const std::vector<std::string>& lines) {
    Put("ABC1234.QIN", lines);
    return Open("ABC1234.QIN", kEditInput);
  }
  void Key(int key, ShiftState shift = {}, char ch = 0) { form->KeyDown(key, shift, ch); }
  // The second flag of ShiftState is Alt and the third is Ctrl.
  static ShiftState Alt() { return ShiftState{false, true, false}; }
  static ShiftState Ctrl() { return ShiftState{false, false, true}; }
  std::string Read(const std::string& name) const { return FileBytes(folder / name); }
  bool Has(const std::string& name) const { return fs::exists(folder / name); }

  // Members are destroyed in reverse order: the rules and the form go first, while the dialogs and
  // the folder they may still use exist.
  TestFolder folder;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
  std::unique_ptr<TQuilEditorForm> form;
  std::shared_ptr<TQuilEditorRules> rules;
};

// An accepted character moves the focus to the next tab stop without a message. A refused one
// gives a single message, keeps the focus and leaves the field's substitute: a blank for "7" in
// kRejectVal, "9" for "a" in kPregVal2. A lower-case "x" in kFindingsVal ends up as "X".
TEST_F(EditorRulesTest, OneCharacterFieldsAsTheyAreTyped) {
  struct Row {
    EditorControl control;
    const char* typed;
    bool accepted;
    const char* left;  // the field's text after the check
  };
  for (const Row& row : {Row{kRejectVal, "7", false, " "}, Row{kRejectVal, "3", true, "3"},
                         Row{kPregVal2, "a", false, "9"}, Row{kPregVal2, "4", true, "4"},
                         Row{kFindingsVal, "x", true, "X"}, Row{kIAWVal, "X", true, "X"},
                         Row{kMODVal, "q", false, " "}, Row{kActVal, "5", false, " "}, Row{kPOIVal, "0", true, "0"}}) {
    SCOPED_TRACE(row.typed);
    dialogs.requests.clear();
    OpenInput({Rec(1)});
    form->Focus(row.control);
    form->Type(row.typed);
    EXPECT_EQ(form->ActiveControl(), row.accepted ? form->Model().NextTabStop(row.control, true) : row.control);
    EXPECT_EQ(form->Text(row.control), row.left);
    EXPECT_EQ(dialogs.requests.size(), row.accepted ? 0u : 1u);
  }
}

TEST_F(EditorRulesTest, TheUcIsCheckedWhenLeft) {
  OpenInput({Rec(1), Rec(2)});
  form->Focus(kUCVal);
  form->Type("I2");
  form->Focus(kRejectVal);
  EXPECT_EQ(form->ActiveControl(), kUCVal);
  EXPECT_FALSE(form->Edit()->RecordValid());
  // A single message proves that typing "I2" raised none and that only leaving the field did.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kUcFormatError});
  form->NextBtnClick();  // refused: the record is not valid
  EXPECT_EQ(form->Edit()->Position(), 1);
  // The caret is put behind the two characters already there, so the "1" completes "I21", which
  // the exit check accepts.
  form->Model().Control(kUCVal).engine.SetCaret(2);
  form->Type("1");
  form->Focus(kRejectVal);
  EXPECT_EQ(form->ActiveControl(), kRejectVal);
  EXPECT_TRUE(form->Edit()->RecordValid());
}

TEST_F(EditorRulesTest, DatesAndTimesMoveOnWhenFullAndAreCheckedWhenLeft) {
  struct Row {
    EditorControl control;
    const char* typed;
    const char* message;
  };
  // The limits come in pairs: 29 February passes in 2000 but not in 2001, and all nines pass as a
  // date while hour 99 with minute 30 does not. 01012009 fails because Rec gives the file the data
  // year 2008.
  for (const Row& row : {Row{kDoInjVal, "02292000", ""}, Row{kDoInjVal, "02292001", kNotLeapYear},
                         Row{kDoInjVal, "02992001", kFebruaryDays}, Row{kDoInjVal, "01012009", kYearRange},
                         Row{kDoInjVal, "99999999", ""}, Row{kTimeInjVal, "2359", ""},
                         Row{kTimeInjVal, "9930", kUnknownTime}, Row{kTimeInjVal, "2400", kHoursRange},
                         Row{kTimeInjVal, "1275", kMinutesRange}}) {
    SCOPED_TRACE(row.typed);
    dialogs.requests.clear();
    OpenInput({Rec(1)});
    // Entered, the field has its caret at the first position and nothing selected.
    form->Model().Control(row.control).engine.SetCaret(3);
    // The caret was moved to 3 beforehand, so a start of 0 after this line can only come from
    // entering the field.
    form->Focus(row.control);
    EXPECT_EQ(form->Model().Control(row.control).engine.SelStart(), 0u);
    EXPECT_EQ(form->Model().Control(row.control).engine.SelLength(), 0u);
    // The last digit puts the caret at the field's end, which queues the move on; that move runs
    // the exit check. The field is therefore still active afterwards only if its value was
    // refused.
    form->Type(row.typed);
    const bool valid = *row.message == '\0';
    EXPECT_EQ(form->ActiveControl() == row.control, !valid);
    EXPECT_EQ(form->Edit()->RecordValid(), valid);
    EXPECT_EQ(dialogs.Texts(), valid ? std::vector<std::string>{} : std::vector<std::string>{row.message});
    if (valid) continue;
    // Refused, the field has the caret at its start again: what is typed next replaces the value
    // (each value typed here ends in a digit of its own, so that its last key changes the text).
    EXPECT_EQ(form->Model().Control(row.control).engine.Caret(), 0u);
    EXPECT_EQ(form->Model().Control(row.control).engine.SelLength(), 0u);
    form->Type(row.control == kDoInjVal ? "03042008" : "0146");
    EXPECT_EQ(form->Text(row.control), row.control == kDoInjVal ? "03/04/2008" : "01:46");
    EXPECT_NE(form->ActiveControl(), row.control);
    EXPECT_TRUE(form->Edit()->RecordValid());
  }
}

TEST_F(EditorRulesTest, ANewCertificateIsPaddedWhenLeftAndMovesOnAtItsSixthDigit) {
  OpenInput({Rec(120)});
  dialogs.Plan(mrYes);  // "Add new record?"
  form->NextBtnClick();
  ASSERT_EQ(form->Edit()->Count(), 2);
  // The new record's field has the focus with its number selected: the digits typed replace it.
  ASSERT_EQ(form->ActiveControl(), kCertVal);
  // The new record is offered the number after the existing one, 120 + 1.
  EXPECT_EQ(form->Text(kCertVal), "000121");
  form->Type("42");
  form->Focus(kEntCodes);
  EXPECT_EQ(form->Text(kCertVal), "000042");
  form->Focus(kCertVal);
  // The sixth digit moves the focus to the code line by itself, and leaving the field then finds
  // the duplicate and brings the focus back.
  form->Type("000120");  // the number of the other record
  EXPECT_EQ(form->ActiveControl(), kCertVal);  // back after the duplicate's message
  EXPECT_EQ(dialogs.Texts().back(), kCertificateExists);
}

TEST_F(EditorRulesTest, TheGridFollowsItsKeysAndTheCodeLineFollowsTheGrid) {
  OpenInput({Rec(1, "A419")});
  form->Focus(kICDGrid);
  ASSERT_TRUE(form->GridMode());
  // In the grid ';' goes to the next cell, '/' to the next line and '*' to Part II, which is row
  // 5. GridCells() is indexed by row, then column, so this code lands in [0][1], in upper case.
  form->Type(";j189");
  EXPECT_EQ(form->GridCells()[0][1], "J189");
  EXPECT_EQ(form->Text(kEntCodes), "A419 J189");
  form->Type("*e119");
  EXPECT_EQ(form->GridRow(), 5);
  EXPECT_EQ(form->Text(kEntCodes), "A419 J189*E119");
  // From Part II, '/' goes round to the first cell of row 0.
  form->Type("/");
  EXPECT_EQ(form->GridRow(), 0);
  EXPECT_EQ(form->GridColumn(), 0);
  form->Type(";;x5");  // an invalid cell: no move away from it
  form->Type("/");
  EXPECT_EQ(form->GridColumn(), 2);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kInvalidIcdFormat});
  // Erasing both characters of "X5" leaves an empty cell, which no longer holds the cursor, and
  // the next '/' reaches row 1.
  form->Type("\b\b");
  form->Type("/");
  EXPECT_EQ(form->GridRow(), 1);
  // Ctrl+Enter on line Ib moves it down; Ctrl+Enter on Part II is refused.
  form->Type("i219");
  Key(vk::Return, Ctrl());
  EXPECT_EQ(form->GridCells()[2][0], "I219");
  // Row 1 is now empty between two filled rows, hence the double slash. The empty rows before Part
  // II add none.
  EXPECT_EQ(form->Text(kEntCodes), "A419 J189//I219*E119");
  form->Type("*");
  Key(vk::Return, Ctrl());
  EXPECT_EQ(dialogs.Texts().back(), kCannotInsertInPartII);
  // Ctrl+D deletes the cell, the row's cells moving left.
  form->Type("/;");
  // '/' led from Part II to row 0 and ';' to its second cell, so the code deleted is J189.
  Key('D', Ctrl());
  EXPECT_EQ(form->Text(kEntCodes), "A419//I219*E119");
}

TEST_F(EditorRulesTest, TheInsertKeySwitchesTheTypingMode) {
  OpenInput({Rec(1)});
  // The form opens in replace mode. Panel 4 is the last one, the kStatusPanelCount - 1 that
  // InsertBtnClick writes to; after each key the panel, both field masks and the grid's mask must
  // agree.
  EXPECT_EQ(form->StatusPanel(4), kReplaceMode);
  Key(vk::Insert);
  EXPECT_EQ(form->StatusPanel(4), kInsertMode);
  EXPECT_EQ(form->Model().Control(kEntCodes).engine.EditMask(), "");
  EXPECT_EQ(form->Model().Control(kUCVal).engine.EditMask(), "");
  EXPECT_EQ(rules->Grid().EditMask(), "");
  Key(vk::Insert);
  EXPECT_EQ(form->StatusPanel(4), kReplaceMode);
  EXPECT_EQ(form->Model().Control(kEntCodes).engine.EditMask(), kEntCodesMask);
  EXPECT_EQ(form->Model().Control(kUCVal).engine.EditMask(), kUCValMask);
  EXPECT_EQ(rules->Grid().EditMask(), kGridCellMask);
}

TEST_F(EditorRulesTest, EveryRecordSaveWritesTheSwapCopyAndTheSavedCloseTheInput) {
  // An .OIN file is placed beforehand so that the end of the test can show the saved close
  // removing it.
  Put("ABC1234.OIN", {"x"});
  OpenInput({Rec(1), Rec(2)});
  form->Focus(kUCVal);
  form->Type("I64");
  form->NextBtnClick();
  ASSERT_TRUE(Has("ABC1234.SQI"));
  std::string first = Rec(1);
  first.replace(45, 3, "I64");
  // The swap copy holds the whole file with the edit in it, the untouched second record included.
  EXPECT_EQ(Read("ABC1234.SQI"), CrLfLines({first, Rec(2)}));
  Key(vk::F(9), Alt());
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({first, Rec(2)}));
  // After the saved close the .SQI name is gone and a .$QI file is there in its place, so the next
  // opening finds no swap copy to recover from.
  EXPECT_FALSE(Has("ABC1234.SQI"));
  EXPECT_TRUE(Has("ABC1234.$QI"));
  EXPECT_FALSE(Has("ABC1234.OIN"));
}

TEST_F(EditorRulesTest, ARecoveredQcEditorGoesOnAsTheInputEditor) {
  Put("QCFILE.QIN", {Rec(1), Rec(2)});
  // The swap copy differs from the .QIN in its first code, so J189 on the code line proves which
  // of the two was loaded.
  Put("QCFILE.SQI", {Rec(1, "J189"), Rec(2)});
  bool skipAsked = false;
  // Only records whether the interval dialog was opened; a recovered file must not ask for one.
  SetIntervalDialogRunner([&](const TIntervalDialogRequest&) {
    skipAsked = true;
    return TIntervalDialogAnswer{"1", IntervalClose::Enter};
  });
  dialogs.Plan(mrYes);
  Open("QCFILE.QIN", kEditQc);
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{kCrashRecoveryQuestion, kFileRestored}));
  EXPECT_FALSE(skipAsked);
  EXPECT_EQ(form->Mode(), kEditInput);
  EXPECT_EQ(form->Text(kQUILRejectVal), "0");  // a QC editor would show '2'
  EXPECT_EQ(form->Text(kEntCodes), "J189");
  Key(vk::F(9), Alt());
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(Read("QCFILE.QIN"), CrLfLines({Rec(1, "J189"), Rec(2)}));  // not marked coded
}

TEST_F(EditorRulesTest, TheVrjEditorsSavedCloseMergesIntoTheQin) {
  Put("ABC1234.QIN", {Rec(104), Rec(106)});
  Put("ABC1234.VRJ", {Rec(105)});
  Open("ABC1234.VRJ", kEditVorelRejects);
  dialogs.Plan(mrYes);
  dialogs.Plan(mrYes);
  Key(vk::F(9), Alt());
  EXPECT_TRUE(form->Closed());
  // The record 105 is put between 104 and 106 by its certificate number, not added at the end.
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(104), Rec(105), Rec(106)}));
  EXPECT_FALSE(Has("ABC1234.VRJ"));
  EXPECT_TRUE(Has("ABC1234.$VR"));
}

TEST_F(EditorRulesTest, TheRejectEditorsSavedCloseMergesItsRejects) {
  Put("ABC1234.QIN", {Rec(1), Rec(2), Rec(3)});
  // The reject line names its record by state and certificate, here the second of the three.
  Put("ABC1234.QRJ", {"AB 000002"});
  Open("ABC1234.QRJ", kEditQuilRejects);
  ASSERT_TRUE(form->Opened());
  form->Focus(kUCVal);
  form->Type("I64");
  Key(vk::F(9), Alt());
  EXPECT_TRUE(form->Closed());
  std::string edited = Rec(2);
  // Besides the typed UC, the saved record has '2' at position 43, where Rec wrote '0'.
  edited[43] = '2';
  edited.replace(45, 3, "I64");
  // Only the rejected record changes and it keeps its place. The .QRJ stays as it was, and
  // QUILIN.BAK holds the .QIN from before the merge.
  EXPECT_EQ(Read("ABC1234.QIN"), CrLfLines({Rec(1), edited, Rec(3)}));
  EXPECT_EQ(Read("ABC1234.QRJ"), CrLfLines({"AB 000002"}));
  EXPECT_EQ(Read("QUILIN.BAK"), CrLfLines({Rec(1), Rec(2), Rec(3)}));
}

}  // namespace
}  // namespace plox::quil
