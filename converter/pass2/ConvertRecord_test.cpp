/*
 * Drives the record conversion from input line to output and checks which steps run, in what
 * order, and what state the record is left in. The harness collects the names of the default
 * instruction steps in `steps`, and the tests compare that list or look a name up in it. Tests of
 * the whole conversion call Convert; tests of the table logic alone call Prepare, set flags by
 * hand and then call ApplyTableLogic. The step slots are shared by the whole program, so a test
 * that installs a step must reset them. A closing test feeds 400 pseudo-random records and checks
 * that the indexes stay within their tables.
 */
#include "converter/pass2/ConvertRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/convert_record_harness.h"

namespace plox::vorel200 {
namespace {

using testing_support::ConvertRecordHarness;
using testing_support::Pass2In;

// The output phase and the duration check are steps of the record conversion itself, which note
// nothing; only the default steps of the instruction slots do.
const std::vector<std::string> kOutputPhase = {};

// Takes the first list by value, so it can be extended and returned without changing the caller's
// list.
std::vector<std::string> Then(std::vector<std::string> steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Finds only steps that note their name. A step installed in place of a default does not appear
// here unless it does so itself.
bool Ran(const ConvertRecordHarness& h, std::string_view step) {
  return std::find(h.steps.begin(), h.steps.end(), step) != h.steps.end();
}

// The three steps listed are the ones that run without any flag. The message indexes also check
// the order: the codes of the term come before the line about the skipped table logic.
TEST(ConvertRecord, ARecordOfOneTermRunsOnlyTheSingleFlagStepsAndSaysSo) {
  ConvertRecordHarness h;
  EXPECT_EQ(h.Convert(Pass2In().Term(1, 1, "093870")), 1);
  EXPECT_EQ(h.steps, Then({"CheckSurgeryNos", "SetNAndEFlags", "CheckHypothermiaAlcohol"}, kOutputPhase));
  const std::vector<std::string> ms = h.Messages();
  // Each code is printed five characters wide with a blank between them: J189 is followed by one
  // blank of its own and then by two empty codes, 1 + 5 + 1 + 5 more blanks.
  EXPECT_EQ(ms[1], "LINE 01 TERM# 01 TENTATIVE ICD-10 CODES: J189             ");
  EXPECT_EQ(ms[2], "ONLY 1 TERM ON RECORD.  SKIP TABLE LOGIC");
  EXPECT_EQ(h.Index(1, 1), 1);
  EXPECT_EQ(h.Rec().termTotal, 1);
  EXPECT_EQ(h.p->counts.recordsWritten, 1);
}

// Zero terms take the order for many terms, not the one for a single term. With no flag set the
// same three steps run, so only the messages tell the two orders apart.
TEST(ConvertRecord, ARecordOfNoTermsRunsTheFullTableLogic) {
  ConvertRecordHarness h;
  h.Convert(Pass2In());
  EXPECT_EQ(h.steps, Then({"CheckSurgeryNos", "SetNAndEFlags", "CheckHypothermiaAlcohol"},
                          kOutputPhase));
  EXPECT_TRUE(h.HasMessage("1. CHECK FOR SPECIAL CLASSIFICATION"));
  EXPECT_FALSE(h.HasMessage("ONLY 1 TERM ON RECORD.  SKIP TABLE LOGIC"));
}

// Both records hold the same two terms; the second lacks only the manner, which shows that H alone
// makes the step run.
TEST(ConvertRecord, MannerHRunsTheTraumaticStepWithoutItsTableFlags) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Set("manner", "H").Term(1, 1, "093870").Term(2, 1, "102311"));
  EXPECT_TRUE(Ran(h, "CheckTraumatic"));
  ConvertRecordHarness n;
  n.Convert(Pass2In().Term(1, 1, "093870").Term(2, 1, "102311"));
  EXPECT_FALSE(Ran(n, "CheckTraumatic"));
}

// Only "1" counts as unknown, and a blank behaves like "0". The two cancer steps exclude each
// other: the flag turns the histological step off and the subanchor step on.
TEST(ConvertRecord, HistologicalCancerDoesNotRunWithThePrimarySiteUnknown) {
  for (const char* unknown : {"0", " ", "1"}) {
    SCOPED_TRACE(unknown);
    ConvertRecordHarness h;
    h.Convert(Pass2In().Set("primaryUnknown", unknown).Term(1, 1, "600066").Term(2, 1, "093870"));
    EXPECT_EQ(Ran(h, "CheckHistologicalCancer"), std::string(unknown) != "1");
    EXPECT_EQ(Ran(h, "CheckCancerListSubanchors"), std::string(unknown) == "1");
    EXPECT_EQ(h.HasMessage("    FLAG INDICATES CANCER - PRIMARY SITE UNKNOWN"), std::string(unknown) == "1");
  }
}

// The input says "0", so the flag can only come from ConvertTerm recognising 094009. The second
// record, with 094200, shows that an ordinary number leaves both flag and echo alone.
TEST(ConvertRecord, APrimarySiteUnknownNumberSetsTheFlagAndTheEcho) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Set("primaryUnknown", "0").Term(1, 1, "093870").Term(1, 2, "094009"));
  EXPECT_EQ(h.Rec().header.primarySiteUnknown, '1');
  EXPECT_TRUE(h.Rec().echo.IsSet(EchoFlag::kPrimarySiteUnknown));
  ConvertRecordHarness other;
  other.Convert(Pass2In().Set("primaryUnknown", "0").Term(1, 1, "093870").Term(1, 2, "094200"));
  EXPECT_EQ(other.Rec().header.primarySiteUnknown, '0');
  EXPECT_FALSE(other.Rec().echo.IsSet(EchoFlag::kPrimarySiteUnknown));
}

