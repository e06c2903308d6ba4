/*
 * Asks for a certificate number and leaves the answer in rule_.field, which the caller reads once
 * ShowModal has returned. Enter and Esc reach CertNoValKeyUp when the key is released, either from
 * the field through the event filter or from the dialog itself. That method copies the typed text
 * into the rule, lets the rule decide, and shows the rule's text again.
 */
#include "coding/frontend/dlgQuilSearch.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "common/base/UserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {

TCertSearchFrm::TCertSearchFrm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("CertSearchFrm"));
  setWindowTitle(QString::fromLatin1(kCertSearchCaption));
  // No border icons; on top of the other windows.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QString::fromLatin1(kCertSearchLabel), this);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  layout->addWidget(label);
  certNoVal_ = new TMaskEdit(kCertSearchMask, 6, this);
  certNoVal_->setObjectName(QStringLiteral("CertNoVal"));
  certNoVal_->setFont(bold);
  layout->addWidget(certNoVal_);
  certNoVal_->SetText({});
  certNoVal_->installEventFilter(this);
}

bool TCertSearchFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == certNoVal_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter || key == Qt::Key_Escape) {
      // Enter and Esc act when the key comes up, as the field's own handler does.
      if (event->type() == QEvent::KeyRelease) CertNoValKeyUp(enter ? CertSearchKey::Enter : CertSearchKey::Escape);
      // Press and release both end here; a release let through could reach keyReleaseEvent and run
      // the rule a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int TCertSearchFrm::ShowModal() {
  rule_.field.clear();
  certNoVal_->SetText({});
  CenterOnScreen(this);
  certNoVal_->setFocus(Qt::OtherFocusReason);
  return ModalResultOf(exec());
}

void TCertSearchFrm::CertNoValKeyUp(CertSearchKey key) {
  rule_.field = certNoVal_->Text();
  const bool close = rule_.KeyUp(key);
  certNoVal_->SetText(rule_.field);
  // Calling done() directly bypasses the clearing in reject(), so an accepted number survives.
  if (close) done(rule_.field.empty() ? QDialog::Rejected : QDialog::Accepted);
}

void TCertSearchFrm::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc act when the key comes up, as in the field's own handler.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    // QDialog would answer an Esc press with reject(), closing the window before the release could
    // reach the rule.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TCertSearchFrm::keyReleaseEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: CertNoValKeyUp(CertSearchKey::Enter); return;
    case Qt::Key_Escape: CertNoValKeyUp(CertSearchKey::Escape); return;
    default: QDialog::keyReleaseEvent(event);
  }
}

// An Enter that did not close the dialog may have left text in rule_.field, so Field() must be
// emptied here as well.
void TCertSearchFrm::reject() {
  // The window closed otherwise: no search.
  rule_.field.clear();
  certNoVal_->SetText({});
  QDialog::reject();
}

}  // namespace plox::quil
