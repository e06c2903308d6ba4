/*
 * Checks which cancer terms the cancer list steps convert, delete or leave alone, judged by the
 * term statuses, the exact messages and the rule counts that remain. CancerRecord turns short Ca
 * rows into a work record and has to run before any step, as it fills the entries, their index and
 * the cancer flags. One parameterized test then runs the whole chain for each ChainCase of the
 * three suites, with small builders supplying the expected message texts. Two plain tests at the
 * end call a single step directly, to pin that step's own answer.
 */
#include "converter/instructions/CancerLists.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/instructions_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using testing_support::StepTerm;
using Lines = std::vector<std::string>;

// A cancer term: its place, list, .6 mark, code 1 and the 72 flag characters (all '0' unless
// given; the .6 mark is the sixth).
struct Ca {
  int line = 0;
  int term = 0;
  int list = 0;
  bool six = false;
  // Four or five characters. CancerRecord pads a shorter code with blanks to five, so "C800" is
  // stored as "C800 " and "C7870" as it stands.
  std::string code = "C800";
  std::string flags = std::string(72, '0');
};

// Zero-padded to two digits, so 5 gives "05". A number above 99 would print three digits and shift
// the fixed columns of the entries and numbers built from it.
std::string Two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}
std::string Ern(int line, int term) { return "09" + Two(line) + Two(term); }

// A record of cancer terms, classified by the record-flag step unless the primary site is unknown.
void CancerRecord(StepFixture& f, const std::vector<Ca>& terms, bool primaryUnknown = false) {
  // With the primary site unknown, the terms and their entries are stored but neither the cancer
  // flag nor the classification is made, so the chain has only the header mark and the lists in
  // the entries to go by.
  TWorkRecord& rec = f.run.p->rec;
  rec.header.primarySiteUnknown = primaryUnknown ? '1' : '0';
  for (const Ca& c : terms) {
    f.Term(StepTerm{c.line, c.term, Ern(c.line, c.term), {entry::kCancer}, c.code});
    std::string code = c.code;
    // Each code column is five wide. Without the padding a four-character code would pull the list
    // number and the flags to the left.
    code.resize(5, ' ');
    std::string e = Ern(c.line, c.term);
    // The same code fills all eight columns, so a case need not care which of them a step reads.
    // The columns take offsets 6 to 45, after the six characters of the entity number.
    for (int i = 0; i < 8; ++i) e += code;
    // The list number lands at offsets 46 and 47 and a blank at 48, so the 72 flags start at
    // offset 49 and the entry is 121 characters long.
    e += Two(c.list) + " " + c.flags;
    // Written after the flags, so the six member decides this character whatever the flags string
    // held there.
    e[cancer::kSixMark] = c.six ? '1' : '0';
    TCancerEntry* entry = rec.cancerEntries.Append();
    // A failed assertion leaves only this helper, not the test that called it. The rest of the
    // record is then unbuilt and later expectations fail as well.
    ASSERT_NE(entry, nullptr);
    *entry = e;
    // The count after the append is the entry's number, so the first entry is number 1, not 0.
    rec.cancerIndex.Set(c.line, c.term, rec.cancerEntries.Count());
    if (!primaryUnknown && c.list != 0) {
      rec.cancerFlags.Set(CancerFlag::kCancerOnRecord);
      // The current line is set before the classification, which is handed the list and the .6
      // mark but not the line.
      rec.currentLine = c.line;
      ClassifyCancerTerm(rec, c.list, c.six);
    }
  }
  f.Ready();
}

// The term statuses of a line.
std::string Statuses(const StepFixture& f, int line) {
  // One character for each term, in term order: "03" means that term 1 kept status '0' and term 2
  // has '3'.
  std::string s;
  for (int t = 1; t <= f.run.p->rec.TermsOn(line); ++t) s += f.run.p->rec.entities.At(line, t).Status();
  return s;
}

