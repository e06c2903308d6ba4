// What a newcomer sees of a dialog on the screen: every text of its labels, check boxes, radio
// buttons, push buttons and group boxes whole, and its frame on the screen. Each text is measured
// with its own control's font, so the check holds whatever fonts the machine has.
//
// A text is cut when it is wider or taller than the part of its control it is drawn in, when the
// control's parents cut it off, or when a control stacked above it covers it; a list that is not
// typed into cuts an item wider than the part that shows the chosen item. A control lying
// wholly outside its parent (a button that only serves Esc) is out of view on purpose; a scroll
// area shows the rest of what it holds when scrolled.
//
// Opens and Shows inspect a dialog as a program opens it and list it in Opened(), which the
// test program writes out at its end.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

#include "common/dialogs/ModalDriver_test.h"

namespace plox::testing {

// The text as drawn: "&&" is an ampersand, a single '&' marks the mnemonic and is not drawn.
inline QString ShownText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The control's name (its class when it has none) and its text.
inline QString Describe(const QWidget* w) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
  else if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
  else if (auto* group = qobject_cast<const QGroupBox*>(w)) text = group->title();
  const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

// The width and height the text needs in the control's own font, lines broken at "\n".
inline QSize TextSize(const QWidget* control, const QString& text, bool richText) {
  if (richText) {
    QTextDocument document;
    document.setDefaultFont(control->font());
    document.setDocumentMargin(0);
    document.setHtml(text);
    return document.size().toSize();
  }
  const QFontMetrics metrics(control->font());
  int width = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  return {width, static_cast<int>(lines.size()) * metrics.height()};
}

// Where the text of `w` is drawn, in its own coordinates; empty for a control without text.
inline QRect TextRect(QWidget* w) {
  auto aligned = [](const QRect& room, QSize need, Qt::Alignment alignment) {
    int left = room.left();
    if (alignment & Qt::AlignHCenter) left = room.left() + (room.width() - need.width()) / 2;
    else if (alignment & Qt::AlignRight) left = room.right() + 1 - need.width();
    int top = room.top() + (room.height() - need.height()) / 2;
    if (alignment & Qt::AlignTop) top = room.top();
    else if (alignment & Qt::AlignBottom) top = room.bottom() + 1 - need.height();
    return QRect(QPoint(left, top), need);
  };
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text().isEmpty() || label->wordWrap()) return {};
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    const QString text = label->buddy() != nullptr && !rich ? ShownText(label->text()) : label->text();
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    if (indent > 0) {
      if (label->alignment() & Qt::AlignLeft) room.setLeft(room.left() + indent);
      if (label->alignment() & Qt::AlignRight) room.setRight(room.right() - indent);
    }
    return aligned(room, TextSize(label, text, rich), label->alignment());
  }
  if (auto* group = qobject_cast<QGroupBox*>(w)) {
    if (group->title().isEmpty()) return {};
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.lineWidth = 1;
    option.textAlignment = group->alignment();
    const QRect room = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QSize need = TextSize(group, ShownText(group->title()), false);
    return QRect(room.topLeft(), QSize(need.width(), std::min(need.height(), room.height())));
  }
  auto* button = qobject_cast<QAbstractButton*>(w);
  if (button == nullptr || button->text().isEmpty() || qobject_cast<QToolButton*>(w) != nullptr) return {};
  const QSize need = TextSize(button, ShownText(button->text()), false);
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  if (qobject_cast<QCheckBox*>(w) != nullptr) {
    return aligned(button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button), need, Qt::AlignLeft);
  }
  if (qobject_cast<QRadioButton*>(w) != nullptr) {
    return aligned(button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button), need, Qt::AlignLeft);
  }
  QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  if (!button->icon().isNull()) room.setLeft(room.left() + button->iconSize().width() + 4);
  return aligned(room, need, Qt::AlignCenter);
}

