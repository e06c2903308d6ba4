// Age codes and time-unit words. A decedent's age is stored as a four-character age code (a unit
// digit and a three-digit value); on screen and in the certificate record it is a number with a
// unit word beside it ("45" and "YEARS").
//
// Unit digits: 0 or 1 years, 2 months, 3 weeks, 4 days, 5 hours, 6 minutes, 9 unknown.
// "9999" is the code of an unknown age.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"

namespace plox {

inline constexpr std::string_view kUnknownAgeCode = "9999";

// The unit digit of an accepted unit word (exact, upper case, whole word), nothing otherwise.
std::optional<char> DurationUnitDigit(std::string_view unitWord);

// Sets `unitDigit` to the one-character unit text of `unitWord` when the word is accepted and
// leaves it as it was otherwise. The age value does not steer the unit; it is taken because the
// callers hand the pair together.
void ParseDurationUnit(std::string_view unitWord, std::string_view ageValue, std::string& unitDigit);

// The unit word and the age value of an age code: "1045" gives "45" and "YEARS"; any unit outside
// 0 to 6 gives "UNKNOWN" and "999".
struct AgeParts {
  std::string value;
  std::string word;
};
AgeParts UnitWord(std::string_view ageCode);
// In place, as the record reader uses it: the age text holds the code on entry and the value on
// return.
void UnitWord(FixedText<4>& ageText, FixedText<10>& unitWord);

// The four-character age code of a value as typed and its unit word. A word that is not accepted
// (an empty word, a misspelling) makes the unit unknown and gives "9999", like "UNKNOWN" does.
// Only the first four characters of the value count (the width of the record's age field); a
// value of exactly four characters is taken as a complete code.
std::string FormatAgeCode(std::string_view ageValue, std::string_view unitWord);
// In place, as the record writer uses it: the age text holds the value on entry and the code on
// return.
void FormatAgeCode(FixedText<4>& ageText, std::string_view unitWord);

}  // namespace plox
