/*
 * Builds printf-style text in a stack buffer, formatting again on the heap when it does not fit.
 */
#include "converter/pass1/Pass100Text.h"

#include <vector>

namespace plox::vorel200::pass100 {

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args; a second pass needs this copy.
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(again);
    return out;
  }
  // n leaves out the NUL: 255 characters fit, 256 go to the heap.
  if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    out.assign(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

}  // namespace plox::vorel200::pass100
