/*
 * Runs a form of three filter rows (parameter, operator, value, unit, and a logic word that opens
 * the next row) over a control model, then applies the filter to the open certificate file.
 * Choosing a parameter or logic word resets what depends on it; moving the focus runs enter and
 * exit handlers that can send it back. ShiftHeld and SkipCheck tell the exit handlers when to let
 * a move pass. Generate checks the rows, builds the expression, closes the file, filters it by
 * name, and may delete the filtered records from the source before a file is opened again.
 */
#include "entry/tools/clsFilterDialog.h"

#include <algorithm>

#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"
#include "common/platform/paths.h"
#include "common/tables/clsVorelFile.h"
#include "entry/certificate/DateChecks.h"
#include "entry/tools/clsUtilsVorel.h"

namespace plox {

namespace {

// The index is the control id: the constructor adds the controls in this order and addresses them
// by number at once. Rows take five places each, except the third, which has no logic list, so
// BothCheckBox stands where a fifteenth position would be.
constexpr const char* kControlNames[kFilterControlCount] = {
    "ParameterList1", "OperatorList1", "ValueMEdit1", "UnitList1",     "LogicList1",
    "ParameterList2", "OperatorList2", "ValueMEdit2", "UnitList2",     "LogicList2",
    "ParameterList3", "OperatorList3", "ValueMEdit3", "UnitList3",     "BothCheckBox",
    "RemoveCheckBox", "GenerateButton1", "CancelButton1", "SaveButton1"};

constexpr int kListHeight = 21;
constexpr int kCheckBoxHeight = 17;
constexpr int kButtonHeight = 25;
constexpr int kLabelHeight = 13;
constexpr int kRowTops[kFilterRows] = {40, 68, 96};
// Without a unit column the logic list takes the unit list's own place at 489. With one it moves
// to 573, clear of the unit list's right edge at 489 + 77 = 566; its label moves by the same 84.
constexpr int kLogicLeftNarrow = 489;
constexpr int kLogicLeftWide = 573;
constexpr int kLogicLabelNarrow = 499;
constexpr int kLogicLabelWide = 583;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool Blank(std::string_view s) { return TrimBlanks(s).empty(); }

bool OneOf(std::string_view text, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), text) != set.end();
}

// What an untouched date mask reads as: the slashes are part of the text, so Blank alone would
// call it filled.
constexpr const char* kEmptyDate = "  /  /    ";

// Positions within a row, used as control ids. LogicOf(2) would land on BothCheckBox, so code that
// handles all rows tests row < 2 before it asks for a logic list.
int Parameter(int row) { return RowStart(row); }
int OperatorOf(int row) { return RowStart(row) + 1; }
int ValueOf(int row) { return RowStart(row) + 2; }
int UnitOf(int row) { return RowStart(row) + 3; }
int LogicOf(int row) { return RowStart(row) + 4; }

// The text read as a whole number, 0 when it is not one.
int IntegerOrZero(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  // Nine digits fit an int, 999999999 at most; a tenth could overflow n, so longer text counts as
  // no number.
  if (t.empty() || t.size() > 9) return 0;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

FilterDialogRunner& Runner() {
  static FilterDialogRunner runner;
  return runner;
}

}  // namespace

FilterControlKind KindOfControl(int control) {
  if (control < kConditionPositions) {
    return KindOfPosition(control) == ConditionKind::Value ? FilterControlKind::Value : FilterControlKind::List;
  }
  if (control == kBothCheckBox || control == kRemoveCheckBox) return FilterControlKind::CheckBox;
  return FilterControlKind::Button;
}

int RowOfControl(int control) { return control >= 0 && control < kConditionPositions ? control / 5 : -1; }

// Indexes into kOperatorItems, in the order the operator list shows them. A parameter outside the
// groups, the empty one included, gets an empty list, so no operator can be chosen for it.
std::vector<int> OperatorGroup(std::string_view p) {
  if (OneOf(p, {"Age", "Date of Death", "Certificate #", "Date of Injury", "Date of Surgery", "Injury Time (Military)"})) {
    return {0, 1, 2, 3, 4, 5};
  }
  if (p == "Duration (*Any)") return {2, 3, 4, 5, 6, 7, 9, 10, 11, 12};
  if (OneOf(p, {"Sex", "Manner of Death", "Injury at Work", "Tobacco Use", "Autopsy Performed", "Autopsy Findings",
                "Pregnancy", "Activity Code"})) {
    return {0, 1};
  }
  if (OneOf(p, {"Injury Description", "Place of Injury", "Transportation Injury", "Certifier", "State-Specific Data"})) {
    return {0, 1, 6, 7};
  }
  if (p == "Cause of Death") return {6, 7, 9, 10, 11, 12};
  return {};
}

