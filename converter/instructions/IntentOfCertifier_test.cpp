/*
 * Runs the intent-of-certifier step on small hand-built records and compares what a run leaves
 * behind: the grid lines, the messages in their order and the two rule counters. The expectations
 * are data: each IntentCase row gives its terms, header values and expected results, and one
 * parameterised body plays the rows of both suites, the searches and the special instructions. The
 * fixture supplies sample tables, a result list and neutral header values; a row's own values are
 * laid over these before Ready, and the step runs after it. Three plain tests cover the end of a
 * twelve-term line, the flags above 112 and a subanchor table that comes and goes between
 * look-ups.
 */
#include "converter/instructions/IntentOfCertifier.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/instructions_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using testing_support::StepTerm;
using Lines = std::vector<std::string>;

// The scan takes a term as candidate anchor when this entry flag is not '0'. A term without it is
// passed over before its anchor record is looked up.
constexpr size_t A = entry::kIntentAnchor;
// The searches look the term's number up in the subanchor table and do not test this flag, so in
// these cases it is the number, such as 174101 against 106000, that decides whether a term serves
// an instruction.
constexpr size_t S = entry::kIntentSubanchor;
// Marks a term as an injury for the manner 'N' cases, where a second injury near the anchor stops
// the conversion by manner and sends the anchor to the lower lines.
constexpr size_t N = entry::kNCode;
// Read by IsExternalCondition. Instruction 14 tests it on term 1 of the line where the subanchor
// was found, not on the subanchor's own term.
constexpr size_t E = entry::kECode;
// Instructions 60 and 100 take it in opposite ways: on the next line it lets 60 convert and stops
// 100.
constexpr size_t Disease = entry::kDisease;

// The sample rows (ICATIN.W99.txt, ICSTIN.txt): anchors 1731xx, each with the instruction its
// row names, results 1732xx; subanchor 174101 serves 1, 12-16, 22, 24, 26, 57, 62, 78, 100, 101,
// 105-107 (and 113, 120 in ICSTIN.2K8 only); 174102 serves 17, 174103 18, 174104 has the flags of
// 118 and 119, 174105 of 21, 174106 of 14. 106000 has no subanchor record.
class IntentFixture : public StepFixture {
 public:
  // ICSTIN.W99 is present either way; the argument decides whether ICSTIN.2K8 lies beside it. The
  // look-up prefers the 2K8 table whenever it exists, so with the default the W99 copy is there
  // but does not answer.
  explicit IntentFixture(bool with2K8 = true) {
    SampleTables({"ICATIN.W99", "ICSTIN.W99"});
    if (with2K8) SampleTables({"ICSTIN.2K8"});
    // 086087 needs a row of its own because instruction 112 can recode to it instead of to the
    // result its anchor record names. It also takes index 0, which the late-effect assignment
    // below counts on.
    std::vector<testing_support::ResultRow> results = {{"086087", "P969"}};
    // Adds 24 rows, 173201 to 173224, at indexes 1 to 24, so the row of number 173200 + i stands
    // at index i.
    for (int n = 173201; n <= 173224; ++n) results.push_back({std::to_string(n), "X59"});
    // The number that the late effect of 173201 leads to. It has a row like any other result,
    // since it ends up in the grid as an entry of its own.
    results.push_back({"173231", "Y86"});
    // Index 1 is 173201 because 086087 holds index 0; a row put in front of them would move the
    // late effect to another number. The assignment has to follow the loop, which creates the row,
    // and precede Results, which is handed the finished list.
    results[1].lateEffect = "173231";  // 173201
    Results(results);
    TWorkHeader& h = Rec().header;
    // A blank manner is neither 'A' nor one of "SCHP", so ConvertAnchor's manner rule lets an
    // anchor of the manner group through, as the case of instruction 113 shows.
    h.manner = ' ';
    // '0' is outside the units "3456" that instruction 12 refuses, so a row that leaves the unit
    // alone can convert under 12.
    h.ageUnit = '0';
    // The durations of the instruction 78 rows are chosen against this number: "065" equals the
    // age and "070" exceeds it. Changing the age means changing those rows too.
    h.ageNumber = 65;
    h.injuryDate = "        ";
  }
};

