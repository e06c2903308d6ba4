/*
 * Forwards the request to the one installed runner; without one the answer is the Escape text,
 * whatever preset the request carries.
 */
#include "coding/frontend/QuilIntervalDialog.h"

namespace plox::quil {

namespace {
IntervalDialogRunner& Runner() {
  static IntervalDialogRunner runner;
  return runner;
}
}  // namespace

TIntervalDialogAnswer RunIntervalDialog(const TIntervalDialogRequest& request) {
  if (!Runner()) return {kIntervalEscapeText, IntervalClose::Escape};
  return Runner()(request);
}

void SetIntervalDialogRunner(IntervalDialogRunner runner) { Runner() = std::move(runner); }

}  // namespace plox::quil
