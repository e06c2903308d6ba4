// The main window's commands over the state-only window: File > Open with its checks, the run
// commands with their size checks and the stages over the sample tables, the views, the refusals
// while a stage runs, the debugging switch key and the close question.
#include "coding/frontend/clsQuilCommands.h"

#include <gtest/gtest.h>

#include "coding/frontend/quil_frontend_test_support.h"
#include "common/base/FakeProgressView.h"
#include "common/base/IniFile.h"

namespace plox::quil {
namespace {

using testing::FixtureBatch;
using testing::FixtureRecords;
using testing::FrontEndTest;
using testing::StandInStages;

// There is no common batch here: a test writes its files first and then calls Make, so that it can
// also choose what the controller finds at creation.
class CommandsTest : public FrontEndTest {
 protected:
  // A controller over the engine's own stages, its window and its commands, created as the main
  // window creates them.
  void Make(bool standIn = false) {
    quil = std::make_unique<TQuil>(program());
    // With these stages a run is only noted in calls, so a test can tell whether a stage was
    // started without needing its output files.
    if (standIn) quil->SetStages(std::make_unique<StandInStages>(calls));
    window = std::make_unique<TStateQuilWindow>(quil->GetTitle());
    commands = std::make_unique<TQuilCommands>(*quil, *window);
    commands->FormCreate();
  }
  // Asserts nothing about the result, since several tests open files that have to be refused.
  void OpenFile(const std::string& name) {
    shared.openAnswers.push_back(file(name).string());
    commands->FileOpenMnuClick();
  }
  TQuilFormState& State() { return window->State(); }
  const TQuilMenuState& Menu() { return window->State().Menu(); }

  // Declared before the controller and so destroyed after it; it keeps the captions shown during a
  // stage.
  FakeProgress progress;
  std::unique_ptr<TQuil> quil;
  std::unique_ptr<TStateQuilWindow> window;
  std::unique_ptr<TQuilCommands> commands;
};

TEST_F(CommandsTest, OpenAFreshInputRunBothStagesAndClose) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  Make();
  EXPECT_EQ(State().Caption(), "Quil");
  EXPECT_EQ(Menu().Column(), 0);
  // Options is offered only while no file is open; it disappears below once the batch is opened.
  EXPECT_TRUE(Menu().Shown("ToolsOptionsMnu"));

  OpenFile("ABC1234.QIN");
  EXPECT_EQ(State().Caption(), "Quil-" + file("ABC1234.QIN").string());
  EXPECT_TRUE(quil->FileIsOpen());
  EXPECT_EQ(Menu().Column(), 2);
  EXPECT_TRUE(Menu().Shown("ProcessQUILInputMnu"));
  EXPECT_FALSE(Menu().Shown("ToolsOptionsMnu"));

  commands->ProcessQUILInputMnuClick();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Process Completed."});
  EXPECT_EQ(State().Panels()[0], "");
  EXPECT_FALSE(Menu().Running());
  // The record that rejects is in the .QRJ: the rejects come first.
  EXPECT_TRUE(exists("ABC1234.OIN"));
  EXPECT_TRUE(exists("ABC1234.QRJ"));
  EXPECT_TRUE(exists("ABC1234.QST"));
  EXPECT_TRUE(exists("ABC1234.TBQ"));
  // The .OIN exists already, but a waiting .QRJ takes precedence: column 3 and no OBLONIX command
  // until the rejects are gone.
  EXPECT_EQ(Menu().Column(), 3);
  EXPECT_TRUE(Menu().Shown("ViewQUILRejectsMnu"));
  EXPECT_TRUE(Menu().Shown("ViewQUILStatsMnu"));
  EXPECT_FALSE(Menu().Shown("ProcessOblonixMnu"));
  // The two blanks after "Processing" belong to the expected text.
  EXPECT_EQ(progress.Record().captions.front(), "Processing  QUIL Batch ABC1234.QIN ...");

