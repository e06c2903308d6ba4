/*
 * Reads text files in blocks and cuts them into lines, carrying a line or a run of CRs across
 * block borders. ReadTextLines collects a whole file through the reader, while Fit and FormatText
 * build fixed-width and printf-style text.
 */
#include "coding/engine/text_lines.h"

#include <cstdarg>
#include <cstring>
#include <string_view>
#include <utility>

namespace plox::quil {

namespace {
// The bytes read ahead at a time.
constexpr size_t kBlockBytes = 64 * 1024;
}  // namespace

LineReader::LineReader(const std::filesystem::path& path) { Open(path); }

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::filesystem::path& path) {
  Close();
  // Binary mode passes CRs through unchanged; "e" closes the descriptor on exec.
  file_ = std::fopen(path.c_str(), "rbe");
  return file_ != nullptr;
}

void LineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  at_ = size_ = 0;
  pendingCrs_ = 0;
  lastEnd_ = LineEnd::kEndOfFile;
  lines_ = 0;
}

bool LineReader::Fill() {
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBlockBytes);
  // Overwrites the block, so call it only when every byte is used up. A read error and the end of
  // the file both give 0 here.
  size_ = std::fread(buffer_.get(), 1, kBlockBytes, file_);
  at_ = 0;
  return size_ > 0;
}

bool LineReader::Next(std::string& line, size_t* raw) {
  if (file_ == nullptr) return false;
  line.clear();
  // CRs read ahead after the last line's CR, without an LF after them: an empty line each.
  if (pendingCrs_ > 0) {
    --pendingCrs_;
    ++lines_;
    lastEnd_ = LineEnd::kCr;
    if (raw != nullptr) *raw = 1;
    return true;
  }
  size_t taken = 0;
  bool any = false;
  for (;;) {
    if (at_ == size_ && !Fill()) {
      // Nothing taken means the end, so "a\n" is one line, with no empty line after it.
      if (!any) return false;
      lastEnd_ = LineEnd::kEndOfFile;
      break;
    }
    any = true;
    const char* start = buffer_.get() + at_;
    const size_t n = size_ - at_;
    // The first LF, then the first CR before it.
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', n));
    const size_t upTo = lf != nullptr ? static_cast<size_t>(lf - start) : n;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', upTo));
    if (cr == nullptr) {
      line.append(start, upTo);
      if (lf == nullptr) {
        taken += n;
        at_ = size_;
        continue;
      }
      at_ += upTo + 1;
      taken += upTo + 1;
      lastEnd_ = LineEnd::kLf;
      break;
    }
    const size_t before = static_cast<size_t>(cr - start);
    // Copied before the CR loop, whose Fill may overwrite the block that start points into.
    line.append(start, before);
    at_ += before;
    taken += before;
    // The CRs from here on, read across blocks: with an LF after them they are one line end,
    // else the first ends this line and each other one an empty line.
    size_t crs = 0;
    // For "ab\r\r\n", crs is 2 and the raw length 2 + 2 + 1 = 5. For "ab\r\rcd", the raw length is
    // 3 and one CR stays pending, so the next call returns an empty line and the one after it
    // "cd".
    while ((at_ < size_ || Fill()) && buffer_[at_] == '\r') {
      ++crs;
      ++at_;
    }
    if (at_ < size_ && buffer_[at_] == '\n') {
      ++at_;
      taken += crs + 1;
      lastEnd_ = LineEnd::kLf;
    } else {
      taken += 1;
      pendingCrs_ = crs - 1;
      lastEnd_ = LineEnd::kCr;
    }
    break;
  }
  ++lines_;
  if (raw != nullptr) *raw = taken;
  return true;
}

bool ReadTextLines(const std::filesystem::path& path, std::vector<std::string>& lines) {
  LineReader in(path);
  if (!in.IsOpen()) return false;
  std::vector<std::string> read;
  std::string line;
  while (in.Next(line)) read.push_back(std::move(line));
  // Next returns false for an error too, so the stream is asked before lines is replaced.
  if (std::ferror(in.Stream()) != 0) return false;
  lines = std::move(read);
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
  // The first vsnprintf uses up args, so a second pass needs its own copy.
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
    // One byte more for the terminator: a text of 256 characters misses the small buffer, is
    // printed into 257 bytes and cut back to 256.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

}  // namespace plox::quil