// The middle field tells whether the mask's literals stay in the text. Dates and times use 1, so
// untouched they read as slashes or a colon, which the value checks compare with; with 0 an empty
// field reads as blank. Unlisted parameters have no mask and take free text.
std::string ValueMask(std::string_view p) {
  if (p == "Age") return "999;0; ";
  if (p == "Certificate #") return "999999;0; ";
  if (OneOf(p, {"Sex", "Manner of Death", "Injury at Work", "Tobacco Use", "Autopsy Performed", "Autopsy Findings",
                "Pregnancy", "Activity Code"})) {
    return "c;0; ";
  }
  if (OneOf(p, {"Date of Death", "Date of Injury", "Date of Surgery"})) return "00/00/0000;1; ";
  if (p == "Injury Time (Military)") return "00:00;1; ";
  return {};
}

bool MayBeBlank(std::string_view p) {
  return OneOf(p, {"Cause of Death", "Injury Description", "Place of Injury", "Injury at Work", "Manner of Death",
                   "Tobacco Use", "Autopsy Performed", "Autopsy Findings", "Pregnancy", "Transportation Injury",
                   "Certifier", "Duration (*Any)", "Activity Code", "Date of Death", "Date of Injury",
                   "Date of Surgery", "Injury Time (Military)", "State-Specific Data"});
}

void SetFilterDialogRunner(FilterDialogRunner runner) { Runner() = std::move(runner); }

// True tells that a runner was called, not that a filter was made or accepted; without a runner
// the rules are not touched.
bool RunFilterDialog(TFilterDialogRules& rules) {
  if (!Runner()) return false;
  Runner()(rules);
  return true;
}

// ---- construction -----------------------------------------------------------------------------

