// The commands that write the batch files of subsystem 5 from the main menu: File > Export, Tools
// > Create QC Sample w/ QIN file and Tools > Build .QRJ File.
#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"
#include "entry/app/clsShellCommands.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/literal/engine_state.h"

namespace plox {

void TShellCommands::FileExportClick() {
  TOmnVorel& c = controller_;
  TImportExport exporter(window_.State().TablePath);
  exporter.SetWorkingRecords(&c.WorkRecord, &current_header_copy);
  exporter.SetActionLog([&c](const std::string& text) { c.LogAction(text); });
  // Without a batch the export gets record files of the data folder that open nothing.
  if (!c.MainFile) c.MainFile = std::make_unique<TVorelFile>(c.XbaseContext, fs::path(c.DataPath()), kMainFile);
  if (!c.AIFile) c.AIFile = std::make_unique<TVorelFile>(c.XbaseContext, fs::path(c.DataPath()), kMainFile);
  const std::string path = c.MainFile->TablePath().string();

  window_.SetMenuState(5);
  window_.BeginLongCommand();
  exporter.ExportFile(*c.MainFile, path, *c.AIFile);
  window_.EndLongCommand();
  if (c.FileIsOpen()) {
    c.MainFile->Flush();
    c.FileClose();
  }
  if (!path.empty()) c.FileOpen(path, true);
  if (c.MainFile && c.MainFile->IsOpen()) {
    window_.SetMenuStateByCount();
    window_.UpdateCaption(path);
  }
  window_.SetMenuState(4);
}

}  // namespace plox
