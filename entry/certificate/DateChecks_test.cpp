// The form's date check and the range check side by side, over a fixed clock.
#include "entry/certificate/DateChecks.h"

#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"

namespace plox {
namespace {

// The values are captured by copy, so the clock stays valid after this function returns; the time
// of day is fixed at 10:00:00.
LocalClock At(int year, int month, int day) {
  return [=] { return LocalDateTime{year, month, day, 10, 0, 0}; };
}

// One row holds the expected outcome of both checks for the same text. A refusal with an empty
// message means the check must refuse silently.
struct DateCase {
  const char* text;
  bool certificate;         // CheckCertificateDate accepts
  const char* certMessage;  // its message ("" none)
  bool range;               // ValidateDate accepts
  const char* rangeMessage;
};

TEST(DateChecks, TheFormsCheckAndTheRangeCheckSideBySide) {
  // Today is 06/15/2008.
  const LocalClock clock = At(2008, 6, 15);
  // The rows cover leap years, unknown parts, the 1900 limit, the days around today, and the
  // silent refusals; "01/01/20000" is in the last group because it has 11 characters.
  const DateCase cases[] = {
      {"02/29/2000", true, "", true, ""},
      {"02/29/1900", false, "02/29/1900 is not a valid date.", false, "02/29/1900 is not a valid date."},
      {"02/29/2007", false, "02/29/2007 is not a valid date.", false, "02/29/2007 is not a valid date."},
      {"99/45/2008", true, "", false, "99/45/2008 is not a valid date."},
      {"01/99/2008", true, "", false, "01/99/2008 is not a valid date."},
      {"12/31/1899", false, "12/31/1899 is not a valid date.", true, ""},
      {"01/01/9999", true, "", false, "Date cannot be after today."},
      {"06/15/2008", true, "", true, ""},
      {"06/16/2008", false, "Date cannot be after today.", false, "Date cannot be after today."},
      {"07/01/2008", false, "Date cannot be after today.", false, "Date cannot be after today."},
      {"99/30/2008", true, "", false, "99/30/2008 is not a valid date."},
      {"06/99/2008", true, "", false, "06/99/2008 is not a valid date."},
      {"13/01/2000", false, "13/01/2000 is not a valid date.", false, "13/01/2000 is not a valid date."},
      {"04/31/2000", false, "04/31/2000 is not a valid date.", false, "04/31/2000 is not a valid date."},
      {"  /  /    ", false, "", false, ""},
      {"", false, "", false, ""},
      {"01/01/20000", false, "", false, ""},
      {" 1/ 2/2003", true, "", true, ""},
  };
  for (const DateCase& c : cases) {
    // A fresh recorder for each row keeps the messages of earlier rows out of the comparison.
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    // The form's check must run before the range check, since the expected messages are listed in
    // that order.
    EXPECT_EQ(CheckCertificateDate(c.text, clock), c.certificate) << c.text;
    EXPECT_EQ(ValidateDate(c.text, clock), c.range) << c.text;
    std::vector<std::string> expected;
    if (*c.certMessage) expected.push_back(c.certMessage);
    if (*c.rangeMessage) expected.push_back(c.rangeMessage);
    EXPECT_EQ(dialogs.Texts(), expected) << c.text;
    // The form's messages are plain boxes, the range check's information boxes.
    size_t i = 0;
    // The index moves on only if the form's check gave a message. For 99/45/2008 the range check's
    // box is therefore request 0, for 02/29/1900 it is request 1.
    if (*c.certMessage) {
      EXPECT_EQ(dialogs.requests[i++].type, DlgType::Custom) << c.text;
    }
    if (*c.rangeMessage) {
      EXPECT_EQ(dialogs.requests[i].type, DlgType::Information) << c.text;
    }
  }
}

// Tests both sides of the century split: 95 falls in the 1900s, while 05 and 89 fall in the 2000s.
TEST(DateChecks, TheSystemsTwoDigitYearCountsFrom1990To2089) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  // Year 95 is 1995: a date in 1996 is after today.
  EXPECT_EQ(TodayForDateChecks(At(1995, 3, 1)).year, 1995);
  EXPECT_FALSE(CheckCertificateDate("01/01/1996", At(1995, 3, 1)));
  EXPECT_FALSE(ValidateDate("01/01/1996", At(1995, 3, 1)));
  // 05 is 2005, and 89 is 2089 (a clock that says 1989 reads as 2089).
  EXPECT_EQ(TodayForDateChecks(At(2005, 3, 1)).year, 2005);
  // One day before the clock's 03/01/2005, so it is not after today.
  EXPECT_TRUE(CheckCertificateDate("02/28/2005", At(2005, 3, 1)));
  EXPECT_EQ(TodayForDateChecks(At(1989, 3, 1)).year, 2089);
  // Accepted only because today counts as 2089; with 1989 as the year, 2050 would be in the
  // future.
  EXPECT_TRUE(CheckCertificateDate("01/01/2050", At(1989, 3, 1)));
  EXPECT_TRUE(ValidateDate("01/01/2050", At(1989, 3, 1)));
  EXPECT_EQ(TodayForDateChecks(At(2089, 3, 1)).year, 2089);
  // A month 99 later in the current year passes the form's check only.
  EXPECT_TRUE(CheckCertificateDate("99/01/2005", At(2005, 3, 1)));
  EXPECT_FALSE(ValidateDate("99/01/2005", At(2005, 3, 1)));
}

// Checks the changed argument as well as the result, since callers get the trimmed text back; the
// blank inside "AB C" must stay.
TEST(DateChecks, BlankTextsAreTrimmedInPlace) {
  std::string blank = "   ";
  EXPECT_TRUE(IsBlankText(blank));
  EXPECT_EQ(blank, "");
  std::string text = "  AB C ";
  EXPECT_FALSE(IsBlankText(text));
  EXPECT_EQ(text, "AB C");
  // One year for each branch of the rule: 2000 divides by 400, 1900 only by 100, 2004 by 4, and
  // 2003 by none of them.
  EXPECT_TRUE(IsLeapYearNumber(2000));
  EXPECT_FALSE(IsLeapYearNumber(1900));
  EXPECT_TRUE(IsLeapYearNumber(2004));
  EXPECT_FALSE(IsLeapYearNumber(2003));
}

}  // namespace
}  // namespace plox
