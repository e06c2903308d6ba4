// The fixed-record tables of the converter and the coding stages: binary files of records of one
// length, without separators, sorted by the key at the start of each record, which the programs
// search by halving. Their sources are readable text tables (TextTable.h); a layout says how the
// values of a row become the bytes of one record, and the builder sorts the records.
//
// Column kinds:
// - kText: the value, blank-padded to the width (a longer value is refused).
// - kInt16, kInt32: a whole number, little-endian, signed; a blank value is 0.
// - kBitsHigh, kBitsLow: a flag word of 1 or 2 bytes written as '0'/'1' characters, at most 8
//   per byte; missing characters and a blank value are 0 bits. kBitsHigh: the first character is
//   the word's highest bit (the converter's 16-bit flag words, read bit 15 first); kBitsLow: the
//   first character is bit 0 (the conversion table's flag bytes, whose bits 0 to 7 stand for
//   columns in that order).
// - kGroupMark: one byte, not in the source: 31 (the unit separator) on the first record of each
//   group of records with equal sort keys, a blank on the others. Since 31 sorts before every
//   other mark, a search for the key followed by byte 31 finds the group's first record. A
//   layout's group rule may make a group of the leading key columns only and leave the rows of
//   one column value out of every group (OBLXTAB.2KX: the rows of one code, its deletion rows
//   unmarked); the records are then put in the order of their bytes up to the end of the last key
//   column, so that the marked record stays the first of its code.
// - kFill: bytes the programs do not read, not in the source; written as `fill`.
//
// Sorting: by the key columns in their order, a text key byte by byte as unsigned characters, a
// number key by its value. Records with equal keys keep their source order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/tables/TextTable.h"

namespace plox {

enum class FixedColumnKind { kText, kInt16, kInt32, kBitsHigh, kBitsLow, kGroupMark, kFill };

struct FixedColumn {
  const char* name;  // the source's field name; nullptr for kGroupMark and kFill
  FixedColumnKind kind;
  int width;         // bytes in the record (2 for kInt16, 4 for kInt32, 1 or 2 for the bits, 1 for kGroupMark)
  bool key = false;  // part of the sort key
  char fill = ' ';   // the byte of a kFill column
};

// Which records form the groups of a group mark (text key columns only).
struct FixedGroupRule {
  int keyColumns = 0;                    // the leading key columns that make a group; 0: all of them
  const char* unmarkedColumn = nullptr;  // rows whose value of this column is `unmarkedValue`
  const char* unmarkedValue = nullptr;   // belong to no group and never carry the mark
};

struct FixedTableLayout {
  const char* fileName;  // the table file's name with its kind: "VCODES.2KX", "SUBERN.FIL"
  std::vector<FixedColumn> columns;  // back to back from offset 0
  FixedGroupRule group{};
  // The name of the source (without ".txt") when several tables are built from one source:
  // "CVTERN" builds CVTERN.W99 and CVTERN.2K8, each with the columns it holds. nullptr: the
  // table's own file name.
  const char* source = nullptr;

  int RecordLength() const;
  std::string_view SourceName() const { return source != nullptr ? source : fileName; }
  // The source fields (the named columns) as the text parser checks them.
  std::vector<FieldLayout> SourceFields() const;
};

// The records of `rows` laid out, sorted and marked. A value that does not fit its column (too
// long, not a whole number, out of range) is refused with `fileLabel` and the row's line.
RowReadResult BuildFixedTable(const FixedTableLayout& layout, const TableData& rows, std::string_view fileLabel,
                              std::string& bytes);

// Parses a source text and builds its table in one step.
RowReadResult BuildFixedTableFromText(const FixedTableLayout& layout, std::string_view text,
                                      std::string_view fileLabel, std::string& bytes);

// Every fixed-record table the suite knows how to build, by file name.
const std::vector<FixedTableLayout>& FixedTableLayouts();
// The layout of a table file name (letter case not significant); nullptr when there is none.
const FixedTableLayout* FindFixedTableLayout(std::string_view fileName);
// The layouts built from one source, by the source's name without ".txt" (letter case not
// significant); empty when no table is built from it.
std::vector<const FixedTableLayout*> FixedTableLayoutsOfSource(std::string_view sourceName);

// The source of a table is its file name followed by ".txt" ("TABA.2KX.txt"), or the shared
// source's name followed by ".txt" ("CVTERN.txt"); the name without ".txt" of a source file's
// name, or an empty text when the name does not end in ".txt".
std::string FixedTableNameOfSource(std::string_view sourceName);

}  // namespace plox
