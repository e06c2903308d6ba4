// Batch mode as the command line runs it: the built program started without a display over a
// private program folder (settings, data and tables), each case its own session so that parallel
// tests never meet at the instance lock. The files left in the data folder and the exit status
// of each case.
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ProgramSession_test.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/clsStartup.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing::Stop;
using testing::WaitForFile;

const QString kProgram = QStringLiteral(PLOX_BINARY_DIR "/bin/OmnVOREL");
constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// A session with a data folder, the sample dictionary and a state table, and no display.
class BatchSession : public testing::Session {
 public:
  explicit BatchSession(const std::string& moreSettings = "") : testing::Session(kProgram) {
    fs::create_directories(Data());
    fs::create_directories(Tables());
    const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const auto& entry : fs::directory_iterator(sample)) fs::copy_file(entry.path(), Tables() / entry.path().filename());
    EXPECT_TRUE(WriteFileAtomically(Tables() / "States03.txt", "ZA0151Zarland\r\nAD0160Aldermoor\r\n"));
    EXPECT_TRUE(WriteFileAtomically(Folder() / "PLOX2003.INI",
                                    "[OmniVOREL]\r\nDataPath=" + Data().string() + "\r\nTablePath=" + Tables().string() +
                                        "\r\nQDWPath=" + Folder().string() +
                                        "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n" + moreSettings));
    WithoutDisplay();
  }
  fs::path Data() const { return Folder() / "Data"; }
  fs::path Tables() const { return Folder() / "Tables"; }
  // The external coder, a script that sends `signo` to the program that runs it (so that the end
  // signal comes at a known point of the batch).
  void EndingCoder(int signo) {
    const fs::path coder = Folder() / "QDWWIN.EXE";
    ASSERT_TRUE(WriteFileAtomically(coder, "#!/bin/sh\nkill -" + std::to_string(signo) + " $PPID\n"));
    fs::permissions(coder, fs::perms::owner_all);
  }

  // A batch of three certificates whose causes the sample dictionary codes, with its header.
  void MakeBatch(const std::string& name) {
    FakeUserDialogs quiet;
    ScopedUserDialogs scoped(quiet);
    {
      xbase::Code4 code;
      TVorelFile batch(code, name + ".DBF", Data(), kMainFile);
      ASSERT_TRUE(batch.IsOpen());
      for (const char* cert : {"000011", "000012", "000014"}) {
        CertRecord r;
        r.certNumber = cert;
        r.sex = "M";
        r.age = "70";
        r.ageUnit = "YEARS";
        r.dateOfDeath = "03/14/2009";
        r.lines[0].text = "CARDIAC ARREST";
        r.lines[1].text = "MYOCARDIAL INFARCTION";
        ASSERT_EQ(batch.Append(r), 0);
      }
      EXPECT_EQ(batch.Close(), 0);
    }
    ASSERT_TRUE(WriteFileAtomically(Data() / (name + ".HDR"), kHdr));
  }

  struct Run {
    int status = -1;
    std::string error;
  };
  // `workingFolder`: the folder the program starts in (empty: the test's own).
  Run Start(const QStringList& arguments, const fs::path& workingFolder = {}) {
    QProcess process;
    if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    testing::Session::Start(process, arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
      Stop(process);
      ADD_FAILURE() << "OmnVOREL did not end";
      return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.error = process.readAllStandardError().toStdString();
    return run;
  }

  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Data())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Has(const std::string& name) const { return fs::exists(Data() / name); }
};

TEST(BatchMode, OneBatchByNameIsProcessedWrittenAndChecked) {
  BatchSession session;
  session.MakeBatch("GOOD001");
  const auto run = session.Start({"GOOD001"});
  EXPECT_EQ(run.status, kExitDone) << run.error;
  const std::string vorel200 = FileBytes(session.Data() / "GOOD001.10N");
  ASSERT_EQ(vorel200.size(), 3u * 506) << run.error;
  EXPECT_EQ(vorel200.substr(0, 29), "2009ZA000011300421B1200000000");
  // Coded by the run: the coded entity string stands in the record.
  EXPECT_NE(vorel200.substr(43, 300).find_first_not_of(' '), std::string::npos);
  const std::string report = FileBytes(session.Data() / "GOOD001.ESQ");
  EXPECT_NE(report.find("SEQUENCE CHECK 'SERIES' REPORT"), std::string::npos) << report;
  EXPECT_NE(report.find("000013           MISSING RECORDS"), std::string::npos) << report;
  EXPECT_TRUE(session.Has("GOOD001.EER"));
  EXPECT_FALSE(session.Has("GOOD001.ERN"));
  // Asked nothing, showed no completion message.
  EXPECT_EQ(run.error.find(".10N File Complete"), std::string::npos) << run.error;
  EXPECT_EQ(run.error.find("Files successfully processed."), std::string::npos) << run.error;
}