// The answer is 1 even though the record counts as rejected, because the first pass had already
// turned it down. No step runs and no entry is read.
TEST(ConvertRecord, AFirstPassRejectGoesToTheRejectFileWithReasonThirteen) {
  ConvertRecordHarness h;
  EXPECT_EQ(h.Convert(Pass2In().Set("status", "2").Term(1, 1, "093870")), 1);
  EXPECT_TRUE(h.steps.empty());
  EXPECT_EQ(h.Rec().entries.Count(), 0);
  EXPECT_EQ(h.p->counts.recordsRejected, 1);
  bool reason13 = false;
  for (const std::string& m : h.Messages()) reason13 = reason13 || m.find(RejectReasonText(13)) != std::string::npos;
  EXPECT_TRUE(reason13);
}

// Unlike a first-pass reject, this answers 0. The number 123456 is not in the table: its cell is
// left as entered while its index names an entry for 999999, so code that needs the number has to
// choose between cell and entry.
TEST(ConvertRecord, ARecordMarkedByAReasonGoesToTheRejectFile) {
  ConvertRecordHarness h;
  EXPECT_EQ(h.Convert(Pass2In().Term(1, 1, "123456").Term(1, 2, "093870")), 0);
  EXPECT_EQ(h.Cell(1, 1), "1234560") << "the term keeps its number, with the entry of 999999";
  EXPECT_EQ(EntryNumber(h.Rec().entries.At(h.Index(1, 1)), entry::kErn), "999999");
  EXPECT_EQ(h.p->counts.recordsRejected, 1);
}

// The last character of the cell is the status: the first term keeps 0 and the second gets 2. One
// earlier equal entry gives exactly one message.
TEST(ConvertRecord, TwoEqualECodesFlagTheLaterForDeletion) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "600080").Term(2, 1, "600080"));
  EXPECT_EQ(h.Cell(1, 1), "6000800");
  EXPECT_EQ(h.Cell(2, 1), "6000802");
  const std::vector<std::string> ms = h.Messages();
  EXPECT_EQ(std::count(ms.begin(), ms.end(), "      DUPLICATE E-CODE ON RECORD. FLAG LAST FOR DELETION."), 1);
}

// Accident code and 772 must belong to the same term. The second record has both, but 772 stands
// on the other term, so the flag stays down.
TEST(ConvertRecord, AnAccidentECodeWith772FlagsTheRecordForLateEffects) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "093870").Term(2, 1, "600080", "772"));
  EXPECT_TRUE(h.Rec().flags.IsSet(GeneralFlag::kConvertToLateEffect));
  EXPECT_TRUE(h.HasMessage("      E-CODE WITH 772 DURATION. FLAG TO CONVERT ALL E-CODES TO LATE EFFECTS."));
  ConvertRecordHarness other;
  other.Convert(Pass2In().Term(1, 1, "600080", "703").Term(2, 1, "093870", "772"));
  EXPECT_FALSE(other.Rec().flags.IsSet(GeneralFlag::kConvertToLateEffect));
}

