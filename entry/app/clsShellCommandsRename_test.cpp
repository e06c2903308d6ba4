// Tools > Rename Additional Info Database over fixture batches: the refusals and the questions
// asked again (a name that is not seven letters or digits, a name in use, No to the rename), the
// rename with its header and the parent deleted but for its archives, and the rollback when the
// header is cancelled or the parent has no header.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/literal/engine_state.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::FolderNames;
using testing_support::MakeFixtureBatch;
using testing_support::TableCauses;

constexpr const char* kStates = "ZA0151Zarland\r\n";

// Each test starts from the batch PARENT1 with its additional table, queues the answers to the
// boxes, runs the command and then compares the data folder, the tables and the open batch with
// what the answers should lead to.
class RenameTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    StartController();
    // Stands in for the header dialog. It notes the shipment before anything is filled in, then
    // either cancels or accepts with B99 as the shipment. The cast gives both returns the same
    // type, as a lambda without a declared return type needs.
    SetHeaderDialogRunner([this](const HeaderDialogRequest& request) {
      ++headersShown;
      shipmentShown = request.currentHeader->shipment.Str();
      if (!acceptHeader) return int(mrCancel);
      return testing_support::AcceptHeader(request, kStates, "B99");
    });
    // The third text of each certificate goes to the additional table, so a renamed batch can be
    // told from its parent by "ONE EXTRA" in place of "ONE".
    MakeFixtureBatch(data(), "PARENT1", {{"000001", "ONE", "ONE EXTRA"}, {"000002", "TWO", "TWO EXTRA"}});
    // The contents do not matter, only the names: after a rename .EBK and .EFB must still be
    // there, .EEL and .ESQ must not.
    for (const char* kind : {".EEL", ".EBK", ".EFB", ".ESQ"}) ASSERT_TRUE(WriteFileAtomically(data() / ("PARENT1" + std::string(kind)), "x"));
  }
  void TearDown() override {
    SetHeaderDialogRunner({});
    ControllerTest::TearDown();
  }
  // Closes a batch left open first, so that a test may call it again in a loop.
  void OpenParent() {
    if (controller->FileIsOpen()) controller->FileClose();
    ASSERT_TRUE(controller->FileOpen((data() / "PARENT1.DBF").string()));
    window->SetMenuStateByCount();
  }
  // Queues one OK answer for the name box; a test that expects the box several times calls this
  // once for each.
  void Name(const std::string& text) { shared.newFileAnswers.push_back({mrOk, text}); }
  std::string Base(const std::string& name) const { return (data() / name).string(); }
  // A test on the start of the name, so the files of the additional table, such as PARENT1A.DBF,
  // are listed too.
  std::vector<std::string> Parent() const {
    std::vector<std::string> names;
    for (const std::string& name : FolderNames(data())) {
      if (name.rfind("PARENT1", 0) == 0) names.push_back(name);
    }
    return names;
  }

  bool acceptHeader = true;
  int headersShown = 0;
  std::string shipmentShown;
};

// Four names are needed. "ab1" has three characters, "parent1" is in use, "renamed" passes but
// gets No to the rename question, and "RENAMED" gets Yes. That makes four name boxes and two
// rename questions. Lower case input shows up in capitals in the messages.
TEST_F(RenameTest, TheAdditionalTableBecomesABatchAndTheParentGoes) {
  OpenParent();
  Name("ab1");      // not seven characters: asked again
  Name("parent1");  // the parent's own name: in use
  Name("renamed");
  Name("RENAMED");
  dialogs.answers["Renaming the additional"] = {mrOk};
  dialogs.answers["Rename AI database to "] = {mrNo, mrYes};
  dialogs.answers[kRenameOpenQuestion] = {mrYes};
  commands->RenameAddInfoDbClick();

  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{
                               kRenameWarningText,
                               "File Name must be EXACTLY 7 characters.",
                               Base("PARENT1") + ".DBF already exists. Please choose another name",
                               "Rename AI database to " + Base("RENAMED") + "?",
                               "Rename AI database to " + Base("RENAMED") + "?",
                               kRenameOpenQuestion,
                           }));
  EXPECT_EQ(shared.newFileCaptions, std::vector<std::string>(4, kRenameCaption));
  EXPECT_EQ(headersShown, 1);
  // The dialog comes up with the shipment empty; B99 in the header file below is what the runner
  // entered.
  EXPECT_EQ(shipmentShown, "");
  // The renamed batch is open.
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Base("RENAMED") + ".DBF");
  EXPECT_TRUE(window->State().Menu().Enabled("EditDelete"));
  // Closed before the tables are read, so that the check looks at what the batch left on disk.
  controller->FileClose();
  // The causes are those of the additional table, not the "ONE" and "TWO" of the parent's main
  // table.
  EXPECT_EQ(TableCauses(data(), "RENAMED.DBF"), (std::map<std::string, std::string>{{"000001", "ONE EXTRA"},
                                                                                   {"000002", "TWO EXTRA"}}));
  EXPECT_EQ(FileBytes(data() / "RENAMED.HDR"), "B99\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
  // The parent, its log too, is gone but for its archives.
  EXPECT_EQ(Parent(), (std::vector<std::string>{"PARENT1.EBK", "PARENT1.EFB"}));
}