TFilterDialogRules::TFilterDialogRules(IToolHost& host, LocalClock clock) : host_(host), clock_(std::move(clock)) {
  index_.fill(-1);
  for (int id = 0; id < kFilterControlCount; ++id) {
    model_.AddControl(kControlNames[id], {}, 0);
    FormControl& c = model_.Control(id);
    const FilterControlKind kind = KindOfControl(id);
    // A list shows its chosen item; nothing is typed into it.
    if (kind != FilterControlKind::Value) c.readOnly = true;
    if (kind == FilterControlKind::Value) c.engine.SetUpperCase(true);
    c.helpContext = kFilterHelpContext;
  }
  for (const char* label : {"ParameterLbl", "OperatorLbl", "ValueLbl", "UnitLbl", "LogicLbl", "FilStringLbl"}) {
    model_.AddLabel(label, "");
  }
  model_.Label(kParameterLbl).caption = "Parameter";
  model_.Label(kOperatorLbl).caption = "Operator";
  model_.Label(kValueLbl).caption = "Value";
  model_.Label(kUnitLbl).caption = "Units";
  model_.Label(kLogicLbl).caption = "Logic*";
  model_.Label(kFilStringLbl).caption = "DEBUG MODE!";
  model_.Label(kFilStringLbl).color = 0x008000;  // green
  model_.Label(kUnitLbl).visible = false;
  model_.Label(kFilStringLbl).visible = false;
  labelPlaces_[kParameterLbl] = {32, 16, 0, kLabelHeight};
  labelPlaces_[kOperatorLbl] = {160, 16, 0, kLabelHeight};
  labelPlaces_[kValueLbl] = {328, 16, 0, kLabelHeight};
  labelPlaces_[kUnitLbl] = {507, 16, 0, kLabelHeight};
  labelPlaces_[kLogicLbl] = {kLogicLabelNarrow, 16, 0, kLabelHeight};
  labelPlaces_[kFilStringLbl] = {540, 176, 0, kLabelHeight};

  for (int row = 0; row < kFilterRows; ++row) {
    const int top = kRowTops[row];
    places_[static_cast<size_t>(Parameter(row))] = {7, top, 121, kListHeight};
    places_[static_cast<size_t>(OperatorOf(row))] = {135, top, 161, kListHeight};
    places_[static_cast<size_t>(ValueOf(row))] = {303, top, 179, kListHeight};
    places_[static_cast<size_t>(UnitOf(row))] = {489, top, 77, kListHeight};
    items_[static_cast<size_t>(Parameter(row))].assign(kParameterItems.begin(), kParameterItems.end());
    items_[static_cast<size_t>(OperatorOf(row))].assign(kOperatorItems.begin(), kOperatorItems.end());
    items_[static_cast<size_t>(UnitOf(row))].assign(kUnitItems.begin(), kUnitItems.end());
    if (row < 2) {
      places_[static_cast<size_t>(LogicOf(row))] = {kLogicLeftNarrow, top, 48, kListHeight};
      items_[static_cast<size_t>(LogicOf(row))].assign(kLogicItems.begin(), kLogicItems.end());
    }
  }
  places_[kBothCheckBox] = {63, 80, 210, kCheckBoxHeight};
  places_[kRemoveCheckBox] = {63, 100, 210, kCheckBoxHeight};
  places_[kGenerateButton1] = {288, 80, 129, kButtonHeight};
  places_[kCancelButton1] = {429, 80, 75, kButtonHeight};
  places_[kSaveButton1] = {0, 184, 75, kButtonHeight};

  // Row 1 alone, without its unit; the Save button is never reached.
  for (int id : {kUnitList1, kParameterList2, kOperatorList2, kValueMEdit2, kUnitList2, kLogicList2, kParameterList3,
                 kOperatorList3, kValueMEdit3, kUnitList3, kSaveButton1}) {
    model_.Control(id).visible = false;
  }
  model_.Control(kSaveButton1).enabled = false;

  // The handlers keep this, and row or id by value since the loop variables are gone when they
  // run. The object therefore has to stay at one address for as long as the model can call them.
  auto left = [this](int id) { model_.Control(id).color = clWindow; };
  for (int row = 0; row < kFilterRows; ++row) {
    FormControl& p = model_.Control(Parameter(row));
    p.onEnter = [this, row] { ParameterListEnter(row); };
    p.onExit = [left, row] { left(Parameter(row)); };
    FormControl& o = model_.Control(OperatorOf(row));
    o.onEnter = [this, row] { OperatorListEnter(row); };
    o.onExit = [left, row] { left(OperatorOf(row)); };
    FormControl& v = model_.Control(ValueOf(row));
    v.onEnter = [this, row] { ValueMEditEnter(row); };
    v.onExit = [this, row] { ValueMEditExit(row); };
    FormControl& u = model_.Control(UnitOf(row));
    u.onEnter = [this, row] { UnitListEnter(row); };
    u.onExit = [this, row] { UnitListExit(row); };
    if (row < 2) {
      FormControl& l = model_.Control(LogicOf(row));
      l.onEnter = [this, row] { LogicListEnter(row); };
      l.onExit = [this, row] { LogicListExit(row); };
    }
  }
  for (int id = 0; id < kConditionPositions; ++id) {
    FormControl& c = model_.Control(id);
    const bool list = KindOfControl(id) == FilterControlKind::List;
    c.onKeyDown = [this, id, list](int& key, ShiftState shift) {
      // ShiftHeld is noted before the list sees the key. Enter comes back as 0, so it moves the
      // focus without also reaching ListKey.
      GeneralKeyDown(key, shift);
      if (list && key != 0) ListKey(id, key);
    };
    c.onKeyPress = [this, id, list](char& ch) {
      // Enter has moved the focus; its character types nothing.
      if (ch == '\r' || ch == '\n') {
        ch = 0;
        return;
      }
      if (!list || ch == 0) return;
      // A letter chooses the next item that begins with it.
      const auto& items = items_[static_cast<size_t>(id)];
      const int n = static_cast<int>(items.size());
      const char wanted = UpperAnsi(ch);
      for (int step = 1; step <= n; ++step) {
        // The search starts after the current item and wraps: from index 4 of 6, step 1 gives 11 %
        // 6 = 5 and step 2 gives 12 % 6 = 0. From -1 it starts at 0. Step n comes back to the
        // current item, which is chosen again when no other one matches.
        const int i = (index_[static_cast<size_t>(id)] + step + n) % n;
        if (!items[static_cast<size_t>(i)].empty() && UpperAnsi(items[static_cast<size_t>(i)][0]) == wanted) {
          ChooseItem(id, i);
          break;
        }
      }
      ch = 0;
    };
  }
  model_.Control(kGenerateButton1).onEnter = [this] { GenerateButton1Enter(); };
  model_.Control(kGenerateButton1).onExit = [left] { left(kGenerateButton1); };
  for (int id : {kGenerateButton1, kCancelButton1, kSaveButton1}) {
    FormControl& b = model_.Control(id);
    b.onKeyDown = [this, id](int& key, ShiftState shift) {
      GenerateButton1KeyDown(key, shift);
      if (key == vk::Return) {
        key = 0;
        ClickControl(id);
      }
    };
    b.onKeyPress = [this, id](char& ch) {
      if (ch == ' ') ClickControl(id);
      ch = 0;
    };
  }
  for (int id : {kBothCheckBox, kRemoveCheckBox}) {
    model_.Control(id).onKeyPress = [this, id](char& ch) {
      if (ch == ' ') checked_[static_cast<size_t>(id)] = !checked_[static_cast<size_t>(id)];
      ch = 0;
    };
  }
  model_.onFormKeyDown = [this](int& key, ShiftState shift) { FormKeyDown(key, shift); };
  model_.SetFocus(kParameterList1);
}

// ---- lists, boxes, buttons --------------------------------------------------------------------

