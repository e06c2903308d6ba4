// The certificate form's life cycle: what a show loads (batch form, one certificate, the
// additional-information screen, add mode), the record position, the coder's work periods,
// closing, bounds and screen sizes, and printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/base/strfuns.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {
namespace {

using cert_testing::Certificate;
using cert_testing::CertFormTest;
using cert_testing::TypeRequiredFields;
using cert_testing::TypeText;

class LifeTest : public CertFormTest {
 protected:
  void ThreeCertificates(bool withAI = false) {
    ASSERT_TRUE(host.OpenBatch("TESTBAT.DBF", withAI));
    Append(Certificate("000001", "CARDIAC ARREST"));
    Append(Certificate("000002", "PNEUMONIA"));
    Append(Certificate("000005", "SEPSIS"));
  }
  // A new certificate typed in add mode and saved with page-down.
  static void AddCertificate(TEditBrowseCert& form, const std::string& number) {
    TypeRequiredFields(form, number);
    form.AddNext = true;
    form.SaveByKey = true;
    form.StateSpecValExit(kCertVal);
    form.SaveQuiet = false;
  }
};

TEST_F(LifeTest, AnEmptyBatchOpensInAddModeWithTheFirstNumber) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  EXPECT_EQ(form.Caption, "Edit Certificates: TESTBAT.DBF");
  ASSERT_TRUE(form.ShowModal());
  EXPECT_FALSE(form.EditMode);
  EXPECT_EQ(host.events.front(), "modal 000001");
  EXPECT_EQ(form.Caption, "Add Certificates: TESTBAT.DBF");
  EXPECT_EQ(form.Panels[2], "Adding Record 1");
  EXPECT_EQ(form.Panels[4], "Typing Mode: OVR");
  EXPECT_EQ(form.Panels[1], "F1-Help");
  EXPECT_EQ(form.Model().ActiveControl(), kCertVal);
  EXPECT_TRUE(form.Closed());  // the script ended: the window's close button
}

TEST_F(LifeTest, TheBatchFormShowsTheFirstCertificateAndItsPosition) {
  ThreeCertificates();
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  host.script.push_back([](TEditBrowseCert& f) {
    EXPECT_EQ(f.Text(kCertVal), "000001");
    EXPECT_EQ(f.Text(kCause1aVal), "CARDIAC ARREST");
    EXPECT_EQ(f.Panels[2], "Record 1 of 3");
    EXPECT_EQ(f.Caption, "Edit Certificates: TESTBAT.DBF");
    EXPECT_TRUE(f.EditMode);
    EXPECT_EQ(f.Label(kDataYr).caption, "2003");
    EXPECT_EQ(f.Label(kSODVal).caption, "ZA");
    EXPECT_EQ(f.HelpContext, 52);
    EXPECT_EQ(f.Model().Control(kPOIVal).helpContext, 198);
  });
  form.ShowModal();
  EXPECT_EQ(host.menuStates.back(), 0);
}

TEST_F(LifeTest, AOneCertificateFormShowsTheRequestedNumberOrWhereTheSeekStays) {
  ThreeCertificates();
  {
    TEditBrowseCert form(host, "2", true);
    EXPECT_EQ(form.RequestedNumber, "000002");
    form.SetEditMode(*host.main);
    form.ShowNonBlocking();
    EXPECT_EQ(form.Text(kCertVal), "000002");
    EXPECT_EQ(form.Panels[2], "Record 2 of 3");
    form.Close();
  }
  {
    CertRecord stand;
    host.main->Seek(stand, "000005");
    TEditBrowseCert form(host, "000003", true);
    form.SetEditMode(*host.main);
    form.ShowNonBlocking();
    // Not in the batch: the form shows the certificate the seek stayed on, with its position.
    EXPECT_EQ(form.Text(kCertVal), "000005");
    EXPECT_EQ(form.Panels[2], "Record 3 of 3");
    form.Close();
  }
}

