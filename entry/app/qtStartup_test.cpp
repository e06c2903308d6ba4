// Starts the built program in separate processes on the offscreen platform.
#include "entry/app/qtStartup.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ProgramSession_test.h"
#include "common/dialogs/qtInstanceServer.h"
#include "common/platform/atomic_file.h"
#include "common/platform/clsInstanceLock.h"
#include "common/platform/speller.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/clsMainWindowState.h"
#include "entry/app/clsStartup.h"

namespace plox {
namespace {

using testing::Stop;
using testing::WaitForError;
using testing::WaitForFile;

const QString kProgram = QStringLiteral(PLOX_BINARY_DIR "/bin/OmnVOREL");

// A private session for OmnVOREL.
class Session : public testing::Session {
 public:
  Session() : testing::Session(kProgram) {}
};

TEST(qtStartup, SecondStartRefusesAndRaisesTheFirst) {
  Session session;
  QProcess first;
  session.Start(first);
  ASSERT_TRUE(WaitForFile(session.Runtime() / "OmnVOREL.sock", 15000));

  QProcess second;
  session.Start(second);
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardError().contains(kAlreadyRunningText));

  QByteArray firstError;
  EXPECT_TRUE(WaitForError(first, firstError, "Raise request received", 10000)) << firstError.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  Stop(first);
}

TEST(qtStartup, RefusesToRunBesideTheOlderProgram) {
  Session session;
  TInstanceLock older;
  ASSERT_EQ(older.Acquire(session.Runtime(), kOlderProgramName), TInstanceLock::Result::Acquired);
  TRaiseServer olderWindow;
  ASSERT_TRUE(olderWindow.Listen(session.Runtime() / "DKVOREL.sock"));
  QSignalSpy raised(&olderWindow, &TRaiseServer::RaiseRequested);

  QProcess program;
  session.Start(program);
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(program.readAllStandardError().contains(
      "DKVOREL is already running.\nYou can not run DKVOREL and OmniVOREL at the same time."));
  EXPECT_TRUE(raised.count() > 0 || raised.wait(5000));
  // It gave up its own lock when it ended.
  TInstanceLock own;
  EXPECT_EQ(own.Acquire(session.Runtime(), kApplicationTitle), TInstanceLock::Result::Acquired);
}

TEST(qtStartup, OlderProgramsLockAloneDoesNotRefuse) {
  Session session;
  TInstanceLock older;
  ASSERT_EQ(older.Acquire(session.Runtime(), kOlderProgramName), TInstanceLock::Result::Acquired);
  QProcess program;
  session.Start(program);
  EXPECT_TRUE(WaitForFile(session.Runtime() / "OmnVOREL.sock", 15000));
  EXPECT_EQ(program.state(), QProcess::Running);
  Stop(program);
}

// A batch AL10001 in the session's data folder that the program reopens at its start, and the
// trace log TRACE.CSV in the program folder; `batch` is the batch's table.
void MakeReopenedBatch(Session& session, std::filesystem::path& batch) {
  const std::filesystem::path data = session.Folder() / "Data";
  const std::filesystem::path tables = session.Folder() / "Tables";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(tables);
  ASSERT_TRUE(WriteFileAtomically(tables / "States03.txt", "ZA0151Zarland\r\n"));
  ASSERT_TRUE(WriteFileAtomically(tables / "BBD.DBF", ""));  // the folder's critical table, not read
  {
    FakeUserDialogs quiet;
    ScopedUserDialogs scoped(quiet);
    xbase::Code4 code;
    TVorelFile made(code, "AL10001.DBF", data, kMainFile);
    ASSERT_TRUE(made.IsOpen());
  }
  ASSERT_TRUE(WriteFileAtomically(data / "AL10001.HDR", "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n"));
  const std::filesystem::path trace = session.Folder() / "TRACE.CSV";
  ASSERT_TRUE(WriteFileAtomically(session.Folder() / "PLOX2003.INI",
                                  "[OmniVOREL]\r\nDataPath=" + data.string() + "\r\nTablePath=" + tables.string() +
                                      "\r\nAutoOpenLastFileOpened=true\r\nLastFileOpened=" +
                                      (data / "AL10001.DBF").string() + "\r\nLogFile=" + trace.string() + "\r\n"));
  batch = data / "AL10001.DBF";
}

TEST(qtStartup, TheControllerReopensTheLastBatchAtStart) {
  Session session;
  std::filesystem::path batch;
  ASSERT_NO_FATAL_FAILURE(MakeReopenedBatch(session, batch));
  const std::filesystem::path trace = session.Folder() / "TRACE.CSV";
  QProcess program;
  session.Start(program);
  QByteArray error;
  EXPECT_TRUE(WaitForError(program, error, QByteArray("Opened ") + batch.c_str(), 15000)) << error.toStdString();
  EXPECT_EQ(program.state(), QProcess::Running);
  std::string text;
  ReadWholeFile(trace, text);
  EXPECT_NE(text.find("\"Start\",\"2010.10\""), std::string::npos) << text;
  Stop(program);
}

// SIGTERM (a logout, `kill`), SIGHUP and SIGINT end the program as its close does, with nobody
// asked: the open batch is closed, and the process ends with status 0 and gives up its lock.
TEST(qtStartup, AnEndSignalClosesTheOpenBatchAndEndsTheProgram) {
  for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signo);
    Session session;
    std::filesystem::path batch;
    ASSERT_NO_FATAL_FAILURE(MakeReopenedBatch(session, batch));
    QProcess program;
    session.Start(program);
    QByteArray error;
    EXPECT_EQ(testing::ExitOnSignal(program, signo, QByteArray("Opened ") + batch.c_str(), error), 0)
        << error.toStdString();
    EXPECT_TRUE(error.contains(QByteArray("Closed ") + batch.c_str())) << error.toStdString();
    EXPECT_FALSE(error.contains(kExitQuestion)) << error.toStdString();
    TInstanceLock own;
    EXPECT_EQ(own.Acquire(session.Runtime(), kApplicationTitle), TInstanceLock::Result::Acquired);
  }
}

