#include "common/dialogs/dlgReportVwr.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"
#include "common/base/strfuns.h"
#include "common/dialogs/DialogHelp.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/platform/atomic_file.h"

namespace plox {

namespace {

// True when the face gives every character the same advance, as the columns of a report need
// (the face's own "fixed pitch" mark is not enough: some monospaced faces leave it unset, and a
// substitute face may carry it wrongly).
bool HasEqualAdvances(const QFont& font) {
  const QFontMetricsF metrics(font);
  const qreal narrow = metrics.horizontalAdvance(QStringLiteral("iiii"));
  const qreal wide = metrics.horizontalAdvance(QStringLiteral("WWWW"));
  return narrow > 0 && qAbs(narrow - wide) < 0.01 * wide;
}

QFont FaceOfPixelSize(const QString& family, int pixels) {
  QFont font(family);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixels);
  return font;
}

// The widest report line: the 80 columns of the listings, or more when a line is longer.
int ReportColumns(const std::vector<ReportPage>& pages) {
  size_t columns = 80;
  for (const ReportPage& page : pages) {
    for (const std::string& line : page) columns = std::max(columns, line.size());
  }
  return static_cast<int>(columns);
}

}  // namespace

QFont ReportFont() {
  constexpr int kPixels = 16;
  QStringList families = {QStringLiteral("Courier New"),
                          QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                          QStringLiteral("DejaVu Sans Mono"),
                          QStringLiteral("Liberation Mono"),
                          QStringLiteral("Noto Sans Mono"),
                          QStringLiteral("Noto Mono"),
                          QStringLiteral("Monospace")};
  families += QFontDatabase::families();
  for (const QString& family : families) {
    const QFont font = FaceOfPixelSize(family, kPixels);
    if (HasEqualAdvances(font)) return font;
  }
  return FaceOfPixelSize(families.front(), kPixels);
}

QFont FitReportFont(const QFont& face, QPaintDevice* device, const QRect& area, int lines, int columns) {
  QFont font = face;
  // From the size that the lines' height allows, down until the widest line fits as well.
  int pixels = std::max(1, area.height() / std::max(1, lines));
  const QString widest(columns, QLatin1Char('W'));
  for (; pixels > 1; --pixels) {
    font.setPixelSize(pixels);
    const QFontMetricsF metrics(font, device);
    if (metrics.height() * lines <= area.height() && metrics.horizontalAdvance(widest) <= area.width()) break;
  }
  font.setPixelSize(pixels);
  return font;
}

bool PaintReportPages(QPrinter& printer, const std::vector<ReportPage>& pages) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The canvas takes the viewer's face, at the size at which a page's lines and the widest line
  // fit the printable area of the paper.
  const QRect area(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  const QFont font = FitReportFont(ReportFont(), &printer, area, kReportLinesPerPage, ReportColumns(pages));
  painter.setFont(font);
  const QFontMetricsF metrics(font, &printer);
  bool first = true;
  for (const ReportPage& page : pages) {
    if (!first && !printer.newPage()) {
      painter.end();
      return false;
    }
    first = false;
    qreal y = 0;
    for (const std::string& line : page) {
      painter.drawText(QPointF(0, y + metrics.ascent()), FromLatin(line));
      y += metrics.height();
    }
  }
  return painter.end();
}

TQtReportPrinter::TQtReportPrinter(QWidget* owner, QPrinterFactory printers)
    : owner_(owner), printers_(std::move(printers)) {}

TQtReportPrinter::~TQtReportPrinter() = default;

std::unique_ptr<QPrinter> TQtReportPrinter::MakePrinter() const {
  return printers_ ? printers_() : std::make_unique<QPrinter>(QPrinter::HighResolution);
}

bool TQtReportPrinter::Print(const std::string& title, const std::vector<ReportPage>& pages) {
  const std::unique_ptr<QPrinter> printer = MakePrinter();
  if (!printer) return false;
  if (!printers_ && QPrinterInfo::defaultPrinterName().isEmpty()) {
    QPrintDialog choose(printer.get(), owner_);
    if (choose.exec() != QDialog::Accepted) return false;
  }
  printer->setDocName(FromLatin(title));
  return PaintReportPages(*printer, pages);
}

