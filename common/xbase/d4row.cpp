// Rows: moving in physical order, changing, storing, appending, pack, zap and flush; and the order
// in which every change reaches the files.
//
// The rule, for every write path (append, update, delete and recall, flush, pack, zap, reindex,
// i4create, memo writes): after a crash, a full disk or a failed write at any point, reopening
// the table gives each row as it was before the operation or as the operation left it, with the
// memo texts it pointed to then, and an index that either matches the rows or reports itself
// damaged (e4index; d4reindex or i4create builds it again). Never an answer that is wrong. Rows
// held back in memory (code4optimizeWrite) reach the file at a flush or when memory runs short,
// so after a crash each of them is found as of the last flush or as changed since.
//
// A row is never split between two write calls: a row written through is one call, and rows held
// back are written back in calls that begin and end where rows begin (File4::WriteBackPages), so
// a program stopped between two calls leaves every row whole, old or new. (A call the system
// itself cuts short, which it may do when the program is killed inside it, is not covered: that
// would take a journal of the rows, and a second write of every one of them.) The write-back of
// held rows is marked in the table header from before its first row reaches the file until it is
// complete (Data4::MarkWriteBack), so that the next open knows the writer stopped in the middle.
//
// The order that gives it:
//   1. Memo blocks before the row that points to them. A changed memo text goes to new blocks at
//      the end of the memo file, so that the row on disk points to its old text until the row
//      itself is written; only a text that is the row's one change and fits its old blocks is
//      written over them, in one write. The memo file is synced before the table file gets rows
//      that may point to its new blocks (Data4::WriteBack, Data4::StoreRow).
//   2. The index's unflushed mark before the first row change that changes a tag
//      (Data4::PrepareRowChange), synced; the mark goes only when the index is committed after the
//      rows reached the disk (the table is flushed or closes, gives its write lock back or closes
//      the index: CommitIndex). A table whose own index is not open marks that index damaged
//      before its first change. The index takes a row as soon as the table file has it, before
//      the header counts it; after a row write that failed and did not leave the row as it was
//      (what reached the file is not known) the index is never committed, so its mark stays and
//      it reports itself damaged until it is built again. A mark whose write or sync failed may
//      be on disk all the same: the next flush writes the index header, which clears it.
//   3. A new index (reindex, i4create, the build after pack and zap) is written whole under a
//      temporary name and renamed over the old one, after the rows it was built from are synced;
//      i4create writes no file of empty tags first. The header flag of a new index is written
//      to the table file at once, after the index exists.
//   4. A packed or emptied table is written whole under a temporary name, synced and renamed
//      over the table; before the rename the memo blocks are synced and the old index is marked,
//      so that a stop between the rename and the new index leaves an index found damaged. The
//      texts kept are first copied into room of the memo file that no row points to, and the same
//      copies at the same blocks make a new memo file, renamed over the memo file after the table:
//      the old memo file holds the new table's texts too, so that each pair the folder holds on
//      the way (old, new table and old memo file, new) belongs together, and no byte that a
//      reader of the old files may read is written (RewriteTable). A memo file that a pack keeps
//      (no room to give back) is marked before the new table takes the name, so that no later
//      pack copies into room that the replaced table's rows may still point to.
//   5. The table header (row count, date) after the rows it counts; the write-back mark before
//      the first held row, cleared after the last.
// Syncs are placed only where an order must hold across a power cut; a flush by itself does not
// sync the table file.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/xbase/bytes4.h"
#include "common/xbase/index4.h"
#include "common/xbase/xbase_internal.h"

