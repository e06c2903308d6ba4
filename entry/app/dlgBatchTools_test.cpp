// The batch tools' dialogs shown offscreen: the delete dialog (the edits, the moves, a range
// deleted, Esc), the coder statistics' range dialog (the moves at ten characters, a refused
// ending, the range accepted), the certificate search (found, invalid, not found, Esc); and File >
// Merge Multiple (New File) chosen from the main window, through the name dialog, the picker, the
// header dialog and the sequence check.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/SeqCheckRules.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/dlgSequenceCheck.h"
#include "common/dialogs/dlgVorelMergeFiles.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/dlgCertSearch.h"
#include "entry/app/dlgDelCert.h"
#include "entry/app/dlgHeaderInfo.h"
#include "entry/app/frmMainForm.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing::ModalDriver;
using testing::WaitFor;
using testing_support::MakeFixtureBatch;
using testing_support::TableCauses;

// The focus is in `widget` and the checks that leaving a field runs have run.
bool FocusReaches(QWidget* dialog, QWidget* widget) {
  // The first wait sees the focus arrive. The 20 ms pause then lets the zero-delay timers run,
  // from which the dialogs check a field that was left, and the second comparison catches a check
  // that pulled the focus back.
  const bool reached = WaitFor([&] { return dialog->focusWidget() == widget; });
  QTest::qWait(20);
  return reached && dialog->focusWidget() == widget;
}

// Gives each test a folder with one batch of four certificates and puts the real dialogs behind
// the runners. Only 000005 has an additional text, so it is the row that shows whether the
// additional table follows a deletion. Messages go to a fake that records them and gives the
// planned answers, so no message box waits for a click.
class BatchToolDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TVorelFile::SetHeaderStateLookup({false, {}});
    // Without this the Run... functions below would have no dialog to open. There is no main
    // window here, so the owner pointer is null.
    InstallToolDialogs(nullptr);
    MakeFixtureBatch(dir.path(), "DLGBAT1",
                     {{"000005", "FIVE", "FIVE EXTRA"}, {"000006", "SIX"}, {"000007", "SEVEN"}, {"000042", "FORTY-TWO"}});
  }
  void TearDown() override {
    // The runners live outside the fixture; emptying them keeps this test's dialogs from being
    // opened by a later one.
    SetDeleteCertDialogRunner({});
    SetCoderStatsDialogRunner({});
  }
  TestFolder dir;
  FakeUserDialogs messages;
  // Built from `messages`, so it is declared after it: members are destroyed in reverse order, and
  // the fake outlives its registration.
  ScopedUserDialogs scoped{messages};
};

