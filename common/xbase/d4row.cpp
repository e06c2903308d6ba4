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
// The order that gives it:
//   1. Memo blocks before the row that points to them. A changed memo text goes to new blocks at
//      the end of the memo file, so that the row on disk points to its old text until the row
//      itself is written; only a text that is the row's one change and fits its old blocks is
//      written over them, in one write. The memo file is synced before the table file gets rows
//      that may point to its new blocks (Data4::WriteBack, Data4::StoreRow).
//   2. The index's unflushed mark before the first row change (Data4::PrepareRowChange), synced;
//      the mark goes only when the index is committed after the rows reached the disk (the table
//      closes, gives its write lock back or closes the index: CommitIndex). A table whose own
//      index is not open marks that index damaged before its first change.
//   3. A new index (reindex, i4create, the build after pack and zap) is written whole under a
//      temporary name and renamed over the old one, after the rows it was built from are synced;
//      i4create writes no file of empty tags first. The header flag of a new index is written
//      to the table file at once, after the index exists.
//   4. A packed or emptied table is written whole under a temporary name, synced and renamed
//      over the table; before the rename the memo blocks are synced and the old index is marked,
//      so that a stop between the rename and the new index leaves an index found damaged.
//   5. The table header (row count, date) after the rows it counts.
// Syncs are placed only where an order must hold across a power cut; a flush by itself does not
// sync the table file.
#include <algorithm>
#include <climits>
#include <string>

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

}  // namespace

int Data4::ReadRow(long n) {
  const uint64_t offset = RowOffset(n);
  const size_t len = record.size();
  if (const char* view = file->View(offset, len)) {
    std::copy(view, view + len, record.begin());
  } else if (!file->Read(offset, record.data(), len)) {
    BlankRecord();
    recNo = 0;
    return Error4(*code, e4read, Error4Kind::kOther,
                  "Row " + std::to_string(n) + " could not be read from " + path.string());
  }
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
  if (appending) {
    // A started append that was not appended is dropped.
    appending = false;
    ClearPendingMemos(*this);
  } else if (changed && recNo >= 1 && recNo <= recCount) {
    rc = StoreRow(recNo, false);
  }
  changed = false;
  return rc;
}

