#include "entry/app/clsMenuState.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "entry/app/MainMenu.h"

namespace plox {
namespace {

// The expected effect of the states 0, 1, 2 and 5 on each item: on, off, blank (not touched),
// rule (the parent rule decides).
constexpr const char* kExpected = R"(
| FileMenu | on | on | on | off |
| FileClose | on | off | on | off |
| FileImport | on | on | on | off |
| FileExport | on | off | off | off |
| FileMerge | on | on | on | off |
| MergeF2F | on | off | on | off |
| ProcessMultiple | on | on | on | off |
| FileDelete | off | on | off | off |
| BackupRestore | off | on | off | off |
| EditMenu | on | off | on | off |
| EditBrowse | on | off | on | off |
| EditAdd | on | off | on | off |
| EditRejects | off | off | off | off |
| EditDelete | on | off | off | off |
| ProcessMenu | on | off | off | off |
| ProcessAll | on | off | on | off |
| ProcessRejects | on | off | on | off |
| ProcessAdd | on | off | off | off |
| Process200 |  | off |  |  |
| GenerateRejectDB | on | off | off | off |
| ReportsMenu | on | rule | rule | off |
| ReportsError | on | off | off | off |
| ReportsPOI | on | off | off |  |
| ReportsDur | on | off | off |  |
| ReportsAI | on | off | off |  |
| ReportsRare | on | off | off |  |
| ReportsAll | on | off | off | off |
| PrintRejectedCertificates | on | off | off | off |
| ReportsQuery | on | off | off | off |
| BackupMenu | on | rule | rule | off |
| BackupAll | on | off | on | off |
| BackupZORN | on | off | on | off |
| BackupSpecial | on | off | on | off |
| ToolsMenu | on | on | on | off |
| Illegibles | on | off | off | off |
| Spelling | on | off | off | off |
| SequenceCheck | on | off | off | off |
| RegenerateIndex | on | off | off | off |
| ToolsOptions | on | on | on | off |
| ToolsFilter | on | off | off | off |
| ToolsQC | on | off | off | off |
| RenameAddInfoDb | on | off | on | off |
| ToolsBuildQRJ | on | off | off | off |
| ToolsDigits | on | off | off | off |
)";

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// item -> the four cells
std::map<std::string, std::vector<std::string>> ExpectedTable() {
  std::map<std::string, std::vector<std::string>> table;
  std::istringstream lines(kExpected);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::istringstream parts(line.substr(1));
    std::string cell;
    while (std::getline(parts, cell, '|')) cells.push_back(Trim(cell));
    EXPECT_EQ(cells.size(), 5u) << line;
    table[cells[0]] = {cells[1], cells[2], cells[3], cells[4]};
  }
  return table;
}

// The parent rule of states 1 and 2.
bool RuleValue(const TMenuState& m, const std::string& parent) {
  std::vector<std::string> deps =
      parent == "BackupMenu"
          ? std::vector<std::string>{"BackupAll", "BackupZORN", "BackupSpecial", "ExportCoderStatistics1"}
          : std::vector<std::string>{"ReportsError", "ReportsAll", "PrintRejectedCertificates", "ReportsCoder",
                                     "ReportsQuery", "ReportsPOI", "ReportsDur", "ReportsAI", "ReportsRare"};
  for (const auto& d : deps) {
    if (m.Enabled(d)) return true;
  }
  return false;
}

TEST(MenuState, EveryItemInEveryState) {
  const auto table = ExpectedTable();
  const int states[] = {0, 1, 2, 5};
  for (int column = 0; column < 4; ++column) {
    for (bool prior : {false, true}) {
      TMenuState m;
      m.SetAll(prior);
      m.SetMenuState(states[column]);
      for (const TMenuItemDef& item : MainMenuItems()) {
        SCOPED_TRACE(std::string(item.name) + " state " + std::to_string(states[column]) +
                     (prior ? " from all on" : " from all off"));
        auto row = table.find(item.name);
        if (row == table.end()) {
          // Items outside the table are never touched by a state.
          EXPECT_EQ(m.Enabled(item.name), prior);
          continue;
        }
        const std::string& cell = row->second[column];
        bool expected = cell == "on" ? true : cell == "off" ? false : cell.empty() ? prior : RuleValue(m, item.name);
        ASSERT_TRUE(cell == "on" || cell == "off" || cell.empty() || cell == "rule") << cell;
        EXPECT_EQ(m.Enabled(item.name), expected);
      }
    }
  }
}

TEST(MenuState, StatesThreeAndFourTouchOnlyGenerateVorel200) {
  for (bool prior : {false, true}) {
    TMenuState m;
    m.SetAll(prior);
    m.SetMenuState(3);
    for (const TMenuItemDef& item : MainMenuItems()) {
      EXPECT_EQ(m.Enabled(item.name), std::string(item.name) == "Process200" ? true : prior) << item.name;
    }
    m.SetMenuState(4);
    for (const TMenuItemDef& item : MainMenuItems()) {
      EXPECT_EQ(m.Enabled(item.name), std::string(item.name) == "Process200" ? false : prior) << item.name;
    }
  }
}

TEST(MenuState, OtherValuesChangeNothing) {
  TMenuState m;
  m.SetMenuState(1);
  TMenuState before = m;
  for (int state : {-1, 6, 99}) {
    m.SetMenuState(state);
    for (const TMenuItemDef& item : MainMenuItems()) EXPECT_EQ(m.Enabled(item.name), before.Enabled(item.name));
  }
}

