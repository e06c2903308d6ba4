#include "common/base/TraceLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plox {

namespace {
constexpr size_t kNameLimit = 511;

bool& LoggingFlag() {
  static bool on = false;
  return on;
}

// The part after the last path separator, cut at its first ".".
std::string SourceBaseName(const char* sourceFile) {
  std::string name = sourceFile != nullptr ? sourceFile : "";
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}
}  // namespace

TTraceLog::TTraceLog() : fileName_("PLOXLOG.CSV") {}

TTraceLog::~TTraceLog() { Close(); }

void TTraceLog::SetFileName(const std::string& name) {
  std::string n = name;
  if (!n.empty() && n.back() == '+') {
    n.pop_back();
    append_ = true;
  }
  fileName_ = n.substr(0, kNameLimit);
}

void TTraceLog::SetCurrentRecord(const std::string& certificateNumber) {
  currentRecord_ = certificateNumber.substr(0, kNameLimit);
}

bool TTraceLog::Open() {
  if (!LoggingOn()) return false;
  Close();
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC);
  int fd = ::open(fileName_.c_str(), flags, 0600);
  if (fd >= 0) {
    file_ = ::fdopen(fd, append_ ? "a" : "w");
    if (file_ == nullptr) ::close(fd);
  }
  return file_ != nullptr;
}

void TTraceLog::Write(const char* sourceFile, const char* function, int line, const std::string& event,
                      const std::string& message) {
  if (!LoggingOn() || file_ == nullptr) return;
  std::string text = SourceBaseName(sourceFile) + "," + (function != nullptr ? function : "") + "," +
                     std::to_string(line) + "," + currentRecord_ + ",\"" + event + "\",\"" + message + "\"\n";
  if (text != lastLine_) {
    std::string counted = std::to_string(count_) + "," + text;
    std::fwrite(counted.data(), 1, counted.size(), file_);
    lastLine_ = text;
    if (count_ % 50 == 0) std::fflush(file_);
  }
  ++count_;
}

void TTraceLog::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

TTraceLog& TraceLog() {
  static TTraceLog log;
  return log;
}

bool LoggingOn() { return LoggingFlag(); }
void SetLoggingOn(bool on) { LoggingFlag() = on; }

}  // namespace plox
