/*
 * Drives the filter dialog's rules without a window: keys, clicks and list choices go into the
 * form model, and the tests read back focus, visibility, places, messages and the tables left on
 * disk. A test writes and opens a batch first, then works on one dialog that is built on first use
 * and keeps its state until the test ends. The recorded host calls and message texts pile up, so
 * they are cleared just before the step under test. The first group covers the rules of focus and
 * values; the second runs Generate and compares source and result batches.
 */
#include "entry/tools/clsFilterDialog.h"

#include <gtest/gtest.h>

#include "entry/tools/clsUtilsVorel.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using namespace tools_testing;

// The date cases depend on this fixed day: 01/01/2011 counts as after today, while 02/29/2008 is a
// past leap day. Moving it can turn those cases round.
LocalDateTime FixedToday() { return LocalDateTime{2010, 3, 18, 14, 7, 45}; }

// The number is written into the fields last, so it wins over a CERT_NMB given in the map.
Cert C(const std::string& number, std::map<std::string, std::string> fields, bool deleted = false) {
  fields["CERT_NMB"] = number;
  return Cert{std::move(fields), deleted};
}

class FilterDialogTest : public ToolsTest {
 protected:
  // The open batch and the dialog over it.
  void Open(const std::vector<Cert>& main, const std::optional<std::vector<Cert>>& ai = std::nullopt) {
    // Without an additional-information list the batch is written with certificates only.
    WriteBatch(data(), "SRC0001", main, ai);
    ASSERT_TRUE(host.FileOpen(Path("SRC0001.DBF"), true));
    // Forgets the opening just made, so that later checks of the calls see only what the dialog
    // itself asked of the host.
    host.calls.clear();
  }
  TFilterDialogRules& Dialog() {
    // Built once per test. Table-driven tests therefore run all their rounds on the same dialog,
    // and each round has to undo or overwrite what the one before left.
    if (!rules) rules = std::make_unique<TFilterDialogRules>(host, FixedToday);
    return *rules;
  }
  FormModel& Model() { return Dialog().Model(); }
  void Key(int key, ShiftState shift = {}, char ch = 0) { Model().KeyDown(key, shift, ch); }
  void Tab(bool back = false) { Key(vk::Tab, ShiftState{back, false, false}); }
  int Active() { return Model().ActiveControl(); }
  // Row r (0, 1, 2) given a parameter and the operator of that item; the value typed (not left).
  void FillRow(int row, const std::string& parameter, const std::string& op, const std::string& value) {
    // The enum keeps a row's controls side by side: k is the parameter list, k + 1 the operator, k
    // + 2 the value. For row 1 these are 5, 6 and 7.
    const int k = RowStart(row);
    // Back to the row's parameter list past the checks of the control left.
    Model().Control(k + 2).engine.SetText({});
    // Two flags are needed because the focus may stand anywhere: SkipCheck lets it leave a value
    // that would be refused, and ShiftHeld keeps a logic list from sending it on to the next row.
    Dialog().SkipCheck = 1;
    Dialog().ShiftHeld = 1;
    Model().SetFocus(k);
    // Shift is released again before the row is filled; otherwise a later forward move would be
    // treated as a backward one, and an empty value would pass without its message.
    Dialog().ShiftHeld = 0;
    ASSERT_TRUE(Dialog().ChooseText(k, parameter)) << parameter;
    if (!op.empty()) {
      ASSERT_TRUE(Dialog().ChooseText(k + 1, op)) << op;
    }
    // The value accepts the focus only when the row has a parameter and an operator, so both are
    // chosen first. Arriving also puts SkipCheck back to 0, which makes the exit check count again
    // for the caller.
    Model().SetFocus(k + 2);
    ASSERT_EQ(Active(), k + 2);
    // Typed through the mask, unlike the tests that set the engine's text directly: for a date,
    // "0101" becomes "01/01/    ".
    Dialog().TypeText(k + 2, value);
  }
  std::string Value(int row) { return Dialog().Text(RowStart(row) + 2); }

  // The dialog holds a reference to the host, so the host must outlive it. Members of this class
  // are destroyed before those of its base.
  std::unique_ptr<TFilterDialogRules> rules;
};

// The third certificate is marked deleted, so packing this batch would change its file; the test
// that compares the file's bytes relies on that.
std::vector<Cert> SmallBatch() {
  return {C("000001", {{"SEX", "M"}, {"AGE", "1030"}}), C("000002", {{"SEX", "F"}, {"AGE", "1040"}}),
          C("000003", {{"SEX", "M"}, {"AGE", "1050"}}, true)};
}