TEST_F(BatchToolDialogsTest, TheDeleteDialogTakesARangeAndEscDeletesNothing) {
  std::map<std::string, std::string> left;
  {
    // The tables and the rules live in this block so that they are gone before TableCauses reads
    // the files at the end of the test.
    xbase::Code4 code;
    TVorelFile certs(code, "DLGBAT1.DBF", dir.path(), kMainFile);
    TVorelFile additional(code, "DLGBAT1A.DBF", dir.path(), kMainFile);
    CertRecord buffer;
    TDeleteCertRules rules(buffer, &additional, certs);
    // Answers are planned in the order in which the messages will come. The last one, No, is what
    // lets the dialog close after the deletion.
    messages.Plan(mrOk);  // the refusal of the empty ending
    messages.Plan(mrOk);
    messages.Plan(mrNo);  // no other range
    {
      ModalDriver driver;
      // The step is queued first because the run below blocks until the dialog closes; the driver
      // calls it with the dialog that is showing.
      driver.Then([](QWidget* shown) {
        auto* dlg = dynamic_cast<TDeleteCertDlg*>(shown);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Enter Range of Certificate Numbers to Delete");
        EXPECT_EQ(dlg->BegCertifNumEc()->EditMask(), "999999;0; ");
        EXPECT_TRUE(FocusReaches(dlg, dlg->BegCertifNumEc()));
        // 5 and Enter: padded, on to the ending; six digits there move on to OK.
        QTest::keyClicks(dlg->BegCertifNumEc(), "5");
        // Enter moves the focus at once, while the padding of 5 to 000005 comes from the check
        // that runs after the move. The text is therefore compared only after FocusReaches has
        // waited.
        QTest::keyClick(dlg->BegCertifNumEc(), Qt::Key_Return);
        EXPECT_TRUE(FocusReaches(dlg, dlg->EndCertifNumEc()));
        EXPECT_EQ(dlg->BegCertifNumEc()->Text(), "000005");
        // Up leaves the empty ending: refused, the focus back there.
        QTest::keyClick(dlg->EndCertifNumEc(), Qt::Key_Up);
        // Up first puts the focus in the beginning edit; the refusal follows from a timer and
        // sends it back. The pause lets both happen before more digits are typed.
        QTest::qWait(50);
        EXPECT_TRUE(FocusReaches(dlg, dlg->EndCertifNumEc()));
        // The sixth digit moves on by itself, so no Enter is sent here. The range is now 000005 to
        // 000006, two of the four rows.
        QTest::keyClicks(dlg->EndCertifNumEc(), "000006");
        EXPECT_TRUE(FocusReaches(dlg, dlg->OkBtn()));
        QTest::mouseClick(dlg->OkBtn(), Qt::LeftButton);
      });
      RunDeleteCertDialog(rules);
    }
    // Exactly three messages in this order: the empty ending refused once, the deletion reported,
    // the question whether to go on. A check that ran twice would add a fourth.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kMustEnterCertificateNumber, kRangeDeletedText,
                                                          kDeleteOthersQuestion}));

    // Esc closes it as it is.
    {
      // The same rules object serves a second dialog. 000042 exists in the batch and is typed in
      // full, so its row surviving below shows that nothing is deleted without OK. Esc goes to the
      // dialog itself, where QDialog turns it into a reject.
      ModalDriver driver;
      driver.Then([](QWidget* shown) {
        auto* dlg = dynamic_cast<TDeleteCertDlg*>(shown);
        ASSERT_NE(dlg, nullptr);
        QTest::keyClicks(dlg->BegCertifNumEc(), "000042");
        QTest::keyClick(dlg, Qt::Key_Escape);
      });
      RunDeleteCertDialog(rules);
    }
  }
  EXPECT_EQ(TableCauses(dir.path(), "DLGBAT1.DBF"), (std::map<std::string, std::string>{{"000007", "SEVEN"},
                                                                                       {"000042", "FORTY-TWO"}}));
  // FIVE EXTRA was the one additional row, and it has to go together with certificate 000005.
  EXPECT_TRUE(TableCauses(dir.path(), "DLGBAT1A.DBF").empty());
}

// Six digits in each edit take the focus on to OK; Enter there deletes the range, as a click
// does.
TEST_F(BatchToolDialogsTest, EnterOnTheFocusedOkDeletesTheRange) {
  // Qt has separate codes for the main Enter key (Key_Return) and the keypad's (Key_Enter), so
  // both are tried.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    // Each pass needs its own batch, since the pass before has already deleted 000006 from the
    // other.
    const std::string batch = key == Qt::Key_Return ? "DLGBAT2" : "DLGBAT3";
    MakeFixtureBatch(dir.path(), batch, {{"000005", "FIVE"}, {"000006", "SIX"}, {"000007", "SEVEN"}});
    // Assigning a fresh fake empties the recorded texts and the planned answers of the last pass.
    // The object stays where it is, so `scoped` still refers to it.
    messages = FakeUserDialogs();
    messages.Plan(mrOk);
    messages.Plan(mrNo);  // no other range
    {
      xbase::Code4 code;
      TVorelFile certs(code, batch + ".DBF", dir.path(), kMainFile);
      TVorelFile additional(code, dir.path(), kMainFile);
      CertRecord buffer;
      TDeleteCertRules rules(buffer, &additional, certs);
      ModalDriver driver;
      driver.Then([key](QWidget* shown) {
        auto* dlg = dynamic_cast<TDeleteCertDlg*>(shown);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(FocusReaches(dlg, dlg->BegCertifNumEc()));
        // The keys go to whatever widget has the application's focus, not to a named edit, so a
        // focus in the wrong place makes the test fail instead of being hidden by it.
        QTest::keyClicks(QApplication::focusWidget(), "000006");
        ASSERT_TRUE(FocusReaches(dlg, dlg->EndCertifNumEc()));
        // Beginning and ending are equal: a range of one certificate, whose neighbours 000005 and
        // 000007 must stay.
        QTest::keyClicks(QApplication::focusWidget(), "000006");
        ASSERT_TRUE(FocusReaches(dlg, dlg->OkBtn()));
        // FocusReaches looks at the dialog's own focus widget; this makes sure that the
        // application agrees, because the next key is sent by the application's focus.
        ASSERT_EQ(QApplication::focusWidget(), dlg->OkBtn());
        QTest::keyClick(QApplication::focusWidget(), key);
        // A dialog still open after the key is closed, so that the run ends either way.
        if (dlg->isVisible()) QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
      });
      RunDeleteCertDialog(rules);
    }
    // Written out instead of using the constants, so that a changed wording is noticed. The batch
    // name in the failure text tells which of the two keys was at work.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"All database certificates within the specified range have been deleted.",
                                                          "Do you want to delete other certificates?"}))
        << batch;
    EXPECT_EQ(TableCauses(dir.path(), batch + ".DBF"),
              (std::map<std::string, std::string>{{"000005", "FIVE"}, {"000007", "SEVEN"}}))
        << batch;
  }
}

