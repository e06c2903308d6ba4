#include "common/dialogs/OptionsRules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/base/strfuns.h"
#include "common/platform/paths.h"

namespace plox {

namespace {
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
constexpr char kOtherSeparator = kSeparator == '/' ? '\\' : '/';

}  // namespace

int OptionsProgramIndex(std::string_view section, int current) {
  if (section == "DKVOREL") return kDkVorelIndex;
  if (section == "OmniVOREL") return kOmniVorelIndex;
  if (section == "Quil") return kQuilIndex;
  if (section == "VOREL200") return kVorel200Index;
  return current;
}

std::string MissingFolderMessage(std::string_view path) {
  return "The Directory you selected,\r" + std::string(path) + " does not exist.";
}

std::string NormalisePathSeparators(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), kOtherSeparator, kSeparator);
  return out;
}

std::optional<std::string> WithoutTrailingSeparator(std::string_view text) {
  std::string trimmed = trim(text);
  if (trimmed.empty() || (trimmed.back() != kSeparator && trimmed.back() != kOtherSeparator)) return std::nullopt;
  if (trimmed.size() == 1) return std::nullopt;  // the root
  trimmed.pop_back();
  return trimmed;
}

bool SameFolderText(std::string_view dataPath, std::string_view backupPath) {
  const std::string data = UpperAscii(trim(dataPath));
  const std::string backup = UpperAscii(trim(backupPath));
  return !data.empty() && !backup.empty() && data == backup;
}

bool FolderExists(std::string_view text) {
  if (text.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(std::string(text)), ec);
}

}  // namespace plox
