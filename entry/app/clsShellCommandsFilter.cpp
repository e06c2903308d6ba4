// Tools > Filter and Process > Generate Reject Database from the main menu: the filter dialog and
// the reject database of the listings and file tools (entry/tools) over the open batch.
#include <filesystem>

#include "common/base/Utilfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsControllerToolHost.h"
#include "entry/app/clsShellCommands.h"
#include "entry/literal/engine_state.h"
#include "entry/tools/clsFilterDialog.h"
#include "entry/tools/clsToolHost.h"
#include "entry/tools/clsUtilsVorel.h"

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

void TShellCommands::GenerateRejectDBClick() {
  TOmnVorel& c = controller_;
  const std::string rejectFile = RunRejectsSourceDialog(c.Utilities(), c.DataPath(), true);
  std::error_code ec;
  if (rejectFile.empty() || !std::filesystem::is_regular_file(rejectFile, ec)) return;

  UserDialogs().ShowBusy(kPreparingRejectsCaption, kPreparingRejectsText);
  window_.SetMenuState(5);
  const std::string source = c.CurrentFileName();
  if (c.MainFile && c.MainFile->IsOpen()) {
    c.MainFile->SelectTag(1);
    c.MainFile->Pack();
  }
  c.FileClose();
  window_.UpdateCaption(source);
  TControllerToolHost host(c);
  TUtilsVOREL writer(host);
  writer.SourceFileName = source;
  UserDialogs().HideBusy();

  const int result = writer.GenerateRejectDatabase(rejectFile);
  if (result != 0 && AskYesNo(kOpenRejectsQuestion)) {
    if (c.FileOpen(writer.RejectFileName, true)) window_.UpdateCaption(c.CurrentFileName());
  } else if (!source.empty()) {
    c.FileOpen(source, true);
  }
  if (!c.FileIsOpen()) ShowNoBatch();
  SetMenuStateAfterCommand();
}

}  // namespace plox