TEST_F(LifeTest, TheAdditionalInformationScreenShowsItsRowOrACopyOfTheParent) {
  ThreeCertificates(true);
  CertRecord extra = Certificate("000002", "PNEUMONIA WITH MORE");
  ASSERT_EQ(host.ai->Append(extra), 0);
  TEditBrowseCert parent(host);
  parent.SetEditMode(*host.main);
  parent.FormShow();
  host.entryForm = &parent;
  {
    TEditBrowseCert screen(host, "000002", true, parent.Period());
    screen.AIScreen = true;
    screen.SetEditMode(*host.main);
    screen.ShowNonBlocking();
    EXPECT_EQ(screen.Text(kCause1aVal), "PNEUMONIA WITH MORE");
    EXPECT_TRUE(screen.Model().Control(kCertVal).readOnly);
    EXPECT_FALSE(screen.Model().Control(kCause1aVal).readOnly);
    screen.Close();
  }
  {
    // No row for the parent's certificate: a copy of the parent's record, number locked.
    TEditBrowseCert screen(host, "000001", true, parent.Period());
    screen.AIScreen = true;
    screen.SetEditMode(*host.main);
    screen.ShowNonBlocking();
    EXPECT_EQ(screen.Text(kCertVal), "000001");
    EXPECT_EQ(screen.Text(kCause1aVal), "CARDIAC ARREST");
    EXPECT_EQ(screen.AIRecord.certNumber.View(), parent.WorkRecord.certNumber.View());
    EXPECT_TRUE(screen.Model().Control(kCertVal).readOnly);
    screen.Close();
  }
  {
    // Without an entry form the copy is the hand-over record; a closed table is opened first.
    host.entryForm = nullptr;
    EXPECT_EQ(host.ai->Close(), 0);
    host.handOver = Certificate("000005", "HANDED OVER");
    TEditBrowseCert screen(host, "000005", true);
    screen.AIScreen = true;
    screen.SetEditMode(*host.main);
    screen.ShowNonBlocking();
    EXPECT_TRUE(host.ai->IsOpen());
    EXPECT_EQ(screen.Text(kCause1aVal), "HANDED OVER");
    screen.Close();
  }
}

TEST_F(LifeTest, AnAddModeFormShownAgainTakesTheHandOverRecord) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  form.ShowNonBlocking();
  ASSERT_FALSE(form.EditMode);
  form.Hide();
  host.handOver = Certificate("000042", "BACK FROM THE SCREEN");
  form.ShowAgain();
  EXPECT_EQ(form.Text(kCertVal), "000042");
  EXPECT_EQ(form.Text(kCause1aVal), "BACK FROM THE SCREEN");
  EXPECT_TRUE(host.handOver.certNumber.Empty());
  // Without SetEditMode or a save the form starts blank.
  TEditBrowseCert fresh(host);
  fresh.EditMode = false;
  fresh.ShowNonBlocking();
  EXPECT_EQ(fresh.Text(kCertVal), "000001");
  EXPECT_EQ(fresh.Text(kCause1aVal), "");
  fresh.Close();
  form.Close();
}

TEST_F(LifeTest, WorkPeriodsAreRecordedAtModeSwitchesAndCloseAndNoneIsLost) {
  ASSERT_TRUE(host.OpenBatch());
  host.coderStatActive = true;
  host.now = LocalDateTime{2010, 3, 18, 9, 0, 0};
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  form.ShowNonBlocking();  // empty batch: add mode, a new period from 09:00:00
  ASSERT_FALSE(form.EditMode);
  AddCertificate(form, "000001");
  AddCertificate(form, "000002");
  EXPECT_EQ(form.Period()->CoderPeriodCount, 2);
  EXPECT_TRUE(host.periods.empty());

  host.now = LocalDateTime{2010, 3, 18, 9, 30, 0};
  form.SetEditMode(*host.main);  // add to edit: the add period goes to the statistics
  EXPECT_EQ(host.periods, (std::vector<std::pair<int32_t, int32_t>>{{9 * 3600, 2}}));

  // The additional-information screen shares the period: what the parent saved before it opened
  // is recorded, not dropped, and so is what the screen saved, and the parent's show after it
  // loses nothing either.
  form.Period()->CoderPeriodCount = 1;  // a certificate saved in edit mode
  host.now = LocalDateTime{2010, 3, 18, 10, 0, 0};
  form.Hide();
  {
    TEditBrowseCert screen(host, "000001", true, form.Period());
    screen.AIScreen = true;
    screen.SetEditMode(*host.main);
    EXPECT_EQ(host.periods.back(), (std::pair<int32_t, int32_t>{9 * 3600 + 30 * 60, 1}));
    screen.ShowNonBlocking();
    screen.Period()->CoderPeriodCount = 1;  // the screen's own save
    host.now = LocalDateTime{2010, 3, 18, 10, 5, 0};
    screen.Close();
    EXPECT_EQ(host.periods.back(), (std::pair<int32_t, int32_t>{10 * 3600, 1}));
  }
  form.ShowAgain();
  form.Period()->CoderPeriodCount = 3;
  host.now = LocalDateTime{2010, 3, 18, 11, 0, 0};
  form.Close();
  EXPECT_EQ(host.periods.back(), (std::pair<int32_t, int32_t>{10 * 3600 + 5 * 60, 3}));
  int32_t recorded = 0;
  for (const auto& p : host.periods) recorded += p.second;
  EXPECT_EQ(recorded, 2 + 1 + 1 + 3);

  // With coder statistics off nothing is recorded.
  host.coderStatActive = false;
  host.periods.clear();
  TEditBrowseCert quiet(host);
  quiet.Period()->CoderPeriodCount = 4;
  quiet.ShowNonBlocking();
  quiet.Close();
  EXPECT_TRUE(host.periods.empty());
}

