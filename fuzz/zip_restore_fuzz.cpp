// Reader: common/platform/zip_archive.cpp
// Arbitrary bytes as a backup archive: its directory read and checked, then every entry unpacked
// into a folder of its own beside a file of the old batch. Whatever the bytes, nothing appears
// outside that folder, the old file keeps its bytes, and a refused or failed unpack leaves no
// temporary file behind; an accepted one gives a temporary file of the folder per entry.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/platform/zip_archive.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

std::size_t CountFiles(const fs::path& folder) {
  std::size_t n = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path root = plox::fuzzing::FreshFolder("zip");
  const fs::path target = root / "target";
  fs::create_directories(target);
  const fs::path archive = root / "backup.ebk";
  plox::fuzzing::WriteBytes(archive, std::string_view(reinterpret_cast<const char*>(data), size));
  plox::fuzzing::WriteBytes(target / "OLD.DBF", "the old batch");

  std::vector<plox::ZipEntry> entries;
  std::string error;
  if (plox::ReadZipDirectory(archive, entries, &error)) plox::CheckZipEntries(entries);

  std::vector<plox::UnpackedEntry> unpacked;
  const bool ok = plox::UnpackZipEntries(archive, {}, target, unpacked, &error);
  FUZZ_REQUIRE(ok || unpacked.empty());
  for (const plox::UnpackedEntry& entry : unpacked) {
    FUZZ_REQUIRE(entry.tempPath.parent_path() == target);
    FUZZ_REQUIRE(fs::is_regular_file(entry.tempPath));
  }
  FUZZ_REQUIRE(CountFiles(root) == 3 + unpacked.size());  // the archive, the folder, the old file
  FUZZ_REQUIRE(plox::FileBytes(target / "OLD.DBF") == "the old batch");
  plox::DiscardUnpacked(unpacked);
  return 0;
}
