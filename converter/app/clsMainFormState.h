// What the converter's main window decides, without the toolkit: its caption (a file is open
// exactly when the caption differs from the title), the enabled menu items of each menu state,
// the three status-bar panels and the status bar's colour, and the rule of the message-file
// switch key. The form (frmMainForm) shows this state.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

namespace plox::vorel200 {

inline constexpr const char* kNoFileOpenMessage = "No file is open.";
inline constexpr const char* kOpenBeforeProcessingMessage = "Please either close or open a file before processing.";
inline constexpr const char* kCloseBeforeSwitchMessage = "Please close file and try again to change ON/OFF state.";
inline constexpr const char* kMessagesOnMessage = "Debugging message files are turned ON.";
inline constexpr const char* kMessagesOffMessage = "Debugging message files are turned OFF.";
inline constexpr const char* kMessagesOnPanel = "Messages ON";
inline constexpr const char* kMessagesOffPanel = "Messages OFF";
inline constexpr const char* kProcessingPanel = "Processing . . . Press ESC to Quit";
inline constexpr const char* kProcessCompletedMessage = "Process Completed.";
inline constexpr const char* kProcessAbortedMessage = "Process Aborted.";
inline constexpr const char* kExitQuestion = "Are you sure you want to exit?";
inline constexpr const char* kHelpPanel = "F1-Help";

class TMainFormState {
 public:
  explicit TMainFormState(std::string title);

  const std::string& Title() const { return title_; }
  const std::string& Caption() const { return caption_; }
  // The title for an empty name, else title + "-" + name; answers whether the caption changed.
  bool UpdateCaption(const std::string& name);
  // A file is open exactly when the caption differs from the title.
  bool CaptionShowsFile() const { return caption_ != title_; }

  // Applies a menu state (-1 running, 0 no file, 1 a file open); the View items follow the
  // report files beside `currentFileName`. An unknown state shows "Error In Status".
  void UpdateMenuState(int state, const std::string& currentFileName);
  int MenuState() const { return menuState_; }
  bool Enabled(std::string_view item) const { return enabled_.count(std::string(item)) > 0; }

  // Status panels: 0 the run state, 1 "F1-Help", 2 the clock.
  const std::array<std::string, 3>& Panels() const { return panels_; }
  void SetPanel(int index, const std::string& text) { panels_.at(static_cast<size_t>(index)) = text; }
  // Red while the message files are on, the standard button face otherwise.
  bool StatusBarRed() const { return statusBarRed_; }

  // The message-file switch key: refused with its message while a file is open; otherwise the
  // switch turns over, its message is shown and the panel and colour follow. Answers whether it
  // turned over.
  bool ToggleMessageFiles(bool fileOpen, bool& messageFiles);

 private:
  std::string title_;
  std::string caption_;
  int menuState_ = 0;
  std::set<std::string> enabled_;
  std::array<std::string, 3> panels_;
  bool statusBarRed_ = false;
};

}  // namespace plox::vorel200
