#include "common/base/ProgramEnd.h"

#include <atomic>
#include <utility>

#include "common/platform/end_signals.h"

namespace plox {

namespace {
std::atomic<bool> g_requested{false};
// The caught signal has been seen, and the hook run for it.
std::atomic<bool> g_signalSeen{false};

std::function<void()>& SignalHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void RequestProgramEnd() { g_requested.store(true); }

bool ProgramEndRequested() {
  if (EndSignalNumber() != 0) {
    if (!g_signalSeen.exchange(true)) {
      // A copy: the hook may set another one while it runs.
      const std::function<void()> hook = SignalHook();
      if (hook) hook();
    }
    return true;
  }
  return g_requested.load();
}

void ClearProgramEndRequest() {
  g_requested.store(false);
  ForgetEndSignal();
  g_signalSeen.store(false);
}

void SetEndSignalHook(std::function<void()> hook) { SignalHook() = std::move(hook); }

}  // namespace plox
