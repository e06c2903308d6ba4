// The General Principle and Rules 1 and 2, the restriction of a record whose intentional-reject
// code names the line of the chosen cause, and Rule 3 with its repetition at the end of the
// selection: each row a fictional QIN code string run through the stage over the sample tables,
// with its decision state, selected cause and complete .QMS trace.
#include "coding/engine/selection_rules.h"

#include "coding/engine/selection_test_support.h"

namespace plox::quil {
namespace {

using testing::SelectionCase;
using testing::SelectionTest;

using RulesTest = SelectionTest;

// The General Principle asks of the codes above, in order, whether each is due to the code on the
// lowest line, and the first NO ends the questions: K746 gets NO, and Y400 is not asked about.
// Rule 1 then starts from the first code. In I500 /I219 E119 /I10 it goes from I500 to I219 and on
// to I10, and selects I10 although E119 was not due to it. In I500 /J189 /I10 the first step
// already fails, so Rule 2 takes I500, even though I500 was found due to I10 before.
TEST_F(RulesTest, GeneralPrincipleAndRules1And2) {
  // In a code string a slash opens the next line, an asterisk opens Part II, a space separates
  // codes on one line and an ampersand belongs to the code before it. State and cause are checked
  // separately because a rejected record can still carry a cause: state 17 leaves E119 and state
  // 15 leaves R54, while state 8 leaves none. Only rows with state 0 end on a "TUC =" line. Since
  // the trace is compared in full, changing the order, wording or padding of a message breaks rows
  // whose cause is unaffected.
  Check({
      {.name = "one code in Part I and none in Part II ends the selection at once", .codes = "I219",
       .state = 0,
       .cause = "I219",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = I219  - GenPrin",
           "04  MANUAL UC:        QUIL UC: I219",
           "05  TUC = I219",
       }},
      {.name = "one code in Part II alone", .codes = "*I10",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = I10   - GenPrin",
           "04  MANUAL UC:        QUIL UC: I10",
           "05  TUC = I10",
       }},
      {.name = "two codes in Part II: Rule 2 takes the first", .codes = "*I10 E119",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = I10   - Rule2",
           "04  MANUAL UC:        QUIL UC: I10",
           "05  TUC = I10",
       }},
      {.name = "the lowest code may cause the code above: MAYBE sets the maybe flag", .codes = "I219 /E119",
       .state = 17,
       .cause = "E119",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I219 due to E119? MAYBE",
           "04  Select Initial TUC = E119  - GenPrin",
           "05  MANUAL UC:        QUIL UC: E119",
           "06  REJECT FOR 'MAYBE'",
       }},
      {.name = "the lowest code causes every code above", .codes = "I219 /I10",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I219 due to I10? YES",
           "04  Select Initial TUC = I10   - GenPrin",
           "05  MANUAL UC:        QUIL UC: I10",
           "06  TUC = I10",
       }},
      {.name = "one NO answer: Rule 1 follows the chain from the first code of line 1", .codes = "I500 /I219 E119 /I10",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Is I219 due to I10? YES",
           "05  Is E119 due to I10? NO",
           "06  No TUC by GenPrin - Apply Rule1",
           "07  Is I500 due to I219? YES",
           "08  Is I219 due to I10? YES",
           "09  Select TUC = I10   - Rule1",
           "10  MANUAL UC:        QUIL UC: I10",
           "11  TUC = I10",
       }},
      {.name = "an ampersanded therapy code met as a cause stops Rule 1 and stays the TUC", .codes = "K746 /Y400& /I10",
       .state = 0,
       .cause = "Y400",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is K746 due to I10? NO",
           "04  No TUC by GenPrin - Apply Rule1",
           "05  Is K746 due to Y400? YES",
           "06  Ampersanded therapy - terminate Rule1",
           "07  Select TUC = Y400  - Rule1",
           "08  MANUAL UC:        QUIL UC: Y400",
           "09  TUC = Y400",
       }},
      {.name = "Rule 1 finds no cause of the first code: Rule 2 takes the first code", .codes = "I500 /J189 /I10",
       .state = 0,
       .cause = "I500",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Is J189 due to I10? NO",
           "05  No TUC by GenPrin - Apply Rule1",
           "06  Is I500 due to J189? NO",
           "07  Select TUC = I500  - Rule2",
           "08  MANUAL UC:        QUIL UC: I500",
           "09  TUC = I500",
       }},
      {.name = "a code without a decision-table-A entry: state 8 with the code", .codes = "L989 /I10",
       .state = 8,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  No Causal entry for code L989",
           "04  NO ENTRY IN TABLE C FOR CODE L989",
           "05  MANUAL UC:        QUIL UC:",
       }},
      {.name = "an intentional-reject record runs the later rules; Rule 2 finds nothing left", .codes = "R54",
       .intentionalReject = "0",
       .state = 15,
       .cause = "R54",
       .trace = {
           "02  Intentional Reject = '0'   Place of Inj = ' '",
           "03  Select Initial TUC = R54   - GenPrin",
           "04  Senility discarded TUC = R54",
           "05  InconDurs - ignore line 1 - Rule1",
           "06  No TUC - REJECTED",
           "07  New TUC is ID, revert back to:  R54",
           "08  MANUAL UC:        QUIL UC: R54",
           "09  No TUC - REJECTED",
       }},
  });
}

