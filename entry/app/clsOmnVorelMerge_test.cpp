// Merging batches over fixture batches with scripted boxes, a scripted picker and open dialog
// and a header dialog that accepts or cancels: Merge Multiple (New File) and Merge File Into Open
// File from their menu commands, the batch listed last winning, the additional-information
// records carried along or deleted, the refusals and the open statuses that stop a merge, the
// merge log, the deletion of the originals; and the faults mended: a crash after k certificates
// of either merge and a failing append leave every certificate and additional-information record
// of the sources and of the open batch, no table under the new name and every original.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ActionTexts.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/app/clsMenuState.h"
#include "entry/literal/engine_state.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::FixtureCert;
using testing_support::FolderNames;
using testing_support::MakeFixtureBatch;
using testing_support::TableCauses;
using Causes = std::map<std::string, std::string>;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";
constexpr const char* kOtherYear = "B12\r\n0042\r\n1\r\n2010\r\nZA\r\n3\r\n0\r\n";

// A window whose message loop turn runs a step (the crash of a child).
class PumpingWindow : public TStateShellWindow {
 public:
  using TStateShellWindow::TStateShellWindow;
  void ProcessPendingMessages() override {
    if (onPump) onPump();
  }
  std::function<void()> onPump;
};

class MergeTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    StartController();
    // The window that can run a step per certificate of the merge into the open batch.
    controller->AttachWindow(nullptr);
    commands.reset();
    pumping = new PumpingWindow(*controller);
    window.reset(pumping);
    controller->AttachWindow(window.get());
    commands = std::make_unique<TShellCommands>(*controller, *window);
    SetMergeFilesDlgFactory([this] { return std::make_unique<testing_support::ScriptedPicker>(picker); });
    SetHeaderDialogRunner([this](const HeaderDialogRequest& request) {
      ++headersShown;
      shipmentShown = request.currentHeader->shipment.Str();
      if (!acceptHeader) return int(mrCancel);
      return testing_support::AcceptHeader(request, kStates, "B77");
    });
  }
  void TearDown() override {
    SetMergeFilesDlgFactory({});
    SetHeaderDialogRunner({});
    ControllerTest::TearDown();
  }

  std::string Path(const std::string& name) const { return (data() / name).string(); }
  // The tables as they are on disk: the controller's batch, which holds its tables locked, is
  // closed first (what the tests ask of the open batch comes before).
  Causes Certs(const std::string& batch) {
    if (controller->FileIsOpen()) controller->FileClose();
    return TableCauses(data(), batch + ".DBF");
  }
  Causes Additional(const std::string& batch) {
    if (controller->FileIsOpen()) controller->FileClose();
    return TableCauses(data(), batch + "A.DBF");
  }
  // Merge Multiple's new batch named NEW0001, of the batches chosen in that order.
  void PlanNewBatch(std::vector<std::string> chosen, bool deleteOriginals = false) {
    shared.newFileAnswers.push_back({mrOk, "new0001"});
    picker.choose = std::move(chosen);
    picker.checkBox = deleteOriginals;
  }
  // The three batches of the worked case: B and C both hold 000123, C with additional
  // information.
  void ThreeBatches() {
    MakeFixtureBatch(data(), "BATCHAA", {{"000001", "A ONE", "A ONE EXTRA"}, {"000002", "A TWO"}});
    MakeFixtureBatch(data(), "BATCHBB", {{"000123", "B SHARED", "B SHARED EXTRA"}, {"000200", "B TWO"}});
    MakeFixtureBatch(data(), "BATCHCC", {{"000123", "C SHARED", "C SHARED EXTRA"}, {"000300", "C THREE"}});
  }
  bool NoNewTable() const {
    for (const char* name : {"NEW0001.DBF", "NEW0001.CDX", "NEW0001.FPT", "NEW0001A.DBF", "NEW0001.HDR"}) {
      if (fs::exists(data() / name)) return false;
    }
    return true;
  }

  PumpingWindow* pumping = nullptr;
  testing_support::PickerScript picker;
  bool acceptHeader = true;
  int headersShown = 0;
  std::string shipmentShown;
};