TEST_F(FilterDialogTest, OpensWithRowOneAloneAndItsDesign) {
  Open(SmallBatch());
  TFilterDialogRules& d = Dialog();
  EXPECT_EQ(Active(), kParameterList1);
  EXPECT_EQ(Model().Control(kParameterList1).color, kFilterEnteredColor);
  for (int id : {kParameterList1, kOperatorList1, kValueMEdit1, kLogicList1, kBothCheckBox, kRemoveCheckBox,
                 kGenerateButton1, kCancelButton1}) {
    EXPECT_TRUE(Model().Control(id).visible) << Model().Control(id).name;
  }
  for (int id : {kUnitList1, kParameterList2, kLogicList2, kValueMEdit3, kUnitList3, kSaveButton1}) {
    EXPECT_FALSE(Model().Control(id).visible) << Model().Control(id).name;
  }
  EXPECT_FALSE(Model().Control(kSaveButton1).enabled);
  EXPECT_FALSE(d.LabelVisible(kUnitLbl));
  EXPECT_FALSE(d.LabelVisible(kFilStringLbl));
  // Before a parameter is chosen the operator list offers the full master list of 13 items; a
  // parameter then cuts it down to its group.
  EXPECT_EQ(d.Items(kParameterList1).size(), 21u);
  EXPECT_EQ(d.Items(kOperatorList1).size(), 13u);
  EXPECT_EQ(d.Items(kLogicList1), (std::vector<std::string>{"AND", "OR", "NOT (&)", ""}));
  // Places are set for hidden rows as well, so row 2 can be measured before it is shown.
  EXPECT_EQ(d.Place(kValueMEdit2).left, 303);
  EXPECT_EQ(d.Place(kValueMEdit2).top, 68);
  EXPECT_EQ(d.Place(kGenerateButton1).top, 80);
  EXPECT_EQ(d.Place(kRemoveCheckBox).top, 100);
  EXPECT_EQ(d.Place(kLogicList1).left, 489);
  EXPECT_EQ(d.LabelPlace(kLogicLbl).left, 499);
}

TEST_F(FilterDialogTest, AParameterSetsItsOperatorsAndMaskAndEmptiesTheRow) {
  Open(SmallBatch());
  struct Case {
    const char* parameter;
    std::vector<int> operators;
    const char* mask;
  };
  // The operators are given as indices into the master list kOperatorItems, in the order the list
  // must show them. The cases cover number, date, time, code and free-text masks.
  const Case cases[] = {
      {"Age", {0, 1, 2, 3, 4, 5}, "999;0; "},
      {"Certificate #", {0, 1, 2, 3, 4, 5}, "999999;0; "},
      {"Date of Surgery", {0, 1, 2, 3, 4, 5}, "00/00/0000;1; "},
      {"Injury Time (Military)", {0, 1, 2, 3, 4, 5}, "00:00;1; "},
      {"Duration (*Any)", {2, 3, 4, 5, 6, 7, 9, 10, 11, 12}, ""},
      {"Pregnancy", {0, 1}, "c;0; "},
      {"Certifier", {0, 1, 6, 7}, ""},
      {"Cause of Death", {6, 7, 9, 10, 11, 12}, ""},
  };
  for (const Case& c : cases) {
    // Each round starts from a filled row, otherwise an operator and value that were merely never
    // set would pass for emptied ones.
    FillRow(0, "Sex", "=    (equal to)", "M");
    Dialog().ChooseText(kParameterList1, c.parameter);
    std::vector<std::string> expected;
    for (int i : c.operators) expected.emplace_back(kOperatorItems[static_cast<size_t>(i)]);
    EXPECT_EQ(Dialog().Items(kOperatorList1), expected) << c.parameter;
    EXPECT_EQ(Dialog().ItemIndex(kOperatorList1), -1) << c.parameter;
    EXPECT_EQ(Dialog().Text(kOperatorList1), "") << c.parameter;
    EXPECT_EQ(Model().Control(kValueMEdit1).engine.EditMask(), c.mask) << c.parameter;
    // An emptied value is not always an empty string: masks with 1 in their second part keep their
    // separators, so a blank date reads "  /  /    " and a blank time "  :  ". The others read "".
    EXPECT_EQ(Value(0), std::string(c.mask).find('/') != std::string::npos ? "  /  /    "
                        : std::string(c.mask).find(':') != std::string::npos ? "  :  " : "")
        << c.parameter;
  }
}

