#include "entry/app/dlgProcessed.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "common/base/SharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

namespace {
QLabel* Centred(QWidget* parent, const QString& text, const char* name = nullptr, bool bold = false) {
  auto* label = new QLabel(text, parent);
  if (name != nullptr) label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  if (bold) {
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
  }
  return label;
}
}  // namespace

TProcessedDlg::TProcessedDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("ProcessedDlg"));
  setWindowTitle(QStringLiteral("Processing Results"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(312, 323);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  frame->setLayout(grid);
  grid->addWidget(Centred(frame, QStringLiteral("Records"), nullptr, true), 0, 1);
  grid->addWidget(Centred(frame, QStringLiteral("Terms"), nullptr, true), 0, 2);
  struct Row {
    const char* heading;
    const char* records;
    const char* terms;
  } rows[] = {
      {"Processed :", "ProcessRecLbl", "ProcessTrmLbl"},
      {"Complete ", "CompleteRecLbl", "CompleteTrmLbl"},
      {"Incomplete ", "IncompRecLbl", "IncompTrmLbl"},
      {"% Complete", "PercentCompRecLbl", "PercentCompTrmLbl"},
  };
  int r = 1;
  for (const Row& row : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(row.heading), frame), r, 0);
    grid->addWidget(Centred(frame, QStringLiteral("0"), row.records), r, 1);
    grid->addWidget(Centred(frame, QStringLiteral("0"), row.terms), r, 2);
    ++r;
  }
  grid->addWidget(new QLabel(QStringLiteral("Time:"), frame), r, 0);
  grid->addWidget(Centred(frame, QStringLiteral("0:00"), "TimeValLbl"), r, 1, 1, 2);
  layout->addWidget(frame);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  auto* prompt = Centred(this, QStringLiteral("Would you like to print the processing results?"), "PromptLbl");
  prompt->setWordWrap(true);
  layout->addWidget(prompt);

  auto* buttons = new QHBoxLayout();
  auto* yes = new QPushButton(QStringLiteral("&Yes"), this);
  yes->setObjectName(QStringLiteral("YesBtn"));
  auto* no = new QPushButton(QStringLiteral("&No"), this);
  no->setObjectName(QStringLiteral("NoBtn"));
  yes->setAutoDefault(false);
  no->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(yes);
  buttons->addWidget(no);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(yes, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(no, &QPushButton::clicked, this, [this] { done(mrNo); });

  CenterOnScreen(this);
}

QLabel* TProcessedDlg::Value(const char* name) const { return findChild<QLabel*>(QString::fromLatin1(name)); }

void TProcessedDlg::Show(const TProcessingResults& results) {
  setWindowTitle(FromLatin(results.caption));
  Value("ProcessRecLbl")->setText(FromLatin(results.processedRecords));
  Value("ProcessTrmLbl")->setText(FromLatin(results.processedTerms));
  Value("CompleteRecLbl")->setText(FromLatin(results.completeRecords));
  Value("CompleteTrmLbl")->setText(FromLatin(results.completeTerms));
  Value("IncompRecLbl")->setText(FromLatin(results.incompleteRecords));
  Value("IncompTrmLbl")->setText(FromLatin(results.incompleteTerms));
  Value("PercentCompRecLbl")->setText(FromLatin(results.percentCompleteRecords));
  Value("PercentCompTrmLbl")->setText(FromLatin(results.percentCompleteTerms));
  Value("TimeValLbl")->setText(FromLatin(results.time));
}

int TProcessedDlg::Run(const TProcessingResults& results, QWidget* owner) {
  TProcessedDlg dialog(owner);
  dialog.Show(results);
  int result = dialog.exec();
  return result == mrYes ? mrYes : mrNo;
}

TProcessingResults ProcessingResultsOf(const ProcessResultsTexts& texts) {
  TProcessingResults r;
  if (!texts.caption.empty()) r.caption = texts.caption;
  r.processedRecords = texts.processedRecords;
  r.processedTerms = texts.processedTerms;
  r.completeRecords = texts.completeRecords;
  r.completeTerms = texts.completeTerms;
  r.incompleteRecords = texts.incompleteRecords;
  r.incompleteTerms = texts.incompleteTerms;
  r.percentCompleteRecords = texts.percentCompleteRecords;
  r.percentCompleteTerms = texts.percentCompleteTerms;
  r.time = texts.time;
  return r;
}

int TProcessedResultsView::ShowResults(const ProcessResultsTexts& results) {
  return TProcessedDlg::Run(ProcessingResultsOf(results), owner_);
}

void TProcessedResultsView::PrintReport(const std::vector<std::string>& lines, const std::string& title) {
  std::unique_ptr<IReportViewer> viewer = SharedDialogs().CreateReportViewer();
  for (const std::string& line : lines) viewer->AddLine(line);
  viewer->PrintReport(title);
}

}  // namespace plox
