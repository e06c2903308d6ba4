#include "coding/engine/oblonix_stage.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "coding/engine/code_tables.h"
#include "coding/engine/oblonix_axis.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/quil_stats.h"
#include "coding/engine/run_output.h"
#include "coding/engine/text_lines.h"
#include "common/base/MessagePump.h"
#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/write_faults.h"

namespace plox::quil {

namespace {

constexpr const char* kOutOfDisk = kOutOfDiskMessage;

// The .OBX output. Records gather in a block of the file's own and go to the system a block at
// a time (and at Flush and Close); a record is counted in the statistics once it is in the file.
// A failed write leaves exactly the whole records before it, which the file keeps when it is
// closed; the records of the block that did not reach the file are neither kept nor counted.
class ObxOutput {
 public:
  static constexpr size_t kBlockBytes = 64 * 1024;

  bool Create(const fs::path& target) {
    file_.reset();
    target_ = target;
    kept_ = 0;
    failed_ = false;
    whole_ = true;
    block_.clear();
    ends_.clear();
    auto file = std::make_unique<AtomicFile>(target);
    if (!file->Open()) return false;
    file_ = std::move(file);
    block_.reserve(kBlockBytes + 512);
    return true;
  }
  bool IsOpen() const { return file_ != nullptr; }
  bool Failed() const { return failed_; }
  // The bytes of the records taken so far, in the file or in the block.
  uint64_t BytesWritten() const { return kept_ + block_.size(); }

  // Takes the record (with its line end) and its statistics character.
  bool WriteRecord(std::string_view bytes, char statistics) {
    if (!file_ || failed_) return false;
    block_.append(bytes);
    ends_.push_back({block_.size(), statistics});
    if (block_.size() >= kBlockBytes) return Flush();
    return true;
  }