TEST_F(FilterDialogTest, TheUnitColumnComesAndGoesWithAge) {
  Open(SmallBatch());
  TFilterDialogRules& d = Dialog();
  FillRow(0, "Sex", "=    (equal to)", "M");
  d.ChooseText(kLogicList1, "AND");
  // Age in row 2 while row 1 has no unit: the column shows, both logic lists move.
  d.ChooseText(kParameterList2, "Age");
  EXPECT_TRUE(Model().Control(kUnitList2).visible);
  EXPECT_EQ(d.Text(kUnitList2), "Years");
  EXPECT_TRUE(d.LabelVisible(kUnitLbl));
  // Making room for the units moves the logic column right by 84, from 489 to 573. Its label moves
  // by the same amount and stays 10 further right, from 499 to 583.
  EXPECT_EQ(d.Place(kLogicList1).left, 573);
  EXPECT_EQ(d.Place(kLogicList2).left, 573);
  EXPECT_EQ(d.LabelPlace(kLogicLbl).left, 583);
  // Row 1 on Age too; row 2 leaves Age: the column stays for row 1.
  d.ChooseText(kParameterList1, "Age");
  d.ChooseText(kParameterList2, "Sex");
  EXPECT_FALSE(Model().Control(kUnitList2).visible);
  EXPECT_TRUE(d.LabelVisible(kUnitLbl));
  // The column belongs to all rows together: row 2 has lost its own unit list, but its logic list
  // stays at 573 as long as row 1 is on Age.
  EXPECT_EQ(d.Place(kLogicList2).left, 573);
  d.ChooseText(kParameterList1, "Certifier");
  EXPECT_FALSE(d.LabelVisible(kUnitLbl));
  EXPECT_EQ(d.Place(kLogicList1).left, 489);
  EXPECT_EQ(d.LabelPlace(kLogicLbl).left, 499);
}

TEST_F(FilterDialogTest, LogicWordsShowAndHideTheRowsBelow) {
  Open(SmallBatch());
  TFilterDialogRules& d = Dialog();
  struct Step {
    int list;
    const char* word;
    bool row2, row3;
    int top;
  };
  // The steps build on each other. The buttons stand at 80 with one row and go down 28 for each
  // further row, giving 108 and 136. Changing the first word from AND to NOT (&) keeps row 3,
  // blanking the second word hides only row 3, and blanking the first hides both rows.
  const Step steps[] = {
      {kLogicList1, "AND", true, false, 108}, {kLogicList2, "OR", true, true, 136},
      {kLogicList1, "NOT (&)", true, true, 136}, {kLogicList2, "", true, false, 108},
      {kLogicList2, "AND", true, true, 136}, {kLogicList1, "", false, false, 80},
  };
  for (const Step& s : steps) {
    // True only in the fifth step. Row 3 is still hidden then, so its list and value are set while
    // out of sight; Age in row 2 also brings in the unit column, whose disappearance is checked at
    // the end.
    if (s.list == kLogicList2 && std::string(s.word) == "AND") {
      // Fill rows 2 and 3 before the first logic word is blanked.
      d.ChooseText(kParameterList2, "Age");
      d.ChooseText(kParameterList3, "Sex");
      Model().Control(kValueMEdit3).engine.SetText("F");
    }
    d.ChooseText(s.list, s.word);
    EXPECT_EQ(Model().Control(kParameterList2).visible, s.row2) << s.word;
    EXPECT_EQ(Model().Control(kValueMEdit2).visible, s.row2) << s.word;
    EXPECT_EQ(Model().Control(kLogicList2).visible, s.row2) << s.word;
    EXPECT_EQ(Model().Control(kParameterList3).visible, s.row3) << s.word;
    EXPECT_EQ(d.Place(kGenerateButton1).top, s.top) << s.word;
    EXPECT_EQ(d.Place(kBothCheckBox).top, s.top) << s.word;
    EXPECT_EQ(d.Place(kCancelButton1).top, s.top) << s.word;
    EXPECT_EQ(d.Place(kRemoveCheckBox).top, s.top + 20) << s.word;
  }
  // Blanking the first word emptied rows 2 and 3 although they were filled.
  for (int id = kParameterList2; id <= kUnitList3; ++id) {
    EXPECT_EQ(d.Text(id), "") << Model().Control(id).name;
    EXPECT_FALSE(Model().Control(id).visible) << Model().Control(id).name;
  }
  // The emptied logic list stands on its blank item, index 3, and not on no choice (-1). Its text
  // is "" in both cases, so the loop above could not tell them apart.
  EXPECT_EQ(d.ItemIndex(kLogicList2), 3);
  EXPECT_FALSE(d.LabelVisible(kUnitLbl));
}

// One value typed into row 1 and left with Tab: the message expected, if there is one, and the
// text that remains.
struct ExitCase {
  const char* parameter;
  const char* op;
  const char* typed;
  const char* message;  // empty: none
  const char* after;    // the value afterwards
};

