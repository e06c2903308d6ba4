/*
 * Finds and deletes the files of a batch by matching the start of each name in a folder.
 * BatchFiles lists the folder, cuts the batch name off each match and asks the caller's test about
 * the rest in capitals; DeleteBatchFiles removes what it returns. The tests made here compare
 * exactly, so they rely on that rest being in capitals.
 */
#include "common/platform/batch_files.h"

#include <system_error>

#include "common/platform/paths.h"
#include "common/platform/write_faults.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

// Plain ranges do not depend on the locale, and a byte above 127 fails them whether char is signed
// or not.
bool IsAsciiLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool IsBatchName(std::string_view name) {
  if (name.size() != kBatchNameLength) return false;
  for (char c : name) {
    if (!IsAsciiLetterOrDigit(c)) return false;
  }
  return true;
}

// The kinds are copied into strings the returned test owns, so it may outlive the caller's views.
// An empty list wants nothing, unlike an empty BatchFileTest.
BatchFileTest BatchKinds(std::initializer_list<std::string_view> kinds) {
  std::vector<std::string> wanted;
  for (std::string_view kind : kinds) wanted.push_back(UpperAscii(kind));
  return [wanted = std::move(wanted)](std::string_view rest) {
    for (const std::string& kind : wanted) {
      if (rest == kind) return true;
    }
    return false;
  };
}

BatchFileTest AllBatchFilesExcept(std::span<const std::string_view> kinds) {
  std::vector<std::string> kept;
  for (std::string_view kind : kinds) kept.push_back(UpperAscii(kind));
  return [kept = std::move(kept)](std::string_view rest) {
    for (const std::string& kind : kept) {
      if (rest == kind) return false;
    }
    return true;
  };
}

BatchFileTest AllBatchFilesExcept(std::initializer_list<std::string_view> kinds) {
  return AllBatchFilesExcept(std::span<const std::string_view>(kinds.begin(), kinds.size()));
}

std::optional<std::string> BatchNameOfTable(const fs::path& table) {
  const std::string name = table.filename().string();
  if (name.size() <= 4) return std::nullopt;
  // The last four characters go whatever they are: "ABCDEFGA.DBF" leaves eight characters and
  // "ABCDEFG" three, so neither names a batch.
  std::string stem = name.substr(0, name.size() - 4);
  if (!IsBatchName(stem)) return std::nullopt;
  return stem;
}

std::vector<fs::path> BatchFiles(const fs::path& folder, std::string_view batch, const BatchFileTest& wanted) {
  std::vector<fs::path> files;
  // Without a folder there is no batch: never the files of the process's own folder.
  if (folder.empty() || !IsBatchName(batch)) return files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < batch.size() || !EqualsNoCase(std::string_view(name).substr(0, batch.size()), batch)) continue;
    const std::string rest = UpperAscii(std::string_view(name).substr(batch.size()));
    if (EndsWith(rest, ".TMP$")) continue;  // still being written
    // A separate error code, because setting ec would end the loop over the folder.
    std::error_code statusError;
    const fs::file_status status = it->symlink_status(statusError);
    if (statusError || fs::is_directory(status)) continue;
    if (wanted && !wanted(rest)) continue;
    files.push_back(it->path());
  }
  return files;
}

BatchFileDeletion DeleteBatchFiles(const fs::path& folder, std::string_view batch, const BatchFileTest& wanted) {
  BatchFileDeletion result;
  // The list is complete before the first removal, so the folder is not changed while it is being
  // read.
  for (const fs::path& file : BatchFiles(folder, batch, wanted)) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    // Removing a file needs write permission on its folder, not on the file, so a read-only file
    // would go without this check.
    if (!ec && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
      ++result.failed;
      continue;
    }
    // False without an error counts as neither deleted nor failed.
    if (io::Remove(file, ec)) {
      ++result.deleted;
    } else if (ec) {
      ++result.failed;
    }
  }
  return result;
}

}  // namespace plox
