// The report viewer: shows a text report read-only in a fixed-pitch font and prints it. A caller
// loads a file or adds lines itself, sets the caption and shows it; the processing run prints
// its summary without showing the viewer. Printing goes through an IReportPrinter: the default
// printer in the program, a recorder in the tests.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/SharedDialogs.h"
#include "common/dialogs/ReportPrinting.h"

class QPaintDevice;
class QPlainTextEdit;
class QPrinter;
class QRect;
class QPushButton;

namespace plox {

// Prints on the system's default printer with Qt's print support; when the system has no default
// printer, the print dialog lets the operator choose one (Cancel prints nothing). The print after
// setup shows the print dialog first, whose Cancel prints nothing. `printers` makes the QPrinter
// of each print (the tests' PDF printer); empty: the default printer at high resolution.
class TQtReportPrinter : public IReportPrinter {
 public:
  using QPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
  explicit TQtReportPrinter(QWidget* owner = nullptr, QPrinterFactory printers = {});
  ~TQtReportPrinter() override;
  bool Print(const std::string& title, const std::vector<ReportPage>& pages) override;
  PrintOutcome PrintAfterSetup(const std::string& title, const std::vector<ReportPage>& pages) override;

 private:
  std::unique_ptr<QPrinter> MakePrinter() const;

  QWidget* owner_;
  QPrinterFactory printers_;
};

using ReportPrinterFactory = std::function<std::unique_ptr<IReportPrinter>(QWidget* owner)>;

class TReportViewerDlg : public QDialog, public IReportViewer {
  Q_OBJECT
 public:
  // `printers` makes the printer of each print; empty: TQtReportPrinter.
  explicit TReportViewerDlg(QWidget* owner = nullptr, ReportPrinterFactory printers = {});

  // Remembers the name and, when it is not empty, shows the file's lines (CR LF or LF).
  void LoadFile(const std::string& fileName);
  void LoadFromFile(const std::string& path) override { LoadFile(path); }
  void AddLine(const std::string& line) override;
  void SetCaption(const std::string& caption) override;
  // Prints the lines as pages of 59 lines under the given job title; false when nothing was
  // printed.
  bool PrintReport(const std::string& title) override;
  int ShowModal() override;

  const std::string& FileName() const { return fileName_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  QPlainTextEdit* RichEdit() const { return richEdit_; }
  QPushButton* PrintBtn() const { return printBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }
  QPushButton* HelpBtn() const { return helpBtn_; }

 private:
  void PrintBtnClick();
  void ShowLines();

  ReportPrinterFactory printers_;
  std::string fileName_;
  std::vector<std::string> lines_;
  QPlainTextEdit* richEdit_ = nullptr;
  QPushButton* printBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QPushButton* helpBtn_ = nullptr;
};

// The viewer's font, 16 pixels high: "Courier New" when its characters have equal advances, else
// the first face that has them (the system's fixed-pitch face, then the common monospaced faces,
// then any installed face).
QFont ReportFont();
// `face` at the largest pixel size at which `lines` lines of its height and `columns` of its
// widest character fit `area` of `device`.
QFont FitReportFont(const QFont& face, QPaintDevice* device, const QRect& area, int lines, int columns);
// Paints the pages on the printer, one sheet each, in the viewer's face fitted to the printable
// area: a page's 59 lines, and the 80 columns of a listing (or its longest line), always fit.
bool PaintReportPages(QPrinter& printer, const std::vector<ReportPage>& pages);

}  // namespace plox
