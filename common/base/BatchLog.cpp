#include "common/base/BatchLog.h"

#include "common/platform/write_faults.h"

namespace plox {

TBatchLog::TBatchLog(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "ab")) {}

TBatchLog::~TBatchLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void TBatchLog::Text(const std::string& text) {
  if (file_ == nullptr) return;
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  // A line the log could not take is lost; the run does not depend on its log.
  if (io::Fwrite(out.data(), 1, out.size(), file_) == out.size()) io::Fflush(file_);
}

void TBatchLog::Line(const std::string& label, const std::string& name) { Text(label + " - " + name + "\n"); }

void TBatchLog::Dated(const std::string& label, const LocalDateTime& when) {
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", when.month % 100, when.day % 100, when.year % 10000);
  Text(label + date + "\n");
}

}  // namespace plox
