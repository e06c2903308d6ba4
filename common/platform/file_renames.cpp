#include "common/platform/file_renames.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/temporary_files.h"
#include "common/platform/write_faults.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

void Tell(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
}

// Something (a file, a folder, a link followed or not) stands under `path`.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Writes the `size` bytes at `data` to `fd`; false, errno set (EIO for a write that took
// nothing), when the file refuses them.
bool WriteWhole(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t put = io::Write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// fsync, asked again when a signal interrupts it.
int FsyncWhole(int fd) {
  int rc;
  do {
    rc = io::Fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// Writes a file's data to the disk; false, `why` saying so, when it cannot be opened or synced.
bool SyncFile(const fs::path& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Tell(why, path.string() + " could not be opened: " + std::strerror(errno));
    return false;
  }
  const int rc = FsyncWhole(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0) Tell(why, path.string() + " could not be synced: " + std::strerror(error));
  return rc == 0;
}

}  // namespace

bool CopyIntoStaging(const fs::path& source, const fs::path& staging, std::string* why) {
  const fs::path target = staging / source.filename();
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Tell(why, source.string() + " could not be opened: " + std::strerror(errno));
    return false;
  }
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    Tell(why, target.string() + " could not be made: " + std::strerror(errno));
    ::close(in);
    return false;
  }
  bool ok = true;
  // The kernel copies without a pass through this program; where the file system cannot, the
  // bytes go through a buffer from where the kernel stopped.
  bool inKernel = true;
  std::vector<char> block;
  for (;;) {
    ssize_t n;
    if (inKernel) {
      n = WriteFails(WriteOp::kWrite) ? -1 : ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EOPNOTSUPP || errno == EINVAL)) {
        inKernel = false;
        continue;
      }
    } else {
      if (block.empty()) block.resize(1 << 16);
      n = ::read(in, block.data(), block.size());
      if (n > 0 && !WriteWhole(out, block.data(), static_cast<size_t>(n))) n = -1;
    }
    if (n > 0) continue;
    if (n == 0) break;
    if (errno == EINTR) continue;
    Tell(why, source.string() + " could not be copied to " + target.string() + ": " + std::strerror(errno));
    ok = false;
    break;
  }
  ::close(in);
  // The copy starts on its way to the disk while the caller works on it; the sync before the
  // swap then finds most of it written.
  if (ok) ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (::close(out) != 0 && ok) {
    Tell(why, target.string() + " could not be written: " + std::strerror(errno));
    ok = false;
  }
  if (!ok) ::unlink(target.c_str());
  return ok;
}

bool RenameNoReplace(const fs::path& from, const fs::path& to, std::string* why) {
  if (WriteFails(WriteOp::kRename)) {
    Tell(why, from.string() + " could not be renamed to " + to.string() + ": " + std::strerror(errno));
    return false;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int error = errno;
  // A file system without the flag: a second link under the new name, which fails on an existing
  // name as the rename would, and then the old name removed.
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
    if (::link(from.c_str(), to.c_str()) == 0) {
      if (::unlink(from.c_str()) == 0) return true;
      error = errno;
      ::unlink(to.c_str());
    } else {
      error = errno;
    }
  }
  Tell(why, from.string() + " could not be renamed to " + to.string() + ": " + std::strerror(error));
  return false;
}

namespace {

// Renames each in turn, never over an existing name; `done` counts those done. False, `why`
// saying which and why, at the first that fails.
bool RenameInTurn(const std::vector<FileRename>& renames, size_t& done, std::string* why) {
  for (done = 0; done < renames.size(); ++done) {
    const FileRename& r = renames[done];
    if (Exists(r.to)) {
      Tell(why, r.to.string() + " exists already");
      return false;
    }
    std::error_code ec;
    io::Rename(r.from, r.to, ec);
    if (ec) {
      Tell(why, r.from.string() + " could not be renamed to " + r.to.string() + ": " + ec.message());
      return false;
    }
  }
  return true;
}

// Undoes the first `done` renames in reverse order; false when one of them could not go back.
bool UndoRenames(const std::vector<FileRename>& renames, size_t done) {
  bool all = true;
  while (done > 0) {
    --done;
    std::error_code ec;
    io::Rename(renames[done].to, renames[done].from, ec);
    if (ec) all = false;
  }
  return all;
}

}  // namespace

bool RenameAllOrNone(const std::vector<FileRename>& renames, std::string* why) {
  size_t done = 0;
  if (RenameInTurn(renames, done, why)) return true;
  static_cast<void>(UndoRenames(renames, done));
  return false;
}

