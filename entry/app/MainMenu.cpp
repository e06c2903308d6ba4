#include "entry/app/MainMenu.h"


namespace plox {

namespace {

constexpr bool kSep = true;
constexpr bool kNoSep = false;

// name, menu, caption, short-cut, help context, separator after, visible, enabled
constexpr TMenuItemDef kItems[] = {
    {"FileMenu", "", "&File", "", 165, kNoSep, true, true},
    {"FileNew", "FileMenu", "&New", "Ctrl+F2", 99, kNoSep, true, true},
    {"FileOpen", "FileMenu", "&Open", "F2", 100, kNoSep, true, true},
    {"FileClose", "FileMenu", "&Close", "Ctrl+F4", 116, kSep, true, true},
    {"FileImport", "FileMenu", "&Import", "Shift+F8", 29, kNoSep, true, true},
    {"FileExport", "FileMenu", "&Export", "Shift+F7", 30, kNoSep, true, true},
    {"FileMerge", "FileMenu", "&Merge Multiple (New File)", "", 32, kNoSep, true, true},
    {"MergeF2F", "FileMenu", "Merge &File Into Open File", "", 235, kNoSep, true, true},
    {"ProcessMultiple", "FileMenu", "&Process Multiple", "Ctrl+M", 149, kSep, true, true},
    {"FileDelete", "FileMenu", "&Delete", "Ctrl+D", 227, kSep, true, true},
    {"BackupRestore", "FileMenu", "&Restore", "Alt+F8", 115, kSep, true, true},
    {"FileExit", "FileMenu", "E&xit", "Alt+X", 130, kNoSep, true, true},

    {"EditMenu", "", "&Edit", "", 117, kNoSep, true, true},
    {"EditBrowse", "EditMenu", "&Header Information", "", 118, kSep, true, true},
    {"EditAdd", "EditMenu", "&Certificates", "F4", 52, kNoSep, true, true},
    {"EditRejects", "EditMenu", "&Rejects", "", 110, kNoSep, false, true},
    {"EditDelete", "EditMenu", "&Delete Certificates", "F8", 122, kNoSep, true, true},

    {"ProcessMenu", "", "&Process", "", 108, kNoSep, true, true},
    {"ProcessAll", "ProcessMenu", "&All Records", "Ctrl+P", 109, kNoSep, true, true},
    {"ProcessRejects", "ProcessMenu", "&Rejects", "", 110, kNoSep, true, true},
    {"ProcessAdd", "ProcessMenu", "Additional &Information", "", 111, kSep, true, true},
    {"Process200", "ProcessMenu", "&Generate VOREL200 File", "", 112, kNoSep, true, true},
    {"GenerateRejectDB", "ProcessMenu", "Generate Reject &Database", "", 228, kNoSep, true, true},

    {"ReportsMenu", "", "&View/Reports", "", 125, kNoSep, true, true},
    {"ReportsError", "ReportsMenu", "&Error Listing", "", 127, kNoSep, true, true},
    {"ReportsPOI", "ReportsMenu", "Non-&Blank Place of Injury Listing", "", 229, kNoSep, true, true},
    {"ReportsDur", "ReportsMenu", "Non-&Unit Durations Listing", "", 125, kNoSep, true, true},
    {"ReportsAI", "ReportsMenu", "&AI Certificate Listing", "Alt+A", 125, kNoSep, true, true},
    {"ReportsRare", "ReportsMenu", "Rare Cau&se Listing", "Alt+R", 125, kSep, true, true},
    {"ReportsAll", "ReportsMenu", "&Print All Certificates", "F7", 129, kNoSep, true, true},
    {"PrintRejectedCertificates", "ReportsMenu", "Print &Rejected Certificates", "", 0, kSep, true, true},
    {"ReportsCoder", "ReportsMenu", "&Coder Statistics", "", 125, kNoSep, true, true},
    {"ReportsQuery", "ReportsMenu", "&Query Letters", "Alt+L", 125, kNoSep, true, true},

    {"BackupMenu", "", "&Backup", "", 33, kNoSep, true, true},
    {"BackupAll", "BackupMenu", "&All", "Alt+F7", 113, kNoSep, true, true},
    {"BackupZORN", "BackupMenu", "To &ZORN", "", 114, kNoSep, true, true},
    {"BackupSpecial", "BackupMenu", "&Special", "", 150, kSep, true, true},
    {"ExportCoderStatistics1", "BackupMenu", "&Export Coder Statistics", "", 33, kNoSep, true, true},

    {"ToolsMenu", "", "&Tools", "", 165, kNoSep, true, true},
    {"Illegibles", "ToolsMenu", "&Illegibles", "", 106, kNoSep, true, true},
    {"Spelling", "ToolsMenu", "S&pelling", "", 107, kNoSep, true, true},
    {"SequenceCheck", "ToolsMenu", "&Sequence Check", "Ctrl+S", 126, kNoSep, true, true},
    {"RegenerateIndex", "ToolsMenu", "&Regenerate Index", "", 31, kSep, true, true},
    {"ToolsOptions", "ToolsMenu", "&Options", "", 131, kSep, true, true},
    {"ToolsFilter", "ToolsMenu", "&Filter", "Ctrl+F", 230, kNoSep, true, true},
    {"ToolsQC", "ToolsMenu", "Create &QC Sample w/ QIN file", "Ctrl+Q", 105, kSep, true, true},
    {"RenameAddInfoDb", "ToolsMenu", "Rename &Additional Info Database", "", 231, kNoSep, true, true},
    {"ToolsBuildQRJ", "ToolsMenu", "&Build .QRJ File", "Ctrl+A", 167, kNoSep, true, true},
    {"ToolsDigits", "ToolsMenu", "&Change Certificate Digits", "Ctrl+C", 119, kNoSep, true, true},

    {"HelpMenu", "", "&Help", "", 10, kNoSep, true, true},
    {"HelpContents", "HelpMenu", "&Contents", "F1", 10, kNoSep, true, true},
    {"HelpIndex", "HelpMenu", "&Index", "", 0, kSep, false, false},
    {"HelpAbout", "HelpMenu", "&About", "", 39, kNoSep, true, true},
};

// The commands that exist. Add an item here when its handler is connected in the main window.
constexpr const char* kBuiltCommands[] = {
    "FileNew",
    "FileOpen",
    "FileImport",
    "FileExport",
    "FileClose",
    "FileExit",
    "EditBrowse",
    "EditAdd",
    "ProcessAll",
    "ProcessRejects",
    "ProcessAdd",
    "ReportsError",
    "SequenceCheck",
    "Process200",
    "ProcessMultiple",
    "ToolsOptions",
    "ToolsQC",
    "ToolsBuildQRJ",
    "BackupAll",
    "BackupSpecial",
    "BackupZORN",
    "BackupRestore",
    "ExportCoderStatistics1",
    "ToolsFilter",
    "ToolsDigits",
    "GenerateRejectDB",
    "HelpContents",
    "HelpAbout",
    "FileMerge",
    "MergeF2F",
    "FileDelete",
    "EditDelete",
    "ReportsCoder",
    "RegenerateIndex",
    "RenameAddInfoDb",
    "Illegibles",
    "Spelling",
    "ReportsPOI",
    "ReportsAI",
    "ReportsRare",
    "ReportsDur",
    "ReportsQuery",
    "ReportsAll",
    "PrintRejectedCertificates",
};

}  // namespace

std::span<const TMenuItemDef> MainMenuItems() { return kItems; }

std::optional<std::size_t> MenuItemIndex(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kItems); ++i) {
    if (name == kItems[i].name) return i;
  }
  return std::nullopt;
}

const TMenuItemDef* FindMenuItem(std::string_view name) {
  auto index = MenuItemIndex(name);
  return index ? &kItems[*index] : nullptr;
}

bool IsCommandBuilt(std::string_view name) {
  const TMenuItemDef* item = FindMenuItem(name);
  if (item == nullptr) return false;
  if (IsTopLevelMenu(*item)) return true;
  for (const char* built : kBuiltCommands) {
    if (name == built) return true;
  }
  return false;
}

}  // namespace plox