TEST(BatchMode, StarTakesEveryBatchInThePickersOrder) {
  BatchSession session;
  for (const char* name : {"CCC0003", "AAA0001", "BBB0002"}) session.MakeBatch(name);
  const auto run = session.Start({"*"});
  EXPECT_EQ(run.status, kExitDone) << run.error;
  std::vector<size_t> at;
  for (const char* name : {"AAA0001", "BBB0002", "CCC0003"}) {
    EXPECT_TRUE(session.Has(std::string(name) + ".10N")) << name;
    EXPECT_TRUE(session.Has(std::string(name) + ".ESQ")) << name;
    at.push_back(run.error.find("Opened " + (session.Data() / (std::string(name) + ".DBF")).string()));
    EXPECT_NE(at.back(), std::string::npos) << run.error;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << run.error;
}

TEST(BatchMode, ExitStatuses) {
  struct Case {
    const char* what;
    std::vector<const char*> batches;  // made before the start
    QStringList arguments;
    std::string settings;
    std::string message;  // on standard error
    int status;
  };
  const Case cases[] = {
      {"a missing batch between two good ones", {"GOOD001", "GOOD002"}, {"GOOD001", "MISSING", "GOOD002"}, "",
       "Previous File ", kExitBatchFailed},
      {"star over a data folder without batches", {}, {"*"}, "", "No files to process.", kExitBatchFailed},
      {"Externals on without the coder program", {"GOOD001"}, {"GOOD001"}, "Externals=on\r\n", "QDW Program not found!",
       kExitBatchFailed},
      {"two good batches", {"GOOD001", "GOOD002"}, {"GOOD001.DBF", "GOOD002"}, "", "", kExitDone},
  };
  for (const Case& c : cases) {
    BatchSession session(c.settings);
    for (const char* name : c.batches) session.MakeBatch(name);
    const auto run = session.Start(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.error;
    EXPECT_NE(run.error.find(c.message), std::string::npos) << c.what << "\n" << run.error;
    for (const char* name : c.batches) EXPECT_TRUE(session.Has(std::string(name) + ".10N")) << c.what << " " << name;
    // Nothing was made for a batch that was not there.
    for (const std::string& file : session.DataFiles()) EXPECT_NE(file.rfind("MISSING", 0), 0u) << c.what << " " << file;
  }
}

// Whatever folder an argument names, the batch is the data folder's: its listing, VOREL200 file
// and sequence check go there, and the named folder, which holds a batch of the same name with
// its own listing, is left as it was. A relative path is not read from the working folder either.
TEST(BatchMode, ABatchNamedByAPathIsTheDataFoldersBatch) {
  struct Case {
    const char* what;
    std::string argument;  // "<other>" stands for the other folder
  };
  const Case cases[] = {
      {"a path into another folder", "<other>/GOOD001.DBF"},
      {"a path into a folder that does not exist", "<other>/missing/GOOD001.DBF"},
      {"a relative path from a working folder without that folder", "../Data/GOOD001.DBF"},
  };
  for (const Case& c : cases) {
    BatchSession session;
    session.MakeBatch("GOOD001");
    const fs::path other = session.Folder() / "other";
    const fs::path working = session.Folder() / "elsewhere" / "work";
    fs::create_directories(working);
    fs::create_directories(other);
    ASSERT_TRUE(WriteFileAtomically(other / "GOOD001.DBF", "not a table"));
    ASSERT_TRUE(WriteFileAtomically(other / "GOOD001.EER", "the other folder's own listing"));
    std::string argument = c.argument;
    if (argument.rfind("<other>", 0) == 0) argument = other.string() + argument.substr(7);

    const auto run = session.Start({QString::fromStdString(argument)}, working);
    EXPECT_EQ(run.status, kExitDone) << c.what << "\n" << run.error;
    for (const char* kind : {".EER", ".10N", ".ESQ"}) EXPECT_TRUE(session.Has(std::string("GOOD001") + kind)) << c.what << " " << kind;
    EXPECT_EQ(FileBytes(session.Data() / "GOOD001.10N").size(), 3u * 506) << c.what;
    const std::string listing = FileBytes(session.Data() / "GOOD001.EER");
    // (The heading's line is cut at 80 characters.)
    const std::string named = ("FILE: " + (session.Data() / "GOOD001.DBF").string()).substr(0, 80);
    EXPECT_NE(listing.find(named), std::string::npos) << c.what << "\n" << listing;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(other)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"GOOD001.DBF", "GOOD001.EER"})) << c.what;
    EXPECT_EQ(FileBytes(other / "GOOD001.DBF"), "not a table") << c.what;
    EXPECT_EQ(FileBytes(other / "GOOD001.EER"), "the other folder's own listing") << c.what;
    EXPECT_TRUE(fs::is_empty(working)) << c.what;
  }
}

