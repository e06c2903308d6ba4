/*
 * Runs the File, Backup, Options and report commands shared by the controllers, driving dialogs
 * obtained from SharedDialogs and keeping their outcome in members. Settings flow from options_
 * into the members through ApplyOptions, so a section is loaded first and applied before commands
 * use the folders. FileOpen and AskNewFileName call the virtual GetFileSpec to fill fileDlgInfo_
 * and settle only the name of the file; the backup commands read backupInfo_, which the caller
 * fills beforehand. FolderOfFile and FolderListing keep no state and serve the open command and
 * the table listing.
 */
#include "common/base/clsVorelBase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/batch_files.h"
#include "common/platform/paths.h"

namespace plox {

namespace {

constexpr char kSeparator = fs::path::preferred_separator;

// The backup dialog with the folders, batch name and kind the controller set.
std::unique_ptr<IBackupDlg> BackupDialogFor(const TBackupInfo& info) {
  std::unique_ptr<IBackupDlg> dialog = SharedDialogs().CreateBackupDlg();
  dialog->SetBackupPath(info.BackupPath);
  dialog->SetFileName(info.FileName);
  dialog->SetSourcePath(info.SourcePath);
  dialog->SetTargetPath(info.TargetPath);
  dialog->SetKind(info.Kind);
  return dialog;
}

// The last component upper-cased; the folder stays as chosen, because on this file system a
// folder name in other letters is another folder.
std::string WithUpperFileName(const std::string& fullName) {
  // "/d/Data/abcdefg.dbf" becomes "/d/Data/ABCDEFG.DBF"; a name without a separator is upper-cased
  // whole.
  size_t sep = fullName.rfind(kSeparator);
  if (sep == std::string::npos) return UpperAscii(fullName);
  return fullName.substr(0, sep + 1) + UpperAscii(fullName.substr(sep + 1));
}

bool ExistsNoCase(const std::string& fullName) {
  // Backup clears the current name once the batch is gone, so an empty name can reach this point
  // and means no file.
  if (fullName.empty()) return false;
  fs::path path(fullName);
  return FindFileNoCase(path.parent_path(), path.filename().string()).has_value();
}

std::string Printf(const char* format, const std::string& a) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, a.c_str());
  return buffer;
}

}  // namespace

std::string FolderOfFile(const std::string& fullName) {
  size_t sep = fullName.rfind(kSeparator);
  if (sep == std::string::npos) return {};
  std::string folder = fullName.substr(0, sep);
  while (folder.size() > 1 && folder.back() == kSeparator) folder.pop_back();
  // For "/abcdefg.dbf" the separator is at 0 and the cut leaves an empty string, which stands for
  // the root and becomes "/". "/d//a.dbf" first gives "/d/", which the loop trims to "/d".
  if (folder.empty()) folder = std::string(1, kSeparator);
  return folder;
}

std::optional<std::string> FolderListing(const fs::path& folder) {
  struct Entry {
    std::string name;
    bool isDir;
    unsigned long long size;
    std::time_t changed;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    struct stat st {};
    const fs::path& p = it->path();
    // stat follows links; when a link's target is gone, lstat describes the link itself, so it is
    // still listed. An entry for which both fail is left out.
    if (::stat(p.c_str(), &st) != 0 && ::lstat(p.c_str(), &st) != 0) continue;
    entries.push_back({p.filename().string(), S_ISDIR(st.st_mode), static_cast<unsigned long long>(st.st_size), st.st_mtime});
  }
  // Names that are equal in upper case are compared exactly, so the order does not depend on how
  // the file system delivers the entries.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    std::string ua = UpperAscii(a.name), ub = UpperAscii(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });

  std::string out = " Directory of " + folder.string() + "\r\n\r\n";
  unsigned long long files = 0, dirs = 0, bytes = 0;
  for (const Entry& e : entries) {
    std::tm tm {};
    localtime_r(&e.changed, &tm);
    // Hours 0 and 12 both leave 0 and are shown as 12, AM and PM; hour 15 leaves 3 and is shown as
    // 03 PM.
    int hour = tm.tm_hour % 12;
    if (hour == 0) hour = 12;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d  %02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                  hour, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    std::string line = stamp;
    if (e.isDir) {
      // Nineteen characters, as wide as the 18-character size column and its space below, so the
      // names line up.
      line += "    <DIR>          ";
      ++dirs;
    } else {
      line += Printf("%18s ", WithThousands(e.size));
      ++files;
      bytes += e.size;
    }
    out += line + e.name + "\r\n";
  }
  char totals[128];
  std::snprintf(totals, sizeof totals, "%16llu File(s) %14s bytes\r\n", files, WithThousands(bytes).c_str());
  out += totals;
  std::snprintf(totals, sizeof totals, "%16llu Dir(s)\r\n", dirs);
  out += totals;
  return out;
}

