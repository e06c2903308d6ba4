// The table files of the second pass: binary files of fixed-size records in the table folder,
// each sorted by a key at the start of its records and searched by halving. Integers are 32-bit
// little-endian (flag words 16-bit); texts are fixed-width and blank-padded.
//
// A table is read whole at its first look-up of a run and kept until the run names its table
// folder again, so that the answers are those of opening the file at every look-up: the halving
// meets the same records, a tail shorter than a record is never read, and a file that cannot be
// opened answers not found at every look-up, with the reason it had at the first.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plox::vorel200 {

enum class Pass200Table {
  kCvternW99,
  kCvtern2K8,
  kCantin,
  kRhdtin,
  kIptable,
  kIpsyns,
  kRmtable,
  kRmsyns,
  kRmedema,
  kRmcalc,
  kHistcan,
  kHistsyn,
  kIcatin,
  kIcstin2K8,
  kIcstinW99,
  kMcatin,
  kMcstin,
  kAspatin,
  kAspstin,
  kLptable,
  kEccvtin,
  kDrugcomp,
  kLst1fil,
  kLst2fil,
  kCount,
};

// How a table's records are keyed: the signed 32-bit integer at offset 0, or a text of 12, 5 or
// 6 characters at offset 0 compared byte by byte as unsigned characters.
enum class TableKey { kLong, kText12, kText5, kText6 };

struct Pass200TableFile {
  Pass200Table table;
  const char* name;
  int recordSize;
  TableKey key;
};

// The table list of the second pass, in the order of Pass200Table.
const std::array<Pass200TableFile, static_cast<size_t>(Pass200Table::kCount)>& Pass200TableList();
const Pass200TableFile& TableFileOf(Pass200Table table);
// The width of a text key; 0 for the integer key.
int KeyWidth(TableKey key);

// The halving search over the records of `bytes` (size / recordSize of them; a shorter tail is
// not a record): the byte offset of the record whose key equals `key`, the first that the halving
// meets, or -1.
long HalvingSearchLong(std::string_view bytes, int recordSize, int32_t key);
// The same halving over the keys of the records alone (keys[i] the key of record i): the index of
// the record it meets, or -1. It meets the same record as HalvingSearchLong over the records; the
// keys lie together, so that a search reads a few cache lines instead of one record per step.
long HalvingSearchKeys(std::span<const int32_t> keys, int32_t key);
// The same for a text key of `width` bytes at offset 0; `key` is blank-padded or cut to it.
long HalvingSearchText(std::string_view bytes, int recordSize, std::string_view key, int width);

// The decimal digits of a table integer filling `column`, with leading zeros ("%06ld" for six
// places); false, with nothing written, when the value is below 0 or needs more places.
bool TableIntegerText(int64_t value, std::span<char> column);

// `count` characters (1 to 16, and no more than `destination` holds): character i is '1' when
// bit 15 - i of the word is set, else '0'. Answers 1.
int ExpandFlagBits(std::span<char> destination, uint16_t word, int count);

// The table files of a run's table folder, each read at its first look-up.
class TTableFiles {
 public:
  // Names the table folder and forgets every table read from the last one.
  void SetFolder(const std::filesystem::path& folder);
  const std::filesystem::path& Folder() const { return folder_; }
  // The table's path as messages show it: the folder, a separator and the file name.
  std::string PathText(Pass200Table table) const;
  // Whether the folder holds the file (any letter case), as the folder stands now. The answers
  // are kept while the folder's modification time stays the same (a file that comes, goes or is
  // renamed changes it) and lies a while back, so that a look-up that asks each time reads no
  // directory each time.
  bool Exists(Pass200Table table) const;
  // The table's bytes, or nullptr when it could not be opened (`reason` then says why).
  const std::string* Bytes(Pass200Table table, std::string& reason);
  // The integer keys of a table keyed by one, record by record, read with its bytes; empty
  // until Bytes has read the table, and for a table that could not be opened.
  std::span<const int32_t> LongKeys(Pass200Table table) const;

 private:
  struct Loaded {
    bool tried = false;
    bool opened = false;
    std::string reason;
    std::string bytes;
    std::vector<int32_t> keys;  // of a table keyed by an integer
  };
  std::filesystem::path folder_;
  std::array<Loaded, static_cast<size_t>(Pass200Table::kCount)> tables_{};
  // The answers of Exists, for the folder's modification time they were found at: 0 not asked,
  // 1 there, -1 not there.
  mutable std::filesystem::file_time_type existsTime_{};
  mutable bool existsTimeKnown_ = false;
  mutable std::array<signed char, static_cast<size_t>(Pass200Table::kCount)> exists_{};
};

}  // namespace plox::vorel200
