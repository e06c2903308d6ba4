// The printouts on paper: PRINT.TXT through the program's Qt printer into a PDF (the tests'
// printer factory) on A4 and Letter, read back by pdftotext; the setup answered No, Yes, and Yes
// then Cancel; the report viewer's Print button over the same file; the shared state picker left
// to its owner; and the processed-output form of F6 offscreen.
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <sstream>

#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/frmStateList.h"
#include "common/xbase/xbase_testing.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsReportViewer.h"
#include "entry/tools/frmProcOutput.h"
#include "entry/tools/listings_test_support.h"
#include "entry/tools/qtReportPrinting.h"

namespace plox::tools_testing {
namespace {

using plox::testing::ModalDriver;

// Words of a text line joined by single blanks.
std::string Words(const std::string& line) {
  std::istringstream in(line);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The listings' fixture with the program's printer writing a PDF, read back by pdftotext.
class PdfTest : public ListingsTest {
 protected:
  void SetUp() override {
    ListingsTest::SetUp();
    InstallReportViewerServices(nullptr, [this] {
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(Pdf().string()));
      printer->setPageSize(QPageSize(pageSize));
      return printer;
    });
  }
  void TearDown() override {
    RemoveReportViewerServices();
    ListingsTest::TearDown();
  }
  fs::path Pdf() const { return data() / "printed.pdf"; }
  // The PDF's pages as pdftotext reads them, each as its lines' words.
  std::vector<std::vector<std::string>> PdfPages() {
    const fs::path text = data() / "printed.txt";
    EXPECT_EQ(xbase::testing::RunProgram({"/usr/bin/pdftotext", "-layout", Pdf().string(), text.string()},
                                         data() / "pdftotext.out"),
              0);
    std::vector<std::vector<std::string>> pages(1);
    for (const std::string& line : TextLines(FileBytes(text))) {
      std::string rest = line;
      for (size_t ff = rest.find('\f'); ff != std::string::npos; ff = rest.find('\f')) {
        if (!Words(rest.substr(0, ff)).empty()) pages.back().push_back(Words(rest.substr(0, ff)));
        pages.emplace_back();
        rest = rest.substr(ff + 1);
      }
      if (!Words(rest).empty()) pages.back().push_back(Words(rest));
    }
    if (pages.back().empty()) pages.pop_back();
    return pages;
  }
  // The value of one line of pdfinfo's answer ("Title", "Pages").
  std::string PdfInfo(const std::string& key) {
    const fs::path info = data() / "pdfinfo.out";
    xbase::testing::RunProgram({"/usr/bin/pdfinfo", Pdf().string()}, info);
    for (const std::string& line : TextLines(FileBytes(info))) {
      if (line.rfind(key + ":", 0) == 0) return Words(line.substr(key.size() + 1));
    }
    return {};
  }

  QPageSize::PageSizeId pageSize = QPageSize::A4;
};

class PrintingTest : public PdfTest {
 protected:
  void SetUp() override {
    PdfTest::SetUp();
    std::vector<Cert> batch;
    // Certificates whose pages run past 59 lines (the additional information doubles them), and
    // lines of 80 columns (a second duration under its column).
    for (int n = 1; n <= 3; ++n) {
      batch.push_back({{{"CERT_NMB", Format("%06d", n)}, {"DESCR_LIN1", std::string(64, 'A') + "CONTINUED"},
                        {"DURATION1", "2 DAYS    LATERWIDE"}, {"VRL100", "345678;123456"}}});
    }
    OpenBatch(batch, std::vector<Cert>{{{{"CERT_NMB", "000002"}, {"DESCR_LIN1", "AMENDED"}}}});
  }
  // Every printed line of every page of the written file is on its page of the PDF, whole.
  void ExpectOnPaper(const std::vector<ReportPage>& pages) {
    const std::vector<std::vector<std::string>> paper = PdfPages();
    ASSERT_EQ(paper.size(), pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
      size_t at = 0;
      for (const std::string& line : pages[p]) {
        const std::string words = Words(line);
        if (words.empty()) continue;
        while (at < paper[p].size() && paper[p][at] != words) ++at;
        ASSERT_LT(at, paper[p].size()) << "page " << p + 1 << " lacks: " << line;
      }
    }
  }
  std::vector<ReportPage> WrittenPages() { return ReportPages(TextLines(FileBytes(data() / kPrintFileName))); }
  bool PrintAll() {
    TReportViewer viewer(host, CertRecord{}, *host.MainFile());
    return viewer.PrintCertificates(0);
  }
};

TEST_F(PrintingTest, AllCertificatesOnA4AndLetter) {
  if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  for (const auto& [size, name] : {std::pair{QPageSize::A4, "A4"}, std::pair{QPageSize::Letter, "Letter"}}) {
    SCOPED_TRACE(name);
    pageSize = size;
    fs::remove(Pdf());
    AnswerNo(kPrintSetupQuestion);
    ASSERT_TRUE(PrintAll());
    const std::vector<ReportPage> pages = WrittenPages();
    // A full page of 59 lines, and a line of 80 columns.
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const ReportPage& p) { return p.size() == 59u; }));
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const ReportPage& p) {
      return std::any_of(p.begin(), p.end(), [](const std::string& l) { return trim_right(l).size() >= 80; });
    }));
    ExpectOnPaper(pages);
    if (fs::exists("/usr/bin/pdfinfo")) {
      EXPECT_EQ(PdfInfo("Title"), kAllCertificatesTitle);
    }
  }
  EXPECT_EQ(dialogs.Count(kCertificatesPrintedText), 2);
}

