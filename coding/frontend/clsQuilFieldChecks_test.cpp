// The editor's field checks as tables: each one-character field, the underlying cause, dates for
// a record of data year 2008, times, and the padding of a certificate number.
#include "coding/frontend/clsQuilFieldChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plox::quil {
namespace {

// One field's expectations. Each character of accepted and refused is tried alone as the whole
// field text; becomes and message are what a refusal must give.
struct CharRow {
  QuilCharField field;
  std::string accepted;  // every character here passes
  std::string refused;   // every character here is refused
  std::string becomes;
  std::string message;
};

// Tries every row both ways: an accepted character must come back unchanged and without a message,
// a refused one must be replaced and explained.
TEST(QuilFieldChecksTest, OneCharacterFields) {
  // Written out again because the constant with this text is local to the implementation; a
  // changed wording there fails the rows that use it.
  const std::string ynu = "Must be in range:\n   (Y, N, or U).";
  const std::vector<CharRow> rows = {
      {QuilCharField::kReject, " 1234569", "078AX", " ", "Error in Reject.  Must be in range:\n          (1-6,9 or blank)."},
      {QuilCharField::kPlaceOfInjury, " 0123456789", "AX*", " ",
       "Error in Place of Inj.  Must be in range:\n            (0-9 or blank)."},
      {QuilCharField::kMannerOfDeath, " NASHPC", "XU1n", " ",
       "Error in MOD.  Must be in range:\n N, A, S, H, P, C or blank)."},
      {QuilCharField::kActivity, " 0123489", "567A", " ",
       "Error in Activity.  Must be in range:\n          (0-4,8,9 or blank)."},
      {QuilCharField::kAutopsy, " YNU", "X1P", " ", ynu},
      {QuilCharField::kFindings, " XYNU", "P1", " ", ynu},  // X passes although the text names Y, N, U
      {QuilCharField::kTobacco, " YNPCU", "X1", " ", "Must be in range:\n   (Y, N, P, C or U)."},
      {QuilCharField::kPregnancy, " 1234789", "056ay", "9", "Error in Pregnancy.\n  Must be in range:\n        (1-4, 7-9)."},
      {QuilCharField::kInjuryAtWork, " YNXU", "P1", " ", ynu},
  };
  for (const CharRow& row : rows) {
    SCOPED_TRACE(row.message);
    // The character loops cannot cover the empty field, so it is tried by itself.
    EXPECT_TRUE(CheckCharField(row.field, "").accepted);
    for (char c : row.accepted) {
      const QuilCharCheck check = CheckCharField(row.field, std::string(1, c));
      EXPECT_TRUE(check.accepted) << c;
      EXPECT_EQ(check.text, std::string(1, c));
      EXPECT_TRUE(check.message.empty());
    }
    for (char c : row.refused) {
      const QuilCharCheck check = CheckCharField(row.field, std::string(1, c));
      EXPECT_FALSE(check.accepted) << c;
      // A blank in all rows but pregnancy, where the refused text turns into 9.
      EXPECT_EQ(check.text, row.becomes);
      EXPECT_EQ(check.message, row.message);
    }
  }
  // The rule of this field has an empty message, which switches the check off, so there is nothing
  // to refuse and no row for it above.
  for (char c : std::string("0129AZ*")) EXPECT_TRUE(CheckCharField(QuilCharField::kQuilReject, std::string(1, c)).accepted);
}

// Sets two checks side by side: valid is the answer of IsValidUC, onExit that of UcAcceptedOnExit.
TEST(QuilFieldChecksTest, UnderlyingCause) {
  struct Row {
    const char* text;
    bool valid, onExit;
  };
  // The answers differ in the first three rows: empty is no valid UC but may be left, "I" and "I2"
  // are valid but not longer than two characters. "I2A9" fails at its third character.
  for (const Row& row : {Row{"", false, true}, Row{"I", true, false}, Row{"I2", true, false}, Row{"I21", true, true},
                         Row{"I219", true, true}, Row{"I2199", true, true}, Row{"219", false, false},
                         Row{"I2A9", false, false}, Row{"&I21", false, false}, Row{"i219", true, true}}) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(IsValidUC(row.text), row.valid);
    EXPECT_EQ(UcAcceptedOnExit(row.text), row.onExit);
  }
}

