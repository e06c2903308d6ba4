#include "common/base/qtProgressView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common/base/MessagePump.h"
#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"

namespace plox {

QtProgressView::QtProgressView(QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow) {
  setObjectName("ProgressDlg");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("ProgBar");
  bar_->setRange(MinValue(), MaxValue());
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setMinimumWidth(252);
  textLine_ = new QLabel(this);
  textLine_->setObjectName("TextLbl");
  textLine_->setVisible(false);
  cancel_ = new QPushButton("&Cancel", this);
  cancel_->setObjectName("CancelBtn");
  cancel_->setDefault(true);
  layout->addWidget(bar_);
  layout->addWidget(textLine_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
  cancel_->setFocus();
}

void QtProgressView::reject() { Cancel(); }

void QtProgressView::PaintCaption(const std::string& caption) { setWindowTitle(FromLatin(caption)); }

void QtProgressView::PaintRange(int min, int max) { bar_->setRange(min, max < min ? min : max); }

void QtProgressView::PaintPosition(int value) { bar_->setValue(value); }

void QtProgressView::PaintStyle(int style, int32_t fillColor) {
  if (style == 1) {
    const int red = fillColor & 0xFF, green = (fillColor >> 8) & 0xFF, blue = (fillColor >> 16) & 0xFF;
    bar_->setTextVisible(true);
    bar_->setStyleSheet(QString("QProgressBar { text-align: center; } QProgressBar::chunk { background-color: rgb(%1, %2, %3); }")
                            .arg(red)
                            .arg(green)
                            .arg(blue));
  } else {
    bar_->setTextVisible(false);
    bar_->setStyleSheet(QString());
  }
}

void QtProgressView::PaintTextLine(const std::string& text) { textLine_->setText(FromLatin(text)); }

void QtProgressView::PaintShowText(bool on) {
  textLine_->setVisible(on);
  adjustSize();
}

void QtProgressView::PaintVisible(bool on) {
  if (on) {
    show();
    raise();
  } else {
    hide();
  }
}

void QtProgressView::PaintCentre() {
  QWidget* main = mainWindow_ ? mainWindow_.data() : QApplication::activeWindow();
  if (main == nullptr || main == this) return;
  adjustSize();
  const QRect m = main->frameGeometry();
  const QRect f = frameGeometry();
  const QRect screenArea = main->screen() != nullptr ? main->screen()->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
  Rect placed = CenterDlgWithMainForm({f.left(), f.top(), f.width(), f.height()},
                                      {m.left(), m.top(), m.width(), m.height()}, screenArea.width(),
                                      screenArea.height());
  move(placed.left, placed.top);
}

void InstallQtProgressViews(QWidget* mainWindow) {
  QPointer<QWidget> main(mainWindow);
  SetProgressViewFactory([main]() -> std::unique_ptr<IProgressView> { return std::make_unique<QtProgressView>(main.data()); });
  SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
}

}  // namespace plox