void TFilterDialogRules::ChooseItem(int list, int index) {
  const auto& items = items_[static_cast<size_t>(list)];
  // Past the end nothing changes; below 0 the choice is cleared. Index and text are both set
  // before the change handler runs, since it reads the new text.
  if (index >= static_cast<int>(items.size())) return;
  index_[static_cast<size_t>(list)] = index < 0 ? -1 : index;
  model_.Control(list).engine.SetText(index < 0 ? std::string() : items[static_cast<size_t>(index)]);
  const int row = RowOfControl(list);
  if (list == Parameter(row)) {
    ParameterListChange(row);
  } else if (row < 2 && list == LogicOf(row)) {
    LogicListChange(row);
  }
}

// An exact match, case included. Once a parameter is chosen the operator list holds just that
// parameter's group, so the parameter has to be chosen first; on false the list keeps its choice.
bool TFilterDialogRules::ChooseText(int list, std::string_view text) {
  const auto& items = items_[static_cast<size_t>(list)];
  const auto it = std::find(items.begin(), items.end(), text);
  if (it == items.end()) return false;
  ChooseItem(list, static_cast<int>(it - items.begin()));
  return true;
}

void TFilterDialogRules::ClickControl(int control) {
  model_.SetFocus(control);
  // SetFocus runs the exit handler of the control being left, which may take the focus back. With
  // X as the Sex value the refusal returns to the value, and the click on Generate is dropped.
  if (model_.ActiveControl() != control) return;
  switch (KindOfControl(control)) {
    case FilterControlKind::CheckBox: checked_[static_cast<size_t>(control)] = !checked_[static_cast<size_t>(control)]; break;
    case FilterControlKind::Button:
      if (control == kGenerateButton1) {
        GenerateButton1Click();
      } else if (control == kCancelButton1) {
        closeRequested_ = true;
      }
      break;
    default: break;
  }
}

void TFilterDialogRules::ValueMEditClick(int row) { model_.Control(ValueOf(row)).engine.SetCaret(0); }

void TFilterDialogRules::TypeText(int control, std::string_view text) {
  TMaskEngine& e = model_.Control(control).engine;
  for (char c : text) e.KeyPress(c);
}

// A key used here is set to 0 so nothing else acts on it; other keys pass unchanged. At either end
// the choice stays, and an unchanged choice does not reach ChooseItem: Up on the first parameter
// must not run ParameterListChange and empty the value.
void TFilterDialogRules::ListKey(int list, int& key) {
  const int n = static_cast<int>(items_[static_cast<size_t>(list)].size());
  const int current = index_[static_cast<size_t>(list)];
  int next = current;
  switch (key) {
    case vk::Up:
    case vk::Left: next = current > 0 ? current - 1 : current; break;
    case vk::Down:
    case vk::Right: next = current + 1 < n ? current + 1 : current; break;
    case vk::Home: next = n > 0 ? 0 : -1; break;
    case vk::End: next = n - 1; break;
    default: return;
  }
  key = 0;
  if (next != current) ChooseItem(list, next);
}

void TFilterDialogRules::Focus(int control) { model_.SetFocus(control); }

// ---- rows -------------------------------------------------------------------------------------

void TFilterDialogRules::UpdateUnitColumn() {
  const bool anyUnit = model_.Control(kUnitList1).visible || model_.Control(kUnitList2).visible ||
                       model_.Control(kUnitList3).visible;
  model_.Label(kUnitLbl).visible = anyUnit;
  labelPlaces_[kLogicLbl].left = anyUnit ? kLogicLabelWide : kLogicLabelNarrow;
  places_[kLogicList1].left = anyUnit ? kLogicLeftWide : kLogicLeftNarrow;
  places_[kLogicList2].left = anyUnit ? kLogicLeftWide : kLogicLeftNarrow;
}

// The top is 40 below the last row shown: 80 after one row at 40, 108 after two, 136 after three.
void TFilterDialogRules::MoveLowerBlock(int top) {
  places_[kGenerateButton1].top = top;
  places_[kBothCheckBox].top = top;
  places_[kCancelButton1].top = top;
  places_[kRemoveCheckBox].top = top + 20;
}

// Writes indexes and texts directly and not through ChooseItem, so no change handler runs for a
// row being cleared. The second bound stops the third row before BothCheckBox.
void TFilterDialogRules::EmptyRow(int row) {
  for (int id = RowStart(row); id < RowStart(row) + 5 && id < kConditionPositions; ++id) {
    index_[static_cast<size_t>(id)] = -1;
    model_.Control(id).engine.SetText({});
  }
}

void TFilterDialogRules::SetRowVisible(int row, bool visible) {
  for (int id : {Parameter(row), OperatorOf(row), ValueOf(row)}) model_.Control(id).visible = visible;
  if (!visible) {
    model_.Control(UnitOf(row)).visible = false;
    if (row < 2) model_.Control(LogicOf(row)).visible = false;
  }
}

