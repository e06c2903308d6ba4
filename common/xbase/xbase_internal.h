// Inside of our xBase engine: the context's state, the table, its fields and the file layer under
// them. Only the engine's own units (and its tests) include this header; callers use xbase.h.
//
// Points where the index layer (index4.h, i4index.cpp, t4tag.cpp) attaches (all in Data4 below):
//   - Data4::index          the table's open compound index (null until one is attached);
//   - Data4::selectedTag    the tag that orders navigation (null: physical order);
//   - Data4::MoveInTag      the one place where top, bottom and skip turn to tag order;
//   - Data4::NotifyRowWrite the one place every stored row passes, with its number and its old
//                           and new images (append, rewrite of a changed row, delete, recall);
//   - Data4::RebuildTags    called after pack and zap renumbered or removed rows;
//   - Data4::SetStructuralIndexFlag  header byte 28, set by whoever creates the CDX;
//   - RowImage              an Expr4Source over any record image of a table (old keys).
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/xbase/expr4source.h"
#include "common/xbase/xbase.h"

namespace xbase {

// ---- files --------------------------------------------------------------------------------------
// Whole reads and writes at an offset of a descriptor, resumed after interruptions and short
// transfers. False on an error, and for a read that meets the end of the file.
bool PreadAll(int fd, void* dst, size_t count, uint64_t offset);
bool PwriteAll(int fd, const void* src, size_t count, uint64_t offset);
// The other calls that change files. Every one of them, and every PwriteAll, is one I/O point of
// the fault seam below. False (errno set) on failure.
bool Sync4(int fd);                   // the file's data reaches the disk (fdatasync)
bool SyncFolder4(const std::filesystem::path& folder);  // its names (renames) reach the disk
bool Truncate4(int fd, uint64_t size);
bool Rename4(const std::filesystem::path& from, const std::filesystem::path& to);

// ---- the fault seam -----------------------------------------------------------------------------
// Tests count the engine's I/O points (writes, syncs, truncations, renames) and make one of them
// go wrong: the Nth point from the arming on fails (kFail: that one only; kFailFrom: that one and
// every later one, as a full disk does) with nothing written, or the process ends there at once
// (kStop, exit status fault4StopExit), as a killed program does, or is killed there (kKill: by
// SIGKILL). Process-wide; forked children arm it for themselves.
enum class Fault4 { kNone, kFail, kFailFrom, kStop, kKill };
inline constexpr int fault4StopExit = 86;
void fault4Arm(long at, Fault4 mode);  // counting starts again from 0
void fault4Disarm();                   // counting goes on, nothing fails
long fault4Points();                   // the points passed since the last arm

// A new file written under a temporary name in the target's folder (the name ends in ".tmp$", the
// suite's mark of a file still being written) and renamed over the target when complete.
class NewFile4 {
 public:
  explicit NewFile4(std::filesystem::path target) : target_(std::move(target)) {}
  ~NewFile4();  // removes the temporary file unless it was committed
  NewFile4(const NewFile4&) = delete;
  NewFile4& operator=(const NewFile4&) = delete;

  // Creates the temporary file with the given permissions. False on failure (Error() says why).
  bool Open(unsigned mode = 0666);
  bool Write(uint64_t offset, std::string_view bytes);
  bool Sync();
  // Syncs the temporary file, renames it over the target and syncs the folder. False on failure:
  // the target is then as it was.
  bool Commit();
  // The temporary file stays when this object goes, committed or not (what a later open needs
  // to finish an interrupted pack).
  void Keep() { committed_ = true; }
  int Fd() const { return fd_; }
  const std::filesystem::path& TempPath() const { return temp_; }
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& what);
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool committed_ = false;
  std::string error_;
};
// The whole file in one call, as NewFile4 writes it. False on failure (`why` says why).
bool WriteNewFile4(const std::filesystem::path& target, std::string_view bytes, std::string* why,
                   unsigned mode = 0666);

// One open table file (DBF, FPT, later CDX) with its open lock, optionally held in memory.
//
// Locks are fcntl locks on one byte far past any data (open file description locks where the
// system has them, so that closing another descriptor of the same file never drops them): an
// exclusive open holds a write lock, a shared open a read lock. Because classic fcntl locks belong
// to the process, every open is also entered in a registry of this process, which refuses an
// exclusive open of a file that another table of the process holds and any open of a file held
// exclusively. Locks go with the descriptor: on close and at process exit.
class File4 {
 public:
  ~File4();
  File4(const File4&) = delete;
  File4& operator=(const File4&) = delete;

