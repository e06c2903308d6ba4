/*
 * Packs files into a zip archive with libzip and unpacks entries again with zlib. On the writing
 * side ZipArchiveWriter::Write creates a temporary file, hands it to libzip through ArchiveOutput
 * and lets zip_close do the packing; Commit then renames the result and syncs the folder, so a
 * successful Write must come first. On the reading side UnpackZipEntries reads the archive's
 * directory, has CheckZipEntries judge the whole list and then runs UnpackOne for the wanted
 * entries. Both sides take their temporary names from CreateTemp, which draws on one process-wide
 * counter.
 */
#include "common/platform/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "common/platform/write_faults.h"

namespace plox {

namespace {

// Atomic, so that threads creating files at the same time draw different numbers; the process id
// in the name keeps processes apart.
std::atomic<unsigned> g_counter{0};
constexpr std::size_t kBlock = 256 * 1024;

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

std::string ZipOpenError(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  std::string text = zip_error_strerror(&err);
  zip_error_fini(&err);
  return text;
}

// Creates an empty, unique file beside `target` whose name ends in ".tmp$"; -1 on failure.
int CreateTemp(const std::filesystem::path& folder, const std::string& base, std::filesystem::path& path) {
  // For base NY090001.EBK, process 4242 and counter 0 the name is NY090001.EBK.4242.0.tmp$. O_EXCL
  // makes the open fail with EEXIST when a leftover file already has that name, and the next round
  // tries counter 1.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << base << "." << ::getpid() << "." << g_counter++ << ".tmp$";
    std::filesystem::path candidate = folder / name.str();
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Makes a rename durable: the new name lives in the folder, so the folder itself is fsynced. An
// empty path means the target had no folder part and stands for the current one. Failure is not
// reported, since the rename has already taken effect by then.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

struct ZipCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// Folds ASCII letters alone, whatever the locale; UTF-8 bytes stay as they are. CheckZipEntries
// and UnpackZipEntries must fold names alike, so both use it.
std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Writes the `n` bytes at `p` to `fd`; false, errno set, when the file refuses them.
bool WriteEvery(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    // A write may take fewer bytes than asked: if 100000 of 262144 go out, the next round offers
    // the remaining 162144 from where it stopped.
    const ssize_t w = io::Write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Where libzip puts the archive it writes: the writer's temporary file, through the write points
// of write_faults.h, so that a failed write or a full drive is met there as at every other write
// of the suite.
class ArchiveOutput {
 public:
  explicit ArchiveOutput(std::filesystem::path path) : path_(std::move(path)) { zip_error_init(&error_); }
  ~ArchiveOutput() {
    CloseFile();
    zip_error_fini(&error_);
  }
  // libzip keeps the address of this object as its callback state, and the descriptor has one
  // owner, so copies are ruled out.
  ArchiveOutput(const ArchiveOutput&) = delete;
  ArchiveOutput& operator=(const ArchiveOutput&) = delete;

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ArchiveOutput*>(state)->Command(data, length, command);
  }

 private:
  // Keeps the codes for the ZIP_SOURCE_ERROR command, by which libzip asks for the reason after a
  // -1.
  zip_int64_t Fail(int zipError, int systemError) {
    zip_error_set(&error_, zipError, systemError);
    return -1;
  }
  // Resetting fd_ lets calls repeat: rollback, remove and the destructor can follow one another
  // without closing a number that has since been given to another file.
  void CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      // Tells libzip which commands it may send; the list ends with -1. A command added here needs
      // its own case below, or it falls to ZIP_ER_OPNOTSUPP.
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                                              ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
                                              ZIP_SOURCE_REMOVE, -1);
      // A new archive: there is nothing to read.
      case ZIP_SOURCE_STAT: return Fail(ZIP_ER_READ, ENOENT);
      // The reading commands have no work to do and report success, READ with 0 bytes. FREE
      // releases nothing either, because the unique_ptr in ZipArchiveWriter::Write owns the
      // object.
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_READ:
      case ZIP_SOURCE_TELL:
      case ZIP_SOURCE_FREE: return 0;
      // No O_CREAT, because CreateTemp has made the file; O_TRUNC starts it empty if libzip begins
      // again.
      case ZIP_SOURCE_BEGIN_WRITE:
        CloseFile();
        fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd_ < 0 ? Fail(ZIP_ER_OPEN, errno) : 0;
      case ZIP_SOURCE_WRITE:
        if (!WriteEvery(fd_, static_cast<const char*>(data), static_cast<std::size_t>(length)))
          return Fail(ZIP_ER_WRITE, errno);
        return static_cast<zip_int64_t>(length);
      // libzip goes back to complete an entry's local header once the packed size and CRC are
      // known, so the output must be seekable.
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
        if (args == nullptr) return -1;
        return ::lseek(fd_, static_cast<off_t>(args->offset), args->whence) < 0 ? Fail(ZIP_ER_SEEK, errno) : 0;
      }
      case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        return at < 0 ? Fail(ZIP_ER_TELL, errno) : static_cast<zip_int64_t>(at);
      }
      // Synced before the close, so that the bytes are on the drive before Commit renames the
      // file. errno is kept right after the sync, since close may overwrite it.
      case ZIP_SOURCE_COMMIT_WRITE: {
        const bool synced = io::Fsync(fd_) == 0;
        const int error = errno;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!synced) return Fail(ZIP_ER_WRITE, error);
        return closed ? 0 : Fail(ZIP_ER_WRITE, errno);
      }
      // What was written goes with the writer's temporary file.
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE: CloseFile(); return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
      default: return Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  std::filesystem::path path_;
  int fd_ = -1;
  zip_error_t error_;
};

