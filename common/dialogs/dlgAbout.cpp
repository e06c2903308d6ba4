#include "common/dialogs/dlgAbout.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/DialogHelp.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About Box"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* grid = new QGridLayout(panel);
  auto bold = [panel](const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), panel);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
  };
  prodNameLbl_ = new QLabel(QStringLiteral("-Not Set-"), panel);
  prodNameLbl_->setObjectName(QStringLiteral("ProdNameLbl"));
  versionLbl_ = new QLabel(QStringLiteral("-Not Set-"), panel);
  versionLbl_->setObjectName(QStringLiteral("VersionLbl"));
  grid->addWidget(bold("Product Name:"), 0, 0);
  grid->addWidget(prodNameLbl_, 0, 1);
  grid->addWidget(bold("Version:"), 1, 0);
  grid->addWidget(versionLbl_, 1, 1);
  layout->addWidget(panel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("OKButton"));
  okButton_->setDefault(true);
  buttons->addWidget(okButton_);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  SetF1Help(this, kAboutHelpContext);
}

void TAboutBox::SetProductName(const std::string& name) { prodNameLbl_->setText(FromLatin(name)); }
void TAboutBox::SetVersion(const std::string& version) { versionLbl_->setText(FromLatin(version)); }
void TAboutBox::SetCaption(const std::string& caption) { setWindowTitle(FromLatin(caption)); }

int TAboutBox::ShowModal() {
  adjustSize();
  CenterOnScreen(this);
  return ModalResultOf(exec());
}

}  // namespace plox
