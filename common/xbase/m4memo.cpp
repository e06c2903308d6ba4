// The FPT memo file: a 512-byte header (next free block and block size, big-endian) and blocks,
// each text starting with an 8-byte big-endian header (type 1 for text, length).
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

#include "common/xbase/bytes4.h"
#include "common/xbase/xbase_internal.h"

namespace xbase {

namespace {

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

}  // namespace

long MemoBlockText(const char* p, int len) {
  int i = 0;
  while (i < len && (p[i] == ' ' || p[i] == '\0')) ++i;
  long block = 0;
  int digits = 0;
  while (i < len && p[i] >= '0' && p[i] <= '9') {
    if (block > 0xFFFFFFFFL) return -1;
    block = block * 10 + (p[i] - '0');
    ++digits;
    ++i;
  }
  while (i < len && (p[i] == ' ' || p[i] == '\0')) ++i;
  if (i < len) return -1;
  if (digits == 0) return 0;
  return block > 0xFFFFFFFFL ? -1 : block;
}

namespace {

// MemoBlockText for the width every table we know writes, the last eight bytes taken at once: a
// scan reads one of these for each memo field of each row, and the number of blanks before the
// digits varies from one to the next, so a loop over the bytes guesses its way out wrongly at
// every other field. Numbers of nine or ten digits go the long way.
long MemoBlockText10(const char* p) {
  if constexpr (std::endian::native != std::endian::little) return MemoBlockText(p, 10);
  if ((p[0] != ' ' && p[0] != '\0') || (p[1] != ' ' && p[1] != '\0')) return MemoBlockText(p, 10);
  uint64_t x = 0;
  std::memcpy(&x, p + 2, 8);  // the first byte in the lowest bits
  constexpr uint64_t kOnes = 0x0101010101010101u;
  // 0x80 in each byte that is not zero.
  auto nonZero = [](uint64_t v) { return (((v & 0x7F * kOnes) + 0x7F * kOnes) | v) & 0x80 * kOnes; };
  // A digit has 3 in its high half and at most 9 in its low half; a blank is ' ' or a zero byte.
  const uint64_t notDigit =
      nonZero(((x & 0xF0 * kOnes) ^ 0x30 * kOnes) | (((x & 0x0F * kOnes) + 0x06 * kOnes) & 0xF0 * kOnes));
  const uint64_t notBlank = nonZero(x & 0xDF * kOnes);
  if ((notDigit & notBlank) != 0) return -1;  // a byte that is neither
  const uint64_t digits = notDigit ^ 0x80 * kOnes;
  if (digits == 0) return 0;
  const uint64_t digitBytes = (digits >> 7) * 0xFF;
  const uint64_t run = digitBytes >> (std::countr_zero(digits) & ~7);
  if ((run & (run + 1)) != 0) return -1;  // blanks between digits
  const int last = (63 - std::countl_zero(digits)) >> 3;
  // The digits' values, zero in the other bytes, added up in pairs, fours and eights.
  uint64_t v = x & digitBytes & 0x0F * kOnes;
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  v = ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
  v &= 0xFFFFFFFFu;
  static constexpr uint32_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  if (last != 7) v /= kTens[7 - last];  // blanks after the digits counted as zeros
  return static_cast<long>(v);
}

}  // namespace

long Data4::MemoBlockOf(const Field4& f, const char* image) const {
  const char* p = image + f.offset;
  if (f.binaryMemo) {
    return static_cast<long>(Le32(p));
  }
  return f.len == 10 ? MemoBlockText10(p) : MemoBlockText(p, f.len);
}

void Data4::SetMemoBlockIn(const Field4& f, char* image, uint32_t block) const {
  char* p = image + f.offset;
  if (f.binaryMemo) {
    PutLe32(p, block);
    return;
  }
  std::memset(p, ' ', static_cast<size_t>(f.len));
  if (block == 0) return;
  char digits[16];
  const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, block).ptr - digits);
  if (n > static_cast<size_t>(f.len)) return;  // cannot happen for the widths we write
  std::memcpy(p + static_cast<size_t>(f.len) - n, digits, n);
}

// What nearly every look-up of a scan is; a scan makes one for each memo field of each row, so it
// is made in place where the text is viewed.
inline bool Data4::LocateMemoInView(uint32_t block, uint64_t* offset, uint64_t* length) const {
  if (!memoFile) return false;
  const uint64_t at = static_cast<uint64_t>(block) * blockSize;
  const uint64_t size = memoFile->Size();
  if (at < memoHeaderSize || at > size || size - at < memoBlockHeader) return false;
  const char* h = memoFile->View(at, memoBlockHeader);
  if (h == nullptr) return false;
  const uint64_t len = Be32(h + 4);
  if (len > size - at - memoBlockHeader) return false;
  *offset = at + memoBlockHeader;
  *length = len;
  return true;
}

