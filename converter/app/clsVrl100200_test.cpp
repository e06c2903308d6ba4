#include "converter/app/clsVrl100200.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "converter/app/ConverterWindow.h"
#include "converter/app/clsConverterCommands.h"
#include "converter/app/converter_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::ConverterFolders;
using testing_support::Entries;
using testing_support::StandInScript;
namespace fs = std::filesystem;

// The ConverterFolders base is built before the members, so the folders, tables and settings exist
// by the time a test body starts. Controllers are locals of the test bodies and so die before the
// fixture's members, which they still use through the dialogs and the script.
class ConverterTest : public ::testing::Test, public ConverterFolders {
 protected:
  // A controller over the folders with the stand-in passes.
  std::unique_ptr<TVrl100200> MakeController() { return testing_support::StandInController(program(), script); }
  // Opens `name` of the data folder through File > Open.
  void Open(TConverterCommands& commands, const std::string& name) {
    // The answer is queued before the click, because the fake dialog has to have it ready when
    // FileOpenClick asks for a file.
    dialogs.openAnswers.push_back((data() / name).string());
    commands.FileOpenClick();
  }

  // Each fake is declared before the scope object that installs it. Members are destroyed in
  // reverse order, so the scope ends while its fake is still alive.
  FakeUserDialogs messages;
  ScopedUserDialogs scopedMessages{messages};
  FakeSharedDialogs dialogs;
  ScopedSharedDialogs scopedDialogs{dialogs};
  StandInScript script;
};

TEST_F(ConverterTest, OpenRefusesAnythingButA10NFileAndUpperCasesTheName) {
  auto controller = MakeController();
  TStateConverterWindow window(controller->GetTitle());
  TConverterCommands commands(*controller, window);
  commands.FormCreate();

  // X.TXT is never created, yet the one message is about the kind of file and not about a missing
  // one: the name is judged first. After the refusal the caption and the menu are still those of a
  // window without a file.
  Open(commands, "X.TXT");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNotA10NMessage});
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(controller->CurrentFileName(), "");
  EXPECT_EQ(window.State().Caption(), "VOREL200");
  EXPECT_EQ(window.State().MenuState(), 0);

  Make10N("x.10n", 1);
  Open(commands, "x.10n");
  EXPECT_TRUE(controller->FileIsOpen());
  // Upper-casing touches the file name alone. The folder part keeps its letters, which matters
  // where the file system tells "Data" from "DATA".
  EXPECT_EQ(controller->CurrentFileName(), (data() / "X.10N").string());
  EXPECT_EQ(window.State().Caption(), "VOREL200-" + (data() / "X.10N").string());
  EXPECT_EQ(window.State().MenuState(), 1);
  EXPECT_EQ(dialogs.openRequests.back().Filter, "Vrl200 (*.10n)|*.10n");
  EXPECT_EQ(dialogs.openRequests.back().DefaultExt, "*.10n");
  EXPECT_EQ(dialogs.openRequests.back().InitialDir, data().string());
  // The input is found in its own letter case.
  controller->SetRunFileNames();
  EXPECT_EQ(controller->RunFiles().input, data() / "x.10n");
  // The outputs take their stem from the upper-cased name, so x.10n is read but X.2IN is written.
  EXPECT_EQ(controller->RunFiles().pass1Output, data() / "X.2IN");
}

