// Tools > Filter over the controller: the dialog's rules run through the installed runner, the
// header dialog through the controller's, and the batches open and close as the controller does.
#include <gtest/gtest.h>

#include "common/base/Utilfuns.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/MainMenu.h"
#include "entry/app/ToolDialogs.h"
#include "entry/certificate/clsRejectsSource.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/tools/clsFilterDialog.h"
#include "entry/tools/clsUtilsVorel.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using tools_testing::Cert;
using tools_testing::Numbers;
using tools_testing::ReadTable;
using tools_testing::WriteBatch;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";

class ToolsFilterCommandTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", kStates));
    // The header dialog shows the new batch's header and the operator types a shipment number.
    SetHeaderDialogRunner([this](const HeaderDialogRequest& request) {
      shownShipments.push_back(request.currentHeader->shipment.Str());
      return testing_support::AcceptHeader(request, kStates, "T77");
    });
    StartController();
    WriteBatch(data(), "SRC0001",
               {Cert{{{"CERT_NMB", "000001"}, {"SEX", "M"}}}, Cert{{{"CERT_NMB", "000002"}, {"SEX", "F"}}},
                Cert{{{"CERT_NMB", "000003"}, {"SEX", "M"}}}},
               std::vector<Cert>{Cert{{{"CERT_NMB", "000003"}, {"SEX", "M"}}}, Cert{{{"CERT_NMB", "000009"}, {"SEX", "M"}}}},
               "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
    ASSERT_TRUE(controller->FileOpen(Source(), true));
    window->SetMenuState(0);
  }
  void TearDown() override {
    SetFilterDialogRunner({});
    SetHeaderDialogRunner({});
    ControllerTest::TearDown();
  }
  std::string Source() const { return (data() / "SRC0001.DBF").string(); }

  // The operator asks for the males, with removal.
  void InstallOperator() {
    SetFilterDialogRunner([this](TFilterDialogRules& rules) {
      ++dialogsShown;
      rules.ChooseText(kParameterList1, "Sex");
      rules.ChooseText(kOperatorList1, "=    (equal to)");
      rules.Model().Control(kValueMEdit1).engine.SetText("M");
      rules.SetChecked(kRemoveCheckBox, true);
      rules.GenerateButton1Click();
    });
  }

  std::vector<std::string> shownShipments;
  int dialogsShown = 0;
};

TEST_F(ToolsFilterCommandTest, TheCommandIsBuiltWithItsShortcut) {
  EXPECT_TRUE(IsCommandBuilt("ToolsFilter"));
  ASSERT_NE(FindMenuItem("ToolsFilter"), nullptr);
  EXPECT_EQ(std::string(FindMenuItem("ToolsFilter")->shortcut), "Ctrl+F");
  EXPECT_EQ(FindMenuItem("ToolsFilter")->helpContext, 230);
}

TEST_F(ToolsFilterCommandTest, TheNewBatchOpensWithoutGenerateVorel200) {
  InstallOperator();
  shared.newFileAnswers = {{mrOk, "males01"}};
  commands->ToolsFilterClick();
  EXPECT_EQ(dialogsShown, 1);
  // Named as the data folder holds the new table.
  const std::string made = (data() / "MALES01.DBF").string();
  EXPECT_EQ(controller->CurrentFileName(), made);
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->LiveCertificateCount(), 2);
  EXPECT_FALSE(window->State().Menu().Enabled("Process200"));
  // The caption shows the table as the filter named it.
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + (data() / "MALES01").string() + ".dbf");
  // The header dialog opened on the new batch with its shipment number emptied.
  EXPECT_EQ(shownShipments, std::vector<std::string>{""});
  EXPECT_EQ(FileBytes(data() / "MALES01.HDR").substr(0, 5), "T77\r\n");
  controller->FileClose();
  // The males left the source, the orphan additional-information row too.
  EXPECT_EQ(Numbers(ReadTable(data() / "SRC0001", true)), std::vector<std::string>{"000002"});
  EXPECT_TRUE(ReadTable(data() / "SRC0001A", true).empty());
  EXPECT_EQ(Numbers(ReadTable(data() / "MALES01A")), (std::vector<std::string>{"000003", "000009"}));
}