// The check is asked twice per row, with I10 placed where the wrong source would be read. First
// the row's code sits in slot 0 while the TUC is I10, so the answer must come from the slot. Then
// the TUC becomes the row's code while the question names slot 1, which was filled with I10, so
// the answer must come from the TUC. A version that ignored its third argument would fail on the
// ill-defined rows.
TEST_F(RulesTest, TheIllDefinedCodes) {
  // The four-character codes, the R chapter strictly between Q99 and S00 without R95, and the
  // four three-character codes; each asked of a code-table slot and of the TUC.
  struct Row {
    const char* code;
    // The one expected verdict serves the slot check and both TUC checks, so the three must not
    // drift apart.
    bool illDefined;
  };
  // The near misses fix how much of a code is compared. Q999 sorts after Q99 and before S00 as
  // plain text, yet it must be false, so the chapter bounds apply to the first three characters
  // only. I4690 is true because its first four characters are I469, while I46 is too short to
  // match. F179 and P070 are true because F17 and P07 cover their subdivisions. R95 and R950 are
  // the gap inside the R chapter, with R949 and R96 on either side still true.
  const std::vector<Row> rows = {
      {"I469", true},  {"I4690", true}, {"I468", false}, {"I46", false},  {"I959", true},  {"I958", false},
      {"J960", true},  {"J961", false}, {"J969", true},  {"J968", false}, {"P285", true},  {"P284", false},
      {"Q99", false},  {"Q999", false}, {"R00", true},   {"R000", true},  {"R54", true},
      {"R94", true},   {"R949", true},  {"R95", false},  {"R950", false}, {"R96", true},   {"R98", true},
      {"R99", true},   {"S00", false},  {"S000", false}, {"I99", true},   {"I98", false},  {"F17", true},
      {"F179", true},  {"F18", false},  {"F16", false},  {"P07", true},   {"P070", true},  {"P08", true},
      {"P06", false},  {"P09", false},  {"I10", false},
  };
  for (const Row& row : rows) {
    // Names the row's code in a failure message, since the expectations below sit on the same
    // lines for all rows.
    SCOPED_TRACE(row.code);
    // Starts each row from a fresh selection, so that the TUC set at the end of the previous row
    // cannot decide this one.
    ResetSelection();
    CodeTable& t = Selection().table;
    t.SetCode(0, 0, row.code);
    t.SetCode(0, 1, "I10");
    // Rules that walk a line by its count see only positions below it, so both filled slots are
    // declared here.
    t.SetCount(0, 2);
    // The TUC starts on I10, which is not ill-defined, so that it differs from slot 0 in every
    // ill-defined row.
    SetTucAt({0, 1});
    EXPECT_EQ(IsIllDefinedCode(0, 0, true), row.illDefined);
    // Must hold even when slot 0 is ill-defined, because the TUC is still I10.
    EXPECT_FALSE(IsTucIllDefined());
    // From here the TUC is the row's code, and the answers that were false for I10 must follow the
    // row.
    SetTuc(row.code);
    EXPECT_EQ(IsIllDefinedCode(0, 1, false), row.illDefined);
    EXPECT_EQ(IsTucIllDefined(), row.illDefined);
  }
}

