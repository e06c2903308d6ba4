// Each test of this program runs in a working folder of its own (PerTestWorkingFolder_test.h),
// and the folder the program was started in is never the one a test sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "entry/app/PerTestWorkingFolder_test.h"

namespace plox {
namespace {

const bool kWorkingFolderPerTest = testing_support::InstallPerTestWorkingFolder();

std::filesystem::path& FirstTestsFolder() {
  static std::filesystem::path folder;
  return folder;
}

// Two tests in one run each meet a fresh, empty working folder, whatever the one before left.
TEST(PerTestWorkingFolder, EachTestStartsInAnEmptyFolderOfItsOwn) {
  ASSERT_TRUE(kWorkingFolderPerTest);
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_TRUE(std::filesystem::is_empty(here));
  // The same folder however the temporary folder is spelt (TMPDIR=/tmp/ ends in a slash).
  EXPECT_TRUE(std::filesystem::equivalent(here.parent_path(), std::filesystem::temp_directory_path()));
  FirstTestsFolder() = here;
  std::ofstream(".EEL") << "left behind";
}

TEST(PerTestWorkingFolder, TheNextTestDoesNotSeeWhatTheOneBeforeLeft) {
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_TRUE(std::filesystem::is_empty(here));
  EXPECT_FALSE(std::filesystem::exists(".EEL"));
  if (!FirstTestsFolder().empty()) {
    EXPECT_NE(here, FirstTestsFolder());
    EXPECT_FALSE(std::filesystem::exists(FirstTestsFolder()));
  }
}

}  // namespace
}  // namespace plox
