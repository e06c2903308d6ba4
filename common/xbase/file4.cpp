// The file layer of the engine: open locks, the registry of this process's open files, and the
// optional in-memory copy of a file.
//
// Writes held back in memory are written back in calls of about a page; in a file of rows (a
// table file, SetRowGrid) every call begins and ends where a row begins, so that no row is ever
// written by two calls.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "common/platform/write_faults.h"
#include "common/xbase/xbase_internal.h"

namespace xbase {

namespace {

namespace fs = std::filesystem;

// Lock bytes lie far past any table data, so that they never stand in the way of reading.
constexpr off_t kOpenLockByte = 0x7FFFFFFE;
constexpr off_t kAppendLockByte = 0x7FFFFFFD;
constexpr off_t kWriterLockByte = 0x7FFFFFFC;
constexpr uint64_t kPage = File4::kPageBytes;  // pages of held-back writes
constexpr uint64_t kPart = uint64_t(1) << File4::kPartBits;  // parts of a mapping, counted in and let go
constexpr uint64_t kMapRoom = uint64_t(1) << 30;  // a mapping reaches this far past the file's end
// Pages written back in one call (the early write-back of a memo file). One: the system then takes
// page-sized pieces of its cache for them, which it has at hand; a call of many megabytes takes
// large ones, which on a virtual machine that gave its free memory back to the host must first be
// found again (8 MB in one call took 2-100 ms there, in calls of a page 3-8 ms). The write-back of
// what is held back writes about a page per call too.
constexpr int kMaxRun = 1;
constexpr uint64_t kEarlyRun = 4;            // complete pages an early write-back waits for

uint64_t RoundUp(uint64_t n, uint64_t to) { return (n + to - 1) / to * to; }

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kSetLockWait = F_OFD_SETLKW;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kSetLockWait = F_SETLKW;
constexpr int kGetLock = F_GETLK;
#endif

// A lock of `type` on the one byte at `where`.
struct flock ByteLock(short type, off_t where) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = where;
  fl.l_len = 1;
  fl.l_pid = 0;
  return fl;
}

bool LockByte(int fd, int cmd, short type, off_t where) {
  struct flock fl = ByteLock(type, where);
  int rc;
  do {
    rc = ::fcntl(fd, cmd, &fl);
  } while (rc != 0 && errno == EINTR && cmd == kSetLockWait);
  return rc == 0;
}

// ---- the registry of this process's open files ----
struct RegKey {
  dev_t dev;
  ino_t ino;
  bool operator<(const RegKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};
struct RegEntry {
  pid_t pid = 0;
  int exclusive = 0;
  int shared = 0;
  int writers = 0;       // shared opens that may write
  int indexReaders = 0;  // read-only shared opens that use the table's index
};

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<RegKey, RegEntry>& Registry() {
  static std::map<RegKey, RegEntry> r;
  return r;
}

// The entry of a file in this process; entries copied into a forked child are dropped there.
RegEntry* FindEntry(const RegKey& key) {
  auto& reg = Registry();
  auto it = reg.find(key);
  if (it == reg.end()) return nullptr;
  if (it->second.pid != ::getpid()) {
    reg.erase(it);
    return nullptr;
  }
  return &it->second;
}

void Unregister(const RegKey& key, bool exclusive, bool writer) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  RegEntry* e = FindEntry(key);
  if (e == nullptr) return;
  if (exclusive) {
    --e->exclusive;
  } else {
    --e->shared;
    if (writer) --e->writers;
  }
  if (e->exclusive <= 0 && e->shared <= 0) Registry().erase(key);
}

}  // namespace

