// The ampersand and external-cause preferences: each row a fictional QIN code string run through
// the stage over the sample tables, with its decision state, selected cause and complete trace.
#include "coding/engine/selection_rules.h"

#include "coding/engine/code_tables.h"
#include "coding/engine/selection_test_support.h"

namespace plox::quil {
namespace {

using testing::SelectionCase;
using testing::SelectionTest;

using PreferencesTest = SelectionTest;

// In a code string '&' flags the code it follows and '/' ends a line, so "S069& /W79" is a flagged
// S069 on the first line above W79 on the second. The first and third rows end in state 20 because
// S069 wins the preferences but cannot stand as the underlying cause, which SelectUnderlyingCause
// judges only after they are done. In the third row W49 is refused within the preferences
// themselves, so the flagged code chosen before it returns.
TEST_F(PreferencesTest, PoisoningAndAspiration) {
  // Each trace starts at 02, the first line written after the numbering restarts, and the wide gap
  // after MANUAL UC: is a manual cause of five blanks between its separators. The last two rows
  // expect the same lines. The leading '/' of "/A35 W19& /X470" leaves the first line empty, so
  // A35 is noted on the second; when the gap is closed its noted place has to move too, because
  // X470 then stands where A35 was.
  Check({
      {.name = "a non-ampersanded aspiration TUC gives way to the ampersanded injury above; the next pass "
               "looks for an external cause",
       .codes = "S069& /W79",
       .state = 20,
       .cause = "S069",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is S069 due to W79? YES",
           "04  Select Initial TUC = W79   - GenPrin",
           "05  TUC is NOT Poisoning. No DS",
           "06  TUC is Poisoning or Aspiration. Prefer S069  - Amp E-code",
           "07  MANUAL UC:        QUIL UC: S069",
           "08  INVALID UC - S069",
       }},
      {.name = "the ampersanded code is trivial: back to the previous TUC", .codes = "X470 J00&",
       .state = 0,
       .cause = "X470",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = X470  - Rule2",
           "04  TUC is Poisoning or Aspiration. Prefer J00   - Amp E-code",
           "05  Code J00   is Trivial.",
           "06  No good Amp - Revert to Previous TUC X470",
           "07  MANUAL UC:        QUIL UC: X470",
           "08  TUC = X470",
       }},
      {.name = "the last good ampersanded code comes back when a later one is not valid", .codes = "X470 S069& W49&",
       .state = 20,
       .cause = "S069",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = X470  - Rule2",
           "04  TUC is Poisoning or Aspiration. Prefer S069  - Amp E-code",
           "05  TUC is N-code. Prefer W49   - Amp E-code",
           "06  Code W49   is Invalid UC.",
           "07  Revert to Amp-code S069",
           "08  MANUAL UC:        QUIL UC: S069",
           "09  INVALID UC - S069",
       }},
      {.name = "a tetanus code takes the place of every cause the preferences judge", .codes = "A35 W19& /X470",
       .state = 0,
       .cause = "A35",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is A35 due to X470? YES",
           "04  Is W19 due to X470? YES",
           "05  Select Initial TUC = X470  - GenPrin",
           "06  TUC is Poisoning or Aspiration. Prefer W19   - Amp E-code",
           "07  Reselecting Tetenus. Prefer A35",
           "08  MANUAL UC:        QUIL UC: A35",
           "09  TUC = A35",
       }},
      {.name = "a tetanus code on a line that was closed up is found at its new place", .codes = "/A35 W19& /X470",
       .state = 0,
       .cause = "A35",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is A35 due to X470? YES",
           "04  Is W19 due to X470? YES",
           "05  Select Initial TUC = X470  - GenPrin",
           "06  TUC is Poisoning or Aspiration. Prefer W19   - Amp E-code",
           "07  Reselecting Tetenus. Prefer A35",
           "08  MANUAL UC:        QUIL UC: A35",
           "09  TUC = A35",
       }},
  });
}

