#include "coding/frontend/dlgQCSkipVal.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {

TQC_IntervalDlg::TQC_IntervalDlg(TIntervalRule& rule, QWidget* owner) : QDialog(owner), rule_(rule) {
  setObjectName("QC_IntervalDlg");
  setWindowTitle(QString::fromLatin1(rule_.Caption().c_str()));
  setFixedSize(218, 68);
  skipValLbl_ = new QLabel(QString::fromLatin1(rule_.Label().c_str()), this);
  skipValLbl_->setObjectName("SkipValLbl");
  skipValLbl_->move(16, 24);
  skipValEc_ = new TMaskEdit(this);
  skipValEc_->setObjectName("SkipValEc");
  skipValEc_->ShowEngineOf(&rule_.Edit());
  skipValEc_->setGeometry(152, 24, 25, skipValEc_->sizeHint().height());
  // The label is as wide as its text; the edit stays at its place to the right of it.
  skipValLbl_->adjustSize();
  skipValEc_->installEventFilter(this);
  skipValEc_->setFocus();
}

void TQC_IntervalDlg::ShowModal() {
  if (rule_.Closed()) return;
  exec();
}

void TQC_IntervalDlg::CloseWith(void (TIntervalRule::*how)()) {
  (rule_.*how)();
  skipValEc_->Refresh();
  closing_ = true;
  done(0);
}

namespace {
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
}  // namespace

void TQC_IntervalDlg::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event->key())) {
    CloseWith(&TIntervalRule::Enter);
  } else if (event->key() == Qt::Key_Escape) {
    CloseWith(&TIntervalRule::Escape);
  } else {
    QDialog::keyPressEvent(event);
  }
}

bool TQC_IntervalDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (IsEnter(key) || key == Qt::Key_Escape) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TQC_IntervalDlg::reject() {
  if (closing_) {
    QDialog::reject();
    return;
  }
  CloseWith(&TIntervalRule::Escape);
}

void TQC_IntervalDlg::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    rule_.CloseBox();
    closing_ = true;
  }
  event->accept();
}

void InstallIntervalDialogForm(QWidget* owner) {
  SetIntervalDialogRunner([owner](const TIntervalDialogRequest& request) {
    TIntervalRule rule(request);
    TQC_IntervalDlg dialog(rule, owner);
    dialog.ShowModal();
    return rule.Answer();
  });
}

void RemoveIntervalDialogForm() { SetIntervalDialogRunner({}); }

}  // namespace plox::quil
