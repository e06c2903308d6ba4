// Starts the built coding front end in separate processes: the batch mode without a display over
// fixture batches and the sample code tables, its files, log lines and exit statuses; the start
// that cannot be made; the single instance, in batch mode and with the window offscreen.
#include "coding/frontend/qtQuilStartup.h"

#include <QDate>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "coding/frontend/clsQuilBatch.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/base/ProgramEnd.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/ProgramSession_test.h"
#include "common/platform/end_signals.h"
#include "common/platform/paths.h"
#include "common/platform/atomic_file.h"
#include "common/platform/clsInstanceLock.h"
#include "common/platform/test_folder.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;
using plox::testing::Stop;
using plox::testing::WaitForError;
using plox::testing::WaitForFile;
using testing::CrLfLines;
using testing::FixtureBatch;

const QString kProgram = QStringLiteral(PLOX_BINARY_DIR "/bin/QUIL");

// A private session for QUIL with its settings, a data folder and the sample code tables.
class Session : public plox::testing::Session {
 public:
  Session() : plox::testing::Session(kProgram) {
    fs::create_directories(Data());
    fs::create_directories(Tables());
    testing::CopySampleCodeTables(Tables());
    EXPECT_TRUE(WriteFileAtomically(Folder() / "PLOX2003.INI", testing::QuilSettings(Data(), Tables())));
  }
  fs::path Data() const { return Folder() / "Data"; }
  fs::path Tables() const { return Folder() / "Tables"; }
  fs::path File(const std::string& name) const { return Data() / name; }
  bool Has(const std::string& name) const { return fs::exists(File(name)); }
  std::string Bytes(const std::string& name) const { return FileBytes(File(name)); }
  void Write(const std::string& name, const std::string& bytes) const { EXPECT_TRUE(WriteFileAtomically(File(name), bytes)); }

  struct Result {
    int status = -1;
    std::string error;
    qint64 ms = 0;
  };
  // Runs the program to its end.
  Result Run(const QStringList& arguments) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    Start(process, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    Result r;
    r.ms = clock.elapsed();
    r.error = process.readAllStandardError().toStdString();
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return r;
  }
};

// The log's heading of today (or of the day before, for a run that passed midnight).
bool HeadedToday(const std::string& log) {
  for (const QDate& day : {QDate::currentDate(), QDate::currentDate().addDays(-1)}) {
    const std::string heading = "BATCH RAN ON.....: " + day.toString(QStringLiteral("MM/dd/yyyy")).toStdString() + "\r\n";
    if (log.rfind(heading, 0) == 0) return true;
  }
  return false;
}
// The log without its heading.
std::string AfterHeading(const std::string& log) {
  const size_t end = log.find("\r\n");
  return end == std::string::npos ? std::string() : log.substr(end + 2);
}

std::vector<std::string> CertificatesOf(const std::string& bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    const std::string line = bytes.substr(start, end - start);
    // A record carries its number at 6; a reject line (state, activity, number) at 3.
    out.push_back(line.size() > 12 ? line.substr(6, 6) : line.substr(3, 6));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return out;
}

TEST(QuilProcess, ABatchWithoutADisplayLeavesItsFilesAndItsLogLines) {
  Session session;
  session.WithoutDisplay();
  session.Write("ABC1234.QIN", CrLfLines(FixtureBatch()));
  const Session::Result run = session.Run({"ABC1234"});
  EXPECT_EQ(run.status, 0) << run.error;
  for (const char* name : {"ABC1234.OIN", "ABC1234.QMS", "ABC1234.QST", "ABC1234.TBQ"}) {
    EXPECT_TRUE(session.Has(name)) << name;
  }
  // The input was in order already: the sort left it as it was, without a copy.
  EXPECT_EQ(session.Bytes("ABC1234.QIN"), CrLfLines(FixtureBatch()));
  EXPECT_FALSE(session.Has("ABC1234.BAK"));
  // In batch mode the rejected record is in the .OIN too; no reject list, no second stage.
  EXPECT_EQ(CertificatesOf(session.Bytes("ABC1234.OIN")),
            (std::vector<std::string>{"000001", "000002", "000003", "000004"}));
  EXPECT_FALSE(session.Has("ABC1234.QRJ"));
  EXPECT_FALSE(session.Has("ABC1234.OBX"));
  const std::string log = session.Bytes("QUILBAT.LOG");
  EXPECT_TRUE(HeadedToday(log)) << log;
  EXPECT_EQ(AfterHeading(log), "File processed:  - " + session.File("ABC1234.QIN").string() + "\r\n");
  EXPECT_NE(session.Bytes("ABC1234.TBQ").find("OBLXTAB.2KX"), std::string::npos);
}