int Data4::MoveTo(Move how, long n) {
  const int left = LeaveRow();
  if (left < 0) return left;
  if (selectedTag != nullptr) return MoveInTag(how, n);

  // Past the last row; in an empty table also before the first (`alsoBof`).
  auto atEnd = [&](bool alsoBof) {
    recNo = recCount + 1;
    eof = true;
    bof = alsoBof;
    BlankRecord();
    ClearPendingMemos(*this);
    return r4eof;
  };
  switch (how) {
    case Move::kTop:
    case Move::kBottom:
      RefreshCount(*this);
      if (recCount == 0) return atEnd(true);
      return ReadRow(how == Move::kTop ? 1 : recCount);
    case Move::kSkip: {
      if (recNo < 1 && !eof) {
        return Error4(*code, e4parm, Error4Kind::kOther, "No current row to skip from in " + path.string());
      }
      const long from = eof ? recCount + 1 : recNo;
      const long target = Add(from, n);
      if (target > recCount) RefreshCount(*this);
      if (target > recCount) return atEnd(false);
      if (target < 1) {
        if (recCount == 0) {
          atEnd(true);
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

int Data4::BeginChange() {
  if (!file->Writable()) {
    return Error4(*code, e4write, Error4Kind::kOther, "Table is open read-only: " + path.string());
  }
  if (!appending && !OnRow()) {
    return Error4(*code, e4parm, Error4Kind::kOther, "No current row to change in " + path.string());
  }
  if (!changed) {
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
  if (!memoOnly) {
    const int rc = PrepareRowChange();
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
    const int rc = PrepareRowChange();
    if (rc != 0) return rc;
  }
  const uint64_t offset = RowOffset(n);
  tableUnsynced = true;
  if (append) {
    // The row and the end-of-file mark after it, in one write.
    record.push_back(0x1A);
    const bool ok = file->Write(offset, record.data(), len + 1);
    record.pop_back();
    if (!ok) {
      return Error4(*code, e4write, Error4Kind::kOther, "Row could not be appended to " + path.string());
    }
    recCount = n;
    headerDirty = true;
    if (!file->WriteBuffered()) {
      const int rc = WriteHeader();
      if (rc != 0) return rc;
    }
  } else {
    if (!file->Write(offset, record.data(), len)) {
      return Error4(*code, e4write, Error4Kind::kOther,
                    "Row " + std::to_string(n) + " could not be written to " + path.string());
    }
    headerDirty = true;  // the date of the last change
  }
  const std::string_view before = append ? std::string_view() : std::string_view(oldRecord.data(), oldRecord.size());
  return NotifyRowWrite(n, before, std::string_view(record.data(), len));
}

int Data4::StoreChanged() {
  if (!changed || appending || recNo < 1 || recNo > recCount) return 0;
  const int rc = StoreRow(recNo, false);
  if (rc >= 0) changed = false;
  return rc;
}

int Data4::Flush() {
  const int result = StoreChanged();
  if (result < 0) return result;
  const int rc = WriteBack(false);
  return rc != 0 ? rc : result;
}

int Data4::WriteBack(bool durable) {
  if (memoFile) {
    if (memoFile->Flush() != 0) {
      return Error4(*code, e4write, Error4Kind::kOther, "Memo file could not be written: " + memoPath.string());
    }
    if (memoUnsynced) {
      if (memoFile->Sync() != 0) {
        return Error4(*code, e4write, Error4Kind::kOther, "Memo file could not be synced: " + memoPath.string());
      }
      memoUnsynced = false;
    }
  }
  if (file->Flush() != 0) {
    return Error4(*code, e4write, Error4Kind::kOther, "Table could not be written: " + path.string());
  }
  const int rc = WriteHeader();
  if (rc != 0) return rc;
  if (durable && tableUnsynced) {
    if (file->Sync() != 0) {
      return Error4(*code, e4write, Error4Kind::kOther, "Table could not be synced: " + path.string());
    }
    tableUnsynced = false;
  }
  return 0;
}

bool Data4::BuildImage(bool withRows, std::string* out) const {
  const size_t len = record.size();
  const long rows = withRows ? recCount : 0;
  out->assign(header.begin(), header.end());
  out->reserve(header.size() + static_cast<size_t>(rows) * len + 1);
  RowScanner scanner(*this);
  long kept = 0;
  for (long n = 1; n <= rows; ++n) {
    const std::string_view row = scanner.Row(n);
    if (row.empty()) return false;
    if (row[0] == '*') continue;
    out->append(row);
    ++kept;
  }
  // The header of the new file: its row count and the date of the change.
  PutLe32(out->data() + 4, static_cast<uint32_t>(kept));
  StampDate(out->data() + 1);
  out->push_back(0x1A);
  return true;
}

int Data4::RewriteTable(bool withRows) {
  if (!file->Writable()) return Error4(*code, e4write, Error4Kind::kOther, "Table is open read-only: " + path.string());
  int rc = LeaveRow();
  if (rc < 0) return rc;
  const bool wasHeld = file->HeldAlone();
  rc = file->LockWrite();
  if (rc != 0) {
    return Error4(*code, rc, Error4Kind::kOther,
                  std::string("Table is in use and cannot be ") + (withRows ? "packed: " : "emptied: ") +
                      path.string());
  }
  std::string image;
  if (!BuildImage(withRows, &image)) {  // only rows can fail to be read
    if (!wasHeld) file->UnlockWrite();
    return Error4(*code, e4read, Error4Kind::kOther, "Rows could not be read for the pack of " + path.string());
  }
  // The memo blocks the new table points to are on the disk, and the index is marked out of date,
  // before the new table takes the name: a stop before the index is built again leaves an index
  // that reports itself damaged, never the old one over renumbered rows.
  rc = WriteBack(true);
  if (rc == 0) rc = PrepareRowChange();
  if (rc != 0) {
    if (!wasHeld) file->UnlockWrite();
    return rc;
  }
  rc = file->ReplaceContent(image);
  if (!wasHeld) file->UnlockWrite();
  if (rc != 0) {
    return Error4(*code, rc, Error4Kind::kOther,
                  std::string(withRows ? "Packed" : "Emptied") + " table could not be written: " + path.string());
  }
  std::copy(image.begin(), image.begin() + static_cast<long>(header.size()), header.begin());
  recCount = static_cast<long>(Le32(header.data() + 4));
  headerDirty = false;
  recNo = 0;
  eof = false;
  bof = false;
  changed = false;
  BlankRecord();
  return RebuildTags();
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
  int rc = file->StartBuffering(code->optimizeWrite != 0);
  if (rc == 0 && memoFile) rc = memoFile->StartBuffering(code->optimizeWrite != 0);
  if (rc != 0) return Error4(*code, rc, Error4Kind::kOther, "Table could not be buffered: " + path.string());
  return 0;
}

int Data4::Unlock() {
  int rc = 0;
  if (file->HeldAlone() && !file->Exclusive()) {
    // Everything this table holds back reaches the files before other writers may come.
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
  // The new row starts as a copy of the current one. It never shares memo blocks with it: with
  // useMemoEntries its memo texts are copied into blocks of its own when it is appended.
  for (const auto& f : d->fields) {
    if (!f->memo) continue;
    std::string text;
    if (useMemoEntries != 0 && onRow) d->ReadMemo(*f, &text);
    f->memoPending = !text.empty();
    f->memoText = std::move(text);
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
  const char mark = d->record[0];  // d4blank leaves the deleted mark alone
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
  if (rc < 0) return rc;
  d->appending = false;
  d->changed = false;
  d->recNo = n;
  d->eof = false;
  d->bof = false;
  return rc;
}

int d4delete(Data4* d) {
  if (d == nullptr) return e4parm;
  if (d->record[0] == '*') return 0;
  const int rc = d->BeginChange();
  if (rc != 0) return rc;
  d->record[0] = '*';
  return 0;
}

int d4recall(Data4* d) {
  if (d == nullptr) return e4parm;
  if (d->record[0] != '*') return 0;
  const int rc = d->BeginChange();
  if (rc != 0) return rc;
  d->record[0] = ' ';
  return 0;
}

int d4pack(Data4* d) { return d == nullptr ? e4parm : d->Pack(); }
int d4zap(Data4* d) { return d == nullptr ? e4parm : d->Zap(); }
int d4flush(Data4* d) { return d == nullptr ? e4parm : d->Flush(); }

}  // namespace xbase
