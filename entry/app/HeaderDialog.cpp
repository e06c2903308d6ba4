#include "entry/app/HeaderDialog.h"

#include "common/base/UserDialogs.h"

namespace plox {

namespace {
HeaderDialogRunner& Runner() {
  static HeaderDialogRunner runner;
  return runner;
}
}  // namespace

int RunHeaderInfoDialog(const HeaderDialogRequest& request) {
  if (!Runner() || request.currentHeader == nullptr) return mrCancel;
  return Runner()(request);
}

void SetHeaderDialogRunner(HeaderDialogRunner runner) { Runner() = std::move(runner); }

}  // namespace plox
