// Writing a file so that a crash never leaves half of it under its final name: the bytes go to a
// temporary file in the same folder, which is renamed over the final name once complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace plox {

class AtomicFile {
 public:
  // Nothing is created until Open.
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();  // discards the temporary file unless Commit succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file (mode: `mode` & ~umask). False, with Error() set, on failure.
  [[nodiscard]] bool Open(unsigned mode = 0666);
  // The same, with the stream's buffer of `bufferBytes` bytes (the system's block size when 0),
  // for a file written in many small pieces.
  [[nodiscard]] bool OpenBuffered(size_t bufferBytes, unsigned mode = 0666);
  [[nodiscard]] bool Write(std::string_view bytes);
  // Flushes, syncs and renames the temporary file over the target. False on any failure (the
  // target is then as it was before).
  [[nodiscard]] bool Commit();
  // Removes the temporary file; the target is untouched.
  void Discard();

  std::FILE* Stream() { return file_; }
  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& TempPath() const { return temp_; }
  const std::string& Error() const { return error_; }

 private:
  void Fail(const std::string& what);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's buffer, when it has one of its own
  bool failed_ = false;
  std::string error_;
  unsigned long long written_ = 0;     // bytes handed to the stream
  unsigned long long handedOver_ = 0;  // bytes whose writeback has been started
};

// The whole file in one call. On failure `error` (when given) says why.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr, unsigned mode = 0666);

// Copies `source` into `target` a block at a time through a temporary file in the target's folder,
// renamed over the target when complete: memory stays at one block whatever the file's size, and
// a failure leaves the target as it was. False on any failure, `error` (when given) saying why.
[[nodiscard]] bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::string* error = nullptr, unsigned mode = 0666);

// Reads a whole file: true with every byte of it in `bytes`, or false (`bytes` untouched) when it
// cannot be read to its end, also when the memory for it cannot be had. Never true with part of
// the file.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace plox