  // Hands the block to the system. False when a write failed (now or before).
  bool Flush() {
    if (!file_ || failed_) return false;
    const int fd = ::fileno(file_->Stream());
    size_t done = 0;
    while (done < block_.size()) {
      const ssize_t n = io::Write(fd, block_.data() + done, block_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // The whole records that reached the file.
    size_t whole = 0;
    size_t records = 0;
    while (records < ends_.size() && ends_[records].end <= done) whole = ends_[records++].end;
    CountRecords(records);
    if (done < block_.size()) {
      failed_ = true;
      // A record written in part is taken back: the file ends with the last whole record.
      if (done > whole && io::Ftruncate(fd, static_cast<off_t>(kept_ + whole)) != 0) whole_ = false;
      kept_ += whole;
    } else {
      kept_ += done;
    }
    block_.clear();
    ends_.clear();
    return !failed_;
  }

  // Gives the file its name with the whole records written. False when a write failed or the
  // file could not be completed; in the second case the file of its name is removed.
  bool Close() {
    if (!file_) return true;
    Flush();
    const bool committed = whole_ && file_->Commit();
    file_.reset();
    if (!committed) Remove();
    return committed && !failed_;
  }
  // Discards the file; the earlier file of its name stays as it was.
  void Abandon() {
    if (!file_) return;
    block_.clear();
    ends_.clear();
    file_->Discard();
    file_.reset();
  }
  // Discards the file and the earlier file of its name; the records taken are counted as done.
  void Delete() {
    if (!file_) return;
    CountRecords(ends_.size());
    block_.clear();
    ends_.clear();
    file_->Discard();
    file_.reset();
    Remove();
  }

 private:
  struct RecordEnd {
    size_t end;  // where the record ends in the block
    char statistics;
  };

  // The first n records of the block, in the statistics.
  void CountRecords(size_t n) const {
    TOBXstats& stats = Oblonix().stats;
    for (size_t i = 0; i < n; ++i) {
      stats.Raise(TOBXstats::kRecordsConverted);
      stats.Count(ends_[i].statistics);
    }
  }
  void Remove() {
    std::error_code ec;
    io::Remove(target_, ec);
  }

  std::unique_ptr<AtomicFile> file_;
  fs::path target_;
  uint64_t kept_ = 0;
  bool failed_ = false;
  bool whole_ = true;  // false when a record written in part could not be taken back
  std::string block_;
  std::vector<RecordEnd> ends_;
};

struct StageFiles {
  LineReader input;
  ObxOutput obx;
  RunOutputFile trace;
};

StageFiles& Files() {
  static StageFiles files;
  return files;
}

fs::path TracePath() {
  const RunFileSet& f = Engine().files;
  std::string name = f.ostName;
  name.replace(name.size() - 4, 4, ".OMS");
  return f.InData(name);
}

long FileSize(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<long>(size);
}

int Percent(long part, long whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 0; }

}  // namespace

OblonixRun& Oblonix() {
  static OblonixRun run;
  return run;
}

bool OpenOinInput(const fs::path& inputPath) { return Files().input.Open(ExistingFile(inputPath)); }

bool OpenObxOutput() {
  const RunFileSet& f = Engine().files;
  return Files().obx.Create(f.InData(f.obxName));
}

bool OpenOblonixTrace() { return Files().trace.Create(TracePath()); }

bool OpenOblonixFiles(const fs::path& inputPath) {
  std::string failed;
  if (!OpenOinInput(inputPath)) failed = inputPath.string();
  else if (Oblonix().trace && !OpenOblonixTrace()) failed = TracePath().string();
  else if (!OpenObxOutput()) failed = Engine().files.InData(Engine().files.obxName).string();
  if (failed.empty()) return true;
  Engine().lastOutcome = {StageEnd::kNotStarted, Files().input.IsOpen() ? StopCause::kOutputNotCreated : StopCause::kInputMissing};
  ShowEngineError(7, failed);
  // None of the files made replaces its earlier file.
  Files().input.Close();
  Files().trace.Abandon();
  Files().obx.Abandon();
  return false;
}

bool CloseOblonixFiles() {
  StageFiles& files = Files();
  files.input.Close();
  bool closed = files.trace.Close();
  closed = files.obx.Close() && closed;
  Oblonix().stats.WriteSummary();
  return Oblonix().stats.Written() && closed;
}

void WriteOblonixTraceLine(std::string_view text) {
  if (!Oblonix().trace) return;
  // A refused line is kept by the file: the record loop then stops the run.
  static_cast<void>(Files().trace.WriteLine(text));
}

void WriteOblonixRejectHeading() {
  if (!Oblonix().trace) return;
  LocalDateTime now;
  GetLocalDateTime(now);
  WriteOblonixTraceLine("           MORTALITY ALL-CONDITION CODE LINKAGE REJECT LISTING - 1999 ");
  WriteOblonixTraceLine("                           ALL LINKAGE STEPS ARE PRINTED");
  WriteOblonixTraceLine(" ");
  WriteOblonixTraceLine("Oblx ran on.....: " + FormatDate(now, 2));
}

bool WriteObxRecord(std::string_view record) {
  std::string line = Fit(record, kObxLength);
  line += "\r\n";
  return Files().obx.WriteRecord(line, record.size() > 215 ? record[215] : ' ');
}

bool TranslateOinRecord(std::string_view record) {
  const std::string oin = Fit(record, kOinLength);
  std::string obx(kObxLength, ' ');
  obx.replace(0, 215, oin, 0, 215);
  std::string recordAxis;
  TranslateEntityAxis(std::string_view(oin).substr(55, kEntityAxisLength), std::string_view(oin).substr(50, 5), recordAxis, oin);
  obx.replace(215, kRecordAxisLength, recordAxis);
  obx.replace(316, 91, oin, 215, 91);
  if (obx[406] == ' ') obx[406] = '.';
  return WriteObxRecord(obx);
}

int RunOblonixStage(const fs::path& inputPath, bool trace) {
  QuilEngine& e = Engine();
  OblonixRun& run = Oblonix();
  // 1. The run's state.
  run.trace = trace;
  run.recordCount = 0;
  run.lastDigit = ' ';
  ResetCodeTableCache();
  // 2. The input.
  if (!file_exists(ExistingFile(inputPath).string())) {
    ShowEngineMessage(FormatText("%s%s\n%s", "Cannot open -- ", inputPath.string().c_str(), "File does not exist."));
    e.lastOutcome = {StageEnd::kNotStarted, StopCause::kInputMissing};
    return 0;
  }
  // 3 and 4. The files and the trace's heading.
  if (!OpenOblonixFiles(inputPath)) return 0;
  WriteOblonixRejectHeading();
  // 5. The progress form and the statistics.
  const long size = FileSize(ExistingFile(inputPath));
  const long total = size / 308;
  StageOutcome outcome{StageEnd::kFinished, StopCause::kNone};
  {
    TProgressDialog progress;
    progress.SetProgressTitle("Processing  OBLONIX Batch " + e.files.oinName + " ...");
    progress.SetProgressTextVisible(true);
    progress.Execute();
    run.stats = TOBXstats();
    run.stats.Reset();
    run.stats.WriteHeader(inputPath);
    // 6. The records.
    const fs::path folder = inputPath.parent_path();
    FreeSpaceWatch freeSpace;
    freeSpace.Start();
    // A failure is kept by each file and stops the run at its record.
    auto flush = [] {
      static_cast<void>(Files().obx.Flush());
      static_cast<void>(Files().trace.Flush());
    };
    std::string line;
    size_t raw = 0;
    long consumed = 0;
    while (Files().input.Next(line, &raw)) {
      consumed += static_cast<long>(raw);
      // The program asked to end stops the run as a confirmed Cancel, with nobody asked.
      if (progress.Cancelled()) {
        if (ProgramEndRequested() || AskYesNo("Stop processing and return to menu?")) {
          Files().obx.Delete();
          // The summary of the records done stays, as far as it can be written.
          static_cast<void>(CloseOblonixFiles());
          e.lastOutcome = {StageEnd::kStopped, StopCause::kCancelled};
          return kRunStopped;
        }
        progress.setPosition(0);
      }
      if (freeSpace.OutOfSpace(folder, Files().obx.BytesWritten() + Files().trace.BytesWritten(), flush)) {
        ShowMessage(kOutOfDisk);
        outcome = {StageEnd::kStopped, StopCause::kOutOfDisk};
        break;
      }
      progress.setPosition(Percent(consumed, size));
      const std::string record = Fit(line, kOinLength);
      if (!line.empty()) {
        ++run.recordCount;
        run.stats.Raise(TOBXstats::kRecordsRead);
        run.lastDigit = record[11];
        const bool written = TranslateOinRecord(record);
        if (!written || Files().trace.Failed()) {
          // A failed write ends the run as a full disk does; the .OBX keeps its whole records.
          ShowMessage(kOutOfDisk);
          outcome = {StageEnd::kStopped, StopCause::kWriteFailure};
          break;
        }
      }
      if (!progress.Cancelled())
        progress.setProgressText(FormatText("CERT# %.6s    Record # %.5ld of %.5ld", record.substr(6, 6).c_str(), run.recordCount, total));
      ProcessMessages();
    }
  }
  // 7. The files are closed and the summary written; a file that cannot be completed is a failed
  // write. A run stopped by a full drive or a failed write puts none of its files in place: an
  // .OBX cut short would be taken for the whole batch.
  if (outcome.end == StageEnd::kFinished && !CloseOblonixFiles()) {
    ShowMessage(kOutOfDisk);
    outcome = {StageEnd::kStopped, StopCause::kWriteFailure};
    for (const fs::path& made : {e.files.InData(e.files.obxName), e.files.InData(e.files.ostName), TracePath()}) {
      std::error_code ec;
      fs::remove(made, ec);
    }
  } else if (outcome.end != StageEnd::kFinished) {
    Files().input.Close();
    Files().trace.Delete();
    Files().obx.Delete();
    run.stats.DiscardReport();
  }
  e.lastOutcome = outcome;
  return outcome.end == StageEnd::kFinished ? 1 : kRunStopped;
}

}  // namespace plox::quil
