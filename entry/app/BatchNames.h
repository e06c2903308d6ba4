// Small name helpers of the controller's commands: the file name of a full name, a name without
// its kind, and whether a file exists in a folder in any letter case.
#pragma once

#include <filesystem>
#include <string>

#include "common/platform/paths.h"

namespace plox {

// The file name of a full name (the part after its last separator).
inline std::string FileNameOf(const std::string& fullName) {
  const size_t sep = fullName.rfind(std::filesystem::path::preferred_separator);
  return sep == std::string::npos ? fullName : fullName.substr(sep + 1);
}

// The name without its kind (what follows its last dot).
inline std::string StemOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

inline bool ExistsNoCase(const std::filesystem::path& folder, const std::string& name) {
  return !name.empty() && FindFileNoCase(folder, name).has_value();
}

inline bool ExistsNoCase(const std::string& fullName) {
  if (fullName.empty()) return false;
  const std::filesystem::path path(fullName);
  return ExistsNoCase(path.parent_path(), path.filename().string());
}

}  // namespace plox
