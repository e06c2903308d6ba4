// plox_build_tables <text folder> <table folder>
//
// Turns the readable text tables of the sample dictionary (BBD.txt, DICT.txt, ERN.txt,
// EXT_ERN.txt, RULEDATA.txt, THESAUR.txt; format in sample/README.md) into FoxPro tables with
// their CDX index, made by the table layer's open routines with exactly the layouts and tags the
// programs open. The tables are built in a folder of their own beside the target and moved into
// the table folder only when every one of them is complete; a text table that cannot be read
// leaves the table folder as it was.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/platform/paths.h"
#include "common/tables/FieldText.h"
#include "common/tables/clsVorelTables.h"
#include "entry/literal/dictionary_dbf_rows.h"

namespace fs = std::filesystem;
using namespace plox;

namespace {

bool Fail(const std::string& text) {
  std::fprintf(stderr, "plox_build_tables: %s\n", text.c_str());
  return false;
}

// Builds one table in `folder` from its text form.
bool BuildTable(DictTable table, const TableData& rows, const fs::path& folder) {
  const std::string name = std::string(dictionary_file_name(table)) + ".DBF";
  xbase::Code4 code;  // a context each: BBD and ERN leave theirs read-only
  code.offError = 1;
  std::unique_ptr<VorelTable> t;
  const int rc = open_dictionary_dbf(table, code, (folder / name).string(), t);
  if (rc != 0) return Fail(name + " could not be created (error " + std::to_string(rc) + ")");
  const TableLayout& layout = dictionary_layout(table);
  std::vector<int> columns;
  std::vector<xbase::Field4*> fields;
  for (const FieldLayout& f : layout.fields) {
    columns.push_back(rows.FieldIndex(f.name));
    fields.push_back(xbase::d4field(t->data, f.name));
  }
  for (size_t r = 0; r < rows.rows.size(); ++r) {
    if (xbase::d4appendStart(t->data, 0) != 0 || xbase::d4blank(t->data) != 0) return Fail(name + ": no row");
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::string& value = rows.rows[r][static_cast<size_t>(columns[i])];
      if (value.empty()) continue;  // a blank field
      int32_t number = 0;
      const bool whole = layout.fields[i].type == 'N' && ParseWholeNumber(value, number);
      if ((whole ? xbase::f4assignLong(fields[i], number) : xbase::f4assign(fields[i], value)) != 0) {
        return Fail(name + ": row " + std::to_string(r + 1) + " could not be filled");
      }
    }
    // A repeated key stays out of the unique tag; the row is kept, as in the text table.
    const int appended = xbase::d4append(t->data);
    if (appended != 0 && appended != xbase::r4unique) return Fail(name + ": row " + std::to_string(r + 1) + " not appended");
  }
  if (t->Close() != 0 || xbase::code4errorCode(code) < 0) return Fail(name + " could not be written");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plox_build_tables <text folder> <table folder>\n");
    return 2;
  }
  const fs::path source = argv[1];
  fs::path target = fs::path(argv[2]).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return Fail("cannot create " + target.string() + ": " + ec.message()) ? 0 : 1;
  const fs::path staging = target.parent_path() / (target.filename().string() + ".build$");
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  if (ec) return Fail("cannot create " + staging.string() + ": " + ec.message()) ? 0 : 1;

  TextTableRowSource text;
  for (DictTable table : kDictTables) {
    TableData rows;
    const RowReadResult read = text.ReadTable(source, table, rows);
    bool built = false;
    if (read.status != RowReadResult::kRead) {
      Fail(std::string(dictionary_file_name(table)) + ".txt: " + (read.message.empty() ? "missing" : read.message));
    } else {
      built = BuildTable(table, rows, staging);
    }
    if (!built) {
      fs::remove_all(staging, ec);
      return 1;
    }
  }
  // Every table is complete: each file replaces its old form in one rename.
  for (const auto& entry : fs::directory_iterator(staging)) {
    fs::rename(entry.path(), target / entry.path().filename(), ec);
    if (ec) return Fail("cannot move " + entry.path().string() + ": " + ec.message()) ? 0 : 1;
  }
  fs::remove_all(staging, ec);
  return 0;
}
