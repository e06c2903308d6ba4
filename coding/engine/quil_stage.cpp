#include "coding/engine/quil_stage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <exception>
#include <optional>
#include <system_error>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_messages.h"
#include "coding/engine/quil_stats.h"
#include "coding/engine/selection_state.h"
#include "coding/engine/text_lines.h"
#include "common/base/MessagePump.h"
#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/write_faults.h"

namespace plox::quil {

namespace {

constexpr const char* kOutOfDisk = kOutOfDiskMessage;

LineReader& Input() {
  static LineReader input;
  return input;
}

// The input's path, and the line of it last found that cannot be read as a record (its number
// and length; 0 for none).
struct InputLines {
  fs::path path;
  long unreadableLine = 0;
  size_t unreadableLength = 0;
};
InputLines& InputState() {
  static InputLines state;
  return state;
}

LineReader& OldRejectList() {
  static LineReader list;
  return list;
}

// The progress component of the running stage; null between runs.
TProgressDialog*& Progress() {
  static TProgressDialog* progress = nullptr;
  return progress;
}

long FileSize(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<long>(size);
}

// Characters of a QIN record (always 261 characters long).
std::string_view Qin(const std::string& qin, size_t at, size_t n) { return std::string_view(qin).substr(at, n); }

void Put(std::string& work, size_t at, std::string_view text) { work.replace(at, text.size(), text); }

char OrDefault(char c, char fallback) { return c == ' ' ? fallback : c; }

int Percent(long part, long whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 0; }

// A write that failed, found when a buffer went to the system (when it was full, or at a flush).
bool AnyOutputFailed() {
  const RunOutputs& o = Outputs();
  return o.qms.Failed() || o.qrj.Failed() || o.oin.Failed();
}

// A failure is kept by each file, which AnyOutputFailed then finds.
void FlushOutputs() {
  RunOutputs& o = Outputs();
  static_cast<void>(o.qms.Flush());
  static_cast<void>(o.qrj.Flush());
  static_cast<void>(o.oin.Flush());
}

// The size of the rare-cause file when the run started (none when there was no file), so that a
// run that fails takes its lines back out.
std::optional<std::uintmax_t>& RareCausesAtStart() {
  static std::optional<std::uintmax_t> size;
  return size;
}

fs::path RareCausePath() {
  const RunFileSet& f = Engine().files;
  return f.InData(f.baseName + ".RAR");
}

void NoteRareCausesAtStart() {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(RareCausePath(), ec);
  RareCausesAtStart() = ec ? std::nullopt : std::optional<std::uintmax_t>(size);
}

// Cuts the file at `path` back to `size` bytes.
bool CutFileTo(const fs::path& path, std::uintmax_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool cut = io::Ftruncate(fd, static_cast<off_t>(size)) == 0;
  cut = ::close(fd) == 0 && cut;
  return cut;
}

// The rare-cause file as it was when the run started: cut back to its size then, or removed when
// there was none. A take-back that cannot be done is said: the file then still holds the stopped
// run's lines, which a later run over the same input adds again.
void TakeBackRareCauses() {
  const fs::path path = RareCausePath();
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return;  // no file: nothing of the run's to take back
  bool done = true;
  if (!RareCausesAtStart()) done = io::Remove(path, ec) && !ec;
  else if (size > *RareCausesAtStart()) done = CutFileTo(path, *RareCausesAtStart());
  if (!done) ShowMessage(RareCausesKeptMessage(path.string()));
}

// A run over the whole input that does not get through leaves no statistics and no second-stage
// output of an earlier run: beside this input they would be taken for its own (the main window
// would offer the batch as coded). A file that cannot be removed is said.
void RemoveEarlierResults() {
  const QuilEngine& e = Engine();
  if (e.rejectMode) return;
  for (const std::string& name : {e.files.statsName, e.files.obxName, e.files.ostName}) {
    const fs::path path = ExistingFile(e.files.InData(name));
    std::error_code ec;
    io::Remove(path, ec);
    if (ec) ShowEngineError(2, path.string());
  }
}

unsigned long long BytesWritten() {
  const RunOutputs& o = Outputs();
  return o.qms.BytesWritten() + o.qrj.BytesWritten() + o.oin.BytesWritten();
}

void CloseInputs() {
  CloseQuilInput();
  CloseOldRejectList();
}

// The ends of a run that stops early. Each leaves the files its cause names; the rare causes of
// the run are taken back out, whatever stopped it, so that the next run does not add them again.
int StopRun(StopCause cause) {
  QuilEngine& e = Engine();
  RunOutputs& o = Outputs();
  CloseInputs();
  switch (cause) {
    case StopCause::kCancelled:  // the partial .QMS stays, as far as it can be written
      o.oin.Delete();
      o.qrj.Delete();
      static_cast<void>(o.qms.Close());
      break;
    case StopCause::kCertificateNotFound:
      o.oin.Delete();
      static_cast<void>(o.qms.Close());
      static_cast<void>(o.qrj.CloseRemovingWhenEmpty());
      break;
    default:
      // Out of disk space, a failed write, a line that is no record: none of the three files is
      // put in place cut short.
      o.oin.Delete();
      o.qms.Delete();
      o.qrj.Delete();
      break;
  }
  TakeBackRareCauses();
  RemoveEarlierResults();
  e.lastOutcome = {StageEnd::kStopped, cause};
  return kRunStopped;
}

}  // namespace

bool OpenQuilInput(const fs::path& path) {
  if (Input().IsOpen()) return true;
  InputState() = {ExistingFile(path), 0, 0};
  return Input().Open(InputState().path);
}

void CloseQuilInput() { Input().Close(); }

int ReadQuilInputRecord(std::string& record) {
  std::string line;
  if (!Input().Next(line)) return 0;
  if (!line.empty() && line[0] == '\x1a') {
    record.assign(kQinLength, '\0');
    return 0;
  }
  record = Fit(line, kQinLength);
  // Beyond the record's characters only blanks (and an end-of-file mark) may follow: anything
  // else would be lost with the cut, a record run together with the next one among it.
  if (line.size() > kQinLength && line.find_first_not_of(" \x1a", kQinLength) != std::string::npos) {
    InputState().unreadableLine = Input().LinesRead();
    InputState().unreadableLength = line.size();
    return -1;
  }
  return static_cast<int>(line.size()) + 1;
}

std::string RareCausesKeptMessage(const std::string& path) {
  return "The rare causes of the stopped run could not be taken out of " + path + "; the file still holds them.";
}

std::string UnreadableRecordMessage(long line, const std::string& path, size_t length) {
  return "Line " + std::to_string(line) + " of " + path + " cannot be read as a record: it holds " +
         std::to_string(length) + " characters, a record " + std::to_string(kQinLength) + ".";
}

std::string UnreadableInputMessage() {
  const InputLines& state = InputState();
  return UnreadableRecordMessage(state.unreadableLine, state.path.string(), state.unreadableLength);
}

bool OpenOinOutput() { return Outputs().oin.Create(Engine().files.InData(Engine().files.oinName)); }
bool CloseOinOutput() { return Outputs().oin.Close(); }

bool OpenOldRejectList() { return OldRejectList().Open(ExistingFile(Engine().files.InData(kTempQrj))); }

int ReadOldRejectLine(std::string& line) {
  if (!OldRejectList().Next(line)) return 0;
  line = trim_right(line.substr(0, 75));
  return static_cast<int>(line.size()) + 1;
}

void CloseOldRejectList() { OldRejectList().Close(); }

void BuildWorkRecord(const std::string& qin, std::string& work) {
  work.assign(kOinLength, ' ');
  Put(work, 0, Qin(qin, 0, 37));  // identification part and the two fields after it
  Put(work, 37, "1010");
  Put(work, 41, Qin(qin, 41, 9));  // manner, intentional reject, reject mark, place, manual cause
  Put(work, 55, Qin(qin, 50, 120));  // the entity axis: 120 code characters, then blanks
  work[215] = OrDefault(qin[170], 'U');
  work[216] = OrDefault(qin[171], 'U');
  work[217] = OrDefault(qin[172], 'U');
  work[218] = OrDefault(qin[173], '9');
  Put(work, 219, Qin(qin, 174, 44));  // 174, date and time of injury, at work, certifier
  Put(work, 263, Qin(qin, 218, 43));  // activity code, 12 characters, state-specific data
}

std::string MakeQrjLine(const std::string& qin) {
  std::string line = qin.substr(4, 2) == "  " ? std::string("00") : qin.substr(4, 2);
  line += qin[218];
  line += qin.substr(6, 6);
  return line;
}

bool WriteOinWorkRecord() {
  if (Engine().batchFlag) RestoreIntentionalRejectLine();
  const bool written = Outputs().oin.WriteLine(Fit(Engine().record.work, kOinLength));
  if (written) ++Engine().counters.oinRecords;
  return written;
}

bool AppendRareCause(const std::string& qin) {
  std::FILE* file = std::fopen(RareCausePath().c_str(), "ab");
  if (file == nullptr) return false;
  const std::string line = Fit(qin, kQinLength) + "\r\n";
  bool written = io::Fwrite(line.data(), 1, line.size(), file) == line.size();
  written = std::fclose(file) == 0 && written;
  if (written) ++Engine().counters.rareCauses;
  return written;
}

void ClearWorkRecords() {
  QuilEngine& e = Engine();
  e.recordCounter = 0;
  e.consumed = 0;
  e.progressBase = 0;
  e.recordEstimate = 0;
  e.counters = QuilCounters();
  e.record = QuilRecordState();
  e.record.work.assign(kOinLength, ' ');
  e.messages = QuilMessageState();
  ResetSelection();
  ResetCodeTableCache();
}

void CountOutcome(int kind, int index) {
  if (kind < 1 || kind > kOutcomeKinds || index < 0 || index > 1) return;
  QuilCounters& c = Engine().counters;
  ++c.outcomes[static_cast<size_t>(kind)][static_cast<size_t>(index)];
  ++c.encounters[static_cast<size_t>(kind)];
}

int ProcessQuilRecords() {
  QuilEngine& e = Engine();
  QuilRecordState& record = e.record;
  std::optional<TProgressDialog> formless;  // a loop run outside a stage shows no form
  if (Progress() == nullptr) formless.emplace();
  TProgressDialog& progress = Progress() != nullptr ? *Progress() : *formless;
  FreeSpaceWatch freeSpace;
  freeSpace.Start();
  for (;;) {
    // 1. Cancel.
    // The program asked to end stops the run as a confirmed Cancel, with nobody asked.
    if (progress.Cancelled()) {
      if (ProgramEndRequested() || AskYesNo("Stop processing and return to menu?")) return StopRun(StopCause::kCancelled);
      progress.setPosition(0);
    }
    // 2 and 3. The next record.
    if (!e.rejectMode) {
      if (e.consumed > 0) progress.setPosition(Percent(e.consumed, e.progressBase));
      const int n = ReadQuilInputRecord(record.qin);
      if (n == 0) return kRunFinished;
      if (n < 0) {
        ShowMessage(UnreadableInputMessage());
        return StopRun(StopCause::kUnreadableRecord);
      }
      e.consumed += n;
      ++e.recordCounter;
      if (freeSpace.OutOfSpace(e.files.dataFolder, BytesWritten(), FlushOutputs)) {
        ShowMessage(kOutOfDisk);
        return StopRun(StopCause::kOutOfDisk);
      }
    } else {
      std::string listed;
      const int n = ReadOldRejectLine(listed);
      if (n == 0) return kRunFinished;
      e.consumed += n;
      const std::string certificate = substring(listed, 3, 6);
      bool found = false;
      for (int read; (read = ReadQuilInputRecord(record.qin)) != 0;) {
        if (read < 0) {
          ShowMessage(UnreadableInputMessage());
          return StopRun(StopCause::kUnreadableRecord);
        }
        if (Qin(record.qin, 6, 6) == certificate) {
          found = true;
          break;
        }
      }
      if (!found) {
        ShowMessage("Unable to find input record for certificate number " + substring(listed, 3, 75) + ".");
        return StopRun(StopCause::kCertificateNotFound);
      }
      ++e.recordCounter;
      progress.setPosition(Percent(e.consumed, e.progressBase));
    }
    // 4 to 8. The head line, the QRJ line, the work record, the per-record state, the counts.
    MakeQmsHeadLine(record.qin, e.messages.qmsLine);
    WriteQmsLine(e.messages.qmsLine);
    RestartMessageNumbering();
    record.qrjLine = MakeQrjLine(record.qin);
    BuildWorkRecord(record.qin, record.work);
    record.decisionState = 0;
    record.rejectLineWritten = false;
    record.rejectCounted = false;
    record.agreementCounted = false;
    const bool reprocessed = record.qin[43] == '2';
    if (reprocessed) ++e.counters.reprocessedRecords;
    else ++e.counters.newRecords;
    // 9. The intentional-reject code.
    const char code = record.qin[42];
    int state = 0;
    if (code == '5') state = reprocessed ? 0 : 14;
    else if (code == '9') state = reprocessed ? 0 : 3;
    else if (code != ' ' && (code < '0' || code > '4')) state = 11;
    if (state != 0) {
      // 10. Rejected without selection.
      record.decisionState = state;
      bool written = false;
      WriteRejectMessage(state, written, std::string(1, code));
      WriteQrjLine(record.qrjLine);
      CountRejectedRecord(state);
      WriteQuilMessage("MANUAL UC: " + record.work.substr(45, 5) + "  QUIL UC: " + record.work.substr(50, 5));
    } else {
      // 11 to 13. The selection.
      record.rareCause = false;
      if (!progress.Cancelled()) {
        char text[96];
        std::snprintf(text, sizeof text, "CERT# %s    Record # %05ld of %05ld", record.CertificateNumber().c_str(),
                      e.recordCounter, e.recordEstimate);
        progress.setProgressText(text);
        progress.setPosition(Percent(e.consumed, e.progressBase));
      }
      ProcessMessages();
      // A record whose selection failed (its hundredth message line among others) gets no
      // further output: it is not added to the rare causes either.
      bool failed = false;
      try {
        RunSelectionStep();
      } catch (const std::exception&) {
        ShowMessage("E-mail .QIN file to ZORN.");
        failed = true;
      }
      if (!failed && record.rareCause && !e.rejectMode && !AppendRareCause(record.qin)) {
        ShowMessage(kOutOfDisk);
        return StopRun(StopCause::kWriteFailure);
      }
    }
    // A write that failed stops the run as a full disk does.
    if (AnyOutputFailed()) {
      ShowMessage(kOutOfDisk);
      return StopRun(StopCause::kWriteFailure);
    }
  }
}

void RunQuilStage(const std::string& dataFolder, const std::string& inputName) {
  QuilEngine& e = Engine();
  RunOutputs& o = Outputs();
  // 1. The reset and the flags of the run.
  ClearWorkRecords();
  if (e.startedWithArguments) e.batchFlag = true;
  e.reprocessFlag = e.reprocessSwitch == "+";
  auto notStarted = [&](StageEnd end, StopCause cause) {
    CloseInputs();
    e.lastOutcome = {end, cause};
  };
  // 2. In reject mode the old reject list is the base of the progress.
  if (e.rejectMode) {
    const fs::path list = ExistingFile(e.files.InData(kTempQrj));
    e.progressBase = FileSize(list);
    e.recordEstimate = e.progressBase / 11;
    if (!OpenOldRejectList()) return notStarted(StageEnd::kNotStarted, StopCause::kRejectListMissing);
  }
  // 3. The foreign-table flag.
  e.foreignTableMissing = !ForeignTablePresent(e.files.tableFolder);
  // 4. The input.
  const fs::path input = ExistingFile(fs::path(dataFolder + inputName));
  if (!OpenQuilInput(input)) return notStarted(StageEnd::kNotStarted, StopCause::kInputMissing);
  if (!e.rejectMode) {
    e.progressBase = FileSize(input);
    e.recordEstimate = e.progressBase / 263;
  }
  // 5. The critical tables, before any output is opened: a run that cannot work leaves the
  // batch's files as they were.
  if (!CheckCriticalTable(e.files.tableFolder)) return notStarted(StageEnd::kMissingTable, StopCause::kNone);
  // 6. The outputs, each made anew; when one cannot be created, none replaces its earlier file.
  if (!OpenQmsFile() || !OpenQrjFile() || !OpenOinOutput()) {
    o.qms.Abandon();
    o.qrj.Abandon();
    o.oin.Abandon();
    return notStarted(StageEnd::kNotStarted, StopCause::kOutputNotCreated);
  }
  NoteRareCausesAtStart();
  // 7 and 8. The progress form and the loop.
  int completion = kRunStopped;
  {
    TProgressDialog progress;
    progress.SetProgressTitle("Processing  QUIL Batch " + inputName + " ...");
    progress.SetProgressTextVisible(true);
    progress.Execute();
    Progress() = &progress;
    completion = ProcessQuilRecords();
    Progress() = nullptr;
  }
  // 9. The files are closed; a file that cannot be completed stops the run as a failed write,
  // and then none of the three stays.
  CloseInputs();
  if (completion == kRunFinished) {
    bool closed = o.qms.Close();
    closed = o.qrj.CloseRemovingWhenEmpty() && closed;
    closed = o.oin.Close() && closed;
    if (!closed) {
      for (const std::string& name : {e.files.oinName, e.files.messageName, e.files.rejectName}) {
        std::error_code ec;
        fs::remove(e.files.InData(name), ec);
      }
      TakeBackRareCauses();
      RemoveEarlierResults();
      ShowMessage(kOutOfDisk);
      e.lastOutcome = {StageEnd::kStopped, StopCause::kWriteFailure};
      return;
    }
    e.lastOutcome = {StageEnd::kFinished, StopCause::kNone};
    // 10. The statistics of a complete run over the whole input; statistics that cannot be
    // written make the run one that stopped on a failed write, and leave no earlier ones.
    if (!e.rejectMode && !WriteQuilStatistics()) {
      RemoveEarlierResults();
      ShowMessage(kOutOfDisk);
      e.lastOutcome = {StageEnd::kStopped, StopCause::kWriteFailure};
    }
  }
}

}  // namespace plox::quil
