/*
 * Checks the main window's behaviour without a toolkit. The menu tests call MenuStateFor directly,
 * then go through TMainFormState with a real report file on disk, and compare the menu table row
 * by row. WindowCommandsTest drives TConverterCommands over a real controller and a window that
 * only holds state, while fake dialogs supply answers and record what was shown. Answers have to
 * be planned before the command that asks for them, because a command runs to its end inside the
 * call.
 */
#include "converter/app/clsMainFormState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "converter/app/ConverterMenu.h"
#include "converter/app/ConverterWindow.h"
#include "converter/app/clsConverterCommands.h"
#include "converter/app/converter_test_support.h"

namespace plox::vorel200 {
namespace {

using Items = std::set<std::string>;
namespace fs = std::filesystem;

TEST(MenuState, EveryItemInEveryStateWithTheReportFilesPresentOrNot) {
  const Items tops = {"FileMenu", "ProcessMenu", "ReportsMenu", "ToolsMenu", "HelpMenu"};
  const Items always = {"FileExit", "HelpContents", "HelpAbout"};
  const Items fileCommands = {"ProcessMenu", "FileClose", "ProcessAll", "SequenceCheck"};
  // Takes the first set by value, so the named sets passed in stay unchanged and can be reused for
  // the next case.
  auto with = [](Items a, const Items& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const Items noFile = with(with({"FileMenu", "ToolsMenu", "HelpMenu"}, always), {"FileOpen", "ToolsOptions"});
  // FileOpen and ToolsOptions are absent here, and the sets are compared whole, so the test fails
  // if either stays enabled while a file is open.
  const Items fileOpen = with(with(tops, always), fileCommands);

  struct Case {
    int state;
    Items reports;  // kinds present beside the open file
    Items enabled;
    bool errorInStatus;
  };
  // Reports count only from state 1 on: states -1 and 0 give the same items with all three kinds
  // present as with none. In state 1 each kind adds one item, so .1ST alone adds Reports100Stats.
  const std::vector<Case> cases = {
      {-1, {}, {}, false},
      {-1, {".1ST", ".2ST", ".VRJ"}, {}, false},
      {0, {}, noFile, false},
      {0, {".1ST", ".2ST", ".VRJ"}, noFile, false},
      {1, {}, fileOpen, false},
      {1, {".1ST"}, with(fileOpen, {"Reports100Stats"}), false},
      {1, {".2ST"}, with(fileOpen, {"Reports200Stats"}), false},
      {1, {".VRJ"}, with(fileOpen, {"ReportsRejects"}), false},
      {1, {".1ST", ".2ST", ".VRJ"}, with(fileOpen, {"Reports100Stats", "Reports200Stats", "ReportsRejects"}), false},
      // An unknown state: the menus of a file, the View items by the files, no file commands.
      {2, {}, with(tops, always), true},
      {7, {".2ST"}, with(with(tops, always), {"Reports200Stats"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " with " + std::to_string(c.reports.size()) + " reports");
    std::vector<std::string> asked;
    const TMenuStateResult result = MenuStateFor(c.state, [&](const char* kind) {
      asked.push_back(kind);
      return c.reports.count(kind) > 0;
    });
    EXPECT_EQ(result.enabled, c.enabled);
    EXPECT_EQ(result.errorInStatus, c.errorInStatus);
    // States -1 and 0 must be decided without asking for any report file; the other states listed
    // must ask for at least one kind.
    EXPECT_EQ(asked.empty(), c.state == -1 || c.state == 0);
    // Index is never enabled.
    EXPECT_EQ(result.enabled.count("HelpIndex"), 0u);
  }
}

TEST(MenuState, TheFormStateTestsTheFilesBesideTheOpenFileAndSaysAnUnknownState) {
  TestFolder dir;
  // The report is written in lower case and the open file is named in upper case below, so the
  // lookup passes only if it ignores letter case.
  EXPECT_TRUE(WriteFileAtomically(dir / "al10001.2st", "x"));
  FakeUserDialogs messages;
  ScopedUserDialogs scoped(messages);
  TMainFormState state("VOREL200");
  // As the window is built, every item is enabled.
  EXPECT_TRUE(state.Enabled("ProcessAll"));
  // AL10001.10N itself is not created here: only its folder and stem matter for finding the
  // reports beside it.
  state.UpdateMenuState(1, (dir / "AL10001.10N").string());
  EXPECT_TRUE(state.Enabled("Reports200Stats"));
  EXPECT_FALSE(state.Enabled("Reports100Stats"));
  EXPECT_TRUE(messages.Texts().empty());
  state.UpdateMenuState(3, (dir / "AL10001.10N").string());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error In Status"});
  // An empty name answers false before any lookup, so the item goes off although al10001.2st is
  // still in the folder.
  state.UpdateMenuState(1, "");
  EXPECT_FALSE(state.Enabled("Reports200Stats"));
}

TEST(MenuTable, CaptionsShortcutsAndHelpContexts) {
  struct Row {
    const char* name;
    const char* caption;
    const char* shortcut;
    int help;
  };
  // The rows stand in menu order, since the loop compares them with the menu table by position.
  const Row rows[] = {
      {"FileMenu", "&File", "", 78},          {"FileOpen", "&Open", "F2", 79},
      {"FileClose", "&Close", "Ctrl+F4", 85}, {"FileExit", "E&xit", "Alt+X", 86},
      {"ProcessMenu", "&Process", "", 81},    {"ProcessAll", "&All Records", "", 81},
      {"ReportsMenu", "&View/Reports", "", 166}, {"ReportsRejects", "VOREL &Rejects", "", 84},
      {"Reports100Stats", "VOREL &100 Statistics", "", 82}, {"Reports200Stats", "VOREL &200 Statistics", "", 83},
      {"ToolsMenu", "&Tools", "", 10},        {"SequenceCheck", "Sequence &Check", "", 80},
      {"ToolsOptions", "&Options", "", 87},   {"HelpMenu", "&Help", "", 16},
      {"HelpContents", "&Contents", "F1", 10}, {"HelpIndex", "&Index", "", 90},
      {"HelpAbout", "&About", "", 91},
  };
  // Stops the test on a differing count, so the loop cannot index past the end of the menu table.
  ASSERT_EQ(ConverterMenuItems().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const TMenuItemDef& item = ConverterMenuItems()[i];
    EXPECT_STREQ(item.name, rows[i].name);
    EXPECT_STREQ(item.caption, rows[i].caption);
    EXPECT_STREQ(item.shortcut, rows[i].shortcut);
    EXPECT_EQ(item.helpContext, rows[i].help) << item.name;
    // Comparing against the condition works both ways: a missing separator after FileClose or
    // HelpIndex fails, and so does an extra one after another item.
    EXPECT_EQ(item.separatorAfter, std::string(item.name) == "FileClose" || std::string(item.name) == "HelpIndex");
    EXPECT_EQ(item.visibleAtDesign, std::string(item.name) != "HelpIndex");
  }
}

// The commands over a controller of the folders and a window as plain state, as the window is
// created.
class WindowCommandsTest : public ::testing::Test, public testing_support::ConverterFolders {
 protected:
  void SetUp() override { commands.FormCreate(); }
  // File > Open of a fixture AL10001.10N.
  void OpenFixture() {
    // The dialog's answer is queued before the click, because FileOpenClick asks for the file
    // within the call.
    Make10N("AL10001.10N", 1);
    dialogs.openAnswers.push_back((data() / "AL10001.10N").string());
    commands.FileOpenClick();
  }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. The fakes are therefore installed before the controller is made and outlive it, and
  // the window can take its title from a finished controller.
  FakeUserDialogs messages;
  ScopedUserDialogs scopedMessages{messages};
  FakeSharedDialogs dialogs;
  ScopedSharedDialogs scopedDialogs{dialogs};
  TVrl100200 controller{program()};
  TStateConverterWindow window{controller.GetTitle()};
  TConverterCommands commands{controller, window};
};

TEST_F(WindowCommandsTest, CloseAndProcessWithoutAFileSaySo) {
  EXPECT_EQ(window.State().Caption(), "VOREL200");
  EXPECT_EQ(window.State().Panels()[1], "F1-Help");
  commands.FileCloseClick();
  commands.ProcessAllClick();
  // Both handlers judge by the caption, which still equals the title, so each shows its own
  // message and the menu stays in state 0.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"No file is open.",
                                                         "Please either close or open a file before processing."}));
  EXPECT_EQ(window.State().MenuState(), 0);
}

TEST_F(WindowCommandsTest, TheMessageSwitchIsRefusedWhileAFileIsOpenAndTurnsAfterClose) {
  OpenFixture();
  ASSERT_TRUE(controller.FileIsOpen());

  // With a file open the toggle is refused before anything changes, so the switch stays off, the
  // colour stays normal and panel 0 is still empty.
  commands.MessageSwitchKey();
  EXPECT_FALSE(controller.MessageFiles());
  EXPECT_FALSE(window.State().StatusBarRed());
  EXPECT_EQ(window.State().Panels()[0], "");

  commands.FileCloseClick();
  commands.MessageSwitchKey();
  EXPECT_TRUE(controller.MessageFiles());
  EXPECT_TRUE(window.State().StatusBarRed());
  EXPECT_EQ(window.State().Panels()[0], "Messages ON");
  // Turning the switch off does not bring the empty panel back: panel 0 then reads Messages OFF.
  commands.MessageSwitchKey();
  EXPECT_FALSE(controller.MessageFiles());
  EXPECT_FALSE(window.State().StatusBarRed());
  EXPECT_EQ(window.State().Panels()[0], "Messages OFF");
  // Three key presses give three texts; the close between them is silent, because the caption
  // still showed a file.
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"Please close file and try again to change ON/OFF state.",
                                      "Debugging message files are turned ON.",
                                      "Debugging message files are turned OFF."}));
}

