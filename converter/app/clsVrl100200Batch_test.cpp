// The batch mode: VRL2BAT.LOG compared byte for byte, with the exit status of each batch run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/file_renames.h"
#include "common/platform/temporary_files.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"
#include "converter/app/ConverterWindow.h"
#include "converter/app/clsConverterCommands.h"
#include "converter/app/clsBatchStart.h"
#include "converter/app/clsVrl100200.h"
#include "converter/app/converter_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::ConverterFolders;
using testing_support::Entries;
using testing_support::StandInScript;
namespace fs = std::filesystem;

class BatchTest : public ::testing::Test, public ConverterFolders {
 protected:
  // Runs the batch mode over `arguments` and answers its exit status.
  int Run(const std::vector<std::string>& arguments) {
    return RunVorel200Batch(*testing_support::StandInController(program(), script), arguments);
  }
  std::string Name(const char* batch) const { return (data() / batch).string(); }
  std::vector<std::string> SecondPasses() const {
    std::vector<std::string> runs;
    for (const std::string& call : script.calls) {
      if (call.rfind("SecondPass", 0) == 0) runs.push_back(call);
    }
    return runs;
  }

  FakeUserDialogs messages;
  ScopedUserDialogs scopedMessages{messages};
  StandInScript script;
};

TEST_F(BatchTest, MessageFilesFromTheSwitchOnForEveryBatchAfterIt) {
  Make10N("AL10001.10N", 2);
  Make10N("AL10002.10N", 3);
  EXPECT_EQ(Run({"$", "AL10001", "AL10002"}), 0);
  EXPECT_EQ(Log(), "BATCH RAN ON.....: 10/07/2010\r\n"
                   "File processed:  - " + Name("AL10001.10N") + "\r\n"
                   "File processed:  - " + Name("AL10002.10N") + "\r\n");
  EXPECT_EQ(SecondPasses(), (std::vector<std::string>{"SecondPass AL10001.2IN -> AL10001.QIN, AL10001.VRJ, AL10001.2ST with messages",
                                                       "SecondPass AL10002.2IN -> AL10002.QIN, AL10002.VRJ, AL10002.2ST with messages"}));
  EXPECT_TRUE(fs::exists(data() / "AL10001.2IN"));
  EXPECT_TRUE(fs::exists(data() / "AL10002.3MS"));
  // No table listing in batch mode, and no message box.
  EXPECT_FALSE(fs::exists(data() / "AL10001.TBV"));
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(BatchTest, ABatchBeforeTheSwitchRunsWithoutMessageFiles) {
  Make10N("AL10001.10N", 2);
  Make10N("AL10002.10N", 3);
  EXPECT_EQ(Run({"AL10001", "$", "AL10002"}), 0);
  EXPECT_EQ(Log(), "BATCH RAN ON.....: 10/07/2010\r\n"
                   "File processed:  - " + Name("AL10001.10N") + "\r\n"
                   "File processed:  - " + Name("AL10002.10N") + "\r\n");
  EXPECT_EQ(SecondPasses(), (std::vector<std::string>{"SecondPass AL10001.2IN -> AL10001.QIN, AL10001.VRJ, AL10001.2ST",
                                                       "SecondPass AL10002.2IN -> AL10002.QIN, AL10002.VRJ, AL10002.2ST with messages"}));
  EXPECT_FALSE(fs::exists(data() / "AL10001.2IN"));
  EXPECT_TRUE(fs::exists(data() / "AL10002.2IN"));
}

TEST_F(BatchTest, AMissingBatchIsLoggedAndTheOthersStillRun) {
  Make10N("AL10001.10N", 2);
  Make10N("al10002.10n", 3);  // found in any letter case, named in capitals
  EXPECT_EQ(Run({"/some/folder/AL10001.10N", "AL10009", "al10002.txt"}), 1);
  EXPECT_EQ(Log(), "BATCH RAN ON.....: 10/07/2010\r\n"
                   "File processed:  - " + Name("AL10001.10N") + "\r\n"
                   "**ERROR** File not found:  - " + Name("AL10009.10N") + "\r\n"
                   "File processed:  - " + Name("AL10002.10N") + "\r\n");
  EXPECT_EQ(SecondPasses().size(), 2u);
  EXPECT_TRUE(fs::exists(data() / "AL10002.QIN"));
}

// A failed batch is never logged as processed, and nothing of its run takes the place of the
// batch's earlier files: the first pass's statistics of the failed run are not put in place.
TEST_F(BatchTest, AFailedSecondPassFailsTheBatch) {
  Make10N("AL10001.10N", 2);
  ASSERT_TRUE(WriteFileAtomically(data() / "AL10001.1ST", "earlier statistics\r\n"));
  script.secondPassFails = true;
  EXPECT_EQ(Run({"AL10001"}), 1);
  EXPECT_EQ(Log(), "BATCH RAN ON.....: 10/07/2010\r\n"
                   "**Error** in 200 processing file:  - " + Name("AL10001.10N") + "\r\n");
  EXPECT_EQ(Entries(data()), (std::vector<std::string>{"AL10001.10N", "AL10001.1ST", "VRL2BAT.LOG"}));
  EXPECT_EQ(FileBytes(data() / "AL10001.1ST"), "earlier statistics\r\n");
}

// A .3MS that could not be made fails the batch: its failure is logged in place of "File
// processed:" and the earlier listing stays; the .2IN and .1MS stay for a look.
TEST_F(BatchTest, AMessageMergeThatFailsFailsTheBatch) {
  Make10N("AL10001.10N", 2);
  ASSERT_TRUE(WriteFileAtomically(data() / "AL10001.3MS", "earlier listing\r\n"));
  script.mergeFails = true;
  EXPECT_EQ(Run({"$", "AL10001"}), 1);
  EXPECT_EQ(Log(), "BATCH RAN ON.....: 10/07/2010\r\n"
                   "**Error** writing the outputs of file:  - " + Name("AL10001.10N") + "\r\n");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error opening files.  No .3MS created."});
  EXPECT_EQ(Entries(data()),
            (std::vector<std::string>{"AL10001.10N", "AL10001.1MS", "AL10001.2IN", "AL10001.3MS", "VRL2BAT.LOG"}));
  EXPECT_EQ(FileBytes(data() / "AL10001.3MS"), "earlier listing\r\n");
}

TEST_F(BatchTest, EveryOtherFailureIsLoggedAndFailsTheBatch) {
  struct Case {
    const char* what;
    std::function<void(StandInScript&, ConverterFolders&)> arrange;
    std::string log;  // after the heading, with NAME for the batch's full name
  };
  const std::vector<Case> cases = {
      {"tables unusable",
       [](StandInScript&, ConverterFolders& f) {
         fs::remove(f.tables() / "BBD.DBF");
         fs::remove(f.tables() / "BBD.CDX");
       },
       "Unable to open VRL100 Processing Tables.\r\n **Process aborted.**\r\n"
       "Unable to open VRL100 Processing Tables.\r\n **Process aborted.**\r\n"},
      {"no records", [](StandInScript& s, ConverterFolders&) { s.recordsRead = 0; },
       "**Error** No records processed:  - NAME\r\nFile processed:  - NAME\r\n"
       "**Error** No records processed:  - NAME2\r\nFile processed:  - NAME2\r\n"},
      // The batch is not converted: its failure message closes its lines, never "File processed:".
      {"layout unknown", [](StandInScript& s, ConverterFolders&) { s.layoutUnknown = true; },
       "Unable to determine format of input file. - NAME\r\nUnable to determine format of input file. - NAME2\r\n"},
      // A cancelled first pass ends the whole batch.
      {"first pass cancelled", [](StandInScript& s, ConverterFolders&) { s.cancelFirstPass = true; },
       "**Error** in 100 processing file:  - NAME\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConverterFolders folders;
    StandInScript caseScript;
    c.arrange(caseScript, folders);
    folders.Make10N("AL10001.10N", 2);
    folders.Make10N("AL10002.10N", 2);
    EXPECT_EQ(RunVorel200Batch(*testing_support::StandInController(folders.program(), caseScript),
                               {"AL10001", "AL10002"}),
              1);
    std::string expected = c.log;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"NAME2", (folders.data() / "AL10002.10N").string()},
                                   {"NAME", (folders.data() / "AL10001.10N").string()}}) {
      for (size_t at = expected.find(from); at != std::string::npos; at = expected.find(from, at + to.size())) {
        expected.replace(at, from.size(), to);
      }
    }
    EXPECT_EQ(folders.Log(), "BATCH RAN ON.....: 10/07/2010\r\n" + expected);
    EXPECT_TRUE(messages.Texts().empty());
  }
}

