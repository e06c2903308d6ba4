// Tables: the DBF header, opening, creating and closing, and the field list.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/temporary_files.h"
#include "common/xbase/bytes4.h"
#include "common/xbase/index4.h"
#include "common/xbase/xbase_internal.h"

namespace xbase {

namespace fs = std::filesystem;

namespace {

bool KnownVersion(uint8_t v) {
  // FoxBASE+/dBASE III without memo, FoxPro 2.x with memo, Visual FoxPro.
  return v == 0x03 || v == 0xF5 || v == 0x30 || v == 0x31 || v == 0x32;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Trimmed(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// The folder and file name of a table name; a name without a kind gets ".DBF".
bool SplitTableName(const std::string& name, fs::path* folder, std::string* file) {
  fs::path p(name);
  *file = p.filename().string();
  *folder = p.parent_path();
  if (!plox::IsPlainFileName(*file)) return false;
  if (!p.has_extension()) *file += ".DBF";
  return true;
}

int CheckFieldList(const std::vector<Field4Info>& fields, std::vector<Field4Info>* out,
                   std::string* why) {
  if (fields.empty()) {
    *why = "a table needs at least one field";
    return e4create;
  }
  if (fields.size() > 255) {
    *why = "a table holds at most 255 fields";
    return e4create;
  }
  long recordLen = 1;
  out->clear();
  for (const Field4Info& in : fields) {
    Field4Info f = in;
    f.name = plox::UpperAscii(in.name);
    bool nameOk = !f.name.empty() && f.name.size() <= 10 && IsLetter(f.name[0]);
    for (char c : f.name) nameOk = nameOk && (IsLetter(c) || IsDigit(c) || c == '_');
    if (!nameOk) {
      *why = "not a field name: \"" + in.name + "\"";
      return e4create;
    }
    for (const Field4Info& seen : *out) {
      if (seen.name == f.name) {
        *why = "field " + f.name + " is listed twice";
        return e4create;
      }
    }
    f.type = static_cast<char>(plox::UpperAscii(std::string(1, in.type))[0]);
    switch (f.type) {
      case 'C':
        // Wider than 255: the width's high byte goes where other types keep their decimals, as
        // the xBase kits that wrote the older tables did.
        if (f.len < 1 || f.len > 65500) {
          *why = "character field " + f.name + " must be 1 to 65500 wide";
          return e4create;
        }
        f.dec = 0;
        break;
      case 'N':
      case 'F':
        if (f.len < 1 || f.len > 20 || f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2)) {
          *why = "numeric field " + f.name + " must be 1 to 20 wide with room for its decimals";
          return e4create;
        }
        break;
      case 'L':
        f.len = 1;
        f.dec = 0;
        break;
      case 'D':
        f.len = 8;
        f.dec = 0;
        break;
      case 'M':
        f.len = 10;
        f.dec = 0;
        break;
      default:
        *why = "field " + f.name + " has a type this engine does not create: " + std::string(1, in.type);
        return e4create;
    }
    recordLen += f.len;
    out->push_back(f);
  }
  if (recordLen > 65500) {
    *why = "the record is longer than 65500 bytes";
    return e4create;
  }
  return 0;
}

}  // namespace

bool IsMemoType(char type) { return type == 'M' || type == 'G' || type == 'P' || type == 'W'; }

void StampDate(char* p) {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  p[0] = static_cast<char>(local.tm_year % 100);
  p[1] = static_cast<char>(local.tm_mon + 1);
  p[2] = static_cast<char>(local.tm_mday);
}

std::string CompanionName(const fs::path& table, std::string_view kind) {
  const std::string ext = table.extension().string();
  bool lower = !ext.empty();
  for (char c : ext) {
    if (c >= 'A' && c <= 'Z') lower = false;
  }
  return table.stem().string() + (lower ? plox::LowerAscii(kind) : std::string(kind));
}

int ParseTableHeader(std::string_view b, uint64_t fileSize, TableLayout* layout,
                     std::string* why) {
  auto bad = [&](const std::string& text) {
    if (why != nullptr) *why = text;
    return e4data;
  };
  TableLayout& L = *layout;
  L = TableLayout{};
  if (b.size() < 32 || fileSize < 32) return bad("shorter than a table header");
  L.version = static_cast<uint8_t>(b[0]);
  if (!KnownVersion(L.version)) return bad("not a FoxPro table (version byte " + std::to_string(L.version) + ")");
  L.visualFoxPro = L.version == 0x30 || L.version == 0x31 || L.version == 0x32;
  L.storedCount = Le32(b.data() + 4);
  L.headerLen = Le16(b.data() + 8);
  L.recordLen = Le16(b.data() + 10);
  L.tableFlags = static_cast<uint8_t>(b[28]);
  L.codePage = static_cast<uint8_t>(b[29]);
  if (L.headerLen < 33) return bad("the header is too short for a field");
  if (static_cast<uint64_t>(L.headerLen) > fileSize) return bad("the header is longer than the file");
  if (b.size() < static_cast<size_t>(L.headerLen)) return bad("the header could not be read whole");
  if (L.recordLen < 2) return bad("the record length is too small");

  int offset = 1;
  size_t pos = 32;
  bool terminated = false;
  while (pos + 32 <= static_cast<size_t>(L.headerLen)) {
    if (b[pos] == 0x0D) {
      terminated = true;
      break;
    }
    const char* d = b.data() + pos;
    FieldLayout f;
    size_t n = 0;
    while (n < 11 && d[n] != '\0') ++n;
    f.name.assign(d, n);
    f.type = d[11];
    f.len = static_cast<unsigned char>(d[16]);
    f.dec = static_cast<unsigned char>(d[17]);
    if (f.type == 'C') {  // a character field keeps the high byte of a long width in place of decimals
      f.len += 256 * f.dec;
      f.dec = 0;
    }
    f.flags = static_cast<uint8_t>(d[18]);
    f.offset = offset;
    if (f.len == 0) return bad("field " + f.name + " has no width");
    if (offset + f.len > L.recordLen) return bad("the fields are longer than the record");
    offset += f.len;
    if (IsMemoType(f.type)) L.hasMemo = true;
    L.fields.push_back(std::move(f));
    pos += 32;
  }
  if (!terminated && pos < static_cast<size_t>(L.headerLen) && b[pos] == 0x0D) terminated = true;
  if (L.visualFoxPro && !terminated) return bad("the field list has no end mark");
  if (L.fields.empty()) return bad("the table has no fields");
  if (offset != L.recordLen) return bad("the fields do not fill the record");

  const uint64_t available = (fileSize - static_cast<uint64_t>(L.headerLen)) /
                             static_cast<uint64_t>(L.recordLen);
  L.trustedCount = static_cast<uint32_t>(std::min<uint64_t>(L.storedCount, available));
  if (L.trustedCount < L.storedCount) {
    if (why != nullptr) {
      *why = "the file holds " + std::to_string(L.trustedCount) + " of the " +
             std::to_string(L.storedCount) + " rows its header counts";
    }
    return e4read;
  }
  return 0;
}

// ---- Data4 ----------------------------------------------------------------------------------------

Data4::Data4(Code4& context) : code(&context) {}

Data4::~Data4() = default;

int Data4::Open(const fs::path& dbf, bool writable, bool exclusive) {
  path = dbf;
  std::string why;
  int rc = File4::Open(dbf, writable, exclusive, &file, &why);
  if (rc != 0) return Error4(*code, rc, Error4Kind::kOpen, why);

  const uint64_t size = file->Size();
  std::string head(static_cast<size_t>(std::min<uint64_t>(size, 32)), '\0');
  if (!file->Read(0, head.data(), head.size())) {
    return Error4(*code, e4read, Error4Kind::kOpen, "Table header could not be read: " + dbf.string());
  }
  if (head.size() == 32) {
    const uint64_t headerLen = Le16(head.data() + 8);
    if (headerLen > 32 && headerLen <= size) {
      head.resize(static_cast<size_t>(headerLen));
      if (!file->Read(0, head.data(), head.size())) {
        return Error4(*code, e4read, Error4Kind::kOpen, "Table header could not be read: " + dbf.string());
      }
    }
  }
  const int parsed = ParseTableHeader(head, size, &layout, &why);
  if (parsed == e4data) {
    return Error4(*code, e4data, Error4Kind::kOpen, "Not a table (" + why + "): " + dbf.string());
  }
  header.assign(head.begin(), head.begin() + layout.headerLen);
  recCount = static_cast<long>(layout.trustedCount);
  codePage = CodePage4::ForMark(layout.codePage);
  // Held-back rows reach the file whole, one call each.
  file->SetRowGrid(static_cast<uint64_t>(layout.headerLen), static_cast<uint64_t>(layout.recordLen));

  for (const FieldLayout& fl : layout.fields) {
    if (layout.visualFoxPro && (fl.flags & 0x01) != 0) continue;  // system column (_NullFlags)
    auto f = std::make_unique<Field4>();
    f->data = this;
    f->index = static_cast<int>(fields.size());
    f->name = plox::UpperAscii(fl.name);
    f->type = fl.type;
    f->len = fl.len;
    f->dec = fl.dec;
    f->offset = fl.offset;
    f->memo = IsMemoType(fl.type);
    f->binaryMemo = f->memo && fl.len == 4;
    exprFields.push_back(ExprField{f->name, f->type, f->len, f->dec});
    fields.push_back(std::move(f));
  }
  blankImage.assign(static_cast<size_t>(layout.recordLen), ' ');
  for (const auto& f : fields) {
    const char t = f->type;
    if (f->binaryMemo || t == 'I' || t == 'B' || t == 'Y' || t == 'T') {
      std::fill(blankImage.begin() + f->offset, blankImage.begin() + f->offset + f->len, '\0');
    }
  }
  record = blankImage;

  if (layout.hasMemo) {
    rc = OpenMemo(dbf.parent_path());
    if (rc != 0) return rc;
    // Said once: an open that may write takes the mark of that pack away.
    if (findings.memoUnpaired && writable) {
      std::fill(header.begin() + kPairStampAt, header.begin() + kPairStampAt + 4, '\0');
      if (!file->WriteNow(kPairStampAt, header.data() + kPairStampAt, 4)) {
        return Error4(*code, e4write, Error4Kind::kOpen, "Table header could not be written: " + dbf.string());
      }
    }
  }
  // A writer stopped in the middle of a write-back: each of its rows is whole, before or after
  // (a row is written in one call); its index carries its own mark. Any open that succeeds comes
  // after that writer (a write-back needs the table held alone), so one that may write clears the
  // mark, and the files its writers left are removed.
  if (header[kWriteBackMarkAt] != 0) {
    findings.interrupted = true;
    if (writable) {
      header[kWriteBackMarkAt] = 0;
      if (!file->WriteNow(kWriteBackMarkAt, header.data() + kWriteBackMarkAt, 1)) {
        return Error4(*code, e4write, Error4Kind::kOpen, "Table header could not be written: " + dbf.string());
      }
    }
  }
  if (writable) RemoveLeftovers();
  // The structural index, when the header flags one and the context opens it with the table.
  if (code->autoOpen != 0 && (layout.tableFlags & 0x01) != 0) {
    rc = OpenStructuralIndex(*this);
    if (rc != 0) return rc;
  }

  // Shared tables that may be written are read and written through, so that every process sees
  // the others' rows; the others are held in memory when the context optimises.
  if (code->optimize != 0 && (!writable || exclusive)) {
    rc = StartBuffering();
    if (rc != 0) return Error4(*code, rc, Error4Kind::kOpen, "Table could not be buffered: " + dbf.string());
  }
  if (parsed == e4read) {
    return Error4(*code, e4read, Error4Kind::kOpen, "Damaged table (" + why + "): " + dbf.string());
  }
  return 0;
}

int Data4::OpenMemo(const fs::path& folder) {
  const std::string name = CompanionName(path, ".FPT");
  std::optional<fs::path> found = plox::FindFileNoCase(folder, name);
  if (!found) {
    return Error4(*code, e4open, Error4Kind::kOpen, "Memo file does not exist: " + plox::JoinPath(folder, name).string());
  }
  std::string why;
  int rc = File4::Open(*found, file->Writable(), file->Exclusive(), &memoFile, &why);
  if (rc != 0) return Error4(*code, rc, Error4Kind::kOpen, why);
  memoPath = *found;
  char head[kMemoStampAt + 4] = {};
  if (!memoFile->Read(0, head, memoBlockHeader)) {
    return Error4(*code, e4data, Error4Kind::kOpen, "Not a memo file (too short): " + memoPath.string());
  }
  memoFile->Read(kMemoStampAt, head + kMemoStampAt, 4);
  nextBlock = Be32(head);
  blockSize = Be16(head + 6);
  if (blockSize == 0) {
    return Error4(*code, e4data, Error4Kind::kOpen, "Not a memo file (block size 0): " + memoPath.string());
  }
  // A pack of an earlier engine version stopped between renaming the table and its memo file: the
  // new memo file is still under a temporary name, with the table's mark. The one among them that
  // holds exactly this table's texts takes its name now; a leftover of another stopped pack with
  // the same mark never does.
  const uint32_t tableStamp = Le32(header.data() + kPairStampAt);
  if (tableStamp == 0 || Be32(head + kMemoStampAt) == tableStamp) return 0;
  std::error_code ec;
  const std::string prefix = plox::UpperAscii(memoPath.filename().string() + ".");
  for (const auto& entry : fs::directory_iterator(memoPath.parent_path(), ec)) {
    const std::string candidate = plox::UpperAscii(entry.path().filename().string());
    if (candidate.size() <= prefix.size() + 5 || candidate.compare(0, prefix.size(), prefix) != 0 ||
        candidate.compare(candidate.size() - 5, 5, ".TMP$") != 0 || !entry.is_regular_file(ec) || entry.is_symlink(ec)) {
      continue;
    }
    std::string bytes;
    if (!plox::ReadWholeFile(entry.path(), bytes) || bytes.size() < memoHeaderSize ||
        Be32(bytes.data() + kMemoStampAt) != tableStamp || !MemoFileFitsRows(bytes)) {
      continue;
    }
    memoFile.reset();
    if (!Rename4(entry.path(), memoPath) || !SyncFolder4(memoPath.parent_path())) {
      return Error4(*code, e4data, Error4Kind::kOpen,
                    "The memo file is older than its table (a pack was stopped) and the pack's own memo file " +
                        entry.path().string() + " could not take its place: " + memoPath.string());
    }
    findings.packFinished = true;
    return OpenMemo(folder);
  }
  findings.memoUnpaired = true;
  return 0;
}

bool Data4::MemoFileFitsRows(const std::string& bytes) {
  const uint64_t bs = Be16(bytes.data() + 6);
  if (bs == 0) return false;
  // The pack wrote the texts of the rows it kept in row order and field order, each in whole
  // blocks from the first block after the header, and the next free block after the last.
  uint64_t expected = (memoHeaderSize + bs - 1) / bs;
  std::string row(static_cast<size_t>(layout.recordLen), '\0');
  for (long n = 1; n <= recCount; ++n) {
    if (!file->Read(RowOffset(n), row.data(), row.size())) return false;
    for (const auto& f : fields) {
      if (!f->memo) continue;
      const long block = MemoBlockOf(*f, row.data());
      if (block == 0) continue;
      if (block < 0 || static_cast<uint64_t>(block) != expected) return false;
      const uint64_t at = expected * bs;
      if (at + memoBlockHeader > bytes.size()) return false;
      const uint64_t len = Be32(bytes.data() + at + 4);
      if (len == 0 || len > bytes.size() - at - memoBlockHeader) return false;
      expected += (memoBlockHeader + len + bs - 1) / bs;
    }
  }
  return Be32(bytes.data()) == expected;
}

namespace {

// The number of the process whose temporary file `name` is: "<file>.<pid>.<counter>.tmp$", the
// file's name in any letter case. 0 when it is no such name.
long TemporaryWriter(const std::string& name, std::string_view file) {
  const size_t owner = file.size();
  if (name.size() <= owner + 9 || !plox::EqualsNoCase(name.substr(0, owner), file) || name[owner] != '.' ||
      !plox::EqualsNoCase(name.substr(name.size() - 5), ".tmp$")) {
    return 0;
  }
  const std::string middle = name.substr(owner + 1, name.size() - owner - 6);
  const size_t dot = middle.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size() ||
      middle.find_first_not_of("0123456789", 0) != dot ||
      middle.find_first_not_of("0123456789", dot + 1) != std::string::npos || dot > 9) {
    return 0;
  }
  return std::stol(middle.substr(0, dot));
}

// Removes a temporary file whose writer has gone. The writer holds a lock on it while it is at
// work, wherever that writer runs; a file whose lock can be had has none. A writer of this
// process, or one whose number is alive here (a program that takes no lock), is never taken for
// gone either.
bool RemoveIfWriterGone(const fs::directory_entry& entry, long pid) {
  std::error_code ec;
  if (pid <= 0 || pid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
    return false;
  }
  if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) return false;
  return plox::RemoveAbandonedTemporary(entry.path());
}

}  // namespace

