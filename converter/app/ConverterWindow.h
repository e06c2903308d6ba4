// What the converter's commands ask of the main window, without the toolkit: its state (caption,
// menu, panels, colour) and a way to show that state again after a change. The main window
// (frmMainForm) implements it; batch mode and tests use TStateConverterWindow over a plain state.
#pragma once

#include <string>

#include "converter/app/clsMainFormState.h"

namespace plox::vorel200 {

class IConverterWindow {
 public:
  virtual ~IConverterWindow() = default;
  virtual TMainFormState& State() = 0;
  // The state changed: show it (caption, menu, panels, colour).
  virtual void StateChanged() = 0;
  // Lets the window process what is pending (paint, input), e.g. before a long run.
  virtual void ProcessPendingMessages() = 0;
};

// The window as a plain state: what a command does to the window is only recorded.
class TStateConverterWindow : public IConverterWindow {
 public:
  explicit TStateConverterWindow(std::string title) : state_(std::move(title)) {}
  TMainFormState& State() override { return state_; }
  void StateChanged() override { ++changes_; }
  void ProcessPendingMessages() override {}
  int Changes() const { return changes_; }

 private:
  TMainFormState state_;
  int changes_ = 0;
};

}  // namespace plox::vorel200
