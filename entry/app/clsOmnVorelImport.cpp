// File > Import on the controller's side: the state input file chosen, the new batch's name
// settled, its record files prepared and the import run while the main window is held busy.
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/batch_files.h"
#include "common/platform/paths.h"
#include "entry/app/FileDialogSpec.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

constexpr const char* kStillOpenForImport = "The File %s is still open. Close it?";
constexpr const char* kNotSevenCharacters =
    "The .E10 file you have chosen to import does not have a 7 character name. Press enter and you will be prompted "
    "to enter a valid name for the resulting database file.";
constexpr const char* kNameNotGiven =
    "7 character filename not specified for chosen .E10 file. Import database not created.";
constexpr const char* kNotExactlySeven = "File Name must be EXACTLY 7 characters.";
constexpr const char* kNameExists = ".DBF already exists. Please choose another name";
constexpr const char* kConfirmImport = "Import .E10 info into database: ";

constexpr char kSeparator = fs::path::preferred_separator;

}  // namespace

int TOmnVorel::FileImport() {
  ImportListingWritten = false;
  TFileCmDlgInfo dialog;
  // The main window's import dialog, with its title and its kinds of file.
  const TFileDialogSpec spec = ImportDialogSpec();
  dialog.Title = spec.title;
  dialog.Filter = spec.filter;
  dialog.DefaultExt = "E10";
  dialog.InitialDir = dataPath_;

  if (fileOpen_) {
    if (!AskYesNo(replace_substring(kStillOpenForImport, "%s", currentFileName_, kGeneralLimit))) return 0;
    FileClose();
  }
  UpdateCaption("");
  dialog.InitialDir = dataPath_.empty() ? ProgramFolderPath().string() : dataPath_;
  dialog.FileName.clear();
  if (!Utilities().ExecuteOpenDialog(dialog)) return 0;
  ImportSourceFile = dialog.FileName;

  // The batch name: the input file's name before its kind when that is seven letters or digits,
  // else asked for.
  std::string fileName = fs::path(ImportSourceFile).filename().string();
  const size_t dot = fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  std::string name;
  if (IsBatchName(stem)) {
    name = UpperAscii(stem);
  } else {
    ShowMessage(kNotSevenCharacters);
    for (;;) {
      std::unique_ptr<INewFileQuery> query = SharedDialogs().CreateNewFileQuery();
      query->SetText(stem);
      if (query->ShowModal() != mrOk) {
        ShowMessage(kNameNotGiven);
        return 0;
      }
      const std::string typed = UpperAscii(trim(query->Text()));
      if (!IsBatchName(typed)) {
        ShowMessage(kNotExactlySeven);
        continue;
      }
      const std::string path = dataPath_ + kSeparator + typed;
      if (FindFileNoCase(fs::path(dataPath_), typed + ".DBF")) {
        ShowMessage(path + kNameExists);
        continue;
      }
      if (MessageDlg(kConfirmImport + path + "?", DlgType::Confirmation, mbYes | mbNo) == mrYes) {
        name = typed;
        break;
      }
    }
  }
  ImportBatchName = dataPath_ + kSeparator + name + ".DBF";

  TImportExport importer(window_ != nullptr ? window_->State().TablePath : tablePath_);
  importer.SetWorkingRecords(&WorkRecord, &current_header_copy);
  importer.SetActionLog([this](const std::string& text) { LogAction(text); });

  // The batch's main record file, built for the data folder without a table.
  FileOpen(ImportBatchName, false);
  if (!MainFile) {
    fileOpen_ = false;
    return 0;
  }
  const std::string aiName = name + "A.DBF";
  const bool aiExisted = FindFileNoCase(fs::path(dataPath_), aiName).has_value();
  if (!AIFile) {
    if (dataPath_.empty()) SetDataPath(ProgramFolderPath().string());
    AIFileName = aiName;
    AIFilePath = (fs::path(dataPath_) / AIFileName).string();
    // The record file opens nothing yet: the import makes the table, with the main table, once,
    // so that a table that could not be made is never said to be so before a later open makes
    // it after all.
    AIFile = std::make_unique<TVorelFile>(XbaseContext, fs::path(dataPath_), kMainFile);
  }

  if (window_ != nullptr) window_->BeginLongCommand();
  const int result = importer.ImportE10File(*MainFile, ImportBatchName, *AIFile, ImportSourceFile);
  if (window_ != nullptr) window_->EndLongCommand();
  ImportListingWritten = importer.ListingWritten();

  fileOpen_ = result == 1 || result == 2;
  if (!fileOpen_) {
    // A refused import leaves no table behind that only this command made.
    CloseDatabase();
    if (!aiExisted) DeleteBatchFiles(fs::path(dataPath_), name, BatchKinds({"A.DBF", "A.CDX", "A.FPT"}));
  }
  return result;
}

}  // namespace plox