// The temporaries of every file of the batch, not only of the table, its index and its memo file:
// a writer of the batch's listing or output file that was stopped leaves its temporary as large
// as the file beside the table, and nothing else would ever remove it.
void Data4::RemoveLeftovers() {
  const fs::path folder = path.parent_path();
  const std::string stem = path.stem().string();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
    const std::string name = entry.path().filename().string();
    // stem "." three-character extension "." pid "." counter ".tmp$"
    if (name.size() <= stem.size() + 4 || name[stem.size()] != '.' ||
        name.substr(stem.size() + 1, 3).find('.') != std::string::npos) {
      continue;
    }
    if (RemoveIfWriterGone(entry, TemporaryWriter(name, name.substr(0, stem.size() + 4)))) ++findings.leftoversRemoved;
  }
}

namespace {

// A create that was stopped between renaming its new memo file into place and renaming its table
// leaves the memo file alone beside the table's temporary file. Such a memo file holds no text
// (a create writes its header only); it goes, with that temporary, so that the create can be made
// again. Any other memo file stays: one that holds texts, or one no stopped create shows to be
// its own.
bool RemoveMemoOfAStoppedCreate(const fs::path& folder, const std::string& tableName, const fs::path& memo) {
  std::error_code ec;
  if (fs::file_size(memo, ec) != static_cast<uintmax_t>(memoHeaderSize) || ec || fs::is_symlink(memo, ec)) return false;
  bool removed = false;
  for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
    const std::string name = entry.path().filename().string();
    const long pid = TemporaryWriter(name, tableName);
    if (pid == 0) continue;
    // The create's own new table: a table of memo fields and no rows, as d4create writes it.
    std::string bytes;
    TableLayout layout;
    if (!entry.is_regular_file(ec) || !plox::ReadWholeFile(entry.path(), bytes) ||
        ParseTableHeader(bytes, bytes.size(), &layout, nullptr) != 0 || !layout.hasMemo || layout.storedCount != 0) {
      continue;
    }
    if (!RemoveIfWriterGone(entry, pid)) continue;
    if (!removed) removed = fs::remove(memo, ec);
  }
  return removed;
}

}  // namespace

