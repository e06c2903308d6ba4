// Lines of an open file as the converter's line reads give them: at most `limit` characters at a
// time (the rest of a longer line comes as the next line), the line end counted in the limit and
// every CR and LF at the end removed. The file is read a block at a time; a line comes as a new
// string, in a string of the caller's, or as a view into the reader's block.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plox {

class TLineReader {
 public:
  explicit TLineReader(std::FILE* file) : file_(file) {}
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // The next line, or nothing at the end of the file (or with no file).
  std::optional<std::string> Read(size_t limit) {
    std::string line;
    if (!Read(limit, line)) return std::nullopt;
    return line;
  }

  // The same into `line`, whose memory serves line after line; false at the end of the file.
  bool Read(size_t limit, std::string& line) {
    line.clear();
    if (file_ == nullptr) return false;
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
    if (!any) return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return true;
  }

  // The same as a view, without a copy when the line lies in the block read: the view holds
  // until the next read of this reader.
  bool ReadView(size_t limit, std::string_view& line) {
    if (file_ == nullptr || limit == 0) return false;
    if (at_ == size_ && !Fill()) return false;
    const size_t room = std::min(size_ - at_, limit);
    const char* start = buffer_ + at_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', room));
    if (newline == nullptr && room < limit) {
      // The line goes on in the next block: it is gathered in a string of the reader's.
      if (!Read(limit, spare_)) return false;
      line = spare_;
      return true;
    }
    size_t take = newline != nullptr ? static_cast<size_t>(newline - start) + 1 : room;
    at_ += take;
    // The line end, most often CR LF, then any CR or LF before it.
    if (newline != nullptr) {
      --take;
      if (take > 0 && start[take - 1] == '\r') --take;
    }
    while (take > 0 && (start[take - 1] == '\r' || start[take - 1] == '\n')) --take;
    line = std::string_view(start, take);
    return true;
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
  std::string spare_;
};

// The number of lines TLineReader::Read(limit) gives from here to the end of the file, counted a
// block at a time without making them: a line of n characters with its line end takes n / limit
// reads, rounded up, and so does a last line without one.
inline long CountLineReads(std::FILE* file, size_t limit) {
  if (file == nullptr || limit == 0) return 0;
  long reads = 0;
  size_t inRead = 0;  // characters of the read being counted
  std::vector<char> block(1 << 16);
  for (size_t n; (n = std::fread(block.data(), 1, block.size(), file)) > 0;) {
    for (size_t i = 0; i < n;) {
      const size_t take = std::min(limit - inRead, n - i);
      const void* newline = std::memchr(block.data() + i, '\n', take);
      if (newline != nullptr) {
        i = static_cast<size_t>(static_cast<const char*>(newline) - block.data()) + 1;
        ++reads;
        inRead = 0;
      } else {
        i += take;
        inRead += take;
        if (inRead == limit) {
          ++reads;
          inRead = 0;
        }
      }
    }
  }
  if (inRead > 0) ++reads;
  return reads;
}

// Whole lines of an open file, each ended by LF, CR LF or a CR alone (the line end is not part of
// the line), for files that hold one record a line: a line longer than the record is one line
// still, never the start of the next. CRs that an LF follows are all part of its line end (a CR LF
// file written out again in text mode has CR CR LF); CRs that no LF follows each end a line. Of
// each line the first `keep` characters are kept; the rest is passed over and only counted.
struct TWholeLine {
  std::string text;         // the line's first `keep` characters
  size_t length = 0;        // the whole line's length
  size_t usedLength = 0;    // its length without the blanks at its end
  long number = 0;          // 1 for the file's first line
};

class TWholeLineReader {
 public:
  TWholeLineReader(std::FILE* file, size_t keep) : file_(file), keep_(keep) {}
  TWholeLineReader(const TWholeLineReader&) = delete;
  TWholeLineReader& operator=(const TWholeLineReader&) = delete;

  // The next line; false at the end of the file (or with no file).
  bool Read(TWholeLine& line) {
    line.text.clear();
    line.length = 0;
    line.usedLength = 0;
    if (file_ == nullptr) return false;
    // The line before ended in a CR: the CRs after it and an LF after them are the rest of that
    // line end; without the LF each of those CRs ends an empty line.
    while (afterCr_) {
      if (at_ == size_ && !Fill()) {
        afterCr_ = false;
        break;
      }
      const char c = buffer_[at_];
      if (c == '\r') {
        ++crs_;
        ++at_;
        continue;
      }
      if (c == '\n') {
        ++at_;
        crs_ = 0;
      }
      afterCr_ = false;
    }
    if (crs_ > 0) {
      --crs_;
      line.number = ++lines_;
      return true;
    }
    bool any = false;
    for (;;) {
      if (at_ == size_ && !Fill()) break;
      any = true;
      const char* start = buffer_ + at_;
      const char* end = buffer_ + size_;
      // The first LF, then the first CR before it.
      const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
      const char* limit = lf != nullptr ? lf : end;
      const char* cr = static_cast<const char*>(std::memchr(start, '\r', static_cast<size_t>(limit - start)));
      const char* stop = cr != nullptr ? cr : limit;
      Take(line, start, stop);
      at_ = static_cast<size_t>(stop - buffer_);
      if (stop == end) continue;
      ++at_;  // the line end
      afterCr_ = *stop == '\r';
      break;
    }
    if (!any) return false;
    line.number = ++lines_;
    return true;
  }

 private:
  void Take(TWholeLine& line, const char* from, const char* to) {
    const size_t n = static_cast<size_t>(to - from);
    const size_t room = keep_ > line.length ? keep_ - line.length : 0;
    line.text.append(from, std::min(n, room));
    for (const char* c = to; c != from;) {
      if (*--c != ' ') {
        line.usedLength = line.length + static_cast<size_t>(c - from) + 1;
        break;
      }
    }
    line.length += n;
  }
  bool Fill() {
    size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    at_ = 0;
    return size_ > 0;
  }

  std::FILE* file_;
  size_t keep_;
  char buffer_[1 << 16];
  size_t at_ = 0;
  size_t size_ = 0;
  bool afterCr_ = false;  // the last line read ended in a CR
  size_t crs_ = 0;        // CRs after it that no LF followed: empty lines still to give
  long lines_ = 0;
};

}  // namespace plox
