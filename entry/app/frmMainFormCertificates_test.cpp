// Edit > Certificates from the main window, offscreen: the certificate form's window over the
// open batch shows its first certificate (texts, labels, panels, caption), and an empty batch in
// add mode; closing it logs the command.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/base/strfuns.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/app/app_test_support.h"
#include "entry/app/frmMainForm.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/frmEditBrowseCert.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing::ModalDriver;

// ZA has to be among these codes, because the header Start writes names ZA as the batch's state
// and the first test expects ZA in the form.
constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";

// Start must run before a test touches mainForm. A test then queues its checks in a ModalDriver
// and triggers EditAdd; the checks run on the certificate form while it is open and must close it,
// so that the trigger can return.
class MainFormCertificatesTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
  }
  // The batch AL10001 with its header and these certificates, then the controller and the main
  // window with the certificate form's window installed, the batch open.
  void Start(const std::vector<std::string>& lines) {
    {
      // The inner block ends the table and its Code4 before the controller opens the same DBF
      // through its own objects.
      xbase::Code4 code;
      TVorelFile file(code, "AL10001.DBF", data(), kMainFile);
      ASSERT_TRUE(file.IsOpen());
      for (size_t i = 0; i < lines.size(); ++i) {
        // Numbers count from one: i = 0 gives 000001 and i = 1 gives 000002. The fixed five zeros
        // keep the width at six digits for up to nine certificates.
        CertRecord r = cert_testing::Certificate("00000" + std::to_string(i + 1), lines[i]);
        // Only the first certificate carries this flag, and it is why the first test expects
        // kLabel12 to be hidden.
        if (i == 0) r.flags = static_cast<int32_t>(kCertContinuedPartII);
        ASSERT_EQ(file.Append(r), 0);
      }
      EXPECT_EQ(file.Close(), 0);
    }
    // The header must be on disk before FileOpen. Its 2009 and ZA lines are the values the first
    // test reads from kDataYr and kSODVal.
    ASSERT_TRUE(WriteFileAtomically(data() / "AL10001.HDR", "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n"));
    controller = std::make_unique<TOmnVorel>(program());
    // A fixed clock keeps the time in the action log the same on every run.
    controller->SetActionLogClock([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
    mainForm = std::make_unique<TfrmMainForm>(*controller);
    controller->AttachWindow(mainForm.get());
    shellCommands = std::make_unique<TShellCommands>(*controller, *mainForm);
    mainForm->SetCommands(shellCommands.get());
    // The factory must be in place before EditAdd is triggered. It reads mainForm when called, so
    // the window must still exist then.
    controller->CertFormServices().makeView = [this](TEditBrowseCert& form) {
      return std::make_unique<TfrmEditBrowseCert>(form, mainForm.get());
    };
    ASSERT_TRUE(controller->FileOpen((data() / "AL10001.DBF").string()));
    // The menu state depends on the certificate count, so it is set once the batch is open.
    mainForm->SetMenuStateByCount();
    mainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainForm.get()));
  }
  // Both raw pointers are cleared first, then the objects go in reverse order of creation: the
  // commands refer to the window and the controller, the window to the controller. The null checks
  // cover a Start that stopped early.
  void TearDown() override {
    if (mainForm) mainForm->SetCommands(nullptr);
    if (controller) controller->AttachWindow(nullptr);
    shellCommands.reset();
    mainForm.reset();
    ControllerTest::TearDown();
  }
  // Trailing blanks are cut, so a padded field compares equal to its bare text.
  static std::string Shown(TfrmEditBrowseCert* form, CertControl control) {
    return trim_right(form->Edit(control)->text().toStdString());
  }
  static std::string Text(QLabel* label) { return label->text().toStdString(); }

  std::unique_ptr<TfrmMainForm> mainForm;
  std::unique_ptr<TShellCommands> shellCommands;
};

TEST_F(MainFormCertificatesTest, EditCertificatesShowsTheFirstCertificate) {
  Start({"CARDIAC ARREST", "PNEUMONIA"});
  QAction* item = mainForm->Action("EditAdd");
  ASSERT_TRUE(item->isEnabled());
  EXPECT_EQ(item->shortcut().toString().toStdString(), "F4");
  ModalDriver driver;
  // Queued before the trigger, since control stays inside trigger() until the form closes.
  driver.Then([this](QWidget* dialog) {
    auto* form = dynamic_cast<TfrmEditBrowseCert*>(dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(controller->EntryForm, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "Edit Certificates: " + (data() / "AL10001.DBF").string());
    EXPECT_EQ(Shown(form, kCertVal), "000001");
    EXPECT_EQ(Shown(form, kSexVal), "F");
    EXPECT_EQ(Shown(form, kDODVal), "05/14");
    EXPECT_EQ(Shown(form, kAgeVal), "45");
    EXPECT_EQ(Shown(form, kUnitVal), "YEARS");
    EXPECT_EQ(Shown(form, kCause1aVal), "CARDIAC ARREST");
    EXPECT_EQ(Text(form->DataLabel(kDataYr)), "2009");
    EXPECT_EQ(Text(form->DataLabel(kSODVal)), "ZA");
    EXPECT_FALSE(form->DataLabel(kLabel12)->isVisible());  // Part II continues the line above
    EXPECT_TRUE(form->DataLabel(kLine1bLabel)->isVisible());
    EXPECT_FALSE(form->DataLabel(kIncLbl)->isVisible());
    EXPECT_EQ(Text(form->StatusPanel(1)), "F1-Help");
    // The total of 2 comes from the two lines given to Start.
    EXPECT_EQ(Text(form->StatusPanel(2)), "Record 1 of 2");
    EXPECT_EQ(Text(form->StatusPanel(4)), "Typing Mode: OVR");
    EXPECT_EQ(form->focusWidget(), form->Edit(kCertVal));
    form->close();
  });
  item->trigger();
  // EntryForm is set only while the form is open: the queued step saw it non-null, and it is null
  // again here.
  EXPECT_EQ(controller->EntryForm, nullptr);
  EXPECT_NE(FileBytes(data() / "AL10001.EEL").find("  --  Edit|Certificates\r\n"), std::string::npos);
  EXPECT_TRUE(mainForm->Action("EditAdd")->isEnabled());
}

TEST_F(MainFormCertificatesTest, AnEmptyBatchOpensInAddMode) {
  Start({});
  ModalDriver driver;
  driver.Then([this](QWidget* dialog) {
    auto* form = dynamic_cast<TfrmEditBrowseCert*>(dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "Add Certificates: " + (data() / "AL10001.DBF").string());
    // With no certificates on file the form offers 000001, and the panel counts the record being
    // added, 0 + 1.
    EXPECT_EQ(Shown(form, kCertVal), "000001");
    EXPECT_EQ(Text(form->StatusPanel(2)), "Adding Record 1");
    form->close();
  });
  mainForm->Action("EditAdd")->trigger();
}

}  // namespace
}  // namespace plox
