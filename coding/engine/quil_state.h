// The module state of the coding stages engine: the run file set of the open batch, the flags of
// a run, the counters the statistics print, the record being selected with its message state,
// the run's output files, and the settings the program hands in (the batch flag, the reprocess
// switch, the selection step, the second stage, the clock and the free-space query). One run at
// a time; everything but the settings and the run file set is reset at the start of each run.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "coding/engine/run_output.h"
#include "common/base/LocalClock.h"

namespace plox::quil {

namespace fs = std::filesystem;

inline constexpr size_t kQinLength = 261;     // a QIN record without its line end
inline constexpr size_t kOinLength = 306;     // an .OIN record (the work record)
inline constexpr size_t kQmsLength = 261;     // a .QMS line
inline constexpr size_t kQmsTextOffset = 16;  // where a .QMS line's text starts
inline constexpr size_t kQmsTextLength = 245;
inline constexpr int kRunFinished = 102;      // completion codes of the record loop
inline constexpr int kRunStopped = 114;
inline constexpr int kDecisionStates = 24;    // states 0 to 23
inline constexpr int kOutcomeKinds = 12;      // decision kinds 1 to 12 of the outcome pairs

// The names of one batch's files, all formed from the input path's base name (of any length).
struct RunFileSet {
  std::string dataFolder;   // the input path's folder with its trailing separator; empty for none
  std::string tableFolder;  // as handed in; a table's path is this text followed by its name
  std::string baseName;
  std::string inputName;    // base name + ".QIN"
  std::string messageName;  // ".QMS"
  std::string rejectName;   // ".QRJ"
  std::string oinName;      // ".OIN"
  std::string statsName;    // ".QST"
  std::string vrjName;      // ".VRJ"
  std::string obxName;      // ".OBX"
  std::string ostName;      // ".OST"
  std::string inputPath;    // data folder + input name

  // data folder + name.
  fs::path InData(std::string_view name) const;
};

// The counters a state adds to besides its own count (the "counter" column of the states).
enum class StateCounter {
  kNone,
  kReject9,
  kReject5,
  kAmbivalent,      // ambivalent table entry
  kNoTableAddress,
  kCircular,        // circular linkage
  kOther,           // printed by no report
  kInvalidUc,       // invalid underlying cause
  kDisagree,
  kAgree,
  kCount
};

// Whether a state's counter is one of the statistics' lines of records rejected during the
// selection (ambivalent table entry, no table address, circular linkage, invalid underlying
// cause, disagreement).
bool RejectsDuringProcessing(StateCounter counter);

// The counts of a run. The statistics count each record once: a record with a reject line is
// rejected by the first state that gives it one; a new record either among the records rejected
// during processing (by the counter of that state), among the reject 5 and reject 9 records, or,
// for any other reject line, among the new-record rejects, and never among the agreements; a
// later state of the same record counts no rejected record again. Reprocessed records have their
// own counts.
struct QuilCounters {
  long newRecords = 0;          // records whose reject mark is not "2"
  long reprocessedRecords = 0;  // records whose reject mark is "2"
  long newRejects = 0;          // new records rejected by a reject line no other count names
  long reprocessedRejects = 0;  // reprocessed records with a reject line
  std::array<long, kDecisionStates> states{};  // per decision state, each time it is raised
  std::array<long, static_cast<size_t>(StateCounter::kCount)> byCounter{};  // likewise
  // New records rejected during processing, by the counter of the state that rejected them.
  std::array<long, static_cast<size_t>(StateCounter::kCount)> rejectedDuring{};
  long newAgreements = 0;  // new records whose manual and selected causes agree, not rejected
  long noManualCause = 0;  // records accepted without a manual underlying cause
  long rareCauses = 0;     // records appended to the .RAR file
  long oinRecords = 0;     // records written to the .OIN file
  long rejectLines = 0;    // calls of WriteQrjLine
  long tableAYes = 0, tableANo = 0, tableAMaybe = 0;  // answers of IsDueTo
  long trivialCodes = 0;   // hits of IsTrivialCode
  long conversions = 0;    // conversions by ConvertCreatedCode
  // Per decision kind 1 to 12 (index 0 unused): [0] positive, [1] ambivalent relationship.
  std::array<std::array<long, 2>, kOutcomeKinds + 1> outcomes{};
  std::array<long, kOutcomeKinds + 1> encounters{};

  long Count(StateCounter counter) const { return byCounter[static_cast<size_t>(counter)]; }
  long RejectedDuring(StateCounter counter) const { return rejectedDuring[static_cast<size_t>(counter)]; }
};

// The record being selected.
struct QuilRecordState {
  std::string qin;      // the QIN record, 261 characters
  std::string work;     // the .OIN work record, 306 characters
  std::string qrjLine;  // state code, activity code, certificate number
  int decisionState = 0;
  bool rejectLineWritten = false;
  bool rejectCounted = false;  // the statistics count the record as rejected already
  bool agreementCounted = false;  // the statistics count the new record among the agreements
  bool rareCause = false;  // a code of a rare class was met

