// The filter expression builder: the condition rows of the filter dialog turned into one logical
// expression of the dBASE language over the columns of the certificate table, and the same
// expression cut into five pieces (the three row conditions and the two logic words between
// them) that the filter engine registers and joins in its query.
//
// The fourteen condition positions follow the dialog's controls: for row r (0, 1, 2) its
// parameter stands at k = 5 r, its operator at k + 1, its value at k + 2, its unit at k + 3 and,
// for rows 1 and 2, its logic word at k + 4. Row 3 has no logic position.
//
// Values typed by the operator (and the batch header's data year) enter the expression only as
// text constants made by FilterStringConstant, which refuses a text holding an apostrophe: no
// value can close its constant and add conditions of its own. An "Age" value becomes a day count
// and must be a whole number from 1 to 999. A data year that is not four digits counts as none.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace plox {

inline constexpr int kConditionPositions = 14;
inline constexpr int kFilterRows = 3;

// The kind of a condition position.
enum class ConditionKind { Parameter, Operator, Value, Unit, Logic };
ConditionKind KindOfPosition(int position);
// The first position of a row (0, 5 or 10).
inline constexpr int RowStart(int row) { return row * 5; }

inline constexpr const char* kApostropheMessage = "Filter values cannot contain an apostrophe (').";
inline constexpr const char* kInvalidAgeMessage = "Invalid Age";

// The parameter items of the dialog, in the list's sorted order.
inline constexpr std::array<const char*, 21> kParameterItems = {
    "Activity Code",       "Age",              "Autopsy Findings",   "Autopsy Performed",
    "Cause of Death",      "Certificate #",    "Certifier",          "Date of Death",
    "Date of Injury",      "Date of Surgery",  "Duration (*Any)",    "Injury at Work",
    "Injury Description",  "Injury Time (Military)", "Manner of Death", "Place of Injury",
    "Pregnancy",           "Sex",              "State-Specific Data", "Tobacco Use",
    "Transportation Injury"};

// The operator items in their master order (index 8 is the empty item).
inline constexpr std::array<const char*, 13> kOperatorItems = {
    "=    (equal to)",
    "!=   (not equal to) ",
    ">    (greater than)",
    ">=  (greater than or equal to)",
    "<    (less than)",
    "<=  (less than or equal to)",
    "Contains",
    "Whole word",
    "",
    "All lines = (equal to)",
    "Any lines = (equal to)",
    "All lines != (not equal to)",
    "Any lines != (not equal to)"};

inline constexpr std::array<const char*, 7> kUnitItems = {"Years", "Months", "Weeks", "Days",
                                                          "Hours", "Minutes", "Unknown"};
inline constexpr std::array<const char*, 4> kLogicItems = {"AND", "OR", "NOT (&)", ""};

// The column of a parameter item; empty for a text that is not one.
std::string_view ColumnOfParameter(std::string_view parameter);
// The operator part of an operator item (by its first characters); empty when none fits.
std::string_view OperatorPart(std::string_view item);
// The logic part of a logic word: ".AND. ", ".OR. ", ".AND. .NOT. " or empty.
std::string_view LogicPart(std::string_view word);

// A text constant of the expression language holding `text` exactly: the text between
// apostrophes. Nothing for a text that holds an apostrophe, which would end the constant.
std::optional<std::string> FilterStringConstant(std::string_view text);
// A data year as the Date of Death term uses it: four digits, else empty.
std::string UsableDataYear(std::string_view dataYear);
// An "Age" value read as the dialog accepts it: the digits of the value trimmed of blanks, a
// whole number from 1 to 999; nothing otherwise.
std::optional<int> AgeValue(std::string_view value);

// What the dialog hands to the builder: the text of each of the fourteen controls, whether it is
// visible, and the data year of the open batch's header.
struct FilterConditions {
  std::array<std::string, kConditionPositions> texts;
  std::array<bool, kConditionPositions> visible{};
  std::string dataYear;
};

struct FilterExpression {
  std::string whole;
  std::string row1, logic1, row2, logic2, row3;
  std::array<std::string, kConditionPositions> conditionTexts;
  std::array<std::string, kConditionPositions> expressionParts;
};

struct FilterBuild {
  bool ok = false;
  FilterExpression expression;
  // When refused: the message and the value position that caused it.
  std::string message;
  int position = -1;
};

// The build. Refused when a value of a visible row holds an apostrophe, or an "Age" value is not
// a whole number from 1 to 999.
FilterBuild BuildFilterExpression(const FilterConditions& conditions);

// The day count of an "Age" value part for its unit text: the rewritten value part (with its
// trailing blank). Nothing when the value is not a whole number from 1 to 999.
std::optional<std::string> AgeValueToDays(std::string_view value, std::string_view unit);

// The age and injury-time expressions of the rows on those parameters.
extern const char* const kAgeExpression;
extern const char* const kInjuryTimeExpression;

}  // namespace plox