TEST(ConvertRecord, TheFifteenthDurationEntryIsPlacedLikeTheOthers) {
  Pass2In in;
  for (int n = 1; n <= kTermEntryCount; ++n) in.Term(1 + (n - 1) / 3, 1 + (n - 1) % 3, "093870", n == 15 ? "215" : "301");
  ConvertRecordHarness h;
  h.Convert(in);
  EXPECT_EQ(h.Rec().durationCount, 15);
  EXPECT_EQ(h.Rec().durations.At(5, 3).code.Str(), "215");
  EXPECT_EQ(h.Index(5, 3), 15);
}

// The reformatting of an unknown cause: the grid, terms per line and last lines after it.
struct ReformatCase {
  std::string name;
  std::vector<std::array<int, 2>> positions;  // terms in this order; the R97 one is `r97`
  // Counts from 0 in `positions`, unlike the lines and terms themselves, which count from 1.
  size_t r97;
  int lastPart1;
  int lastLine;
  // Only the lines listed are compared, so a line after the last one here is not checked.
  std::vector<std::string> lines;  // expected: per line 1.., its numbers
  int lastPart1After;
  int lastLineAfter;
  // Whether the message about reformatting is expected. It also turns on the checks of term counts
  // and entry indexes.
  bool reformatted;
};

// Joins the numbers of the filled cells with blanks. Empty cells are passed over, so a gap between
// two terms does not show in the result.
std::string LineNumbers(const ConvertRecordHarness& h, int line) {
  std::string s;
  for (int t = 1; t <= kLastGridLine; ++t)
    if (!h.Rec().entities.At(line, t).Empty()) s += (s.empty() ? "" : " ") + std::string(h.Rec().entities.At(line, t).Number());
  return s;
}

TEST(ConvertRecord, AnUnknownCauseMovesToALineOfItsOwn) {
  const std::vector<ReformatCase> cases = {
      {"line 3 empty", {{1, 1}, {2, 1}, {2, 2}, {2, 3}}, 2, 3, 3,
       {"093870", "102311", "600050 106000"}, 3, 3, true},
      {"line 3 with terms", {{1, 1}, {2, 1}, {2, 2}, {3, 1}}, 2, 3, 3,
       {"093870", "102311", "600050", "106000"}, 4, 4, true},
      {"on line 10", {{1, 1}, {10, 1}, {10, 2}}, 2, 1, 10, {"093870"}, 1, 10, false},
      {"first term of its line", {{1, 1}, {2, 1}}, 1, 2, 2, {"093870", "600050"}, 2, 2, false},
  };
  // Handed out in order to the positions that are not the unknown cause. The rows use at most
  // three of them; a row with more than four such terms needs a longer list.
  const std::array<const char*, 4> others = {"093870", "102311", "106000", "107201"};
  for (const ReformatCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pass2In in;
    size_t other = 0;
    for (size_t i = 0; i < c.positions.size(); ++i)
      in.Term(c.positions[i][0], c.positions[i][1], i == c.r97 ? "600050" : others[other++]);
    // Two digits and the closing zero, since the record holds both last lines as two-digit
    // numbers.
    char last[3];
    std::snprintf(last, sizeof last, "%02d", c.lastPart1);
    in.Set("lastPart1", last);
    std::snprintf(last, sizeof last, "%02d", c.lastLine);
    in.Set("lastLine", last);
    ConvertRecordHarness h;
    h.Convert(in);
    for (size_t l = 0; l < c.lines.size(); ++l) EXPECT_EQ(LineNumbers(h, static_cast<int>(l) + 1), c.lines[l]) << h.Describe();
    EXPECT_EQ(h.Rec().lastPart1Line, c.lastPart1After);
    EXPECT_EQ(h.Rec().lastLine, c.lastLineAfter);
    bool message = false;
    for (const std::string& m : h.Messages()) message = message || m.find("CAUSE UNKNOWN MUST BE REFORMATTED") != std::string::npos;
    EXPECT_EQ(message, c.reformatted);
    if (c.reformatted) {
      const TWorkRecord& rec = h.Rec();
      EXPECT_EQ(rec.TermsOn(2), 1);
      EXPECT_EQ(rec.TermsOn(3), c.name == "line 3 empty" ? 2 : 1);
      EXPECT_EQ(rec.entryIndex.At(3, 1), 3) << "the entry index moves with its term";
      EXPECT_EQ(rec.entryIndex.At(2, 2), 0);
    }
  }
}