// The tetanus code takes the cause from every cause the preferences judge; an external cause
// from V01 to X59 gives up its place for good, any other cause keeps it.
TEST_F(PreferencesTest, TheTetanusCodeDiscardsAnExternalCauseFromV01ToX59) {
  // The rows need codes on both sides of each end of the range, so the test writes a validity
  // table of its own.
  testing::WriteTable(tables(), "VCODES.2KX", "CODE|CLASS\nA35|0\nI10|0\nU049|0\nV00|0\nV01|0\nW19|0\nX59|0\nX599|0\nX60|0\n");
  // This has to follow the write: a table read earlier would otherwise still answer the lookups.
  ResetCodeTableCache();
  // V00 and V01 stand on either side of the lower end, X59 and X60 on either side of the upper
  // one. X599 sorts after "X59" as plain text and is still expected to be discarded, so the upper
  // end has to take in the longer codes under X59. I10 and U049 sort below the whole range.
  const struct {
    const char* cause;
    bool discarded;
  } rows[] = {{"I10", false}, {"U049", false}, {"V00", false}, {"V01", true},
              {"W19", true},  {"X59", true},   {"X599", true}, {"X60", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cause);
    // The rows share one selection state, so each starts from a reset one; a discard mark left at
    // the first slot by an earlier row would spoil the last check.
    ResetSelection();
    SelectionState& s = Selection();
    // The state is filled by hand as ParseRecordCodes would leave it for a line holding the cause
    // and then A35: two codes, a count of 2 and the tetanus place at the second slot.
    s.table.SetCode(0, 0, row.cause);
    s.table.SetCode(0, 1, "A35");
    s.table.SetCount(0, 2);
    s.hasTetanus = true;
    s.tetanus = {0, 1};
    // The TUC is set by place, not by text, so that the slot it leaves is known and its mark can
    // be checked.
    SetTucAt({0, 0});
    EXPECT_EQ(CheckTucClass(row.cause), 1);
    // Tuc() is padded with blanks to five characters, hence the trim before the comparison.
    EXPECT_EQ(TrimCode(Tuc()), "A35");
    // The place has to move together with the text, since code that works on the TUC's slot goes
    // by the place.
    EXPECT_EQ(s.tuc, (Place{0, 1}));
    // The mark is looked for on the slot the cause has left, not on the one A35 holds.
    EXPECT_EQ(s.table.Mark(0, 0), row.discarded ? kDiscarded : 0);
  }
}

// All four rows end in state 0 although no injury code is present: W78 and Y830 are among the
// causes that NeedsInjuryAndExternalCause excepts. The last two rows have the same layout and the
// same result, and only the trace tells them apart: N390 is refused as invalid and the TUC
// reverts, while J00 is trivial and the surgery code is reselected. In the second row the surgery
// code stands above the TUC, so the choice does not depend on it being on the lowest line.
TEST_F(PreferencesTest, MedicalCare) {
  Check({
      {.name = "a non-ampersanded surgery TUC takes an ampersanded asphyxia code and looks on", .codes = "W78& /Y830",
       .state = 0,
       .cause = "W78",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is W78 due to Y830? YES",
           "04  Select Initial TUC = Y830  - GenPrin",
           "05  TUC is Med-care. Prefer W78   - Amp E-code",
           "06  TUC is Asphyxia. W78   - Look for another Amp code",
           "07  MANUAL UC:        QUIL UC: W78",
           "08  TUC = W78",
       }},
      {.name = "an ampersanded post-procedure code resolves to the surgery code and ends the selection",
       .codes = "Y830 /J958&",
       .state = 0,
       .cause = "Y830",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is Y830 due to J958? YES",
           "04  Select Initial TUC = J958  - GenPrin",
           "05  Ampersanded PostOp resolves to complication = Y830",
           "06  MANUAL UC:        QUIL UC: Y830",
           "07  TUC = Y830",
       }},
      {.name = "an ampersanded surgery TUC whose ampersanded code may not be a cause reverts to the surgery",
       .codes = "N390& /Y830&",
       .state = 0,
       .cause = "Y830",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is N390 due to Y830? YES",
           "04  Select Initial TUC = Y830  - GenPrin",
           "05  TUC is Med-Care. Prefer N390  - Amp Code",
           "06  Code N390  is Invalid UC.",
           "07  Revert to first therapy/surgery/sequela: TUC = Y830",
           "08  MANUAL UC:        QUIL UC: Y830",
           "09  TUC = Y830",
       }},
      {.name = "a trivial ampersanded code gives way to the surgery code", .codes = "J00& /Y830&",
       .state = 0,
       .cause = "Y830",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is J00 due to Y830? YES",
           "04  Select Initial TUC = Y830  - GenPrin",
           "05  TUC is Med-Care. Prefer J00   - Amp Code",
           "06  Code J00   is Trivial.",
           "07  Reselecting Surgery. Prefer Y830",
           "08  MANUAL UC:        QUIL UC: Y830",
           "09  TUC = Y830",
       }},
  });
}