// The folder members stay empty after construction; they get their values when ApplyOptions copies
// the settings.
TVorelBase::TVorelBase(fs::path programFolder) : programFolder_(std::move(programFolder)) {
  DebugTrace("Ctor - VorelBase class");
  utilities_ = SharedDialogs().CreateUtilities();
  options_ = std::make_unique<TVorelOptions>(JoinPath(programFolder_, TVorelOptions::kSettingsFileName), programFolder_);
}

TVorelBase::~TVorelBase() {
  // Changes made through GetOptions and not yet saved are written here; the save needs the options
  // object, so it comes before the reset.
  if (options_ && options_->IsChanged()) options_->SaveSection();
  options_.reset();
  utilities_.reset();
  DebugTrace("Dtor - VorelBase class");
}

// Keeps the member and the settings object equal; ApplyOptions does not copy this value back.
void TVorelBase::SetCriticalTable(const std::string& name) {
  criticalTable_ = name;
  options_->SetCriticalTable(name);
}

// The members are copies: a later change inside options_ shows in them only after another call.
void TVorelBase::ApplyOptions() {
  dataPath_ = options_->GetDataPath();
  tablePath_ = options_->GetTablePath();
  backupPath_ = options_->GetBackupPath();
  qdwPath_ = options_->GetQDWPath();
  lastFileOpened_ = options_->GetLastFileOpened();
  autoOpenLastFileOpened_ = options_->GetAutoOpenLastFileOpened();
  multipleCauseActive_ = options_->GetMultipleCauseActive();
}

bool TVorelBase::FileNew() {
  if (fileOpen_) {
    const std::string question = replace_substring("The File %s is still open. Close it?", "%s", currentFileName_, kGeneralLimit);
    if (MessageDlg(question, DlgType::Confirmation, mbYes | mbNo, "Close File: " + currentFileName_) != mrYes) return false;
    FileClose();
  }
  std::string name;
  if (!AskNewFileName(name)) return false;
  currentFileName_ = name;
  return true;
}

bool TVorelBase::FileOpen() {
  if (fileOpen_) {
    std::string question = replace_substring("The File %s is still open, close it?", "%s", currentFileName_, kGeneralLimit);
    if (!AskYesNo(question)) return false;
    FileClose();
    // The result of the virtual FileClose is not looked at; the flag decides. An override that
    // leaves the file open ends the command here, before the dialog is shown.
    if (fileOpen_) return false;
  }
  GetFileSpec(fileDlgInfo_, 0);
  // Set after GetFileSpec, because an override may fill in a title of its own.
  fileDlgInfo_.Title = "Open";
  if (!utilities_->ExecuteOpenDialog(fileDlgInfo_)) return false;

  const std::string chosen = fileDlgInfo_.FileName;
  const std::string folder = FolderOfFile(chosen);
  // The folders are compared as text without regard to letter case. An InitialDir of "/d/Data/"
  // differs from the chosen "/d/Data" by its last separator and so leads to the question below.
  if (UpperAscii(folder) == UpperAscii(fileDlgInfo_.InitialDir)) {
    currentFileName_ = WithUpperFileName(chosen);
    return true;
  }
  if (!AskYesNo("Opening file will change default directory.\nDo you wish to do this?")) return false;
  // The folder changes in two places: in the member for the running program and in the settings
  // under DataPath. The file name keeps its letters on this path, while the same-folder path
  // upper-cases it.
  dataPath_ = folder;
  currentFileName_ = chosen;
  options_->WriteKey("DataPath", folder, "UseAppName");
  return true;
}

bool TVorelBase::FileClose() { return false; }

std::string TVorelBase::GetTitle() { return programName_; }

void TVorelBase::GetFileSpec(TFileCmDlgInfo& info, int kind) {
  DebugTrace("Called - TVorelBase::GetFileSpec()");
  ShowMessage("AFiletype = " + std::to_string(kind));
  info.FileName = "UnImplemented in Base Class";
}

bool TVorelBase::AskNewFileName(std::string& name) {
  std::unique_ptr<INewFileQuery> dialog = SharedDialogs().CreateNewFileQuery();
  int result = dialog->ShowModal();
  // The same dialog object is shown again after each refusal. The loop ends with a valid name or
  // with a result other than OK; in the latter case neither `name` nor the current file name is
  // touched.
  while (result == mrOk && !IsBatchName(trim(dialog->Text()))) {
    ShowMessage("File Name must be EXACTLY 7 characters.");
    result = dialog->ShowModal();
  }
  if (result != mrOk) return false;
  const std::string text = UpperAscii(trim(dialog->Text()));
  GetFileSpec(fileDlgInfo_, 0);
  const std::string& defaultExt = fileDlgInfo_.DefaultExt;
  const size_t dot = defaultExt.find('.');
  // The kind is taken from the first dot on and keeps its letters: "abcdefg" with the default
  // "*.dbf" gives "ABCDEFG.dbf".
  name = text + (dot == std::string::npos ? defaultExt : defaultExt.substr(dot));
  currentFileName_ = name;
  return true;
}