// "QUIL ABC1234" over a .QIN edited by hand on another system: a CR alone between two records
// ends the first, and every record is coded; a line that holds two records run together is no
// record: the batch is not processed, the line is named, and none of the batch's outputs is made.
TEST(QuilProcess, ALoneCarriageReturnEndsARecordAndALineThatIsNoRecordFailsTheBatch) {
  const std::vector<std::string> records = FixtureBatch();
  {
    Session session;
    session.WithoutDisplay();
    session.Write("ABC1234.QIN", records[0] + "\r\n" + records[1] + "\r" + records[2] + "\r\n" + records[3] + "\r\n");
    const Session::Result run = session.Run({"ABC1234"});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(CertificatesOf(session.Bytes("ABC1234.OIN")),
              (std::vector<std::string>{"000001", "000002", "000003", "000004"}));
    EXPECT_EQ(session.Bytes("ABC1234.QIN"), CrLfLines(records));  // sorted, every line end CR LF
    EXPECT_EQ(AfterHeading(session.Bytes("QUILBAT.LOG")), "File processed:  - " + session.File("ABC1234.QIN").string() + "\r\n");
  }
  {
    Session session;
    session.WithoutDisplay();
    session.Write("ABC1234.QIN", records[0] + "\r\n" + records[1] + records[2] + "\r\n" + records[3] + "\r\n");
    const Session::Result run = session.Run({"ABC1234"});
    EXPECT_EQ(run.status, 1) << run.error;
    EXPECT_NE(run.error.find("Line 2 of " + session.File("ABC1234.QIN").string() +
                             " cannot be read as a record: it holds 522 characters, a record 261."),
              std::string::npos)
        << run.error;
    EXPECT_EQ(AfterHeading(session.Bytes("QUILBAT.LOG")),
              "**ERROR** File not processed:  - " + session.File("ABC1234.QIN").string() + "\r\n");
    for (const char* name : {"ABC1234.OIN", "ABC1234.QMS", "ABC1234.QRJ", "ABC1234.QST"}) EXPECT_FALSE(session.Has(name)) << name;
  }
}

