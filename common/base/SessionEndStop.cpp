#include "common/base/SessionEndStop.h"

#include "common/base/ProgramEnd.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"

namespace plox {

namespace {

// The number with a comma between each group of three digits.
std::string Grouped(long count) {
  const unsigned long long magnitude =
      count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
  return (count < 0 ? "-" : "") + WithThousands(magnitude);
}

}  // namespace

std::string SessionEndStopMessage(std::string_view command, std::string_view howFar, std::string_view leaves) {
  return std::string(command) + " was stopped by the end of the session after " + std::string(howFar) + "; " +
         std::string(leaves) + ".";
}

std::string SessionEndStopLogLine(std::string_view menuPath, std::string_view howFar) {
  return std::string(menuPath) + " -- stopped by the end of the session after " + std::string(howFar);
}

std::string CountOf(long count, std::string_view one, std::string_view many) {
  return Grouped(count) + " " + std::string(count == 1 ? one : many);
}

std::string CountOf(long count, long total, std::string_view one, std::string_view many) {
  return Grouped(count) + " of " + Grouped(total) + " " + std::string(total == 1 ? one : many);
}

void SayStoppedBySessionEnd(const std::string& message) {
  static_cast<void>(ProgramEndRequested());
  ShowMessage(message);
}

}  // namespace plox
