// What the coding front end's main window decides, without the toolkit: its caption (the title,
// or the title, "-" and the open file), the menu state, the two status-bar panels (0 run and
// debugging messages, 1 the clock), the status bar's colour, and the program-wide switch of the
// debugging message files with the rule of its key. The form (frmQuil) shows this state.
#pragma once

#include <array>
#include <string>

#include "coding/frontend/clsQuilMenuState.h"

namespace plox::quil {

inline constexpr const char* kCloseBeforeSwitchMessage = "Please close file and try again to change ON/OFF state.";
inline constexpr const char* kMessagesOnMessage = "Debugging message files are turned ON.";
inline constexpr const char* kMessagesOffMessage = "Debugging message files are turned OFF.";
inline constexpr const char* kMessagesOnPanel = "Messages ON";
inline constexpr const char* kMessagesOffPanel = "Messages OFF";

class TQuilFormState {
 public:
  explicit TQuilFormState(std::string title);

  const std::string& Title() const { return title_; }
  const std::string& Caption() const { return caption_; }
  // An empty name: the title; otherwise title + "-" + name, set only when it differs. Answers
  // whether the caption changed.
  bool ShowFileName(const std::string& name);

  TQuilMenuState& Menu() { return menu_; }
  const TQuilMenuState& Menu() const { return menu_; }

  const std::array<std::string, 2>& Panels() const { return panels_; }
  void SetPanel(int index, const std::string& text) { panels_.at(static_cast<size_t>(index)) = text; }
  // Red while the debugging message files are on, the button face otherwise.
  bool StatusBarRed() const { return statusBarRed_; }

  // The program-wide switch of the debugging message files (off at the start).
  bool DebugSwitch() const { return debugSwitch_; }
  // The switch key: refused with its message while a file is open; otherwise the switch turns
  // over, its message is shown, the panel and the colour follow and `debuggingFlag` takes the
  // switch's value. Answers whether it turned over.
  bool ToggleDebugSwitch(bool fileOpen, bool& debuggingFlag);

 private:
  std::string title_;
  std::string caption_;
  TQuilMenuState menu_;
  std::array<std::string, 2> panels_;
  bool statusBarRed_ = false;
  bool debugSwitch_ = false;
};

}  // namespace plox::quil
