/*
 * Answers a processing run's questions by reading the controller or its window's state afresh on
 * each call, caching nothing; the window may be null, so each method that uses it has a windowless
 * fallback.
 */
#include "entry/app/clsProcessServices.h"

#include "entry/app/clsOmnVorel.h"

namespace plox {

std::string TShellProcessServices::TablePath() const {
  IShellWindow* window = controller_.Window();
  // The qualified name calls the base class's version directly, bypassing any override in the
  // controller.
  return window != nullptr ? window->State().TablePath : controller_.TVorelBase::TablePath();
}

bool TShellProcessServices::MultipleFileRun() const {
  IShellWindow* window = controller_.Window();
  // Without a window the run counts as a single-file one.
  return window != nullptr && window->State().ProcessingMultiple();
}

int TShellProcessServices::CurrentFileNumber() const { return controller_.MultiFileIndex; }
int TShellProcessServices::FileCount() const { return controller_.MultiFileCount; }

bool TShellProcessServices::ExternalProcessingOff() const {
  IShellWindow* window = controller_.Window();
  return window != nullptr && window->State().ExternProcLblVisible();
}

void TShellProcessServices::SetMenuState(int state) {
  if (IShellWindow* window = controller_.Window()) window->SetMenuState(state);
}

void TShellProcessServices::LogAction(const std::string& text) { controller_.LogAction(text); }

}  // namespace plox