bool PreadAll(int fd, void* dst, size_t count, uint64_t offset) {
  char* p = static_cast<char*>(dst);
  while (count > 0) {
    ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// ---- the fault seam ----

namespace {

struct FaultPlan {
  long passed = 0;
  long at = 0;
  Fault4 mode = Fault4::kNone;
};

FaultPlan& Plan() {
  static FaultPlan plan;
  return plan;
}

// One I/O point: false (errno set to `error`) when the plan makes it fail.
bool PassPoint(int error) {
  FaultPlan& p = Plan();
  const long n = ++p.passed;
  switch (p.mode) {
    case Fault4::kNone: return true;
    case Fault4::kStop:
      if (n == p.at) ::_exit(fault4StopExit);
      return true;
    case Fault4::kKill:
      if (n == p.at) ::kill(::getpid(), SIGKILL);
      return true;
    case Fault4::kFail:
      if (n != p.at) return true;
      break;
    case Fault4::kFailFrom:
      if (n < p.at) return true;
      break;
  }
  errno = error;
  return false;
}

}  // namespace

void fault4Arm(long at, Fault4 mode) {
  Plan().passed = 0;
  Plan().at = at;
  Plan().mode = mode;
}

void fault4Disarm() { Plan().mode = Fault4::kNone; }

long fault4Points() { return Plan().passed; }

bool Sync4(int fd) {
  if (!PassPoint(EIO) || plox::WriteFails(plox::WriteOp::kSync)) return false;
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool SyncFolder4(const fs::path& folder) {
  if (!PassPoint(EIO) || plox::WriteFails(plox::WriteOp::kSync)) return false;
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  ::close(fd);
  return rc == 0;
}

bool Truncate4(int fd, uint64_t size) {
  if (!PassPoint(ENOSPC) || plox::WriteFails(plox::WriteOp::kTruncate)) return false;
  int rc;
  do {
    rc = ::ftruncate(fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool Rename4(const fs::path& from, const fs::path& to) {
  if (!PassPoint(EIO) || plox::WriteFails(plox::WriteOp::kRename)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// ---- new files ----

NewFile4::~NewFile4() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool NewFile4::Fail(const std::string& what) {
  if (error_.empty()) error_ = what + ": " + std::strerror(errno);
  return false;
}

bool NewFile4::Open(unsigned mode) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = target_.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(counter++) + ".tmp$";
    const fs::path candidate = target_.parent_path() / name;
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail("cannot create " + candidate.string());
    }
    fd_ = fd;
    temp_ = candidate;
    return true;
  }
  errno = EEXIST;
  return Fail("cannot create a temporary file beside " + target_.string());
}

bool NewFile4::Write(uint64_t offset, std::string_view bytes) {
  if (fd_ < 0) return false;
  if (!PwriteAll(fd_, bytes.data(), bytes.size(), offset)) return Fail("cannot write " + temp_.string());
  return true;
}

bool NewFile4::Sync() {
  if (fd_ < 0) return false;
  if (!Sync4(fd_)) return Fail("cannot sync " + temp_.string());
  return true;
}

bool NewFile4::Commit() {
  if (fd_ < 0) return false;
  if (!Sync4(fd_)) return Fail("cannot sync " + temp_.string());
  if (!Rename4(temp_, target_)) return Fail("cannot rename " + temp_.string() + " to " + target_.string());
  committed_ = true;
  // The file has its name now, whatever the sync of the folder answers: it only decides whether
  // the rename would outlive a power cut, and nothing here could undo it.
  SyncFolder4(target_.parent_path());
  return true;
}

bool WriteNewFile4(const fs::path& target, std::string_view bytes, std::string* why, unsigned mode) {
  NewFile4 out(target);
  const bool ok = out.Open(mode) && out.Write(0, bytes) && out.Commit();
  if (!ok && why != nullptr) *why = out.Error();
  return ok;
}

// Several buffers written one after another from `offset`, as one I/O point.
bool PwritevAll(int fd, struct iovec* iov, int n, uint64_t offset) {
  if (!PassPoint(ENOSPC) || plox::WriteFails(plox::WriteOp::kWrite)) return false;
  while (n > 0) {
    const ssize_t w = ::pwritev(fd, iov, n, static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    offset += static_cast<uint64_t>(w);
    size_t left = static_cast<size_t>(w);
    while (n > 0 && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --n;
    }
    if (n > 0) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return true;
}

bool PwriteAll(int fd, const void* src, size_t count, uint64_t offset) {
  if (!PassPoint(ENOSPC) || plox::WriteFails(plox::WriteOp::kWrite)) return false;
  const char* p = static_cast<const char*>(src);
  while (count > 0) {
    ssize_t n = ::pwrite(fd, p, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

File4::~File4() {
  // What is held back and was not flushed is let go, as a stopped program would: the table
  // decides when and in which order its files are written.
  UnlockIndexReading();
  DropBuffer();
  if (arena_ != nullptr) ::munmap(arena_, arenaBytes_);
  if (fd_ >= 0) {
    ::close(fd_);
    Unregister(RegKey{dev_, ino_}, exclusive_, writable_ && !exclusive_);
  }
}

void File4::FreePages(bool release) {
  for (char*& p : pages_) {
    if (p == nullptr) continue;
    freeSlots_.push_back(static_cast<uint32_t>((p - arena_) / kPage));
    p = nullptr;
  }
  pageCount_ = 0;
  if (!release) return;
  // The pages' memory goes back to the system until they are needed again.
  if (arena_ != nullptr) ::madvise(arena_, arenaBytes_, MADV_DONTNEED);
  residentPages_ = 0;
}

void File4::DropBuffer() {
  writeBuffered_ = false;
  buffered_ = false;
  FreePages(true);
  pages_.clear();
  Unmap();
}

void File4::Unmap() {
  mapFailedAt_ = UINT64_MAX;
  if (map_ != nullptr) ::munmap(map_, mapLen_);
  if (!buffered_) {
    for (const auto& [at, len] : retired_) ::munmap(at, len);
    retired_.clear();
  }
  map_ = nullptr;
  mapLen_ = 0;
  populatedTo_ = 0;
  partIn_.clear();
  partOrder_.clear();
  partFirst_ = 0;
  partsIn_ = 0;
}

bool File4::MapFile() {
  if (map_ != nullptr && mapLen_ >= diskSize_) return true;
  if (map_ == nullptr && mapFailedAt_ == diskSize_) return false;
  if (diskSize_ == 0) return false;
  // A mapping the file outgrew stays until buffering stops: the bytes read through it stay where
  // they were (f4view of a memo).
  if (map_ != nullptr) {
    if (partLimit_ > 0) ::madvise(map_, static_cast<size_t>(mapLen_), MADV_DONTNEED);  // still valid, not held
    retired_.emplace_back(map_, mapLen_);
    map_ = nullptr;
    mapLen_ = 0;
  }
  Unmap();
  // A file that may be written is mapped with room to grow into, so that appends seldom move the
  // mapping; the parts past its end are never touched. A read-only file is mapped as it is, and
  // read in at once.
  // Where address space is scarce (a limit on it), with less room, or none.
  void* m = MAP_FAILED;
  uint64_t len = 0;
  for (const uint64_t room : {writable_ ? std::max(diskSize_, kMapRoom) : 0, diskSize_ / 4 + kPart, uint64_t(0)}) {
    len = room == 0 ? diskSize_ : RoundUp(diskSize_ + room, kPart);
    m = ::mmap(nullptr, len, PROT_READ, MAP_SHARED | (writable_ ? 0 : MAP_POPULATE), fd_, 0);
    if (m != MAP_FAILED || room == 0) break;
  }
  if (m == MAP_FAILED) {
    mapFailedAt_ = diskSize_;  // read with pread then, until the file grows
    return false;
  }
  map_ = static_cast<char*>(m);
  mapLen_ = len;
  if (!writable_) populatedTo_ = len;  // read in at once
  if (partLimit_ > 0) {
    partIn_.assign(static_cast<size_t>(RoundUp(len, kPart) / kPart), 0);
    partOrder_.assign(partLimit_ + 1, 0);
  }
  return true;
}

const char* File4::Mapped(uint64_t offset, uint64_t count) {
  if (offset > diskSize_ || count > diskSize_ - offset) return nullptr;
  if ((map_ == nullptr || mapLen_ < diskSize_) && !MapFile()) return nullptr;
  if (partLimit_ > 0 && count > 0) {
    const uint64_t first = offset / kPart;
    const uint64_t last = (offset + count - 1) / kPart;
    if (partIn_[first] != 0 && partIn_[last] != 0) {  // what nearly every read finds
      NoteRead(last);
      return map_ + offset;
    }
    for (uint64_t part = first; part <= last; ++part) {
      if (partIn_[part] != 0) continue;
      // The parts share the limit with the held-back pages. While there is room a part is taken
      // in at once. When there is none, only a read that goes on from the part read last (a scan)
      // takes one in, in place of the oldest; a read elsewhere is copied from the file instead,
      // so that look-ups all over a large file neither hold more of it nor keep letting it go.
      const size_t room = PartRoom();
      if (partsIn_ >= room && !Onward(part) && part == first) {
        lastMiss_ = part;
        return nullptr;
      }
      TrimParts(room - 1);
      partOrder_[(partFirst_ + partsIn_) % partOrder_.size()] = part;
      ++partsIn_;
      partIn_[part] = 1;
#ifdef MADV_POPULATE_READ
      // Mapped in one call rather than a fault per page (the part's bytes on disk only).
      ::madvise(map_ + part * kPart, static_cast<size_t>(std::min(kPart, RoundUp(diskSize_, 4096) - part * kPart)),
                MADV_POPULATE_READ);
#endif
    }
    NoteRead(last);
  }
  return map_ + offset;
}

void File4::PopulateOnward(uint64_t offset, size_t count) {
  if (offset > populatedTo_ + kPart) return;  // a read elsewhere, which maps in what it touches
  const uint64_t end = std::min(RoundUp(diskSize_, 4096), RoundUp(offset + count, kPart) + kPart);
  if (end <= populatedTo_) return;
#ifdef MADV_POPULATE_READ
  // Only the bytes on disk: the mapping's room past the end is never touched.
  ::madvise(map_ + populatedTo_, static_cast<size_t>(end - populatedTo_), MADV_POPULATE_READ);
#endif
  populatedTo_ = end;  // also when the system could not: the faults then map it as before
}

void File4::StartWindow() {
  if (partLimit_ > 0 || !buffered_) return;
  // From the first write on, the file keeps only its limit in memory. What was read of it until
  // then is let go at once (the system keeps it cached).
  partLimit_ = static_cast<size_t>(std::max<uint64_t>(1, limit_ / kPart));
  if (map_ != nullptr) {
    ::madvise(map_, static_cast<size_t>(mapLen_), MADV_DONTNEED);
    partIn_.assign(static_cast<size_t>(RoundUp(mapLen_, kPart) / kPart), 0);
    partOrder_.assign(partLimit_ + 1, 0);
    partFirst_ = 0;
    partsIn_ = 0;
  }
}

size_t File4::PageRoom() const {
  // Half of the limit is always theirs; beyond it, what the parts of the mapping do not hold (an
  // append reads nothing, so its write-backs are fewer and larger).
  const uint64_t parts = static_cast<uint64_t>(partsIn_) * kPart;
  const size_t free = static_cast<size_t>((limit_ > parts ? limit_ - parts : 0) / kPage);
  return std::min(MostPages(), std::max(pageLimit_, free));
}

size_t File4::PartRoom() const {
  const uint64_t pages = static_cast<uint64_t>(residentPages_) * kPage;
  return static_cast<size_t>(std::max<uint64_t>(1, (limit_ > pages ? limit_ - pages : 0) / kPart));
}

void File4::TrimParts(size_t room) {
  while (partsIn_ > room) {
    // The oldest part goes: its pages leave this program's memory (the system still caches them,
    // so that a later read finds them without the disk; a view into them stays valid).
    const uint64_t old = partOrder_[partFirst_];
    partFirst_ = (partFirst_ + 1) % partOrder_.size();
    --partsIn_;
    partIn_[old] = 0;
    ::madvise(map_ + old * kPart, static_cast<size_t>(std::min(kPart, mapLen_ - old * kPart)), MADV_DONTNEED);
  }
}

char* File4::MakePage(uint64_t page) {
  if (page >= pages_.size()) pages_.resize(page + 1, nullptr);
  if (pages_[page] != nullptr) return pages_[page];
  if (arena_ == nullptr) {
    // Room for the pages the whole limit allows, taken from the system as they are written.
    const size_t slots = MostPages();
    arenaBytes_ = static_cast<size_t>(slots * kPage);
    void* a = ::mmap(nullptr, arenaBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (a == MAP_FAILED) return nullptr;
    arena_ = static_cast<char*>(a);
    for (size_t slot = slots; slot-- > 0;) freeSlots_.push_back(static_cast<uint32_t>(slot));
  }
  if (freeSlots_.empty()) return nullptr;
  char* p = arena_ + static_cast<size_t>(freeSlots_.back()) * kPage;
  freeSlots_.pop_back();
  const uint64_t at = page * kPage;
  const uint64_t onDisk = at < diskSize_ ? std::min(kPage, diskSize_ - at) : 0;
  // Read from the file, not through the mapping: a page being written is no part of a scan.
  if (onDisk > 0 && !PreadAll(fd_, p, static_cast<size_t>(onDisk), at)) {
    freeSlots_.push_back(static_cast<uint32_t>((p - arena_) / kPage));
    return nullptr;
  }
  // The rest of the page lies past the end of the file (every byte before the end that is not on
  // disk is in a page already): it is written before it is read, and a gap that a write leaves
  // after the end is zero-filled by that write (Write).
  pages_[page] = p;
  ++pageCount_;
  // Free slots whose memory is in use lie on top of the free list, so a slot never used since the
  // memory went back is taken only when every one in use holds a page.
  residentPages_ = std::max(residentPages_, pageCount_);
  if (partLimit_ > 0) TrimParts(PartRoom());
  return p;
}

void File4::SetBufferLimit(uint64_t bytes) { limit_ = std::max<uint64_t>(bytes, 2 * kPart); }

uint64_t File4::HeldBytes() const {
  return static_cast<uint64_t>(partsIn_) * kPart + static_cast<uint64_t>(residentPages_) * kPage;
}

int File4::Open(const fs::path& path, bool writable, bool exclusive, std::unique_ptr<File4>* out,
                std::string* why) {
  auto fail = [&](const std::string& text, int code = e4open) {
    if (why != nullptr) *why = text + ": " + path.string();
    return code;
  };
  std::lock_guard<std::mutex> lock(RegistryMutex());
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail("File does not exist");
  if (!S_ISREG(st.st_mode)) return fail("Not a file");
  RegKey key{st.st_dev, st.st_ino};
  const bool writer = writable && !exclusive;
  if (RegEntry* e = FindEntry(key)) {
    if (e->exclusive > 0) return fail("File is open exclusively");
    if (exclusive) return fail("File is in use", r4locked);
    if (writer && (e->writers > 0 || e->indexReaders > 0)) return fail("File is in use by another table", r4locked);
  }

  // An exclusive open needs a descriptor open for writing to hold a write lock, even when the
  // table itself is read-only; without write permission it falls back to a read lock.
  int fd = ::open(path.c_str(), (writable || exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  bool fdWritable = fd >= 0 && (writable || exclusive);
  if (fd < 0 && !writable && exclusive && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    fdWritable = false;
  }
  if (fd < 0) return fail(std::string("File could not be opened (") + std::strerror(errno) + ")");
  struct stat fst {};
  if (::fstat(fd, &fst) != 0 || fst.st_dev != st.st_dev || fst.st_ino != st.st_ino) {
    ::close(fd);
    return fail("File changed while it was opened");
  }
  const short type = (exclusive && fdWritable) ? F_WRLCK : F_RDLCK;
  if (!LockByte(fd, kSetLock, type, kOpenLockByte)) {
    // Refused by another program: one that holds the file alone (70), or one that has it open
    // while this open wants it alone (50, locked).
    struct flock held = ByteLock(type, kOpenLockByte);
    const bool heldAlone = ::fcntl(fd, kGetLock, &held) != 0 || held.l_type == F_WRLCK;
    ::close(fd);
    return heldAlone ? fail("File is open exclusively") : fail("File is in use", r4locked);
  }
  // One writer at a time: a shared open that may write holds the writer's lock for its life.
  if (writer && !LockByte(fd, kSetLock, F_WRLCK, kWriterLockByte)) {
    ::close(fd);
    return fail("File is in use by another program", r4locked);
  }

  std::unique_ptr<File4> f(new File4());
  f->path_ = path;
  f->fd_ = fd;
  f->writable_ = writable;
  f->fdWritable_ = fdWritable;
  f->exclusive_ = exclusive;
  f->dev_ = st.st_dev;
  f->ino_ = st.st_ino;
  f->size_ = static_cast<uint64_t>(fst.st_size);
  f->diskSize_ = f->size_;
  RegEntry& e = Registry()[key];
  e.pid = ::getpid();
  if (exclusive) {
    ++e.exclusive;
  } else {
    ++e.shared;
    if (writer) ++e.writers;
  }
  *out = std::move(f);
  return 0;
}

bool File4::InUse(const fs::path& path) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (FindEntry(RegKey{st.st_dev, st.st_ino}) != nullptr) return true;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl = ByteLock(F_WRLCK, kOpenLockByte);
  const bool held = ::fcntl(fd, kGetLock, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

uint64_t File4::RefreshSize() {
  if (buffered_) return size_;
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    size_ = static_cast<uint64_t>(st.st_size);
    diskSize_ = size_;
  }
  return size_;
}

const char* File4::SlowLastingView(uint64_t offset, size_t count) {
  if (!buffered_ || offset > size_ || count > size_ - offset || count == 0) return nullptr;
  if (pageCount_ > 0) {
    for (uint64_t p = offset / kPage, last = (offset + count - 1) / kPage; p <= last; ++p) {
      if (PageAt(p) != nullptr) return nullptr;
    }
  }
  return Mapped(offset, count);
}

const char* File4::SlowView(uint64_t offset, size_t count) {
  if (!buffered_ || offset > size_ || count > size_ - offset || count == 0) return nullptr;
  if (pageCount_ > 0) {
    const uint64_t first = offset / kPage;
    const uint64_t last = (offset + count - 1) / kPage;
    if (char* page = PageAt(first); page != nullptr && first == last) return page + offset % kPage;
    for (uint64_t p = first; p <= last; ++p) {
      if (PageAt(p) != nullptr) return nullptr;
    }
  }
  return Mapped(offset, count);
}

bool File4::Read(uint64_t offset, void* dst, size_t count) {
  if (count == 0) return true;
  if (!buffered_) return PreadAll(fd_, dst, count, offset);
  if (offset > size_ || count > size_ - offset) return false;
  char* out = static_cast<char*>(dst);
  while (count > 0) {
    const uint64_t page = offset / kPage;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, kPage - offset % kPage));
    if (const char* p = PageAt(page)) {
      std::memcpy(out, p + offset % kPage, n);
    } else if (const char* m = Mapped(offset, n)) {
      std::memcpy(out, m, n);
    } else if (!PreadAll(fd_, out, n, offset)) {
      return false;
    }
    out += n;
    offset += n;
    count -= n;
  }
  return true;
}

bool File4::WriteThrough(uint64_t offset, const void* src, size_t count) {
  if (!PwriteAll(fd_, src, count, offset)) return false;
  diskSize_ = std::max(diskSize_, offset + count);
  return true;
}

bool File4::Write(uint64_t offset, const void* src, size_t count) {
  if (!writable_ || !fdWritable_) return false;
  if (count == 0) return true;
  const uint64_t end = offset + count;
  StartWindow();  // rows and memos change: from now on the file keeps its limit
  if (!writeBuffered_) {
    if (!WriteThrough(offset, src, count)) return false;
    size_ = std::max(size_, end);
    return true;
  }
  if (earlyWriteBack_ && offset >= size_ && pageCount_ >= kEarlyRun && !WriteBackBehind(size_ / kPage)) return false;
  // The pages the write needs (a gap after the end included); when they would pass the limit,
  // what is held back is written back first, after the hook.
  const uint64_t first = std::min(offset, size_) / kPage;
  const uint64_t last = (end - 1) / kPage;
  size_t missing = 0;
  for (uint64_t p = first; p <= last; ++p) missing += PageAt(p) == nullptr ? 1 : 0;
  if (pageCount_ > 0 && pageCount_ + missing > PageRoom()) {
    // The pages keep their memory for the writes that follow.
    if (writeBackHook_ && writeBackHook_() != 0) return false;
    if (WriteBackPages(false) != 0) return false;
  }
  if (missing > pageLimit_) {
    // More than the pages may hold (a long memo text): written through, nothing being held back.
    if (writeBackHook_ && writeBackHook_() != 0) return false;
    if (!WriteThrough(offset, src, count)) return false;
    size_ = std::max(size_, end);
    return true;
  }
  for (uint64_t p = first; p <= last; ++p) {
    if (MakePage(p) == nullptr) return false;
  }
  // A gap between the end of the file and the write reads as zeros.
  for (uint64_t at = size_; at < offset;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(offset - at, kPage - at % kPage));
    std::memset(pages_[at / kPage] + at % kPage, 0, n);
    at += n;
  }
  const char* in = static_cast<const char*>(src);
  for (uint64_t at = offset; at < end;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(end - at, kPage - at % kPage));
    std::memcpy(pages_[at / kPage] + at % kPage, in, n);
    in += n;
    at += n;
  }
  size_ = std::max(size_, end);
  return true;
}

bool File4::WriteNow(uint64_t offset, const void* src, size_t count) {
  // A header's few bytes: the file does not count as written for its window (StartWindow).
  if (!writable_ || !fdWritable_) return false;
  if (!WriteThrough(offset, src, count)) return false;
  // Held-back pages that hold these bytes take them too.
  const char* in = static_cast<const char*>(src);
  for (uint64_t at = offset, end = offset + count; at < end;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(end - at, kPage - at % kPage));
    if (char* p = PageAt(at / kPage)) std::memcpy(p + at % kPage, in, n);
    in += n;
    at += n;
  }
  size_ = std::max(size_, offset + count);
  return true;
}

int File4::Sync() {
  if (fd_ < 0 || !fdWritable_) return 0;
  return Sync4(fd_) ? 0 : e4write;
}

int File4::StartBuffering(bool writes) {
  if (!buffered_) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return e4read;
    size_ = static_cast<uint64_t>(st.st_size);
    diskSize_ = size_;
    partLimit_ = 0;  // until the first write (StartWindow)
    pageLimit_ = static_cast<size_t>(std::max<uint64_t>(1, limit_ / 2 / kPage));
    if (arena_ != nullptr && arenaBytes_ != MostPages() * kPage) {
      ::munmap(arena_, arenaBytes_);  // made again for the new limit
      arena_ = nullptr;
      freeSlots_.clear();
      residentPages_ = 0;
    }
    if (size_ > 0) MapFile();
    buffered_ = true;
  }
  if (writes && writable_ && fdWritable_ && HeldAlone()) writeBuffered_ = true;
  return 0;
}

int File4::Flush() { return WriteBackPages(true); }

int File4::WriteBackPages(bool release) {
  if (!writeBuffered_ || fd_ < 0 || pageCount_ == 0) return 0;
  // Runs of consecutive pages, in the order of the file, each written in calls of about a page.
  // In a file of rows the calls are cut where rows begin: a row written since the last write-back
  // has every page it touches held (a row is one Write), so it lies inside one run and reaches
  // the file in one call. The bytes of a row that a run only touches at its edge are those on
  // disk already (the page was read from the file), written again unchanged.
  for (uint64_t p = 0; p < pages_.size();) {
    const uint64_t first = p;
    while (p < pages_.size() && pages_[p] != nullptr && p * kPage < size_) ++p;
    if (p == first) {
      ++p;
      continue;
    }
    const uint64_t end = std::min(p * kPage, size_);
    uint64_t from = first * kPage;
    for (uint64_t boundary = from + kPage; from < end; boundary += kPage) {
      uint64_t to = std::min(boundary, end);
      // A row is shorter than a page, so the cut lies past `from`.
      if (to < end && RowStartAt(to) > from) to = RowStartAt(to);
      if (!WriteHeld(from, to)) return e4write;
      diskSize_ = std::max(diskSize_, to);
      from = to;
    }
  }
  FreePages(release);
  return 0;
}

bool File4::WriteHeld(uint64_t from, uint64_t to) {
  constexpr int kMost = 4;
  struct iovec iov[kMost];
  while (from < to) {
    const uint64_t start = from;
    int n = 0;
    for (; from < to && n < kMost; ++n) {
      const size_t len = static_cast<size_t>(std::min<uint64_t>(to - from, kPage - from % kPage));
      iov[n].iov_base = pages_[from / kPage] + from % kPage;
      iov[n].iov_len = len;
      from += len;
    }
    if (!PwritevAll(fd_, iov, n, start)) return false;
  }
  return true;
}

bool File4::WriteBackBehind(uint64_t end) {
  if (rowLength_ != 0) return true;  // whole pages: for files without rows only
  uint64_t start = end;
  while (start > 0 && PageAt(start - 1) != nullptr) --start;
  if (end - start < kEarlyRun) return true;
  // Every one of them lies whole before the end of the file.
  struct iovec iov[kMaxRun];
  for (uint64_t p = start; p < end;) {
    const uint64_t first = p;
    int n = 0;
    for (; p < end && n < kMaxRun; ++p, ++n) {
      iov[n].iov_base = pages_[p];
      iov[n].iov_len = static_cast<size_t>(kPage);
    }
    if (!PwritevAll(fd_, iov, n, first * kPage)) return false;
    diskSize_ = std::max(diskSize_, p * kPage);
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // The disk starts on them now, so that the sync that must come before the rows finds less to do.
  ::sync_file_range(fd_, static_cast<off_t>(start * kPage), static_cast<off_t>((end - start) * kPage),
                    SYNC_FILE_RANGE_WRITE);
#endif
  for (uint64_t p = start; p < end; ++p) {
    freeSlots_.push_back(static_cast<uint32_t>((pages_[p] - arena_) / kPage));  // memory in use: on top
    pages_[p] = nullptr;
    --pageCount_;
  }
  return true;
}

int File4::LockWrite() {
  if (exclusive_ && fdWritable_) return 0;
  if (upgraded_) return 0;
  if (!fdWritable_) return r4locked;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    RegEntry* e = FindEntry(RegKey{dev_, ino_});
    if (e != nullptr && (e->shared > 1 || e->exclusive > 0)) return r4locked;
    if (!LockByte(fd_, kSetLock, F_WRLCK, kOpenLockByte)) return r4locked;
  }
  upgraded_ = true;
  return 0;
}

int File4::UnlockWrite() {
  if (!upgraded_) return 0;
  const int rc = Flush();
  if (rc != 0) return rc;  // the lock stays until what is held back reached the file
  // Other writers may come now: the copy in memory would go stale.
  DropBuffer();
  RefreshSize();
  LockByte(fd_, kSetLock, F_RDLCK, kOpenLockByte);
  upgraded_ = false;
  return 0;
}

int File4::LockIndexReading() {
  if (exclusive_ || writable_ || indexReading_) return 0;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  RegEntry* e = FindEntry(RegKey{dev_, ino_});
  if (e != nullptr && e->writers > 0) return r4locked;
  if (!LockByte(fd_, kSetLock, F_RDLCK, kWriterLockByte)) return r4locked;
  if (e != nullptr) ++e->indexReaders;
  indexReading_ = true;
  return 0;
}

void File4::UnlockIndexReading() {
  if (!indexReading_) return;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  LockByte(fd_, kSetLock, F_UNLCK, kWriterLockByte);
  if (RegEntry* e = FindEntry(RegKey{dev_, ino_})) --e->indexReaders;
  indexReading_ = false;
}

bool File4::LockAppend() {
  if (HeldAlone()) return true;
  if (!fdWritable_) return false;
  appendLocked_ = LockByte(fd_, kSetLockWait, F_WRLCK, kAppendLockByte);
  return appendLocked_;
}

void File4::UnlockAppend() {
  if (!appendLocked_) return;
  LockByte(fd_, kSetLock, F_UNLCK, kAppendLockByte);
  appendLocked_ = false;
}

int File4::BeginContent(std::unique_ptr<NewFile4>* out) {
  if (!writable_ || !fdWritable_) return e4write;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return e4write;
  auto file = std::make_unique<NewFile4>(path_);
  if (!file->Open(static_cast<unsigned>(st.st_mode & 07777))) return e4write;
  *out = std::move(file);
  return 0;
}

int File4::Replace(NewFile4& content) {
  if (!writable_ || !fdWritable_ || content.Fd() < 0) return e4write;
  // The open lock is taken on the new file before it gets the name, so no other open slips in.
  // The open description locks of `fd` stay when the temporary file's own descriptor closes.
  int fd = ::open(content.TempPath().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return e4write;
  const short type = HeldAlone() ? F_WRLCK : F_RDLCK;
  struct stat nst {};
  if (::fstat(fd, &nst) != 0 || !LockByte(fd, kSetLock, type, kOpenLockByte) ||
      (!exclusive_ && !LockByte(fd, kSetLock, F_WRLCK, kWriterLockByte))) {
    ::close(fd);
    return e4write;
  }
  if (!content.Commit()) {
    ::close(fd);
    return e4write;
  }
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& reg = Registry();
    auto it = reg.find(RegKey{dev_, ino_});
    if (it != reg.end()) {
      RegEntry moved = it->second;
      reg.erase(it);
      reg[RegKey{nst.st_dev, nst.st_ino}] = moved;
    }
    ::close(fd_);
    fd_ = fd;
    dev_ = nst.st_dev;
    ino_ = nst.st_ino;
  }
  // Nothing of the old content is kept in memory; a buffered file is read again as it is used.
  const bool wasBuffered = buffered_;
  const bool writes = writeBuffered_;
  DropBuffer();
  size_ = static_cast<uint64_t>(nst.st_size);
  diskSize_ = size_;
  if (wasBuffered) StartBuffering(writes);
  return 0;
}

int File4::ReplaceContent(std::string_view bytes) {
  std::unique_ptr<NewFile4> content;
  int rc = BeginContent(&content);
  if (rc != 0) return rc;
  if (!content->Write(0, bytes)) return e4write;
  return Replace(*content);
}

int File4::Truncate(uint64_t size) {
  if (!writable_ || !fdWritable_) return e4write;
  if (Flush() != 0) return e4write;
  // Nothing of the mapping may be touched past the new end: buffering starts again after the cut.
  const bool wasBuffered = buffered_;
  const bool writes = writeBuffered_;
  DropBuffer();
  const bool cut = Truncate4(fd_, size);
  RefreshSize();
  if (wasBuffered) StartBuffering(writes);
  return cut ? 0 : e4write;
}

}  // namespace xbase
