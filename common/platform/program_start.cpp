/*
 * Reads the environment to settle the program folder and to judge the display. An empty variable
 * counts as unset, and a folder is made absolute and checked before it is set, so an error leaves
 * the earlier one in place.
 */
#include "common/platform/program_start.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/platform/paths.h"

namespace plox {

namespace {
bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}
}  // namespace

std::optional<std::string> ApplyProgramFolderFromEnvironment() {
  const char* value = std::getenv(kProgramFolderVariable);
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(value, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    return std::string(kProgramFolderVariable) + " names no folder: " + value;
  }
  SetProgramFolder(folder);
  return std::nullopt;
}

bool DisplayAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

bool HeadlessPlatform() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr) return false;
  std::string_view name(platform);
  // Options may follow the platform's name after a colon: "offscreen:x" is cut to "offscreen";
  // without a colon, find gives npos and the whole name stays.
  name = name.substr(0, name.find(':'));
  return name == "offscreen" || name == "minimal";
}

}  // namespace plox
