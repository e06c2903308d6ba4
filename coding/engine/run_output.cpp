/*
 * Carries one output from Create through its writes to a commit or a discard, with a null file_
 * meaning that nothing is open. A failed write or flush sets failed_, which lasts until the next
 * Create. Close then skips the commit and removes the target.
 */
#include "coding/engine/run_output.h"

#include <cstdio>
#include <system_error>

#include "common/platform/write_faults.h"

namespace plox::quil {

bool RunOutputFile::Create(const std::filesystem::path& target) {
  file_.reset();
  target_ = target;
  written_ = 0;
  failed_ = false;
  auto file = std::make_unique<AtomicFile>(target);
  if (!file->OpenBuffered(kBufferBytes)) return false;
  file_ = std::move(file);
  return true;
}

bool RunOutputFile::Write(std::string_view bytes) {
  if (!file_) return false;
  if (failed_ || !file_->Write(bytes)) {
    failed_ = true;
    return false;
  }
  written_ += bytes.size();
  return true;
}

// The line end is counted too: a line of 3 bytes adds 5 to written_, and an empty line makes the
// file non-empty for CloseRemovingWhenEmpty.
bool RunOutputFile::WriteLine(std::string_view bytes) { return Write(bytes) && Write("\r\n"); }

bool RunOutputFile::Flush() {
  if (!file_) return false;
  if (!failed_ && io::Fflush(file_->Stream()) != 0) failed_ = true;
  return !failed_;
}

bool RunOutputFile::Close() {
  if (!file_) return true;
  bool ok = Flush() && file_->Commit();
  file_.reset();
  if (!ok) {
    std::error_code ec;
    io::Remove(target_, ec);
  }
  return ok;
}

void RunOutputFile::Delete() {
  if (!file_) return;
  file_->Discard();
  file_.reset();
  std::error_code ec;
  io::Remove(target_, ec);
}

void RunOutputFile::Abandon() {
  if (!file_) return;
  file_->Discard();
  file_.reset();
}

bool RunOutputFile::CloseRemovingWhenEmpty() {
  if (!file_) return true;
  if (written_ == 0 && !failed_) {
    file_->Discard();
    file_.reset();
    std::error_code ec;
    io::Remove(target_, ec);
    return !ec;
  }
  return Close();
}

}  // namespace plox::quil
