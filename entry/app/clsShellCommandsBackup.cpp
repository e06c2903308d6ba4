// The main window's Backup commands and File > Restore.
#include "entry/app/ActionTexts.h"
#include "entry/app/clsShellCommands.h"

namespace plox {

// Hands each backup or restore to the controller, then updates the window's menus, applying menu
// state 4 last on every path; the coder statistics export leaves the menus alone.
void TShellCommands::BackupAllClick() {
  controller_.Backup(".EBK");
  SetMenuStateAfterCommand();
  window_.SetMenuState(4);
}

void TShellCommands::BackupSpecialClick() {
  controller_.Backup(".EFB");
  SetMenuStateAfterCommand();
  window_.SetMenuState(4);
}

void TShellCommands::BackupZORNClick() {
  controller_.BackupToCentral();
  SetMenuStateAfterCommand();
  window_.SetMenuState(4);
}

void TShellCommands::BackupRestoreClick() {
  if (controller_.Restore()) {
    window_.UpdateCaption(controller_.MainFile ? controller_.MainFile->TablePath().string() : controller_.CurrentFileName());
    SetMenuStateAfterCommand();
    controller_.LogAction(action_text::kFileRestore);
  } else if (!controller_.FileIsOpen()) {
    // Reached only when the restore returned false and no batch is open; with one still open, this
    // handler leaves the caption alone.
    ShowNoBatch();
  }
  window_.SetMenuState(4);
}

void TShellCommands::ExportCoderStatistics1Click() { controller_.ExportCoderStatistics(); }

}  // namespace plox