  // Opens an existing regular file. 0, or e4open (missing, unreadable, in use); `why` says which.
  // An exclusive open of a file that may not be written still excludes every other writer.
  static int Open(const std::filesystem::path& path, bool writable, bool exclusive,
                  std::unique_ptr<File4>* out, std::string* why);
  // True when a table of this process has the file open or another process holds a lock on it.
  static bool InUse(const std::filesystem::path& path);

  const std::filesystem::path& Path() const { return path_; }
  bool Writable() const { return writable_; }
  bool Exclusive() const { return exclusive_; }
  // The file may be written without other writers: exclusive, or a shared open that holds the
  // write lock at the moment (LockWrite).
  bool HeldAlone() const { return exclusive_ || upgraded_; }
  bool Buffered() const { return buffered_; }
  bool WriteBuffered() const { return writeBuffered_; }

  uint64_t Size() const { return size_; }
  // Size of the file on disk now (other processes may have appended); refreshes Size() when the
  // file is not buffered.
  uint64_t RefreshSize();

  static constexpr uint64_t kPageBytes = 64 * 1024;  // a page of held-back writes
  static constexpr int kPartBits = 20;  // the mapping is counted in and let go a megabyte at a time

  // False when the range passes the end of the file or the read fails.
  bool Read(uint64_t offset, void* dst, size_t count);
  // In a buffered file: the bytes themselves, or null (not buffered, past the end, or across the
  // edge of a held-back write: Read copies those). The bytes stay where they are until the file
  // writes back what it holds, grows past its mapping or stops buffering.
  const char* View(uint64_t offset, size_t count) {
    const char* fast = QuickView(offset, count);
    return fast != nullptr ? fast : SlowView(offset, count);
  }
  // A view that stays where it is until buffering stops (the table closes, gives its write lock
  // back or is replaced): bytes of the mapping only, null for held-back writes.
  const char* LastingView(uint64_t offset, size_t count) {
    const char* fast = QuickView(offset, count);
    return fast != nullptr ? fast : SlowLastingView(offset, count);
  }
  // Writes (extending the file as needed; a gap is zero-filled). False on failure or read-only.
  bool Write(uint64_t offset, const void* src, size_t count);
  // Writes to the file at once, also when writes are held back (the copy in memory follows).
  bool WriteNow(uint64_t offset, const void* src, size_t count);
  // What was written reaches the disk (what is held back is not written by this). 0 or e4write.
  int Sync();

  // Buffering: the file is mapped (read-only, sharing the system's cache of the file) and read
  // from there; with `writes` (only while the file is held alone), writes are held in pages of
  // our own until Flush. From its first write on, a file keeps at most the buffer limit of itself
  // in memory: the parts of the mapping it reads (the oldest let go first; the system still
  // caches them) beside the held-back writes (half of the limit, or what the parts leave when
  // that is more; written back after the write-back hook when they fill it). A file that is only read stays mapped whole, as a read-only file
  // does: the system, not the program, holds what it caches of it. 0 or e4read.
  int StartBuffering(bool writes);
  void SetBufferLimit(uint64_t bytes);
  uint64_t HeldBytes() const;  // what buffering holds in memory now (mapped parts read, pages)
  // Runs before held-back writes are written back because they filled their half: the table
  // writes its memo file first. 0, or an error that keeps the writes held back.
  void SetWriteBackHook(std::function<int()> hook) { writeBackHook_ = std::move(hook); }
  // Appends at the end of the file write the whole pages behind them back as soon as a few are
  // complete, while their bytes are still in the processor's cache: for a file whose writes may
  // reach it in any order (a memo file, whose new blocks no stored row points to yet).
  void SetEarlyWriteBack(bool on) { earlyWriteBack_ = on; }
  // The file holds rows of `length` bytes from `first` on (a table file): every write call of a
  // write-back then begins and ends where a row begins, so that no row is ever half written by a
  // program that stops between two calls (the header before the first row goes with it).
  // 0: no rows, calls of a page each.
  void SetRowGrid(uint64_t first, uint64_t length) {
    rowFirst_ = first;
    rowLength_ = length;
  }
  // Writes are held back that have not reached the file yet.
  bool HoldsWrites() const { return pageCount_ > 0; }
  // The size of the file on disk (what is held back past it not counted).
  uint64_t DiskSize() const { return diskSize_; }
  // Writes what is held back. 0 or e4write.
  int Flush();
  // The same in the middle of a run: the pages' memory stays for the writes that follow.
  int WriteBack() { return WriteBackPages(false); }

