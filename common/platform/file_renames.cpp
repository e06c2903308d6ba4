#include "common/platform/file_renames.h"

#include <algorithm>
#include <system_error>

#include "common/platform/paths.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

void Tell(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
}

}  // namespace

bool RenameAllOrNone(const std::vector<FileRename>& renames, std::string* why) {
  size_t done = 0;
  for (; done < renames.size(); ++done) {
    const FileRename& r = renames[done];
    std::error_code ec;
    if (fs::exists(fs::symlink_status(r.to, ec))) {
      Tell(why, r.to.string() + " exists already");
      break;
    }
    fs::rename(r.from, r.to, ec);
    if (ec) {
      Tell(why, r.from.string() + " could not be renamed to " + r.to.string() + ": " + ec.message());
      break;
    }
  }
  if (done == renames.size()) return true;
  while (done > 0) {
    --done;
    std::error_code ec;
    fs::rename(renames[done].to, renames[done].from, ec);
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