// The multiple-cause switch picks the kind of the reject file, .VRJ when on and .2RJ when off. The
// message-file switch decides which extra files are opened. The four cases cover each pairing, to
// show that neither switch disturbs the other.
TEST_F(ConverterTest, TheFileSetFollowsBothSwitches) {
  struct Case {
    bool multipleCause;
    bool messageFiles;
    const char* rejectFile;
  };
  for (const Case& c : {Case{true, false, "AL10001.VRJ"}, Case{false, false, "AL10001.2RJ"}, Case{true, true, "AL10001.VRJ"},
                        Case{false, true, "AL10001.2RJ"}}) {
    SCOPED_TRACE(std::string(c.rejectFile) + (c.messageFiles ? " with messages" : ""));
    // Must come before MakeController: the multiple-cause switch is read from the settings at
    // construction, while the message-file switch is set on the live controller.
    WriteSettings({}, c.multipleCause);
    Make10N("AL10001.10N", 2);
    auto controller = MakeController();
    controller->SetMessageFiles(c.messageFiles);
    controller->SetCurrentFileName((data() / "AL10001.10N").string());

    // At File > Open only the names.
    controller->SetRunFileNames();
    // Held by reference on purpose. The second SetRunFileNames and ClosePass100Files change the
    // same object, so the later checks see the streams open and closed without fetching it again.
    const TFirstPassFiles& files = controller->RunFiles();
    EXPECT_EQ(files.batchName, "AL10001");
    EXPECT_EQ(files.rejectFile, data() / c.rejectFile);
    EXPECT_EQ(files.statistics, data() / "AL10001.1ST");
    EXPECT_EQ(files.messages, data() / "AL10001.1MS");
    EXPECT_EQ(files.rawRejects, data() / "AL10001.1RJ");
    EXPECT_EQ(files.invalidErns, data() / "AL10001.1EE");
    EXPECT_EQ(files.qinFile, data() / "AL10001.QIN");
    EXPECT_EQ(files.pass2Statistics, data() / "AL10001.2ST");
    EXPECT_EQ(files.tableFolder1, tables());
    EXPECT_EQ(files.tableFolder2, tables());
    // Without the argument SetRunFileNames creates nothing, so opening a file through the menu
    // leaves the earlier outputs on disk untouched.
    EXPECT_FALSE(files.AnyOpen());

    // At a run's start the files are opened too.
    controller->SetRunFileNames(true);
    EXPECT_NE(files.inputStream, nullptr);
    EXPECT_TRUE(files.pass1OutputFile.IsOpen());
    EXPECT_TRUE(files.termErrorsFile.IsOpen());
    // These three files are opened with the message files on and stay closed otherwise, while the
    // .2IN and the term errors file are opened in both cases.
    EXPECT_EQ(files.messagesFile.IsOpen(), c.messageFiles);
    EXPECT_EQ(files.rawRejectsFile.IsOpen(), c.messageFiles);
    EXPECT_EQ(files.invalidErnsFile.IsOpen(), c.messageFiles);
    // The second pass gets its own set of names. It has to agree with the first pass's set on the
    // reject file, or the two passes would speak of different files.
    const TSecondPassNames names = controller->SecondPassNames();
    EXPECT_EQ(names.rejectFile, data() / c.rejectFile);
    EXPECT_EQ(names.messageFiles, c.messageFiles);
    EXPECT_EQ(names.multipleCauseActive, c.multipleCause);
    controller->ClosePass100Files();
    // Closing removes nothing: the .2IN is still there although no record was written to it.
    // Removal of leftovers is a separate step of a run.
    EXPECT_FALSE(files.AnyOpen());
    EXPECT_TRUE(fs::exists(data() / "AL10001.2IN"));
  }
  EXPECT_TRUE(messages.Texts().empty());
}

// An absent input gives a null stream and no message, so code that reads inputStream has to test
// it for null. An output that cannot be created does give a message.
TEST_F(ConverterTest, AMissingInputReadsAsEmptyAndAnUncreatableOutputIsReported) {
  auto controller = MakeController();
  controller->SetCurrentFileName((data() / "AL10009.10N").string());
  controller->SetRunFileNames(true);
  EXPECT_EQ(controller->RunFiles().inputStream, nullptr);
  EXPECT_TRUE(controller->RunFiles().pass1OutputFile.IsOpen());
  EXPECT_TRUE(messages.Texts().empty());
  controller->ClosePass100Files();

  // A data folder that is not there: each output is reported and skipped.
  controller->SetDataPath((data() / "gone").string());
  // The batch name survives the change of data path: the outputs are now sought as gone/AL10009.*.
  // With the message files off two outputs are opened, hence exactly two messages.
  controller->SetRunFileNames(true);
  const std::string gone = (data() / "gone").string();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Cannot open " + gone + "/AL10009.2IN No such file or directory",
                                                         "Cannot open " + gone + "/AL10009.1TE No such file or directory"}));
  EXPECT_FALSE(controller->RunFiles().pass1OutputFile.IsOpen());
  controller->ClosePass100Files();
  // Closing files that were never opened is allowed and adds no third message.
  EXPECT_EQ(messages.Texts().size(), 2u);
}

