// The data-entry program's side of a processing run: the coding engine's run (TProcess) behind
// the controller's IProcessingRun, and the main-window services the run asks for (table folder,
// the multiple-file state, the external-cause switch, the menu state, the batch's action log)
// answered by the controller and its window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "entry/app/ProcessingRun.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/process_services.h"

namespace plox {

class TOmnVorel;

// The coding engine's run over a batch.
class TEngineProcessingRun : public IProcessingRun {
 public:
  // The results wait until the controller has closed the tables the run wrote.
  TEngineProcessingRun() { process_.DeferResults = true; }
  void SetExternalsMode(int mode) override { process_.ExternalsMode = static_cast<char>(mode); }
  bool Run(TVorelFile& dataFile, const std::filesystem::path& dataFilePath, TVorelFile* aiFile, int mode) override {
    return process_.Run(dataFile, dataFilePath, aiFile, mode);
  }
  std::function<void()> TakeResults() override { return process_.TakePendingResults(); }
  TProcess& Process() { return process_; }

 private:
  TProcess process_;
};

// What the run asks of the main window, answered through the controller.
class TShellProcessServices : public IProcessShell {
 public:
  explicit TShellProcessServices(TOmnVorel& controller) : controller_(controller) {}
  std::string TablePath() const override;
  bool MultipleFileRun() const override;
  int CurrentFileNumber() const override;
  int FileCount() const override;
  // The main window shows "External cause processing is now turned OFF!".
  bool ExternalProcessingOff() const override;
  void SetMenuState(int state) override;
  void LogAction(const std::string& text) override;

 private:
  TOmnVorel& controller_;
};

}  // namespace plox