TEST(ConvertRecord, AnUnknownCauseOnARecordOfNinePartOneLinesStays) {
  Pass2In in;
  for (int line = 1; line <= 9; ++line) in.Term(line, 1, "093870");
  in.Term(9, 2, "600050");
  ConvertRecordHarness h;
  h.Convert(in);
  EXPECT_TRUE(h.HasMessage("TOO MANY LINES.  UNKNOWN CAUSE CANNOT BE REFORMATTED"));
  // The term stays beside its line's first term; the line limit then merges lines 6 to 9 into
  // line 5.
  EXPECT_EQ(h.Cell(5, 6), "6000500");
  EXPECT_EQ(h.Cell(5, 5), "0938700");
}

// A prepared record with the flags that decide the table logic.
void SetEveryCondition(TWorkRecord& rec) {
  for (GeneralFlag f : {GeneralFlag::kIntentAnchor, GeneralFlag::kIntentSubanchor, GeneralFlag::kInfectiousPossible,
                        GeneralFlag::kRelatingAnchor, GeneralFlag::kRelatingSubanchor, GeneralFlag::kMalignantAnchor,
                        GeneralFlag::kMalignantSubanchor, GeneralFlag::kHistologicalAnchor,
                        GeneralFlag::kHistologicalSubanchor, GeneralFlag::kAsphyxiaAnchor,
                        GeneralFlag::kAsphyxiaSubanchor, GeneralFlag::kPoison, GeneralFlag::kSurgeryNos1,
                        GeneralFlag::kTraumaticTable1, GeneralFlag::kTraumaticTable2, GeneralFlag::kFire})
    rec.flags.Set(f);
  rec.flags.Set(GeneralFlag::kDrugTherapyClass, '2');
  rec.cancerFlags.Set(CancerFlag::kCancerOnRecord);
  rec.rhdFlags.Set(RhdFlag::kTablePossible);
  // Needed for the histological cancer step, which does not run when the primary site is unknown.
  rec.header.primarySiteUnknown = '0';
}

