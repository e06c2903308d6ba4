// The controller of the open batch with scripted dialogs: File New (names, header, the files
// made, the action log), Close, Open in another letter case, the reopen of the last batch at
// start-up, a batch held by another process, opening by name, and the Process commands over a
// scripted processing run.
#include "common/base/ScriptedDialogs.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/batchfiles/clsQDWExport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <deque>
#include <map>
#include <sstream>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/TraceLog.h"
#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "entry/app/ActionTexts.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/app/clsShellCommands.h"
#include "common/xbase/xbase_testing.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/process_services.h"

namespace plox {
namespace {

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n";
constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";

using testing_support::ScriptedDialogs;
using testing_support::WhileAnotherProcessHolds;

// A processing run that records what it was given.
struct RunLog {
  std::vector<int> modes;
  std::vector<std::string> paths;
  std::vector<bool> aiOpen;
  int externalsMode = -1;
  int made = 0;
  int freed = 0;
  bool complete = true;
  std::function<void()> during;  // runs inside the run
};

class ScriptedRun : public IProcessingRun {
 public:
  explicit ScriptedRun(RunLog& log) : log_(log) { ++log_.made; }
  ~ScriptedRun() override { ++log_.freed; }
  void SetExternalsMode(int mode) override { log_.externalsMode = mode; }
  bool Run(TVorelFile& dataFile, const std::filesystem::path& dataFilePath, TVorelFile* aiFile, int mode) override {
    log_.modes.push_back(mode);
    log_.paths.push_back(dataFilePath.string());
    log_.aiOpen.push_back(aiFile != nullptr && aiFile->IsOpen());
    EXPECT_TRUE(dataFile.IsOpen());
    if (log_.during) log_.during();
    return log_.complete;
  }

 private:
  RunLog& log_;
};

class OmnVorelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(program());
    std::filesystem::create_directories(data());
    std::filesystem::create_directories(tables());
    Write(tables() / "States03.txt", kStates);
    Write(tables() / "BBD.DBF", "");  // the table folder's critical table, never read here
    WriteSettings("");
    // The header dialog enters these values through the dialog's own checks.
    SetHeaderDialogRunner([this](const HeaderDialogRequest& request) {
      ++headerShown;
      if (!acceptHeader) return int(mrCancel);
      return testing_support::AcceptHeader(request, kStates, "B12");
    });
  }
  void TearDown() override {
    SetHeaderDialogRunner({});
    current_header_copy.Clear();
  }

  std::filesystem::path program() const { return dir / "prog"; }
  std::filesystem::path data() const { return dir / "data"; }
  std::filesystem::path tables() const { return dir / "tables"; }
  static void Write(const std::filesystem::path& path, const std::string& text) { ASSERT_TRUE(WriteFileAtomically(path, text)); }
  void WriteSettings(const std::string& more) {
    Write(program() / "PLOX2003.ini", "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                          "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n" + more);
  }
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A controller with its window as a plain state and the menu commands over them; the window is
  // detached at the end.
  struct Shell {
    explicit Shell(std::unique_ptr<TOmnVorel> made)
        : controller(std::move(made)), window(*controller), commands(*controller, window) {
      controller->AttachWindow(&window);
    }
    ~Shell() { controller->AttachWindow(nullptr); }
    std::unique_ptr<TOmnVorel> controller;
    TStateShellWindow window;
    TShellCommands commands;
  };

  std::unique_ptr<TOmnVorel> MakeController() {
    auto controller = std::make_unique<TOmnVorel>(program());
    controller->SetActionLogClock([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
    controller->SetProcessingRunFactory([this] { return std::make_unique<ScriptedRun>(runs); });
    return controller;
  }
  // A batch made by File New, with a valid header, closed again.
  void MakeBatch(const std::string& name, int certificates = 0) {
    auto controller = MakeController();
    shared.newFileAnswers.push_back({mrOk, name});
    ASSERT_TRUE(controller->FileNew());
    for (int i = 1; i <= certificates; ++i) {
      CertRecord record;
      record.certNumber = std::string(5, '0') + std::to_string(i);
      ASSERT_EQ(controller->MainFile->Append(record), 0);
    }
    controller->FileClose();
  }

  TestFolder dir;
  ScriptedDialogs dialogs;
  ScopedUserDialogs scopedDialogs{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
  bool acceptHeader = true;
  int headerShown = 0;
  RunLog runs;
};

TEST_F(OmnVorelTest, FileNewCreatesTheBatchWithItsHeaderAndLogsIt) {
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);
  EXPECT_EQ(window.State().DataPath, data().string());
  EXPECT_EQ(window.State().TablePath, tables().string());

  shared.newFileAnswers.push_back({mrOk, "al10001"});
  commands.FileNewClick();

  const std::string path = (data() / "AL10001.DBF").string();
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->CurrentFileName(), path);
  EXPECT_EQ(window.State().Caption(), "OmniVOREL-" + path);
  EXPECT_TRUE(dialogs.Saw("Create new file " + data().string() + "/AL10001.DBF?"));
  EXPECT_EQ(headerShown, 1);
  // The header went into the table's header, its .HDR file and the current header copy.
  EXPECT_EQ(FileBytes(data() / "AL10001.HDR"), kHdr);
  EXPECT_EQ(current_header_copy.lot, "0042");
  EXPECT_EQ(current_header_copy.numericState, "51");
  EXPECT_EQ(controller->MainFile->Header().alphaState, "ZA");
  // No additional-information table, but its object and name all the same.
  ASSERT_NE(controller->AIFile, nullptr);
  EXPECT_FALSE(controller->AIFile->IsOpen());
  EXPECT_EQ(controller->AIFileName, "AL10001A.DBF");
  EXPECT_EQ(controller->AIFilePath, (data() / "AL10001A.DBF").string());
  // Menu state 2, then 4: a batch without certificates.
  EXPECT_TRUE(window.State().Menu().Enabled("FileClose"));
  EXPECT_FALSE(window.State().Menu().Enabled("EditDelete"));
  EXPECT_FALSE(window.State().Menu().Enabled("Process200"));
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"), std::string(kStamp) + "File|New (File Created)\r\n");
  const auto files = DataFiles();
  for (const char* made : {"AL10001.DBF", "AL10001.CDX", "AL10001.HDR", "AL10001.EEL"}) {
    EXPECT_NE(std::find(files.begin(), files.end(), made), files.end()) << made;
  }
  controller->AttachWindow(nullptr);
}

TEST_F(OmnVorelTest, ACancelledHeaderOnFileNewLeavesNoFiles) {
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);
  acceptHeader = false;
  shared.newFileAnswers.push_back({mrOk, "AL10001"});
  commands.FileNewClick();
  EXPECT_EQ(headerShown, 1);
  EXPECT_TRUE(dialogs.Saw(kHeaderIncompleteMessage));
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile, nullptr);
  EXPECT_EQ(controller->CurrentFileName(), "");
  EXPECT_EQ(window.State().Caption(), "OmniVOREL");
  EXPECT_TRUE(DataFiles().empty());
  controller->AttachWindow(nullptr);
}

