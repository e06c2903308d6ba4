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
  std::vector<std::string> lines = {"first", "\fTITLE LOST", "second"};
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
