// Lines of the engine's text files, read whole: each line without its line end (LF, with any CR
// before it), whatever its length, NUL bytes included. The writers end every line with CR LF.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace plox::quil {

class LineReader {
 public:
  LineReader() = default;
  // Opens the file for binary reading; IsOpen() tells whether it could be.
  explicit LineReader(const std::filesystem::path& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool Open(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // The next line; false at the end of the file. `raw` (when given) is the line's length with
  // its line end.
  bool Next(std::string& line, size_t* raw = nullptr);
  std::FILE* Stream() { return file_; }

 private:
  std::FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
};

// The text padded with blanks, or cut, to exactly n characters.
std::string Fit(std::string_view text, size_t n);

// The text printf makes of the format and its arguments, whatever its length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plox::quil
