// Generate VOREL200 File and Process Multiple over fixture batches with scripted boxes, a
// scripted picker and a processing run that only records its calls: the .10N file beside the
// batch, the .ERN step outside batch mode only, the reopened batch and its menu; Sequence Check
// Only, the close question, a cancelled picker; opening a missing batch by name; the rule of
// command-line arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsMenuState.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStates = "ZA0151Zarland\r\n";
constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// A processing run that completes and counts its runs; the run numbered `endAt` is stopped by
// the program's end (an end signal, say) as the engine's run is: it stops and does not complete.
class CountingRun : public IProcessingRun {
 public:
  CountingRun(int& runs, int endAt) : runs_(runs), endAt_(endAt) {}
  void SetExternalsMode(int) override {}
  bool Run(TVorelFile&, const fs::path&, TVorelFile*, int) override {
    if (++runs_ != endAt_) return true;
    RequestProgramEnd();
    return false;
  }

 private:
  int& runs_;
  int endAt_;
};

class MultipleTest : public testing_support::ControllerTest {
 protected:
  using PickerScript = testing_support::PickerScript;
  using ScriptedPicker = testing_support::ScriptedPicker;

  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    StartController();
    controller->SetProcessingRunFactory([this] { return std::make_unique<CountingRun>(runs, endAtRun); });
    controller->SetErnFileWriter([this] { ++ernWrites; });
    commands->SetGenerateVorel200([this] { commands->Process200Click(); });
    SetMergeFilesDlgFactory([this] { return std::make_unique<ScriptedPicker>(picker); });
  }
  void TearDown() override {
    SetMergeFilesDlgFactory({});
    ClearProgramEndRequest();
    ControllerTest::TearDown();
  }

  // A batch of `certificates` live certificates with a valid header.
  void MakeBatch(const std::string& name) {
    testing_support::MakeFixtureBatch(data(), name, {{"000001", ""}, {"000002", ""}}, kHdr);
  }
  fs::path Data(const std::string& name) const { return data() / name; }

  int runs = 0;
  int endAtRun = 0;  // none
  int ernWrites = 0;
  PickerScript picker;
};

TEST_F(MultipleTest, GenerateVorel200WritesTheFileAndTheErnStepOutsideBatchMode) {
  MakeBatch("GEN0001");
  ASSERT_TRUE(controller->FileOpen(Data("GEN0001.DBF").string()));
  window->SetMenuState(3);
  EXPECT_TRUE(commands->Process200Click());
  EXPECT_TRUE(dialogs.Saw(".10N File Complete"));
  const std::string file = FileBytes(Data("GEN0001.10N"));
  ASSERT_EQ(file.size(), 2u * 506);
  EXPECT_EQ(file.substr(0, 29), "2009ZA000001300421B1200000000");
  EXPECT_EQ(ernWrites, 1);
  // The batch is open again, with its name in the caption; Generate VOREL200 File is off.
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Data("GEN0001.DBF").string());
  EXPECT_FALSE(window->State().Menu().Enabled("Process200"));

  controller->BatchMode = true;
  EXPECT_TRUE(commands->Process200Click());
  EXPECT_EQ(ernWrites, 1);
}

TEST_F(MultipleTest, ProcessAllHandsOverToTheWriter) {
  MakeBatch("GEN0002");
  ASSERT_TRUE(controller->FileOpen(Data("GEN0002.DBF").string()));
  commands->ProcessAllClick();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialogs.Saw(kVorel200StartText));
  EXPECT_TRUE(fs::exists(Data("GEN0002.10N")));
}