TEST_F(MergeTest, MergeMultipleTakesAShareCertificateFromTheBatchListedLast) {
  ThreeBatches();
  PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF", "BATCHCC.DBF"});
  commands->FileMergeClick();

  // The menu command: the message, the new batch open with its sequence checked.
  EXPECT_TRUE(dialogs.Saw(kMergedText));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Path("NEW0001.DBF"));
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  EXPECT_TRUE(shared.sequenceChecks[0].shown);
  EXPECT_TRUE(window->State().Menu().Enabled("EditDelete"));  // state 0
  EXPECT_FALSE(window->State().Menu().Enabled("Process200"));  // then 4

  EXPECT_EQ(picker.offered, (std::vector<std::string>{"BATCHAA.DBF", "BATCHBB.DBF", "BATCHCC.DBF"}));
  EXPECT_EQ(Certs("NEW0001"), (Causes{{"000001", "A ONE"},
                                     {"000002", "A TWO"},
                                     {"000123", "C SHARED"},
                                     {"000200", "B TWO"},
                                     {"000300", "C THREE"}}));
  EXPECT_EQ(Additional("NEW0001"), (Causes{{"000001", "A ONE EXTRA"}, {"000123", "C SHARED EXTRA"}}));
  // The header: the first batch's copied, its shipment number cleared for the operator.
  EXPECT_EQ(headersShown, 1);
  EXPECT_EQ(shipmentShown, "");
  EXPECT_EQ(FileBytes(data() / "NEW0001.HDR"), "B77\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
  EXPECT_EQ(FileBytes(data() / "NEW0001.MLF"), "3/18/2010 2:07:45 PM\r\nBATCHAA.DBF\r\nBATCHBB.DBF\r\nBATCHCC.DBF\r\n\r\n");
  EXPECT_EQ(FileBytes(data() / "NEW0001.EEL"), std::string(kStamp) + "Edit|Header_Information\r\n" + kStamp +
                                                   "File|Merge_Multiple (New File)\r\n");
  // Nothing left of the staging.
  for (const std::string& name : FolderNames(data())) EXPECT_EQ(name.find('~'), std::string::npos) << name;
  // The originals stay (the box was not ticked).
  EXPECT_EQ(Certs("BATCHCC").size(), 2u);
}

TEST_F(MergeTest, MergeMultipleRefusals) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"the name exists",
       [this] {
         MakeFixtureBatch(data(), "NEW0001", {{"000001", "OLD"}});
         PlanNewBatch({"BATCHAA.DBF"});
       },
       kMergeFileExistsMessage},
      {"no file chosen", [this] { PlanNewBatch({}); }, kNoFilesToMergeMessage},
      {"the picker cancelled",
       [this] {
         PlanNewBatch({"BATCHAA.DBF"});
         picker.ok = false;
       },
       kNoFilesToMergeMessage},
      {"a data year that differs",
       [this] {
         MakeFixtureBatch(data(), "YEAR010", {{"000009", "Y"}}, kOtherYear);
         PlanNewBatch({"BATCHAA.DBF", "YEAR010.DBF"});
       },
       kMergeHeaderMismatchMessage},
      {"a batch without a header",
       [this] {
         MakeFixtureBatch(data(), "NOHDR01", {{"000009", "Y"}}, "");
         PlanNewBatch({"BATCHAA.DBF", "NOHDR01.DBF"});
       },
       kMergeHeaderMismatchMessage},
      {"the coder-time table",
       [this] {
         ASSERT_TRUE(WriteFileAtomically(data() / "VRLTIME.DBF", ""));
         PlanNewBatch({"VRLTIME.DBF", "BATCHAA.DBF"});
       },
       kMergeHeaderMismatchMessage},
      {"the header dialog cancelled",
       [this] {
         acceptHeader = false;
         PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF"});
       },
       kHeaderIncompleteMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    fs::create_directories(data());
    ThreeBatches();
    dialogs.texts.clear();
    picker = {};
    acceptHeader = true;
    c.arrange();
    const bool existed = fs::exists(data() / "NEW0001.DBF");
    commands->FileMergeClick();
    EXPECT_TRUE(dialogs.Saw(c.message));
    EXPECT_TRUE(dialogs.Saw(kMergeNotDoneText));
    if (!existed) {
      EXPECT_TRUE(NoNewTable());
    }
    EXPECT_FALSE(controller->FileIsOpen());
    EXPECT_TRUE(controller->CurrentFileName().empty());
    EXPECT_TRUE(window->State().Menu().Enabled("FileDelete"));  // state 1
    EXPECT_EQ(Certs("BATCHBB").size(), 2u);
    for (const std::string& name : FolderNames(data())) EXPECT_EQ(name.find('~'), std::string::npos) << name;
  }
}