void TFilterDialogRules::ParameterListChange(int row) {
  const std::string parameter = Text(Parameter(row));
  // The value empties under the new parameter's mask: no text of another mask is carried over.
  TMaskEngine& value = model_.Control(ValueOf(row)).engine;
  value.SetEditMask(ValueMask(parameter));
  value.SetText({});
  FormControl& unit = model_.Control(UnitOf(row));
  // Age is the one parameter with a unit, and the first unit is chosen for it at once.
  if (parameter == "Age") {
    unit.visible = true;
    index_[static_cast<size_t>(UnitOf(row))] = 0;
    unit.engine.SetText(kUnitItems[0]);
  } else {
    unit.visible = false;
  }
  UpdateUnitColumn();
  std::vector<std::string>& operators = items_[static_cast<size_t>(OperatorOf(row))];
  operators.clear();
  for (int i : OperatorGroup(parameter)) operators.emplace_back(kOperatorItems[static_cast<size_t>(i)]);
  // The chosen index belonged to the old group: index 1 is operator 1 for Sex but operator 7 for
  // Cause of Death. It is dropped with its text.
  index_[static_cast<size_t>(OperatorOf(row))] = -1;
  model_.Control(OperatorOf(row)).engine.SetText({});
}

void TFilterDialogRules::LogicListChange(int row) {
  const bool word = !Blank(Text(LogicOf(row)));
  const int below = row + 1;
  if (word) {
    SetRowVisible(below, true);
    if (Text(Parameter(below)) == "Age") model_.Control(UnitOf(below)).visible = true;
    if (below == 1) model_.Control(kLogicList2).visible = true;
    UpdateUnitColumn();
    // Changing the first logic word while the third row is shown must keep the block at 136;
    // otherwise a second row puts it at 108.
    MoveLowerBlock(below == 2 || model_.Control(kParameterList3).visible ? 136 : 108);
    return;
  }
  // Without the word the rows below have no link to this one, so they are emptied as well as
  // hidden: GenerateButton1Click reads the texts of hidden rows too.
  for (int r = below; r < kFilterRows; ++r) {
    EmptyRow(r);
    SetRowVisible(r, false);
  }
  if (below == 1) {
    // The empty item of the second logic list.
    index_[kLogicList2] = static_cast<int>(kLogicItems.size()) - 1;
    model_.Control(kLogicList2).engine.SetText({});
  }
  UpdateUnitColumn();
  MoveLowerBlock(below == 1 ? 80 : 108);
}

// ---- Enter and Exit ---------------------------------------------------------------------------

bool TFilterDialogRules::ValueBlank(int row) const {
  const std::string v = Text(ValueOf(row));
  return Blank(v) || v == kEmptyDate;
}

// A focus change inside an enter handler sends the user on at once: a lower row cannot be entered
// at its parameter while the logic list above it is blank.
void TFilterDialogRules::ParameterListEnter(int row) {
  model_.Control(Parameter(row)).color = kFilterEnteredColor;
  if (row > 0 && Blank(Text(LogicOf(row - 1)))) Focus(LogicOf(row - 1));
}

void TFilterDialogRules::OperatorListEnter(int row) {
  model_.Control(OperatorOf(row)).color = kFilterEnteredColor;
  if (Blank(Text(Parameter(row)))) Focus(Parameter(row));
}

void TFilterDialogRules::ValueMEditEnter(int row) {
  FormControl& value = model_.Control(ValueOf(row));
  value.color = kFilterEnteredColor;
  value.engine.SetCaret(0);
  // Cleared on entry, so that the check runs when the value is left. It is set before Focus
  // because that call runs ValueMEditExit, which would otherwise check the value before an
  // operator exists.
  SkipCheck = 0;
  if (Blank(Text(OperatorOf(row)))) {
    SkipCheck = 1;
    Focus(OperatorOf(row));
  }
}

void TFilterDialogRules::UnitListEnter(int row) {
  model_.Control(UnitOf(row)).color = kFilterEnteredColor;
  SkipCheck = 0;
  if (ValueBlank(row)) Focus(ValueOf(row));
}

void TFilterDialogRules::UnitListExit(int row) {
  model_.Control(UnitOf(row)).color = clWindow;
  // IntegerOrZero gives 0 for a blank value as well as for 0, so Years needs an age of at least 1;
  // other units pass without this test.
  if (Text(UnitOf(row)) == "Years" && IntegerOrZero(Text(ValueOf(row))) == 0) {
    ShowInfo(kAgeUnitMessage);
    Focus(ValueOf(row));
  }
}