TEST_F(ConverterTest, DeleteOldOutputsRemovesExactlyTheSixKindsOfThisBatch) {
  // The lower-case al10001.qrj shows that stem and kind are compared without regard to letter
  // case. AL10001X.QIN and AL10001.QIN.BAK guard against a match on a mere prefix: the whole stem
  // and the whole extension must fit.
  for (const char* name : {"AL10001.VRJ", "AL10001.QIN", "al10001.qrj", "AL10001.OIN", "AL10001.OBX", "AL10001.QMS",  // the six
                           "AL10001.10N", "AL10001.2ST", "AL10001.1ST", "AL10001.RPT", "AL10002.QIN", "AL10001X.QIN", "AL10001.QIN.BAK"}) {
    EXPECT_TRUE(WriteFileAtomically(data() / name, "x"));
  }
  auto controller = MakeController();
  // Not a batch name: nothing goes.
  controller->SetCurrentFileName((data() / "AL1000.10N").string());
  EXPECT_TRUE(WriteFileAtomically(data() / "AL1000.QIN", "x"));
  // The name has one digit fewer than AL10001 and is not taken as a batch. That counts as success
  // with nothing to do, so the result is true and the .QIN stays.
  EXPECT_TRUE(controller->DeleteOldOutputs());
  EXPECT_TRUE(fs::exists(data() / "AL1000.QIN"));
  // Taken away by hand, since the full folder listing below would otherwise contain it.
  fs::remove(data() / "AL1000.QIN");

  controller->SetCurrentFileName((data() / "AL10001.10N").string());
  EXPECT_TRUE(controller->DeleteOldOutputs());
  // The statistics and the .RPT of the batch are not among the six kinds and outlive the call. The
  // list is in byte order, in which '.' sorts before 'X'.
  EXPECT_EQ(Entries(data()), (std::vector<std::string>{"AL10001.10N", "AL10001.1ST", "AL10001.2ST", "AL10001.QIN.BAK", "AL10001.RPT",
                                                         "AL10001X.QIN", "AL10002.QIN"}));
}

TEST(FinishRunFiles, RemovesTheEmptyByProductsOfTheWholeFolder) {
  TestFolder dir;
  struct Case {
    const char* name;
    size_t size;
    bool kept;
  };
  // The rules behind the table: an empty file goes, unless it is a .QIN or a temporary ending in
  // .tmp$, in either letter case. A .VRJ also goes when it is very short: 99 bytes is removed and
  // 263 is kept. AL10001.VRJ.OLD has 50 bytes but another extension, so the size rule does not
  // reach it.
  const Case cases[] = {
      {"AL10001.1TE", 0, false},           {"AL10001.1EE", 0, false},         {"AL10001.1RJ", 0, false},
      {"AL10001.1MS", 0, false},           {"OTHER.TXT", 0, false},      {"AL10002.QIN", 0, true},
      {"al10003.qin", 0, true},            {"AL10001.QIN", 261, true},        {"AL10001.VRJ", 99, false},
      {"al10002.vrj", 0, false},           {"AL10001X.VRJ", 263, true},       {"AL10001.VRJ.OLD", 50, true},
      {"AL10001.1ST", 40, true},           {"X.OIN.123.1.tmp$", 0, true}, {"AL10001.VRJ.77.2.TMP$", 10, true},
  };
  // ASSERT and not EXPECT: a file that was never written would pass for one that was removed, and
  // the cases with kept false would prove nothing.
  for (const Case& c : cases) ASSERT_TRUE(WriteFileAtomically(dir / c.name, std::string(c.size, 'x')));
  fs::create_directory(dir / "EMPTYDIR.1TE");
  EXPECT_TRUE(WriteFileAtomically(dir / "target.dat", ""));
  // The cleanup must judge a link by itself and not by what it points to. Followed, LINK.1TE would
  // look like an empty by-product and DANGLING.VRJ like a file that does not exist.
  fs::create_symlink(dir / "target.dat", dir / "LINK.1TE");
  fs::create_symlink(dir / "missing", dir / "DANGLING.VRJ");

  FinishRunFiles(dir.path());
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), c.kept) << c.name;
  EXPECT_TRUE(fs::is_directory(dir / "EMPTYDIR.1TE"));
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.1TE"));
  // is_symlink looks at the link itself. fs::exists follows it and would answer false here even
  // though the link is still in the folder.
  EXPECT_TRUE(fs::is_symlink(dir / "DANGLING.VRJ"));
  // The link's empty target is an ordinary empty file of the folder: it goes, the link stays.
  EXPECT_FALSE(fs::exists(dir / "target.dat"));
}