TEST_F(MergeTest, ASourceThatDoesNotOpenStopsTheMergeWithItsMessage) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  const std::string prefix = std::string(kMergeSourcePrefix) + "BROKEN1.DBF";
  const Case cases[] = {
      {"not a table of the program",
       [this] {
         xbase::Code4 code;
         xbase::Data4* d = xbase::d4create(code, (data() / "BROKEN1.DBF").string(), {{"OTHER", 'C', 10, 0}});
         xbase::d4close(d);
       },
       prefix + ", is not a OmniVOREL file.\nPlease re-select."},
      {"damaged", [this] { ASSERT_TRUE(WriteFileAtomically(data() / "BROKEN1.DBF", "not a table")); },
       kMergeNotCreatedMessage},
      {"its additional-information table damaged",
       [this] {
         MakeFixtureBatch(data(), "BROKEN1", {{"000777", "SEVEN"}});
         ASSERT_TRUE(WriteFileAtomically(data() / "BROKEN1A.DBF", "not a table"));
       },
       kMergeNotCreatedMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    fs::create_directories(data());
    ThreeBatches();
    c.arrange();
    ASSERT_TRUE(WriteFileAtomically(data() / "BROKEN1.HDR", testing_support::kTestHeader));
    dialogs.texts.clear();
    picker = {};
    PlanNewBatch({"BROKEN1.DBF", "BATCHAA.DBF"}, true);
    commands->FileMergeClick();
    EXPECT_TRUE(dialogs.Saw(c.message));
    EXPECT_TRUE(dialogs.Saw(kMergeNotDoneText));
    EXPECT_TRUE(NoNewTable());
    EXPECT_FALSE(dialogs.Saw(kDeleteOriginalsQuestion));
    EXPECT_EQ(Certs("BATCHAA").size(), 2u);
  }
}

TEST_F(MergeTest, ABatchHeldByAnotherProgramIsRefused) {
  ThreeBatches();
  testing_support::WhileAnotherProcessHolds(data(), "BATCHBB.DBF", [&] {
    PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF"});
    commands->FileMergeClick();
  });
  // The engine finds the table held: it could not be opened, in use.
  EXPECT_TRUE(dialogs.Saw(std::string(kMergeSourcePrefix) +
                          "BATCHBB.DBF, could not be opened.\nIt may be currently in use. Please either close it or re-select."));
  EXPECT_TRUE(NoNewTable());
}