// Two runs with separate rules: the first ends by itself once a valid ending date is complete, the
// second is cancelled after a refused beginning date.
TEST_F(BatchToolDialogsTest, TheCoderStatisticsRangeDialog) {
  TCoderStatsDlgRules rules;
  rules.caption = kExportRangeCaption;
  // A fixed clock, 18 March 2010, keeps the outcome from depending on the day the test runs; the
  // dates typed below all lie before it.
  rules.clock = [] { return LocalDateTime{2010, 3, 18, 9, 0, 0}; };
  int result = 0;
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* dlg = dynamic_cast<TCoderStatsDlg*>(shown);
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(dlg->windowTitle(), "Enter Range of Dates to Export");
      EXPECT_TRUE(FocusReaches(dlg, dlg->BeginDateVal()));
      // Only digits are typed; the mask supplies the slashes, giving 03/01/2010. With the tenth
      // character in place the focus moves on without Enter.
      QTest::keyClicks(dlg->BeginDateVal(), "03012010");
      EXPECT_TRUE(FocusReaches(dlg, dlg->EndDateVal()));
      QTest::keyClicks(dlg->EndDateVal(), "02012010");  // before the beginning: refused
      // Looks for the absence of digits instead of an empty string, because the mask's separators
      // can still be part of the text.
      EXPECT_TRUE(WaitFor([&] { return dlg->EndDateVal()->Text().find_first_of("0123456789") == std::string::npos; }));
      EXPECT_EQ(dlg->focusWidget(), dlg->EndDateVal());
      // The last digit accepts the dialog: 03/05/2010 is not before 03/01/2010. No key or button
      // follows, so the run would hang here if it did not close.
      QTest::keyClicks(dlg->EndDateVal(), "03052010");
    });
    result = RunCoderStatsDialog(rules);
  }
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(rules.beginText, "03/01/2010");
  EXPECT_EQ(rules.endText, "03/05/2010");
  // One refusal, one message: the emptied ending date must not be complained about again.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kEndBeforeBeginMessage});

  // A year before 1990 keeps the focus in the beginning date; Esc cancels.
  TCoderStatsDlgRules second;
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* dlg = dynamic_cast<TCoderStatsDlg*>(shown);
      ASSERT_NE(dlg, nullptr);
      // No caption was set on `second`, so this is the title the rules start with.
      EXPECT_EQ(dlg->windowTitle(), "Enter Range of Dates to Check");
      QTest::keyClicks(dlg->BeginDateVal(), "12311989");
      // Time for the check that runs after the focus has left the field, so that the focus is
      // looked at where it finally rests.
      QTest::qWait(50);
      EXPECT_TRUE(FocusReaches(dlg, dlg->BeginDateVal()));
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
    result = RunCoderStatsDialog(second);
  }
  EXPECT_EQ(result, mrCancel);
  // Only the last message is compared, since the refusal of the first run is still in the list.
  EXPECT_EQ(messages.Texts().back(), kYearNotValidMessage);
}

