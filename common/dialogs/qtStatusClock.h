// The clock text of a main window's status bar: the system's short date with "/" between its
// fields, and its long time without the zone. A system without a language setting gets the
// United States' formats.
#pragma once

#include <QDateTime>
#include <QString>

namespace plox {

QString StatusClockText(const QDateTime& now);

}  // namespace plox