TEST_F(RulesTest, RejectLineRestriction) {
  Check({
      {.name = "the single code of the reject line is the cause: the line is suppressed and the cause reselected",
       .codes = "I500 /I219 /I10", .intentionalReject = "2",
       .state = 0,
       .cause = "I219",
       .trace = {
           "02  Intentional Reject = '2'   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Is I219 due to I10? YES",
           "05  Select Initial TUC = I10   - GenPrin",
           "06  TUC on reject line, apply restriction - reselect",
           "07  InconDurs - ignore line 3",
           "08  Is I500 due to I219? YES",
           "09  Select Initial TUC = I219  - GenPrin",
           "10  MANUAL UC:        QUIL UC: I219",
           "11  TUC = I219",
       }},
      {.name = "the reselected cause is ill-defined: it is discarded, the line restored and the cause reselected",
       .codes = "I500 /R99 /I10", .intentionalReject = "2",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = '2'   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Is R99 due to I10? YES",
           "05  Select Initial TUC = I10   - GenPrin",
           "06  TUC on reject line, apply restriction - reselect",
           "07  InconDurs - ignore line 3",
           "08  Is I500 due to R99? YES",
           "09  Select Initial TUC = R99   - GenPrin",
           "10  TUC R99   is Ill-Defined. Ignore Int. Rej.",
           "11  Is I500 due to I10? YES",
           "12  Select Initial TUC = I10   - GenPrin",
           "13  MANUAL UC:        QUIL UC: I10",
           "14  TUC = I10",
       }},
      {.name = "the reselected cause is trivial and listed first", .codes = "J00 /I10", .intentionalReject = "1",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = '1'   Place of Inj = ' '",
           "03  Is J00 due to I10? YES",
           "04  Select Initial TUC = I10   - GenPrin",
           "05  TUC on reject line, apply restriction - reselect",
           "06  InconDurs - ignore line 2",
           "07  Select Initial TUC = J00   - GenPrin",
           "08  TUC J00   is Triv - 1st listed. Ignore Int. Rej.",
           "09  Select Initial TUC = I10   - GenPrin",
           "10  MANUAL UC:        QUIL UC: I10",
           "11  TUC = I10",
       }},
      {.name = "the reselected cause is senility, which counts as ill-defined first", .codes = "R54 /I10",
       .intentionalReject = "1",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = '1'   Place of Inj = ' '",
           "03  Is R54 due to I10? YES",
           "04  Select Initial TUC = I10   - GenPrin",
           "05  TUC on reject line, apply restriction - reselect",
           "06  InconDurs - ignore line 2",
           "07  Select Initial TUC = R54   - GenPrin",
           "08  TUC R54   is Ill-Defined. Ignore Int. Rej.",
           "09  Select Initial TUC = I10   - GenPrin",
           "10  MANUAL UC:        QUIL UC: I10",
           "11  TUC = I10",
       }},
      {.name = "the cause on another line: nothing happens", .codes = "I500 /I219 /I10", .intentionalReject = "1",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = '1'   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Is I219 due to I10? YES",
           "05  Select Initial TUC = I10   - GenPrin",
           "06  MANUAL UC:        QUIL UC: I10",
           "07  TUC = I10",
       }},
      {.name = "Rule 1 ignores the reject line", .codes = "I500 /J189 /I10", .intentionalReject = "1",
       .state = 0,
       .cause = "I500",
       .trace = {
           "02  Intentional Reject = '1'   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Is J189 due to I10? NO",
           "05  No TUC by GenPrin - Apply Rule1",
           "06  InconDurs - ignore line 2 - Rule1",
           "07  Select TUC = I500  - Rule2",
           "08  MANUAL UC:        QUIL UC: I500",
           "09  TUC = I500",
       }},
  });
}

