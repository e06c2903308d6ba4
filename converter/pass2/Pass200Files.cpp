#include "converter/pass2/Pass200Files.h"

#include <cerrno>
#include <cstring>

namespace plox::vorel200 {

namespace {

// The buffer of each output file: its lines go to the system 64 KB at a time.
constexpr size_t kOutputBuffer = 64 * 1024;

std::string SystemReason(int error) { return std::strerror(error != 0 ? error : EIO); }

}  // namespace

bool TPass200Output::Open(const std::filesystem::path& path, std::string& reason) {
  Discard();
  stream_ = nullptr;
  failed_ = false;
  failure_.clear();
  auto file = std::make_unique<AtomicFile>(path);
  errno = 0;
  if (!file->OpenBuffered(kOutputBuffer)) {
    reason = SystemReason(errno);
    return false;
  }
  file_ = std::move(file);
  return true;
}

void TPass200Output::UseStream(std::FILE* stream) {
  Discard();
  stream_ = stream;
  failed_ = false;
  failure_.clear();
}

bool TPass200Output::Write(std::string_view bytes, std::string& reason) {
  if (!IsOpen()) return true;
  if (failed_) {
    reason = failure_;
    return false;
  }
  errno = 0;
  bool written = true;
  if (file_ != nullptr) written = file_->Write(bytes);
  else if (!bytes.empty()) written = std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
  if (!written) {
    failed_ = true;
    failure_ = SystemReason(errno);
    reason = failure_;
  }
  return written;
}

bool TPass200Output::WriteLine(std::string_view line, std::string& reason) {
  if (!IsOpen()) return true;
  // One write of the line and its end, so that a line is never half counted.
  char buffer[512];
  if (line.size() + 2 <= sizeof buffer) {
    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\r';
    buffer[line.size() + 1] = '\n';
    return Write(std::string_view(buffer, line.size() + 2), reason);
  }
  return Write(line, reason) && Write("\r\n", reason);
}

bool TPass200Output::Close(std::string& reason) {
  if (stream_ != nullptr) {
    errno = 0;
    const bool flushed = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    stream_ = nullptr;
    if (failed_ || !flushed) {
      reason = failed_ ? failure_ : SystemReason(errno);
      return false;
    }
    return true;
  }
  if (file_ == nullptr) return true;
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
  if (file_ != nullptr) file_->Discard();
  file_.reset();
  stream_ = nullptr;
}

}  // namespace plox::vorel200
