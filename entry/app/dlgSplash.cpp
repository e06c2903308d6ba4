#include "entry/app/dlgSplash.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtStyledLabel.h"
#include "entry/app/qtCopyAnimation.h"

namespace plox {

TSplashForm::TSplashForm(QWidget* owner) : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SplashForm"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(426, 289);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* splashPnl = new QFrame(this);
  splashPnl->setObjectName(QStringLiteral("SplashPnl"));
  splashPnl->setFrameStyle(QFrame::Panel | QFrame::Raised);
  outer->addWidget(splashPnl);

  auto* panelLayout = new QVBoxLayout(splashPnl);
  panelLayout->setContentsMargins(8, 8, 8, 8);
  auto* bvlPnl = new QFrame(splashPnl);
  bvlPnl->setObjectName(QStringLiteral("BvlPnl"));
  bvlPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bvlPnl->setLineWidth(2);
  panelLayout->addWidget(bvlPnl);

  auto* layout = new QVBoxLayout(bvlPnl);
  layout->setSpacing(4);
  const QString arial = QStringLiteral("Arial");
  titleLbl_ = StyledLabel(bvlPnl, "TitleLbl", QStringLiteral("DKVOREL Application"), Qt::red, 29, true, arial);
  titleLbl_->setWordWrap(true);
  layout->addWidget(titleLbl_);
  layout->addWidget(StyledLabel(bvlPnl, "Label3", QStringLiteral("Plox Record System"), Qt::blue, 24, false, arial));
  layout->addWidget(StyledLabel(bvlPnl, "Label2", QStringLiteral("ZORN Central Office"), Qt::blue, 16, true, arial));

  animate1_ = new TCopyAnimation(bvlPnl);
  animate1_->setObjectName(QStringLiteral("Animate1"));
  animate1_->setFixedSize(272, 60);
  layout->addWidget(animate1_, 0, Qt::AlignHCenter);
  layout->addWidget(
      StyledLabel(bvlPnl, "StaticText1", QStringLiteral("Opening Files, Please Wait..."), Qt::blue, 24, false, arial));

  CenterOnScreen(this);
}

void TSplashForm::SetTitle(const std::string& text) { titleLbl_->setText(FromLatin(text)); }

void TSplashForm::showEvent(QShowEvent* event) {
  animate1_->Start();
  QWidget::showEvent(event);
}

void TSplashForm::closeEvent(QCloseEvent* event) {
  animate1_->Stop();
  QWidget::closeEvent(event);
}

void TSplashForm::hideEvent(QHideEvent* event) {
  animate1_->Stop();
  QWidget::hideEvent(event);
}

}  // namespace plox