TEST(QuilFieldChecksTest, InjuryDatesOfARecordOfDataYear2008) {
  struct Row {
    const char* text;
    bool valid;
    const char* message;
  };
  // Rows with several wrong parts fix the order of the messages: "00/40/3000" must report the
  // month, "01/32/3000" the day. In "1 /01/2001" a blank follows a digit, so the month reads as
  // -1, and "0A/01/2001" stops at the letter before a range is tested. 12/31/2008 and 01/01/2009
  // stand on either side of the year limit.
  for (const Row& row : {Row{"02/29/2000", true, ""}, Row{"02/29/1900", false, kNotLeapYear},
                         Row{"02/29/2001", false, kNotLeapYear}, Row{"02/99/2001", false, kFebruaryDays},
                         Row{"02/30/2004", false, kFebruaryDays}, Row{"99/99/9999", true, ""},
                         Row{"04/31/2001", false, kThirtyOneDays}, Row{"11/31/2001", false, kThirtyOneDays},
                         Row{"12/31/2008", true, ""}, Row{"01/01/2009", false, kYearRange},
                         Row{"01/01/1879", false, kYearRange}, Row{"13/01/2001", false, kMonthRange},
                         Row{"00/40/3000", false, kMonthRange}, Row{"01/32/3000", false, kDayRange},
                         Row{"01/00/2001", false, kDayRange}, Row{"  /  /    ", true, ""},
                         Row{"1 /01/2001", false, kMonthRange}, Row{"0A/01/2001", false, ""}}) {
    SCOPED_TRACE(row.text);
    const QuilFieldCheck check = CheckInjuryDate(row.text, 2008);
    EXPECT_EQ(check.valid, row.valid);
    EXPECT_EQ(check.message, row.message);
  }
  EXPECT_TRUE(InjuryDateOnExit("", 2008).valid);
  // Shorter than the exit check asks for, yet it passes because it holds only blanks and
  // separators.
  EXPECT_TRUE(InjuryDateOnExit("  /  /", 2008).valid);
  EXPECT_FALSE(InjuryDateOnExit("01/01/2", 2008).valid);  // the year is cut: too short to pass
  EXPECT_TRUE(InjuryDateOnExit("01/01/2001", 2008).valid);
  // The exit check must hand on the message of the date check.
  EXPECT_EQ(InjuryDateOnExit("04/31/2001", 2008).message, kThirtyOneDays);
}

TEST(QuilFieldChecksTest, InjuryTimes) {
  struct Row {
    const char* text;
    bool valid;
    const char* message;
  };
  // "24:60" is wrong in both halves and must report the hours. "99:30" and "12:99" are in range
  // half by half and fail only because 99 stands in one of them.
  for (const Row& row : {Row{"99:99", true, ""}, Row{"00:00", true, ""}, Row{"23:59", true, ""},
                         Row{"99:30", false, kUnknownTime}, Row{"12:99", false, kUnknownTime},
                         Row{"24:00", false, kHoursRange}, Row{"24:60", false, kHoursRange},
                         Row{"12:60", false, kMinutesRange}, Row{"  :  ", true, ""}, Row{"1A:00", false, ""}}) {
    SCOPED_TRACE(row.text);
    const QuilFieldCheck check = CheckInjuryTime(row.text);
    EXPECT_EQ(check.valid, row.valid);
    EXPECT_EQ(check.message, row.message);
  }
  EXPECT_TRUE(InjuryTimeOnExit("  :").valid);
  // One digit of minutes reads as 0 and is in range, so this refusal rests on the length rule
  // alone; "12:05" has the fifth character it needs.
  EXPECT_FALSE(InjuryTimeOnExit("12:0").valid);
  EXPECT_TRUE(InjuryTimeOnExit("12:05").valid);
}

// Covers each way out of the padding: a number written with six digits, a text already six long,
// one that is not a number, and an empty one.
TEST(QuilFieldChecksTest, CertificatePadding) {
  EXPECT_EQ(PadCertificate("42"), "000042");
  EXPECT_EQ(PadCertificate("000042"), "000042");
  EXPECT_EQ(PadCertificate("4X"), "4X");
  EXPECT_EQ(PadCertificate(""), "");
}

}  // namespace
}  // namespace plox::quil