TEST_F(OmnVorelTest, BatchNamesOtherThanSevenLettersAndDigitsAreRefusedBeforeAnyFile) {
  auto controller = MakeController();
  const char* bad[] = {"AL1000", "AL100001", "AL/0001", "../AL01", "AL 0001", "AL1000.", "AL10\00100", ".......", "       "};
  for (const char* name : bad) shared.newFileAnswers.push_back({mrOk, name});
  shared.newFileAnswers.push_back({mrCancel, ""});
  EXPECT_FALSE(controller->FileNew());
  EXPECT_EQ(shared.newFileShown, int(std::size(bad)) + 1);
  EXPECT_EQ(std::count(dialogs.texts.begin(), dialogs.texts.end(), "File Name must be EXACTLY 7 characters."),
            long(std::size(bad)));
  EXPECT_EQ(headerShown, 0);
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "AL01.DBF"));
}

TEST_F(OmnVorelTest, FileNewOnAnExistingNameOpensItOrAsksAgain) {
  MakeBatch("AL10001", 2);
  auto controller = MakeController();
  // Cancel on the first question asks for a name again; OK on the second opens the batch.
  const std::string question = data().string() + "/AL10001.DBF already exists. Do you wish to Open?";
  dialogs.answers[question] = {mrCancel, mrOk};
  shared.newFileAnswers.push_back({mrOk, "AL10001"});
  shared.newFileAnswers.push_back({mrOk, "al10001"});
  EXPECT_TRUE(controller->FileNew());
  EXPECT_EQ(std::count(dialogs.texts.begin(), dialogs.texts.end(), question), 2);
  EXPECT_EQ(shared.newFileShown, 3);  // one for the batch made, two here
  EXPECT_EQ(headerShown, 1);          // only when the batch was made
  EXPECT_EQ(controller->LiveCertificateCount(), 2);
  EXPECT_EQ(current_header_copy.shipment, "B12");
}

TEST_F(OmnVorelTest, AnExistingBatchWithAnInvalidHeaderKeepsItsFilesWhenTheHeaderIsCancelled) {
  MakeBatch("AL10001", 1);
  std::filesystem::remove(data() / "AL10001.HDR");
  auto controller = MakeController();
  acceptHeader = false;
  shared.newFileAnswers.push_back({mrOk, "AL10001"});
  EXPECT_FALSE(controller->FileNew());
  EXPECT_TRUE(dialogs.Saw("Header Information Is Invalid For AL10001.DBF!\nPlease Enter Header Information."));
  EXPECT_TRUE(dialogs.Saw(kHeaderIncompleteMessage));
  EXPECT_FALSE(controller->FileIsOpen());
  const auto files = DataFiles();
  EXPECT_NE(std::find(files.begin(), files.end(), "AL10001.DBF"), files.end());
  EXPECT_NE(std::find(files.begin(), files.end(), "AL10001.CDX"), files.end());
}

TEST_F(OmnVorelTest, TheInvalidHeaderMessageOnlyForABatchWithAHeaderFileOrCertificates) {
  struct Case {
    const char* name;
    const char* hdr;  // nullptr: no .HDR file
    int certificates;
    bool message;
  };
  const Case cases[] = {
      {"AL10001", nullptr, 0, false},
      {"AL10002", "B12\r\n", 0, true},
      {"AL10003", nullptr, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBatch(c.name, c.certificates);
    std::filesystem::remove(data() / (std::string(c.name) + ".HDR"));
    if (c.hdr != nullptr) Write(data() / (std::string(c.name) + ".HDR"), c.hdr);
    auto controller = MakeController();
    dialogs.texts.clear();
    headerShown = 0;
    shared.openAnswers.push_back((data() / (std::string(c.name) + ".DBF")).string());
    EXPECT_TRUE(controller->FileOpen());
    EXPECT_EQ(headerShown, 1);
    EXPECT_EQ(dialogs.Saw("Header Information Is Invalid For " + std::string(c.name) +
                          ".DBF!\nPlease Enter Header Information."),
              c.message);
    EXPECT_EQ(FileBytes(data() / (std::string(c.name) + ".HDR")), kHdr);
  }
}

TEST_F(OmnVorelTest, FileNewAsksBeforeClosingTheOpenBatchAndBeforeCreating) {
  MakeBatch("AL10001", 1);
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  const std::string open = (data() / "AL10001.DBF").string();
  ASSERT_TRUE(controller->FileOpen(open));
  window.SetMenuState(0);

  // No to the close question: the batch stays open, no name is asked.
  dialogs.answers["The File "] = {mrNo, mrYes};
  const int asked = shared.newFileShown;
  EXPECT_FALSE(controller->FileNew());
  EXPECT_TRUE(dialogs.Saw("The File " + open + " is still open. Close it?"));
  EXPECT_EQ(dialogs.requests.back().caption, "Close File: " + open);
  EXPECT_EQ(shared.newFileShown, asked);
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_TRUE(window.State().Menu().Enabled("FileClose"));

  // Yes closes it; No to creating the name asks for a name again.
  const std::string question = "Create new file " + (data() / "AL10002.DBF").string() + "?";
  dialogs.answers[question] = {mrNo, mrYes};
  shared.newFileAnswers.push_back({mrOk, "AL10002"});
  shared.newFileAnswers.push_back({mrOk, "AL10002"});
  EXPECT_TRUE(controller->FileNew());
  EXPECT_EQ(shared.newFileShown, asked + 2);
  EXPECT_EQ(std::count(dialogs.texts.begin(), dialogs.texts.end(), question), 2);
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->CurrentFileName(), "AL10002.DBF");
  EXPECT_TRUE(std::filesystem::exists(data() / "AL10002.DBF"));
  controller->AttachWindow(nullptr);
}

