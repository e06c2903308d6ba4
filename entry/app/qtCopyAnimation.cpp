#include "entry/app/qtCopyAnimation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace plox {

TCopyAnimation::TCopyAnimation(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(60);
  connect(&timer_, &QTimer::timeout, this, [this] {
    frame_ = (frame_ + 1) % kFrames;
    update();
  });
}

void TCopyAnimation::Start() { timer_.start(); }

void TCopyAnimation::Stop() {
  timer_.stop();
  frame_ = kFrames - 1;
  update();
}

namespace {
void DrawFolder(QPainter& p, QRectF box) {
  QPainterPath tab;
  tab.addRoundedRect(QRectF(box.left(), box.top(), box.width() * 0.45, box.height() * 0.3), 2, 2);
  p.setPen(QPen(QColor(120, 90, 20), 1));
  p.setBrush(QColor(230, 190, 80));
  p.drawPath(tab);
  p.drawRoundedRect(QRectF(box.left(), box.top() + box.height() * 0.15, box.width(), box.height() * 0.85), 3, 3);
}
}  // namespace

void TCopyAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal h = height();
  const qreal folderW = std::min<qreal>(h * 1.0, width() * 0.2);
  const qreal folderH = folderW * 0.75;
  const QRectF from(4, h - folderH - 4, folderW, folderH);
  const QRectF to(width() - folderW - 4, h - folderH - 4, folderW, folderH);
  DrawFolder(p, from);
  DrawFolder(p, to);

  // The sheet travels along an arc from the left folder to the right one.
  const qreal t = static_cast<qreal>(frame_) / (kFrames - 1);
  const qreal x0 = from.center().x(), x1 = to.center().x();
  const qreal x = x0 + (x1 - x0) * t;
  const qreal lift = (h - folderH) * 0.9;
  const qreal y = from.top() - std::sin(t * M_PI) * lift;
  const qreal sheetW = folderW * 0.45, sheetH = folderW * 0.55;
  p.save();
  p.translate(x, y);
  p.rotate(-20 + 40 * t);
  p.setPen(QPen(Qt::darkGray, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(-sheetW / 2, -sheetH / 2, sheetW, sheetH));
  p.setPen(QPen(QColor(80, 80, 200), 1));
  for (int i = 1; i <= 3; ++i) {
    qreal ly = -sheetH / 2 + i * sheetH / 4.5;
    p.drawLine(QPointF(-sheetW / 2 + 3, ly), QPointF(sheetW / 2 - 3, ly));
  }
  p.restore();
}

}  // namespace plox