// The wording, spacing and order of these texts matter, since messages are compared as whole
// strings. This one has a blank before the list number: list 18 gives "FROM LIST 18".
std::string Sub(int line, int term, int list) {
  return "     LINE " + Two(line) + " TERM# " + Two(term) + " ENTITY REFERENCE NO.: " + Ern(line, term) +
         " IS SUBANCHOR CODE FROM LIST " + Two(list);
}
// Names the term before the line, the reverse of the subanchor texts, and ends in a blank that
// belongs to the message.
std::string Sec(int line, int term) {
  return "     TERM# " + Two(term) + " ON LINE " + Two(line) + " CONVERTED TO SECONDARY CODE ";
}
// Differs from Sub in two ways that the comparison notices: the word CODE is absent and no blank
// stands before the list number, as in "FROM LIST13".
std::string MorphSub(int line, int term, int list) {
  return "     LINE " + Two(line) + " TERM# " + Two(term) + " ENTITY REFERENCE NO.: " + Ern(line, term) +
         " IS SUBANCHOR FROM LIST" + Two(list);
}
std::string Anchor(int line, int term, int list) {
  return "     LINE " + Two(line) + " TERM# " + Two(term) + " ENTITY REFERENCE NO.: " + Ern(line, term) +
         " IS ANCHOR CODE FROM LIST " + Two(list);
}
// Differs from the default flags in one character, counted from 0 and below 72. Position 5 is of
// no use here, because CancerRecord overwrites the sixth flag with the .6 mark.
std::string Flags(size_t differentAt) {
  std::string f(72, '0');
  f[differentAt] = '1';
  return f;
}

// In the cases below this is counted once for each conversion message of a term, the one to a
// primary code included. A term converted twice therefore counts twice.
constexpr std::string_view kSecondaryRule = "CA: NON-MET/RULED 2NDARY/MORPH TYPE 1991";
// Counted for each anchor, not for each term: two list 23 terms that both become secondary count
// 1, while two list 13 anchors over one shared lower term count 2.
constexpr std::string_view kSameTypeRule = "CA: NON-MET/MORPH TYPE DUE SAME TYPE/2NDARY";

struct ChainCase {
  const char* name;
  std::vector<Ca> terms;
  // Pairs of a line number and the statuses expected on it. A line left out of the pairs is not
  // checked.
  std::vector<std::pair<int, std::string>> statuses;
  Lines messages;  // after "   CANCERS ARE INVOLVED ON THIS RECORD"
  // Both counts default to 0, so a case that leaves them out still asserts that the rule was not
  // counted.
  long secondaryRule = 0;
  long sameTypeRule = 0;
  bool primaryUnknown = false;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure. Without it the
// parameter would be shown as raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class CancerListChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(CancerListChainTest, ConvertsAsTheCaseSays) {
  const ChainCase& c = GetParam();
  StepFixture f;
  CancerRecord(f, c.terms, c.primaryUnknown);
  // The chain answers 1 in every case, also where no term is converted, so the answer alone says
  // nothing about the outcome.
  EXPECT_EQ(CheckCancerLists(*f.run.p), 1);
  for (const auto& [line, s] : c.statuses) EXPECT_EQ(Statuses(f, line), s) << "line " << line;
  Lines expected = {"   CANCERS ARE INVOLVED ON THIS RECORD"};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  // The whole list is compared, so a surplus, missing or reordered message fails the case. This
  // also shows at which list the chain stopped.
  EXPECT_EQ(f.Messages(), expected);
  EXPECT_EQ(f.Rule(kSecondaryRule), c.secondaryRule);
  EXPECT_EQ(f.Rule(kSameTypeRule), c.sameTypeRule);
}

