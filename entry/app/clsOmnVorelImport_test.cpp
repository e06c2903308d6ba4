// File > Import through the controller and the main window's command, with scripted dialogs:
// the sample state input file into a new batch and Process > All Records over it; the batch
// name taken from the file or asked for; an open batch; a batch that exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>

#include "common/base/FakeProgressView.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/base/MessagePump.h"
#include "common/base/ProgressView.h"
#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/process_services.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStates = "AD0160Aldermoor\r\nBW0261Brightwater\r\n";
// Starts the expected log line; the first test compares the whole log with it, so it must agree
// with the time used under the fixture.
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";

// Keeps the input files in an inbox beside the data folder, so whatever turns up in the data
// folder was put there by the test or by the import.
class FileImportTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    fs::create_directories(inbox());
    CopySampleTables(kStates);
    StartController();
  }

  fs::path inbox() const { return dir.path() / "inbox"; }

  // The sample state input file under `name` in the inbox, chosen in the import dialog.
  std::string ChooseSample(const std::string& name) {
    // copy_file throws when the target exists, so a test can choose a given name only once.
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "SAMPLE1.E10", inbox() / name);
    shared.openAnswers.push_back((inbox() / name).string());
    return (inbox() / name).string();
  }
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data())) names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Matches a whole message, not its beginning.
  bool Saw(const std::string& text) const {
    return std::find(dialogs.texts.begin(), dialogs.texts.end(), text) != dialogs.texts.end();
  }
};

// Follows one batch through the window's command: imported with errors yet left open, logged, its
// listing shown, then processed from the tables the import made.
TEST_F(FileImportTest, TheSampleIsImportedOpenedShownAndProcessed) {
  const std::string input = ChooseSample("SAMPLE1.E10");
  commands->FileImportClick();

  ASSERT_EQ(shared.openRequests.size(), 1u);
  EXPECT_EQ(shared.openRequests[0].Title, "Import E10 File");
  EXPECT_EQ(shared.openRequests[0].Filter, "ASCII File (*.e10)|*.e10|All Files (*.*)|*.*");
  EXPECT_EQ(shared.openRequests[0].InitialDir, data().string());
  EXPECT_EQ(shared.newFileShown, 0);  // a seven-character name asks nothing

  // The new batch is open with its tables and header; the listing is shown.
  const std::string batch = (data() / "SAMPLE1.DBF").string();
  ASSERT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->CurrentFileName(), batch);
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + batch);
  EXPECT_EQ(controller->MainFile->Count(kCountLive), 29);
  ASSERT_TRUE(controller->AIFile && controller->AIFile->IsOpen());
  // The input's 29 certificates include three with additional information, so both tables must be
  // open after the import.
  EXPECT_EQ(controller->AIFile->Count(kCountLive), 3);
  EXPECT_EQ(current_header_copy.alphaState, "AD");
  EXPECT_EQ(current_header_copy.shipment, "007");
  EXPECT_TRUE(Saw("Import Complete, 20 Error(s).\nImport error file VRLLOAD.RPT (also copied to SAMPLE1.IEL) will be "
                  "displayed next."));
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].file, (data() / "VRLLOAD.RPT").string());
  EXPECT_EQ(FileBytes(data() / "SAMPLE1.EEL"), std::string(kStamp) + "File|Import " + input + " (Errors captured in .IEL)\r\n");
  // The input is also copied unchanged into the data folder under the batch's name.
  EXPECT_EQ(FileBytes(data() / "SAMPLE1.E10"), FileBytes(input));

  // Process > All Records codes the imported certificates against the sample dictionary.
  FakeProcessResults results;
  // `results` is a local, so it is taken out again straight after the command.
  SetProcessResults(&results);
  commands->ProcessAllClick();
  SetProcessResults(nullptr);
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown[0].processedRecords, "29");
  ASSERT_TRUE(controller->FileIsOpen());
  CertRecord r;
  // Seek returns 0 when the number is found and fills `r`, which the checks below read.
  ASSERT_EQ(controller->MainFile->Seek(r, "000101"), 0);
  // The field may be padded, so it is trimmed and its first six characters compared; substr from 0
  // is valid even on an empty text.
  EXPECT_EQ(trim_right(r.codedEntity.View()).substr(0, 6), "113872");
  ASSERT_EQ(controller->MainFile->Seek(r, "000102"), 0);
  EXPECT_EQ(trim_right(r.codedEntity.View()).substr(0, 6), "093870");
  EXPECT_TRUE(r.HasFlag(kCertProcessed)) << r.flags;
  // Searched rather than compared whole, as the log now holds the import's line as well.
  EXPECT_NE(FileBytes(data() / "SAMPLE1.EEL").find("Process|All_Records"), std::string::npos);
}

