// The print commands over the controller: View/Reports > Print All Certificates after its
// question, with the menu off while it prints and by count afterwards; and F7 of the certificate
// form through the controller's printout of one record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entry/app/MainMenu.h"
#include "entry/app/ToolDialogs.h"
#include "entry/certificate/clsRejectsSource.h"
#include "entry/app/app_test_support.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/tools/clsReportViewer.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tools_testing::Cert;
using tools_testing::WriteBatch;

constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// Opens a batch of two certificates and gives the report viewer a printer that notes each printout
// in `printed` instead of printing it. The tests compare those notes with the text of the print
// file in the data folder.
class PrintCommandsTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables("ZA0151Zarland\r\n");
    StartController();
    // Closed before the rows are swapped for a source in memory, so that the description looked up
    // for 123456 comes from the row set here.
    close_dictionary_tables();
    rows = std::make_shared<MemoryRowSource>();
    rows->SetRows(DictTable::ERN, {{"123456", "ACUTE MYOCARDIAL INFARCTION"}});
    set_dictionary_row_source(rows);
    // The first certificate alone carries a code in VRL100. The second has none, which is what
    // gives the F7 test its line about missing processed data.
    WriteBatch(data(), "PRNT001",
               {Cert{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "MASS"}, {"VRL100", "123456"}}},
                Cert{{{"CERT_NMB", "000002"}, {"DESCR_LIN1", "SEPSIS"}}}},
               std::nullopt, kHdr);
    ASSERT_TRUE(controller->FileOpen((data() / "PRNT001.DBF").string(), true));
    window->SetMenuState(0);
    ReportViewerServices services;
    // The printer belongs to whoever asks for it, so it writes its findings through a reference to
    // the fixture, where they outlive it.
    services.makePrinter = [this]() -> std::unique_ptr<IReportPrinter> {
      struct Printer : IReportPrinter {
        explicit Printer(PrintCommandsTest& t) : test(t) {}
        bool Print(const std::string& title, const std::vector<ReportPage>& pages) override {
          // The whole menu is off while the printout runs.
          test.menuOffWhilePrinting = !test.window->State().Menu().Enabled("ReportsAll");
          // Title and page count make one entry: a single page titled "Certificate #000002" is
          // noted as "Certificate #000002 1".
          test.printed.push_back(title + " " + std::to_string(pages.size()));
          return true;
        }
        PrintCommandsTest& test;
      };
      return std::make_unique<Printer>(*this);
    };
    SetReportViewerServices(std::move(services));
    // No to the setup question still lets the printout go ahead; the tests expect an entry in
    // `printed` after it.
    dialogs.answers[kPrintSetupQuestion] = {mrNo};
  }
  // The viewer services hold a lambda that captures this fixture, so they are replaced before the
  // fixture goes.
  void TearDown() override {
    SetReportViewerServices({});
    close_dictionary_tables();
    set_dictionary_row_source(nullptr);
    ControllerTest::TearDown();
  }

  std::shared_ptr<MemoryRowSource> rows;
  std::vector<std::string> printed;
  // Starts false, so it turns true only if Print was called while ReportsAll was disabled.
  bool menuOffWhilePrinting = false;
};

TEST_F(PrintCommandsTest, PrintAllCertificatesAsksFirst) {
  EXPECT_TRUE(IsCommandBuilt("ReportsAll"));
  // Cancel must act as No does: nothing reaches the printer and no print file is made.
  for (int answer : {mrNo, mrCancel}) {
    dialogs.answers[kPrintAllQuestion] = {answer};
    commands->ReportsAllClick();
    EXPECT_TRUE(printed.empty());
    EXPECT_FALSE(fs::exists(data() / kPrintFileName));
  }
  // Clears the questions of the two refused rounds, so that the exact list below holds the boxes
  // of the Yes round alone.
  dialogs.texts.clear();
  dialogs.answers[kPrintAllQuestion] = {mrYes};
  commands->ReportsAllClick();
  ASSERT_EQ(printed.size(), 1u);
  // Compares the title and the blank after it, 17 characters, and leaves the page count open.
  EXPECT_EQ(printed[0].substr(0, 17), "All Certificates ");
  EXPECT_TRUE(menuOffWhilePrinting);
  EXPECT_TRUE(window->State().Menu().Enabled("ReportsAll"));  // by count again
  EXPECT_EQ(dialogs.texts,
            (std::vector<std::string>{kPrintAllQuestion, kPrintSetupQuestion, kCertificatesPrintedText}));
  const std::string text = FileBytes(data() / kPrintFileName);
  EXPECT_NE(text.find("Total Records:                2"), std::string::npos);
  // The batch holds only the code 123456; this wording can come only from the dictionary row.
  EXPECT_NE(text.find("ACUTE MYOCARDIAL INFARCTION"), std::string::npos);
}

// The reject file names two certificates of 2009 and ZA. 000002 is in the batch and 000009 is not,
// hence one record found and one not found in the totals.
TEST_F(PrintCommandsTest, PrintRejectedCertificatesThroughTheRejectsSource) {
  EXPECT_TRUE(IsCommandBuilt("PrintRejectedCertificates"));
  // The runner takes the place of the dialog on screen: it notes the caption and clicks button 0.
  // It holds a reference to the local `captions`, so it is removed before the test ends.
  std::vector<std::string> captions;
  SetRejectsSourceRunner([&captions](TRejectsSource& source) {
    captions.push_back(source.Caption);
    source.ButtonClick(0);
  });
  ASSERT_TRUE(WriteFileAtomically(data() / "PRNT001.VRJ", "2009ZA000002\r\n2009ZA000009\r\n"));
  // No file chosen: nothing is written.
  shared.openAnswers = {std::nullopt};
  // The dialog runs here too, though no file comes of it, which is why two captions are expected
  // but one printout.
  commands->PrintRejectedCertificatesClick();
  EXPECT_FALSE(fs::exists(data() / kPrintRejectsFileName));
  shared.openAnswers = {(data() / "PRNT001.VRJ").string()};
  dialogs.answers["1 records generated."] = {mrYes};
  commands->PrintRejectedCertificatesClick();
  SetRejectsSourceRunner({});
  // The dialog keeps its own caption.
  EXPECT_EQ(captions, (std::vector<std::string>{kRejectsSourcePrintCaption, kRejectsSourcePrintCaption}));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].substr(0, 26), "All Rejected Certificates ");
  EXPECT_TRUE(menuOffWhilePrinting);
  EXPECT_TRUE(dialogs.Saw(kRejectsPrintedText));
  const std::string text = FileBytes(data() / kPrintRejectsFileName);
  EXPECT_NE(text.find("Total Records Found:          1\r\nTotal Records Not Found:      1"), std::string::npos);
}

// The record is sought in the open batch and handed to the form's host, without a menu command.
// Finding SEPSIS but not MASS shows that the other certificate stayed out of the file.
TEST_F(PrintCommandsTest, F7PrintsTheFormsRecordAlone) {
  CertRecord record;
  ASSERT_EQ(controller->MainFile->Seek(record, "000002"), 0);
  controller->CertFormHost().PrintCertificate(record);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "Certificate #000002 1");
  const std::string text = FileBytes(data() / kPrintFileName);
  EXPECT_NE(text.find("SEPSIS"), std::string::npos);
  EXPECT_EQ(text.find("MASS"), std::string::npos);
  EXPECT_NE(text.find("NO PROCESSED DATA TO PRINT"), std::string::npos);
}

}  // namespace
}  // namespace plox
