// The controller's backup commands: the backup of the open batch (full or special), its
// shipment to the central office under its central-office name, and the restore of a batch from
// an archive. Each fills the base class's backup parameters and runs the backup dialog; the batch
// is closed while its files are archived and opened again afterwards.
#include "common/base/SessionEndStop.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/batch_files.h"
#include "common/platform/paths.h"
#include "entry/app/ActionTexts.h"
#include "entry/app/BatchNames.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

constexpr char kSeparator = fs::path::preferred_separator;

// The six backup parameters, in the order of the base class.
void SetBackupInfo(TBackupInfo& info, const std::string& backupFolder, const std::string& fileName,
                   const std::string& sourceFolder, const std::string& targetFolder, const std::string& kind,
                   const std::string& batchFileName) {
  info = TBackupInfo{backupFolder, fileName, sourceFolder, targetFolder, kind, batchFileName};
}

}  // namespace

bool TOmnVorel::Backup(const std::string& kind) {
  SetBackupInfo(BackupInfo(), backupPath_, FileNameOf(currentFileName_), dataPath_, backupPath_, kind, {});
  const std::string kept = currentFileName_;
  CloseDatabase();
  currentFileName_ = kept;
  const bool exists = TVorelBase::Backup();
  if (exists) {
    AIFileName.clear();
    fileOpen_ = OpenDatabase(FileNameOf(currentFileName_), fs::path(dataPath_), true, true);
    LogAction(BackupStoppedAfter().empty() ? std::string(action_text::kBackupAll)
                                           : SessionEndStopLogLine(action_text::kBackupAll, BackupStoppedAfter()));
  } else {
    UpdateCaption("");
    fileOpen_ = false;
    SetMenuState(1);
  }
  return exists;
}

std::string TOmnVorel::BuildZornFileName(const std::string& tablePath) {
  if (tablePath.empty() || !ExistsNoCase(tablePath)) {
    ShowMessage(kFileNotFoundMessage);
    return {};
  }
  if (!StateTablePath()) {
    ShowMessage(kStatesMissingMessage);
    return {};
  }
  const HeaderRecord& header = current_header_copy;
  const std::string year(header.dataYear.View());
  // A header taken as it stands by an open by name may lack a field: only a name of seven letters
  // or digits addresses one batch's files.
  const std::string name =
      UpperAscii(std::string(header.alphaState.View()) + (year.size() == 4 ? year.substr(2, 2) : std::string()) +
                 std::string(header.shipment.View()));
  if (!IsBatchName(name)) {
    ShowMessage(kZornRenameFailedMessage);
    return {};
  }
  return name;
}

bool TOmnVorel::BackupToCentral() {
  TBackupInfo& info = BackupInfo();
  SetBackupInfo(info, backupPath_, {}, dataPath_, backupPath_, {}, FileNameOf(currentFileName_));
  const std::string zornName = BuildZornFileName(currentFileName_);
  if (zornName.empty()) return false;
  // Another batch bearing the central-office name would be taken for this one.
  if (std::optional<fs::path> other = FindFileNoCase(fs::path(dataPath_), zornName + ".DBF");
      other && !EqualsNoCase(other->filename().string(), info.BatchFileName)) {
    ShowMessage(kZornRenameFailedMessage);
    return false;
  }
  info.FileName = zornName;
  info.Kind = ".OMN";
  const std::string kept = currentFileName_;
  CloseDatabase();
  currentFileName_ = kept;
  const bool result = TVorelBase::BackupToCentral();
  AIFileName.clear();
  // The shipment renames nothing, so the batch is there to be opened again (an open would make
  // a missing table).
  fileOpen_ = ExistsNoCase(currentFileName_) &&
              OpenDatabase(FileNameOf(currentFileName_), fs::path(dataPath_), true, true);
  if (!BackupStoppedAfter().empty()) {
    LogAction(SessionEndStopLogLine(action_text::kBackupToZorn, BackupStoppedAfter()));
  } else if (result) {
    LogAction(action_text::kBackupToZorn);
  }
  return result;
}

bool TOmnVorel::Restore() {
  TBackupInfo& info = BackupInfo();
  SetBackupInfo(info, backupPath_, {}, backupPath_, dataPath_, "*.EBK", {});
  const std::string previous = currentFileName_;
  TVorelBase::Restore();
  const std::string name = info.FileName;
  currentFileName_ = name.empty() ? std::string() : dataPath_ + kSeparator + UpperAscii(StemOf(name)) + ".DBF";
  if (currentFileName_.empty() || !ExistsNoCase(currentFileName_)) {
    ShowMessage(kNoDatabaseToRestoreMessage);
    // The batch that was open stays open under its own name. A restore that the end of the
    // session stopped is told in the action log of the batch it would have replaced.
    currentFileName_ = previous;
    if (!BackupStoppedAfter().empty() && !RestoreStoppedArchive().empty()) {
      if (const std::optional<fs::path> table =
              FindFileNoCase(fs::path(dataPath_), UpperAscii(StemOf(RestoreStoppedArchive())) + ".DBF")) {
        actionLog_.LogAction(*table, SessionEndStopLogLine(action_text::kFileRestore, BackupStoppedAfter()));
      }
    }
    return false;
  }
  if (std::optional<fs::path> table = FindFileNoCase(fs::path(dataPath_), FileNameOf(currentFileName_))) {
    currentFileName_ = table->string();
  }
  ShowMessage(kRestoredMessage);
  AIFileName.clear();
  if (window_ != nullptr) window_->SetBusyCursor(true);
  fileOpen_ = OpenDatabase(FileNameOf(currentFileName_), fs::path(dataPath_), false, true);
  if (window_ != nullptr) window_->SetBusyCursor(false);
  return fileOpen_;
}

}  // namespace plox