void TFilterDialogRules::LogicListEnter(int row) {
  model_.Control(LogicOf(row)).color = kFilterEnteredColor;
  const FormControl& unit = model_.Control(UnitOf(row));
  if (unit.visible && Blank(Text(UnitOf(row)))) {
    // SkipCheck is set before the focus goes back, or LogicListExit would send it on to the next
    // row or the check boxes.
    SkipCheck = 1;
    Focus(UnitOf(row));
    return;
  }
  if (unit.visible) return;
  if (MayBeBlank(Text(Parameter(row)))) return;
  if (ValueBlank(row)) {
    SkipCheck = 1;
    Focus(ValueOf(row));
  }
}

void TFilterDialogRules::LogicListExit(int row) {
  model_.Control(LogicOf(row)).color = clWindow;
  // Shift means the user is going back and SkipCheck that an enter handler is redirecting; both
  // keep their own target. Otherwise a blank word leads past the lower rows to the check boxes and
  // a word leads to the next row's parameter.
  if (ShiftHeld != 0 || SkipCheck != 0) return;
  Focus(Blank(Text(LogicOf(row))) ? static_cast<int>(kBothCheckBox) : Parameter(row + 1));
}

void TFilterDialogRules::GenerateButton1Enter() {
  model_.Control(kGenerateButton1).color = kFilterEnteredColor;
  const int row = model_.Control(kParameterList3).visible ? 2 : (model_.Control(kParameterList2).visible ? 1 : 0);
  const FormControl& unit = model_.Control(UnitOf(row));
  if (unit.visible && Blank(Text(UnitOf(row)))) {
    Focus(UnitOf(row));
    return;
  }
  if (unit.visible) return;
  const std::string parameter = Text(Parameter(row));
  if ((parameter == "Certificate #" || parameter == "Age" || parameter == "Sex" || Blank(parameter)) && ValueBlank(row)) {
    Focus(ValueOf(row));
  }
}

// Answers nothing when the value may stand. A failure carries its message, whether ShowMessage or
// ShowInfo shows it, and whether the text is cleared. Leaving the field passes rewrite true;
// Generate passes false and takes the text as it is.
std::optional<TFilterDialogRules::ValueFailure> TFilterDialogRules::CheckValue(int row, bool rewrite) {
  const std::string parameter = Text(Parameter(row));
  TMaskEngine& engine = model_.Control(ValueOf(row)).engine;
  const std::string v = engine.Text();
  const bool blank = Blank(v);
  auto fail = [](std::string message, bool plain = false) {
    return std::optional<ValueFailure>(ValueFailure{std::move(message), plain, true});
  };
  if (v.find('\'') != std::string::npos) return fail(kApostropheMessage);
  // A mask with required places filled only in part (a date, a time).
  if (engine.IsMasked() && !engine.Validate() && !blank && TrimBlanks(v) != "/  /" && TrimBlanks(v) != ":") {
    return ValueFailure{kInvalidInputMessage, false, false};
  }
  auto code = [&](std::initializer_list<std::string_view> allowed, const char* message) -> std::optional<ValueFailure> {
    if (blank || OneOf(v, allowed)) return std::nullopt;
    return fail(message);
  };
  if (parameter == "Certificate #") {
    if (blank) return fail("Certificate number requires a value");
  } else if (parameter == "Sex") {
    if (blank) return fail("Sex field requires a value");
    if (!OneOf(v, {"M", "F", "U"})) return fail("Sex must be M, F, or U");
  } else if (parameter == "Age") {
    if (blank) return fail("Age field requires a value");
    if (!AgeValue(v)) return fail(kInvalidAgeMessage, true);
  } else if (OneOf(parameter, {"Date of Death", "Date of Injury", "Date of Surgery"})) {
    // The empty message makes RefuseValue show no text, but it still clears the value and returns
    // the focus.
    if (TrimBlanks(v) != "/  /" && !ValidateDate(v, clock_)) return fail({});
  } else if (parameter == "Injury Time (Military)") {
    if (TrimBlanks(v) != ":") {
      const bool digits = v.size() >= 5 && IsDigit(v[0]) && IsDigit(v[1]) && IsDigit(v[3]) && IsDigit(v[4]);
      // 99 is above both limits, so text that is not digits fails by the same test as 24:00 or
      // 12:60.
      const int hour = digits ? (v[0] - '0') * 10 + (v[1] - '0') : 99;
      const int minute = digits ? (v[3] - '0') * 10 + (v[4] - '0') : 99;
      if (hour > 23 || minute > 59) return fail("Time of Injury is invalid.");
    }
  } else if (parameter == "Manner of Death") {
    return code({"N", "A", "S", "H", "P", "C"}, "Invalid Manner of Death (must be N, A, S, H, P, C or blank)");
  } else if (parameter == "Activity Code") {
    return code({"0", "1", "2", "3", "4", "8", "9"}, "Invalid Activity Code (must be 0-4, 8, 9 or blank)");
  } else if (parameter == "Tobacco Use") {
    return code({"N", "Y", "P", "U", "C"}, "Invalid Tobacco Use Code (must be N, Y, P, U, C or blank)");
  } else if (parameter == "Autopsy Performed") {
    return code({"N", "Y", "U"}, "Invalid 'Autopsy Performed' Code (must be N, Y, U, or blank)");
  } else if (parameter == "Autopsy Findings") {
    return code({"N", "Y", "U"}, "Invalid 'Autopsy Findings' Code (must be N, Y, U, or blank)");
  } else if (parameter == "Pregnancy") {
    return code({"1", "2", "3", "4", "7", "8", "9"}, "Invalid Pregnancy Code (must be 1-4, 7-9, or blank)");
  } else if (parameter == "Injury at Work") {
    return code({"Y", "N", "U"}, "Injury at Work must be Y, N, U or blank");
  } else if (rewrite && !parameter.empty()) {
    // The free texts: trimmed, and for a whole word framed in blanks.
    std::string text(TrimBlanks(v));
    // rfind at 0 asks whether the operator begins with Wh. "  CAR " becomes "CAR", then " CAR ";
    // trimming first keeps the frame at one blank a side each time the field is left.
    if (Text(OperatorOf(row)).rfind("Wh", 0) == 0) text = " " + text + " ";
    engine.SetText(text);
  }
  return std::nullopt;
}