bool TVorelBase::Backup() {
  removeFiles_ = false;
  std::unique_ptr<IBackupDlg> dialog = BackupDialogFor(backupInfo_);
  dialog->SetBackupMode();
  dialog->SetCaption(backupInfo_.Kind == ".EFB" ? "Special backup Dialog" : "Backup Dialog");
  const int result = dialog->ShowModal();
  backupStoppedAfter_ = dialog->StoppedAfter();
  // Only mrNone makes the tick in the box void; a cancelled dialog still counts as a result.
  removeFiles_ = result != mrNone && dialog->RemoveFilesChecked();
  // The answer rests on the disk and not on the dialog's result. The dialog may have removed the
  // batch, and the current name would then point to nothing, so it is cleared.
  const bool exists = ExistsNoCase(currentFileName_);
  if (!exists) currentFileName_.clear();
  return exists;
}

bool TVorelBase::BackupToCentral() {
  std::unique_ptr<IBackupDlg> dialog = BackupDialogFor(backupInfo_);
  dialog->SetBatchFileName(backupInfo_.BatchFileName);
  // The box is hidden and removeFiles_ is not touched, so that flag keeps what the latest Backup
  // left in it.
  dialog->SetRemoveFilesVisible(false);
  dialog->SetCentralBackupMode();
  const int result = dialog->ShowModal();
  backupStoppedAfter_ = dialog->StoppedAfter();
  return result != mrNone;
}

bool TVorelBase::Restore() {
  std::unique_ptr<IBackupDlg> dialog = SharedDialogs().CreateBackupDlg();
  dialog->SetSourcePath(backupInfo_.SourcePath);
  dialog->SetTargetPath(backupInfo_.TargetPath);
  dialog->SetKind(backupInfo_.Kind);
  dialog->SetRestoreMode();
  const bool restored = dialog->RunRestore();
  backupStoppedAfter_ = dialog->StoppedAfter();
  // The archive is remembered just for a stopped run; other outcomes clear the name left by an
  // earlier one.
  restoreStoppedArchive_ =
      backupStoppedAfter_.empty() ? std::string() : fs::path(dialog->FileName()).filename().string();
  // FileName serves as output here: "/b/ABCDEFG.EBK" is reduced to "ABCDEFG.EBK", and a failed
  // restore empties it so that no earlier name remains.
  backupInfo_.FileName = restored ? fs::path(dialog->FileName()).filename().string() : std::string();
  return restored;
}

bool TVorelBase::SequenceCheck() { return false; }

void TVorelBase::ShowAbout() {
  std::unique_ptr<IAboutBox> about = SharedDialogs().CreateAboutBox();
  about->SetProductName(productName_);
  about->SetVersion(version_);
  about->SetCaption("About " + productName_);
  about->ShowModal();
}

bool TVorelBase::EditOptions() {
  const bool changed = options_->EditOptions(fileOpen_);
  if (changed) {
    options_->SaveSection();
    // Refreshes the copies in the members, which would otherwise keep the old folders.
    ApplyOptions();
  }
  return changed;
}

int TVorelBase::ViewReport(const std::string& fileName) {
  std::unique_ptr<IReportViewer> viewer = SharedDialogs().CreateReportViewer();
  viewer->LoadFromFile(fileName);
  viewer->SetCaption("Viewing File: " + fileName);
  return viewer->ShowModal();
}

bool TVorelBase::AutoOpenLastFile() {
  if (!autoOpenLastFileOpened_ || !options_ || !options_->Loaded()) return false;
  // Raised just around the virtual FileOpen, so an override can ask OpeningLastFile to tell this
  // call from the user's own command.
  openingLastFile_ = true;
  const bool opened = FileOpen();
  openingLastFile_ = false;
  return opened;
}

bool TVorelBase::WriteTableListing() { return WriteTableListing(fs::path(currentFileName_)); }

bool TVorelBase::WriteTableListing(const fs::path& file) {
  const std::string& section = options_->GetAppName();
  const char* kind = section == "OmniVOREL" ? ".TBO" : section == "VOREL200" ? ".TBV" : section == "Quil" ? ".TBQ" : nullptr;
  // A section without a listing and an empty file name both count as success, as there is nothing
  // to write.
  if (kind == nullptr || file.empty()) return true;
  fs::path target = ReplaceKind(file, kind);
  // Takes over the spelling of an existing listing: with "abcdefg.tbo" on disk, writing
  // "ABCDEFG.TBO" could otherwise create a second file.
  if (auto existing = FindFileNoCase(target.parent_path(), target.filename().string())) target = *existing;
  std::string why;
  if (WriteFileAtomically(target, FolderListing(fs::path(tablePath_)).value_or(std::string()), &why)) return true;
  ShowMessage("Cannot write " + target.string() + " " + why);
  return false;
}

}  // namespace plox
