/*
 * Checks the two surgery steps of the table logic on small prepared records, and the RHD table
 * test inside the first step. A record is given as a list of terms, which Record turns into grid
 * cells, conversion entries and record flags; the steps change that record in place, and the
 * outcome is compared with the case as text and as counts. Record has to run before the steps and
 * before RuleDelta, because it also takes the snapshot that RuleDelta subtracts. The steps must
 * run in table order, since the first sets the flags without which the second does nothing. Two
 * tests leave this path: one calls a single routine of a road directly, the other goes through the
 * installed step slots.
 */
#include "converter/instructions/Surgery.h"

#include <gtest/gtest.h>

#include <map>

#include "converter/instructions/InstallSteps.h"
#include "converter/instructions/instructions_test_support.h"
#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/RecordFlags.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using Lines = std::vector<std::string>;

// A term of a prepared record: where it stands and its number (a row of the sample CVTERN).
struct SurgeryTerm {
  // Lines below kFirstPart2Line (10) are Part I; from 10 on they are Part II, which the surgery
  // roads do not search for their first surgery.
  int line;
  // Places count from 1 and a line holds at most 12. Record takes the highest place as the line's
  // term count, so the places of a line should be listed without gaps.
  int term;
  const char* ern;
};

// The terms 1 to `count` of a line, each with the number.
std::vector<SurgeryTerm> LineOf(int line, int count, const char* ern) {
  std::vector<SurgeryTerm> terms;
  for (int t = 1; t <= count; ++t) terms.push_back({line, t, ern});
  return terms;
}
// Joins two term lists, left before right. The order matters because Record numbers the conversion
// entries in list order: one term plus LineOf(2, 10, ...) plus two more terms gives the entries 1
// to 13. One operand has to be spelled as a std::vector<SurgeryTerm>, since a bare braced list
// cannot stand beside an operator.
std::vector<SurgeryTerm> operator+(std::vector<SurgeryTerm> a, const std::vector<SurgeryTerm>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The sample tables of the surgery steps: CVTERN.W99 (the surgery rows and the post-operative
// numbers), the surgery lists, and CANTIN for a cancer term.
class SurgeryFixture : public StepFixture {
 public:
  // The record's terms with their entries and record flags as the conversion leaves them; the
  // rule counters are kept so that the steps' own counts can be read.
  void Record(const std::vector<SurgeryTerm>& terms, const char* surgeryDate = "") {
    SampleTables({"CVTERN.W99", "LST1FIL.W99", "LST2FIL.W99", "CANTIN.W99"});
    Ready();
    TPass200& p = *run.p;
    TWorkRecord& rec = p.rec;
    // The message files stay off while the terms are converted and come back on just before the
    // snapshot, so the expected message lists hold only what the steps write.
    p.messageFiles = false;
    for (const SurgeryTerm& t : terms) {
      TEntityCell cell;
      // Status '0' is the state of a term that no surgery step has touched. The steps later set
      // '5' on a term preceded with an ampersand, and '1' on a surgery whose message reports its
      // ERN deleted.
      cell.Set(t.ern, '0');
      rec.entities.Set(t.line, t.term, cell);
      rec.initialEntities.Set(t.line, t.term, cell);
      // The count of a line is its highest place, not the number of terms seen, so the terms of a
      // line may be listed in any order.
      if (t.term > rec.TermsOn(t.line)) rec.SetTermsOn(t.line, t.term);
      if (t.line > rec.lastLine) rec.lastLine = t.line;
      if (t.line < kFirstPart2Line && t.line > rec.lastPart1Line) rec.lastPart1Line = t.line;
      // The two conversion calls below receive only the pass, so the term's place and number have
      // to be in the record before they run.
      rec.currentLine = t.line;
      rec.currentTerm = t.term;
      rec.conversion.currentNumber = std::string_view(t.ern);
      const int before = rec.entries.Count();
      ReselectErn(p);
      // Exactly one new entry must appear, because the next statement takes the entry count as
      // this term's entry index. If a number added none, the term would silently share the entry
      // of the term before it. ASSERT_EQ needs a function that returns void, which is why Record
      // returns nothing.
      ASSERT_EQ(rec.entries.Count(), before + 1) << t.ern;
      // Entry indexes count from 1 in list order, and an entry made by a later recode goes behind
      // them. With three terms on the record, the first recode therefore shows as entry 4, as in
      // "170101.0@4".
      rec.entryIndex.Set(t.line, t.term, rec.entries.Count());
      // CheckSurgeryNos decides by surgeryCount and postOperativeCount. Record never sets these
      // itself; they come from the conversion calls in this loop, so a case controls them only
      // through the numbers it lists.
      SetRecordFlags(p);
    }
    // The total is summed from the line counts after the last term is placed. CheckSurgeryNos
    // compares it with 1 to spot a record whose only term is a cancer. The sum is added to what
    // Ready leaves there, which has to be zero for the expected totals to hold.
    for (int line = 1; line <= kLastGridLine; ++line) rec.termTotal += rec.TermsOn(line);
    // CheckSurgeryNos looks for a character other than a blank in the first six positions, so both
    // the default "" and a string of eight blanks mean no surgery date, while "03102003" means
    // there is one.
    rec.header.surgeryDate = std::string_view(surgeryDate);
    p.messageFiles = true;
    // Taken last, after the conversion of the terms, so that rule counts raised by building the
    // record are not charged to the steps.
    rulesBefore = p.counts.rules;
  }
  // The table logic's two surgery steps, as it runs them.
  void RunSteps() {
    // Sets kSurgeryFlag and kPostOperativeFlag from the counts of the record. CheckSurgery tests
    // these flags first, so with the two calls exchanged the surgery road would never start and
    // SURGERY NOS would be added too late to be handled.
    EXPECT_EQ(CheckSurgeryNos(*run.p), 1);
    EXPECT_EQ(CheckSurgery(*run.p), 1);
  }

  // Every line with terms as "l: cells", then the last lines and the term total.
  Lines Grid() const {
    // A cell reads as number, status and entry index: "170301.5@4" is number 170301 with status
    // '5' and entry 4. Comparing the index as well shows whether a term was recoded to a new entry
    // or kept its old one.
    const TWorkRecord& rec = run.p->rec;
    Lines out;
    for (int line = 1; line <= kLastGridLine; ++line)
      if (rec.TermsOn(line) > 0) out.push_back(std::to_string(line) + ": " + Line(line));
    // The total is printed beside the cells because the two can part. When a post-operative term
    // beside a surgery is removed, the line shows one cell less but the expected total stays: a
    // line of 098703 and 107134 ends as one cell with "terms 2".
    out.push_back("last " + std::to_string(rec.lastPart1Line) + "/" + std::to_string(rec.lastLine) + " terms " +
                  std::to_string(rec.termTotal));
    return out;
  }
  // "l.t/k" for each code slot k (1 or 2) of a cell's entry that holds the surgery code.
  Lines SurgeryCodes() const {
    // A code found here does not prove that the surgery was preceded with an ampersand. 098703
    // brings the surgery code in slot 1 with its own entry, so it is listed even with status '0',
    // whereas 098665 is listed only once a road has written the code over its own. Status and code
    // have to be read together.
    const TWorkRecord& rec = run.p->rec;
    Lines out;
    for (int line = 1; line <= kLastGridLine; ++line)
      for (int term = 1; term <= rec.TermsOn(line); ++term)
        for (int slot = 1; slot <= 2; ++slot)
          if (rec.entries.At(rec.entryIndex.At(line, term)).codeSlots[static_cast<size_t>(slot)] == kSurgeryCode)
            out.push_back(std::to_string(line) + "." + std::to_string(term) + "/" + std::to_string(slot));
    return out;
  }
  // Gives how often the steps raised a rule since Record ended. SBSCRPT turns the rule's text into
  // its index, so the name must be the exact rule text.
  long RuleDelta(std::string_view name) const {
    const auto n = static_cast<size_t>(SBSCRPT(name));
    return run.p->counts.rules[n] - rulesBefore[n];
  }

  // Has the same type as the pass's rule counters, so the whole array is copied in one assignment.
  // It holds zeros until Record has run.
  std::array<long, kRuleCount + 1> rulesBefore{};
};

// The reject counts of the statistics that the reasons raise.
std::array<long, kRejectLineCount + 1> RejectLinesOf(const std::vector<int>& reasons) {
  // The counts are incremented rather than set because a reason given twice, or two reasons that
  // share a statistics line, must add up. An empty list gives an array of zeros, which is how a
  // case states that nothing may be rejected.
  std::array<long, kRejectLineCount + 1> lines{};
  for (int r : reasons) ++lines[static_cast<size_t>(RejectReasonLine(r))];
  return lines;
}

// The first three texts name rules whose counters are read with RuleDelta. They are not message
// lines and do not occur in the expected messages; the message for a deletion, for instance, is
// "NO SUBANCHOR ABOVE: SURGERY ERN DELETED".
constexpr const char* kDeleted = "SURGERY: ERN CODE DELETED";
constexpr const char* kList5 = "SURGERY: LIST 5 NECESSARY";
// Expected once where a step itself brings in 098703, either as the added SURGERY NOS or as the
// recode of a post-operative 000200. A record that already holds 098703 when the steps start
// expects 0.
constexpr const char* kReported = "SURGERY: REPORTED ON INPUT RECORD";
constexpr const char* kInvolved = "SURGERY INVOLVED IN THIS RECORD";
// Precedes reason 11 when a road ends in doubt. A record flagged for deletion also ends in reason
// 11, but without this line.
constexpr const char* kReview = "REJECT RECORD FOR REVIEW";
constexpr const char* kReason2 = "*ERROR: DRUG/THERAPY UNHANDLED EXCEPTION";
// Written by CheckSurgeryNos, so it stands before the "involved" line. This reject does not stop
// the work: the surgery step still runs and its own messages follow.
constexpr const char* kReason5 = "*ERROR: TOO MANY SURGERIES ON THE RECORD";
// Ends in a colon and a blank because the number of a term follows; Reason11 puts the two
// together.
constexpr const char* kReason11 = "*ERROR: SURGERY-ON RECORD AUTOMATICALLY REJECTED: ";

// One prepared record with everything the two steps should leave behind. Parts that a case gives
// as empty are still checked: an empty message list demands silence, and an empty reason list
// demands no reject.
struct SurgeryCase {
  const char* name;
  std::vector<SurgeryTerm> terms;
  const char* surgeryDate;
  Lines grid;
  Lines messages;
  // Only how often each reason occurs counts here; the order of the rejects is fixed by the
  // messages.
  std::vector<int> reasons;
  Lines surgeryCodes;
  // The expected rise of the three rule counters by rule text. A rule that is not named must not
  // rise.
  std::map<std::string, long> rules;
  int lastPart1 = -1;  // a last Part I line that the .2IN record names apart from its terms
};

// GoogleTest finds this function through the namespace of the type and prints the case name with a
// failure. The instantiations give no name generator, so the tests themselves are only numbered
// and this name tells which case is meant.
void PrintTo(const SurgeryCase& c, std::ostream* os) { *os << c.name; }

// Carries only the parameter. The fixture is a local object in each test instead of the base
// class, which lets the plain tests further down use it too.
class SurgeryStepTest : public ::testing::TestWithParam<SurgeryCase> {};

TEST_P(SurgeryStepTest, ConvertsAsTheCaseSays) {
  const SurgeryCase& c = GetParam();
  SurgeryFixture f;
  f.Record(c.terms, c.surgeryDate);
  // Has to come after Record, which works out this field from the terms, and before the steps,
  // which should meet the changed value.
  if (c.lastPart1 >= 0) f.run.p->rec.lastPart1Line = c.lastPart1;
  f.RunSteps();
  EXPECT_EQ(f.Grid(), c.grid);
  EXPECT_EQ(f.SurgeryCodes(), c.surgeryCodes);
  // The whole array is compared, so a reject on a line that the case does not expect fails as
  // well.
  EXPECT_EQ(f.run.p->counts.rejectLines, RejectLinesOf(c.reasons));
  // The three rules are looked up for every case, and one that the case does not name must have
  // risen by 0. A counter raised on the wrong road is caught this way without each case listing
  // zeros.
  for (const char* rule : {kDeleted, kList5, kReported}) {
    const auto it = c.rules.find(rule);
    EXPECT_EQ(f.RuleDelta(rule), it == c.rules.end() ? 0 : it->second) << rule;
  }
  // The messages must match in full and in order, which also pins the road taken: two roads can
  // leave the same grid but report different steps on the way.
  EXPECT_EQ(f.Messages(), c.messages);
}

// The number in the message need not belong to the term that caused the doubt. Under the fuller
// line the injury is 170600, yet the reject names 170101, the number the last term above was
// recoded to.
std::string Reason11(const char* number) { return std::string(kReason11) + number; }

// The SURGERY NOS step: the surgery NOS term added, the full line 10, the only cancer term, two
// surgeries and two post-operative terms.
INSTANTIATE_TEST_SUITE_P(
    SurgeryNos, SurgeryStepTest,
    ::testing::Values(
        SurgeryCase{"AddedAsTheLastTermOfPartTwo",
                    {{1, 1, "170500"}, {10, 1, "170500"}},
                    "03102003",
                    {"1: 170500.0@1", "10: 170500.0@2 098703.0@3", "last 1/10 terms 3"},
                    {"SURGERY NOS ENTERED AS LAST ENTRY IN PART II", kInvolved, "SURGERY FLAGGED BUT NOT FOUND IN PART I.",
                     kReview, Reason11("098703")},
                    {11},
                    {"10.2/1"},
                    {{kReported, 1}}},
        SurgeryCase{"AddedAsLineTenOfARecordWithoutPartTwo",
                    {{1, 1, "170500"}, {2, 1, "170500"}},
                    "03102003",
                    {"1: 170500.0@1", "2: 170500.0@2", "10: 098703.0@3", "last 2/10 terms 3"},
                    {"SURGERY NOS ENTERED AS LAST ENTRY IN PART II", kInvolved, "SURGERY FLAGGED BUT NOT FOUND IN PART I.",
                     kReview, Reason11("098703")},
                    {11},
                    {"10.1/1"},
                    {{kReported, 1}}},
        SurgeryCase{"AddedToLineTenOfAPartTwoReachingLineTwelve",
                    {{1, 1, "170500"}, {10, 1, "170500"}, {12, 1, "170500"}},
                    "03102003",
                    {"1: 170500.0@1", "10: 170500.0@2 098703.0@4", "12: 170500.0@3", "last 1/12 terms 4"},
                    {"SURGERY NOS ENTERED AS LAST ENTRY IN PART II", kInvolved, "SURGERY FLAGGED BUT NOT FOUND IN PART I.",
                     kReview, Reason11("098703")},
                    {11},
                    {"10.2/1"},
                    {{kReported, 1}}},
        // A thirteenth term would lie past the grid: nothing is added.
        SurgeryCase{"AFullLineTenTakesNoSurgeryNos",
                    std::vector<SurgeryTerm>{{1, 1, "170500"}} + LineOf(10, 12, "170500"),
                    "03102003",
                    {"1: 170500.0@1",
                     "10: 170500.0@2 170500.0@3 170500.0@4 170500.0@5 170500.0@6 170500.0@7 170500.0@8 170500.0@9 "
                     "170500.0@10 170500.0@11 170500.0@12 170500.0@13",
                     "last 1/10 terms 13"},
                    {"*ERROR: OTHER VOREL200 PROGRAM ERROR"},
                    {9},
                    {},
                    {}},
        SurgeryCase{"NothingForTheOnlyTermACancer", {{1, 1, "094200"}}, "03102003",
                    {"1: 094200.0@1", "last 1/1 terms 1"}, {}, {}, {}, {}},
        SurgeryCase{"NothingWithoutASurgeryDate", {{1, 1, "170500"}, {2, 1, "170500"}}, "        ",
                    {"1: 170500.0@1", "2: 170500.0@2", "last 2/2 terms 2"}, {}, {}, {}, {}},
        SurgeryCase{"TwoSurgeries",
                    {{1, 1, "098703"}, {2, 1, "170400"}},
                    "03102003",
                    {"1: 098703.1@1", "2: 170400.0@2", "last 2/2 terms 2"},
                    {kReason5, kInvolved, "LINE 01 POSITION 01 SURGERY LIST 1 CODE",
                     "NO SUBANCHOR ABOVE: SURGERY ERN DELETED"},
                    {5},
                    {"1.1/1"},
                    {{kDeleted, 1}}},
        // Also the post-operative road's only term on line 2, whose line above is not on list 3.
        SurgeryCase{"TwoPostOperativeTerms",
                    {{1, 1, "170500"}, {2, 1, "000200"}, {3, 1, "097683"}},
                    "",
                    {"1: 170500.0@1", "2: 000200.1@2", "3: 097683.0@3", "last 3/3 terms 3"},
                    {kReason5, kInvolved, "LINE 02 POSITION 01 SURGERY POST OPERATIVE CODE",
                     "NO SUBANCHOR ABOVE OR BESIDE: SURGERY ERN DELETED"},
                    {5},
                    {},
                    {{kDeleted, 1}}}));

// The surgery road: SURGERY NOS under the condition it was done for, and the specific surgeries.
INSTANTIATE_TEST_SUITE_P(
    SurgeryAlone, SurgeryStepTest,
    ::testing::Values(
        SurgeryCase{"SurgeryNosBelowAnInjuryRecode",
                    {{1, 1, "170100"}, {2, 1, "098665"}, {3, 1, "170500"}},
                    "",
                    {"1: 170101.0@4", "2: 098665.5@2", "3: 170500.5@3", "last 3/3 terms 3"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY LIST 1 CODE",
                     "LINE 01 POSITION  1 SURGERY LIST 2 CODE, RECODE 170101", "SURGERY PRECEDED WITH AN &",
                     "LINE 03 POSITION 01 PRECEDED WITH AN &"},
                    {},
                    {"2.1/1"},
                    {}},
        SurgeryCase{"SurgeryNosWithNothingAfterIt",
                    {{1, 1, "170110"}, {2, 1, "098703"}},
                    "",
                    {"1: 170111.5@3", "2: 098703.0@2", "last 2/2 terms 2"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY LIST 1 CODE",
                     "LINE 01 POSITION  1 SURGERY LIST 2 CODE, RECODE 170111", "FIRST LIST 2 ERN PRECEDED WITH AN &"},
                    {},
                    {"2.1/1"},
                    {}},
        SurgeryCase{"SurgeryNosFollowedByPartTwo",
                    {{1, 1, "170110"}, {2, 1, "098703"}, {10, 1, "170500"}},
                    "",
                    {"1: 170111.0@4", "2: 098703.0@2", "10: 170500.5@3", "last 2/10 terms 3"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY LIST 1 CODE",
                     "LINE 01 POSITION  1 SURGERY LIST 2 CODE, RECODE 170111", "LINE 10 POSITION 01 PRECEDED WITH AN &"},
                    {},
                    {"2.1/1"},
                    {}},
        // The further terms of the line above: a second N-code and an N/E code precede the surgery
        // each time, an N-code only while the ampersand is not placed; a term without a list-2
        // record keeps its number. The injury after the surgery sends the record to review.
        SurgeryCase{"SurgeryNosUnderAFullerLine",
                    {{1, 1, "170110"},
                     {1, 2, "170120"},
                     {1, 3, "170130"},
                     {1, 4, "170100"},
                     {1, 5, "170500"},
                     {2, 1, "098703"},
                     {2, 2, "170600"}},
                    "",
                    {"1: 170111.0@8 170121.0@9 170131.0@10 170101.0@11 170500.0@5", "2: 098703.5@6 170600.0@7",
                     "last 2/2 terms 7"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY LIST 1 CODE",
                     "LINE 01 POSITION  1 SURGERY LIST 2 CODE, RECODE 170111",
                     "LINE 01 POSITION 02 SURGERY LIST 2 CODE, RECODE 170121", "SURGERY PRECEDED WITH AN &",
                     "LINE 01 POSITION 03 SURGERY LIST 2 CODE, RECODE 170131", "SURGERY PRECEDED WITH AN &",
                     "LINE 01 POSITION 04 SURGERY LIST 2 CODE, RECODE 170101", "LOWER ERN REPRESENTS AN N-CODE", kReview,
                     Reason11("170101")},
                    {11},
                    {"2.1/1"},
                    {}},
        SurgeryCase{"SurgeryNosInWrongPosition",
                    {{1, 1, "170500"}, {1, 2, "098703"}},
                    "",
                    {"1: 170500.0@1 098703.0@2", "last 1/1 terms 2"},
                    {kInvolved, "LINE 01 POSITION 02 SURGERY LIST 1 CODE", "SURGERY NOS IN WRONG POSITION", kReview,
                     Reason11("098703")},
                    {11},
                    {"1.2/1"},
                    {}},
        // Not preceded: 098665 keeps its own code.
        SurgeryCase{"SurgeryNosOnLineOne",
                    {{1, 1, "098665"}, {1, 2, "170500"}},
                    "",
                    {"1: 098665.1@1 170500.0@2", "last 1/1 terms 2"},
                    {kInvolved, "LINE 01 POSITION 01 SURGERY LIST 1 CODE", "NO SUBANCHOR ABOVE: SURGERY ERN DELETED"},
                    {},
                    {},
                    {{kDeleted, 1}}},
        // List-1 flags 1 and 3: list-2 number 3.
        SurgeryCase{"SpecificSurgeryTakesTheHighestListOneFlag",
                    {{1, 1, "170100"}, {1, 2, "170500"}, {2, 1, "170400"}},
                    "",
                    {"1: 170103.0@4 170500.0@2", "2: 170400.0@3", "last 2/2 terms 3"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY LIST 1 CODE",
                     "LINE 01 POSITION 01 SURGERY LIST 2 CODE, RECODE 170103", "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {},
                    {{kList5, 1}}},
        // None of the first five list-1 flags: no number is chosen and line 1 stays.
        SurgeryCase{"SpecificSurgeryWithoutAListTwoChoice",
                    {{1, 1, "170100"}, {2, 1, "170410"}},
                    "",
                    {"1: 170100.0@1", "2: 170410.0@2", "last 2/2 terms 2"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY LIST 1 CODE", "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {},
                    {{kList5, 1}}},
        SurgeryCase{"SpecificSurgeryNotInListOne",
                    {{1, 1, "170100"}, {2, 1, "170420"}},
                    "",
                    {"1: 170100.0@1", "2: 170420.0@2", "last 2/2 terms 2"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY LIST 1 CODE", "ERN 170420 NOT FOUND IN SURGERY LIST 1",
                     "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {},
                    {{kList5, 1}}},
        SurgeryCase{"SpecificSurgeryNotFirstOnItsLine",
                    {{1, 1, "170100"}, {2, 1, "170500"}, {2, 2, "170400"}},
                    "",
                    {"1: 170100.0@1", "2: 170500.0@2 170400.0@3", "last 2/2 terms 3"},
                    {kInvolved, "LINE 02 POSITION 02 SURGERY LIST 1 CODE", "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {},
                    {{kList5, 1}}},
        SurgeryCase{"SpecificSurgeryWithoutAListTwoTermAbove",
                    {{1, 1, "170500"}, {2, 1, "170400"}},
                    "",
                    {"1: 170500.0@1", "2: 170400.0@2", "last 2/2 terms 2"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY LIST 1 CODE", "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {},
                    {{kList5, 1}}},
        SurgeryCase{"SurgeryOnlyInPartTwo",
                    {{1, 1, "170500"}, {10, 1, "170400"}},
                    "",
                    {"1: 170500.0@1", "10: 170400.0@2", "last 1/10 terms 2"},
                    {kInvolved, "SURGERY FLAGGED BUT NOT FOUND IN PART I.", kReview, Reason11("170400")},
                    {11},
                    {},
                    {}}));

// The post-operative road.
INSTANTIATE_TEST_SUITE_P(
    PostOperative, SurgeryStepTest,
    ::testing::Values(
        SurgeryCase{"BesideAMarkedInjury",
                    {{1, 1, "170500"}, {2, 1, "000200"}, {2, 2, "170300"}},
                    "",
                    {"1: 170500.0@1", "2: 000200.1@2 170301.5@4", "last 2/2 terms 3"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY POST OPERATIVE CODE",
                     "LINE 02 POSITION 02 - SURGERY LIST 3 CODE, RECODE 170301",
                     "SURGERY MOVED TO LINE 02 CODE 02 AND PRECEDED WITH AN &"},
                    {},
                    {"2.2/2"},
                    {}},
        // The term below is preceded, and the post-operative 000200 becomes SURGERY NOS.
        SurgeryCase{"BesideAMarkedConditionAboveTheLastLine",
                    {{1, 1, "170500"}, {2, 1, "000200"}, {2, 2, "170200"}, {3, 1, "170500"}},
                    "",
                    {"1: 170500.0@1", "2: 098703.0@6 170201.0@5", "3: 170500.5@4", "last 3/3 terms 4"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY POST OPERATIVE CODE",
                     "LINE 02 POSITION 02 - SURGERY LIST 3 CODE, RECODE 170201", "LINE 03 POSITION 01 PRECEDED WITH AN &",
                     "     POST_OP CODE CONVERTED TO 098703"},
                    {},
                    {"2.1/1"},
                    {{kReported, 1}}},
        SurgeryCase{"LastOnItsLineTakesTheTermBefore",
                    {{1, 1, "170500"}, {2, 1, "170210"}, {2, 2, "107134"}},
                    "",
                    {"1: 170500.0@1", "2: 070211.5@4 107134.0@3", "last 2/2 terms 3"},
                    {kInvolved, "LINE 02 POSITION 02 SURGERY POST OPERATIVE CODE",
                     "LINE 02 POSITION 01 - SURGERY LIST 3 CODE, RECODE 070211", "LIST 3 RECODE PRECEDED WITH AN &"},
                    {},
                    {},
                    {}},
        SurgeryCase{"OnlyOnItsLineTakesTheLineAbove",
                    {{1, 1, "170300"}, {2, 1, "097683"}},
                    "",
                    {"1: 170301.5@3", "2: 097683.1@2", "last 2/2 terms 2"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY POST OPERATIVE CODE",
                     "LINE 01 POSITION 01 - SURGERY LIST 3 CODE, RECODE 170301",
                     "SURGERY MOVED TO LINE 01 CODE 01 AND PRECEDED WITH AN &"},
                    {},
                    {"1.1/2"},
                    {}},
        // The term after the post-operative term is not on list 3; the term before is.
        SurgeryCase{"TheTermBeforeOnListThree",
                    {{1, 1, "170500"}, {2, 1, "170200"}, {2, 2, "000200"}, {2, 3, "170500"}, {3, 1, "170500"}},
                    "",
                    {"1: 170500.0@1", "2: 170201.5@6 000200.0@3 170500.0@4", "3: 170500.5@5", "last 3/3 terms 5"},
                    {kInvolved, "LINE 02 POSITION 02 SURGERY POST OPERATIVE CODE",
                     "LINE 02 POSITION 01 SURGERY LIST 3 CODE, RECODE 170201", "SURGERY PRECEDED WITH AN &",
                     "LINE 03 POSITION 01 PRECEDED WITH AN &"},
                    {},
                    {"2.1/2"},
                    {}},
        // A list-3 number that does not begin with 1 takes the post-operative code as its second
        // code and the surgery code first; the injury on the last line sends the record to review.
        SurgeryCase{"TheTermBeforeRecodedToANumberBeginningWithZero",
                    {{1, 1, "170500"}, {2, 1, "170210"}, {2, 2, "000200"}, {2, 3, "170500"}, {3, 1, "170600"}},
                    "",
                    {"1: 170500.0@1", "2: 070211.0@6 000200.0@3 170500.0@4", "3: 170600.0@5", "last 3/3 terms 5"},
                    {kInvolved, "LINE 02 POSITION 02 SURGERY POST OPERATIVE CODE",
                     "LINE 02 POSITION 01 SURGERY LIST 3 CODE, RECODE 070211", "SURGERY MOVED TO PRECEDE THE LIST 3 ERN",
                     "LOWER ERN REPRESENTS AN N-CODE", kReview, Reason11("070211")},
                    {11},
                    {"2.1/1"},
                    {}},
        // Neither neighbour on list 3: the post-operative term first on its line goes the SURGERY
        // NOS road, and 000200 becomes SURGERY NOS when the term below is preceded.
        SurgeryCase{"NoListThreeTermTakesTheSurgeryNosRoad",
                    {{1, 1, "170100"}, {2, 1, "000200"}, {2, 2, "170500"}},
                    "",
                    {"1: 170101.0@4", "2: 098703.0@5 170500.5@3", "last 2/2 terms 3"},
                    {kInvolved, "LINE 02 POSITION 01 SURGERY POST OPERATIVE CODE",
                     "LINE 01 POSITION  1 SURGERY LIST 2 CODE, RECODE 170101", "SURGERY PRECEDED WITH AN &",
                     "LINE 02 POSITION 02 PRECEDED WITH AN &", "     POST_OP CODE CONVERTED TO 098703"},
                    {},
                    {"2.1/1"},
                    {{kReported, 1}}},
        // Two places after a post-operative term at 11 lies past the line: nothing there to check.
        SurgeryCase{"AtTermElevenNothingPastTheLine",
                    std::vector<SurgeryTerm>{{1, 1, "170500"}} + LineOf(2, 10, "170500") +
                        std::vector<SurgeryTerm>{{2, 11, "000200"}, {2, 12, "170200"}},
                    "",
                    {"1: 170500.0@1",
                     "2: 170500.0@2 170500.0@3 170500.0@4 170500.0@5 170500.0@6 170500.0@7 170500.0@8 170500.0@9 "
                     "170500.0@10 170500.0@11 000200.0@12 170201.5@14",
                     "last 3/2 terms 13"},
                    {kInvolved, "LINE 02 POSITION 11 SURGERY POST OPERATIVE CODE",
                     "LINE 02 POSITION 12 - SURGERY LIST 3 CODE, RECODE 170201", "LIST 3 RECODE PRECEDED WITH AN &"},
                    {},
                    {},
                    {},
                    3}));

// The road of a surgery beside a post-operative term: always a reject.
INSTANTIATE_TEST_SUITE_P(
    SurgeryWithPostOperative, SurgeryStepTest,
    ::testing::Values(
        SurgeryCase{"PostOperativeAfterSurgeryNosIsRemoved",
                    {{1, 1, "098703"}, {1, 2, "107134"}},
                    "",
                    {"1: 098703.1@1", "last 1/1 terms 2"},
                    {kInvolved, "LINE 01 POSITION 01SURGERY LIST 1 CODE", "LINE 01 POSITION 02 POST OPERATIVE CODE DELETED",
                     "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {"1.1/1"},
                    {{kList5, 1}}},
        SurgeryCase{"SurgeryMovedAfterAMarkedInjury",
                    {{1, 1, "170500"}, {2, 1, "000200"}, {2, 2, "098703"}, {2, 3, "170300"}},
                    "",
                    {"1: 170500.0@1", "2: 170301.0@5 098703.5@3", "last 2/2 terms 4"},
                    {kInvolved, "LINE 02 POSITION 02SURGERY LIST 1 CODE", "LINE 02 POSITION 01 POST OPERATIVE CODE DELETED",
                     "LINE 02 POSITION 02 - SURGERY LIST 3 CODE, RECODE 170301",
                     "SURGERY MOVED TO LINE 02 CODE 02 AND PRECEDED WITH AN &", "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {"2.2/1"},
                    {{kList5, 1}}},
        // The term after the surgery is not on list 3: the term before it is recoded and the
        // surgery preceded.
        SurgeryCase{"TheTermBeforeTheSurgeryRecoded",
                    {{1, 1, "170500"}, {1, 2, "170200"}, {1, 3, "098703"}, {1, 4, "000200"}, {1, 5, "170500"}},
                    "",
                    {"1: 170500.0@1 170201.0@6 098703.5@3 170500.0@5", "last 1/1 terms 5"},
                    {kInvolved, "LINE 01 POSITION 03SURGERY LIST 1 CODE", "LINE 01 POSITION 04 POST OPERATIVE CODE DELETED",
                     "LINE 01 POSITION 02 SURGERY LIST 3 CODE, RECODE 170201", "SURGERY PRECEDED WITH AN &",
                     "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {"1.3/1"},
                    {{kList5, 1}}},
        SurgeryCase{"SpecificSurgeryFlaggedForDeletion",
                    {{1, 1, "170500"}, {2, 1, "170400"}, {2, 2, "108594"}},
                    "",
                    {"1: 170500.0@1", "2: 170400.1@2", "last 2/2 terms 3"},
                    {kInvolved, "LINE 02 POSITION 01SURGERY LIST 1 CODE", "LINE 02 POSITION 02 POST OPERATIVE CODE DELETED",
                     "RECORD FLAGGED FOR DELETION", Reason11("108594")},
                    {11},
                    {},
                    {}},
        SurgeryCase{"PostOperativeNotBesideTheSurgery",
                    {{1, 1, "098703"}, {1, 2, "170500"}, {1, 3, "000200"}},
                    "",
                    {"1: 098703.0@1 170500.0@2 000200.0@3", "last 1/1 terms 3"},
                    {kInvolved, "LINE 01 POSITION 01SURGERY LIST 1 CODE", "POST OPERATIVE NOT IN CORRECT POSITION", kReview,
                     Reason11("000200")},
                    {11},
                    {"1.1/1"},
                    {}},
        // A surgery at term 12: the term after it lies past the line, the post-operative term
        // before it leaves, and the surgery's cell moves to 11 with an empty cell behind it.
        SurgeryCase{"SurgeryAtTermTwelveAfterThePostOperativeTerm",
                    LineOf(1, 10, "170500") + std::vector<SurgeryTerm>{{1, 11, "000200"}, {1, 12, "098703"}},
                    "",
                    {"1: 170500.0@1 170500.0@2 170500.0@3 170500.0@4 170500.0@5 170500.0@6 170500.0@7 170500.0@8 "
                     "170500.0@9 170500.0@10 098703.1@12",
                     "last 1/1 terms 12"},
                    {kInvolved, "LINE 01 POSITION 12SURGERY LIST 1 CODE", "LINE 01 POSITION 11 POST OPERATIVE CODE DELETED",
                     "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {"1.11/1"},
                    {{kList5, 1}}},
        SurgeryCase{"PostOperativeAtTermTwelveAfterTheSurgery",
                    LineOf(1, 10, "170500") + std::vector<SurgeryTerm>{{1, 11, "098703"}, {1, 12, "000200"}},
                    "",
                    {"1: 170500.0@1 170500.0@2 170500.0@3 170500.0@4 170500.0@5 170500.0@6 170500.0@7 170500.0@8 "
                     "170500.0@9 170500.0@10 098703.1@11",
                     "last 1/1 terms 12"},
                    {kInvolved, "LINE 01 POSITION 11SURGERY LIST 1 CODE", "LINE 01 POSITION 12 POST OPERATIVE CODE DELETED",
                     "LIST 5 REQUIRED TO PROCEED", kReason2},
                    {2},
                    {"1.11/1"},
                    {{kList5, 1}}}));

// Looks at the cell left behind when a full line closes up. 000200 leaves place 11, the surgery
// moves there from 12 with its entry 12, and place 12 must become empty. The grid text lists only
// the eleven remaining cells, so the twelfth has to be read directly.
TEST(SurgeryStep, AShiftedFullLineEndsInAnEmptyCell) {
  SurgeryFixture f;
  f.Record(LineOf(1, 10, "170500") + std::vector<SurgeryTerm>{{1, 11, "000200"}, {1, 12, "098703"}});
  f.RunSteps();
  const TWorkRecord& rec = f.run.p->rec;
  EXPECT_TRUE(rec.entities.At(1, 12).Empty());
  // Index 0 means no entry. A leftover 12 here would let two places of the line refer to the
  // surgery's entry.
  EXPECT_EQ(rec.entryIndex.At(1, 12), 0);
  // The work term has to move along with the surgery, because the routines of the road find the
  // surgery through it; 12 would now point to the empty cell.
  EXPECT_EQ(rec.workTerm, 11) << "the surgery's place";
}

// The term after a post-operative term at 12 is past the line: the check goes on to line 10.
TEST(SurgeryStep, TheTermAfterAPostOperativeTermAtTwelveIsPastTheLine) {
  // The routine is called on its own, without the two steps before it, so the work place is set by
  // hand and the "involved" line is absent from the messages.
  SurgeryFixture f;
  f.Record(LineOf(2, 11, "170500") + std::vector<SurgeryTerm>{{2, 12, "000200"}, {10, 1, "170600"}});
  TWorkRecord& rec = f.run.p->rec;
  rec.lastPart1Line = 0;  // a record whose last Part I line names no line with terms
  rec.workLine = 2;
  rec.workTerm = 12;
  // The step holds references to the pass and its record, not copies. It therefore sees the work
  // line and term set above, and must not outlive the fixture.
  TSurgeryStep s(*f.run.p);
  CheckTermAfterList3(s);
  EXPECT_EQ(f.Messages(), (Lines{"LOWER ERN REPRESENTS AN N-CODE", kReview, Reason11("170600")}));
}

// Runs the steps through the slots that the table logic uses, to show that each slot holds the
// right step. The installed steps are not part of the fixture, so the test puts them in and takes
// them out again itself.
TEST(SurgeryStep, InstalledInTheirSlots) {
  InstallInstructionSteps();
  SurgeryFixture f;
  f.Record({{1, 1, "098703"}, {1, 2, "170500"}});
  // The flags are checked between the two calls: only the first step sets them, so they show which
  // step this slot ran. The record has one surgery and no post-operative term, hence one flag on
  // and one off.
  EXPECT_EQ(RunInstructionStep(*f.run.p, InstructionStep::kCheckSurgeryNos), 1);
  EXPECT_TRUE(f.run.p->rec.flags.IsSet(kSurgeryFlag));
  EXPECT_FALSE(f.run.p->rec.flags.IsSet(kPostOperativeFlag));
  EXPECT_EQ(RunInstructionStep(*f.run.p, InstructionStep::kCheckSurgery), 1);
  EXPECT_EQ(f.Line(1), "098703.1@1 170500.0@2");
  // Takes the steps out so that later tests do not meet them. The checks above are EXPECT and not
  // ASSERT, so this line is reached even when one of them fails.
  ResetInstructionSteps();
}

// The RHD table test: the record flags that the entries set, and the rule that makes the table
// possible.
struct RhdTableCase {
  // The name gives the rule and the flags that should meet it, or the half of a pair that is not
  // enough.
  const char* name;
  std::vector<RhdFlag> flags;
  // The lowest rule that holds, since RhdTableRule stops at the first: kList05 with k080348Present
  // meets both 1 and 10 and gives 1.
  int rule;  // 0: the table is not possible
};

void PrintTo(const RhdTableCase& c, std::ostream* os) { *os << c.name; }

class RhdTableTest : public ::testing::TestWithParam<RhdTableCase> {};

// Checks the rule number and the flag made from it. The rule is asked for directly because the
// step keeps only whether there was one, so a wrong rule would not show in the flag.
TEST_P(RhdTableTest, DecidesWhetherTheTableIsPossible) {
  const RhdTableCase& c = GetParam();
  SurgeryFixture f;
  // Two plain terms and no surgery date, so the step has nothing to add, flag or reject, and the
  // unchanged grid and the empty messages at the end belong to the table test alone.
  f.Record({{1, 1, "170500"}, {2, 1, "170500"}});
  TWorkRecord& rec = f.run.p->rec;
  // What the entries set is replaced: the flag is set before the step.
  rec.rhdFlags.Set(RhdFlag::kTablePossible);
  // The flags are set directly on the record instead of through terms, which allows a pair to be
  // tested without numbers that would set further flags.
  for (RhdFlag flag : c.flags) rec.rhdFlags.Set(flag);
  EXPECT_EQ(RhdTableRule(rec), c.rule);
  EXPECT_EQ(CheckSurgeryNos(*f.run.p), 1);
  // The flag was '1' before the step, so a '0' shows that the step clears it when no rule holds
  // and does not merely leave it unset.
  EXPECT_EQ(rec.rhdFlags.Get(RhdFlag::kTablePossible), c.rule != 0 ? '1' : '0');
  EXPECT_EQ(f.Grid(), (Lines{"1: 170500.0@1", "2: 170500.0@2", "last 2/2 terms 2"}));
  EXPECT_TRUE(f.Messages().empty());
}

using R = RhdFlag;
// Each of the first thirteen cases uses a pair, or for rule 10 a single flag, that meets no
// earlier rule; otherwise the earlier number would be returned. The cases with rule 0 hold one
// side of a pair without the other: kList7A with kList10, for example, lacks the kList03, kList05
// or kMitralStenosis of rule 7, the kList11 of rule 9 and the kMitralStenosis of rule 13.
INSTANTIATE_TEST_SUITE_P(
    Rules, RhdTableTest,
    ::testing::Values(RhdTableCase{"Rule1PericarditisAndList05", {R::k080348Present, R::kList05}, 1},
                      RhdTableCase{"Rule2Number079322InPartOneAndMitralStenosis", {R::k079322Part1, R::kMitralStenosis}, 2},
                      RhdTableCase{"Rule3Number079319InPartTwoAndList03", {R::k079319Part2, R::kList03}, 3},
                      RhdTableCase{"Rule4List03AndMitralStenosis", {R::kList03, R::kMitralStenosis}, 4},
                      RhdTableCase{"Rule5Number079317AndList03", {R::k079317Part2, R::kList03}, 5},
                      RhdTableCase{"Rule6List06AndNumber079317", {R::kList06Part1, R::k079317Part1}, 6},
                      RhdTableCase{"Rule7MitralStenosisAndList7B", {R::kMitralStenosis, R::kList7B}, 7},
                      RhdTableCase{"Rule8List09AndNumber079322InPartTwo", {R::kList09, R::k079322Part2}, 8},
                      RhdTableCase{"Rule9List11AndList10", {R::kList11, R::kList10}, 9},
                      RhdTableCase{"Rule10List05Alone", {R::kList05}, 10},
                      RhdTableCase{"Rule11List13AndList12", {R::kList13, R::kList12}, 11},
                      RhdTableCase{"Rule12List04AndList08", {R::kList04, R::kList08Part1}, 12},
                      RhdTableCase{"Rule13List10AndMitralStenosis", {R::kList10, R::kMitralStenosis}, 13},
                      RhdTableCase{"NoFlags", {}, 0},
                      RhdTableCase{"List03Alone", {R::kList03}, 0},
                      RhdTableCase{"Numbers079322And079319Alone", {R::k079322Part1, R::k079319Part2}, 0},
                      RhdTableCase{"List06WithoutTheThreeNumbers", {R::kList06Part1, R::kList03}, 0},
                      RhdTableCase{"List09Alone", {R::kList09}, 0},
                      RhdTableCase{"List7AWithoutAValveList", {R::kList7A, R::kList10}, 0},
                      RhdTableCase{"List13Alone", {R::kList13}, 0},
                      RhdTableCase{"List04WithoutList08", {R::kList04, R::kList11}, 0},
                      RhdTableCase{"List08Alone", {R::kList08Part1}, 0}));

}  // namespace
}  // namespace plox::vorel200
