#include "common/base/clsHelp.h"

#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"

namespace plox {

namespace {
HelpOpener& Opener() {
  static HelpOpener opener;
  return opener;
}
}  // namespace

std::optional<std::filesystem::path> FindHelpFile(const std::filesystem::path& folder, const std::string& helpFileName) {
  for (const char* kind : {".html", ".htm"}) {
    std::string name = ReplaceKind(helpFileName, kind).string();
    if (auto found = FindFileNoCase(folder, name)) return found;
  }
  return std::nullopt;
}

std::string HelpAnchor(int context) { return context == kHelpContents ? std::string() : "context-" + std::to_string(context); }

void SetHelpOpener(HelpOpener opener) { Opener() = std::move(opener); }

bool ShowHelp(int context) { return ShowHelp(ProgramFolder(), kHelpFileName, context); }

bool ShowHelp(const std::filesystem::path& folder, const std::string& helpFileName, int context) {
  auto file = FindHelpFile(folder, helpFileName);
  if (!file) {
    ShowInfo("The help file " + ReplaceKind(helpFileName, ".html").string() + " was not found in " + folder.string() + ".");
    return false;
  }
  if (!Opener() || !Opener()(*file, HelpAnchor(context))) {
    ShowInfo("The help file " + file->string() + " could not be shown.");
    return false;
  }
  return true;
}

}  // namespace plox
