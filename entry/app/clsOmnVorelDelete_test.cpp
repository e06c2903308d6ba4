// Deleting certificates and batches over fixture batches: the delete dialog's rules (the edits,
// the refusals at OK, the ranges deleted with their additional-information records, the
// question about other certificates), Edit > Delete Certificates with its tidy-up (an emptied
// additional-information table deleted, one another program holds kept), File > Delete by the
// batch-file rule (ABCDEF beside ABCDEFG, the archives and the action log kept, a read-only
// file), and Tools > Regenerate Index (rows marked deleted gone for good, a failed pack).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/dialogs/SeqCheckRules.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ActionTexts.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsDeleteCertRules.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::FixtureCert;
using testing_support::FolderNames;
using testing_support::MakeFixtureBatch;
using testing_support::TableCauses;

constexpr const char* kStates = "ZA0151Zarland\r\n";
// Every action-log line starts with this text. The File > Delete tests compare the whole log file
// with it, so it has to agree with the time the controller works with under the fixture.
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";

// Certificates 000001 to 000010; additional information for those in `withAI`.
std::vector<FixtureCert> TenCertificates(const std::vector<int>& withAI) {
  std::vector<FixtureCert> certs;
  for (int i = 1; i <= 10; ++i) {
    // Six digits and the terminating null take seven bytes, so eight are enough for 1 to 10.
    char number[8];
    std::snprintf(number, sizeof number, "%06d", i);
    const bool ai = std::find(withAI.begin(), withAI.end(), i) != withAI.end();
    // An empty third field gives the certificate no additional-information record. With {2, 6},
    // only numbers 000002 and 000006 get one.
    certs.push_back({number, "CAUSE " + std::to_string(i), ai ? "EXTRA " + std::to_string(i) : ""});
  }
  return certs;
}

// Keeps the end of each six-digit key from its fifth character, so "000010" becomes "10". The
// map's order makes the result ascending. A key shorter than four characters would make substr
// throw.
std::vector<std::string> Numbers(const std::map<std::string, std::string>& rows) {
  std::vector<std::string> numbers;
  for (const auto& [number, cause] : rows) numbers.push_back(number.substr(4));
  return numbers;
}

// Runs the real delete rules without a dialog on screen. A test fills `ranges` before the command;
// the runner types them in and notes in `focus` where the rules send the cursor. The rest of the
// command, tidy-up included, is the controller's own.
class DeleteTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    StartController();
    // The operator's ranges, each entered and confirmed with OK until the dialog closes.
    SetDeleteCertDialogRunner([this](TDeleteCertRules& rules) {
      ++dialogsShown;
      focus.push_back(rules.FormShow());
      // If the ranges run out before OK closes the dialog, the runner just returns, as an operator
      // leaving the dialog would.
      for (const auto& [begin, end] : ranges) {
        rules.beginText = begin;
        rules.endText = end;
        // Starts at None, so an OK that closes without naming a control is recorded as None.
        DelCertControl next = DelCertControl::None;
        const bool closed = rules.OkClick(next);
        focus.push_back(next);
        if (closed) return;
      }
    });
  }
  // The runner captures this fixture, so it is taken out before the fixture goes away.
  void TearDown() override {
    SetDeleteCertDialogRunner({});
    ControllerTest::TearDown();
  }
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it.
  void Open(const std::string& name) {
    ASSERT_TRUE(controller->FileOpen((data() / (name + ".DBF")).string()));
    window->SetMenuStateByCount();
  }
  // Closes the controller's batch before reading the table from disk. Checks on the open batch,
  // the menu or the caption therefore have to come before the first call; a second call finds
  // nothing open and just reads.
  std::vector<std::string> Live(const std::string& table) {
    if (controller->FileIsOpen()) controller->FileClose();
    return Numbers(TableCauses(data(), table));
  }

  std::vector<std::pair<std::string, std::string>> ranges;
  // The first entry comes from FormShow, then one follows for each OK pressed.
  std::vector<DelCertControl> focus;
  int dialogsShown = 0;
};

