// The data-entry program as the certificate form sees it (ICertFormHost): the controller's open
// batch, hand-over record and entry form, its settings, and the main window's menu state,
// remembered bounds, screen and cursor. What the program's windows add (the form's own window,
// the function-key card, the certificate search, the processed output, the printout of a
// certificate, the clock) comes in through TCertFormServices, which the program fills; left
// empty, the form has no window and the others do nothing. The code-list pickers and the
// spelling checker come in the same way; without them a picker ends as with Cancel and a changed
// cause line finds no spelling checker.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/base/LocalClock.h"
#include "entry/certificate/CertFormHost.h"

namespace plox {

class TOmnVorel;

struct TCertFormServices {
  std::function<std::unique_ptr<ICertFormView>(TEditBrowseCert&)> makeView;
  std::function<bool()> keyCardVisible;
  std::function<void()> closeKeyCard;
  std::function<void()> showKeyCard;
  std::function<std::optional<std::string>()> findCertificate;
  std::function<void(const CertRecord&)> showProcessedOutput;
  std::function<void(const CertRecord&)> printCertificate;
  LocalClock clock = SystemLocalTime;
  // The windows of the external-cause picker and of the full-text box.
  std::function<std::unique_ptr<ICertDialogView>(TExternCList&)> makeExternCListView;
  std::function<std::unique_ptr<ICertDialogView>(TR88Text&)> makeR88TextView;
  // The program's code-list pickers and spelling checker (not owned).
  ICertPickers* pickers = nullptr;
  ICertSpeller* speller = nullptr;
};

class TCertFormHost : public ICertFormHost {
 public:
  explicit TCertFormHost(TOmnVorel& controller) : controller_(controller) {}
  TCertFormServices& Services() { return services_; }

  TVorelFile* MainFile() override;
  TVorelFile* AIFile() override;
  std::string AIFileName() const override;
  std::string CurrentFileName() const override;
  CertRecord& HandOverRecord() override;
  TEditBrowseCert* EntryForm() override;
  std::string TablePath() const override;
  std::filesystem::path ProgramFolder() const override;
  int32_t AIBackgroundColor() const override;
  bool CoderStatActive() const override;
  void RecordCoderStatistics(int32_t start, int32_t count) override;
  void SetMenuState(int state) override;
  Rect EntryFormBounds() const override;
  void RememberEntryFormBounds(const Rect& bounds) override;
  ScreenSize Screen() const override;
  void SetBusyCursor(bool busy) override;
  void ShowHelp(int context) override;
  bool FunctionKeyCardVisible() const override;
  void CloseFunctionKeyCard() override;
  void ShowFunctionKeyCard() override;
  std::optional<std::string> FindCertificate() override;
  void ShowProcessedOutput(const CertRecord& record) override;
  void PrintCertificate(const CertRecord& record) override;
  LocalClock Clock() const override { return services_.clock; }
  std::unique_ptr<ICertFormView> MakeView(TEditBrowseCert& form) override;
  ICertPickers* Pickers() override { return services_.pickers; }
  ICertSpeller* Speller() override { return services_.speller; }
  std::unique_ptr<ICertDialogView> MakeExternCListView(TExternCList& picker) override;
  std::unique_ptr<ICertDialogView> MakeR88TextView(TR88Text& box) override;

 private:
  TOmnVorel& controller_;
  TCertFormServices services_;
  // The bounds while no main window keeps them.
  Rect bounds_;
};

}  // namespace plox