TEST_F(MergeTest, TheOriginalsDeletedOnYesOnly) {
  struct Case {
    int answer;
    bool readOnly;
    std::string message;
  };
  const Case cases[] = {
      {mrYes, false, kOriginalsDeletedMessage},
      {mrYes, true, kDeletionProblemMessage},
      {mrNo, false, kNoFilesDeletedMessage},
      {mrCancel, false, kNoFilesDeletedMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    controller->FileClose();
    fs::remove_all(data());
    fs::create_directories(data());
    ThreeBatches();
    for (const char* archive : {"BATCHAA.EBK", "BATCHAA.OM$", "BATCHBB.EFB"}) {
      ASSERT_TRUE(WriteFileAtomically(data() / archive, "archive"));
    }
    ASSERT_TRUE(WriteFileAtomically(data() / "BATCHAAX.TXT", "a listing"));
    if (c.readOnly) fs::permissions(data() / "BATCHBB.HDR", fs::perms::owner_read);
    dialogs.texts.clear();
    dialogs.answers[kDeleteOriginalsQuestion] = {c.answer};
    picker = {};
    PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF"}, true);
    commands->FileMergeClick();
    EXPECT_TRUE(dialogs.Saw(kDeleteOriginalsQuestion));
    EXPECT_TRUE(dialogs.Saw(c.message));
    EXPECT_TRUE(dialogs.Saw(kMergedText));
    EXPECT_EQ(Certs("NEW0001").size(), 4u);
    const std::vector<std::string> left = FolderNames(data());
    auto has = [&left](const std::string& name) { return std::find(left.begin(), left.end(), name) != left.end(); };
    EXPECT_TRUE(has("BATCHAA.EBK") && has("BATCHAA.OM$") && has("BATCHBB.EFB"));
    EXPECT_TRUE(has("BATCHCC.DBF"));  // not chosen
    const bool deleted = c.answer == mrYes;
    EXPECT_EQ(has("BATCHAA.DBF"), !deleted);
    EXPECT_EQ(has("BATCHAAA.DBF"), !deleted);
    EXPECT_EQ(has("BATCHAAX.TXT"), !deleted);
    EXPECT_EQ(has("BATCHBB.HDR"), !deleted || c.readOnly);
    EXPECT_TRUE(dialogs.Saw(kMergedText));
  }
}

// The merge into the open batch: B merged into A, where both hold 000123 and only A has
// additional information for it.
class MergeIntoTest : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    MakeFixtureBatch(data(), "BATCHAA",
                     {{"000001", "A ONE", "A ONE EXTRA"}, {"000123", "A SHARED", "A SHARED EXTRA"}, {"000200", "A TWO"}});
    MakeFixtureBatch(data(), "BATCHBB",
                     {{"000123", "B SHARED"}, {"000200", "B TWO", "B TWO EXTRA"}, {"000300", "B THREE", "B THREE EXTRA"}});
  }
  void OpenA() {
    if (controller->FileIsOpen()) controller->FileClose();
    ASSERT_TRUE(controller->FileOpen(Path("BATCHAA.DBF")));
    window->SetMenuStateByCount();
  }
  void Choose(const std::string& path) { shared.openAnswers.push_back(path); }
};

TEST_F(MergeIntoTest, TheChosenBatchsCertificatesReplaceTheOpenBatchsWithTheirAdditionalInformation) {
  OpenA();
  Choose(Path("BATCHBB.DBF"));
  dialogs.answers[kDeleteMergedQuestion] = {mrNo};
  commands->MergeF2FClick();
  EXPECT_TRUE(dialogs.Saw(kNoFilesDeletedMessage));
  EXPECT_TRUE(dialogs.Saw(kMergedText));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Path("BATCHAA.DBF"));
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  EXPECT_TRUE(shared.sequenceChecks[0].shown);

  EXPECT_EQ(Certs("BATCHAA"), (Causes{{"000001", "A ONE"}, {"000123", "B SHARED"}, {"000200", "B TWO"}, {"000300", "B THREE"}}));
  EXPECT_EQ(Additional("BATCHAA"),
            (Causes{{"000001", "A ONE EXTRA"}, {"000200", "B TWO EXTRA"}, {"000300", "B THREE EXTRA"}}));
  ASSERT_EQ(shared.openRequests.size(), 1u);
  EXPECT_EQ(shared.openRequests[0].Title, "Select a File to Merge");
  EXPECT_EQ(shared.openRequests[0].Filter, "OmniVOREL File (*.dbf)|???????.DBF");
  EXPECT_EQ(shared.openRequests[0].InitialDir, data().string());
  EXPECT_EQ(FileBytes(data() / "BATCHAA.MLF"), "3/18/2010 2:07:45 PM\r\nBATCHBB.DBF\r\n\r\n");
  EXPECT_EQ(FileBytes(data() / "BATCHAA.EEL"), std::string(kStamp) + "File|Merge_File_Into_Open_File\r\n");
  EXPECT_EQ(Certs("BATCHBB").size(), 3u);
  for (const std::string& name : FolderNames(data())) EXPECT_EQ(name.find('~'), std::string::npos) << name;

  // A second merge adds a second group to the merge log.
  Choose(Path("BATCHBB.DBF"));
  dialogs.answers[kDeleteMergedQuestion] = {mrYes};
  OpenA();
  commands->MergeF2FClick();
  EXPECT_EQ(FileBytes(data() / "BATCHAA.MLF"),
            "3/18/2010 2:07:45 PM\r\nBATCHBB.DBF\r\n\r\n3/18/2010 2:07:45 PM\r\nBATCHBB.DBF\r\n\r\n");
  EXPECT_TRUE(dialogs.Saw(kOriginalsDeletedMessage));
  EXPECT_FALSE(fs::exists(data() / "BATCHBB.DBF"));
  EXPECT_FALSE(fs::exists(data() / "BATCHBBA.DBF"));
  EXPECT_EQ(Certs("BATCHAA").size(), 4u);
}