// Compares whole lists, so a step that is added, dropped or moved fails here. The order for one
// term leaves out the infectious and cancer steps among others, and has RecodeTraumatic where the
// order for many has CheckTraumatic. A new condition for a step must also be set in
// SetEveryCondition.
TEST(ApplyTableLogic, TheOrderOfTheStepsWithEveryConditionAndWithNone) {
  struct Case {
    std::string name;
    int terms;
    bool every;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"many terms, every condition", 2, true,
       {"CheckSurgeryNos", "CheckIntentOfCertifier", "CheckInfectiousParasitic",
        "CheckRelatingModifying", "CheckMalignantCancers", "CheckCancerLists", "CheckHistologicalCancer",
        "CheckRheumaticHeartDisease", "CheckAsphyxia", "CheckPoison", "CheckDrugTherapy", "SetNAndEFlags",
        "CheckHypothermiaAlcohol", "CheckSurgery", "CheckTraumatic", "CheckFireECodes"}},
      {"many terms, no condition", 2, false, {"CheckSurgeryNos", "SetNAndEFlags",
                                              "CheckHypothermiaAlcohol"}},
      {"one term, every condition", 1, true,
       {"CheckSurgeryNos", "CheckIntentOfCertifier", "CheckAsphyxia", "CheckPoison", "CheckDrugTherapy",
        "SetNAndEFlags", "CheckHypothermiaAlcohol", "CheckSurgery", "RecodeTraumatic"}},
      {"one term, no condition", 1, false, {"CheckSurgeryNos", "SetNAndEFlags", "CheckHypothermiaAlcohol"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertRecordHarness h;
    Pass2In in;
    for (int t = 1; t <= c.terms; ++t) in.Term(1, t, "093870");
    // Prepare and not Convert, so that the flags can be set between the loading of the record and
    // the table logic.
    h.Prepare(in);
    if (c.every) SetEveryCondition(h.p->rec);
    ApplyTableLogic(*h.p);
    EXPECT_EQ(h.steps, c.steps);
    EXPECT_EQ(h.HasMessage("1. CHECK FOR SPECIAL CLASSIFICATION"), c.terms != 1);
    EXPECT_EQ(h.HasMessage("ONLY 1 TERM ON RECORD.  SKIP TABLE LOGIC"), c.terms == 1);
    if (c.terms == 1 && c.every) {
      EXPECT_EQ(h.Rec().workLine, 1);
      EXPECT_EQ(h.Rec().workTerm, 1);
    }
    // The table logic leaves the current line at the end of the grid in all four cases, so later
    // code cannot take it for the line of a term.
    EXPECT_EQ(h.Rec().currentLine, kLastGridLine);
  }
}

// Sets the two anchors without their subanchors. One term runs both steps on the anchor alone;
// with two terms neither runs, since there the subanchor is required too.
TEST(ApplyTableLogic, OnlyTheIntentAnchorDecidesForOneTermAndThePairForMany) {
  for (int terms : {1, 2}) {
    ConvertRecordHarness h;
    Pass2In in;
    for (int t = 1; t <= terms; ++t) in.Term(1, t, "093870");
    h.Prepare(in);
    h.p->rec.flags.Set(GeneralFlag::kIntentAnchor);
    h.p->rec.flags.Set(GeneralFlag::kAsphyxiaAnchor);
    ApplyTableLogic(*h.p);
    EXPECT_EQ(Ran(h, "CheckIntentOfCertifier"), terms == 1);
    EXPECT_EQ(Ran(h, "CheckAsphyxia"), terms == 1);
  }
}

// A step installed into its slot runs in place of the default, and the default comes back.
int InstalledCalls = 0;
// Notes no name in the harness, so a call shows up in the counter and not in the list of steps.
int CountingStep(TPass200&) {
  ++InstalledCalls;
  return 1;
}

// The step is installed before the harness exists, as the slots belong to the program and not to
// one record. The reset comes before the checks, so even a failed check leaves the defaults in
// place for later tests; the second harness confirms that they are back.
TEST(ApplyTableLogic, AnInstalledStepReplacesTheDefault) {
  InstallInstructionStep(InstructionStep::kSetNAndEFlags, &CountingStep);
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "093870").Term(1, 2, "102311"));
  ResetInstructionSteps();
  EXPECT_EQ(InstalledCalls, 1);
  EXPECT_FALSE(Ran(h, "SetNAndEFlags"));
  ConvertRecordHarness again;
  again.Convert(Pass2In().Term(1, 1, "093870").Term(1, 2, "102311"));
  EXPECT_TRUE(Ran(again, "SetNAndEFlags"));
}