TEST_F(OmnVorelTest, CloseThenOpenInOtherLettersLogIntoTheSameActionLog) {
  MakeBatch("AL10001", 1);
  std::filesystem::remove(data() / "AL10001.EEL");
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);

  shared.openAnswers.push_back((data() / "al10001.dbf").string());
  commands.FileOpenClick();
  ASSERT_TRUE(controller->FileIsOpen());
  ASSERT_EQ(shared.openRequests.size(), 1u);
  EXPECT_EQ(shared.openRequests[0].Title, "Open");
  EXPECT_EQ(shared.openRequests[0].InitialDir, data().string());
  EXPECT_EQ(shared.openRequests[0].Filter, "OmniVOREL (*.dbf)|???????.dbf");
  EXPECT_EQ(controller->CurrentFileName(), (data() / "AL10001.DBF").string());
  EXPECT_EQ(controller->LiveCertificateCount(), 1);
  EXPECT_EQ(current_header_copy.dataYear, "2009");
  EXPECT_TRUE(window.State().Menu().Enabled("EditDelete"));  // state 0: certificates

  commands.FileCloseClick();
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile, nullptr);
  EXPECT_EQ(controller->CurrentFileName(), "");
  EXPECT_TRUE(current_header_copy.lot.Empty());
  EXPECT_EQ(window.State().Caption(), "OmniVOREL");
  EXPECT_FALSE(window.State().Menu().Enabled("FileClose"));  // state 1

  shared.openAnswers.push_back((data() / "Al10001.Dbf").string());
  commands.FileOpenClick();
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"),
            std::string(kStamp) + "File|Open\r\n" + kStamp + "File|Close\r\n" + kStamp + "File|Open\r\n");
  EXPECT_EQ(headerShown, 1);  // File New's only
  controller->AttachWindow(nullptr);
}

// A batch whose index a stopped program left unwritten: the open shows what it repaired and the
// batch's action log keeps it, before the open itself.
TEST_F(OmnVorelTest, WhatTheOpenRepairedIsShownAndKeptInTheActionLog) {
  MakeBatch("AL10001", 2);
  std::filesystem::remove(data() / "AL10001.EEL");
  std::string cdx = FileBytes(data() / "AL10001.CDX");
  cdx.replace(16, 4, "PLX!");
  Write(data() / "AL10001.CDX", cdx);
  dialogs.texts.clear();
  Shell shell(MakeController());
  shared.openAnswers.push_back((data() / "AL10001.DBF").string());
  shell.commands.FileOpenClick();
  ASSERT_TRUE(shell.controller->FileIsOpen());
  EXPECT_EQ(shell.controller->LiveCertificateCount(), 2);
  const std::string words =
      "The index of the batch AL10001.DBF did not match its rows: a program stopped while writing the batch, or "
      "another program changed it.\nRepaired: its index was built again.\nEvery certificate is as it was before or "
      "after the change under way; Process > All Records codes them all again.";
  EXPECT_TRUE(dialogs.Saw(words));
  std::string line = words;
  std::replace(line.begin(), line.end(), '\n', ' ');
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"),
            std::string(kStamp) + "File|Open -- " + line + "\r\n" + kStamp + "File|Open\r\n");
}

