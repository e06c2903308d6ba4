// The report viewer: loading, showing through the file base class, and printing through the
// printer seam (nothing reaches a real printer here).
#include "common/dialogs/dlgReportVwr.h"

#include <QPlainTextEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <utility>

#include "common/base/UserDialogs.h"
#include "common/base/clsVorelBase.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/test_folder.h"
#include "common/xbase/xbase_testing.h"

namespace plox {
namespace {

using testing::ModalDriver;
using Lines = std::vector<std::string>;

struct PrintJob {
  std::string title;
  std::vector<ReportPage> pages;
};

// Records what would have been printed; answers `works`.
ReportPrinterFactory Recorder(std::vector<PrintJob>& jobs, bool works = true) {
  return [&jobs, works](QWidget*) -> std::unique_ptr<IReportPrinter> {
    struct Printer : IReportPrinter {
      Printer(std::vector<PrintJob>& j, bool w) : jobs(j), works(w) {}
      bool Print(const std::string& title, const std::vector<ReportPage>& pages) override {
        if (works) jobs.push_back({title, pages});
        return works;
      }
      std::vector<PrintJob>& jobs;
      bool works;
    };
    return std::make_unique<Printer>(jobs, works);
  };
}

class ReportViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    report = (dir / "ABCDEFG.RPT").string();
    std::ofstream(report, std::ios::binary) << "ERROR LISTING\r\n\r\nline\twith tab\n\fPAGE 2\r\nlast\r\n";
  }
  TestFolder dir;
  std::string report;
  FakeUserDialogs messages;
  ScopedUserDialogs scoped{messages};
  std::vector<PrintJob> jobs;
};

TEST_F(ReportViewerTest, ViewReportShowsTheFileAndPrintsIt) {
  TSharedDialogFactory factory;
  factory.SetReportPrinters(Recorder(jobs));
  ScopedSharedDialogs scopedDialogs(factory);
  TVorelBase base(dir.path());

  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    auto* viewer = dynamic_cast<TReportViewerDlg*>(shown);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle().toStdString(), "Viewing File: " + report);
    EXPECT_EQ(viewer->Lines(), (Lines{"ERROR LISTING", "", "line\twith tab", "\fPAGE 2", "last"}));
    EXPECT_TRUE(viewer->RichEdit()->isReadOnly());
    EXPECT_EQ(viewer->RichEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    const QFontMetricsF face(viewer->RichEdit()->font());  // what the operator sees: even columns
    EXPECT_DOUBLE_EQ(face.horizontalAdvance("iiii"), face.horizontalAdvance("WWWW"));
    EXPECT_EQ(viewer->RichEdit()->document()->blockCount(), 5);
    QTest::mouseClick(viewer->PrintBtn(), Qt::LeftButton);
  });
  EXPECT_EQ(base.ViewReport(report), mrCancel);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "Viewing File: " + report);
  ASSERT_EQ(jobs[0].pages.size(), 2u);
  EXPECT_EQ(jobs[0].pages[0], (ReportPage{"ERROR LISTING", " ", "line with tab"}));
  EXPECT_EQ(jobs[0].pages[1], (ReportPage{"PAGE 2", "last"}));  // the text after the form feed tops its page
  EXPECT_EQ(messages.Texts(), Lines{"File sent to printer."});
}

TEST_F(ReportViewerTest, AFailedPrintIsReportedAndTheViewerStays) {
  TReportViewerDlg viewer(nullptr, Recorder(jobs, false));
  viewer.LoadFile(report);
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    QTest::mouseClick(viewer.PrintBtn(), Qt::LeftButton);
    EXPECT_TRUE(viewer.isVisible());
    QTest::keyClick(viewer.RichEdit(), Qt::Key_Escape);  // Esc in the text closes
  });
  EXPECT_EQ(viewer.ShowModal(), mrCancel);
  EXPECT_EQ(messages.Texts(), Lines{"The report could not be printed."});
}

TEST_F(ReportViewerTest, LinesAddedByTheCallerArePrintedWithoutShowing) {
  TReportViewerDlg viewer(nullptr, Recorder(jobs));
  viewer.LoadFile("");  // no file: an empty viewer, no message
  EXPECT_EQ(viewer.FileName(), "");
  EXPECT_TRUE(viewer.Lines().empty());
  for (int i = 1; i <= 61; ++i) viewer.AddLine("Records processed: " + std::to_string(i));
  EXPECT_TRUE(viewer.PrintReport("Processing Results"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "Processing Results");
  ASSERT_EQ(jobs[0].pages.size(), 2u);
  EXPECT_EQ(jobs[0].pages[1].size(), 2u);
  EXPECT_FALSE(viewer.isVisible());
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(viewer.windowTitle(), "Report Viewer Dialog");
}

TEST_F(ReportViewerTest, MissingFileIsReported) {
  TReportViewerDlg viewer(nullptr, Recorder(jobs));
  const std::string missing = (dir / "NONE.RPT").string();
  viewer.LoadFile(missing);
  EXPECT_EQ(messages.Texts(), Lines{"Cannot open file \"" + missing + "\"."});
  EXPECT_TRUE(viewer.Lines().empty());
}

// A report of 130 full lines, each ending in its own mark, printed into a PDF on the paper of
// `size`; answers the text of each page as pdftotext reads it.
std::vector<std::string> PrintedPages(const std::filesystem::path& pdf, QPageSize::PageSizeId size,
                                      const std::vector<std::string>& lines) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  printer.setPageSize(QPageSize(size));
  EXPECT_TRUE(PaintReportPages(printer, ReportPages(lines)));
  const std::filesystem::path text = pdf.string() + ".txt";
  const int rc = xbase::testing::RunProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), text.string()},
                                            pdf.string() + ".out");
  EXPECT_EQ(rc, 0);
  std::vector<std::string> pages;
  const std::string all = FileBytes(text);
  size_t start = 0;
  for (size_t ff = all.find('\f'); ff != std::string::npos; ff = all.find('\f', start)) {
    pages.push_back(all.substr(start, ff - start));
    start = ff + 1;
  }
  return pages;
}

TEST_F(ReportViewerTest, EveryLineAndColumnOfAFullPageIsOnPaperOfEitherSize) {
  if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  std::vector<std::string> lines;
  for (int n = 1; n <= 130; ++n) {
    char mark[8];
    std::snprintf(mark, sizeof mark, "%03d", n);
    std::string line = std::string("LINE") + mark + " ";
    while (line.size() < 76) line += "abcdefghij"[line.size() % 10];
    line = line.substr(0, 76) + "E" + mark;  // column 80 holds the last digit of the mark
    lines.push_back(line);
  }
  for (const auto& [size, name] : {std::pair{QPageSize::A4, "A4"}, std::pair{QPageSize::Letter, "Letter"}}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> pages = PrintedPages(dir / (std::string(name) + ".pdf"), size, lines);
    ASSERT_EQ(pages.size(), 3u);
    int line = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
      const int count = page < 2 ? 59 : 12;
      for (int i = 0; i < count; ++i, ++line) {
        EXPECT_NE(pages[page].find(lines[line]), std::string::npos) << "page " << page + 1 << ": " << lines[line];
      }
    }
  }
}

}  // namespace
}  // namespace plox
