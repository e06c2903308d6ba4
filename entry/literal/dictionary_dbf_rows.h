// The row sources of the dictionary tables kept as FoxPro tables: the record-file source reads
// "BBD", "DICT", "ERN", "EXT_ERN", "RULEDATA" and "THESAUR" (kind ".DBF", found without regard
// to letter case) from the table folder through the table layer's open routines, every row in
// physical order, rows marked deleted included (the tables' tags have no filter, so a seek finds
// them); a table that is missing is created empty with its index, as its open routine does. The
// table-folder source picks, for each folder, the readable text tables when it holds them and no
// FoxPro table, and the FoxPro tables otherwise.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/tables/clsVorelTables.h"
#include "entry/literal/dictionary_rows.h"

namespace plox {

class RecordFileRowSource : public IDictionaryRowSource {
 public:
  // A missing table is created empty, with its index, as "<NAME>.DBF" in the folder, and reads as
  // missing (also when it cannot be created); a table without a field of its layout reads as the
  // wrong layout; a table that cannot be opened or read as unreadable, with a message. Character
  // fields come without their trailing blanks, numeric fields without any blanks.
  RowReadResult ReadTable(const std::filesystem::path& folder, DictTable table, TableData& out) override;
};

// Opens (or, when it is missing, creates) the table at `path` with the open routine of its table
// class, in `code`. Answers the routine's result; `out` holds the table object.
int open_dictionary_dbf(DictTable table, xbase::Code4& code, const std::string& path, std::unique_ptr<VorelTable>& out);

// True when the folder holds at least one of the six tables as a ".DBF" file.
bool folder_holds_dbf_tables(const std::filesystem::path& folder);
// True when the folder holds at least one of the six tables as a readable text table (".txt").
bool folder_holds_text_tables(const std::filesystem::path& folder);

// The source of a running program: the readable text tables of a folder that holds them and no
// FoxPro table; else the FoxPro tables, the missing ones created.
class TableFolderRowSource : public IDictionaryRowSource {
 public:
  RowReadResult ReadTable(const std::filesystem::path& folder, DictTable table, TableData& out) override;

 private:
  RecordFileRowSource dbf_;
  TextTableRowSource text_;
};

}  // namespace plox