// Each row gives line, term, list and, if needed, the .6 mark, code and flags. With the primary
// site unknown, terms from lists 22, 18, 22, 13 and 30 end as "?3" and "303": the first takes '?'
// though its message says secondary, the list 13 term stays '0', and four conversions are counted.
INSTANTIATE_TEST_SUITE_P(
    Frame, CancerListChainTest,
    ::testing::Values(
        ChainCase{"NoListStepApplies", {{1, 1, 20}, {1, 2, 20}}, {{1, "00"}}, {}},
        ChainCase{"PrimarySiteUnknownMarksTheFirst",
                  {{1, 1, 22}, {1, 2, 18}, {2, 1, 22}, {2, 2, 13}, {2, 3, 30}},
                  {{1, "?3"}, {2, "303"}},
                  {Sub(1, 1, 22), Sec(1, 1), Sub(1, 2, 18), Sec(1, 2), Sub(2, 1, 22), Sec(2, 1), Sub(2, 3, 30),
                   Sec(2, 3)},
                  4,
                  0,
                  true},
        ChainCase{"List11WithASingle12_6",
                  {{1, 1, 11}, {1, 2, 12, true}},
                  {{1, "03"}},
                  {"   LIST11 ON RECORD", Sub(1, 2, 12), Sec(1, 2)},
                  1},
        ChainCase{"List11WithListsThirteenToSeventeenGoesOn",
                  {{1, 1, 11}, {1, 2, 15}},
                  {{1, "00"}},
                  {"   LIST11 ON RECORD", "   LIST15 ON RECORD"}}),
    [](const ::testing::TestParamInfo<ChainCase>& c) { return std::string(c.param.name); });