void Data4::RowToWindows(char* image) const {
  if (codePage == nullptr) return;
  for (const auto& f : fields) {
    if (f->type == 'C') codePage->ToWindows(image + f->offset, static_cast<size_t>(f->len));
  }
}

void Data4::RowToStored(char* image) const {
  if (codePage == nullptr) return;
  for (const auto& f : fields) {
    if (f->type == 'C') codePage->ToStored(image + f->offset, static_cast<size_t>(f->len));
  }
}

int Data4::WriteHeader() {
  if (!headerDirty) return 0;
  StampDate(header.data() + 1);
  PutLe32(header.data() + 4, static_cast<uint32_t>(recCount));
  tableUnsynced = true;
  // Written through: the header follows the rows it counts, never the other way round.
  if (!file->WriteNow(1, header.data() + 1, 7)) {
    return Error4(*code, e4write, Error4Kind::kOther, "Table header could not be written: " + path.string());
  }
  headerDirty = false;
  return 0;
}

int Data4::SetStructuralIndexFlag(bool on) {
  const char before = header[28];
  header[28] = static_cast<char>(on ? (before | 0x01) : (before & ~0x01));
  if (header[28] == before) return 0;
  tableUnsynced = true;
  if (!file->WriteNow(28, header.data() + 28, 1)) {
    header[28] = before;
    return Error4(*code, e4write, Error4Kind::kOther, "Table header could not be written: " + path.string());
  }
  layout.tableFlags = static_cast<uint8_t>(header[28]);
  return 0;
}

