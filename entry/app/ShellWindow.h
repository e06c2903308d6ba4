// What the controller of the open batch and the menu commands ask of the main window, without
// the toolkit: its state (switches and the copies of the data and table paths), the menu state,
// the caption, the frame around a long command and a turn of the message loop. The main window
// (frmMainForm) implements it; batch runs and tests use TStateShellWindow over a plain state.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "entry/app/clsMainWindowState.h"

namespace plox {

class IShellWindow {
 public:
  virtual ~IShellWindow() = default;
  virtual TMainWindowState& State() = 0;
  // 0 to 5 as the menu-state machine reads them.
  virtual void SetMenuState(int state) = 0;
  // State 0 when the open batch counts a live certificate, else state 2.
  virtual void SetMenuStateByCount() = 0;
  // The title alone for an empty name, else title + "-" + name.
  virtual void UpdateCaption(const std::string& name) = 0;
  // Menu state 5, no close box, the Min. button; and back.
  virtual void BeginLongCommand() = 0;
  virtual void EndLongCommand() = 0;
  // Lets the window process what is pending (paint, input) during a long command.
  virtual void ProcessPendingMessages() = 0;
  // The hourglass over the program's windows, and back to the default cursor.
  virtual void SetBusyCursor(bool /*busy*/) {}
  // The window's activation step run at once: the user-ID prompt when coder statistics are on and
  // it is due (TMainWindowState::FirstActivation). A window without a person does nothing.
  virtual void PromptUserIdNow() {}
};

// The window as a plain state: what a command does to the window is only recorded.
class TStateShellWindow : public IShellWindow {
 public:
  explicit TStateShellWindow(IShellController& controller) : state_(controller) {}
  TMainWindowState& State() override { return state_; }
  void SetMenuState(int state) override { state_.SetMenuState(state); }
  void SetMenuStateByCount() override { state_.SetMenuStateByCount(); }
  void UpdateCaption(const std::string& name) override { state_.UpdateCaption(name); }
  void BeginLongCommand() override { state_.BeginLongCommand(); }
  void EndLongCommand() override { state_.EndLongCommand(); }
  void ProcessPendingMessages() override {}
  // Asks with `asker` (set by tests); without one the prompt is not run.
  void PromptUserIdNow() override {
    if (askUserId_) state_.PromptUserId(askUserId_);
  }
  void SetUserIdAsker(std::function<std::optional<std::string>()> asker) { askUserId_ = std::move(asker); }

 private:
  TMainWindowState state_;
  std::function<std::optional<std::string>()> askUserId_;
};

}  // namespace plox
