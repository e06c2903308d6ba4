#include "entry/literal/dictionary_dbf_rows.h"

#include <memory>
#include <optional>
#include <string>

#include "common/platform/paths.h"
#include "common/tables/FieldText.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> DbfOf(const fs::path& folder, DictTable table) {
  return FindFileNoCase(folder, std::string(dictionary_file_name(table)) + ".DBF");
}

}  // namespace

int open_dictionary_dbf(DictTable table, xbase::Code4& code, const std::string& path, std::unique_ptr<VorelTable>& out) {
  switch (table) {
    case DictTable::BBD: {
      auto t = std::make_unique<BBD_TBL>();
      const int rc = t->Open(code, path);
      out = std::move(t);
      return rc;
    }
    case DictTable::DICT: {
      auto t = std::make_unique<DICT_TBL>();
      const int rc = t->Open(code, path);
      out = std::move(t);
      return rc;
    }
    case DictTable::ERN: {
      auto t = std::make_unique<ERN_TBL>();
      const int rc = t->Open(code, path);
      out = std::move(t);
      return rc;
    }
    case DictTable::EXT_ERN: {
      auto t = std::make_unique<EXT_ERN_TBL>();
      const int rc = t->Open(code, path);
      out = std::move(t);
      return rc;
    }
    case DictTable::RULEDATA: {
      auto t = std::make_unique<RULE_TBL>();
      const int rc = t->Open(code, path);
      out = std::move(t);
      return rc;
    }
    case DictTable::THESAUR: {
      auto t = std::make_unique<THESAUR_TBL>();
      const int rc = t->Open(code, path);
      out = std::move(t);
      return rc;
    }
  }
  return -1;
}

bool folder_holds_dbf_tables(const fs::path& folder) {
  for (DictTable t : kDictTables)
    if (DbfOf(folder, t)) return true;
  return false;
}

RowReadResult RecordFileRowSource::ReadTable(const fs::path& folder, DictTable table, TableData& out) {
  out = TableData();
  const std::optional<fs::path> file = DbfOf(folder, table);
  if (!file) return {RowReadResult::kMissing, {}};
  xbase::Code4 code;  // a context of its own, closed when the table is read
  xbase::code4optimize(code, 1);
  std::unique_ptr<VorelTable> t;
  const int rc = open_dictionary_dbf(table, code, file->string(), t);
  if (rc == kFieldMissing) return {RowReadResult::kWrongLayout, std::string(TVorelFile::kWrongTypeMessage)};
  if (rc != 0) {
    return {RowReadResult::kUnreadable, file->filename().string() + " could not be opened (error " + std::to_string(rc) + ")"};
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
  if (folder_holds_dbf_tables(folder)) return dbf_.ReadTable(folder, table, out);
  return text_.ReadTable(folder, table, out);
}

}  // namespace plox
