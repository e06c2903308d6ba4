// The first pass's processing tables BBD and ERN made from rows in a folder, for the fuzz target
// and the benchmark (the tests read the sample tables the build makes): each table created with
// its index by the table layer's open routine, then the rows appended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/tables/TextTable.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"

namespace plox::vorel200::testing_support {

struct BbdRow {
  std::string ern;
  std::string attrib;
  std::string keytxt;
};

struct ErnRow {
  long ern = 0;
  std::string term;
};

// Creates `name` in `folder` through the open routine of `Table` and appends each row, `fill`
// assigning its fields.
template <class Table, class Row, class Fill>
bool MakeTable(const std::filesystem::path& folder, const char* name, const std::vector<Row>& rows, Fill fill) {
  xbase::Code4 code;
  code.offError = 1;
  Table table;
  if (table.Open(code, (folder / name).string()) != 0) return false;
  for (const Row& row : rows) {
    if (xbase::d4appendStart(table.data, 0) != 0 || xbase::d4blank(table.data) != 0) return false;
    fill(table, row);
    const int appended = xbase::d4append(table.data);
    if (appended != 0 && appended != xbase::r4unique) return false;
  }
  return table.Close() == 0;
}

inline bool MakeBbdTable(const std::filesystem::path& folder, const std::vector<BbdRow>& rows) {
  return MakeTable<BBD_TBL>(folder, "BBD.DBF", rows, [](BBD_TBL& t, const BbdRow& row) {
    xbase::f4assign(t.ERN, row.ern);
    xbase::f4assign(t.ATTRIB, row.attrib);
    xbase::f4assignLong(t.QRYLEVEL, 0);
    xbase::f4assign(t.KEYTXT, row.keytxt);
  });
}

inline bool MakeErnTable(const std::filesystem::path& folder, const std::vector<ErnRow>& rows) {
  return MakeTable<ERN_TBL>(folder, "ERN.DBF", rows, [](ERN_TBL& t, const ErnRow& row) {
    xbase::f4assignLong(t.ERN, row.ern);
    xbase::f4assign(t.TERM, row.term);
  });
}

// The rows of the sample dictionary's BBD.txt and ERN.txt (sample/tables); false when either
// cannot be read.
inline bool ReadSampleDictionaryRows(const std::filesystem::path& sampleTables, std::vector<BbdRow>& bbdRows,
                                     std::vector<ErnRow>& ernRows) {
  TableData bbd, ern;
  if (ReadTextTableFile(sampleTables / "BBD.txt", {{"ERN", 'C', 6}, {"ATTRIB", 'C', 1}, {"KEYTXT", 'C', 80}}, bbd).status !=
          RowReadResult::kRead ||
      ReadTextTableFile(sampleTables / "ERN.txt", {{"ERN", 'N', 6}, {"TERM", 'C', 80}}, ern).status != RowReadResult::kRead)
    return false;
  const int e = bbd.FieldIndex("ERN"), a = bbd.FieldIndex("ATTRIB"), k = bbd.FieldIndex("KEYTXT");
  for (const auto& row : bbd.rows) bbdRows.push_back({row[static_cast<size_t>(e)], row[static_cast<size_t>(a)], row[static_cast<size_t>(k)]});
  const int n = ern.FieldIndex("ERN"), t = ern.FieldIndex("TERM");
  for (const auto& row : ern.rows) ernRows.push_back({std::stol(row[static_cast<size_t>(n)]), row[static_cast<size_t>(t)]});
  return true;
}

// The sample dictionary's BBD.txt and ERN.txt (sample/tables) as tables in `folder`.
inline bool MakeSampleTables(const std::filesystem::path& sampleTables, const std::filesystem::path& folder) {
  std::vector<BbdRow> bbdRows;
  std::vector<ErnRow> ernRows;
  return ReadSampleDictionaryRows(sampleTables, bbdRows, ernRows) && MakeBbdTable(folder, bbdRows) &&
         MakeErnTable(folder, ernRows);
}

}  // namespace plox::vorel200::testing_support
