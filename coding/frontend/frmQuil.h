// The coding front end's main window TQUILFrm: the name "QUIL/OBLONIX" in large type, the
// version and build in green, the menu of every command, the two-panel status bar with its
// clock, and a Cancel button of no size that Esc presses (it closes the window through the close
// question). What it decides lives in TQuilFormState and TQuilCommands; the window shows that
// state and turns its events into calls on the commands.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <string>

#include "coding/frontend/QuilWindow.h"
#include "coding/frontend/clsQuil.h"
#include "coding/frontend/clsQuilCommands.h"
#include "coding/frontend/clsQuilFormState.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace plox::quil {

class TQUILFrm : public QMainWindow, public IQuilWindow {
  Q_OBJECT
 public:
  // When the creation handler runs: at once, or when the start-up calls FormCreate, once it
  // hears the end signals (the handler's questions about the reopened file must answer one).
  enum class Creation { kNow, kLater };
  explicit TQUILFrm(TQuil& controller, QWidget* parent = nullptr, Creation creation = Creation::kNow);
  ~TQUILFrm() override;

  // The creation handler (once): the reopened file checked, the menu state.
  void FormCreate();

  TQuilFormState& State() override { return state_; }
  void StateChanged() override;
  void ProcessPendingMessages() override;
  void CloseWindow() override { close(); }

  TQuilCommands& Commands() { return commands_; }
  QAction* Action(const std::string& name) const;
  QMenu* Menu(const std::string& name) const;
  QLabel* Panel(int index) const { return panels_[index]; }
  QLabel* Label(const std::string& name) const;
  QPushButton* CancelBtn() const { return cancelBtn_; }

  // Writes the clock into status panel 1 (the timer does it every second).
  void Timer1Timer();
  // A later start asked for the window: restored and brought to the front.
  void RestoreFromRequest();
  int RaiseRequests() const { return raiseRequests_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  void RunItem(const std::string& name);

  TQuilFormState state_;
  TQuilCommands commands_;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, QMenu*> menus_;
  QPushButton* cancelBtn_ = nullptr;
  QLabel* panels_[2] = {};
  QTimer timer1_;
  int raiseRequests_ = 0;
  bool closed_ = false;
  bool created_ = false;
};

}  // namespace plox::quil