// Rows are filled by position, so a new field belongs at the end, and a row that sets a late field
// must spell out the ones before it. To reach `duration`, for example, a row repeats 0, {1, 2}, '
// ' and '0' for notAllowed, lines, manner and ageUnit.
struct IntentCase {
  // Doubles as the test's name through the lambda at the end of each suite, so it must be unique
  // within its suite and hold nothing but letters, digits and underscores, as googletest requires.
  const char* name;
  // Must not be empty, since the test body takes the first element to place the duration. The
  // order matters for that reason too: the first term listed need not be the first on the record.
  std::vector<StepTerm> terms;
  // One string per line, its terms parted by a space. In "173231.2@4" the two terms of the record
  // took entries 1 and 2, the conversion to 173201 made entry 3 and its late effect made entry 4,
  // which the cell now shows with status 2. "174101.1@4" is a subanchor deleted by instruction 15,
  // status 1.
  Lines grid;        // the lines named by `lines`, as "number.status@entry"
  Lines messages;    // after the opening line
  // Counted in ConvertAnchor, after the manner rule and before the recode. SimpleConversion does
  // not count, so a row can expect a changed anchor and still 0 here, as the manner 'N' and
  // instruction 22 rows do.
  long conversions;  // "INTENT OF CERTIFIER CONVERSION"
  // Raised by NotAllowed, which instructions 12 and 13 reach from FoundBelow. The similar
  // NotAppropriate writes its message without counting, so rows ending in that message keep 0.
  long notAllowed = 0;
  std::vector<int> lines = {1, 2};
  char manner = ' ';
  // Units '3', '4' and '6' are refused by instruction 12 in the rows below, while '2' and '0'
  // convert.
  char ageUnit = '0';
  // "000" lets instruction 78 go on to its search, while "701", "065" and "070" each end it with a
  // message of their own. "005" on a converted 173201 brings in the late effect, which "000" does
  // not.
  std::string duration = "000";  // of the term at 1/1 (2/1 when line 1 holds no anchor)
  // Sets the general flag that makes instruction 13 answer NotAllowed even though a subanchor was
  // found below.
  bool entriesMade = false;
  // Set to false to show that instruction 113 finds nothing when the seven-word table answers,
  // because its flag lies in the eighth word.
  bool with2K8 = true;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// IntentCase. Without it a failing row would be printed as the raw bytes of the struct instead of
// by its name.
void PrintTo(const IntentCase& c, std::ostream* os) { *os << c.name; }

// Holds no state. The record fixture is built inside the test body because its constructor needs
// with2K8 from the parameter.
class IntentOfCertifierTest : public ::testing::TestWithParam<IntentCase> {};

// One body for both suites. The checks are EXPECT, so a failing row reports its grid, messages and
// counters together, which shows whether the search or the conversion went astray.
TEST_P(IntentOfCertifierTest, ConvertsAsTheCaseSays) {
  const IntentCase& c = GetParam();
  IntentFixture f(c.with2K8);
  f.Terms(c.terms);
  // These assignments replace the neutral values the fixture's constructor set, so they have to
  // come after it.
  f.Rec().header.manner = c.manner;
  f.Rec().header.ageUnit = c.ageUnit;
  f.Duration(c.terms.front().line, c.terms.front().term, c.duration);
  if (c.entriesMade) f.Rec().flags.Set(GeneralFlag::kEntriesMade);
  // Called when terms, header, duration and flags are all in place. The tests dereference f.run.p
  // after this call, not before.
  f.Ready();
  // The step returns 1 whether or not an anchor was converted, so this says nothing about the
  // outcome; the comparisons below do.
  EXPECT_EQ(CheckIntentOfCertifier(*f.run.p), 1);
  Lines grid;
  for (int line : c.lines) grid.push_back(f.Line(line));
  // Whole vectors are compared, so a row whose `grid` and `lines` differ in length fails even if
  // the strings it has are right.
  EXPECT_EQ(grid, c.grid);
  // The step writes this line before it scans, so it appears even for a record without an anchor.
  // Rows therefore leave it out, and a row with no messages expects this line alone.
  Lines expected = {"   INTENT OF CERTIFIER TABLE POSSIBLE"};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  // Order and number of lines both count. This is what pins the path of an anchor: for instruction
  // 17, kNoUpper before the conversion shows that the upper lines were tried before the anchor's
  // own line.
  EXPECT_EQ(f.Messages(), expected);
  EXPECT_EQ(f.Rule("INTENT OF CERTIFIER CONVERSION"), c.conversions);
  EXPECT_EQ(f.Rule("INTENT OF CERTIFIER NOT ALLOWED"), c.notAllowed);
  EXPECT_TRUE(f.run.dialogs.requests.empty()) << "a table was missing";
}

// Builds the line HandleAnchor writes for each anchor record it loads. Anchor(1, 1, "173101",
// "01") ends in "173101 IS ANCHOR CODE IN TAB.: 01". `table` is the instruction number as written
// there: two digits at least, so "01", but "118".
std::string Anchor(int line, int term, std::string_view ern, std::string_view table) {
  // The formatted head is 73 characters long with two-digit positions and a six-character number,
  // so it fits with its closing null. A longer wording must be checked against this size, because
  // snprintf cuts off silently.
  char head[96];
  // The view is copied into a string because %s needs a closing null, or at least six readable
  // characters, and a string_view promises neither.
  std::snprintf(head, sizeof head, "   LINE %02d TERM# %02d ENTITY REFERENCE NO.: %.6s IS ANCHOR CODE IN TAB.: ", line,
                term, std::string(ern).c_str());
  return head + std::string(table);
}
std::string Converted(int line, int term, std::string_view result) {
  char head[48];
  std::snprintf(head, sizeof head, "   LINE %02d TERM# %02d CONVERTED TO ", line, term);
  return head + std::string(result);
}

// Easily confused with the next constant: this one starts with three spaces, says CONDITIONS and
// goes with no counter.
const std::string kNotAppropriate = "   CONDITIONS NOT APPROPRIATE TO CONVERT ANCHOR";
// Five spaces and the singular CONDITION. NotAllowed writes it, so a row that expects it also
// expects notAllowed to be 1.
const std::string kNotAllowed = "     CONDITION NOT APPROPRIATE TO CONVERT ANCHOR";
// Written once the lower lines of the anchor's part are used up. For the manner group it is not
// the end: the preceding and the following positions are tried next, unless the anchor is term 1.
const std::string kNoLower = "     NO SUBANCHOR ON LOWER LINE";
// Ends the record for instruction 99, while instruction 17 goes on to the anchor's own line and
// from there to the lower lines.
const std::string kNoUpper = "     NO SUBANCHOR ON UPPER LINE";
// SearchNextLowerLine writes this when the next line has terms but none that serves. An empty next
// line is passed quietly, which is why the rows put a 106000 there.
const std::string kNoNextLower = "     NO SUBANCHOR ON NEXT LOWER LINE";
// Expected when instruction 100 finds no subanchor; the manner then decides, and the rows show 'H'
// converting and 'N' not. Unlike the constants above, the text ends in a period.
const std::string kNoValid = "   NO VALID SUBANCHOR ON RECORD.";

// The frame, the anchor records and the searches.
INSTANTIATE_TEST_SUITE_P(
    Searches, IntentOfCertifierTest,
    ::testing::Values(
        IntentCase{"LowerLineSubanchorConverts",
                   {{1, 1, "173101", {A}}, {2, 1, "174101", {S}}},
                   {"173201.0@3", "174101.0@2"},
                   {Anchor(1, 1, "173101", "01"), Converted(1, 1, "173201")},
                   1},
        IntentCase{"TheConversionIsFollowedByItsLateEffect",
                   {{1, 1, "173101", {A}}, {2, 1, "174101", {S}}},
                   {"173231.2@4", "174101.0@2"},
                   {Anchor(1, 1, "173101", "01"), Converted(1, 1, "173201"),
                    "   LINE 01 TERM# 01  CONVERTED TO 173231 - LATE EFFECTS"},
                   1,
                   0,
                   {1, 2},
                   ' ',
                   '0',
                   "005"},
        IntentCase{"AOneTermRecordFindsNoSubanchor",
                   {{1, 1, "173101", {A}}},
                   {"173101.0@1"},
                   {Anchor(1, 1, "173101", "01"), kNoLower},
                   0,
                   0,
                   {1}},
        IntentCase{"Instruction12WithAnAgeInDaysIsNotAllowed",
                   {{1, 1, "173102", {A}}, {2, 1, "174101", {S}}},
                   {"173102.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173102", "12"), kNotAllowed},
                   0,
                   1,
                   {1, 2},
                   ' ',
                   '4'},
        // Weeks to minutes are not allowed; months are.
        IntentCase{"Instruction12WithAnAgeInWeeksIsNotAllowed",
                   {{1, 1, "173102", {A}}, {2, 1, "174101", {S}}},
                   {"173102.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173102", "12"), kNotAllowed},
                   0,
                   1,
                   {1, 2},
                   ' ',
                   '3'},
        IntentCase{"Instruction12WithAnAgeInMinutesIsNotAllowed",
                   {{1, 1, "173102", {A}}, {2, 1, "174101", {S}}},
                   {"173102.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173102", "12"), kNotAllowed},
                   0,
                   1,
                   {1, 2},
                   ' ',
                   '6'},
        IntentCase{"Instruction12WithAnAgeInMonthsConverts",
                   {{1, 1, "173102", {A}}, {2, 1, "174101", {S}}},
                   {"173202.0@3", "174101.0@2"},
                   {Anchor(1, 1, "173102", "12"), Converted(1, 1, "173202")},
                   1,
                   0,
                   {1, 2},
                   ' ',
                   '2'},
        IntentCase{"Instruction12WithAnAgeInYearsConverts",
                   {{1, 1, "173102", {A}}, {2, 1, "174101", {S}}},
                   {"173202.0@3", "174101.0@2"},
                   {Anchor(1, 1, "173102", "12"), Converted(1, 1, "173202")},
                   1},
        IntentCase{"Instruction13IsNotAllowedOnceEntriesWereMade",
                   {{1, 1, "173116", {A}}, {2, 1, "174101", {S}}},
                   {"173116.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173116", "13"), kNotAllowed},
                   0,
                   1,
                   {1, 2},
                   ' ',
                   '0',
                   "000",
                   true},
        IntentCase{"Instruction14WithAnExternalConditionAtTheHeadOfTheSubanchorsLine",
                   {{1, 1, "173117", {A}}, {2, 1, "174101", {S, E}}},
                   {"173117.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173117", "14"),
                    "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 174101 IS AN EXTERNAL CONDITION.", kNotAppropriate},
                   0},
        IntentCase{"Instruction14OnTheAnchorsLinePassesFlag14AndTakesFlag21",
                   {{1, 1, "173117", {A}}, {1, 2, "174106", {S}}, {1, 3, "174105", {S}}},
                   {"173217.0@4 174106.0@2 174105.0@3"},
                   {Anchor(1, 1, "173117", "14"), Converted(1, 1, "173217")},
                   1,
                   0,
                   {1}},
        IntentCase{"Instruction15DeletesTheSubanchor",
                   {{1, 1, "173103", {A}}, {2, 1, "106000"}, {3, 1, "106000"}, {3, 2, "174101", {S}}},
                   {"173203.0@5", "106000.0@2", "106000.0@3 174101.1@4"},
                   {Anchor(1, 1, "173103", "15"), "   LINE03 TERM# 02 DELETED", Converted(1, 1, "173203")},
                   1,
                   0,
                   {1, 2, 3}},
        IntentCase{"Instruction62NeedsTheSubanchorOnTheLineRightBelow",
                   {{1, 1, "173122", {A}}, {2, 1, "106000"}, {3, 1, "174101", {S}}},
                   {"173122.0@1", "106000.0@2"},
                   {Anchor(1, 1, "173122", "62"), "     NO SUBANCHOR ON IMMEDIATE LOWER LINE"},
                   0},
        IntentCase{"Instruction17OnTheUpperLine",
                   {{1, 1, "174102", {S}}, {2, 1, "173104", {A}}},
                   {"174102.0@1", "173204.0@3"},
                   {Anchor(2, 1, "173104", "17"), Converted(2, 1, "173204")},
                   1},
        IntentCase{"Instruction17OnTheSameLineTakesFlag18",
                   {{1, 1, "173104", {A}}, {1, 2, "174103", {S}}},
                   {"173204.0@3 174103.0@2"},
                   {Anchor(1, 1, "173104", "17"), kNoUpper, Converted(1, 1, "173204")},
                   1,
                   0,
                   {1}},
        IntentCase{"Instruction17PassesFlag17OnTheSameLineAndTakesFlag18Below",
                   {{1, 1, "173104", {A}}, {1, 2, "174102", {S}}, {2, 1, "174103", {S}}},
                   {"173204.0@4 174102.0@2", "174103.0@3"},
                   {Anchor(1, 1, "173104", "17"), kNoUpper, Converted(1, 1, "173204")},
                   1},
        IntentCase{"Instruction17WithFlag17OnlyOnTheSameLineFindsNothing",
                   {{1, 1, "173104", {A}}, {1, 2, "174102", {S}}},
                   {"173104.0@1 174102.0@2"},
                   {Anchor(1, 1, "173104", "17"), kNoUpper, kNoLower},
                   0,
                   0,
                   {1}},
        IntentCase{"Instruction24TakesTheFollowingTerm",
                   {{1, 1, "106000"}, {1, 2, "173105", {A}}, {1, 3, "174101", {S}}},
                   {"106000.0@1 173205.0@4 174101.0@3"},
                   {Anchor(1, 2, "173105", "24"), Converted(1, 2, "173205")},
                   1,
                   0,
                   {1}},
        IntentCase{"Instruction24AtPosition1GoesOnQuietly",
                   {{1, 1, "173105", {A}}, {1, 2, "174101", {S}}},
                   {"173105.0@1 174101.0@2"},
                   {Anchor(1, 1, "173105", "24")},
                   0,
                   0,
                   {1}},
        IntentCase{"Instruction101FindsNothingAndTheSecondRecordConverts",
                   {{1, 1, "173112", {A}}, {2, 1, "106000"}, {3, 1, "174101", {S}}},
                   {"173222.0@4", "106000.0@2", "174101.0@3"},
                   {Anchor(1, 1, "173112", "101"), kNoNextLower, Anchor(1, 1, "173112", "01"),
                    Converted(1, 1, "173222")},
                   1,
                   0,
                   {1, 2, 3}},
        IntentCase{"Instruction118ReadsFlag106",
                   {{1, 1, "173110", {A}}, {1, 2, "174101", {S}}},
                   {"173210.0@3 174101.0@2"},
                   {Anchor(1, 1, "173110", "118"), Converted(1, 1, "173210")},
                   1,
                   0,
                   {1}},
        IntentCase{"Instruction118DoesNotReadItsOwnFlag",
                   {{1, 1, "173110", {A}}, {1, 2, "174104", {S}}},
                   {"173110.0@1 174104.0@2"},
                   {Anchor(1, 1, "173110", "118"), kNoLower},
                   0,
                   0,
                   {1}},
        IntentCase{"AnInstructionOutsideTheDispatch",
                   {{1, 1, "173118", {A}}, {2, 1, "174101", {S}}},
                   {"173118.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173118", "127"), "   ERROR IN IC INSTRUCTION FLAG - 127"},
                   0},
        IntentCase{"AMissingRecordNamesTheLastInstructionLoaded",
                   {{1, 1, "173105", {A}}, {2, 1, "173120", {A}}},
                   {"173105.0@1", "173120.0@2"},
                   {Anchor(1, 1, "173105", "24"), "   ERROR IN IC ANCHOR TABLE - 24"},
                   0},
        IntentCase{"AContinuationPastTheNinthRecord",
                   {{1, 1, "173119", {A}}, {2, 1, "106000"}},
                   {"173119.0@1", "106000.0@2"},
                   {Anchor(1, 1, "173119", "101"), kNoNextLower, Anchor(1, 1, "173119", "101"), kNoNextLower,
                    Anchor(1, 1, "173119", "101"), kNoNextLower, Anchor(1, 1, "173119", "101"), kNoNextLower,
                    Anchor(1, 1, "173119", "101"), kNoNextLower, Anchor(1, 1, "173119", "101"), kNoNextLower,
                    Anchor(1, 1, "173119", "101"), kNoNextLower, Anchor(1, 1, "173119", "101"), kNoNextLower,
                    Anchor(1, 1, "173119", "101"), kNoNextLower, "   ERROR IN IC ANCHOR TABLE - 101"},
                   0},
        IntentCase{"TermsWithoutTheAnchorFlagAreNoAnchors",
                   {{1, 1, "174101", {S}}, {1, 2, "106000"}},
                   {"174101.0@1 106000.0@2"},
                   {},
                   0,
                   0,
                   {1}}),
    [](const ::testing::TestParamInfo<IntentCase>& c) { return std::string(c.param.name); });