  // A shared open takes the write lock for a while (optimised runs, pack, zap): 0, or r4locked
  // when another table or process has the file open. Exclusive opens answer 0 at once.
  int LockWrite();
  // Gives the write lock of LockWrite back (buffered writes are flushed first).
  int UnlockWrite();
  // A read-only shared open that uses the table's index keeps writers away meanwhile, since its
  // copy of the index would not follow their changes: 0, or r4locked while a writer has the file
  // open (the writer's own open is then refused in turn). Released with the file.
  int LockIndexReading();
  void UnlockIndexReading();
  // Serialises appends of several shared writers (no-ops when the file is held alone).
  bool LockAppend();
  void UnlockAppend();

  // A new content for the file: a temporary file beside it, with its permissions, to be written
  // and then put in its place by Replace. 0 or e4write.
  int BeginContent(std::unique_ptr<NewFile4>* out);
  // Renames the new content over this file and goes on with it (the lock is taken on the new file
  // before the rename, so no other open slips in); what was held in memory of the old content
  // goes. 0 or e4write (the file is then as it was).
  int Replace(NewFile4& content);
  // Both at once for bytes in memory.
  int ReplaceContent(std::string_view bytes);
  // Cuts the file at `size` (what is held back is written first; a buffered file is read afresh
  // from then on). 0 or e4write.
  int Truncate(uint64_t size);

 private:
  File4() = default;
  // Maps the file so that the mapping covers what is on disk (and room to grow). False on failure.
  bool MapFile();
  void Unmap();
  // The mapped bytes of [offset, offset + count), which lie on disk; the parts of the mapping
  // they touch are counted in and the oldest let go beyond the limit.
  const char* Mapped(uint64_t offset, uint64_t count);
  char* PageAt(uint64_t page) const { return page < pages_.size() ? pages_[page] : nullptr; }
  // What nearly every view of a buffered file is: bytes on disk, in parts of the mapping read
  // already, with nothing held back. Null when it is not that simple.
  const char* QuickView(uint64_t offset, size_t count) {
    if (pageCount_ != 0 || map_ == nullptr || count == 0 || offset > diskSize_ || count > diskSize_ - offset ||
        mapLen_ < diskSize_) {
      return nullptr;
    }
    if (partLimit_ != 0) {
      const uint64_t first = offset >> kPartBits;
      const uint64_t last = (offset + count - 1) >> kPartBits;
      if (partIn_[first] == 0 || partIn_[last] == 0) return nullptr;
      NoteRead(last);
    } else if (offset + count > populatedTo_) {
      PopulateOnward(offset, count);
    }
    return map_ + offset;
  }
  const char* SlowView(uint64_t offset, size_t count);
  const char* SlowLastingView(uint64_t offset, size_t count);
  // A file only read so far: a read that goes on from what is mapped in (a scan) maps the next
  // part or two in one call, rather than by a fault every few pages.
  void PopulateOnward(uint64_t offset, size_t count);
  // A file that is written from now on keeps at most its limit of itself in memory.
  void StartWindow();
  // How many parts of the mapping fit beside the held-back pages; letting the oldest go.
  size_t PartRoom() const;
  // How many pages of held-back writes fit beside the parts of the mapping: at least pageLimit_
  // (half of the limit), at most MostPages(): the limit less the one part of the mapping that a
  // read always has room for (PartRoom).
  size_t PageRoom() const;
  size_t MostPages() const {
    const uint64_t part = uint64_t(1) << kPartBits;
    return std::max<size_t>(pageLimit_, static_cast<size_t>((limit_ > part ? limit_ - part : 0) / kPageBytes));
  }
  void TrimParts(size_t room);
  // The page of held-back writes for `page`, made from the file's bytes when there is none.
  char* MakePage(uint64_t page);
  // Gives every page's slot back; `release` gives their memory back to the system too.
  void FreePages(bool release);
  // Flush, the pages' memory kept for more writes unless `release`.
  int WriteBackPages(bool release);
  // The early write-back: the held pages right below page `end`, when there are enough of them.
  // False when the write failed (the pages stay held).
  bool WriteBackBehind(uint64_t end);
  // Stops buffering: what is mapped or held back is let go, nothing is written.
  void DropBuffer();
  bool WriteThrough(uint64_t offset, const void* src, size_t count);

  std::filesystem::path path_;
  int fd_ = -1;
  bool writable_ = false;   // the table may change the file
  bool fdWritable_ = false;  // the descriptor is open for writing (needed for a write lock)
  bool exclusive_ = false;
  bool upgraded_ = false;
  bool appendLocked_ = false;
  bool indexReading_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;

