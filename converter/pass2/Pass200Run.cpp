// The second pass over a batch's .2IN file: the choice of the CVTERN set, the files of the run,
// the record loop with its progress, Cancel and free-space check, and the end of the run.
//
// QIN, the reject file, .2ST and the message files are written under temporary names and put in
// place only when the pass ends: a pass that fails or is cancelled leaves none of them under its
// final name, except the statistics of the records read before Cancel.
#include "converter/pass2/Pass200Run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/base/LineReader.h"
#include "common/base/ProgressDialog.h"
#include "common/platform/file_renames.h"
#include "common/platform/paths.h"
#include "common/platform/write_faults.h"

namespace plox::vorel200 {

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadLimit = 432;     // a .2IN line with its CR LF, as the loop reads it
constexpr long kRecordEstimate = 432;  // bytes a record, for the estimate of the progress

std::string SystemReason(int error) { return std::strerror(error != 0 ? error : EIO); }

// Opens an output; on failure the "Cannot open - " box (unless `quiet`). True when open.
bool OpenOutput(TPass200Output& file, const fs::path& path, bool quiet = false) {
  std::string reason;
  if (file.Open(path, reason)) return true;
  if (!quiet) ShowErrorMessage("Cannot open - " + path.string() + " " + reason);
  return false;
}

std::array<TPass200Output*, 5> OutputsExceptStatistics(TPass200& p) {
  return {&p.files.qin, &p.files.reject, &p.files.messages, &p.files.attention, &p.files.echo};
}

void CloseInput(TPass200Run& run) {
  if (run.input != nullptr) std::fclose(run.input);
  run.input = nullptr;
}

// Puts every output in place; false, after the box, when one could not be completed.
bool CloseOutputs(TPass200& p, TPass200Run& run) {
  bool ok = true;
  for (TPass200Output* f : OutputsExceptStatistics(p)) {
    std::string reason;
    if (!f->Close(reason)) {
      ShowErrorMessage("Error writing to output file - " + reason);
      ok = false;
    }
  }
  CloseInput(run);
  return ok;
}

// Removes every output (the final names keep what they had).
void DiscardOutputs(TPass200& p, TPass200Run& run) {
  for (TPass200Output* f : OutputsExceptStatistics(p)) f->Discard();
  CloseInput(run);
}

// The statistics of the records read, or none when no record was read. False when they could
// not be written (said).
bool FinishStatistics(TPass200& p) {
  if (p.counts.recordsRead > 0) return WriteStats200(p) == 1;
  p.files.statistics.Discard();
  return true;
}

// The free space of the drive as the record loop asks for it before each record: the drive is
// asked again after kRecordsPerAsk records while its last answer was at least kRoomForRecords,
// far more than that many records can write to the outputs, and at every record below that, when
// the answer was unknown or for another folder. So the loop stops on the same full drive
// without a system call for every record; a write that fails meanwhile fails the pass anyway.
class TFreeSpaceWatch {
 public:
  long long operator()(const fs::path& folder) {
    if (asked_ && folder == folder_ && free_ >= kRoomForRecords && sinceAsked_ < kRecordsPerAsk) {
      ++sinceAsked_;
      return free_;
    }
    free_ = DiskFreeBytes(folder);
    folder_ = folder;
    asked_ = true;
    sinceAsked_ = 1;
    return free_;
  }

 private:
  static constexpr int kRecordsPerAsk = 256;
  static constexpr long long kRoomForRecords = 64LL << 20;
  bool asked_ = false;
  fs::path folder_;
  long long free_ = 0;
  int sinceAsked_ = 0;
};

long FileSize(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<long>(size);
}

}  // namespace

fs::path Pass200FilePath(const TSecondPassNames& names, std::string_view kind) {
  if (kind == ".QIN" && !names.qinFile.empty()) return names.qinFile;
  if ((kind == ".VRJ" || kind == ".2RJ") && !names.rejectFile.empty()) return names.rejectFile;
  if (kind == ".2ST" && !names.statistics.empty()) return names.statistics;
  return JoinPath(names.dataFolder, names.batchName + std::string(kind));
}

bool MoveAsideOldFile(const fs::path& path, const fs::path& newPath) {
  if (RenameNoReplace(path, newPath)) return true;
  const fs::path backup = ReplaceKind(newPath, ".BAK");
  std::error_code ec;
  if (fs::exists(fs::symlink_status(backup, ec)) && !io::Remove(backup, ec)) return false;
  if (fs::exists(fs::symlink_status(newPath, ec))) MoveAsideOldFile(newPath, backup);
  return RenameNoReplace(path, newPath);
}

int RunPass200(TPass200& p, TPass200Run& run) {
  p.counts.recordsRead = p.counts.recordsWritten = p.counts.recordsRejected = p.counts.messageLines = 0;
  p.rec.messageNumber = 0;
  run.input = nullptr;
  p.multipleCauseActive = run.names.multipleCauseActive;
  // The table folder fixes the CVTERN set of the whole run: 2K8 when CVTERN.2K8 is there.
  SetTableFolder(p, run.names.tableFolder);
  ResetPass200Counts(p);
  return ProcessPass200File(p, run);
}