  std::string CertificateNumber() const { return qin.substr(6, 6); }
};

// The message lines of the record: the line being built (its first 12 characters are those of
// the record's head line), the two-character message number and the text the rules compose.
struct QuilMessageState {
  std::string qmsLine = std::string(kQmsLength, ' ');
  std::string messageNumber = "01";
  std::string messageBuffer;
};

// How the last run of a stage ended, for the program's exit status.
enum class StageEnd {
  kNotRun,        // no run yet
  kFinished,      // the input or the reject list was worked to its end (102)
  kStopped,       // the loop stopped early (114); the cause says why
  kMissingTable,  // a critical code table could not be opened
  kNotStarted,    // the input, the old reject list or an output could not be opened
};
enum class StopCause {
  kNone,
  kCancelled,
  kOutOfDisk,
  kWriteFailure,
  kCertificateNotFound,
  kInputMissing,
  kRejectListMissing,
  kOutputNotCreated,
  kUnreadableRecord,  // a line of the input that cannot be read as a record
};
struct StageOutcome {
  StageEnd end = StageEnd::kNotRun;
  StopCause cause = StopCause::kNone;
  bool WorkedToEnd() const { return end == StageEnd::kFinished; }
};

struct QuilEngine {
  RunFileSet files;
  // Settings of the program, kept across runs.
  bool startedWithArguments = false;  // the program was started with command-line arguments
  std::string reprocessSwitch;        // "+" in the batch mode's reprocess mode; never cleared
  // Flags of a run.
  bool rejectMode = false;
  bool batchFlag = false;  // set by the first run that sees arguments; nothing clears it
  bool reprocessFlag = false;
  bool foreignTableMissing = false;  // FOREIGN.2K8 is not in the table folder
  // Run state, reset by ClearWorkRecords.
  long recordCounter = 0;
  long consumed = 0;        // input characters (or reject-list characters) consumed
  long progressBase = 0;    // the size the position is a share of
  long recordEstimate = 0;
  QuilCounters counters;
  QuilRecordState record;
  QuilMessageState messages;
  StageOutcome lastOutcome;
};

QuilEngine& Engine();

// The three outputs of a run of the first stage.
struct RunOutputs {
  RunOutputFile qms;
  RunOutputFile qrj;
  RunOutputFile oin;
};
RunOutputs& Outputs();

// The program's settings of the engine.
void SetStartedWithArguments(bool started);
void SetReprocessSwitch(std::string_view text);

// The per-record selection the record loop calls; an empty step restores the default,
// SelectUnderlyingCause.
using SelectionStep = std::function<int()>;
void SetSelectionStep(SelectionStep step);
int RunSelectionStep();

// The second stage, which RunOblonix hands the .OIN path and the trace flag to; it answers the
// stage's result. An empty stage restores the default, RunOblonixStage.
using OblonixStage = std::function<int(const fs::path& oinPath, bool trace)>;
void SetOblonixStage(OblonixStage stage);
const OblonixStage& InstalledOblonixStage();

// The free bytes of the folder's drive the record loops test (DiskFreeBytes unless another
// query is installed, as tests do).
using FreeSpaceProbe = std::function<long long(const fs::path& folder)>;
void SetFreeSpaceProbe(FreeSpaceProbe probe);
long long FreeBytesOf(const fs::path& folder);

// When a record loop asks for the free space of its drive. The outputs of a run hold their bytes
// in buffers, so the space is measured only when it could have run out: before the first record,
// then after every kRecordsPerMeasure records, or sooner once the run's outputs have grown by
// half of the space last measured (less room for one record's output), and before every record
// while that space is small or could not be read. Before each measure the outputs hand what they
// hold to the system, so that the space measured is what is left after every record written so
// far, and a drive found full has lost none of them.
class FreeSpaceWatch {
 public:
  static constexpr long kRecordsPerMeasure = 1000;
  static constexpr long long kRecordRoom = 64 * 1024;  // more than one record writes

  // Before the first record of a run.
  void Start() { measured_ = false; }
  // Before each record: whether the drive of `folder` has no space left. `written` is what the
  // run's outputs have taken so far, in bytes; `flush` hands their buffers to the system.
  bool OutOfSpace(const fs::path& folder, unsigned long long written, const std::function<void()>& flush);

 private:
  bool measured_ = false;
  long long lastFree_ = -1;
  unsigned long long writtenAtMeasure_ = 0;
  long sinceMeasure_ = 0;
};

// The clock of the reports (the system's local time unless another is installed).
void SetEngineClock(LocalClock clock);
const LocalClock& EngineClock();

// Everything back to the program's start: the module state, the settings, the code tables read.
void ResetQuilEngine();

// The existing file of the path's name in its folder, found without regard to letter case; the
// path itself when there is none.
fs::path ExistingFile(const fs::path& path);

}  // namespace plox::quil
