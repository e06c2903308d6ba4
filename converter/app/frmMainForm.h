// The converter's main window: the program name in large type, the version and build, the menu
// of every command, the three-panel status bar with its clock, and a Cancel button outside the
// visible area that Esc presses (it closes the window through the close question). What it
// decides lives in TMainFormState and TConverterCommands; the window shows that state and turns
// its events into calls on the commands.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <string>

#include "converter/app/ConverterWindow.h"
#include "converter/app/clsConverterCommands.h"
#include "converter/app/clsMainFormState.h"
#include "converter/app/clsVrl100200.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace plox::vorel200 {

class TfrmMainForm : public QMainWindow, public IConverterWindow {
  Q_OBJECT
 public:
  explicit TfrmMainForm(TVrl100200& controller, QWidget* parent = nullptr);
  ~TfrmMainForm() override;

  TMainFormState& State() override { return state_; }
  void StateChanged() override;
  void ProcessPendingMessages() override;

  TConverterCommands& Commands() { return commands_; }
  QAction* Action(const std::string& name) const;
  QMenu* Menu(const std::string& name) const;
  QLabel* Panel(int index) const { return panels_[index]; }
  QLabel* Label(const std::string& name) const;
  QPushButton* CancelBtn() const { return cancelBtn_; }

  // Writes the clock into status panel 2 (the timer does it every second).
  void TimerTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  void RunItem(const std::string& name);

  TMainFormState state_;
  TConverterCommands commands_;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, QMenu*> menus_;
  QLabel* label1_ = nullptr;
  QLabel* verLabel_ = nullptr;
  QLabel* buildLabel_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QLabel* panels_[3] = {};
  QTimer timer_;
  bool closed_ = false;
};

}  // namespace plox::vorel200
