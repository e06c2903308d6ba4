// The coding front end's look-ups of existing files: a file of the data folder is found by its
// name in any letter case, and a file that is not there keeps the name as it was formed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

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

}  // namespace plox::quil
