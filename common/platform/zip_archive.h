// Zip archives for the backups: written under a temporary name beside the archive and renamed when
// complete, their directory read and checked before anything is unpacked, and entries unpacked into
// temporary files whose size and CRC are checked against the directory. Files are streamed, never
// held whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plox {

// One file to put into an archive under `entryName`.
struct ZipInput {
  std::string entryName;
  std::filesystem::path file;
};

// One entry of an archive's directory.
struct ZipEntry {
  std::string name;
  std::uint64_t size = 0;  // unpacked size
  std::uint32_t crc = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  bool encrypted = false;
  bool regularFile = true;  // false for a folder, a symbolic link or another special entry
};

// Writes an archive in two steps: Write packs every input into a temporary file beside `target`
// (its name ends in ".tmp$"), Commit renames it over `target`. Until Commit, `target` is untouched;
// the destructor removes a temporary file that was not committed.
class ZipArchiveWriter {
 public:
  explicit ZipArchiveWriter(std::filesystem::path target);
  ~ZipArchiveWriter();
  ZipArchiveWriter(const ZipArchiveWriter&) = delete;
  ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

  // False, with Error() set, when a file cannot be read or the archive cannot be written. The
  // archive's bytes go through the write points of write_faults.h. `goOn`, when given, is asked
  // at each entry's start with the number of entries packed so far: false stops the write
  // (Stopped(), StoppedAfter()) and nothing is left.
  bool Write(const std::vector<ZipInput>& inputs, const std::function<bool(std::size_t done)>& goOn = {});
  // Renames the written temporary file to the target. False, with Error() set, on failure.
  bool Commit();
  void Discard();

  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& TempPath() const { return temp_; }
  const std::string& Error() const { return error_; }
  bool Stopped() const { return stopped_; }
  std::size_t StoppedAfter() const { return stoppedAfter_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string error_;
  bool stopped_ = false;
  std::size_t stoppedAfter_ = 0;
};

// Write and Commit in one call.
bool WriteZipArchive(const std::filesystem::path& target, const std::vector<ZipInput>& inputs,
                     std::string* error = nullptr);

// The archive's directory. False, with `error` set, when it is not a readable zip archive.
bool ReadZipDirectory(const std::filesystem::path& archive, std::vector<ZipEntry>& entries,
                      std::string* error = nullptr);

// Whether `name` may be unpacked as it stands: a plain file name, never empty, ".", "..", with
// no "/" or "\", no drive prefix and no NUL or other control character.
bool IsPlainEntryName(const std::string& name);

// Checks every entry of a directory before a restore: empty when all may be unpacked, else the
// reason, naming the entry (a name that is not plain, a folder, a link or other special entry, two
// names that differ only in letter case, an encrypted entry or one packed by an unknown method).
std::string CheckZipEntries(const std::vector<ZipEntry>& entries);

// One entry unpacked into a temporary file of the target folder.
struct UnpackedEntry {
  std::string name;
  std::filesystem::path tempPath;
};

// Checks the whole archive (CheckZipEntries), then unpacks the named entries (every entry when
// `names` is empty) into temporary files of `folder` whose names end in ".tmp$", each checked
// against the directory's size and CRC. On any failure every temporary file is removed, nothing
// else in `folder` is touched, and `error` names the entry and the reason.
// `goOn`, when given, is asked before each entry with the number unpacked so far: false stops
// the unpack as a failure does (nothing is left) with `*stopped` set.
bool UnpackZipEntries(const std::filesystem::path& archive, const std::vector<std::string>& names,
                      const std::filesystem::path& folder, std::vector<UnpackedEntry>& unpacked,
                      std::string* error = nullptr, const std::function<bool(std::size_t done)>& goOn = {},
                      bool* stopped = nullptr);

// Removes the temporary files of an unpack that is not used.
void DiscardUnpacked(std::vector<UnpackedEntry>& unpacked);

// The CRC-32 of a file, streamed; false when it cannot be read.
bool FileCrc32(const std::filesystem::path& file, std::uint32_t& crc, std::uint64_t& size);

}  // namespace plox
