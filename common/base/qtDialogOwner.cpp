#include "common/base/qtDialogOwner.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace plox {

namespace {

constexpr const char* kOwnsNoDialog = "ploxOwnsNoDialog";

QPointer<QWidget>& MainWindowPointer() {
  static QPointer<QWidget> window;
  return window;
}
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

// `window`, or a window it belongs to (directly or through others).
bool IsOrBelongsTo(const QWidget* window, const QWidget* owner) {
  for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
    if (w == owner) return true;
  }
  return false;
}

// A shown stay-on-top window of the program that `owner` does not already stand above (it is not
// `owner` nor a window `owner` belongs to); null when there is none.
QWidget* StayOnTopOver(const QWidget* owner) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !(w->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
    if (w->property(kOwnsNoDialog).toBool()) continue;
    if (owner != nullptr && IsOrBelongsTo(owner, w)) continue;
    return w;
  }
  return nullptr;
}

}  // namespace

void SetDialogMainWindow(QWidget* mainWindow) { MainWindowPointer() = mainWindow; }
QWidget* DialogMainWindow() { return MainWindowPointer().data(); }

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

void SetOwnsNoDialog(QWidget* window) {
  if (window != nullptr) window->setProperty(kOwnsNoDialog, true);
}

QWidget* DialogOwner(QWidget* otherwise) {
  QWidget* owner = QApplication::activeModalWidget();
  if (owner != nullptr && !owner->isVisible()) owner = nullptr;
  if (owner == nullptr) owner = FrontWindow();
  if (owner == nullptr) owner = otherwise != nullptr ? otherwise : DialogMainWindow();
  return owner;
}

QWidget* BoxOwner(QWidget* otherwise) {
  QWidget* owner = DialogOwner(otherwise);
  if (QWidget* top = StayOnTopOver(owner)) return top;
  return owner;
}

TDialogOwner::TDialogOwner(QWidget* dialog, QWidget* owner) : dialog_(dialog) {
  if (dialog == nullptr) return;
  if (owner == nullptr) owner = DialogOwner(dialog->parentWidget());
  // A dialog never belongs to itself or to a window that belongs to it.
  if (owner == nullptr || IsOrBelongsTo(owner, dialog) || dialog->parentWidget() == owner) return;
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

}  // namespace plox