  commands->ViewQUILRejectsMnuClick();
  ASSERT_EQ(shared.reports.size(), 1u);
  // The view of the rejects shows the .RMS, not the .QRJ itself.
  EXPECT_EQ(shared.reports[0].file, file("ABC1234.RMS").string());
  commands->ViewQUILStatsMnuClick();
  ASSERT_EQ(shared.reports.size(), 2u);
  EXPECT_EQ(shared.reports[1].caption, "Viewing File: " + file("ABC1234.QST").string());

  // With the rejects gone (as the reject editor's merge leaves it), OBLONIX is offered.
  fs::remove(file("ABC1234.QRJ"));
  // The menu does not watch the folder. After a file is removed behind its back it has to be told
  // to look again.
  commands->UpdateMenuState(kMenuStateFileOpen);
  EXPECT_EQ(Menu().Column(), 4);
  // Emptied so that Texts() covers only the next command.
  dialogs.requests.clear();
  commands->ProcessOblonixMnuClick();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Process Completed."});
  EXPECT_TRUE(exists("ABC1234.OBX"));
  EXPECT_TRUE(exists("ABC1234.OST"));
  // The first stage's message file went after the second stage.
  EXPECT_FALSE(exists("ABC1234.QMS"));
  EXPECT_EQ(Menu().Column(), 5);
  EXPECT_TRUE(Menu().Shown("ViewUCodesMnu"));
  EXPECT_TRUE(Menu().Shown("ViewOblonixStatsMnu"));
  EXPECT_TRUE(Menu().Shown("RerunOblonixMnu"));

  commands->ViewUCodesMnuClick();
  // Two views show a file of another kind than their command's name suggests: the U codes come
  // from the .OXO and the QUIL input, below, from the .RPT.
  EXPECT_EQ(shared.reports.back().file, file("ABC1234.OXO").string());
  commands->ViewOblonixStatsMnuClick();
  EXPECT_EQ(shared.reports.back().file, file("ABC1234.OST").string());
  commands->ViewQUILInputMnuClick();
  EXPECT_EQ(shared.reports.back().file, file("ABC1234.RPT").string());

  // Rerun OBLONIX: the .OIN made again from the .OBX, the stage run again.
  const std::string obx = bytes("ABC1234.OBX");
  // With the .OIN deleted, the rerun can only succeed by making its own from the .OBX.
  fs::remove(file("ABC1234.OIN"));
  dialogs.requests.clear();
  commands->RerunOblonixMnuClick();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Process Completed."});
  EXPECT_TRUE(exists("ABC1234.OIN"));
  // The same input has to give the same .OBX, byte for byte.
  EXPECT_EQ(bytes("ABC1234.OBX"), obx);