TEST_F(PrintingTest, SetupYesThenPrintOrCancel) {
  if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  dialogs.answers[kPrintSetupQuestion] = {mrYes};
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* setup = dynamic_cast<QPrintDialog*>(shown);
      ASSERT_NE(setup, nullptr);
      setup->done(QDialog::Accepted);
    });
    ASSERT_TRUE(PrintAll());
  }
  ExpectOnPaper(WrittenPages());
  EXPECT_TRUE(dialogs.Saw(kCertificatesPrintedText));

  fs::remove(Pdf());
  dialogs.texts.clear();
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      ASSERT_NE(dynamic_cast<QPrintDialog*>(shown), nullptr);
      static_cast<QDialog*>(shown)->reject();
    });
    EXPECT_FALSE(PrintAll());
  }
  EXPECT_FALSE(fs::exists(Pdf()));
  EXPECT_TRUE(fs::exists(data() / kPrintFileName));
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kPrintSetupQuestion, kPrintCancelledText}));
}

TEST_F(PrintingTest, TheViewersPrintButtonPrintsTheSamePages) {
  if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  AnswerNo(kPrintSetupQuestion);
  ASSERT_TRUE(PrintAll());
  fs::remove(Pdf());
  TReportViewerDlg viewer(nullptr, [](QWidget*) { return CurrentReportViewerServices().makePrinter(); });
  viewer.LoadFile((data() / kPrintFileName).string());
  viewer.SetCaption(kAllCertificatesTitle);
  ModalDriver driver;
  driver.Then([&](QWidget*) { QTest::mouseClick(viewer.PrintBtn(), Qt::LeftButton); });
  viewer.ShowModal();
  ExpectOnPaper(WrittenPages());
}

TEST_F(PrintingTest, PrintingLeavesTheSharedStatePickerToItsOwner) {
  AnswerNo(kPrintSetupQuestion);
  CertRecord record;
  ASSERT_EQ(host.MainFile()->Seek(record, "000001"), 0);
  TfrmStateList owned(host.tablePath);
  SetFrmStateList(&owned);
  {
    TReportViewer viewer(host, record);
    EXPECT_EQ(frmStateList(), &owned);
    EXPECT_TRUE(viewer.PrintCertificates(1));
  }
  EXPECT_EQ(frmStateList(), &owned);
  SetFrmStateList(nullptr);
  {
    TReportViewer viewer(host, record);
    EXPECT_NE(frmStateList(), nullptr);  // made for the viewer's life
  }
  EXPECT_EQ(frmStateList(), nullptr);
}

