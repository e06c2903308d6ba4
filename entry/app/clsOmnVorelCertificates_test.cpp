// Edit > Certificates and the processing run's review of a certificate over a batch of the data
// folder, with the certificate form's window played by a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "entry/app/app_test_support.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ActionTexts.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/process_services.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using cert_testing::ScriptedView;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";
constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";

class CertificatesCommandTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    StartController();
    SetProcessResults(&results);
  }
  void TearDown() override {
    SetProcessResults(nullptr);
    ControllerTest::TearDown();
  }

  // The batch AL10001 with its header and these certificates (number, line Ia, flags), opened.
  void OpenBatch(const std::vector<std::tuple<std::string, std::string, uint32_t>>& certificates) {
    {
      xbase::Code4 code;
      TVorelFile file(code, "AL10001.DBF", data(), kMainFile);
      ASSERT_TRUE(file.IsOpen());
      for (const auto& [number, line, flags] : certificates) {
        CertRecord r = cert_testing::Certificate(number, line);
        r.flags = static_cast<int32_t>(flags);
        ASSERT_EQ(file.Append(r), 0);
      }
      EXPECT_EQ(file.Close(), 0);
    }
    ASSERT_TRUE(WriteFileAtomically(data() / "AL10001.HDR", kHdr));
    ASSERT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string()));
  }
  // The certificate form's window: the script's steps play in the modal run.
  void GiveTheFormAWindow() {
    controller->CertFormServices().makeView = [this](TEditBrowseCert& form) {
      return std::make_unique<ScriptedView>(form, events, script);
    };
  }
  CertRecord Row(const std::string& number) {
    CertRecord r;
    EXPECT_EQ(controller->MainFile->Seek(r, number), 0) << number;
    return r;
  }

  FakeProcessResults results;
  std::vector<std::string> events;
  std::deque<ScriptedView::Step> script;
};

TEST_F(CertificatesCommandTest, WithoutABatchTheTableIsInvalid) {
  GiveTheFormAWindow();
  commands->EditAddClick();
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kInvalidTableMessage}));
  EXPECT_EQ(dialogs.TypesOf(kInvalidTableMessage), (std::vector<DlgType>{DlgType::Error}));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(window->State().Menu().Enabled("EditAdd"), false);  // state 1: no batch
  // No action log for a batch without a name, here or anywhere else.
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(CertificatesCommandTest, TheFormShowsTheBatchWhileItIsTheEntryFormAndTheCommandIsLogged) {
  OpenBatch({{"000001", "CARDIAC ARREST", 0}, {"000002", "PNEUMONIA", 0}});
  GiveTheFormAWindow();
  TEditBrowseCert* shown = nullptr;
  script.push_back([&](TEditBrowseCert& form) {
    shown = controller->EntryForm;
    EXPECT_EQ(&form, shown);
    EXPECT_EQ(form.Text(kCertVal), "000001");
    EXPECT_EQ(form.Caption, "Edit Certificates: " + (data() / "AL10001.DBF").string());
    EXPECT_EQ(form.Panels[2], "Record 1 of 2");
    EXPECT_EQ(form.Label(kDataYr).caption, "2009");
    EXPECT_EQ(form.Label(kSODVal).caption, "ZA");
  });
  commands->EditAddClick();
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(controller->EntryForm, nullptr);
  EXPECT_EQ(events.front(), "modal 000001");
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"), std::string(kStamp) + "Edit|Certificates\r\n");
  EXPECT_TRUE(window->State().Menu().Enabled("EditAdd"));
  EXPECT_FALSE(window->State().Menu().Enabled("Process200"));  // state 4 last
}

TEST_F(CertificatesCommandTest, AnEmptyBatchOpensInAddModeAndWithoutAWindowNothingIsShown) {
  OpenBatch({});
  commands->EditAddClick();  // batch mode: no window for the form
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(FileBytes(data() / "AL10001.EEL"), std::string(kStamp) + "Edit|Certificates\r\n");

  GiveTheFormAWindow();
  script.push_back([](TEditBrowseCert& form) {
    EXPECT_FALSE(form.EditMode);
    EXPECT_EQ(form.Caption.rfind("Add Certificates: ", 0), 0u);
    EXPECT_EQ(form.Panels[2], "Adding Record 1");
  });
  commands->EditAddClick();
  EXPECT_EQ(events.front(), "modal 000001");
}

