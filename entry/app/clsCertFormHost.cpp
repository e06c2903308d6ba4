/*
 * Answers the certificate form's requests by passing them on to one of three places: the
 * controller for the batch and its settings, the main window for screen state, and the service
 * functions for everything with a window of its own. The main window is asked for anew on each
 * call, and both it and any service may be absent, so those calls have a fallback.
 */
#include "entry/app/clsCertFormHost.h"

#include "common/base/clsHelp.h"
#include "entry/app/clsOmnVorel.h"

namespace plox {

// The pointer is only lent: the controller's smart pointer keeps the table, and the caller must
// not delete it.
TVorelFile* TCertFormHost::MainFile() { return controller_.MainFile.get(); }
TVorelFile* TCertFormHost::AIFile() { return controller_.AIFile.get(); }
std::string TCertFormHost::AIFileName() const { return controller_.AIFileName; }
std::string TCertFormHost::CurrentFileName() const { return controller_.CurrentFileName(); }
// A reference, not a copy: what the form writes here is what the controller's hand-over record
// holds.
CertRecord& TCertFormHost::HandOverRecord() { return controller_.HandOverRecord; }
TEditBrowseCert* TCertFormHost::EntryForm() { return controller_.EntryForm; }

std::string TCertFormHost::TablePath() const {
  // The table folder as the main window holds it.
  if (IShellWindow* window = controller_.Window()) return window->State().TablePath;
  // Without a main window the controller's own table folder serves.
  return controller_.TablePath();
}

std::filesystem::path TCertFormHost::ProgramFolder() const { return controller_.ProgramFolderPath(); }
int32_t TCertFormHost::AIBackgroundColor() const { return controller_.AIBackgroundColor; }
bool TCertFormHost::CoderStatActive() const { return controller_.CoderStatActiveFlag; }

void TCertFormHost::RecordCoderStatistics(int32_t start, int32_t count) {
  controller_.RecordCoderStatistics(start, count);
}

void TCertFormHost::SetMenuState(int state) {
  if (IShellWindow* window = controller_.Window()) window->SetMenuState(state);
}

Rect TCertFormHost::EntryFormBounds() const {
  if (IShellWindow* window = controller_.Window()) return window->State().EntryFormBounds;
  // Without a window these are the bounds last remembered here; the two stores are not
  // synchronised when a window appears.
  return bounds_;
}

void TCertFormHost::RememberEntryFormBounds(const Rect& bounds) {
  if (IShellWindow* window = controller_.Window()) window->State().EntryFormBounds = bounds;
  else bounds_ = bounds;
}

ScreenSize TCertFormHost::Screen() const {
  if (IShellWindow* window = controller_.Window()) {
    return ScreenSize{window->State().ScreenWidth, window->State().ScreenHeight};
  }
  // With no main window the caller gets a value-initialised size, not a measured one.
  return {};
}

void TCertFormHost::SetBusyCursor(bool busy) {
  if (IShellWindow* window = controller_.Window()) window->SetBusyCursor(busy);
}

// The qualifier is needed: inside the class the plain name finds this method first, which would
// call itself without end.
void TCertFormHost::ShowHelp(int context) { plox::ShowHelp(context); }

bool TCertFormHost::FunctionKeyCardVisible() const {
  // Calling an empty std::function throws, so the service is tested first; an absent card counts
  // as not visible.
  return services_.keyCardVisible && services_.keyCardVisible();
}

void TCertFormHost::CloseFunctionKeyCard() {
  if (services_.closeKeyCard) services_.closeKeyCard();
}

void TCertFormHost::ShowFunctionKeyCard() {
  if (services_.showKeyCard) services_.showKeyCard();
}

std::optional<std::string> TCertFormHost::FindCertificate() {
  // A missing search service gives the same empty result as a search that returns no number.
  return services_.findCertificate ? services_.findCertificate() : std::nullopt;
}

void TCertFormHost::ShowProcessedOutput(const CertRecord& record) {
  if (services_.showProcessedOutput) services_.showProcessedOutput(record);
}

void TCertFormHost::PrintCertificate(const CertRecord& record) {
  if (services_.printCertificate) services_.printCertificate(record);
}

std::unique_ptr<ICertFormView> TCertFormHost::MakeView(TEditBrowseCert& form) {
  return services_.makeView ? services_.makeView(form) : nullptr;
}

std::unique_ptr<ICertDialogView> TCertFormHost::MakeExternCListView(TExternCList& picker) {
  return services_.makeExternCListView ? services_.makeExternCListView(picker) : nullptr;
}

std::unique_ptr<ICertDialogView> TCertFormHost::MakeR88TextView(TR88Text& box) {
  return services_.makeR88TextView ? services_.makeR88TextView(box) : nullptr;
}

}  // namespace plox
