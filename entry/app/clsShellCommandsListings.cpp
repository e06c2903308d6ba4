// The main window's listing and scan commands: Tools > Illegibles, Tools > Spelling and the
// listings of the View/Reports menu.
#include "common/base/Utilfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsControllerToolHost.h"
#include "entry/app/clsShellCommands.h"
#include "entry/certificate/clsCertFieldEntry.h"
#include "entry/certificate/clsRejectsSource.h"

namespace plox {

// Runs the menu's scans and listings over the open batch. Illegibles and Spelling hand their work
// as a callback to RunBatchScan, which brackets it with menu state 5 and the long-command mode and
// ends both even when no table is open; the callback reopens the batch itself. The plain listings
// go straight to the controller, while query letters need the window's switch on first.
void TShellCommands::RunBatchScan(const std::function<void()>& scan) {
  TOmnVorel& c = controller_;
  window_.SetMenuState(5);
  window_.BeginLongCommand();
  if (c.MainFile && c.MainFile->IsOpen()) {
    c.MainFile->SelectTag(1);
    scan();
  }
  window_.EndLongCommand();
  SetMenuStateAfterCommand();
  // Stays last, after SetMenuStateAfterCommand, so that state 4 is the one the menu is left with.
  window_.SetMenuState(4);
}

void TShellCommands::IllegiblesClick() {
  RunBatchScan([this] {
    const std::optional<int> choice = RunIllegibleChoiceDialog();
    // This leaves only the callback: RunBatchScan still ends the long command and restores the
    // menu.
    if (!choice) return;
    if (*choice == kIllegibleChoiceEdit) {
      controller_.EditIllegibles(false);
    } else {
      controller_.CheckIllegibles(true);
    }
    Reopen();
    window_.ProcessPendingMessages();
  });
}

void TShellCommands::SpellingClick() {
  RunBatchScan([this] {
    TControllerToolHost host(controller_);
    if (host.Speller() != nullptr && host.Speller()->CanSpell()) {
      controller_.CheckSpelling(false);
    } else {
      MessageDlg(kNoSpellerMessage, DlgType::Error, mbOK);
    }
    // Reached with or without a speller, so the batch is also reopened after the error message.
    Reopen();
    window_.ProcessPendingMessages();
  });
}

void TShellCommands::ReportsPOIClick() { controller_.ListPlaceOfInjury(); }
void TShellCommands::ReportsAIClick() { controller_.ListAICertificates(); }
void TShellCommands::ReportsRareClick() { controller_.ListRareCauses(); }
void TShellCommands::ReportsDurClick() { controller_.ListNonUnitDurations(); }

void TShellCommands::ReportsQueryClick() {
  if (window_.State().QueryLettersOn()) {
    controller_.WriteQueryLetters();
  } else {
    ShowMessage(kQueryLettersUnavailableText);
  }
}

}  // namespace plox
