#include "common/dialogs/dlgProgress.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "common/base/MessagePump.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

namespace {
QColor ColorOf(int32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
constexpr int kOutOfView = 300;  // beyond the right edge of the client area
}  // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  update();
}

void TGauge::SetProgress(int value) {
  value_ = value;
  update();
}

int TGauge::PercentDone() const {
  if (max_ <= min_) return 0;
  const long long done = std::clamp(value_, min_, max_) - min_;
  return static_cast<int>(done * 100 / (max_ - min_));
}

void TGauge::SetForeColor(int32_t color) {
  foreColor_ = color;
  update();
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  painter.fillRect(area, palette().button());
  const int percent = PercentDone();
  painter.fillRect(QRect(area.left(), area.top(), area.width() * percent / 100, area.height()), ColorOf(foreColor_));
  painter.setPen(palette().buttonText().color());
  painter.drawText(area, Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
}

TProgressDlg::TProgressDlg(QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("ProgressDlg"));
  setModal(false);
  setFixedSize(kWidth, kHeight);

  progBar_ = new QProgressBar(this);
  progBar_->setObjectName(QStringLiteral("ProgBar"));
  progBar_->setGeometry(kOutOfView, 13, 285, 22);
  progBar_->setRange(10, 100);
  progBar_->setValue(20);
  progBar_->setTextVisible(false);

  gaugeBvl_ = new QFrame(this);
  gaugeBvl_->setObjectName(QStringLiteral("GaugeBvl"));
  gaugeBvl_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  gaugeBvl_->setGeometry(kOutOfView, 37, 285, 25);
  gauge_ = new TGauge(this);
  gauge_->setObjectName(QStringLiteral("Gauge"));
  gauge_->setGeometry(kOutOfView + 4, 40, 241, 19);

  textLbl_ = new QLabel(this);
  textLbl_->setObjectName(QStringLiteral("TextLbl"));
  textLbl_->setGeometry(kOutOfView, 94, 285, 17);
  textLbl_->hide();

  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->setGeometry(118, 46, 64, 21);
  cancelBtn_->setDefault(true);
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { Cancel(); });
  cancelBtn_->setFocus();

  // As created: the progress bar in view, the form in the middle of the screen.
  SetStyle(Style());
  PaintRange(MinValue(), MaxValue());
  CenterOnScreen(this);
}

void TProgressDlg::reject() { Cancel(); }

void TProgressDlg::PaintCaption(const std::string& caption) { setWindowTitle(FromLatin(caption)); }

void TProgressDlg::PaintRange(int min, int max) {
  progBar_->setRange(min, std::max(min, max));
  gauge_->SetRange(min, max);
}

void TProgressDlg::PaintPosition(int value) {
  gauge_->SetProgress(value);
  progBar_->setValue(std::clamp(value, progBar_->minimum(), progBar_->maximum()));
}

void TProgressDlg::PaintStyle(int style, int32_t fillColor) {
  if (style == 1) {
    gaugeBvl_->setGeometry(20, 13, 252, gaugeBvl_->height());
    gauge_->setGeometry(23, 16, 248, gauge_->height());
    gauge_->SetForeColor(fillColor);
    progBar_->move(kOutOfView, 13);
  } else {
    progBar_->setGeometry(20, 13, 252, progBar_->height());
    gaugeBvl_->move(kOutOfView, 13);
    gauge_->move(kOutOfView, 13);
  }
}

void TProgressDlg::PaintTextLine(const std::string& text) {
  textLbl_->setText(FromLatin(text));
  FitTextLine();
}

void TProgressDlg::FitTextLine() {
  // The form keeps its size and the line its place; a text wider than the line is shown in a
  // smaller type, never cut.
  QFont font = this->font();
  const QString text = textLbl_->text();
  const int room = textLbl_->contentsRect().width();
  constexpr qreal kSmallest = 5.0;
  while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > kSmallest) {
    font.setPointSizeF(std::max(kSmallest, font.pointSizeF() - 0.5));
  }
  textLbl_->setFont(font);
}

void TProgressDlg::PaintShowText(bool on) {
  if (on) {
    setFixedSize(kWidth, kHeightWithText);
    textLbl_->setGeometry(45, 46, kWidth - 45 - 8, textLbl_->height());
    FitTextLine();
    textLbl_->show();
    cancelBtn_->move(118, 78);
  } else {
    setFixedSize(kWidth, kHeight);
    textLbl_->hide();
    cancelBtn_->move(118, 46);
  }
}

void TProgressDlg::PaintVisible(bool on) {
  if (on) {
    show();
    raise();
  } else {
    hide();
  }
}

void TProgressDlg::PaintCentre() { CenterOverMainWindow(this, mainWindow_.data()); }

void InstallProgressDlg(QWidget* mainWindow) {
  QPointer<QWidget> main(mainWindow);
  SetProgressViewFactory([main]() -> std::unique_ptr<IProgressView> { return std::make_unique<TProgressDlg>(main.data()); });
  SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
}

}  // namespace plox