int Data4::Close() {
  int rc = Flush();
  // The index is committed after the rows reach the disk, and goes before the files it indexes.
  const int indexRc = CloseIndex();
  if (rc == 0) rc = indexRc;
  memoFile.reset();
  file.reset();
  return rc;
}

int Data4::FindField(std::string_view name) const {
  const std::string wanted = Trimmed(name);
  for (const auto& f : fields) {
    if (plox::EqualsNoCase(f->name, wanted)) return f->index;
  }
  return -1;
}

std::string_view Data4::DateFormat() const { return code->dateFormat; }

std::string_view RowImage::FieldRaw(int index) const {
  const ExprField& f = table_.FieldAt(index);
  const size_t offset = static_cast<size_t>(table_.fields[static_cast<size_t>(index)]->offset);
  if (offset + static_cast<size_t>(f.len) > image_.size()) return {};
  return image_.substr(offset, static_cast<size_t>(f.len));
}

std::string RowImage::MemoText(int index) const {
  const Field4& f = *table_.fields[static_cast<size_t>(index)];
  if (!f.memo || static_cast<size_t>(f.offset + f.len) > image_.size()) return {};
  const long block = table_.MemoBlockOf(f, image_.data());
  std::string text;
  if (block > 0) table_.ReadMemoBlock(static_cast<uint32_t>(block), &text);
  if (table_.codePage != nullptr) table_.codePage->ToWindows(&text);
  return text;
}