TEST_F(BatchToolDialogsTest, TheCertificateSearch) {
  xbase::Code4 code;
  TVorelFile certs(code, "DLGBAT1.DBF", dir.path(), kMainFile);
  std::optional<std::string> found;
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* dlg = dynamic_cast<TCertSearchFrm*>(shown);
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(dlg->windowTitle(), "Certificate Number Search");
      // The button takes no part in Esc here: the edit's key handler cancels the dialog, as the
      // second run shows.
      EXPECT_FALSE(dlg->CancelBtn()->isEnabled());
      EXPECT_TRUE(FocusReaches(dlg, dlg->CertNoVal()));
      // 000000: invalid; 8: not in the batch; both leave the field empty and the dialog open.
      QTest::keyClicks(dlg->CertNoVal(), "000000");
      // keyClick sends a press and a release, and the search runs within the release. The field
      // can therefore be read on the next line without waiting.
      QTest::keyClick(dlg->CertNoVal(), Qt::Key_Return);
      EXPECT_EQ(dlg->CertNoVal()->Text(), "");
      QTest::keyClicks(dlg->CertNoVal(), "8");
      QTest::keyClick(dlg->CertNoVal(), Qt::Key_Return);
      EXPECT_EQ(dlg->CertNoVal()->Text(), "");
      EXPECT_TRUE(dlg->isVisible());
      // Still 0 after two refusals; Find takes a tag of 1 as the sign of a number found.
      EXPECT_EQ(dlg->Tag(), 0);
      // Typed short and returned in full: 42 is looked up and handed back as 000042.
      QTest::keyClicks(dlg->CertNoVal(), "42");
      QTest::keyClick(dlg->CertNoVal(), Qt::Key_Return);
    });
    found = TCertSearchFrm::Find(&certs, nullptr);
  }
  EXPECT_EQ(found, std::optional<std::string>("000042"));
  const std::vector<DialogRequest>& requests = messages.requests;
  // One message for each refused number and none for the successful search.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].text, kInvalidCertificateNumber);
  EXPECT_EQ(requests[0].caption, kFindCertificateTitle);
  EXPECT_EQ(requests[1].text, kRecordNotFound);
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* dlg = dynamic_cast<TCertSearchFrm*>(shown);
      ASSERT_NE(dlg, nullptr);
      // Certificate 000005 is in the batch, so an empty result shows that Esc leaves without
      // looking up what was typed.
      QTest::keyClicks(dlg->CertNoVal(), "5");
      QTest::keyClick(dlg->CertNoVal(), Qt::Key_Escape);
    });
    found = TCertSearchFrm::Find(&certs, nullptr);
  }
  EXPECT_EQ(found, std::nullopt);
}

// ---- Merge Multiple from the main window ----------------------------------------------------

