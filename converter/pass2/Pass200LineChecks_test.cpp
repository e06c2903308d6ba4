#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/pass2/output_phase_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::OutputPhaseTest;
using testing_support::Pass2In;

// One Part I line: the code of its first term and that term's duration ("" none); an empty code
// leaves the line without terms.
struct LineOf {
  const char* code;
  const char* duration;
};

class LineChecksTest : public OutputPhaseTest {
 public:
  // Part I lines 1, 2, ... from `lines`, one term each.
  void Lines(const std::vector<LineOf>& lines, const char* age = "1065") {
    Load(Pass2In().Set("age", age));
    TWorkRecord& rec = Rec();
    int line = 0;
    for (const LineOf& l : lines) {
      ++line;
      if (*l.code == '\0') continue;
      char ern[24];
      std::snprintf(ern, sizeof ern, "1000%02d", line % 100);
      Term(line, 1, ern, l.code);
      if (*l.duration != '\0') {
        rec.durations.Set(line, 1, TDurationCell{FixedText<3>(l.duration)});
        ++rec.durationCount;
      }
    }
    // Trailing empty lines count too, and the record has no line beyond Part I.
    rec.lastPart1Line = rec.lastLine = static_cast<int>(lines.size());
  }
  char Check() {
    CheckDurationSequence(*run.p);
    return Rec().intentionalReject;
  }
};

TEST_F(LineChecksTest, TheDurationSequenceEdgeCases) {
  struct Case {
    const char* name;
    std::vector<LineOf> lines;
    char code;
  } cases[] = {
      {"growing down the lines", {{"I219", "402"}, {"I10", "203"}, {"E119", "001"}}, ' '},
      {"the first line longer than both", {{"I219", "001"}, {"I10", "203"}, {"E119", "402"}}, '5'},
      {"two lines: the first violation names its line", {{"I219", "001"}, {"I10", "402"}}, '1'},
      {"two cancer lines are no pair", {{"C349", "001"}, {"C780", "402"}}, ' '},
      {"a cancer line and another", {{"C349", "001"}, {"I10", "402"}}, '1'},
      {"701 stands for the age", {{"I219", "701"}, {"I10", "402"}}, '1'},
      {"701 of a younger decedent", {{"I219", "402"}, {"I10", "701"}}, ' '},
      {"special durations are unknown", {{"I219", "999"}, {"I10", "402"}}, ' '},
      {"minutes against hours", {{"I219", "510"}, {"I10", "630"}}, '1'},
      // The same length is no contradiction, in the same unit or another.
      {"equal durations", {{"I219", "203"}, {"I10", "203"}}, ' '},
      {"two weeks above fourteen days", {{"I219", "302"}, {"I10", "414"}}, ' '},
      {"three equal durations", {{"I219", "203"}, {"I10", "203"}, {"E119", "203"}}, ' '},
      {"a category of the table", {{"I219", "600"}, {"I10", "402"}}, ' '},
      {"a violation of the table", {{"I219", "099"}, {"I10", "600"}}, '1'},
      {"a chain with two violations", {{"I219", "001"}, {"I10", "005"}, {"E119", "003"}, {"J189", "002"}}, '5'},
      {"one violation down a chain", {{"I219", "402"}, {"I10", "203"}, {"E119", "001"}, {"J189", "402"}}, '3'},
  };
  for (const Case& c : cases) {
    Lines(c.lines);
    EXPECT_EQ(Check(), c.code) << c.name;
    EXPECT_EQ(Rec().echo.IsSet(EchoFlag::kDurationRejectCode), c.code != ' ') << c.name;
  }
}

TEST_F(LineChecksTest, ALineWithTwoTermsHasNoDuration) {
  Lines({{"I219", "001"}, {"I10", "402"}});
  Term(1, 2, "100102", "E119");
  EXPECT_EQ(Check(), ' ');
}

TEST_F(LineChecksTest, GapFillingOverEmptyLinesWithNoDurationBelowEnds) {
  Lines({{"I219", "402"}, {"", ""}, {"I10", ""}, {"E119", ""}, {"", ""}});
  Term(2, 1, "000000", "");
  Rec().durationCount = 2;
  EXPECT_EQ(Check(), ' ');
  // An empty line whose lines below hold a duration takes it.
  Lines({{"I219", "001"}, {"", ""}, {"I10", "402"}});
  Term(2, 1, "000000", "");
  Rec().durationCount = 2;
  EXPECT_EQ(Check(), '5');
}