// What the writer's callbacks share while libzip packs: the entries packed so far (libzip reports
// its progress at each entry's start) and whether to go on.
struct PackProgress {
  std::size_t entries = 0;
  std::size_t done = 0;
  const std::function<bool(std::size_t done)>* goOn = nullptr;
};

}  // namespace

ZipArchiveWriter::ZipArchiveWriter(std::filesystem::path target) : target_(std::move(target)) {}

ZipArchiveWriter::~ZipArchiveWriter() { Discard(); }

// An empty temp_ means that nothing is pending, so repeated calls do nothing. A failed removal is
// ignored, as the destructor has nobody to report it to.
void ZipArchiveWriter::Discard() {
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    temp_.clear();
  }
}

bool ZipArchiveWriter::Write(const std::vector<ZipInput>& inputs, const std::function<bool(std::size_t done)>& goOn) {
  Discard();
  error_.clear();
  std::filesystem::path folder = target_.parent_path();
  std::filesystem::path temp;
  int fd = CreateTemp(folder, target_.filename().string(), temp);
  if (fd < 0) {
    error_ = "cannot create a temporary file beside " + target_.string() + ": " + std::strerror(errno);
    return false;
  }
  // Recorded before a byte is written, so that Discard and the destructor can remove the file on
  // the ways out below.
  temp_ = temp;
  if (inputs.empty()) {
    // libzip writes no file for an archive without entries: the end record alone is one.
    static const char kEmpty[22] = {'P', 'K', 5, 6};
    const bool ok = io::Write(fd, kEmpty, sizeof kEmpty) == static_cast<ssize_t>(sizeof kEmpty) && io::Fsync(fd) == 0;
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
      error_ = "cannot write " + temp_.string() + ": " + std::strerror(ok ? errno : error);
      Discard();
      return false;
    }
    return true;
  }
  ::close(fd);
  // Declared before `handle` and so destroyed after it, because zip_discard may still call back
  // into it. ArchiveOutput opens the file again by its path, which is why the descriptor from
  // CreateTemp was closed just above.
  auto output = std::make_unique<ArchiveOutput>(temp_);
  zip_error_t openError;
  zip_error_init(&openError);
  zip_source_t* destination = zip_source_function_create(&ArchiveOutput::Callback, output.get(), &openError);
  // On success the archive takes over `destination`; on failure it stays with the caller, who has
  // to free it.
  zip_t* za = destination == nullptr ? nullptr : zip_open_from_source(destination, ZIP_CREATE | ZIP_TRUNCATE, &openError);
  if (za == nullptr) {
    error_ = "cannot create " + temp_.string() + ": " + zip_error_strerror(&openError);
    zip_error_fini(&openError);
    if (destination != nullptr) zip_source_free(destination);
    Discard();
    return false;
  }
  zip_error_fini(&openError);
  ZipHandle handle(za);
  PackProgress progress;
  progress.entries = inputs.size();
  progress.goOn = goOn ? &goOn : nullptr;
  if (progress.goOn != nullptr) {
    zip_register_progress_callback_with_state(
        za, 0.0,
        [](zip_t*, double part, void* state) {
          auto* p = static_cast<PackProgress*>(state);
          // Adding 0.5 rounds to the nearest whole entry: with 4 entries a part of 0.5 gives 2.5
          // and so 2, while 0.7499 gives 3.4996 and so 3, where plain truncation would say 2.
          const double done = part * static_cast<double>(p->entries) + 0.5;
          p->done = std::min(p->entries, static_cast<std::size_t>(done < 0 ? 0 : done));
        },
        nullptr, &progress);
    zip_register_cancel_callback_with_state(
        za,
        [](zip_t*, void* state) -> int {
          auto* p = static_cast<PackProgress*>(state);
          // libzip cancels on a non-zero return, the reverse of goOn's answer.
          return (*p->goOn)(p->done) ? 0 : 1;
        },
        nullptr, &progress);
  }
  for (const ZipInput& input : inputs) {
    // The same name rule CheckZipEntries applies on reading, so no name goes in that it would
    // refuse later.
    if (!IsPlainEntryName(input.entryName)) {
      error_ = "the entry name \"" + input.entryName + "\" is not a plain file name";
      Discard();
      return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(input.file, ec)) {
      error_ = "cannot read " + input.file.string() + ": no such file";
      Discard();
      return false;
    }
    // Start 0 and length -1 take the whole file. The bytes are read while zip_close packs, so the
    // input must stay in place until then.
    zip_source_t* source = zip_source_file(za, input.file.c_str(), 0, -1);
    if (source == nullptr) {
      error_ = "cannot read " + input.file.string() + ": " + zip_strerror(za);
      Discard();
      return false;
    }
    // Without ZIP_FL_OVERWRITE, a name that was added before makes this fail.
    zip_int64_t index = zip_file_add(za, input.entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      error_ = "cannot add " + input.entryName + ": " + zip_strerror(za);
      // zip_file_add takes the source over only when it succeeds.
      zip_source_free(source);
      Discard();
      return false;
    }
    // zlib's default level: libzip's own default (the best compression) costs several times the
    // time for a few per cent of a batch's size.
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
  }
  // The packing happens here, and with it the progress and cancel callbacks. On success zip_close
  // frees the archive, so `handle` must let go of it afterwards or ZipCloser would discard it a
  // second time. On failure the archive stays valid, and its error has to be read before the
  // handle is reset.
  if (zip_close(za) != 0) {
    stopped_ = zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
    error_ = stopped_ ? std::string("stopped") : "cannot write " + target_.string() + ": " + zip_strerror(za);
    stoppedAfter_ = progress.done;
    handle.reset();
    Discard();
    return false;
  }
  (void)handle.release();
  return true;
}

