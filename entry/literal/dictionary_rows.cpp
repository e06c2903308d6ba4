#include "entry/literal/dictionary_rows.h"

#include <utility>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/tables/FieldText.h"
#include "entry/literal/dictionary_dbf_rows.h"

namespace plox {

namespace {

const TableLayout kBbd{"BBD",
                       {{"ERN", 'C', 6}, {"ATTRIB", 'C', 1}, {"QRYLEVEL", 'N', 6}, {"KEYTXT", 'C', 80}},
                       "KEYTXT"};
// DICT and THESAUR share one layout: a word (or phrase) of a sub-dictionary, its literal and its
// category, attribute and rule numbers.
const std::vector<FieldLayout> kWordFields{{"SUBDICT", 'C', 33}, {"LITERAL", 'C', 34}, {"CATEGORY", 'N', 4},
                                           {"ATTRIB", 'N', 4},   {"RULE1", 'N', 4},    {"RULE2", 'N', 4}};

const TableLayout kDict{"DICT", kWordFields, "SUBDICT"};
const TableLayout kErn{"ERN", {{"ERN", 'N', 6}, {"TERM", 'C', 80}}, "ERN"};
const TableLayout kExtErn{"EXT_ERN", {{"ERN", 'N', 6}}, "ERN"};
const TableLayout kRule{"RULEDATA", {{"KEY", 'C', 35}, {"RULE", 'C', 120}}, "KEY"};
const TableLayout kThesaur{"THESAUR", kWordFields, "SUBDICT"};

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

bool IsComment(std::string_view line) {
  return !line.empty() && line[0] == '#' && (line.size() == 1 || line[1] == ' ' || line[1] == '\t');
}

}  // namespace

const TableLayout& dictionary_layout(DictTable table) {
  switch (table) {
    case DictTable::BBD: return kBbd;
    case DictTable::DICT: return kDict;
    case DictTable::ERN: return kErn;
    case DictTable::EXT_ERN: return kExtErn;
    case DictTable::RULEDATA: return kRule;
    case DictTable::THESAUR: return kThesaur;
  }
  return kBbd;
}

const char* dictionary_file_name(DictTable table) { return dictionary_layout(table).fileName; }

int TableData::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fieldNames.size(); ++i)
    if (EqualsNoCase(fieldNames[i], name)) return static_cast<int>(i);
  return -1;
}

RowReadResult TextTableRowSource::ParseTable(std::string_view text, DictTable table,
                                             std::string_view fileLabel, TableData& out) {
  out = TableData();
  const TableLayout& layout = dictionary_layout(table);
  std::vector<int> widthOfColumn;  // per header column: the layout width, or 0 for an extra field
  bool haveHeader = false;
  size_t lineNumber = 0;
  size_t pos = 0;
  auto where = [&](size_t n) { return std::string(fileLabel) + " line " + std::to_string(n) + ": "; };
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (TrimBlanks(line).empty() || IsComment(line)) continue;
    std::vector<std::string> values = SplitBars(line);
    if (!haveHeader) {
      out.fieldNames = std::move(values);
      for (const FieldLayout& f : layout.fields)
        if (out.FieldIndex(f.name) < 0) return {RowReadResult::kWrongLayout, "File is not of the correct type, please reselect"};
      widthOfColumn.assign(out.fieldNames.size(), 0);
      for (const FieldLayout& f : layout.fields) widthOfColumn[static_cast<size_t>(out.FieldIndex(f.name))] = f.width;
      haveHeader = true;
      continue;
    }
    if (values.size() != out.fieldNames.size()) {
      return {RowReadResult::kUnreadable, where(lineNumber) + std::to_string(values.size()) +
                                              " fields where the header names " +
                                              std::to_string(out.fieldNames.size())};
    }
    for (size_t i = 0; i < values.size(); ++i) {
      if (widthOfColumn[i] > 0 && values[i].size() > static_cast<size_t>(widthOfColumn[i])) {
        return {RowReadResult::kUnreadable, where(lineNumber) + out.fieldNames[i] + " is longer than " +
                                                std::to_string(widthOfColumn[i]) + " characters"};
      }
    }
    out.rows.push_back(std::move(values));
  }
  if (!haveHeader) return {RowReadResult::kWrongLayout, "File is not of the correct type, please reselect"};
  return {};
}

RowReadResult TextTableRowSource::ReadTable(const std::filesystem::path& folder, DictTable table,
                                            TableData& out) {
  out = TableData();
  const std::string name = std::string(dictionary_file_name(table)) + ".txt";
  std::optional<std::filesystem::path> file = FindFileNoCase(folder, name);
  if (!file) return {RowReadResult::kMissing, {}};
  std::string bytes;
  if (!ReadWholeFile(*file, bytes)) return {RowReadResult::kUnreadable, file->string() + " could not be read"};
  return ParseTable(bytes, table, file->filename().string(), out);
}

void MemoryRowSource::SetTable(DictTable table, TableData data) { tables_[table] = std::move(data); }

void MemoryRowSource::SetRows(DictTable table, std::vector<std::vector<std::string>> rows) {
  TableData data;
  for (const FieldLayout& f : dictionary_layout(table).fields) data.fieldNames.emplace_back(f.name);
  data.rows = std::move(rows);
  tables_[table] = std::move(data);
}

RowReadResult MemoryRowSource::ReadTable(const std::filesystem::path&, DictTable table, TableData& out) {
  ++reads_[table];
  auto it = tables_.find(table);
  if (it == tables_.end()) {
    out = TableData();
    return {RowReadResult::kMissing, {}};
  }
  const TableLayout& layout = dictionary_layout(table);
  for (const FieldLayout& f : layout.fields)
    if (it->second.FieldIndex(f.name) < 0) return {RowReadResult::kWrongLayout, "File is not of the correct type, please reselect"};
  for (const auto& row : it->second.rows)
    if (row.size() != it->second.fieldNames.size()) return {RowReadResult::kUnreadable, "a row does not match its header"};
  out = it->second;
  return {};
}

int MemoryRowSource::ReadCount(DictTable table) const {
  auto it = reads_.find(table);
  return it == reads_.end() ? 0 : it->second;
}

// The row source of a running program: the FoxPro tables of the table folder ("BBD.DBF", ...,
// read through the table layer), or the readable text tables in a folder that holds no DBF.
std::shared_ptr<IDictionaryRowSource> MakeDefaultRowSource() { return std::make_shared<TableFolderRowSource>(); }

}  // namespace plox
