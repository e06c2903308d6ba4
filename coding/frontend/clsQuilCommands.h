// The coding front end's menu commands and window events, without the toolkit: each handler
// calls the controller and sets the window's state as the main window's handlers do; the Qt form
// forwards its menu items, keys and close request here. While a stage runs, every command and
// the close are refused until the run has ended (the stage lets the window's events through once
// per record); only the debugging switch key stays live.
#pragma once

#include <string>

#include "coding/frontend/QuilEditorRunner.h"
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
inline constexpr const char* kHeaderNotChangedMessage = "Header Information was NOT changed.";
inline constexpr const char* kUpdateCompleteMessage = "Update Complete";
inline constexpr const char* kUpdateFailedToolMessage = "Update Failed";
inline constexpr const char* kFilterQuilRejectsMessage = "Cannot query file with QUIL rejects.";
inline constexpr const char* kFilterVorelRejectsMessage = "Cannot query file with VOREL rejects.";
inline constexpr const char* kDigitNoFileMessage = "Please open file and try again to reset first digit.";
inline constexpr const char* kDigitVrjMessage = "Cannot renumber while VRJ file exists";
inline constexpr const char* kDigitResetMessage = "First digit reset to ";
inline constexpr const char* kFileNotWritableMessage = "File missing, or permission to write denied.";

class TQuilCommands {
 public:
  TQuilCommands(TQuil& controller, IQuilWindow& window);

  // The creation handler: the caption, the last file the controller reopened checked as File >
  // Open checks a file, the menu state, and the three batch switches off.
  void FormCreate();
  // The menu state from the controller's current file and its companion files; 1 for -1.
  int UpdateMenuState(int state);
  void ShowFileName(const std::string& name);

  // File > New Input File: the new file in the editor.
  void FileNewMnuClick();
  void FileOpenMnuClick();
  void FileCloseMnuClick();
  void FileExitMnuClick();
  void ProcessQUILInputMnuClick();
  void ProcessQUILRejectsMnuClick();
  void ProcessOblonixMnuClick();
  void RerunOblonixMnuClick();
  // File > Merge Multiple OBLONIX Files: the merge; the menu state stays.
  void FileMergeOblonixMnuClick();
  // File > Restore From Backup: the restored input checked as an opened file is (its data year
  // declined leaves it unopened, not closed).
  void BackupRestoreFromBackupMnuClick();
  // Edit > Header Info.
  void EditHeaderInfoMnuClick();
  // The editor commands: Edit > VOREL Rejects, QUIL Rejects (changed rejects enable Process >
  // QUIL Rejects), All Input Records, Tools > Edit QC File.
  void EditVORELRejMnuClick();
  void EditQUILRejMnuClick();
  void EditAllInputMnuClick();
  void ToolsEditQCFileMnuClick();
  // Backup > Backup All Files, Send Files to ZORN, Backup OBX.
  void BackupAllFilesMnuClick();
  void BackupSendAllFilestoZORNMnuClick();
  void BackupOBX1Click();
  // Tools > QUIL Sequence Check (the input sorted first), OBLONIX Sequence Check (over the
  // .OBX, sorted first; afterwards the current file is the batch's .QIN).
  void ToolsQUILSequenceCheckMnuClick();
  void ToolsOblonixSequenceCheckMnuClick();
  // Tools > Undo '2': the manual-coding mark "2" in column 44 back to "0".
  void ToolsUndo21Click();
  void RebuildVRJFile1Click();
  // Tools > Filter: refused while rejects wait; the file the filter returns becomes current.
  void ToolsFilter1Click();
  // Tools > Copy Oblonix.
  void CopyOBXClick();
  // Ctrl+Alt+1: the reset of the first certificate digit.
  void FirstDigitKey();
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
  // The editor on a file in a mode, with its caption; the file sorted first when asked.
  TEditorResult OpenEditor(int mode, const std::string& file, const char* caption, bool sort);

  TQuil& controller_;
  IQuilWindow& window_;
};

}  // namespace plox::quil