// ---- operations -----------------------------------------------------------------------------------

Data4* d4open(Code4& c, const std::string& name) {
  fs::path folder;
  std::string file;
  if (!SplitTableName(name, &folder, &file)) {
    Error4(c, e4open, Error4Kind::kOpen, "Not a table name: \"" + name + "\"");
    return nullptr;
  }
  std::optional<fs::path> found = plox::FindFileNoCase(folder, file);
  if (!found) {
    Error4(c, e4open, Error4Kind::kOpen, "File does not exist: " + plox::JoinPath(folder, file).string());
    return nullptr;
  }
  auto d = std::make_unique<Data4>(c);
  const int rc = d->Open(*found, c.readOnly == 0, c.exclusive != 0);
  if (rc != 0 && rc != e4read) return nullptr;
  c.impl->tables.push_back(std::move(d));
  return c.impl->tables.back().get();
}

Data4* d4create(Code4& c, const std::string& name, const std::vector<Field4Info>& fieldList,
                const std::vector<Tag4Info>& tags) {
  auto fail = [&](int code, const std::string& text) -> Data4* {
    Error4(c, code, Error4Kind::kCreate, text);
    return nullptr;
  };
  fs::path folder;
  std::string fileName;
  if (!SplitTableName(name, &folder, &fileName)) return fail(e4create, "Not a table name: \"" + name + "\"");
  std::vector<Field4Info> list;
  std::string why;
  if (CheckFieldList(fieldList, &list, &why) != 0) return fail(e4create, "Table not created (" + why + "): " + name);
  bool hasMemo = false;
  for (const Field4Info& f : list) hasMemo = hasMemo || f.type == 'M';

  // The files: an existing one (in any letter case) is replaced only without safety, and never
  // while a table has it open.
  fs::path dbfPath = plox::JoinPath(folder, fileName);
  const std::optional<fs::path> existingTable = plox::FindFileNoCase(folder, fileName);
  if (existingTable) {
    if (c.safety != 0) return fail(e4create, "File exists: " + existingTable->string());
    if (File4::InUse(*existingTable)) return fail(e4create, "File is in use: " + existingTable->string());
    dbfPath = *existingTable;
  }
  if (!tags.empty()) {
    // The table's own index is created with it, so under safety it must not exist either.
    const std::string cdxName = CompanionName(dbfPath, ".CDX");
    if (std::optional<fs::path> existing = plox::FindFileNoCase(folder, cdxName)) {
      if (c.safety != 0) return fail(e4create, "File exists: " + existing->string());
    }
  }
  fs::path memoPath;
  if (hasMemo) {
    const std::string memoName = CompanionName(dbfPath, ".FPT");
    memoPath = plox::JoinPath(folder, memoName);
    std::optional<fs::path> existing = plox::FindFileNoCase(folder, memoName);
    if (existing && !existingTable && RemoveMemoOfAStoppedCreate(folder, dbfPath.filename().string(), *existing)) {
      existing.reset();
    }
    if (existing) {
      if (c.safety != 0) return fail(e4create, "File exists: " + existing->string());
      if (File4::InUse(*existing)) return fail(e4create, "File is in use: " + existing->string());
      memoPath = *existing;
    }
  }

  // FoxPro 2.x: the header, one descriptor per field, the end mark 0x0D, no rows, the end-of-file
  // mark 0x1A.
  const size_t headerLen = 32 + 32 * list.size() + 1;
  std::string dbf(headerLen + 1, '\0');
  dbf[0] = static_cast<char>(hasMemo ? 0xF5 : 0x03);
  StampDate(dbf.data() + 1);
  PutLe16(dbf.data() + 8, static_cast<uint16_t>(headerLen));
  int offset = 1;
  for (size_t i = 0; i < list.size(); ++i) {
    char* d = dbf.data() + 32 + 32 * i;
    const Field4Info& f = list[i];
    f.name.copy(d, f.name.size());
    d[11] = f.type;
    PutLe32(d + 12, static_cast<uint32_t>(offset));
    d[16] = static_cast<char>(f.len & 0xFF);
    d[17] = static_cast<char>(f.type == 'C' ? (f.len >> 8) : f.dec);
    offset += f.len;
  }
  PutLe16(dbf.data() + 10, static_cast<uint16_t>(offset));
  dbf[29] = 0x03;  // code page mark: Windows ANSI (1252)
  dbf[headerLen - 1] = 0x0D;
  dbf[headerLen] = 0x1A;

  NewFile4 dbfOut(dbfPath);
  NewFile4 memoOut(memoPath);
  if (!dbfOut.Open() || !dbfOut.Write(0, dbf)) return fail(e4create, "File could not be created: " + dbfOut.Error());
  if (hasMemo) {
    std::string fpt(memoHeaderSize, '\0');
    const uint32_t first = memoHeaderSize / memoDefaultBlockSize;
    fpt[3] = static_cast<char>(first);
    fpt[6] = static_cast<char>(memoDefaultBlockSize >> 8);
    fpt[7] = static_cast<char>(memoDefaultBlockSize & 0xFF);
    if (!memoOut.Open() || !memoOut.Write(0, fpt) || !memoOut.Commit()) {
      return fail(e4create, "File could not be created: " + memoOut.Error());
    }
  }
  if (!dbfOut.Commit()) return fail(e4create, "File could not be created: " + dbfOut.Error());

  auto d = std::make_unique<Data4>(c);
  const int rc = d->Open(dbfPath, true, c.exclusive != 0);
  if (rc != 0) return nullptr;
  if (!tags.empty()) {
    const int safety = c.safety;
    c.safety = 0;  // checked above; the new table's index replaces whatever stale one is there
    Index4* index = i4create(d.get(), {}, tags);
    c.safety = safety;
    if (index == nullptr) {
      // A failed create leaves no table behind: the files made here go again.
      d.reset();
      std::error_code ec;
      fs::remove(dbfPath, ec);
      if (hasMemo) fs::remove(memoPath, ec);
      return nullptr;
    }
  }
  c.impl->tables.push_back(std::move(d));
  return c.impl->tables.back().get();
}