// A second run of a batch that another program is converting (a second session over the same
// data folder) is refused at once, in batch mode and from the window: the batch is in use. The
// first run completes as if there had been no other.
TEST_F(BatchTest, ASecondRunOfABatchBeingConvertedIsRefusedAtOnce) {
  Make10N("AL10001.10N", 2);
  Make10N("AL10002.10N", 2);
  int started[2];
  int go[2];
  ASSERT_EQ(::pipe(started), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::close(started[0]);
    ::close(go[1]);
    StandInScript firstScript;
    // The first run waits in its first pass until the other has been refused.
    firstScript.duringFirstPass = [&] {
      char c = 1;
      if (::write(started[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(98);
    };
    ::_exit(RunVorel200Batch(*testing_support::StandInController(program(), firstScript), {"AL10001"}));
  }
  ::close(started[1]);
  ::close(go[0]);
  char c = 0;
  ASSERT_EQ(::read(started[0], &c, 1), 1);

  EXPECT_EQ(Run({"AL10001", "AL10002"}), 1);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kBatchInUsePrefix + Name("AL10001.10N")});
  auto controller = testing_support::StandInController(program(), script);
  controller->SetCurrentFileName(Name("AL10001.10N"));
  EXPECT_FALSE(controller->ProcessAll());
  EXPECT_EQ(messages.Texts().back(), kBatchInUsePrefix + Name("AL10001.10N"));
  EXPECT_EQ(SecondPasses(), std::vector<std::string>{"SecondPass AL10002.2IN -> AL10002.QIN, AL10002.VRJ, AL10002.2ST"})
      << "only the other batch was converted here";

  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(started[0]);
  ::close(go[1]);
  EXPECT_EQ(Log(), "BATCH RAN ON.....: 10/07/2010\r\n"
                   "BATCH RAN ON.....: 10/07/2010\r\n"
                   "**ERROR** Batch in use:  - " + Name("AL10001.10N") + "\r\n"
                   "File processed:  - " + Name("AL10002.10N") + "\r\n"
                   "File processed:  - " + Name("AL10001.10N") + "\r\n");
  EXPECT_EQ(FileBytes(data() / "AL10001.QIN"), "QIN record\r\n");
  EXPECT_FALSE(fs::exists(data() / "~vorel200-AL10001.lck$")) << "the lock goes with its run";
}

// A swap of the batch's outputs that another program is still making (its record held) is never
// undone: File > Open and the batch mode refuse the batch, saying that the swap is unfinished.
// Once that program has gone, the next run undoes what it left and converts the batch.
TEST_F(BatchTest, ABatchWhoseSwapIsUnfinishedIsRefused) {
  Make10N("AL10001.10N", 2);
  const fs::path staging = data() / "~vorel200-AL10001.tmp$";
  fs::create_directories(staging);
  ASSERT_TRUE(WriteFileAtomically(staging / "AL10001.VRJ", std::string(118, 'R') + "\r\n"));
  ASSERT_TRUE(WriteFileAtomically(staging / "AL10001.QIN", "QIN of a swap cut short\r\n"));
  // Cut after its rejects went in, before its QIN.
  ASSERT_EQ(InChild([&] {
              ArmWriteFaultAt(WriteOp::kRename, 3, WriteFaultMode::kKill);
              return SwapIntoFolder(staging, data(), data() / "~vorel200-AL10001.bak$", {"AL10001.VRJ", "AL10001.QIN"})
                         ? 0
                         : 1;
            }),
            -1);
  ASSERT_TRUE(fs::exists(data() / "AL10001.VRJ"));
  const int held = TakeOverWriterLock(staging / kSwapRecordName, O_RDWR);
  ASSERT_GE(held, 0);

  FakeSharedDialogs dialogs;
  ScopedSharedDialogs scopedDialogs(dialogs);
  auto controller = testing_support::StandInController(program(), script);
  TStateConverterWindow window(controller->GetTitle());
  TConverterCommands commands(*controller, window);
  commands.FormCreate();
  dialogs.openAnswers.push_back(Name("AL10001.10N"));
  commands.FileOpenClick();
  EXPECT_FALSE(controller->FileIsOpen());
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0].rfind(std::string(kUnfinishedSwapPrefix) + Name("AL10001.10N") + ": ", 0), 0u)
      << messages.Texts()[0];
  EXPECT_EQ(Run({"AL10001"}), 1);
  EXPECT_EQ(Log(), "BATCH RAN ON.....: 10/07/2010\r\n**ERROR** Conversion's swap unfinished:  - " + Name("AL10001.10N") +
                       "\r\n");
  EXPECT_TRUE(SecondPasses().empty());
  EXPECT_TRUE(fs::exists(data() / "AL10001.VRJ")) << "nothing of a running swap is undone";

  ::close(held);
  EXPECT_EQ(Run({"AL10001"}), 0);
  EXPECT_EQ(FileBytes(data() / "AL10001.QIN"), "QIN record\r\n");
}

TEST_F(BatchTest, TheLogIsAppendedRunAfterRun) {
  Make10N("AL10001.10N", 1);
  EXPECT_EQ(Run({"AL10001"}), 0);
  EXPECT_EQ(Run({"AL10007"}), 1);
  EXPECT_EQ(Log(), "BATCH RAN ON.....: 10/07/2010\r\n"
                   "File processed:  - " + Name("AL10001.10N") + "\r\n"
                   "BATCH RAN ON.....: 10/07/2010\r\n"
                   "**ERROR** File not found:  - " + Name("AL10007.10N") + "\r\n");
}

}  // namespace
}  // namespace plox::vorel200