// ---- the record of a swap ------------------------------------------------------------------------

namespace {

constexpr std::string_view kRecordHeading = "PLOX swap record 1\n";

bool IsRecordName(std::string_view name) { return name.starts_with(kSwapRecordName); }

// What a record holds: the backup folder's name (in the folder swapped into), the files set
// aside from that folder into the backup folder and the files moved in from the staging folder,
// each in the order of its renames. A name keeps its own name on both sides of its rename.
struct SwapPlan {
  std::string backup;
  std::vector<std::string> aside;
  std::vector<std::string> in;
};

void PutName(std::string& text, char kind, const std::string& name) {
  text += kind;
  text += ' ';
  text += std::to_string(name.size());
  text += ' ';
  text += name;
  text += '\n';
}

// The record's text: its heading, "B", "A" and "I" lines of a length and a name (a name may hold
// any byte but '/' and NUL), and "E" at its end, so that a record cut short is never read as a
// whole one.
std::string RecordText(const SwapPlan& plan) {
  std::string text(kRecordHeading);
  PutName(text, 'B', plan.backup);
  for (const std::string& name : plan.aside) PutName(text, 'A', name);
  for (const std::string& name : plan.in) PutName(text, 'I', name);
  text += "E\n";
  return text;
}

std::optional<SwapPlan> ParseRecord(std::string_view text) {
  if (text.substr(0, kRecordHeading.size()) != kRecordHeading) return std::nullopt;
  text.remove_prefix(kRecordHeading.size());
  SwapPlan plan;
  bool backup = false;
  while (!text.empty()) {
    const char kind = text[0];
    if (kind == 'E') {
      if (text != "E\n" || !backup) return std::nullopt;
      return plan;
    }
    if (text.size() < 4 || text[1] != ' ') return std::nullopt;
    size_t at = 2;
    size_t length = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at < 12) length = length * 10 + static_cast<size_t>(text[at++] - '0');
    if (at == 2 || at >= text.size() || text[at] != ' ' || text.size() - at - 1 < length + 1) return std::nullopt;
    const std::string name(text.substr(at + 1, length));
    if (text[at + 1 + length] != '\n' || !IsPlainFileName(name)) return std::nullopt;
    text.remove_prefix(at + 2 + length);
    switch (kind) {
      case 'B':
        if (backup) return std::nullopt;
        plan.backup = name;
        backup = true;
        break;
      case 'A': plan.aside.push_back(name); break;
      case 'I': plan.in.push_back(name); break;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

bool NamesBatch(const SwapPlan& plan, std::string_view batch) {
  if (batch.empty()) return true;
  auto ofBatch = [&](const std::string& name) {
    return name.size() >= batch.size() && EqualsNoCase(std::string_view(name).substr(0, batch.size()), batch);
  };
  return std::any_of(plan.aside.begin(), plan.aside.end(), ofBatch) || std::any_of(plan.in.begin(), plan.in.end(), ofBatch);
}

// The record of a swap that is running: written whole before its first rename (under a temporary
// name, synced, renamed into place), locked by this program from its first byte until it is
// closed, and removed once the swap is done or wholly undone.
class TSwapRecordFile {
 public:
  TSwapRecordFile() = default;
  TSwapRecordFile(const TSwapRecordFile&) = delete;
  TSwapRecordFile& operator=(const TSwapRecordFile&) = delete;
  ~TSwapRecordFile() { Close(); }

  bool Write(const fs::path& staging, const std::string& text, std::string* why) {
    path_ = staging / kSwapRecordName;
    fs::path temp;
    const int fd = CreateTemporaryFile(path_, O_RDWR, 0644, &temp);
    if (fd < 0) {
      Tell(why, path_.string() + " could not be made: " + std::strerror(errno));
      return false;
    }
    bool ok = WriteWhole(fd, text.data(), text.size()) && FsyncWhole(fd) == 0;
    std::error_code ec;
    if (ok) {
      io::Rename(temp, path_, ec);
      if (ec) errno = ec.value();
      ok = !ec;
    }
    if (!ok) {
      Tell(why, path_.string() + " could not be written: " + std::strerror(errno));
      io::Unlink(temp.c_str());
      ::close(fd);
      return false;
    }
    fd_ = fd;
    return true;
  }

  // The record goes: the swap is done, or undone. False, `why` saying so, when it could not.
  bool Remove(std::string* why) {
    if (fd_ < 0) return true;
    if (io::Unlink(path_.c_str()) != 0) {
      Tell(why, path_.string() + " could not be removed: " + std::strerror(errno));
      return false;
    }
    Close();
    return true;
  }

  // The lock goes; a record still there is then one for the next recovery.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a.empty() ? fs::path(".") : a, b.empty() ? fs::path(".") : b, ec);
  return !ec && same;
}

enum class Recovery { kNone, kUndone, kUnfinished };

// Undoes the swap recorded in `staging` (a sub-folder of `folder`) when its program has gone and
// it names a file of `batch` (every swap names one of "", an unreadable record is taken to).
// kNone when there is no such record there (any more); kUnfinished, `why` saying why, when it is
// still running, cannot be read or cannot be undone. A swap of other files is left alone: the
// program that opens this batch knows nothing of theirs, which another program may have open.
Recovery RecoverSwapIn(const fs::path& folder, const fs::path& staging, std::string_view batch, std::string* why) {
  const fs::path record = staging / kSwapRecordName;
  if (!Exists(record)) return Recovery::kNone;
  if (!batch.empty()) {
    std::string text;
    if (ReadWholeFile(record, text)) {
      const std::optional<SwapPlan> plan = ParseRecord(text);
      if (plan && !NamesBatch(*plan, batch)) return Recovery::kNone;
    }
  }
  const int fd = TakeOverWriterLock(record, O_RDWR);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return Recovery::kNone;
    if (error == EAGAIN)
      Tell(why, "a swap of files into " + folder.string() + " is still running (" + staging.string() + ")");
    else
      Tell(why, "the record " + record.string() + " of a swap into " + folder.string() + " cannot be locked: " +
                    std::strerror(error));
    return Recovery::kUnfinished;
  }
  std::string text;
  char block[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, static_cast<size_t>(n));
    at += n;
  }
  const std::optional<SwapPlan> plan = ParseRecord(text);
  if (!plan) {
    ::close(fd);
    Tell(why, "the record " + record.string() + " of a swap into " + folder.string() + " cannot be read");
    return Recovery::kUnfinished;
  }
  if (!NamesBatch(*plan, batch)) {
    ::close(fd);
    return Recovery::kNone;
  }
  const fs::path backup = folder / plan->backup;
  // The files moved in go back to the staging folder, the last first; a file the swap did not
  // reach is still there.
  std::string problem;
  for (auto name = plan->in.rbegin(); problem.empty() && name != plan->in.rend(); ++name) {
    if (Exists(staging / *name) || !Exists(folder / *name)) continue;
    static_cast<void>(RenameNoReplace(folder / *name, staging / *name, &problem));
  }
  for (auto name = plan->aside.rbegin(); problem.empty() && name != plan->aside.rend(); ++name) {
    if (!Exists(backup / *name)) continue;
    static_cast<void>(RenameNoReplace(backup / *name, folder / *name, &problem));
  }
  if (problem.empty() && io::Unlink(record.c_str()) != 0)
    problem = record.string() + " could not be removed: " + std::strerror(errno);
  ::close(fd);
  if (!problem.empty()) {
    Tell(why, "a swap of files into " + folder.string() + " that was cut short cannot be undone: " + problem);
    return Recovery::kUnfinished;
  }
  std::error_code ec;
  fs::remove(backup, ec);  // empty again; a backup folder that still holds something stays
  return Recovery::kUndone;
}

}  // namespace

