// What the coding front end's commands ask of the main window, without the toolkit: its state
// (caption, menu, panels, colour), a way to show that state again after a change, and its close.
// The main window (frmQuil) implements it; tests use TStateQuilWindow over a plain state.
#pragma once

#include <string>

#include "coding/frontend/clsQuilFormState.h"

namespace plox::quil {

class IQuilWindow {
 public:
  virtual ~IQuilWindow() = default;
  virtual TQuilFormState& State() = 0;
  // The state changed: show it.
  virtual void StateChanged() = 0;
  // Lets the window process what is pending (paint, input), e.g. before a long run.
  virtual void ProcessPendingMessages() = 0;
  // File > Exit: the window closes through its close question.
  virtual void CloseWindow() = 0;
};

// The window as a plain state: what a command does to the window is only recorded.
class TStateQuilWindow : public IQuilWindow {
 public:
  explicit TStateQuilWindow(std::string title) : state_(std::move(title)) {}
  TQuilFormState& State() override { return state_; }
  void StateChanged() override { ++changes_; }
  void ProcessPendingMessages() override {}
  void CloseWindow() override { ++closeRequests_; }
  int Changes() const { return changes_; }
  int CloseRequests() const { return closeRequests_; }

 private:
  TQuilFormState state_;
  int changes_ = 0;
  int closeRequests_ = 0;
};

}  // namespace plox::quil
