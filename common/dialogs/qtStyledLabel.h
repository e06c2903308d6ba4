// A centred label in the given colour, pixel size and weight, the way the program's own forms
// draw their captions; `family` empty keeps the widget's font family.
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace plox {

QLabel* StyledLabel(QWidget* parent, const char* name, const QString& text, const QColor& color, int pixels,
                    bool bold, const QString& family = {});

}  // namespace plox