TEST_F(PrintingTest, ProcessedOutputFormShownOnlyWithData) {
  CertRecord record;
  record.codedEntity = "345678&012;?";
  QWidget owner;
  ModalDriver driver;
  driver.Then([](QWidget* shown) {
    auto* form = dynamic_cast<TProcOutputFrm*>(shown);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), kProcOutputCaption);
    QTableWidget* grid = form->ProcessGrid();
    EXPECT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->rowCount(), 15);
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text().toStdString(), "     ERN");
    EXPECT_EQ(grid->item(0, 1)->text().toStdString(), "HYPERTENSION");
    EXPECT_EQ(grid->item(0, 2)->text().toStdString(), "012");
    EXPECT_EQ(grid->item(1, 3)->text().toStdString(), "?");
    EXPECT_EQ(grid->columnWidth(1), 505);
    QTest::keyClick(grid, Qt::Key_Escape);
  });
  ShowProcessedOutput(record, &owner);
  EXPECT_TRUE(dialogs.texts.empty());

  record.codedEntity = "";
  ShowProcessedOutput(record, &owner);  // no form: the driver has no step left for one
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoProcessedInfoText});
}

// F6 over a certificate form narrower than the view, at the screen's left edge: the view centred
// over the form as far as the screen allows, wholly on it.
TEST_F(PrintingTest, TheProcessedOutputOverANarrowFormStaysOnTheScreen) {
  CertRecord record;
  record.codedEntity = "345678&012;?";
  QWidget form;
  form.setGeometry(0, 200, 300, 200);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    ASSERT_NE(dynamic_cast<TProcOutputFrm*>(shown), nullptr);
    const QRect view = shown->frameGeometry();
    const QRect screen = shown->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(view)) << view.x() << "," << view.y() << " " << view.width() << "x" << view.height();
    EXPECT_GT(view.width(), form.frameGeometry().width());
    EXPECT_EQ(view.left(), screen.left());  // pulled back from beyond the left edge
    EXPECT_LE(std::abs(view.center().y() - form.frameGeometry().center().y()), 1);
    QTest::keyClick(shown, Qt::Key_Escape);
  });
  ShowProcessedOutput(record, &form);
}

// View/Reports > Query Letters, then Print in the viewer: three letters, each ended by its form
// feed, are three sheets, each with every line of its letter, the first one included.
TEST_F(PdfTest, QueryLettersPrintOneWholeLetterASheet) {
  if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const auto letter = [&](const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(tables->path() / name, text));
  };
  // A rare cause and an HIV term: the rare pair and the HIV pair, whose second template is missing.
  letter("QL_RARE.LET", "First letter for $CERTNUM$\r\nCause: $CAUSE$\r\nLot $LOTNUM$\r\n");
  letter("QL_RARE2.LET", "Second letter for $CERTNUM$\r\nPlease answer the first letter.\r\n");
  letter("QL_HIV.LET", "Third letter for $CERTNUM$\r\nCause: $CAUSE$\r\nDied $DEATH_DATE$\r\n");
  OpenBatch({{{{"CERT_NMB", "000103"}, {"D_OF_DEATH", "03/20/2009"}, {"VRL100", "777777;888888"}}}});
  ASSERT_TRUE(listings.WriteQueryLetters());
  ASSERT_EQ(host.viewed, std::vector<std::string>{ReportPathText(".EQY")});

  TReportViewerDlg viewer(nullptr, [](QWidget*) { return CurrentReportViewerServices().makePrinter(); });
  viewer.LoadFile(ReportPathText(".EQY"));
  ModalDriver driver;
  driver.Then([&](QWidget*) { QTest::mouseClick(viewer.PrintBtn(), Qt::LeftButton); });
  viewer.ShowModal();
  EXPECT_TRUE(dialogs.Saw("File sent to printer."));
  EXPECT_EQ(PdfPages(), (std::vector<std::vector<std::string>>{
                            {"First letter for 000103", "Cause: KALA AZAR", "Lot 0042"},
                            {"Second letter for 000103", "Please answer the first letter."},
                            {"Third letter for 000103", "Cause: HIV DISEASE", "Died 03/20/2009"}}));
  if (fs::exists("/usr/bin/pdfinfo")) {
    EXPECT_EQ(PdfInfo("Pages"), "3");
  }
}

}  // namespace
}  // namespace plox::tools_testing