TEST(MenuState, ParentRuleFollowsCoderStatisticsItems) {
  // No batch open: only the coder-statistics items keep the Reports and Backup menus alive.
  TMenuState m;
  m.ApplyCoderStatistics(false);
  m.SetMenuState(1);
  EXPECT_FALSE(m.Enabled("ReportsMenu"));
  EXPECT_FALSE(m.Enabled("BackupMenu"));

  m.ApplyCoderStatistics(true);
  EXPECT_TRUE(m.Enabled("ReportsCoder"));
  EXPECT_TRUE(m.Enabled("ExportCoderStatistics1"));
  EXPECT_TRUE(m.Enabled("ReportsMenu"));
  EXPECT_TRUE(m.Enabled("BackupMenu"));
  m.SetMenuState(1);
  EXPECT_TRUE(m.Enabled("ReportsMenu"));
  EXPECT_TRUE(m.Enabled("BackupMenu"));

  // Batch without records: the backup items are on, the reports off.
  m.ApplyCoderStatistics(false);
  m.SetMenuState(2);
  EXPECT_FALSE(m.Enabled("ReportsMenu"));
  EXPECT_TRUE(m.Enabled("BackupMenu"));
}

TEST(MenuState, ShowHandlerDisablesParentsWithoutLiveItems) {
  // The show handler's own test of the Reports menu looks at four items only.
  TMenuState m;
  m.SetMenuState(0);
  m.ApplyCoderStatistics(false);
  EXPECT_TRUE(m.Enabled("ReportsMenu"));
  EXPECT_TRUE(m.Enabled("BackupMenu"));
  EXPECT_FALSE(m.Enabled("ReportsCoder"));

  m.SetMenuState(1);
  m.SetEnabled("ReportsMenu", true);
  m.SetEnabled("ReportsPOI", true);  // not among the four
  m.ApplyCoderStatistics(false);
  EXPECT_FALSE(m.Enabled("ReportsMenu"));
  EXPECT_FALSE(m.Enabled("BackupMenu"));
}

TEST(MenuState, UnbuiltCommandsAreNeverShownEnabled) {
  TMenuState m;
  m.SetAll(true);
  for (const TMenuItemDef& item : MainMenuItems()) {
    EXPECT_EQ(m.Shown(item.name), IsCommandBuilt(item.name)) << item.name;
  }
  EXPECT_TRUE(m.Shown("FileExit"));
  EXPECT_FALSE(m.Shown("HelpIndex"));
  m.SetEnabled("FileExit", false);
  EXPECT_FALSE(m.Shown("FileExit"));
}

TEST(MainMenu, EveryItemBuiltOrNot) {
  // Every item of the menu, in its order, and whether its command is there; the menus count as
  // built. The rest come with the backups, the listings and the tools.
  const std::pair<const char*, bool> items[] = {
      {"FileMenu", true},        {"FileNew", true},         {"FileOpen", true},
      {"FileClose", true},       {"FileImport", true},      {"FileExport", true},
      {"FileMerge", true},       {"MergeF2F", true},        {"ProcessMultiple", true},
      {"FileDelete", true},      {"BackupRestore", true},  {"FileExit", true},
      {"EditMenu", true},        {"EditBrowse", true},      {"EditAdd", true},
      {"EditRejects", false},    {"EditDelete", true},      {"ProcessMenu", true},
      {"ProcessAll", true},      {"ProcessRejects", true},  {"ProcessAdd", true},
      {"Process200", true},      {"GenerateRejectDB", true},  {"ReportsMenu", true},
      {"ReportsError", true},    {"ReportsPOI", true},     {"ReportsDur", true},
      {"ReportsAI", true},      {"ReportsRare", true},    {"ReportsAll", true},
      {"PrintRejectedCertificates", true}, {"ReportsCoder", true}, {"ReportsQuery", true},
      {"BackupMenu", true},      {"BackupAll", true},      {"BackupZORN", true},
      {"BackupSpecial", true},  {"ExportCoderStatistics1", true}, {"ToolsMenu", true},
      {"Illegibles", true},     {"Spelling", true},       {"SequenceCheck", true},
      {"RegenerateIndex", true}, {"ToolsOptions", true},    {"ToolsFilter", true},
      {"ToolsQC", true},        {"RenameAddInfoDb", true}, {"ToolsBuildQRJ", true},
      {"ToolsDigits", true},     {"HelpMenu", true},        {"HelpContents", true},
      {"HelpIndex", false},      {"HelpAbout", true},
  };
  const auto all = MainMenuItems();
  ASSERT_EQ(all.size(), std::size(items));
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_STREQ(all[i].name, items[i].first);
    EXPECT_EQ(IsCommandBuilt(items[i].first), items[i].second) << items[i].first;
  }
}

TEST(MainMenu, DesignValues) {
  // Items hidden or disabled at design, and a sample of the short-cuts.
  EXPECT_FALSE(FindMenuItem("HelpIndex")->visibleAtDesign);
  EXPECT_FALSE(FindMenuItem("HelpIndex")->enabledAtDesign);
  EXPECT_FALSE(FindMenuItem("EditRejects")->visibleAtDesign);
  TMenuState m;
  EXPECT_FALSE(m.Enabled("HelpIndex"));
  EXPECT_TRUE(m.Enabled("EditRejects"));
  EXPECT_STREQ(FindMenuItem("FileNew")->shortcut, "Ctrl+F2");
  EXPECT_STREQ(FindMenuItem("ToolsDigits")->shortcut, "Ctrl+C");
  EXPECT_EQ(FindMenuItem("FileOpen")->helpContext, 100);
  EXPECT_EQ(FindMenuItem("Nothing"), nullptr);
  int menus = 0;
  for (const TMenuItemDef& item : MainMenuItems()) menus += IsTopLevelMenu(item) ? 1 : 0;
  EXPECT_EQ(menus, 7);
}

}  // namespace
}  // namespace plox
