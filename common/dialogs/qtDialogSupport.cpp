#include "common/dialogs/qtDialogSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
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
QPointer<QWidget>& MainWindowPointer() {
  static QPointer<QWidget> window;
  return window;
}
DialogHelpOpener& HelpOpener() {
  static DialogHelpOpener opener;
  return opener;
}
}  // namespace

void SetDialogMainWindow(QWidget* mainWindow) { MainWindowPointer() = mainWindow; }
QWidget* DialogMainWindow() { return MainWindowPointer().data(); }

namespace {
// The front windows shown, in the order they were shown.
std::vector<QPointer<QWidget>>& FrontWindows() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}
// The windows lent to a front window, with the window they go back to.
struct LentWindow {
  QPointer<QWidget> window;
  QPointer<QWidget> home;
  QPointer<QWidget> front;
};
std::vector<LentWindow>& LentWindows() {
  static std::vector<LentWindow> lent;
  return lent;
}
void GiveTo(QWidget* window, QWidget* owner) {
  if (window->parentWidget() != owner) window->setParent(owner, window->windowFlags());
}
}  // namespace

void SetFrontWindowShown(QWidget* window, bool shown) {
  std::vector<QPointer<QWidget>>& windows = FrontWindows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; }),
                windows.end());
  if (shown) {
    windows.emplace_back(window);
    return;
  }
  // What was lent to it goes home before it can take it along.
  std::vector<LentWindow>& lent = LentWindows();
  for (auto it = lent.begin(); it != lent.end();) {
    if (it->window.isNull()) {
      it = lent.erase(it);
    } else if (it->front.isNull() || it->front == window) {
      GiveTo(it->window, it->home);
      it = lent.erase(it);
    } else {
      ++it;
    }
  }
}

QWidget* FrontWindow() {
  const std::vector<QPointer<QWidget>>& windows = FrontWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!it->isNull() && (*it)->isVisible()) return it->data();
  }
  return nullptr;
}

QWidget* DialogOwner(QWidget* otherwise) {
  if (QWidget* front = FrontWindow()) return front;
  return otherwise != nullptr ? otherwise : DialogMainWindow();
}

TDialogOwner::TDialogOwner(QWidget* dialog, QWidget* owner) : dialog_(dialog) {
  if (owner == nullptr) owner = FrontWindow();
  if (dialog == nullptr || owner == nullptr || owner == dialog || dialog->parentWidget() == owner) return;
  owner_ = dialog->parentWidget();
  moved_ = true;
  dialog->setParent(owner, dialog->windowFlags());
}

TDialogOwner::~TDialogOwner() {
  if (moved_ && dialog_) dialog_->setParent(owner_, dialog_->windowFlags());
}

void LendToFrontWindow(QWidget* window, QWidget* home) {
  if (window == nullptr) return;
  std::vector<LentWindow>& lent = LentWindows();
  lent.erase(std::remove_if(lent.begin(), lent.end(),
                            [window](const LentWindow& l) { return l.window.isNull() || l.window == window; }),
             lent.end());
  QWidget* front = FrontWindow();
  if (front == nullptr || front == window) {
    GiveTo(window, home);
    return;
  }
  GiveTo(window, front);
  lent.push_back(LentWindow{window, home, front});
}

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

QScreen* ScreenOf(QWidget* form, QWidget* other = nullptr) {
  if (other != nullptr && other->screen() != nullptr) return other->screen();
  if (form->screen() != nullptr) return form->screen();
  return QGuiApplication::primaryScreen();
}

// Places its form again each time it is shown, while it stands where it was put last.
class TCentring : public QObject {
 public:
  TCentring(QWidget* form, QWidget* over) : QObject(form), form_(form), over_(over), overMain_(over != nullptr) {
    form->installEventFilter(this);
  }
  void SetOver(QWidget* over) {
    over_ = over;
    overMain_ = over != nullptr;
  }
  void Place() {
    QScreen* screen = ScreenOf(form_, over_.data());
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect over = overMain_ && over_ ? over_->frameGeometry() : screen->geometry();
    placed_ = CentredFramePosition(FrameSize(form_), over, area);
    form_->move(placed_);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_ && event->type() == QEvent::Show && form_->pos() == placed_) Place();
    return false;
  }

 private:
  QWidget* form_;
  QPointer<QWidget> over_;
  bool overMain_;
  QPoint placed_;
};

void Centre(QWidget* form, QWidget* over) {
  TCentring* centring = nullptr;
  for (QObject* child : form->children()) {
    if ((centring = dynamic_cast<TCentring*>(child)) != nullptr) break;
  }
  if (centring == nullptr) centring = new TCentring(form, over);
  else centring->SetOver(over);
  centring->Place();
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