// File > New naming a batch that is there opens it, with the name alone current until the
// command ends; what the open repaired goes into the log beside the batch in the data folder,
// never into the process's working folder.
TEST_F(OmnVorelTest, FileNewOverABatchThatTheOpenRepairsLogsBesideTheBatch) {
  MakeBatch("AL10001", 2);
  std::filesystem::remove(data() / "AL10001.EEL");
  std::string cdx = FileBytes(data() / "AL10001.CDX");
  cdx.replace(16, 4, "PLX!");
  Write(data() / "AL10001.CDX", cdx);
  Shell shell(MakeController());
  shared.newFileAnswers.push_back({mrOk, "AL10001"});
  dialogs.answers[(data() / "AL10001.DBF").string() + " already exists."] = {mrOk};
  shell.commands.FileNewClick();
  ASSERT_TRUE(shell.controller->FileIsOpen());
  const std::string log = FileBytes(data() / "AL10001.EEL");
  EXPECT_EQ(log.rfind(std::string(kStamp) + "File|Open -- The index of the batch AL10001.DBF did not match its rows", 0), 0u)
      << log;
  EXPECT_NE(log.find(std::string(kStamp) + "File|New (File Created)\r\n"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

// With no batch name current there is no action log to write: nothing is written, in the data
// folder or in the process's working folder (where the log of an empty name would go).
TEST_F(OmnVorelTest, WithoutABatchNameTheActionLogWritesNothing) {
  auto controller = MakeController();
  ASSERT_EQ(controller->CurrentFileName(), "");
  EXPECT_TRUE(controller->LogAction("File|Close"));
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
  EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

TEST_F(OmnVorelTest, OpenFromAnotherFolderMovesTheDataPathWhenAsked) {
  std::filesystem::create_directories(dir / "other");
  MakeBatch("AL10001");
  for (const std::string& name : DataFiles()) std::filesystem::rename(data() / name, dir / "other" / name);
  auto controller = MakeController();
  dialogs.answers["Opening file will change default directory."] = {mrYes};
  shared.openAnswers.push_back((dir / "other" / "AL10001.DBF").string());
  EXPECT_TRUE(controller->FileOpen());
  EXPECT_EQ(controller->DataPath(), (dir / "other").string());
  EXPECT_NE(FileBytes(program() / "PLOX2003.ini").find("DataPath=" + (dir / "other").string()), std::string::npos);
}

TEST_F(OmnVorelTest, TheLastBatchIsReopenedAtStartUp) {
  MakeBatch("AL10001", 3);
  Write(program() / "PLOX2003.ini", "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nAutoOpenLastFileOpened=true\r\nLastFileOpened=" +
                                        (data() / "AL10001.DBF").string() + "\r\n");
  {
    auto controller = MakeController();
    EXPECT_TRUE(controller->FileIsOpen());
    EXPECT_EQ(controller->LiveCertificateCount(), 3);
    EXPECT_EQ(current_header_copy.coderStatus, "3");
    // The window made afterwards shows the batch.
    TStateShellWindow window(*controller);
    EXPECT_EQ(window.State().Caption(), "OmniVOREL-" + (data() / "AL10001.DBF").string());
    EXPECT_TRUE(window.State().Menu().Enabled("ProcessAdd"));

    // Closing the window with no batch open stores the empty name.
    controller->FileClose();
    controller->MainWindowClosing();
  }
  EXPECT_NE(FileBytes(program() / "PLOX2003.ini").find("LastFileOpened=Empty"), std::string::npos);

  // A previous file that has gone is reported; the program starts without a batch.
  Write(program() / "PLOX2003.ini", "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nAutoOpenLastFileOpened=true\r\nLastFileOpened=" +
                                        (data() / "GONE001.DBF").string() + "\r\n");
  auto controller = MakeController();
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_TRUE(dialogs.Saw("Previous File " + (data() / "GONE001.DBF").string() + " Not Found!"));
}

// A batch opened by name is the data folder's table of that file name: the reopen at start-up
// and an open by path both name it in the data folder, however the name came, and its run, its
// logs and the stored last file go there, not to the folder the name pointed at.
TEST_F(OmnVorelTest, ABatchNamedInAnotherFolderIsTheDataFoldersBatch) {
  MakeBatch("AL10001", 2);
  const std::filesystem::path other = dir / "other";
  std::filesystem::create_directories(other);
  Write(other / "AL10001.DBF", "not a table");
  const std::string inData = (data() / "AL10001.DBF").string();
  struct Case {
    const char* what;
    std::string lastFileOpened;
  };
  const Case cases[] = {
      {"a path into another folder", (other / "al10001.dbf").string()},
      {"a path into a folder that does not exist", (dir / "gone" / "AL10001.DBF").string()},
      {"a relative path", "../Data/AL10001.DBF"},
      {"a file name", "Al10001.Dbf"},
  };
  for (const Case& c : cases) {
    Write(program() / "PLOX2003.ini", "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                          "\r\nAutoOpenLastFileOpened=true\r\nLastFileOpened=" + c.lastFileOpened + "\r\n");
    runs = RunLog();
    {
      Shell shell(MakeController());
      TOmnVorel& controller = *shell.controller;
      ASSERT_TRUE(controller.FileIsOpen()) << c.what;
      EXPECT_EQ(controller.CurrentFileName(), inData) << c.what;
      EXPECT_EQ(controller.LiveCertificateCount(), 2) << c.what;
      EXPECT_EQ(TStateShellWindow(controller).State().Caption(), "OmniVOREL-" + inData) << c.what;
      EXPECT_TRUE(controller.ProcessAllRecords()) << c.what;
      EXPECT_EQ(runs.paths, std::vector<std::string>{inData}) << c.what;
      EXPECT_TRUE(std::filesystem::exists(data() / "AL10001.TBO")) << c.what;

      // Opening by a path elsewhere names the data folder's table too.
      controller.FileClose();
      ASSERT_TRUE(controller.FileOpen(c.lastFileOpened, true)) << c.what;
      EXPECT_EQ(controller.CurrentFileName(), inData) << c.what;
      controller.MainWindowClosing();
    }
    EXPECT_NE(FileBytes(program() / "PLOX2003.ini").find("LastFileOpened=" + inData + "\r\n"), std::string::npos)
        << c.what;
    EXPECT_EQ(testing_support::FolderNames(other), std::vector<std::string>{"AL10001.DBF"}) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "gone")) << c.what;
    std::filesystem::remove(data() / "AL10001.TBO");
  }
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

TEST_F(OmnVorelTest, ExitAsksAndThenStoresTheOpenBatchAndClosesIt) {
  MakeBatch("AL10001");
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  const std::string path = (data() / "AL10001.DBF").string();
  ASSERT_TRUE(controller->FileOpen(path));
  int engineClosed = 0;
  window.State().AddCloseStep([&] { ++engineClosed; });

  dialogs.answers[kExitQuestion] = {mrNo, mrYes};
  EXPECT_FALSE(window.State().CloseQuery());
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(engineClosed, 0);
  EXPECT_TRUE(window.State().CloseQuery());
  EXPECT_EQ(controller->MainFile, nullptr);
  EXPECT_EQ(engineClosed, 1);
  EXPECT_NE(FileBytes(program() / "PLOX2003.ini").find("LastFileOpened=" + path), std::string::npos);
  controller->AttachWindow(nullptr);
}

TEST_F(OmnVorelTest, ABatchHeldByAnotherProcessIsRefusedWithTheMessage) {
  MakeBatch("AL10001", 1);
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);
  WhileAnotherProcessHolds(data(), "AL10001.DBF", [&] {
    shared.openAnswers.push_back((data() / "AL10001.DBF").string());
    commands.FileOpenClick();
  });
  EXPECT_TRUE(dialogs.Saw(std::string(TVorelFile::kCannotOpenMessage)));
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile, nullptr);
  EXPECT_EQ(controller->AIFile, nullptr);
  EXPECT_EQ(headerShown, 1);  // File New's only: a refused table gets no header dialog
  EXPECT_EQ(controller->CurrentFileName(), "");
  EXPECT_EQ(window.State().Caption(), "OmniVOREL");
  EXPECT_FALSE(window.State().Menu().Enabled("FileClose"));
  controller->AttachWindow(nullptr);

  // Once the other process has let go, the batch opens.
  shared.openAnswers.push_back((data() / "AL10001.DBF").string());
  EXPECT_TRUE(controller->FileOpen());
}

TEST_F(OmnVorelTest, OpeningByNameTakesAnInvalidHeaderWithoutTheDialog) {
  MakeBatch("AL10001", 1);
  Write(data() / "AL10001.HDR", "B12\r\n");  // not a header
  Write(tables() / "BBD.DBF", "");
  auto controller = MakeController();
  EXPECT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string(), true));
  EXPECT_EQ(headerShown, 1);
  EXPECT_TRUE(controller->FileIsOpen());
  // The header taken as it is counts as accepted for a batch of the data folder.
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"), std::string(kStamp) + "Edit|Header_Information\r\n");

  // A second open by name asks to close the open batch first; No keeps it.
  dialogs.answers["The File "] = {mrNo};
  EXPECT_FALSE(controller->FileOpen((data() / "AL10001.DBF").string(), true));
  EXPECT_TRUE(dialogs.Saw("The File " + (data() / "AL10001.DBF").string() + " is still open, close it?"));
  EXPECT_TRUE(controller->FileIsOpen());
  // Yes closes it, logs the close into its log and opens the batch again.
  dialogs.answers["The File "] = {mrYes};
  EXPECT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string(), true));
  const std::string log = FileBytes(data() / "AL10001.EEL");
  EXPECT_NE(log.find("File|Close\r\n"), std::string::npos) << log;
}