// An anchor at term 12 has no following term: the search stops at the line's end.
TEST(IntentOfCertifierSteps, TheFollowingPositionOfTerm12IsPastTheLine) {
  IntentFixture f;
  std::vector<StepTerm> terms;
  // Fills the line so that the anchor can stand at term 12. 106000 has no subanchor record, so
  // none of these terms can serve the instruction.
  for (int t = 1; t <= 11; ++t) terms.push_back({1, t, "106000"});
  // Instruction 24 gives up without a message for an anchor at term 1, so the anchor must stand
  // further along to reach the end-of-line check.
  terms.push_back({1, 12, "173105", {A}});
  terms.push_back({2, 1, "174101", {S}});
  f.Terms(terms);
  f.Ready();
  CheckIntentOfCertifier(*f.run.p);
  EXPECT_EQ(f.Rec().entities.At(1, 12).Number(), "173105");
  // The following position would be 13, past the last term, so the bound fails before a cell is
  // read and the message is the same as for a neighbour that does not serve.
  EXPECT_EQ(f.Messages(), (Lines{"   INTENT OF CERTIFIER TABLE POSSIBLE", Anchor(1, 12, "173105", "24"),
                                 "     NO SUBANCHOR IMMEDIATELY FOLLOWING ANCHOR."}));
}