// Of ten certificates, 5 to 7 and then 9 go, which leaves 01, 02, 03, 04, 08 and 10. Additional
// record 6 goes with its certificate, while record 2 stays and so keeps the additional table in
// being.
TEST_F(DeleteTest, ARangeGoesWithItsAdditionalInformationAndOtherRangesAreOffered) {
  MakeFixtureBatch(data(), "DELBAT1", TenCertificates({2, 6}));
  Open("DELBAT1");
  // The short forms "5" and "9" are given to OK unpadded, since the runner never calls EditExit;
  // OK has to read them as 000005 and 000009 itself.
  ranges = {{"5", "000007"}, {"000009", "9"}};
  // Answers are used up in order: Yes keeps the dialog open for the second range, No closes it.
  dialogs.answers[kDeleteOthersQuestion] = {mrYes, mrNo};
  commands->EditDeleteClick();
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kRangeDeletedText, kDeleteOthersQuestion, kRangeDeletedText,
                                                     kDeleteOthersQuestion}));
  EXPECT_EQ(dialogs.busy, (std::vector<std::string>{"show Deleting Certificates|Please Wait...", "hide",
                                                    "show Deleting Certificates|Please Wait...", "hide"}));
  // Shown with the focus on the beginning; Yes brings it back there for the next range.
  EXPECT_EQ(focus, (std::vector<DelCertControl>{DelCertControl::BeginEdit, DelCertControl::BeginEdit,
                                                DelCertControl::None}));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_TRUE(window->State().Menu().Enabled("EditDelete"));   // state 0
  EXPECT_FALSE(window->State().Menu().Enabled("Process200"));  // then 4
  EXPECT_EQ(Live("DELBAT1.DBF"), (std::vector<std::string>{"01", "02", "03", "04", "08", "10"}));
  EXPECT_EQ(Live("DELBAT1A.DBF"), (std::vector<std::string>{"02"}));
  // Packed: no row of the range is left, marked or not.
  xbase::Code4 code;
  // Opened through a Code4 of its own, after Live has closed the controller's batch. kCountAll
  // also counts rows marked deleted, so 6 here, equal to the live rows, shows that the four
  // deleted ones are physically gone.
  TVorelFile file(code, data(), kMainFile);
  ASSERT_EQ(file.Open("DELBAT1.DBF"), 0);
  EXPECT_EQ(file.Count(kCountAll), 6);
}

// With no certificate left there is nothing further to offer, so only the range message appears.
// The tidy-up then finds the additional table open with no live row, closes the batch, deletes
// that table's three files and opens the batch again.
TEST_F(DeleteTest, DeletingEveryCertificateClosesWithoutTheQuestionAndRemovesTheEmptyAdditionalTable) {
  MakeFixtureBatch(data(), "DELBAT2", TenCertificates({3}));
  Open("DELBAT2");
  ranges = {{"000001", "000010"}};
  commands->EditDeleteClick();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kRangeDeletedText});
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_TRUE(controller->MainFile->IsOpen());
  // A live count of zero makes TidyUpAfterDeletion choose menu state 2 rather than 0.
  EXPECT_EQ(controller->LiveCertificateCount(), 0);
  EXPECT_FALSE(window->State().Menu().Enabled("EditDelete"));  // state 2: an empty batch
  EXPECT_TRUE(window->State().Menu().Enabled("EditAdd"));
  // RemoveEmptyAdditionalTable closes the batch on its way and sets the caption again after
  // reopening it.
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + (data() / "DELBAT2.DBF").string());
  for (const char* kind : {"A.DBF", "A.CDX", "A.FPT"}) EXPECT_FALSE(fs::exists(data() / ("DELBAT2" + std::string(kind))));
  EXPECT_TRUE(fs::exists(data() / "DELBAT2.DBF"));
}

// What decides is the additional table's own count, not the main table's: nine certificates
// remain, but the only additional record belonged to 000004.
TEST_F(DeleteTest, TheLastAdditionalRecordTakesItsTableAlong) {
  MakeFixtureBatch(data(), "DELBAT3", TenCertificates({4}));
  Open("DELBAT3");
  ranges = {{"000004", "000004"}};
  dialogs.answers[kDeleteOthersQuestion] = {mrNo};
  commands->EditDeleteClick();
  EXPECT_TRUE(controller->FileIsOpen());
  // The record file object still exists after the reopening, but has no table behind it; code that
  // uses it must ask IsOpen, not just test the pointer.
  EXPECT_FALSE(controller->AIFile->IsOpen());
  EXPECT_FALSE(fs::exists(data() / "DELBAT3A.DBF"));
  EXPECT_EQ(Live("DELBAT3.DBF").size(), 9u);
}

