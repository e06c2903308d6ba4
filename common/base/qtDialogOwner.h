// Which window a box or dialog opened now belongs to, so that it stands in front of the window
// that opens it (a window manager keeps a window above the one it belongs to, in that window's
// layer: above a stay-on-top form too) and hands the focus back to it when it closes. The user-
// dialog seam's boxes and the dialogs of the three programs take their owner from here.
#pragma once

#include <QPointer>
#include <QWidget>

namespace plox {

// The program's main window (not owned); null until the program sets it.
void SetDialogMainWindow(QWidget* mainWindow);
QWidget* DialogMainWindow();

// The windows shown in front of the main window that the dialogs opened meanwhile belong to (the
// certificate window and its additional-information screen): each says when it is shown and when
// it is no longer shown (hidden, closed or destroyed).
void SetFrontWindowShown(QWidget* window, bool shown);
// The one of those shown last that is still shown, or null.
QWidget* FrontWindow();

// A window that closes as soon as another window becomes active (the function-key card) owns no
// dialog: what opens while it is shown belongs to the window behind it.
void SetOwnsNoDialog(QWidget* window);

// The window a dialog opened now belongs to: the window the program waits in. That is the
// innermost modal dialog shown (a stay-on-top form too); else the front window while one is
// shown; else `otherwise` (null: the main window set above).
QWidget* DialogOwner(QWidget* otherwise = nullptr);

// The window a message box or question asked now belongs to: DialogOwner(otherwise), unless a
// stay-on-top window of the program shown without waiting stands in front of that (the busy
// message or the progress form of a long command): then that window, so that it never covers
// the box the command waits for. Such a window goes when its command ends, so only a box, which
// is freed at once when it closes and lets its window go while it is open, belongs to it.
QWidget* BoxOwner(QWidget* otherwise = nullptr);

// While it lives, `dialog` belongs to `owner` (null: DialogOwner() of the dialog's own owner);
// afterwards it belongs to its own owner again (a long-lived picker outlives the window it opened
// over). Its place and modality are its own.
class TDialogOwner {
 public:
  explicit TDialogOwner(QWidget* dialog, QWidget* owner = nullptr);
  ~TDialogOwner();
  TDialogOwner(const TDialogOwner&) = delete;
  TDialogOwner& operator=(const TDialogOwner&) = delete;

 private:
  QPointer<QWidget> dialog_;
  QPointer<QWidget> owner_;
  bool moved_ = false;
};

// A long-lived window shown without waiting (the function-key card) belongs to the front window
// from now on while that window is shown, and to `home` when none is; once that front window is
// no longer shown the window goes back to `home` (hidden), so that it never goes with it.
void LendToFrontWindow(QWidget* window, QWidget* home);

}  // namespace plox
