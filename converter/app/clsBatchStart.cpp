/*
 * Runs the converter without a window; the batch dialogs are installed before the controller is
 * made and outlive it, so they cover its construction and destruction.
 */
#include "converter/app/clsBatchStart.h"

#include "common/base/UserDialogs.h"
#include "converter/app/clsVrl100200.h"

namespace plox::vorel200 {

int RunVorel200Batch(const std::vector<std::string>& arguments) {
  BatchUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TVrl100200 controller;
  return RunVorel200Batch(controller, arguments);
}

int RunVorel200Batch(TVrl100200& controller, const std::vector<std::string>& arguments) {
  controller.SetBatchFlag(true);
  return controller.RunBatch(arguments) ? 0 : 1;
}

}  // namespace plox::vorel200
