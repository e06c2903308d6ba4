/*
 * Turns three rows of conditions (parameter, operator, value, unit, logic word) into the text of
 * one xBase-style filter expression. The rows lie in a flat array with five positions each. A
 * first pass translates every visible position on its own, and a second pass rewrites a whole row
 * once its column, operator and value parts exist. Table lookups answer unknown text with an empty
 * view, while a value that cannot be quoted or an age that cannot be read stops the build with a
 * message and a position. Parts carry their own trailing blanks because the result is made by
 * plain concatenation.
 */
#include "entry/tools/clsFilterExpression.h"

#include <charconv>
#include <utility>

namespace plox {

namespace {

// The blank-value term: ALLTRIM(" ") and a blank.
constexpr const char* kBlankValueTerm = "ALLTRIM(\" \") ";

// Strips only the space character, not tabs, and returns a view into the caller's text, which must
// outlive it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A text shorter than the start simply compares unequal, since substr clamps the length.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

struct ParameterColumn {
  const char* item;
  const char* column;
};

// Labels are matched exactly, and RewriteRow and kTextParameters test the same strings, so a
// changed label has to change there too. The numbered columns DESCR_LIN1 and DURATION1 are only
// first-pass placeholders for the forms that LineForm spreads over several columns.
constexpr ParameterColumn kColumns[] = {
    {"Certificate #", "CERT_NMB"},
    {"Age", "AGE"},
    {"Sex", "SEX"},
    {"Date of Death", "D_OF_DEATH"},
    {"Cause of Death", "DESCR_LIN1"},
    {"Duration (*Any)", "DURATION1"},
    {"Manner of Death", "MAN_OF_D"},
    {"Activity Code", "ACTIVITY"},
    {"Tobacco Use", "TOB_USE"},
    {"Autopsy Performed", "AUT_PERF"},
    {"Autopsy Findings", "AUT_FIND"},
    {"Pregnancy", "IF_FEMALE"},
    {"Transportation Injury", "TRANS_INJ"},
    {"Certifier", "CERTIFIER"},
    {"Date of Injury", "D_OF_INJ"},
    {"Injury at Work", "I_AT_W_CD"},
    {"Injury Description", "INJ_DESCR"},
    {"Place of Injury", "PLAC_OF_IN"},
    {"Date of Surgery", "D_OF_SUR"},
    {"Injury Time (Military)", "INJ_TIME"},
    {"State-Specific Data", "ADDT_INF"},
};

// The blank in front of a part is a marker, not layout: "= " means any line may match and " = "
// means all must, "<> " means all lines differ and " <> " that any does, "$ " is contains and " $
// " whole word. LineForm and RewriteRow compare these strings exactly, so trimming one would
// change the logic.
struct OperatorRule {
  const char* start;
  const char* part;
};

// In the order of the tests.
constexpr OperatorRule kOperators[] = {
    {"= ", "= "},           {"Any lines =", "= "},   {"All lines =", " = "}, {"!=", "<> "},
    {"All lines !=", "<> "}, {"Any lines !=", " <> "}, {"> ", "> "},         {">=", ">= "},
    {"< ", "< "},           {"<=", "<= "},           {"Co", "$ "},           {"Wh", " $ "},
};

// The parameters whose column is compared as it stands, trimmed, or searched.
constexpr const char* kTextParameters[] = {
    "Injury Description", "Place of Injury", "Transportation Injury", "Manner of Death",
    "Certifier",          "Tobacco Use",     "Pregnancy",             "Autopsy Performed",
    "Autopsy Findings",   "Activity Code",   "State-Specific Data"};

bool IsTextParameter(std::string_view parameter) {
  for (const char* p : kTextParameters) {
    if (parameter == p) return true;
  }
  return false;
}

bool IsParameterItem(std::string_view text) { return !ColumnOfParameter(text).empty(); }

// The padded line of a column: (" " + L + " ").
std::string PaddedLine(std::string_view column) {
  return "(\" \" + " + std::string(column) + " + \" \")";
}

// The line form of Cause of Death (five lines) and Duration (four lines); empty when the
// operator part has none.
std::optional<std::string> LineForm(std::string_view stem, int lines, std::string_view o, std::string_view v) {
  std::string joiner;
  enum class Term { Compare, Contains, WholeWord, Number } term;
  // Both cases must hold on every line, hence .AND.; the next branch needs just one line to
  // satisfy it.
  if (o == "<> " || o == " = ") {
    term = Term::Compare;
    joiner = " .AND. ";
  } else if (o == " <> " || o == "= ") {
    term = Term::Compare;
    joiner = " .OR. ";
  } else if (o == "$ ") {
    term = Term::Contains;
    joiner = " .OR. ";
  } else if (o == " $ ") {
    term = Term::WholeWord;
    joiner = " .OR. ";
  } else if (o == "> " || o == ">= " || o == "< " || o == "<= ") {
    term = Term::Number;
    joiner = " .OR. ";
  } else {
    return std::nullopt;
  }
  std::string form = "(";
  for (int i = 1; i <= lines; ++i) {
    const std::string line = std::string(stem) + std::to_string(i);
    const bool last = i == lines;
    if (i > 1) form += joiner;
    switch (term) {
      case Term::Compare: form += "ALLTRIM(" + line + ") " + std::string(o) + std::string(v); break;
      // The $ operator looks for its left operand inside its right one, so the value comes before
      // the column here and in the whole-word case.
      case Term::Contains: form += std::string(v) + std::string(o) + "ALLTRIM(" + line + ")"; break;
      case Term::WholeWord: form += std::string(v) + std::string(o) + PaddedLine(line); break;
      case Term::Number:
        // Both sides go through VAL so that durations compare as numbers: as text, '9' would rank
        // above '10'.
        form += "VAL(ALLTRIM(" + line + ")) " + std::string(o) + "VAL(ALLTRIM(" + std::string(v) + "))";
        break;
    }
    // Compare terms end in the value, which already brings its trailing blank; the other terms end
    // in a bracket and need one added.
    if (term != Term::Compare && !last) form += " ";
  }
  form += ") ";
  return form;
}

// A decimal product in the general format with at most 15 significant digits.
std::string General15(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

// The second pass over one row whose parameter is at `k`: F, O and V rewritten.
bool RewriteRow(const std::string& parameter, int k, const std::array<std::string, kConditionPositions>& texts,
                std::array<std::string, kConditionPositions>& parts, const std::string& dataYear) {
  std::string& f = parts[static_cast<size_t>(k)];
  std::string& o = parts[static_cast<size_t>(k + 1)];
  std::string& v = parts[static_cast<size_t>(k + 2)];
  if (parameter == "Certificate #") {
    f = "VAL(" + f + ") ";
    v = "VAL(" + v + ") ";
  } else if (parameter == "Date of Death") {
    // The year goes behind the stored date's last character, so that a date of death stored as
    // month and day alone is read with the batch's year.
    const std::string year = *FilterStringConstant("/" + UsableDataYear(dataYear));
    f = "CTOD(ALLTRIM(" + f + " - " + year + ")) ";
    v = "CTOD(ALLTRIM(" + v + ")) ";
  } else if (parameter == "Date of Injury" || parameter == "Date of Surgery") {
    f = "CTOD(ALLTRIM(" + f + ")) ";
    v = "CTOD(ALLTRIM(" + v + ")) ";
  } else if (parameter == "Injury Time (Military)") {
    f = kInjuryTimeExpression;
    // An empty time reads as -1, the value of a row without an injury time.
    if (TrimBlanks(v) == "'  :  '") v = *FilterStringConstant("  :-1");
    v = "VAL(SUBSTR(" + v + ",1,2) + SUBSTR(" + v + ",4,2)) ";
  } else if (parameter == "Age") {
    const std::optional<std::string> days =
        AgeValueToDays(texts[static_cast<size_t>(k + 2)], texts[static_cast<size_t>(k + 3)]);
    if (!days) return false;
    v = *days;
    f = kAgeExpression;
  } else if (parameter == "Cause of Death" || parameter == "Duration (*Any)") {
    const bool cause = parameter == "Cause of Death";
    // The form is built before O and V are cleared, because LineForm receives them as views.
    if (std::optional<std::string> form = LineForm(cause ? "DESCR_LIN" : "DURATION", cause ? 5 : 4, o, v)) {
      f = std::move(*form);
    }
    o.clear();
    v.clear();
  } else if (IsTextParameter(parameter)) {
    // Contains searches the trimmed column, whereas whole word searches the column untrimmed,
    // keeping its stored blanks.
    if (o == "$ ") {
      f = v + o + "ALLTRIM(" + f + ") ";
      o.clear();
      v.clear();
    } else if (o == " $ ") {
      f = v + o + f;
      o.clear();
      v.clear();
    } else {
      f = "ALLTRIM(" + f + ") ";
    }
  }
  return true;
}

}  // namespace

// Converts the stored age to days. The first character of AGE selects the unit, each IIF gives a
// factor of 1 or 0, and the products are summed: '2006' gives 6 * (365.0/12) = 182.5. The factors
// and the 72636 must agree with AgeValueToDays, or equal ages would no longer compare equal.
const char* const kAgeExpression =
    "((IIF((SUBSTR(AGE,1,1)='0' .OR. SUBSTR(AGE,1,1)='1'),1,0) * VAL(SUBSTR(AGE,2,3)) * 365)"
    " + (IIF((SUBSTR(AGE,1,1)='2'),1,0) * VAL(SUBSTR(AGE,2,3)) * (365.0/12))"
    " + (IIF((SUBSTR(AGE,1,1)='3'),1,0) * VAL(SUBSTR(AGE,2,3)) * 7)"
    " + (IIF((SUBSTR(AGE,1,1)='4'),1,0) * VAL(SUBSTR(AGE,2,3)))"
    " + (IIF((SUBSTR(AGE,1,1)='5'),1,0) * VAL(SUBSTR(AGE,2,3)) * (1.0/24))"
    " + (IIF((SUBSTR(AGE,1,1)='6'),1,0) * VAL(SUBSTR(AGE,2,3)) * (1.0/1440))"
    " + (IIF((SUBSTR(AGE,1,1)='9'),1,0) * 72636)) ";

// Reduces the stored time to a 24-hour number, hours times 100 plus minutes. 02:30 with unit P
// gives (2 + 12) * 100 + 30 = 1430, and 12:05 with unit A gives 5.
const char* const kInjuryTimeExpression =
    "((IIF(TIME_UNIT = 'A' .AND. SUBSTR(INJ_TIME,1,2) =  '12',1,0) * VAL('00' + SUBSTR(INJ_TIME,4,2)) )"
    " + (IIF(TIME_UNIT = 'P' .AND. SUBSTR(INJ_TIME,1,2) <> '12',1,0) * ((VAL(SUBSTR(INJ_TIME,1,2)) + 12)*100 + "
    "VAL(SUBSTR(INJ_TIME,4,2))) )"
    " + (IIF(VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2)) = 0,1,0) * -1 )"
    " + (IIF(.NOT. ((TIME_UNIT = 'A' .AND. SUBSTR(INJ_TIME,1,2) =  '12') .OR. (TIME_UNIT = 'P' .AND. "
    "SUBSTR(INJ_TIME,1,2) <> '12') .OR. (VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2)) = 0)),1,0) * "
    "VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2))) ) ";

// Position 7, for example, has remainder 2 and is the value of the second row.
ConditionKind KindOfPosition(int position) {
  switch (position % 5) {
    case 0: return ConditionKind::Parameter;
    case 1: return ConditionKind::Operator;
    case 2: return ConditionKind::Value;
    case 3: return ConditionKind::Unit;
    default: return ConditionKind::Logic;
  }
}

std::string_view ColumnOfParameter(std::string_view parameter) {
  for (const ParameterColumn& c : kColumns) {
    if (parameter == c.item) return c.column;
  }
  return {};
}

std::string_view OperatorPart(std::string_view item) {
  for (const OperatorRule& rule : kOperators) {
    if (StartsWith(item, rule.start)) return rule.part;
  }
  return {};
}

std::string_view LogicPart(std::string_view word) {
  if (word == "AND") return ".AND. ";
  if (word == "OR") return ".OR. ";
  if (word == "NOT (&)") return ".AND. .NOT. ";
  return {};
}

// The constant is delimited by apostrophes, so one inside the text would end it early; such text
// yields no constant instead of being escaped.
std::optional<std::string> FilterStringConstant(std::string_view text) {
  if (text.find('\'') != std::string_view::npos) return std::nullopt;
  std::string constant;
  constant.reserve(text.size() + 2);
  constant += '\'';
  constant += text;
  constant += '\'';
  return constant;
}

// Anything but exactly four digits gives an empty string, so "99" is dropped rather than expanded.
std::string UsableDataYear(std::string_view dataYear) {
  if (dataYear.size() != 4) return {};
  for (char c : dataYear) {
    if (c < '0' || c > '9') return {};
  }
  return std::string(dataYear);
}

// Accepts 1 to 999 with surrounding blanks. The three-digit limit also keeps n and the later
// product with 365 far from overflow; "000", signs and decimals are refused.
std::optional<int> AgeValue(std::string_view value) {
  const std::string_view digits = TrimBlanks(value);
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

// The number is checked before the unit is looked at, so even Unknown needs a valid value. Six
// Months give "182.5 ", which matches what kAgeExpression computes for a stored six months.
std::optional<std::string> AgeValueToDays(std::string_view value, std::string_view unit) {
  const std::optional<int> n = AgeValue(value);
  if (!n) return std::nullopt;
  const double x = *n;
  if (unit == "Years") return std::to_string(*n * 365) + " ";
  if (unit == "Months") return General15(x * 30.416666666666668) + " ";
  if (unit == "Weeks") return std::to_string(*n * 7) + " ";
  if (unit == "Days") return std::string(value) + " ";
  if (unit == "Hours") return General15(x * 0.041666666666666664) + " ";
  if (unit == "Minutes") return General15(x * 0.0006944444444444445) + " ";
  if (unit == "Unknown") return std::string("72636 ");
  return std::string(value);
}

FilterBuild BuildFilterExpression(const FilterConditions& conditions) {
  FilterBuild build;
  FilterExpression& e = build.expression;
  auto& texts = e.conditionTexts;
  auto& parts = e.expressionParts;
  // Hidden positions stay empty in texts, so later steps treat them as not filled in. All texts
  // are copied before the passes start because a value looks back at its parameter and an age
  // looks ahead to its unit.
  for (int i = 0; i < kConditionPositions; ++i) {
    if (conditions.visible[static_cast<size_t>(i)]) texts[static_cast<size_t>(i)] = conditions.texts[static_cast<size_t>(i)];
  }

  // Returns a copy of the build as it stands: parts translated so far remain, but the whole
  // expression and the row texts have not been assembled.
  auto refuse = [&build](std::string message, int position) {
    build.ok = false;
    build.message = std::move(message);
    build.position = position;
    return build;
  };

  // First pass.
  for (int i = 0; i < kConditionPositions; ++i) {
    if (!conditions.visible[static_cast<size_t>(i)]) continue;
    const std::string& text = texts[static_cast<size_t>(i)];
    std::string& part = parts[static_cast<size_t>(i)];
    switch (KindOfPosition(i)) {
      case ConditionKind::Parameter: {
        const std::string_view column = ColumnOfParameter(text);
        if (!column.empty()) part = std::string(column) + " ";
        break;
      }
      case ConditionKind::Operator: part = OperatorPart(text); break;
      case ConditionKind::Value: {
        const std::string& parameter = texts[static_cast<size_t>(i - 2)];
        if (parameter == "Age") {
          // Kept unquoted, so a bad age, even one with an apostrophe, is reported by the second
          // pass with the age message.
          part = text;
        } else if (parameter.empty()) {
          part.clear();
        } else if (TrimBlanks(text).empty()) {
          part = kBlankValueTerm;
        } else {
          std::optional<std::string> constant = FilterStringConstant(text);
          if (!constant) return refuse(kApostropheMessage, i);
          part = *constant + " ";
        }
        break;
      }
      // The unit adds no text of its own; it acts only through the age conversion in the second
      // pass.
      case ConditionKind::Unit: part.clear(); break;
      case ConditionKind::Logic: part = LogicPart(text); break;
    }
  }

  // Second pass, over the parameter positions.
  for (int row = 0; row < kFilterRows; ++row) {
    const int k = RowStart(row);
    const std::string& parameter = texts[static_cast<size_t>(k)];
    if (!IsParameterItem(parameter)) continue;
    // The reported position k + 2 is the row's value, where the age was entered.
    if (!RewriteRow(parameter, k, texts, parts, conditions.dataYear)) return refuse(kInvalidAgeMessage, k + 2);
  }

  // The whole expression includes the logic parts in position order, while the row texts leave
  // them out and carry them separately.
  for (const std::string& part : parts) e.whole += part;
  e.row1 = parts[0] + parts[1] + parts[2] + parts[3];
  e.logic1 = parts[4];
  e.row2 = parts[5] + parts[6] + parts[7] + parts[8];
  e.logic2 = parts[9];
  e.row3 = parts[10] + parts[11] + parts[12] + parts[13];
  build.ok = true;
  return build;
}

}  // namespace plox