const char* Data4::FindMemo(uint32_t block, uint64_t* offset, uint64_t* length) const {
  if (LocateMemoInView(block, offset, length)) return nullptr;
  if (!memoFile) return "has no memo file";
  const uint64_t at = static_cast<uint64_t>(block) * blockSize;
  uint64_t size = memoFile->Size();
  // Other processes may have added blocks to a shared memo file since we last looked.
  if (at + memoBlockHeader > size && !memoFile->Buffered()) size = memoFile->RefreshSize();
  if (at < memoHeaderSize) return "lies in the memo file's header";
  if (at > size || size - at < memoBlockHeader) return "lies past the end of the memo file";
  char head[memoBlockHeader];
  const char* h = memoFile->View(at, memoBlockHeader);
  if (h == nullptr) {
    if (!memoFile->Read(at, head, sizeof head)) return "could not be read";
    h = head;
  }
  const uint64_t len = Be32(h + 4);
  if (len > size - at - memoBlockHeader && !memoFile->Buffered()) size = memoFile->RefreshSize();
  if (len > size - at - memoBlockHeader) return "runs past the end of the memo file";
  *offset = at + memoBlockHeader;
  *length = len;
  return nullptr;
}

int Data4::LocateMemo(uint32_t block, uint64_t* offset, uint64_t* length) const {
  const char* why = FindMemo(block, offset, length);
  if (why == nullptr) return 0;
  return Error4(*code, e4read, Error4Kind::kOther,
                "Memo block " + std::to_string(block) + " " + why + ": " +
                    (memoPath.empty() ? path.string() : memoPath.string()));
}

int Data4::ReadMemoBlock(uint32_t block, std::string* out) const {
  out->clear();
  if (block == 0) return 0;
  uint64_t offset = 0;
  uint64_t length = 0;
  const int rc = LocateMemo(block, &offset, &length);
  if (rc != 0 || length == 0) return rc;
  if (const char* view = memoFile->View(offset, length)) {
    out->assign(view, length);
    return 0;
  }
  out->resize(length);
  if (!memoFile->Read(offset, out->data(), length)) {
    out->clear();
    return Error4(*code, e4read, Error4Kind::kOther,
                  "Memo block " + std::to_string(block) + " could not be read: " + memoPath.string());
  }
  return 0;
}

std::string_view Data4::ViewMemo(const Field4& f, std::string* scratch) const {
  if (f.memoPending) return f.memoText;
  const long block = MemoBlockOf(f, Row());
  if (block < 0) {
    ReadMemo(f, scratch);  // reports it
    return *scratch;
  }
  // The text where the memo file's mapping holds it; a text held back in memory, or one to be
  // converted from the table's code page, is copied.
  if (block > 0 && memoFile && memoFile->Buffered() && codePage == nullptr) {
    uint64_t offset = 0;
    uint64_t length = 0;
    if (!LocateMemoInView(static_cast<uint32_t>(block), &offset, &length) &&
        LocateMemo(static_cast<uint32_t>(block), &offset, &length) != 0) {
      return {};
    }
    if (length == 0) return {};
    if (const char* view = memoFile->LastingView(offset, length)) return std::string_view(view, length);
  }
  ReadMemoBlock(static_cast<uint32_t>(block), scratch);
  if (codePage != nullptr) codePage->ToWindows(scratch);
  return *scratch;
}

int Data4::ReadMemo(const Field4& f, std::string* out) const {
  if (f.memoPending) {
    *out = f.memoText;
    return 0;
  }
  const long block = MemoBlockOf(f, Row());
  if (block < 0) {
    out->clear();
    return Error4(*code, e4read, Error4Kind::kOther,
                  "Memo field " + f.name + " of row " + std::to_string(recNo) + " holds no block number: " + path.string());
  }
  const int rc = ReadMemoBlock(static_cast<uint32_t>(block), out);
  if (codePage != nullptr) codePage->ToWindows(out);
  return rc;
}

std::string Data4::MemoText(int index) const {
  std::string text;
  const Field4& f = *fields[static_cast<size_t>(index)];
  if (f.memo) ReadMemo(f, &text);
  return text;
}

int Data4::WriteMemoHeader() {
  char head[4];
  PutBe32(head, nextBlock);
  memoUnsynced = true;
  if (!memoFile->Write(0, head, sizeof head)) {
    return Error4(*code, e4write, Error4Kind::kOther, "Memo file header could not be written: " + memoPath.string());
  }
  return 0;
}

