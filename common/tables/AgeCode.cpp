#include "common/tables/AgeCode.h"

#include <charconv>

#include "common/base/strfuns.h"

namespace plox {

namespace {

struct UnitWords {
  char digit;
  std::string_view words[9];
};

// Accepted unit words. There is no one-letter word for months or minutes: "M" is not accepted.
constexpr UnitWords kUnits[] = {
    {'1', {"YEAR", "YEARS", "YR", "YRS", "YE", "Y", "YS"}},
    {'2', {"MO", "MON", "MONS", "MTH", "MTHS", "MONTH", "MONTHS", "MOTNHS", "MOS"}},
    {'3', {"WEEK", "WEEKS", "WK", "WKS", "WE", "W"}},
    {'4', {"DAY", "DAYS", "DY", "DYS", "DA", "D"}},
    {'5', {"HOUR", "HOURS", "HR", "HRS", "HO", "H"}},
    {'6', {"MIN", "MINS", "MINUTE", "MINUTES", "MI"}},
    {'9', {"UNKNOWN", "UN", "U"}},
};

std::string_view WordOfUnit(char digit) {
  switch (digit) {
    case '0':
    case '1': return "YEARS";
    case '2': return "MONTHS";
    case '3': return "WEEKS";
    case '4': return "DAYS";
    case '5': return "HOURS";
    case '6': return "MINUTES";
    default: return "UNKNOWN";
  }
}

// The value as "%0<width>ld" writes it (the sign counts in the width), without the formatter:
// the writers of the .10N file and of every stored row make one age code per certificate.
std::string ZeroPadded(long value, size_t width) {
  char digits[24];
  const unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const size_t count = static_cast<size_t>(end - digits);
  const size_t sign = value < 0 ? 1 : 0;
  std::string text;
  if (sign != 0) text += '-';
  if (count + sign < width) text.append(width - count - sign, '0');
  text.append(digits, count);
  return text;
}

}  // namespace

std::optional<char> DurationUnitDigit(std::string_view unitWord) {
  if (unitWord.empty()) return std::nullopt;
  for (const UnitWords& unit : kUnits) {
    for (std::string_view word : unit.words) {
      if (!word.empty() && word == unitWord) return unit.digit;
    }
  }
  return std::nullopt;
}

void ParseDurationUnit(std::string_view unitWord, std::string_view /*ageValue*/, std::string& unitDigit) {
  if (auto digit = DurationUnitDigit(unitWord)) unitDigit = std::string(1, *digit);
}

AgeParts UnitWord(std::string_view ageCode) {
  AgeParts parts;
  parts.word = std::string(WordOfUnit(ageCode.empty() ? '\0' : ageCode.front()));
  if (parts.word == "UNKNOWN") {
    parts.value = "999";
    return parts;
  }
  // Right-aligned in four characters with the unit digit blanked, the rest read as a number.
  std::string aligned = ageCode.size() < 4 ? std::string(4 - ageCode.size(), ' ') + std::string(ageCode)
                                           : std::string(ageCode);
  aligned[0] = ' ';
  parts.value = ZeroPadded(to_long(aligned), 0);  // "%ld"
  return parts;
}

void UnitWord(FixedText<4>& ageText, FixedText<10>& unitWord) {
  AgeParts parts = UnitWord(ageText.View());
  ageText = parts.value;
  unitWord = parts.word;
}

std::string FormatAgeCode(std::string_view ageValue, std::string_view unitWord) {
  std::optional<char> digit = DurationUnitDigit(unitWord);
  if (!digit || *digit == '9' || *digit == '0') return std::string(kUnknownAgeCode);
  std::string_view value = ageValue.substr(0, 4);
  if (value.size() == 4) return ZeroPadded(to_long(value), 4);
  return std::string(1, *digit) + ZeroPadded(to_long(value), 3);
}

void FormatAgeCode(FixedText<4>& ageText, std::string_view unitWord) {
  ageText = FormatAgeCode(ageText.View(), unitWord);
}

}  // namespace plox
