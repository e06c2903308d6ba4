#include "common/tables/FixedTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/platform/paths.h"
#include "common/tables/FieldText.h"

namespace plox {

namespace {

bool Named(const FixedColumn& c) { return c.kind == FixedColumnKind::kText || c.kind == FixedColumnKind::kInt16 || c.kind == FixedColumnKind::kInt32; }

void PutLittleEndian(std::string& record, size_t offset, int64_t value, int width) {
  const uint64_t bits = static_cast<uint64_t>(value);
  for (int i = 0; i < width; ++i) record[offset + static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// One record before sorting: its bytes and the numbers of its number keys.
struct Record {
  std::string bytes;
  std::vector<int64_t> numbers;
};

}  // namespace

int FixedTableLayout::RecordLength() const {
  int length = 0;
  for (const FixedColumn& c : columns) length += c.width;
  return length;
}

std::vector<FieldLayout> FixedTableLayout::SourceFields() const {
  std::vector<FieldLayout> fields;
  for (const FixedColumn& c : columns)
    if (Named(c)) fields.push_back({c.name, c.kind == FixedColumnKind::kText ? 'C' : 'N', c.kind == FixedColumnKind::kText ? c.width : 11});
  return fields;
}

RowReadResult BuildFixedTable(const FixedTableLayout& layout, const TableData& rows, std::string_view fileLabel,
                              std::string& bytes) {
  bytes.clear();
  const size_t length = static_cast<size_t>(layout.RecordLength());
  std::vector<int> sourceColumn;
  std::vector<size_t> offsets;
  size_t offset = 0;
  for (const FixedColumn& c : layout.columns) {
    offsets.push_back(offset);
    offset += static_cast<size_t>(c.width);
    const int index = Named(c) ? rows.FieldIndex(c.name) : -1;
    if (Named(c) && index < 0) return {RowReadResult::kWrongLayout, std::string(fileLabel) + ": no field " + c.name};
    sourceColumn.push_back(index);
  }

  std::vector<Record> records;
  records.reserve(rows.rows.size());
  for (size_t r = 0; r < rows.rows.size(); ++r) {
    Record record{std::string(length, ' '), {}};
    for (size_t i = 0; i < layout.columns.size(); ++i) {
      const FixedColumn& c = layout.columns[i];
      const size_t at = offsets[i];
      if (c.kind == FixedColumnKind::kFill) {
        std::memset(record.bytes.data() + at, c.fill, static_cast<size_t>(c.width));
        continue;
      }
      if (c.kind == FixedColumnKind::kGroupMark) continue;
      const std::string& value = rows.rows[r][static_cast<size_t>(sourceColumn[i])];
      if (c.kind == FixedColumnKind::kText) {
        if (value.size() > static_cast<size_t>(c.width))
          return {RowReadResult::kUnreadable, rows.Where(fileLabel, r) + c.name + " is longer than " + std::to_string(c.width) + " characters"};
        std::memcpy(record.bytes.data() + at, value.data(), value.size());
        continue;
      }
      int32_t number = 0;
      if (!TrimBlanks(value).empty() && !ParseWholeNumber(value, number))
        return {RowReadResult::kUnreadable, rows.Where(fileLabel, r) + c.name + " is not a whole number"};
      if (c.kind == FixedColumnKind::kInt16 && (number < INT16_MIN || number > INT16_MAX))
        return {RowReadResult::kUnreadable, rows.Where(fileLabel, r) + c.name + " does not fit in 16 bits"};
      PutLittleEndian(record.bytes, at, number, c.width);
      if (c.key) record.numbers.push_back(number);
    }
    records.push_back(std::move(record));
  }

  // Compares the key columns in order; a stable sort keeps repeated keys in source order.
  auto keyCompare = [&](const Record& a, const Record& b) {
    size_t number = 0;
    for (size_t i = 0; i < layout.columns.size(); ++i) {
      const FixedColumn& c = layout.columns[i];
      if (!c.key) continue;
      if (c.kind == FixedColumnKind::kInt16 || c.kind == FixedColumnKind::kInt32) {
        if (a.numbers[number] != b.numbers[number]) return a.numbers[number] < b.numbers[number] ? -1 : 1;
        ++number;
        continue;
      }
      const int d = std::memcmp(a.bytes.data() + offsets[i], b.bytes.data() + offsets[i], static_cast<size_t>(c.width));
      if (d != 0) return d;
    }
    return 0;
  };
  std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) { return keyCompare(a, b) < 0; });

  bytes.reserve(records.size() * length);
  for (size_t r = 0; r < records.size(); ++r) {
    const bool first = r == 0 || keyCompare(records[r - 1], records[r]) != 0;
    for (size_t i = 0; i < layout.columns.size(); ++i)
      if (layout.columns[i].kind == FixedColumnKind::kGroupMark) records[r].bytes[offsets[i]] = first ? '\x1f' : ' ';
    bytes += records[r].bytes;
  }
  return {};
}

RowReadResult BuildFixedTableFromText(const FixedTableLayout& layout, std::string_view text,
                                      std::string_view fileLabel, std::string& bytes) {
  bytes.clear();
  TableData rows;
  RowReadResult read = ParseTextTable(text, layout.SourceFields(), fileLabel, rows);
  if (read.status != RowReadResult::kRead) {
    if (read.status == RowReadResult::kWrongLayout) read.message = std::string(fileLabel) + ": " + read.message;
    return read;
  }
  return BuildFixedTable(layout, rows, fileLabel, bytes);
}

const FixedTableLayout* FindFixedTableLayout(std::string_view fileName) {
  for (const FixedTableLayout& layout : FixedTableLayouts())
    if (EqualsNoCase(layout.fileName, fileName)) return &layout;
  return nullptr;
}

std::string FixedTableNameOfSource(std::string_view sourceName) {
  constexpr std::string_view kSuffix = ".txt";
  if (sourceName.size() <= kSuffix.size() || !EqualsNoCase(sourceName.substr(sourceName.size() - kSuffix.size()), kSuffix))
    return {};
  return std::string(sourceName.substr(0, sourceName.size() - kSuffix.size()));
}

}  // namespace plox