TEST(BatchMode, ARunningCopyRefusesTheBatchRun) {
  BatchSession session;
  session.MakeBatch("GOOD001");
  session.Env().insert("QT_QPA_PLATFORM", "offscreen");
  QProcess first;
  session.testing::Session::Start(first);
  ASSERT_TRUE(WaitForFile(session.Runtime() / "OmnVOREL.sock", 15000));
  session.WithoutDisplay();
  const auto run = session.Start({"GOOD001"});
  EXPECT_EQ(run.status, kExitBatchFailed);
  EXPECT_NE(run.error.find(kAlreadyRunningText), std::string::npos) << run.error;
  EXPECT_FALSE(session.Has("GOOD001.10N"));
  Stop(first);
}

// The demo's road without a display: the sample state input file imported by plox_demo_run,
// then the batch processed by OmnVOREL's batch mode.
TEST(BatchMode, TheDemoRoadImportsAndProcessesTheSampleBatch) {
  BatchSession session;
  const fs::path input = session.Data() / "SAMPLE1.E10";
  fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "SAMPLE1.E10", input);
  QProcess import;
  import.setProcessEnvironment(session.Env());
  import.start(QStringLiteral(PLOX_BINARY_DIR "/bin/plox_demo_run"),
               {QStringLiteral("--import-only"), QString::fromStdString(input.string())});
  ASSERT_TRUE(import.waitForFinished(60000));
  const std::string importOutput = import.readAllStandardOutput().toStdString();
  EXPECT_EQ(import.exitCode(), 0) << importOutput;
  EXPECT_NE(importOutput.find("Imported " + (session.Data() / "SAMPLE1.DBF").string()), std::string::npos)
      << importOutput;

  const auto run = session.Start({"SAMPLE1"});
  EXPECT_EQ(run.status, kExitDone) << run.error;
  EXPECT_TRUE(session.Has("SAMPLE1.10N"));
  EXPECT_TRUE(session.Has("SAMPLE1.ESQ"));
}

// An end signal while the first of two batches is in hand (sent by its external coder, so that
// it comes at a known point): the batch is closed as after Esc, its next open finds nothing to
// repair, the second batch is not taken in hand, standard error says so, and the run ends as
// failed.
TEST(BatchMode, AnEndSignalClosesTheBatchAndEndsTheRunAsFailed) {
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    BatchSession session("Externals=on\r\n");
    ASSERT_NO_FATAL_FAILURE(session.EndingCoder(signo));
    session.MakeBatch("FIRST01");
    session.MakeBatch("NEXT002");
    const std::vector<std::string> before = session.DataFiles();
    const auto run = session.Start({"FIRST01", "NEXT002"});
    EXPECT_EQ(run.status, kExitBatchFailed) << run.error;
    const fs::path table = session.Data() / "FIRST01.DBF";
    EXPECT_NE(run.error.find("Closed " + table.string()), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("Process Multiple was stopped by the end of the session after 1 of 2 batches; NEXT002 was "
                             "not taken in hand.\n"),
              std::string::npos)
        << run.error;
    // The second batch was not opened, and its files are as they were.
    EXPECT_EQ(run.error.find("NEXT002.DBF"), std::string::npos) << run.error;
    for (const std::string& file : session.DataFiles()) {
      if (file.rfind("NEXT002", 0) != 0) continue;
      EXPECT_NE(std::find(before.begin(), before.end(), file), before.end()) << file;
    }
    FakeUserDialogs quiet;
    ScopedUserDialogs scoped(quiet);
    xbase::Code4 code;
    TVorelFile reopened(code, "FIRST01.DBF", session.Data(), kMainFile);
    ASSERT_TRUE(reopened.IsOpen());
    EXPECT_EQ(reopened.RepairReport(), "");
    EXPECT_EQ(reopened.Count(kCountLive), 3);
  }
}

// An end signal while the one batch of the command line is in hand (sent by its external coder,
// once the batch is processed and its VOREL200 file written): the batch gets no sequence check,
// whose report would stand beside it as if the batch had been processed to its end; standard
// error says so, and the run ends as failed.
TEST(BatchMode, ABatchStoppedByAnEndSignalGetsNoSequenceCheck) {
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    BatchSession session("Externals=on\r\n");
    ASSERT_NO_FATAL_FAILURE(session.EndingCoder(signo));
    session.MakeBatch("STOPPED");
    const auto run = session.Start({"STOPPED"});
    EXPECT_EQ(run.status, kExitBatchFailed) << run.error;
    EXPECT_TRUE(session.Has("STOPPED.10N")) << run.error;
    EXPECT_FALSE(session.Has("STOPPED.ESQ")) << run.error;
    EXPECT_NE(run.error.find("The sequence check of " + (session.Data() / "STOPPED.DBF").string() +
                             " was not made: the batch was stopped by the end of the session.\n"),
              std::string::npos)
        << run.error;
  }
}

TEST(BatchMode, ABadProgramFolderCannotStart) {
  BatchSession session;
  session.Env().insert("PLOX_PROGRAM_FOLDER", QString::fromStdString((session.Folder() / "nowhere").string()));
  const auto run = session.Start({"GOOD001"});
  EXPECT_EQ(run.status, kExitCannotStart) << run.error;
}

}  // namespace
}  // namespace plox