  bool buffered_ = false;
  bool writeBuffered_ = false;
  uint64_t size_ = 0;      // the file as this table sees it, held-back writes included
  uint64_t diskSize_ = 0;  // the file on disk
  uint64_t limit_ = uint64_t(16) << 20;
  // The mapping, and which of its parts (of a megabyte) are counted in, oldest first.
  char* map_ = nullptr;
  uint64_t mapLen_ = 0;
  uint64_t mapFailedAt_ = UINT64_MAX;  // the size at which mapping failed
  std::vector<std::pair<char*, uint64_t>> retired_;  // mappings the file outgrew
  std::vector<uint8_t> partIn_;
  std::vector<uint64_t> partOrder_;  // a ring of the parts counted in
  size_t partFirst_ = 0;
  size_t partsIn_ = 0;
  size_t partLimit_ = 0;  // 0: no limit (files only read so far)
  uint64_t populatedTo_ = 0;  // a file only read so far: the mapping is mapped in up to here
  // The parts read last, one per scan under way (a table's rows, its memo file's old and new
  // texts): a read that goes on from one of them goes on with a scan.
  uint64_t lastParts_[4] = {UINT64_MAX - 1, UINT64_MAX - 1, UINT64_MAX - 1, UINT64_MAX - 1};
  void NoteRead(uint64_t part) {
    for (uint64_t& p : lastParts_) {
      if (p == part || p + 1 == part || p == part + 1) {
        p = part;
        return;
      }
    }
    lastParts_[lastNoted_] = part;  // the oldest scan gives way
    lastNoted_ = (lastNoted_ + 1) % 4;
  }
  bool Onward(uint64_t part) const {
    for (uint64_t p : lastParts_) {
      if (p + 1 == part || p == part + 1) return true;
    }
    return lastMiss_ + 1 == part || lastMiss_ == part + 1;  // a scan that began outside the window
  }
  int lastNoted_ = 0;
  uint64_t lastMiss_ = UINT64_MAX - 1;  // the part last read from the file, outside the window
  // Held-back writes: whole pages of the file, by page number; only pages that were written.
  std::vector<char*> pages_;
  char* arena_ = nullptr;  // the pages' memory, MostPages() pages
  size_t arenaBytes_ = 0;
  std::vector<uint32_t> freeSlots_;
  size_t pageCount_ = 0;
  size_t residentPages_ = 0;  // slots whose memory is in use: the most pages held since it went back
  size_t pageLimit_ = 0;
  std::function<int()> writeBackHook_;
  bool earlyWriteBack_ = false;
  uint64_t rowFirst_ = 0;
  uint64_t rowLength_ = 0;  // 0: no row grid
  // Where the row that holds byte `at` begins; `at` itself before the first row or without rows.
  uint64_t RowStartAt(uint64_t at) const {
    if (rowLength_ == 0 || at <= rowFirst_) return at;
    return at - (at - rowFirst_) % rowLength_;
  }
  // Writes [from, to) of the held-back pages in one call; the range lies in held pages.
  bool WriteHeld(uint64_t from, uint64_t to);
};

// ---- code pages ---------------------------------------------------------------------------------
// A table's code page mark (header byte 29) says how its texts are stored. Windows-1252 (0x03),
// no mark, and code pages the suite does not convert are read as they are stored. The DOS code
// pages 437 (0x01) and 850 (0x02) are converted (c4codepage.cpp): character fields and memo texts
// read in Windows-1252 and are written back in the table's code page; the keys of an index are
// kept in the table's code page, as FoxPro keeps them.
class CodePage4 {
 public:
  static const CodePage4* ForMark(uint8_t mark);  // null: stored as read
  void ToWindows(char* p, size_t n) const;       // in place
  void ToStored(char* p, size_t n) const;
  void ToWindows(std::string* s) const { ToWindows(s->data(), s->size()); }
  void ToStored(std::string* s) const { ToStored(s->data(), s->size()); }

 private:
  explicit CodePage4(const uint16_t (&dos)[128]);
  uint8_t toWindows_[256];
  uint8_t toStored_[256];
};

// ---- table layout -------------------------------------------------------------------------------
struct FieldLayout {
  std::string name;  // as stored, up to 11 bytes before the first NUL
  char type = 'C';
  int len = 0;
  int dec = 0;
  int offset = 0;    // in the record, the deleted mark being byte 0
  uint8_t flags = 0;  // Visual FoxPro field flags (0x01 system column)
};

