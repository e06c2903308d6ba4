#include "common/dialogs/qtStatusClock.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QLocale>
#include <QStatusBar>

namespace plox {

QString StatusClockText(const QDateTime& now) {
  QLocale locale = QLocale::system();
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
  for (QChar& c : dateFormat) {
    if (c == '.' || c == '-') c = '/';
  }
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  timeFormat.remove(QLatin1Char('t'));
  return now.date().toString(dateFormat) + QLatin1Char(' ') + locale.toString(now.time(), timeFormat.trimmed());
}

void PaintStatusBar(QStatusBar* bar, bool red) {
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, red ? QColor(Qt::red) : QApplication::palette().color(QPalette::Button));
  bar->setPalette(palette);
}

std::vector<QLabel*> AddStatusPanels(QStatusBar* bar, std::span<const int> widths) {
  std::vector<QLabel*> panels;
  for (const int width : widths) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("Panel%1").arg(panels.size()));
    panel->setFixedWidth(width);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addWidget(panel);
    panels.push_back(panel);
  }
  return panels;
}

}  // namespace plox