  commands->FileCloseMnuClick();
  EXPECT_EQ(State().Caption(), "Quil");
  EXPECT_EQ(Menu().Column(), 0);
  EXPECT_FALSE(quil->FileIsOpen());
  EXPECT_EQ(quil->CurrentFileName(), "");
}

TEST_F(CommandsTest, TheRunCommandsCheckTheirFilesSizes) {
  // Each row is one side of a size limit: 12 bytes are enough for a .QIN or .OIN and 5 for a .QRJ,
  // one byte less is refused. The "no .QRJ" row writes an unrelated .XXX, so the missing file is
  // treated like one that is too small.
  struct Case {
    const char* what;
    void (TQuilCommands::*command)();
    const char* kind;
    size_t size;
    const char* refusal;  // nullptr: the stage runs
  } cases[] = {
      {"a .QIN of a header line alone", &TQuilCommands::ProcessQUILInputMnuClick, ".QIN", 11, kNoQinRecordsMessage},
      {"a .QIN of 12 bytes", &TQuilCommands::ProcessQUILInputMnuClick, ".QIN", 12, nullptr},
      {"a .QRJ of 4 bytes", &TQuilCommands::ProcessQUILRejectsMnuClick, ".QRJ", 4, kNoQrjRecordsMessage},
      {"a .QRJ of 5 bytes", &TQuilCommands::ProcessQUILRejectsMnuClick, ".QRJ", 5, nullptr},
      {"no .QRJ", &TQuilCommands::ProcessQUILRejectsMnuClick, ".XXX", 0, kNoQrjRecordsMessage},
      {"an .OIN of 11 bytes", &TQuilCommands::ProcessOblonixMnuClick, ".OIN", 11, kNoOinRecordsMessage},
      {"an .OIN of 12 bytes", &TQuilCommands::ProcessOblonixMnuClick, ".OIN", 12, nullptr},
      {"an .OBX of 11 bytes", &TQuilCommands::RerunOblonixMnuClick, ".OBX", 11, kNoObxRecordsMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied for each row, or a reject or output file of the row before would
    // change what this one finds.
    for (const auto& entry : fs::directory_iterator(data())) fs::remove(entry.path());
    WriteRecords("ABC1234.QIN", FixtureBatch());
    calls = {};
    Make(true);
    OpenFile("ABC1234.QIN");
    // Written after the open. For the .QIN rows this overwrites the opened batch, which shows that
    // the size is checked when the command runs and not when the file is opened.
    WriteData("ABC1234" + std::string(c.kind), std::string(c.size, '0'));
    dialogs.requests.clear();
    (commands.get()->*c.command)();
    // A refusal must leave the stages untouched; otherwise exactly one run is expected.
    if (c.refusal != nullptr) {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.refusal});
      EXPECT_TRUE(calls.runs.empty());
    } else {
      EXPECT_EQ(Texts(), std::vector<std::string>{kProcessCompletedMessage});
      EXPECT_EQ(calls.runs.size(), 1u);
    }
  }
}

TEST_F(CommandsTest, ARerunWhoseOinCannotBeMadeIsRefused) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  Make(true);
  OpenFile("ABC1234.QIN");
  // At 422 bytes the .OBX is well above the size limit, so the refusal can only come from the
  // failed .OIN.
  WriteData("ABC1234.OBX", std::string(420, 'x') + "\r\n");
  // The .OIN's place is taken by a folder that cannot be moved aside: it cannot be written.
  fs::create_directories(file("ABC1234.OIN"));
  // The entry inside makes the .OI$ folder non-empty, and a rename cannot replace a folder that
  // has content.
  fs::create_directories(file("ABC1234.OI$") / "held");
  dialogs.requests.clear();
  commands->RerunOblonixMnuClick();
  const std::vector<std::string> texts = Texts();
  ASSERT_FALSE(texts.empty());
  // Only the last message is compared, as the failed write may have shown its own before it.
  EXPECT_EQ(texts.back(), kNoRerunOinMessage);
  EXPECT_TRUE(calls.runs.empty());
}

