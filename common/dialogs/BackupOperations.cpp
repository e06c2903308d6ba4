/*
 * Writes a batch's files into a zip archive and restores them from one, steered by Mode. A mode
 * setter fills the target list where one is needed, Click and DoubleClick turn an entry into
 * TargetPath, and Start runs the operation of the mode. A backup settles the archive's path,
 * collects the inputs, writes them and only then renames, with the replaced archive kept as a
 * recovery copy. A restore checks the archive and the files it would replace, unpacks into a
 * staging folder and swaps the result in as one step. Outcomes travel through messages and the
 * shared fields Failed and stoppedAfter_ rather than through Start's result.
 */
#include "common/dialogs/BackupOperations.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <system_error>
#include <utility>

#include "common/base/ProgramEnd.h"
#include "common/base/SessionEndStop.h"
#include "common/base/SharedDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/platform/batch_files.h"
#include "common/platform/file_renames.h"
#include "common/platform/paths.h"
#include "common/platform/removable_drives.h"
#include "common/platform/write_faults.h"
#include "common/xbase/xbase.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

// Entries here and in the next list must be in upper case with their dot, because InList raises
// only the kind it looks for. TagRestoreItems uses this list too, so such files inside an archive
// are not restored.
constexpr std::string_view kNeverArchived[] = {".ZIP", ".ZI$", ".QB$", ".EB$", ".EF$", ".EFB", ".DB$", ".OMN", ".OM$"};
// Guards both deletions of a batch's files in this code: the originals after a backup, and the old
// files that a restore with overwrite clears away.
constexpr std::string_view kNeverDeleted[] = {".QBK", ".EBK", ".EFB", ".DBK", ".QB$", ".EB$",
                                              ".EF$", ".DB$", ".OMN", ".OM$", ".ZIP", ".ZI$"};
// The staging and backup folders of a restore in the data folder; their names end in ".tmp$", so
// that no deletion of a batch's files ever touches them.
constexpr const char* kRestoreStaging = "~restore.tmp$";
constexpr const char* kRestoreBackup = "~restore-old.tmp$";

bool InList(std::span<const std::string_view> list, std::string_view kind) {
  const std::string upper = UpperAscii(kind);
  return std::find(list.begin(), list.end(), upper) != list.end();
}

