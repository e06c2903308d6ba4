/*
 * Checks the reading of a mounts table given as text, then the lettering over a list of folders
 * the test supplies, so no real drive is needed.
 */
#include "common/platform/removable_drives.h"

#include <gtest/gtest.h>

#include <string>

namespace plox {
namespace {

namespace fs = std::filesystem;

TEST(RemovableDrives, TheMountFoldersOfRemovableDevicesSorted) {
  const std::string mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdc1 /media/coder/STICK\\040TWO vfat rw 0 0\n"
      "/dev/sdb1 /media/coder/STICK vfat rw 0 0\n"
      "/dev/sdb1 /media/coder/STICK vfat rw 0 0\n"
      "garbage\n"
      "\n"
      "/dev/mmcblk0p1 /media/coder/CARD vfat rw 0 0\n";
  const auto removable = [](const std::string& device) { return device != "/dev/sda1" && device != "proc"; };
  // The repeated STICK line gives one folder, "garbage" lacks a second field and is dropped, and
  // the octal escape comes back as a blank.
  EXPECT_EQ(RemovableMountFolders(mounts, removable),
            (std::vector<fs::path>{"/media/coder/CARD", "/media/coder/STICK", "/media/coder/STICK TWO"}));
  EXPECT_TRUE(RemovableMountFolders(mounts, [](const std::string&) { return false; }).empty());
}

TEST(RemovableDrives, LetteredAToYFromTheStandIn) {
  std::vector<fs::path> folders;
  // 27 folders, d100 to d126, are two more than there are letters.
  for (int i = 0; i < 27; ++i) folders.push_back("/media/d" + std::to_string(100 + i));
  SetRemovableFolderSource([&folders] { return folders; });
  const std::vector<RemovableDrive> drives = RemovableDrives();
  ASSERT_EQ(drives.size(), 25u);  // no Z
  EXPECT_EQ(drives.front().letter, 'A');
  EXPECT_EQ(drives.front().folder, "/media/d100");
  EXPECT_EQ(drives.back().letter, 'Y');
  EXPECT_EQ(RemovableDriveFolder('b'), fs::path("/media/d101"));
  EXPECT_EQ(RemovableDriveFolder('Z'), std::nullopt);
  // The source refers to this vector, so shrinking it shows that the next look-up asks the source
  // again.
  folders.resize(1);
  EXPECT_EQ(RemovableDriveFolder('B'), std::nullopt);
  // The source refers to a local vector and must be gone before that vector is.
  SetRemovableFolderSource({});
}

}  // namespace
}  // namespace plox
