/*
 * Checks the string functions at the inputs where their result changes course: empty texts,
 * positions at and past the end, lengths just over a limit. The table-driven tests run rows of
 * cases through one function and print the input of a row that fails, so a new case is one more
 * row. The two tests that need files write their own into a TestFolder, and no test relies on what
 * another one did.
 */
#include "common/base/strfuns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

// pad_right and PadRight get the same inputs because they part only on a text longer than n:
// ABCDEF at 4 is cut by the first and kept whole by the second.
TEST(Strfuns, PadAndTrim) {
  EXPECT_EQ(pad_right("ABCDEF", 4), "ABCD");
  EXPECT_EQ(PadRight("ABCDEF", 4), "ABCDEF");
  EXPECT_EQ(pad_right("AB", 4), "AB  ");
  EXPECT_EQ(PadRight("AB", 4), "AB  ");
  EXPECT_EQ(trim_right("AB \t "), "AB \t");
  EXPECT_EQ(trim_right("   "), "");
  EXPECT_EQ(trim_left("  A B "), "A B ");
  EXPECT_EQ(trim("  A B \t "), "A B \t");  // blanks only; a tab is an ordinary character
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("\t A B\t \t", " \t"), "A B");
  // Removing the one blank leaves 5000 characters, so the size seen here is the cut at 2048.
  EXPECT_EQ(trim(" " + std::string(5000, 'x')).size(), kGeneralLimit);
  EXPECT_EQ(repeat_char('-', 3), "---");
  EXPECT_EQ(repeat_char('-', 0), "");
  EXPECT_EQ(pad_right("x", 5000).size(), kGeneralLimit);
}

TEST(Strfuns, Substring) {
  struct Case {
    const char* text;
    int pos, n;
    const char* expected;
  } cases[] = {
      {"ABC", 3, 1, ""}, {"ABC", -1, 2, ""}, {"ABC", 1, 10, "BC"},
      {"ABC", 0, 2, "AB"}, {"ABC", 1, 0, ""}, {"ABC", 1, -3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(substring(c.text, c.pos, c.n), c.expected) << c.text << " " << c.pos << " " << c.n;
}

// The limit is measured on the result: A--B has 4 characters, so limit 3 leaves the text alone and
// limit 4 lets the change through. In the last case the result is empty and fits limit 0, although
// the text itself is longer.
TEST(Strfuns, ReplaceSubstring) {
  struct Case {
    const char *text, *old_text, *new_text;
    size_t limit;
    const char* expected;
  } cases[] = {
      {"A-B", "-", "--", 3, "A-B"},   {"A-B", "-", "--", 4, "A--B"}, {"A-B-C", "-", "+", 100, "A+B-C"},
      {"ABC", "X", "Y", 100, "ABC"},  {"ABC", "", "X", 100, "XABC"}, {"ABC", "ABC", "", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replace_substring(c.text, c.old_text, c.new_text, c.limit), c.expected) << c.text;
  }
}

TEST(Strfuns, CenterText) {
  // The margin is 5/2 - 2/2 = 1 blank; two more after the text fill the 5 columns.
  EXPECT_EQ(center_text("AB", 5), " AB  ");
  EXPECT_EQ(center_text("ABCDEFG", 4), "ABCD");
  EXPECT_EQ(center_text("", 3), "   ");
  EXPECT_EQ(center_text("A", 400).size(), kCenterLimit);
}

TEST(Strfuns, DeleteInsertRemove) {
  EXPECT_EQ(delete_chars("ABCDE", 3, 5), "ABC");
  EXPECT_EQ(delete_chars("ABCDE", 1, 2), "ADE");
  EXPECT_EQ(delete_chars("ABCDE", 7, 1), "ABCDE");
  EXPECT_EQ(insert_char('X', "AB", 2), "ABX");
  EXPECT_EQ(insert_char('X', "AB", 0), "XAB");
  EXPECT_EQ(insert_char('X', "AB", 3), "AB");
  EXPECT_EQ(remove_chars("A,,B;C", ",;"), "ABC");
  EXPECT_TRUE(char_in_set(',', ",;"));
  EXPECT_FALSE(char_in_set('\0', ",;"));
  EXPECT_EQ(index_of_char("ABC", 'B'), 1);
  EXPECT_EQ(index_of_char("ABC", 'X'), -1);
  EXPECT_EQ(index_of_char("ABC", '\0'), 3);
}

TEST(Strfuns, Numbers) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"  42x", 42}, {"-7", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"- 5", 0},
      {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"\t12", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(to_long(c.text), c.value) << c.text;
}

TEST(Strfuns, ClockTimes) {
  struct Case {
    const char* text;
    bool valid;
    int32_t seconds;
  } cases[] = {
      {"23:59:59", true, 86399}, {"24:00:00", false, 0}, {"12:60:00", false, 0},
      {"01:02:03", true, 3723},  {"99:00:00", false, 0}, {"01-02-03", true, 3723},
      {"01:02", false, 0},       {"", false, 0},         {"00:00:00 trailing", true, 0},
  };
  // An invalid time gives 0 seconds just as midnight does, so only valid_hms tells the two apart.
  // 01:02:03 is 3600 + 120 + 3 = 3723.
  for (const auto& c : cases) {
    EXPECT_EQ(valid_hms(c.text), c.valid) << c.text;
    EXPECT_EQ(hms_to_seconds(c.text), c.seconds) << c.text;
  }
}

TEST(Strfuns, ReadLine) {
  TestFolder dir;
  auto path = dir / "lines.txt";
  std::ofstream(path, std::ios::binary) << "ABC\r\n\r\nDEFGH\nlast";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_line(f, 80), "ABC");
  // An empty line is an empty string; only the end of the file gives nullopt.
  EXPECT_EQ(read_line(f, 80), "");
  EXPECT_EQ(read_line(f, 3), "DEF");  // a longer line comes in pieces
  // GH and its LF are exactly the 3 characters allowed, so no empty piece follows.
  EXPECT_EQ(read_line(f, 3), "GH");
  EXPECT_EQ(read_line(f, 80), "last");
  EXPECT_EQ(read_line(f, 80), std::nullopt);
  std::fclose(f);
}

TEST(Strfuns, Files) {
  TestFolder dir;
  std::ofstream(dir / "f", std::ios::binary) << "12345";
  EXPECT_TRUE(file_exists((dir / "f").string()));
  EXPECT_TRUE(file_exists(dir.path().string()));
  EXPECT_FALSE(file_exists((dir / "g").string()));
  EXPECT_EQ(file_size((dir / "f").string()), 5u);
  EXPECT_EQ(file_size((dir / "g").string()), 0u);
}

// In the fourth case the CR that ends the text goes although no LF follows it, whereas the CR
// between x and y stays.
TEST(Strfuns, SplitLinesTakesBothLineEndsAndKeepsALastLineWithoutOne) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"a\r\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\n\n\r\nb\r", {"a", "", "", "b"}},
      {"x\ry\r\n", {"x\ry"}},
      {"\n", {""}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(split_lines(text), lines) << text;
}

}  // namespace
}  // namespace plox