TEST(MainFormMerge, MergeMultipleFromTheMenu) {
  // Builds a whole program folder, data folder and table folder, merges two batches through the
  // real menu action and then reads the merged tables from disk.
  TestFolder dir;
  FakeUserDialogs messages;
  ScopedUserDialogs scoped{messages};
  const fs::path program = dir / "prog", data = dir / "data", tables = dir / "tables";
  for (const fs::path& folder : {program, data, tables}) fs::create_directories(folder);
  // The test brings its own list with a single made-up state. The copy below has to skip that
  // name, because copy_file without options fails when the target exists.
  ASSERT_TRUE(WriteFileAtomically(tables / "States03.txt", "ZA0151Zarland\r\n"));
  for (const auto& entry : fs::directory_iterator(fs::path(PLOX_BINARY_DIR) / "sample" / "Tables")) {
    if (entry.path().filename() != "States03.txt") fs::copy_file(entry.path(), tables / entry.path().filename());
  }
  // The settings point the controller at the test's folders and keep it from opening a last file,
  // so the form starts with no batch open.
  ASSERT_TRUE(WriteFileAtomically(program / "PLOX2003.ini", "[OmniVOREL]\r\nDataPath=" + data.string() +
                                                                "\r\nTablePath=" + tables.string() +
                                                                "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
  // Only the first batch has an additional text, so the merged additional table must end up with
  // exactly one row.
  MakeFixtureBatch(data, "MERGEAA", {{"000001", "ONE", "ONE EXTRA"}});
  MakeFixtureBatch(data, "MERGEBB", {{"000002", "TWO"}});
  {
    TSharedDialogsSetup sharedDialogs;
    TOmnVorel controller(program);
    TfrmMainForm form(controller);
    // Built from the controller and the form, so it is declared last and destroyed first; the
    // form's pointer to it is therefore cleared before the block ends.
    TShellCommands commands(controller, form);
    controller.AttachWindow(&form);
    form.SetCommands(&commands);
    sharedDialogs.SetMainWindow(&form);
    InstallHeaderInfoDialog(&form);
    InstallMergeFilesForm(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.Action("FileMerge")->isEnabled());
    {
      // Four dialogs follow one another, one step for each in the order they appear. All are
      // queued before the action is triggered, since the dialogs block inside it.
      ModalDriver driver;
      driver
          .Then([](QWidget* shown) {
            auto* query = dynamic_cast<TNewFileQuery*>(shown);
            ASSERT_NE(query, nullptr);
            QTest::keyClicks(query->NewFileName(), "mergenw");
            // The seventh character completes the name and moves the focus to OK; the lower case
            // typed here becomes MERGENW in the file's name.
            EXPECT_TRUE(FocusReaches(query, query->OKbtn()));
            QTest::keyClick(query->OKbtn(), Qt::Key_Return);
          })
          .Then([](QWidget* shown) {
            auto* picker = dynamic_cast<TVorelMergeFilesForm*>(shown);
            ASSERT_NE(picker, nullptr);
            // Two entries for the two batches: the additional table of MERGEAA must not be listed
            // as a batch of its own.
            ASSERT_EQ(picker->SrcList()->count(), 2);
            QTest::mouseClick(picker->IncAllBtn(), Qt::LeftButton);
            QTest::mouseClick(picker->OKBtn(), Qt::LeftButton);
          })
          .Then([](QWidget* shown) {
            auto* header = dynamic_cast<THeaderInfoDlg*>(shown);
            ASSERT_NE(header, nullptr);
            // The first batch's header, its shipment number cleared for the operator.
            EXPECT_EQ(header->Field(HeaderField::Shipment)->text().trimmed(), "");
            EXPECT_EQ(header->Field(HeaderField::DataYear)->text(), "2009");
            QTest::keyClicks(header->Field(HeaderField::Shipment), "77");
            QTest::keyClick(header->Field(HeaderField::Shipment), Qt::Key_Return);
            // The remaining fields keep the values taken over from the first batch. Enter alone
            // walks through them, and the list gives the order in which the dialog must move.
            for (HeaderField f : {HeaderField::Lot, HeaderField::Section, HeaderField::DataYear, HeaderField::StateCode}) {
              EXPECT_TRUE(FocusReaches(header, header->Field(f)));
              QTest::keyClick(header->Field(f), Qt::Key_Return);
            }
            EXPECT_TRUE(FocusReaches(header, header->Field(HeaderField::CoderStatus)));
            QTest::keyClick(header->Field(HeaderField::CoderStatus), Qt::Key_Return);
            // OK becomes available after the last field has been passed, possibly a moment later,
            // so the click has to wait for it.
            EXPECT_TRUE(WaitFor([&] { return header->OkBtn()->isEnabled(); }));
            QTest::mouseClick(header->OkBtn(), Qt::LeftButton);
          })
          .Then([](QWidget* shown) {
            auto* check = dynamic_cast<TSequenceCheckDlg*>(shown);
            ASSERT_NE(check, nullptr);
            // Leaving the sequence check does not undo the merge: the tables compared at the end
            // hold the rows of both batches.
            QTest::mouseClick(check->CancelBtn(), Qt::LeftButton);
          });
      form.Action("FileMerge")->trigger();
    }
    // The merged file has become the open one, which the enabled delete action confirms.
    EXPECT_EQ(form.windowTitle().toStdString(), "OmniVOREL-" + (data / "MERGENW.DBF").string());
    EXPECT_TRUE(form.Action("EditDelete")->isEnabled());
    const std::vector<std::string> texts = messages.Texts();
    // Looks for the merge message among the others, so further messages on the way do not matter.
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(kMergedText)), texts.end());
    // The form, the controller and the installed dialogs are disconnected from one another while
    // all of them still exist; the runners would otherwise outlive the form they were given.
    form.SetCommands(nullptr);
    controller.AttachWindow(nullptr);
    SetHeaderDialogRunner({});
    SetMergeFilesDlgFactory({});
  }
  EXPECT_EQ(TableCauses(data, "MERGENW.DBF"), (std::map<std::string, std::string>{{"000001", "ONE"}, {"000002", "TWO"}}));
  EXPECT_EQ(TableCauses(data, "MERGENWA.DBF"), (std::map<std::string, std::string>{{"000001", "ONE EXTRA"}}));
  // This header copy is global and outlasts the test, so it is cleared for whatever runs next.
  current_header_copy.Clear();
}

}  // namespace
}  // namespace plox
