#include "entry/literal/dictionary_rows.h"

#include <utility>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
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

RowReadResult TextTableRowSource::ParseTable(std::string_view text, DictTable table,
                                             std::string_view fileLabel, TableData& out) {
  return ParseTextTable(text, dictionary_layout(table).fields, fileLabel, out);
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
