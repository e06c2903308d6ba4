// Tools > Filter from the main menu: the filter dialog of the listings and file tools (entry/tools)
// over the open batch.
#include <filesystem>

#include "common/base/Utilfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsShellCommands.h"
#include "entry/literal/engine_state.h"
#include "entry/tools/clsFilterDialog.h"
#include "entry/tools/clsToolHost.h"
#include "entry/tools/clsUtilsVorel.h"

namespace plox {

namespace {

// The tools' view of the controller and the main window.
class TControllerToolHost : public IToolHost {
 public:
  TControllerToolHost(TOmnVorel& controller, IShellWindow& window) : c_(controller), window_(window) {}
  std::string DataPath() const override { return c_.DataPath(); }
  std::string TablePath() const override { return window_.State().TablePath; }
  std::string CurrentFileName() const override { return c_.CurrentFileName(); }
  bool FileIsOpen() const override { return c_.FileIsOpen(); }
  bool FileOpen(const std::string& fileName, bool open) override { return c_.FileOpen(fileName, open); }
  bool FileClose() override { return c_.FileClose(); }
  bool EditHeaderInformation(bool edit) override { return c_.EditHeaderInformation(edit); }
  HeaderRecord& HeaderCopy() override { return current_header_copy; }
  TVorelFile* MainFile() override { return c_.MainFile.get(); }
  TVorelFile* AIFile() override { return c_.AIFile.get(); }
  void UpdateCaption(const std::string& name) override { window_.UpdateCaption(name); }
  void SetMenuState(int state) override { window_.SetMenuState(state); }

 private:
  TOmnVorel& c_;
  IShellWindow& window_;
};

}  // namespace

void TShellCommands::ToolsFilterClick() {
  // The menu offers the filter over an open batch only.
  if (!controller_.FileIsOpen() || !controller_.MainFile || !controller_.MainFile->IsOpen()) return;
  TControllerToolHost host(controller_, window_);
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
  TControllerToolHost host(c, window_);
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