TEST(QuilProcess, TheCasesOfTheBatchMode) {
  struct Case {
    const char* what;
    QStringList arguments;
    const char* diskName;  // the input's name on disk
    bool vrj;
    int status;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::string logged;  // the log after its heading, with "@" for the data folder
  } cases[] = {
      {"a switch after the name", {"ABC1234", "$"}, "ABC1234.QIN", false, 0, {"ABC1234.OIN"},
       {"ABC1234.OBX", "ABC1234.OMS"}, "File processed:  - @ABC1234.QIN\r\n"},
      {"reprocess and the second stage", {"+", "!", "ABC1234"}, "ABC1234.QIN", false, 0,
       {"ABC1234.OIN", "ABC1234.QRJ"}, {"ABC1234.OBX"}, "File processed:  - @ABC1234.QIN\r\n"},
      {"the second stage", {"!", "ABC1234"}, "ABC1234.QIN", false, 0, {"ABC1234.OIN", "ABC1234.OBX", "ABC1234.OST"},
       {"ABC1234.QRJ", "ABC1234.OMS"}, "File processed:  - @ABC1234.QIN\r\n"},
      {"the second stage with its trace", {"$", "!", "ABC1234"}, "ABC1234.QIN", false, 0,
       {"ABC1234.OBX", "ABC1234.OMS"}, {}, "File processed:  - @ABC1234.QIN\r\n"},
      {"a name with a folder and a kind", {"/some/where/ABC1234.OBX"}, "ABC1234.QIN", false, 0, {"ABC1234.OIN"}, {},
       "File processed:  - @ABC1234.QIN\r\n"},
      {"a lower-case file", {"abc1234"}, "abc1234.qin", false, 0, {"ABC1234.OIN", "ABC1234.QST"}, {},
       "File processed:  - @ABC1234.QIN\r\n"},
      {"a batch with its converter rejects", {"ABC1234"}, "ABC1234.QIN", true, 1, {}, {"ABC1234.OIN", "ABC1234.BAK"},
       "**ERROR** .VRJ found:  - @ABC1234.VRJ\r\n"},
      {"a missing batch and a good one", {"NONE000", "ABC1234"}, "ABC1234.QIN", false, 1, {"ABC1234.OIN"}, {},
       "**ERROR** File not found:  - @NONE000.QIN\r\nFile processed:  - @ABC1234.QIN\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    session.WithoutDisplay();
    const std::string input = CrLfLines(FixtureBatch());
    session.Write(c.diskName, input);
    if (c.vrj) session.Write("ABC1234.VRJ", input);
    const Session::Result run = session.Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.error;
    for (const std::string& name : c.present) EXPECT_TRUE(session.Has(name)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(session.Has(name)) << name;
    std::string logged = c.logged;
    for (size_t at = logged.find('@'); at != std::string::npos; at = logged.find('@'))
      logged.replace(at, 1, session.Data().string() + "/");
    EXPECT_EQ(AfterHeading(session.Bytes("QUILBAT.LOG")), logged);
    if (c.vrj) {
      EXPECT_EQ(session.Bytes("ABC1234.QIN"), input);
    }
    if (std::string(c.what) == "reprocess and the second stage") {
      EXPECT_EQ(CertificatesOf(session.Bytes("ABC1234.QRJ")), std::vector<std::string>{"000004"});
    }
    if (std::string(c.what) == "the second stage") {
      EXPECT_EQ(CertificatesOf(session.Bytes("ABC1234.OBX")),
                (std::vector<std::string>{"000001", "000002", "000003", "000004"}));
    }
  }
}

TEST(QuilProcess, AMissingCriticalTableIsSaidOnStandardErrorWithoutWaiting) {
  Session session;
  session.WithoutDisplay();
  session.Write("ABC1234.QIN", CrLfLines(FixtureBatch()));
  fs::remove(session.Tables() / "TABA.2KX");
  const Session::Result run = session.Run({"ABC1234"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("Critical QUIL table missing: TABA.2KX"), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("Cannot open - "), std::string::npos) << run.error;
  EXPECT_LT(run.ms, 30000);
  // The stage stopped before its first record.
  EXPECT_EQ(session.Bytes("ABC1234.OIN"), "");
}

TEST(QuilProcess, AProgramFolderThatIsNoFolderStopsTheStart) {
  Session session;
  session.WithoutDisplay();
  session.Env().insert("PLOX_PROGRAM_FOLDER", QString::fromStdString((session.Folder() / "missing").string()));
  const Session::Result run = session.Run({"ABC1234"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.error.find("PLOX_PROGRAM_FOLDER names no folder"), std::string::npos) << run.error;
  EXPECT_FALSE(session.Has("QUILBAT.LOG"));
}

TEST(QuilProcess, TheWindowNeedsADisplay) {
  Session session;
  session.WithoutDisplay();
  const Session::Result run = session.Run({});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.error.find("needs a display"), std::string::npos) << run.error;
}

// SIGTERM (a logout, `kill`) and SIGHUP end the window as its close does, with nobody asked; the
// program gives up its lock.
TEST(QuilProcess, AnEndSignalClosesTheWindow) {
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    Session session;
    QByteArray error;
    EXPECT_EQ(plox::testing::StartAndEndOnSignal(session, signo, error), 0) << error.toStdString();
    TInstanceLock own;
    EXPECT_EQ(own.Acquire(session.Runtime(), kQuilInstanceName), TInstanceLock::Result::Acquired);
  }
}

// The start reopens the last file, whose data year is not the program's: the question waits for
// the coder. An end signal meanwhile (a logout) answers it as its close box would, and the
// program ends at once, without showing its window, and gives up its single-instance lock.
TEST(QuilStartUp, AnEndSignalAnswersTheStartUpQuestionAndEndsTheProgram) {
  TestFolder folder;
  const fs::path data = folder / "Data", tables = folder / "Tables", runtime = folder / "run";
  for (const fs::path& made : {data, tables, runtime}) fs::create_directories(made);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  testing::CopySampleCodeTables(tables);
  ASSERT_TRUE(WriteFileAtomically(data / "ABC1234.QIN", CrLfLines(testing::FixtureRecords({"I219", "I10"}, "2009"))));
  ASSERT_TRUE(WriteFileAtomically(folder / "PLOX2003.INI",
                                  "[Quil]\r\nDataPath=" + data.string() + "\r\nTablePath=" + tables.string() +
                                      "\r\nBackupPath=" + (folder / "Backup").string() +
                                      "\r\nAutoOpenLastFileOpened=true\r\nLastFileOpened=" +
                                      (data / "ABC1234.QIN").string() + "\r\n"));
  const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtimeKept = runtimeBefore != nullptr ? runtimeBefore : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const fs::path programBefore = ProgramFolder();
  SetProgramFolder(folder.path());

  // As the program's start does, before its window.
  ASSERT_TRUE(InstallEndSignalHandlers());
  QtUserDialogs boxes;
  std::string asked;
  {
    plox::testing::ModalDriver driver;
    driver.Then([&](QWidget* box) {
      if (auto* message = qobject_cast<QMessageBox*>(box)) asked = message->text().toStdString();
      std::raise(SIGTERM);  // the box is left for the program to close
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunQuilWindow(&boxes), kQuilExitDone);
    EXPECT_LT(clock.elapsed(), 5000);
  }
  EXPECT_EQ(asked, kDataYearQuestion);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  TInstanceLock own;
  EXPECT_EQ(own.Acquire(runtime, kQuilInstanceName), TInstanceLock::Result::Acquired);

  SetProgramFolder(programBefore);
  if (runtimeBefore != nullptr) setenv("XDG_RUNTIME_DIR", runtimeKept.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
  ClearProgramEndRequest();
  ForgetEndSignal();
}

TEST(QuilProcess, ASecondStartIsRefusedAndTheFirstRaised) {
  Session session;
  QProcess first;
  session.Start(first);
  ASSERT_TRUE(WaitForFile(session.Runtime() / "QUIL.sock", 15000));
  EXPECT_TRUE(fs::exists(session.Runtime() / "QUIL.lock"));

  QProcess second;
  session.Start(second);
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardError().contains("QUIL is already running."));
  QByteArray firstError;
  EXPECT_TRUE(WaitForError(first, firstError, "Raise request received", 10000)) << firstError.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);

  // A batch run beside the window is refused as well, and touches nothing.
  session.Write("ABC1234.QIN", CrLfLines(FixtureBatch()));
  session.WithoutDisplay();
  const Session::Result batch = session.Run({"ABC1234"});
  EXPECT_EQ(batch.status, 1);
  EXPECT_NE(batch.error.find("QUIL is already running."), std::string::npos) << batch.error;
  EXPECT_FALSE(session.Has("ABC1234.OIN"));
  EXPECT_FALSE(session.Has("QUILBAT.LOG"));
  Stop(first);
}

// The end of the road of the sample batch: the converter's golden QIN file of it
// (sample/data/SAMPLE1.QIN) through both stages in batch mode, "QUIL ! SAMPLE1", against the golden
// SAMPLE1.OIN and SAMPLE1.OBX beside it. With PLOX_WRITE_GOLDEN set the two golden files are
// written instead (to be reviewed before they are kept).
TEST(QuilProcess, TheRoadsGoldenQinThroughBothStages) {
  const fs::path sample = fs::path(PLOX_SOURCE_DIR) / "sample" / "data";
  if (!fs::exists(sample / "SAMPLE1.QIN")) {
    GTEST_SKIP() << "sample/data/SAMPLE1.QIN, the converter's golden QIN file of the sample batch, does not exist "
                    "yet; this test runs QUIL ! SAMPLE1 over it once it does";
  }
  Session session;
  session.WithoutDisplay();
  fs::copy_file(sample / "SAMPLE1.QIN", session.File("SAMPLE1.QIN"));
  const Session::Result run = session.Run({"!", "SAMPLE1"});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(AfterHeading(session.Bytes("QUILBAT.LOG")), "File processed:  - " + session.File("SAMPLE1.QIN").string() + "\r\n");
  for (const char* name : {"SAMPLE1.OIN", "SAMPLE1.OBX"}) {
    SCOPED_TRACE(name);
    const std::string actual = session.Bytes(name);
    EXPECT_FALSE(actual.empty());
    if (std::getenv("PLOX_WRITE_GOLDEN") != nullptr) {
      ASSERT_TRUE(WriteFileAtomically(sample / name, actual));
      continue;
    }
    if (!fs::exists(sample / name)) {
      GTEST_SKIP() << "the golden sample/data/" << name << " is not made yet: run this test with PLOX_WRITE_GOLDEN=1, "
                   << "review the file and keep it";
    }
    EXPECT_EQ(actual, FileBytes(sample / name)) << "golden sample/data/" << name;
  }
}

}  // namespace
}  // namespace plox::quil