TEST_F(CommandsTest, WhileAStageRunsTheWindowRefusesEveryCommandAndItsClose) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  WriteRecords("DEF5678.QIN", FixtureBatch());
  Make(true);
  OpenFile("ABC1234.QIN");
  // Filled in while the stage runs and checked after it has returned.
  struct Seen {
    bool running = false;
    std::string panel;
    bool closeAllowed = true;
    int reports = 0;
  } seen;
  // Called from inside the stage, which is the only moment the running state can be seen: the
  // command does not return until the stage ends.
  calls.during = [&] {
    seen.running = commands->Running();
    seen.panel = State().Panels()[0];
    seen.closeAllowed = commands->FormCloseQuery();
    // An answer is queued on purpose: if the open were not refused, DEF5678.QIN would become
    // current and the file name check below would fail.
    shared.openAnswers.push_back(file("DEF5678.QIN").string());
    commands->FileOpenMnuClick();
    commands->FileCloseMnuClick();
    commands->FileExitMnuClick();
    commands->ProcessQUILInputMnuClick();
    commands->ViewQUILInputMnuClick();
    commands->ToolsOptionsMnuClick();
    seen.reports = static_cast<int>(shared.reports.size());
  };
  dialogs.requests.clear();
  commands->ProcessQUILInputMnuClick();
  EXPECT_TRUE(seen.running);
  EXPECT_EQ(seen.panel, kProcessingPanel);
  EXPECT_FALSE(seen.closeAllowed);
  EXPECT_EQ(seen.reports, 0);
  // A nested run that got through would add a second entry.
  EXPECT_EQ(calls.runs, std::vector<std::string>{"input"});
  EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
  EXPECT_EQ(window->CloseRequests(), 0);
  EXPECT_TRUE(shared.options.empty());
  // No question was asked meanwhile; the run ended as it does.
  EXPECT_EQ(Texts(), std::vector<std::string>{kProcessCompletedMessage});
  EXPECT_FALSE(commands->Running());
  // With no stage running the close depends on the question: No keeps the window, Yes lets it
  // close.
  dialogs.Plan(mrNo);
  EXPECT_FALSE(commands->FormCloseQuery());
  dialogs.Plan(mrYes);
  EXPECT_TRUE(commands->FormCloseQuery());
}

TEST_F(CommandsTest, AnOpenedFileRefusedByItsLayoutOrItsDataYear) {
  // The first six characters, 200201, give the line its old layout; the rest is filler up to 261
  // characters.
  WriteData("OLD2002.QIN", std::string(261, '0').replace(0, 6, "200201") + "\r\n");
  WriteRecords("Y2009AA.QIN", FixtureRecords({"I219"}, "2009"));
  WriteRecords("ABC1234.QIN", FixtureBatch());
  Make();
  OpenFile("ABC1234.QIN");
  ASSERT_EQ(Menu().Column(), 2);

  // The layout: no file in the window; the controller keeps the name.
  dialogs.Plan(mrYes);
  OpenFile("OLD2002.QIN");
  // The question about the open file comes first and the layout is looked at after it, so
  // ABC1234.QIN is already closed when the new file is refused.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"The File " + file("ABC1234.QIN").string() + " is still open, close it?",
                                               kOldFormatMessage}));
  EXPECT_EQ(Menu().Column(), 0);
  EXPECT_EQ(State().Caption(), "Quil");
  // The name is kept although no file is open, so a name in the controller does not by itself mean
  // an open file.
  EXPECT_FALSE(quil->FileIsOpen());
  EXPECT_EQ(quil->CurrentFileName(), file("OLD2002.QIN").string());

  // The data year declined: the file is closed.
  dialogs.requests.clear();
  dialogs.Plan(mrNo);
  OpenFile("Y2009AA.QIN");
  // There is no closing question this time: the name left from the refused file does not count as
  // an open one.
  EXPECT_EQ(Texts(), std::vector<std::string>{kDataYearQuestion});
  EXPECT_EQ(Menu().Column(), 0);
  EXPECT_EQ(quil->CurrentFileName(), "");

  // Accepted.
  dialogs.Plan(mrYes);
  OpenFile("Y2009AA.QIN");
  EXPECT_EQ(Menu().Column(), 2);
  EXPECT_EQ(State().Caption(), "Quil-" + file("Y2009AA.QIN").string());
}

TEST_F(CommandsTest, AnOpenEndedWithoutAFileAfterClosingTheOpenOne) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  Make();
  OpenFile("ABC1234.QIN");
  // Close the open file? Yes; then the dialog is cancelled.
  dialogs.Plan(mrYes);
  // No open answer is queued, which acts as Cancel. The old file was closed before the dialog and
  // does not come back.
  commands->FileOpenMnuClick();
  EXPECT_EQ(quil->CurrentFileName(), "");
  EXPECT_EQ(State().Caption(), "Quil");
  EXPECT_EQ(Menu().Column(), 0);
}

