// The controller's file care: what the backup dialog is handed for a backup, a shipment to the
// central office and a restore, the refusal while the data-entry program holds the batch, the
// central-office name, the copy of the .OBX file to the backup folder and the sequence check.
#include <cstdio>
#include <memory>

#include "coding/engine/quil_messages.h"
#include "coding/frontend/QuilFileNames.h"
#include "coding/frontend/QuilRecordLines.h"
#include "coding/frontend/clsOmniView.h"
#include "coding/frontend/clsQuil.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/dialogs/clsSeqCheck.h"
#include "common/platform/batch_files.h"
#include "common/tables/clsDataWrapper.h"

namespace plox::quil {

namespace {

constexpr const char* kBackupKind = ".QBK";
constexpr const char* kZipKind = ".ZIP";
constexpr const char* kRestoreMask = "*.QBK";

}  // namespace

std::string TQuil::CurrentName() const { return fs::path(currentFileName_).filename().string(); }

void TQuil::SetBackupParameters(const std::string& fileName, const std::string& kind,
                                const std::string& batchFileName) {
  backupInfo_.BackupPath = backupPath_;
  backupInfo_.FileName = fileName;
  backupInfo_.SourcePath = dataPath_;
  backupInfo_.TargetPath = backupPath_;
  backupInfo_.Kind = kind;
  backupInfo_.BatchFileName = batchFileName;
}

bool TQuil::BatchTableInUse() {
  const std::string stem = fs::path(currentFileName_).stem().string();
  if (stem.empty()) return false;
  const fs::path table = ExistingOr(JoinPath(fs::path(dataPath_), stem + ".DBF"));
  if (!ExistsNoCase(table)) return false;
  TOmniView viewer(currentFileName_);
  viewer.tablePath = tablePath_;
  viewer.backgroundColor = aiBackgroundColor_;
  if (!viewer.FindCertificate(table.filename().string(), fs::path(dataPath_)) && viewer.InUse()) {
    ShowMessage(kOmniInUseMessage);
    return true;
  }
  viewer.CloseTables();
  return false;
}

bool TQuil::Backup() {
  if (BatchTableInUse()) return false;
  SetBackupParameters(CurrentName(), kBackupKind, {});
  return TVorelBase::Backup();
}

std::string TQuil::BuildCentralArchiveName(const fs::path& file) {
  if (!ExistsNoCase(file)) {
    ShowMessage(kArchiveFileNotFound);
    return {};
  }
  LoadHeaderFromQinFile(file);
  const std::string year = header_.Text(QuilHeaderField::DataYear);
  return header_.Text(QuilHeaderField::StateCode) + (year.size() > 2 ? year.substr(2, 2) : std::string()) +
         header_.Text(QuilHeaderField::Shipment);
}

bool TQuil::ShipmentNameRefused(const std::string& name) {
  // A missing file has been reported already.
  if (name.empty()) return true;
  // The dialog renames the batch's files to this name: raw header characters could name files
  // outside the batch, and another batch's files of this name would be lost to it.
  const std::string own = fs::path(currentFileName_).stem().string();
  const bool bad = !IsBatchName(name);
  const bool taken = !bad && !EqualsNoCase(name, own) && !BatchFiles(fs::path(dataPath_), name).empty();
  if (!bad && !taken) return false;
  ShowMessage(kShipmentNameMessage);
  return true;
}

bool TQuil::BackupToCentral() {
  if (BatchTableInUse()) return false;
  const std::string name = BuildCentralArchiveName(ExistingOr(currentFileName_));
  if (ShipmentNameRefused(name)) return false;
  SetBackupParameters(name, kBackupKind, CurrentName());
  return TVorelBase::BackupToCentral();
}

bool TQuil::ZipBackupSet() {
  const std::string name = BuildCentralArchiveName(ExistingOr(currentFileName_));
  if (ShipmentNameRefused(name)) return false;
  SetBackupParameters(name, kZipKind, CurrentName());
  return TVorelBase::BackupToCentral();
}

bool TQuil::Restore() {
  backupInfo_ = TBackupInfo{};
  backupInfo_.BackupPath = backupPath_;
  // Chosen among the archives of the backup folder, unpacked into the data folder.
  backupInfo_.SourcePath = backupPath_;
  backupInfo_.TargetPath = dataPath_;
  backupInfo_.Kind = kRestoreMask;
  TVorelBase::Restore();
  const std::string archive = backupInfo_.FileName;
  bool restored = false;
  currentFileName_.clear();
  if (IsPlainFileName(archive)) {
    const fs::path qin = ExistingOr(JoinPath(fs::path(dataPath_), ReplaceKind(fs::path(archive), ".QIN").string()));
    if (ExistsNoCase(qin)) {
      currentFileName_ = qin.string();
      restored = true;
    }
  }
  if (restored) fileOpen_ = true;
  SetRunFileNames();
  return restored;
}

bool TQuil::CopyObxToBackup() {
  const std::string name = ReplaceKind(fs::path(CurrentName()), ".OBX").string();
  if (!IsPlainFileName(name)) return false;
  const fs::path source = ExistingOr(JoinPath(fs::path(dataPath_), name));
  const fs::path target = ExistingOr(JoinPath(fs::path(backupPath_), name));
  if (ExistsNoCase(target) && !AskYesNo(kReplaceCopyQuestion)) return false;
  LineReader reader;
  if (!ExistsNoCase(source) || !reader.Open(source)) {
    ShowMessage("The File:" + source.string() + ", could not be found.");
    return false;
  }
  // Line by line, each line ending in CR LF.
  AtomicFile copy(target);
  bool written = copy.Open();
  std::string line;
  while (written && reader.Next(line)) {
    line += "\r\n";
    written = copy.Write(line);
  }
  if (!written || !copy.Commit()) {
    ShowMessage(kObxNotCopiedMessage);
    return false;
  }
  ShowMessage(kObxCopiedMessage);
  return true;
}

bool TQuil::SequenceCheck() {
  const fs::path file = ExistingOr(currentFileName_);
  TDataWrapper wrapper(file, "Quil");
  TSequenceCheck check(wrapper);
  std::FILE* stream = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
  if (stream == nullptr) return false;
  std::string first, last;
  ReadLastCertificates(stream, first, last, static_cast<long>(SizeOf(file)));
  std::fclose(stream);
  check.SetBeginNumber(TDataWrapper::ToNumber(first));
  check.SetEndNumber(TDataWrapper::ToNumber(last));
  const bool written = check.Run();
  if (written) {
    CheckFileExists(".ESQ");
  } else {
    ShowMessage(kSequenceAbortedMessage);
  }
  return written;
}

}  // namespace plox::quil