TEST_F(ConverterTest, ProcessAllRunsBothPassesAndLeavesTheReports) {
  Make10N("AL10001.10N", 3);
  EXPECT_TRUE(WriteFileAtomically(data() / "AL10001.QRJ", "old rejects of the coding front end"));
  EXPECT_TRUE(WriteFileAtomically(data() / "AL10002.QIN", ""));
  auto controller = MakeController();
  TStateConverterWindow window(controller->GetTitle());
  TConverterCommands commands(*controller, window);
  commands.FormCreate();
  Open(commands, "AL10001.10N");
  // No .2ST exists yet, so the report item is disabled. The same item is checked again after the
  // run, when the file is there.
  EXPECT_FALSE(window.State().Enabled("Reports200Stats"));

  commands.ProcessAllClick();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Process Completed."});
  // The order is part of the contract. The dictionary is freed once before it is prepared, to drop
  // what an earlier run may have left, and again after the statistics. The second pass starts
  // after the first has given up its dictionary and its tables.
  EXPECT_EQ(script.calls,
            (std::vector<std::string>{"FreeDictionary", "PrepareDictionary", "OpenDictionaryTable", "Run",
                                      "WriteStatistics", "FreeDictionary", "CloseProcessingTables",
                                      "SecondPass AL10001.2IN -> AL10001.QIN, AL10001.VRJ, AL10001.2ST"}));
  // Leaving to start the second pass is withdrawn once the run is over, and the processing context
  // is gone, so nothing of this run carries over to the next.
  EXPECT_FALSE(controller->SecondPassAllowed());
  EXPECT_FALSE(controller->HasProcessingContext());
  // The .2IN goes without the message files; the empty .1TE goes; the empty QIN of B2 stays; the
  // table listing is written beside the file.
  EXPECT_EQ(Entries(data()), (std::vector<std::string>{"AL10001.10N", "AL10001.1ST", "AL10001.2ST", "AL10001.QIN", "AL10001.TBV", "AL10001.VRJ",
                                                         "AL10002.QIN"}));
  EXPECT_EQ(window.State().MenuState(), 1);
  for (const char* item : {"Reports100Stats", "Reports200Stats", "ReportsRejects", "ProcessAll"}) {
    EXPECT_TRUE(window.State().Enabled(item)) << item;
  }
  EXPECT_EQ(window.State().Panels()[0], "");
}

// The first pass has told that it cannot tell the layout; the window then reports the run as
// aborted, never as completed, and no second pass runs.
TEST_F(ConverterTest, AFileOfNoKnownLayoutIsNoCompletedProcess) {
  Make10N("AL10001.10N", 3);
  script.layoutUnknown = true;
  auto controller = MakeController();
  TStateConverterWindow window(controller->GetTitle());
  TConverterCommands commands(*controller, window);
  commands.FormCreate();
  Open(commands, "AL10001.10N");
  commands.ProcessAllClick();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Process Aborted."});
  // Even the table listing is absent, unlike after a completed run, so the folder is as it was
  // before the click.
  EXPECT_EQ(Entries(data()), std::vector<std::string>{"AL10001.10N"});
  EXPECT_FALSE(window.State().Enabled("Reports200Stats"));
}

TEST_F(ConverterTest, WithMessageFilesTheRunKeepsThe2INAndMergesTheMessages) {
  Make10N("AL10001.10N", 2);
  auto controller = MakeController();
  // Has to be set before ProcessAll, which opens the message files at the start of the run.
  controller->SetMessageFiles(true);
  controller->SetCurrentFileName((data() / "AL10001.10N").string());
  ASSERT_TRUE(controller->ProcessAll());
  EXPECT_EQ(FileBytes(data() / "AL10001.2IN"), "2IN record 1\r\n2IN record 2\r\n");
  EXPECT_EQ(FileBytes(data() / "AL10001.1MS"), "message 1\r\nmessage 2\r\n");
  EXPECT_TRUE(fs::exists(data() / "AL10001.3MS"));
  EXPECT_FALSE(fs::exists(data() / "AL10001.1RJ"));  // empty by-products go
  EXPECT_FALSE(fs::exists(data() / "AL10001.1EE"));
  // The merge comes last, after the second pass, so that the messages of both passes can go into
  // the .3MS.
  EXPECT_EQ(script.calls.back(), "MergeMessageFiles");
}

