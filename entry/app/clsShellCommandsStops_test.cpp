// The command line (OmnVOREL BATCH) ended by an end signal while Process All codes its batch: the
// run stops as the signal's stop does, the batch's files keep what the run wrote, the earlier
// VOREL200 file stays, and the batch seam (standard error) says what was stopped and how far it
// got; the action log has the stop's line; the exit status is 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeProgressView.h"
#include "common/base/ProgramEnd.h"
#include "common/platform/end_signals.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsProcessServices.h"
#include "entry/literal/access.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBatch = "STOP001";

class CommandLineStopTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables("ZA0151Zarland\r\n");
    testing_support::MakeFixtureBatch(data(), kBatch,
                                      {{"000001", "CARDIAC ARREST", ""},
                                       {"000002", "PNEUMONIA", ""},
                                       {"000003", "STROKE", ""},
                                       {"000004", "DEMENTIA", ""}});
    ASSERT_TRUE(WriteFileAtomically(data() / (std::string(kBatch) + ".10N"), "the earlier file\r\n"));
  }
};

// Runs in a child process, whose end-signal handlers and messages stay there: the command line
// over the batch with the batch seam writing into a pipe, SIGTERM raised as the run reaches the
// third certificate. The child's exit status is the program's; what the seam wrote comes back.
TEST_F(CommandLineStopTest, SigtermDuringProcessAllExitsAsFailedAndSaysHowFarItGot) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipeFds[0]);
    BatchUserDialogs batch([fd = pipeFds[1]](const std::string& line) {
      const std::string text = line + "\n";
      [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    });
    SetUserDialogs(&batch);
    if (!InstallEndSignalHandlers()) ::_exit(90);
    FakeProgress progress;
    progress.CancelWhen([](const FakeProgressRecord& r) {
      if (!r.texts.empty() && r.texts.back().find("Record # 000003") != std::string::npos) std::raise(SIGTERM);
      return false;
    });
    StartController();
    controller->SetProcessingRunFactory([] { return std::make_unique<TEngineProcessingRun>(); });
    const int status = commands->RunCommandLine({kBatch});
    TearDown();
    close_dictionary_tables();
    SetUserDialogs(nullptr);
    ::_exit(status);
  }
  ::close(pipeFds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), kExitBatchFailed);

  EXPECT_EQ(said,
            "Process All Records was stopped by the end of the session after 2 of 4 certificates; the certificates "
            "after them keep their earlier coding, and no VOREL200 input file was written.\n");
  EXPECT_EQ(FileBytes(data() / (std::string(kBatch) + ".10N")), "the earlier file\r\n");
  const std::string log = FileBytes(data() / (std::string(kBatch) + ".EEL"));
  EXPECT_NE(log.find("  --  Process|All_Records -- stopped by the end of the session after 2 of 4 certificates\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Process|All_Records\r\n"), std::string::npos) << log;
  // The batch opens without a repair, with its certificates.
  EXPECT_EQ(testing_support::TableCauses(data(), std::string(kBatch) + ".DBF").size(), 4u);
}

}  // namespace
}  // namespace plox