void TFilterDialogRules::RefuseValue(int row, const ValueFailure& failure) {
  if (!failure.message.empty()) {
    if (failure.plain) {
      ShowMessage(failure.message);
    } else {
      ShowInfo(failure.message);
    }
  }
  if (failure.clear) model_.Control(ValueOf(row)).engine.SetText({});
  Focus(ValueOf(row));
}

void TFilterDialogRules::ValueMEditExit(int row) {
  FormControl& value = model_.Control(ValueOf(row));
  // The masked edit's own check comes before the handler: a date or time filled in part keeps
  // the focus.
  const std::string v = value.engine.Text();
  // Tested before SkipCheck, so it holds for a redirected move too. CheckValue repeats it because
  // Generate calls that directly.
  if (value.engine.IsMasked() && !value.engine.Validate() && !Blank(v) && TrimBlanks(v) != "/  /" &&
      TrimBlanks(v) != ":") {
    ShowInfo(kInvalidInputMessage);
    Focus(ValueOf(row));
    return;
  }
  value.color = clWindow;
  if (SkipCheck != 0) return;
  // Going back with Shift from an empty value is let through, even where the parameter requires
  // one; a value that is there is still checked.
  if (ShiftHeld == 1 && (Blank(v) || TrimBlanks(v) == "/  /" || TrimBlanks(v) == ":")) return;
  if (std::optional<ValueFailure> failure = CheckValue(row, true)) RefuseValue(row, *failure);
}

// ---- keys -------------------------------------------------------------------------------------

void TFilterDialogRules::FormKeyDown(int& key, ShiftState shift) {
  if ((key == 'F' || key == 'f') && shift.ctrl && shift.alt) {
    FormLabel& label = model_.Label(kFilStringLbl);
    label.visible = !label.visible;
    key = 0;
  } else if (key == vk::Escape) {
    closeRequested_ = true;
    key = 0;
  } else if (key == vk::F1 && shift.None()) {
    ShowHelp(kFilterHelpContext);
    key = 0;
  }
}

void TFilterDialogRules::GeneralKeyDown(int& key, ShiftState shift) {
  // Set before SelectNext, since the exit handlers that run inside it read ShiftHeld.
  ShiftHeld = shift.shift ? 1 : 0;
  if (key == vk::Return) {
    key = 0;
    model_.SelectNext(true);
  }
}

void TFilterDialogRules::GenerateButton1KeyDown(int& /*key*/, ShiftState shift) { ShiftHeld = shift.shift ? 1 : 0; }

// ---- the expression ---------------------------------------------------------------------------

FilterConditions TFilterDialogRules::Conditions() const {
  // Hidden controls are handed over with their texts and marked, so the builder can tell them from
  // shown ones.
  FilterConditions c;
  for (int i = 0; i < kConditionPositions; ++i) {
    c.texts[static_cast<size_t>(i)] = Text(i);
    c.visible[static_cast<size_t>(i)] = model_.Control(i).visible;
  }
  c.dataYear = host_.HeaderCopy().dataYear.Str();
  return c;
}

std::optional<std::string> TFilterDialogRules::BuildFilterExpression() {
  // plox:: is needed because this method's name hides the free function. On failure expression_
  // keeps its former value.
  FilterBuild build = plox::BuildFilterExpression(Conditions());
  if (!build.ok) return std::nullopt;
  expression_ = std::move(build.expression);
  return expression_.whole;
}

// ---- Generate ---------------------------------------------------------------------------------

