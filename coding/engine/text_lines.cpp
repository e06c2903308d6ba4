#include "coding/engine/text_lines.h"

#include <stdio.h>
#include <stdlib.h>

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

}  // namespace plox::quil
