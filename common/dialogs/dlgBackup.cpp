#include "common/dialogs/dlgBackup.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/dlgUtilities.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TBackupDlg::TBackupDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("BackupDlg"));
  setWindowTitle(QString::fromLatin1(kBackupCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("BackupListLb"));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->installEventFilter(this);
  layout->addWidget(list_);
  check_ = new QCheckBox(QStringLiteral("Remove files when done"), this);
  check_->setObjectName(QStringLiteral("BackupCheckBox"));
  layout->addWidget(check_);
  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  layout->addWidget(bevel);
  auto* buttons = new QHBoxLayout;
  okBtn_ = new QPushButton(QStringLiteral("&Start"), this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  closeBtn_ = new QPushButton(QStringLiteral("&Close"), this);
  closeBtn_->setObjectName(QStringLiteral("CloseBtn"));
  helpBtn_ = new QPushButton(QStringLiteral("&Help"), this);
  helpBtn_->setObjectName(QStringLiteral("HelpBtn"));
  buttons->addStretch();
  buttons->addWidget(okBtn_);
  buttons->addWidget(closeBtn_);
  buttons->addWidget(helpBtn_);
  layout->addLayout(buttons);

  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ops_.Click(list_->row(item)); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int result = ops_.DoubleClick(list_->row(item));
    if (result != mrNone) Finish(result);
  });
  connect(check_, &QCheckBox::toggled, this, [this](bool on) { ops_.RemoveFilesChecked = on; });
  connect(okBtn_, &QPushButton::clicked, this, &TBackupDlg::OKBtnClick);
  connect(closeBtn_, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(helpBtn_, &QPushButton::clicked, this, [] { OpenDialogHelp(kBackupHelpContext); });
  SetF1Help(this, kBackupHelpContext);

  ops_.SetCaptionListener([this](const std::string& caption) { setWindowTitle(FromLatin(caption)); });
  ops_.SetFolderChooser([this](const std::string& start) { return TdmUtil::SelectFolder(this, start); });
  ops_.SetOpenDialog([this](TFileCmDlgInfo& info) { return TdmUtil(this).ExecuteOpenDialog(info); });
  ops_.SetBusyListener([](bool busy) {
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  });
}

void TBackupDlg::FillList() {
  list_->clear();
  const QFontMetrics metrics(list_->font());
  int widest = 0;
  for (const std::string& target : ops_.Targets()) {
    const QString text = FromLatin(target);
    list_->addItem(text);
    widest = std::max(widest, metrics.horizontalAdvance(text) + metrics.horizontalAdvance(QLatin1Char('X')));
  }
  list_->setMinimumWidth(std::min(widest + 24, 640));
  if (ops_.Selected() >= 0) list_->setCurrentRow(ops_.Selected());
}

void TBackupDlg::SetBackupMode() {
  ops_.SetBackupMode();
  FillList();
}

void TBackupDlg::SetCentralBackupMode() {
  ops_.SetCentralBackupMode();
  FillList();
}

void TBackupDlg::SetRestoreMode() {
  ops_.SetRestoreMode();
  FillList();
}

void TBackupDlg::SetFloppyChoiceMode() {
  ops_.SetFloppyChoiceMode();
  FillList();
}

void TBackupDlg::SetRemoveFilesVisible(bool visible) { check_->setVisible(visible); }

bool TBackupDlg::RemoveFilesChecked() const { return check_->isChecked(); }

void TBackupDlg::Finish(int result) { done(result); }

void TBackupDlg::OKBtnClick() {
  Finish(ops_.Start());
}

bool TBackupDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      const int row = list_->currentRow();
      const int result = ops_.Enter(row);
      if (result != mrNone) Finish(result);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int TBackupDlg::ShowModal() {
  adjustSize();
  CenterOnScreen(this);
  list_->setFocus();
  const int result = ModalResultOf(exec());
  // Closed as Esc closes it because the program is to end: nothing was written, and it says so.
  if (result != mrOk) ops_.StoppedBeforeStart();
  return result;
}

bool TBackupDlg::RunRestore() { return ops_.RunRestore(); }

}  // namespace plox
