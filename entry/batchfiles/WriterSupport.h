// What the batch-file writers share: the fixed-width record image, built as a line of blanks over
// which each field is copied from its position, never past its width nor the end of the line (an
// empty field leaves blanks), and the text of their progress gauge.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"

namespace plox {

inline bool AboveBlank(char c) { return static_cast<unsigned char>(c) > ' '; }

// The control characters that free text loses on its way into a batch file: line feed, bell,
// backspace, form feed, carriage return, tab and vertical tab.
inline bool IsFieldControl(char c) {
  return c == '\n' || c == '\a' || c == '\b' || c == '\f' || c == '\r' || c == '\t' || c == '\v';
}

class RecordImage {
 public:
  // Fills `size` bytes at `bytes` with blanks.
  RecordImage(char* bytes, size_t size) : bytes_(bytes), size_(size) { std::memset(bytes_, ' ', size_); }

  void Put(size_t pos, size_t width, std::string_view text) {
    if (pos >= size_) return;
    size_t n = text.size() < width ? text.size() : width;
    if (n > size_ - pos) n = size_ - pos;
    // An empty text may have no characters at all (a null pointer), which memcpy may not be
    // given even for no bytes.
    if (n > 0) std::memcpy(bytes_ + pos, text.data(), n);
  }
  // The text with its control characters left out (the text closes up).
  void PutClean(size_t pos, size_t width, std::string_view text) {
    size_t at = pos;
    const size_t end = std::min(pos + width, size_);
    for (char c : text) {
      if (at >= end) break;
      if (!IsFieldControl(c)) bytes_[at++] = c;
    }
  }
  // The text with every "/" left out.
  void PutWithoutSlashes(size_t pos, size_t width, std::string_view text) {
    size_t at = pos;
    const size_t end = std::min(pos + width, size_);
    for (char c : text) {
      if (at >= end) break;
      if (c != '/') bytes_[at++] = c;
    }
  }
  // A one-character field: its character, or the blank it leaves when empty.
  template <size_t N>
  void PutChar(size_t pos, const FixedText<N>& field) {
    const char c = field.data[0];
    if (c != '\0' && pos < size_) bytes_[pos] = c;
  }
  char& operator[](size_t pos) { return bytes_[pos]; }

 private:
  char* bytes_;
  size_t size_;
};

// The part of `text` from `pos`, at most `n` characters; empty past its end.
inline std::string_view Slice(std::string_view text, size_t pos, size_t n) {
  if (pos >= text.size()) return {};
  return text.substr(pos, n);
}

// "CERT# %.6s    Record # %.5d of %.5d": the certificate number, the count and the total.
inline std::string GaugeText(std::string_view cert, long count, long total) {
  char text[64];
  const int n = static_cast<int>(cert.size() < 6 ? cert.size() : 6);
  std::snprintf(text, sizeof text, "CERT# %.*s    Record # %.5ld of %.5ld", n, cert.data(), count, total);
  return text;
}

}  // namespace plox
