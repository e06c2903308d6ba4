// The main window's print commands of the View/Reports menu.
#include "common/base/Utilfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/clsShellCommands.h"
#include "entry/tools/clsReportViewer.h"

namespace plox {

void TShellCommands::ReportsAllClick() {
  if (AskConfirmation(kPrintAllQuestion) != mrYes) return;
  TOmnVorel& c = controller_;
  window_.SetMenuState(5);
  if (c.MainFile) c.MainFile->SelectTag(1);
  c.PrintAllCertificates();
  SetMenuStateAfterCommand();
}

}  // namespace plox
