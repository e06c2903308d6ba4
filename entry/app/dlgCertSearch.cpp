/*
 * Runs a modal dialog that asks for a certificate number until one is found or the coder gives up.
 * Key releases in the edit pass through eventFilter to CertNoValKeyUp, which copies the text into
 * the rules, lets them decide, shows their text again and closes or stays. Leaving the edit runs
 * the rules' exit check from a zero-delay timer. Find wraps the run and reads the result from the
 * rules.
 */
#include "entry/app/dlgCertSearch.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox {

TCertSearchFrm::TCertSearchFrm(TVorelFile* mainFile, QWidget* owner) : QDialog(owner), rules_(mainFile) {
  setObjectName(QStringLiteral("CertSearchFrm"));
  setWindowTitle(QString::fromLatin1(kCertSearchCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* inner = new QVBoxLayout(group);
  auto* label = new QLabel(QStringLiteral("Enter Certificate Number To Find:"), group);
  label->setObjectName(QStringLiteral("Label1"));
  QFont font = label->font();
  font.setPixelSize(13);
  label->setFont(font);
  inner->addWidget(label);
  certNoVal_ = new TMaskEdit(TCertSearchRules::kEditMask, TCertSearchRules::kMaxLength, group);
  certNoVal_->setObjectName(QStringLiteral("CertNoVal"));
  certNoVal_->SetAutoSelect(false);
  inner->addWidget(certNoVal_);
  layout->addWidget(group);
  // Disabled and out of sight: Esc is the key handler's.
  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->setGeometry(-200, -200, 75, 25);
  cancelBtn_->setFocusPolicy(Qt::NoFocus);
  cancelBtn_->setEnabled(false);
  certNoVal_->installEventFilter(this);
  certNoVal_->Clear();
  CenterOverMainWindow(this);
}

int TCertSearchFrm::ShowModal() { return ModalResultOf(exec()); }

void TCertSearchFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterOverMainWindow(this);
  certNoVal_->setFocus();
}

void TCertSearchFrm::ShowRules() {
  // Written only when the rules have changed the text, so ordinary typing does not reset the edit.
  if (certNoVal_->Text() != rules_.text) certNoVal_->SetText(rules_.text);
}

void TCertSearchFrm::CertNoValKeyUp(CertSearchKey key) {
  rules_.text = certNoVal_->Text();
  const CertSearchOutcome outcome = rules_.KeyUp(key);
  ShowRules();
  switch (outcome) {
    case CertSearchOutcome::Found:
      // Set before closing, because hiding the dialog takes the focus from the edit and would
      // start an exit check on a search already decided.
      closing_ = true;
      accept();
      break;
    case CertSearchOutcome::Cancel:
      closing_ = true;
      reject();
      break;
    case CertSearchOutcome::Stay: certNoVal_->setFocus(); break;
  }
}

void TCertSearchFrm::CertNoValExit() {
  if (closing_ || !isVisible()) return;
  rules_.text = certNoVal_->Text();
  const bool back = rules_.Exit();
  ShowRules();
  if (back) certNoVal_->setFocus();
}

bool TCertSearchFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == certNoVal_) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        // Enter and Esc act when the key is released; the dialog's own handling of them is kept
        // out.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
        break;
      }
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases; only the real one counts, so a held Enter searches
        // once.
        if (key->isAutoRepeat()) break;
        const int k = key->key();
        // Other keys are passed on too, so the rules see the text after each of them.
        CertNoValKeyUp(k == Qt::Key_Return || k == Qt::Key_Enter ? CertSearchKey::Enter
                       : k == Qt::Key_Escape                      ? CertSearchKey::Escape
                                                                  : CertSearchKey::Other);
        return true;
      }
      case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window or a popup took the focus; the coder has not left the field.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        QPointer<TCertSearchFrm> self(this);
        // Waits until the focus has finished moving, so that the check can send it back.
        QTimer::singleShot(0, this, [self] {
          if (self) self->CertNoValExit();
        });
        break;
      }
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::optional<std::string> TCertSearchFrm::Find(TVorelFile* mainFile, QWidget* owner) {
  TCertSearchFrm dialog(mainFile, owner);
  dialog.ShowModal();
  // Anything but 1, such as Esc or the window's close button, means no number, so the modal result
  // is not needed.
  if (dialog.Tag() != 1) return std::nullopt;
  return dialog.FoundNumber();
}

}  // namespace plox
