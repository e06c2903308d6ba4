// Tools > Filter over the controller: the dialog's rules run through the installed runner, the
// header dialog through the controller's, and the batches open and close as the controller does.
#include <gtest/gtest.h>

#include "common/base/Utilfuns.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/MainMenu.h"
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
      TStateList states;
      states.LoadFromText(kStates);
      const THeaderChecks checks(&states, 2010);
      const auto result = checks.Accept({"T77", "0042", "1", "2009", "ZA", "3"}, request.target, *request.currentHeader);
      return int(result.written ? mrOk : mrCancel);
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
  const std::string made = (data() / "MALES01").string() + ".dbf";
  EXPECT_EQ(controller->CurrentFileName(), made);
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->LiveCertificateCount(), 2);
  EXPECT_FALSE(window->State().Menu().Enabled("Process200"));
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + made);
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

}  // namespace
}  // namespace plox
