/*
 * Keeps one engine, one set of outputs and one set of settings in function-local statics, each
 * created at first use and shared by the callers of its accessor. Callbacks enter the settings
 * through the setters, and an empty one means the built-in behaviour. The free-space watch gets
 * its figure through the same settings, so an installed probe also steers when a run stops.
 */
#include "coding/engine/quil_state.h"

#include <utility>

#include "coding/engine/code_tables.h"
#include "coding/engine/select_cause.h"
#include "coding/engine/selection_state.h"
#include "common/platform/paths.h"

namespace plox::quil {

namespace {

struct Settings {
  SelectionStep select;
  OblonixStage oblonix;
  FreeSpaceProbe freeSpace;
  LocalClock clock;
};

Settings& TheSettings() {
  static Settings settings;
  return settings;
}

}  // namespace

fs::path RunFileSet::InData(std::string_view name) const { return fs::path(dataFolder + std::string(name)); }

QuilEngine& Engine() {
  static QuilEngine engine;
  return engine;
}

RunOutputs& Outputs() {
  static RunOutputs outputs;
  return outputs;
}

// These five counters are the ones QuilStatisticsText adds up as D; a change here must be matched
// there.
bool RejectsDuringProcessing(StateCounter counter) {
  return counter == StateCounter::kAmbivalent || counter == StateCounter::kNoTableAddress ||
         counter == StateCounter::kCircular || counter == StateCounter::kInvalidUc ||
         counter == StateCounter::kDisagree;
}

void SetStartedWithArguments(bool started) { Engine().startedWithArguments = started; }
void SetReprocessSwitch(std::string_view text) { Engine().reprocessSwitch = std::string(text); }

void SetSelectionStep(SelectionStep step) { TheSettings().select = std::move(step); }

int RunSelectionStep() {
  const SelectionStep& step = TheSettings().select;
  return step ? step() : SelectUnderlyingCause();
}

void SetOblonixStage(OblonixStage stage) { TheSettings().oblonix = std::move(stage); }
const OblonixStage& InstalledOblonixStage() { return TheSettings().oblonix; }

void SetFreeSpaceProbe(FreeSpaceProbe probe) { TheSettings().freeSpace = std::move(probe); }

long long FreeBytesOf(const fs::path& folder) {
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  const FreeSpaceProbe& probe = TheSettings().freeSpace;
  return probe ? probe(where) : DiskFreeBytes(where);
}

bool FreeSpaceWatch::OutOfSpace(const fs::path& folder, unsigned long long written,
                                const std::function<void()>& flush) {
  // Start() leaves writtenAtMeasure_ as it was, so a new run may begin below it; the comparison
  // keeps the unsigned subtraction from wrapping.
  const unsigned long long grown = written > writtenAtMeasure_ ? written - writtenAtMeasure_ : 0;
  // With 1,000,000 bytes last measured, growth of 434,464 makes a measure due, since 434,464 +
  // 65,536 reaches half.
  const bool due = !measured_ || ++sinceMeasure_ >= kRecordsPerMeasure || lastFree_ < 2 * kRecordRoom ||
                   static_cast<long long>(grown) + kRecordRoom >= lastFree_ / 2;
  if (!due) return false;
  if (flush) flush();
  measured_ = true;
  sinceMeasure_ = 0;
  writtenAtMeasure_ = written;
  lastFree_ = FreeBytesOf(folder);
  // Only exactly 0 stops the run; a negative answer does not, but keeps the next call due.
  return lastFree_ == 0;
}

void SetEngineClock(LocalClock clock) { TheSettings().clock = std::move(clock); }

const LocalClock& EngineClock() {
  static const LocalClock system = SystemLocalTime;
  const LocalClock& clock = TheSettings().clock;
  return clock ? clock : system;
}

void ResetQuilEngine() {
  Outputs().qms.Delete();
  Outputs().qrj.Delete();
  Outputs().oin.Delete();
  Engine() = QuilEngine();
  TheSettings() = Settings();
  ResetSelection();
  ResetCodeTableCache();
}

fs::path ExistingFile(const fs::path& path) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::optional<fs::path> found = FindFileNoCase(folder, path.filename().string());
  if (!found) return path;
  // A bare name was searched for in "."; returning just the file name keeps the result as relative
  // as the input.
  return path.parent_path().empty() ? found->filename() : *found;
}

}  // namespace plox::quil
