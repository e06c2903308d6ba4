/*
 * Holds the conversion tables in memory and finds their records by repeated halving. TTableFiles
 * reads a table at its first use and remembers its bytes or the reason it failed; for tables with
 * a number as key it also keeps the decoded keys in an array. A search gives a byte offset or -1,
 * and LookUpTableRecord joins the search that fits the table's key with the copying of the record.
 * SetTableFolder comes before any look-up, as it sets the folder and drops what was remembered.
 * The searches need tables sorted upwards by key, and this is not checked here.
 */
#include "converter/pass2/Pass200Tables.h"

#include "converter/pass2/Pass200.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/xbase/bytes4.h"

namespace plox::vorel200 {

namespace fs = std::filesystem;

namespace {

using T = Pass200Table;
using K = TableKey;

// A row gives the table, its file name, the record size in bytes and the kind of key. The size
// sets where records begin, so a wrong one makes the search read keys from the middle of records.
// The check below covers the order of the rows, not the sizes.
constexpr std::array<Pass200TableFile, static_cast<size_t>(T::kCount)> kTables = {{
    {T::kCvternW99, "CVTERN.W99", 72, K::kLong},
    {T::kCvtern2K8, "CVTERN.2K8", 100, K::kLong},
    {T::kCantin, "CANTIN.W99", 56, K::kLong},
    {T::kRhdtin, "RHDTIN.W99", 24, K::kLong},
    {T::kIptable, "IPTABLE.W99", 16, K::kText12},
    {T::kIpsyns, "IPSYNS.W99", 8, K::kLong},
    {T::kRmtable, "RMTABLE.W99", 20, K::kText12},
    {T::kRmsyns, "RMSYNS.W99", 8, K::kLong},
    {T::kRmedema, "RMEDEMA.W99", 16, K::kLong},
    {T::kRmcalc, "RMCALC.W99", 16, K::kLong},
    {T::kHistcan, "HISTCAN.W99", 16, K::kText12},
    {T::kHistsyn, "HISTSYN.W99", 8, K::kLong},
    {T::kIcatin, "ICATIN.W99", 16, K::kLong},
    {T::kIcstin2K8, "ICSTIN.2K8", 20, K::kLong},
    {T::kIcstinW99, "ICSTIN.W99", 20, K::kLong},
    {T::kMcatin, "MCATIN.W99", 16, K::kLong},
    {T::kMcstin, "MCSTIN.W99", 8, K::kLong},
    {T::kAspatin, "ASPATIN.W99", 16, K::kLong},
    {T::kAspstin, "ASPSTIN.W99", 12, K::kLong},
    {T::kLptable, "LPTABLE.W99", 16, K::kText12},
    {T::kEccvtin, "ECCVTIN.W99", 35, K::kText5},
    {T::kDrugcomp, "DRUGCOMP.W99", 226, K::kText6},
    {T::kLst1fil, "LST1FIL.W99", 8, K::kLong},
    {T::kLst2fil, "LST2FIL.W99", 32, K::kLong},
}};

// Worked out by the compiler, so a row out of place stops the build instead of sending a look-up
// to another table's file.
constexpr bool InOrder() {
  for (size_t i = 0; i < kTables.size(); ++i)
    if (static_cast<size_t>(kTables[i].table) != i) return false;
  return true;
}
static_assert(InOrder(), "the table list follows Pass200Table");

// Unsigned byte comparison of `width` bytes (the keys are 5 to 12 bytes, compared millions of
// times a run).
inline int CompareKey(const char* a, const char* b, int width) {
  for (int i = 0; i < width; ++i) {
    // Where char is signed, a byte such as 0xE9 would count as negative and sort before "A", and
    // the halving would then turn the wrong way.
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

const std::array<Pass200TableFile, static_cast<size_t>(Pass200Table::kCount)>& Pass200TableList() { return kTables; }

// A value outside the list gets the first row, so the reference is valid for any argument.
const Pass200TableFile& TableFileOf(Pass200Table table) {
  const size_t i = static_cast<size_t>(table);
  return kTables[i < kTables.size() ? i : 0];
}

// A number key has no text width and gives 0.
int KeyWidth(TableKey key) {
  switch (key) {
    case K::kText12: return 12;
    case K::kText5: return 5;
    case K::kText6: return 6;
    case K::kLong: break;
  }
  return 0;
}

namespace {

// The halving over `count` records whose keys `keyAt(i)` gives: the index of the first record
// it meets whose key equals `key`, or -1.
template <class KeyAt>
long HalvingIndex(long count, int32_t key, KeyAt keyAt) {
  long low = 0;
  // With no records high starts at -1 and the loop does not run.
  long high = count - 1;
  // Among the keys 10, 20, 30, 40, 50 a search for 40 meets 30 at index 2, moves low to 3 and
  // finds 40 at (3 + 4) / 2 = 3. With equal keys the hit need not be the first of them: 10, 20,
  // 20, 20, 30 gives index 2 for 20.
  while (low <= high) {
    const long middle = (low + high) / 2;
    const int32_t k = keyAt(middle);
    if (k == key) return middle;
    if (k > key) high = middle - 1;
    else low = middle + 1;
  }
  return -1;
}

}  // namespace

long HalvingSearchLong(std::string_view bytes, int recordSize, int32_t key) {
  // A record shorter than four bytes cannot hold the key, and a size of 0 would divide by zero
  // below.
  if (recordSize < 4) return -1;
  const long size = recordSize;
  // The division drops an unfinished record at the end: 50 bytes with a record size of 16 count as
  // three records.
  const long index = HalvingIndex(static_cast<long>(bytes.size() / static_cast<size_t>(recordSize)), key, [&](long i) {
    return static_cast<int32_t>(xbase::Le32(bytes.data() + i * size));
  });
  return index < 0 ? -1 : index * size;
}

// Returns the index of the key, not a byte offset; SearchTableLong multiplies it by the record
// size.
long HalvingSearchKeys(std::span<const int32_t> keys, int32_t key) {
  return HalvingIndex(static_cast<long>(keys.size()), key, [&](long i) { return keys[static_cast<size_t>(i)]; });
}

long HalvingSearchText(std::string_view bytes, int recordSize, std::string_view key, int width) {
  // The upper limit protects the 16 bytes of padded. A record shorter than the key would let the
  // comparison read past the end of the last record.
  if (width <= 0 || width > 16 || recordSize < width) return -1;
  char padded[16];
  std::memset(padded, ' ', sizeof padded);
  // A short key is filled up with blanks and a long one is cut: "0938" in width 6 is compared as
  // "0938" and two blanks.
  std::memcpy(padded, key.data(), key.size() < static_cast<size_t>(width) ? key.size() : static_cast<size_t>(width));
  const long size = recordSize;
  long low = 0;
  long high = static_cast<long>(bytes.size() / static_cast<size_t>(recordSize)) - 1;
  while (low <= high) {
    const long middle = (low + high) / 2;
    const int c = CompareKey(bytes.data() + middle * size, padded, width);
    if (c == 0) return middle * size;
    if (c > 0) high = middle - 1;
    else low = middle + 1;
  }
  return -1;
}

// Writes the number right-aligned with leading zeros: 93870 in six places becomes 093870. A
// negative number, an empty column or too many digits, such as 1234567 in six places, gives false.
bool TableIntegerText(int64_t value, std::span<char> column) {
  if (value < 0 || column.empty()) return false;
  if (value == 0) {  // most numbers of a record: no recode
    std::fill(column.begin(), column.end(), '0');
    return true;
  }
  size_t places = 0;
  // The digits are counted before anything is written, so a number that does not fit leaves the
  // column as it was.
  for (int64_t rest = value; rest != 0; rest /= 10) ++places;
  if (places > column.size()) return false;
  int64_t rest = value;
  for (size_t i = column.size(); i-- > 0;) {
    column[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  return true;
}

int ExpandFlagBits(std::span<char> destination, uint16_t word, int count) {
  size_t n = count < 0 ? 0 : static_cast<size_t>(count);
  // More than 16 would make the shift below negative. Places of the destination after the first n
  // are not touched.
  if (n > 16) n = 16;
  if (n > destination.size()) n = destination.size();
  // Flag 0 is the highest bit of the word: 0x8001 gives a 1, fourteen 0s and a 1.
  for (size_t i = 0; i < n; ++i) destination[i] = (word >> (15 - i)) & 1u ? '1' : '0';
  return 1;
}

void TTableFiles::SetFolder(const fs::path& folder) {
  folder_ = folder;
  // Failed attempts are dropped too, so a table missing from the old folder is looked for in the
  // new one. Pointers and spans handed out earlier must not be used after this.
  for (Loaded& t : tables_) t = Loaded{};
  // This is enough to drop the remembered answers of Exists, which clears them at its next use of
  // them.
  existsTimeKnown_ = false;
}

// Meant for messages: it shows the name from the list, while the file found on disk may differ in
// upper and lower case.
std::string TTableFiles::PathText(Pass200Table table) const {
  std::string text = folder_.string();
  if (!text.empty() && text.back() != '/') text += '/';
  return text + TableFileOf(table).name;
}

bool TTableFiles::Exists(Pass200Table table) const {
  const size_t i = static_cast<size_t>(table) < exists_.size() ? static_cast<size_t>(table) : 0;
  std::error_code ec;
  // An empty folder name stands for the current folder, whose time must be asked for as ".".
  const fs::file_time_type time = fs::last_write_time(folder_.empty() ? fs::path(".") : folder_, ec);
  // A folder changed in the last moments may change again within the same tick of its clock: the
  // answers are kept only for a folder that has stood still for a while.
  if (ec || fs::file_time_type::clock::now() - time < std::chrono::seconds(2))
    return FindFileNoCase(folder_, TableFileOf(table).name).has_value();
  // A new time on the folder means files may have come or gone, so the answers for the whole list
  // are dropped together.
  if (!existsTimeKnown_ || time != existsTime_) {
    exists_.fill(0);
    existsTime_ = time;
    existsTimeKnown_ = true;
  }
  // 0 is not asked yet, 1 is present and -1 is missing, so a missing file is remembered as well.
  if (exists_[i] == 0) exists_[i] = FindFileNoCase(folder_, TableFileOf(table).name).has_value() ? 1 : -1;
  return exists_[i] == 1;
}

const std::string* TTableFiles::Bytes(Pass200Table table, std::string& reason) {
  Loaded& t = tables_[static_cast<size_t>(table) < tables_.size() ? static_cast<size_t>(table) : 0];
  if (!t.tried) {
    // Set before the attempt, so a file that is missing or unreadable is tried once per SetFolder
    // and its reason is repeated from then on.
    t.tried = true;
    const std::optional<fs::path> found = FindFileNoCase(folder_, TableFileOf(table).name);
    if (!found) {
      t.reason = std::strerror(ENOENT);
    } else if (ReadWholeFile(*found, t.bytes)) {
      t.opened = true;
      const Pass200TableFile& file = TableFileOf(table);
      if (file.key == TableKey::kLong && file.recordSize >= 4) {
        const size_t records = t.bytes.size() / static_cast<size_t>(file.recordSize);
        // Decoding the number keys once lets a search run over a compact array instead of stepping
        // through whole records.
        t.keys.resize(records);
        for (size_t i = 0; i < records; ++i)
          t.keys[i] = static_cast<int32_t>(xbase::Le32(t.bytes.data() + i * static_cast<size_t>(file.recordSize)));
      }
    } else {
      // A failed read may leave errno at 0, and EIO then still gives the message a reason.
      t.reason = std::strerror(errno != 0 ? errno : EIO);
      t.bytes.clear();
    }
  }
  reason = t.reason;
  // The bytes stay the property of this object and last until the next SetFolder.
  return t.opened ? &t.bytes : nullptr;
}

// Empty until Bytes has read the table, and empty for tables with text keys, so a caller must load
// the table first.
std::span<const int32_t> TTableFiles::LongKeys(Pass200Table table) const {
  const size_t at = static_cast<size_t>(table) < tables_.size() ? static_cast<size_t>(table) : 0;
  return tables_[at].keys;
}

// ---- the look-ups of the pass ------------------------------------------------------------------

namespace {

// The table's bytes for a look-up, or nullptr with the open message (when `message`).
const std::string* TableBytes(TPass200& p, Pass200Table table, bool message) {
  std::string reason;
  const std::string* bytes = p.tables.Bytes(table, reason);
  // Comes up at each failed look-up that asks for messages, not just the first, as Bytes hands
  // back the remembered reason.
  if (bytes == nullptr && message) ShowErrorMessage("Cannot open - " + p.tables.PathText(table) + " " + reason);
  return bytes;
}

long SearchText(TPass200& p, std::string_view key, Pass200Table table, int width, bool message) {
  const std::string* bytes = TableBytes(p, table, message);
  if (bytes == nullptr) return -1;
  return HalvingSearchText(*bytes, TableFileOf(table).recordSize, key, width);
}

}  // namespace

void SetTableFolder(TPass200& p, const fs::path& folder) {
  // The folder must be set first, since Exists below looks in it. The conversion answers came from
  // the earlier tables and would be wrong for these.
  p.tables.SetFolder(folder);
  p.conversionAnswers.Clear();
  p.use2K8 = p.tables.Exists(Pass200Table::kCvtern2K8);
}

int32_t ErnKey(std::string_view ern) { return to_long(ern.substr(0, 6)); }

long SearchTableLong(TPass200& p, int32_t key, Pass200Table table) {
  // This call also loads the keys, so leaving it out would make LongKeys empty and the search find
  // nothing. Index 3 in a table of 16-byte records becomes offset 48.
  if (TableBytes(p, table, true) == nullptr) return -1;
  const long index = HalvingSearchKeys(p.tables.LongKeys(table), key);
  return index < 0 ? -1 : index * TableFileOf(table).recordSize;
}

long SearchTableText12(TPass200& p, std::string_view key, Pass200Table table) { return SearchText(p, key, table, 12, true); }
long SearchTableText5(TPass200& p, std::string_view key, Pass200Table table) { return SearchText(p, key, table, 5, true); }
// Shows no message when the file cannot be opened, unlike the two above; the caller gets -1, just
// as for a key that is not there.
long SearchTableText6(TPass200& p, std::string_view key, Pass200Table table) { return SearchText(p, key, table, 6, false); }

bool ReadTableRecordAt(TPass200& p, Pass200Table table, long offset, std::span<char> record) {
  const size_t size = static_cast<size_t>(TableFileOf(table).recordSize);
  // A failed search can be passed straight in, as -1 is refused here. The target may be larger
  // than the record, and its further bytes stay as they were.
  if (offset < 0 || record.size() < size) return false;
  std::string reason;
  const std::string* bytes = p.tables.Bytes(table, reason);
  // A record cut short by the end of the file is refused and not copied in part.
  if (bytes == nullptr || static_cast<size_t>(offset) + size > bytes->size()) return false;
  std::memcpy(record.data(), bytes->data() + offset, size);
  return true;
}

// Picks the search by the table's kind of key, so callers pass text even where the file holds
// numbers. False covers a missing table, an unknown key and a target that is too small.
bool LookUpTableRecord(TPass200& p, Pass200Table table, std::string_view key, std::span<char> record) {
  long offset = -1;
  switch (TableFileOf(table).key) {
    case TableKey::kLong: offset = SearchTableLong(p, ErnKey(key), table); break;
    case TableKey::kText12: offset = SearchTableText12(p, key, table); break;
    case TableKey::kText5: offset = SearchTableText5(p, key, table); break;
    case TableKey::kText6: offset = SearchTableText6(p, key, table); break;
  }
  return offset >= 0 && ReadTableRecordAt(p, table, offset, record);
}

// A value that does not fit its column gives the record reject reason 9 and leaves the column
// unchanged.
bool PutTableInteger(TPass200& p, int64_t value, std::span<char> column) {
  if (TableIntegerText(value, column)) return true;
  WriteRejectReason(p, 9);
  return false;
}

int32_t RecordInt32(std::span<const char> record, size_t offset) {
  // A place beyond the record reads as 0, which the caller cannot tell from a stored 0.
  return offset + 4 <= record.size() ? static_cast<int32_t>(xbase::Le32(record.data() + offset)) : 0;
}

uint16_t RecordWord(std::span<const char> record, size_t offset) {
  return offset + 2 <= record.size() ? xbase::Le16(record.data() + offset) : 0;
}

// ---- the surgery lists and the drug complications ---------------------------------------------

namespace {

constexpr size_t kList1FlagsOffset = 4;
constexpr size_t kList2NumbersOffset = 8;
// The five numbers of four bytes start at 8 and end right before this mark: 8 + 5 * 4 = 28.
constexpr size_t kList2MarkOffset = 28;
constexpr int kList2Numbers = 5;

// The five list-2 numbers of a record, each in six digits; false (with reason 9) when one does
// not fit, and then the numbers are left as they were.
bool SetList2Numbers(TPass200& p, std::span<const char> record) {
  // The digits are gathered here and handed over in one step after the loop; number i takes the
  // places from 6 * i, so the third starts at 12.
  char numbers[30];
  for (int i = 0; i < kList2Numbers; ++i) {
    const int32_t n = RecordInt32(record, kList2NumbersOffset + 4 * static_cast<size_t>(i));
    if (!PutTableInteger(p, n, std::span<char>(numbers + 6 * i, 6))) return false;
  }
  p.rec.list2Numbers = std::string_view(numbers, sizeof numbers);
  return true;
}

}  // namespace

// 0 means found and 1 not found, as in ReadSurgeryList2 and the reverse of the readers below.
int ReadSurgeryList1(TPass200& p, std::span<char> record, std::string_view ern) {
  return LookUpTableRecord(p, Pass200Table::kLst1fil, ern, record) ? 0 : 1;
}

int ReadSurgeryList2(TPass200& p, std::span<char> record, std::string_view ern) {
  return LookUpTableRecord(p, Pass200Table::kLst2fil, ern, record) ? 0 : 1;
}

int ReadSurgeryList1Flags(TPass200& p, std::string_view ern) {
  char record[kLst1Size];
  const bool found = ReadSurgeryList1(p, record, ern) == 0;
  p.rec.list1Found = found ? '1' : '0';
  // The flags in p.rec keep their former value here, so list1Found has to be looked at first.
  if (!found) return 0;
  char flags[16];
  ExpandFlagBits(flags, RecordWord(record, kList1FlagsOffset), 16);
  p.rec.list1Flags = std::string_view(flags, sizeof flags);
  return 1;
}

int ReadSurgeryList2Numbers(TPass200& p, std::string_view ern) {
  char record[kLst2Size];
  // The numbers are set after the record was found. One that does not fit turns list2Found to 0
  // too, besides giving the reject reason.
  const bool found = ReadSurgeryList2(p, record, ern) == 0 && SetList2Numbers(p, record);
  p.rec.list2Found = found ? '1' : '0';
  return found ? 1 : 0;
}

int ReadSurgeryList2Marked(TPass200& p, std::string_view ern) {
  char record[kLst2Size];
  // Set first, so that leaving early or failing on a number leaves the record unmarked. The return
  // value is 1 in any case, and the answer is in this field.
  p.rec.list2Marked = '0';
  // The order matters: record has no contents unless the look-up succeeded. Any character other
  // than 0 counts as a mark.
  if (ReadSurgeryList2(p, record, ern) != 0 || record[kList2MarkOffset] == '0') return 1;
  if (SetList2Numbers(p, record)) p.rec.list2Marked = '1';
  return 1;
}

// Here 1 means found, and a drug table that cannot be opened looks the same as a missing key,
// without a message.
int ReadDrugComplication(TPass200& p, std::span<char> record, std::string_view key) {
  return LookUpTableRecord(p, Pass200Table::kDrugcomp, key, record) ? 1 : 0;
}

}  // namespace plox::vorel200
