// Lines of an open file as the converter's line reads give them: at most `limit` characters at a
// time (the rest of a longer line comes as the next line), the line end counted in the limit and
// every CR and LF at the end removed. The file is read a block at a time.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace plox {

class TLineReader {
 public:
  explicit TLineReader(std::FILE* file) : file_(file) {}
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // The next line, or nothing at the end of the file (or with no file).
  std::optional<std::string> Read(size_t limit) {
    if (file_ == nullptr) return std::nullopt;
    std::string line;
    bool any = false;
    bool ended = false;
    while (!ended && line.size() < limit) {
      if (at_ == size_ && !Fill()) break;
      any = true;
      // Up to the line end, the limit or the end of the block, whichever comes first.
      const size_t room = std::min(size_ - at_, limit - line.size());
      const char* start = buffer_ + at_;
      const char* newline = static_cast<const char*>(std::memchr(start, '\n', room));
      const size_t take = newline != nullptr ? static_cast<size_t>(newline - start) + 1 : room;
      line.append(start, take);
      at_ += take;
      ended = newline != nullptr;
    }
    if (!any) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
  }

 private:
  bool Fill() {
    size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    at_ = 0;
    return size_ > 0;
  }

  std::FILE* file_;
  char buffer_[1 << 16];
  size_t at_ = 0;
  size_t size_ = 0;
};

}  // namespace plox