// The header is asked for after Yes to the rename, so cancelling it must undo work under way: same
// file names, both tables with their two records, and the parent open again.
TEST_F(RenameTest, ACancelledHeaderPutsEverythingBack) {
  OpenParent();
  // Listed with the parent already open, so a file that opening it creates does not count as a
  // change.
  const std::vector<std::string> before = FolderNames(data());
  acceptHeader = false;
  Name("RENAMED");
  dialogs.answers["Renaming the additional"] = {mrOk};
  dialogs.answers["Rename AI database to "] = {mrYes};
  commands->RenameAddInfoDbClick();
  EXPECT_TRUE(dialogs.Saw(kRenameHeaderIncompleteText));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Base("PARENT1") + ".DBF");
  controller->FileClose();
  EXPECT_EQ(FolderNames(data()), before);
  EXPECT_EQ(TableCauses(data(), "PARENT1A.DBF").size(), 2u);
  EXPECT_EQ(TableCauses(data(), "PARENT1.DBF").size(), 2u);
}

// The cases run one after another in the same folder, so each must leave PARENT1 complete for the
// next. The last lines of the loop put back what a case took away.
TEST_F(RenameTest, RefusalsLeaveTheParent) {
  // `arrange` runs once the parent is open; an empty `message` means that the last box is not
  // checked.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"no additional table",
       [this] {
         // Moves the additional table out of the data folder under its ending alone: PARENT1A.DBF
         // becomes A.DBF one folder away, where the end of the loop looks for it.
         for (const char* kind : {"A.DBF", "A.CDX", "A.FPT"}) fs::rename(data() / ("PARENT1" + std::string(kind)), dir.path() / kind);
       },
       kNoAIDatabaseText},
      {"the warning answered No", [this] { dialogs.answers["Renaming the additional"] = {mrNo}; }, ""},
      {"the name cancelled",
       [this] {
         dialogs.answers["Renaming the additional"] = {mrOk};
         shared.newFileAnswers.push_back({mrCancel, ""});
       },
       kRenameNoNameText},
      {"an empty name",
       [this] {
         dialogs.answers["Renaming the additional"] = {mrOk};
         // A name of blanks counts as no name and gets the same message as a cancelled box.
         Name("   ");
       },
       kRenameNoNameText},
      {"no parent header",
       [this] {
         dialogs.answers["Renaming the additional"] = {mrOk};
         dialogs.answers["Rename AI database to "] = {mrYes};
         Name("RENAMED");
         // Removed after the parent was opened, so the refusal comes from the rename itself, after
         // its question was answered Yes.
         fs::remove(data() / "PARENT1.HDR");
       },
       kRenameNoHeaderText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenParent();
    dialogs.texts.clear();
    // Answers left from the case before would be used up by this one, so they are cleared before
    // `arrange` sets its own.
    dialogs.answers.clear();
    shared.newFileAnswers.clear();
    c.arrange();
    // Taken after `arrange`, so the files a case removed are missing from both lists and only the
    // command's own changes would show.
    const std::vector<std::string> before = FolderNames(data());
    commands->RenameAddInfoDbClick();
    if (!c.message.empty()) {
      EXPECT_EQ(dialogs.texts.back(), c.message);
    }
    EXPECT_TRUE(controller->FileIsOpen());
    controller->FileClose();
    EXPECT_EQ(FolderNames(data()), before);
    EXPECT_FALSE(fs::exists(data() / "RENAMED.DBF"));
    // A.DBF lies here only after the first case, so the other cases skip the move back.
    if (fs::exists(dir.path() / "A.DBF")) {
      for (const char* kind : {"A.DBF", "A.CDX", "A.FPT"}) fs::rename(dir.path() / kind, data() / ("PARENT1" + std::string(kind)));
    }
    if (!fs::exists(data() / "PARENT1.HDR")) {
      ASSERT_TRUE(WriteFileAtomically(data() / "PARENT1.HDR", testing_support::kTestHeader));
    }
  }
}

// The last question decides only whether the new batch is opened. With No the rename still stands,
// and the window shows no batch: the bare caption and the menu of state 1.
TEST_F(RenameTest, NoToOpeningTheRenamedBatchLeavesNoBatch) {
  OpenParent();
  Name("RENAMED");
  dialogs.answers["Renaming the additional"] = {mrOk};
  dialogs.answers["Rename AI database to "] = {mrYes};
  dialogs.answers[kRenameOpenQuestion] = {mrNo};
  commands->RenameAddInfoDbClick();
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL");
  EXPECT_TRUE(window->State().Menu().Enabled("FileDelete"));  // state 1
  EXPECT_TRUE(fs::exists(data() / "RENAMED.DBF"));
  EXPECT_FALSE(fs::exists(data() / "PARENT1.DBF"));
}

}  // namespace
}  // namespace plox