TEST_F(MultipleTest, ProcessMultipleRunsEachChosenBatchInTheOrderChosen) {
  MakeBatch("BAT0001");
  MakeBatch("BAT0002");
  MakeBatch("BAT0003");
  picker.choose = {"BAT0003.DBF", "BAT0001.DBF"};
  commands->ProcessMultipleClick();
  EXPECT_EQ(picker.offered, (std::vector<std::string>{"BAT0001.DBF", "BAT0002.DBF", "BAT0003.DBF"}));
  EXPECT_EQ(picker.caption, "Process Multiple Files");
  EXPECT_EQ(picker.srcLabel, "Available Files:");
  EXPECT_EQ(picker.dstLabel, "Chosen Files:");
  EXPECT_EQ(picker.checkBoxCaption, "Sequence Check Only");
  EXPECT_EQ(runs, 2);
  for (const char* name : {"BAT0001", "BAT0003"}) {
    EXPECT_TRUE(fs::exists(Data(std::string(name) + ".10N"))) << name;
    EXPECT_TRUE(fs::exists(Data(std::string(name) + ".ESQ"))) << name;
  }
  EXPECT_FALSE(fs::exists(Data("BAT0002.10N")));
  // Quiet while it ran: no overwrite question, no completion message, no report shown.
  EXPECT_FALSE(dialogs.Saw(".10N File Complete"));
  EXPECT_EQ(ernWrites, 2);
  EXPECT_TRUE(dialogs.Saw(kMultipleDoneText));
  EXPECT_FALSE(window->State().ProcessingMultiple());
  EXPECT_FALSE(controller->FileIsOpen());
  // Menu state 1: no batch.
  EXPECT_FALSE(window->State().Menu().Enabled("FileClose"));
  EXPECT_TRUE(window->State().Menu().Enabled("FileDelete"));
  EXPECT_EQ(commands->LastMultiple().batches, 2);
  EXPECT_EQ(commands->LastMultiple().failed, 0);
}

TEST_F(MultipleTest, SequenceCheckOnlyWritesOneReportPerBatchAndNoVorel200File) {
  MakeBatch("SEQ0001");
  MakeBatch("SEQ0002");
  picker.choose = {"SEQ0001.DBF", "SEQ0002.DBF"};
  picker.checkBox = true;
  commands->ProcessMultipleClick();
  EXPECT_EQ(runs, 0);
  for (const char* name : {"SEQ0001", "SEQ0002"}) {
    EXPECT_TRUE(fs::exists(Data(std::string(name) + ".ESQ"))) << name;
    EXPECT_FALSE(fs::exists(Data(std::string(name) + ".10N"))) << name;
  }
  // Neither the dialog nor a report was shown.
  ASSERT_EQ(shared.sequenceChecks.size(), 2u);
  EXPECT_FALSE(shared.sequenceChecks[0].shown || shared.sequenceChecks[1].shown);
  EXPECT_TRUE(shared.reports.empty());
  EXPECT_TRUE(dialogs.Saw(kMultipleDoneText));
}

TEST_F(MultipleTest, NoToTheCloseQuestionLeavesTheBatchOpen) {
  MakeBatch("OPEN001");
  ASSERT_TRUE(controller->FileOpen(Data("OPEN001.DBF").string()));
  dialogs.answers["The File "] = {mrNo};
  commands->ProcessMultipleClick();
  EXPECT_TRUE(dialogs.Saw("The File " + Data("OPEN001.DBF").string() + " is still open. Close it?"));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_FALSE(window->State().ProcessingMultiple());
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(picker.offered.empty());
}

TEST_F(MultipleTest, ACancelledPickerProcessesNothing) {
  MakeBatch("BAT0001");
  picker.choose = {"BAT0001.DBF"};
  picker.ok = false;
  commands->ProcessMultipleClick();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kNoFilesText, kMultipleNotDoneText}));
}

TEST_F(MultipleTest, AMissingBatchOpenedByNameIsReportedAndNotMade) {
  for (bool byName : {true, false}) {
    dialogs.texts.clear();
    const std::string path = Data("MISSING.DBF").string();
    if (byName) {
      EXPECT_FALSE(controller->FileOpen(path, true));
    } else {
      controller->SetLastFileOpened(path);
      controller->SetOpeningLastFile(true);
      EXPECT_FALSE(controller->FileOpen());
      controller->SetOpeningLastFile(false);
    }
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Previous File " + path + " Not Found!"});
    EXPECT_FALSE(controller->FileIsOpen());
    EXPECT_TRUE(fs::is_empty(data()));
  }
  // A table in another folder is not the data folder's batch of that name.
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(elsewhere);
  {
    xbase::Code4 code;
    TVorelFile other(code, "ELSE001.DBF", elsewhere, kMainFile);
  }
  EXPECT_FALSE(controller->FileOpen((elsewhere / "ELSE001.DBF").string(), true));
  EXPECT_TRUE(fs::is_empty(data()));
}