TEST_F(MergeIntoTest, AnAdditionalTableLeftEmptyIsRemoved) {
  // A's only additional-information record is that of 000123, which B's certificate replaces.
  fs::remove_all(data());
  fs::create_directories(data());
  MakeFixtureBatch(data(), "BATCHAA", {{"000123", "A SHARED", "A SHARED EXTRA"}});
  MakeFixtureBatch(data(), "BATCHBB", {{"000123", "B SHARED"}});
  OpenA();
  Choose(Path("BATCHBB.DBF"));
  commands->MergeF2FClick();
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_TRUE(dialogs.Saw(kMergedText));
  EXPECT_EQ(Certs("BATCHAA"), (Causes{{"000123", "B SHARED"}}));
  for (const char* kind : {"A.DBF", "A.CDX", "A.FPT"}) EXPECT_FALSE(fs::exists(data() / ("BATCHAA" + std::string(kind))));
}

TEST_F(MergeIntoTest, Refusals) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> messages;
  };
  fs::create_directories(dir.path() / "other");
  MakeFixtureBatch(dir.path() / "other", "BATCHOT", {{"000555", "O"}});
  MakeFixtureBatch(data(), "YEAR010", {{"000009", "Y"}}, kOtherYear);
  MakeFixtureBatch(data(), "NOHDR01", {{"000009", "Y"}}, "");
  const Case cases[] = {
      {"cancelled", {std::nullopt}, {kNoMergeFileMessage}},
      {"another folder", {(dir.path() / "other" / "BATCHOT.DBF").string()}, {kMergeOtherFolderMessage}},
      {"the open batch, then cancelled", {Path("BATCHAA.DBF"), std::nullopt}, {kMergeAlreadyOpenMessage, kNoMergeFileMessage}},
      {"the open batch in another case", {Path("batchaa.dbf"), std::nullopt}, {kMergeAlreadyOpenMessage, kNoMergeFileMessage}},
      {"another data year", {Path("YEAR010.DBF")}, {kMergeHeaderMismatchMessage}},
      {"no header", {Path("NOHDR01.DBF")}, {kMergeHeaderMismatchMessage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenA();
    dialogs.texts.clear();
    for (const auto& answer : c.answers) shared.openAnswers.push_back(answer);
    commands->MergeF2FClick();
    std::vector<std::string> expected = c.messages;
    expected.push_back(kMergeNotDoneText);
    EXPECT_EQ(dialogs.texts, expected);
    // The open batch is open again, as it was.
    EXPECT_TRUE(controller->FileIsOpen());
    EXPECT_TRUE(window->State().Menu().Enabled("EditDelete"));
    EXPECT_EQ(Certs("BATCHAA").size(), 3u);
  }
}

TEST_F(MergeIntoTest, WithNoOpenBatchNothingHappens) {
  EXPECT_FALSE(controller->MergeFileIntoOpenFile());
  EXPECT_TRUE(shared.openRequests.empty());
}

// ---- crashes and failures ---------------------------------------------------------------------

TEST_F(MergeTest, ACrashAfterKCertificatesOfMergeMultipleLeavesEverything) {
  ThreeBatches();
  const Causes a = Certs("BATCHAA"), b = Certs("BATCHBB"), c = Certs("BATCHCC");
  const Causes aExtra = Additional("BATCHAA"), cExtra = Additional("BATCHCC");
  for (int k : {1, 3, 6}) {
    SCOPED_TRACE(k);
    const int status = InChild([&] {
      int seen = 0;
      dialogs.onBusyText = [&](const std::string&) {
        if (++seen == k) ::_exit(42);
      };
      PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF", "BATCHCC.DBF"}, true);
      dialogs.answers[kDeleteOriginalsQuestion] = {mrYes};
      commands->FileMergeClick();
      return 0;
    });
    EXPECT_EQ(status, 42);
    EXPECT_TRUE(NoNewTable());
    EXPECT_EQ(Certs("BATCHAA"), a);
    EXPECT_EQ(Certs("BATCHBB"), b);
    EXPECT_EQ(Certs("BATCHCC"), c);
    EXPECT_EQ(Additional("BATCHAA"), aExtra);
    EXPECT_EQ(Additional("BATCHCC"), cExtra);
  }
  // The staging that a crash left goes with the next merge of that name.
  fs::remove_all(data() / "NEW0001.DBF");
  for (const char* name : {"NEW0001.CDX", "NEW0001.FPT", "NEW0001.HDR", "NEW0001A.DBF", "NEW0001A.CDX", "NEW0001A.FPT",
                           "NEW0001.MLF", "NEW0001.EEL", "NEW0001.ESQ"}) {
    fs::remove(data() / name);
  }
  PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF", "BATCHCC.DBF"});
  commands->FileMergeClick();
  EXPECT_EQ(Certs("NEW0001").size(), 5u);
  for (const std::string& name : FolderNames(data())) EXPECT_EQ(name.find('~'), std::string::npos) << name;
}

TEST_F(MergeIntoTest, ACrashAfterKCertificatesOfTheMergeIntoTheOpenBatchLeavesIt) {
  const Causes a = Certs("BATCHAA"), b = Certs("BATCHBB");
  const Causes aExtra = Additional("BATCHAA"), bExtra = Additional("BATCHBB");
  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    const int status = InChild([&] {
      OpenA();
      Choose(Path("BATCHBB.DBF"));
      dialogs.answers[kDeleteMergedQuestion] = {mrYes};
      int seen = 0;
      pumping->onPump = [&] {
        if (++seen == k) ::_exit(42);
      };
      commands->MergeF2FClick();
      return 0;
    });
    EXPECT_EQ(status, 42);
    EXPECT_EQ(Certs("BATCHAA"), a);
    EXPECT_EQ(Additional("BATCHAA"), aExtra);
    EXPECT_EQ(Certs("BATCHBB"), b);
    EXPECT_EQ(Additional("BATCHBB"), bExtra);
  }
  // The merge runs after the crash, over the staging it left.
  OpenA();
  Choose(Path("BATCHBB.DBF"));
  commands->MergeF2FClick();
  EXPECT_EQ(Certs("BATCHAA").size(), 4u);
}

