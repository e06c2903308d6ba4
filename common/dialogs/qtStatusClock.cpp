#include "common/dialogs/qtStatusClock.h"

#include <QLocale>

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

}  // namespace plox
