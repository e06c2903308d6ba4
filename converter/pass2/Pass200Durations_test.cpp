/*
 * Checks the duration comparison and its classes, the mitral stenosis numbers and the count of
 * changed records. Pairs of durations go through Compare, and the cases are spread over the ways a
 * pair can be decided: no class, the rule for 999 against years, minutes, or the matrix. The
 * counting test puts the same three cells into the current and the initial grid, applies a change
 * and counts twice.
 */
#include <gtest/gtest.h>

#include "common/base/strfuns.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Pass2In;
using testing_support::Pass2Run;

struct Comparison {
  const char* first;
  const char* second;
  char greater;
  const char* age = "1065";
};

// Sets the age and both buffers on every call, since the comparison overwrites a "701" in place
// and the record is reused. The 'x' makes sure the flag comes from the comparison. `greater` is
// not read here; the caller checks the result.
char Compare(const Comparison& c, TWorkRecord& rec) {
  rec.header.ageNumber = to_long(ThreeCharacterAge(c.age).View());
  rec.firstDuration = c.first;
  rec.secondDuration = c.second;
  rec.durationGreater = 'x';
  CompareDurationAgainstAge(rec);
  return rec.durationGreater;
}

TEST(DurationComparison, EdgeCasesAndOnePairFromEachRegion) {
  // Between ordinary durations the flag is '1' just when the first has more minutes: "101" is
  // 525600 + 52560000 = 53085600 against 52034400 for "099", while "212" is 12 * 43200 = 518400,
  // less than the 525600 of "001". "500" against "600" is class 2 against 1: row 1, second
  // character, '0', so the flag is '1'.
  const Comparison cases[] = {
      {"010", "065", '0'}, {"070", "065", '1'}, {"999", "001", '1'}, {"999", "002", '0'}, {"999", "101", '0'},
      {"500", "600", '1'}, {"600", "500", '0'}, {"212", "001", '0'}, {"101", "099", '1'},
      // No class for the first: the flag stays '0'.
      {"801", "001", '0'}, {"901", "001", '0'}, {"   ", "001", '0'}, {"001", "   ", '0'},
      // The matrix: special classes against each other and against ordinary durations.
      {"600", "600", '0'},  // class 1 against itself
      {"707", "001", '0'},  // 6 against 14
      {"001", "707", '0'},  // 14 against 6: the row of 6 is all '1'
      {"704", "001", '0'},  // 15 against 14: the row of 14 is all '1'
      {"001", "704", '0'},
      {"999", "704", '1'},  // 18 against 15
      {"704", "999", '0'},
      {"703", "600", '0'},  // 8 against 1
      {"999", "600", '1'},  // 18 against 1
      {"401", "600", '1'},  // 11 against 1
      {"600", "605", '0'},  // 1 against 9: row 9 column 1 is '1'
      {"612", "600", '0'},  // 9 against 1
      {"200", "212", '0'},  // 5 against 13
      {"212", "200", '0'},  // 13 against 5
      {"001", "200", '1'},  // 14 against 5
      {"999", "999", '0'},
      // Minutes between ordinary durations of each unit.
      {"302", "410", '1'},  // 2 weeks against 10 days
      {"410", "302", '0'},
      {"523", "401", '0'},  // 23 hours against 1 day
      {"659", "501", '0'},
      {"201", "330", '0'},  // a month (43200 minutes) against 30 weeks (302400)
      {"330", "201", '1'},
  };
  TWorkRecord rec;
  for (const Comparison& c : cases) EXPECT_EQ(Compare(c, rec), c.greater) << c.first << " against " << c.second;
}

// Every place of the comparison matrix that a comparison reads, from a duration of each class:
// row the class of the second duration, column that of the first; '0' the first is the longer.
TEST(DurationComparison, EveryPlaceOfTheMatrix) {
  // A separate copy of the matrix, so that a character changed in the code under test fails here.
  const char* const matrix[18] = {
      "100001111000001110", "110001111100001110", "111001111110001110", "111101111111001110",
      "111111111111101110", "111111111111111111", "111111111111111111", "111111111111111111",
      "100001111111111110", "110001111111111110", "111001111111111110", "111101111111111110",
      "111111111111111110", "111111111111111111", "111111111111111110", "111111111111111110",
      "111111111111111111", "111111111111111111",
  };
  // A duration of each class 1 to 18.
  const char* const ofClass[18] = {"600", "500", "400", "300", "200", "707", "702", "703", "605",
                                   "505", "405", "305", "205", "010", "704", "705", "706", "999"};
  TWorkRecord rec;
  for (int second = 1; second <= 18; ++second) {
    for (int first = 1; first <= 18; ++first) {
      // Two durations of classes 9 to 14 compare by their minutes; 999 against years by its own rule.
      if (first >= 9 && first <= 14 && second >= 9 && second <= 14) continue;
      if (first == 18 && second == 14) continue;
      // A '0' in the matrix means the flag '1'. The skips above leave out 36 + 1 of the 324 pairs,
      // which are decided without the matrix.
      const char expected = matrix[second - 1][first - 1] == '0' ? '1' : '0';
      EXPECT_EQ(Compare({ofClass[first - 1], ofClass[second - 1], expected}, rec), expected)
          << "first " << ofClass[first - 1] << " (class " << first << "), second " << ofClass[second - 1] << " (class "
          << second << ")";
    }
  }
}

