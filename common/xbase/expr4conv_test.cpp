#include "common/xbase/expr4conv.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace xbase {
namespace {

TEST(ExprConversions, ValReadsBlanksSignDigitsAndOnePoint) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c : std::vector<Case>{{"123", 123},
                                         {"   45", 45},
                                         {"  -1", -1},
                                         {"+8", 8},
                                         {"0100", 100},
                                         {"12.50", 12.5},
                                         {".25", 0.25},
                                         {"7.", 7},
                                         {"3 DAYS", 3},
                                         {"1,000", 1},
                                         {"1.5.5", 1.5},
                                         {"1e5", 1},
                                         {"", 0},
                                         {"     ", 0},
                                         {"-", 0},
                                         {".", 0},
                                         {"- 5", 0},
                                         {"ABC", 0},
                                         {"\t5", 0},
                                         {"152.083333333333", 152.083333333333}}) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ValText(c.text), c.value);
  }
  EXPECT_EQ(ValText(std::string(400, '9')), HUGE_VAL);  // too large: infinite, not undefined
}

TEST(ExprConversions, CtodReadsTheFormatByPosition) {
  struct Case {
    const char* text;
    const char* format;
    int y, m, d;  // 0: the blank date
  };
  for (const Case& c : std::vector<Case>{
           {"01/15/2009", "MM/DD/CCYY", 2009, 1, 15},
           {"01/15/2009/2009", "MM/DD/CCYY", 2009, 1, 15},  // what follows is ignored
           {"12/31/1999  ", "MM/DD/CCYY", 1999, 12, 31},
           {"02/29/2008", "MM/DD/CCYY", 2008, 2, 29},
           {"02/29/2000", "MM/DD/CCYY", 2000, 2, 29},
           {"02/29/1900", "MM/DD/CCYY", 0, 0, 0},
           {"02/29/2009", "MM/DD/CCYY", 0, 0, 0},
           {"04/31/2009", "MM/DD/CCYY", 0, 0, 0},
           {"13/01/2009", "MM/DD/CCYY", 0, 0, 0},
           {"00/10/2009", "MM/DD/CCYY", 0, 0, 0},
           {"01/00/2009", "MM/DD/CCYY", 0, 0, 0},
           {"01/15/0000", "MM/DD/CCYY", 0, 0, 0},
           {"1/15/2009", "MM/DD/CCYY", 0, 0, 0},   // not by position
           {"01/15/09", "MM/DD/CCYY", 0, 0, 0},    // too short
           {"01/15", "MM/DD/CCYY", 0, 0, 0},
           {"/2009", "MM/DD/CCYY", 0, 0, 0},
           {"  /  /    ", "MM/DD/CCYY", 0, 0, 0},
           {"", "MM/DD/CCYY", 0, 0, 0},
           {"0A/15/2009", "MM/DD/CCYY", 0, 0, 0},
           {"01-15-2009", "MM/DD/CCYY", 2009, 1, 15},  // separators' places are not examined
           {"15/01/2009", "DD/MM/CCYY", 2009, 1, 15},
           {"01/15/62", "MM/DD/YY", 1962, 1, 15},
           {"20090115", "CCYYMMDD", 2009, 1, 15},
           {"01/15/2009", "", 0, 0, 0},
       }) {
    SCOPED_TRACE(std::string(c.text) + " as " + c.format);
    EXPECT_EQ(CtodText(c.text, c.format), c.y == 0 ? 0 : DateFromCivil(c.y, c.m, c.d));
  }
}

TEST(ExprConversions, DatesAreJulianDayNumbers) {
  EXPECT_EQ(DateFromCivil(2000, 1, 1), 2451545);
  EXPECT_EQ(DateFromCivil(1970, 1, 1), 2440588);
  EXPECT_EQ(DateFromCivil(2009, 3, 1) - DateFromCivil(2009, 2, 28), 1);
  EXPECT_EQ(DateFromCivil(2008, 3, 1) - DateFromCivil(2008, 2, 28), 2);
  for (const ExprDate date : {DateFromCivil(1, 1, 1), DateFromCivil(1899, 12, 31),
                              DateFromCivil(2024, 2, 29), DateFromCivil(9999, 12, 31)}) {
    int y = 0, m = 0, d = 0;
    CivilFromDate(date, &y, &m, &d);
    EXPECT_EQ(DateFromCivil(y, m, d), date);
    EXPECT_EQ(DateFromStored(DateToStored(date)), date);
  }
  EXPECT_EQ(DateToStored(DateFromCivil(1962, 7, 4)), "19620704");
  EXPECT_EQ(DateToStored(0), "        ");
  EXPECT_EQ(DateFromStored("        "), 0);
  EXPECT_EQ(DateFromStored(""), 0);
}

TEST(ExprConversions, TextsCompareWithTrailingBlanksInsignificant) {
  EXPECT_EQ(CompareText("AB", "AB"), 0);
  EXPECT_EQ(CompareText("AB  ", "AB"), 0);
  EXPECT_EQ(CompareText("", "   "), 0);
  EXPECT_LT(CompareText("AB", "ABC"), 0);
  EXPECT_GT(CompareText("ABC", "AB "), 0);
  EXPECT_LT(CompareText("AB", "AC"), 0);
  EXPECT_GT(CompareText("AB", "AB\x01"), 0);  // as if padded: a blank is above 0x01
  EXPECT_GT(CompareText("\xC9", "Z"), 0);      // bytes are unsigned
}

TEST(ExprConversions, NumbersAsText) {
  EXPECT_EQ(FormatNumber(-42, 6, 0), "   -42");
  EXPECT_EQ(FormatNumber(3.25, 8, 2), "    3.25");
  EXPECT_EQ(FormatNumber(2.005, 6, 1), "   2.0");
  EXPECT_EQ(FormatNumber(1234567, 4, 0), "****");
  EXPECT_EQ(FormatNumber(1e300, 10, 2), "**********");
  EXPECT_EQ(FormatNumber(HUGE_VAL, 5, 0), "*****");
  EXPECT_EQ(FormatNumber(6.5, 0, 0), "6.5");
  EXPECT_EQ(FormatNumber(1330, 0, 0), "1330");
}

}  // namespace
}  // namespace xbase
