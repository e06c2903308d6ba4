// The action log of a batch: a text file beside its tables (the batch's kind replaced by .EEL)
// with one line per command that changed or produced something:
//
//   03/18/2010, 02:07:45 PM  --  File|Open
//
// Date and time on the 12-hour clock, two blanks, two dashes, two blanks, the action text, CR LF.
// Each line is appended on its own (the file is opened, written and closed per line); a log that
// cannot be written loses that line silently and the command goes on.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/base/LocalClock.h"

namespace plox {

// "mm/dd/yyyy, hh:nn:ss AM/PM" (midnight is 12 AM, noon 12 PM).
std::string FormatActionTime(const LocalDateTime& when);

// The whole line, CR LF included. The text is taken as it is.
std::string ActionLogLine(const LocalDateTime& when, std::string_view text);

// The log file of a batch: its current file name with the kind replaced by ".EEL", or followed by
// ".EEL" when it has none (an empty name gives ".EEL").
std::filesystem::path ActionLogPath(const std::filesystem::path& currentFileName);

// Appends `bytes` to the file `path` (made when missing) in one write to the file opened for
// appending, so that the pieces of two programs writing at once never mix; a piece the drive
// takes only in part is taken back, so that the file keeps whole pieces. A file that cannot be
// written loses the piece silently.
void AppendWhole(const std::filesystem::path& path, std::string_view bytes);

class TActionLog {
 public:
  TActionLog();  // the system clock
  explicit TActionLog(LocalClock clock);

  // Appends one line for `text` to the log of the batch named by `currentFileName`; a line the
  // drive takes only in part is taken back, so that the log holds whole lines. An empty name
  // names no batch: nothing is written. Always true: a failed write is not the command's
  // failure.
  bool LogAction(const std::filesystem::path& currentFileName, std::string_view text) const;

 private:
  LocalClock clock_;
};

}  // namespace plox