TEST_F(DeleteTest, RefusalsAtOkAndEscDeleteNothing) {
  MakeFixtureBatch(data(), "DELBAT4", TenCertificates({1}));
  Open("DELBAT4");
  // Esc: the dialog closes without a range.
  SetDeleteCertDialogRunner([](TDeleteCertRules& rules) { rules.FormShow(); });
  // This runner only shows the form and returns, so the command goes through its tidy-up without
  // any range. The one additional record keeps its table from being removed.
  commands->EditDeleteClick();
  EXPECT_TRUE(dialogs.texts.empty());

  CertRecord buffer;
  // Built straight on the controller's open tables, so that a refusal which deleted something
  // would show in the counts at the end.
  TDeleteCertRules rules(buffer, controller->AIFile.get(), *controller->MainFile);
  struct Case {
    std::string begin, end;
    std::string message;
    DelCertControl focus;
    std::string beginAfter, endAfter;
  };
  // A reversed range clears both edits and returns to the beginning. A missing number leaves both
  // texts as typed and puts the focus on the edit that lacks it; three blanks count as missing.
  const Case cases[] = {
      {"000007", "000005", kBeginGreaterThanEnd, DelCertControl::BeginEdit, "", ""},
      {"", "000005", kMustEnterCertificateNumber, DelCertControl::BeginEdit, "", "000005"},
      {"000001", "   ", kMustEnterCertificateNumber, DelCertControl::EndEdit, "000001", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin + "-" + c.end);
    // Cleared for each case, so the comparison below sees that case's message alone.
    dialogs.texts.clear();
    rules.beginText = c.begin;
    rules.endText = c.end;
    DelCertControl focusAfter = DelCertControl::None;
    EXPECT_FALSE(rules.OkClick(focusAfter));
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{c.message});
    EXPECT_EQ(focusAfter, c.focus);
    EXPECT_EQ(rules.beginText, c.beginAfter);
    EXPECT_EQ(rules.endText, c.endAfter);
  }
  EXPECT_EQ(Live("DELBAT4.DBF").size(), 10u);
  EXPECT_EQ(Live("DELBAT4A.DBF").size(), 1u);
}

// The range runs to 000020 but the batch ends at 000010. Only 9 and 10 are there to delete,
// leaving eight, and the gaps are neither an error nor a reason to skip the usual messages.
TEST_F(DeleteTest, NumbersTheBatchLacksAreSkipped) {
  MakeFixtureBatch(data(), "DELBAT5", TenCertificates({}));
  Open("DELBAT5");
  ranges = {{"000009", "000020"}};
  dialogs.answers[kDeleteOthersQuestion] = {mrNo};
  commands->EditDeleteClick();
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kRangeDeletedText, kDeleteOthersQuestion}));
  EXPECT_EQ(Live("DELBAT5.DBF").size(), 8u);
}

// The table is never opened and there is no additional file: these three handlers work on the edit
// texts alone.
TEST(DeleteCertRules, TheEditsMoveOnAndArePadded) {
  CertRecord buffer;
  xbase::Code4 code;
  TestFolder dir;
  TVorelFile file(code, dir.path(), kMainFile);
  TDeleteCertRules rules(buffer, nullptr, file);
  rules.beginText = "12345";
  // The focus moves on with the sixth character: five stay in the edit, six go to the next
  // control.
  EXPECT_EQ(rules.EditChange(DelCertControl::BeginEdit), DelCertControl::None);
  rules.beginText = "123456";
  EXPECT_EQ(rules.EditChange(DelCertControl::BeginEdit), DelCertControl::EndEdit);
  rules.endText = "654321";
  EXPECT_EQ(rules.EditChange(DelCertControl::EndEdit), DelCertControl::OkBtn);
  struct Case {
    std::string text, after;
    DelCertControl back;
  };
  // Leaving an empty edit shows a message, so scripted dialogs have to be in place before EditExit
  // is called.
  testing_support::ScriptedDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  // Blanks around the number are dropped before it is padded to six digits, so " 7 " becomes
  // 000007. An empty or blank text is left alone and sends the focus back.
  const Case cases[] = {
      {"42", "000042", DelCertControl::None},
      {" 7 ", "000007", DelCertControl::None},
      {"123456", "123456", DelCertControl::None},
      {"", "", DelCertControl::EndEdit},
      {"  ", "  ", DelCertControl::EndEdit},
  };
  for (const Case& c : cases) {
    rules.endText = c.text;
    EXPECT_EQ(rules.EditExit(DelCertControl::EndEdit), c.back) << c.text;
    EXPECT_EQ(rules.endText, c.after) << c.text;
  }
  // One message each for the empty and the blank case.
  EXPECT_EQ(dialogs.Count(kMustEnterCertificateNumber), 2);
  // Texts left from an earlier showing must not come back.
  rules.beginText = rules.endText = "x";
  EXPECT_EQ(rules.FormShow(), DelCertControl::BeginEdit);
  EXPECT_EQ(rules.beginText + rules.endText, "");
}

