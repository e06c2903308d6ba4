/*
 * Tests the numbered lines of the message file, the reject reasons and the rule counters.
 * Typically a test opens a run, loads a record, calls a writer and looks at the record and the
 * counters; files are read back after the run is closed. Loading with the message files on already
 * writes message 1, so a test's own first line is number 2. Counters belong to the run and add up
 * over its records, while the raised reason and the reject flag start anew with each load.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Pass2In;
using testing_support::Pass2Run;
namespace fs = std::filesystem;

TEST(Pass200Messages, NumberingTakesTheFirstTwoDigits) {
  Pass2Run run;
  run.Open();
  run.Load(Pass2In().Set("cert", "123456").Line());
  // Each text repeats the number its line should get. The digits made by Digits2 live until the
  // call returns, so the view into them stays valid.
  for (int i = 2; i <= 100; ++i) WriteMessage200(*run.p, {"MESSAGE ", Digits2(i).View()});
  run.Close();
  const std::vector<std::string> lines = run.Lines("B1.2MS");
  ASSERT_EQ(lines.size(), 100u);
  // The line is the head 2003AD123456, the number 02, the pass digit 2, two blanks and the text.
  EXPECT_EQ(lines[1], "2003AD123456022  MESSAGE 02");
  EXPECT_EQ(lines[98], "2003AD123456992  MESSAGE 99");
  EXPECT_EQ(lines[99], "2003AD123456102  MESSAGE 100") << "the 100th message carries 10";
  EXPECT_EQ(run.p->counts.messageLines, 100);
}

// Two digits of every number from the table as "%02d" writes them, and any number outside 0 to 99
// as it writes those; a copy reads the same.
TEST(Pass200Messages, TwoDigitNumbersReadAsTheFormatterWritesThem) {
  // The range passes 0 to 99 on both sides: 5 reads "05", -5 reads "-5" and 1200 keeps its four
  // digits.
  for (long value = -120; value <= 1200; ++value) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02ld", value);
    const TDigitsText digits = Digits2(value);
    const TDigitsText copy = digits;
    EXPECT_EQ(digits.View(), expected) << value;
    EXPECT_EQ(copy.View(), expected) << value;
    // Four positions cover the longest texts here, such as -120 and 1200. Past the end At gives
    // NUL, as at positions 2 and 3 for the value 5.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(copy.At(i), i < std::strlen(expected) ? expected[i] : '\0') << value << " " << i;
  }
}

TEST(Pass200Messages, WithTheMessageFilesOffNothingIsWrittenButReasonsStillCount) {
  Pass2Run run;
  run.Open(false);
  run.Load(Pass2In().Line());
  WriteMessage200(*run.p, "NOT WRITTEN");
  WriteRejectReason(*run.p, 6);
  // WriteMessage200 returns before it raises the number, so neither the load nor the two calls
  // above use one up.
  EXPECT_EQ(run.p->rec.messageNumber, 0);
  EXPECT_EQ(run.p->counts.messageLines, 0);
  EXPECT_EQ(run.p->rec.OutputAt(43), '3');
  EXPECT_EQ(run.p->counts.rejectLines[8], 1);
  run.Close();
  EXPECT_FALSE(fs::exists(run.dir / "B1.2MS"));
  EXPECT_FALSE(fs::exists(run.dir / "B1.2ER"));
}

TEST(Pass200Messages, ReasonsCountOnlyForRecordsTheFirstPassAccepted) {
  struct Case {
    const char* status;
    char rejectCode;
    long counted;
  };
  for (const Case& c : {Case{"0", '3', 1}, Case{"1", '1', 0}, Case{"2", '2', 0}}) {
    Pass2Run run;
    run.Open();
    run.Load(Pass2In().Set("status", c.status).Line());
    WriteRejectReason(*run.p, 1);
    EXPECT_EQ(run.p->rec.OutputAt(43), c.rejectCode) << c.status;
    EXPECT_EQ(run.p->counts.rejectLines[3], c.counted) << c.status;
    run.Close();
    EXPECT_EQ(run.MessageTexts().back(), "*ERROR: MATERNAL DEATH CODE ON RECORD") << "written for status " << c.status;
  }
}

TEST(Pass200Messages, TwoReasonsNameTheRecordInTheAttentionFileOnce) {
  Pass2Run run;
  run.Open();
  run.Load(Pass2In().Set("cert", "000007").Line());
  WriteRejectReason(*run.p, 9);
  // The record already has a raised reason, so this one adds a message and a count but no second
  // attention line.
  WriteRejectReason(*run.p, 15);
  // Loading clears the raised reason; otherwise 000008 would be missing from the attention file.
  run.Load(Pass2In().Set("cert", "000008").Line());
  WriteRejectReason(*run.p, 4);
  run.Close();
  EXPECT_EQ(run.Lines("B1.2ER"), (std::vector<std::string>{"2003AD000007", "2003AD000008"}));
  EXPECT_EQ(run.p->counts.rejectLines[7], 2) << "reasons 9 and 15 share their line";
  EXPECT_EQ(run.p->counts.rejectLines[4], 1);
}

TEST(Pass200Messages, ReasonsTenAndElevenCarryTheCurrentNumberAndRejectWithoutCodes) {
  Pass2Run run;
  run.Open();
  run.Load(Pass2In().Line());
  run.p->rec.conversion.currentNumber = "094200";
  WriteRejectReason(*run.p, 10);
  EXPECT_TRUE(run.p->rec.flags.IsSet(GeneralFlag::kReasonRejected));
  run.Load(Pass2In().Line());
  EXPECT_FALSE(run.p->rec.flags.IsSet(GeneralFlag::kReasonRejected));
  run.p->rec.conversion.currentNumber = "106000";
  WriteRejectReason(*run.p, 11);
  EXPECT_TRUE(run.p->rec.flags.IsSet(GeneralFlag::kReasonRejected));
  run.Load(Pass2In().Line());
  WriteRejectReason(*run.p, 12);
  EXPECT_FALSE(run.p->rec.flags.IsSet(GeneralFlag::kReasonRejected));
  run.Close();
  const std::vector<std::string> texts = run.MessageTexts();
  // Each load writes a message of its own at 0, 2 and 4, which puts the reasons at 1, 3 and 5.
  EXPECT_EQ(texts[1], "*ERROR: NO MATCH FOR ER NO. IN CANTIN  ERN: 094200");
  EXPECT_EQ(texts[3], "*ERROR: SURGERY-ON RECORD AUTOMATICALLY REJECTED: 106000");
  EXPECT_EQ(texts[5], "PRIMARY SITE UNK FLAGGED WITH PRIMARY NEOPLASM REPORTED");
  EXPECT_EQ(run.p->counts.rejectLines[9], 1);
  EXPECT_EQ(run.p->counts.rejectLines[11], 1);
  EXPECT_EQ(run.p->counts.rejectLines[10], 1);
}

// Each reason as it reaches the message file, with the statistics line it counts; reasons 10 and
// 11 followed by the current number.
TEST(Pass200Messages, EveryReasonWritesItsTextAndCountsItsLine) {
  struct Case {
    int reason;
    const char* text;
    int line;  // 0: the first pass counted it
  };
  const Case cases[] = {
      {1, "*ERROR: MATERNAL DEATH CODE ON RECORD", 3},
      {2, "*ERROR: DRUG/THERAPY UNHANDLED EXCEPTION", 12},
      {3, "*ERROR: POST OPERATIVE CODES-PART II", 14},
      {4, "*ERROR: NO SPACE FOR INSERTION OF E-CODE", 4},
      {5, "*ERROR: TOO MANY SURGERIES ON THE RECORD", 13},
      {6, "*ERROR: TERM(ERN) NOT IN VOREL200 DICTIONARY(CVTERN)", 8},
      {7, "*ERROR: CONVERSION CONDITION RAISED", 5},
      {8, "*ERROR: ECCVTIN LOOKUP NOT FOUND ERROR", 6},
      {9, "*ERROR: OTHER VOREL200 PROGRAM ERROR", 7},
      {10, "*ERROR: NO MATCH FOR ER NO. IN CANTIN  ERN: 094200", 9},
      {11, "*ERROR: SURGERY-ON RECORD AUTOMATICALLY REJECTED: 094200", 11},
      {12, "PRIMARY SITE UNK FLAGGED WITH PRIMARY NEOPLASM REPORTED", 10},
      {13, "RECORD HAD MORE THAN 15 ERNS", 0},
      {14, "*ERROR: POST OP CODE WITH LIST3", 15},
      {15, "*ERROR: U00 ON OUTPUT RECORD - AUTO-REJECT", 7},
      {16, "*ERROR: INF. & PAR. EXCEPTION: AUTO-REJECT", 7},
      {17, "*ERROR: 'S' OR 'T' CODE WITH NO 'V'-'Y'", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new run for each reason starts the counts at zero, so the loop below can expect exactly 1.
    Pass2Run run;
    run.Open();
    run.Load(Pass2In().Line());
    run.p->rec.conversion.currentNumber = "094200";
    WriteRejectReason(*run.p, c.reason);
    EXPECT_EQ(RejectReasonLine(c.reason), c.line);
    // All lines are compared, so a count that lands in a wrong line fails as well. For reason 13
    // they all stay 0.
    for (size_t line = 0; line < run.p->counts.rejectLines.size(); ++line)
      EXPECT_EQ(run.p->counts.rejectLines[line], c.line != 0 && line == static_cast<size_t>(c.line) ? 1 : 0) << line;
    // This holds for reason 13 too: it counts in no line but still marks the record.
    EXPECT_EQ(run.p->rec.OutputAt(43), '3');
    run.Close();
    EXPECT_EQ(run.MessageTexts().back(), c.text);
  }
  EXPECT_TRUE(RejectReasonText(18).empty());
  // A number outside 1 to 17 does nothing.
  Pass2Run run;
  run.Open();
  run.Load(Pass2In().Line());
  WriteRejectReason(*run.p, 0);
  WriteRejectReason(*run.p, 18);
  // Both calls return at the range check, so column 43 still shows the first pass status and the
  // one message is that of the load.
  EXPECT_EQ(run.p->rec.OutputAt(43), '0');
  EXPECT_EQ(run.p->rec.messageNumber, 1);
}

TEST(Pass200Rules, SbscrptKnowsTheSixtyNamesInOrder) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  for (int n = 1; n <= kRuleCount; ++n) EXPECT_EQ(SBSCRPT(RuleName(n)), n) << RuleName(n);
  // SBSCRPT also answers 60 for a name it does not know, so the number alone would not prove that
  // rule 60 was found; the absence of a dialog does.
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(RuleName(1), "SEX: RECODE FOR MALE");
  EXPECT_EQ(RuleName(26), "HISTIOLOGICAL CANCER");
  EXPECT_EQ(RuleName(30), "CA: NON-MET/RULED 2NDARY/MORPH TYPE 170,171,172,173,191,192");
  EXPECT_EQ(RuleName(60), "DRUG THERAPY DELETED");
  // Rules 29 to 35 have a label of their own; for the others RuleLabel falls back to the name.
  for (int n = 1; n <= kRuleCount; ++n) EXPECT_EQ(RuleLabel(n) != RuleName(n), n >= 29 && n <= 35) << n;
  EXPECT_EQ(RuleLabel(30), "NON-MET CA: 170,171,172,173,191,192/SEC");
}

TEST(Pass200Rules, AnUnknownNameIsShownAndCountedUnderSixty) {
  Pass2Run run;
  run.Load(Pass2In().Line());
  CountRule(*run.p, "DRUG THERAPY DELETED");
  // An unknown name falls back to 60, the counter the call above raised to 1, hence the 2 below.
  CountRule(*run.p, "NO SUCH RULE");
  CountRule(*run.p, "SEX: RECODE FOR FEMALE");
  CountRule(*run.p, "SEX: RECODE FOR FEMALE");
  EXPECT_EQ(run.p->counts.rules[60], 2);
  EXPECT_EQ(run.p->counts.rules[2], 2);
  EXPECT_EQ(run.dialogs.Texts(),
            (std::vector<std::string>{"VOREL PASSED A RULE NAME TO SBSCRPT FUNCTION NOT HANDLED IN SELECT LIST.\nNO SUCH RULE"}));
  EXPECT_EQ(run.p->rec.ruleName, "SEX: RECODE FOR FEMALE");
  // NextRuleCount gives the count plus one and stores nothing; a number out of range gives 0.
  EXPECT_EQ(NextRuleCount(*run.p, 2), 3);
  EXPECT_EQ(NextRuleCount(*run.p, 61), 0);
}

TEST(Pass200Messages, AFailedMessageWriteIsShownForEachLine) {
  Pass2Run run;
  run.Open(false);
  // Turns messages on with no message file opened, so that the stream set below receives them.
  run.p->messageFiles = true;
  // On Linux, writes to /dev/full fail for lack of space.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // Without a buffer the failure shows at the write itself, not at a later flush.
  std::setvbuf(full, nullptr, _IONBF, 0);
  run.p->files.messages.UseStream(full);
  run.Load(Pass2In().Line());
  WriteMessage200(*run.p, "SECOND");
  // The stream is detached before it is closed, so the run is not left holding a closed one.
  run.p->files.messages.UseStream(nullptr);
  std::fclose(full);
  // One dialog for the line written by the load and one for SECOND.
  ASSERT_EQ(run.dialogs.Texts().size(), 2u);
  EXPECT_EQ(run.dialogs.Texts()[0].rfind("Error writing to message file ", 0), 0u) << run.dialogs.Texts()[0];
  // A line counts even when its write failed.
  EXPECT_EQ(run.p->counts.messageLines, 2);
}

// Each piece is written up to its first NUL, wherever it stands in a piece of any length, and
// the line ends at its limit of 400 characters.
TEST(Pass200Messages, APieceEndsAtItsFirstNulAndTheLineAtItsLimit) {
  using namespace std::string_view_literals;
  Pass2Run run;
  run.Open();
  run.Load(Pass2In().Set("cert", "123456").Line());
  const std::string seventy(70, 'S');
  // At 72 characters this piece is longer than 16, so it takes the memchr path of WriteMessage200
  // and not the short copy.
  const std::string seventyThenNul = seventy + std::string(1, '\0') + "T";
  // The sv suffix keeps what follows a NUL as part of the piece; a plain C string would end there
  // before the call. The first piece adds nothing, so the text starts with ABCDEFG.
  WriteMessage200(*run.p, {"\0HIDDEN"sv, "ABCDEFG\0H"sv, "|"sv, "ABCDEFGH\0I"sv, "|"sv, "ABCDEFGHIJKLMNOP\0Q"sv, "|"sv,
                           std::string_view(seventyThenNul), "|"sv, "END"sv});
  const std::string long500(500, 'M');
  WriteMessage200(*run.p, {"AB"sv, std::string_view(long500)});
  run.Close();
  const std::vector<std::string> lines = run.Lines("B1.2MS");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "2003AD123456022  ABCDEFG|ABCDEFGH|ABCDEFGHIJKLMNOP|" + seventy + "|END");
  // The 17 characters before the text, the 2 of "AB" and 381 of the 500 M's make 400.
  EXPECT_EQ(lines[2], "2003AD123456032  AB" + std::string(381, 'M'));
}

}  // namespace
}  // namespace plox::vorel200
