// The menu state of the coding front end as a table: every item in every state, over the
// companion-file combinations, with the Edit rule, the items a state leaves as they were, the
// state of a running stage and the mask of the commands not built yet.
#include "coding/frontend/clsQuilMenuState.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "coding/frontend/QuilMenu.h"

namespace plox::quil {
namespace {

using Names = std::set<std::string>;

// Enabled in every state but -1.
const Names kAlways = {"FileMnu", "HelpMnu", "FileExitMnu", "HelpContentsMnu", "HelpAboutQUILMnu"};
// Enabled in each of the columns 1 to 5, whatever companion files chose the column.
const Names kFileOpen = {"FileNewMnu", "FileOpenMnu", "FileCloseMnu", "EditMnu", "ViewReportsMnu", "ViewQUILInputMnu",
                         "BackupMnu", "BackupAllFilesMnu"};
// Enabled together in the columns 2 to 5. Column 0 also has ToolsMnu, but without these three
// items, so it names the menu itself.
const Names kToolsOfAnInput = {"ToolsMnu", "ToolsQUILSequenceCheckMnu", "ToolsUndo21", "ToolsEditQCFileMnu"};

// The union of the sets; a name given twice counts once, so the groups may overlap.
Names Join(std::initializer_list<Names> sets) {
  Names out;
  for (const Names& s : sets) out.insert(s.begin(), s.end());
  return out;
}

// The enabled items of each column, read off the menu table.
const Names kColumn[6] = {
    Join({kAlways, {"FileNewMnu", "FileOpenMnu", "FileMergeOblonixMnu", "BackupRestoreFromBackupMnu", "ToolsMnu",
                    "ToolsOptionsMnu"}}),
    Join({kAlways, kFileOpen, {"EditVORELRejMnu", "ViewVORELRejectsMnu"}}),
    Join({kAlways, kFileOpen, kToolsOfAnInput,
          {"EditHeaderInfoMnu", "EditAllInputMnu", "ProcessMnu", "ProcessQUILInputMnu", "RebuildVRJFile1",
           "ToolsFilter1"}}),
    Join({kAlways, kFileOpen, kToolsOfAnInput,
          {"EditQUILRejMnu", "EditAllInputMnu", "ViewQUILRejectsMnu", "ViewQUILStatsMnu"}}),
    Join({kAlways, kFileOpen, kToolsOfAnInput,
          {"EditAllInputMnu", "ProcessMnu", "ProcessOblonixMnu", "ViewQUILStatsMnu", "RebuildVRJFile1",
           "ToolsFilter1"}}),
    Join({kAlways, kFileOpen, kToolsOfAnInput,
          {"EditAllInputMnu", "ProcessMnu", "RerunOblonixMnu", "ViewQUILStatsMnu", "ViewUCodesMnu",
           "BackupSendAllFilestoZORNMnu", "BackupOBX1", "ToolsOblonixSequenceCheckMnu", "ToolsFilter1", "CopyOBX"}}),
};

// Reads the plain flags through Enabled and not through Shown, so the set ignores whether a
// command is built and whether a stage runs.
Names EnabledItems(const TQuilMenuState& menu) {
  Names out;
  for (const TMenuItemDef& item : QuilMenuItems()) {
    if (menu.Enabled(item.name)) out.insert(item.name);
  }
  return out;
}

struct Result {
  int returned = 0;
  // Starts as true because Update can only clear it: a false afterwards proves that column 0 was
  // applied.
  bool fileOpen = true;
};

// Runs one Update with a set of kinds in place of files on disk. The default name is a .QIN, so
// the Edit rule stays out of the way unless a test passes another name.
Result Apply(TQuilMenuState& menu, int state, const Names& companions, const std::string& current = "/d/ABC1234.QIN") {
  Result r;
  // The kinds in the set carry their dot, as Update asks for them; a kind that is not in the set
  // counts as a missing file.
  r.returned = menu.Update(state, current, [&](const char* kind) { return companions.count(kind) > 0; }, r.fileOpen);
  return r;
}

// Covers the priority of the companion files as well as the columns: .VRJ beats .QRJ, .QRJ beats
// .OBX and .OBX beats .OIN. An .OST adds its item only in column 5, which is why the .OIN case
// with an .OST expects nothing extra.
TEST(QuilMenuState, EveryItemInEveryStateOverTheCompanionFiles) {
  struct Case {
    const char* what;
    int state;
    Names companions;
    int column;
    Names extra;  // enabled beyond the column
  } cases[] = {
      {"no file", 0, {}, 0, {}},
      {"no file: the companions do not count", 0, {".VRJ", ".OBX", ".RAR", ".OST"}, 0, {}},
      {"a fresh input", 1, {}, 2, {}},
      {"a fresh input with rare causes", 1, {".RAR"}, 2, {"ViewRareCausesMnu"}},
      {"converter rejects", 1, {".VRJ"}, 1, {}},
      {"converter rejects and first-stage rejects", 1, {".VRJ", ".QRJ"}, 1, {}},
      {"first-stage rejects", 1, {".QRJ"}, 3, {}},
      {"first-stage rejects before an .OBX", 1, {".QRJ", ".OBX", ".OIN"}, 3, {}},
      {"an .OIN", 1, {".OIN"}, 4, {}},
      {"an .OIN with an .OST", 1, {".OIN", ".OST"}, 4, {}},
      {"an .OBX", 1, {".OBX"}, 5, {}},
      {"an .OBX and an .OIN", 1, {".OBX", ".OIN"}, 5, {}},
      {"an .OBX with its statistics and rare causes", 1, {".OBX", ".OST", ".RAR"}, 5,
       {"ViewOblonixStatsMnu", "ViewRareCausesMnu"}},
      {"any value but -1 and 0 is a file open", 7, {".OIN"}, 4, {}},
      {"the .QDX and .ANS files play no part", 1, {".QDX", ".ANS"}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh menu for each case, so that no flag is carried over from the case before.
    TQuilMenuState menu;
    // From a state that disabled the header command: column 0 leaves it so.
    Apply(menu, 1, {".VRJ"});
    const Result r = Apply(menu, c.state, c.companions);
    EXPECT_EQ(r.returned, 0);
    EXPECT_EQ(menu.Column(), c.column);
    EXPECT_EQ(r.fileOpen, c.column != 0);
    EXPECT_FALSE(menu.Running());
    // The whole set is compared, so an item that is wrongly on fails the case just as a missing
    // one does.
    EXPECT_EQ(EnabledItems(menu), Join({kColumn[c.column], c.extra}));
  }
}

// The mark of this item in column 0 is '-', so closing the file must keep either value. Column 2
// turns it on and column 0 leaves it on; column 3 turns it off and column 0 leaves it off.
TEST(QuilMenuState, TheHeaderItemKeepsItsStateWithNoFile) {
  TQuilMenuState menu;
  Apply(menu, 1, {});
  ASSERT_TRUE(menu.Enabled("EditHeaderInfoMnu"));
  Apply(menu, 0, {});
  EXPECT_TRUE(menu.Enabled("EditHeaderInfoMnu"));
  Apply(menu, 1, {".QRJ"});
  Apply(menu, 0, {});
  EXPECT_FALSE(menu.Enabled("EditHeaderInfoMnu"));
}

// Only the menu itself depends on the kind of the current file. The comparison ignores case and
// takes the whole kind, so abc1234.qin passes while .QINX and a name without a kind do not.
TEST(QuilMenuState, OnlyAnInputOrAnAnswerFileHasAnEditMenu) {
  struct Case {
    const char* current;
    bool edit;
  } cases[] = {
      {"/d/ABC1234.QIN", true},  {"/d/abc1234.qin", true},  {"/d/ABC1234.ANS", true},
      {"/d/ABC1234.OBX", false}, {"/d/ABC1234.QINX", false}, {"/d/ABC1234", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    TQuilMenuState menu;
    // An .OBX companion gives column 5, where the table enables EditMnu; a disabled menu can then
    // come only from the file name.
    Apply(menu, 1, {".OBX"}, c.current);
    EXPECT_EQ(menu.Column(), 5);
    EXPECT_EQ(menu.Enabled("EditMnu"), c.edit);
    // The items keep what the table gave them.
    EXPECT_TRUE(menu.Enabled("EditAllInputMnu"));
  }
}

TEST(QuilMenuState, ARunningStageTurnsTheTopMenusOffAndKeepsTheItems) {
  TQuilMenuState menu;
  Apply(menu, 1, {".OIN"});
  const Names before = EnabledItems(menu);
  // The companion set is changed to .OBX on purpose: had Update looked at the files during the
  // run, the column would be 5 and not the 4 left by the .OIN.
  const Result r = Apply(menu, -1, {".OBX"});
  EXPECT_EQ(r.returned, 1);
  EXPECT_TRUE(r.fileOpen);
  EXPECT_TRUE(menu.Running());
  EXPECT_EQ(menu.Column(), 4);
  // The expected set is the one before the run less the top menus; the items below them keep their
  // flags.
  Names expected = before;
  for (const char* top : QuilTopMenus()) expected.erase(top);
  EXPECT_EQ(EnabledItems(menu), expected);
  // Many of these items are still enabled, so it is the running flag that hides them.
  for (const TMenuItemDef& item : QuilMenuItems()) EXPECT_FALSE(menu.Shown(item.name)) << item.name;
  // After the run the files decide again.
  Apply(menu, 1, {".OBX"});
  EXPECT_FALSE(menu.Running());
  EXPECT_EQ(EnabledItems(menu), kColumn[5]);
}

TEST(QuilMenuState, ACommandNotBuiltIsNeverShown) {
  // The list is kept by hand apart from the program's own: a command that gets built has to be
  // added here too, or the comparison below fails.
  const Names built = {"FileOpenMnu",         "FileCloseMnu",          "FileExitMnu",      "ProcessQUILInputMnu",
                       "ProcessQUILRejectsMnu", "ProcessOblonixMnu",   "RerunOblonixMnu",  "ViewVORELRejectsMnu",
                       "ViewQUILRejectsMnu",  "ViewQUILStatsMnu",      "ViewOblonixStatsMnu", "ViewQUILInputMnu",
                       "ViewUCodesMnu",       "ViewRareCausesMnu",     "ToolsOptionsMnu",  "HelpContentsMnu",
                       "HelpIndexMnu",        "HelpAboutQUILMnu",      "FileMergeOblonixMnu", "EditHeaderInfoMnu",
                       "ToolsQUILSequenceCheckMnu", "ToolsOblonixSequenceCheckMnu", "ToolsUndo21", "RebuildVRJFile1",
                       "ToolsFilter1",        "CopyOBX",               "FileNewMnu",       "EditVORELRejMnu",
                       "EditQUILRejMnu",      "EditAllInputMnu",       "ToolsEditQCFileMnu", "BackupRestoreFromBackupMnu",
                       "BackupAllFilesMnu",   "BackupSendAllFilestoZORNMnu", "BackupOBX1"};
  for (int column = 0; column < 6; ++column) {
    SCOPED_TRACE(column);
    // The companion files that lead to each column. Columns 0 and 2 both have none and differ by
    // the state alone, 0 against 1; column 5 adds .OST and .RAR so that the items depending on
    // those files are enabled too.
    static const Names kCompanions[6] = {{}, {".VRJ"}, {}, {".QRJ"}, {".OIN"}, {".OBX", ".OST", ".RAR"}};
    TQuilMenuState menu;
    Apply(menu, column == 0 ? 0 : 1, kCompanions[column]);
    for (const TMenuItemDef& item : QuilMenuItems()) {
      // A top-level menu has no entry in the list above but must count as built, or it could not
      // be shown.
      const bool top = IsTopLevelMenu(item);
      const bool isBuilt = top || built.count(item.name) > 0;
      EXPECT_EQ(IsQuilCommandBuilt(item.name), isBuilt) << item.name;
      EXPECT_EQ(menu.Shown(item.name), menu.Enabled(item.name) && isBuilt) << item.name;
    }
  }
  // Help > Index is never enabled, so it never shows.
  TQuilMenuState menu;
  // HelpIndexMnu is in the list of built commands, so here it is the disabled flag that keeps it
  // hidden.
  for (int state : {0, 1}) {
    Apply(menu, state, {});
    EXPECT_FALSE(menu.Shown("HelpIndexMnu"));
  }
  // A name outside the menu is answered with false.
  EXPECT_FALSE(IsQuilCommandBuilt("NoSuchItem"));
}

TEST(QuilMenu, TheItemsCaptionsShortcutsAndHelpContexts) {
  struct Case {
    const char* name;
    const char* caption;
    const char* shortcut;
    int context;
  } cases[] = {
      {"FileMnu", "&File", "", 236},
      {"FileNewMnu", "&New Input File", "Ctrl+F2", 46},
      {"FileOpenMnu", "&Open Input File", "F2", 47},
      {"FileCloseMnu", "&Close Input File", "Ctrl+F4", 65},
      {"FileExitMnu", "E&xit", "Alt+X", 66},
      {"EditMnu", "&Edit", "", 51},
      {"EditAllInputMnu", "All &Input Records", "F4", 51},
      {"RerunOblonixMnu", "&Rerun Oblonix", "", 234},
      {"ViewReportsMnu", "&View/Report", "", 240},
      {"ViewQUILRejectsMnu", "&QUIL Rejects", "", 238},
      {"BackupOBX1", "Backup &OBX", "", 72},
      {"ToolsUndo21", "Undo '&2'", "", 233},
      {"RebuildVRJFile1", "&Rebuild VRJ File", "", 253},
      {"HelpContentsMnu", "&Contents", "F1", 10},
      {"HelpAboutQUILMnu", "&About QUIL", "", 40},
  };
  for (const Case& c : cases) {
    const TMenuItemDef* item = FindQuilMenuItem(c.name);
    // Stops the test at a missing item, since the next lines read through the pointer.
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_STREQ(item->caption, c.caption);
    EXPECT_STREQ(item->shortcut, c.shortcut);
    EXPECT_EQ(item->helpContext, c.context) << c.name;
  }
  // The 36 rows of the state table and the six items without a row: FileMnu, HelpMnu, FileExitMnu,
  // HelpContentsMnu, HelpAboutQUILMnu and HelpIndexMnu.
  EXPECT_EQ(QuilMenuItems().size(), 42u);
  // The separators: before Exit, before the VOREL rejects of Edit, before About.
  Names separated;
  for (const TMenuItemDef& item : QuilMenuItems()) {
    // The flag belongs to the item above the line, so the separator before Exit is found on
    // BackupRestoreFromBackupMnu.
    if (item.separatorAfter) separated.insert(item.name);
  }
  EXPECT_EQ(separated, (Names{"BackupRestoreFromBackupMnu", "EditHeaderInfoMnu", "HelpIndexMnu"}));
}

}  // namespace
}  // namespace plox::quil
