// The program's help: an HTML help file beside the program, shown by the desktop's viewer. The
// help file takes the name of the program's help file with the kind ".html" (found in any letter
// case, ".htm" too); a help context becomes the anchor "#context-<number>" of that file, and
// context 0 opens the file at its start (the contents).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace plox {

inline constexpr const char* kHelpFileName = "PLOXHELP.HLP";
inline constexpr int kHelpContents = 0;

// The help file for `helpFileName` in `folder`; nothing when there is none.
std::optional<std::filesystem::path> FindHelpFile(const std::filesystem::path& folder, const std::string& helpFileName);

// "context-118" for 118; empty for the contents.
std::string HelpAnchor(int context);

// Shows a help file at an anchor; false when no viewer could be started.
using HelpOpener = std::function<bool(const std::filesystem::path& file, const std::string& anchor)>;
// Installs the opener (the Qt side installs the desktop's viewer); an empty one removes it.
void SetHelpOpener(HelpOpener opener);

// Opens the program's help file (the program folder + kHelpFileName) at a context. When the file
// is missing, or no viewer starts, an information box says so. True when the viewer started.
bool ShowHelp(int context);
bool ShowHelp(const std::filesystem::path& folder, const std::string& helpFileName, int context);

}  // namespace plox
