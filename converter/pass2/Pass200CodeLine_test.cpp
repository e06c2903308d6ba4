/*
 * Lays slots into the codes line of a loaded record, runs FormatCodeLine and compares the codes
 * field place by place, so the expected strings fix where slashes, asterisks, ampersands and
 * blanks fall. Three tests go through CheckCodesField, which also closes the run and compares its
 * messages. The other two fill the line themselves, as they look at lengths and positions. Slots
 * and marks go in after the load and before the formatting.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Pass2In;
using testing_support::Pass2Run;

// A slot of the codes line: line, number on its line, '&' or not, code; a line below 0 gives a
// slot of blanks.
struct Slot {
  int line;
  int number;
  const char* code;
  bool ampersand = false;
};

// `field` leaves out its trailing blanks, which CheckCodesField adds. `illDefinedCount` is given
// apart from `marks` because DeleteIllDefinedCodes looks at it first: at 0 the codes stay,
// whatever the marks say.
struct Case {
  const char* what;
  std::vector<Slot> slots;
  const char* field;
  std::vector<std::string> messages;  // after the record's first
  char column42 = ' ';
  std::vector<IllDefinedMark> marks = {};
  int illDefinedCount = 0;
};

void CheckCodesField(const Case& c) {
  SCOPED_TRACE(c.what);
  Pass2Run run;
  run.Open();
  run.Load(Pass2In().Line());
  TWorkRecord& rec = run.p->rec;
  // Slots follow each other from position 1 without a gap, each of 2 + 2 + 1 + 5 characters: {1,
  // 2, "J189"} becomes "0102 J189 ".
  int position = 1;
  for (const Slot& s : c.slots) {
    char slot[32];
    if (s.line < 0) std::snprintf(slot, sizeof slot, "%10s", "");
    else std::snprintf(slot, sizeof slot, "%02d%02d%c%-5.5s", s.line, s.number, s.ampersand ? '&' : ' ', s.code);
    for (size_t i = 0; i < kCodeSlotLength; ++i) rec.codesLine.SetAt(static_cast<size_t>(position) + i, slot[i]);
    position += kCodeSlotLength;
  }
  for (IllDefinedMark m : c.marks) rec.illDefinedMarks[static_cast<size_t>(m)] = '1';
  rec.illDefinedCount = c.illDefinedCount;
  // With '#' in every place, a place that FormatCodeLine fails to blank shows up as a difference.
  rec.SetOutput(kCodesFieldStart, std::string(kCodesFieldLength, '#'));
  FormatCodeLine(*run.p);
  std::string expected = c.field;
  expected.resize(kCodesFieldLength, ' ');
  EXPECT_EQ(rec.CodesField(), expected);
  EXPECT_EQ(rec.OutputAt(42), c.column42);
  EXPECT_EQ(rec.echo.IsSet(EchoFlag::kDurationRejectCode), c.column42 == '9');
  run.Close();
  std::vector<std::string> texts = run.MessageTexts();
  texts.erase(texts.begin());
  EXPECT_EQ(texts, c.messages);
}

TEST(FinalCodeLine, LinesSlashesAsterisksAndAmpersands) {
  const std::string reformat = "     REFORMAT TO DELETE DUE TO IN PART II";
  const Case cases[] = {
      {"two codes on line 1", {{1, 1, "I21"}, {1, 2, "J189"}}, "I21  J189", {}},
      {"line 1 then line 2", {{1, 1, "I219"}, {2, 1, "I10"}}, "I219 /I10", {}},
      {"lines 1, 3 and Part II", {{1, 1, "I21"}, {3, 1, "I10"}, {10, 1, "J189"}}, "I21 //I10 *J189", {}},
      {"a first code on line 3", {{3, 1, "I21"}}, "//I21", {}},
      {"a first Part II code with its ampersand", {{10, 1, "X599", true}, {10, 2, "I21"}}, "*&X599  I21", {}},
      {"a first code on line 2 with its ampersand", {{2, 1, "X599", true}, {2, 2, "I21"}}, "/&X599  I21", {}},
      {"Part II lines 10 to 12 after one asterisk",
       {{1, 1, "I21"}, {10, 1, "J189"}, {11, 1, "E119"}, {11, 2, "I10"}, {12, 1, "N189"}},
       "I21 *J189  E119  I10  N189",
       {reformat, reformat}},
      {"a code on line 11 that does not open it", {{11, 2, "E119"}}, "*E119", {}},
      {"Part I lines 1 to 7",
       {{1, 1, "A01"}, {2, 1, "A02"}, {3, 1, "A03"}, {4, 1, "A04"}, {5, 1, "A05"}, {6, 1, "A06"}, {6, 2, "B06"}, {7, 1, "A07"}},
       "A01 /A02 /A03 /A04 /A05  A06  B06  A07",
       {"ASSIGN INTENTIONAL REJECT CODE 9"},
       '9'},
      {"a five-character code", {{1, 1, "C3490"}, {1, 2, "I10"}}, "C3490 I10", {}},
      {"a deleted code is passed over", {{1, 1, "I21"}, {1, 2, ""}, {2, 1, "I10"}}, "I21 /I10", {}},
      {"a blank slot ends the codes", {{1, 1, "I21"}, {-1, 0, ""}, {2, 1, "I10"}}, "I21", {}},
  };
  for (const Case& c : cases) CheckCodesField(c);
}

TEST(FinalCodeLine, IllDefinedCodes) {
  using M = IllDefinedMark;
  const std::string deleted = "     ILL DEFINED DELETED.";
  const Case cases[] = {
      {"R99 with I219", {{1, 1, "R99"}, {2, 1, "I219"}}, "/I219", {deleted}, ' ', {M::kR99, M::kOther}, 1},
      {"R99 alone", {{1, 1, "R99"}}, "R99", {}, ' ', {M::kR99}, 1},
      {"R99 and R98 alone", {{1, 1, "R99"}, {1, 2, "R98"}}, "R98", {}, ' ', {M::kR99, M::kR98}, 2},
      {"R970 with R99 and R98", {{1, 1, "R970"}, {1, 2, "R99"}, {1, 3, "R98"}}, "R970  R98", {}, ' ',
       {M::kR97, M::kR99, M::kR98}, 2},
      {"R970 with R98 and another code",
       {{1, 1, "R970"}, {1, 2, "R98"}, {1, 3, "I10"}},
       "R970  I10",
       {deleted},
       ' ',
       {M::kR97, M::kR98, M::kOther},
       1},
      // Every code beginning "R97" stays beside the kept code.
      {"R97 and R979 with R99 and R98", {{1, 1, "R97"}, {1, 2, "R979"}, {1, 3, "R99"}, {1, 4, "R98"}}, "R97  R979  R98",
       {}, ' ', {M::kR97, M::kR99, M::kR98}, 2},
      {"R971 with R960 and R99", {{1, 1, "R960"}, {1, 2, "R971"}, {2, 1, "R99"}}, "R960  R971", {}, ' ',
       {M::kR97, M::kR960, M::kR99}, 2},
      {"no ill-defined count", {{1, 1, "R99"}, {1, 2, "I10"}}, "R99  I10", {}, ' ', {M::kR99, M::kOther}, 0},
  };
  for (const Case& c : cases) CheckCodesField(c);
}

TEST(FinalCodeLine, ASingleCodeLosesItsAmpersand) {
  const std::string dropped = "     & DELETED FROM SINGLE CODE ON RECORD";
  CheckCodesField({"four characters", {{1, 1, "X599", true}}, "X599", {dropped}});
  // "&X5990" moves one place left; without the blanks then put behind it, the last '0' would stay
  // and give "X59900".
  CheckCodesField({"five characters", {{1, 1, "X5990", true}}, "X5990", {dropped}});
  CheckCodesField({"two codes keep it", {{1, 1, "X599", true}, {1, 2, "I21"}}, "&X599  I21", {}});
}

TEST(FinalCodeLine, AFullCodesLineStaysInsideTheField) {
  std::vector<Slot> slots;
  for (int n = 1; n <= 15; ++n) slots.push_back({n <= 9 ? n : 10 + (n % 3), n, "X5990", true});
  Pass2Run run;
  run.Load(Pass2In().Line());
  TWorkRecord& rec = run.p->rec;
  int position = 1;
  for (const Slot& s : slots) {
    char slot[32];
    std::snprintf(slot, sizeof slot, "%02d%02d&%-5.5s", s.line, s.number % 100, s.code);
    for (size_t i = 0; i < kCodeSlotLength; ++i) rec.codesLine.SetAt(static_cast<size_t>(position) + i, slot[i]);
    position += kCodeSlotLength;
  }
  FormatCodeLine(*run.p);
  EXPECT_EQ(rec.output.Length(), kQinLength);
  EXPECT_EQ(rec.codeLine.codeCount, 15);
  EXPECT_LE(rec.codeLine.outputPosition, static_cast<int>(kCodesFieldLength));
  EXPECT_EQ(std::string(rec.output.View()).substr(170, 4), "UUU9");
}

// An output image that a NUL ends inside the codes field takes codes, slashes and asterisks only
// up to its end: nothing is written past it, and the NUL stays.
TEST(FinalCodeLine, AnImageCutShortTakesCodesOnlyUpToItsEnd) {
  const struct {
    int end;  // the place of the NUL in the codes field
    std::vector<Slot> slots;
    const char* field;
  } cases[] = {
      {7, {{1, 1, "I21"}, {3, 1, "I10"}}, "I21 //I"},
      {2, {{3, 1, "I21"}}, "//"},
      {4, {{10, 1, "X599", true}, {10, 2, "I21"}}, "*&X5"},
      {0, {{1, 1, "I21"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Pass2Run run;
    run.Load(Pass2In().Line());
    TWorkRecord& rec = run.p->rec;
    int position = 1;
    for (const Slot& s : c.slots) {
      char slot[32];
      std::snprintf(slot, sizeof slot, "%02d%02d%c%-5.5s", s.line, s.number, s.ampersand ? '&' : ' ', s.code);
      for (size_t i = 0; i < kCodeSlotLength; ++i) rec.codesLine.SetAt(static_cast<size_t>(position) + i, slot[i]);
      position += kCodeSlotLength;
    }
    rec.output.SetAt(kCodesFieldStart + static_cast<size_t>(c.end), '\0');
    FormatCodeLine(*run.p);
    // The length runs to the first NUL, so overwriting it would lengthen the image. In the first
    // case I10 starts at place 6 and the NUL is at 7, which leaves room for the 'I' alone.
    EXPECT_EQ(rec.output.Length(), kCodesFieldStart + static_cast<size_t>(c.end));
    EXPECT_EQ(std::string(rec.output.data + kCodesFieldStart, static_cast<size_t>(c.end)), c.field);
  }
}

}  // namespace
}  // namespace plox::vorel200
