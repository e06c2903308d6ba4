/*
 * Turns bar-separated table text into rows of trimmed values, from memory or from a file that is
 * read whole and handed to the same parser. The text is gone through once: the first line that is
 * neither blank nor a comment fixes the columns, and each later row is checked against it. The
 * first bad line ends the parse, and rows taken before it stay in the output, so callers must look
 * at the status before they use the data.
 */
#include "common/tables/TextTable.h"

#include <utility>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/tables/FieldText.h"

namespace plox {

namespace {

constexpr const char* kWrongType = "File is not of the correct type, please reselect";

// A line with n bars gives n + 1 values, empty ones included: "A||" gives "A", "" and "". The
// field count check relies on this. There is no escape, so a value cannot contain a bar.
std::vector<std::string> SplitBars(std::string_view line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = line.find('|', start);
    std::string_view piece = line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    parts.emplace_back(TrimBlanks(piece));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return parts;
}

// "#12|x" is a row, as no blank follows the "#". The untrimmed line is tested, so an indented "#"
// starts no comment either.
bool IsComment(std::string_view line) {
  return !line.empty() && line[0] == '#' && (line.size() == 1 || line[1] == ' ' || line[1] == '\t');
}

}  // namespace

int TableData::FieldIndex(std::string_view name) const {
  // When a header repeats a name, the first column with it is the one found.
  for (size_t i = 0; i < fieldNames.size(); ++i)
    if (EqualsNoCase(fieldNames[i], name)) return static_cast<int>(i);
  return -1;
}

std::string TableData::Where(std::string_view fileLabel, size_t row) const {
  if (row < lines.size()) return std::string(fileLabel) + " line " + std::to_string(lines[row]) + ": ";
  return std::string(fileLabel) + " row " + std::to_string(row + 1) + ": ";
}

RowReadResult ParseTextTable(std::string_view text, const std::vector<FieldLayout>& fields,
                             std::string_view fileLabel, TableData& out) {
  out = TableData();
  std::vector<int> widthOfColumn;  // per header column: the layout width, or 0 for an extra field
  bool haveHeader = false;
  size_t lineNumber = 0;
  size_t pos = 0;
  auto where = [&](size_t n) { return std::string(fileLabel) + " line " + std::to_string(n) + ": "; };
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // The last line may lack its line end.
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The line number is already advanced, so skipped lines count in messages.
    if (TrimBlanks(line).empty() || IsComment(line)) continue;
    std::vector<std::string> values = SplitBars(line);
    if (!haveHeader) {
      out.fieldNames = std::move(values);
      for (const FieldLayout& f : fields)
        if (out.FieldIndex(f.name) < 0) return {RowReadResult::kWrongLayout, kWrongType};
      widthOfColumn.assign(out.fieldNames.size(), 0);
      // The index cannot be -1 here, since the loop above has refused a header that lacks a field.
      for (const FieldLayout& f : fields) widthOfColumn[static_cast<size_t>(out.FieldIndex(f.name))] = f.width;
      haveHeader = true;
      continue;
    }
    if (values.size() != out.fieldNames.size()) {
      return {RowReadResult::kUnreadable, where(lineNumber) + std::to_string(values.size()) +
                                              " fields where the header names " +
                                              std::to_string(out.fieldNames.size())};
    }
    for (size_t i = 0; i < values.size(); ++i) {
      // Length is counted in bytes, after the surrounding blanks are gone.
      if (widthOfColumn[i] > 0 && values[i].size() > static_cast<size_t>(widthOfColumn[i])) {
        return {RowReadResult::kUnreadable, where(lineNumber) + out.fieldNames[i] + " is longer than " +
                                                std::to_string(widthOfColumn[i]) + " characters"};
      }
    }
    out.rows.push_back(std::move(values));
    // Pushed together with the row, so that Where finds the line under the same index.
    out.lines.push_back(lineNumber);
  }
  if (!haveHeader) return {RowReadResult::kWrongLayout, kWrongType};
  return {};
}

RowReadResult ReadTextTableFile(const std::filesystem::path& file, const std::vector<FieldLayout>& fields,
                                TableData& out) {
  out = TableData();
  std::string bytes;
  // A file that does not exist also ends here as kUnreadable; kMissing is not reported by this
  // function.
  if (!ReadWholeFile(file, bytes)) return {RowReadResult::kUnreadable, file.string() + " could not be read"};
  return ParseTextTable(bytes, fields, file.filename().string(), out);
}

}  // namespace plox