bool ZipArchiveWriter::Commit() {
  if (temp_.empty()) {
    // Keeps the reason of a failed Write, if there is one.
    if (error_.empty()) error_ = "no archive was written for " + target_.string();
    return false;
  }
  // rename replaces the target in one step; both names are in the same folder. On failure temp_
  // stays set, so Commit may be called again, or the destructor removes the file.
  if (io::Rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = "cannot rename " + temp_.string() + " to " + target_.string() + ": " + std::strerror(errno);
    return false;
  }
  temp_.clear();
  SyncFolder(target_.parent_path());
  return true;
}

bool WriteZipArchive(const std::filesystem::path& target, const std::vector<ZipInput>& inputs,
                     std::string* error) {
  ZipArchiveWriter writer(target);
  if (!writer.Write(inputs) || !writer.Commit()) {
    SetError(error, writer.Error());
    return false;
  }
  return true;
}

namespace {

bool OpenForReading(const std::filesystem::path& archive, ZipHandle& handle, std::string* error) {
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (za == nullptr) {
    SetError(error, "cannot read the archive " + archive.string() + ": " + ZipOpenError(code));
    return false;
  }
  handle.reset(za);
  return true;
}

bool ReadDirectory(zip_t* za, const std::filesystem::path& archive, std::vector<ZipEntry>& entries,
                   std::string* error) {
  zip_int64_t count = zip_get_num_entries(za, 0);
  // Filled apart and moved at the end, so `entries` keeps its old content on failure.
  std::vector<ZipEntry> out;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // ZIP_FL_ENC_RAW leaves names as the bytes stored, without conversion, so the checks judge the
    // archive's own spelling.
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0) {
      SetError(error, "cannot read the archive " + archive.string() + ": " + zip_strerror(za));
      return false;
    }
    ZipEntry entry;
    // `valid` tells which fields libzip filled in. A missing name becomes empty, which
    // IsPlainEntryName refuses.
    entry.name = (st.valid & ZIP_STAT_NAME) && st.name != nullptr ? st.name : "";
    entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    entry.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    entry.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
    entry.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) == 0) {
      if (opsys == ZIP_OPSYS_UNIX) {
        // The upper 16 bits hold the Unix mode: 0120777 there masks to 0120000, a symbolic link. A
        // mode without type bits, such as 0600, counts as a file, because some writers leave the
        // type out.
        unsigned mode = attributes >> 16;
        if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG) entry.regularFile = false;
      }
      if ((attributes & 0x10) != 0) entry.regularFile = false;  // the DOS folder attribute
    }
    out.push_back(std::move(entry));
  }
  entries = std::move(out);
  return true;
}

}  // namespace

