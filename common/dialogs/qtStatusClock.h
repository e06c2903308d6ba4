// A main window's status bar: its panels, and the text of its clock.
#pragma once

#include <QDateTime>
#include <QString>

#include <span>
#include <vector>

class QLabel;
class QStatusBar;

namespace plox {

// The clock: the system's short date with "/" between its fields, and its long time without the
// zone. A system without a language setting gets the United States' formats.
QString StatusClockText(const QDateTime& now);

// Sunken panels of the given widths, left to right, named "Panel0", "Panel1", ...
std::vector<QLabel*> AddStatusPanels(QStatusBar* bar, std::span<const int> widths);

// Paints the bar red (a run that must be seen to have failed), or back in the button colour.
void PaintStatusBar(QStatusBar* bar, bool red);

}  // namespace plox
