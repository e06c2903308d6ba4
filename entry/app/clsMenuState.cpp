#include "entry/app/clsMenuState.h"

#include <initializer_list>

#include "entry/app/MainMenu.h"

namespace plox {

namespace {

// One row per item that the states touch. The four marks are the states 0, 1, 2 and 5:
// '+' enabled, '-' disabled, ' ' not touched, 'r' set by the parent rule afterwards.
struct StateRow {
  const char* name;
  const char marks[5];
};

constexpr StateRow kRows[] = {
    {"FileMenu", "+++-"},
    {"FileClose", "+-+-"},
    {"FileImport", "+++-"},
    {"FileExport", "+---"},
    {"FileMerge", "+++-"},
    {"MergeF2F", "+-+-"},
    {"ProcessMultiple", "+++-"},
    {"FileDelete", "-+--"},
    {"BackupRestore", "-+--"},
    {"EditMenu", "+-+-"},
    {"EditBrowse", "+-+-"},
    {"EditAdd", "+-+-"},
    {"EditRejects", "----"},
    {"EditDelete", "+---"},
    {"ProcessMenu", "+---"},
    {"ProcessAll", "+-+-"},
    {"ProcessRejects", "+-+-"},
    {"ProcessAdd", "+---"},
    {"Process200", " -  "},
    {"GenerateRejectDB", "+---"},
    {"ReportsMenu", "+rr-"},
    {"ReportsError", "+---"},
    {"ReportsPOI", "+-- "},
    {"ReportsDur", "+-- "},
    {"ReportsAI", "+-- "},
    {"ReportsRare", "+-- "},
    {"ReportsAll", "+---"},
    {"PrintRejectedCertificates", "+---"},
    {"ReportsQuery", "+---"},
    {"BackupMenu", "+rr-"},
    {"BackupAll", "+-+-"},
    {"BackupZORN", "+-+-"},
    {"BackupSpecial", "+-+-"},
    {"ToolsMenu", "+++-"},
    {"Illegibles", "+---"},
    {"Spelling", "+---"},
    {"SequenceCheck", "+---"},
    {"RegenerateIndex", "+---"},
    {"ToolsOptions", "+++-"},
    {"ToolsFilter", "+---"},
    {"ToolsQC", "+---"},
    {"RenameAddInfoDb", "+-+-"},
    {"ToolsBuildQRJ", "+---"},
    {"ToolsDigits", "+---"},
};

int Column(int state) {
  switch (state) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 5: return 3;
  }
  return -1;
}

}  // namespace

TMenuState::TMenuState() {
  auto items = MainMenuItems();
  enabled_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) enabled_[i] = items[i].enabledAtDesign;
}

void TMenuState::SetAll(bool on) { enabled_.assign(enabled_.size(), on); }

bool TMenuState::Enabled(std::string_view name) const {
  auto index = MenuItemIndex(name);
  return index && enabled_[*index];
}

void TMenuState::SetEnabled(std::string_view name, bool on) {
  if (auto index = MenuItemIndex(name)) enabled_[*index] = on;
}

bool TMenuState::Shown(std::string_view name) const { return Enabled(name) && IsCommandBuilt(name); }

void TMenuState::SetMenuState(int state) {
  if (state == 3 || state == 4) {
    SetEnabled("Process200", state == 3);
    return;
  }
  int column = Column(state);
  if (column < 0) return;
  for (const StateRow& row : kRows) {
    char mark = row.marks[column];
    if (mark == '+') SetEnabled(row.name, true);
    if (mark == '-') SetEnabled(row.name, false);
  }
  if (state == 1 || state == 2) ApplyParentRule();
}

void TMenuState::ApplyParentRule() {
  auto any = [this](std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (Enabled(n)) return true;
    }
    return false;
  };
  SetEnabled("BackupMenu", any({"BackupAll", "BackupZORN", "BackupSpecial", "ExportCoderStatistics1"}));
  SetEnabled("ReportsMenu", any({"ReportsError", "ReportsAll", "PrintRejectedCertificates", "ReportsCoder",
                                 "ReportsQuery", "ReportsPOI", "ReportsDur", "ReportsAI", "ReportsRare"}));
}

void TMenuState::ApplyCoderStatistics(bool on) {
  SetEnabled("ReportsCoder", on);
  SetEnabled("ExportCoderStatistics1", on);
  if (on) {
    SetEnabled("ReportsMenu", true);
    SetEnabled("BackupMenu", true);
  }
  if (!Enabled("ReportsError") && !Enabled("ReportsAll") && !Enabled("ReportsCoder") && !Enabled("ReportsQuery")) {
    SetEnabled("ReportsMenu", false);
  }
  if (!Enabled("BackupAll") && !Enabled("BackupZORN") && !Enabled("BackupSpecial") &&
      !Enabled("ExportCoderStatistics1")) {
    SetEnabled("BackupMenu", false);
  }
}

}  // namespace plox