TEST_F(CertificatesCommandTest, WorkPeriodsOfTheFormReachTheController) {
  OpenBatch({{"000001", "CARDIAC ARREST", 0}});
  controller->CoderStatActiveFlag = true;
  controller->CertFormServices().clock = [] { return LocalDateTime{2010, 3, 18, 8, 0, 0}; };
  GiveTheFormAWindow();
  script.push_back([](TEditBrowseCert& form) {
    cert_testing::TypeText(form, kCause1aVal, "SEPSIS");
    form.SaveByKey = true;
    form.StateSpecValExit(kCause1aVal);
  });
  dialogs.answers["Data Has Changed"] = {mrYes};
  commands->EditAddClick();
  // One row of the coder-time table: from 8:00:00 to the controller's clock at 14:07:45, in
  // edit mode, one certificate saved.
  xbase::Code4 code;
  TVorelFile times(code, data(), kTimeFile);
  ASSERT_EQ(times.OpenTimeFile("VRLTIME.DBF"), 0);
  TimeRow row;
  ASSERT_EQ(times.ReadTimeRow(kTimeFirst, row), 0);
  EXPECT_EQ(row.date.Str(), "03/18/10");
  EXPECT_EQ(row.minutes, 367);
  EXPECT_EQ(row.records, 1);
  EXPECT_EQ(row.mode, 'E');
  EXPECT_EQ(times.ReadTimeRow(kTimeNext, row), -1);
  times.CloseTimeFile();
  EXPECT_EQ(trim_right(Row("000001").lines[0].text.View()), "SEPSIS");
}

class ReviewTest : public CertificatesCommandTest {
 protected:
  // Three certificates, the third rejected with a term the sample dictionary does not know.
  void RejectsBatch() {
    OpenBatch({{"000001", "ACUTE MYOCARDIAL INFARCTION", 0},
               {"000002", "PNEUMONIA", 0},
               {"000003", "ZORBLAX FEVER", kCertRejected}});
    CertRecord first = Row("000001");
    first.codedEntity = "FIRST CODING";
    ASSERT_EQ(controller->MainFile->Update(first, "000001"), 0);
    GiveTheFormAWindow();
    dialogs.answers["Error in line Ia."] = {mrYes};
  }
};

TEST_F(ReviewTest, TheFormShowsAtTheQuestionAndAnEditReachesTheRunAndTheTable) {
  RejectsBatch();
  script.push_back([](TEditBrowseCert& form) {
    EXPECT_EQ(form.Text(kCause1aVal), "ZORBLAX FEVER");
    EXPECT_TRUE(form.ProcessingPass);
    cert_testing::TypeText(form, kCause1aVal, "ACUTE MYOCARDIAL INFARCTION");
    form.SaveByKey = true;
    form.StateSpecValExit(kCause1aVal);
  });
  dialogs.answers["Data Has Changed"] = {mrYes};
  commands->ProcessRejectsClick();
  // Shown without blocking while the question is up, then modally for the edit.
  EXPECT_EQ(events, (std::vector<std::string>{"show 000003", "close", "modal 000003", "close"}));
  EXPECT_TRUE(dialogs.Saw("Error in line Ia.\n\nDo You Want To Edit The Certificate?"));
  // The edited certificate was coded again and written back.
  CertRecord reviewed = Row("000003");
  EXPECT_EQ(trim_right(reviewed.lines[0].text.View()), "ACUTE MYOCARDIAL INFARCTION");
  EXPECT_EQ(trim_right(reviewed.codedEntity.View()), "113872");
  EXPECT_FALSE(reviewed.HasFlag(kCertRejected));
  EXPECT_EQ(trim_right(Row("000001").codedEntity.View()), "FIRST CODING");
}

TEST_F(ReviewTest, AFormMovedToAnotherCertificateHandsBackTheRequestedOne) {
  RejectsBatch();
  script.push_back([](TEditBrowseCert& form) {
    // The form's keys move it to the first certificate before it closes.
    form.MainFile->First(form.WorkRecord);
    form.RecordToControls(form.WorkRecord);
    EXPECT_EQ(form.Text(kCertVal), "000001");
  });
  commands->ProcessRejectsClick();
  EXPECT_EQ(events, (std::vector<std::string>{"show 000003", "close", "modal 000003", "close"}));
  // The run's coding went to the reviewed certificate, not over the one the form moved to.
  EXPECT_EQ(trim_right(Row("000001").codedEntity.View()), "FIRST CODING");
  EXPECT_EQ(trim_right(Row("000001").lines[0].text.View()), "ACUTE MYOCARDIAL INFARCTION");
  CertRecord reviewed = Row("000003");
  EXPECT_EQ(trim_right(reviewed.lines[0].text.View()), "ZORBLAX FEVER");
  EXPECT_TRUE(reviewed.HasFlag(kCertRejected));
  EXPECT_EQ(std::count(dialogs.texts.begin(), dialogs.texts.end(), "Certificate 000003 could not be written to " +
                                                                        (data() / "AL10001.DBF").string() + "."),
            0);
}

TEST_F(ReviewTest, WithoutAWindowTheQuestionIsAskedAndNothingIsShown) {
  RejectsBatch();
  controller->CertFormServices().makeView = nullptr;
  commands->ProcessRejectsClick();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(dialogs.Saw("Error in line Ia.\n\nDo You Want To Edit The Certificate?"));
  EXPECT_EQ(trim_right(Row("000003").lines[0].text.View()), "ZORBLAX FEVER");
}

}  // namespace
}  // namespace plox