// RemoveEmptyAdditionalTable must tell "not open" from "empty". Certificate 000001 is deleted
// while the additional table is held elsewhere, so the tidy-up has no open table to count and must
// leave it, with the record of certificate 5 inside.
TEST_F(DeleteTest, TheTidyUpKeepsATableAnotherProgramHolds) {
  MakeFixtureBatch(data(), "DELBAT6", TenCertificates({5}));
  testing_support::WhileAnotherProcessHolds(data(), "DELBAT6A.DBF", [&] {
    Open("DELBAT6");
    EXPECT_FALSE(controller->AIFile->IsOpen());  // held: it counts no row, and is not empty
    ranges = {{"000001", "000001"}};
    dialogs.answers[kDeleteOthersQuestion] = {mrNo};
    commands->EditDeleteClick();
  });
  for (const char* kind : {"A.DBF", "A.CDX", "A.FPT"}) EXPECT_TRUE(fs::exists(data() / ("DELBAT6" + std::string(kind))));
  // Read only once the other process has let go of the table.
  EXPECT_EQ(Live("DELBAT6A.DBF"), std::vector<std::string>{"05"});
}

// ---- File > Delete --------------------------------------------------------------------------

class FileDeleteTest : public DeleteTest {
 protected:
  // Adds four more files to the tables, to show which kinds File > Delete takes and which it
  // keeps.
  void Batch(const std::string& name) {
    MakeFixtureBatch(data(), name, {{"000001", "ONE", "ONE EXTRA"}});
    for (const char* kind : {".EEL", ".EBK", ".OM$", ".ESQ"}) {
      ASSERT_TRUE(WriteFileAtomically(data() / (name + kind), "x\r\n"));
    }
  }
  // Queues one answer for the open dialog; each showing needs its own.
  void Choose(const std::string& name) { shared.openAnswers.push_back((data() / name).string()); }
};

// The two names differ only in the last letter, so a deletion that matched too loosely would also
// hit ABCDEFH.
TEST_F(FileDeleteTest, TheBatchsFilesGoButItsArchivesAndItsLog) {
  Batch("ABCDEFG");
  Batch("ABCDEFH");
  Choose("ABCDEFG.DBF");
  // The script is keyed by the question's opening words, as the full text holds the temporary
  // folder's path.
  dialogs.answers["Are you sure"] = {mrYes};
  commands->FileDeleteClick();
  const std::string path = (data() / "ABCDEFG.DBF").string();
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Are you sure you want to delete ALL files associated with the "
                                                     "database " + path + " in the current directory?",
                                                     kFilesDeletedText}));
  ASSERT_EQ(shared.openRequests.size(), 1u);
  EXPECT_EQ(shared.openRequests[0].Title, "Delete Files");
  EXPECT_EQ(shared.openRequests[0].Filter, "Database File (*.dbf)|???????.DBF");
  EXPECT_EQ(shared.openRequests[0].InitialDir, data().string());
  std::vector<std::string> left;
  for (const std::string& name : FolderNames(data())) {
    // rfind with position 0 is a test for "begins with".
    if (name.rfind("ABCDEFG", 0) == 0) left.push_back(name);
  }
  EXPECT_EQ(left, (std::vector<std::string>{"ABCDEFG.EBK", "ABCDEFG.EEL", "ABCDEFG.OM$"}));
  // The old content "x" is still in front: the log was kept and the deletion's own line added to
  // it.
  EXPECT_EQ(FileBytes(data() / "ABCDEFG.EEL"), "x\r\n" + std::string(kStamp) + "File|Delete (successful) " + path + "\r\n");
  EXPECT_TRUE(controller->CurrentFileName().empty());
  EXPECT_EQ(TableCauses(data(), "ABCDEFH.DBF").size(), 1u);
  EXPECT_TRUE(fs::exists(data() / "ABCDEFHA.DBF"));
}

// Six characters are no batch name, so FileDelete returns 0 even after the Yes, and the chosen
// ABCDEF.DBF stays too.
TEST_F(FileDeleteTest, AShortNameDeletesNothingOfTheBatchItBegins) {
  Batch("ABCDEFG");
  MakeFixtureBatch(data(), "ABCDEF", {{"000001", "SIX"}});
  const std::vector<std::string> before = FolderNames(data());
  Choose("ABCDEF.DBF");
  dialogs.answers["Are you sure"] = {mrYes};
  commands->FileDeleteClick();
  EXPECT_EQ(dialogs.texts.back(), kNoFilesDeletedMessage);
  EXPECT_EQ(FolderNames(data()), before);
}

