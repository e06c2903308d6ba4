// Deleting certificates and batches: Edit > Delete Certificates, Tools > Change Certificate
// Digits and the tidy-up after both, File > Delete.
#include <optional>
#include <string>
#include <vector>

#include "common/base/Utilfuns.h"
#include "common/platform/batch_files.h"
#include "common/platform/paths.h"
#include "entry/app/FileDialogSpec.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsDeleteCertRules.h"
#include "entry/app/clsOmnVorel.h"

namespace plox {

bool TOmnVorel::RemoveEmptyAdditionalTable() {
  // Only a table this program holds open and counts no live row in is empty: a table that did
  // not open (another program holds it, it is damaged) keeps its records.
  if (!MainFile || !MainFile->IsOpen() || !AIFile || !AIFile->IsOpen() || AIFile->Count(kCountLive) >= 1) return false;
  const fs::path table = MainFile->TablePath();
  const std::optional<std::string> batch = BatchNameOfTable(table);
  if (!batch) return false;
  FileClose();
  DeleteBatchFiles(table.parent_path(), *batch, BatchKinds({"A.DBF", "A.CDX", "A.FPT"}));
  FileOpen(table.string(), true);
  UpdateCaption(table.string());
  return true;
}

void TOmnVorel::TidyUpAfterDeletion() {
  RemoveEmptyAdditionalTable();
  if (MainFile && MainFile->IsOpen()) SetMenuState(MainFile->Count(kCountLive) > 0 ? 0 : 2);
}

void TOmnVorel::DeleteCertificates() {
  if (!MainFile || !MainFile->IsOpen()) return;
  {
    TDeleteCertRules rules(WorkRecord, AIFile.get(), *MainFile);
    rules.setMenuState = [this](int state) { SetMenuState(state); };
    RunDeleteCertDialog(rules);
  }
  TidyUpAfterDeletion();
}

void TOmnVorel::ChangeCertificateDigits() {
  if (!MainFile || !MainFile->IsOpen()) return;
  RunDigitChange(WorkRecord, AIFile.get(), *MainFile);
  TidyUpAfterDeletion();
}

int TOmnVorel::FileDelete() {
  DebugTrace("TOmnVorel::FileDelete() called.");
  const TFileDialogSpec spec = DeleteDialogSpec();
  TFileCmDlgInfo info;
  info.Title = spec.title;
  info.Filter = spec.filter;
  info.DefaultExt = spec.defaultExtension;
  info.InitialDir = dataPath_.empty() ? ProgramFolderPath().string() : dataPath_;
  if (!Utilities().ExecuteOpenDialog(info)) return 0;
  DeletedFileName = info.FileName;
  if (AskConfirmation("Are you sure you want to delete ALL files associated with the database " + DeletedFileName +
                      " in the current directory?") != mrYes) {
    return 0;
  }
  // A table whose name is not a batch name has no batch files: nothing of another batch whose
  // name merely begins with it is touched.
  const fs::path table(DeletedFileName);
  const std::optional<std::string> batch = BatchNameOfTable(table);
  if (!batch) return 0;
  std::vector<std::string_view> kept(std::begin(kBackupArchiveKinds), std::end(kBackupArchiveKinds));
  kept.push_back(kActionLogKind);
  return DeleteBatchFiles(table.parent_path(), *batch, AllBatchFilesExcept(kept)).Complete() ? 1 : 2;
}

}  // namespace plox
