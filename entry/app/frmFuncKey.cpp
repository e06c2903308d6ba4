#include "entry/app/frmFuncKey.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace plox {

const char* const TFuncKeyFrm::kLines[7] = {
    "F1  --  Context Sensitive Help", "F3  --  Next AI Certificate",  "F5  --  Find Certificate",
    "F6  --  Show Processed Info",     "F7  --  Print Certificate",    "F8  --  Delete Certificate",
    "F9  --  Additional Information",
};

TFuncKeyFrm::TFuncKeyFrm(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FuncKeyFrm"));
  setWindowTitle(QStringLiteral("Function Keys (Alt-F1)"));
  setFixedSize(189, 151);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(2);
  for (int i = 0; i < 7; ++i) {
    auto* label = new QLabel(QString::fromLatin1(kLines[i]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    layout->addWidget(label);
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
}

void TFuncKeyFrm::keyPressEvent(QKeyEvent* event) {
  bool altF1 = event->key() == Qt::Key_F1 && (event->modifiers() & Qt::AltModifier);
  if (altF1 || event->key() == Qt::Key_Escape) {
    hide();
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TFuncKeyFrm::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && isVisible()) {
    hide();
    close();
  }
  return QWidget::event(event);
}

}  // namespace plox
