// The splitting of the cause text into lines and terms, as the .2IN record shows it: entries of
// line, position and code, durations, counts per line and the last lines, the status and the
// reject reasons of the splitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/pass1/pass1_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Durations;
using testing_support::Entries;
using testing_support::PassOutput;
using testing_support::PassRunner;
using testing_support::Vorel100;

// The counts of lines 1 to 12 and the two last lines (.2IN columns 357 to 384) from the counts
// of the lines used.
std::string Counts(std::initializer_list<std::pair<int, int>> lineCounts, int lastPart1, int last) {
  std::string counts(24, '0');
  char two[8];
  for (auto [line, count] : lineCounts) {
    std::snprintf(two, sizeof two, "%02d", count);
    counts.replace(2 * static_cast<size_t>(line - 1), 2, two);
  }
  std::snprintf(two, sizeof two, "%02d", lastPart1);
  counts += two;
  std::snprintf(two, sizeof two, "%02d", last);
  return counts + two;
}

struct SplitCase {
  const char* what;
  Vorel100 record;
  std::vector<std::string> entries;
  std::vector<std::string> durations;
  std::string counts;  // Counts(...)
  char status;
  // Must be in ascending order, since Check gathers the numbers from 1 upwards and compares the
  // vectors in order.
  std::vector<int> reasons;  // the reason counters that are 1
  char injuryWithoutPart2 = ' ';
};

// Each case gets its own runner and a batch of one record, so the reason counters belong to that
// record alone.
void Check(const SplitCase& c) {
  SCOPED_TRACE(c.what);
  PassRunner runner;
  const PassOutput out = runner.Run({c.record.Line()});
  // Guards the index below. A failure here leaves only this call of Check, so the cases after it
  // still run.
  ASSERT_EQ(out.in2.size(), 1u);
  const std::string& in2 = out.in2[0];
  EXPECT_EQ(Entries(in2), c.entries);
  EXPECT_EQ(Durations(in2), c.durations);
  // Twelve counts and two last lines, two digits each, make the 28 characters. Offsets count from
  // 0, so they end at 384, ahead of the flag at 386 and the status at 387.
  EXPECT_EQ(in2.substr(357, 28), c.counts);
  EXPECT_EQ(in2[387], c.status);
  EXPECT_EQ(in2[386], c.injuryWithoutPart2);
  // Comparing the whole list, not just the expected numbers, makes an unexpected extra reason fail
  // the case too.
  std::vector<int> reasons;
  for (int r = 1; r <= 14; ++r)
    if (out.counters.reasons[static_cast<size_t>(r)] > 0) reasons.push_back(r);
  EXPECT_EQ(reasons, c.reasons);
}

std::string Joined(const std::vector<std::string>& terms, const char* separator) {
  std::string out;
  // The separator goes in only once something has been written, so none leads or trails. An empty
  // first term would therefore lose the separator after it.
  for (const std::string& t : terms) out += (out.empty() ? "" : separator) + t;
  return out;
}

TEST(SplitTerms, LinesPartTwoAndTheInjuryDescription) {
  // Joined with '/', ten terms have nine separators: the first eight raise the line from 1 to 9,
  // and the ninth meets the limit.
  const std::vector<std::string> ten = {"113872", "113870", "102311", "102310", "093870",
                                        "093871", "094009", "094010", "094210", "094200"};
  // In part 2 a blank at its very first position is not counted towards the run of seven. Eight
  // leading blanks therefore stop the reading, while five leave the text readable.
  const SplitCase cases[] = {
      {"three lines", Vorel100().Set("part1", "113872;094200/102310/110200"),
       {"0101113872", "0102094200", "0201102310", "0301110200"}, {}, Counts({{1, 2}, {2, 1}, {3, 1}}, 3, 3), '0', {}},
      // The ninth '/' becomes ';': the last two lines' terms share line 9.
      {"ten Part I lines keep nine", Vorel100().Set("part1", Joined(ten, "/")),
       {"0101113872", "0201113870", "0301102311", "0401102310", "0501093870", "0601093871", "0701094009",
        "0801094010", "0901094210", "0902094200"},
       {}, Counts({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 2}}, 9, 9), '0', {}},
      {"Part II on line 10, the injury terms after it",
       Vorel100().Set("part1", "113872*108748;110100").Set("part2", "905000;905010"),
       {"0101113872", "1001108748", "1002110100", "1003905000", "1004905010"}, {}, Counts({{1, 1}, {10, 4}}, 1, 10),
       '0', {}},
      // After '*' the lines go to 12; a further '/' becomes ';'.
      {"Part II lines stop at 12", Vorel100().Set("part1", "113872*108748/110100/110200/110300"),
       {"0101113872", "1001108748", "1101110100", "1201110200", "1202110300"}, {},
       Counts({{1, 1}, {10, 1}, {11, 1}, {12, 2}}, 1, 12), '0', {}},
      {"injury terms without a Part II start on line 10", Vorel100().Set("part1", "113872").Set("part2", "905000"),
       {"0101113872", "1001905000"}, {}, Counts({{1, 1}, {10, 1}}, 1, 10), '0', {}, '1'},
      {"the injury text may start a few blanks in", Vorel100().Set("part1", "113872").Set("part2", "     905000"),
       {"0101113872", "1001905000"}, {}, Counts({{1, 1}, {10, 1}}, 1, 10), '0', {}, '1'},
      // Seven blanks in a row end the injury text.
      {"seven blanks end the injury text", Vorel100().Set("part1", "113872").Set("part2", "905000        905010"),
       {"0101113872", "1001905000"}, {}, Counts({{1, 1}, {10, 1}}, 1, 10), '0', {}, '1'},
      {"part 2 starting after seven blanks is not read", Vorel100().Set("part1", "113872").Set("part2", "        905000"),
       {"0101113872"}, {}, Counts({{1, 1}}, 1, 1), '0', {}},
      {"a second '*'", Vorel100().Set("part1", "113872*108748*110100"),
       {"0101113872", "1001108748", "1002110100"}, {}, Counts({{1, 1}, {10, 2}}, 1, 10), '1', {4}},
  };
  for (const SplitCase& c : cases) Check(c);
}