TEST_F(ConverterTest, EveryStopOfARunSaysWhyAndLeavesNoOutputOfIt) {
  // Each case arranges one cause of a stop and states what the user is told, what ProcessAll
  // returns and which files remain.
  struct Case {
    const char* what;
    std::function<void(StandInScript&, ConverterFolders&)> arrange;
    bool messageFiles;
    // These are the controller's own messages. A cancelled run has none here, because the closing
    // "Process Completed." or "Process Aborted." appears when the run is started through
    // ProcessAllClick.
    std::vector<std::string> texts;
    // An input without records counts as completed: the user is told so, the result is true and a
    // .TBV is left, but no .QIN and no statistics.
    bool completed;
    std::vector<std::string> left;  // the data folder afterwards
  };
  const std::vector<Case> cases = {
      {"tables unusable",
       [](StandInScript&, ConverterFolders& f) {
         // Table and index are both removed. The loss is noticed at the run and not at
         // construction, as the single expected message shows.
         fs::remove(f.tables() / "BBD.DBF");
         fs::remove(f.tables() / "BBD.CDX");
       },
       false,
       {kTablesMessage},
       false,
       {"AL10001.10N"}},
      {"word list missing",
       [](StandInScript& s, ConverterFolders&) { s.dictionaryLoads = false; },
       false,
       {kDictionaryFailureMessage, kTablesMessage},
       false,
       {"AL10001.10N"}},
      {"no records", [](StandInScript& s, ConverterFolders&) { s.recordsRead = 0; }, false, {kNoRecordsMessage}, true,
       {"AL10001.10N", "AL10001.TBV"}},
      {"first pass cancelled", [](StandInScript& s, ConverterFolders&) { s.cancelFirstPass = true; }, false, {},
       false, {"AL10001.10N"}},
      {"first pass cancelled with message files", [](StandInScript& s, ConverterFolders&) { s.cancelFirstPass = true; },
       true, {}, false, {"AL10001.10N", "AL10001.1MS", "AL10001.2IN"}},
      // A file of no known layout is not converted: no statistics, no second pass.
      {"layout unknown", [](StandInScript& s, ConverterFolders&) { s.layoutUnknown = true; }, false, {}, false,
       {"AL10001.10N"}},
      {"layout unknown with message files", [](StandInScript& s, ConverterFolders&) { s.layoutUnknown = true; }, true,
       {}, false, {"AL10001.10N", "AL10001.1MS", "AL10001.2IN"}},
      // Nothing of a failed run is put in place but, with the message files, its .2IN and .1MS.
      {"second pass failed", [](StandInScript& s, ConverterFolders&) { s.secondPassFails = true; }, false, {}, false,
       {"AL10001.10N"}},
      {"second pass failed with message files", [](StandInScript& s, ConverterFolders&) { s.secondPassFails = true; },
       true, {}, false, {"AL10001.10N", "AL10001.1MS", "AL10001.2IN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh folders and a fresh script per case, because an arrangement may delete tables or leave
    // files that would spoil the next case's listing.
    ConverterFolders folders;
    StandInScript caseScript;
    c.arrange(caseScript, folders);
    folders.Make10N("AL10001.10N", 2);
    // An earlier conversion of the batch is removed by the run whatever happens.
    EXPECT_TRUE(WriteFileAtomically(folders.data() / "AL10001.VRJ", std::string(150, 'x')));
    EXPECT_TRUE(WriteFileAtomically(folders.data() / "AL10001.QIN", "old"));
    FakeUserDialogs caseMessages;
    // Replaces the fixture's fake for the length of one case, so the texts compared below belong
    // to this case alone.
    ScopedUserDialogs scoped(caseMessages);
    auto controller = testing_support::StandInController(folders.program(), caseScript);
    controller->SetMessageFiles(c.messageFiles);
    controller->SetCurrentFileName((folders.data() / "AL10001.10N").string());
    EXPECT_EQ(controller->ProcessAll(), c.completed);
    EXPECT_EQ(caseMessages.Texts(), c.texts);
    EXPECT_EQ(Entries(folders.data()), c.left);
    // Whatever the cause of the stop, the context is released and the files are closed. A new exit
    // path in ProcessAll has to keep this, or the next run meets open files.
    EXPECT_FALSE(controller->HasProcessingContext());
    EXPECT_FALSE(controller->RunFiles().AnyOpen());
  }
}

TEST_F(ConverterTest, ARunAfterACancelledOneWorksNormally) {
  Make10N("AL10001.10N", 2);
  auto controller = MakeController();
  controller->SetCurrentFileName((data() / "AL10001.10N").string());
  script.cancelFirstPass = true;
  EXPECT_FALSE(controller->ProcessAll());
  // The same controller is used again and reads the changed script through its reference; a new
  // one would hide state left over from the cancelled run.
  script.cancelFirstPass = false;
  // Without this the calls of the cancelled run would stand in front and the comparison with a
  // normal run's sequence would fail.
  script.calls.clear();
  EXPECT_TRUE(controller->ProcessAll());
  EXPECT_EQ(script.calls,
            (std::vector<std::string>{"FreeDictionary", "PrepareDictionary", "OpenDictionaryTable", "Run",
                                      "WriteStatistics", "FreeDictionary", "CloseProcessingTables",
                                      "SecondPass AL10001.2IN -> AL10001.QIN, AL10001.VRJ, AL10001.2ST"}));
  EXPECT_TRUE(fs::exists(data() / "AL10001.QIN"));
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(ConverterSettings, AMissingSectionIsWrittenWithItsDefaults) {
  TestFolder dir;
  fs::create_directories(dir / "Tables");
  // An empty CVTERN.W99 is enough to make the table folder acceptable. Without it the constructor
  // would add the messages about the missing table, and the single expected text would not match.
  EXPECT_TRUE(WriteFileAtomically(dir / "Tables" / "CVTERN.W99", ""));
  // Another program's section with a DataPath of its own: its value must be neither taken over nor
  // changed.
  EXPECT_TRUE(WriteFileAtomically(dir / "PLOX2003.INI", "[OmniVOREL]\r\nDataPath=elsewhere\r\n"));
  FakeUserDialogs messages;
  ScopedUserDialogs scoped(messages);
  {
    // The inner block ends the controller before the settings are read back, so that what its
    // destructor stores is on disk too.
    TVrl100200 controller(dir.path());
    EXPECT_EQ(controller.DataPath(), (dir / "Data").string());
    EXPECT_EQ(controller.TablePath(), (dir / "Tables").string());
    EXPECT_TRUE(controller.MultipleCauseActive());
    EXPECT_FALSE(controller.AutoOpenLastFileOpened());
    EXPECT_EQ(controller.ProductName(), "VOREL200");
    EXPECT_EQ(controller.Version(), "2010.10");
  }
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Path information not found. Paths set to defaults."});
  const std::string ini = FileBytes(dir / "PLOX2003.INI");
  EXPECT_NE(ini.find("[OmniVOREL]\r\nDataPath=elsewhere"), std::string::npos) << ini;
  for (const std::string& line :
       {"DataPath=" + (dir / "Data").string(), "TablePath=" + (dir / "Tables").string(),
        std::string("AutoOpenLastFileOpened=false"), std::string("MultipleCauseActive=true"),
        std::string("LastFileOpened=Empty")}) {
    EXPECT_NE(ini.find("[VOREL200]"), std::string::npos);
    // The search starts at the section header, because DataPath= also stands in the [OmniVOREL]
    // section and a search from the top could stop there.
    EXPECT_NE(ini.find(line + "\r\n", ini.find("[VOREL200]")), std::string::npos) << line << "\n" << ini;
  }
}

TEST(ConverterSettings, WithoutCvternTheTablePathIsResetWithTwoMessages) {
  TestFolder dir;
  fs::create_directories(dir / "Elsewhere");
  // The section is present, so the message about missing path information does not come. Elsewhere
  // exists but holds no CVTERN, and that is what causes the reset. The default is taken although
  // no Tables folder exists here.
  EXPECT_TRUE(WriteFileAtomically(dir / "PLOX2003.INI", "[VOREL200]\r\nDataPath=" + (dir / "Data").string() +
                                                 "\r\nTablePath=" + (dir / "Elsewhere").string() + "\r\n"));
  FakeUserDialogs messages;
  ScopedUserDialogs scoped(messages);
  TVrl100200 controller(dir.path());
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"Critical VOREL200 table CVTERN missing.", "Table Path reset to default."}));
  EXPECT_EQ(controller.TablePath(), (dir / "Tables").string());
}

