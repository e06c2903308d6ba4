/*
 * Works out which menu items are enabled from a state number and from which companion files exist.
 * Update switches the top-level menus first, then picks a column (0 with no file, else the answer
 * of SubStateOf) and lets the rows of kRows set their items. The Edit rule runs last because the
 * table has just set that menu. The flags sit in a vector parallel to QuilMenuItems() and are
 * reached by item name; a running stage returns before the column is touched.
 */
#include "coding/frontend/clsQuilMenuState.h"

#include <filesystem>

#include "coding/frontend/QuilMenu.h"
#include "common/platform/paths.h"

namespace plox::quil {

namespace {

// One row per item that the columns 0 to 5 set: '1' enabled, '0' disabled, '-' unchanged, 'R'
// enabled exactly when the .RAR file exists, 'O' when the .OST file exists.
struct StateRow {
  const char* name;
  // Six marks and the closing zero, indexed by column_ from 0 to 5.
  const char marks[7];
};

constexpr StateRow kRows[] = {
    {"FileNewMnu", "111111"},
    {"FileOpenMnu", "111111"},
    {"FileCloseMnu", "011111"},
    {"FileMergeOblonixMnu", "100000"},
    {"BackupRestoreFromBackupMnu", "100000"},
    {"EditMnu", "011111"},
    {"EditHeaderInfoMnu", "-01000"},
    {"EditVORELRejMnu", "010000"},
    {"EditQUILRejMnu", "000100"},
    {"EditAllInputMnu", "001111"},
    {"ProcessMnu", "001011"},
    {"ProcessQUILInputMnu", "001000"},
    {"ProcessQUILRejectsMnu", "000000"},
    {"ProcessOblonixMnu", "000010"},
    {"RerunOblonixMnu", "000001"},
    {"ViewReportsMnu", "011111"},
    {"ViewVORELRejectsMnu", "010000"},
    {"ViewQUILRejectsMnu", "000100"},
    {"ViewQUILStatsMnu", "000111"},
    {"ViewOblonixStatsMnu", "00000O"},
    {"ViewQUILInputMnu", "011111"},
    {"ViewUCodesMnu", "000001"},
    {"ViewRareCausesMnu", "0RRRRR"},
    {"BackupMnu", "011111"},
    {"BackupAllFilesMnu", "011111"},
    {"BackupSendAllFilestoZORNMnu", "000001"},
    {"BackupOBX1", "000001"},
    {"ToolsMnu", "101111"},
    {"ToolsQUILSequenceCheckMnu", "001111"},
    {"ToolsUndo21", "001111"},
    {"ToolsOblonixSequenceCheckMnu", "000001"},
    {"ToolsEditQCFileMnu", "001111"},
    {"RebuildVRJFile1", "001010"},
    {"ToolsFilter1", "001011"},
    {"CopyOBX", "000001"},
    {"ToolsOptionsMnu", "100000"},
};

// True when the name is of that kind: the name, upper-cased, equals itself with that kind.
bool IsOfKind(const std::string& name, const char* kind) {
  // A name without a kind, or with a longer one such as .QINX, changes when its kind is replaced
  // and so fails the comparison.
  return UpperAscii(name) == UpperAscii(ReplaceKind(std::filesystem::path(name), kind).string());
}

}  // namespace

int SubStateOf(const TQuilMenuState::CompanionExists& exists) {
  // The order of the tests is the rule: .QRJ, .OBX and .OIN together give 3, while .OBX and .OIN
  // give 5.
  if (exists(".VRJ")) return 1;
  if (exists(".QRJ")) return 3;
  if (exists(".OBX")) return 5;
  if (exists(".OIN")) return 4;
  return 2;
}

TQuilMenuState::TQuilMenuState() {
  const auto items = QuilMenuItems();
  enabled_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) enabled_[i] = items[i].enabledAtDesign;
}

bool TQuilMenuState::Enabled(std::string_view name) const {
  const std::optional<size_t> index = QuilMenuItemIndex(name);
  return index && enabled_[*index];
}

void TQuilMenuState::SetEnabled(std::string_view name, bool on) {
  // An unknown name is ignored silently, so a misspelt row in kRows would have no effect; Enabled
  // answers false for such a name.
  if (const std::optional<size_t> index = QuilMenuItemIndex(name)) enabled_[*index] = on;
}

bool TQuilMenuState::Shown(std::string_view name) const {
  return !running_ && Enabled(name) && IsQuilCommandBuilt(name);
}

int TQuilMenuState::Update(int state, const std::string& currentFileName, const CompanionExists& exists,
                           bool& fileOpen) {
  if (state == kMenuStateRunning) {
    for (const char* menu : QuilTopMenus()) SetEnabled(menu, false);
    running_ = true;
    return 1;
  }
  running_ = false;
  // This has to precede the table, whose rows may turn a top menu off again: ToolsMnu, marked
  // "101111", goes off in column 1.
  for (const char* menu : QuilTopMenus()) SetEnabled(menu, true);
  SetEnabled("FileExitMnu", true);
  SetEnabled("HelpContentsMnu", true);
  SetEnabled("HelpAboutQUILMnu", true);
  SetEnabled("HelpIndexMnu", false);

  bool rare = false;
  bool oblonixStats = false;
  if (state == kMenuStateNoFile) {
    column_ = 0;
  } else {
    SetEnabled("ViewReportsMnu", true);
    rare = exists(".RAR");
    oblonixStats = exists(".OST");
    column_ = SubStateOf(exists);
  }
  for (const StateRow& row : kRows) {
    switch (row.marks[column_]) {
      case '1': SetEnabled(row.name, true); break;
      case '0': SetEnabled(row.name, false); break;
      case 'R': SetEnabled(row.name, rare); break;
      case 'O': SetEnabled(row.name, oblonixStats); break;
      // The mark '-' ends here: in column 0 EditHeaderInfoMnu keeps the flag it had.
      default: break;
    }
  }
  // The flag is only ever cleared here; setting it is left to the caller.
  if (column_ == 0) fileOpen = false;
  if (!IsOfKind(currentFileName, ".QIN") && !IsOfKind(currentFileName, ".ANS")) SetEnabled("EditMnu", false);
  return 0;
}

}  // namespace plox::quil