// Rule 3 follows direct sequels from the TUC until none applies. A DS step makes the sequel the
// new TUC, as I10 with I678 gives I678. A DSC step also names an output code: I10 with I500 gives
// I119, which is converted to I10. In C509 C349 I251 R688 the step after the DSC asks about I251
// and not about the output code I259, and the ill-defined end R688 sends the TUC back to C349,
// where it stood before the DSC step. K920 and K922 lead to each other, which ends in state 9
// instead of looping.
TEST_F(RulesTest, Rule3AndItsRepetition) {
  // The repetition at the end starts from the TUC the first pass left, so a chain that reverts
  // appears twice. After the revert to C349 the second pass begins with C349 and I251, and the
  // C509 step is not repeated. The first pass for L989 I10 shows no DS line, so its only link
  // comes from the repetition, which turns I10 back into L989. In the row with five lines the same
  // question appears four times because it is asked once per position, not once per distinct code.
  Check({
      {.name = "a direct sequel without output code", .codes = "I10 I678",
       .state = 0,
       .cause = "I678",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = I10   - Rule2",
           "04  DS I10 I678 YES",
           "05  MANUAL UC:        QUIL UC: I678",
           "06  TUC = I678",
       }},
      {.name = "a direct sequel with output code discards both codes; the output code is converted", .codes = "I10 I500",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = I10   - Rule2",
           "04  DSC I10 I500 I119  YES",
           "05  Created code I119   converted to I10",
           "06  MANUAL UC:        QUIL UC: I10",
           "07  TUC = I10",
       }},
      {.name = "a chain that ends on an ill-defined code returns to the TUC before it, again at the end",
       .codes = "I10 R568",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = I10   - Rule2",
           "04  DS I10 R568 YES",
           "05  Last DS is IllDef - revert to I10",
           "06  DS I10 R568 YES",
           "07  Last DS is IllDef - revert to I10",
           "08  MANUAL UC:        QUIL UC: I10",
           "09  TUC = I10",
       }},
      {.name = "the fallback is the TUC before the last step with an output code", .codes = "C509 C349 I251 R688",
       .state = 0,
       .cause = "C349",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = C509  - Rule2",
           "04  DS C509 C349 YES",
           "05  DSC C349 I251 I259  YES",
           "06  DS I251 R688 YES",
           "07  Last DS is IllDef - revert to C349",
           "08  DSC C349 I251 I259  YES",
           "09  DS I251 R688 YES",
           "10  Last DS is IllDef - revert to C349",
           "11  MANUAL UC:        QUIL UC: C349",
           "12  TUC = C349",
       }},
      {.name = "a TUC on line 5 repeats Rule 3 at the end though Part II has codes",
       .codes = "I500 /I500 /I500 /I500 /I10 *R568",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Is I500 due to I10? YES",
           "05  Is I500 due to I10? YES",
           "06  Is I500 due to I10? YES",
           "07  Select Initial TUC = I10   - GenPrin",
           "08  DS I10 R568 YES",
           "09  Last DS is IllDef - revert to I10",
           "10  DS I10 R568 YES",
           "11  Last DS is IllDef - revert to I10",
           "12  MANUAL UC:        QUIL UC: I10",
           "13  TUC = I10",
       }},
      {.name = "a cycle of direct sequels: circular linkage", .codes = "K920 K922",
       .state = 9,
       .cause = "K920",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = K920  - Rule2",
           "04  DS K920 K922 YES",
           "05  DS K922 K920 YES",
           "06  CIRCULAR LINKAGE LOOP",
           "07  MANUAL UC:        QUIL UC: K920",
       }},
      {.name = "a trivial TUC listed first gives way; the repetition at the end links it again through the sequel that Rule B had set aside", .codes = "L989 I10",
       .state = 0,
       .cause = "L989",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = L989  - Rule2",
           "04  L989 is Trivial",
           "05  Select Initial TUC = I10   - GenPrin",
           "06  DS I10 L989 YES",
           "07  TUC changed from I10   by Rule3",
           "08  MANUAL UC:        QUIL UC: L989",
           "09  TUC = L989",
       }},
  });
}

}  // namespace
}  // namespace plox::quil
