// Three tests that several steps of the second pass share: the duration-against-age comparison,
// the mitral stenosis numbers and the count of records whose entity numbers the pass changed.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "common/base/strfuns.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

// The class of a duration by its value.
struct TSpecialDuration {
  int value;
  int durationClass;
};
constexpr std::array<TSpecialDuration, 18> kSpecialDurations = {{
    {600, 1}, {699, 1}, {500, 2}, {599, 2}, {400, 3}, {499, 3}, {300, 4}, {399, 4}, {200, 5}, {299, 5},
    {707, 6}, {771, 6}, {702, 7}, {772, 7}, {703, 8}, {704, 15}, {705, 16}, {706, 17},
}};
constexpr int kUnknownDuration = 999;  // class 18
constexpr int kLongestClass = 18;
constexpr int kYearsClass = 14;        // '0' and '1': years

// Row: the class of the second duration (1 to 18); character c - 1: the class c of the first.
// '0': the first duration is the longer; '1': it is not.
constexpr std::array<std::string_view, kLongestClass> kComparisonMatrix = {
    "100001111000001110",  // 1
    "110001111100001110",  // 2
    "111001111110001110",  // 3
    "111101111111001110",  // 4
    "111111111111101110",  // 5
    "111111111111111111",  // 6
    "111111111111111111",  // 7
    "111111111111111111",  // 8
    "100001111111111110",  // 9
    "110001111111111110",  // 10
    "111001111111111110",  // 11
    "111101111111111110",  // 12
    "111111111111111110",  // 13
    "111111111111111111",  // 14
    "111111111111111110",  // 15
    "111111111111111110",  // 16
    "111111111111111111",  // 17
    "111111111111111111",  // 18
};

// The minutes of a duration of classes 9 to 14, by its first character.
int64_t Minutes(std::string_view code, int value) { return UnitMinutes(code.empty() ? ' ' : code[0], value % 100); }

constexpr std::array<std::string_view, 6> kMitralStenosis = {"079362", "079365", "079368", "080050", "105556", "126813"};

// Step 2 of the comparison for one buffer: its value, a "701" rewritten to the age number.
int TakeValue(FixedText<3>& buffer, int ageNumber) {
  int value = to_long(buffer.View());
  if (value == 701) {
    value = ageNumber;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", ageNumber);
    buffer = digits;
  }
  return value;
}

int ClassOf(std::string_view code, int value) {
  for (const TSpecialDuration& special : kSpecialDurations)
    if (special.value == value) return special.durationClass;
  if (value == kUnknownDuration) return kLongestClass;
  switch (code.empty() ? ' ' : code[0]) {
    case '6': return 9;
    case '5': return 10;
    case '4': return 11;
    case '3': return 12;
    case '2': return 13;
    case '0': case '1': return kYearsClass;
    default: return 0;
  }
}

}  // namespace

int64_t UnitMinutes(char unit, int64_t count) {
  switch (unit) {
    case '0': return count * 525600;
    case '1': return count * 525600 + 52560000;
    case '2': return count * 43200;
    case '3': return count * 10080;
    case '4': return count * 1440;
    case '5': return count * 60;
    case '6': return count;
    default: return 0;
  }
}

int DurationClass(std::string_view code) { return ClassOf(code, to_long(code.substr(0, 3))); }

int CompareDurationAgainstAge(TWorkRecord& rec) {
  rec.durationGreater = '0';
  const int ageNumber = rec.header.ageNumber;
  const int firstValue = TakeValue(rec.firstDuration, ageNumber);
  const int firstClass = ClassOf(rec.firstDuration.View(), firstValue);
  if (firstClass == 0) return 1;
  const int secondValue = TakeValue(rec.secondDuration, ageNumber);
  const int secondClass = ClassOf(rec.secondDuration.View(), secondValue);
  if (secondClass == 0) return 1;

  if (firstClass == kLongestClass && secondClass == kYearsClass) {
    if (secondValue == 1) rec.durationGreater = '1';
  } else if (firstClass >= 9 && firstClass <= kYearsClass && secondClass >= 9 && secondClass <= kYearsClass) {
    if (Minutes(rec.secondDuration.View(), secondValue) < Minutes(rec.firstDuration.View(), firstValue))
      rec.durationGreater = '1';
  } else if (kComparisonMatrix[static_cast<size_t>(secondClass - 1)][static_cast<size_t>(firstClass - 1)] == '0') {
    rec.durationGreater = '1';
  }
  return 1;
}

bool IsMitralStenosis(std::string_view ern) {
  const std::string_view number = ern.substr(0, 6);
  for (std::string_view m : kMitralStenosis)
    if (number == m) return true;
  return false;
}

int CountCodingChange(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  // A cell empty before or after counts as a change only with an ampersand E-code position or a
  // record rejected with a reason.
  const bool emptyCounts = !(rec.ampersandECodePosition.line == 0 && rec.OutputAt(43) != '3');
  // A cell's seven characters are looked at as one word: empty is seven '0', and the same seven
  // characters are the same cell (other words are compared as texts, up to their first NUL).
  static_assert(sizeof(TEntityCell) == 8);
  constexpr uint64_t kSeven = std::bit_cast<uint64_t>(std::array<unsigned char, 8>{255, 255, 255, 255, 255, 255, 255, 0});
  constexpr uint64_t kEmpty = std::bit_cast<uint64_t>(std::array<char, 8>{'0', '0', '0', '0', '0', '0', '0', 0});
  // Most records end with the grid they began with: then no cell differs from what it was, and
  // without empty cells counting, nothing is counted.
  static_assert(std::is_trivially_copyable_v<TGrid<TEntityCell>> &&
                sizeof(TGrid<TEntityCell>) == sizeof(TEntityCell) * kGridSize * kGridSize);
  if (!emptyCounts && std::memcmp(&rec.entities, &rec.initialEntities, sizeof rec.entities) == 0) return 1;
  for (int line = 1; line <= kLastGridLine; ++line) {
    for (int term = 1; term <= kLastGridLine; ++term) {
      const TEntityCell& now = rec.entities.At(line, term);
      const TEntityCell& initial = rec.initialEntities.At(line, term);
      uint64_t a;
      uint64_t b;
      std::memcpy(&a, now.text.data, 8);
      std::memcpy(&b, initial.text.data, 8);
      a &= kSeven;
      b &= kSeven;
      if (a != kEmpty && b != kEmpty) {
        if (a == b || now == initial) continue;
      } else if (!emptyCounts) {
        continue;
      }
      ++p.counts.Record(RecordCount::kCodingChange);
      return 1;
    }
  }
  return 1;
}

}  // namespace plox::vorel200