struct TableLayout {
  uint8_t version = 0;
  uint8_t tableFlags = 0;  // header byte 28: 0x01 structural CDX, 0x02 memo (Visual FoxPro)
  uint8_t codePage = 0;
  int headerLen = 0;
  int recordLen = 0;
  uint32_t storedCount = 0;   // the record count of the header
  uint32_t trustedCount = 0;  // the rows that the file really holds (at most storedCount)
  bool visualFoxPro = false;
  bool hasMemo = false;       // a field lives in the memo file
  std::vector<FieldLayout> fields;
};

// Reads a DBF header. `bytes` holds at least the first 32 bytes of the file, and the whole header
// when the file has one; `fileSize` is the size of the whole file. 0 when the table is sound;
// e4read when the file holds fewer rows than its header says (the layout is then complete and
// trustedCount is what can be read); e4data when it is not a table we can read (`why` says why).
int ParseTableHeader(std::string_view bytes, uint64_t fileSize, TableLayout* layout,
                     std::string* why);

// Tables packed by earlier versions of the engine and their memo files carry one mark of their
// pack: bytes 20-23 of the table header (little-endian) and 8-11 of the memo header (big-endian),
// both reserved in FoxPro's formats. Such a pack renamed its new table and then a new memo file
// that held only that table's texts; a table whose mark is set and differs from its memo file's
// was stopped between the two renames, and the open finishes that pack (Data4::OpenMemo). A pack
// now writes neither mark (its old memo file holds the new table's texts too: kMemoSharedAt).
// 0: no mark.
inline constexpr int kPairStampAt = 20;
inline constexpr int kMemoStampAt = 8;

// Bytes 12-15 of the memo header (zero in the memo files FoxPro writes): not zero in a memo file
// that may still hold the texts of an older table, open in some reader. A pack marks the memo file
// so before its new table takes the name, and the pack's new memo file, unmarked, then takes the
// memo file's; a pack that keeps the memo file (no room to give back) leaves it marked, since the
// rows of the table it replaced point into it. Found marked (a pack kept it, or was stopped
// between the two renames), only the room past the end is sure to be no reader's; the mark goes
// with the file, when a pack gives the table a new memo file.
inline constexpr int kMemoSharedAt = 12;

// Header byte 14 (reserved in FoxPro; dBASE's mark of an unfinished transaction): 1 while rows
// held back in memory are being written back, from before the first of them reaches the table
// file until all of them have (Data4::MarkWriteBack). Found set by an open, it says that the
// table's writer stopped in the middle of a write-back.
inline constexpr int kWriteBackMarkAt = 14;

// Memo file header and blocks.
inline constexpr int memoHeaderSize = 512;
inline constexpr int memoBlockHeader = 8;
inline constexpr uint32_t memoDefaultBlockSize = 64;

bool IsMemoType(char type);

// Today as the three bytes of a table header: year within its century, month, day.
void StampDate(char* p);

// The name of a file that goes with a table (its memo file, its own index): the table's stem with
// `kind` (".FPT", ".CDX"), in lower case when the table's own kind is written in lower case.
std::string CompanionName(const std::filesystem::path& table, std::string_view kind);

// ---- errors -------------------------------------------------------------------------------------
enum class Error4Kind { kOpen, kCreate, kOther };
// Sets the context's error code and reports the error through its sink when the settings allow
// (offError 0, and openError / createError for failed opens and creates). Answers `code`.
int Error4(Code4& c, int code, Error4Kind kind, const std::string& text);

// What the context needs of the named calculations; the expression layer installs its own.
class Calc4Set {
 public:
  virtual ~Calc4Set() = default;
  virtual void Clear() = 0;                      // code4initUndo, code4calcReset
  virtual void DropFor(const Data4& table) = 0;  // the table is being closed
};

struct Code4::Impl {
  std::vector<std::unique_ptr<Data4>> tables;  // every open table of the context, in open order
  std::unique_ptr<Calc4Set> calcs;            // null until the expression layer installs it
};

// ---- fields -------------------------------------------------------------------------------------
class Field4 {
 public:
  Data4* data = nullptr;
  int index = 0;  // 0-based
  std::string name;  // upper case
  char type = 'C';
  int len = 0;
  int dec = 0;
  int offset = 0;
  bool memo = false;
  bool binaryMemo = false;  // Visual FoxPro: a 4-byte binary block number

  // A memo text assigned to the current row, written to the memo file when the row is stored.
  bool memoPending = false;
  std::string memoText;
  std::string memoView;  // the text f4view answers when the memo file is not in memory
};

// The block number written as text in a memo field of `len` bytes: digits with blanks (or zero
// bytes) before and after them. 0 for none, -1 when it is not a number or passes 32 bits.
long MemoBlockText(const char* p, int len);

