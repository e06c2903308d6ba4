// The row sources of the dictionary tables kept as FoxPro tables: the record-file source reads
// "BBD", "DICT", "ERN", "EXT_ERN", "RULEDATA" and "THESAUR" (kind ".DBF", found without regard
// to letter case) from the table folder through the table layer's open routines, every row in
// physical order, rows marked deleted included; the table-folder source picks, for each folder,
// the FoxPro tables when it holds them and the readable text tables otherwise.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/tables/clsVorelTables.h"
#include "entry/literal/dictionary_rows.h"

namespace plox {

class RecordFileRowSource : public IDictionaryRowSource {
 public:
  // A missing table reads as missing (nothing is created); a table without a field of its layout
  // as the wrong layout; a table that cannot be opened or read as unreadable, with a message.
  // Character fields come without their trailing blanks, numeric fields without any blanks.
  RowReadResult ReadTable(const std::filesystem::path& folder, DictTable table, TableData& out) override;
};

// Opens (or, when it is missing, creates) the table at `path` with the open routine of its table
// class, in `code`. Answers the routine's result; `out` holds the table object.
int open_dictionary_dbf(DictTable table, xbase::Code4& code, const std::string& path, std::unique_ptr<VorelTable>& out);

// True when the folder holds at least one of the six tables as a ".DBF" file.
bool folder_holds_dbf_tables(const std::filesystem::path& folder);

// The source of a running program: the FoxPro tables of a folder that holds them, else the
// readable text tables.
class TableFolderRowSource : public IDictionaryRowSource {
 public:
  RowReadResult ReadTable(const std::filesystem::path& folder, DictTable table, TableData& out) override;

 private:
  RecordFileRowSource dbf_;
  TextTableRowSource text_;
};

}  // namespace plox