int d4close(Data4* d) {
  if (d == nullptr) return e4parm;
  Code4& c = *d->code;
  auto& tables = c.impl->tables;
  for (auto it = tables.begin(); it != tables.end(); ++it) {
    if (it->get() != d) continue;
    const int rc = d->Close();
    if (c.impl->calcs) c.impl->calcs->DropFor(*d);
    tables.erase(it);
    return rc;
  }
  return e4parm;
}

Code4& d4code(Data4* d) { return *d->code; }

const Open4Findings& d4openFindings(Data4* d) {
  static const Open4Findings none;
  return d == nullptr ? none : d->findings;
}

std::string d4fileName(Data4* d) { return d == nullptr ? std::string() : d->path.string(); }

int d4numFields(Data4* d) { return d == nullptr ? 0 : d->FieldCount(); }

Field4* d4field(Data4* d, const std::string& name) {
  if (d == nullptr) return nullptr;
  const int i = d->FindField(name);
  if (i < 0) {
    Error4(*d->code, e4fieldName, Error4Kind::kOther, "No field " + name + " in " + d->path.string());
    return nullptr;
  }
  return d->fields[static_cast<size_t>(i)].get();
}

Field4* d4fieldJ(Data4* d, int j) {
  if (d == nullptr) return nullptr;
  if (j < 1 || j > d->FieldCount()) {
    Error4(*d->code, e4parm, Error4Kind::kOther, "No field number " + std::to_string(j) + " in " + d->path.string());
    return nullptr;
  }
  return d->fields[static_cast<size_t>(j - 1)].get();
}

}  // namespace xbase