// ---- tables -------------------------------------------------------------------------------------
class Data4 final : public Expr4Source {
 public:
  explicit Data4(Code4& context);
  ~Data4() override;
  Data4(const Data4&) = delete;
  Data4& operator=(const Data4&) = delete;

  // Opens the table at `path` (an existing file) and its memo file. 0 or an error code (reported).
  // e4read is answered with the table open: its header promised more rows than the file holds,
  // and only the rows it holds are visited.
  int Open(const std::filesystem::path& path, bool writable, bool exclusive);
  // Writes everything and closes the files. 0 or the first error.
  int Close();

  // Expr4Source: cheap views of the current row.
  int FieldCount() const override { return static_cast<int>(fields.size()); }
  const ExprField& FieldAt(int index) const override { return exprFields[static_cast<size_t>(index)]; }
  int FindField(std::string_view name) const override;
  std::string_view FieldRaw(int index) const override {
    const Field4& f = *fields[static_cast<size_t>(index)];
    return std::string_view(Row() + f.offset, static_cast<size_t>(f.len));
  }
  std::string MemoText(int index) const override;
  bool RowDeleted() const override { return Row()[0] == '*'; }
  std::string_view DateFormat() const override;

  // ---- rows ----
  // Where row `recNo` starts in the table file.
  uint64_t RowOffset(long recNo) const {
    return static_cast<uint64_t>(layout.headerLen) +
           static_cast<uint64_t>(recNo - 1) * static_cast<uint64_t>(layout.recordLen);
  }
  // The table stands on a stored row (not past the end, not on a started append).
  bool OnRow() const { return !eof && recNo >= 1 && recNo <= recCount; }
  // Reads row `recNo` (1..recCount) into the record buffer. 0 or e4read.
  int ReadRow(long recNo);
  // Leaves the current row: a changed row is stored, a started append is dropped. 0 or an error.
  int LeaveRow();
  // Every move (top, bottom, skip) in the current order.
  enum class Move { kTop, kBottom, kSkip };
  int MoveTo(Move how, long n);
  // Tag order: where the index layer positions the table in the selected tag's order.
  int MoveInTag(Move how, long n);
  // Before a change of the record buffer: keeps the stored image. 0, or an error when there is no
  // row to change or the table is read-only. A row already being changed passed the checks.
  int BeginChange() { return changed ? 0 : BeginFirstChange(); }
  int BeginFirstChange();
  // Stores the record buffer as row `recNo` (append: recCount + 1) with its memo texts.
  int StoreRow(long recNo, bool append);
  // Stores the current row when it was changed (a started append is left alone): what StoreRow
  // answers, 0 when there was nothing to store. The row stays changed only when it failed.
  int StoreChanged();
  // Before the first byte of a changed row can reach the table file: the index open on the table
  // carries its unflushed mark on disk, and the table's own index, when it exists but is not
  // open, is marked damaged. 0 or e4write.
  int PrepareRowChange();
  // The one place every stored row passes, after its bytes reached the table file: `oldImage` is
  // empty for an append. Index maintenance goes here; the answer is 0 (a unique tag that leaves
  // a repeated key out does not refuse the row) or an error (e4index when the index turns out not
  // to match the table).
  int NotifyRowWrite(long recNo, std::string_view oldImage, std::string_view newImage);
  // Whether storing `newImage` over `oldImage` (empty for an append) changes what a tag of the
  // open index holds; true when no index is open.
  bool RowChangesIndex(std::string_view oldImage, std::string_view newImage);
  // The write of row `n` failed (`oldImage` is the row as stored before, empty for an append):
  // the open index still matches the table when the file holds the row as it was (a rewrite that
  // wrote nothing), and always after a failed append, which the table does not count. Otherwise
  // what reached the file is not known and the index is out of step (Index4::outOfStep): never
  // committed, and every flush and the close say so, until it is built again.
  void RowWriteFailed(long n, std::string_view oldImage);
  // Row `n`, as `image` holds it, is no longer a row of the table (an append taken back): every
  // tag of the open index lets it go. 0, or e4index when the index turns out not to match.
  int NotifyRowGone(long n, std::string_view image);
  // What is held back in memory reaches the files in the order the rows need: the memo file first
  // (synced when the table file then gets rows that may point to its new blocks), then the rows,
  // then the table header. With `durable`, both files are synced at the end. 0 or e4write.
  int WriteBack(bool durable);
  // The memo file's part of WriteBack; `keepMemory` keeps the memo pages' memory for more writes
  // (a write-back in the middle of a run).
  int WriteBackMemo(bool keepMemory = false);
  // Buffering as the context says (code4optimize, code4optimizeWrite, code4optimizeMemory).
  int StartBuffering();
  // Before held-back rows reach the table file: the write-back mark (kWriteBackMarkAt) is set
  // in the header, at once. Cleared by ClearWriteBackMark when nothing is held back any more.
  // 0 or e4write.
  int MarkWriteBack();
  int ClearWriteBackMark();
  // Commits the index (after the rows) and closes it. 0 or the first error.
  int CloseIndex();
  // After pack and zap: every tag must be built again from the rows.
  int RebuildTags();
  // Header byte 28, bit 0x01: the table has a structural CDX. Written to the file at once.
  int SetStructuralIndexFlag(bool on);