// A term before list 30 on its line can become primary, status '4', and cancers elsewhere
// secondary, '3'; a 12.6 term there is deleted, '1'. For list 22 beside list 12, C7870 and C7871
// count as duplicates although their fifth characters differ, while C780 and C781 are both
// converted. In the case of two list 18 terms and a list 13, each list 18 term is converted twice,
// giving four counts but only two changed statuses.
INSTANTIATE_TEST_SUITE_P(
    FirstLists, CancerListChainTest,
    ::testing::Values(
        ChainCase{"List30FirstEndsItsStep",
                  {{1, 1, 30}, {1, 2, 12}},
                  {{1, "00"}},
                  {"   LIST30 ON RECORD", "   LIST12 ON RECORD", "   LIST12 IN PART I"}},
        ChainCase{"List18BeforeList30IsPrimary",
                  {{1, 1, 18}, {1, 2, 30}, {2, 1, 12}},
                  {{1, "40"}, {2, "3"}},
                  {"   LIST30 ON RECORD", Sub(1, 1, 18), "     TERM# 01 ON LINE 01 CONVERTED TO PRIMARY CODE ",
                   Sub(2, 1, 12), Sec(2, 1)},
                  2},
        // Without its .6 mark a list 12 term before list 30 is no 12.6 term: it becomes primary.
        ChainCase{"List12WithoutTheSixMarkBeforeList30IsPrimary",
                  {{1, 1, 12}, {1, 2, 30}, {2, 1, 18}},
                  {{1, "40"}, {2, "3"}},
                  {"   LIST30 ON RECORD", Sub(1, 1, 12), "     TERM# 01 ON LINE 01 CONVERTED TO PRIMARY CODE ",
                   Sub(2, 1, 18), Sec(2, 1)},
                  2},
        ChainCase{"List12_6DirectlyBeforeList30IsDeleted",
                  {{1, 1, 12, true}, {1, 2, 30}},
                  {{1, "10"}},
                  {"   LIST30 ON RECORD",
                   "     LINE 01 TERM# 01 ENTITY REFERENCE NO.: 090101 IS SUBANCHOR CODE FROM LIST 12.6",
                   "     LINE 01 TERM# 01 ENTITY REFERENCE NO.: 090101 IS SUBANCHOR CODE FROM LIST 12.6 - DELETED",
                   "   LIST12.6 ON RECORD", "   LIST12 ON RECORD"}},
        ChainCase{"List12_6OnAnEarlierLineEndsTheChain",
                  {{1, 1, 12, true}, {2, 1, 30}},
                  {{1, "0"}, {2, "0"}},
                  {"   LIST30 ON RECORD"}},
        ChainCase{"List12_6WithOneList22",
                  {{1, 1, 12, true}, {1, 2, 22}},
                  {{1, "00"}},
                  {"   LIST12.6 ON RECORD", "   ONE LIST18/22 OR LIST19/29. NO CONVERSION REQUIRED."}},
        // One list 18, list 29, or list 19 in either part with list 12.6: no conversion.
        ChainCase{"List12_6WithOneList18",
                  {{1, 1, 12, true}, {1, 2, 18}},
                  {{1, "00"}},
                  {"   LIST12.6 ON RECORD", "   ONE LIST18/22 OR LIST19/29. NO CONVERSION REQUIRED."}},
        ChainCase{"List12_6WithList29",
                  {{1, 1, 12, true}, {1, 2, 29}},
                  {{1, "00"}},
                  {"   LIST12.6 ON RECORD", "   ONE LIST18/22 OR LIST19/29. NO CONVERSION REQUIRED."}},
        ChainCase{"List12_6WithList19InPartI",
                  {{1, 1, 12, true}, {1, 2, 19}},
                  {{1, "00"}},
                  {"   LIST12.6 ON RECORD", "   ONE LIST18/22 OR LIST19/29. NO CONVERSION REQUIRED."}},
        ChainCase{"List12_6WithList19InPartII",
                  {{1, 1, 12, true}, {10, 1, 19}},
                  {{1, "0"}, {10, "0"}},
                  {"   LIST12.6 ON RECORD", "   ONE LIST18/22 OR LIST19/29. NO CONVERSION REQUIRED."}},
        ChainCase{"List12_6WithTwoList18GoesOnToList12",
                  {{1, 1, 12, true}, {1, 2, 18}, {1, 3, 18}},
                  {{1, "033"}},
                  {"   LIST12.6 ON RECORD", "   LIST12 ON RECORD", Sub(1, 2, 18), Sec(1, 2), Sub(1, 3, 18), Sec(1, 3)},
                  2},
        ChainCase{"List12_6WithTwoList22GoesOnToList12",
                  {{1, 1, 12, true, "C500"}, {1, 2, 22, false, "C780"}, {1, 3, 22, false, "C781"}},
                  {{1, "033"}},
                  {"   LIST12.6 ON RECORD", "   LIST12 ON RECORD", "   LIST12 WITH LIST 22 ON RECORD", Sub(1, 2, 22),
                   Sec(1, 2), Sub(1, 3, 22), Sec(1, 3)},
                  2},
        ChainCase{"List12WithDuplicateList22Codes",
                  {{1, 1, 12, false, "C340"}, {1, 2, 22, false, "C7870"}, {1, 3, 22, false, "C7871"}},
                  {{1, "000"}},
                  {"   LIST12 ON RECORD", "   LIST12 WITH LIST 22 ON RECORD", Sub(1, 2, 22),
                   "     TERM# 02 ON LINE 01 NOT CONVERTED - DUPLICATE LIST 22 ICD CODE FOUND", Sub(1, 3, 22),
                   "     TERM# 03 ON LINE 01 NOT CONVERTED - DUPLICATE LIST 22 ICD CODE FOUND", "   LIST12 IN PART I",
                   "   LIST22 ON RECORD", "   TWO LIST 22, SAME SITE. NO CONVERSION REQUIRED."}},
        ChainCase{"TwoList18AndAList13AreConvertedTwice",
                  {{1, 1, 18}, {1, 2, 18}, {2, 1, 13}},
                  {{1, "33"}, {2, "0"}},
                  {"   LIST18 ON RECORD", "   MULTIPLE LIST 18 ON RECORD", Sub(1, 1, 18), Sec(1, 1), Sub(1, 2, 18),
                   Sec(1, 2), Sec(1, 1), Sec(1, 2)},
                  4},
        ChainCase{"OneList18AndA22_6",
                  {{1, 1, 18}, {1, 2, 22, true}},
                  {{1, "00"}},
                  {"   LIST18 ON RECORD", "   ONE LIST18 AND LIST 22.6. NO CONVERSION REQUIRED."}},
        ChainCase{"List19InPartOneWithAList13",
                  {{1, 1, 13}, {1, 2, 19}, {10, 1, 19}},
                  {{1, "03"}, {10, "0"}},
                  {"   LIST19 IN PART I", Sub(1, 1, 13), "   LIST19 RECODE IN PART I", Sub(1, 2, 19), Sec(1, 2)},
                  1},
        ChainCase{"List29WithOnly22_6",
                  {{1, 1, 29}, {1, 2, 22, true}},
                  {{1, "00"}},
                  {"   LIST29 ON RECORD", "   LIST22 ON RECORD"}}),
    [](const ::testing::TestParamInfo<ChainCase>& c) { return std::string(c.param.name); });

