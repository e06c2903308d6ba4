#include "common/dialogs/ReportPrinting.h"

#include <gtest/gtest.h>

namespace plox {
namespace {

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(ReportPages, FiftyNineLinesAPage) {
  const std::vector<ReportPage> pages = ReportPages(Numbered(130));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 59u);
  EXPECT_EQ(pages[1].size(), 59u);
  EXPECT_EQ(pages[2].size(), 12u);
  EXPECT_EQ(pages[1].front(), "line 60");
  EXPECT_EQ(pages[2].back(), "line 130");
}

TEST(ReportPages, FormFeedStartsAPageAndIsNotPrinted) {
  std::vector<std::string> lines = {"first", "\f", "second"};
  std::vector<std::string> more = Numbered(59);
  lines.insert(lines.end(), more.begin(), more.end());
  const std::vector<ReportPage> pages = ReportPages(lines);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], (ReportPage{"first"}));
  // After the form feed the counter starts again: 59 lines fit, the 60th goes on.
  EXPECT_EQ(pages[1].size(), 59u);
  EXPECT_EQ(pages[1].front(), "second");
  EXPECT_EQ(pages[2], (ReportPage{"line 59"}));
}

// Letters one after another, each ended by a form feed with no line end after it: the text after
// a form feed is the first line of the next page and counts as its first line.
TEST(ReportPages, TextAfterAFormFeedTopsTheNextPage) {
  std::vector<std::string> lines = {"Dear certifier,", "first letter", "\fSecond letter", "two", "\fThird letter"};
  std::vector<std::string> more = Numbered(58);
  lines.insert(lines.end(), more.begin(), more.end());
  lines.push_back("\f");
  const std::vector<ReportPage> pages = ReportPages(lines);
  ASSERT_EQ(pages.size(), 3u);  // the closing form feed opens no fourth page
  EXPECT_EQ(pages[0], (ReportPage{"Dear certifier,", "first letter"}));
  EXPECT_EQ(pages[1], (ReportPage{"Second letter", "two"}));
  ASSERT_EQ(pages[2].size(), 59u);
  EXPECT_EQ(pages[2].front(), "Third letter");
  EXPECT_EQ(pages[2].back(), "line 58");

  // One line more: the 60th line after the form feed opens a page of its own.
  lines.insert(lines.end() - 1, "line 59");
  EXPECT_EQ(ReportPages(lines).back(), (ReportPage{"line 59"}));
  // Form feeds in a row give the empty pages between them, also on one line.
  EXPECT_EQ(ReportPages({"a", "\f", "\fb"}), (std::vector<ReportPage>{{"a"}, {}, {"b"}}));
  EXPECT_EQ(ReportPages({"a", "\f\f\001b"}), (std::vector<ReportPage>{{"a"}, {}, {" b"}}));
  EXPECT_EQ(ReportPages({"a", "\f", "\f"}), (std::vector<ReportPage>{{"a"}, {}}));
  // A form feed inside a line is no break; it prints as a blank.
  EXPECT_EQ(ReportPages({"a\fb"}), (std::vector<ReportPage>{{"a b"}}));
}

TEST(ReportPages, BlanksForEmptyLinesTabsAndEightBitCharacters) {
  const std::vector<ReportPage> pages = ReportPages({"", "a\tb", "caf\xE9~", "x\x7F"});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (ReportPage{" ", "a b", "caf ~", "x "}));
}

TEST(ReportPages, EmptyReportIsOneEmptyPage) {
  const std::vector<ReportPage> pages = ReportPages({});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].empty());
}

}  // namespace
}  // namespace plox
