// The removable drives of the machine as the programs letter them: the mounted file systems of
// removable devices (a USB stick, a memory card, a floppy), in the order of their mount folders,
// lettered A to Y (Z is never given, as the Windows programs never examined it). "A:" names the
// first one's mount folder.
//
// The list is read from the system's table of mounted file systems and the devices' removable
// flags; tests and the demo give their own list of folders instead.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plox {

struct RemovableDrive {
  char letter = 'A';
  std::filesystem::path folder;  // where the drive's file system is mounted
};

std::vector<RemovableDrive> RemovableDrives();
// The mount folder of the drive of this letter ('A' to 'Y', either case); nothing when there is
// no such drive.
std::optional<std::filesystem::path> RemovableDriveFolder(char letter);

// Replaces the system's list with the folders `source` gives, in its order (empty: back to
// the system's list). The folders are lettered as the system's would be.
using RemovableFolderSource = std::function<std::vector<std::filesystem::path>()>;
void SetRemovableFolderSource(RemovableFolderSource source);

// The mount folders of removable devices in a table of mounted file systems (the layout of
// /proc/self/mounts), sorted; `isRemovable` answers for a device path ("/dev/sdb1"). For tests.
std::vector<std::filesystem::path> RemovableMountFolders(const std::string& mounts,
                                                         const std::function<bool(const std::string&)>& isRemovable);

}  // namespace plox