TEST_F(LineChecksTest, TheCheckCoversEveryPartOneLineOfALongRecord) {
  Lines({{"I219", ""}, {"I10", ""}, {"E119", ""}, {"J189", ""}, {"N19", ""}, {"K567", "001"}, {"F03", "402"}});
  EXPECT_EQ(Check(), '6');
  Lines({{"I219", ""}, {"I10", ""}, {"E119", ""}, {"J189", ""}, {"N19", ""}, {"K567", ""}, {"F03", ""}, {"I64", "001"},
         {"A419", "402"}});
  EXPECT_EQ(Check(), '8');
  // The line limit then merges lines 6 to 9 into line 5, with code '9'.
  CheckPartOneLines(*run.p);
  TWorkRecord& rec = Rec();
  // The record is not reloaded, so '9' replaces the '8' of the duration check.
  EXPECT_EQ(rec.intentionalReject, '9');
  EXPECT_EQ(rec.lastPart1Line, 5);
  EXPECT_EQ(rec.TermsOn(5), 5);
  EXPECT_EQ(rec.entities.At(5, 5).Number(), "100009");
  EXPECT_EQ(rec.durations.At(5, 4).code.View(), "001");
  EXPECT_TRUE(rec.echo.IsSet(EchoFlag::kMoreThan5Lines));
}

TEST_F(LineChecksTest, SevenLinesWithLineTwoEmpty) {
  Lines({{"I219", ""}, {"", ""}, {"E119", ""}, {"J189", ""}, {"N19", ""}, {"K567", ""}, {"F03", ""}});
  CheckPartOneLines(*run.p);
  TWorkRecord& rec = Rec();
  EXPECT_EQ(rec.intentionalReject, '9');
  EXPECT_EQ(rec.lastPart1Line, 5);
  EXPECT_EQ(rec.entities.At(2, 1).Number(), "100003") << "line 2 removed";
  EXPECT_EQ(rec.TermsOn(5), 2) << "the sixth line merged into line 5";
  EXPECT_EQ(rec.entities.At(5, 2).Number(), "100007");
  EXPECT_EQ(run.p->counts.Record(RecordCount::kMoreThan5Lines), 1);
  const auto messages = StepMessages();
  EXPECT_EQ(messages, (std::vector<std::string>{"RECORD HAS MORE THAN 5 LINES IN PART 1",
                                                "LINE 06 HAS NO CODES.  ADJUST PRECEDING LINES ACCORDINGLY"}));
}

TEST_F(LineChecksTest, AMergeBeyondTwelveTermsOfLineFiveRaisesReasonNine) {
  Lines({{"I219", ""}, {"I10", ""}, {"E119", ""}, {"J189", ""}, {"N19", ""}, {"K567", ""}});
  for (int t = 2; t <= 12; ++t) Term(6, t, "100600", "K567");
  CheckPartOneLines(*run.p);
  EXPECT_EQ(Rec().TermsOn(5), 12);
  // Column 43 is where WriteRejectReason puts '3'; the character does not tell which reason it
  // was.
  EXPECT_EQ(Rec().OutputAt(43), '3');
}

TEST(Pass200LineChecks, CategoriesAndTheirComparison) {
  EXPECT_EQ(DurationCategory("600"), 1);
  EXPECT_EQ(DurationCategory("299"), 5);
  EXPECT_EQ(DurationCategory("099"), 6);
  // The category does not follow from the first digit alone: 600 gives 1, 630 gives 7.
  EXPECT_EQ(DurationCategory("630"), 7);
  EXPECT_EQ(DurationCategory("105"), 12);
  EXPECT_EQ(DurationCategory("8AB"), 0);
  EXPECT_TRUE(DurationsContradict("201", "400"));  // a month above a day of the table's own category
  // The first argument is the upper line, so swapping the two turns the answer round.
  EXPECT_FALSE(DurationsContradict("001", "105"));
  EXPECT_TRUE(DurationsContradict("105", "001"));
  EXPECT_FALSE(DurationsContradict("7AB", "001"));
  EXPECT_FALSE(DurationsContradict("203", "203"));
  EXPECT_TRUE(DurationsContradict("204", "203"));
}

}  // namespace
}  // namespace plox::vorel200