TEST_F(ConverterTest, TheDestructorStoresTheFileAndTurnsTheReopeningOff) {
  // Overwrites the fixture's settings before the controller is built, since reopening the last
  // file happens in the constructor.
  WriteSettings("AutoOpenLastFileOpened=true\r\nLastFileOpened=" + (data() / "AL10001.10N").string() + "\r\n");
  Make10N("AL10001.10N", 1);
  {
    auto controller = MakeController();
    // Reopened at construction: the window shows it with the menu of an open file.
    EXPECT_TRUE(controller->FileIsOpen());
    TStateConverterWindow window(controller->GetTitle());
    TConverterCommands commands(*controller, window);
    commands.FormCreate();
    EXPECT_EQ(window.State().Caption(), "VOREL200-" + (data() / "AL10001.10N").string());
    EXPECT_EQ(window.State().MenuState(), 1);
    EXPECT_EQ(window.State().Panels()[1], "F1-Help");
    // With the file closed there is no name to store, so the destructor writes the word Empty for
    // it.
    commands.FileCloseClick();
  }
  // Read after the block, when the destructor has written the settings. Reopening was true at the
  // start and has to be false now.
  const std::string ini = FileBytes(program() / "PLOX2003.INI");
  EXPECT_NE(ini.find("AutoOpenLastFileOpened=false\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("LastFileOpened=Empty\r\n"), std::string::npos) << ini;
}

TEST_F(ConverterTest, NewFilesCannotBeMade) {
  // The dialog is answered with OK and a name without extension; the message shows that .10n was
  // added. Even so FileNew returns false and no file becomes the current one.
  dialogs.newFileAnswers.push_back({mrOk, "ABCDEFG"});
  auto controller = MakeController();
  EXPECT_FALSE(controller->FileNew());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unable to create file ABCDEFG.10n"});
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(controller->CurrentFileName(), "");
}

TEST_F(ConverterTest, ReportsAreShownOrSaidToBeMissing) {
  Make10N("AL10001.10N", 1);
  EXPECT_TRUE(WriteFileAtomically(data() / "AL10001.2ST", "statistics\r\n"));
  auto controller = MakeController();
  controller->SetCurrentFileName((data() / "AL10001.10N").string());
  EXPECT_TRUE(controller->ViewReportOfKind(".2ST"));
  ASSERT_EQ(dialogs.reports.size(), 1u);
  EXPECT_EQ(dialogs.reports[0].caption, "Viewing File: " + (data() / "AL10001.2ST").string());
  // The missing report gives a message and opens no viewer: the count of shown reports is still
  // one here and becomes two only with the rejects below.
  EXPECT_FALSE(controller->ViewReportOfKind(".1ST"));
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"The File:" + (data() / "AL10001.1ST").string() + ", could not be found."});

  // The rejects: the .VRJ formatted into the .RPT, which is shown.
  EXPECT_TRUE(WriteFileAtomically(data() / "AL10001.VRJ", "2009ZA000007" + std::string(249, ' ') + "\r\n"));
  // The .VRJ line is 12 + 249 characters and a line end, 263 bytes in all. No .RPT exists
  // beforehand; the call itself creates it.
  EXPECT_TRUE(controller->ViewRejectReport());
  ASSERT_EQ(dialogs.reports.size(), 2u);
  EXPECT_EQ(dialogs.reports[1].caption, "Viewing File: " + (data() / "AL10001.RPT").string());
  EXPECT_NE(FileBytes(data() / "AL10001.RPT").find("FILE NAME:  " + (data() / "AL10001.VRJ").string()), std::string::npos);
}