bool ReadZipDirectory(const std::filesystem::path& archive, std::vector<ZipEntry>& entries,
                      std::string* error) {
  ZipHandle handle;
  if (!OpenForReading(archive, handle, error)) return false;
  return ReadDirectory(handle.get(), archive, entries, error);
}

bool IsPlainEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Taken as unsigned char, so that UTF-8 bytes from 0x80 up do not turn negative and fall below
  // 0x20. The loop goes by the string's length and so meets an embedded NUL.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

std::string CheckZipEntries(const std::vector<ZipEntry>& entries) {
  std::set<std::string> seen;
  for (const ZipEntry& entry : entries) {
    if (!IsPlainEntryName(entry.name)) return "The entry \"" + entry.name + "\" is not a plain file name.";
    if (!entry.regularFile) return "The entry \"" + entry.name + "\" is not a file.";
    if (entry.encrypted) return "The entry \"" + entry.name + "\" is encrypted.";
    if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE)
      return "The entry \"" + entry.name + "\" is packed by an unknown method.";
    // After A.DBF, an entry a.dbf folds to a name already in the set and is refused, since the
    // lookup in UnpackZipEntries could not tell the two apart.
    if (!seen.insert(Upper(entry.name)).second)
      return "The entry \"" + entry.name + "\" appears twice in the archive.";
  }
  return {};
}

