// The file layer of the engine: open locks, the registry of this process's open files, and the
// optional in-memory copy of a file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "common/xbase/xbase_internal.h"

namespace xbase {

namespace {

namespace fs = std::filesystem;

// Lock bytes lie far past any table data, so that they never stand in the way of reading.
constexpr off_t kOpenLockByte = 0x7FFFFFFE;
constexpr off_t kAppendLockByte = 0x7FFFFFFD;
constexpr off_t kWriterLockByte = 0x7FFFFFFC;
constexpr uint64_t kPage = 64 * 1024;
constexpr uint64_t kHugePage = 2 * 1024 * 1024;

uint64_t RoundUp(uint64_t n, uint64_t to) { return (n + to - 1) / to * to; }

// Memory of our own for a file's bytes: anonymous pages, in huge pages where the system gives
// them, so that a growing table neither copies itself nor faults page by page.
char* MapMemory(uint64_t capacity) {
  void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (capacity >= kHugePage) ::madvise(p, capacity, MADV_HUGEPAGE);
  return static_cast<char*>(p);
}

uint64_t CapacityFor(uint64_t size) {
  const uint64_t cap = RoundUp(std::max<uint64_t>(size, kPage), kPage);
  return cap >= kHugePage ? RoundUp(cap, kHugePage) : cap;
}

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
  if (!PassPoint(EIO)) return false;
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool SyncFolder4(const fs::path& folder) {
  if (!PassPoint(EIO)) return false;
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
  if (!PassPoint(ENOSPC)) return false;
  int rc;
  do {
    rc = ::ftruncate(fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool Rename4(const fs::path& from, const fs::path& to) {
  if (!PassPoint(EIO)) return false;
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

bool PwriteAll(int fd, const void* src, size_t count, uint64_t offset) {
  if (!PassPoint(ENOSPC)) return false;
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
  if (fd_ >= 0) {
    Unmap();
    ::close(fd_);
    Unregister(RegKey{dev_, ino_}, exclusive_, writable_ && !exclusive_);
  }
  if (own_ != nullptr) ::munmap(own_, capacity_);
}

void File4::DropBuffer() {
  writeBuffered_ = false;
  buffered_ = false;
  Unmap();
  if (own_ != nullptr) ::munmap(own_, capacity_);
  own_ = nullptr;
  mem_ = nullptr;
  capacity_ = 0;
  dirty_.clear();
  anyDirty_ = false;
}

void File4::Unmap() {
  if (map_ != nullptr) {
    ::munmap(map_, mapLen_);
    map_ = nullptr;
    mapLen_ = 0;
    mem_ = own_;
  }
}

bool File4::Materialize() {
  if (map_ == nullptr) return true;
  if (own_ == nullptr) {
    const uint64_t cap = CapacityFor(size_ + size_ / 4);
    own_ = MapMemory(cap);
    if (own_ == nullptr) return false;
    capacity_ = cap;
  } else if (!EnsureCapacity(size_)) {
    return false;
  }
  std::memcpy(own_, map_, size_);
  Unmap();
  mem_ = own_;
  return true;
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

bool File4::Read(uint64_t offset, void* dst, size_t count) const {
  if (count == 0) return true;
  if (buffered_) {
    if (offset > size_ || count > size_ - offset) return false;
    std::memcpy(dst, mem_ + offset, count);
    return true;
  }
  return PreadAll(fd_, dst, count, offset);
}

bool File4::EnsureCapacity(uint64_t size) {
  // Only memory of our own grows; a mapped file is first copied (Materialize).
  if (size <= capacity_ && own_ != nullptr) return true;
  const uint64_t cap = CapacityFor(std::max<uint64_t>(size, capacity_ * 2));
  char* p = nullptr;
  if (own_ == nullptr) {
    p = MapMemory(cap);
    if (p == nullptr) return false;
    if (size_ > 0 && mem_ != nullptr) std::memcpy(p, mem_, size_);
  } else {
    void* q = ::mremap(own_, capacity_, cap, MREMAP_MAYMOVE);
    if (q == MAP_FAILED) return false;
    p = static_cast<char*>(q);
    if (cap >= kHugePage) ::madvise(p, cap, MADV_HUGEPAGE);
  }
  own_ = p;
  capacity_ = cap;
  mem_ = own_;
  return true;
}

void File4::MarkDirty(uint64_t offset, uint64_t count) {
  if (count == 0) return;
  const uint64_t first = offset / kPage;
  const uint64_t last = (offset + count - 1) / kPage;
  if (dirty_.size() <= last) dirty_.resize(last + 1, 0);
  for (uint64_t p = first; p <= last; ++p) dirty_[p] = 1;
  anyDirty_ = true;
}

bool File4::WriteThrough(uint64_t offset, const void* src, size_t count) {
  if (!PwriteAll(fd_, src, count, offset)) return false;
  diskSize_ = std::max(diskSize_, offset + count);
  return true;
}

bool File4::Write(uint64_t offset, const void* src, size_t count) {
  if (!writable_ || !fdWritable_) return false;
  if (count == 0) return true;
  if (!buffered_) {
    if (!WriteThrough(offset, src, count)) return false;
    size_ = std::max(size_, offset + count);
    return true;
  }
  const uint64_t end = offset + count;
  if (!Materialize()) return false;
  if (end > size_) {
    if (!EnsureCapacity(end)) return false;
    if (offset > size_) std::memset(mem_ + size_, 0, offset - size_);
  }
  if (!writeBuffered_ && !WriteThrough(offset, src, count)) return false;
  std::memcpy(mem_ + offset, src, count);
  if (writeBuffered_) {
    // A gap between the old end and the write belongs to the file too.
    MarkDirty(std::min(offset, size_), end - std::min(offset, size_));
  }
  size_ = std::max(size_, end);
  return true;
}

bool File4::WriteNow(uint64_t offset, const void* src, size_t count) {
  if (!writeBuffered_) return Write(offset, src, count);
  const uint64_t end = offset + count;
  if (!Materialize() || (end > size_ && !EnsureCapacity(end))) return false;
  if (!WriteThrough(offset, src, count)) return false;
  if (end > size_) {
    // A gap between the copy's end and these bytes stays to be written with the copy.
    if (offset > size_) {
      std::memset(mem_ + size_, 0, offset - size_);
      MarkDirty(size_, offset - size_);
    }
    size_ = end;
  }
  std::memcpy(mem_ + offset, src, count);
  return true;
}

int File4::Sync() {
  if (fd_ < 0 || !fdWritable_) return 0;
  return Sync4(fd_) ? 0 : e4write;
}

bool File4::Truncate(uint64_t size) {
  if (!writable_ || !fdWritable_) return false;
  if (buffered_) {
    if (!Materialize()) return false;
    if (size > size_) {
      if (!EnsureCapacity(size)) return false;
      std::memset(mem_ + size_, 0, size - size_);
      if (writeBuffered_) MarkDirty(size_, size - size_);
    }
    size_ = size;
    if (writeBuffered_) return true;
  }
  if (!Truncate4(fd_, size)) return false;
  size_ = size;
  diskSize_ = size;
  return true;
}

int File4::StartBuffering(bool writes) {
  if (!buffered_) {
    const uint64_t size = RefreshSize();
    // Mapped while only read: no copy of a table that is only looked at. The open lock keeps
    // the suite's other programs from shrinking the file meanwhile.
    void* map = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd_, 0) : MAP_FAILED;
    if (map != MAP_FAILED) {
      map_ = static_cast<char*>(map);
      mapLen_ = size;
      mem_ = map_;
    } else {
      const uint64_t cap = CapacityFor(size);
      char* own = MapMemory(cap);
      if (own == nullptr) return e4memory;
      if (size > 0 && !PreadAll(fd_, own, size, 0)) {
        ::munmap(own, cap);
        return e4read;
      }
      if (own_ != nullptr) ::munmap(own_, capacity_);
      own_ = own;
      capacity_ = cap;
      mem_ = own_;
    }
    size_ = size;
    diskSize_ = size;
    buffered_ = true;
  }
  if (writes && writable_ && fdWritable_ && HeldAlone()) writeBuffered_ = true;
  return 0;
}

int File4::Flush() {
  if (!writeBuffered_ || fd_ < 0) return 0;
  if (anyDirty_) {
    const uint64_t pages = dirty_.size();
    for (uint64_t p = 0; p < pages;) {
      if (!dirty_[p]) {
        ++p;
        continue;
      }
      uint64_t q = p;
      while (q < pages && dirty_[q]) ++q;
      const uint64_t start = p * kPage;
      const uint64_t end = std::min(q * kPage, size_);
      if (start < end && !WriteThrough(start, mem_ + start, end - start)) return e4write;
      p = q;
    }
    std::fill(dirty_.begin(), dirty_.end(), 0);
    anyDirty_ = false;
  }
  if (diskSize_ != size_) {
    if (!Truncate4(fd_, size_)) return e4write;
    diskSize_ = size_;
  }
  return 0;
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

}  // namespace xbase