TEST_F(MergeTest, AFailingAppendEndsMergeMultipleWithNothingDeleted) {
  ThreeBatches();
  for (int failAt : {1, 4}) {
    SCOPED_TRACE(failAt);
    int appends = 0;
    controller->SetMergeAppendStep([&](TVorelFile& target, const CertRecord& record) {
      return ++appends == failAt ? -1 : target.Append(record);
    });
    dialogs.texts.clear();
    picker = {};
    PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF", "BATCHCC.DBF"}, true);
    dialogs.answers[kDeleteOriginalsQuestion] = {mrYes};
    commands->FileMergeClick();
    EXPECT_TRUE(dialogs.Saw(kMergeNotDoneText));
    EXPECT_FALSE(dialogs.Saw(kDeleteOriginalsQuestion));
    EXPECT_TRUE(NoNewTable());
    EXPECT_EQ(Certs("BATCHCC").size(), 2u);
    EXPECT_EQ(Additional("BATCHCC").size(), 1u);
    EXPECT_FALSE(fs::exists(data() / "NEW0001.MLF"));
  }
}

// The header dialog of the new batch logs into its action log in the data folder while the
// batch's tables are still staged: a merge that fails after it leaves no action log of a batch
// that was never made, and an action log that was there already as it was.
TEST_F(MergeTest, AFailedMergeMultipleLeavesTheActionLogOfTheNewNameAsItWas) {
  ThreeBatches();
  controller->SetMergeAppendStep([](TVorelFile&, const CertRecord&) { return -1; });
  for (const std::string before : {"", "03/01/2010, 09:00:00 AM  --  File|New\r\n"}) {
    SCOPED_TRACE(before);
    if (!before.empty()) {
      ASSERT_TRUE(WriteFileAtomically(data() / "NEW0001.EEL", before));
    }
    picker = {};
    PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF"});
    commands->FileMergeClick();
    EXPECT_TRUE(dialogs.Saw(kMergeNotDoneText));
    EXPECT_EQ(headersShown, before.empty() ? 1 : 2);
    EXPECT_TRUE(NoNewTable());
    if (before.empty()) {
      EXPECT_FALSE(fs::exists(data() / "NEW0001.EEL"));
    } else {
      EXPECT_EQ(FileBytes(data() / "NEW0001.EEL"), before);
    }
  }
}

