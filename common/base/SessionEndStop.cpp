#include "common/base/SessionEndStop.h"

namespace plox {

std::string GroupedCount(long long n) {
  const bool negative = n < 0;
  unsigned long long value = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return negative ? "-" + text : text;
}

std::string CountOf(long long n, std::string_view noun) {
  std::string text = GroupedCount(n) + " " + std::string(noun);
  if (n != 1) text += 's';
  return text;
}

std::string SessionEndStopMessage(std::string_view what, std::string_view howFar, std::string_view leaves) {
  return std::string(what) + " was stopped by the end of the session after " + std::string(howFar) + "; " +
         std::string(leaves) + ".";
}

std::string SessionEndStopLogText(std::string_view menuPath, std::string_view howFar) {
  return std::string(menuPath) + " -- stopped by the end of the session after " + std::string(howFar);
}

}  // namespace plox
