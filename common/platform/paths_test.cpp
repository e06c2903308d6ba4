/*
 * Pins down how the path helpers treat names, letter case, links and free space. The joining,
 * naming and letter-case tests work on text alone, while the look-up and disk tests make a
 * TestFolder of their own, so that real directory entries decide the outcome.
 */
#include "common/platform/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

TEST(Paths, JoinAndReplaceKind) {
  EXPECT_EQ(JoinPath("/data", "ABCDEFG.DBF"), fs::path("/data/ABCDEFG.DBF"));
  EXPECT_EQ(JoinPath("", "ABCDEFG.DBF"), fs::path("ABCDEFG.DBF"));
  EXPECT_EQ(ReplaceKind("/data/ABCDEFG.DBF", ".HDR"), fs::path("/data/ABCDEFG.HDR"));
  EXPECT_EQ(ReplaceKind("/data/ABCDEFG", ".HDR"), fs::path("/data/ABCDEFG.HDR"));
}

TEST(Paths, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"ABCDEFG.DBF", true}, {"abc", true},       {"", false},         {".", false},
      {"..", false},         {"../x.dbf", false}, {"a/b", false},      {"a\\b", false},
      {"C:x.dbf", false},    {"/etc/passwd", false}, {"..x", true},
  };
  // Only the whole names "." and ".." are refused, not a leading pair of dots, so "..x" counts as
  // plain; "C:x.dbf" has no slash and fails on its drive prefix.
  for (const auto& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
  EXPECT_FALSE(SafeJoin("/data", "../x").has_value());
  EXPECT_EQ(*SafeJoin("/data", "x"), fs::path("/data/x"));
}

TEST(Paths, FindsExistingFileInAnyLetterCase) {
  TestFolder dir;
  std::ofstream(dir.path() / "ABCDEFG.DBF") << "x";
  auto found = FindFileNoCase(dir.path(), "abcdefg.dbf");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->filename(), "ABCDEFG.DBF");
  EXPECT_FALSE(FindFileNoCase(dir.path(), "abcdefh.dbf").has_value());
  // Both names hold a '/', so they are refused as names, whatever lies at the place they lead to.
  EXPECT_FALSE(FindFileNoCase(dir.path(), "../ABCDEFG.DBF").has_value());
  EXPECT_FALSE(FindFileNoCase(dir.path(), "sub/ABCDEFG.DBF").has_value());
}

// Needs a file system that tells letter case apart: on one that does not, the second stream would
// reopen the first file and one of the two look-ups would give the wrong name.
TEST(Paths, ExactMatchWinsOverOtherCase) {
  TestFolder dir;
  std::ofstream(dir.path() / "ab.txt") << "lower";
  std::ofstream(dir.path() / "AB.TXT") << "upper";
  EXPECT_EQ(FindFileNoCase(dir.path(), "AB.TXT")->filename(), "AB.TXT");
  EXPECT_EQ(FindFileNoCase(dir.path(), "ab.txt")->filename(), "ab.txt");
}

TEST(Paths, SymlinkLeadingOutOfTheFolderIsNotFollowed) {
  TestFolder outside;
  TestFolder dir;
  std::ofstream(outside.path() / "secret.dbf") << "x";
  fs::create_symlink(outside.path() / "secret.dbf", dir.path() / "LINK.DBF");
  std::ofstream(dir.path() / "real.dbf") << "y";
  fs::create_symlink(dir.path() / "real.dbf", dir.path() / "INSIDE.DBF");
  EXPECT_FALSE(FindFileNoCase(dir.path(), "link.dbf").has_value());
  // An exact match in letter case does not excuse a link whose target lies in another folder.
  EXPECT_FALSE(FindFileNoCase(dir.path(), "LINK.DBF").has_value());
  EXPECT_TRUE(FindFileNoCase(dir.path(), "inside.dbf").has_value());
}

TEST(Paths, FreeDiskSpace) {
  TestFolder dir;
  auto space = FreeDiskSpace(dir.path());
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(*space, 0u);
  EXPECT_FALSE(FreeDiskSpace(dir.path() / "missing" / "deeper").has_value());

  long long clamped = DiskFreeBytes(dir.path());
  EXPECT_GT(clamped, 0);
  EXPECT_LE(clamped, 2147483647LL);
  // The two figures agree only below the clamp: with 5000000000 bytes free, DiskFreeBytes gives
  // 2147483647 and there is nothing to compare.
  if (*space <= 2147483647ULL) {
    EXPECT_EQ(static_cast<unsigned long long>(clamped), *space);
  }
  EXPECT_EQ(DiskFreeBytes(dir.path() / "missing" / "deeper"), -1);
}

TEST(Paths, CaseHelpers) {
  // Byte 0xE9 is an accented letter in Windows-1252, yet it must pass unchanged, since UpperAscii
  // touches a-z only.
  EXPECT_EQ(UpperAscii("abc\xe9z"), "ABC\xe9Z");
  EXPECT_EQ(LowerAscii("ABC"), "abc");
  EXPECT_TRUE(EqualsNoCase("Quil", "QUIL"));
  EXPECT_FALSE(EqualsNoCase("Quil", "Quill"));
}

}  // namespace
}  // namespace plox
