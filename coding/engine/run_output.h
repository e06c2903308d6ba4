// One output file of a run: written under a temporary name in its own folder and given its final
// name when it is closed, so that a stop never leaves half a file under the final name and a run
// that removes an output also removes the earlier file of that name. The bytes gather in a buffer
// of the file's own and go to the system when it is full, at Flush and at Close. A failed write
// is kept: the run asks Failed() and stops, and closing a failed file removes its final name
// instead of leaving the earlier file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "common/platform/atomic_file.h"

namespace plox::quil {

class RunOutputFile {
 public:
  static constexpr size_t kBufferBytes = 64 * 1024;

  // Creates the temporary file for `target` (an open file is discarded first); false when it
  // cannot be created.
  [[nodiscard]] bool Create(const std::filesystem::path& target);
  bool IsOpen() const { return file_ != nullptr; }
  // The bytes, or the bytes followed by CR LF. False when the file is not open or the write
  // failed (the failure is kept).
  [[nodiscard]] bool Write(std::string_view bytes);
  [[nodiscard]] bool WriteLine(std::string_view bytes);
  // Hands the buffered bytes to the system; a failure is kept.
  [[nodiscard]] bool Flush();
  bool Failed() const { return failed_; }
  uint64_t BytesWritten() const { return written_; }
  const std::filesystem::path& Target() const { return target_; }

  // Gives the file its final name. A failed file, or one that cannot be renamed, is removed, and
  // so is the earlier file of its name; false then. A file that is not open: true, nothing done.
  [[nodiscard]] bool Close();
  // Discards the file and removes the earlier file of its name.
  void Delete();
  // Discards the file; the earlier file of its name stays as it was.
  void Abandon();
  // Close, except that a file into which nothing was written is deleted (false when the earlier
  // file of its name could not be removed).
  [[nodiscard]] bool CloseRemovingWhenEmpty();

 private:
  std::unique_ptr<AtomicFile> file_;
  std::filesystem::path target_;
  uint64_t written_ = 0;
  bool failed_ = false;
};

}  // namespace plox::quil