TEST_F(FilterDialogTest, LeavingAValueChecksIt) {
  Open(SmallBatch());
  const char* eq = "=    (equal to)";
  // A refused value is cleared, except a date or time filled only in part, which stays for
  // completion ("01/01/    "). Text is trimmed and put in capitals, and Whole word then adds one
  // blank on each side: " home" ends as " HOME ", while Contains turns " fell " into "FELL". The
  // time cases sit just past the limits: 2400 has too high an hour, 1060 too high a minute, and
  // 2359 passes.
  const ExitCase cases[] = {
      {"Certificate #", eq, "", "Certificate number requires a value", ""},
      {"Certificate #", eq, "42", "", "42"},
      {"Sex", eq, "", "Sex field requires a value", ""},
      {"Sex", eq, "x", "Sex must be M, F, or U", ""},
      {"Sex", eq, "u", "", "U"},
      {"Age", eq, "", "Age field requires a value", ""},
      {"Age", eq, "0", "Invalid Age", ""},
      {"Age", eq, "120", "", "120"},
      {"Date of Death", eq, "", "", "  /  /    "},
      {"Date of Death", eq, "13012009", "13/01/2009 is not a valid date.", "  /  /    "},
      {"Date of Death", eq, "02292009", "02/29/2009 is not a valid date.", "  /  /    "},
      {"Date of Injury", eq, "01012011", "Date cannot be after today.", "  /  /    "},
      {"Date of Surgery", eq, "02292008", "", "02/29/2008"},
      {"Date of Death", eq, "0101", "Invalid input value.", "01/01/    "},
      {"Injury Time (Military)", eq, "2400", "Time of Injury is invalid.", "  :  "},
      {"Injury Time (Military)", eq, "1060", "Time of Injury is invalid.", "  :  "},
      {"Injury Time (Military)", eq, "2359", "", "23:59"},
      {"Injury Time (Military)", eq, "", "", "  :  "},
      {"Injury Time (Military)", eq, "1", "Invalid input value.", "1 :  "},
      {"Manner of Death", eq, "q", "Invalid Manner of Death (must be N, A, S, H, P, C or blank)", ""},
      {"Manner of Death", eq, "", "", ""},
      {"Activity Code", eq, "5", "Invalid Activity Code (must be 0-4, 8, 9 or blank)", ""},
      {"Activity Code", eq, "8", "", "8"},
      {"Tobacco Use", eq, "x", "Invalid Tobacco Use Code (must be N, Y, P, U, C or blank)", ""},
      {"Autopsy Performed", eq, "p", "Invalid 'Autopsy Performed' Code (must be N, Y, U, or blank)", ""},
      {"Autopsy Findings", eq, "c", "Invalid 'Autopsy Findings' Code (must be N, Y, U, or blank)", ""},
      {"Pregnancy", eq, "5", "Invalid Pregnancy Code (must be 1-4, 7-9, or blank)", ""},
      {"Pregnancy", eq, "7", "", "7"},
      {"Injury at Work", eq, "z", "Injury at Work must be Y, N, U or blank", ""},
      {"Certifier", eq, "  dr jones  ", "", "DR JONES"},
      {"Place of Injury", "Whole word", " home", "", " HOME "},
      {"Injury Description", "Contains", " fell ", "", "FELL"},
      {"Cause of Death", "Contains", "x' .OR. 'A' $ 'A", kApostropheMessage, ""},
      {"Tobacco Use", eq, "'", kApostropheMessage, ""},
  };
  for (const ExitCase& c : cases) {
    FillRow(0, c.parameter, c.op, c.typed);
    // Cleared after the row is filled, so that only messages caused by leaving the value are
    // compared.
    dialogs.texts.clear();
    Tab();
    const bool refused = c.message[0] != '\0';
    // Compares the whole list, so a second message for the same value fails as well as a missing
    // one.
    EXPECT_EQ(dialogs.texts, refused ? std::vector<std::string>{c.message} : std::vector<std::string>{})
        << c.parameter << " [" << c.typed << "]";
    EXPECT_EQ(Value(0), c.after) << c.parameter << " [" << c.typed << "]";
    if (refused) {
      EXPECT_EQ(Active(), kValueMEdit1) << c.parameter << " [" << c.typed << "]";
    } else {
      EXPECT_NE(Active(), kValueMEdit1) << c.parameter << " [" << c.typed << "]";
    }
  }
  // "Invalid Age" is a plain box; the other checks are information boxes.
  EXPECT_EQ(dialogs.TypesOf("Invalid Age"), std::vector<DlgType>{DlgType::Custom});
  // The types must still be known here although the texts were cleared in every round. Each of
  // these two messages comes from a single case in the table, hence a single type.
  EXPECT_EQ(dialogs.TypesOf("Sex must be M, F, or U"), std::vector<DlgType>{DlgType::Information});
}