// The state follows from the codes left in the table as well as from the cause. In "A419 /S069"
// the cause is A419, but S069 is still an injury with no external cause beside it, which gives 22.
// In "N390& /Y600" the cause is an external one with no injury, and Y60 is not excepted, so the
// result is 22 again. "N390 /I219&" has neither kind and ends in 0. The due-to question appears
// twice where the general principle fails and Rule 1 asks it again.
TEST_F(PreferencesTest, InjuryAndInvalidCauses) {
  Check({
      {.name = "every injury superficial: the A41 code above becomes the TUC and the selection ends",
       .codes = "A419 /S069",
       .state = 22,
       .cause = "A419",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is A419 due to S069? YES",
           "04  Select Initial TUC = S069  - GenPrin",
           "05  Reselecting based on superficial injury. Prefer A419",
           "06  MANUAL UC:        QUIL UC: A419",
           "07  NATURE OF INJURY AND EXTERNAL CAUSE CODE BOTH REQUIRED.",
       }},
      {.name = "an invalid TUC gives way to the first ampersanded code", .codes = "N390 /I219&",
       .state = 0,
       .cause = "I219",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is N390 due to I219? NO",
           "04  No TUC by GenPrin - Apply Rule1",
           "05  Is N390 due to I219? NO",
           "06  Select TUC = N390  - Rule2",
           "07  TUC is Invalid. Prefer I219  - First Amp code",
           "08  MANUAL UC:        QUIL UC: I219",
           "09  TUC = I219",
       }},
      {.name = "an ampersanded invalid TUC gives way to the first drug or surgery code", .codes = "N390& /Y600",
       .state = 22,
       .cause = "Y600",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is N390 due to Y600? NO",
           "04  No TUC by GenPrin - Apply Rule1",
           "05  Is N390 due to Y600? NO",
           "06  Select TUC = N390  - Rule2",
           "07  TUC is Invalid. Prefer Y600  - First Drug/Surgery",
           "08  Retain Non-Amped Therapy, Y600",
           "09  MANUAL UC:        QUIL UC: Y600",
           "10  NATURE OF INJURY AND EXTERNAL CAUSE CODE BOTH REQUIRED.",
       }},
  });
}

// The first two rows differ only in the lower code: W19 is rejected and leaves the cause blank,
// which gives state 18, while Y830 is kept. X58 is kept too, thanks to the anthrax code A229, but
// it ends in 22 because A229 is no injury and X58 is not an excepted cause. In the third row U016
// still counts as an external code, yet the cause is I219, which does not begin with V, W, X or Y,
// so no injury is asked for.
TEST_F(PreferencesTest, ExternalCauses) {
  Check({
      {.name = "a non-ampersanded external cause with no ampersanded code after it is rejected",
       .codes = "I10 /W19",
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I10 due to W19? YES",
           "04  Select Initial TUC = W19   - GenPrin",
           "05  Non-Amped E-code, W19   rejected.",
           "06  MANUAL UC:        QUIL UC:",
           "07  NO UC CODED",
       }},
      {.name = "a non-ampersanded surgery code in the same place stays", .codes = "I10 /Y830",
       .state = 0,
       .cause = "Y830",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I10 due to Y830? YES",
           "04  Select Initial TUC = Y830  - GenPrin",
           "05  Retain Non-Amped Therapy, Y830",
           "06  MANUAL UC:        QUIL UC: Y830",
           "07  TUC = Y830",
       }},
      {.name = "a U01 TUC gives way to the ampersanded code below it, ampersanded or not", .codes = "U016& /I219&",
       .state = 0,
       .cause = "I219",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is U016 due to I219? NO",
           "04  No TUC by GenPrin - Apply Rule1",
           "05  Is U016 due to I219? NO",
           "06  Select TUC = U016  - Rule2",
           "07  Choose Amp-code over E-code = I219  - E-code",
           "08  MANUAL UC:        QUIL UC: I219",
           "09  TUC = I219",
       }},
      {.name = "an accidental exposure with an anthrax code stays", .codes = "A229 /X58",
       .state = 22,
       .cause = "X58",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is A229 due to X58? YES",
           "04  Select Initial TUC = X58   - GenPrin",
           "05  Retain Non-Amped Anthrax, X58",
           "06  MANUAL UC:        QUIL UC: X58",
           "07  NATURE OF INJURY AND EXTERNAL CAUSE CODE BOTH REQUIRED.",
       }},
  });
}

}  // namespace
}  // namespace plox::quil
