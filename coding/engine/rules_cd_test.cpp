// Rules C and D and their repetition by the driver: each row a fictional QIN code string run
// through the stage over the sample tables, with its decision state, selected cause and complete
// trace.
#include "coding/engine/selection_rules.h"

#include "coding/engine/selection_test_support.h"

namespace plox::quil {
namespace {

using testing::SelectionCase;
using testing::SelectionTest;

using RulesCDTest = SelectionTest;

TEST_F(RulesCDTest, RuleC) {
  // G309 stands two lines above I64. IsCauseLineAbove(0, 2) holds while I64 is the one active code
  // of its line; with K088 beside it the count is 2, 0 is not 2 - 1, and the LDP linkage is
  // dropped. Collect drops a linkage before tracing it, so the ignored rows show no linkage line.
  // With both linkages in Part II anyInPartI stays false: Choose still reselects, which traces a
  // Rule2 line, and then takes the first item whatever the reselection chose.
  Check({
      {.name = "one LMC linkage with an output code", .codes = "I251 I48",
       .state = 0,
       .cause = "I259",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = I251  - Rule2",
           "04  LMC I251  I48 I259  YES",
           "05  Select TUC = I259  - RuleC",
           "06  MANUAL UC:        QUIL UC: I259",
           "07  TUC = I259",
       }},
      {.name = "one LMC linkage answered MAYBE", .codes = "I251 I64",
       .state = 17,
       .cause = "I259",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = I251  - Rule2",
           "04  LMC I251  I64 I259  MAYBE",
           "05  Select TUC = I259  - RuleC",
           "06  MANUAL UC:        QUIL UC: I259",
           "07  REJECT FOR 'MAYBE'",
       }},
      {.name = "an LDP linkage two lines above the TUC alone on its line", .codes = "G309 /I10 /I64",
       .state = 0,
       .cause = "G309",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is G309 due to I64? YES",
           "04  Is I10 due to I64? YES",
           "05  Select Initial TUC = I64   - GenPrin",
           "06  LDP I64   G309  YES",
           "07  Select TUC = G309  - RuleC",
           "08  MANUAL UC:        QUIL UC: G309",
           "09  TUC = G309",
       }},
      {.name = "an LDP linkage two lines above a TUC with another code on its line is ignored",
       .codes = "G309 /I10 /I64 K088",
       .state = 0,
       .cause = "I64",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is G309 due to I10? YES",
           "04  Is I10 due to I64? YES",
           "05  Select TUC = I64   - Rule1",
           "06  MANUAL UC:        QUIL UC: I64",
           "07  TUC = I64",
       }},
      {.name = "a kind-1 linkage between Part I and Part II is ignored", .codes = "C509 *N189",
       .state = 0,
       .cause = "C509",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = C509  - GenPrin",
           "04  MANUAL UC:        QUIL UC: C509",
           "05  TUC = C509",
       }},
      {.name = "a kind-2 linkage off the TUC's line is ignored", .codes = "C509 *I48",
       .state = 0,
       .cause = "C509",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = C509  - GenPrin",
           "04  MANUAL UC:        QUIL UC: C509",
           "05  TUC = C509",
       }},
      {.name = "a kind-2 linkage on the TUC's line", .codes = "C509 I48",
       .state = 0,
       .cause = "I259",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = C509  - Rule2",
           "04  LMC C509  I48 I259  YES",
           "05  Select TUC = I259  - RuleC",
           "06  MANUAL UC:        QUIL UC: I259",
           "07  TUC = I259",
       }},
      {.name = "two linkages in Part II: the first is used", .codes = "I251 *N189 I48",
       .state = 0,
       .cause = "N189",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = I251  - GenPrin",
           "04  LMP I251  N189  YES",
           "05  LMC I251  I48 I259  YES",
           "06  Select TUC = N189  - Rule2",
           "07  Use first linkage, if in part II.",
           "08  Select TUC = N189  - RuleC",
           "09  MANUAL UC:        QUIL UC: N189",
           "10  TUC = N189",
       }},
  });
}

