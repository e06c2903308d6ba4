/*
 * Runs the start-up decisions under environment variables set for one scope at a time, and checks
 * that a refused folder leaves the program folder as it was.
 */
#include "common/platform/program_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/platform/paths.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

TEST(Startup, ProgramFolderFromTheEnvironment) {
  TestFolder folder;
  {
    ScopedEnv env(kProgramFolderVariable, folder.path().c_str());
    EXPECT_EQ(ApplyProgramFolderFromEnvironment(), std::nullopt);
    EXPECT_EQ(ProgramFolder(), folder.path());
  }
  {
    ScopedEnv env(kProgramFolderVariable, (folder / "missing").c_str());
    auto error = ApplyProgramFolderFromEnvironment();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("missing"), std::string::npos);
    EXPECT_EQ(ProgramFolder(), folder.path());  // unchanged
  }
  // The program folder is shared by the whole process and would outlast this test, so the test
  // folder must not stay set.
  SetProgramFolder({});
}

TEST(Startup, DisplayAndHeadlessPlatforms) {
  // Settles all three variables first, so that the desktop running the tests cannot sway the
  // results; the empty WAYLAND_DISPLAY must count as unset.
  ScopedEnv d("DISPLAY", nullptr), w("WAYLAND_DISPLAY", ""), q("QT_QPA_PLATFORM", nullptr);
  EXPECT_FALSE(DisplayAvailable());
  EXPECT_FALSE(HeadlessPlatform());
  {
    ScopedEnv x("DISPLAY", ":99");
    EXPECT_TRUE(DisplayAvailable());
  }
  {
    ScopedEnv x("QT_QPA_PLATFORM", "offscreen");
    EXPECT_TRUE(DisplayAvailable());
    EXPECT_TRUE(HeadlessPlatform());
  }
  {
    ScopedEnv x("QT_QPA_PLATFORM", "xcb");
    EXPECT_FALSE(HeadlessPlatform());
  }
}

}  // namespace
}  // namespace plox
