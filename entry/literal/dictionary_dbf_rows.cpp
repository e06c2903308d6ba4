#include "entry/literal/dictionary_dbf_rows.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/platform/paths.h"
#include "common/tables/FieldText.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> DbfOf(const fs::path& folder, DictTable table) {
  return FindFileNoCase(folder, std::string(dictionary_file_name(table)) + ".DBF");
}

// Opens the table as its record class; `out` holds it whether or not the open succeeded.
template <class Table>
int OpenAs(xbase::Code4& code, const std::string& path, std::unique_ptr<VorelTable>& out) {
  auto t = std::make_unique<Table>();
  const int rc = t->Open(code, path);
  out = std::move(t);
  return rc;
}

}  // namespace

int open_dictionary_dbf(DictTable table, xbase::Code4& code, const std::string& path, std::unique_ptr<VorelTable>& out) {
  switch (table) {
    case DictTable::BBD: return OpenAs<BBD_TBL>(code, path, out);
    case DictTable::DICT: return OpenAs<DICT_TBL>(code, path, out);
    case DictTable::ERN: return OpenAs<ERN_TBL>(code, path, out);
    case DictTable::EXT_ERN: return OpenAs<EXT_ERN_TBL>(code, path, out);
    case DictTable::RULEDATA: return OpenAs<RULE_TBL>(code, path, out);
    case DictTable::THESAUR: return OpenAs<THESAUR_TBL>(code, path, out);
  }
  return -1;
}

bool folder_holds_dbf_tables(const fs::path& folder) {
  for (DictTable t : kDictTables)
    if (DbfOf(folder, t)) return true;
  return false;
}

bool folder_holds_text_tables(const fs::path& folder) {
  for (DictTable t : kDictTables)
    if (FindFileNoCase(folder, std::string(dictionary_file_name(t)) + ".txt")) return true;
  return false;
}

RowReadResult RecordFileRowSource::ReadTable(const fs::path& folder, DictTable table, TableData& out) {
  out = TableData();
  const std::optional<fs::path> file = DbfOf(folder, table);
  xbase::Code4 code;  // a context of its own, closed when the table is read
  xbase::code4optimize(code, 1);
  if (!file) {
    // The open routine creates a missing table with its index; an empty table has no rows to
    // read. When it cannot be created (no such folder, no right to write) it stays missing.
    std::unique_ptr<VorelTable> created;
    const fs::path path = folder / (std::string(dictionary_file_name(table)) + ".DBF");
    open_dictionary_dbf(table, code, path.string(), created);
    return {RowReadResult::kMissing, {}};
  }
  std::unique_ptr<VorelTable> t;
  const int rc = open_dictionary_dbf(table, code, file->string(), t);
  if (rc == kFieldMissing) return {RowReadResult::kWrongLayout, std::string(TVorelFile::kWrongTypeMessage)};
  if (rc != 0) {
    const std::string why = t->OpenProblem().empty() ? "error " + std::to_string(rc) : t->OpenProblem();
    return {RowReadResult::kUnreadable, file->filename().string() + " could not be opened: " + why};
  }
  const TableLayout& layout = dictionary_layout(table);
  std::vector<xbase::Field4*> fields;
  std::vector<bool> numeric;
  for (const FieldLayout& f : layout.fields) {
    out.fieldNames.emplace_back(f.name);
    fields.push_back(xbase::d4field(t->data, f.name));
    numeric.push_back(f.type == 'N');
  }
  const long rows = xbase::d4recCount(t->data);
  out.rows.reserve(static_cast<size_t>(rows));
  for (long n = 1; n <= rows; ++n) {
    if (xbase::d4go(t->data, n) != 0) {
      out = TableData();
      return {RowReadResult::kUnreadable, file->filename().string() + ": row " + std::to_string(n) + " could not be read"};
    }
    std::vector<std::string> row;
    row.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::string_view text = xbase::f4view(fields[i]);
      row.emplace_back(numeric[i] ? TrimBlanks(text) : TrimRightBlanks(text));
    }
    out.rows.push_back(std::move(row));
  }
  return {};
}

RowReadResult TableFolderRowSource::ReadTable(const fs::path& folder, DictTable table, TableData& out) {
  if (folder_holds_text_tables(folder) && !folder_holds_dbf_tables(folder)) return text_.ReadTable(folder, table, out);
  return dbf_.ReadTable(folder, table, out);
}

}  // namespace plox