TEST_F(OmnVorelTest, ABatchTableThatCannotBeOpenedIsNamedWithTheReasonAndNothingChanges) {
  MakeBatch("AL10001", 2);
  const std::string table = FileBytes(data() / "AL10001.DBF");
  ASSERT_GT(table.size(), 10u);
  // The damaged table keeps its memo file, so that what is wrong is the table itself: its header
  // says the field descriptions take more room than the file has.
  std::filesystem::copy_file(data() / "AL10001.FPT", data() / "DAMAGE1.FPT");
  std::string damaged = table;
  damaged[8] = '\xFF';
  damaged[9] = '\x7F';
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"EMPTY01.DBF", ""},
      {"NOTATB1.DBF", "This is a letter, not a table.\r\n"},
      {"DAMAGE1.DBF", damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(data() / c.name, c.bytes);
    const std::vector<std::string> before = DataFiles();
    Shell shell(MakeController());
    dialogs.texts.clear();
    shared.openAnswers.push_back((data() / c.name).string());
    shell.commands.FileOpenClick();
    EXPECT_FALSE(shell.controller->FileIsOpen());
    ASSERT_EQ(dialogs.texts.size(), 1u);
    const std::string start = std::string("The file you have selected, ") + c.name + ", could not be opened (";
    EXPECT_EQ(dialogs.texts[0].rfind(start, 0), 0u) << dialogs.texts[0];
    EXPECT_GT(dialogs.texts[0].size(), start.size() + std::string(").\nPlease re-select.").size() + 3) << dialogs.texts[0];
    EXPECT_EQ(DataFiles(), before);
    EXPECT_EQ(FileBytes(data() / c.name), c.bytes);
    EXPECT_FALSE(shell.window.State().Menu().Enabled("FileClose"));  // state 1: no batch
  }
}

TEST_F(OmnVorelTest, OptionsTurningCoderStatisticsOnAsksTheUserIdAndOffClearsIt) {
  Shell shell(MakeController());
  TOmnVorel& controller = *shell.controller;
  TStateShellWindow& window = shell.window;
  window.State().Shown();
  int asked = 0;
  window.SetUserIdAsker([&]() -> std::optional<std::string> {
    ++asked;
    return std::string("QZWRAL");  // the reserved ID switches external-cause processing off
  });
  EXPECT_FALSE(window.State().Menu().Enabled("ReportsCoder"));

  shared.optionsEdit = [](FakeSharedDialogs::OptionsValues& v) { v.coderStatActive = true; };
  shell.commands.ToolsOptionsClick();
  ASSERT_EQ(shared.options.size(), 1u);
  EXPECT_EQ(shared.options[0].program, "OmniVOREL");
  EXPECT_TRUE(shared.options[0].dataPathEnabled);  // no batch open
  EXPECT_TRUE(controller.CoderStatActive());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(window.State().Panels()[1], "User ID: QZWRAL");
  EXPECT_EQ(window.State().Panels()[2], "Coder Statistics On");
  EXPECT_TRUE(window.State().ExternProcLblVisible());
  EXPECT_TRUE(window.State().Menu().Enabled("ReportsCoder"));
  EXPECT_TRUE(window.State().Menu().Enabled("ExportCoderStatistics1"));

  // Unchanged: nothing is asked again.
  shared.optionsEdit = [](FakeSharedDialogs::OptionsValues&) {};
  shell.commands.ToolsOptionsClick();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(window.State().UserId(), "QZWRAL");

  shared.optionsEdit = [](FakeSharedDialogs::OptionsValues& v) { v.coderStatActive = false; };
  shell.commands.ToolsOptionsClick();
  EXPECT_FALSE(controller.CoderStatActive());
  EXPECT_EQ(window.State().UserId(), "");
  EXPECT_EQ(window.State().Panels()[1], "");
  EXPECT_EQ(window.State().Panels()[2], "Coder Statistics Off");
  EXPECT_FALSE(window.State().ExternProcLblVisible());  // external-cause processing back on
  EXPECT_FALSE(window.State().Menu().Enabled("ReportsCoder"));
  EXPECT_NE(FileBytes(program() / "PLOX2003.ini").find("CoderStatActive=false"), std::string::npos);
}

TEST_F(OmnVorelTest, HelpAboutShowsTheProgramsNameAndVersion) {
  Shell shell(MakeController());
  shell.commands.HelpAboutClick();
  ASSERT_EQ(shared.abouts.size(), 1u);
  EXPECT_EQ(shared.abouts[0].productName, "OmniVOREL for Windows");
  EXPECT_EQ(shared.abouts[0].version, "2010.10");
  EXPECT_EQ(shared.abouts[0].caption, "About OmniVOREL for Windows");
}

TEST_F(OmnVorelTest, OpeningByAnEmptyNameOpensNothing) {
  MakeBatch("AL10001");
  auto controller = MakeController();
  EXPECT_FALSE(controller->FileOpen(""));
  EXPECT_EQ(controller->MainFile, nullptr);
  // With a batch open: the close is asked and done, then nothing is opened.
  ASSERT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string()));
  dialogs.answers["The File "] = {mrYes};
  EXPECT_FALSE(controller->FileOpen(""));
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile, nullptr);
  EXPECT_EQ(controller->CurrentFileName(), "");
  EXPECT_NE(FileBytes(data() / "AL10001.EEL").find("File|Close\r\n"), std::string::npos);
}

TEST_F(OmnVorelTest, MissingDataFolderOrStateTableIsReported) {
  {
    auto controller = MakeController();
    std::filesystem::remove(tables() / "States03.txt");
    shared.newFileAnswers.push_back({mrOk, "AL10001"});
    EXPECT_FALSE(controller->FileNew());
    EXPECT_TRUE(dialogs.Saw(kStatesMissingMessage));
    EXPECT_TRUE(DataFiles().empty());
    shared.openAnswers.push_back(std::nullopt);  // the dialog cancelled: the table is still missing
    EXPECT_FALSE(controller->FileOpen());
    EXPECT_EQ(std::count(dialogs.texts.begin(), dialogs.texts.end(), kStatesMissingMessage), 2);
  }
  Write(tables() / "States03.txt", kStates);
  std::filesystem::remove_all(data());
  auto controller = MakeController();
  EXPECT_FALSE(controller->FileOpen());
  EXPECT_FALSE(controller->FileOpen((data() / "AL10001.DBF").string()));
  // Both in an information box.
  EXPECT_EQ(dialogs.TypesOf(kDataPathMessage), (std::vector<DlgType>{DlgType::Information, DlgType::Information}));
  EXPECT_EQ(shared.openRequests.size(), 1u);  // the cancelled one before
}

TEST_F(OmnVorelTest, TheAdditionalInformationTableOpensBesideTheBatch) {
  MakeBatch("AL10001", 1);
  {
    xbase::Code4 code;
    TVorelFile ai(code, "AL10001A.DBF", data(), kMainFile);  // creates it
    ASSERT_TRUE(ai.IsOpen());
  }
  auto controller = MakeController();
  ASSERT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string()));
  ASSERT_NE(controller->AIFile, nullptr);
  EXPECT_TRUE(controller->AIFile->IsOpen());
  EXPECT_EQ(controller->AIFileName, "AL10001A.DBF");
}