void TFilterDialogRules::GenerateButton1Click() {
  for (int row = 0; row < kFilterRows; ++row) {
    if (!Blank(Text(Parameter(row))) && Blank(Text(OperatorOf(row)))) {
      ShowMessage(kNotValidFilterMessage);
      Focus(kParameterList1);
      return;
    }
  }
  // Every row shown passes its value checks before anything is closed or packed.
  for (int row = 0; row < kFilterRows; ++row) {
    if (!model_.Control(Parameter(row)).visible || Blank(Text(Parameter(row)))) continue;
    if (std::optional<ValueFailure> failure = CheckValue(row, false)) {
      RefuseValue(row, *failure);
      return;
    }
  }

  UserDialogs().ShowBusy(kFilterBusyCaption, kFilterBusyText);
  const FilterBuild build = plox::BuildFilterExpression(Conditions());
  // The busy window is taken down before the message and the focus change. position is used as a
  // control id, and a negative one leaves the focus where it is.
  if (!build.ok) {
    UserDialogs().HideBusy();
    ShowInfo(build.message);
    if (build.position >= 0) Focus(build.position);
    return;
  }
  expression_ = build.expression;
  if (model_.Label(kFilStringLbl).visible) ShowMessage(kFilterStringPrefix + expression_.whole);

  // Kept before FileClose, for the captions, the filter's source and the reopening at the end.
  keptName_ = host_.CurrentFileName();
  if (TVorelFile* main = host_.MainFile(); main != nullptr && main->IsOpen()) main->Pack();
  host_.FileClose();
  host_.UpdateCaption(keptName_);
  TUtilsVOREL utils(host_);
  utils.SourceFileName = keptName_;
  UserDialogs().HideBusy();

  const bool remove = Checked(kRemoveCheckBox);
  const bool both = Checked(kBothCheckBox);
  const bool written = utils.Filter(keptName_, expression_.whole, expression_.row1, expression_.row2, expression_.row3,
                                    expression_.logic1, expression_.logic2, both);
  if (written) {
    newTablePath_ = utils.FilterFileName;
    if (remove) {
      if (AskYesNo(kRemoveQuestion)) {
        RemoveFilteredRecords(newTablePath_);
      } else {
        ShowMessage(kNotRemovedMessage);
      }
    }
    if (AskYesNo(kOpenFilteredQuestion)) {
      host_.UpdateCaption("");
      host_.UpdateCaption(newTablePath_);
      host_.FileOpen(newTablePath_, true);
      host_.SetMenuState(4);
      closeRequested_ = true;
      accepted_ = true;
      return;
    }
  }
  // Reached when nothing was written or the new table was not wanted: the source file, closed
  // above, is opened again unless there was none.
  if (!keptName_.empty()) host_.FileOpen(keptName_, true);
}

void TFilterDialogRules::WalkNumbers(TVorelFile* file, std::set<std::string>& numbers) {
  // The loop inserts before it asks Next, so a table without live records has to be turned away
  // here.
  if (file == nullptr || !file->IsOpen() || file->Count(kCountLive) == 0) return;
  CertRecord& record = file == host_.AIFile() ? aiRecord_ : mainRecord_;
  file->SelectTag(1);
  file->First(record);
  do {
    // The set holds a number once however many rows carry it, so the delete loops ask once for
    // each.
    numbers.insert(record.certNumber.Str());
  } while (file->Next(record) == 0);
}

// Works in two passes, because MainFile and AIFile give the tables of the file the host has open:
// the numbers are gathered from the new table, then deleted from the kept one. The caller has
// closed its file and set keptName_ before this, and finds no file open afterwards.
void TFilterDialogRules::RemoveFilteredRecords(const std::string& newTablePath) {
  mainNumbers_.clear();
  aiNumbers_.clear();
  host_.FileOpen(newTablePath, true);
  // Each table is walked to its own end: the additional-information table of a filtered batch
  // may hold rows whose certificates went into no certificate row.
  WalkNumbers(host_.MainFile(), mainNumbers_);
  WalkNumbers(host_.AIFile(), aiNumbers_);
  host_.FileClose();
  host_.UpdateCaption(keptName_);

  host_.FileOpen(keptName_, true);
  // Asked for again after FileOpen, since the pointers must be those of the kept file.
  TVorelFile* main = host_.MainFile();
  TVorelFile* ai = host_.AIFile();
  if (main != nullptr && main->IsOpen()) {
    for (const std::string& number : mainNumbers_) main->Delete(number);
  }
  if (ai != nullptr && ai->IsOpen()) {
    for (const std::string& number : aiNumbers_) ai->Delete(number);
  }
  if (main != nullptr && main->IsOpen()) main->Pack();
  if (ai != nullptr && ai->IsOpen()) ai->Pack();
  host_.FileClose();
  host_.UpdateCaption(keptName_);
}

}  // namespace plox