// ICSTIN.2K8 holds the flags of 113 to 128; without it ICSTIN.W99's seven words leave them clear.
TEST(IntentOfCertifierSteps, TheFlagsAbove112ComeFromICSTIN2K8Only) {
  // The same look-ups run against each table in turn, with a new fixture per pass. Expectations
  // that hold for both tables are written plainly, and those that depend on the eighth word
  // compare with with2K8.
  for (bool with2K8 : {true, false}) {
    // Adds the loop value to failure messages; otherwise a failure would not tell which of the two
    // tables gave the answer.
    SCOPED_TRACE(with2K8);
    IntentFixture f(with2K8);
    f.Ready();
    TSubanchorFlags flags;
    // ASSERT rather than EXPECT, because the checks that follow read `flags`, which mean something
    // only if a record was found.
    ASSERT_TRUE(LookUpIntentSubanchor(*f.run.p, "174101", flags));
    EXPECT_TRUE(IntentSubanchorTest(flags, 1));
    EXPECT_TRUE(IntentSubanchorTest(flags, 107));
    // Eight words cover 128 instructions, so a word holds 16 and seven words end at 7 * 16 = 112.
    // Flag 113 is thus the first that the W99 record cannot hold.
    EXPECT_EQ(IntentSubanchorTest(flags, 113), with2K8);
    EXPECT_EQ(IntentSubanchorTest(flags, 120), with2K8);
    // The control for the eighth word: the 2K8 record has room for 121 but does not set it, so a
    // true answer for 113 and 120 is not merely the whole word being read as set.
    EXPECT_FALSE(IntentSubanchorTest(flags, 121));
    // A number without a record answers false. `flags` is not read again until the next successful
    // look-up has filled it.
    EXPECT_FALSE(LookUpIntentSubanchor(*f.run.p, "106000", flags));
    ASSERT_TRUE(LookUpIntentSubanchor(*f.run.p, "174104", flags));
    // ServesInstruction reads the flag under its own number, which proves that 174104 really
    // carries 118 in the 2K8 table. Without this the two checks below would also pass on an empty
    // record.
    EXPECT_EQ(ServesInstruction(flags, 118), with2K8);
    // IntentSubanchorTest turns 118 into 106 and 119 into 107 before reading, and 174104 has
    // neither flag, so the answer is false with both tables.
    EXPECT_FALSE(IntentSubanchorTest(flags, 118)) << "118 reads flag 106";
    EXPECT_FALSE(IntentSubanchorTest(flags, 119)) << "119 reads flag 107";
  }
}

