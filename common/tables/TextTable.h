// The readable text form of the suite's tables (sample/README.md): a header line of field names
// separated by "|", then one row per line with exactly as many values. The dictionary tables of
// the literal coding engine and the fixed-record tables of the converter and the coding stages
// (FixedTable.h) are both written in it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plox {

// One column of a table layout: name, xBase type ('C' character, 'N' numeric without decimals)
// and width.
struct FieldLayout {
  const char* name;
  char type;
  int width;
};

// A table read from its text form: the field names of its header and its rows in source order,
// each holding one text per field name.
struct TableData {
  std::vector<std::string> fieldNames;
  std::vector<std::vector<std::string>> rows;
  // The source line of each row (1-based); empty for rows made in memory.
  std::vector<size_t> lines;

  // Index of the field whose name equals `name` without regard to letter case; -1 when none.
  int FieldIndex(std::string_view name) const;
  // "<label> line N: " for row `row` when its line is known, else "<label> row N: ".
  std::string Where(std::string_view fileLabel, size_t row) const;
};

struct RowReadResult {
  enum Status {
    kRead,          // the table was read into the TableData
    kMissing,       // there is no such table: it opens empty
    kWrongLayout,   // a field of the layout is missing
    kUnreadable,    // the table cannot be read, or a row is malformed (message says where)
  };
  Status status = kRead;
  std::string message;
};

// Parses the text of one table. Lines end in CR LF or LF. Blank lines and comment lines (a "#"
// followed by a blank, a tab or the end of the line) are skipped. The first other line names the
// fields; every field of `fields` must be among them (others are kept and not checked). Names and
// values are taken without surrounding blanks. A value longer than its field's width is refused
// with `fileLabel` and the line number.
RowReadResult ParseTextTable(std::string_view text, const std::vector<FieldLayout>& fields,
                             std::string_view fileLabel, TableData& out);

// Reads and parses a whole file; the message names the file by its name.
RowReadResult ReadTextTableFile(const std::filesystem::path& file, const std::vector<FieldLayout>& fields,
                                TableData& out);

}  // namespace plox
