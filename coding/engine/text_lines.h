// Lines of the engine's text files, read whole: each line without its line end, whatever its
// length, NUL bytes included. A line ends in LF, CR LF or a CR alone: CRs that an LF follows are
// all part of its line end (a CR LF file written out again in text mode has CR CR LF); CRs that
// no LF follows each end a line (a file edited by hand on a system that ends lines so). The
// writers end every line with CR LF.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  // How the line last read ended: in an LF (after any CRs), in a CR alone, or at the end of the
  // file without a line end.
  enum class LineEnd { kLf, kCr, kEndOfFile };
  LineEnd LastLineEnd() const { return lastEnd_; }
  // Lines read so far (the number of the line last read).
  long LinesRead() const { return lines_; }
  // The stream, for its error state; the reader reads it ahead a block at a time.
  std::FILE* Stream() { return file_; }

 private:
  bool Fill();

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  size_t at_ = 0;    // the next byte of the block
  size_t size_ = 0;  // the bytes of the block
  size_t pendingCrs_ = 0;  // CRs read ahead that no LF followed: each ends an empty line
  LineEnd lastEnd_ = LineEnd::kEndOfFile;
  long lines_ = 0;
};

// Every line of the file at `path`, as LineReader reads them; false (`lines` as they were) when
// the file cannot be opened or read to its end.
[[nodiscard]] bool ReadTextLines(const std::filesystem::path& path, std::vector<std::string>& lines);

// The text padded with blanks, or cut, to exactly n characters.
std::string Fit(std::string_view text, size_t n);

// The text printf makes of the format and its arguments, whatever its length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plox::quil