void DiscardUnpacked(std::vector<UnpackedEntry>& unpacked) {
  for (const UnpackedEntry& entry : unpacked) {
    std::error_code ec;
    std::filesystem::remove(entry.tempPath, ec);
  }
  unpacked.clear();
}

namespace {

// Unpacks one checked entry into a new temporary file of `folder`.
// Writes `n` bytes to `fd`; false, `why` set, on failure.
bool WriteAll(int fd, const char* p, std::size_t n, const std::filesystem::path& temp, std::string& why) {
  if (WriteEvery(fd, p, n)) return true;
  why = std::string("cannot write ") + temp.string() + ": " + std::strerror(errno);
  return false;
}

// Unpacks one entry into a temporary file of `folder`. The entry's packed bytes are read as they
// stand and inflated here, so that the size and the CRC are checked once, against the directory.
bool UnpackOne(zip_t* za, zip_uint64_t index, const ZipEntry& entry, const std::filesystem::path& folder,
               std::filesystem::path& temp, std::string& why) {
  zip_file_t* zf = zip_fopen_index(za, index, ZIP_FL_COMPRESSED);
  if (zf == nullptr) {
    why = zip_strerror(za);
    return false;
  }
  int fd = CreateTemp(folder, entry.name, temp);
  if (fd < 0) {
    why = std::string("cannot create a file in ") + folder.string() + ": " + std::strerror(errno);
    zip_fclose(zf);
    return false;
  }
  const bool deflated = entry.method == ZIP_CM_DEFLATE;
  z_stream z{};
  // Negative window bits select raw deflate, the form used inside a zip, without the zlib header
  // and trailer.
  bool ok = !deflated || inflateInit2(&z, -MAX_WBITS) == Z_OK;
  if (!ok) why = "the entry cannot be inflated";
  std::vector<char> packed(kBlock);
  std::vector<char> block(kBlock);
  std::uint64_t total = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  // A stored entry has no end mark of its own, so it counts as ended from the start and its length
  // is left to the size check.
  bool ended = !deflated;
  // Takes `n` unpacked bytes: counted against the directory's size, CRC'd and written.
  auto take = [&](const char* p, std::size_t n) {
    total += n;
    // Checked before the write, so an entry that inflates past its stated size is cut off early:
    // with size 100 and 90 bytes taken, 20 more make 110 and are not written.
    if (total > entry.size) {
      why = "the entry is longer than the archive's directory says";
      return false;
    }
    crc = crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n));
    return WriteAll(fd, p, n, temp, why);
  };
  while (ok) {
    zip_int64_t n = zip_fread(zf, packed.data(), packed.size());
    if (n < 0) {
      why = zip_file_strerror(zf);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!deflated) {
      ok = take(packed.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (ended) {
      why = "the entry holds bytes after its end";
      ok = false;
      break;
    }
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(n);
    // One packed block can inflate to several output blocks, so inflate runs with fresh output
    // space until the input is used up or the stream ends.
    while (ok && z.avail_in > 0 && !ended) {
      z.next_out = reinterpret_cast<Bytef*>(block.data());
      z.avail_out = static_cast<uInt>(block.size());
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        why = "the entry's packed bytes are damaged";
        ok = false;
        break;
      }
      ok = take(block.data(), block.size() - z.avail_out);
      ended = rc == Z_STREAM_END;
    }
    // What inflate holds back once the input is used up.
    while (ok && !ended && z.avail_in == 0) {
      z.next_out = reinterpret_cast<Bytef*>(block.data());
      z.avail_out = static_cast<uInt>(block.size());
      const int rc = inflate(&z, Z_NO_FLUSH);
      // With no input left this means that nothing was held back, not that the data is damaged;
      // the next zip_fread brings more.
      if (rc == Z_BUF_ERROR) break;
      if (rc != Z_OK && rc != Z_STREAM_END) {
        why = "the entry's packed bytes are damaged";
        ok = false;
        break;
      }
      ok = take(block.data(), block.size() - z.avail_out);
      ended = rc == Z_STREAM_END;
      if (z.avail_out != 0 && rc == Z_OK) break;
    }
  }
  if (deflated) inflateEnd(&z);
  // The close comes first in the condition so that it happens on failure too, and the test of `ok`
  // keeps the first reason found.
  if (zip_fclose(zf) != 0 && ok) {
    why = "the entry cannot be read to its end";
    ok = false;
  }
  if (ok && !ended) {
    why = "the entry's packed bytes end too soon";
    ok = false;
  }
  if (ok && total != entry.size) {
    why = "the entry is shorter than the archive's directory says";
    ok = false;
  }
  if (ok && static_cast<std::uint32_t>(crc) != entry.crc) {
    why = "the entry's CRC does not match";
    ok = false;
  }
  // Write errors can surface as late as the sync or the close, so the entry counts as unpacked
  // after both.
  if (ok && io::Fsync(fd) != 0) {
    why = std::string("cannot write ") + temp.string() + ": " + std::strerror(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    why = std::string("cannot write ") + temp.string() + ": " + std::strerror(errno);
    ok = false;
  }
  // The caller gets either a complete file or no path: `temp` is emptied along with the removal.
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    temp.clear();
  }
  return ok;
}

}  // namespace

