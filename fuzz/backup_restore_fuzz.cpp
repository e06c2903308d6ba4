// Reader: common/dialogs/BackupOperations.cpp common/platform/zip_archive.cpp common/platform/file_renames.cpp
// Arbitrary bytes as a backup archive restored by the backup dialog's restore (the archive
// chosen in the backup folder, every question answered OK) into a data folder that holds an old
// batch of the same name and a batch of another name. Whatever the bytes: a refused or failed
// restore leaves the data folder byte for byte as it was; an accepted one leaves only files that
// are either an old file as it was or an entry of the archive with its size and CRC; the other
// batch never changes; nothing is left in the data folder's staging places, and nothing appears
// outside the two folders.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dialogs/BackupOperations.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/zip_archive.h"
#include "common/tables/clsVorelFile.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;
using fuzzing::Files;

// Every file and folder below `folder`, by its path inside it.
Files FolderFiles(const fs::path& folder) { return fuzzing::FolderFiles(folder, true); }

// The old batches of the data folder, made once: SMALL01 (the batch the seeds' archives hold) and
// OTHER01, each a certificate table with its index and a header.
const Files& OldBatches() {
  static const Files files = [] {
    const fs::path folder = fuzzing::FreshFolder("old-batches");
    xbase::Code4 code;
    code.errorSink = [](int, const std::string&) {};
    for (const char* name : {"SMALL01", "OTHER01"}) {
      TVorelFile table(code, std::string(name) + ".DBF", folder, kMainFile);
      FUZZ_REQUIRE(table.IsOpen());
      for (const char* number : {"000001", "000002"}) {
        CertRecord record;
        record.certNumber = number;
        record.sex = "F";
        record.lines[0].text = "OLD CAUSE";
        FUZZ_REQUIRE(table.Append(record) == 0);
      }
      static_cast<void>(table.Close());
      fuzzing::WriteBytes(folder / (std::string(name) + ".HDR"), "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
    }
    return FolderFiles(folder);
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::SilentDialogs okToEverything(mrOk);
  ScopedUserDialogs scoped(okToEverything);
  const Files& old = OldBatches();
  const fs::path root = fuzzing::FreshFolder("restore");
  const fs::path backup = root / "backup", target = root / "data";
  fs::create_directories(backup);
  fs::create_directories(target);
  for (const auto& [name, bytes] : old) fuzzing::WriteBytes(target / name, bytes);
  const fs::path archive = backup / "SMALL01.EBK";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::WriteBytes(archive, bytes);

  TBackupOperations restore;
  restore.BackupPath = backup.string();
  restore.SourcePath = backup.string();
  restore.TargetPath = target.string();
  restore.Kind = ".EBK";
  restore.SetRestoreMode();
  restore.SetOpenDialog([&archive](TFileCmDlgInfo& info) {
    info.FileName = archive.string();
    return true;
  });
  const bool restored = restore.RunRestore();

  std::vector<ZipEntry> entries;
  std::string why;
  const bool readable = ReadZipDirectory(archive, entries, &why);
  const Files after = FolderFiles(target);
  FUZZ_REQUIRE(FileBytes(archive) == bytes);
  FUZZ_REQUIRE(FolderFiles(root).size() == 2 + FolderFiles(backup).size() + after.size());
  FUZZ_REQUIRE(FolderFiles(backup).size() == 1);
  for (const auto& [name, content] : after) {
    FUZZ_REQUIRE(name.find(".tmp$") == std::string::npos);
    FUZZ_REQUIRE(name.find('/') == std::string::npos);
    if (name.rfind("OTHER01", 0) == 0) FUZZ_REQUIRE(old.count(name) == 1 && old.at(name) == content);
  }
  for (const auto& [name, content] : old) {
    if (name.rfind("OTHER01", 0) == 0) FUZZ_REQUIRE(after.count(name) == 1);
  }
  if (!restored || !readable) {
    FUZZ_REQUIRE(after == old);
    return 0;
  }
  for (const auto& [name, content] : after) {
    const auto was = old.find(name);
    if (was != old.end() && was->second == content) continue;
    // A new or changed file is an entry of the archive, whole.
    bool found = false;
    for (const ZipEntry& entry : entries) {
      if (!EqualsNoCase(entry.name, name)) continue;
      std::uint32_t crc = 0;
      std::uint64_t length = 0;
      FUZZ_REQUIRE(FileCrc32(target / name, crc, length));
      found = crc == entry.crc && length == entry.size;
    }
    FUZZ_REQUIRE(found);
  }
  return 0;
}