TEST_F(MultipleTest, ABatchThatCannotBeOpenedIsSkippedAndCounted) {
  MakeBatch("BAT0001");
  MakeBatch("BAT0003");
  controller->BatchMode = true;
  controller->BatchSingleFile = true;
  for (const char* argument : {"BAT0001", "BAT0002", "BAT0003.DBF"}) {
    controller->BatchArgument = argument;
    commands->ProcessMultipleClick();
  }
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(dialogs.Saw("Previous File " + Data("BAT0002.dbf").string() + " Not Found!"));
  EXPECT_FALSE(fs::exists(Data("BAT0002.dbf")));
  EXPECT_FALSE(fs::exists(Data("BAT0002.10N")));
  EXPECT_TRUE(fs::exists(Data("BAT0003.10N")));
  EXPECT_FALSE(dialogs.Saw(kMultipleDoneText));
}

TEST_F(MultipleTest, TheCommandLineSkipsTheCoderTimeTableWithoutFailing) {
  MakeBatch("BAT0001");
  ASSERT_TRUE(WriteFileAtomically(Data("VRLTIME.DBF"), ""));
  EXPECT_EQ(commands->RunCommandLine({"*"}), kExitDone);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialogs.Saw(std::string(TVorelFile::kSpecialFileMessage)));
  EXPECT_TRUE(fs::exists(Data("BAT0001.10N")));
  EXPECT_EQ(commands->LastMultiple().batches, 1);
  // Each argument on its own: a name, then "*" again over every batch.
  EXPECT_EQ(commands->RunCommandLine({"BAT0001", "*"}), kExitDone);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(commands->RunCommandLine({"BAT0009"}), kExitBatchFailed);
}

// The command line ended by an end signal while its first batch is processed: that batch stops
// as the run does, no further batch is taken in hand, and the run says on its seam (standard
// error in batch mode) how far it got and which batches it did not take; it exits as failed,
// counting the stopped batch and each one not taken.
TEST_F(MultipleTest, AnEndInTheFirstBatchTakesNoFurtherBatchAndSaysWhich) {
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
    int failed;  // of the last Process Multiple
  };
  const Case cases[] = {
      {{"*"},
       "Process Multiple was stopped by the end of the session after 1 of 3 batches; 2 batches were not taken in "
       "hand: BAT0002.DBF, BAT0003.DBF.",
       3},
      {{"BAT0001", "BAT0002", "BAT0003"},
       "Process Multiple was stopped by the end of the session after 1 of 3 batches; 2 batches were not taken in "
       "hand: BAT0002, BAT0003.",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    MakeBatch("BAT0001");
    MakeBatch("BAT0002");
    MakeBatch("BAT0003");
    runs = 0;
    endAtRun = 1;
    dialogs.texts.clear();
    EXPECT_EQ(commands->RunCommandLine(c.arguments), kExitBatchFailed);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(commands->LastMultiple().batches, 1);
    EXPECT_EQ(commands->LastMultiple().failed, c.failed);
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{c.said});
    for (const char* name : {"BAT0001", "BAT0002", "BAT0003"}) {
      EXPECT_FALSE(fs::exists(Data(std::string(name) + ".10N"))) << name;
    }
    EXPECT_FALSE(fs::exists(Data("BAT0002.ESQ")));
    EXPECT_FALSE(controller->FileIsOpen());
    ClearProgramEndRequest();
    fs::remove_all(data());
    fs::create_directories(data());
  }
}

TEST(BatchArgumentPath, TheRuleOfTheCommandLine) {
  struct Case {
    const char* argument;
    std::string expected;
  };
  const Case cases[] = {
      {"NY09A01", "/data/NY09A01.dbf"},
      {"NY09A01.DBF", "/data/NY09A01.DBF"},
      {"ny09a01.dbf", "/data/ny09a01.dbf"},
      {"/other/NY09A01.DBF", "/other/NY09A01.DBF"},
      {"NY09", "NY09"},
      {"../ABCD", "../ABCD"},
      {"a/b/cde", "a/b/cde"},
      {"..\\x.DBF", "..\\x.DBF"},
      {"x/../.DBF", "x/../.DBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TShellCommands::BatchArgumentPath(c.argument, "/data"), c.expected) << c.argument;
  }
}

}  // namespace
}  // namespace plox
