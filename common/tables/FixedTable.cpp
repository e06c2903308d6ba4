#include "common/tables/FixedTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/platform/paths.h"
#include "common/tables/FieldText.h"
#include "common/xbase/bytes4.h"

namespace plox {

namespace {

bool Named(const FixedColumn& c) { return c.kind != FixedColumnKind::kGroupMark && c.kind != FixedColumnKind::kFill; }
bool IsBits(const FixedColumn& c) { return c.kind == FixedColumnKind::kBitsHigh || c.kind == FixedColumnKind::kBitsLow; }
bool IsNumber(const FixedColumn& c) { return c.kind == FixedColumnKind::kInt16 || c.kind == FixedColumnKind::kInt32; }

// A flag word from its '0'/'1' characters; false for any other character or a text longer than
// the word.
bool ParseBits(std::string_view text, const FixedColumn& c, uint32_t& word) {
  const std::string_view bits = TrimBlanks(text);
  const size_t count = static_cast<size_t>(c.width) * 8;
  if (bits.size() > count) return false;
  word = 0;
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] != '0' && bits[i] != '1') return false;
    const size_t bit = c.kind == FixedColumnKind::kBitsHigh ? count - 1 - i : i;
    if (bits[i] == '1') word |= 1u << bit;
  }
  return true;
}

// A little-endian integer of the column's width.
void PutNumber(std::string& record, size_t offset, uint32_t value, int width) {
  char* at = record.data() + offset;
  if (width == 4) xbase::PutLe32(at, value);
  else if (width == 2) xbase::PutLe16(at, value);
  else *at = static_cast<char>(value & 0xFF);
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
    if (Named(c))
      fields.push_back({c.name, IsNumber(c) ? 'N' : 'C', IsNumber(c) ? 11 : IsBits(c) ? 8 * c.width : c.width});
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
      if (IsBits(c)) {
        uint32_t word = 0;
        if ((c.width != 1 && c.width != 2) || !ParseBits(value, c, word))
          return {RowReadResult::kUnreadable, rows.Where(fileLabel, r) + c.name + " is not " + std::to_string(8 * c.width) + " flags of 0 and 1"};
        PutNumber(record.bytes, at, word, c.width);
        continue;
      }
      int32_t number = 0;
      if (!TrimBlanks(value).empty() && !ParseWholeNumber(value, number))
        return {RowReadResult::kUnreadable, rows.Where(fileLabel, r) + c.name + " is not a whole number"};
      if (c.kind == FixedColumnKind::kInt16 && (number < INT16_MIN || number > INT16_MAX))
        return {RowReadResult::kUnreadable, rows.Where(fileLabel, r) + c.name + " does not fit in 16 bits"};
      PutNumber(record.bytes, at, static_cast<uint32_t>(number), c.width);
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

  // The group rule: the leading key columns of a group, the rows that belong to none.
  const FixedGroupRule& rule = layout.group;
  const bool ruled = rule.keyColumns > 0 || rule.unmarkedColumn != nullptr;
  size_t groupEnd = 0;  // the group key's columns end before this column
  size_t keyEnd = 0;    // the bytes up to the end of the last key column
  for (size_t i = 0, keys = 0; i < layout.columns.size(); ++i) {
    if (!layout.columns[i].key) continue;
    keyEnd = offsets[i] + static_cast<size_t>(layout.columns[i].width);
    if (rule.keyColumns == 0 || static_cast<int>(keys) < rule.keyColumns) groupEnd = i + 1;
    ++keys;
  }
  std::string unmarked;  // the excluded value as the record holds it
  size_t unmarkedAt = 0;
  if (rule.unmarkedColumn != nullptr) {
    size_t i = 0;
    while (i < layout.columns.size() && (layout.columns[i].name == nullptr || std::strcmp(layout.columns[i].name, rule.unmarkedColumn) != 0)) ++i;
    if (i == layout.columns.size()) return {RowReadResult::kWrongLayout, std::string(fileLabel) + ": no field " + rule.unmarkedColumn};
    unmarkedAt = offsets[i];
    unmarked = std::string(rule.unmarkedValue != nullptr ? rule.unmarkedValue : "").substr(0, static_cast<size_t>(layout.columns[i].width));
    unmarked.resize(static_cast<size_t>(layout.columns[i].width), ' ');
  }
  auto groupCompare = [&](const Record& a, const Record& b) {
    for (size_t i = 0; i < groupEnd; ++i) {
      const FixedColumn& c = layout.columns[i];
      if (!c.key) continue;
      const int d = std::memcmp(a.bytes.data() + offsets[i], b.bytes.data() + offsets[i], static_cast<size_t>(c.width));
      if (d != 0) return d;
    }
    return 0;
  };
  auto inNoGroup = [&](const Record& r) { return !unmarked.empty() && r.bytes.compare(unmarkedAt, unmarked.size(), unmarked) == 0; };

  const Record* lastGrouped = nullptr;  // the last record that belongs to a group
  for (Record& record : records) {
    bool first = false;
    if (!inNoGroup(record)) {
      first = lastGrouped == nullptr || (ruled ? groupCompare(*lastGrouped, record) : keyCompare(*lastGrouped, record)) != 0;
      lastGrouped = &record;
    }
    for (size_t i = 0; i < layout.columns.size(); ++i)
      if (layout.columns[i].kind == FixedColumnKind::kGroupMark) record.bytes[offsets[i]] = first ? '\x1f' : ' ';
  }
  if (ruled)
    std::stable_sort(records.begin(), records.end(),
                     [&](const Record& a, const Record& b) { return a.bytes.compare(0, keyEnd, b.bytes, 0, keyEnd) < 0; });

  bytes.reserve(records.size() * length);
  for (const Record& record : records) bytes += record.bytes;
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

std::vector<const FixedTableLayout*> FixedTableLayoutsOfSource(std::string_view sourceName) {
  std::vector<const FixedTableLayout*> layouts;
  for (const FixedTableLayout& layout : FixedTableLayouts())
    if (EqualsNoCase(layout.SourceName(), sourceName)) layouts.push_back(&layout);
  return layouts;
}

std::string FixedTableNameOfSource(std::string_view sourceName) {
  constexpr std::string_view kSuffix = ".txt";
  if (sourceName.size() <= kSuffix.size() || !EqualsNoCase(sourceName.substr(sourceName.size() - kSuffix.size()), kSuffix))
    return {};
  return std::string(sourceName.substr(0, sourceName.size() - kSuffix.size()));
}

}  // namespace plox