// A certificate of a damaged or foreign table whose number field holds fewer than six
// characters before its NULs: its number written over the number field of the batch's row
// "000999" (the rest NULs).
void DamageNumber(const fs::path& table, const std::string& number) {
  std::string bytes = FileBytes(table);
  const size_t at = bytes.find("000999");
  ASSERT_NE(at, std::string::npos);
  std::string field(7, '\0');
  field.replace(0, number.size(), number);
  bytes.replace(at, 7, field);
  ASSERT_TRUE(WriteFileAtomically(table, bytes));
}

// Such a certificate of the chosen batch, sought in the open batch, would find the first number
// it begins and replace that certificate. The merge stops instead and leaves the open batch as
// it was.
TEST_F(MergeIntoTest, ACertificateWithoutASixCharacterNumberStopsTheMerge) {
  const Causes a = Certs("BATCHAA"), aExtra = Additional("BATCHAA");
  for (const char* number : {"", "00012", "0"}) {
    SCOPED_TRACE(number);
    for (const auto& entry : fs::directory_iterator(data())) {
      if (entry.path().filename().string().rfind("BATCHCC", 0) == 0) fs::remove(entry.path());
    }
    MakeFixtureBatch(data(), "BATCHCC", {{"000999", "C SHORT"}, {"000300", "C THREE"}});
    DamageNumber(data() / "BATCHCC.DBF", number);
    OpenA();
    Choose(Path("BATCHCC.DBF"));
    dialogs.texts.clear();
    commands->MergeF2FClick();
    EXPECT_TRUE(dialogs.Saw("Certificate \"" + std::string(number) +
                            "\" of BATCHCC.DBF has no certificate number of six characters and could not be merged."));
    EXPECT_TRUE(dialogs.Saw(kMergeNotCreatedMessage));
    EXPECT_FALSE(dialogs.Saw(kDeleteMergedQuestion));
    if (controller->FileIsOpen()) controller->FileClose();
    EXPECT_EQ(Certs("BATCHAA"), a);
    EXPECT_EQ(Additional("BATCHAA"), aExtra);
  }
}

