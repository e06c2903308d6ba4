/*
 * Feeds coded strings to a decoder over an ERN table of four rows and compares the slots it
 * leaves. One test walks a table of cases through the same decoder, so each case also shows that
 * the one before it left nothing behind. The other two cover the limit of thirty slots and the
 * number of times the table is read. The helpers build the long strings, since a second segment
 * needs padding to a fixed column.
 */
#include "entry/tools/clsEntityDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

struct Expected {
  int line;
  int position;
  std::string text;
  std::string ern;
  std::string duration;
};

struct DecodeCase {
  const char* name;
  std::string coded;
  std::vector<Expected> entries;
  // Must hold four strings, since the last loop of the case test indexes all four without a check.
  std::vector<std::string> lineDurations;  // lines Ia to Id
};

// Part 1 (299 characters read) followed by part 2 from character 300.
std::string WithSegment2(const std::string& part1, const std::string& part2) {
  // resize pads a shorter part 1 with blanks and would cut a longer one, so part 2 begins at index
  // 300 whatever the length. Codes(30) is 30 * 6 + 29 = 209 characters and fits.
  std::string s = part1;
  s.resize(300, ' ');
  return s + part2;
}

std::string Codes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? ";" : "") + std::to_string(100000 + i);
  return s;
}

class EntityDecoderTest : public testing_support::DictionaryTest {
 protected:
  void SetUp() override {
    // The second term has a blank at each end so that the cases can show both trims: its entry is
    // expected without them.
    rows->SetRows(DictTable::ERN, {{"123456", "ACUTE MYOCARDIAL INFARCTION"},
                                   {"234567", " CORONARY ARTERY DISEASE "},
                                   {"345678", "HYPERTENSION"},
                                   {"100000", "FIRST"}});
  }
  TEntityDecoder decoder;
};