TEST_F(FilterDialogTest, ShiftTabLeavesEmptyValuesBackwardsWithoutAMessage) {
  Open(SmallBatch());
  // Sex and Certificate # refuse an empty value on a forward Tab, so the silence here comes from
  // Shift and not from the parameter. The blank date and time show that separators alone count as
  // empty.
  for (const char* parameter : {"Sex", "Date of Death", "Injury Time (Military)", "Certificate #"}) {
    FillRow(0, parameter, "=    (equal to)", "");
    dialogs.texts.clear();
    // Shift arrives as a key of its own before Shift+Tab, as on a real keyboard.
    Key(vk::Shift, ShiftState{true, false, false});
    Tab(true);
    EXPECT_TRUE(dialogs.texts.empty()) << parameter;
    EXPECT_EQ(Active(), kOperatorList1) << parameter;
  }
  // Shift+Tab out of a logic list does not send the focus on to the next row.
  FillRow(0, "Sex", "=    (equal to)", "M");
  Tab();
  ASSERT_EQ(Active(), kLogicList1);
  Dialog().ChooseText(kLogicList1, "AND");
  Tab(true);
  EXPECT_EQ(Active(), kValueMEdit1);
  // Without Shift the logic word sends the focus to the next row's parameter list.
  Model().SetFocus(kLogicList1);
  // The last key was Shift+Tab and no other key follows, so the flag is cleared by hand.
  Dialog().ShiftHeld = 0;
  // The move is aimed at Cancel, but the logic list's exit rule redirects it while it is under
  // way.
  Model().SetFocus(kCancelButton1);
  EXPECT_EQ(Active(), kParameterList2);
}

TEST_F(FilterDialogTest, EnteringAControlSendsTheFocusBackUntilTheRowIsFilledUpToIt) {
  Open(SmallBatch());
  TFilterDialogRules& d = Dialog();
  // An operator without a parameter, a value without an operator.
  Model().SetFocus(kOperatorList1);
  EXPECT_EQ(Active(), kParameterList1);
  d.ChooseText(kParameterList1, "Sex");
  Model().SetFocus(kValueMEdit1);
  EXPECT_EQ(Active(), kOperatorList1);
  // Turning back from the value passes through its exit as well. SkipCheck is raised for that
  // bounce, so that a value the operator never got to fill is not complained about; a proper entry
  // lowers it again, as checked below.
  EXPECT_EQ(d.SkipCheck, 1);
  d.ChooseText(kOperatorList1, "=    (equal to)");
  Model().SetFocus(kValueMEdit1);
  EXPECT_EQ(Active(), kValueMEdit1);
  EXPECT_EQ(d.SkipCheck, 0);
  // A logic list while "Sex" has no value.
  Model().SetFocus(kLogicList1);
  EXPECT_EQ(Active(), kValueMEdit1);
  // A parameter that may be left blank lets the focus through.
  d.ChooseText(kParameterList1, "Certifier");
  // Choosing the parameter emptied the row, operator included, so the operator has to be chosen
  // again before the focus can move past it.
  d.ChooseText(kOperatorList1, "Contains");
  Model().SetFocus(kLogicList1);
  EXPECT_EQ(Active(), kLogicList1);
  // Age: the unit list wants a value; the logic list passes once a unit is shown. (Shift was
  // pressed last, so that leaving the blank logic list sends the focus nowhere else.)
  d.ShiftHeld = 1;
  d.ChooseText(kParameterList1, "Age");
  d.ChooseText(kOperatorList1, ">    (greater than)");
  // The unit list and the logic list differ on a blank Age: the first sends the focus back to the
  // value, the second lets it in because a unit is shown.
  Model().SetFocus(kUnitList1);
  EXPECT_EQ(Active(), kValueMEdit1);
  Model().SetFocus(kLogicList1);
  EXPECT_EQ(Active(), kLogicList1);
  // Enter moves on as Tab does.
  Model().SetFocus(kParameterList1);
  Key(vk::Return, {}, '\r');
  EXPECT_EQ(Active(), kOperatorList1);
  EXPECT_EQ(d.ShiftHeld, 0);
  // The Enter that moved the focus must not act on the list it arrives at, so the operator chosen
  // earlier is unchanged.
  EXPECT_EQ(d.Text(kOperatorList1), ">    (greater than)");
}

TEST_F(FilterDialogTest, WholeWordPadsOnlyAValueLeftAfterIt) {
  Open(SmallBatch());
  FillRow(0, "Place of Injury", "Whole word", "home");
  Tab();
  EXPECT_EQ(Value(0), " HOME ");
  FillRow(0, "Place of Injury", "Contains", "home");
  Tab();
  // Padding happens when a value is left, not when the operator changes, so the "HOME" already
  // checked under Contains keeps no blanks.
  Dialog().ChooseText(kOperatorList1, "Whole word");
  EXPECT_EQ(Value(0), "HOME");
}

