#include "common/base/SessionEndStop.h"

namespace plox {

std::string GroupedCount(long long count) {
  const bool negative = count < 0;
  const std::string digits = std::to_string(negative ? -count : count);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return negative ? "-" + text : text;
}

std::string CountOfTotal(long long done, long long total, std::string_view singular, std::string_view plural) {
  return GroupedCount(done) + " of " + GroupedCount(total) + " " + std::string(total == 1 ? singular : plural);
}

std::string StoppedByEndOfSessionText(std::string_view what, std::string_view howFar, std::string_view leaves) {
  return std::string(what) + " was stopped by the end of the session after " + std::string(howFar) + "; " +
         std::string(leaves) + ".";
}

std::string StoppedByEndOfSessionAction(std::string_view menuPath, std::string_view howFar) {
  return std::string(menuPath) + " -- stopped by the end of the session after " + std::string(howFar);
}

}  // namespace plox