// Status '8' marks an anchor sent to 500000; the matching term on the lower line keeps '0'. One
// differing flag is enough to break a list 13 match, here the last of the 72. For two list 22
// terms it depends on the position: a difference at 20 still counts as the same site, one at 3
// makes both terms secondary. Two list 23 terms must stand on different lines to pair; on one line
// the chain goes on to list 24.
INSTANTIATE_TEST_SUITE_P(
    LaterLists, CancerListChainTest,
    ::testing::Values(
        ChainCase{"List16WithA22_6",
                  {{1, 1, 16}, {1, 2, 22, true}},
                  {{1, "03"}},
                  {"   LIST16 ON RECORD", "   LIST16 WITH LIST22 ON RECORD", Sub(1, 2, 22), Sec(1, 2)},
                  1},
        ChainCase{"List16WithoutList22GoesOn",
                  {{1, 1, 16}, {1, 2, 15}},
                  {{1, "00"}},
                  {"   LIST16 ON RECORD", "   LIST15 ON RECORD"}},
        // Two list 16 terms make the list 13 step look for anchors also when it has one list 13
        // term: the list 16 anchor above its like goes to 500000.
        ChainCase{"TwoList16AndOneList13",
                  {{1, 1, 16}, {2, 1, 16}, {2, 2, 13}},
                  {{1, "8"}, {2, "00"}},
                  {"   LIST16 ON RECORD", "   LIST13 ON RECORD", Anchor(1, 1, 16), MorphSub(2, 1, 16),
                   "     ANCHOR TERM CONVERTED TO ERN 500000"},
                  0,
                  1},
        ChainCase{"List13AnchorWithTheSameMorphologyBelow",
                  {{1, 1, 13}, {2, 1, 13}},
                  {{1, "8"}, {2, "0"}},
                  {"   LIST13 ON RECORD", Anchor(1, 1, 13), MorphSub(2, 1, 13), "     ANCHOR TERM CONVERTED TO ERN 500000"},
                  0,
                  1},
        ChainCase{"TwoList13AnchorsShareTheTermBelow",
                  {{1, 1, 13}, {1, 2, 13}, {2, 1, 13}},
                  {{1, "88"}, {2, "0"}},
                  {"   LIST13 ON RECORD", Anchor(1, 1, 13), MorphSub(2, 1, 13), "     ANCHOR TERM CONVERTED TO ERN 500000",
                   Anchor(1, 2, 13), MorphSub(2, 1, 13), "     ANCHOR TERM CONVERTED TO ERN 500000"},
                  0,
                  2},
        ChainCase{"List13WithOneFlagDifferent",
                  {{1, 1, 13}, {2, 1, 13, false, "C800", Flags(71)}},
                  {{1, "0"}, {2, "0"}},
                  {"   LIST13 ON RECORD", Anchor(1, 1, 13), "     NO LIST 13 ON LOWER LINE"}},
        ChainCase{"TwoList22OfTheSameSite",
                  {{1, 1, 22}, {2, 1, 22, false, "C800", Flags(20)}},
                  {{1, "0"}, {2, "0"}},
                  {"   LIST22 ON RECORD", "   TWO LIST 22, SAME SITE. NO CONVERSION REQUIRED."}},
        ChainCase{"TwoList22OfDifferentSitesOnALowerTerm",
                  {{1, 1, 20}, {1, 2, 22}, {2, 1, 22, false, "C800", Flags(3)}},
                  {{1, "03"}, {2, "3"}},
                  {"   LIST22 ON RECORD", Sub(1, 2, 22), Sec(1, 2), Sub(2, 1, 22), Sec(2, 1)},
                  2},
        ChainCase{"List22AndA22_6",
                  {{1, 1, 22}, {1, 2, 22, true}},
                  {{1, "00"}},
                  {"   LIST22 ON RECORD", "   LIST 22 AND LIST 22.6. NO CONVERSION REQUIRED."}},
        ChainCase{"ThreeList22OfWhichTwoAre22_6",
                  {{1, 1, 22}, {1, 2, 22, true}, {1, 3, 22, true}},
                  {{1, "000"}},
                  {"   LIST22 ON RECORD"}},
        ChainCase{"List26WithList24",
                  {{1, 1, 26}, {1, 2, 24}},
                  {{1, "33"}},
                  {"   LIST26 ON RECORD", "   LIST26 AND LIST24 ON RECORD", Sub(1, 1, 26), Sec(1, 1), Sub(1, 2, 24),
                   Sec(1, 2)},
                  2},
        ChainCase{"TwoList23OfTheSameMorphology",
                  {{1, 1, 23}, {2, 1, 23}},
                  {{1, "3"}, {2, "3"}},
                  {"   LIST23 ON RECORD", Sub(1, 1, 23), MorphSub(2, 1, 23),
                   "     SAME MORPH SUB-ANCHOR TERM CONVERTED TO SECONDARY",
                   "     SAME MORPH ANCHOR TERM CONVERTED TO SECONDARY"},
                  0,
                  1},
        ChainCase{"TwoList23OnOneLineGoOnToList24",
                  {{1, 1, 23}, {1, 2, 23}, {2, 1, 24}},
                  {{1, "00"}, {2, "0"}},
                  {"   LIST23 ON RECORD", Sub(1, 1, 23), "   LIST24 ON RECORD"}}),
    [](const ::testing::TestParamInfo<ChainCase>& c) { return std::string(c.param.name); });

// The list 12 step alone: with the list 12.6 flag also set, a single list 18 term is not
// converted.
TEST(CancerListSteps, List12With12_6AndOneList18ConvertsNothing) {
  StepFixture f;
  CancerRecord(f, {{1, 1, 12}, {1, 2, 12, true}, {1, 3, 18}});
  // Called directly, so the message that opens the chain is not expected here. In the chain, a
  // 12.6 term with one list 18 term already ends at the list 12.6 step.
  EXPECT_EQ(CheckList12(*f.run.p), 0);
  EXPECT_EQ(Statuses(f, 1), "000");
  EXPECT_EQ(f.Messages(), (Lines{"   LIST12 ON RECORD"}));
}

TEST(CancerListSteps, PrimarySiteStepAnswers0WhenTheSiteIsKnown) {
  StepFixture f;
  // The same two lists open the case with the unknown primary site, where they end as "?3". Here
  // the site is known, so both statuses must stay '0'.
  CancerRecord(f, {{1, 1, 22}, {1, 2, 18}});
  EXPECT_EQ(CheckCancerListSubanchors(*f.run.p), 0);
  EXPECT_EQ(Statuses(f, 1), "00");
}

}  // namespace
}  // namespace plox::vorel200