// Sets each number directly and calls only the reselection step, so no recode can replace it. The
// entry's own number is compared because a number missing from the table still gets an entry, the
// one for 999999.
TEST(ConvertRecord, TheDemoNumbersAreAllInTheSampleTable) {
  const std::array<const char*, 23> demo = {"093870", "094200", "094210", "094220", "102311", "106000",
                                            "107201", "107502", "108748", "110200", "110300", "110400",
                                            "110500", "113872", "900276", "905000", "905001", "905010",
                                            "905020", "905030", "905201", "905300", "905400"};
  for (bool twoK8 : {true, false}) {
    ConvertRecordHarness h;
    h.p->use2K8 = twoK8;
    h.Prepare(Pass2In());
    for (const char* ern : demo) {
      SCOPED_TRACE(ern);
      h.p->rec.conversion.currentNumber = std::string_view(ern);
      ReselectErn(*h.p);
      EXPECT_EQ(h.p->rec.conversion.notFound, '0');
      EXPECT_EQ(EntryNumber(h.Rec().entries.At(h.Rec().entries.Count()), entry::kErn), ern);
    }
    // Checked once at the end, over the messages of all the numbers, in case a lookup reported a
    // reason without marking the number as not found.
    for (const std::string& m : h.Messages()) EXPECT_EQ(m.find(RejectReasonText(6)), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace plox::vorel200

namespace plox::vorel200 {
namespace {

// Records whose entries, durations and counts are drawn at random (lines and terms outside the
// grid, counts that do not match the terms, numbers the table does not hold) convert without
// harm: every entry index names an entry of the record and the entry table stays within bounds.
TEST(ConvertRecord, ArbitraryRecordsConvertWithinTheirBounds) {
  // Mixes numbers that recode, one that runs into the cycle, and ones that are unknown, not
  // numeric or blank. The sizes of the three lists are repeated in the draws below as 21, 14 and 9
  // and must be changed along with them.
  const std::vector<std::string> numbers = {"093870", "600010", "600012", "600020", "600030", "600032", "600034",
                                            "600040", "600042", "600050", "600063", "600065", "600071", "600080",
                                            "600100", "600101", "000200", "094009", "123456", "ABCDEF", "      "};
  const std::vector<std::string> durations = {"000", "702", "302", "701", "705", "772", "099", "999", "   ", "512",
                                              "065", "020", "703", "x9z"};
  const std::vector<std::string> ages = {"1065", "3004", "5012", "6030", "1099", "2006", "1001", "9999", "    "};
  // A fixed start, so that a failing record comes up again when the same build is run again.
  uint32_t state = 12345;
  // Unsigned arithmetic wraps at 32 bits, as intended here. The draw uses the upper half of the
  // state, because the low bits of such a generator repeat quickly; the result is 0 to n - 1.
  auto next = [&](uint32_t n) {
    state = state * 1103515245U + 12345U;
    return (state >> 16) % n;
  };
  // Two digits from 00 to n - 1. With 14 that gives 00 to 13, one step outside the grid's 1 to 12
  // at either end.
  auto two = [&](uint32_t n) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02u", static_cast<unsigned>(next(n)));
    return std::string(digits);
  };
  // One harness for all the records, so anything a record leaves behind meets the next one, and
  // the final counts cover them all.
  ConvertRecordHarness h;
  for (int record = 0; record < 400; ++record) {
    std::string line = Pass2In().Set("sex", next(2) != 0 ? "M" : "F").Set("age", ages[next(9)]).Line();
    const size_t terms = next(16);
    for (size_t n = 0; n < 15; ++n) {
      const std::string entry = n < terms ? two(14) + two(14) + numbers[next(21)] : std::string("0000000000");
      line.replace(43 + 10 * n, 10, entry);
      // About two in three terms get a duration, placed at the term's own line and term by reusing
      // the first four characters of its entry.
      const std::string duration = n < terms && next(3) != 0 ? entry.substr(0, 4) + durations[next(14)] : "0000000";
      line.replace(193 + 7 * n, 7, duration);
    }
    // The term counts of the twelve lines are drawn without regard to the terms above, so they
    // seldom agree with them.
    for (size_t l = 0; l < 12; ++l) line.replace(357 + 2 * l, 2, two(14));
    line.replace(381, 2, two(11));
    line.replace(383, 2, two(13));
    line[385] = "01 "[next(3)];
    // Prints the whole input line on a failure; the same text can be given to Convert to repeat
    // the case.
    SCOPED_TRACE(line);
    const int result = h.Convert(line);
    ASSERT_TRUE(result == 0 || result == 1);
    const TWorkRecord& rec = h.Rec();
    ASSERT_LE(rec.entries.Count(), kEntryTableSize);
    // Starts at 0 to include the row and column that no valid term uses, since the drawn positions
    // can be 00.
    for (int l = 0; l < kGridSize; ++l)
      for (int t = 0; t < kGridSize; ++t) {
        ASSERT_GE(rec.entryIndex.At(l, t), 0);
        // Index 0 is allowed and means no entry; anything above the count would name an entry that
        // this record never made.
        ASSERT_LE(rec.entryIndex.At(l, t), rec.entries.Count());
        ASSERT_LE(rec.cancerIndex.At(l, t), rec.cancerEntries.Count());
      }
  }
  // Each record must end in exactly one of the two files, whatever Convert answered.
  EXPECT_EQ(h.p->counts.recordsWritten + h.p->counts.recordsRejected, 400);
  // Guards against an empty success: if the drawn records never reached a recode, the bounds above
  // would prove little.
  EXPECT_GT(h.p->counts.rules[static_cast<size_t>(SBSCRPT("SEX: RECODE FOR MALE"))], 0) << "recodes ran";
}

}  // namespace
}  // namespace plox::vorel200
