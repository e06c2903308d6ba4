/*
 * Answers the tools' requests by passing them on to the controller held in c_. Requests that
 * concern the main window ask c_.Window() anew each time, because it may be null: actions then do
 * nothing and queries use a fallback. The certificate forms and the speller are made here at their
 * first request and owned until this host is destroyed.
 */
#include "entry/app/clsControllerToolHost.h"

#include "entry/app/clsOmnVorel.h"
#include "entry/literal/engine_state.h"

namespace plox {

// The controller is kept by reference and not owned, so it must outlive this host.
TControllerToolHost::TControllerToolHost(TOmnVorel& controller) : c_(controller) {}
TControllerToolHost::~TControllerToolHost() = default;

std::string TControllerToolHost::DataPath() const { return c_.DataPath(); }
std::string TControllerToolHost::TablePath() const {
  // The path in the window's state takes precedence; the controller's own path serves only while
  // there is no window.
  return c_.Window() != nullptr ? c_.Window()->State().TablePath : c_.TablePath();
}
std::string TControllerToolHost::CurrentFileName() const { return c_.CurrentFileName(); }
bool TControllerToolHost::FileIsOpen() const { return c_.FileIsOpen(); }
bool TControllerToolHost::FileOpen(const std::string& fileName, bool open) { return c_.FileOpen(fileName, open); }
bool TControllerToolHost::FileClose() { return c_.FileClose(); }
bool TControllerToolHost::EditHeaderInformation(bool edit) { return c_.EditHeaderInformation(edit); }
// A reference, so a tool that writes through it changes the shared current header copy itself.
HeaderRecord& TControllerToolHost::HeaderCopy() { return current_header_copy; }
// Lends the pointer without passing ownership; it is null while the controller holds no file.
TVorelFile* TControllerToolHost::MainFile() { return c_.MainFile.get(); }
TVorelFile* TControllerToolHost::AIFile() { return c_.AIFile.get(); }
CertRecord& TControllerToolHost::HandOverRecord() { return c_.HandOverRecord; }
int32_t TControllerToolHost::AIBackgroundColor() const { return c_.AIBackgroundColor; }
bool TControllerToolHost::BatchMode() const { return c_.BatchMode; }
std::optional<std::filesystem::path> TControllerToolHost::StateTablePath() const { return c_.StateTablePath(); }
bool TControllerToolHost::ViewReportFile(const std::string& path) { return c_.ViewReportFile(path); }

IScanFormFactory* TControllerToolHost::CertificateForms() {
  if (!forms_) forms_ = MakeEntryScanForms(c_.CertFormHost());
  return forms_.get();
}

IScanSpeller* TControllerToolHost::Speller() {
  // The speller service is read only once, so a service set after the first call is not picked up.
  if (!speller_) speller_ = MakeScanSpeller(c_.CertFormServices().speller);
  return speller_.get();
}

LocalClock TControllerToolHost::Clock() const { return c_.Clock(); }
void TControllerToolHost::LogAction(const std::string& text) { c_.LogAction(text); }

void TControllerToolHost::UpdateCaption(const std::string& name) {
  if (c_.Window() != nullptr) c_.Window()->UpdateCaption(name);
}
void TControllerToolHost::SetMenuState(int state) {
  if (c_.Window() != nullptr) c_.Window()->SetMenuState(state);
}
bool TControllerToolHost::ProcessingMultiple() const {
  return c_.Window() != nullptr && c_.Window()->State().ProcessingMultiple();
}
int TControllerToolHost::MultiFileIndex() const { return c_.MultiFileIndex; }
int TControllerToolHost::MultiFileCount() const { return c_.MultiFileCount; }

}  // namespace plox
