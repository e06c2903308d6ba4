// What the fuzz targets share: a user-dialog seam that answers every box at once, the process's
// temporary folder, files written from bytes and a folder's files read back, a check that stops the
// run and says why, the sample's fixed-record tables built from their text sources, the layout of
// an input that carries a table with its memo and index files, and the coding front end's
// settings file and records.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "coding/frontend/QuilRecordLines.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"

namespace plox::fuzzing {

namespace fs = std::filesystem;

// Answers every box with `answer` (its default when negative), shows nothing.
class SilentDialogs : public IUserDialogs {
 public:
  explicit SilentDialogs(int answer = -1) : answer_(answer) {}
  int Ask(const DialogRequest& request) override { return answer_ >= 0 ? answer_ : request.defaultResult; }
  void ShowBusy(const std::string&, const std::string&) override {}
  void HideBusy() override {}

 private:
  int answer_;
};

// For the object's lifetime, every question of the code under test answered `answer` (-1: the
// question's default) and the shared dialogs (pickers, new names, ...) answered by a fake that
// the target fills.
class QuietDialogs {
 public:
  explicit QuietDialogs(int answer = -1) : silent_(answer), user_(silent_), shared_(fake_) {}
  FakeSharedDialogs& Shared() { return fake_; }

 private:
  SilentDialogs silent_;
  ScopedUserDialogs user_;
  FakeSharedDialogs fake_;
  ScopedSharedDialogs shared_;
};

// A folder of the process, removed when it ends.
inline const fs::path& ProcessFolder() {
  static const TestFolder folder;
  return folder.path();
}

// A folder of its own under the process folder, emptied.
inline fs::path FreshFolder(const std::string& name) {
  const fs::path folder = ProcessFolder() / name;
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  return folder;
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The files of a folder by name, each with its bytes ("<folder>" for a folder); with `recursive`,
// everything below the folder by its path inside it.
using Files = std::map<std::string, std::string>;
inline Files FolderFiles(const fs::path& folder, bool recursive = false) {
  Files files;
  auto bytes = [](const fs::directory_entry& entry) {
    return entry.is_regular_file() ? FileBytes(entry.path()) : std::string("<folder>");
  };
  if (recursive) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      files[fs::relative(entry.path(), folder).string()] = bytes(entry);
    }
  } else {
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = bytes(entry);
  }
  return files;
}

// Stops the run when a promise of the code under test is broken, saying which.
inline void Check(bool ok, const char* what, const char* file, int line) {
  if (ok) return;
  std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
  std::abort();
}
#define FUZZ_REQUIRE(ok) ::plox::fuzzing::Check((ok), #ok, __FILE__, __LINE__)

// Builds every fixed-record table whose text source stands in one of the sample's folders
// (sample/<name>) into `folder`, as the build does.
inline void BuildSampleTables(const fs::path& folder, std::initializer_list<const char*> sampleFolders) {
  for (const char* sample : sampleFolders) {
    for (const auto& entry : fs::directory_iterator(fs::path(PLOX_SOURCE_DIR) / "sample" / sample)) {
      const std::string source = entry.path().filename().string();
      const std::string name = FixedTableNameOfSource(source);
      if (name.empty()) continue;
      std::string text;
      FUZZ_REQUIRE(ReadWholeFile(entry.path(), text));
      for (const FixedTableLayout* layout : FixedTableLayoutsOfSource(name)) {
        std::string bytes;
        FUZZ_REQUIRE(BuildFixedTableFromText(*layout, text, source, bytes).status == RowReadResult::kRead);
        WriteBytes(folder / layout->fileName, bytes);
      }
    }
  }
}

// An input that carries a table: the table file, then, each after its mark, the memo file and
// the index file. A table file alone (a seed copied from a folder of tables) is an input as well.
inline constexpr std::string_view kMemoMark{"\0PLOX-FPT\0", 10};
inline constexpr std::string_view kIndexMark{"\0PLOX-CDX\0", 10};

struct TableFiles {
  std::string_view table, memo, index;
  bool hasMemo = false, hasIndex = false;
};

inline TableFiles SplitTableFiles(std::string_view bytes) {
  TableFiles files;
  const size_t index = bytes.find(kIndexMark);
  if (index != std::string_view::npos) {
    files.index = bytes.substr(index + kIndexMark.size());
    files.hasIndex = true;
    bytes = bytes.substr(0, index);
  }
  const size_t memo = bytes.find(kMemoMark);
  if (memo != std::string_view::npos) {
    files.memo = bytes.substr(memo + kMemoMark.size());
    files.hasMemo = true;
    bytes = bytes.substr(0, memo);
  }
  files.table = bytes;
  return files;
}

// Writes the files of an input that carries a table into `folder` as `stem`.DBF, with `stem`.FPT
// and `stem`.CDX where the input holds them.
inline void WriteTableFiles(const TableFiles& files, const fs::path& folder, const std::string& stem) {
  WriteBytes(folder / (stem + ".DBF"), files.table);
  if (files.hasMemo) WriteBytes(folder / (stem + ".FPT"), files.memo);
  if (files.hasIndex) WriteBytes(folder / (stem + ".CDX"), files.index);
}

// Writes the coding front end's PLOX2003.INI into `program`: its batches in `data`, its tables in
// `tables`, and no batch opened again at start.
inline void WriteQuilSettings(const fs::path& program, const fs::path& data, const fs::path& tables) {
  WriteBytes(program / "PLOX2003.INI", "[Quil]\r\nDataPath=" + data.string() + "\r\nTablePath=" + tables.string() +
                                           "\r\nAutoOpenLastFileOpened=false\r\n");
}

// The records of a file as the coding front end reads them; none when it does not open.
inline std::vector<std::string> QuilRecords(const fs::path& path) {
  std::vector<std::string> out;
  quil::LineReader reader;
  if (!reader.Open(path)) return out;
  std::string line;
  while (quil::NextRecord(reader, line)) out.push_back(line);
  return out;
}

}  // namespace plox::fuzzing
