// The commands that write the batch files of subsystem 5 from the main menu: File > Export, Tools
// > Create QC Sample w/ QIN file and Tools > Build .QRJ File.
#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"
#include "entry/app/clsShellCommands.h"
#include "entry/batchfiles/BuildQrjRules.h"
#include "entry/batchfiles/QCSampleRules.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

// The QC sample dialog's view of the controller.
class TControllerQCHost : public IQCSampleHost {
 public:
  explicit TControllerQCHost(TOmnVorel& controller) : c_(controller) {}
  TVorelFile* MainFile() override { return c_.MainFile.get(); }
  TVorelFile* AIFile() override { return c_.AIFile.get(); }
  bool SelectQCSample(const std::string& batch, const std::string& begin, const std::string& end,
                      const std::string& startDigits, const std::string& skip) override {
    return c_.SelectQCSample(batch, begin, end, startDigits, skip);
  }
  std::set<std::string>& Selection() override { return c_.QCSampleCertificates; }
  bool OpenBatch(const std::string& path) override { return c_.FileOpen(path, true); }
  void CloseBatch() override { c_.FileClose(); }
  HeaderRecord& CurrentHeader() override { return current_header_copy; }
  bool EditHeaderInformation() override { return c_.EditHeaderInformation(true); }
  void LogAction(const std::string& text) override { c_.LogAction(text); }
  std::string DataFolder() const override { return c_.DataPath(); }

 private:
  TOmnVorel& c_;
};

}  // namespace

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
    c.FlushBatch();
    c.FileClose();
  }
  if (!path.empty()) c.FileOpen(path, true);
  if (c.MainFile && c.MainFile->IsOpen()) {
    window_.SetMenuStateByCount();
    window_.UpdateCaption(path);
  }
  window_.SetMenuState(4);
}

void TShellCommands::ToolsQCClick() {
  TOmnVorel& c = controller_;
  TControllerQCHost host(c);
  TQCSampleRules dialog(host, c.WorkRecord);
  if (RunQCSampleDialog(dialog) != mrOk) {
    ShowMessage(kQCNotCompleted);
    // The dialog has opened the source batch again (when it had closed it); when that open
    // failed, the window shows no batch, as after the sample.
    if (c.FileIsOpen() && c.MainFile && c.MainFile->IsOpen()) {
      window_.SetMenuStateByCount();
      window_.UpdateCaption(c.MainFile->TablePath().string());
    } else {
      ShowNoBatch();
    }
    return;
  }
  TImportExport writer(window_.State().TablePath);
  writer.SetWorkingRecords(&c.WorkRecord, &current_header_copy);
  if (c.MainFile) writer.CreateQuilInputFile(*c.MainFile, c.MainFile->TablePath().string(), true);
  c.FileClose();
  // The dialog holds the source batch's path: the command ends with the source batch open.
  const std::string source = dialog.SourcePath();
  if (!source.empty() && c.FileOpen(source, true)) {
    window_.SetMenuStateByCount();
    window_.UpdateCaption(source);
  } else {
    ShowNoBatch();
  }
}

void TShellCommands::ToolsBuildQRJClick() {
  TBuildQrjRules dialog(controller_.DataPath(), window_.State().TablePath);
  RunBuildQrjDialog(dialog);
}

}  // namespace plox