PrintOutcome TQtReportPrinter::PrintAfterSetup(const std::string& title, const std::vector<ReportPage>& pages) {
  const std::unique_ptr<QPrinter> printer = MakePrinter();
  if (!printer) return PrintOutcome::kFailed;
  QPrintDialog setup(printer.get(), owner_);
  setup.setObjectName(QStringLiteral("PrinterSetupDialog"));
  if (setup.exec() != QDialog::Accepted) return PrintOutcome::kCancelled;
  printer->setDocName(FromLatin(title));
  return PaintReportPages(*printer, pages) ? PrintOutcome::kPrinted : PrintOutcome::kFailed;
}

TReportViewerDlg::TReportViewerDlg(QWidget* owner, ReportPrinterFactory printers)
    : QDialog(owner), printers_(std::move(printers)) {
  setObjectName(QStringLiteral("ReportViewerDlg"));
  setWindowTitle(QStringLiteral("Report Viewer Dialog"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  resize(720, 480);
  if (!printers_) printers_ = [](QWidget* printerOwner) { return std::make_unique<TQtReportPrinter>(printerOwner); };

  auto* layout = new QVBoxLayout(this);
  richEdit_ = new QPlainTextEdit(this);
  richEdit_->setObjectName(QStringLiteral("RichEdit"));
  richEdit_->setReadOnly(true);
  richEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  richEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  richEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  richEdit_->setFont(ReportFont());
  layout->addWidget(richEdit_);

  auto* panel = new QHBoxLayout;
  printBtn_ = new QPushButton(QStringLiteral("&Print"), this);
  printBtn_->setObjectName(QStringLiteral("PrintBtn"));
  cancelBtn_ = new QPushButton(QStringLiteral("&Close"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  helpBtn_ = new QPushButton(QStringLiteral("&Help"), this);
  helpBtn_->setObjectName(QStringLiteral("HelpBtn"));
  panel->addStretch();
  panel->addWidget(printBtn_);
  panel->addWidget(cancelBtn_);
  panel->addWidget(helpBtn_);
  layout->addLayout(panel);
  connect(printBtn_, &QPushButton::clicked, this, &TReportViewerDlg::PrintBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpBtn_, &QPushButton::clicked, this, [] { OpenDialogHelp(kReportViewerHelpButtonContext); });
  SetF1Help(this, HelpContextFor(ProgramFileName(), kReportViewerHelp));
  CenterOnScreen(this);
}

void TReportViewerDlg::LoadFile(const std::string& fileName) {
  fileName_ = fileName;
  if (fileName.empty()) return;
  std::string text;
  if (!ReadWholeFile(fileName, text)) {
    ShowMessage("Cannot open file \"" + fileName + "\".");
    return;
  }
  lines_ = split_lines(text);
  ShowLines();
}

void TReportViewerDlg::ShowLines() {
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(lines_.size()));
  for (const std::string& line : lines_) shown << FromLatin(line);
  richEdit_->setPlainText(shown.join(QLatin1Char('\n')));
}

void TReportViewerDlg::AddLine(const std::string& line) {
  lines_.push_back(line);
  richEdit_->appendPlainText(FromLatin(line));
}

void TReportViewerDlg::SetCaption(const std::string& caption) { setWindowTitle(FromLatin(caption)); }

bool TReportViewerDlg::PrintReport(const std::string& title) {
  std::unique_ptr<IReportPrinter> printer = printers_(this);
  return printer != nullptr && printer->Print(title, ReportPages(lines_));
}

void TReportViewerDlg::PrintBtnClick() {
  if (!PrintReport(ToLatin(windowTitle()))) {
    ShowMessage("The report could not be printed.");
    return;
  }
  ShowMessage("File sent to printer.");
  reject();
}

int TReportViewerDlg::ShowModal() { return ModalResultOf(exec()); }

}  // namespace plox
