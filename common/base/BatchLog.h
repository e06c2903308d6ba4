// The log of a program's batch mode (VRL2BAT.LOG of the converter, QUILBAT.LOG of the coding
// front end): a text file in the data folder, appended to and never truncated, written line by
// line (each line reaches the file when it is written, so that a run that ends half-way keeps
// what it logged). A log that cannot be opened is left out: the run goes on without it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/base/LocalClock.h"

namespace plox {

class TBatchLog {
 public:
  explicit TBatchLog(const std::filesystem::path& path);
  ~TBatchLog();
  TBatchLog(const TBatchLog&) = delete;
  TBatchLog& operator=(const TBatchLog&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  // A text of the log; "\n" is written as CR LF.
  void Text(const std::string& text);
  // "label - name" and a line end.
  void Line(const std::string& label, const std::string& name);
  // The label followed by the date as mm/dd/yyyy and a line end.
  void Dated(const std::string& label, const LocalDateTime& when);

 private:
  std::FILE* file_;
};

}  // namespace plox
