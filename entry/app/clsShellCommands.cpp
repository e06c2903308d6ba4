#include "entry/app/clsShellCommands.h"

#include "common/base/ProgramEnd.h"
#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"
#include "entry/app/ActionTexts.h"

namespace plox {

TShellCommands::TShellCommands(TOmnVorel& controller, IShellWindow& window) : controller_(controller), window_(window) {}

void TShellCommands::SetMenuStateAfterCommand() {
  if (controller_.FileIsOpen() && controller_.MainFile && controller_.MainFile->IsOpen()) window_.SetMenuStateByCount();
  else window_.SetMenuState(1);
}

void TShellCommands::ShowNoBatch() {
  controller_.SetCurrentFileName("");
  window_.UpdateCaption("");
  window_.SetMenuState(1);
}

void TShellCommands::Reopen() {
  if (!controller_.MainFile) return;
  const std::string path = controller_.MainFile->TablePath().string();
  if (controller_.FileIsOpen()) controller_.FileClose();
  controller_.FileOpen(path, true);
  if (controller_.MainFile && controller_.MainFile->IsOpen()) {
    window_.SetMenuStateByCount();
    window_.UpdateCaption(path);
  }
}

void TShellCommands::FileNewClick() {
  if (controller_.FileNew()) {
    const std::string name = controller_.CurrentFileName();
    controller_.SetCurrentFileName(controller_.DataPath() + std::string(1, fs::path::preferred_separator) + name);
    window_.UpdateCaption(controller_.CurrentFileName());
    window_.SetMenuState(2);
    controller_.LogAction(action_text::kFileNew);
  }
  window_.SetMenuState(4);
}

void TShellCommands::FileOpenClick() {
  if (controller_.FileOpen()) {
    window_.UpdateCaption(controller_.CurrentFileName());
    window_.SetMenuStateByCount();
    controller_.LogAction(action_text::kFileOpen);
  } else if (!controller_.FileIsOpen()) {
    ShowNoBatch();
  }
  window_.SetMenuState(4);
}

void TShellCommands::FileImportClick() {
  window_.SetMenuState(5);
  const int result = controller_.FileImport();
  if (controller_.FileIsOpen()) controller_.FlushBatch();
  if (result == 1 || result == 2) {
    Reopen();
    if (controller_.MainFile && controller_.MainFile->IsOpen()) {
      controller_.MainFile->SelectTag(1);
    } else {
      // The new batch could not be opened again: no batch, and the menus of no batch.
      ShowNoBatch();
    }
  } else if (!controller_.FileIsOpen()) {
    ShowNoBatch();
  } else {
    SetMenuStateAfterCommand();
  }
  window_.SetMenuState(4);
  // A program that is ending shows no listing: nobody is there to read it (the .IEL keeps it).
  // A listing that could not be written is not shown either: the import said so in place of
  // announcing it, and a VRLLOAD.RPT still in the folder is an earlier import's.
  if (result == 2 && controller_.ImportListingWritten && !ProgramEndRequested()) {
    controller_.ViewReportFile(controller_.DataPath() + std::string(1, fs::path::preferred_separator) + "VRLLOAD.RPT");
  }
}

void TShellCommands::FileCloseClick() {
  const std::string closing = controller_.CurrentFileName();
  if (controller_.FileIsOpen()) {
    // A close whose last writes failed has said so; the batch is closed all the same.
    controller_.FileClose();
    // The closed batch's log gets the line: its name is current again for the call.
    controller_.SetCurrentFileName(closing);
    controller_.LogAction(action_text::kFileClose);
    controller_.SetCurrentFileName("");
    window_.UpdateCaption("");
  }
  window_.SetMenuState(4);
  window_.SetMenuState(1);
}

void TShellCommands::ProcessAllClick() {
  window_.SetMenuState(5);
  window_.BeginLongCommand();
  const bool completed = controller_.ProcessAllRecords();
  window_.EndLongCommand();
  SetMenuStateAfterCommand();
  if (completed && generateVorel200_) {
    // A program that is ending starts no VOREL200 file; the command says that it did not.
    if (!ProgramEndRequested()) ShowInfo(kVorel200StartText);
    generateVorel200_();
  }
}

void TShellCommands::ProcessRejectsClick() {
  window_.SetMenuState(5);
  window_.BeginLongCommand();
  controller_.ProcessRejects();
  window_.EndLongCommand();
  if (controller_.FileIsOpen()) controller_.FlushBatch();
  SetMenuStateAfterCommand();
  window_.SetMenuState(4);
}

void TShellCommands::ProcessAddClick() {
  window_.SetMenuState(5);
  window_.BeginLongCommand();
  controller_.ProcessAdditionalInformation();
  window_.EndLongCommand();
  if (controller_.FileIsOpen()) controller_.FlushBatch();
  SetMenuStateAfterCommand();
  window_.SetMenuState(4);
}

void TShellCommands::EditAddClick() {
  controller_.EditCertificates();
  window_.SetBusyCursor(true);
  SetMenuStateAfterCommand();
  window_.SetMenuState(4);
  window_.SetBusyCursor(false);
  // The log belongs to a batch; with none open there is nowhere to write it.
  if (controller_.FileIsOpen()) controller_.LogAction(action_text::kEditCertificates);
}

void TShellCommands::SequenceCheckClick() { controller_.SequenceCheck(); }

void TShellCommands::EditBrowseClick() {
  controller_.EditHeaderInformation(true);
  window_.SetMenuState(4);
}

void TShellCommands::ReportsErrorClick() {
  const std::string current = controller_.CurrentFileName();
  const fs::path listing = ReplaceKind(fs::path(current), ".EER");
  if (!current.empty() && FindFileNoCase(listing.parent_path(), listing.filename().string())) {
    controller_.ViewReportFile(listing.string());
  } else {
    ShowMessage(kNoErrorListingText);
  }
}

void TShellCommands::ToolsOptionsClick() {
  TMainWindowState& state = window_.State();
  const bool wasOn = controller_.CoderStatActive();
  controller_.EditOptions();
  const bool on = controller_.CoderStatActive();
  if (!on) state.ClearUserId();
  state.Shown();  // the coder-statistics panel, its two items and the menus that hold them
  if (on && !wasOn) {
    state.SetFirstActivation(true);
    window_.PromptUserIdNow();
  }
  window_.SetMenuState(4);
}

void TShellCommands::HelpAboutClick() { controller_.ShowAbout(); }

}  // namespace plox