bool UnpackZipEntries(const std::filesystem::path& archive, const std::vector<std::string>& names,
                      const std::filesystem::path& folder, std::vector<UnpackedEntry>& unpacked,
                      std::string* error, const std::function<bool(std::size_t done)>& goOn, bool* stopped) {
  unpacked.clear();
  if (stopped != nullptr) *stopped = false;
  ZipHandle handle;
  if (!OpenForReading(archive, handle, error)) return false;
  std::vector<ZipEntry> entries;
  if (!ReadDirectory(handle.get(), archive, entries, error)) return false;
  // Judges unwanted entries too, and before a file is created, so one bad entry refuses the
  // archive as a whole.
  std::string refusal = CheckZipEntries(entries);
  if (!refusal.empty()) {
    SetError(error, refusal);
    return false;
  }
  std::vector<UnpackedEntry> out;
  std::set<std::string> wanted;
  for (const std::string& name : names) wanted.insert(Upper(name));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& entry = entries[i];
    // Case does not matter, so ny090001.dbf finds NY090001.DBF. A name that matches no entry
    // raises no error here; it is simply absent from `unpacked`.
    if (!names.empty() && wanted.count(Upper(entry.name)) == 0) continue;
    if (goOn && !goOn(out.size())) {
      DiscardUnpacked(out);
      if (stopped != nullptr) *stopped = true;
      SetError(error, "stopped");
      return false;
    }
    std::filesystem::path temp;
    std::string why;
    // ReadDirectory adds one entry per index, so `i` is also libzip's index. UnpackOne removes its
    // own file on failure, and DiscardUnpacked the earlier ones.
    if (!UnpackOne(handle.get(), i, entry, folder, temp, why)) {
      DiscardUnpacked(out);
      SetError(error, "The entry \"" + entry.name + "\" cannot be restored: " + why + ".");
      return false;
    }
    out.push_back({entry.name, temp});
  }
  unpacked = std::move(out);
  return true;
}

bool FileCrc32(const std::filesystem::path& file, std::uint32_t& crc, std::uint64_t& size) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<char> block(kBlock);
  uLong value = crc32(0L, Z_NULL, 0);
  std::uint64_t total = 0;
  std::size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) {
    // crc32 carries on from the value so far, so the result does not depend on the block size.
    value = crc32(value, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(n));
    total += n;
  }
  // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
  // before fclose.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) return false;
  // Set on success alone; an empty file gives CRC 0 and size 0.
  crc = static_cast<std::uint32_t>(value);
  size = total;
  return true;
}

}  // namespace plox