namespace xbase {

namespace {

// Rows that other processes appended to a shared table since we last looked.
void RefreshCount(Data4& d) {
  if (d.file->HeldAlone() || d.file->Buffered()) return;
  char count[4];
  if (!d.file->Read(4, count, sizeof count)) return;
  const uint64_t size = d.file->RefreshSize();
  const uint64_t headerLen = static_cast<uint64_t>(d.layout.headerLen);
  if (size < headerLen) return;
  const uint64_t available = (size - headerLen) / static_cast<uint64_t>(d.layout.recordLen);
  const long trusted = static_cast<long>(std::min<uint64_t>(Le32(count), available));
  d.recCount = std::max(d.recCount, trusted);
}

void ClearPendingMemos(Data4& d) {
  if (!d.memosPending) return;
  d.memosPending = false;
  for (const auto& f : d.fields) {
    if (f->memoPending) {
      f->memoPending = false;
      f->memoText.clear();
    }
  }
}

// recNo + n without overflow.
long Add(long a, long b) {
  if (b > 0 && a > LONG_MAX - b) return LONG_MAX;
  if (b < 0 && a < LONG_MIN - b) return LONG_MIN;
  return a + b;
}

// Past the last row; in an empty table also before the first (`alsoBof`).
int StandPastEnd(Data4& d, bool alsoBof) {
  d.recNo = d.recCount + 1;
  d.eof = true;
  d.bof = alsoBof;
  d.BlankRecord();
  ClearPendingMemos(d);
  return r4eof;
}

// The index's mark before a row change is written (Data4::PrepareRowChange), unless the index is
// marked already or storing `newImage` over `oldImage` (empty for an append) changes no tag.
int PrepareChangeOf(Data4& d, std::string_view oldImage, std::string_view newImage) {
  return d.index && !d.index->marked && !d.RowChangesIndex(oldImage, newImage) ? 0 : d.PrepareRowChange();
}

// The record buffer as the table file stores it: in the table's code page, converted into the
// row scratch when it has one.
const char* StoredRecord(Data4& d) {
  if (d.codePage == nullptr) return d.record.data();
  d.rowScratch.assign(d.record.data(), d.record.size());
  d.RowToStored(d.rowScratch.data());
  return d.rowScratch.data();
}

}  // namespace

int Data4::ReadRow(long n) {
  const uint64_t offset = RowOffset(n);
  const size_t len = record.size();
  rowView = nullptr;
  // A table held alone whose texts need no conversion reads the row where the mapping holds it.
  const char* lasting = codePage == nullptr && file->HeldAlone() ? file->LastingView(offset, len) : nullptr;
  if (lasting != nullptr) {
    rowView = lasting;
  } else if (const char* view = file->View(offset, len)) {
    std::copy(view, view + len, record.begin());
  } else if (!file->Read(offset, record.data(), len)) {
    BlankRecord();
    recNo = 0;
    return Error4(*code, e4read, Error4Kind::kOther,
                  "Row " + std::to_string(n) + " could not be read from " + path.string());
  }
  if (rowView == nullptr) RowToWindows(record.data());
  recNo = n;
  eof = false;
  bof = false;
  changed = false;
  appending = false;
  ClearPendingMemos(*this);
  return 0;
}

int Data4::LeaveRow() {
  int rc = 0;
  ownAppend = 0;
  if (appending) {
    // A started append that was not appended is dropped.
    appending = false;
    ClearPendingMemos(*this);
  } else if (changed && recNo >= 1 && recNo <= recCount) {
    rc = StoreRow(recNo, false);
    // A write that failed: the move answers only that it could not move, and the change is gone
    // with the row. The table keeps that until its owner asks (d4takeRowLost). (A row whose bytes
    // reached the file and whose index did not follow is stored; its index answers for itself.)
    if (rc == e4write) rowLost = true;
  }
  changed = false;
  return rc;
}

int Data4::MoveTo(Move how, long n) {
  const int left = LeaveRow();
  if (left < 0) return left;
  if (selectedTag != nullptr) return MoveInTag(how, n);

  switch (how) {
    case Move::kTop:
    case Move::kBottom:
      RefreshCount(*this);
      if (recCount == 0) return StandPastEnd(*this, true);
      return ReadRow(how == Move::kTop ? 1 : recCount);
    case Move::kSkip: {
      if (recNo < 1 && !eof) {
        return Error4(*code, e4parm, Error4Kind::kOther, "No current row to skip from in " + path.string());
      }
      const long from = eof ? recCount + 1 : recNo;
      const long target = Add(from, n);
      if (target > recCount) RefreshCount(*this);
      if (target > recCount) return StandPastEnd(*this, false);
      if (target < 1) {
        if (recCount == 0) {
          StandPastEnd(*this, true);
          return r4bof;
        }
        const int rc = ReadRow(1);
        if (rc != 0) return rc;
        bof = true;
        return r4bof;
      }
      return ReadRow(target);
    }
  }
  return e4parm;
}

int Data4::BeginFirstChange() {
  if (!file->Writable()) {
    return Error4(*code, e4write, Error4Kind::kOther, "Table is open read-only: " + path.string());
  }
  if (!appending && !OnRow()) {
    return Error4(*code, e4parm, Error4Kind::kOther, "No current row to change in " + path.string());
  }
  if (!changed) {
    TakeRow();
    if (!appending) oldRecord = record;
    changed = true;
  }
  return 0;
}

int Data4::StoreRow(long n, bool append) {
  // Memo texts first, so that the row holds the block numbers of its texts. A text that is stored
  // already stays where it is. A changed text goes to new blocks, so that the row points to its
  // old text until the row itself is written; only when it is the row's one change and fits the
  // old text's blocks is it written over them, one write being then the whole change.
  Field4* changedMemo = nullptr;
  int changedMemos = 0;
  for (const auto& f : fields) {
    if (!f->memoPending) continue;
    if (StoredMemoIs(*f, f->memoText)) {
      f->memoPending = false;
      f->memoText.clear();
      continue;
    }
    changedMemo = f.get();
    ++changedMemos;
  }
  const size_t len = record.size();
  const bool sameRow = !append && oldRecord.size() == len && std::equal(record.begin(), record.end(), oldRecord.begin());
  if (sameRow && changedMemos == 0) return 0;  // nothing changes
  const bool memoOnly = sameRow && changedMemos == 1;
  // The index is marked only for a row that changes what one of its tags holds (no tag reads a
  // memo field): a row that changes none leaves an index written back as it was, which a flush
  // then need not write again.
  const std::string_view before = append ? std::string_view() : std::string_view(oldRecord.data(), oldRecord.size());
  auto prepare = [&] { return PrepareChangeOf(*this, before, std::string_view(record.data(), len)); };
  if (!memoOnly) {
    const int rc = prepare();
    if (rc != 0) return rc;
  }
  for (const auto& f : fields) {
    if (!f->memoPending) continue;
    const int rc = WriteMemo(*f, f->memoText, memoOnly && f.get() == changedMemo);
    if (rc != 0) return rc;
    f->memoPending = false;
    f->memoText.clear();
  }
  if (!append && std::equal(record.begin(), record.end(), oldRecord.begin())) return 0;  // written in place
  if (!memoOnly && memoFile && memoUnsynced && !file->WriteBuffered()) {
    // The blocks the row points to are on the disk before the row can be.
    if (memoFile->Sync() != 0) {
      return Error4(*code, e4write, Error4Kind::kOther, "Memo file could not be synced: " + memoPath.string());
    }
    memoUnsynced = false;
  }
  if (memoOnly) {
    // The text did not fit after all: new blocks, and the row changes with it.
    const int rc = prepare();
    if (rc != 0) return rc;
  }
  const uint64_t offset = RowOffset(n);
  tableUnsynced = true;
  // The row as it is stored: in the table's code page.
  const char* stored = StoredRecord(*this);
  if (append) {
    // The row and the end-of-file mark after it, in one write.
    bool ok;
    if (codePage == nullptr) {
      record.push_back(0x1A);
      ok = file->Write(offset, record.data(), len + 1);
      record.pop_back();
    } else {
      rowScratch.push_back(0x1A);
      ok = file->Write(offset, rowScratch.data(), len + 1);
      rowScratch.pop_back();
    }
    if (!ok) {
      RowWriteFailed(n, {});
      return Error4(*code, e4write, Error4Kind::kOther, "Row could not be appended to " + path.string());
    }
    recCount = n;
    headerDirty = true;
  } else {
    if (!file->Write(offset, stored, len)) {
      RowWriteFailed(n, before);
      return Error4(*code, e4write, Error4Kind::kOther,
                    "Row " + std::to_string(n) + " could not be written to " + path.string());
    }
    headerDirty = true;  // the date of the last change
  }
  // The index takes the row as soon as the file has it, so that no later failure can leave the
  // row out of it; the header that counts an appended row follows.
  const int result = NotifyRowWrite(n, before, std::string_view(record.data(), len));
  if (append && !file->WriteBuffered()) {
    const int rc = WriteHeader();
    if (rc != 0) return rc;
  }
  return result;
}

int Data4::StoreChanged() {
  if (!changed || appending || recNo < 1 || recNo > recCount) return 0;
  const int rc = StoreRow(recNo, false);
  if (rc >= 0) {
    changed = false;
  } else if (OnRow()) {
    // A change that could not be stored is gone, as at a move: the row reads as the file holds
    // it, so that no later change of the row carries it in with its own.
    ReadRow(recNo);
  }
  return rc;
}

int Data4::Flush() {
  // The change of the current row is this flush's own to store: what it was is kept (oldRecord,
  // since the change began), so that a flush that fails can take it back (with the old texts of
  // memos that it writes over in place, the row's one change then).
  // So is the current row when it was appended since the last move and no flush wrote it yet:
  // when this flush fails, the append is taken back whole (a change made to it since with it). A
  // table shared with other writers keeps it: another may have appended after it.
  const bool ownNew = ownAppend > 0 && ownAppend == recNo && ownAppend == recCount && OnRow() && file->HeldAlone();
  const bool own = changed && !appending && OnRow() && !ownNew;
  const long ownRow = recNo;
  std::vector<std::pair<Field4*, std::string>> texts;
  if (own) {
    if (memosPending && std::equal(record.begin(), record.end(), oldRecord.begin())) {
      for (const auto& f : fields) {
        if (!f->memoPending) continue;
        const long block = MemoBlockOf(*f, oldRecord.data());
        std::string text;
        if (block < 0 || ReadMemoBlock(static_cast<uint32_t>(block), &text) != 0) {
          texts.clear();
          break;
        }
        if (codePage != nullptr) codePage->ToWindows(&text);
        texts.emplace_back(f.get(), std::move(text));
      }
    }
  }
  const int result = StoreChanged();
  int rc = result < 0 ? result : WriteBack(false);
  // The index too, when rows changed it since it was written (or the write of its mark failed,
  // which may have reached the file all the same): a program stopped after a flush (killed, or
  // ended by the system) leaves an index that matches its rows, and nothing for the next open to
  // repair. One that may not match them after a failed write is never written, and the flush
  // says so (CommitIndex): it stays marked on disk, and is built again when the table is next
  // opened.
  if (rc == 0 && index && (index->marked || index->outOfStep || index->file.HoldsUnwritten())) rc = CommitIndex(*this);
  // A flush that failed after it stored its row's change takes the change back: it answers that
  // the change could not be written, and a later write must not put it in the file. (A change
  // that could not be stored is not taken back here: StoreChanged let it go, or, when only the
  // index could not follow it, it stands in the file beside an index out of step, which every
  // flush then tells.)
  if (rc != 0 && own && result >= 0) TakeBackRow(ownRow, oldRecord, texts);
  // So does one that was to write the row appended last: it answers that the row could not be
  // written, and no later write may make it a row of the table.
  if (rc != 0 && ownNew) TakeBackAppend(ownRow);
  if (rc == 0) ownAppend = 0;
  return rc != 0 ? rc : result;
}

void Data4::TakeBackRow(long n, const std::vector<char>& oldImage,
                        const std::vector<std::pair<Field4*, std::string>>& texts) {
  const size_t len = record.size();
  if (n < 1 || n > recCount || oldImage.size() != len) return;
  // The row as the table holds it now, its change stored.
  std::string now(len, '\0');
  if (!file->Read(RowOffset(n), now.data(), len)) {
    ReadRow(n);
    return;
  }
  RowToWindows(now.data());
  TakeRow();
  std::copy(oldImage.begin(), oldImage.end(), record.begin());
  ClearPendingMemos(*this);
  // Memo texts written over in place get their old texts back, in the same blocks.
  for (const auto& [f, text] : texts) {
    if (!StoredMemoIs(*f, text) && WriteMemo(*f, text, true) != 0) break;
  }
  const std::string_view before(now);
  const std::string_view after(record.data(), len);
  if (before != after) {
    // The old row over the new one, as StoreRow writes a row: the index is marked already when
    // the change moved a tag, and the old row points to memo blocks that are on the disk.
    const int prepared = PrepareChangeOf(*this, before, after);
    if (prepared == 0 && file->Write(RowOffset(n), StoredRecord(*this), len)) {
      tableUnsynced = true;
      headerDirty = true;
      static_cast<void>(NotifyRowWrite(n, before, after));
    } else {
      // The change stays where it was stored; the index, which took it, matches the row.
      RowWriteFailed(n, before);
    }
  }
  ReadRow(n);
}

void Data4::TakeBackAppend(long n) {
  ownAppend = 0;
  if (n < 1 || n != recCount) return;
  // The row as the table holds it, for the keys the tags took of it.
  const size_t len = record.size();
  std::string image(len, '\0');
  if (file->Read(RowOffset(n), image.data(), len)) {
    RowToWindows(image.data());
    static_cast<void>(NotifyRowGone(n, image));  // an index that does not match says so itself
  } else if (index) {
    index->outOfStep = true;  // the keys the row left in the index are not known
  }
  recCount = n - 1;
  headerDirty = true;
  // The end-of-file mark after the last row counted, as an append leaves it. The header's count
  // is what holds: a mark that cannot be written leaves the row past it, which no reader counts
  // and the next append writes over.
  const char mark = 0x1A;
  if (file->Write(RowOffset(n), &mark, 1)) tableUnsynced = true;
  // Past the last row, as a move there leaves the table.
  changed = false;
  appending = false;
  StandPastEnd(*this, recCount == 0);
}

int Data4::WriteBackMemo(bool keepMemory) {
  if (!memoFile) return 0;
  if ((keepMemory ? memoFile->WriteBack() : memoFile->Flush()) != 0) {
    return Error4(*code, e4write, Error4Kind::kOther, "Memo file could not be written: " + memoPath.string());
  }
  if (memoUnsynced) {
    if (memoFile->Sync() != 0) {
      return Error4(*code, e4write, Error4Kind::kOther, "Memo file could not be synced: " + memoPath.string());
    }
    memoUnsynced = false;
  }
  return 0;
}

int Data4::MarkWriteBack() {
  if (writeBackMarked || !file->HoldsWrites()) return 0;
  header[kWriteBackMarkAt] = 1;
  if (!file->WriteNow(kWriteBackMarkAt, header.data() + kWriteBackMarkAt, 1)) {
    header[kWriteBackMarkAt] = 0;
    return Error4(*code, e4write, Error4Kind::kOther, "Table header could not be written: " + path.string());
  }
  writeBackMarked = true;
  return 0;
}

int Data4::ClearWriteBackMark() {
  if (!writeBackMarked || file->HoldsWrites()) return 0;
  header[kWriteBackMarkAt] = 0;
  if (!file->WriteNow(kWriteBackMarkAt, header.data() + kWriteBackMarkAt, 1)) {
    header[kWriteBackMarkAt] = 1;
    return Error4(*code, e4write, Error4Kind::kOther, "Table header could not be written: " + path.string());
  }
  writeBackMarked = false;
  return 0;
}

int Data4::WriteBack(bool durable) {
  if (const int rc = WriteBackMemo(); rc != 0) return rc;
  if (const int rc = MarkWriteBack(); rc != 0) return rc;
  if (file->Flush() != 0) {
    return Error4(*code, e4write, Error4Kind::kOther, "Table could not be written: " + path.string());
  }
  int rc = WriteHeader();
  if (rc != 0) return rc;
  if (durable && tableUnsynced) {
    if (file->Sync() != 0) {
      return Error4(*code, e4write, Error4Kind::kOther, "Table could not be synced: " + path.string());
    }
    tableUnsynced = false;
  }
  // Every row held back is in the file, counted by the header.
  return ClearWriteBackMark();
}

namespace {

// Bytes written from an offset on in large pieces: into a new file (`NewFile4`, through Write) or
// into an existing file at once (`File4`, through WriteNow).
template <class File>
class Pieces4 {
 public:
  Pieces4(File* file, uint64_t at) : file_(file), at_(at) {}
  bool Append(std::string_view bytes) {
    buffer_.append(bytes.data(), bytes.size());
    return buffer_.size() < kPiece || Drain();
  }
  // The bytes at `offset`: gathered with the ones before when they follow them.
  bool Put(uint64_t offset, std::string_view bytes) {
    if (!buffer_.empty() && offset != at_ + buffer_.size() && !Drain()) return false;
    if (buffer_.empty()) at_ = offset;
    return Append(bytes);
  }
  bool Finish() { return Drain(); }