// What an applied linkage leaves in the code table: the place the TUC left is linked away (mark
// 2); a linkage with an output code also discards the linked code, whose place the output code
// takes, while one without leaves the linked code active as the new TUC.
TEST_F(RulesCDTest, RuleCMarksThePlacesOfAnAppliedLinkage) {
  // The rows take the two branches on the linkage's output: I259 for I251 with I48, none for I10
  // with N189. The second linkage is also answered maybe, so that row covers the carrying of
  // answer 2 into the selection.
  const struct {
    const char* tuc;
    const char* linked;
    const char* cause;
    int linkedMark;
    bool maybe;
  } rows[] = {{"I251", "I48", "I259", kDiscarded, false}, {"I10", "N189", "N189", 0, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tuc);
    // The selection is shared between the rows. ApplyRuleC sets maybe without clearing it and
    // leaves marks in the table, so without the reset the second row would start from the first
    // one's result.
    ResetSelection();
    SelectionState& s = Selection();
    s.table.SetCode(0, 0, row.tuc);
    s.table.SetCode(0, 1, row.linked);
    // Collect reads the positions below the line's count, so a count of 2 is needed for the linked
    // code at position 1 to be looked up.
    s.table.SetCount(0, 2);
    // ApplyRuleC takes its limit from this field and not from the marks in the table: 2 codes here
    // and none put in Part II.
    s.partICodes = 2;
    // Placing the TUC by hand leaves out the General Principle and Rules 1 to 3, and a single
    // linkage needs no reselection, so the marks checked below come from Rule C.
    SetTucAt({0, 0});
    // After the one application the next Collect finds nothing; as the cause has changed, the
    // result is then that of ApplyPoisoningPreferences.
    EXPECT_EQ(ApplyRuleC(), 1);
    // Tuc() is padded with blanks, as the traces show, and would not equal the bare four-character
    // code.
    EXPECT_EQ(TrimCode(Tuc()), row.cause);
    EXPECT_EQ(s.tuc, (Place{0, 1}));
    // The mark has to outlast ClearSetAsideMark8, which ApplyRuleC calls after setting it;
    // otherwise Collect could link the old cause again.
    EXPECT_EQ(s.table.Mark(0, 0), kLinkedAway);
    EXPECT_EQ(s.table.Mark(0, 1), row.linkedMark);
    EXPECT_EQ(s.maybe, row.maybe);
  }
}

TEST_F(RulesCDTest, RuleDAndTheRepetition) {
  // In the last row Rule D moves from K703 to K740, and the LMP linkage to K766 belongs to K740,
  // so it comes to light only when Rule C runs again with the new cause.
  Check({
      {.name = "an SDC linkage on the line above the TUC", .codes = "M800 /M819",
       .state = 0,
       .cause = "M850",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is M800 due to M819? YES",
           "04  Select Initial TUC = M819  - GenPrin",
           "05  SDC M819  M800 M850  YES",
           "06  Select TUC = M850  - RuleD",
           "07  MANUAL UC:        QUIL UC: M850",
           "08  TUC = M850",
       }},
      {.name = "an SDC linkage two lines above the TUC alone on its line", .codes = "M800 /M810 /M819",
       .state = 0,
       .cause = "M850",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is M800 due to M819? YES",
           "04  Is M810 due to M819? YES",
           "05  Select Initial TUC = M819  - GenPrin",
           "06  SDC M819  M800 M850  YES",
           "07  Select TUC = M850  - RuleD",
           "08  MANUAL UC:        QUIL UC: M850",
           "09  TUC = M850",
       }},
      {.name = "an SDC linkage two lines above a TUC with another code on its line is ignored",
       .codes = "M800 /M810 /M819 M830",
       .state = 0,
       .cause = "M819",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is M800 due to M810? YES",
           "04  Is M810 due to M819? YES",
           "05  Select TUC = M819  - Rule1",
           "06  MANUAL UC:        QUIL UC: M819",
           "07  TUC = M819",
       }},
      {.name = "a specificity output code that links again to itself: circular linkage", .codes = "E119 I10",
       .state = 9,
       .cause = "E119",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = E119  - Rule2",
           "04  SMC E119  I10 E119  YES",
           "05  Select TUC = E119  - RuleD",
           "06  SMC E119  I10 E119  YES",
           "07  Select TUC = E119  - RuleD",
           "08  SMC E119  I10 E119  YES",
           "09  Select TUC = E119  - RuleD",
           "10  SMC E119  I10 E119  YES",
           "11  MANUAL UC:        QUIL UC: E119",
           "12  CIRCULAR LINKAGE LOOP",
       }},
      {.name = "Rule D changes the cause, Rules C and D run again until Rule D leaves it",
       .codes = "K703 K740 K766",
       .state = 0,
       .cause = "K766",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = K703  - Rule2",
           "04  SMP K703  K740  YES",
           "05  Select TUC = K740  - RuleD",
           "06  LMP K740  K766  YES",
           "07  Select TUC = K766  - RuleC",
           "08  MANUAL UC:        QUIL UC: K766",
           "09  TUC = K766",
       }},
  });
}

}  // namespace
}  // namespace plox::quil