// A control that paints over what lies beneath it.
inline bool Covers(const QWidget* w) {
  if (w->autoFillBackground()) return true;
  if (auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty();
  return qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(w) != nullptr || qobject_cast<const QAbstractButton*>(w) != nullptr ||
         qobject_cast<const QAbstractScrollArea*>(w) != nullptr || qobject_cast<const QProgressBar*>(w) != nullptr;
}

// The items of a list that is not typed into and that are wider than the part of the list that
// shows the chosen one. The folder list of the toolkit's file dialog is the exception for its
// folders: they are the machine's own, of any length, and the dialog draws a long one shortened
// in the middle ("/tmp/a-long-f...89/data"), so that no width of ours could hold every one.
inline QStringList CutItems(QComboBox* list) {
  QStringList cut;
  if (list->isEditable()) return cut;
  const bool folders =
      list->objectName() == QStringLiteral("lookInCombo") && qobject_cast<QFileDialog*>(list->window()) != nullptr;
  QStyleOptionComboBox option;
  option.initFrom(list);
  option.editable = false;
  const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
  const QFontMetrics metrics(list->font());
  for (int i = 0; i < list->count(); ++i) {
    if (folders && list->itemText(i).startsWith(QLatin1Char('/'))) continue;
    if (metrics.horizontalAdvance(list->itemText(i)) > field.width()) cut << list->itemText(i);
  }
  return cut;
}

// What cuts the texts of `dialog`'s controls, one line per cut text; empty when every text is whole.
inline std::vector<std::string> CutTexts(QWidget* dialog) {
  std::vector<std::string> cuts;
  const QList<QWidget*> controls = dialog->findChildren<QWidget*>();
  for (QWidget* w : controls) {
    if (!w->isVisibleTo(dialog) || w->isWindow()) continue;
    if (auto* list = qobject_cast<QComboBox*>(w)) {
      for (const QString& item : CutItems(list)) {
        cuts.push_back((Describe(w) + QStringLiteral(": the item \"%1\" is wider than the list").arg(item)).toStdString());
      }
    }
    const QRect text = TextRect(w);
    if (text.isEmpty()) continue;
    const auto cut = [&](const QString& why) { cuts.push_back((Describe(w) + QStringLiteral(": ") + why).toStdString()); };
    // Out of view on purpose: wholly outside its parent.
    if (!w->geometry().intersects(w->parentWidget()->rect())) continue;
    if (!w->rect().contains(text)) {
      cut(QStringLiteral("text %1x%2 in a control of %3x%4").arg(text.width()).arg(text.height()).arg(w->width()).arg(w->height()));
      continue;
    }
    // Each parent up to the dialog shows it whole, and no sibling stacked above covers it.
    QWidget* child = w;
    QRect inParent = QRect(w->mapTo(w->parentWidget(), text.topLeft()), text.size());
    for (QWidget* parent = w->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
      // A scroll area shows the rest of what it holds when scrolled.
      const bool scrolled = qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) != nullptr;
      if (!scrolled && !parent->rect().contains(inParent)) {
        cut(QStringLiteral("cut off by %1").arg(Describe(parent)));
        break;
      }
      // Of a scrolled text, the part in view goes on to the parents.
      if (scrolled) inParent = inParent.intersected(parent->rect());
      if (inParent.isEmpty()) break;
      const QObjectList& siblings = parent->children();
      bool above = false;
      for (QObject* object : siblings) {
        if (object == child) {
          above = true;
          continue;
        }
        auto* sibling = qobject_cast<QWidget*>(object);
        if (!above || sibling == nullptr || sibling->isWindow() || !sibling->isVisibleTo(dialog) || !Covers(sibling)) continue;
        if (sibling->geometry().intersects(inParent)) cut(QStringLiteral("covered by %1").arg(Describe(sibling)));
      }
      if (parent == dialog) break;
      child = parent;
      inParent = QRect(parent->mapTo(parent->parentWidget(), inParent.topLeft()), inParent.size());
    }
  }
  return cuts;
}

// The frame of the shown `window` on its screen; empty when it lies wholly on it.
inline std::string OffScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  const QRect area = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  if (area.contains(frame)) return {};
  return QStringLiteral("frame %1,%2 %3x%4 is not on the screen %5x%6")
      .arg(frame.left())
      .arg(frame.top())
      .arg(frame.width())
      .arg(frame.height())
      .arg(area.width())
      .arg(area.height())
      .toStdString();
}

