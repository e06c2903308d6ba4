#include "entry/app/frmFuncKey.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "common/dialogs/qtDialogSupport.h"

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
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(2);
  for (int i = 0; i < 7; ++i) {
    auto* label = new QLabel(QString::fromLatin1(kLines[i]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    layout->addWidget(label);
  }
  // A single border: the card is as large as its lines need in its font (at least the designed
  // 189 x 151), and the operator cannot resize it.
  setFixedSize(sizeHint().expandedTo(QSize(189, 151)));
  CenterOnScreen(this);
  // It closes as soon as another window becomes active: what opens meanwhile belongs elsewhere.
  SetOwnsNoDialog(this);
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
