/*
 * Answers questions about codes from sorted fixed-length record files held in memory. A look-up by
 * table id goes through Slots() to an entry of Cache(), which reads the file on first use and
 * remembers a failure just as it remembers bytes. Search then halves over whole records and gives
 * a byte offset, RecordAt turns an offset into a view of the cached bytes, and the scans step
 * forward from there through a group. Slots and views point into the cache, so neither may be used
 * after ResetCodeTableCache. Some look-ups also raise counters or flags in Engine().
 */
#include "coding/engine/code_tables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "coding/engine/quil_state.h"
#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"

namespace plox::quil {

namespace {

// Indexed by CodeTableId, so the rows must stand in the order of the enum. The assertion below
// catches a missing or extra row but not two that are swapped.
constexpr CodeTableFile kFiles[] = {
    {"VCODES.2KX", 6, false},  {"TRIV.2KX", 5, false},      {"SUPINJ.2K8", 6, false},
    {"ASTERISK.2K8", 7, true}, {"ZCODE.2K8", 7, true},      {"WITHSUB.2K8", 28, true},
    {"CONV.2KX", 10, false},   {"TABA.2KX", 17, false},     {"TABB.2KX", 28, false},
    {"OBLXTAB.2KX", kOblxRecordLength, false},
};
static_assert(sizeof(kFiles) / sizeof(kFiles[0]) == static_cast<size_t>(CodeTableId::kCount));

// One table file as it was found when first needed.
struct TableFile {
  bool exists = false;  // a file of that name is in its folder
  bool opened = false;  // its bytes were read
  std::string reason;   // the system's text when it could not be opened
  std::string bytes;
};

// The tables read in this run, by path as the messages show it.
std::map<std::string, TableFile>& Cache() {
  // A map keeps its elements in place when others are added, which lets Slots() hold plain
  // pointers to them.
  static std::map<std::string, TableFile> cache;
  return cache;
}

// The named tables of the run's table folder, once their path is known.
std::array<TableFile*, static_cast<size_t>(CodeTableId::kCount)>& Slots() {
  static std::array<TableFile*, static_cast<size_t>(CodeTableId::kCount)> slots{};
  return slots;
}

bool ReadAll(const fs::path& file, std::string& bytes, std::string& reason) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      // A read interrupted by a signal is tried again and does not count as a failure.
      if (n < 0 && errno == EINTR) continue;
      // Zero means the file ended before the size fstat gave. That is still a success, and the
      // resize below cuts the buffer to the bytes received.
      if (n <= 0) ok = n == 0;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  // The reason is taken before the close, which could change errno.
  if (!ok) reason = std::strerror(errno);
  ::close(fd);
  return ok;
}

// The table at `path` (a folder text followed by a file name), read when first asked for.
TableFile& Table(const std::string& path) {
  // The entry is made before the file is looked for, so a missing table is remembered too and is
  // not looked for again until the cache is reset.
  auto [it, added] = Cache().try_emplace(path);
  TableFile& t = it->second;
  if (!added) return t;
  const fs::path p(path);
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  std::optional<fs::path> found = FindFileNoCase(folder, p.filename().string());
  if (!found) {
    // No open was tried here, so the reason is set to the text a failed open of a missing file
    // would give.
    t.reason = std::strerror(ENOENT);
    return t;
  }
  t.exists = true;
  t.opened = ReadAll(*found, t.bytes, t.reason);
  return t;
}

const std::string& TablePathText(CodeTableId id, std::string& scratch) {
  // Plain concatenation: the folder text must already end with its separator.
  scratch = Engine().files.tableFolder + CodeTableFileOf(id).name;
  return scratch;
}

TableFile& Table(CodeTableId id) {
  // The slot saves building the path and searching the map at each look-up. It stays bound to the
  // folder in force at the first one, so a change of tableFolder takes effect only after
  // ResetCodeTableCache.
  TableFile*& slot = Slots()[static_cast<size_t>(id)];
  if (slot == nullptr) {
    std::string path;
    slot = &Table(TablePathText(id, path));
  }
  return *slot;
}

void ShowOpenFailure(const std::string& path, const TableFile& t) { ShowMessage("Cannot open - " + path + " " + t.reason); }

// The table's bytes, or nullptr after the open failure message.
const std::string* Opened(CodeTableId id) {
  TableFile& t = Table(id);
  if (t.opened) return &t.bytes;
  std::string path;
  ShowOpenFailure(TablePathText(id, path), t);
  return nullptr;
}

// memcmp of a few bytes, compared in place (the look-ups compare keys of 4 to 8 bytes millions of
// times a run).
inline int CompareBytes(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, as memcmp does; where char is signed, bytes from 0x80 up would
    // otherwise sort before the letters and the halving would go the wrong way.
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

long SearchBytes(const std::string& bytes, std::string_view key, int recordLength, int keyLength) {
  if (recordLength <= 0 || keyLength <= 0 || keyLength > recordLength) return -1;
  // The zeroed buffer supplies the NUL padding of a key shorter than keyLength.
  char k[16 + 1] = {};
  if (keyLength > 16) return -1;
  std::memcpy(k, key.data(), key.size() < static_cast<size_t>(keyLength) ? key.size() : static_cast<size_t>(keyLength));
  // The division drops a partial last record: 33 bytes in records of 6 give 5 records, and the
  // last 3 bytes are not searched. An empty file gives 0, so hi is -1 and the loop does not run.
  const long count = static_cast<long>(bytes.size() / static_cast<size_t>(recordLength));
  long lo = 0;
  long hi = count - 1;
  while (lo <= hi) {
    const long mid = lo + (hi - lo) / 2;
    const int c = CompareBytes(bytes.data() + mid * recordLength, k, static_cast<size_t>(keyLength));
    // When several records share the key this may be any of them. Callers therefore search for a
    // key that marks one record, or walk back as LookupOblxDeletion does.
    if (c == 0) return mid * recordLength;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

long Search(CodeTableId id, std::string_view key, int keyLength) {
  const std::string* bytes = Opened(id);
  return bytes == nullptr ? -1 : SearchBytes(*bytes, key, CodeTableFileOf(id).recordLength, keyLength);
}

// The record at `offset` of an opened table, or nothing when it lies beyond the last whole one.
std::optional<std::string_view> RecordAt(CodeTableId id, long offset) {
  const TableFile& t = Table(id);
  const size_t length = static_cast<size_t>(CodeTableFileOf(id).recordLength);
  // This bound is what ends the forward scans at the end of a table: with 140 bytes in records of
  // 28, offset 112 is the last accepted and 140 gives nothing. No message is shown here, unlike in
  // Opened.
  if (!t.opened || offset < 0 || static_cast<size_t>(offset) + length > t.bytes.size()) return std::nullopt;
  return std::string_view(t.bytes).substr(static_cast<size_t>(offset), length);
}

// An empty text counts as blank too.
bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// CodeInRange over 5-byte fields.
bool InRange(const char* low, const char* code, const char* high) {
  // A blank sorts below digits and letters, so without this case a record with a blank high would
  // match no ordinary code.
  if (CompareBytes(high, "     ", 5) == 0) return CompareBytes(code, low, 5) == 0;
  return CompareBytes(low, code, 5) <= 0 && CompareBytes(code, high, 5) <= 0;
}

// The group scan of tables A and B: the records from `offset` on while they hold `code`, the
// first whose range (at `lowAt`) holds `second` and, for table B, whose rule kind is `kind`.
// Answers that record's offset or -1; `last` is the offset of the last record read (-1 none).
long ScanGroup(CodeTableId id, long offset, std::string_view code, std::string_view second, size_t lowAt,
               const char* kind, long& last) {
  const std::string padded = PadCode(code);
  const std::string other = PadCode(second);
  const long length = CodeTableFileOf(id).recordLength;
  last = -1;
  // The loop has no condition of its own: it ends at the end of the table, at a record of another
  // code, or at a match.
  for (long at = offset;; at += length) {
    std::optional<std::string_view> r = RecordAt(id, at);
    if (!r) return -1;
    // Set before the code is compared, so after a miss it can name the first record of the next
    // group.
    last = at;
    const char* bytes = r->data();
    if (CompareBytes(bytes, padded.data(), 5) != 0) return -1;
    // Byte 6 is the first letter of the rule name in table B. The step is in the loop header, so
    // continue still moves on.
    if (kind != nullptr && bytes[6] != *kind) continue;
    if (InRange(bytes + lowAt, other.data(), bytes + lowAt + 5)) return at;
  }
}

// The scan with the record it ends on copied into the caller's buffer.
bool ScanGroupInto(CodeTableId id, std::string& record, long offset, std::string_view code, std::string_view second,
                   size_t lowAt, const char* kind) {
  long last = -1;
  const long found = ScanGroup(id, offset, code, second, lowAt, kind, last);
  // The copy is made on a miss as well: the caller's record then holds whatever record ended the
  // scan, and is unchanged only when none was read.
  if (last >= 0) record.assign(*RecordAt(id, last));
  return found >= 0;
}

}  // namespace

const CodeTableFile& CodeTableFileOf(CodeTableId table) { return kFiles[static_cast<size_t>(table)]; }

std::string PadCode(std::string_view code) {
  std::string padded(code.substr(0, 5));
  padded.resize(5, ' ');
  return padded;
}

long SearchCodeTable(std::string_view key, const std::string& path, int recordLength, int keyLength) {
  TableFile& t = Table(path);
  if (!t.opened) {
    ShowOpenFailure(path, t);
    return -1;
  }
  return SearchBytes(t.bytes, key, recordLength, keyLength);
}

int LoadValidCode(std::string_view code) {
  const long offset = Search(CodeTableId::kVcodes, PadCode(code), 5);
  if (offset < 0) {
    // Also reached when VCODES.2KX could not be opened: its message has been shown, and the
    // optional tables are still asked.
    const int asterisk = LookupAsterisk(code);
    return asterisk != -1 ? asterisk : LookupZcode(code);
  }
  const int digit = (*RecordAt(CodeTableId::kVcodes, offset))[5] - '0';
  // Tested on the digit as stored, before 5 is taken off. A stored 8 therefore gives 3 even
  // without the foreign table, while a stored 3 gives -1 and the optional tables are not tried.
  if ((digit == 3 || digit == 4) && Engine().foreignTableMissing) return -1;
  if (digit > 4) {
    // Only ever set here, so the caller must clear it before each record.
    Engine().record.rareCause = true;
    return digit - 5;
  }
  return digit;
}

int IsTrivialCode(std::string_view code) {
  if (Search(CodeTableId::kTriv, PadCode(code), 5) < 0) return 0;
  // Counts calls that find the code, not distinct codes: asking twice about one code adds 2.
  ++Engine().counters.trivialCodes;
  return 1;
}

// "S0691" is cut to "S069" and matches that record, while "S06" becomes "S06 " and does not.
int LookupSupinj(std::string_view code) { return Search(CodeTableId::kSupinj, PadCode(code).substr(0, 4), 4) >= 0 ? 1 : 0; }

int LookupAsterisk(std::string_view code) {
  // Only a missing file is silent. One that exists but cannot be read still shows the open failure
  // message through Search.
  if (!Table(CodeTableId::kAsterisk).exists) return -1;
  return Search(CodeTableId::kAsterisk, PadCode(code), 5) >= 0 ? 3 : -1;
}

int LookupZcode(std::string_view code) {
  if (!Table(CodeTableId::kZcode).exists) return -1;
  return Search(CodeTableId::kZcode, PadCode(code), 5) >= 0 ? 3 : -1;
}

std::string WithsubRecord::Substitute(int n) const {
  if (n < 1 || n > 3) return {};
  // Each field is 6 bytes plus one separating byte, so the three start at 6, 13 and 20, and the
  // last ends at 26, the size of the array.
  const size_t at = 6 + 7 * static_cast<size_t>(n - 1);
  std::string s;
  for (size_t i = at; i < at + 6 && bytes[i] != '\0'; ++i) s += bytes[i];
  return s;
}

int LookupWithsub(std::string_view code, WithsubRecord& record) {
  if (!Table(CodeTableId::kWithsub).exists) return -1;
  const long offset = Search(CodeTableId::kWithsub, PadCode(code), 5);
  if (offset < 0) return 0;
  const std::string_view r = *RecordAt(CodeTableId::kWithsub, offset);
  int count = 1;
  if (!IsBlank(r.substr(13, 6))) count = 2;
  // Tested independently of the second, so a blank second before a filled third still gives 3, and
  // Substitute(2) is then empty.
  if (!IsBlank(r.substr(20, 6))) count = 3;
  for (size_t i = 0; i < record.bytes.size(); ++i) {
    // Bytes 12 and 19 lie between the fields and keep their blanks, as does the code at the front.
    const bool substitute = (i >= 6 && i < 12) || (i >= 13 && i < 19) || (i >= 20 && i < 26);
    record.bytes[i] = substitute && r[i] == ' ' ? '\0' : r[i];
  }
  return count;
}

int LookupConv(std::string& record, std::string_view code) {
  const long offset = Search(CodeTableId::kConv, PadCode(code), 5);
  if (offset < 0) return 0;
  record.assign(*RecordAt(CodeTableId::kConv, offset));
  return 1;
}

int ConvertCreatedCode(std::string& code) {
  std::string record;
  if (!LookupConv(record, code)) return 0;
  // Bytes 5 to 9 hold the replacement, so "X599 " becomes "X59  ". The result is not looked up
  // again, so one call makes one conversion.
  code = record.substr(5, 5);
  ++Engine().counters.conversions;
  return 1;
}

bool CodeInRange(std::string_view low, std::string_view code, std::string_view high) {
  const std::string l = PadCode(low);
  const std::string c = PadCode(code);
  const std::string h = PadCode(high);
  if (IsBlank(h)) return c == l;
  return l <= c && c <= h;
}

// Only the first record of a group carries byte 31, so the halving lands on the group's start and
// not somewhere inside it.
long FindTableAGroup(std::string_view code) { return Search(CodeTableId::kTabA, PadCode(code) + '\x1f', 6); }

bool LookupTableA(std::string& record, long offset, std::string_view code, std::string_view second) {
  return ScanGroupInto(CodeTableId::kTabA, record, offset, code, second, 6, nullptr);
}

int IsDueTo(std::string_view code, std::string_view second) {
  QuilCounters& counters = Engine().counters;
  const long group = FindTableAGroup(code);
  long last = -1;
  // ScanGroup is called directly because only the offset is needed, which spares copying a record.
  const long found = group < 0 ? -1 : ScanGroup(CodeTableId::kTabA, group, code, second, 6, nullptr, last);
  if (found < 0) {
    ++counters.tableANo;
    return group < 0 ? -1 : 0;
  }
  ++counters.tableAYes;
  // Byte 16 is the last of the 17. An 'M' raises both the yes and the maybe counter, so maybes are
  // a part of the yes count.
  if ((*RecordAt(CodeTableId::kTabA, found))[16] != 'M') return 1;
  ++counters.tableAMaybe;
  return 2;
}

long FindTableBGroup(std::string& record, std::string_view code) {
  const long offset = Search(CodeTableId::kTabB, PadCode(code) + '\x1f', 6);
  if (offset >= 0) record.assign(*RecordAt(CodeTableId::kTabB, offset));
  return offset;
}

bool LookupTableB(std::string& record, long offset, std::string_view code, std::string_view second, char kind) {
  // The range starts at 11 here, not at 6 as in table A, because the 5-character rule name comes
  // first.
  return ScanGroupInto(CodeTableId::kTabB, record, offset, code, second, 11, &kind);
}

int LinkThroughTableB(std::string_view code, std::string_view second, char kind, TableBResult& result) {
  const long group = Search(CodeTableId::kTabB, PadCode(code) + '\x1f', 6);
  long last = -1;
  const long found = group < 0 ? -1 : ScanGroup(CodeTableId::kTabB, group, code, second, 11, &kind, last);
  if (found < 0) return 0;
  const std::string_view record = *RecordAt(CodeTableId::kTabB, found);
  // The units digit tells yes from maybe and the tens digit the result class: 'M' with class '2'
  // gives 2 + 20 = 22.
  int answer = record[26] == 'M' ? 2 : 1;
  if (record[27] == '1') answer += 10;
  else if (record[27] == '2') answer += 20;
  const std::string_view resultCode = record.substr(21, 5);
  result.code = IsBlank(resultCode) ? std::string() : std::string(resultCode);
  result.rule = std::string(record.substr(6, 5));
  return answer;
}

long LookupOblxAnchor(std::string_view code, std::string& table) {
  const long offset = Search(CodeTableId::kOblxtab, PadCode(code) + '\x1f', 6);
  if (offset >= 0) table.assign(RecordAt(CodeTableId::kOblxtab, offset)->substr(6, 2));
  return offset;
}

bool LookupOblxMaybe(long& offset, std::string_view key, int keyLength) {
  // The shorter of key and keyLength counts, and a negative length becomes 0, with which every
  // record matches.
  const size_t n = std::min(key.size(), static_cast<size_t>(std::max(keyLength, 0)));
  for (long at = offset;; at += kOblxRecordLength) {
    std::optional<std::string_view> r = RecordAt(CodeTableId::kOblxtab, at);
    if (!r || r->compare(0, n, key.substr(0, n)) != 0) return false;
    if ((*r)[7] == 'M') {
      offset = at;
      return true;
    }
  }
}

bool LookupOblxLinkage(OblxEntry& entry, long& offset, std::string_view key, std::string_view code, int keyLength) {
  const size_t n = std::min(key.size(), static_cast<size_t>(std::max(keyLength, 0)));
  const std::string partner = PadCode(code);
  for (long at = offset;; at += kOblxRecordLength) {
    std::optional<std::string_view> r = RecordAt(CodeTableId::kOblxtab, at);
    // The starting record is exempt from the key test because a group's first record has byte 31
    // where the key has a blank. With key "A10   CD" and code B30, a first record of B10 to B19
    // fails on its range, then the next record is compared by key.
    if (!r || (at != offset && r->compare(0, n, key.substr(0, n)) != 0)) return false;
    if (InRange(r->data() + 11, partner.data(), r->data() + 16)) {
      std::memcpy(entry.bytes.data(), r->data(), entry.bytes.size());
      offset = at;
      return true;
    }
  }
}

int LookupOblxDeletion(std::string_view code, long& offset) {
  // The blank before DE stands at the mark byte, since deletion records are never marked. With two
  // such records at 84 and 112, a hit at 112 steps back to 84.
  const std::string key = PadCode(code) + " DE";
  long at = Search(CodeTableId::kOblxtab, key, 8);
  if (at < 0) return 0;
  // The halving lands on any record of the key; its entries start at the first.
  while (at >= kOblxRecordLength && RecordAt(CodeTableId::kOblxtab, at - kOblxRecordLength)->compare(0, 8, key) == 0)
    at -= kOblxRecordLength;
  offset = at;
  return 1;
}

bool CheckCriticalTable(const std::string& tableFolder) {
  for (CodeTableId id : {CodeTableId::kVcodes, CodeTableId::kTriv, CodeTableId::kConv, CodeTableId::kTabA, CodeTableId::kTabB}) {
    const std::string path = tableFolder + CodeTableFileOf(id).name;
    // Read through the same cache by path, so later look-ups in this folder reuse the bytes unless
    // the cache is reset in between.
    TableFile& t = Table(path);
    if (!t.opened) {
      ShowOpenFailure(path, t);
      return false;
    }
  }
  return true;
}

bool ForeignTablePresent(const std::string& tableFolder) {
  const fs::path p(tableFolder + "FOREIGN.2K8");
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  // Asks the folder at each call and bypasses the cache; the file is not opened.
  return FindFileNoCase(folder, p.filename().string()).has_value();
}

void ResetCodeTableCache() {
  Cache().clear();
  // Must go together with the clear above, or the slots would point at destroyed entries.
  Slots().fill(nullptr);
}

}  // namespace plox::quil
