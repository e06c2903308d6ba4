/*
 * Copies a text file with uniform line ends and reads or compares the year and state lines of a
 * header. Both work on the whole file in memory, split into lines. The header readers share one
 * helper that cuts long lines, while the copy keeps lines at full length.
 */
#include "common/tables/Copyfile.h"

#include <optional>
#include <vector>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

// The first `count` lines of a header file, each cut at the header line limit; nothing when the
// file cannot be read.
std::optional<std::vector<std::string>> HeaderLines(const fs::path& header) {
  std::string bytes;
  if (!ReadWholeFile(header, bytes)) return std::nullopt;
  std::vector<std::string> lines = split_lines(bytes);
  for (std::string& line : lines) {
    if (line.size() > kHeaderLineLimit) line.resize(kHeaderLineLimit);
  }
  return lines;
}

}  // namespace

bool CopyTextFile(const fs::path& source, const fs::path& target) {
  std::string bytes;
  std::error_code ec;
  // The error code overload keeps a missing path from throwing, and a folder is refused here as
  // well.
  if (!fs::is_regular_file(source, ec) || !ReadWholeFile(source, bytes)) {
    ShowMessage(kCouldNotOpenFilePrefix + source.string());
    return false;
  }
  std::string copy;
  // Leaves room for the CRs that bare LF ends gain and for a missing last line end; a low estimate
  // only costs a reallocation.
  copy.reserve(bytes.size() + bytes.size() / 16 + 2);
  for (const std::string& line : split_lines(bytes)) {
    copy += line;
    copy += "\r\n";
  }
  std::string why;
  if (!WriteFileAtomically(target, copy, &why)) {
    DebugTrace("CopyTextFile " + source.string() + " -> " + target.string() + ": " + why);
    return false;
  }
  return true;
}

void ReadHeaderStateAndYear(const fs::path& header, std::string& dataYear, std::string& stateCode) {
  const std::optional<std::vector<std::string>> lines = HeaderLines(header);
  if (!lines) return;
  // Each line is tested by itself, so a header of four lines sets the year and leaves the state
  // alone.
  if (lines->size() >= 4) dataYear = (*lines)[3];
  if (lines->size() >= 5) stateCode = (*lines)[4];
}

bool HeaderMatches(const fs::path& header, const std::string& dataYear, const std::string& stateCode) {
  const std::optional<std::vector<std::string>> lines = HeaderLines(header);
  if (!lines || lines->size() < 5) return false;
  return trim((*lines)[3]) == trim(dataYear) && trim((*lines)[4]) == trim(stateCode);
}

}  // namespace plox