// The import's progress form is gone when "Import Complete..." is shown.
TEST_F(FileImportTest, TheProgressFormIsGoneBeforeImportComplete) {
  // Records the progress forms made. The count of one below shows that a form really appeared, so
  // an empty `underProgress` means something.
  FakeProgress progress;
  testing_support::ProgressWatchingDialogs watched;
  // Takes the place of the fixture's dialogs for this test, so the messages are in `watched` and
  // not in `dialogs`.
  ScopedUserDialogs scopedWatched(watched);
  ChooseSample("SAMPLE1.E10");
  commands->FileImportClick();
  ASSERT_EQ(progress.Record().formsCreated, 1);
  ASSERT_FALSE(watched.texts.empty());
  EXPECT_EQ(watched.texts.back().rfind("Import Complete", 0), 0u) << watched.texts.back();
  EXPECT_EQ(watched.underProgress, std::vector<std::string>{});
}

// The import itself gets going, but its folder is gone when the batch is to be opened again. The
// window must still leave its busy state and offer the File menu, or the operator would be stuck.
TEST_F(FileImportTest, AnImportWhoseReopenFailsLeavesMenuStateOne) {
  ChooseSample("SAMPLE1.E10");
  // The data folder goes away while the import runs: the new batch cannot be opened again.
  bool moved = false;
  struct View : ProgressViewBase {};
  SetProgressViewFactory([] { return std::make_unique<View>(); });
  SetProcessMessagesHook([&] {
    // Acts on the first call only. The comma expression sets `moved` after the rename, which
    // throws if it fails.
    if (!moved) moved = (fs::rename(data(), dir.path() / "moved"), true);
  });
  commands->FileImportClick();
  // The hook holds references to this test's locals, so it must be gone before they are.
  SetProcessMessagesHook({});
  SetProgressViewFactory({});
  // Proves the hook ran during the import; otherwise the checks below would test an ordinary
  // import.
  ASSERT_TRUE(moved);
  EXPECT_TRUE(Saw(kDataPathMessage));
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_FALSE(window->State().LongCommandRunning());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL");
  // State 1: the File menu is back, nothing that needs a batch is on.
  for (const char* on : {"FileMenu", "FileImport", "FileDelete", "ToolsMenu"}) {
    EXPECT_TRUE(window->State().Menu().Enabled(on)) << on;
  }
  for (const char* off : {"FileClose", "EditMenu", "ProcessAll", "FileExport"}) {
    EXPECT_FALSE(window->State().Menu().Enabled(off)) << off;
  }
}