TEST_F(OmnVorelTest, ProcessAllRunsReopensListsAndLogs) {
  MakeBatch("AL10001", 2);
  WriteSettings("Externals=ALL of them\r\n");
  auto controller = MakeController();
  EXPECT_EQ(controller->ExternalsMode, 2);
  EXPECT_TRUE(controller->ExternalsActive());
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);
  int generated = 0;
  commands.SetGenerateVorel200([&] { ++generated; });
  const std::string path = (data() / "AL10001.DBF").string();
  ASSERT_TRUE(controller->FileOpen(path));

  commands.ProcessAllClick();
  EXPECT_EQ(runs.modes, std::vector<int>{kRunAllRecords});
  EXPECT_EQ(runs.paths, std::vector<std::string>{path});
  EXPECT_EQ(runs.externalsMode, 2);
  EXPECT_EQ(runs.made, 1);
  EXPECT_EQ(runs.freed, 1);  // freed before the reopen
  EXPECT_EQ(controller->Processor, nullptr);
  EXPECT_EQ(dialogs.busy, (std::vector<std::string>{std::string("show ") + kWritingBusyCaption + "|" + kWritingBusyText, "hide"}));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->CurrentFileName(), path);
  EXPECT_EQ(window.State().Caption(), "OmniVOREL-" + path);
  EXPECT_FALSE(window.State().LongCommandRunning());
  EXPECT_TRUE(window.State().Menu().Enabled("ProcessAdd"));  // by count: certificates
  EXPECT_TRUE(dialogs.Saw(kVorel200StartText));
  EXPECT_EQ(generated, 1);
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"), std::string(kStamp) + "Process|All_Records\r\n");
  EXPECT_NE(FileBytes(data() / "AL10001.TBO").find("States03.txt"), std::string::npos);

  // A run that does not complete ends after its results: no hand-over, and Generate VOREL200
  // File keeps the state it had (here on, as an earlier run's results left it).
  runs.complete = false;
  dialogs.texts.clear();
  window.SetMenuState(3);
  commands.ProcessAllClick();
  EXPECT_EQ(generated, 1);
  EXPECT_FALSE(dialogs.Saw(kVorel200StartText));
  EXPECT_TRUE(window.State().Menu().Enabled("Process200"));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"), std::string(kStamp) + "Process|All_Records\r\n" + kStamp + "Process|All_Records\r\n");
  controller->AttachWindow(nullptr);
}

TEST_F(OmnVorelTest, ProcessRejectsAndAdditionalInformationRunTheirModesWithoutLogOrBusyForm) {
  MakeBatch("AL10001", 1);
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);
  ASSERT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string()));
  window.SetMenuState(3);
  commands.ProcessRejectsClick();
  commands.ProcessAddClick();
  EXPECT_EQ(runs.modes, (std::vector<int>{kRunRejects, kRunAdditionalInformation}));
  EXPECT_EQ(runs.made, 2);
  EXPECT_EQ(runs.freed, 2);
  EXPECT_TRUE(dialogs.busy.empty());
  EXPECT_FALSE(std::filesystem::exists(data() / "AL10001.EEL"));
  EXPECT_FALSE(std::filesystem::exists(data() / "AL10001.TBO"));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_FALSE(window.State().Menu().Enabled("Process200"));  // state 4 at the end
  EXPECT_TRUE(window.State().Menu().Enabled("ProcessAll"));
  controller->AttachWindow(nullptr);
}

TEST_F(OmnVorelTest, AProcessRunWhoseReopenFailsLeavesNoBatchAndAUsableMenu) {
  MakeBatch("AL10001", 1);
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);
  ASSERT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string()));
  // The data folder goes away while the run works: the batch cannot be opened again.
  runs.during = [&] { std::filesystem::rename(data(), dir / "moved"); };
  commands.ProcessRejectsClick();
  EXPECT_TRUE(dialogs.Saw(kDataPathMessage));
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile, nullptr);
  EXPECT_EQ(window.State().Caption(), "OmniVOREL");
  EXPECT_FALSE(window.State().LongCommandRunning());
  // State 1: the File menu is back, nothing that needs a batch is on.
  EXPECT_TRUE(window.State().Menu().Enabled("FileMenu"));
  EXPECT_TRUE(window.State().Menu().Enabled("FileDelete"));
  EXPECT_FALSE(window.State().Menu().Enabled("FileClose"));
  EXPECT_FALSE(window.State().Menu().Enabled("ProcessAll"));
  controller->AttachWindow(nullptr);
}

TEST_F(OmnVorelTest, ProcessAllWithoutABatchRunsNothing) {
  auto controller = MakeController();
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);
  int generated = 0;
  commands.SetGenerateVorel200([&] { ++generated; });
  commands.ProcessAllClick();
  EXPECT_TRUE(runs.modes.empty());
  EXPECT_EQ(generated, 0);
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));  // no log without a batch
  EXPECT_FALSE(window.State().Menu().Enabled("FileClose"));  // state 1
  controller->AttachWindow(nullptr);
}

// Three certificates for the coding engine: two whose terms the sample dictionary knows, one it
// does not.
void AppendFixtureCertificates(TVorelFile& file) {
  const char* lines[][2] = {{"ACUTE MYOCARDIAL INFARCTION", ""}, {"PNEUMONIA", "LUNG CANCER"}, {"ZORBLAX FEVER", ""}};
  for (int i = 0; i < 3; ++i) {
    CertRecord record;
    record.certNumber = "00000" + std::to_string(i + 1);
    record.dateOfDeath = "03/01/2009";
    record.sex = "M";
    record.lines[0].text = lines[i][0];
    record.lines[1].text = lines[i][1];
    ASSERT_EQ(file.Append(record), 0);
  }
}