 private:
  static constexpr size_t kPiece = 1 << 20;
  bool Drain() {
    if (buffer_.empty() || file_ == nullptr) return true;
    bool written;
    if constexpr (std::is_same_v<File, NewFile4>) {
      written = file_->Write(at_, buffer_);
    } else {
      written = file_->WriteNow(at_, buffer_.data(), buffer_.size());
    }
    if (!written) return false;
    at_ += buffer_.size();
    buffer_.clear();
    return true;
  }
  File* file_;
  uint64_t at_;
  std::string buffer_;
};

uint64_t Blocks(uint64_t bytes, uint64_t blockSize) { return (bytes + blockSize - 1) / blockSize; }

}  // namespace

// The room of a memo file, in blocks, that a pack may copy the texts it keeps into: every run of
// blocks that no row of the table points to (deleted rows included), and all past the end.
class MemoRoom4 {
 public:
  // `used`: the runs [first, end) that rows point to, in any order; `front`, the first block past
  // the header; `tail`, the first block past the end of the file. With `onlyPastTheEnd`, the
  // blocks past the end only.
  MemoRoom4(std::vector<std::pair<uint64_t, uint64_t>> used, uint64_t front, uint64_t tail, bool onlyPastTheEnd) {
    uint64_t at = front;
    if (onlyPastTheEnd) {
      at = tail;
    } else {
      std::sort(used.begin(), used.end());
      for (const auto& [first, end] : used) {
        if (first > at) free_.emplace_back(at, first);
        at = std::max(at, end);
      }
    }
    free_.emplace_back(std::max(at, front), UINT64_MAX);
    at_ = free_[0].first;
  }
  // Where `blocks` blocks go: the next run from where the last ones went that has room for them.
  uint64_t Take(uint64_t blocks) {
    while (free_[slot_].second - at_ < blocks) at_ = free_[++slot_].first;
    const uint64_t first = at_;
    at_ += blocks;
    end_ = std::max(end_, at_);
    return first;
  }
  uint64_t End() const { return end_; }  // past the last block taken; 0 when none