TEST_F(EntityDecoderTest, EveryShapeOfEntry) {
  const std::string hundred(100, 'X');
  const DecodeCase cases[] = {
      {"empty", "", {}, {"", "", "", ""}},
      {"blanks", std::string(360, ' '), {}, {"", "", "", ""}},
      {"codes, duration, positions and lines",
       "123456&012;234567/345678",
       {{1, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", "012"},
        {1, 2, "CORONARY ARTERY DISEASE", "234567", ""},
        {2, 1, "HYPERTENSION", "345678", ""}},
       {"012", "", "", ""}},
      {"Part II", "123456*345678", {{1, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", ""}, {10, 1, "HYPERTENSION", "345678", ""}}, {"", "", "", ""}},
      {"second segment", WithSegment2("123456", "345678/234567"),
       {{1, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", ""},
        {13, 1, "HYPERTENSION", "345678", ""},
        {14, 1, "CORONARY ARTERY DISEASE", "234567", ""}},
       {"", "", "", ""}},
      {"a digit and a blank begin a text", "12 MONTHS;123456",
       {{1, 1, "12 MONTHS", "999999", ""}, {1, 2, "ACUTE MYOCARDIAL INFARCTION", "123456", ""}}, {"", "", "", ""}},
      {"a number the table lacks", "999001", {{1, 1, "", "999001", ""}}, {"", "", "", ""}},
      {"primary site unknown", "?", {{1, 1, "", "", ""}}, {"", "", "", ""}},
      {"a text of 100 characters", hundred, {{1, 1, std::string(80, 'X'), "999999", ""}}, {"", "", "", ""}},
      {"a text with its duration on line Ib", "123456/PROLONGED&2YR", {{1, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", ""}, {2, 1, "PROLONGED", "999999", "2YR"}},
       {"", "2YR", "", ""}},
      // Line Id is the last line with a line duration; line Ie's duration stays with its entry.
      {"durations on lines Id and Ie", "123456/234567/345678/123456&004/345678&005",
       {{1, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", ""},
        {2, 1, "CORONARY ARTERY DISEASE", "234567", ""},
        {3, 1, "HYPERTENSION", "345678", ""},
        {4, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", "004"},
        {5, 1, "HYPERTENSION", "345678", "005"}},
       {"", "", "", "004"}},
      {"a duration in position 2 is no line duration", "123456;345678&003", {{1, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", ""}, {1, 2, "HYPERTENSION", "345678", "003"}},
       {"", "", "", ""}},
      {"a code with no entry before it", "&012123456", {{1, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", ""}}, {"", "", "", ""}},
      // A line feed ends a text and holds none: the entries after it are read.
      {"line feed", "GRIPPE\n;123456/345678",
       {{1, 1, "GRIPPE", "999999", ""}, {1, 2, "ACUTE MYOCARDIAL INFARCTION", "123456", ""}, {2, 1, "HYPERTENSION", "345678", ""}},
       {"", "", "", ""}},
      // A code needs six digits: four at the end of a segment are a text.
      {"four digits at a segment's end", WithSegment2(std::string(288, ' ') + "123456;1234", "3456"),
       {{1, 1, "ACUTE MYOCARDIAL INFARCTION", "123456", ""}, {1, 2, "1234", "999999", ""}, {13, 1, "3456", "999999", ""}},
       {"", "", "", ""}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = decoder.ParseEntityString(c.coded);
    // ASSERT and not EXPECT: with a wrong count the loop below could index c.entries past its end.
    // It ends the whole test, so later cases do not run.
    ASSERT_EQ(n, static_cast<int>(c.entries.size()));
    for (int i = 0; i < kEntityEntryCount; ++i) {
      const TCodedEntityEntry& got = decoder.Entries[static_cast<size_t>(i)];
      // Slots past the count are compared too, since a longer case before may have filled them.
      if (i >= n) {
        EXPECT_FALSE(got.Used()) << i;
        EXPECT_TRUE(got.text.Empty() && got.ern.Empty() && got.duration.Empty()) << i;
        continue;
      }
      const Expected& want = c.entries[static_cast<size_t>(i)];
      EXPECT_EQ(got.line, want.line) << i;
      EXPECT_EQ(got.position, want.position) << i;
      EXPECT_EQ(got.text.Str(), want.text) << i;
      EXPECT_EQ(got.ern.Str(), want.ern) << i;
      EXPECT_EQ(got.duration.Str(), want.duration) << i;
    }
    for (int l = 0; l < kLineDurationCount; ++l) {
      EXPECT_EQ(decoder.LineDurations[static_cast<size_t>(l)].Str(), c.lineDurations[static_cast<size_t>(l)]) << l;
    }
  }
}

TEST_F(EntityDecoderTest, ThirtyEntriesAtMostAndEachParseStartsClear) {
  // Of 100000 to 100034 the first thirty are kept, so the last slot holds 100029 at position 30.
  EXPECT_EQ(decoder.ParseEntityString(Codes(35)), 30);
  EXPECT_EQ(decoder.Entries[0].text.Str(), "FIRST");
  EXPECT_EQ(decoder.Entries[29].ern.Str(), "100029");
  EXPECT_EQ(decoder.Entries[29].position, 30);
  // Thirty entries in the first segment: the second is not read.
  EXPECT_EQ(decoder.ParseEntityString(WithSegment2(Codes(30), "123456")), 30);
  EXPECT_EQ(decoder.Entries[29].line, 1);

  // One entry after a parse of thirty: slot 1 was in use and must be empty again.
  EXPECT_EQ(decoder.ParseEntityString("123456&012"), 1);
  EXPECT_FALSE(decoder.Entries[1].Used());
  EXPECT_EQ(decoder.LineDurations[0].Str(), "012");
  decoder.ClearEntityEntries();
  EXPECT_FALSE(decoder.Entries[0].Used());
  EXPECT_TRUE(decoder.LineDurations[0].Empty());
}

TEST_F(EntityDecoderTest, TheErnTableIsOpenedOnceAndLeftOpen) {
  decoder.ParseEntityString("123456;234567");
  decoder.ParseEntityString("345678");
  EXPECT_TRUE(table_is_open(DictTable::ERN));
  // Three numbers over two parses each ask for the table to be opened; one read shows that the
  // later calls find it open.
  EXPECT_EQ(rows->ReadCount(DictTable::ERN), 1);
}

}  // namespace
}  // namespace plox
