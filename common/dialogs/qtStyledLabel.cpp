#include "common/dialogs/qtStyledLabel.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

namespace plox {

QLabel* StyledLabel(QWidget* parent, const char* name, const QString& text, const QColor& color, int pixels,
                    bool bold, const QString& family) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  QFont font = family.isEmpty() ? label->font() : QFont(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

}  // namespace plox