 private:
  std::vector<std::pair<uint64_t, uint64_t>> free_;  // the runs [first, end), the last one endless
  size_t slot_ = 0;
  uint64_t at_ = 0;
  uint64_t end_ = 0;
};

int Data4::RewriteTable(bool withRows) {
  const char* what = withRows ? "packed" : "emptied";
  if (!file->Writable()) return Error4(*code, e4write, Error4Kind::kOther, "Table is open read-only: " + path.string());
  int rc = LeaveRow();
  if (rc < 0) return rc;
  TakeRow();  // the table file is replaced
  const bool wasHeld = file->HeldAlone();
  const bool memoWasHeld = !memoFile || memoFile->HeldAlone();
  rc = file->LockWrite();
  if (rc == 0 && memoFile) rc = memoFile->LockWrite();
  auto unlock = [&] {
    if (!wasHeld) file->UnlockWrite();
    if (!memoWasHeld && memoFile) memoFile->UnlockWrite();
  };
  if (rc != 0) {
    unlock();
    return Error4(*code, rc, Error4Kind::kOther, std::string("Table is in use and cannot be ") + what + ": " + path.string());
  }
  auto fail = [&](int code4, const std::string& text) {
    unlock();
    return Error4(*code, code4, Error4Kind::kOther, text);
  };
  // What is held back goes first, so that the rows on disk are the ones that the memo file's room
  // is measured against below.
  rc = WriteBack(false);
  if (rc != 0) {
    unlock();
    return rc;
  }

  // Readers that opened the files before the pack (a backup, another xBase reader) keep them open
  // through it and read them as they were: no byte a row of the old table points to is written.
  // The texts kept are copied into room of the memo file that no row points to (the texts of
  // deleted rows, texts replaced, past the end), and the same copies, at the same blocks, make a
  // new memo file of their own. The new table, pointing to them, takes the table's name, and then
  // the new memo file takes the memo file's: at every moment the folder holds a table and a memo
  // file that belong together (the old pair, the new table beside the old memo file, the new
  // pair), and the old memo file, with its old texts, goes only when its readers close it. The
  // new memo file holds nothing where the old texts were (the system gives that room back); the
  // next pack copies into that room. A table with no room to give back keeps its memo file, which
  // the rows of the old table then still point into: it is marked, so that later packs (of this
  // open or another) copy only past its end until one of them gives it a new memo file.
  const uint64_t bs = blockSize;
  const uint64_t front = Blocks(memoHeaderSize, bs);
  const uint64_t tail = memoFile ? std::max(front, Blocks(memoFile->Size(), bs)) : front;
  RowScanner scanner(*this, false);  // rows and memo texts are copied as they are stored
  std::vector<std::pair<uint64_t, uint64_t>> used;
  std::vector<std::pair<uint64_t, uint64_t>> kept;  // the runs of the texts kept
  for (long n = 1; memoFile && n <= recCount; ++n) {
    const std::string_view stored = scanner.Row(n);
    if (stored.empty()) return fail(e4read, "Rows could not be read for the pack of " + path.string());
    const bool keep = withRows && stored[0] != '*';
    for (const auto& f : fields) {
      if (!f->memo) continue;
      const long block = MemoBlockOf(*f, stored.data());
      if (block < 0 && keep) {
        return fail(e4read, "Memo field " + f->name + " of row " + std::to_string(n) +
                                " holds no block number; the table cannot be packed: " + path.string());
      }
      if (block <= 0) continue;
      uint64_t offset = 0;
      uint64_t length = 0;
      if (keep ? LocateMemo(static_cast<uint32_t>(block), &offset, &length) != 0
               : FindMemo(static_cast<uint32_t>(block), &offset, &length) != nullptr) {
        if (!keep) continue;  // a deleted row's block that holds no text: nothing to read there
        return fail(e4read, "Memo of row " + std::to_string(n) + " could not be read; the table cannot be packed: " +
                                path.string());
      }
      const uint64_t first = static_cast<uint64_t>(block);
      used.emplace_back(first, first + Blocks(memoBlockHeader + length, bs));
      if (keep) kept.push_back(used.back());
    }
  }
  // Nothing to give back: the texts kept fill the memo file, each in blocks of its own.
  std::sort(kept.begin(), kept.end());
  bool memoStays = true;
  uint64_t next = front;
  for (const auto& [first, end] : kept) {
    memoStays = memoStays && first == next;
    next = end;
  }
  memoStays = memoStays && next == tail;

  std::unique_ptr<NewFile4> tableOut;
  std::unique_ptr<NewFile4> memoOut;
  if (file->BeginContent(&tableOut) != 0 || (memoFile && !memoStays && memoFile->BeginContent(&memoOut) != 0)) {
    return fail(e4write, std::string("The ") + what + " table could not be written: " + path.string());
  }
  // A memo file marked as one that may hold an older table's texts (kept by an earlier pack, or
  // left by a pack stopped between its two renames), or paired by an earlier engine's pack: only
  // past its end is sure to be no reader's.
  char shared[4] = {};
  if (memoFile && !memoFile->Read(kMemoSharedAt, shared, sizeof shared)) {
    return fail(e4read, "Memo file header could not be read: " + memoPath.string());
  }
  const bool onlyPastTheEnd = Be32(shared) != 0 || Le32(header.data() + kPairStampAt) != 0;
  MemoRoom4 room(memoOut ? std::move(used) : decltype(used){}, front, tail, onlyPastTheEnd);
  std::string head(header.begin(), header.end());
  head[kWriteBackMarkAt] = 0;
  PutLe32(head.data() + kPairStampAt, 0);  // the pair mark of an earlier pack: never needed again
  Pieces4<NewFile4> rows(tableOut.get(), 0);
  Pieces4<NewFile4> fresh(memoOut.get(), 0);  // the new memo file
  Pieces4<File4> copies(memoOut ? memoFile.get() : nullptr, 0);  // the same blocks in the old one
  bool ok = rows.Append(head);
  std::string row;
  std::string text;
  std::string block;
  long count = 0;
  for (long n = 1; ok && withRows && n <= recCount; ++n) {
    const std::string_view stored = scanner.Row(n);
    if (stored.empty()) return fail(e4read, "Rows could not be read for the pack of " + path.string());
    if (stored[0] == '*') continue;
    row.assign(stored.data(), stored.size());
    for (const auto& f : fields) {
      if (!f->memo || !memoOut) continue;
      const long from = MemoBlockOf(*f, row.data());
      uint32_t to = 0;
      if (from > 0) {
        char type[4];
        if (ReadMemoBlock(static_cast<uint32_t>(from), &text) != 0 ||
            !memoFile->Read(static_cast<uint64_t>(from) * bs, type, sizeof type)) {
          return fail(e4read, "Memo of row " + std::to_string(n) + " could not be read; the table cannot be packed: " +
                                  path.string());
        }
        if (!text.empty()) {
          const uint64_t need = Blocks(memoBlockHeader + text.size(), bs);
          const uint64_t at = room.Take(need);
          if (at + need > 0xFFFFFFFFull) return fail(e4write, "Memo file is full: " + memoPath.string());
          block.assign(type, sizeof type);
          block.resize(memoBlockHeader);
          PutBe32(block.data() + 4, static_cast<uint32_t>(text.size()));
          block += text;
          block.resize(static_cast<size_t>(need * bs), '\0');
          ok = ok && copies.Put(at * bs, block) && fresh.Put(at * bs, block);
          to = static_cast<uint32_t>(at);
        }
      }
      SetMemoBlockIn(*f, row.data(), to);
    }
    ok = ok && rows.Append(row);
    ++count;
  }
  ok = ok && rows.Append(std::string(1, '\x1A')) && rows.Finish() && copies.Finish() && fresh.Finish();
  // The headers: the row count and the date of the change; in the old memo file the next free
  // block past the copies, so that no writer puts a text over them, and the mark that it may hold
  // the old table's texts; in the new one the next free block and the block size alone.
  PutLe32(head.data() + 4, static_cast<uint32_t>(count));
  StampDate(head.data() + 1);
  ok = ok && tableOut->Write(0, head) && tableOut->Sync();
  const uint32_t freshNext = static_cast<uint32_t>(std::max(front, room.End()));
  if (ok && memoOut) {
    char oldHead[4];
    PutBe32(oldHead, static_cast<uint32_t>(std::max<uint64_t>({nextBlock, tail, room.End()})));
    PutBe32(shared, 1);
    std::string newHead(memoHeaderSize, '\0');
    PutBe32(newHead.data(), freshNext);
    newHead[6] = static_cast<char>(bs >> 8);
    newHead[7] = static_cast<char>(bs & 0xFF);
    ok = memoFile->WriteNow(0, oldHead, sizeof oldHead) && memoFile->WriteNow(kMemoSharedAt, shared, sizeof shared) &&
         memoFile->Sync() == 0 && memoOut->Write(0, newHead) && memoOut->Sync();
    if (ok) nextBlock = Be32(oldHead);
  } else if (ok && memoFile && tail > front && Be32(shared) == 0) {
    // The memo file stays: the rows of the table replaced point into it as well as the new rows,
    // and a reader may hold that table open to its end. Marked so (once, before the new table
    // takes the name), the packs after this one copy only past its end: the room that a text
    // rewritten meanwhile leaves may still be that reader's.
    PutBe32(shared, 1);
    ok = memoFile->WriteNow(kMemoSharedAt, shared, sizeof shared) && memoFile->Sync() == 0;
  }
  if (!ok) return fail(e4write, std::string("The ") + what + " table could not be written: " + path.string());

  // The index is marked out of date before the new table takes the name: a stop before it is
  // built again leaves an index that reports itself damaged, never the old one over renumbered
  // rows.
  rc = PrepareRowChange();
  if (rc != 0) {
    unlock();
    return rc;
  }
  if (file->Replace(*tableOut) != 0) {
    return fail(e4write, std::string("The ") + what + " table could not take its name: " + path.string());
  }
  std::copy(head.begin(), head.end(), header.begin());
  writeBackMarked = false;
  recCount = count;
  headerDirty = false;
  tableUnsynced = false;
  recNo = 0;
  eof = false;
  bof = false;
  changed = false;
  BlankRecord();
  int result = 0;
  if (memoOut) {
    if (memoFile->Replace(*memoOut) == 0) {
      nextBlock = freshNext;
      memoUnsynced = false;
    } else {
      // The old memo file stays, with every text of the new table in it.
      result = Error4(*code, e4write, Error4Kind::kOther,
                      "The memo file of the " + std::string(what) + " table could not be made smaller (the rows are " +
                          what + "): " + memoPath.string());
    }
  }
  unlock();
  const int built = RebuildTags();
  return result != 0 ? result : built;
}

int Data4::Pack() { return RewriteTable(true); }
int Data4::Zap() { return RewriteTable(false); }

int Data4::Optimize() {
  // Locked: exclusive tables are; a shared table that may be written takes the write lock; a
  // read-only one keeps its shared lock so that other readers stay welcome.
  if (file->Writable() && !file->HeldAlone()) {
    int rc = file->LockWrite();
    if (rc == 0 && memoFile) rc = memoFile->LockWrite();
    if (rc != 0) {
      file->UnlockWrite();
      return Error4(*code, rc, Error4Kind::kOther, "Table is in use and cannot be locked: " + path.string());
    }
  }
  if (code->optimize == 0) return 0;
  const int rc = StartBuffering();
  if (rc != 0) return Error4(*code, rc, Error4Kind::kOther, "Table could not be buffered: " + path.string());
  return 0;
}

int Data4::StartBuffering() {
  // The table's share of memory: half for the memo file when it has one.
  const uint64_t limit = static_cast<uint64_t>(std::max<int64_t>(code->optimizeMemory, 0));
  file->SetBufferLimit(memoFile ? limit / 2 : limit);
  // When the held-back rows fill their share, the memo blocks they may point to go first, then the
  // mark that rows are being written back.
  file->SetWriteBackHook([this] {
    if (memoFile) {
      const int rc = WriteBackMemo(true);
      if (rc != 0) return rc;
    }
    return MarkWriteBack();
  });
  int rc = file->StartBuffering(code->optimizeWrite != 0);
  if (rc == 0 && memoFile) {
    memoFile->SetBufferLimit(limit / 2);
    // New memo blocks may reach the file before any row that points to them.
    memoFile->SetEarlyWriteBack(true);
    rc = memoFile->StartBuffering(code->optimizeWrite != 0);
  }
  return rc;
}

int Data4::Unlock() {
  int rc = 0;
  if (file->HeldAlone() && !file->Exclusive()) {
    // Everything this table holds back reaches the files before other writers may come.
    TakeRow();  // the mapping goes
    rc = Flush();
    if (rc == 0) rc = CommitIndex(*this);
    if (file->UnlockWrite() != 0 && rc == 0) rc = e4write;
    if (memoFile && memoFile->UnlockWrite() != 0 && rc == 0) rc = e4write;
  }
  return rc;
}

// ---- operations -----------------------------------------------------------------------------------

int d4top(Data4* d) { return d == nullptr ? e4parm : d->MoveTo(Data4::Move::kTop, 0); }
int d4bottom(Data4* d) { return d == nullptr ? e4parm : d->MoveTo(Data4::Move::kBottom, 0); }
int d4skip(Data4* d, long n) { return d == nullptr ? e4parm : d->MoveTo(Data4::Move::kSkip, n); }

int d4go(Data4* d, long n) {
  if (d == nullptr) return e4parm;
  const int left = d->LeaveRow();
  if (left < 0) return left;
  if (n > d->recCount) RefreshCount(*d);
  if (n < 1 || n > d->recCount) {
    return Error4(*d->code, e4read, Error4Kind::kOther,
                  "Row " + std::to_string(n) + " is outside " + d->path.string() + " (" +
                      std::to_string(d->recCount) + " rows)");
  }
  return d->ReadRow(n);
}

bool d4eof(Data4* d) { return d == nullptr || d->eof; }
bool d4bof(Data4* d) { return d == nullptr || d->bof; }
long d4recNo(Data4* d) { return d == nullptr ? -1 : d->recNo; }

long d4recCount(Data4* d) {
  if (d == nullptr) return -1;
  RefreshCount(*d);
  return d->recCount;
}

bool d4deleted(Data4* d) { return d != nullptr && d->RowDeleted(); }

int d4appendStart(Data4* d, int useMemoEntries) {
  if (d == nullptr) return e4parm;
  if (!d->file->Writable()) {
    return Error4(*d->code, e4write, Error4Kind::kOther, "Table is open read-only: " + d->path.string());
  }
  const bool onRow = d->OnRow();
  const int left = d->LeaveRow();
  if (left < 0) return left;
  d->TakeRow();  // the new row starts as a copy of the current one
  // The new row starts as a copy of the current one. It never shares memo blocks with it: with
  // useMemoEntries its memo texts are copied into blocks of its own when it is appended.
  for (const auto& f : d->fields) {
    if (!f->memo) continue;
    if (useMemoEntries != 0 && onRow) {
      std::string text;
      d->ReadMemo(*f, &text);
      f->memoText = std::move(text);
    } else {
      f->memoText.clear();  // its memory stays for the next text
    }
    f->memoPending = !f->memoText.empty();
    d->memosPending = d->memosPending || f->memoPending;
    d->SetMemoBlock(*f, 0);
  }
  d->record[0] = ' ';
  d->appending = true;
  d->changed = true;
  d->recNo = 0;
  d->eof = false;
  d->bof = false;
  return 0;
}

int d4blank(Data4* d) {
  if (d == nullptr) return e4parm;
  const int rc = d->BeginChange();
  if (rc != 0) return rc;
  for (const auto& f : d->fields) {
    f->memoPending = false;
    f->memoText.clear();
  }
  const char mark = d->record[0];  // d4blank leaves the deleted mark alone (BeginChange took the row)
  d->BlankRecord();
  d->record[0] = mark;
  return 0;
}

int d4append(Data4* d) {
  if (d == nullptr) return e4parm;
  if (!d->appending) {
    return Error4(*d->code, e4parm, Error4Kind::kOther, "No row was started for an append to " + d->path.string());
  }
  if (!d->file->LockAppend()) {
    return Error4(*d->code, r4locked, Error4Kind::kOther, "Table is locked for appends: " + d->path.string());
  }
  RefreshCount(*d);
  const long n = d->recCount + 1;
  const int rc = d->StoreRow(n, true);
  d->file->UnlockAppend();
  if (rc < 0 && d->recCount < n) return rc;
  if (rc == e4write && d->recCount == n && d->file->HeldAlone()) {
    // The row reached the table file but the header that counts it could not be written: the
    // append answers that it failed, so it is taken back, as a failed flush takes back its own,
    // and no later write makes it a row of the table.
    d->TakeBackAppend(n);
    return rc;
  }
  // A row that reached the table file is appended, even when a write after it failed (an index
  // that could not follow it says so itself; a table shared with other writers keeps the row).
  d->appending = false;
  d->changed = false;
  d->ownAppend = n;
  d->recNo = n;
  d->eof = false;
  d->bof = false;
  return rc;
}

int d4delete(Data4* d) {
  if (d == nullptr) return e4parm;
  if (d->RowDeleted()) return 0;
  const int rc = d->BeginChange();
  if (rc != 0) return rc;
  d->record[0] = '*';
  return 0;
}

int d4recall(Data4* d) {
  if (d == nullptr) return e4parm;
  if (!d->RowDeleted()) return 0;
  const int rc = d->BeginChange();
  if (rc != 0) return rc;
  d->record[0] = ' ';
  return 0;
}

int d4pack(Data4* d) { return d == nullptr ? e4parm : d->Pack(); }
int d4zap(Data4* d) { return d == nullptr ? e4parm : d->Zap(); }
int d4flush(Data4* d) { return d == nullptr ? e4parm : d->Flush(); }

bool d4takeRowLost(Data4* d) {
  if (d == nullptr) return false;
  const bool lost = d->rowLost;
  d->rowLost = false;
  return lost;
}

}  // namespace xbase
