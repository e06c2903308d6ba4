// The coding front end's look-ups of existing files: a file of the data folder is found by its
// name in any letter case, and a file that is not there keeps the name as it was formed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/platform/file_renames.h"
#include "common/platform/paths.h"

namespace plox::quil {

// The existing file of the path's name in its folder in any letter case, else the path.
inline std::filesystem::path ExistingOr(const std::filesystem::path& path) {
  if (path.empty()) return path;
  std::optional<std::filesystem::path> found = FindFileNoCase(path.parent_path(), path.filename().string());
  return found ? *found : path;
}

inline bool ExistsNoCase(const std::filesystem::path& path) {
  return !path.empty() && FindFileNoCase(path.parent_path(), path.filename().string()).has_value();
}

// The size of the existing file; 0 when there is none.
inline std::uintmax_t SizeOf(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(ExistingOr(path), ec);
  return ec ? 0 : size;
}

// The kind of a file name in capitals, with its dot ("" for none).
inline std::string KindOf(const std::string& fileName) {
  return UpperAscii(std::filesystem::path(fileName).extension().string());
}

// Undoes a swap of the files of the batch of `file` (a conversion's outputs, a merge of its
// rejects) that a program stopped in its middle, so that the batch is read as one whole set: a
// QIN may stand there without the .VRJ that arrives with it. The batch's files are those whose
// name begins with the file's name before its first dot. False, `why` saying why, when such a
// swap is still running or cannot be undone.
inline bool RecoverSwapOfBatch(const std::filesystem::path& file, std::string& why) {
  const std::string name = file.filename().string();
  return RecoverInterruptedSwaps(file.parent_path(), name.substr(0, name.find('.')), &why);
}

}  // namespace plox::quil
