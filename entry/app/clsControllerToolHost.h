// The listings and file tools' view of the data-entry program (IToolHost): the controller's open
// batch, settings and report viewer, the main window's caption, menu and Process Multiple state,
// and the certificate forms and spelling checker of the program.
#pragma once

#include <memory>
#include <string>

#include "entry/tools/clsScanForms.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

class TOmnVorel;
class IShellWindow;

class TControllerToolHost : public IToolHost {
 public:
  explicit TControllerToolHost(TOmnVorel& controller);
  ~TControllerToolHost() override;

  std::string DataPath() const override;
  std::string TablePath() const override;
  std::string CurrentFileName() const override;
  bool FileIsOpen() const override;
  bool FileOpen(const std::string& fileName, bool open) override;
  bool FileClose() override;
  bool EditHeaderInformation(bool edit) override;
  HeaderRecord& HeaderCopy() override;
  TVorelFile* MainFile() override;
  TVorelFile* AIFile() override;
  CertRecord& HandOverRecord() override;
  int32_t AIBackgroundColor() const override;
  bool BatchMode() const override;
  std::optional<std::filesystem::path> StateTablePath() const override;
  bool ViewReportFile(const std::string& path) override;
  IScanFormFactory* CertificateForms() override;
  IScanSpeller* Speller() override;
  LocalClock Clock() const override;
  void LogAction(const std::string& text) override;
  void UpdateCaption(const std::string& name) override;
  void SetMenuState(int state) override;
  bool ProcessingMultiple() const override;
  int MultiFileIndex() const override;
  int MultiFileCount() const override;

 private:
  TOmnVorel& c_;
  std::unique_ptr<IScanFormFactory> forms_;
  std::unique_ptr<IScanSpeller> speller_;
};

}  // namespace plox
