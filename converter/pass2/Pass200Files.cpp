/*
 * Writes the pass's output either to a temporary file through a block buffer or straight to a
 * caller's stream. The first refused write is remembered with its reason, and every later write
 * and the final Close report it. Close then discards a failed file instead of committing it, so
 * the final name never receives partial output.
 */
#include "converter/pass2/Pass200Files.h"

#include <cerrno>
#include <cstring>

#include "common/platform/write_faults.h"

namespace plox::vorel200 {

namespace {

// A failing call need not set errno, so zero is reported as a general input/output error. The
// callers clear errno first, so that an older error is not reported.
std::string SystemReason(int error) { return std::strerror(error != 0 ? error : EIO); }

}  // namespace

bool TPass200Output::Open(const std::filesystem::path& path, std::string& reason) {
  Discard();
  stream_ = nullptr;
  failed_ = false;
  failure_.clear();
  auto file = std::make_unique<AtomicFile>(path);
  errno = 0;
  if (!file->Open()) {
    reason = SystemReason(errno);
    return false;
  }
  file_ = std::move(file);
  block_ = std::make_unique<BlockWriter>(*file_);
  return true;
}

void TPass200Output::UseStream(std::FILE* stream) {
  Discard();
  stream_ = stream;
  failed_ = false;
  failure_.clear();
}

bool TPass200Output::Refused(std::string& reason) {
  failed_ = true;
  failure_ = SystemReason(errno);
  reason = failure_;
  return false;
}

bool TPass200Output::Write(std::string_view bytes, std::string& reason) {
  if (!IsOpen()) return true;
  // Writing on after a refusal would leave a gap in the output.
  if (failed_) {
    reason = failure_;
    return false;
  }
  errno = 0;
  bool written = true;
  if (block_ != nullptr) written = block_->Write(bytes);
  else if (!bytes.empty()) written = io::Fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
  return written || Refused(reason);
}

bool TPass200Output::WriteLine(std::string_view line, std::string& reason) { return WriteLine({line}, reason); }

bool TPass200Output::WriteLine(std::span<const std::string_view> pieces, std::string& reason) {
  if (!IsOpen()) return true;
  if (failed_) {
    reason = failure_;
    return false;
  }
  // Starts at 2 for the carriage return and line feed.
  size_t size = 2;
  for (std::string_view piece : pieces) size += piece.size();
  // One write of the line and its end, so that a line is never half counted.
  char small[512];
  char* at = block_ != nullptr ? block_->Room(size) : (size <= sizeof small ? small : nullptr);
  // Reached when the block gives no room or a stream's line exceeds 512 characters; the pieces
  // then go out singly.
  if (at == nullptr) {
    for (std::string_view piece : pieces)
      if (!Write(piece, reason)) return false;
    return Write("\r\n", reason);
  }
  char* const start = at;
  for (std::string_view piece : pieces) {
    if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  at[0] = '\r';
  at[1] = '\n';
  errno = 0;
  const bool written = block_ != nullptr ? block_->Took(size) : io::Fwrite(start, 1, size, stream_) == size;
  return written || Refused(reason);
}

bool TPass200Output::Close(std::string& reason) {
  if (stream_ != nullptr) {
    errno = 0;
    // The stream's error mark also catches an earlier failure that the flush itself does not
    // report.
    const bool flushed = io::Fflush(stream_) == 0 && std::ferror(stream_) == 0;
    stream_ = nullptr;
    if (failed_ || !flushed) {
      reason = failed_ ? failure_ : SystemReason(errno);
      return false;
    }
    return true;
  }
  if (file_ == nullptr) return true;
  errno = 0;
  // A refused flush sets the failure mark, so the branch below discards the file.
  if (!failed_ && !block_->Flush()) Refused(reason);
  block_.reset();
  std::unique_ptr<AtomicFile> file = std::move(file_);
  if (failed_) {
    reason = failure_;
    file->Discard();
    return false;
  }
  errno = 0;
  if (!file->Commit()) {
    reason = SystemReason(errno);
    return false;
  }
  return true;
}

void TPass200Output::Discard() {
  block_.reset();
  if (file_ != nullptr) file_->Discard();
  file_.reset();
  stream_ = nullptr;
}

}  // namespace plox::vorel200
