// The main window's print commands of the View/Reports menu.
#include <filesystem>

#include "common/base/Utilfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsShellCommands.h"
#include "entry/tools/clsReportViewer.h"

namespace plox {

// Any answer but Yes, Cancel included, returns before the menu is touched. State 5 then holds the
// menu off during the printout, and SetMenuStateAfterCommand ends that.
void TShellCommands::ReportsAllClick() {
  if (AskConfirmation(kPrintAllQuestion) != mrYes) return;
  TOmnVorel& c = controller_;
  window_.SetMenuState(5);
  if (c.MainFile) c.MainFile->SelectTag(1);
  c.PrintAllCertificates();
  SetMenuStateAfterCommand();
}

void TShellCommands::PrintRejectedCertificatesClick() {
  TOmnVorel& c = controller_;
  const std::string rejectFile = RunRejectsSourceDialog(c.Utilities(), c.DataPath(), false);
  std::error_code ignored;
  // An empty name or a file that does not exist ends the command with the menu unchanged. The
  // error_code overload makes a file system error count as not found instead of throwing.
  if (rejectFile.empty() || !std::filesystem::exists(rejectFile, ignored)) return;
  window_.SetMenuState(5);
  if (c.MainFile) c.MainFile->SelectTag(1);
  c.PrintRejectedCertificates(rejectFile);
  SetMenuStateAfterCommand();
}

}  // namespace plox
