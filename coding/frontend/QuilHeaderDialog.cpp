/*
 * Passes the request to the one installed runner; without a runner, or with a null header, the
 * answer is mrCancel and no runner is called.
 */
#include "coding/frontend/QuilHeaderDialog.h"

#include "common/base/UserDialogs.h"

namespace plox::quil {

namespace {
QuilHeaderDialogRunner& Runner() {
  static QuilHeaderDialogRunner runner;
  return runner;
}
}  // namespace

int RunQuilHeaderDialog(const QuilHeaderDialogRequest& request) {
  if (!Runner() || request.header == nullptr) return mrCancel;
  return Runner()(request);
}

void SetQuilHeaderDialogRunner(QuilHeaderDialogRunner runner) { Runner() = std::move(runner); }

}  // namespace plox::quil