  int Flush();  // the changed row, the header, every buffer and the index (when rows changed it)
  // A flush that failed takes back the change of row `n` that it stored itself: the row is put
  // back as it was (`oldImage`), with the memo texts that the change wrote over in place
  // (`texts`), the index following it, and the table reads it so. The rows' files get it with the
  // next write, so that the change the flush answered as not written never reaches them later.
  void TakeBackRow(long n, const std::vector<char>& oldImage, const std::vector<std::pair<Field4*, std::string>>& texts);
  // A flush that failed takes back the append of row `n`, the last row, that it was to write: the
  // table no longer counts the row, no tag holds it, and the memo texts it points to are room no
  // row points to. The table stands past its last row. What the files hold of the row lies past
  // the count the header gets with the next write, so that no later write makes it a row.
  void TakeBackAppend(long n);
  int Pack();
  int Zap();
  int Optimize();   // code4optAll for this table
  int Unlock();     // code4unlock for this table
  // Blank fields in the record buffer (binary fields zero), the deleted mark included.
  void BlankRecord() {
    rowView = nullptr;
    std::copy(blankImage.begin(), blankImage.end(), record.begin());
  }
  // The current row's bytes: in the table file's mapping when ReadRow could leave them there,
  // else in the record buffer. Every read of the row goes through here; every change goes to the
  // record buffer, after TakeRow.
  const char* Row() const { return rowView != nullptr ? rowView : record.data(); }
  // Copies a row left in the mapping into the record buffer: before the row changes, and before
  // the mapping may go (the table gives its write lock back, is packed or emptied).
  void TakeRow() {
    if (rowView == nullptr) return;
    std::copy(rowView, rowView + record.size(), record.begin());
    rowView = nullptr;
  }
  // The character fields of a row image between the table's code page and Windows-1252 (nothing
  // for a table whose texts are read as stored).
  void RowToWindows(char* image) const;
  void RowToStored(char* image) const;

  // ---- memo ----
  // The memo text of field `f` in the current row (an assigned text not yet stored included).
  // 0; e4read (reported, and the text empty) for a block outside the memo file.
  int ReadMemo(const Field4& f, std::string* out) const;
  int ReadMemoBlock(uint32_t block, std::string* out) const;
  // The memo text of `f` as a view: into the memo file's memory when it is buffered, else into
  // `scratch`. Empty on an error (reported as ReadMemo does).
  std::string_view ViewMemo(const Field4& f, std::string* scratch) const;
  // Where the text of `block` lies in the memo file: 0, or e4read (reported).
  int LocateMemo(uint32_t block, uint64_t* offset, uint64_t* length) const;
  // The same without a report: null, or what is wrong with the block ("lies past the end ...").
  const char* FindMemo(uint32_t block, uint64_t* offset, uint64_t* length) const;
  // LocateMemo's answer where it is simple (the block header and the text within the file, the
  // header in view), without a call: false for anything else, which LocateMemo then looks at.
  bool LocateMemoInView(uint32_t block, uint64_t* offset, uint64_t* length) const;
  // The block number held by memo field `f` in `image`; 0 for none, -1 when it is not a number.
  long MemoBlockOf(const Field4& f, const char* image) const;
  void SetMemoBlock(const Field4& f, uint32_t block) { SetMemoBlockIn(f, record.data(), block); }
  void SetMemoBlockIn(const Field4& f, char* image, uint32_t block) const;
  // Writes `text` for field `f` in one write: with `inPlace`, over the blocks the row holds when
  // it fits them, else in new blocks at the end of the memo file. Updates the block number in the
  // record buffer.
  int WriteMemo(const Field4& f, std::string_view text, bool inPlace);
  // True when the row as stored (the record buffer's block number) holds exactly `text` for `f`;
  // false also when its block cannot be read (nothing is reported).
  bool StoredMemoIs(const Field4& f, std::string_view text) const;

