/*
 * Turns menu clicks, keys and the close request into controller calls and then brings the window
 * in line with the result. The controller keeps the current file name and the flags; the window's
 * state keeps the shown name, the panel and the menu state. A run sets the menu to running before
 * the stage starts, and the handlers that ask Running() return without effect until the state
 * after the run is set. Opened and restored files share one check, which ends with the file shown
 * or with no file shown.
 */
#include "coding/frontend/clsQuilCommands.h"

#include <filesystem>

#include "coding/frontend/clsObxMerge.h"
#include "coding/frontend/clsQuilFilter.h"
#include "common/base/ProgramEnd.h"
#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"
#include "common/platform/batch_files.h"

namespace plox::quil {

// Both are kept as references, so the controller and the window must outlive this object.
TQuilCommands::TQuilCommands(TQuil& controller, IQuilWindow& window) : controller_(controller), window_(window) {}

bool TQuilCommands::Running() const { return window_.State().Menu().Running(); }

// Update may change the open flag it is handed, so the flag is written back to the controller
// afterwards. The window is notified last, when menu and controller agree.
int TQuilCommands::UpdateMenuState(int state) {
  bool fileOpen = controller_.FileIsOpen();
  const int result = window_.State().Menu().Update(
      state, controller_.CurrentFileName(), [this](const char* kind) { return controller_.NamesakeExists(kind); },
      fileOpen);
  controller_.SetFileOpen(fileOpen);
  window_.StateChanged();
  return result;
}

void TQuilCommands::ShowFileName(const std::string& name) {
  window_.State().ShowFileName(name);
  window_.StateChanged();
}

void TQuilCommands::FormCreate() {
  ShowFileName({});
  // The controller may have reopened the last file: it is checked as an opened file is.
  if (controller_.FileIsOpen() && controller_.CurrentFileExists()) {
    if (!controller_.CheckCompanionFiles()) {
      UpdateMenuState(kMenuStateNoFile);
    } else if (controller_.CheckDataYear()) {
      ShowFileName(controller_.CurrentFileName());
      UpdateMenuState(kMenuStateFileOpen);
    } else {
      UpdateMenuState(kMenuStateNoFile);
    }
  } else {
    UpdateMenuState(kMenuStateNoFile);
  }
  controller_.SetDebuggingFlag(false);
  controller_.SetAlsoRunSecondStage(false);
  controller_.SetReprocessFlag(false);
}

// The data year is asked about only when the companion files pass. Opening passes true and
// restoring passes false for closeOnDataYear.
void TQuilCommands::ShowCheckedFile(bool closeOnDataYear) {
  if (!controller_.CheckCompanionFiles()) {
    ShowFileName({});
    UpdateMenuState(kMenuStateNoFile);
    return;
  }
  if (controller_.CheckDataYear()) {
    ShowFileName(controller_.CurrentFileName());
    UpdateMenuState(kMenuStateFileOpen);
    return;
  }
  // The close must come before UpdateMenuState, which reads the current name and the open flag
  // from the controller.
  if (closeOnDataYear) controller_.FileClose();
  ShowFileName({});
  UpdateMenuState(kMenuStateNoFile);
}

void TQuilCommands::FileOpenMnuClick() {
  if (Running()) return;
  if (!controller_.FileOpen()) {
    // The open may have closed the file that was open before it ended: the window follows.
    if (controller_.CurrentFileName().empty()) {
      ShowFileName({});
      UpdateMenuState(kMenuStateNoFile);
    }
    return;
  }
  ShowCheckedFile(true);
}

void TQuilCommands::FileCloseMnuClick() {
  if (Running()) return;
  if (controller_.FileClose()) {
    ShowFileName({});
    UpdateMenuState(kMenuStateNoFile);
  }
}

void TQuilCommands::FileExitMnuClick() {
  if (Running()) return;
  window_.CloseWindow();
}

// ---- the run commands --------------------------------------------------------------------------

void TQuilCommands::RunStage(int mode, void (TQuilCommands::*afterRun)()) {
  TQuilFormState& state = window_.State();
  state.SetPanel(0, kProcessingPanel);
  controller_.SetRunMode(mode);
  // This must come before the pending messages are worked off: a click handled there would
  // otherwise find Running() false and could start a second command inside this one.
  UpdateMenuState(kMenuStateRunning);
  window_.ProcessPendingMessages();
  controller_.RunMode();
  if (afterRun != nullptr) (this->*afterRun)();
  state.SetPanel(0, {});
  window_.StateChanged();
  // The menu still has its running state while this message shows, so commands arriving meanwhile
  // are refused; only the next line lets them in again.
  ShowMessage(kProcessCompletedMessage);
  UpdateMenuState(kMenuStateFileOpen);
}

// Takes folder and stem from the current file: with ABC1234.QIN open, ABC1234.QMS and ABC1234.QM$
// in the same folder are deleted.
void TQuilCommands::DeleteMessageFiles() {
  const std::filesystem::path current(controller_.CurrentFileName());
  DeleteBatchFiles(current.parent_path(), current.stem().string(), BatchKinds({".QMS", ".QM$"}));
}

void TQuilCommands::ProcessQUILInputMnuClick() {
  if (Running()) return;
  // The test is on the file size, not on a count of records: 11 still counts as empty, 12 goes on.
  // The .OIN and .OBX commands use the same limit, the .QRJ command has 4.
  if (controller_.CurrentFileSize() <= 11) {
    ShowMessage(kNoQinRecordsMessage);
    return;
  }
  RunStage(kRunQuilInput);
}

void TQuilCommands::ProcessQUILRejectsMnuClick() {
  if (Running()) return;
  if (controller_.NamesakeSize(".QRJ") <= 4) {
    ShowMessage(kNoQrjRecordsMessage);
    return;
  }
  RunStage(kRunQuilRejects);
}

void TQuilCommands::ProcessOblonixMnuClick() {
  if (Running()) return;
  if (controller_.NamesakeSize(".OIN") <= 11) {
    ShowMessage(kNoOinRecordsMessage);
    return;
  }
  RunStage(kRunOblonix, &TQuilCommands::DeleteMessageFiles);
}

void TQuilCommands::RerunOblonixMnuClick() {
  if (Running()) return;
  if (controller_.NamesakeSize(".OBX") <= 11) {
    ShowMessage(kNoObxRecordsMessage);
    return;
  }
  // The .OIN for the second stage is made from the .OBX first, and the stage then runs in the same
  // mode as Process Oblonix. If that file cannot be made, nothing has been started and the menu
  // state is untouched.
  if (!controller_.PrepareRerun(controller_.Namesake(".OBX"))) {
    ShowMessage(kNoRerunOinMessage);
    return;
  }
  RunStage(kRunOblonix);
}

// ---- file care, header, tools -------------------------------------------------------------------

void TQuilCommands::FileMergeOblonixMnuClick() {
  if (Running()) return;
  TObxMerge merge(controller_);
  merge.Run();
}

void TQuilCommands::BackupRestoreFromBackupMnuClick() {
  if (Running()) return;
  // After a failed restore the controller's current name is still shown, but the menu goes to its
  // state without a file.
  if (!controller_.Restore()) {
    ShowFileName(controller_.CurrentFileName());
    UpdateMenuState(kMenuStateNoFile);
    return;
  }
  ShowCheckedFile(false);
}

void TQuilCommands::EditHeaderInfoMnuClick() {
  if (Running()) return;
  if (!controller_.EditHeader()) ShowMessage(kHeaderNotChangedMessage);
}

void TQuilCommands::BackupAllFilesMnuClick() {
  if (Running()) return;
  const bool result = controller_.Backup();
  ShowFileName(controller_.CurrentFileName());
  UpdateMenuState(result ? kMenuStateFileOpen : kMenuStateNoFile);
}

void TQuilCommands::BackupSendAllFilestoZORNMnuClick() {
  if (Running()) return;
  const bool result = controller_.BackupToCentral();
  ShowFileName(controller_.CurrentFileName());
  // Unlike the other two backup commands, a failure here leaves the menu state as it was.
  if (result) UpdateMenuState(kMenuStateFileOpen);
}

void TQuilCommands::BackupOBX1Click() {
  if (Running()) return;
  const bool result = controller_.ZipBackupSet();
  ShowFileName(controller_.CurrentFileName());
  UpdateMenuState(result ? kMenuStateFileOpen : kMenuStateNoFile);
}

void TQuilCommands::ToolsQUILSequenceCheckMnuClick() {
  if (Running()) return;
  controller_.SortInput(controller_.CurrentFileName());
  controller_.SequenceCheck();
}

void TQuilCommands::ToolsOblonixSequenceCheckMnuClick() {
  if (Running()) return;
  // The sort and the check work on the current file, so the .OBX takes that place for a while. The
  // namesakes share the stem, so ABC1234.OBX leads back to ABC1234.QIN at the end.
  controller_.SetCurrentFileName(controller_.Namesake(".OBX").string());
  controller_.SortInput(controller_.CurrentFileName());
  controller_.SequenceCheck();
  controller_.SetCurrentFileName(controller_.Namesake(".QIN").string());
}

void TQuilCommands::ToolsUndo21Click() {
  if (Running()) return;
  ShowMessage(controller_.UndoCodedMark(44, 1, "0", "2") ? kUpdateCompleteMessage : kUpdateFailedToolMessage);
}

void TQuilCommands::RebuildVRJFile1Click() {
  if (Running()) return;
  if (controller_.RebuildVrj()) UpdateMenuState(kMenuStateFileOpen);
}

void TQuilCommands::ToolsFilter1Click() {
  if (Running()) return;
  // Both reject files are looked for before the filter runs, so a refusal leaves the current file
  // unchanged.
  if (controller_.NamesakeExists(".QRJ")) {
    ShowMessage(kFilterQuilRejectsMessage);
    return;
  }
  if (controller_.NamesakeExists(".VRJ")) {
    ShowMessage(kFilterVorelRejectsMessage);
    return;
  }
  controller_.SetCurrentFileName(RunQuilFilter(controller_.CurrentFileName()));
  controller_.SetRunFileNames();
  ShowFileName(controller_.CurrentFileName());
  UpdateMenuState(kMenuStateFileOpen);
}

void TQuilCommands::CopyOBXClick() {
  if (!Running()) controller_.CopyObxToBackup();
}

void TQuilCommands::FirstDigitKey() {
  if (Running()) return;
  // The name is tested first because the search for the .VRJ starts from it.
  if (controller_.CurrentFileName().empty()) {
    ShowMessage(kDigitNoFileMessage);
    return;
  }
  if (controller_.NamesakeExists(".VRJ")) {
    ShowMessage(kDigitVrjMessage);
    return;
  }
  const char digit = controller_.AskFirstDigit();
  // A blank is the answer that stands for no digit, and nothing is changed.
  if (digit == ' ') return;
  // The std::string is needed: adding a char to the bare constant would move the pointer instead
  // of appending the digit. With 5 the message reads "First digit reset to 5".
  if (controller_.ResetFirstDigit(digit, 7)) ShowMessage(std::string(kDigitResetMessage) + digit);
}

// ---- views, options, help ----------------------------------------------------------------------

void TQuilCommands::ViewVORELRejectsMnuClick() {
  // The view commands do nothing, without a message, while a stage runs. They do not test for the
  // file themselves but leave that to the controller.
  if (!Running()) controller_.ViewInputReport(".VRJ");
}
void TQuilCommands::ViewQUILRejectsMnuClick() {
  if (!Running()) controller_.ViewRejectMessages();
}
void TQuilCommands::ViewQUILStatsMnuClick() {
  if (!Running()) controller_.CheckFileExists(".QST");
}
void TQuilCommands::ViewOblonixStatsMnuClick() {
  if (!Running()) controller_.ViewReport(controller_.Namesake(".OST").string());
}
void TQuilCommands::ViewQUILInputMnuClick() {
  if (!Running()) controller_.ViewInputReport(".QIN");
}
void TQuilCommands::ViewUCodesMnuClick() {
  if (!Running()) controller_.ViewUCodes();
}
void TQuilCommands::ViewRareCausesMnuClick() {
  if (!Running()) controller_.CheckFileExists(".RAR");
}
void TQuilCommands::ToolsOptionsMnuClick() {
  if (!Running()) controller_.EditOptions();
}
void TQuilCommands::HelpContentsMnuClick() {
  if (!Running()) ShowHelp(kHelpContents);
}
void TQuilCommands::HelpAboutQUILMnuClick() {
  if (!Running()) controller_.ShowAbout();
}

void TQuilCommands::DebugSwitchKey() {
  // The switch works on a local copy, which goes back to the controller only when
  // ToggleDebugSwitch returns true. Running() is deliberately not asked here, so the key also
  // works during a stage.
  bool flag = controller_.DebuggingFlag();
  if (window_.State().ToggleDebugSwitch(controller_.FileIsOpen(), flag)) controller_.SetDebuggingFlag(flag);
  window_.StateChanged();
}

bool TQuilCommands::FormCloseQuery() {
  // This comes before the test for an outside end request, so even such a request cannot close the
  // window in the middle of a stage.
  if (Running()) return false;
  // Asked to end from outside: nobody is there to answer.
  if (ProgramEndRequested()) return true;
  return MessageDlg(kExitQuestion, DlgType::Confirmation, mbYes | mbNo) == mrYes;
}

}  // namespace plox::quil