TEST_F(FilterDialogTest, TheUnitListGuardsYearsWithoutAnAge) {
  Open(SmallBatch());
  TFilterDialogRules& d = Dialog();
  FillRow(0, "Age", "=    (equal to)", "");
  // A value set past the checks reads as 0 when the unit list is left with Years.
  Model().Control(kValueMEdit1).engine.SetText("0");
  // Leaving the value with 0 would be refused as an invalid age; the flag lets the focus reach the
  // unit list, whose own exit rule is the one under test.
  d.SkipCheck = 1;
  Model().SetFocus(kUnitList1);
  ASSERT_EQ(Active(), kUnitList1);
  dialogs.texts.clear();
  // Aimed at the logic list, but the unit list's exit refuses Years with an age of 0 and sends the
  // focus to the value.
  Model().SetFocus(kLogicList1);
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kAgeUnitMessage});
  EXPECT_EQ(Active(), kValueMEdit1);
}

TEST_F(FilterDialogTest, KeysOfTheForm) {
  Open(SmallBatch());
  TFilterDialogRules& d = Dialog();
  // The same keys switch the label on and off, which is why the chord is sent twice.
  Key('F', ShiftState{false, true, true});
  EXPECT_TRUE(d.LabelVisible(kFilStringLbl));
  Key('F', ShiftState{false, true, true});
  EXPECT_FALSE(d.LabelVisible(kFilStringLbl));
  // A list takes Down and a letter; nothing is typed into it.
  Key(vk::Down);
  EXPECT_EQ(d.Text(kParameterList1), "Activity Code");
  Key('S', {}, 's');
  EXPECT_EQ(d.Text(kParameterList1), "Sex");
  // A repeated letter searches on from the present choice: the first s finds Sex, the second the
  // next item with that letter.
  Key('S', {}, 's');
  EXPECT_EQ(d.Text(kParameterList1), "State-Specific Data");
  EXPECT_FALSE(d.CloseRequested());
  Key(vk::Escape, {}, 0x1B);
  EXPECT_TRUE(d.CloseRequested());
  EXPECT_FALSE(d.Accepted());
  // No runner is installed in these tests, so the call reports false and shows nothing.
  EXPECT_FALSE(RunFilterDialog(d));
}

TEST_F(FilterDialogTest, EnteringGenerateWithoutTheLastRowsValueGoesBackToIt) {
  Open(SmallBatch());
  TFilterDialogRules& d = Dialog();
  FillRow(0, "Certifier", "Contains", "X");
  Tab();
  // The word is blank no longer, so row 2 is shown and becomes the last row, the one Generate
  // looks at when entered.
  d.ChooseText(kLogicList1, "OR");
  d.ChooseText(kParameterList2, "Sex");
  d.ChooseText(kOperatorList2, "=    (equal to)");
  // The logic word sends the focus on to row 2; from its operator to Generate.
  Model().SetFocus(kOperatorList2);
  ASSERT_EQ(Active(), kParameterList2);
  // The first move was spent on the logic list's redirect to row 2. From the parameter list the
  // same move now goes through.
  Model().SetFocus(kOperatorList2);
  ASSERT_EQ(Active(), kOperatorList2);
  // Sex may not be blank, so entering Generate turns back to row 2. Row 1 is complete and plays no
  // part.
  Model().SetFocus(kGenerateButton1);
  EXPECT_EQ(Active(), kValueMEdit2);
  Model().Control(kValueMEdit2).engine.SetText("F");
  Model().SetFocus(kGenerateButton1);
  EXPECT_EQ(Active(), kGenerateButton1);
}

// ---- Generate -----------------------------------------------------------------------------------

std::vector<Cert> RemovalMain() {
  // 000008 matches Sex = M but is marked deleted, so it must not appear in any result.
  return {C("000001", {{"SEX", "M"}}), C("000002", {{"SEX", "F"}}), C("000004", {{"SEX", "F"}}),
          C("000008", {{"SEX", "M"}}, true)};
}
// Two additional rows of certificates without a certificate row, so that the filtered batch has
// more additional-information rows than certificate rows.
std::vector<Cert> RemovalAI() {
  // 000004 is F in its certificate row and M here, so it matches only through this table. 000003,
  // 000005 and 000006 have no certificate row, and 000002 is F in both tables, which makes it the
  // one certificate the removal must leave.
  return {C("000002", {{"SEX", "F"}}), C("000003", {{"SEX", "M"}}), C("000005", {{"SEX", "M"}}),
          C("000006", {{"SEX", "M"}}), C("000004", {{"SEX", "M"}})};
}

class GenerateTest : public FilterDialogTest {
 protected:
  // Row 1 on Sex = M, left through its blank logic word to the check box.
  void SexIsM() {
    FillRow(0, "Sex", "=    (equal to)", "M");
    // The first Tab goes from the value to the logic list. The second leaves that list blank, so
    // the focus skips the hidden rows and lands on the first check box, from where Generate can be
    // clicked without a redirect.
    Tab();
    Tab();
    ASSERT_EQ(Active(), kBothCheckBox);
  }
};