// The sample dictionary tables and the state table in one table folder.
void CopySampleTables(const std::filesystem::path& tables) {
  const std::filesystem::path sample = std::filesystem::path(PLOX_BINARY_DIR) / "sample" / "Tables";
  for (const auto& entry : std::filesystem::directory_iterator(sample)) {
    std::filesystem::copy_file(entry.path(), tables / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(OmnVorelTest, ProcessAllCodesTheBatchAgainstTheSampleDictionary) {
  CopySampleTables(tables());
  MakeBatch("AL10001");
  auto controller = std::make_unique<TOmnVorel>(program());  // the engine's run
  controller->SetActionLogClock([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
  TStateShellWindow window(*controller);
  controller->AttachWindow(&window);
  TShellCommands commands(*controller, window);
  FakeProcessResults results;
  SetProcessResults(&results);
  ASSERT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string()));
  AppendFixtureCertificates(*controller->MainFile);

  commands.ProcessAllClick();
  SetProcessResults(nullptr);
  ASSERT_EQ(results.shown.size(), 1u);
  const ProcessResultsTexts& shown = results.shown[0];
  EXPECT_EQ(shown.caption, "");  // the form's own
  EXPECT_EQ(shown.processedRecords, "3");
  EXPECT_EQ(shown.processedTerms, "4");
  EXPECT_EQ(shown.completeRecords, "2");
  EXPECT_EQ(shown.incompleteRecords, "1");
  EXPECT_EQ(shown.incompleteTerms, "1");
  EXPECT_EQ(shown.percentCompleteRecords, "67");
  // The coding went into the batch, which is open again; the unknown term is in the listing.
  ASSERT_TRUE(controller->FileIsOpen());
  CertRecord first;
  ASSERT_EQ(controller->MainFile->Seek(first, "000001"), 0);
  EXPECT_EQ(trim_right(first.codedEntity.View()), "113872");
  EXPECT_NE(FileBytes(data() / "AL10001.EER").find("ZORBLAX"), std::string::npos);
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"), std::string(kStamp) + "Process|All_Records\r\n");
  // The results set Generate VOREL200 File on, and the menu by count left it so.
  EXPECT_TRUE(window.State().Menu().Enabled("Process200"));
  EXPECT_TRUE(window.State().Menu().Enabled("ProcessAdd"));
  controller->AttachWindow(nullptr);
}

// The sample dictionary's rows written again by python3-dbf, as another tool writes tables:
// dBASE III tables without any index file.
const char kRewriteTablesScript[] = R"PY(
import os, sys
try:
    import dbf
except ImportError:
    sys.exit(3)
source, target = sys.argv[1], sys.argv[2]
for name in ['BBD', 'DICT', 'ERN', 'EXT_ERN', 'RULEDATA', 'THESAUR']:
    old = dbf.Table(os.path.join(source, name + '.DBF'))
    old.open(dbf.READ_ONLY)
    specs = []
    for field in old.field_names:
        info = old.field_info(field)
        kind = info[0] if isinstance(info[0], str) else chr(info[0])
        specs.append('%s N(%d,%d)' % (field, info[1], info[2]) if kind == 'N' else '%s C(%d)' % (field, info[1]))
    new = dbf.Table(os.path.join(target, name + '.DBF'), ';'.join(specs))
    new.open(dbf.READ_WRITE)
    for row in old:
        new.append(tuple(row))
    new.close()
    old.close()
)PY";

// What a Process All leaves of the sample batch, and the boxes it showed.
struct CodedBatch {
  std::vector<std::string> rows;  // number, coded entity string and flags of each certificate
  std::string errorListing;
  std::vector<std::string> boxes;
};

class DictionaryTablesTest : public OmnVorelTest {
 protected:
  // The sample state input file imported into `batch`, then Process All over the table folder as
  // it stands; `tables` holds the state table of the sample beside the dictionary.
  CodedBatch ImportAndProcess(const std::string& batch) {
    Write(tables() / "States03.txt", std::string(kStates) + "AD0160Aldermoor\r\n");
    {
      xbase::Code4 code;
      TVorelFile main(code, data(), kMainFile);
      TVorelFile ai(code, batch + "A.DBF", data(), kMainFile);
      TImportExport importer(tables().string());
      importer.SetToday([] { return std::string("06152010"); });
      const std::string input = (dir / (batch + ".E10")).string();
      std::filesystem::copy_file(std::string(PLOX_SOURCE_DIR) + "/sample/data/SAMPLE1.E10", input);
      EXPECT_EQ(importer.ImportE10File(main, (data() / (batch + ".DBF")).string(), ai, input), 2);
    }
    dialogs.texts.clear();
    CodedBatch out;
    EXPECT_TRUE(ProcessAll(batch, [&](TOmnVorel& controller) {
      CertRecord r;
      if (!controller.MainFile || !controller.MainFile->IsOpen() || controller.MainFile->First(r) != 0) return;
      do {
        out.rows.push_back(r.certNumber.Str() + "|" + trim_right(r.codedEntity.View()) + "|" + std::to_string(r.flags));
      } while (controller.MainFile->Next(r) == 0);
    }));
    close_dictionary_tables();
    out.errorListing = FileBytes(data() / (batch + ".EER"));
    for (size_t at = out.errorListing.find(batch); at != std::string::npos; at = out.errorListing.find(batch, at)) {
      out.errorListing.replace(at, batch.size(), "<batch>");
    }
    out.boxes = dialogs.texts;
    return out;
  }

  // Process All over the batch through a controller of its own (the engine's run), the results
  // form recorded; `read` sees the batch afterwards. False when the batch did not open.
  bool ProcessAll(const std::string& batch, const std::function<void(TOmnVorel&)>& read = {}) {
    Shell shell(std::make_unique<TOmnVorel>(program()));
    FakeProcessResults results;
    SetProcessResults(&results);
    const bool opened = shell.controller->FileOpen((data() / (batch + ".DBF")).string());
    if (opened) shell.commands.ProcessAllClick();
    SetProcessResults(nullptr);
    if (opened && read) read(*shell.controller);
    return opened;
  }

  // The sample tables replaced by the rows python3-dbf wrote, without index files. False when
  // python3-dbf is not there.
  bool RewriteTablesWithAnotherTool() {
    const std::filesystem::path staging = dir / "rewritten";
    std::filesystem::create_directories(staging);
    const int rc = xbase::testing::RunProgram(
        {"/usr/bin/python3", "-c", kRewriteTablesScript, tables().string(), staging.string()}, dir / "python.txt");
    if (rc == 3 || rc < 0) return false;
    EXPECT_EQ(rc, 0) << FileBytes(dir / "python.txt");
    for (const auto& entry : std::filesystem::directory_iterator(tables())) {
      const std::string kind = UpperAscii(entry.path().extension().string());
      if (kind == ".DBF" || kind == ".CDX") std::filesystem::remove(entry.path());
    }
    for (const auto& entry : std::filesystem::directory_iterator(staging)) {
      std::filesystem::copy_file(entry.path(), tables() / entry.path().filename());
    }
    return true;
  }
};

TEST_F(DictionaryTablesTest, TablesWithoutIndexesWrittenByAnotherToolCodeTheSampleBatchTheSame) {
  CopySampleTables(tables());
  const CodedBatch own = ImportAndProcess("SAMPLEA");
  ASSERT_FALSE(own.rows.empty());
  EXPECT_NE(own.rows[0].find("|1"), std::string::npos) << own.rows[0];  // coded, not rejected
  EXPECT_EQ(own.boxes, std::vector<std::string>{});

  if (!RewriteTablesWithAnotherTool()) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_FALSE(std::filesystem::exists(tables() / "BBD.CDX"));
  const CodedBatch other = ImportAndProcess("SAMPLEB");
  EXPECT_EQ(other.rows, own.rows);
  EXPECT_EQ(other.errorListing, own.errorListing);
  EXPECT_EQ(other.boxes, std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(tables() / "BBD.CDX"));  // built on the first open
}

TEST_F(DictionaryTablesTest, AReadOnlyTableFolderNamesEachTableWhoseIndexCannotBeBuilt) {
  CopySampleTables(tables());
  if (!RewriteTablesWithAnotherTool()) GTEST_SKIP() << "python3-dbf is not installed";
  // The batch and the boxes' record are open to the ordinary user the child becomes.
  const CodedBatch before = ImportAndProcess("SAMPLEA");  // builds the six indexes
  ASSERT_EQ(before.boxes, std::vector<std::string>{});
  std::filesystem::remove(tables() / "BBD.CDX");
  auto openToOthers = [](const std::filesystem::path& folder) {
    std::filesystem::permissions(folder, std::filesystem::perms(0777));
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms(0666));
    }
  };
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  openToOthers(data());
  openToOthers(program());
  openToOthers(tables());
  std::filesystem::permissions(tables(), std::filesystem::perms(0555));

  struct Case {
    std::vector<std::string> withoutIndex;
  };
  const Case cases[] = {{{"BBD"}}, {{"BBD", "DICT", "ERN", "EXT_ERN", "RULEDATA", "THESAUR"}}};
  for (const Case& c : cases) {
    std::filesystem::permissions(tables(), std::filesystem::perms(0777));
    for (const std::string& table : c.withoutIndex) std::filesystem::remove(tables() / (table + ".CDX"));
    std::filesystem::permissions(tables(), std::filesystem::perms(0555));
    const std::filesystem::path boxes = data() / "boxes.txt";
    const int rc = InChild([&] {
      if (!BecomeOrdinaryUser()) return 3;
      dialogs.texts.clear();
      if (!ProcessAll("SAMPLEA")) return 1;
      std::ofstream out(boxes);
      for (const std::string& text : dialogs.texts) out << text << "\n";
      return 0;
    });
    ASSERT_EQ(rc, 0);
    std::vector<std::string> shown;
    std::istringstream lines(FileBytes(boxes));
    for (std::string line; std::getline(lines, line);) shown.push_back(line);
    // One box for each table, naming it and the reason; none for the tables that opened.
    ASSERT_EQ(shown.size(), c.withoutIndex.size()) << FileBytes(boxes);
    for (const std::string& table : c.withoutIndex) {
      const std::string start = table + ".DBF could not be opened: its index " + table + ".CDX could not be built (";
      EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                              [&](const std::string& text) {
                                return text.rfind(start, 0) == 0 && text.find("Permission denied") != std::string::npos;
                              }),
                1)
          << table << "\n" << FileBytes(boxes);
    }
  }
  std::filesystem::permissions(tables(), std::filesystem::perms(0755));
}

