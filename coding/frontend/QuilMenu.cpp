/*
 * Holds the menu as constant tables and answers look-ups by component name. The rows are flat: an
 * item names its menu in the second column, and a top-level menu has an empty name there.
 * QuilMenuItemIndex searches the rows, FindQuilMenuItem turns its index into a row, and
 * IsQuilCommandBuilt starts from that row before it consults the list of built commands. The
 * tables are tied together only by the spelling of the names, so renaming an item means changing
 * it in each table that mentions it.
 */
#include "coding/frontend/QuilMenu.h"

namespace plox::quil {

namespace {

// Names for the separator column, which would otherwise be a third bare bool beside visible and
// enabled. The separator comes after the row that carries kSep, so moving such a row moves the
// separator too.
constexpr bool kSep = true;
constexpr bool kNoSep = false;

// name, menu, caption, short-cut, help context, separator after, visible, enabled
constexpr TMenuItemDef kItems[] = {
    {"FileMnu", "", "&File", "", 236, kNoSep, true, true},
    {"FileNewMnu", "FileMnu", "&New Input File", "Ctrl+F2", 46, kNoSep, true, true},
    {"FileOpenMnu", "FileMnu", "&Open Input File", "F2", 47, kNoSep, true, true},
    {"FileCloseMnu", "FileMnu", "&Close Input File", "Ctrl+F4", 65, kNoSep, true, true},
    {"FileMergeOblonixMnu", "FileMnu", "&Merge Multiple OBLONIX Files", "", 32, kNoSep, true, true},
    {"BackupRestoreFromBackupMnu", "FileMnu", "&Restore From Backup", "", 64, kSep, true, true},
    {"FileExitMnu", "FileMnu", "E&xit", "Alt+X", 66, kNoSep, true, true},

    {"EditMnu", "", "&Edit", "", 51, kNoSep, true, true},
    {"EditHeaderInfoMnu", "EditMnu", "&Header Info", "", 118, kSep, true, true},
    {"EditVORELRejMnu", "EditMnu", "&VOREL Rejects", "", 49, kNoSep, true, true},
    {"EditQUILRejMnu", "EditMnu", "&QUIL Rejects", "", 58, kNoSep, true, true},
    {"EditAllInputMnu", "EditMnu", "All &Input Records", "F4", 51, kNoSep, true, true},

    {"ProcessMnu", "", "&Process", "", 56, kNoSep, true, true},
    {"ProcessQUILInputMnu", "ProcessMnu", "&QUIL Input", "", 56, kNoSep, true, true},
    {"ProcessQUILRejectsMnu", "ProcessMnu", "QUIL &Rejects", "", 59, kNoSep, true, true},
    {"ProcessOblonixMnu", "ProcessMnu", "&OBLONIX", "", 60, kNoSep, true, true},
    {"RerunOblonixMnu", "ProcessMnu", "&Rerun Oblonix", "", 234, kNoSep, true, true},

    {"ViewReportsMnu", "", "&View/Report", "", 240, kNoSep, true, true},
    {"ViewVORELRejectsMnu", "ViewReportsMnu", "&VOREL Rejects", "", 48, kNoSep, true, true},
    {"ViewQUILRejectsMnu", "ViewReportsMnu", "&QUIL Rejects", "", 238, kNoSep, true, true},
    {"ViewQUILStatsMnu", "ViewReportsMnu", "QUIL &Stats", "", 57, kNoSep, true, true},
    {"ViewOblonixStatsMnu", "ViewReportsMnu", "&OBLONIX Stats", "", 61, kNoSep, true, true},
    {"ViewQUILInputMnu", "ViewReportsMnu", "QUIL &Input", "", 240, kNoSep, true, true},
    {"ViewUCodesMnu", "ViewReportsMnu", "&UCodes", "", 240, kNoSep, true, true},
    {"ViewRareCausesMnu", "ViewReportsMnu", "&Rare Causes", "", 62, kNoSep, true, true},

    {"BackupMnu", "", "&Backup", "", 33, kNoSep, true, true},
    {"BackupAllFilesMnu", "BackupMnu", "&Backup All Files", "", 63, kNoSep, true, true},
    {"BackupSendAllFilestoZORNMnu", "BackupMnu", "&Send Files to ZORN", "", 72, kNoSep, true, true},
    {"BackupOBX1", "BackupMnu", "Backup &OBX", "", 72, kNoSep, true, true},

    {"ToolsMnu", "", "&Tools", "", 42, kNoSep, true, true},
    {"ToolsQUILSequenceCheckMnu", "ToolsMnu", "&QUIL Sequence Check", "", 54, kNoSep, true, true},
    {"ToolsOblonixSequenceCheckMnu", "ToolsMnu", "&OBLONIX Sequence Check", "", 55, kNoSep, true, true},
    {"ToolsEditQCFileMnu", "ToolsMnu", "Edit &QC File", "", 53, kNoSep, true, true},
    {"ToolsUndo21", "ToolsMnu", "Undo '&2'", "", 233, kNoSep, true, true},
    {"RebuildVRJFile1", "ToolsMnu", "&Rebuild VRJ File", "", 253, kNoSep, true, true},
    {"ToolsFilter1", "ToolsMnu", "&Filter", "", 169, kNoSep, true, true},
    {"CopyOBX", "ToolsMnu", "&Copy Oblonix", "", 172, kNoSep, true, true},
    {"ToolsOptionsMnu", "ToolsMnu", "&Options", "", 67, kNoSep, true, true},

    {"HelpMnu", "", "&Help", "", 10, kNoSep, true, true},
    {"HelpContentsMnu", "HelpMnu", "&Contents", "F1", 10, kNoSep, true, true},
    {"HelpIndexMnu", "HelpMnu", "&Index", "", 10, kSep, true, false},
    {"HelpAboutQUILMnu", "HelpMnu", "&About QUIL", "", 40, kNoSep, true, true},
};

// Kept in the same order as the top-level rows of kItems; a menu added there has to be added here
// by hand.
constexpr const char* kTopMenus[] = {"FileMnu", "EditMnu", "ProcessMnu", "ViewReportsMnu",
                                     "BackupMnu", "ToolsMnu", "HelpMnu"};

// Four of the seven menus are listed, each with the same context number as its row in kItems, so a
// changed number must be changed in both places.
constexpr TMenuOpenHelp kOpenHelp[] = {
    {"EditMnu", 51}, {"ProcessMnu", 56}, {"ViewReportsMnu", 240}, {"ToolsMnu", 42}};

// The commands of this build: every command of the menu.
constexpr const char* kBuiltCommands[] = {
    "FileNewMnu",          "FileOpenMnu",         "FileCloseMnu",          "FileMergeOblonixMnu",
    "FileExitMnu",         "EditHeaderInfoMnu",   "EditVORELRejMnu",       "EditQUILRejMnu",
    "EditAllInputMnu",     "ProcessQUILInputMnu", "ProcessQUILRejectsMnu", "ProcessOblonixMnu",
    "RerunOblonixMnu",     "ViewVORELRejectsMnu", "ViewQUILRejectsMnu",    "ViewQUILStatsMnu",
    "ViewOblonixStatsMnu", "ViewQUILInputMnu",    "ViewUCodesMnu",         "ViewRareCausesMnu",
    "ToolsQUILSequenceCheckMnu", "ToolsOblonixSequenceCheckMnu", "ToolsUndo21", "RebuildVRJFile1",
    "ToolsEditQCFileMnu",  "ToolsFilter1",        "CopyOBX",               "ToolsOptionsMnu",
    "HelpContentsMnu",     "HelpIndexMnu",        "HelpAboutQUILMnu",      "BackupRestoreFromBackupMnu",
    "BackupAllFilesMnu",   "BackupSendAllFilestoZORNMnu", "BackupOBX1",
};

}  // namespace

// The span and the rows it shows live as long as the program, so callers may keep pointers to
// them.
std::span<const TMenuItemDef> QuilMenuItems() { return kItems; }

// Compares the whole name with its letter case and returns the position among all rows, top-level
// menus included: "FileMnu" gives 0 and "EditMnu", after the six items of the File menu, gives 7.
// An unknown or empty name gives no index.
std::optional<size_t> QuilMenuItemIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kItems); ++i) {
    if (name == kItems[i].name) return i;
  }
  return std::nullopt;
}

// Null for an unknown name, so the result must be tested before use. Looking up the menu column of
// a top-level row also gives null, since no row has an empty name.
const TMenuItemDef* FindQuilMenuItem(std::string_view name) {
  const std::optional<size_t> index = QuilMenuItemIndex(name);
  return index ? &kItems[*index] : nullptr;
}

std::span<const char* const> QuilTopMenus() { return kTopMenus; }

std::span<const TMenuOpenHelp> QuilMenuOpenHelp() { return kOpenHelp; }

// A name must be in kItems first; one that stands only in kBuiltCommands still gives false. The
// answer says nothing about the enabled column: HelpIndexMnu counts as built although its row
// starts disabled.
bool IsQuilCommandBuilt(std::string_view name) {
  const TMenuItemDef* item = FindQuilMenuItem(name);
  if (item == nullptr) return false;
  // Top-level menus are answered here because kBuiltCommands does not list them.
  if (IsTopLevelMenu(*item)) return true;
  // A new command needs an entry in kBuiltCommands as well as its row in kItems, or it ends in the
  // false below.
  for (const char* built : kBuiltCommands) {
    if (name == built) return true;
  }
  return false;
}

}  // namespace plox::quil