bool Data4::StoredMemoIs(const Field4& f, std::string_view text) const {
  const long block = MemoBlockOf(f, Row());
  if (block == 0) return text.empty();
  if (block < 0 || !memoFile) return false;
  const uint64_t at = static_cast<uint64_t>(block) * blockSize;
  const uint64_t size = memoFile->Size();
  char head[memoBlockHeader];
  if (at < memoHeaderSize || at > size || size - at < memoBlockHeader || !memoFile->Read(at, head, sizeof head)) {
    return false;
  }
  const uint64_t len = Be32(head + 4);
  if (len != text.size() || len > size - at - memoBlockHeader) return false;
  if (codePage == nullptr) {
    if (const char* view = memoFile->View(at + memoBlockHeader, len)) return std::memcmp(view, text.data(), len) == 0;
  }
  std::string stored(len, '\0');
  if (!memoFile->Read(at + memoBlockHeader, stored.data(), len)) return false;
  if (codePage != nullptr) codePage->ToWindows(&stored);
  return stored == text;
}

int Data4::WriteMemo(const Field4& f, std::string_view text, bool inPlace) {
  if (!memoFile || !memoFile->Writable()) {
    return Error4(*code, e4write, Error4Kind::kOther, "Memo file cannot be written: " + path.string());
  }
  const long old = inPlace ? MemoBlockOf(f, Row()) : 0;  // the blocks a rewrite in place may take
  if (text.empty()) {
    SetMemoBlock(f, 0);
    return 0;
  }
  if (text.size() > 0x7FFFFFF0u) {
    return Error4(*code, e4parm, Error4Kind::kOther, "Memo text too long for " + f.name);
  }
  const uint64_t bs = blockSize;
  const uint64_t need = CeilDiv(memoBlockHeader + text.size(), bs);
  // The block header, the text and the rest of its last block, written at once.
  std::string& out = memoScratch;
  out.assign(memoBlockHeader, '\0');
  PutBe32(out.data(), 1);
  PutBe32(out.data() + 4, static_cast<uint32_t>(text.size()));
  out.append(text.data(), text.size());
  if (codePage != nullptr) codePage->ToStored(out.data() + memoBlockHeader, text.size());
  out.resize(static_cast<size_t>(need * bs), '\0');
  memoUnsynced = true;

  // In place, when the text fits the blocks the row's old text holds. The old text must lie
  // whole inside the file past its header: a block number out of place is never written over.
  if (inPlace && old > 0) {
    const uint64_t offset = static_cast<uint64_t>(old) * bs;
    const uint64_t size = memoFile->Size();
    char oldHead[memoBlockHeader];
    if (offset >= memoHeaderSize && offset <= size && size - offset >= memoBlockHeader &&
        memoFile->Read(offset, oldHead, sizeof oldHead)) {
      const uint64_t oldLen = Be32(oldHead + 4);
      if (oldLen <= size - offset - memoBlockHeader &&
          need <= CeilDiv(memoBlockHeader + oldLen, bs)) {
        // One write call is the whole change: over blocks already on disk (a row there points to
        // them) it goes to the file at once, not into pages that a write-back could write in two
        // calls.
        const bool onDisk = offset + out.size() <= memoFile->DiskSize();
        if (!(onDisk ? memoFile->WriteNow(offset, out.data(), out.size())
                     : memoFile->Write(offset, out.data(), out.size()))) {
          return Error4(*code, e4write, Error4Kind::kOther, "Memo could not be written: " + memoPath.string());
        }
        return 0;
      }
    }
  }

  // New blocks after everything the file holds. The file's end is the truth: a next free block
  // before it would lead over other memos, one far past it would leave a vast gap.
  const bool shared = !memoFile->HeldAlone();
  if (shared) {
    if (!memoFile->LockAppend()) {
      return Error4(*code, r4locked, Error4Kind::kOther, "Memo file is locked: " + memoPath.string());
    }
    memoFile->RefreshSize();  // other writers' blocks
  }
  const uint64_t first = std::max<uint64_t>(CeilDiv(memoFile->Size(), bs), CeilDiv(memoHeaderSize, bs));
  int rc = 0;
  if (first + need > 0xFFFFFFFFull) {
    rc = Error4(*code, e4write, Error4Kind::kOther, "Memo file is full: " + memoPath.string());
  } else if (!memoFile->Write(first * bs, out.data(), out.size())) {
    rc = Error4(*code, e4write, Error4Kind::kOther, "Memo could not be written: " + memoPath.string());
  } else {
    nextBlock = static_cast<uint32_t>(first + need);
    rc = WriteMemoHeader();
    if (rc == 0) SetMemoBlock(f, static_cast<uint32_t>(first));
  }
  if (shared) memoFile->UnlockAppend();
  return rc;
}

}  // namespace xbase
