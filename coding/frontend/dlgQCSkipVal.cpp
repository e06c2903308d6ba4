/*
 * Asks for one short number in a fixed-size modal dialog whose text and answer live in a rule
 * object. Enter, Esc and the close box each call their own closing method of the rule, while the
 * form shows the rule's edit and ends itself. closing_ tells a closing already reported to the
 * rule from one that still has to be. The installed runner builds a rule for each request, runs
 * the dialog over it and returns the rule's answer.
 */
#include "coding/frontend/dlgQCSkipVal.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {

TQC_IntervalDlg::TQC_IntervalDlg(TIntervalRule& rule, QWidget* owner) : QDialog(owner), rule_(rule) {
  setObjectName("QC_IntervalDlg");
  setWindowTitle(QString::fromLatin1(rule_.Caption().c_str()));
  skipValLbl_ = new QLabel(QString::fromLatin1(rule_.Label().c_str()), this);
  skipValLbl_->setObjectName("SkipValLbl");
  skipValLbl_->move(16, 24);
  skipValLbl_->adjustSize();
  skipValEc_ = new TMaskEdit(this);
  skipValEc_->setObjectName("SkipValEc");
  skipValEc_->ShowEngineOf(&rule_.Edit());
  // The label is as wide as its text in its font; the edit stands at its place to the right of
  // it, or further right where the label needs the room, wide enough for three digits, and the
  // client area (218 x 68 as designed) grows with them.
  const int editLeft = std::max(152, skipValLbl_->geometry().right() + 1 + 4);
  const int editWidth = std::max(25, skipValEc_->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 10);
  skipValEc_->setGeometry(editLeft, 24, editWidth, skipValEc_->sizeHint().height());
  // QRect::right() is left + width - 1, hence the + 1: an edit at 152 that is 60 wide has right()
  // 211, and 211 + 1 + 16 makes the dialog 228 wide.
  setFixedSize(std::max(218, skipValEc_->geometry().right() + 1 + 16), 68);
  CenterOnScreen(this);
  skipValEc_->installEventFilter(this);
  skipValEc_->setFocus();
}

void TQC_IntervalDlg::ShowModal() {
  if (rule_.Closed()) return;
  exec();
}

// The rule closes first, so that the refresh shows the text it settled on. closing_ comes before
// done(), so a close event raised by it does not report the close box as well.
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
  // Accepting hides the dialog, which ends exec() without a call to done().
  event->accept();
}

void InstallIntervalDialogForm(QWidget* owner) {
  SetIntervalDialogRunner([owner](const TIntervalDialogRequest& request) {
    // Declared before the dialog, which holds a reference to it, and so destroyed after it.
    TIntervalRule rule(request);
    TQC_IntervalDlg dialog(rule, owner);
    dialog.ShowModal();
    return rule.Answer();
  });
}

void RemoveIntervalDialogForm() { SetIntervalDialogRunner({}); }

}  // namespace plox::quil