TEST_F(WindowCommandsTest, AnOpenThatClosedTheFileAndWasCancelledShowsNoFile) {
  OpenFixture();
  // Open again: Yes to closing the open file, then Cancel in the open dialog.
  messages.Plan(mrYes);
  commands.FileOpenClick();
  EXPECT_EQ(messages.Texts().back(), "The File " + (data() / "AL10001.10N").string() + " is still open, close it?");
  // The file was closed before the dialog was cancelled, so the failed open leaves nothing open,
  // and FileOpenClick puts the caption back to the bare title and the menu to state 0.
  EXPECT_FALSE(controller.FileIsOpen());
  EXPECT_EQ(window.State().Caption(), "VOREL200");
  EXPECT_EQ(window.State().MenuState(), 0);
  // No to the question keeps the file and its menu.
  dialogs.openAnswers.push_back((data() / "AL10001.10N").string());
  commands.FileOpenClick();
  messages.Plan(mrNo);
  commands.FileOpenClick();
  // The file was kept, and FileOpenClick sets the menu by what is open after the attempt, hence
  // state 1 here and 0 above.
  EXPECT_TRUE(controller.FileIsOpen());
  EXPECT_EQ(window.State().MenuState(), 1);
}

TEST_F(WindowCommandsTest, ExitAsksAndNoKeepsTheProgram) {
  messages.Plan(mrNo);
  EXPECT_FALSE(commands.FormCloseQuery());
  messages.Plan(mrYes);
  EXPECT_TRUE(commands.FormCloseQuery());
  // Both closes must have reached the question; FormCloseQuery would answer true without asking if
  // a program end had been requested.
  ASSERT_EQ(messages.requests.size(), 2u);
  EXPECT_EQ(messages.requests[0].text, "Are you sure you want to exit?");
  EXPECT_EQ(messages.requests[0].type, DlgType::Confirmation);
  EXPECT_EQ(messages.requests[0].buttons, mbYes | mbNo);
}

TEST_F(WindowCommandsTest, OptionsAndAboutGoToTheFileBaseClass) {
  // The options dialog is cancelled, as the test looks at what the dialog was filled with and not
  // at what accepting it would change.
  dialogs.optionsResult = mrCancel;
  commands.ToolsOptionsClick();
  commands.HelpAboutClick();
  ASSERT_EQ(dialogs.options.size(), 1u);
  EXPECT_EQ(dialogs.options[0].program, "VOREL200");
  EXPECT_EQ(dialogs.options[0].filled.tablePath, tables().string());
  ASSERT_EQ(dialogs.abouts.size(), 1u);
  EXPECT_EQ(dialogs.abouts[0].productName, "VOREL200");
  EXPECT_EQ(dialogs.abouts[0].version, "2010.10");
  EXPECT_EQ(dialogs.abouts[0].caption, "About VOREL200");
}

}  // namespace
}  // namespace plox::vorel200
