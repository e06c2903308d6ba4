#include "coding/engine/text_lines.h"

#include <stdio.h>
#include <stdlib.h>

#include <cstdarg>
#include <string_view>

namespace plox::quil {

LineReader::LineReader(const std::filesystem::path& path) { Open(path); }

LineReader::~LineReader() {
  Close();
  ::free(buffer_);
}

bool LineReader::Open(const std::filesystem::path& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rbe");
  return file_ != nullptr;
}

void LineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool LineReader::Next(std::string& line, size_t* raw) {
  if (file_ == nullptr) return false;
  const ssize_t n = ::getline(&buffer_, &capacity_, file_);
  if (n <= 0) return false;
  size_t length = static_cast<size_t>(n);
  if (raw != nullptr) *raw = length;
  if (length > 0 && buffer_[length - 1] == '\n') {
    --length;
    while (length > 0 && buffer_[length - 1] == '\r') --length;
  }
  line.assign(buffer_, length);
  return true;
}

std::string Fit(std::string_view text, size_t n) {
  std::string out(text.substr(0, n));
  out.resize(n, ' ');
  return out;
}

std::string FormatText(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(again);
    return out;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

}  // namespace plox::quil