int OpenPass200Files(TPass200& p, TPass200Run& run) {
  const TSecondPassNames& names = run.names;
  if (names.pass1Output.empty()) {
    ShowErrorMessage("ERROR: Input file name is blank.  Cannot open file.");
    return 0;
  }
  errno = 0;
  run.input = std::fopen(names.pass1Output.c_str(), "rb");
  if (run.input == nullptr) {
    ShowErrorMessage("Cannot open -- " + names.pass1Output.string() + " " + SystemReason(errno));
    return 0;
  }
  if (const auto obx = FindFileNoCase(names.dataFolder, names.batchName + ".OBX"))
    MoveAsideOldFile(*obx, Pass200FilePath(names, ".OB$"));
  if (p.messageFiles) {
    OpenOutput(p.files.messages, Pass200FilePath(names, ".2MS"));
    OpenOutput(p.files.echo, Pass200FilePath(names, ".ECHO"), true);
  }
  // Every rejected record would be lost without its file: the pass does not run.
  if (!OpenOutput(p.files.reject, Pass200FilePath(names, names.multipleCauseActive ? ".VRJ" : ".2RJ"))) return 0;
  OpenOutput(p.files.statistics, Pass200FilePath(names, ".2ST"));
  if (p.messageFiles) OpenOutput(p.files.attention, Pass200FilePath(names, ".2ER"));
  if (!OpenOutput(p.files.qin, Pass200FilePath(names, ".QIN"))) return 0;
  return 1;
}

int ProcessPass200File(TPass200& p, TPass200Run& run) {
  const TSecondPassNames& names = run.names;
  long records = 0;
  p.messageFiles = names.messageFiles;
  p.files.messageFiles = names.messageFiles;
  p.files.multipleCauseActive = names.multipleCauseActive;
  std::error_code ec;
  if (!fs::exists(names.pass1Output, ec)) {
    ShowErrorMessage("Cannot open -- " + names.pass1Output.string() + "\n" + "File does not exist.");
    return 0;
  }
  if (OpenPass200Files(p, run) == 0) {
    DiscardOutputs(p, run);
    p.files.statistics.Discard();
    return 0;
  }
  long estimate = FileSize(names.pass1Output) / kRecordEstimate;
  if (estimate < 1) estimate = 1;

  TProgressDialog progress;
  progress.SetProgressTitle("Processing VOREL200 file:  " + names.batchName + ".2IN" + " ...");
  progress.SetCenterOnMainForm(true);
  progress.SetProgressTextVisible(true);
  progress.Execute();
  progress.setPosition(0);

  bool failed = false;
  TLineReader reader(run.input);
  const fs::path inputFolder = names.pass1Output.parent_path();
  std::string_view line;
  while (reader.ReadView(kReadLimit, line)) {
    const long long free = run.freeSpace ? run.freeSpace(inputFolder) : 1;
    if (free == 0) {
      ShowErrorMessage("Out of disk space.  Clear space on drive and reprocess.");
      // The records after this one are not converted: the pass fails rather than leave a QIN
      // file that lacks them.
      failed = true;
      break;
    }
    if (!line.empty()) {
      ++records;
      p.noRecord = std::binary_search(names.noRecords.begin(), names.noRecords.end(), records);
      SetPass200Input(p.rec, line);
      ++p.counts.recordsRead;
      run.convert(p);
      if (p.outputFailed) {
        failed = true;
        break;
      }
    }
    progress.setPosition(static_cast<int>(records * 100 / estimate));
    if (progress.Cancelled()) {
      DiscardOutputs(p, run);
      static_cast<void>(FinishStatistics(p));  // the pass has failed either way
      return 0;
    }
    // The text of a progress form that is shown (none in batch mode).
    if (ProgressDlg() != nullptr) {
      char text[64];
      std::snprintf(text, sizeof text, "%.12s   Record # %.5d of %.5d",
                    ("Cert# " + p.rec.header.certificate.Str()).c_str(), static_cast<int>(records),
                    static_cast<int>(estimate));
      progress.setProgressText(text);
    }
  }
  if (failed) {
    DiscardOutputs(p, run);
    static_cast<void>(FinishStatistics(p));  // the pass has failed either way
    return 0;
  }
  const bool closed = CloseOutputs(p, run);
  const bool counted = FinishStatistics(p);
  return closed && counted ? 1 : 0;
}

TSecondPass::TSecondPass(Pass200RecordStep convert)
    : convert_(convert), freeSpace_(TFreeSpaceWatch()), clock_(SystemLocalTime) {}

bool TSecondPass::Run(const TSecondPassNames& names) {
  if (convert_ == nullptr) return false;
  // The state of a pass is large; it lives for the one run.
  auto p = std::make_unique<TPass200>();
  p->clock = clock_;
  TPass200Run run;
  run.names = names;
  run.convert = convert_;
  run.freeSpace = freeSpace_;
  return RunPass200(*p, run) == 1;
}

}  // namespace plox::vorel200
