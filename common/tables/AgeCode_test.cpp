#include "common/tables/AgeCode.h"

#include <gtest/gtest.h>

namespace plox {
namespace {

TEST(AgeCode, ParseDurationUnitAcceptsOnlyWholeUpperCaseWords) {
  struct Case {
    const char* word;
    const char* unit;  // "-" when the word is refused and the unit stays as it was
  };
  const Case cases[] = {
      {"YEARS", "1"}, {"YS", "1"},   {"MOTNHS", "2"}, {"MONTHS", "2"}, {"MOS", "2"},    {"W", "3"},
      {"DA", "4"},    {"H", "5"},    {"MI", "6"},     {"U", "9"},      {"UNKNOWN", "9"}, {"months", "-"},
      {"M", "-"},     {"", "-"},     {"YEARS ", "-"}, {"YEA", "-"},    {"MINUTESS", "-"},
  };
  for (const Case& c : cases) {
    std::string unit = "-";
    ParseDurationUnit(c.word, "45", unit);
    EXPECT_EQ(unit, c.unit) << "word '" << c.word << "'";
  }
}

TEST(AgeCode, UnitWordSplitsTheCode) {
  struct Case {
    const char* code;
    const char* value;
    const char* word;
  };
  const Case cases[] = {
      {"1045", "45", "YEARS"},  {"2003", "3", "MONTHS"},   {"4000", "0", "DAYS"},
      {"0085", "85", "YEARS"},  {"1120", "120", "YEARS"},  {"6059", "59", "MINUTES"},
      {"9999", "999", "UNKNOWN"}, {"7005", "999", "UNKNOWN"}, {"", "999", "UNKNOWN"},
      {"145", "145", "YEARS"},  // shorter code: right-aligned, so nothing of the value is blanked
      {"1ABC", "0", "YEARS"},
  };
  for (const Case& c : cases) {
    AgeParts parts = UnitWord(c.code);
    EXPECT_EQ(parts.value, c.value) << c.code;
    EXPECT_EQ(parts.word, c.word) << c.code;
  }
}

TEST(AgeCode, FormatAgeCodeJoinsValueAndWord) {
  struct Case {
    const char* value;
    const char* word;
    const char* code;
  };
  const Case cases[] = {
      {"45", "YEARS", "1045"}, {"3", "MOS", "2003"},     {"12", "HRS", "5012"},  {"120", "Y", "1120"},
      {"", "DAYS", "4000"},    {"1045", "DAYS", "1045"},  // four characters: a complete code, word not applied
      {"85", "UNKNOWN", "9999"}, {"7", "U", "9999"},
      // a word that is not accepted leaves the unit unknown: a defined "9999", never a stray digit
      {"45", "", "9999"},      {"45", "months", "9999"}, {"45", "M", "9999"},
      {"12345", "YEARS", "1234"},  // only the age field's four characters count
      // the number as the age field reads it, zero-padded with its sign counted
      {" 7", "DAYS", "4007"},  {"-5", "YEARS", "1-05"}, {"-123", "DAYS", "-123"}, {"7", "DAYS", "4007"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatAgeCode(c.value, c.word), c.code) << "'" << c.value << "' '" << c.word << "'";
  }
}

TEST(AgeCode, InPlaceFormsRoundTripThroughTheRecordFields) {
  FixedText<4> age("45");
  FixedText<10> unit("YRS");
  FormatAgeCode(age, unit.View());
  EXPECT_EQ(age, "1045");
  UnitWord(age, unit);
  EXPECT_EQ(age, "45");
  EXPECT_EQ(unit, "YEARS");
}

}  // namespace
}  // namespace plox