TEST_F(ToolsFilterCommandTest, NoToTheNewBatchReopensTheSource) {
  InstallOperator();
  shared.newFileAnswers = {{mrOk, "MALES02"}};
  dialogs.answers[kOpenFilteredQuestion] = {mrNo};
  dialogs.answers[kRemoveQuestion] = {mrNo};
  commands->ToolsFilterClick();
  EXPECT_EQ(controller->CurrentFileName(), Source());
  EXPECT_EQ(controller->LiveCertificateCount(), 3);
  EXPECT_TRUE(dialogs.Saw(kNotRemovedMessage));
}

TEST_F(ToolsFilterCommandTest, WithoutARunnerOrABatchNothingHappens) {
  commands->ToolsFilterClick();
  EXPECT_EQ(controller->CurrentFileName(), Source());
  InstallOperator();
  controller->FileClose();
  commands->ToolsFilterClick();
  EXPECT_EQ(dialogsShown, 0);
}

// ---- Process > Generate Reject Database -------------------------------------------------------

class RejectDatabaseCommandTest : public ToolsFilterCommandTest {
 protected:
  void SetUp() override {
    ToolsFilterCommandTest::SetUp();
    // The operator picks the row of the converter's reject file; the open dialog answers.
    SetRejectsSourceRunner([this](TRejectsSource& source) {
      captions.push_back(source.Caption);
      source.ButtonClick(0);
    });
  }
  void TearDown() override {
    SetRejectsSourceRunner({});
    ToolsFilterCommandTest::TearDown();
  }
  std::vector<std::string> captions;
};

TEST_F(RejectDatabaseCommandTest, TheListedCertificatesBecomeANewBatchThatOpens) {
  EXPECT_TRUE(IsCommandBuilt("GenerateRejectDB"));
  ASSERT_TRUE(WriteFileAtomically(data() / "SRC0001.VRJ", "2009ZA000003\r\n2009ZA000001\r\n2008ZA000002\r\n"));
  shared.openAnswers = {(data() / "SRC0001.VRJ").string()};
  shared.newFileAnswers = {{mrOk, "REJ0001"}};
  dialogs.answers["2 reject records found."] = {mrYes};
  dialogs.answers[kOpenRejectsQuestion] = {mrYes};
  commands->GenerateRejectDBClick();
  EXPECT_EQ(captions, std::vector<std::string>{kRejectsSourceDatabaseCaption});
  EXPECT_EQ(shownShipments, std::vector<std::string>{""});
  ASSERT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(fs::path(controller->CurrentFileName()).filename().string(), "REJ0001.DBF");
  controller->FileClose();
  EXPECT_EQ(Numbers(ReadTable(data() / "REJ0001")), (std::vector<std::string>{"000001", "000003"}));
  EXPECT_EQ(Numbers(ReadTable(data() / "REJ0001A")), (std::vector<std::string>{"000003"}));
  EXPECT_EQ(Numbers(ReadTable(data() / "SRC0001")).size(), 3u);
}

TEST_F(RejectDatabaseCommandTest, NoFileOrNoAnswerReopensTheSource) {
  // No file chosen: the command ends with the batch as it was.
  shared.openAnswers = {std::nullopt};
  commands->GenerateRejectDBClick();
  EXPECT_TRUE(dialogs.Saw(kNoRejectsFileMessage));
  EXPECT_TRUE(controller->FileIsOpen());
  // No to opening the new batch: the source opens again.
  ASSERT_TRUE(WriteFileAtomically(data() / "SRC0001.VRJ", "2009ZA000002\r\n"));
  shared.openAnswers = {(data() / "SRC0001.VRJ").string()};
  shared.newFileAnswers = {{mrOk, "REJ0002"}};
  dialogs.answers["1 reject record found."] = {mrYes};
  dialogs.answers[kOpenRejectsQuestion] = {mrNo};
  commands->GenerateRejectDBClick();
  ASSERT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->CurrentFileName(), Source());
  controller->FileClose();
  EXPECT_EQ(Numbers(ReadTable(data() / "REJ0002")), (std::vector<std::string>{"000002"}));
  EXPECT_FALSE(FindFileNoCase(data(), "REJ0002A.DBF"));
}

}  // namespace
}  // namespace plox