TEST_F(FileDeleteTest, CancelOrNoDeletesNothing) {
  Batch("ABCDEFG");
  const std::vector<std::string> before = FolderNames(data());
  // An empty answer stands for the open dialog cancelled. With the No and the Cancel to the
  // question below, that makes the three messages counted.
  shared.openAnswers.push_back(std::nullopt);
  commands->FileDeleteClick();
  for (int answer : {mrNo, mrCancel}) {
    Choose("ABCDEFG.DBF");
    dialogs.answers["Are you sure"] = {answer};
    commands->FileDeleteClick();
  }
  EXPECT_EQ(dialogs.Count(kNoFilesDeletedMessage), 3);
  EXPECT_EQ(FolderNames(data()), before);
}

// One file that cannot go does not stop the others: the table is deleted, the header stays and the
// result is 2, reported as a problem.
TEST_F(FileDeleteTest, AReadOnlyFileIsAProblemReported) {
  Batch("ABCDEFG");
  // POSIX lets a read-only file be unlinked when its folder is writable, so the header survives
  // only if the deletion itself respects the permission.
  fs::permissions(data() / "ABCDEFG.HDR", fs::perms::owner_read);
  Choose("ABCDEFG.DBF");
  dialogs.answers["Are you sure"] = {mrYes};
  commands->FileDeleteClick();
  EXPECT_EQ(dialogs.texts.back(), kDeletionProblemMessage);
  EXPECT_TRUE(fs::exists(data() / "ABCDEFG.HDR"));
  EXPECT_FALSE(fs::exists(data() / "ABCDEFG.DBF"));
  EXPECT_EQ(FileBytes(data() / "ABCDEFG.EEL"),
            "x\r\n" + std::string(kStamp) + "File|Delete (problem occured) " + (data() / "ABCDEFG.DBF").string() + "\r\n");
}

// ---- Tools > Regenerate Index ---------------------------------------------------------------

TEST_F(DeleteTest, RegenerateIndexRemovesMarkedRowsForGood) {
  MakeFixtureBatch(data(), "REGEN01", TenCertificates({}));
  Open("REGEN01");
  ASSERT_EQ(controller->MainFile->Delete("000003"), 0);
  ASSERT_EQ(controller->MainFile->Delete("000004"), 0);
  // Delete only marks a row: both are still in the table until the regeneration packs it, which
  // brings 10 down to 8.
  EXPECT_EQ(controller->MainFile->Count(kCountAll), 10);
  commands->RegenerateIndexClick();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kRegenerateDoneText});
  EXPECT_EQ(dialogs.busy, (std::vector<std::string>{"show Regenerating Index...|Regenerating Index.\nPlease Wait...", "hide"}));
  EXPECT_EQ(controller->MainFile->Count(kCountAll), 8);
  EXPECT_EQ(controller->MainFile->Count(kCountDeleted), 0);
}

TEST_F(DeleteTest, AFailedPackIsReportedWithItsReason) {
  std::vector<FixtureCert> certs = TenCertificates({});
  // The nine rows left after the deletion carry 900 characters of cause text, more than the 512
  // bytes a file may reach in the child.
  for (FixtureCert& c : certs) c.cause = std::string(100, 'X');
  MakeFixtureBatch(data(), "REGEN02", certs);
  Open("REGEN02");
  ASSERT_EQ(controller->MainFile->Delete("000001"), 0);
  // Written out while writing is still allowed, so that the failure in the child is the pack's and
  // not that of a pending mark.
  EXPECT_EQ(controller->MainFile->Flush(), 0);
  // The size limit and the ignored signal would upset every later test, so they are set in a child
  // process. Its findings come back as an exit status.
  const int status = InChild([&] {
    // The pack writes its table anew: nothing may be written now.
    struct rlimit limit {};
    // Past this size a write raises SIGXFSZ, which would end the process; with the signal ignored
    // the write fails with an error the program can report.
    limit.rlim_cur = limit.rlim_max = 512;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    commands->RegenerateIndexClick();
    if (dialogs.Saw(kRegenerateDoneText)) return 1;
    // Status 1 means the success text was shown, 2 that the message was missing, different or not
    // the only one.
    return dialogs.texts.size() == 1 && dialogs.texts[0].rfind("The index could not be regenerated: ", 0) == 0 ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace plox