// The name without its kind.
std::string WithoutKind(std::string_view name) {
  // Only the last dot counts: A.B.ZIP gives A.B, and a name without a dot is returned whole.
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// Fills in the first %s by plain text replacement, so a percent sign inside the value is never
// read as a format. A format without %s comes back unchanged.
std::string Printf(const char* format, const std::string& value) {
  std::string out = format;
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A folder an archive can be written into: empty, else why not.
std::string WritableFolderProblem(const fs::path& folder) {
  std::error_code ec;
  // An archive path without a folder part arrives here as an empty path and is refused too.
  if (folder.empty() || !fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
  // Creating a file in a folder takes both rights, write and search. errno has to be read before
  // another call can change it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

// The batch's files of `folder` sorted by name, so that an archive lists them in one order.
std::vector<fs::path> SortedBatchFiles(const fs::path& folder, std::string_view batch) {
  std::vector<fs::path> files = BatchFiles(folder, batch);
  // symlink_status does not follow links, so a link to a file is left out just as a folder is.
  std::erase_if(files, [](const fs::path& file) {
    std::error_code ec;
    return !fs::is_regular_file(fs::symlink_status(file, ec));
  });
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  return files;
}

}  // namespace

// The kind includes its dot and is in upper case: x.dbf gives .DBF, a name without a dot gives an
// empty text.
std::string FileKind(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return UpperAscii(name.substr(dot));
}

// Replaces the last kind or adds one where there is none: AB.DBF and AB both become AB.ZIP with
// .ZIP.
std::string WithKind(std::string_view name, std::string_view kind) { return WithoutKind(name) + std::string(kind); }

bool IsNeverArchivedKind(std::string_view kind) { return InList(kNeverArchived, kind); }

bool IsNeverDeletedKind(std::string_view kind) { return InList(kNeverDeleted, kind); }

// Matches a dot, one character of any sort and BK, such as .QBK, .EBK and .DBK. The length test
// keeps out .BK and longer kinds.
bool IsExcludedFromBackup(std::string_view kind) {
  const std::string upper = UpperAscii(kind);
  return upper.size() == 4 && upper[0] == '.' && upper.compare(2, 2, "BK") == 0;
}

std::string RestoreFilter(const std::string& kindMask) {
  const std::string upper = UpperAscii(kindMask);
  if (upper == "*.QBK") {
    return "Quil Backup (*.QBK)|*.QBK|Quil Backup (*.ZIP)|*.ZIP|Backup Recovery (*.QB$),(*.ZI$)|*.QB$;*.ZI$";
  }
  if (upper == "*.EBK") {
    return "OmniVorel Backup (*.EBK)|*.EBK|OmniVorel Backup (*.OMN)|*.OMN|OmniVorel Backup (*.EFB)|*.EFB|Backup "
           "Recovery (*.EB$),(*.OM$),(*.EF$)|*.EB$;*.OM$;*.EF$";
  }
  if (upper == "*.DBK") {
    return "DKVorel Backup (*.DBK)|*.DBK|DKVorel Backup (*.ZIP)|*.ZIP|Backup Recovery (*.DB$),(*.ZI$)|*.DB$;*.ZI$";
  }
  return kindMask;
}

// The last character becomes a dollar sign: X.QBK gives X.QB$, X.ZIP gives X.ZI$. Those kinds
// stand in both lists above, so a recovery copy is neither archived nor deleted with its batch.
fs::path RecoveryPath(const fs::path& archive) {
  std::string name = archive.filename().string();
  // back() on an empty string is undefined, so a path that ends in a separator is returned as it
  // is.
  if (name.empty()) return archive;
  name.back() = '$';
  return archive.parent_path() / name;
}

// The default dialog is looked up when it is opened, not when this object is made. openDialog_ can
// hold another function in its place.
TBackupOperations::TBackupOperations() {
  openDialog_ = [](TFileCmDlgInfo& info) { return SharedDialogs().CreateUtilities()->ExecuteOpenDialog(info); };
}

// Does nothing in the restore and floppy modes, so the mode must be set before the path.
void TBackupOperations::SetTargetPath(const std::string& path) {
  if (Mode == kBackupModeBackup || Mode == kBackupModeCentral) TargetPath = path;
}

// Mode comes first because FillTargetList reads it, both for the preselected entry and for the
// entry that offers another folder. BackupPath must be set by then as well, as its present value
// goes into the list.
void TBackupOperations::SetBackupMode() {
  Mode = kBackupModeBackup;
  FillTargetList();
}

void TBackupOperations::SetCentralBackupMode() {
  Mode = kBackupModeCentral;
  FillTargetList();
}

// Leaves the target list as it was: Click then only moves the selection, and DoubleClick returns
// mrNone.
void TBackupOperations::SetRestoreMode() { Mode = kBackupModeRestore; }

void TBackupOperations::SetFloppyChoiceMode() {
  Mode = kBackupModeFloppy;
  FillTargetList();
}

void TBackupOperations::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (captionListener_) captionListener_(caption_);
}

void TBackupOperations::FillTargetList() {
  targets_.clear();
  for (const RemovableDrive& drive : RemovableDrives()) {
    // The letters end at Y, the same range that TargetFolder accepts when it turns a letter back
    // into a folder.
    if (drive.letter >= 'A' && drive.letter <= 'Y') targets_.push_back(std::string(1, drive.letter) + ":" + kFloppySuffix);
  }
  targets_.push_back(BackupPath);
  // Reckoned before the entry for another location is added, so it points at BackupPath: with two
  // drives the list has 3 entries here and index 2 is chosen. In floppy mode index 0 is the first
  // drive or, without drives, BackupPath, which Start answers with the no-floppy message.
  selected_ = Mode == kBackupModeFloppy ? 0 : static_cast<int>(targets_.size()) - 1;
  if (Mode == kBackupModeBackup || Mode == kBackupModeCentral) targets_.push_back(kSelectOtherLocation);
}

// Cutting a drive entry at its suffix leaves the letter and colon, such as A:, which TargetFolder
// resolves later. The entry for another location goes into TargetPath as its text, and the word
// SELECT in it makes Start ask for the folder.
void TBackupOperations::Click(int index) {
  if (index < 0 || index >= static_cast<int>(targets_.size())) return;
  selected_ = index;
  if (Mode != kBackupModeBackup && Mode != kBackupModeCentral) return;
  const std::string& text = targets_[index];
  const size_t floppy = text.find(kFloppySuffix);
  SetTargetPath(floppy == std::string::npos ? text : text.substr(0, floppy));
}

// Empty stands for no chooser, a cancelled choice and a path that is not a folder alike.
std::string TBackupOperations::ChooseFolder() {
  std::string chosen = chooser_ ? chooser_(BackupPath) : std::string();
  std::error_code ec;
  if (chosen.empty() || !fs::is_directory(chosen, ec)) return {};
  return chosen;
}

// Asks for the folder itself and puts it into TargetPath before Start, which would otherwise find
// SELECT there and ask. Without a folder the answer is mrNone, where Start gives mrOk after the
// same message.
int TBackupOperations::DoubleClick(int index) {
  if (index < 0 || index >= static_cast<int>(targets_.size()) || targets_[index].empty()) return mrNone;
  if (Mode == kBackupModeFloppy) {
    selected_ = index;
    return Start();
  }
  if (Mode != kBackupModeBackup && Mode != kBackupModeCentral) return mrNone;
  Click(index);
  if (Contains(targets_[index], "SELECT")) {
    const std::string chosen = ChooseFolder();
    if (chosen.empty()) {
      ShowMessage(kNoBackupPathText);
      return mrNone;
    }
    TargetPath = chosen;
  }
  return Start();
}

int TBackupOperations::Start() {
  if (Mode == kBackupModeFloppy) {
    if (selected_ >= 0 && selected_ < static_cast<int>(targets_.size()) && Contains(targets_[selected_], kFloppySuffix)) {
      // In this mode the result is the character code of the drive letter, 65 for A, and not a
      // dialog result.
      return static_cast<unsigned char>(targets_[selected_][0]);
    }
    ShowMessage(kNoFloppyText);
    return mrCancel;
  }
  if (Contains(TargetPath, "SELECT")) {
    const std::string chosen = ChooseFolder();
    if (chosen.empty()) {
      ShowMessage(kNoBackupPathText);
      return mrOk;
    }
    TargetPath = chosen;
  }
  // What the operations return is dropped, so mrOk says only that one was run, not that it
  // succeeded.
  switch (Mode) {
    case kBackupModeBackup: RunBackup(); break;
    case kBackupModeCentral: RunCentralBackup(); break;
    case kBackupModeRestore: RunRestore(); break;
    default: break;
  }
  return mrOk;
}

// A letter with a colon stands for the folder of that removable drive. When no such drive is found
// the text itself is taken as a path, and the folder check in OpenArchive then decides.
fs::path TBackupOperations::TargetFolder() const {
  if (TargetPath.size() == 2 && TargetPath[1] == ':') {
    const char letter = UpperAnsi(TargetPath[0]);
    if (letter >= 'A' && letter <= 'Y') {
      if (std::optional<fs::path> folder = RemovableDriveFolder(letter)) return *folder;
    }
  }
  return fs::path(TargetPath);
}

void TBackupOperations::ShowAborted() {
  if (Mode == kBackupModeCentral) {
    ShowMessage(kZornAbortedText);
  } else {
    ShowMessage(Special() ? kSpecialBackupAbortedText : kBackupAbortedText);
  }
}

// True means go on: either no archive of that name exists, in any letter case, or the operator
// agreed to replace it.
bool TBackupOperations::KeepPreviousArchive(const fs::path& archive) {
  if (!FindFileNoCase(archive.parent_path(), archive.filename().string())) return true;
  return AskYesNo(kReplaceArchiveQuestion);
}

// Settles the archive's full path and brings FileName into line with it. kFailed has already been
// explained by a message, while kRefused leaves that to the caller, which is why both callers show
// the aborted text only for the latter.
TBackupOperations::ArchiveOpen TBackupOperations::OpenArchive(fs::path& archive) {
  FileName = WithKind(FileName, Kind);
  if (TargetPath.empty()) {
    TFileCmDlgInfo info;
    info.FileName = FileName;
    info.DefaultExt = Kind;
    if (!openDialog_ || !openDialog_(info) || info.FileName.empty()) {
      ShowMessage(kNoBackupPathText);
      return ArchiveOpen::kFailed;
    }
    archive = fs::path(info.FileName);
    // RunBackup takes the batch from FileName, so the name picked in the dialog also decides which
    // files are archived.
    FileName = archive.filename().string();
  } else {
    archive = TargetFolder() / FileName;
  }
  if (const std::string problem = WritableFolderProblem(archive.parent_path()); !problem.empty()) {
    ShowMessage("The archive " + archive.string() + " cannot be created: " + problem + ".");
    return ArchiveOpen::kFailed;
  }
  return KeepPreviousArchive(archive) ? ArchiveOpen::kReady : ArchiveOpen::kRefused;
}

// Called between files by the archive writer and the unpacker; false makes them stop. The hook
// runs before the test, so an end requested inside it takes effect at this same count.
bool TBackupOperations::GoOn(std::size_t done) {
  if (fileHook_) fileHook_(done);
  return !ProgramEndRequested();
}

std::string TBackupOperations::CommandName() const {
  const std::string batch = UpperAscii(WithoutKind(Mode == kBackupModeCentral ? BatchFileName : FileName));
  if (Mode == kBackupModeCentral) return "The backup to ZORN of " + batch;
  return (Special() ? "The special backup of " : "The backup of ") + batch;
}

// True only when the new archive stands under its name. The callers tell the failures apart by
// what is set: stoppedAfter_ for the end of the session, renameFailed when the old archive could
// not be moved aside, Failed for a write or commit error.
bool TBackupOperations::WriteArchive(const fs::path& archive, const std::vector<ZipInput>& inputs, bool& renameFailed) {
  renameFailed = false;
  ZipArchiveWriter writer(archive);
  const bool written = writeStep_ ? writeStep_(writer, inputs)
                                  : writer.Write(inputs, [this](std::size_t done) { return GoOn(done); });
  if (!written && writer.Stopped()) {
    // Nothing of the new archive is left; the one it would have replaced keeps its name.
    writer.Discard();
    stoppedAfter_ = CountOf(static_cast<long>(writer.StoppedAfter()), static_cast<long>(inputs.size()), "file", "files");
    const bool previous = FindFileNoCase(archive.parent_path(), archive.filename().string()).has_value();
    SayStoppedBySessionEnd(SessionEndStopMessage(
        CommandName(), stoppedAfter_,
        archive.filename().string() + (previous ? " keeps its earlier contents" : " was not written")));
    return false;
  }
  if (!written) {
    DebugTrace("Backup: " + archive.string() + ": " + writer.Error());
    writer.Discard();
    ShowMessage(kDiskSpaceText);
    Failed = 1;
    return false;
  }
  // The complete archive takes its name; the one it replaces becomes the recovery copy, and the
  // earlier recovery copy waits under a temporary name until the new archive stands, so that a
  // failure on the way puts all three back as they were.
  const fs::path folder = archive.parent_path();
  const std::optional<fs::path> previous = FindFileNoCase(folder, archive.filename().string());
  std::optional<fs::path> recovery;
  std::optional<fs::path> olderRecovery;
  std::optional<fs::path> olderKept;
  // The order matters: the previous archive must leave the recovery name before the older copy can
  // have it back. Where previous is empty no file was moved and neither rename runs.
  const auto putBack = [&] {
    std::error_code ec;
    if (previous) io::Rename(*recovery, *previous, ec);
    if (olderKept) io::Rename(*olderKept, *olderRecovery, ec);
  };
  if (previous) {
    recovery = RecoveryPath(*previous);
    std::error_code ec;
    olderRecovery = FindFileNoCase(folder, recovery->filename().string());
    if (olderRecovery) {
      // The process number keeps two running programs from using one name: X.QB$ in process 4711
      // waits as X.QB$.4711.tmp$.
      olderKept = folder / (olderRecovery->filename().string() + "." + std::to_string(::getpid()) + ".tmp$");
      io::Rename(*olderRecovery, *olderKept, ec);
    }
    // Skipped if the older recovery copy could not be moved aside, as this rename takes that
    // copy's name.
    if (!ec) io::Rename(*previous, *recovery, ec);
    if (ec) {
      DebugTrace("Backup: " + previous->string() + " -> " + recovery->string() + ": " + ec.message());
      // olderKept is set before its rename is tried, so the file's existence tells whether there
      // is anything to put back.
      if (olderKept && fs::exists(*olderKept)) io::Rename(*olderKept, *olderRecovery, ec);
      ShowMessage(kRenameFailedText);
      ShowMessage(kBackupAbortedText);
      renameFailed = true;
      return false;
    }
  }
  // Comes after the renames because the archive's name must be free by now; a failure therefore
  // has to undo them.
  if (!writer.Commit()) {
    putBack();
    ShowMessage("The archive " + archive.string() + " could not be written: " + writer.Error() + ".");
    Failed = 1;
    return false;
  }
  if (olderKept) {
    // The replaced recovery copy goes as the files a swap replaces go.
    std::error_code ec;
    // An error is ignored: the new archive already stands, and a leftover temporary file does not
    // make the backup a failure.
    fs::remove(*olderKept, ec);
  }
  return true;
}

// The batch is the archive's name without its kind. Of a batch's .DBF, .QBK and .QB$ files only
// the first is taken: .QBK falls to the exclusion by pattern, .QB$ to the list.
std::vector<ZipInput> TBackupOperations::BackupInputs(const std::string& archiveName) const {
  std::vector<ZipInput> inputs;
  for (const fs::path& file : SortedBatchFiles(SourcePath, WithoutKind(archiveName))) {
    const std::string name = file.filename().string();
    const std::string kind = FileKind(name);
    if (IsExcludedFromBackup(kind) || IsNeverArchivedKind(kind)) continue;
    inputs.push_back({name, file});
  }
  return inputs;
}

// Gives each file the entry name it has under zornName, or its own name when the two names are
// equal. False means that two files would share an entry; inputs is then only partly filled and
// must not be used.
bool TBackupOperations::CentralInputs(const std::string& zornName, std::vector<ZipInput>& inputs) const {
  const std::string batch = WithoutKind(BatchFileName);
  const bool sameName = EqualsNoCase(batch, zornName);
  std::set<std::string> taken;
  for (const fs::path& file : SortedBatchFiles(SourcePath, batch)) {
    const std::string name = file.filename().string();
    if (IsNeverArchivedKind(FileKind(name))) continue;
    std::string entry = name;
    if (!sameName) {
      const size_t dot = name.rfind('.');
      const std::string kind = dot == std::string::npos ? std::string() : name.substr(dot);
      // A stem one character longer than a batch name gets A after the new name, whatever that
      // character was. Two files of one kind that differ only in that character thus end up with
      // the same entry name, which the next test catches.
      entry = zornName + (WithoutKind(name).size() == kBatchNameLength + 1 ? "A" : "") + kind;
    }
    // Compared in upper case because restored files are looked up without regard to case, where
    // x.dbf and X.DBF are one file.
    if (!taken.insert(UpperAscii(entry)).second) return false;
    inputs.push_back({entry, file});
  }
  return true;
}

// Reports a backup that the end of the session prevented from starting. Setting stoppedAfter_
// keeps a second call silent, and a stop that WriteArchive has reported is not reported again. A
// restore announces its own stops.
void TBackupOperations::StoppedBeforeStart() {
  if (!ProgramEndRequested() || !stoppedAfter_.empty() || (Mode != kBackupModeBackup && Mode != kBackupModeCentral)) {
    return;
  }
  stoppedAfter_ = CountOf(0, "file", "files");
  SayStoppedBySessionEnd(SessionEndStopMessage(CommandName(), stoppedAfter_, "no archive was written"));
}

bool TBackupOperations::RunBackup() {
  fs::path archive;
  const ArchiveOpen opened = OpenArchive(archive);
  if (opened == ArchiveOpen::kRefused) ShowAborted();
  if (opened != ArchiveOpen::kReady) return false;
  const std::string restoredCaption = caption_;
  SetCaption(kWorkingCaption);
  bool renameFailed = false;
  // The result is read from stoppedAfter_, renameFailed and Failed below, in that order; a stop
  // has had its message already.
  WriteArchive(archive, BackupInputs(FileName), renameFailed);
  SetCaption(Special() ? kSpecialBackupCaption : kBackupCaption);
  if (!stoppedAfter_.empty()) return false;
  if (renameFailed) {
    ShowAborted();
    return false;
  }
  if (Failed != 0) {
    ShowMessage(Special() ? kSpecialBackupFailedText : kBackupFailedText);
    return false;
  }
  // With removal requested, the question takes the place of the success message. Answering no, or
  // originals that cannot be removed, still counts as a successful backup.
  if (RemoveFilesChecked) {
    if (AskConfirmation(Special() ? kSpecialRemoveOriginalsQuestion : kRemoveOriginalsQuestion) == mrYes) {
      RemoveOriginals(archive);
    }
  } else {
    ShowMessage(Special() ? kSpecialBackupSuccessfulText : kBackupSuccessfulText);
  }
  return true;
}

bool TBackupOperations::RunCentralBackup() {
  // Taken before OpenArchive, which rewrites FileName.
  const std::string zornName = WithoutKind(FileName);
  // Both names are tested before anything is touched, since files are deleted by the first and
  // collected by the second.
  if (!IsBatchName(zornName) || !IsBatchName(WithoutKind(BatchFileName))) {
    ShowMessage(kRenameFailedText);
    ShowMessage(kBackupAbortedText);
    return false;
  }
  fs::path archive;
  const ArchiveOpen opened = OpenArchive(archive);
  if (opened == ArchiveOpen::kRefused) ShowAborted();
  if (opened != ArchiveOpen::kReady) return false;
  std::vector<ZipInput> inputs;
  const std::string kind = UpperAscii(Kind);
  // These two kinds carry the whole batch under the new name; for another kind only the two files
  // named below are sent.
  if (kind == ".OMN" || kind == ".QBK") {
    // Files bearing the central-office name already (not the batch's own) go first, as the
    // shipment's names would take their places.
    if (!EqualsNoCase(WithoutKind(BatchFileName), zornName)) DeleteBatchFiles(SourcePath, zornName);
    if (!CentralInputs(zornName, inputs)) {
      ShowMessage(kRenameFailedText);
      ShowMessage(kBackupAbortedText);
      return false;
    }
  } else {
    // A file that is absent is passed over without a message, so the archive may hold one of the
    // two or neither.
    for (const char* fileKind : {".10N", ".OBX"}) {
      if (std::optional<fs::path> file = FindFileNoCase(SourcePath, WithKind(BatchFileName, fileKind))) {
        inputs.push_back({zornName + fileKind, *file});
      }
    }
  }
  bool renameFailed = false;
  WriteArchive(archive, inputs, renameFailed);
  if (!stoppedAfter_.empty()) return false;
  if (renameFailed) {
    ShowAborted();
    return false;
  }
  if (Failed != 0) {
    ShowMessage(kZornFailedText);
    return false;
  }
  ShowMessage(kZornSuccessfulText);
  return true;
}

// Works in two passes, so that nothing is deleted until the whole archive has been read back and
// compared with the disk. One file that differs stops the removal of them all.
void TBackupOperations::RemoveOriginals(const fs::path& archive) {
  std::vector<ZipEntry> entries;
  std::string why;
  if (!ReadZipDirectory(archive, entries, &why)) {
    ShowMessage("The archive " + archive.string() + " cannot be read back (" + why + "): no file was removed.");
    return;
  }
  std::vector<fs::path> originals;
  for (const ZipEntry& entry : entries) {
    const std::optional<fs::path> file = SafeJoin(SourcePath, entry.name);
    std::error_code ec;
    // An entry with no regular file behind it on disk has nothing to remove and does not stop the
    // others.
    if (!file || !fs::is_regular_file(fs::symlink_status(*file, ec))) continue;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    // Catches a file changed since it was archived. The size is compared as well because different
    // contents can share a checksum.
    if (!FileCrc32(*file, crc, size) || crc != entry.crc || size != entry.size) {
      ShowMessage("The archive " + archive.string() + " does not hold " + entry.name +
                  " as it is on disk: no file was removed.");
      return;
    }
    // The kind is tested after the comparison, so even a file that stays has to match its entry.
    if (!IsNeverDeletedKind(FileKind(entry.name))) originals.push_back(*file);
  }
  // Every original that can go goes; one that cannot stays, and the operator is told which,
  // why, and that the archive holds it.
  std::string first;
  long kept = 0;
  for (const fs::path& file : originals) {
    std::error_code ec;
    // False without an error means that the file was already gone, which counts as removed.
    if (io::Remove(file, ec) || !ec) continue;
    if (kept++ == 0) first = file.string() + " (" + ec.message() + ")";
  }
  if (kept == 1) {
    ShowMessage("The original file " + first + " could not be removed. The archive " + archive.string() +
                " holds it.");
  } else if (kept > 1) {
    // The first file is named and the others counted: with kept at 3 the text speaks of 2 more
    // files.
    ShowMessage("The original files could not all be removed: " + first + " and " + std::to_string(kept - 1) +
                (kept == 2 ? " more file" : " more files") + " are still there. The archive " + archive.string() +
                " holds them.");
  }
}

// Keeps the archive's order, which matters because RunRestore takes the batch name from the first
// item.
std::vector<std::string> TBackupOperations::TagRestoreItems(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> items;
  for (const ZipEntry& entry : entries) {
    if (!IsNeverArchivedKind(FileKind(entry.name))) items.push_back(entry.name);
  }
  return items;
}

// Returns the first item already present in the target folder, empty when there is none; letter
// case is ignored.
std::string TBackupOperations::RestoreTargetsExist(const std::vector<std::string>& items) const {
  for (const std::string& item : items) {
    if (FindFileNoCase(TargetPath, item)) return item;
  }
  return {};
}

// Finds out whether another program has a table open by opening it for exclusive use and closing
// it at once. An empty result means that no table was found held at that moment. Tables not yet in
// the target folder are passed over.
std::string TBackupOperations::HeldTableMessage(const std::vector<std::string>& items) const {
  for (const std::string& item : items) {
    if (FileKind(item) != ".DBF") continue;
    const std::optional<fs::path> table = FindFileNoCase(TargetPath, item);
    if (!table) continue;
    xbase::Code4 code;
    code.exclusive = 1;
    code.autoOpen = 0;
    std::string text;
    // Catches the error text so that it can become the message of the refusal. Errors other than
    // the two tested below do not hold up the restore, so a table that cannot be opened for
    // another reason may still be replaced.
    code.errorSink = [&text](int, const std::string& message) { text = message; };
    xbase::Data4* data = xbase::d4open(code, table->string());
    if (data != nullptr) {
      xbase::d4close(data);
      continue;
    }
    // Held alone by another program (e4open), or open there while this open wants it alone.
    if (code.errorCode == xbase::e4open || code.errorCode == xbase::r4locked) {
      return text.empty() ? "The table " + table->string() + " is in use by another program." : text;
    }
  }
  return {};
}

// The set makes each name be handled once: two files of one batch give three names, the two files
// and the batch. The first seven characters are taken, so longer stems that begin alike lead to
// the same batch.
bool TBackupOperations::RecoverSwapsOfItems(const std::vector<std::string>& items, std::string& why) const {
  std::set<std::string> names;
  for (const std::string& item : items) {
    names.insert(UpperAscii(item));
    // The batch's other files, which an overwrite removes, begin with its name.
    if (const std::string batch = WithoutKind(item).substr(0, 7); IsBatchName(batch)) names.insert(UpperAscii(batch));
  }
  for (const std::string& name : names) {
    if (!RecoverInterruptedSwaps(TargetPath, name, &why)) return false;
  }
  return true;
}

// Moves the unpacked files from their temporary names to their real ones inside the staging
// folder, then lets SwapIntoFolder exchange them with the target's. A failed rename returns before
// the target folder is touched, and the caller clears up what is left in staging.
bool TBackupOperations::PutRestoredFiles(const std::vector<UnpackedEntry>& unpacked, const fs::path& staging,
                                         const std::vector<std::string>& removed, std::string& why) {
  std::vector<std::string> names;
  for (const UnpackedEntry& entry : unpacked) {
    std::error_code ec;
    io::Rename(entry.tempPath, staging / entry.name, ec);
    if (ec) {
      why = entry.name + ": " + ec.message();
      return false;
    }
    names.push_back(entry.name);
  }
  return SwapIntoFolder(staging, TargetPath, fs::path(TargetPath) / kRestoreBackup, names, &why, removed);
}

// The checks run from the archive to the target folder, and nothing is unpacked until they have
// all passed. True also covers a cancelled dialog and an archive with nothing to restore, so it
// does not prove that files were replaced.
bool TBackupOperations::RunRestore() {
  TFileCmDlgInfo info;
  info.Title = kRestoreTitle;
  info.InitialDir = SourcePath;
  info.DefaultExt.clear();
  info.Filter = RestoreFilter(Kind);
  info.FileName.clear();
  // The restore stopped by the end of the session, how far it got: nothing of it is in place.
  const auto sayStopped = [this](const std::string& command, std::string howFar) {
    stoppedAfter_ = std::move(howFar);
    SayStoppedBySessionEnd(SessionEndStopMessage(command, stoppedAfter_, "nothing in " + TargetPath + " was replaced"));
  };
  if (!openDialog_ || !openDialog_(info)) {
    // Closed as Esc closes it because the program is to end: nothing was restored.
    if (ProgramEndRequested()) sayStopped("The restore", CountOf(0, "file", "files"));
    return true;
  }
  Busy(true);
  FileName = info.FileName;
  const std::string restoreOf = "The restore of " + fs::path(FileName).filename().string();
  std::error_code ec;
  if (!fs::is_regular_file(FileName, ec)) {
    Busy(false);
    return false;
  }
  std::vector<ZipEntry> entries;
  std::string why;
  const bool read = ReadZipDirectory(FileName, entries, &why);
  // CheckZipEntries answers with the text of a problem, so an empty why together with read means
  // that the archive can be used.
  if (read) why = CheckZipEntries(entries);
  Busy(false);
  if (!read || !why.empty()) {
    ShowMessage("The archive " + FileName + " cannot be restored: " + why);
    return false;
  }
  const std::vector<std::string> items = TagRestoreItems(entries);
  // The files the restore replaces are judged as they stood before a change of them that a
  // program stopped while they took their places (a merge, a digit change, a restore): that
  // change is undone first. One still running elsewhere, or one that cannot be undone, refuses
  // the restore.
  if (!RecoverSwapsOfItems(items, why)) {
    ShowMessage("The archive " + FileName + " cannot be restored: " + why);
    return false;
  }
  if (const std::string held = HeldTableMessage(items); !held.empty()) {
    ShowMessage(held);
    return false;
  }
  if (!RestoreTargetsExist(items).empty()) {
    const int answer = MessageDlg(Printf(kOverwriteQuestion, WithoutKind(items.front())), DlgType::Confirmation,
                                  mbOK | mbCancel, kConfirmationCaption);
    // 2 stands for go on and 1 for refused; the value 2 also decides below whether the rest of the
    // old batch is removed.
    OverwriteAnswer = answer == mrOk ? 2 : 1;
    if (OverwriteAnswer == 1) {
      // Closed as Esc closes it because the program is to end: nothing was restored.
      if (ProgramEndRequested()) {
        sayStopped(restoreOf, CountOf(0, static_cast<long>(items.size()), "file", "files"));
      }
      return false;
    }
  }
  if (items.empty()) return true;
  Busy(true);
  // The staging folder lies inside the target, so that files normally reach their places by
  // renames within one file system instead of copies.
  const fs::path staging = fs::path(TargetPath) / kRestoreStaging;
  std::vector<UnpackedEntry> unpacked;
  // After an overwrite question answered OK the rest of the old batch goes too, but for its
  // archives: in the same swap, so that a restore that fails leaves it whole.
  std::vector<std::string> removed;
  if (OverwriteAnswer == 2) {
    const std::string batch = WithoutKind(items.front());
    std::set<std::string> restored;
    for (const std::string& item : items) restored.insert(UpperAscii(item));
    // Files that the archive brings back are left out of this list because the swap replaces them
    // anyway. Only old files with no successor are to be removed.
    for (const fs::path& file : BatchFiles(TargetPath, batch, [&](std::string_view rest) {
           return !IsNeverDeletedKind(FileKind(rest)) && !restored.count(UpperAscii(batch) + std::string(rest));
         })) {
      removed.push_back(file.filename().string());
    }
  }
  bool stopped = false;
  std::size_t reached = 0;
  // Notes the count before asking whether to go on, so that the message about a stop can say how
  // far the unpacking got.
  const auto goOn = [&](std::size_t count) {
    reached = count;
    return GoOn(count);
  };
  // A backup folder that a restore stopped before its record stood leaves empty; one that still
  // holds files may hold the only copies of a batch's files and stops the restore.
  bool done = RemoveEmptyBackupFolder(fs::path(TargetPath) / kRestoreBackup, &why) && MakeStagingFolder(staging, &why) &&
              UnpackZipEntries(FileName, items, staging, unpacked, &why, goOn, &stopped) &&
              PutRestoredFiles(unpacked, staging, removed, why);
  // Clears up after success, failure and stop alike, the unpacked files first and then their
  // folder.
  DiscardUnpacked(unpacked);
  RemoveStagingFolder(staging);
  // Tested before done, because a stop also leaves done false and would otherwise be reported as
  // an archive that cannot be restored.
  if (stopped) {
    Busy(false);
    sayStopped(restoreOf, CountOf(static_cast<long>(reached), static_cast<long>(items.size()), "file", "files"));
    return false;
  }
  Busy(false);
  if (!done) {
    ShowMessage("The archive " + FileName + " cannot be restored: " + why);
    return false;
  }
  return true;
}

}  // namespace plox
