// The filter dialog's rules without the toolkit: up to three condition rows (parameter, operator,
// value, unit, logic word), the check boxes "Search both AI and original files" and "Remove
// filtered records from original file", and the Generate command that runs the filter into a
// new batch and, when asked, removes the filtered certificates from the source batch.
//
// The controls live in a form model (common/base/FormModel.h) that owns the focus: every Enter
// and Exit rule of the dialog runs there, in the order the operator moves, and the Qt form
// (dlgFilter.h) only mirrors the model. The lists are form controls whose text is the shown item;
// their items and choice are kept here. A value is a mask engine whose mask follows its row's
// parameter.
//
// Values are checked when they are left and again at Generate, before anything is packed or
// closed: an apostrophe is refused in every value, because a value is a text constant of the
// filter expression; a date or time filled only in part is refused before the other checks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/base/FormModel.h"
#include "common/base/LocalClock.h"
#include "common/tables/CertRecord.h"
#include "entry/tools/clsFilterExpression.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

// The controls, in tab order; the first fourteen are the condition positions of the builder.
enum FilterControl : int {
  kParameterList1 = 0,
  kOperatorList1,
  kValueMEdit1,
  kUnitList1,
  kLogicList1,
  kParameterList2,
  kOperatorList2,
  kValueMEdit2,
  kUnitList2,
  kLogicList2,
  kParameterList3,
  kOperatorList3,
  kValueMEdit3,
  kUnitList3,
  kBothCheckBox,
  kRemoveCheckBox,
  kGenerateButton1,
  kCancelButton1,
  kSaveButton1,
  kFilterControlCount
};

enum FilterLabel : int {
  kParameterLbl = 0,
  kOperatorLbl,
  kValueLbl,
  kUnitLbl,
  kLogicLbl,
  kFilStringLbl,
  kFilterLabelCount
};

inline constexpr const char* kFilterCaption = "Filter Database";
inline constexpr const char* kFilterStatusText =
    "* Order of precedence is NOT(&),  AND, then OR. The maximum number of expressions allowed is 3.";
inline constexpr int kFilterHelpContext = 230;
inline constexpr int32_t kFilterEnteredColor = 14075514;
inline constexpr int kFilterClientWidth = 626;
inline constexpr int kFilterClientHeight = 213;

inline constexpr const char* kNotValidFilterMessage = "Not a valid Filter expression.";
inline constexpr const char* kFilterStringPrefix = "FilterString: ";
inline constexpr const char* kRemoveQuestion = "Are you sure you want to remove the filtered records from the original file?";
inline constexpr const char* kNotRemovedMessage = "Filtered records NOT removed.";
inline constexpr const char* kOpenFilteredQuestion = "Do you wish to open this newly created filtered database?";
inline constexpr const char* kInvalidInputMessage = "Invalid input value.";
inline constexpr const char* kAgeUnitMessage = "Invalid Age Value/Unit combination";

// Where a control or label stands on the dialog's panel.
struct FilterPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The kind of a control.
enum class FilterControlKind { List, Value, CheckBox, Button };
FilterControlKind KindOfControl(int control);
// The row (0, 1, 2) of a condition control; -1 for the others.
int RowOfControl(int control);

// The operator items (master indices) and the edit mask of a parameter's group.
std::vector<int> OperatorGroup(std::string_view parameter);
std::string ValueMask(std::string_view parameter);
// Whether a row on this parameter may be left with a blank value.
bool MayBeBlank(std::string_view parameter);

class TFilterDialogRules {
 public:
  explicit TFilterDialogRules(IToolHost& host, LocalClock clock = SystemLocalTime);
  TFilterDialogRules(const TFilterDialogRules&) = delete;
  TFilterDialogRules& operator=(const TFilterDialogRules&) = delete;

  IToolHost& Host() { return host_; }
  FormModel& Model() { return model_; }
  const FormModel& Model() const { return model_; }

  // ---- lists, check boxes and buttons ----
  const std::vector<std::string>& Items(int list) const { return items_[static_cast<size_t>(list)]; }
  // The chosen item; -1 for none.
  int ItemIndex(int list) const { return index_[static_cast<size_t>(list)]; }
  std::string Text(int control) const { return model_.Text(control); }
  // The operator chooses an item (by mouse, or a key of the list): the list shows it and its
  // change handler runs. -1 chooses nothing.
  void ChooseItem(int list, int index);
  // The item of that text, when the list has it.
  bool ChooseText(int list, std::string_view text);
  bool Checked(int box) const { return checked_[static_cast<size_t>(box)]; }
  void SetChecked(int box, bool on) { checked_[static_cast<size_t>(box)] = on; }
  // A mouse click on a control: the focus goes there (its Enter and the left control's Exit
  // rules run); a button or check box that then holds the focus is pressed.
  void ClickControl(int control);
  // A click on a value edit puts the caret at its start.
  void ValueMEditClick(int row);
  // A typed value as the masked edit takes it (tests and the fuzz target type through here).
  void TypeText(int control, std::string_view text);