// The texts a widget draws, as its painting hands them to the paint engine (a text cut short by
// the style reaches it with its ellipsis).
class DrawnTexts : public QPaintDevice {
 public:
  explicit DrawnTexts(QWidget* widget) : size_(widget->size()) { widget->render(this); }
  const std::vector<QString>& Texts() const { return engine_.texts; }
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts.push_back(item.text()); }
    Type type() const override { return QPaintEngine::User; }
    std::vector<QString> texts;
  };
  QSize size_;
  mutable Engine engine_;
};

// The items of an open menu whose captions it draws cut short, one line each.
inline std::vector<std::string> CutMenuTexts(QMenu* menu) {
  std::vector<std::string> cuts;
  const DrawnTexts drawn(menu);
  for (const QString& text : drawn.Texts()) {
    if (text.contains(QChar(0x2026))) {
      cuts.push_back(QStringLiteral("menu %1 draws an item as \"%2\"").arg(ShownText(menu->title()), text).toStdString());
    }
  }
  return cuts;
}

// The dialogs opened, by program, in order.
inline std::vector<std::string>& Opened() {
  static std::vector<std::string> opened;
  return opened;
}

// A further look at each shown window named `name`, set by a test program that runs under a real
// window manager (how the manager stacks and frames the window): what it finds wrong, one line
// each.
using ShownWindowCheck = std::function<std::vector<std::string>(const std::string& name, QWidget* shown)>;
inline ShownWindowCheck& WindowManagerCheck() {
  static ShownWindowCheck check;
  return check;
}

// The shown window `shown`, named `name` in the list: its texts whole and its frame on the screen
// (and, under a window manager, in front of every other window of the program).
inline void Inspect(const std::string& name, QWidget* shown) {
  ASSERT_NE(shown, nullptr) << name;
  EXPECT_TRUE(QTest::qWaitForWindowExposed(shown)) << name;
  QApplication::processEvents();
  Opened().push_back(name + " (" + shown->windowTitle().toStdString() + ")");
  for (const std::string& cut : CutTexts(shown)) ADD_FAILURE() << name << ": " << cut;
  if (WindowManagerCheck()) {
    // Its frame as the manager draws it, once the manager has placed the window: the toolkit's
    // own idea of the frame can lag behind the manager's while it does.
    for (const std::string& fault : WindowManagerCheck()(name, shown)) ADD_FAILURE() << name << ": " << fault;
  } else {
    const std::string off = OffScreen(shown);
    EXPECT_TRUE(off.empty()) << name << ": " << off;
  }
}

// Only the texts of the shown window: for a window whose place its caller decides.
inline void InspectTexts(const std::string& name, QWidget* shown) {
  ASSERT_NE(shown, nullptr) << name;
  EXPECT_TRUE(QTest::qWaitForWindowExposed(shown)) << name;
  QApplication::processEvents();
  Opened().push_back(name + " (" + shown->windowTitle().toStdString() + "; texts only)");
  for (const std::string& cut : CutTexts(shown)) ADD_FAILURE() << name << ": " << cut;
}

inline void Reject(QWidget* shown) {
  if (auto* dialog = qobject_cast<QDialog*>(shown)) dialog->reject();
  else shown->close();
}

// Runs `open`, which opens one modal dialog: the dialog is inspected and then closed by `close`.
inline void Opens(const std::string& name, const std::function<void()>& open,
           const std::function<void(QWidget*)>& close = Reject) {
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    Inspect(name, shown);
    close(shown);
  });
  open();
}

// A window that shows itself without waiting: inspected once shown, then closed.
inline void Shows(const std::string& name, QWidget* window) {
  window->show();
  Inspect(name, window);
  window->close();
}

// Keys to the widget that has the focus, as an operator types them.
inline void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window->focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, key, modifiers);
}

}  // namespace plox::testing