TEST_F(ConverterTest, TheSequenceCheckIsPresetWithTheFilesFirstAndLastNumbers) {
  auto controller = MakeController();
  EXPECT_FALSE(controller->SequenceCheck());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSequenceCheckNoFileMessage});

  std::string text;
  // The gaps are deliberate: the presets must come from the first and the last record, 3 and 12,
  // and not from the number of records, which is 4.
  for (const char* number : {"000003", "000004", "000007", "000012"}) {
    text += "2009ZA" + std::string(number) + std::string(492, ' ') + "\r\n";
  }
  EXPECT_TRUE(WriteFileAtomically(data() / "AL10001.10N", text));
  controller->SetCurrentFileName((data() / "AL10001.10N").string());
  // The two empty values leave the preset range as it is, so the check runs from 3 to 12.
  dialogs.sequenceCheckAnswers.push_back({mrOk, std::nullopt, std::nullopt, 0});
  EXPECT_TRUE(controller->SequenceCheck());
  ASSERT_EQ(dialogs.sequenceChecks.size(), 1u);
  EXPECT_EQ(dialogs.sequenceChecks[0].presetBegin, 3u);
  EXPECT_EQ(dialogs.sequenceChecks[0].presetEnd, 12u);
  ASSERT_EQ(dialogs.reports.size(), 1u);
  EXPECT_EQ(dialogs.reports[0].caption, "Viewing File: " + (data() / "AL10001.ESQ").string());
  EXPECT_TRUE(fs::exists(data() / "AL10001.ESQ"));

  // A single record is both the first and the last; Cancel aborts the check.
  EXPECT_TRUE(WriteFileAtomically(data() / "AL10001.10N", "2009ZA000042" + std::string(492, ' ') + "\r\n"));
  // The one queued answer is used up, which stands for Cancel. The file was rewritten under the
  // same name, and the presets of 42 show that it is read afresh at each check.
  EXPECT_FALSE(controller->SequenceCheck());
  EXPECT_EQ(dialogs.sequenceChecks.back().presetBegin, 42u);
  EXPECT_EQ(dialogs.sequenceChecks.back().presetEnd, 42u);
  EXPECT_EQ(messages.Texts().back(), kSequenceCheckAbortedMessage);
  EXPECT_EQ(dialogs.reports.size(), 1u);
}