TEST(DurationComparison, SevenOhOneTakesTheAgeNumber) {
  TWorkRecord rec;
  // The age 65 is written back as three digits, "065", and compared with itself: equal is not
  // longer.
  EXPECT_EQ(Compare({"701", "065", '0', "1065"}, rec), '0');
  EXPECT_EQ(rec.firstDuration, "065") << "the buffer holds the age";
  EXPECT_EQ(Compare({"010", "701", '0', "1065"}, rec), '0');
  EXPECT_EQ(rec.secondDuration, "065");
  // The age "4003" becomes 403, which is 3 * 1440 = 4320 minutes against 525600.
  EXPECT_EQ(Compare({"701", "001", '1', "4003"}, rec), '0') << "3 days are not longer than a year";
  EXPECT_EQ(rec.firstDuration, "403");
  EXPECT_EQ(Compare({"701", "302", '1', "1075"}, rec), '1');
}

TEST(DurationComparison, Classes) {
  // Special values are looked up before the first character is, so "600" is class 1 but "601"
  // class 9. "701" has no class until the comparison has put the age in its place.
  const std::pair<const char*, int> cases[] = {
      {"600", 1}, {"699", 1}, {"500", 2}, {"599", 2}, {"400", 3}, {"499", 3}, {"300", 4}, {"399", 4}, {"200", 5},
      {"299", 5}, {"707", 6}, {"771", 6}, {"702", 7}, {"772", 7}, {"703", 8}, {"704", 15}, {"705", 16}, {"706", 17},
      {"999", 18}, {"601", 9}, {"501", 10}, {"401", 11}, {"301", 12}, {"201", 13}, {"001", 14}, {"101", 14},
      {"701", 0},  {"708", 0}, {"801", 0}, {"901", 0}, {"   ", 0},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(DurationClass(code), expected) << code;
}

TEST(SharedTests, MitralStenosis) {
  for (const char* ern : {"079362", "079365", "079368", "080050", "105556", "126813", "0793620"})
    EXPECT_TRUE(IsMitralStenosis(ern)) << ern;
  for (const char* ern : {"079363", "079361", "07936", "", "126814"}) EXPECT_FALSE(IsMitralStenosis(ern)) << ern;
}

TEST(SharedTests, CountCodingChange) {
  struct Case {
    const char* what;
    void (*change)(TWorkRecord&);
    long counted;
  };
  // A cell empty before or after is passed over, unless there is an ampersand E-code position or a
  // '3' in column 43. Then even a cell empty in both grids counts, so those two cases give 1 with
  // no cell changed.
  const Case cases[] = {
      {"unchanged", [](TWorkRecord&) {}, 0},
      {"an entity number changed", [](TWorkRecord& rec) { rec.entities.Mutable(1, 2)->Set("107202", '0'); }, 1},
      {"only a term status changed", [](TWorkRecord& rec) { rec.entities.Mutable(2, 1)->SetStatus('1'); }, 1},
      {"an ampersand E-code position kept", [](TWorkRecord& rec) { rec.ampersandECodePosition = {10, 1}; }, 1},
      {"reject code 3", [](TWorkRecord& rec) { rec.SetOutput(43, '3'); }, 1},
      {"reject code 2", [](TWorkRecord& rec) { rec.SetOutput(43, '2'); }, 0},
      {"a cell emptied", [](TWorkRecord& rec) { *rec.entities.Mutable(2, 1) = TEntityCell{}; }, 0},
      {"the same text, other bytes after its end",
       [](TWorkRecord& rec) {
         // Both texts end after three characters and differ only behind the NUL: the
         // seven-character words differ, the texts do not.
         rec.entities.Mutable(1, 2)->text.SetAt(3, '\0');
         rec.initialEntities.Mutable(1, 2)->text.SetAt(3, '\0');
         rec.initialEntities.Mutable(1, 2)->text.SetAt(4, 'X');
       },
       0},
      {"the last cell changed",
       [](TWorkRecord& rec) {
         // Both grids need a number here; with the initial cell left empty, as in the next case,
         // nothing is counted.
         rec.initialEntities.Mutable(12, 12)->Set("106000", '0');
         rec.entities.Mutable(12, 12)->Set("107202", '0');
       },
       1},
      {"the last cell filled", [](TWorkRecord& rec) { rec.entities.Mutable(12, 12)->Set("107202", '0'); }, 0},
      {"only a cell outside lines and terms 1 to 12 changed",
       [](TWorkRecord& rec) {
         rec.entities.Mutable(0, 3)->Set("107202", '0');
         rec.entities.Mutable(4, 0)->Set("107202", '0');
       },
       0},
  };
  for (const Case& c : cases) {
    Pass2Run run;
    run.Load(Pass2In().Line());
    TWorkRecord& rec = run.p->rec;
    for (const auto& [line, term] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}}) {
      rec.entities.Mutable(line, term)->Set("106000", '0');
      *rec.initialEntities.Mutable(line, term) = rec.entities.At(line, term);
    }
    c.change(rec);
    CountCodingChange(*run.p);
    // Counting changes neither grid and stops at the first changed cell, so a second call adds the
    // same 0 or 1 again.
    CountCodingChange(*run.p);
    EXPECT_EQ(run.p->counts.Record(RecordCount::kCodingChange), 2 * c.counted) << c.what;
  }
}

}  // namespace
}  // namespace plox::vorel200
