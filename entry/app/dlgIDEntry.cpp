#include "entry/app/dlgIDEntry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "entry/app/clsMainWindowState.h"

namespace plox {

TIDEntryDlg::TIDEntryDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("IDEntryDlg"));
  setWindowTitle(QStringLiteral("User ID Entry Screen"));
  setFixedSize(224, 55);
  auto* layout = new QHBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Enter User ID: "), this);
  label->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(label);
  userIdVal_ = new QLineEdit(this);
  userIdVal_->setObjectName(QStringLiteral("UserIDVal"));
  userIdVal_->setMaxLength(8);
  userIdVal_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,8}")), userIdVal_));
  layout->addWidget(userIdVal_);

  connect(userIdVal_, &QLineEdit::textEdited, this, [this](const QString& text) {
    QString upper = text.toUpper();
    if (upper != text) {
      int caret = userIdVal_->cursorPosition();
      userIdVal_->setText(upper);
      userIdVal_->setCursorPosition(caret);
    }
    if (upper.size() == 8) UserIDValExit();
  });
  connect(userIdVal_, &QLineEdit::returnPressed, this, &TIDEntryDlg::UserIDValExit);

  CenterOnScreen(this);
}

std::string TIDEntryDlg::UserId() const { return ToLatin(userIdVal_->text().trimmed()); }

void TIDEntryDlg::UserIDValExit() {
  if (checking_) return;
  checking_ = true;
  if (!UserIdAccepted(ToLatin(userIdVal_->text()))) {
    ShowInfo(kUserIdMissingText);
    userIdVal_->clear();
    userIdVal_->setFocus();
  } else {
    accept();
  }
  checking_ = false;
}

std::optional<std::string> TIDEntryDlg::Ask(QWidget* owner) {
  TIDEntryDlg dialog(owner);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.UserId();
}

}  // namespace plox