// A file that ends in an empty line (an extra line end): the check is preset with the last
// record's number, and its SERIES report over a duplicate and every other number lists only the
// duplicate.
TEST_F(ConverterTest, TheSequenceCheckOfAFileEndingInAnEmptyLineEndsAtItsLastRecord) {
  std::string text;
  // Thirty numbers with the first written twice make 31 records, which is the count the report has
  // to give although the range ends at 30.
  for (int n = 1; n <= 30; ++n) {
    char number[8];
    // Six digits and the closing zero need seven of the eight bytes.
    std::snprintf(number, sizeof number, "%06d", n);
    const std::string record = "2009ZA" + std::string(number) + std::string(492, ' ') + "\r\n";
    text += record;
    if (n == 1) text += record;  // the duplicate
  }
  EXPECT_TRUE(WriteFileAtomically(data() / "AL10001.10N", text + "\r\n"));
  auto controller = MakeController();
  controller->SetCurrentFileName((data() / "AL10001.10N").string());
  // The last value selects the SERIES report.
  dialogs.sequenceCheckAnswers.push_back({mrOk, std::nullopt, std::nullopt, 1});
  EXPECT_TRUE(controller->SequenceCheck());
  ASSERT_EQ(dialogs.sequenceChecks.size(), 1u);
  EXPECT_EQ(dialogs.sequenceChecks[0].presetBegin, 1u);
  EXPECT_EQ(dialogs.sequenceChecks[0].presetEnd, 30u);
  // The duplicate counts as a matched record, so 31 are matched in a range of 30 and none is
  // missing. The empty last line is neither a record nor a gap.
  EXPECT_EQ(FileBytes(data() / "AL10001.ESQ"),
            "\r\n"
            "SEQUENCE CHECK 'SERIES' REPORT\r\n"
            "  for Shipment: " + (data() / "AL10001.10N").string() + "\r\n"
            "\r\n"
            "Beginning Requested Number  : 000001\r\n"
            "Ending Requested Number     : 000030\r\n"
            "\r\n"
            "Beginning Certificate Number    : 000001  --------0--------\r\n"
            "  000001  DUPLICATE RECORD\r\n"
            "Ending Certificate Number       : 000030\r\n"
            "Matched Records Found in Series : 000031\r\n"
            "Missing Records in Series       : 000000\r\n"
            "\r\n"
            "Total Records in File       : 000031\r\n"
            "Total Missing Records       : 000000\r\n");
}

TEST(ReadCertificateRange, FirstAndLastNumbersOfAFixedWidthFile) {
  // The number sits behind the six characters "2009ZA", at offset 6, and is six digits long. A
  // line therefore needs 12 characters to count: "2009ZA000005" just fits, while "2009ZA0003" with
  // 10 does not.
  const auto record = [](const std::string& number) { return "2009ZA" + number + std::string(492, ' ') + "\r\n"; };
  struct Case {
    const char* what;
    std::string text;
    bool found;
    const char* first;
    const char* last;
  };
  const std::vector<Case> cases = {
      {"one record", record("000042"), true, "000042", "000042"},
      {"many records", record("000001") + record("000002") + record("000003") + record("000119"), true, "000001",
       "000119"},
      {"two short records", "2009ZA000005\r\n2009ZA000009\r\n", true, "000005", "000009"},
      // A line too short to hold the whole number is no record: the last number is the last
      // record's.
      {"a last line shorter than the offset", record("000001") + record("000002") + "2009\r\n", true, "000001",
       "000002"},
      {"a last line cut inside the number", record("000001") + record("000002") + "2009ZA0003\r\n", true, "000001",
       "000002"},
      {"an empty last line", record("000001") + record("000002") + "\r\n", true, "000001", "000002"},
      {"one record and empty lines", record("000042") + "\r\n\r\n", true, "000042", "000042"},
      {"lines longer than the limit",
       "2009ZA000001" + std::string(498, ' ') + "\r\n2009ZA000002" + std::string(498, ' ') + "\r\n", true, "000001",
       "000002"},
      {"an empty file", "", false, "000000", "000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder dir;
    ASSERT_TRUE(WriteFileAtomically(dir / "AL10001.10N", c.text));
    // Binary mode keeps the line ends as two bytes, so positions in the file agree with the size
    // passed below.
    std::FILE* file = std::fopen((dir / "AL10001.10N").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string first, last;
    // With no record found the result is false, but both numbers are still set, to "000000", so a
    // caller never meets an empty string. The file stays open and is the caller's to close.
    EXPECT_EQ(ReadCertificateRange(file, first, last, static_cast<long long>(c.text.size()), 6, 499), c.found);
    std::fclose(file);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

}  // namespace
}  // namespace plox::vorel200
