// Small text helpers of the table layer: blanks around field texts and whole numbers read from
// numeric fields.
#pragma once

#include <cstdint>
#include <string_view>

namespace plox {

// The text without leading and trailing blanks.
inline std::string_view TrimBlanks(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  size_t e = text.size();
  while (e > b && text[e - 1] == ' ') --e;
  return text.substr(b, e - b);
}

// The text without trailing blanks.
inline std::string_view TrimRightBlanks(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && text[e - 1] == ' ') --e;
  return text.substr(0, e);
}

// Reads a whole number: blanks around it are allowed, then an optional sign and at least one
// digit, nothing else, within the range of a 32-bit integer. False (value untouched) otherwise;
// a blank text is not a number.
inline bool ParseWholeNumber(std::string_view text, int32_t& value) {
  text = TrimBlanks(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > int64_t{2147483648}) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The whole number of the text, 0 when it is not one.
inline int32_t WholeNumberOrZero(std::string_view text) {
  int32_t v = 0;
  return ParseWholeNumber(text, v) ? v : 0;
}

}  // namespace plox