bool MakeStagingFolder(const fs::path& path, std::string* why) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      Tell(why, path.string() + " is not a folder");
      return false;
    }
    // The files of a swap that was cut short go back to their places before its folder is
    // emptied: some of them may be the only copies of the files it replaced.
    if (RecoverSwapIn(path.parent_path(), path, "", why) == Recovery::kUnfinished) return false;
    fs::remove_all(path, ec);
    if (ec) {
      Tell(why, path.string() + " could not be emptied: " + ec.message());
      return false;
    }
  }
  if (!fs::create_directory(path, ec) || ec) {
    Tell(why, path.string() + " could not be made: " + ec.message());
    return false;
  }
  return true;
}

void RemoveStagingFolder(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::vector<std::string> StagedFileNames(const fs::path& staging) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(kindError) && !IsRecordName(name)) names.push_back(name);
  }
  auto isTable = [](const std::string& name) {
    return name.size() >= 4 && EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".DBF");
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    if (isTable(a) != isTable(b)) return isTable(b);
    return a < b;
  });
  return names;
}

bool SwapIntoFolder(const fs::path& staging, const fs::path& folder, const fs::path& backup,
                    const std::vector<std::string>& names, std::string* why, const std::vector<std::string>& removed) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(backup, ec))) {
    Tell(why, backup.string() + " exists already");
    return false;
  }
  std::vector<FileRename> aside;
  std::vector<FileRename> in;
  for (const std::string& name : names) {
    if (!IsPlainFileName(name)) {
      Tell(why, name + " is not a plain file name");
      return false;
    }
    const fs::path staged = staging / name;
    if (!fs::exists(fs::symlink_status(staged, ec))) continue;
    if (const std::optional<fs::path> old = FindFileNoCase(folder, name)) {
      if (fs::is_directory(fs::symlink_status(*old, ec))) {
        Tell(why, old->string() + " is a folder");
        return false;
      }
      aside.push_back({*old, backup / old->filename()});
    }
    in.push_back({staged, folder / name});
  }
  // The files replaced leave in the reverse order of their new ones' arrival: the one a later
  // reader takes goes first, the one that tells it to wait last.
  std::reverse(aside.begin(), aside.end());
  for (const std::string& name : removed) {
    if (!IsPlainFileName(name)) {
      Tell(why, name + " is not a plain file name");
      return false;
    }
    if (const std::optional<fs::path> old = FindFileNoCase(folder, name)) {
      if (fs::is_directory(fs::symlink_status(*old, ec))) {
        Tell(why, old->string() + " is a folder");
        return false;
      }
      const bool replaced = std::any_of(aside.begin(), aside.end(), [&](const FileRename& r) { return r.from == *old; });
      if (!replaced) aside.push_back({*old, backup / old->filename()});
    }
  }
  if (!aside.empty() && (!fs::create_directory(backup, ec) || ec)) {
    Tell(why, backup.string() + " could not be made: " + ec.message());
    return false;
  }
  for (const FileRename& file : in) {
    if (!SyncFile(file.from, why)) {
      fs::remove(backup, ec);
      return false;
    }
  }
  std::vector<FileRename> all = aside;
  all.insert(all.end(), in.begin(), in.end());

  // The record of the swap, for the recovery of a swap cut short; only a swap whose staging and
  // backup folders stand in the folder it swaps into can be found and undone.
  TSwapRecordFile record;
  const bool recorded = !all.empty() && SameFolder(staging.parent_path(), folder) && SameFolder(backup.parent_path(), folder);
  if (recorded) {
    SwapPlan plan;
    plan.backup = backup.filename().string();
    for (const FileRename& r : aside) plan.aside.push_back(r.to.filename().string());
    for (const FileRename& r : in) plan.in.push_back(r.to.filename().string());
    if (!record.Write(staging, RecordText(plan), why)) {
      fs::remove(backup, ec);
      return false;
    }
  }
  size_t done = 0;
  // A swap done whose record cannot go would be undone by the next recovery: it is undone now.
  const bool swapped = RenameInTurn(all, done, why) && record.Remove(why);
  if (!swapped) {
    // Every file back: the record has nothing left to undo. A file that could not go back keeps
    // the record, for the next recovery to finish what this undo could not.
    if (UndoRenames(all, done)) static_cast<void>(record.Remove(nullptr));
    // Empty again when every file went back; a file that could not go back stays there.
    fs::remove(backup, ec);
    return false;
  }
  RemoveStagingFolder(backup);
  RemoveStagingFolder(staging);
  return true;
}

bool RecoverInterruptedSwaps(const fs::path& folder, std::string_view batch, std::string* why) {
  std::vector<fs::path> stagings;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    if (fs::is_directory(it->symlink_status(kindError)) && Exists(it->path() / kSwapRecordName))
      stagings.push_back(it->path());
  }
  std::sort(stagings.begin(), stagings.end());
  bool finished = true;
  for (const fs::path& staging : stagings) {
    std::string problem;
    if (RecoverSwapIn(folder, staging, batch, &problem) == Recovery::kUnfinished) {
      if (finished) Tell(why, problem);
      finished = false;
    }
  }
  return finished;
}

bool RemoveEmptyBackupFolder(const fs::path& backup, std::string* why) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(backup, ec);
  if (!fs::exists(status)) return true;
  if (fs::is_directory(status) && fs::is_empty(backup, ec) && !ec && fs::remove(backup, ec) && !ec) return true;
  Tell(why, "the files of an earlier swap are still in " + backup.string());
  return false;
}

}  // namespace plox