// The file is reopened while the controller and window are created, with no command given, yet the
// same checks apply: a refused file leaves column 0 and the plain caption.
TEST_F(CommandsTest, TheReopenedLastFileIsCheckedAtCreation) {
  struct Case {
    const char* what;
    std::string content;
    int answer;
    int column;
    bool captionShowsFile;
  } cases[] = {
      {"a good input", testing::CrLfLines(FixtureBatch()), mrNo, 2, true},
      {"a layout of 2002", std::string(261, '0').replace(0, 6, "200201") + "\r\n", mrNo, 0, false},
      {"a data year declined", testing::CrLfLines(FixtureRecords({"I219"}, "2009")), mrNo, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteData("ABC1234.QIN", c.content);
    // The settings are written first, then loaded and extended by the two keys, so the other
    // settings stay as they were. All of it must be on disk before Make.
    WriteSettings();
    IniFile ini;
    ini.Load(program() / "PLOX2003.INI");
    ini.Write("Quil", "AutoOpenLastFileOpened", "true");
    ini.Write("Quil", "LastFileOpened", file("ABC1234.QIN").string());
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI", ini.Bytes()));
    dialogs.Plan(c.answer);
    Make();
    EXPECT_EQ(Menu().Column(), c.column);
    EXPECT_EQ(State().Caption() != "Quil", c.captionShowsFile);
    EXPECT_EQ(quil->FileIsOpen(), c.column != 0);
    // The good input asks no question, so its planned answer is left over and would otherwise be
    // given to the next row.
    dialogs.planned.clear();
    // Taken down in reverse order of creation before the next row writes its own files.
    commands.reset();
    window.reset();
    quil.reset();
  }
}

TEST_F(CommandsTest, TheDebuggingSwitchKey) {
  Make();
  // Set off explicitly, so that the first key press is known to switch it on.
  quil->SetDebuggingFlag(false);
  commands->DebugSwitchKey();
  EXPECT_TRUE(quil->DebuggingFlag());
  EXPECT_EQ(State().Panels()[0], "Messages ON");
  EXPECT_TRUE(State().StatusBarRed());
  commands->DebugSwitchKey();
  EXPECT_FALSE(quil->DebuggingFlag());
  EXPECT_EQ(State().Panels()[0], "Messages OFF");
  EXPECT_FALSE(State().StatusBarRed());
  EXPECT_EQ(Texts(), (std::vector<std::string>{kMessagesOnMessage, kMessagesOffMessage}));

  // With a file open nothing changes.
  WriteRecords("ABC1234.QIN", FixtureBatch());
  OpenFile("ABC1234.QIN");
  dialogs.requests.clear();
  // With a file open the key only shows its message; the flag, the switch and the panel keep the
  // values of the second press.
  commands->DebugSwitchKey();
  EXPECT_EQ(Texts(), std::vector<std::string>{kCloseBeforeSwitchMessage});
  EXPECT_FALSE(quil->DebuggingFlag());
  EXPECT_FALSE(State().DebugSwitch());
  EXPECT_EQ(State().Panels()[0], "Messages OFF");
}

TEST_F(CommandsTest, OptionsAboutAndHelp) {
  Make();
  commands->ToolsOptionsMnuClick();
  ASSERT_EQ(shared.options.size(), 1u);
  EXPECT_EQ(shared.options[0].program, "Quil");
  commands->HelpAboutQUILMnuClick();
  ASSERT_EQ(shared.abouts.size(), 1u);
  EXPECT_EQ(shared.abouts[0].caption, "About QUIL for Windows");
  EXPECT_EQ(shared.abouts[0].version, "2010.10");
  commands->FileExitMnuClick();
  // Exit does not close anything itself; it asks the window to close, once.
  EXPECT_EQ(window->CloseRequests(), 1);
}

}  // namespace
}  // namespace plox::quil
