/*
 * Checks how the codes of a record are laid out in its output and when the record is rejected
 * instead of going to QIN. A table of cases drives most of it: the fixture loads a blank-table
 * record, a case adds terms and raises the flags that earlier steps would leave, and the output
 * phase then runs over that same record in one fixed order. The packed codes field, three output
 * columns, the result and the listed flags and messages are compared afterwards. Separate tests
 * cover the building of five-character codes, the attention file, two code predicates and the
 * installable steps, which outlive a test and have to be taken out again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "converter/pass2/output_phase_test_support.h"

namespace plox::vorel200 {
namespace {

// A code of every length up to seven, of letters, digits, blanks and a NUL, as five characters:
// the code blank-padded or cut, as writing it a character at a time over five blanks gives it.
TEST(OutputCodes, FiveCharacterCodesArePaddedOrCut) {
  const std::string characters = "I2 9\0X&";
  // Lengths 0 to 4 need padding, 5 fits exactly, and 6 and 7 are cut. The shift starts the code at
  // each character in turn, so a blank also falls at the front and in the middle, where it must be
  // kept.
  for (size_t length = 0; length <= 7; ++length) {
    for (size_t shift = 0; shift < characters.size(); ++shift) {
      std::string code;
      for (size_t i = 0; i < length; ++i) code += characters[(i + shift) % characters.size()];
      FixedText<5> expected;
      std::memcpy(expected.data, "     ", 5);
      for (size_t i = 0; i < code.size() && i < 5; ++i) expected.data[i] = code[i];
      const FixedText<5> made = Code5(code);
      // Six bytes are compared, one more than the code has, so a difference in the byte behind the
      // text fails as well.
      EXPECT_EQ(std::string(made.data, 6), std::string(expected.data, 6)) << length << " " << shift;
    }
  }
}

using testing_support::OutputPhaseTest;
using testing_support::Pass2In;

// The output phase of a record after its table logic, in the order of the record conversion:
// 1 the record goes to QIN, 0 to the reject file.
int RunOutputPhase(TPass200& p) {
  // This has to come before the codes are limited and placed: the X84 it adds is a term like the
  // others and would be missing from the codes line if it were added later.
  AddSuicideCode(p);
  MarkSurgeryOutput(p);
  CheckPartOneLines(p);
  p.rec.SetOutput(42, p.rec.intentionalReject);
  StartOutputCodes(p);
  // Any value but 1 skips the placement only. The two steps below still run, and the result is
  // what AssignR99 returns, not what this step returned.
  if (LimitCodesPerLine(p) == 1) PlaceRecordCodes(p);
  InsertMovedECode(p);
  return AssignR99(p);
}

// Only trailing blanks go; blanks between codes stay, as they are part of what is compared. A text
// of nothing but blanks gives an empty string.
std::string Trimmed(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// The cases fill this by position, so the order of the fields is part of every case: a new field
// belongs at the end with a default. A case that gives a reason but no echo flags has to write {}
// for the flags first.
struct PlacementCase {
  const char* name;
  std::function<void(OutputPhaseTest&, TWorkRecord&)> prepare;
  const char* manner = "N";
  const char* place = "";
  const char* codes;          // the codes field, without its trailing blanks
  const char* columns42to44;  // output columns 42 to 44
  int result;                 // 1 QIN, 0 reject
  std::vector<const char*> messages;
  std::vector<EchoFlag> echo = {};
  int reason = 0;  // a reject reason the record raised (its message), 0 none
};

// Gives the text for the reasons whose cases do not list it themselves. The cases with reasons 15
// and 16 get a null pointer here and carry their text in their own messages, so it is checked
// there.
const char* ReasonText(int reason) {
  switch (reason) {
    case 4: return "*ERROR: NO SPACE FOR INSERTION OF E-CODE";
    case 9: return "*ERROR: OTHER VOREL200 PROGRAM ERROR";
    case 17: return "*ERROR: 'S' OR 'T' CODE WITH NO 'V'-'Y'";
    default: return nullptr;
  }
}

// The parameter comes in through the interface class because OutputPhaseTest is already a complete
// fixture, used by TEST_F below; TestWithParam would bring in a second testing::Test base.
class PlacementTest : public OutputPhaseTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, CodesLineColumnsAndMessages) {
  const PlacementCase& c = GetParam();
  // Loading comes before the preparation, since the case adds its terms and flags to the loaded
  // record.
  Load(Pass2In().Set("manner", c.manner).Set("place", c.place).Set("age", "1070"));
  c.prepare(*this, Rec());
  const int result = RunOutputPhase(*run.p);
  TWorkRecord& rec = Rec();
  // The codes are packed in a copy, so the record keeps its output as the phase left it, and the
  // columns below are read from that unpacked output.
  FixedText<kQinLength> written = rec.output;
  PackCodesField(written);
  EXPECT_EQ(Trimmed(written.View().substr(kCodesFieldStart, kCodesFieldLength)), std::string(c.codes));
  EXPECT_EQ(std::string(rec.output.View().substr(42, 3)), std::string(c.columns42to44));
  EXPECT_EQ(result, c.result);
  // Flags and messages are checked one way only: those listed must be there, while further ones do
  // not fail the case. An empty list therefore says nothing about what was written.
  for (EchoFlag flag : c.echo) EXPECT_TRUE(rec.echo.IsSet(flag)) << static_cast<int>(flag);
  // Reason 0 does not assert that no reason was raised. The plane crash case is rejected with
  // reason 0, and its result and columns alone show the reject.
  if (c.reason != 0) {
    EXPECT_TRUE(rec.reasonRaised);
  }
  const auto messages = Messages();
  for (const char* m : c.messages) EXPECT_TRUE(Holds(messages, m)) << m << "\n" << ::testing::PrintToString(messages);
  if (const char* text = ReasonText(c.reason)) {
    EXPECT_TRUE(Holds(messages, text)) << text;
  }
}

// Terms of distinct plain codes on a line: "A01", "A02", ... from `first`.
void PlainTerms(OutputPhaseTest& fx, int line, int count, int first = 1, int startTerm = 1) {
  for (int i = 0; i < count; ++i) {
    char code[24];
    std::snprintf(code, sizeof code, "K%02d", (first + i) % 100);
    char ern[24];
    std::snprintf(ern, sizeof ern, "10%02d%02d", line % 100, (first + i) % 100);
    fx.Term(line, startTerm + i, ern, code);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PlacementTest,
    ::testing::Values(
        PlacementCase{"PartTwoLinesShareOneOutputLineAndItsLimit",
                      [](OutputPhaseTest& fx, TWorkRecord&) {
                        fx.Term(1, 1, "100101", "I219");
                        PlainTerms(fx, 10, 3, 1);
                        PlainTerms(fx, 11, 3, 4);
                        PlainTerms(fx, 12, 3, 7);
                      },
                      "N", "", "I219*K01 K02 K03 K04 K05 K06 K07 K08", " 0 ", 1,
                      {"LINE 10 HAS MORE THAN 8 CODES", "STILL TOO MANY CODES.  EXCESS CODES DELETED FROM END OF LINE",
                       "LINE 10 TERM# 03 ICD10 CODE: K09  "},
                      {EchoFlag::kMoreThan8Codes}},
        PlacementCase{"TenCodesOfWhichTwoAreIllDefined",
                      [](OutputPhaseTest& fx, TWorkRecord&) {
                        // Ten codes are two over the limit, and exactly two are ill-defined, R54
                        // in position 5 and R688 in position 10. Both go, so all eight plain codes
                        // stay although K09 comes after R54.
                        PlainTerms(fx, 1, 4, 1);
                        fx.Term(1, 5, "100105", "R54");
                        PlainTerms(fx, 1, 4, 6, 6);
                        fx.Term(1, 10, "100110", "R688");
                      },
                      "N", "", "K01 K02 K03 K04 K06 K07 K08 K09", " 0 ", 1,
                      {"LINE 01 HAS MORE THAN 8 CODES", "CODE IN POSITION 10   DELETED", "CODE IN POSITION 05   DELETED"},
                      {EchoFlag::kMoreThan8Codes}},
        PlacementCase{"TheSameCodeTwiceOnALineAndOnTwoLines",
                      [](OutputPhaseTest& fx, TWorkRecord&) {
                        fx.Term(1, 1, "100101", "I219");
                        fx.Term(1, 2, "100102", "I219");
                        fx.Term(2, 1, "100201", "I219");
                      },
                      "N", "", "I219/I219", " 0 ", 1, {"     DUPLICATE ICD10 CODE ON LINE 01.  CODE DELETED."},
                      {EchoFlag::kDuplicateCode}},
        PlacementCase{"AnECodeOnceInTheWholeCodesLine",
                      [](OutputPhaseTest& fx, TWorkRecord&) {
                        fx.Term(1, 1, "100101", "S720", "W19");
                        fx.Term(2, 1, "100201", "T149", "W19");
                      },
                      "N", "", "S720 W19/T149", " 0 ", 1,
                      {"     DUPLICATE ICD10 E-CODE ON LINE 02.  CODE DELETED."}, {EchoFlag::kDuplicateCode}},
        PlacementCase{"SuicideWithoutExternalCauseAddsX84",
                      [](OutputPhaseTest& fx, TWorkRecord&) { fx.Term(1, 1, "100101", "I219"); },
                      "S", "", "I219*X84", " 0 ", 1, {"CODE FOR SUICIDE ADDED - LINE 10 TERM# 01"}},
        PlacementCase{"SuicideWithAPoisonTermAddsNothing",
                      [](OutputPhaseTest& fx, TWorkRecord& rec) {
                        // Terms and manner are those of the case above, so the flag alone accounts
                        // for the missing X84.
                        fx.Term(1, 1, "100101", "I219");
                        rec.flags.Set(GeneralFlag::kPoison);
                      },
                      "S", "", "I219", " 0 ", 1, {}},
        PlacementCase{"EveryTermDeletedOnLineThree",
                      [](OutputPhaseTest& fx, TWorkRecord&) { fx.Term(3, 1, "100301", "I219", "", "", '1'); },
                      "N", "", "//R99", " 0 ", 1,
                      {"LINE 03 TERM# 01 ENTITY REFERENCE NO.: 100301 DELETED",
                       "NO CODEABLE ENTRIES REMAIN ON RECORD.  ASSIGN ICD10 CODE R99."}},
        PlacementCase{"EveryTermDeletedOnAPartTwoLine",
                      [](OutputPhaseTest& fx, TWorkRecord&) { fx.Term(11, 1, "101101", "I219", "", "", '1'); },
                      "N", "", "*R99", " 0 ", 1, {}},
        PlacementCase{"EveryTermDeletedOnLineOne",
                      [](OutputPhaseTest& fx, TWorkRecord&) { fx.Term(1, 1, "100101", "I219", "", "", '1'); },
                      "N", "", "R99", " 0 ", 1, {}},
        PlacementCase{"AnInjuryWithItsExternalCauseIsWritten",
                      [](OutputPhaseTest& fx, TWorkRecord&) { fx.Term(1, 1, "100101", "S720", "V031"); },
                      "N", "", "S720 V031", " 0 ", 1, {}},
        PlacementCase{"AnInjuryAloneIsRejected", [](OutputPhaseTest& fx, TWorkRecord&) { fx.Term(1, 1, "100101", "S720"); },
                      "N", "", "S720", " 3 ", 0, {}, {}, 17},
        PlacementCase{"U00OnTheOutputIsRejected",
                      [](OutputPhaseTest& fx, TWorkRecord&) { fx.Term(1, 1, "100101", "U009"); },
                      "N", "", "U009", " 3 ", 0, {"*ERROR: U00 ON OUTPUT RECORD - AUTO-REJECT"}, {}, 15},
        PlacementCase{"AnUnspecifiedInfectionFirstOnItsLine",
                      [](OutputPhaseTest& fx, TWorkRecord&) {
                        fx.Term(1, 1, "100101", "A419");
                        fx.Term(1, 2, "100102", "B349");
                        fx.Term(2, 1, "100201", "A499");
                      },
                      "N", "", "A419 B349/A499", " 3 ", 0, {"*ERROR: INF. & PAR. EXCEPTION: AUTO-REJECT"}, {}, 16},
        PlacementCase{"AnUnspecifiedInfectionAfterTheFirstTerm",
                      [](OutputPhaseTest& fx, TWorkRecord&) {
                        fx.Term(1, 1, "100101", "A419");
                        fx.Term(1, 2, "100102", "B349");
                      },
                      "N", "", "A419 B349", " 0 ", 1, {}},
        PlacementCase{"APlaneCrashCode",
                      [](OutputPhaseTest& fx, TWorkRecord&) { fx.Term(1, 1, "100101", "T149", "?????"); },
                      "N", "", "T149 ?????", " 3 ", 0, {"PLANE CRASH - VERIFY 4TH DIGIT."}},
        PlacementCase{"W00WithABlankPlaceDigit",
                      [](OutputPhaseTest& fx, TWorkRecord&) {
                        fx.Term(1, 1, "100101", "S720");
                        // The place of injury is left blank, so the last of the three columns
                        // becomes 9. That is an assumption with a message, not a reject.
                        fx.Term(1, 2, "905000", "W00", "", "", '5');
                      },
                      "N", "", "S720 &W00", " 09", 1,
                      {"LINE 01 TERM# 02 PRECEDED BY &", "E-CODE INDICATES NEED FOR PLACE OF INJURY CODE",
                       "BLANK PLACE OF INJURY CODE -   9 ASSUMED"}},
        PlacementCase{"AMovedECodeGoesInLineOrder",
                      [](OutputPhaseTest& fx, TWorkRecord& rec) {
                        fx.Term(1, 1, "100101", "I219");
                        fx.Term(2, 1, "100201", "S720");
                        fx.Term(2, 2, "100202", "S099");
                        fx.Term(3, 1, "905000", "W19");
                        rec.flags.Set(GeneralFlag::kECodeMove);
                        rec.ampersandECodePosition = {3, 1};
                        rec.firstNEPosition = {2, 1};
                      },
                      "N", "D", "I219/S720 &W19 S099", " 01", 1,
                      {"MOVE E-CODE TO LINE 02 TERM# 01", "LINE 03 TERM# 01 PRECEDED BY &"}},
        PlacementCase{"AMovedECodeWithoutRoom",
                      [](OutputPhaseTest& fx, TWorkRecord& rec) {
                        fx.Term(1, 1, "905000", "W19");
                        PlainTerms(fx, 1, 7, 1, 2);
                        PlainTerms(fx, 2, 7, 11);
                        fx.Term(3, 1, "100301", "S720");
                        rec.flags.Set(GeneralFlag::kECodeMove);
                        rec.ampersandECodePosition = {1, 1};
                        rec.firstNEPosition = {3, 1};
                      },
                      "N", "D", "K01 K02 K03 K04 K05 K06 K07/K11 K12 K13 K14 K15 K16 K17/S720", " 31", 0,
                      {"MOVE E-CODE TO LINE 03 TERM# 01"}, {}, 4},
        PlacementCase{"AMoveWithoutAnECodeToMove",
                      [](OutputPhaseTest& fx, TWorkRecord& rec) {
                        fx.Term(1, 1, "100101", "I219");
                        // A move is requested, but the term at the source position is I219, which
                        // is no external cause, and the target has no term. The codes stay as they
                        // were and the record still goes to QIN.
                        rec.flags.Set(GeneralFlag::kECodeMove);
                        rec.ampersandECodePosition = {1, 1};
                        rec.firstNEPosition = {1, 2};
                      },
                      "N", "", "I219", " 0 ", 1, {}},
        PlacementCase{"X84OnAFullLineTen",
                      [](OutputPhaseTest& fx, TWorkRecord&) {
                        fx.Term(1, 1, "100101", "I219");
                        PlainTerms(fx, 10, 12, 1);
                      },
                      "S", "", "I219*K01 K02 K03 K04 K05 K06 K07 K08", " 3 ", 0, {"LINE 10 HAS MORE THAN 8 CODES"}, {}, 9}),
    [](const ::testing::TestParamInfo<PlacementCase>& tp) { return std::string(tp.param.name); });

TEST_F(OutputPhaseTest, APlaneCrashNamesTheRecordInTheAttentionFile) {
  Term(1, 1, "100101", "T149", "?????");
  RunOutputPhase(*run.p);
  EXPECT_EQ(run.p->counts.rejectLines[16], 1);
  // The run is closed before the file is read, because outputs are written under temporary names
  // and get their final ones on closing.
  run.Close();
  EXPECT_EQ(run.Lines("B1.2ER"), std::vector<std::string>{"2003AD000001"});
}

TEST_F(OutputPhaseTest, IllDefinedCodesAndUnspecifiedInfections) {
  for (const char* code : {"R00  ", "R94  ", "R96  ", "R98  ", "I99  ", "I469 ", "I959 ", "J960 ", "J969 ", "P285 "})
    EXPECT_TRUE(IsIllDefinedCode(code)) << code;
  // These are near misses of the codes above. The fourth character can decide, as with I460
  // against I469 and J961 against J960, and R95, R97 and R99 are left out among their R
  // neighbours.
  for (const char* code : {"R95  ", "R97  ", "R99  ", "I460 ", "J961 ", "Q00  "}) EXPECT_FALSE(IsIllDefinedCode(code)) << code;
  for (const char* code : {"A49  ", "A500 ", "B49  ", "B349 ", "B379 "}) EXPECT_TRUE(IsUnspecifiedInfection(code)) << code;
  for (const char* code : {"A48  ", "A51  ", "B348 ", "B50  "}) EXPECT_FALSE(IsUnspecifiedInfection(code)) << code;
}

TEST_F(OutputPhaseTest, TheLaterStepsAreCalledWhereTheOutputPhaseNeedsThem) {
  // Static, so that the lambdas can reach the counters without a capture. Statics keep their
  // values between runs in one process, hence the reset.
  static int calls[2];
  calls[0] = calls[1] = 0;
  InstallOutputPhaseSteps({[](TPass200&) { return ++calls[0], 1; }, [](TPass200&) { return ++calls[1], 1; }});
  TConversionEntry& e = Term(1, 1, "100101", "I219");
  // The replacement is as long as the six characters it covers, so the columns behind it do not
  // shift.
  e.columns.Set(std::string(e.columns.View()).replace(entry::kLateEffectRecode, 6, "100200"));
  Flag(e, entry::kNCode);
  Rec().flags.Set(GeneralFlag::kConvertToLateEffect);
  Rec().ampersandRequest = true;
  RunOutputPhase(*run.p);
  // The steps are installed for the process and not for this run; left in place, they would be
  // called by later tests too.
  InstallOutputPhaseSteps({});
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 2) << "once at the start of the output lines and once after line 1";
}

}  // namespace
}  // namespace plox::vorel200
