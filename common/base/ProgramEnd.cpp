#include "common/base/ProgramEnd.h"

#include <atomic>

#include "common/platform/end_signals.h"

namespace plox {

namespace {
std::atomic<bool> g_requested{false};
}  // namespace

void RequestProgramEnd() { g_requested.store(true); }

bool ProgramEndRequested() { return g_requested.load() || EndSignalNumber() != 0; }

void ClearProgramEndRequest() {
  g_requested.store(false);
  ForgetEndSignal();
}

}  // namespace plox
