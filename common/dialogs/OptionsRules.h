// The decisions of the options dialog, without a toolkit: the program index of a section name,
// the path texts' separators, the trailing separator taken off at OK, and the comparison of the
// data and backup folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plox {

inline constexpr const char* kOptionsCaptionSuffix = " Option Settings";
inline constexpr const char* kApplicationNamingError = "Error: 0402, In Application Naming";
inline constexpr const char* kDataEqualsBackup = "Data path cannot be set equal to backup path.";
inline constexpr const char* kBackupEqualsData = "Backup path cannot be set equal to data path.";

// Program indexes of the dialog's tabs.
inline constexpr int kDkVorelIndex = 0;
inline constexpr int kOmniVorelIndex = 1;
inline constexpr int kQuilIndex = 2;
inline constexpr int kVorel200Index = 3;

// 0 "DKVOREL", 1 "OmniVOREL", 2 "Quil", 3 "VOREL200" (exact names); any other name keeps
// `current`.
int OptionsProgramIndex(std::string_view section, int current);

// "The Directory you selected,\r" + the path + " does not exist."
std::string MissingFolderMessage(std::string_view path);

// Every separator of the other kind replaced by this platform's folder separator ("\" on
// Windows, "/" elsewhere), so a path typed the other way names the folder meant.
std::string NormalisePathSeparators(std::string_view text);

// When the text, trimmed, ends with a folder separator, the trimmed text without that one
// separator; nothing when the text is to stay as typed. A root alone keeps its separator, so
// that it still names the root.
std::optional<std::string> WithoutTrailingSeparator(std::string_view text);

// The data and backup folders are the same when both are non-empty and equal trimmed and in
// capitals.
bool SameFolderText(std::string_view dataPath, std::string_view backupPath);

// Whether the text names an existing folder.
bool FolderExists(std::string_view text);

}  // namespace plox
