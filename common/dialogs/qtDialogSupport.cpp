#include "common/dialogs/qtDialogSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "common/base/DialogFilter.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"

namespace plox {

namespace {
DialogHelpOpener& HelpOpener() {
  static DialogHelpOpener opener;
  return opener;
}
}  // namespace

QPoint CentredFramePosition(const QSize& frame, const QRect& over, const QRect& screen) {
  int left = over.left() + (over.width() - frame.width()) / 2;
  int top = over.top() + (over.height() - frame.height()) / 2;
  left = std::max(screen.left(), std::min(left, screen.left() + screen.width() - frame.width()));
  top = std::max(screen.top(), std::min(top, screen.top() + screen.height() - frame.height()));
  return {left, top};
}

namespace {

// The size of the form's frame: the size it is shown at (before it is shown, the size its layout
// will give it unless it was given one), and the window frame's margins when the window exists
// (before, the frame is taken as the form).
QSize FrameSize(QWidget* form) {
  QSize size = form->size();
  if (!form->isVisible() && !form->testAttribute(Qt::WA_Resized)) {
    form->ensurePolished();
    const QSize hint = form->sizeHint();
    if (hint.isValid()) size = hint.expandedTo(form->minimumSize()).boundedTo(form->maximumSize());
  }
  if (const QWindow* window = form->windowHandle()) {
    const QMargins margins = window->frameMargins();
    size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
  }
  return size;
}

QScreen* ScreenOf(QWidget* form) {
  if (form->screen() != nullptr) return form->screen();
  return QGuiApplication::primaryScreen();
}

// Places its form by its frame: now, again each time it is shown while it stands where it was put
// last, and again once a window manager's frame around it is known.
class TPlacing : public QObject {
 public:
  TPlacing(QWidget* form, FramePlacement place) : QObject(form), form_(form), place_(std::move(place)) {
    form->installEventFilter(this);
  }
  void SetPlacement(FramePlacement place) { place_ = std::move(place); }
  void Place() {
    QScreen* screen = ScreenOf(form_);
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = FrameSize(form_);
    margins_ = Margins();
    placed_ = CentredFramePosition(frame, QRect(place_(frame, screen->geometry()), frame), area);
    if (margins_.isNull() || !form_->isVisible()) {
      form_->move(placed_);
    } else {
      // The window itself, inside the frame whose corner is placed: a move by the frame's corner
      // can reach the window manager before the frame is known to it and set the window there.
      form_->setGeometry(QRect(placed_ + QPoint(margins_.left(), margins_.top()), form_->size()));
      placed_ = form_->pos();
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != form_) return false;
    if (event->type() == QEvent::Show) {
      shown_.start();
      corrections_ = 0;
    }
    if (event->type() == QEvent::Show && form_->pos() == placed_) {
      Place();
    } else if (event->type() != QEvent::Hide && form_->isVisible() && Margins() != margins_) {
      // A window manager's frame is known only a little after the window shows (no event of its
      // own says so): the form is placed again with it. The operator moves a window with its
      // frame and never changes the frame.
      Place();
    } else if (event->type() == QEvent::Move && form_->isVisible() && Settling() && !OnFreeArea()) {
      // A request to place the window that reached the window manager while it was putting its
      // frame around it can be taken for the frame's corner, or not at all, and leave the window
      // beyond the screen's edge: while the window settles after it shows, it is placed again.
      ++corrections_;
      Place();
    }
    return false;
  }

 private:
  QMargins Margins() const {
    const QWindow* window = form_->windowHandle();
    return window != nullptr ? window->frameMargins() : QMargins();
  }
  // The first moments after the window shows, when only the window manager moves it (a few
  // corrections at most, so that nothing can make them go on).
  bool Settling() const { return shown_.isValid() && shown_.elapsed() < 1000 && corrections_ < 3; }
  bool OnFreeArea() const {
    const QScreen* screen = ScreenOf(form_);
    return screen == nullptr || screen->availableGeometry().contains(form_->frameGeometry());
  }

  QWidget* form_;
  FramePlacement place_;
  QPoint placed_;
  QMargins margins_;
  QElapsedTimer shown_;
  int corrections_ = 0;
};

}  // namespace

void PlaceByFrame(QWidget* form, FramePlacement place) {
  TPlacing* placing = nullptr;
  for (QObject* child : form->children()) {
    if ((placing = dynamic_cast<TPlacing*>(child)) != nullptr) break;
  }
  if (placing == nullptr) placing = new TPlacing(form, std::move(place));
  else placing->SetPlacement(std::move(place));
  placing->Place();
}

QSize ShownFrameSize(QWidget* form) { return FrameSize(form); }

namespace {

// Centred on `over`'s frame as it stands when the form is placed; on the screen without one.
void Centre(QWidget* form, QWidget* over) {
  QPointer<QWidget> target(over);
  const bool overWindow = over != nullptr;
  PlaceByFrame(form, [target, overWindow](const QSize& frame, const QRect& screen) {
    const QRect on = overWindow && target ? target->frameGeometry() : screen;
    return QPoint(on.left() + (on.width() - frame.width()) / 2, on.top() + (on.height() - frame.height()) / 2);
  });
}

}  // namespace

void CenterOnScreen(QWidget* form) { Centre(form, nullptr); }

void CenterOverMainWindow(QWidget* form, QWidget* mainWindow) {
  QWidget* main = mainWindow != nullptr ? mainWindow : DialogMainWindow();
  Centre(form, main == form ? nullptr : main);
}

void SetDialogHelpOpener(DialogHelpOpener opener) { HelpOpener() = std::move(opener); }

void OpenDialogHelp(int context) {
  if (HelpOpener()) HelpOpener()(context);
}

void SetF1Help(QWidget* form, int context) {
  if (context == 0) return;
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), form);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, form, [context] { OpenDialogHelp(context); });
}

std::string ProgramFileName() {
  const QString path = QCoreApplication::applicationFilePath();
  return ToLatin(QFileInfo(path).fileName());
}

QStringList QtNameFilters(const std::string& filter) {
  QStringList filters;
  for (const TFilterPart& part : SplitDialogFilter(filter)) {
    QStringList patterns;
    for (const std::string& p : part.patterns) patterns << FromLatin(p);
    filters << FromLatin(part.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

void SetDialogNameFilters(QFileDialog* dialog, const std::string& filter) {
  const QStringList filters = QtNameFilters(filter);
  if (filters.isEmpty()) return;
  // The patterns Qt matches with stay out of the caption, so that it is not given twice.
  dialog->setOption(QFileDialog::HideNameFilterDetails, true);
  dialog->setNameFilters(filters);
}

int ModalResultOf(int execResult) {
  if (execResult == QDialog::Accepted) return mrOk;
  if (execResult == QDialog::Rejected) return mrCancel;
  return execResult;
}

namespace {

class EnterClicks : public QObject {
 public:
  explicit EnterClicks(QAbstractButton* button) : QObject(button), button_(button) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == button_ && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<const QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      if (enter && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        button_->click();
        return true;
      }
    }
    return false;
  }

 private:
  QAbstractButton* button_;
};

}  // namespace

void ClickOnEnter(QAbstractButton* button) { button->installEventFilter(new EnterClicks(button)); }

}  // namespace plox
