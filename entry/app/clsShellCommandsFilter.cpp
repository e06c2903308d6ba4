// Tools > Filter from the main menu: the filter dialog of the listings and file tools (entry/tools)
// over the open batch.
#include "common/tables/clsVorelFile.h"
#include "entry/app/clsControllerToolHost.h"
#include "entry/app/clsShellCommands.h"
#include "entry/literal/engine_state.h"
#include "entry/tools/clsFilterDialog.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

void TShellCommands::ToolsFilterClick() {
  // The menu offers the filter over an open batch only.
  if (!controller_.FileIsOpen() || !controller_.MainFile || !controller_.MainFile->IsOpen()) return;
  TControllerToolHost host(controller_);
  TFilterDialogRules dialog(host);
  RunFilterDialog(dialog);
  // The dialog ends with the source batch or the new one open; when neither could be opened
  // again, the window shows no batch.
  if (!controller_.FileIsOpen() || !controller_.MainFile || !controller_.MainFile->IsOpen()) ShowNoBatch();
}

}  // namespace plox