  // ---- state ----
  Code4* code;
  std::filesystem::path path;      // the DBF
  std::filesystem::path memoPath;  // the FPT (empty without memo fields)
  std::unique_ptr<File4> file;
  std::unique_ptr<File4> memoFile;
  TableLayout layout;
  const CodePage4* codePage = nullptr;  // null: texts are read as they are stored
  std::vector<char> header;  // the header bytes (headerLen)
  bool headerDirty = false;  // count or date changed since the header was written
  bool memoUnsynced = false;  // the memo file was written since it was last synced
  bool tableUnsynced = false;  // the table file was written since it was last synced
  bool indexGuarded = false;  // the unopened own index was marked damaged (or there is none)
  bool writeBackMarked = false;  // the table file carries the write-back mark
  Open4Findings findings;        // what the open found of an earlier writer (d4openFindings)
  long recCount = 0;
  uint32_t blockSize = memoDefaultBlockSize;
  uint32_t nextBlock = 0;  // next free memo block, as written to the memo header
  std::string memoScratch;  // a memo block being written
  std::string rowScratch;   // a row in its stored form, being written

  std::vector<std::unique_ptr<Field4>> fields;
  std::vector<ExprField> exprFields;

  std::vector<char> record;     // the current row, recordLen bytes
  std::vector<char> blankImage;  // a row of blank fields (binary fields zero), recordLen bytes
  // The current row in the table file's mapping (null: in `record`). Only a table held alone
  // reads its rows there, so no other writer changes them under it; its own writes of the row go
  // through the record buffer, and the mapping stays until buffering stops.
  const char* rowView = nullptr;
  std::vector<char> oldRecord;  // the current row as stored, kept at its first change
  long recNo = 0;               // 0: no current row (also while an append is started)
  bool eof = false;
  bool bof = false;
  bool changed = false;
  bool appending = false;
  // The row appended last while it is the current row and no flush has written it (0: none): the
  // next flush's own, taken back when that flush fails. A move lets it go: an append left behind
  // is held back as any other row is.
  long ownAppend = 0;
  // A changed row could not be stored as the table left it (LeaveRow), and its change is gone;
  // cleared by d4takeRowLost.
  bool rowLost = false;
  // Some field may hold a memo text assigned and not yet stored (false: none does), so that
  // moving to another row need not look at every field.
  bool memosPending = false;

  // The table's compound index, attached by the index layer with its own deleter.
  std::unique_ptr<Index4, void (*)(Index4*)> index{nullptr, nullptr};
  // The tag that orders navigation; null: physical order.
  Tag4* selectedTag = nullptr;
  // Called by NotifyRowWrite after the index is maintained; lets tests watch the stored rows.
  std::function<int(Data4&, long, std::string_view, std::string_view)> rowWriteHook;

 private:
  int OpenMemo(const std::filesystem::path& folder);
  // A memo file left under a temporary name by a pack of an earlier engine version (`bytes`)
  // holds exactly the texts of this table's rows, laid out one after another in row order as that
  // pack wrote them.
  bool MemoFileFitsRows(const std::string& bytes);
  // Removes the temporary files that writers of this table's files left behind (NewFile4 names:
  // the file's name, a process number, a counter, ".tmp$") when their writer has gone: it holds
  // no lock on the file (plox::RemoveAbandonedTemporary) and its number is not alive here.
  void RemoveLeftovers();
  int WriteHeader();
  int WriteMemoHeader();
  // Pack (`withRows`) and zap: the table file replaced by the rows that are not deleted (none
  // without `withRows`) and the memo file by their memo texts, the table on no row and every tag
  // built again.
  int RewriteTable(bool withRows);
};

// A record image of a table seen as an Expr4Source (the table's fields over other bytes), for
// evaluating keys of a row as it was stored. The image must stay alive while it is used. Memo
// texts are read as the memo file holds them now (a rewrite in place has replaced the old text).
class RowImage final : public Expr4Source {
 public:
  RowImage(const Data4& table, std::string_view image) : table_(table), image_(image) {}
  int FieldCount() const override { return table_.FieldCount(); }
  const ExprField& FieldAt(int index) const override { return table_.FieldAt(index); }
  int FindField(std::string_view name) const override { return table_.FindField(name); }
  std::string_view FieldRaw(int index) const override;
  std::string MemoText(int index) const override;
  bool RowDeleted() const override { return !image_.empty() && image_[0] == '*'; }
  std::string_view DateFormat() const override { return table_.DateFormat(); }

 private:
  const Data4& table_;
  std::string_view image_;
};

}  // namespace xbase