// The subanchor table is chosen at each look-up: an ICSTIN.2K8 that comes or goes during a run
// changes the next answer.
TEST(IntentOfCertifierSteps, EachLookUpChoosesItsSubanchorTableAnew) {
  // Starts with ICSTIN.W99 alone, so that the 2K8 table can arrive while the same pass object is
  // in use.
  IntentFixture f(false);
  f.Ready();
  TSubanchorFlags flags;
  ASSERT_TRUE(LookUpIntentSubanchor(*f.run.p, "174101", flags));
  // Flag 120 of 174101 is set in the 2K8 table and out of reach of the seven-word one, so this
  // single flag tells which table answered.
  EXPECT_FALSE(IntentSubanchorTest(flags, 120)) << "ICSTIN.W99";
  // Adds the file after Ready and after a first look-up. A choice of table remembered from that
  // look-up would make the next expectation fail.
  f.SampleTables({"ICSTIN.2K8"});
  ASSERT_TRUE(LookUpIntentSubanchor(*f.run.p, "174101", flags));
  EXPECT_TRUE(IntentSubanchorTest(flags, 120)) << "ICSTIN.2K8, there now";
  // Takes away the preferred table but leaves ICSTIN.W99 in the folder, so the next look-up still
  // finds a record for 174101 and only flag 120 changes.
  std::filesystem::remove(f.run.dir / "ICSTIN.2K8");
  ASSERT_TRUE(LookUpIntentSubanchor(*f.run.p, "174101", flags));
  EXPECT_FALSE(IntentSubanchorTest(flags, 120)) << "ICSTIN.W99 again";
}