  // ---- places ----
  const FilterPlace& Place(int control) const { return places_[static_cast<size_t>(control)]; }
  const FilterPlace& LabelPlace(int label) const { return labelPlaces_[static_cast<size_t>(label)]; }
  bool LabelVisible(int label) const { return model_.Label(label).visible; }

  // ---- the state the rules keep ----
  int32_t ShiftHeld = 0;
  uint8_t SkipCheck = 0;
  // The dialog is to close: Cancel, Esc, or a run that opened the new batch.
  bool CloseRequested() const { return closeRequested_; }
  bool Accepted() const { return accepted_; }

  // ---- the handlers of the dialog, by row (0, 1, 2) ----
  void ParameterListChange(int row);
  void ParameterListEnter(int row);
  void OperatorListEnter(int row);
  void ValueMEditEnter(int row);
  void ValueMEditExit(int row);
  void UnitListEnter(int row);
  void UnitListExit(int row);
  // The logic lists, by their row (0 or 1).
  void LogicListEnter(int row);
  void LogicListChange(int row);
  void LogicListExit(int row);
  void GenerateButton1Enter();
  void FormKeyDown(int& key, ShiftState shift);
  void GeneralKeyDown(int& key, ShiftState shift);
  void GenerateButton1KeyDown(int& key, ShiftState shift);

  // ---- the expression ----
  // The controls as the builder reads them, with the open batch's data year.
  FilterConditions Conditions() const;
  // Builds the expression from the controls; the five pieces, the condition texts and the parts
  // are kept. Nothing when a value is refused (nothing is kept then).
  std::optional<std::string> BuildFilterExpression();
  const FilterExpression& Expression() const { return expression_; }

  // ---- Generate ----
  // Checks the rows, builds the expression, packs and closes the open batch, runs the filter
  // engine and then, as the operator chooses, removes the filtered certificates from the source
  // batch and opens the new batch or reopens the source.
  void GenerateButton1Click();
  // The source batch's path the last run kept, and the new batch's path of its last success.
  const std::string& KeptName() const { return keptName_; }
  const std::string& NewTablePath() const { return newTablePath_; }
  // The certificate numbers the last removal took from the new batch.
  const std::set<std::string>& MainNumbers() const { return mainNumbers_; }
  const std::set<std::string>& AINumbers() const { return aiNumbers_; }

 private:
  struct ValueFailure {
    std::string message;  // empty: the check has shown its own
    bool plain = false;   // a plain message box rather than an information box
    bool clear = true;    // the value is cleared
  };
  // The checks of a row's value; with `rewrite` a text value is trimmed (and padded for Whole
  // word) when it passes.
  std::optional<ValueFailure> CheckValue(int row, bool rewrite);
  // Shows a failure and puts the focus back into the value.
  void RefuseValue(int row, const ValueFailure& failure);
  // The focus to a control: inside a move it redirects the move; outside one it moves now.
  void Focus(int control);
  void ListKey(int list, int& key);
  void EmptyRow(int row);
  void SetRowVisible(int row, bool visible);
  void UpdateUnitColumn();
  void MoveLowerBlock(int top);
  bool ValueBlank(int row) const;
  void RemoveFilteredRecords(const std::string& newTablePath);
  void WalkNumbers(TVorelFile* file, std::set<std::string>& numbers);

  IToolHost& host_;
  LocalClock clock_;
  FormModel model_;
  std::array<std::vector<std::string>, kFilterControlCount> items_;
  std::array<int, kFilterControlCount> index_{};
  std::array<bool, kFilterControlCount> checked_{};
  std::array<FilterPlace, kFilterControlCount> places_{};
  std::array<FilterPlace, kFilterLabelCount> labelPlaces_{};
  FilterExpression expression_;
  bool closeRequested_ = false;
  bool accepted_ = false;
  std::string keptName_;
  std::string newTablePath_;
  std::set<std::string> mainNumbers_;
  std::set<std::string> aiNumbers_;
  CertRecord mainRecord_;
  CertRecord aiRecord_;
};

// How the program shows the dialog: the Qt form installs its runner at start-up; without one
// (batch mode, logic tests) the dialog is not shown.
using FilterDialogRunner = std::function<void(TFilterDialogRules&)>;
void SetFilterDialogRunner(FilterDialogRunner runner);
// Shows the dialog modally over the rules; false when no runner is installed.
bool RunFilterDialog(TFilterDialogRules& rules);

}  // namespace plox