TEST_F(GenerateTest, RemovalTakesTheFilteredCertificatesFromBothSourceTables) {
  Open(RemovalMain(), RemovalAI());
  SexIsM();
  Dialog().SetChecked(kRemoveCheckBox, true);
  Names({"MALES01"});
  // Only the question about opening the new batch is answered No here; the removal question has no
  // scripted answer, and the removal is expected to go ahead.
  AnswerNo(kOpenFilteredQuestion);
  Dialog().ClickControl(kGenerateButton1);

  // 000004 comes in through its additional row and brings its certificate row along, though that
  // says F. 000001 comes in through its certificate row and has no additional one.
  EXPECT_EQ(Numbers(ReadTable(data() / "MALES01")), (std::vector<std::string>{"000001", "000004"}));
  EXPECT_EQ(Numbers(ReadTable(data() / "MALES01A")), (std::vector<std::string>{"000003", "000004", "000005", "000006"}));
  EXPECT_TRUE(dialogs.Saw(kRemoveQuestion));
  // The source is open again; the dialog stays.
  EXPECT_EQ(host.CurrentFileName(), Path("SRC0001.DBF"));
  EXPECT_TRUE(host.FileIsOpen());
  EXPECT_FALSE(Dialog().CloseRequested());
  // The order matters: each batch is closed before the next is opened, so the source and the new
  // batch are never open together. The last opening gives the operator the source back.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"close", "open MALES01.dbf", "header", "close", "open MALES01.dbf",
                                                  "close", "open SRC0001.DBF", "close", "open SRC0001.DBF"}));
  // The host lets go of the source before its tables are read from disk.
  host.FileClose();
  // Every row of the new batch left the source, the orphans included; both tables packed.
  const std::vector<Cert> main = ReadTable(data() / "SRC0001", true);
  const std::vector<Cert> ai = ReadTable(data() / "SRC0001A", true);
  EXPECT_EQ(Numbers(main), (std::vector<std::string>{"000002"}));
  EXPECT_EQ(Numbers(ai), (std::vector<std::string>{"000002"}));
}

TEST_F(GenerateTest, NoToTheRemovalAndYesToTheNewBatch) {
  Open(RemovalMain(), RemovalAI());
  SexIsM();
  Dialog().SetChecked(kRemoveCheckBox, true);
  Dialog().SetChecked(kBothCheckBox, true);
  Names({"MALES02"});
  // A No to the removal does not end the run: the message follows, and the new batch is still
  // offered and opened.
  AnswerNo(kRemoveQuestion);
  Dialog().ClickControl(kGenerateButton1);
  EXPECT_TRUE(dialogs.Saw(kNotRemovedMessage));
  // Nothing left the source (but its deleted row, packed before the run).
  EXPECT_EQ(Numbers(ReadTable(data() / "SRC0001", true)), (std::vector<std::string>{"000001", "000002", "000004"}));
  EXPECT_EQ(ReadTable(data() / "SRC0001A", true).size(), 5u);
  // The new batch is open, Generate VOREL200 File is off, the dialog closes.
  EXPECT_EQ(host.CurrentFileName(), Path("MALES02") + ".dbf");
  EXPECT_EQ(host.menuStates, std::vector<int>{4});
  // The caption is emptied before it takes the new batch's name, so the source's name does not
  // stand there in between.
  EXPECT_EQ(host.captions[host.captions.size() - 2], "");
  EXPECT_EQ(host.captions.back(), Path("MALES02") + ".dbf");
  EXPECT_TRUE(Dialog().CloseRequested());
  EXPECT_TRUE(Dialog().Accepted());
}

TEST_F(GenerateTest, ARunCancelledAtTheNameStillPacksAndReopensTheSource) {
  Open(RemovalMain());
  SexIsM();
  Dialog().ClickControl(kGenerateButton1);  // the name dialog answers Cancel
  EXPECT_TRUE(dialogs.Saw(kNoFilterNameMessage));
  EXPECT_EQ(host.CurrentFileName(), Path("SRC0001.DBF"));
  EXPECT_EQ(host.captions.front(), Path("SRC0001.DBF"));
  host.FileClose();
  // 000008 is gone even though no filter ran: packing comes before the name is asked for, so a
  // cancelled run still changes the source file.
  EXPECT_EQ(Numbers(ReadTable(data() / "SRC0001", true)), (std::vector<std::string>{"000001", "000002", "000004"}));
  ASSERT_TRUE(host.FileOpen(Path("SRC0001.DBF"), true));
  // The same rows run again.
  Names({"AGAIN01"});
  AnswerNo(kOpenFilteredQuestion);
  Dialog().ClickControl(kGenerateButton1);
  // The rows outlive the cancelled run, so the same condition applies without being entered again.
  // 000004 is missing here because this batch has no additional table to match through.
  EXPECT_EQ(Numbers(ReadTable(data() / "AGAIN01")), (std::vector<std::string>{"000001"}));
}