// The special instructions: the manner group, 78, 100, 60, 112, 22, 23 and 119.
INSTANTIATE_TEST_SUITE_P(
    Special, IntentOfCertifierTest,
    ::testing::Values(
        IntentCase{"MannerAEndsTheMannerGroupByTheECodeRule",
                   {{1, 1, "173106", {A}}, {2, 1, "174101", {S}}},
                   {"173106.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173106", "26"), "  E CODE - NOT APPROPRIATE TO CONVERT ANCHOR"},
                   0,
                   0,
                   {1, 2},
                   'A'},
        IntentCase{"MannerNConvertsTheOnlyInjuryOfItsLine",
                   {{1, 1, "173106", {A, N}}, {1, 2, "106000"}, {2, 1, "106000"}},
                   {"173206.0@4 106000.0@2", "106000.0@3"},
                   {Anchor(1, 1, "173106", "26"), "     MANNER OF DEATH = 'N'", "     CONVERT BASED ON MANNER OF DEATH",
                    Converted(1, 1, "173206")},
                   0,
                   0,
                   {1, 2},
                   'N'},
        IntentCase{"MannerNWithMultipleInjuriesSearchesTheLowerLines",
                   {{1, 1, "173106", {A, N}}, {1, 2, "100001", {N}}, {2, 1, "174101", {S}}},
                   {"173206.0@4 100001.0@2", "174101.0@3"},
                   {Anchor(1, 1, "173106", "26"), "     MANNER OF DEATH = 'N'", "     MULTIPLE INJURIES ENCOUNTERED",
                    "     LINE 01 TERM# 01 INJURY NOT CONVERTED BASED ON MANNER OF DEATH.", Converted(1, 1, "173206")},
                   1,
                   0,
                   {1, 2},
                   'N'},
        // On line 9 the anchor converts by manner whatever the lines hold; on line 8 the injuries
        // of lines 8 and 9 send it to the lower lines.
        IntentCase{"MannerNOnLine9Converts",
                   {{9, 1, "173106", {A, N}}, {9, 2, "100001", {N}}, {10, 1, "100001", {N}}},
                   {"173206.0@4 100001.0@2", "100001.0@3"},
                   {Anchor(9, 1, "173106", "26"), "     MANNER OF DEATH = 'N'", "     CONVERT BASED ON MANNER OF DEATH",
                    Converted(9, 1, "173206")},
                   0,
                   0,
                   {9, 10},
                   'N'},
        IntentCase{"MannerNOnLine8WithInjuriesBelowDoesNot",
                   {{8, 1, "173106", {A, N}}, {8, 2, "100001", {N}}, {9, 1, "100001", {N}}},
                   {"173106.0@1 100001.0@2", "100001.0@3"},
                   {Anchor(8, 1, "173106", "26"), "     MANNER OF DEATH = 'N'", "     MULTIPLE INJURIES ENCOUNTERED",
                    "     LINE 08 TERM# 01 INJURY NOT CONVERTED BASED ON MANNER OF DEATH.", kNoLower},
                   0,
                   0,
                   {8, 9},
                   'N'},
        IntentCase{"MannerNOnLine12BeforeItsLastTermHasNoLineBelow",
                   {{1, 1, "106000"}, {12, 1, "173106", {A, N}}, {12, 2, "100001", {N}}},
                   {"173206.0@4 100001.0@3"},
                   {Anchor(12, 1, "173106", "26"), "     MANNER OF DEATH = 'N'", "     CONVERT BASED ON MANNER OF DEATH",
                    Converted(12, 1, "173206")},
                   0,
                   0,
                   {12},
                   'N'},
        IntentCase{"TheMannerGroupGoesOnToThePrecedingAndTheFollowingPositions",
                   {{1, 1, "106000"}, {1, 2, "173106", {A}}, {1, 3, "174101", {S}}},
                   {"106000.0@1 173206.0@4 174101.0@3"},
                   {Anchor(1, 2, "173106", "26"), kNoLower, "     NO SUBANCHOR IN PRECEDING POSITION",
                    Converted(1, 2, "173206")},
                   1,
                   0,
                   {1},
                   'U'},
        IntentCase{"Instruction113ConvertsByTheFlagOfICSTIN2K8",
                   {{1, 1, "173113", {A}}, {2, 1, "174101", {S}}},
                   {"173213.0@3", "174101.0@2"},
                   {Anchor(1, 1, "173113", "113"), Converted(1, 1, "173213")},
                   1},
        IntentCase{"Instruction113FindsNothingInICSTINW99",
                   {{1, 1, "173113", {A}}, {2, 1, "174101", {S}}},
                   {"173113.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173113", "113"), kNoLower},
                   0,
                   0,
                   {1, 2},
                   ' ',
                   '0',
                   "000",
                   false,
                   false},
        IntentCase{"Instruction78WithDuration701",
                   {{1, 1, "173107", {A}}, {2, 1, "174101", {S}}},
                   {"173107.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173107", "78"), "  DURATION OF ANCHOR REPORTED AS 701", kNotAppropriate},
                   0,
                   0,
                   {1, 2},
                   ' ',
                   '0',
                   "701"},
        IntentCase{"Instruction78WithDuration000SearchesTheWholeRecord",
                   {{2, 1, "173107", {A}}, {1, 1, "174101", {S}}},
                   {"174101.0@2", "173207.0@3"},
                   {Anchor(2, 1, "173107", "78"), Converted(2, 1, "173207")},
                   0},
        IntentCase{"Instruction78WithTheDurationOfTheAge",
                   {{1, 1, "173107", {A}}, {2, 1, "174101", {S}}},
                   {"173107.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173107", "78"), "  DURATION OF ANCHOR EQUALS AGE OF DECEDENT", kNotAppropriate},
                   0,
                   0,
                   {1, 2},
                   ' ',
                   '0',
                   "065"},
        IntentCase{"Instruction78WithADurationLongerThanTheAge",
                   {{1, 1, "173107", {A}}, {2, 1, "174101", {S}}},
                   {"173107.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173107", "78"), "   DURATION GREATER THAN AGE.  NO ACTION TAKEN", kNotAppropriate},
                   0,
                   0,
                   {1, 2},
                   ' ',
                   '0',
                   "070"},
        IntentCase{"Instruction78BeforeAnAnchorOfInstruction99",
                   {{1, 1, "173107", {A}}, {2, 1, "173121", {A}}, {3, 1, "174101", {S}}},
                   {"173107.0@1", "173121.0@2"},
                   {Anchor(1, 1, "173107", "78"), "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 173121 IS ANCHOR CODE IN TAB.: 99",
                    kNotAppropriate, Anchor(2, 1, "173121", "99"), kNoUpper},
                   0},
        IntentCase{"Instruction100WithoutASubanchorConvertsForMannerH",
                   {{1, 1, "173108", {A}}, {2, 1, "106000"}},
                   {"173208.0@3", "106000.0@2"},
                   {Anchor(1, 1, "173108", "100"), kNoValid, Converted(1, 1, "173208")},
                   0,
                   0,
                   {1, 2},
                   'H'},
        IntentCase{"Instruction100WithoutASubanchorForMannerN",
                   {{1, 1, "173108", {A}}, {2, 1, "106000"}},
                   {"173108.0@1", "106000.0@2"},
                   {Anchor(1, 1, "173108", "100"), kNoValid, kNotAppropriate},
                   0,
                   0,
                   {1, 2},
                   'N'},
        IntentCase{"Instruction100WithADiseaseOnTheNextLine",
                   {{1, 1, "173108", {A}}, {1, 2, "174101", {S}}, {2, 1, "106000", {Disease}}},
                   {"173108.0@1 174101.0@2", "106000.0@3"},
                   {Anchor(1, 1, "173108", "100"),
                    "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 106000 IS A DISEASE CONDITION.", kNotAppropriate},
                   0,
                   0,
                   {1, 2},
                   'H'},
        IntentCase{"Instruction60WithADiseaseOnTheNextLowerLine",
                   {{1, 1, "173114", {A}}, {2, 1, "174101", {S}}, {2, 2, "106000", {Disease}}},
                   {"173214.0@4", "174101.0@2 106000.0@3"},
                   {Anchor(1, 1, "173114", "60"),
                    "   LINE 02 TERM# 02 ENTITY REFERENCE NO.: 106000 IS A DISEASE CONDITION.", Converted(1, 1, "173214")},
                   1},
        IntentCase{"Instruction60ForMannerU",
                   {{1, 1, "173114", {A}}, {2, 1, "106000", {Disease}}},
                   {"173114.0@1", "106000.0@2"},
                   {Anchor(1, 1, "173114", "60"),
                    "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 106000 IS A DISEASE CONDITION.",
                    "  MANNER OF DEATH - NOT APPROPRIATE TO CONVERT ANCHOR"},
                   0,
                   0,
                   {1, 2},
                   'U'},
        IntentCase{"Instruction60WithoutADisease",
                   {{1, 1, "173114", {A}}, {2, 1, "174101", {S}}},
                   {"173114.0@1", "174101.0@2"},
                   {Anchor(1, 1, "173114", "60"), "     NO DISEASE CONDITION ON NEXT LOWER LINE"},
                   0},
        IntentCase{"Instruction112Gives086087AndGoesOnWithTheNextRecord",
                   {{1, 1, "173109", {A}}, {2, 1, "106000"}},
                   {"086087.0@3", "106000.0@2"},
                   {Anchor(1, 1, "173109", "112"), kNoNextLower, Converted(1, 1, "086087"), Anchor(1, 1, "173109", "101"),
                    kNoNextLower},
                   1},
        IntentCase{"Instruction112KeepsAP783Anchor",
                   {{1, 1, "173109", {A}, "P783"}, {2, 1, "106000"}},
                   {"173109.0@1", "106000.0@2"},
                   {Anchor(1, 1, "173109", "112"), Anchor(1, 1, "173109", "101"), kNoNextLower},
                   0},
        IntentCase{"Instruction112ConvertsByFlag105",
                   {{1, 1, "173109", {A}}, {2, 1, "106000"}, {2, 2, "174101", {S}}},
                   {"173209.0@4", "106000.0@2 174101.0@3"},
                   {Anchor(1, 1, "173109", "112"), Converted(1, 1, "173209")},
                   1},
        IntentCase{"Instruction22AnywhereOnThePartILines",
                   {{1, 1, "106000"}, {2, 1, "173115", {A}}, {2, 2, "106000"}, {3, 1, "174101", {S}}},
                   {"106000.0@1", "173215.0@5 106000.0@3"},
                   {Anchor(2, 1, "173115", "22"), Converted(2, 1, "173215")},
                   0},
        IntentCase{"Instruction22AloneOnTheLastPartILine",
                   {{1, 1, "174101", {S}}, {2, 1, "173115", {A}}},
                   {"174101.0@1", "173115.0@2"},
                   {Anchor(2, 1, "173115", "22"), kNotAppropriate},
                   0},
        IntentCase{"Instruction119ReadsFlag107",
                   {{1, 1, "173111", {A}}, {1, 2, "174104", {S}}, {2, 1, "174101", {S}}},
                   {"173211.0@4 174104.0@2", "174101.0@3"},
                   {Anchor(1, 1, "173111", "119"), Converted(1, 1, "173211")},
                   0},
        IntentCase{"Instruction119DoesNotReadItsOwnFlag",
                   {{1, 1, "173111", {A}}, {1, 2, "174104", {S}}},
                   {"173111.0@1 174104.0@2"},
                   {Anchor(1, 1, "173111", "119"), kNotAppropriate},
                   0,
                   0,
                   {1}}),
    [](const ::testing::TestParamInfo<IntentCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace plox::vorel200
