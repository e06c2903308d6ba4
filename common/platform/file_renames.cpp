#include "common/platform/file_renames.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "common/platform/paths.h"
#include "common/platform/write_faults.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

void Tell(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
}

// Writes a file's data to the disk; false, `why` saying so, when it cannot be opened or synced.
bool SyncFile(const fs::path& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Tell(why, path.string() + " could not be opened: " + std::strerror(errno));
    return false;
  }
  int rc;
  do {
    rc = io::Fsync(fd);
  } while (rc != 0 && errno == EINTR);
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
      for (ssize_t done = 0; n > 0 && done < n;) {
        const ssize_t put = io::Write(out, block.data() + done, static_cast<size_t>(n - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
          if (put == 0) errno = EIO;
          n = -1;
          break;
        }
        done += put;
      }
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

bool RenameAllOrNone(const std::vector<FileRename>& renames, std::string* why) {
  size_t done = 0;
  for (; done < renames.size(); ++done) {
    const FileRename& r = renames[done];
    std::error_code ec;
    if (fs::exists(fs::symlink_status(r.to, ec))) {
      Tell(why, r.to.string() + " exists already");
      break;
    }
    io::Rename(r.from, r.to, ec);
    if (ec) {
      Tell(why, r.from.string() + " could not be renamed to " + r.to.string() + ": " + ec.message());
      break;
    }
  }
  if (done == renames.size()) return true;
  while (done > 0) {
    --done;
    std::error_code ec;
    io::Rename(renames[done].to, renames[done].from, ec);
  }
  return false;
}

bool MakeStagingFolder(const fs::path& path, std::string* why) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      Tell(why, path.string() + " is not a folder");
      return false;
    }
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
    if (it->is_regular_file(kindError)) names.push_back(it->path().filename().string());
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
                    const std::vector<std::string>& names, std::string* why) {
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
      aside.push_back({*old, backup / old->filename()});
    }
    in.push_back({staged, folder / name});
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
  if (!RenameAllOrNone(all, why)) {
    // Empty again when every file went back; a file that could not go back stays there.
    fs::remove(backup, ec);
    return false;
  }
  RemoveStagingFolder(backup);
  RemoveStagingFolder(staging);
  return true;
}

}  // namespace plox
