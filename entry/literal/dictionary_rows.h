// The six dictionary tables of the literal coding engine as rows of field texts: their layouts,
// the interface through which the dictionary module (access.h) reads them, and the row sources
// that exist today.
//
// The dictionary module holds every table in memory for the run. A row source hands it one
// table at a time, each row as the texts of its fields, in the table's physical order (a row that
// a DBF marks as deleted is still a row: the tables' index tags have no filter). The module then
// keys the rows exactly as the table's index tag does.
//
// Row sources:
// - TextTableRowSource reads the readable text form of the tables (sample/README.md): one file
//   "<NAME>.txt" per table, a header line of field names, then one row per line.
// - MemoryRowSource holds tables built in memory (tests, benchmarks).
// - RecordFileRowSource (dictionary_dbf_rows.h) reads the FoxPro tables "<NAME>.DBF" of the
//   table folder through the table layer.
// - MakeDefaultRowSource (dictionary_rows.cpp) chooses the source of a running program: the
//   FoxPro tables in a folder that holds them, the text tables otherwise.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/tables/TextTable.h"

namespace plox {

enum class DictTable { BBD, DICT, ERN, EXT_ERN, RULEDATA, THESAUR };
inline constexpr int kDictTableCount = 6;
// The six tables in the order in which they are opened and closed together.
inline constexpr DictTable kDictTables[kDictTableCount] = {DictTable::BBD,     DictTable::DICT,
                                                           DictTable::ERN,     DictTable::EXT_ERN,
                                                           DictTable::RULEDATA, DictTable::THESAUR};

struct TableLayout {
  const char* fileName;  // "BBD", "DICT", ..., the table's file name without its kind
  std::vector<FieldLayout> fields;
  const char* keyField;  // the column of the table's unique index tag
};

const TableLayout& dictionary_layout(DictTable table);
const char* dictionary_file_name(DictTable table);

class IDictionaryRowSource {
 public:
  virtual ~IDictionaryRowSource() = default;
  // Reads the whole table `table` of `folder` into `out` (emptied first).
  virtual RowReadResult ReadTable(const std::filesystem::path& folder, DictTable table,
                                  TableData& out) = 0;
};

// The readable text tables: "<NAME>.txt" in the folder, found without regard to letter case, in
// the text form of common/tables/TextTable.h.
class TextTableRowSource : public IDictionaryRowSource {
 public:
  RowReadResult ReadTable(const std::filesystem::path& folder, DictTable table, TableData& out) override;
  // Parses the text of one table; `fileLabel` names it in messages.
  static RowReadResult ParseTable(std::string_view text, DictTable table, std::string_view fileLabel,
                                  TableData& out);
};

// Tables built in memory. A table that was never set reads as missing.
class MemoryRowSource : public IDictionaryRowSource {
 public:
  void SetTable(DictTable table, TableData data);
  // Shorthand: the layout's field names in order, then rows given in that order.
  void SetRows(DictTable table, std::vector<std::vector<std::string>> rows);
  RowReadResult ReadTable(const std::filesystem::path& folder, DictTable table, TableData& out) override;
  int ReadCount(DictTable table) const;  // how many times the table was read

 private:
  std::map<DictTable, TableData> tables_;
  std::map<DictTable, int> reads_;
};

// The row source of a running program.
std::shared_ptr<IDictionaryRowSource> MakeDefaultRowSource();

}  // namespace plox
