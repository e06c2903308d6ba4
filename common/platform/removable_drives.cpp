/*
 * Letters the mount folders of removable devices from A. The folders come from the replacement
 * source when one is set, else from the mounts table filtered by the devices' removable flags.
 * Nothing is kept between calls, so a letter can pass to another folder when a drive is mounted or
 * removed.
 */
#include "common/platform/removable_drives.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "common/platform/atomic_file.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

constexpr char kLastLetter = 'Y';

// Holds an empty function until a source is set, and RemovableDrives takes that emptiness as the
// sign to read the system's table.
RemovableFolderSource& Source() {
  static RemovableFolderSource source;
  return source;
}

// The mounts table writes blanks, tabs, newlines and backslashes in a folder as octal escapes.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        // For "STICK\040TWO" the digits "040" are octal for 32, a blank; skipping three here and
        // one in the loop's step goes on at "T".
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Whether the block device of a device path is removable: /sys/class/block/<name>/removable
// reads 1 for the device or, for a partition, for the disk it belongs to.
bool SystemDeviceRemovable(const std::string& device) {
  if (device.rfind("/dev/", 0) != 0) return false;
  std::error_code ec;
  // Follows links under /dev to the device node itself, whose file name is the one
  // /sys/class/block lists.
  const fs::path resolved = fs::canonical(device, ec);
  if (ec) return false;
  const fs::path block = fs::path("/sys/class/block") / resolved.filename();
  // For sdb1 the first file is absent and ".." must lead to the disk sdb. That works because the
  // entry is a link which the system follows before it applies "..", so this path must not be
  // normalized as text.
  for (const fs::path& flag : {block / "removable", block / ".." / "removable"}) {
    std::string text;
    if (ReadWholeFile(flag, text)) return !text.empty() && text[0] == '1';
  }
  return false;
}

}  // namespace

std::vector<fs::path> RemovableMountFolders(const std::string& mounts,
                                            const std::function<bool(const std::string&)>& isRemovable) {
  std::vector<fs::path> folders;
  std::istringstream lines(mounts);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, folder;
    if (!(fields >> device >> folder)) continue;
    if (isRemovable(device)) folders.emplace_back(Unescape(folder));
  }
  std::sort(folders.begin(), folders.end());
  // unique drops equal neighbours only, hence the sort before it; a folder listed twice would
  // otherwise take two letters.
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

std::vector<RemovableDrive> RemovableDrives() {
  std::vector<fs::path> folders;
  if (Source()) {
    folders = Source()();
  } else {
    std::string mounts;
    if (ReadWholeFile("/proc/self/mounts", mounts)) folders = RemovableMountFolders(mounts, SystemDeviceRemovable);
  }
  std::vector<RemovableDrive> drives;
  char letter = 'A';
  for (const fs::path& folder : folders) {
    // After Y is given out the letter stands at Z and the loop ends, so folders past the 25th get
    // no drive.
    if (letter > kLastLetter) break;
    drives.push_back({letter++, folder});
  }
  return drives;
}

std::optional<fs::path> RemovableDriveFolder(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  for (const RemovableDrive& drive : RemovableDrives()) {
    if (drive.letter == letter) return drive.folder;
  }
  return std::nullopt;
}

void SetRemovableFolderSource(RemovableFolderSource source) { Source() = std::move(source); }

}  // namespace plox