TEST_F(OmnVorelTest, TheTraceLogNamedInTheSettingsGetsTheStartAndEachOpen) {
  MakeBatch("AL10001");
  const std::filesystem::path trace = dir / "TRACE.CSV";
  Write(trace, "earlier line\r\n");
  WriteSettings("LogFile=" + trace.string() + "+\r\n");
  {
    auto controller = MakeController();
    ASSERT_TRUE(LoggingOn());
    shared.openAnswers.push_back((data() / "AL10001.DBF").string());
    ASSERT_TRUE(controller->FileOpen());
  }
  TraceLog().Close();
  SetLoggingOn(false);
  const std::string text = FileBytes(trace);
  EXPECT_EQ(text.rfind("earlier line", 0), 0u);  // "+": appended
  EXPECT_NE(text.find("\"Start\",\"2010.10\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Open\",\"" + (data() / "AL10001.DBF").string() + "\""), std::string::npos) << text;
}

TEST_F(OmnVorelTest, DiscardRemovesOnlyTheBatchsOwnTablesAndHeader) {
  MakeBatch("AL10001");
  for (const char* other : {"AL10001.EEL", "AL10001A.DBF", "AL100011.DBF", "al10001.fpt", "AL10001.EBK", "AL10002.DBF"}) {
    Write(data() / other, "keep?");
  }
  auto controller = MakeController();
  ASSERT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string()));
  controller->FileDiscard();
  EXPECT_EQ(controller->MainFile, nullptr);
  EXPECT_EQ(controller->CurrentFileName(), "");
  // .DBF, .CDX, .FPT (in any letter case) and .HDR go; the log, the additional-information
  // table, the backup and the other batches stay.
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{"AL10001.EBK", "AL10001.EEL", "AL100011.DBF", "AL10001A.DBF",
                                                   "AL10002.DBF"}));
}

TEST_F(OmnVorelTest, ReportFilesAreShownOrReportedMissing) {
  auto controller = MakeController();
  Write(data() / "al10001.eer", "listing\r\n");
  EXPECT_TRUE(controller->ViewReportFile((data() / "AL10001.EER").string()));
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].caption, "Viewing File: " + (data() / "al10001.eer").string());
  EXPECT_FALSE(controller->ViewReportFile((data() / "AL10002.EER").string()));
  EXPECT_TRUE(dialogs.Saw("The File:" + (data() / "AL10002.EER").string() + ", could not be found."));
  EXPECT_EQ(shared.reports.size(), 1u);
}

TEST(OmnVorel, ExternalsSetting) {
  EXPECT_EQ(ParseExternalsSetting("all"), 2);
  EXPECT_EQ(ParseExternalsSetting("ALLES"), 2);
  EXPECT_EQ(ParseExternalsSetting("On"), 1);
  EXPECT_EQ(ParseExternalsSetting("On "), 0);  // the first three characters, blank included
  EXPECT_EQ(ParseExternalsSetting("on1"), 0);
  EXPECT_EQ(ParseExternalsSetting("o"), 0);
  EXPECT_EQ(ParseExternalsSetting(""), 0);
  EXPECT_EQ(ParseExternalsSetting("off"), 0);
}

}  // namespace
}  // namespace plox