TEST_F(MergeTest, MergeMultipleStopsAtACertificateWithoutASixCharacterNumber) {
  MakeFixtureBatch(data(), "BATCHAA", {{"000001", "A ONE", "A ONE EXTRA"}, {"000123", "A SHARED"}});
  MakeFixtureBatch(data(), "BATCHBB", {{"000999", "B SHORT"}, {"000300", "B THREE"}});
  DamageNumber(data() / "BATCHBB.DBF", "00012");
  PlanNewBatch({"BATCHAA.DBF", "BATCHBB.DBF"});
  commands->FileMergeClick();
  EXPECT_TRUE(dialogs.Saw("Certificate \"00012\" of BATCHBB.DBF has no certificate number of six characters and could "
                          "not be merged."));
  EXPECT_TRUE(dialogs.Saw(kMergeNotDoneText));
  EXPECT_TRUE(NoNewTable());
  EXPECT_EQ(Certs("BATCHAA").size(), 2u);
}

TEST_F(MergeIntoTest, AFailingAppendLeavesTheOpenBatchAsItWas) {
  const Causes a = Certs("BATCHAA"), aExtra = Additional("BATCHAA");
  for (int failAt : {1, 2, 3, 4}) {
    SCOPED_TRACE(failAt);
    int appends = 0;
    controller->SetMergeAppendStep([&](TVorelFile& target, const CertRecord& record) {
      return ++appends == failAt ? -1 : target.Append(record);
    });
    OpenA();
    Choose(Path("BATCHBB.DBF"));
    dialogs.texts.clear();
    commands->MergeF2FClick();
    EXPECT_TRUE(dialogs.Saw(kMergeNotCreatedMessage));
    EXPECT_TRUE(dialogs.Saw(kMergeNotDoneText));
    EXPECT_FALSE(dialogs.Saw(kDeleteMergedQuestion));
    EXPECT_TRUE(controller->FileIsOpen());
    controller->FileClose();
    EXPECT_EQ(Certs("BATCHAA"), a);
    EXPECT_EQ(Additional("BATCHAA"), aExtra);
    EXPECT_EQ(Certs("BATCHBB").size(), 3u);
    EXPECT_FALSE(fs::exists(data() / "BATCHAA.MLF"));
  }
}

TEST_F(MergeIntoTest, AFullDiskLeavesTheOpenBatchAsItWas) {
  const Causes a = Certs("BATCHAA"), aExtra = Additional("BATCHAA");
  const int status = InChild([&] {
    OpenA();
    Choose(Path("BATCHBB.DBF"));
    // Nothing may grow past its size now: the copies cannot take the new rows.
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = fs::file_size(data() / "BATCHAA.DBF");
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    commands->MergeF2FClick();
    return dialogs.Saw(kMergeNotDoneText) ? 7 : 8;
  });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(Certs("BATCHAA"), a);
  EXPECT_EQ(Additional("BATCHAA"), aExtra);
}

// The merge log's time line in the short date and long time of the default settings, round the
// clock: midnight and noon are 12, the morning AM and the afternoon PM; the names upper-cased.
TEST_F(MergeTest, TheMergeLogsTimeLineRoundTheClock) {
  struct Case {
    LocalDateTime when;
    const char* line;
  };
  const Case cases[] = {
      {{2010, 3, 18, 0, 5, 9}, "3/18/2010 12:05:09 AM"},   {{2010, 3, 18, 1, 0, 0}, "3/18/2010 1:00:00 AM"},
      {{2010, 3, 18, 11, 59, 59}, "3/18/2010 11:59:59 AM"}, {{2010, 3, 18, 12, 0, 0}, "3/18/2010 12:00:00 PM"},
      {{2010, 3, 18, 13, 30, 0}, "3/18/2010 1:30:00 PM"},  {{2010, 12, 31, 23, 7, 45}, "12/31/2010 11:07:45 PM"},
  };
  controller->SetCurrentFileName(Path("BATCHAA.DBF"));
  std::string expected;
  for (const Case& c : cases) {
    const LocalDateTime when = c.when;
    controller->SetActionLogClock([when] { return when; });
    controller->WriteMergeLog({"batchbb.dbf", "BatchCc.Dbf"});
    expected += std::string(c.line) + "\r\nBATCHBB.DBF\r\nBATCHCC.DBF\r\n\r\n";
  }
  EXPECT_EQ(FileBytes(data() / "BATCHAA.MLF"), expected);
}

}  // namespace
}  // namespace plox
