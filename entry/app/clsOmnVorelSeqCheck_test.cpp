// Tools > Sequence Check over the open batch with scripted dialogs: the dialog preset to the
// batch's lowest and highest live certificate numbers with SERIES, OK showing the report in the
// viewer, Cancel writing nothing, the check of Process Multiple writing without a dialog or a
// viewer, the record file back on its first row, and the menu item's states.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/dialogs/clsSeqCheck.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsMenuState.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

class SequenceCheckCommandTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", "ZA0151Zarland\r\n"));
    ASSERT_TRUE(WriteFileAtomically(tables() / "BBD.DBF", ""));
    // The controller tells the record files where the state table lies.
    StartController();
    // Live certificates 000101, 000103, 000105 and 000110 (appended out of order); 000100 and
    // 000120 are deleted.
    {
      xbase::Code4 code;
      TVorelFile batch(code, "SEQ0001.DBF", data(), kMainFile);
      ASSERT_TRUE(batch.IsOpen());
      for (const char* n : {"000110", "000100", "000103", "000120", "000101", "000105"}) {
        CertRecord record;
        record.certNumber = n;
        ASSERT_EQ(batch.Append(record), 0);
      }
      ASSERT_EQ(batch.Delete("000100"), 0);
      ASSERT_EQ(batch.Delete("000120"), 0);
      EXPECT_EQ(batch.Close(), 0);
    }
    ASSERT_TRUE(WriteFileAtomically(data() / "SEQ0001.HDR", "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n"));
    ASSERT_TRUE(controller->FileOpen(batchPath().string()));
  }

  fs::path batchPath() const { return data() / "SEQ0001.DBF"; }
  fs::path reportPath() const { return data() / "SEQ0001.ESQ"; }

  // The record file stands on its first live row: the next one is the second.
  void ExpectOnFirstRow() {
    CertRecord record;
    ASSERT_EQ(controller->MainFile->Next(record), 0);
    EXPECT_EQ(record.certNumber, "000103");
  }
};

TEST_F(SequenceCheckCommandTest, TheDialogOffersTheLiveRangeAndOkShowsTheReport) {
  shared.sequenceCheckAnswers.push_back({mrOk});  // untouched: the range shown, SERIES
  commands->SequenceCheckClick();
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  EXPECT_TRUE(shared.sequenceChecks[0].shown);
  EXPECT_EQ(shared.sequenceChecks[0].presetBegin, 101u);
  EXPECT_EQ(shared.sequenceChecks[0].presetEnd, 110u);

  const std::string report = FileBytes(reportPath());
  EXPECT_EQ(report,
            "\r\nSEQUENCE CHECK 'SERIES' REPORT\r\n"
            "  for Shipment: " + batchPath().string() + "\r\n"
            "\r\nBeginning Requested Number  : 000101\r\n"
            "Ending Requested Number     : 000110\r\n"
            "\r\nBeginning Certificate Number    : 000101  --------0--------\r\n"
            "  000102           MISSING RECORDS\r\n"
            "  000104           MISSING RECORDS\r\n"
            "  000106 - 000109  MISSING RECORDS\r\n"
            "Ending Certificate Number       : 000110\r\n"
            "Matched Records Found in Series : 000004\r\n"
            "Missing Records in Series       : 000006\r\n"
            "\r\nTotal Records in File       : 000004\r\n"
            "Total Missing Records       : 000006\r\n");
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_TRUE(shared.reports[0].shown);
  EXPECT_EQ(shared.reports[0].file, reportPath().string());
  EXPECT_EQ(shared.reports[0].caption, "Viewing File: " + reportPath().string());
  EXPECT_EQ(dialogs.busy, (std::vector<std::string>{"show Performing Sequence Check...|Performing Sequence "
                                                    "Check.\nPlease Wait...",
                                                    "hide"}));
  ExpectOnFirstRow();
}

TEST_F(SequenceCheckCommandTest, CancelWritesNothingAndShowsNothing) {
  shared.sequenceCheckAnswers.push_back({mrCancel});
  EXPECT_FALSE(controller->SequenceCheck());
  EXPECT_TRUE(shared.sequenceChecks[0].shown);
  EXPECT_FALSE(fs::exists(reportPath()));
  EXPECT_TRUE(shared.reports.empty());
  EXPECT_TRUE(dialogs.texts.empty());
  ExpectOnFirstRow();
}

TEST_F(SequenceCheckCommandTest, WhileProcessingMultipleTheReportIsWrittenWithoutDialogOrViewer) {
  window->State().SetProcessingMultiple(true);
  shared.sequenceCheckAnswers.push_back({mrOk, 1, 999999, kSequenceStandard});  // never asked
  EXPECT_TRUE(controller->SequenceCheck());
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  EXPECT_FALSE(shared.sequenceChecks[0].shown);
  EXPECT_TRUE(shared.reports.empty());
  const std::string report = FileBytes(reportPath());
  EXPECT_EQ(report.rfind("\r\nSEQUENCE CHECK 'SERIES' REPORT\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("Beginning Requested Number  : 000101\r\nEnding Requested Number     : 000110\r\n"),
            std::string::npos);
  ExpectOnFirstRow();
}

TEST_F(SequenceCheckCommandTest, NoBatchNoCheck) {
  controller->FileClose();
  EXPECT_FALSE(controller->SequenceCheck());
  EXPECT_TRUE(shared.sequenceChecks.empty());
  EXPECT_FALSE(fs::exists(reportPath()));
}

TEST(SequenceCheckMenu, TheItemRunsOnlyWithABatchOfCertificates) {
  TMenuState menu;
  for (int state : {0, 1, 2, 5}) {
    menu.SetMenuState(state);
    EXPECT_EQ(menu.Shown("SequenceCheck"), state == 0) << state;
  }
}

}  // namespace
}  // namespace plox
