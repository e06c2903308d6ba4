// The coding front end's menu commands and window events, without the toolkit: each handler
// calls the controller and sets the window's state as the main window's handlers do; the Qt form
// forwards its menu items, keys and close request here. While a stage runs, every command and
// the close are refused until the run has ended (the stage lets the window's events through once
// per record); only the debugging switch key stays live.
#pragma once

#include "coding/frontend/QuilWindow.h"
#include "coding/frontend/clsQuil.h"

namespace plox::quil {

inline constexpr const char* kProcessingPanel = "Processing . . . Press ESC to Quit";
inline constexpr const char* kProcessCompletedMessage = "Process Completed.";
inline constexpr const char* kNoQinRecordsMessage = "No records in .QIN file. Process aborted.";
inline constexpr const char* kNoQrjRecordsMessage = "No records in .QRJ file. Process aborted.";
inline constexpr const char* kNoOinRecordsMessage = "No records in .OIN file. Process aborted.";
inline constexpr const char* kNoObxRecordsMessage = "No records in .OBX file. Process aborted.";
inline constexpr const char* kNoRerunOinMessage = "Unable to create .OIN file, process aborted.";
inline constexpr const char* kExitQuestion = "Are you sure you want to exit?";

class TQuilCommands {
 public:
  TQuilCommands(TQuil& controller, IQuilWindow& window);

  // The creation handler: the caption, the last file the controller reopened checked as File >
  // Open checks a file, the menu state, and the three batch switches off.
  void FormCreate();
  // The menu state from the controller's current file and its companion files; 1 for -1.
  int UpdateMenuState(int state);
  void ShowFileName(const std::string& name);

  void FileOpenMnuClick();
  void FileCloseMnuClick();
  void FileExitMnuClick();
  void ProcessQUILInputMnuClick();
  void ProcessQUILRejectsMnuClick();
  void ProcessOblonixMnuClick();
  void RerunOblonixMnuClick();
  void ViewVORELRejectsMnuClick();
  void ViewQUILRejectsMnuClick();
  void ViewQUILStatsMnuClick();
  void ViewOblonixStatsMnuClick();
  void ViewQUILInputMnuClick();
  void ViewUCodesMnuClick();
  void ViewRareCausesMnuClick();
  void ToolsOptionsMnuClick();
  void HelpContentsMnuClick();
  void HelpAboutQUILMnuClick();
  // Shift+Ctrl+4: the switch of the debugging message files.
  void DebugSwitchKey();
  // The close question; true when the window may close. Refused while a stage runs.
  bool FormCloseQuery();

  // True between a run command's menu state -1 and the state after the run.
  bool Running() const;
  TQuil& Controller() { return controller_; }

 private:
  // The frame of the four run commands: the panel text, the run mode, menu state -1, the run,
  // "Process Completed." and the state after it. `afterRun` runs right after the stage.
  void RunStage(int mode, void (TQuilCommands::*afterRun)() = nullptr);
  // After the second stage over the .OIN: the message file and its temporary file go.
  void DeleteMessageFiles();
  // The file just opened, checked for its layout and its data year: the window shows it, or no
  // file. The current name stays when the layout refuses it; a refused data year closes it.
  void ShowCheckedFile(bool closeOnDataYear);

  TQuil& controller_;
  IQuilWindow& window_;
};

}  // namespace plox::quil