TEST(SplitTerms, TermsAndDurationsOnTheRecord) {
  std::vector<std::string> sixteen;
  // Eight terms a side keep both lines under the limit of twelve per line, so only the record's
  // limit is reached: fourteen ';' and one '/' on top of the starting 1 give 16, more than 15.
  for (int i = 0; i < 8; ++i) sixteen.push_back("113872");
  std::string sixteenTerms = Joined(sixteen, ";") + "/" + Joined(sixteen, ";");
  std::vector<std::string> firstFifteen;
  for (int p = 1; p <= 8; ++p) firstFifteen.push_back("01" + std::string(p < 10 ? "0" : "") + std::to_string(p) + "113872");
  for (int p = 1; p <= 7; ++p) firstFifteen.push_back("020" + std::to_string(p) + "113872");
  // A duration belongs to the term before its '&'. SplitTerms turns ";&" into "&" first, so that
  // separator adds no empty term. A malformed duration is stored as 888, and the letter check
  // comes before the length check.
  const SplitCase cases[] = {
      {"a duration", Vorel100().Set("part1", "113872&012;102310/110200&103"),
       {"0101113872", "0102102310", "0201110200"}, {"0101012", "0201103"}, Counts({{1, 2}, {2, 1}}, 2, 2), '0', {}},
      {"a duration after its separator", Vorel100().Set("part1", "113872;&012;102310"),
       {"0101113872", "0102102310"}, {"0101012"}, Counts({{1, 2}}, 1, 1), '0', {}},
      {"a duration of two digits", Vorel100().Set("part1", "113872&01;102310"), {"0101113872", "0102102310"},
       {"0101888"}, Counts({{1, 2}}, 1, 1), '1', {5}},
      {"a duration with a letter", Vorel100().Set("part1", "113872&0A1;102310"), {"0101113872", "0102102310"},
       {"0101888"}, Counts({{1, 2}}, 1, 1), '1', {6}},
      // Sixteen terms: status 2, and only the first fifteen in line and position order.
      {"sixteen terms", Vorel100().Set("part1", sixteenTerms), firstFifteen, {}, Counts({{1, 8}, {2, 8}}, 2, 2), '2', {8}},
      {"thirteen terms on a line", Vorel100().Set("part1", Joined(std::vector<std::string>(13, "102310"), ";")),
       std::vector<std::string>{"0101102310", "0102102310", "0103102310", "0104102310", "0105102310", "0106102310",
                                "0107102310", "0108102310", "0109102310", "0110102310", "0111102310", "0112102310"},
       {}, Counts({{1, 12}}, 1, 1), '1', {7}},
      {"a duration before any term", Vorel100().Set("part1", "&012;113872"), {"0101999999"}, {}, Counts({{1, 1}}, 0, 0),
       '1', {12}},
  };
  for (const SplitCase& c : cases) Check(c);
}

TEST(SplitTerms, TheEndOfTheTextAndParentheses) {
  // The first code and its ';' take 7 characters, so with 287 blanks the second code fills
  // characters 295 to 300 of part 1. Its last digit is then the one character that the two layouts
  // treat differently.
  const std::string blanks(287, ' ');
  // An opening parenthesis becomes a blank at the start of the text or after a list separator, and
  // otherwise a ';'. Without a closing one it becomes a blank, so "PNEUMONIA (SEPSIS" stays one
  // term, which is not found.
  const SplitCase cases[] = {
      // The 300th character of part 1 (position 342) is neither counted nor coded.
      {"2003: position 342 unread", Vorel100().Set("part1", "102310;" + blanks + "113872"),
       {"0101102310", "0102011387"}, {}, Counts({{1, 2}}, 1, 1), '0', {}},
      {"2003: a separator at 342 is no term", Vorel100().Set("part1", "102310" + std::string(293, ' ') + ";"),
       {"0101102310"}, {}, Counts({{1, 1}}, 1, 1), '0', {}},
      {"separators before the text end go", Vorel100().Set("part1", "102310" + std::string(291, ' ') + ";/"),
       {"0101102310"}, {}, Counts({{1, 1}}, 1, 1), '0', {}},
      // In the 2002 layout all of part 1 (60-359) is read.
      {"2002: all of part 1", Vorel100(2002).Set("part1", "102310;" + blanks + "113872"),
       {"0101102310", "0102113872"}, {}, Counts({{1, 2}}, 1, 1), '0', {}},
      {"parentheses after a blank become separators",
       Vorel100().Set("part1", "HEART FAILURE (DEMENTIA) PNEUMONIA"),
       {"0101102310", "0102110400", "0103093870"}, {}, Counts({{1, 3}}, 1, 1), '0', {}},
      {"parentheses at the start and before a separator go",
       Vorel100().Set("part1", "(PNEUMONIA);SEPSIS/(DEMENTIA)"),
       {"0101093870", "0102110200", "0201110400"}, {}, Counts({{1, 2}, {2, 1}}, 2, 2), '0', {}},
      {"a parenthesis never closed goes", Vorel100().Set("part1", "PNEUMONIA (SEPSIS"),
       {"0101999999"}, {}, Counts({{1, 1}}, 1, 1), '1', {9}},
  };
  for (const SplitCase& c : cases) Check(c);
}

}  // namespace
}  // namespace plox::vorel200
