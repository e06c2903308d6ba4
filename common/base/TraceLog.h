// The trace log: a comma-separated record of what the data-entry program does (its start, each
// file opened, each dictionary look-up of the coding engine), each line tagged with the
// certificate being processed. Off unless the settings name a trace file.
//
// Line format: count,source,function,line,certificate,"event","message" — the source is the
// caller's file name after its last path separator, cut at its first "."; nothing inside the
// texts is escaped. A line equal to the one before is not written again, but still counted, so
// the numbers skip where repeats were dropped. The file is flushed whenever the count of a
// written line is a multiple of 50.
#pragma once

#include <cstdio>
#include <string>

namespace plox {

class TTraceLog {
 public:
  TTraceLog();
  ~TTraceLog();
  TTraceLog(const TTraceLog&) = delete;
  TTraceLog& operator=(const TTraceLog&) = delete;

  // A trailing "+" is removed and makes Open append instead of emptying the file.
  void SetFileName(const std::string& name);
  void SetCurrentRecord(const std::string& certificateNumber);
  // Opens the file while logging is on; answers whether it is open. The file is created
  // readable by its owner only: it holds cause-of-death texts and certificate numbers.
  bool Open();
  void Write(const char* sourceFile, const char* function, int line, const std::string& event,
             const std::string& message);
  void Close();

  const std::string& FileName() const { return fileName_; }
  bool Append() const { return append_; }
  int Count() const { return count_; }
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::string lastLine_;
  std::FILE* file_ = nullptr;
  int count_ = 0;
  std::string fileName_;
  std::string currentRecord_;
  bool append_ = false;
};

// The program-wide trace log and the logging-on flag (set at start-up when the settings name a
// trace file). While the flag is off, Open and Write do nothing.
TTraceLog& TraceLog();
bool LoggingOn();
void SetLoggingOn(bool on);

}  // namespace plox

// Writes a trace line from the calling place.
#define PLOX_TRACE(event, message) \
  ::plox::TraceLog().Write(__FILE__, __func__, __LINE__, (event), (message))