// Four names are tried: AB is too short, TAKEN01 exists, first01 becomes FIRST01 and is turned
// down at the question, SECOND1 is accepted.
TEST_F(FileImportTest, AShortNameIsAskedForUntilItIsSevenCharactersAndConfirmed) {
  ChooseSample("AB.E10");
  // Only the file's presence is tested at this point, so it need not be a real table.
  ASSERT_TRUE(WriteFileAtomically(data() / "TAKEN01.DBF", "x"));
  shared.newFileAnswers = {{mrOk, "AB"}, {mrOk, "TAKEN01"}, {mrOk, "first01"}, {mrOk, "SECOND1"}};
  dialogs.answers["Import .E10 info into database: "] = {mrNo, mrYes};
  // A result of 2 still counts as imported: FileImport leaves the batch open for 1 and 2 alike.
  EXPECT_EQ(controller->FileImport(), 2);

  const std::string sep(1, fs::path::preferred_separator);
  const std::vector<std::string> expected = {
      "The .E10 file you have chosen to import does not have a 7 character name. Press enter and you will be "
      "prompted to enter a valid name for the resulting database file.",
      "File Name must be EXACTLY 7 characters.",
      data().string() + sep + "TAKEN01.DBF already exists. Please choose another name",
      "Import .E10 info into database: " + data().string() + sep + "FIRST01?",
      "Import .E10 info into database: " + data().string() + sep + "SECOND1?",
  };
  // The import adds messages of its own after these five, so only the first five are compared; the
  // size check keeps the iterator in range.
  ASSERT_GE(dialogs.texts.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(dialogs.texts.begin(), dialogs.texts.begin() + 5), expected);
  // Each prompt starts from the input file's name, not from what was typed last.
  EXPECT_EQ(shared.newFilePresets, std::vector<std::string>(4, "AB"));
  EXPECT_EQ(shared.openRequests.size(), 1u);  // No goes back to the name, not to the file
  EXPECT_TRUE(fs::exists(data() / "SECOND1.DBF"));
  EXPECT_FALSE(fs::exists(data() / "FIRST01.DBF"));
}

// AB-CDEF has seven characters, but the hyphen keeps it from being a batch name. Cancelling
// returns before any record file is prepared, so the data folder stays empty.
TEST_F(FileImportTest, ANameThatIsNotLettersAndDigitsIsAskedForAndCancelMakesNothing) {
  ChooseSample("AB-CDEF.E10");
  shared.newFileAnswers = {{mrCancel, ""}};
  EXPECT_EQ(controller->FileImport(), 0);
  EXPECT_EQ(shared.newFilePresets, std::vector<std::string>{"AB-CDEF"});
  EXPECT_EQ(dialogs.texts.back(), "7 character filename not specified for chosen .E10 file. Import database not created.");
  EXPECT_TRUE(fs::is_empty(data()));
  EXPECT_FALSE(controller->FileIsOpen());
}

TEST_F(FileImportTest, AnOpenBatchKeptOpenChangesNothing) {
  {
    // Opening by name opens only a batch that is there.
    xbase::Code4 code;
    // Given a table name, this constructor makes the table. The block ends before the controller
    // opens it, so that two holders do not meet.
    TVorelFile made(code, "OPEN001.DBF", data(), kMainFile);
    ASSERT_TRUE(made.IsOpen());
  }
  ASSERT_TRUE(controller->FileOpen((data() / "OPEN001.DBF").string()));
  dialogs.answers["The File "] = {mrNo};
  ChooseSample("SAMPLE1.E10");
  EXPECT_EQ(controller->FileImport(), 0);
  // The question about the open batch comes before the import dialog, so after No the queued file
  // is never asked for.
  EXPECT_TRUE(shared.openRequests.empty());
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(dialogs.texts.back(), "The File " + (data() / "OPEN001.DBF").string() + " is still open. Close it?");
}

// FileImport looks for an existing table only when a name was typed. A name taken from the input
// file goes straight to the importer, and the refusal comes from there.
TEST_F(FileImportTest, AnExistingBatchOfTheFileNameIsRefusedByTheImport) {
  ASSERT_TRUE(WriteFileAtomically(data() / "SAMPLE1.DBF", "x"));
  ChooseSample("SAMPLE1.E10");
  commands->FileImportClick();
  EXPECT_EQ(shared.newFileShown, 0);
  EXPECT_EQ(dialogs.texts.back(), (data() / "SAMPLE1.DBF").string() + " already exists!");
  EXPECT_FALSE(controller->FileIsOpen());
  // The additional table did not exist before, so the command must not leave one behind, while the
  // table already there stays.
  EXPECT_EQ(DataFiles(), std::vector<std::string>{"SAMPLE1.DBF"});  // nothing left by the command
  EXPECT_TRUE(shared.reports.empty());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL");
}

}  // namespace
}  // namespace plox
