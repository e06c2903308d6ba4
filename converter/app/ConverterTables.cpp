/*
 * Checks that the table files can be opened and are large enough, and reports the first one that
 * fails. A list built once from three fixed names and the pass 200 tables says where each file may
 * lie and how large its record is. The search walks that list in order, settles on one path per
 * entry and then opens it. The second folder and the older set are tried only when a name is
 * absent, so a file that exists but fails the test ends the search.
 */
#include "converter/app/ConverterTables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/platform/paths.h"
#include "converter/pass2/Pass200Tables.h"

namespace plox::vorel200 {

namespace fs = std::filesystem;

namespace {

// What is wrong with the file at `path` (empty when nothing is).
std::string Unusable(const fs::path& path, int recordSize) {
  // O_NONBLOCK keeps the open from hanging on a FIFO with no writer, which the regular-file test
  // then turns down. With a record size of 100, 99 bytes hold no record and 150 pass; a size of 0
  // accepts even an empty file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  std::string reason;
  if (::fstat(fd, &st) != 0) reason = std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) reason = "is not a file";
  else if (st.st_size < recordSize) reason = "holds no record";
  ::close(fd);
  return reason;
}

}  // namespace

const std::vector<TConverterTableFile>& ConverterTableFiles() {
  static const std::vector<TConverterTableFile> files = [] {
    std::vector<TConverterTableFile> list = {
        {"SYNONYM.FIL", true, 0, ""},
        {"ABBREV.FIL", true, 0, ""},
        {"SUBERN.FIL", true, 0, ""},
    };
    for (const Pass200TableFile& table : Pass200TableList()) {
      // The older set of a pair is the one used only when the newer is missing.
      if (table.table == Pass200Table::kCvternW99 || table.table == Pass200Table::kIcstinW99) continue;
      // The false ties these tables to the first folder.
      TConverterTableFile file{table.name, false, table.recordSize, ""};
      std::optional<Pass200Table> older;
      if (table.table == Pass200Table::kCvtern2K8) older = Pass200Table::kCvternW99;
      if (table.table == Pass200Table::kIcstin2K8) older = Pass200Table::kIcstinW99;
      // The older file brings its own record size, so it is not measured by the newer one's.
      if (older) {
        file.otherwise = TableFileOf(*older).name;
        file.otherwiseRecordSize = TableFileOf(*older).recordSize;
      }
      list.push_back(file);
    }
    return list;
  }();
  return files;
}

std::optional<TUnusableTable> FindUnusableTable(const fs::path& tableFolder1, const fs::path& tableFolder2) {
  for (const TConverterTableFile& file : ConverterTableFiles()) {
    // Where it was looked for last, as the messages show it: the folder, a separator and the name.
    std::optional<fs::path> found = FindFileNoCase(tableFolder1, file.name);
    fs::path tried = JoinPath(tableFolder1, file.name);
    int recordSize = file.recordSize;
    if (!found && file.inEitherFolder) {
      found = FindFileNoCase(tableFolder2, file.name);
      tried = JoinPath(tableFolder2, file.name);
    }
    if (!found && !file.otherwise.empty()) {
      found = FindFileNoCase(tableFolder1, file.otherwise);
      tried = JoinPath(tableFolder1, file.otherwise);
      recordSize = file.otherwiseRecordSize;
    }
    if (!found) return TUnusableTable{tried, std::strerror(ENOENT)};
    if (std::string reason = Unusable(*found, recordSize); !reason.empty()) return TUnusableTable{*found, reason};
  }
  return std::nullopt;
}

}  // namespace plox::vorel200
