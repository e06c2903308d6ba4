#include "entry/app/clsActionLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "common/platform/paths.h"
#include "common/platform/write_faults.h"

namespace plox {

std::string FormatActionTime(const LocalDateTime& when) {
  int hour12 = when.hour % 12;
  if (hour12 == 0) hour12 = 12;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d, %02d:%02d:%02d %s", when.month, when.day, when.year, hour12,
                when.minute, when.second, when.hour < 12 ? "AM" : "PM");
  return buffer;
}

std::string ActionLogLine(const LocalDateTime& when, std::string_view text) {
  std::string line = FormatActionTime(when);
  line += "  --  ";
  line += text;
  line += "\r\n";
  return line;
}

std::filesystem::path ActionLogPath(const std::filesystem::path& currentFileName) {
  if (currentFileName.empty()) return ".EEL";
  return ReplaceKind(currentFileName, ".EEL");
}

void AppendWhole(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  struct stat before = {};
  const bool sized = ::fstat(fd, &before) == 0;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = io::Write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // A piece the drive took only in part goes again: the file keeps whole pieces.
  if (left > 0 && left < bytes.size() && sized) static_cast<void>(io::Ftruncate(fd, before.st_size));
  ::close(fd);
}

TActionLog::TActionLog() : clock_(SystemLocalTime) {}
TActionLog::TActionLog(LocalClock clock) : clock_(std::move(clock)) {}

bool TActionLog::LogAction(const std::filesystem::path& currentFileName, std::string_view text) const {
  // No batch, no log: the ".EEL" of an empty name would land in the process's working folder.
  if (currentFileName.empty()) return true;
  const std::string line = ActionLogLine(clock_(), text);
  std::filesystem::path path = ActionLogPath(currentFileName);
  // A log that came from another system in other letters is the batch's log all the same.
  if (auto existing = FindFileNoCase(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."),
                                     path.filename().string())) {
    path = *existing;
  }
  AppendWhole(path, line);
  return true;
}

}  // namespace plox
