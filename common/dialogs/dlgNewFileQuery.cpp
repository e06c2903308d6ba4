#include "common/dialogs/dlgNewFileQuery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/base/strfuns.h"
#include "common/dialogs/DialogHelp.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox {

TNewFileQuery::TNewFileQuery(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("NewFileQuery"));
  setWindowTitle(QStringLiteral("File Name"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Enter New File Name:"), this);
  label->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(label);
  newFileName_ = new TMaskEdit(kEditMask, kMaxLength, this);
  newFileName_->setObjectName(QStringLiteral("NewFileName"));
  newFileName_->SetUpperCase(true);
  newFileName_->SetAutoSelect(false);
  layout->addWidget(newFileName_);
  auto* buttons = new QHBoxLayout;
  okBtn_ = new QPushButton(QStringLiteral("OK"), this);
  okBtn_->setObjectName(QStringLiteral("OKbtn"));
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(okBtn_);
  buttons->addWidget(cancelBtn_);
  layout->addLayout(buttons);
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  connect(newFileName_, &TMaskEdit::changed, this, &TNewFileQuery::NewFileNameChange);
  newFileName_->Clear();
  SetF1Help(this, HelpContextFor(ProgramFileName(), kNewFileQueryHelp));
}

void TNewFileQuery::NewFileNameChange() {
  if (static_cast<int>(trim(newFileName_->Text()).size()) == newFileName_->MaxLength()) okBtn_->setFocus();
}

void TNewFileQuery::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  newFileName_->setFocus();
}

int TNewFileQuery::ShowModal() {
  adjustSize();
  CenterOnScreen(this);
  return ModalResultOf(exec());
}

std::string TNewFileQuery::Text() const { return newFileName_->Text(); }

void TNewFileQuery::SetText(const std::string& text) { newFileName_->SetText(text); }
int TNewFileQuery::MaxLength() const { return newFileName_->MaxLength(); }
void TNewFileQuery::SetCaption(const std::string& caption) { setWindowTitle(FromLatin(caption)); }

}  // namespace plox