TEST_F(LifeTest, ClosingReplaysTheSaveKeyOnceAndClosesTheFunctionKeyCard) {
  ThreeCertificates();
  TEditBrowseCert form(host);
  std::vector<std::string> keys;
  form.Model().onFormKeyDown = [&](int& key, ShiftState shift) {
    keys.push_back(std::to_string(key) + (shift.alt ? " alt" : ""));
    form.Close();  // the key path closes the form again: the close runs once
  };
  form.Period()->FuncKeyCardOn = true;
  host.keyCardVisible = true;
  form.SetEditMode(*host.main);
  form.ShowModal();
  EXPECT_EQ(keys, (std::vector<std::string>{std::to_string(vk::F(9)) + " alt"}));
  EXPECT_FALSE(form.Period()->FuncKeyCardOn);
  EXPECT_EQ(host.keyCardClosed, 1);
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "close"), 1);

  // A form that a key path saved and closed does not replay the key.
  keys.clear();
  TEditBrowseCert saved(host);
  saved.Model().onFormKeyDown = [&](int& key, ShiftState) { keys.push_back(std::to_string(key)); };
  saved.SaveOnClose = false;
  saved.ShowNonBlocking();
  saved.Close();
  EXPECT_TRUE(keys.empty());
}

TEST_F(LifeTest, WithoutAWindowTheFormIsNotShown) {
  ThreeCertificates();
  host.withWindow = false;
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  EXPECT_FALSE(form.ShowModal());
  EXPECT_FALSE(form.Visible());
}

TEST_F(LifeTest, BoundsFollowTheScreenAndTheLastEntryForm) {
  struct Case {
    int width, height;
    int formWidth, formHeight;
    int numerator, denominator;
    int panel0, panel4;
  };
  for (const Case& c : {Case{640, 480, 893, 584, 100, 100, 200, 160}, Case{800, 600, 893, 562, 125, 100, 200, 160},
                        Case{1024, 768, 1008, 554, 160, 100, 252, 202}, Case{1280, 768, 1276, 554, 200, 128, 320, 256},
                        Case{1280, 1024, 1276, 554, 200, 100, 320, 256}, Case{1600, 1200, 1595, 554, 250, 100, 400, 128},
                        Case{1920, 1080, 638, 433, 100, 100, 160, 128}}) {
    host.screen = {c.width, c.height};
    host.bounds = {};
    TEditBrowseCert form(host);
    EXPECT_EQ(form.Bounds().width, c.formWidth) << c.width;
    EXPECT_EQ(form.Bounds().height, c.formHeight) << c.width;
    EXPECT_EQ(form.Bounds().top, 20) << c.width;
    EXPECT_EQ(form.Bounds().left, 0) << c.width;
    EXPECT_EQ(form.Scale.scaleNumerator, c.numerator) << c.width;
    EXPECT_EQ(form.Scale.scaleDenominator, c.denominator) << c.width;
    EXPECT_EQ(form.PanelWidths[0], c.panel0) << c.width;
    EXPECT_EQ(form.PanelWidths[4], c.panel4) << c.width;
  }
  // A resized form's bounds are kept by the main window, and the next form opens with them.
  host.screen = {1024, 768};
  TEditBrowseCert first(host);
  first.FormResize(Rect{5, 30, 700, 500});
  TEditBrowseCert second(host);
  EXPECT_EQ(second.Bounds().left, 5);
  EXPECT_EQ(second.Bounds().top, 30);
  EXPECT_EQ(second.Bounds().width, 700);
  EXPECT_EQ(second.Bounds().height, 500);
}

TEST_F(LifeTest, TheRecordPositionAndTheMissingStateTable) {
  ThreeCertificates();
  TEditBrowseCert form(host);
  form.ShowRecordPosition(7, false);
  EXPECT_EQ(form.Panels[2], "Record 7 of 1");  // no certificate file yet
  form.SetEditMode(*host.main);
  form.ShowRecordPosition(2, false);
  EXPECT_EQ(form.Panels[2], "Record 2 of 3");

  std::filesystem::remove(dir.path() / "Tables" / "States03.txt");
  TEditBrowseCert without(host);
  EXPECT_EQ(dialogs.texts.back(),
            "States03.TXT file not found. Please check the Tools/Options menu for the correct table path!");
  EXPECT_EQ(without.Panels[1], "");
}

TEST_F(LifeTest, PrintingAsksAndPrintsTheCertificateAsLastReadOrSaved) {
  ThreeCertificates();
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  form.ShowNonBlocking();
  TypeText(form, kCause1aVal, "NOT SAVED");
  dialogs.answers["Print Certificate"] = {mrNo, mrYes};
  form.PrintCertificate();
  EXPECT_TRUE(host.printed.empty());
  form.PrintCertificate();
  ASSERT_EQ(host.printed.size(), 1u);
  EXPECT_EQ(trim_right(host.printed[0].lines[0].text.View()), "CARDIAC ARREST");
  EXPECT_EQ(dialogs.texts[0], "Print Certificate 000001 ?");
  form.Close();
}

}  // namespace
}  // namespace plox
