// The table files a conversion reads, checked before a run opens any output: every word file of
// the first pass and every table file of the second pass must be in the table folder and
// readable, so that a run never converts a batch with a step that finds nothing in a table it
// lacks and reports it as converted.
//
// Handled elsewhere: DELWORD.FIL (the deleted-word list, whose loader stops the run with its own
// messages) and the processing tables BBD and ERN (the run's "Unable to open VRL100 Processing
// Tables."). Left out: STATES03.TXT, read only for a record whose state code is the older
// numeric one; without it such a code stays as it was keyed (the first pass says so at each such
// record), and no cause is coded otherwise.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plox::vorel200 {

struct TUnusableTable {
  std::filesystem::path path;  // where it was looked for, or where it was found
  std::string reason;          // the system's reason, or what is wrong with its content
};

// One table file a run reads.
struct TConverterTableFile {
  std::string name;
  // Looked for in the first table folder, then in the second (the first pass's word files);
  // otherwise in the first only (the second pass's tables).
  bool inEitherFolder = false;
  // The size of one record; the file must hold one at least. 0 for a text file, which may be
  // empty.
  int recordSize = 0;
  // The file used when this one is missing (CVTERN.W99 for CVTERN.2K8, ICSTIN.W99 for
  // ICSTIN.2K8); empty when there is none.
  std::string otherwise;
  // The size of one record of `otherwise`.
  int otherwiseRecordSize = 0;
};

// The table files a run reads, in the order they are checked.
const std::vector<TConverterTableFile>& ConverterTableFiles();

// The first of them that is missing, is no regular file, cannot be opened for reading or, a
// table of records, holds no record; nothing when every one can be used.
std::optional<TUnusableTable> FindUnusableTable(const std::filesystem::path& tableFolder1,
                                                const std::filesystem::path& tableFolder2);

}  // namespace plox::vorel200
