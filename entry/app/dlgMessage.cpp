#include "entry/app/dlgMessage.h"

#include <QLabel>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "entry/app/qtCopyAnimation.h"

namespace plox {

TMsgDialog::TMsgDialog(QWidget* owner) : QDialog(owner) {
  Build();
  CenterOnScreen(this);
  show();
}

TMsgDialog::TMsgDialog(const QWidget& form) : QDialog(nullptr) {
  Build();
  CenterOverMainWindow(this, const_cast<QWidget*>(&form));
  show();
}

void TMsgDialog::Build() {
  setObjectName(QStringLiteral("MsgDialog"));
  setWindowTitle(QStringLiteral("Attention!"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setFixedSize(356, 154);

  messageTxt_ = new QLabel(this);
  messageTxt_->setObjectName(QStringLiteral("MessageTxt"));
  messageTxt_->setGeometry(7, 7, 341, 70);
  messageTxt_->setAlignment(Qt::AlignCenter);
  messageTxt_->setWordWrap(true);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(16);
  font.setBold(true);
  messageTxt_->setFont(font);

  animate_ = new TCopyAnimation(this);
  animate_->setObjectName(QStringLiteral("Animate"));
  animate_->setGeometry(38, 88, 272, 60);
  animate_->Start();
}

void TMsgDialog::SetMessage(const std::string& text) { messageTxt_->setText(FromLatin(text)); }

QWidget* TMsgDialog::CreateBusyForm(QWidget* parent, const std::string& caption, const std::string& text) {
  TMsgDialog* form = parent != nullptr ? new TMsgDialog(*parent) : new TMsgDialog();
  form->setWindowTitle(FromLatin(caption));
  form->SetMessage(text);
  return form;
}

}  // namespace plox