// The spelling checker reads PLOX_Spell of the table folder at start: the library's message when
// it is missing, none when it is there.
TEST(qtStartup, TheSpellingCheckersWordListOfTheTableFolder) {
  for (const bool withWordList : {false, true}) {
    SCOPED_TRACE(withWordList);
    Session session;
    const std::filesystem::path tables = session.Folder() / "Tables";
    std::filesystem::create_directories(tables);
    ASSERT_TRUE(WriteFileAtomically(tables / "States03.txt", "ZA0151Zarland\r\n"));
    if (withWordList) {
      ASSERT_TRUE(WriteFileAtomically(tables / "words.txt", "pneumonia\nsepsis\n"));
      std::string error;
      ASSERT_TRUE(BuildMasterDictionary(tables, tables / "words.txt", error)) << error;
    }
    ASSERT_TRUE(WriteFileAtomically(session.Folder() / "PLOX2003.INI",
                                    "[OmniVOREL]\r\nDataPath=" + session.Folder().string() +
                                        "\r\nTablePath=" + tables.string() + "\r\n"));
    QProcess program;
    session.Start(program);
    QByteArray error;
    const bool reported = WaitForError(program, error, "PLOX_Spell", withWordList ? 3000 : 15000);
    EXPECT_EQ(reported, !withWordList) << error.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    Stop(program);
  }
}

TEST(qtStartup, WithoutADisplayItSaysSoAndFails) {
  Session session;
  session.WithoutDisplay();
  QProcess program;
  session.Start(program);
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_NE(program.exitCode(), 0);
  EXPECT_TRUE(program.readAllStandardError().contains("needs a display"));
}

}  // namespace
}  // namespace plox