TEST_F(GenerateTest, ARowWithoutAnOperatorIsNoFilter) {
  Open(SmallBatch());
  Dialog().ChooseText(kParameterList1, "Sex");
  // Calls the handler directly, past the enter rules of the button, so that Generate's own check
  // of the rows has to catch the gap.
  Dialog().GenerateButton1Click();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNotValidFilterMessage});
  EXPECT_EQ(Active(), kParameterList1);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(GenerateTest, TheDebugLabelShowsTheExpressionBeforeTheBatchCloses) {
  Open(SmallBatch());
  SexIsM();
  Key('f', ShiftState{false, true, true});
  // No name is queued, so the run ends at the name dialog; the expression has been shown by then
  // and is the first text recorded.
  Dialog().GenerateButton1Click();
  ASSERT_FALSE(dialogs.texts.empty());
  EXPECT_EQ(dialogs.texts[0], "FilterString: SEX = 'M' ");
  EXPECT_EQ(Dialog().Expression().row1, "SEX = 'M' ");
  Key('f', ShiftState{false, true, true});
  dialogs.texts.clear();
  // Possible on the same dialog because the cancelled run before it opened the source again.
  Dialog().GenerateButton1Click();
  EXPECT_FALSE(dialogs.Saw("FilterString: SEX = 'M' "));
}

TEST_F(GenerateTest, ValuesAreCheckedAgainBeforeAnythingIsPackedOrClosed) {
  Open(SmallBatch());
  // Kept for a comparison byte by byte at the end: the batch holds a deleted row, so even a pack
  // without any filtering would show.
  const std::string before = FileBytes(data() / "SRC0001.DBF");
  struct Case {
    const char* parameter;
    const char* op;
    const char* value;
    const char* message;
  };
  // Each value is set straight into the engine and so reaches Generate in a form typing or leaving
  // might have stopped. The date "12/3" is incomplete and must be reported as such, not as an
  // invalid date.
  const Case cases[] = {
      // An age with its unit shown but no value reaches Generate through the logic list.
      {"Age", ">    (greater than)", "", "Age field requires a value"},
      {"Injury Description", "Contains", "FALL' .OR. 'A' $ 'A", kApostropheMessage},
      {"Certifier", "=    (equal to)", "'", kApostropheMessage},
      {"Place of Injury", "Whole word", " X' $ 'X ", kApostropheMessage},
      {"Sex", "=    (equal to)", "'", kApostropheMessage},
      {"Sex", "=    (equal to)", "Q", "Sex must be M, F, or U"},
      {"Date of Death", "=    (equal to)", "12/3", "Invalid input value."},
  };
  for (const Case& c : cases) {
    Dialog().ChooseText(kParameterList1, c.parameter);
    Dialog().ChooseText(kOperatorList1, c.op);
    // Set past the exit checks, as a value that was never left.
    Model().Control(kValueMEdit1).engine.SetText(c.value);
    dialogs.texts.clear();
    Dialog().ClickControl(kGenerateButton1);
    // Leaving a value and pressing Generate both check it, yet the operator must see one message,
    // not two.
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{c.message}) << c.parameter;
    EXPECT_EQ(Active(), kValueMEdit1) << c.parameter;
    EXPECT_TRUE(host.calls.empty()) << c.parameter;
  }
  EXPECT_TRUE(dialogs.busy.empty());
  EXPECT_EQ(FileBytes(data() / "SRC0001.DBF"), before);
}

TEST_F(GenerateTest, HostileValuesAreRefusedWhenLeftForEveryParameter) {
  Open(SmallBatch());
  // Runs over the whole parameter list, so a parameter added later is covered without a change
  // here.
  for (const char* parameter : kParameterItems) {
    // The first operator of the parameter's own group is used, since one item need not exist for
    // all parameters: Cause of Death, for example, has no "equal to".
    const std::vector<int> group = OperatorGroup(parameter);
    // A code takes one character.
    const bool code = ValueMask(parameter) == "c;0; ";
    FillRow(0, parameter, kOperatorItems[static_cast<size_t>(group.front())], code ? "'" : "X' .OR. 'A' $ 'A");
    dialogs.texts.clear();
    Tab();
    // The masks of numbers, dates and times take no apostrophe at all.
    EXPECT_EQ(Value(0).find('\''), std::string::npos) << parameter;
    // Only free text and one-character codes can hold an apostrophe and must report it. For the
    // other masks the character never gets in, so what is left may pass or fail for other reasons.
    if (ValueMask(parameter).empty() || code) {
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{kApostropheMessage}) << parameter;
      EXPECT_EQ(Active(), kValueMEdit1) << parameter;
    }
  }
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace plox
