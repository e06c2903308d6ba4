// The backup dialog without the toolkit: its fields and modes, the list of targets and the choice
// of one, Start, and the archive operations Start runs (a batch's backup, its shipment to the
// central office, the restore of an archive). The form (dlgBackup) shows the list and the check
// box and hands every event here; tests drive it directly.
//
// Archives are ordinary zip files (zip_archive.h). Whatever the operator does or the machine
// suffers, the files stay whole:
//   - a new archive is written under a temporary name beside its final one; only when it is
//     complete does the archive it replaces move to its recovery kind (".EB$", ...) and the new
//     one take its name, so a failure or a crash leaves the previous archive and its recovery copy
//     as they were;
//   - the batch files are removed after a backup only when the archive bears its final name and
//     reads back entry for entry with the size and CRC of each file;
//   - a shipment puts the batch's files into the archive under their central-office names and
//     renames nothing on disk;
//   - a restore checks every entry of the archive before it writes anything (plain file names
//     only, no folders or links, no names differing only in letter case, no encrypted entries or
//     unknown methods), unpacks the entries it restores into temporary files, and only then puts
//     them in the places of the batch's old files, all or none; nothing in the data folder is
//     replaced or deleted unless the overwrite question was answered OK;
//   - the end of the session (an end signal, a confirmed close of the program) stops a backup
//     or a restore at its next file as a failure would leave it, and says how far it got.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/clsCmDlgInfo.h"
#include "common/platform/zip_archive.h"

namespace plox {

// Texts of the dialog.
inline constexpr const char* kBackupCaption = "Backup Dialog";
inline constexpr const char* kSpecialBackupCaption = "Special backup Dialog";
inline constexpr const char* kWorkingCaption = "WORKING";
inline constexpr const char* kSelectOtherLocation = "SELECT OTHER LOCATION";
inline constexpr const char* kFloppySuffix = " FLOPPY";
inline constexpr const char* kNoBackupPathText = "No backup path selected.";
inline constexpr const char* kNoFloppyText = "No floppy drive selected.";
inline constexpr const char* kReplaceArchiveQuestion = "File exists already. Do you wish to replace?";
inline constexpr const char* kRenameFailedText = "Rename failed.";
inline constexpr const char* kBackupAbortedText = "Backup aborted.";
inline constexpr const char* kSpecialBackupAbortedText = "Special backup aborted.";
inline constexpr const char* kZornAbortedText = "Backup to ZORN aborted";
inline constexpr const char* kDiskSpaceText =
    "Not enough disk space. If writing to a floppy diskette, please insert a blank one and try again.";
inline constexpr const char* kBackupFailedText = "Backup failed";
inline constexpr const char* kSpecialBackupFailedText = "Special backup failed";
inline constexpr const char* kBackupSuccessfulText = "Backup successful";
inline constexpr const char* kSpecialBackupSuccessfulText = "Special backup successful";
inline constexpr const char* kRemoveOriginalsQuestion = "Backup Successful. Do you wish to remove original files?";
inline constexpr const char* kSpecialRemoveOriginalsQuestion =
    "Special backup Successful. Do you wish to remove original files?";
inline constexpr const char* kZornFailedText = "Backup to ZORN failed";
inline constexpr const char* kZornSuccessfulText = "Backup to ZORN successful";
inline constexpr const char* kRestoreTitle = "Restore from backup dialog";
inline constexpr const char* kOverwriteQuestion = "Overwrite %s?";
inline constexpr const char* kConfirmationCaption = "Confirmation";

// The dialog's modes.
enum TBackupMode : int { kBackupModeBackup = 0, kBackupModeCentral = 1, kBackupModeRestore = 2, kBackupModeFloppy = 3 };

// The kind of a file name, upper-cased, with its dot (".DBF"); empty when it has none.
std::string FileKind(std::string_view name);
// `name` with its kind replaced by `kind` (which carries its dot); a name without a kind gets
// `kind` appended.
std::string WithKind(std::string_view name, std::string_view kind);
// Kinds that never enter an archive and are never restored from one.
bool IsNeverArchivedKind(std::string_view kind);
// Kinds that the removal of the batch files after a backup keeps.
bool IsNeverDeletedKind(std::string_view kind);
// Kinds that the exclusion mask "*.?BK" of a backup leaves out (".EBK", ".QBK", ".DBK", ...).
bool IsExcludedFromBackup(std::string_view kind);
// The filter of the restore's file dialog for a mask ("*.EBK", "*.QBK", "*.DBK"; any other mask
// is its own filter).
std::string RestoreFilter(const std::string& kindMask);
// The recovery path of an archive: its last character replaced by "$".
std::filesystem::path RecoveryPath(const std::filesystem::path& archive);

class TBackupOperations {
 public:
  TBackupOperations();

  // ---- fields (empty at creation) ----
  std::string BackupPath;
  std::string FileName;
  std::string SourcePath;
  std::string TargetPath;
  std::string Kind;
  std::string BatchFileName;
  int Mode = kBackupModeBackup;
  int Failed = 0;
  int OverwriteAnswer = 0;  // 0 not asked, 1 declined, 2 accepted
  // "Remove files when done".
  bool RemoveFilesChecked = false;

  // ---- setters ----
  void SetFileName(const std::string& name) { FileName = name; }
  // Kept only while the mode is 0 or 1.
  void SetTargetPath(const std::string& path);
  void SetBackupMode();
  void SetCentralBackupMode();
  void SetRestoreMode();
  void SetFloppyChoiceMode();

  // ---- the caption, which a run changes while it works ----
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  void SetCaptionListener(std::function<void(const std::string&)> listener) { captionListener_ = std::move(listener); }

  // ---- the list of targets ----
  const std::vector<std::string>& Targets() const { return targets_; }
  int Selected() const { return selected_; }
  // A click on an entry (out of range: nothing).
  void Click(int index);
  // A double click, or Enter in the list: the modal result the dialog closes with, or mrNone
  // when it stays open (an empty entry, a chooser that gave no folder).
  int DoubleClick(int index);
  int Enter(int index) { return DoubleClick(index); }

  // Start: runs the mode's operation; the modal result (mrOk; in mode 3 the drive letter's
  // character code or mrCancel).
  int Start();

  // ---- the archive operations ----
  bool RunBackup();
  bool RunCentralBackup();
  bool RunRestore();
  // The dialog was closed before Start: when the program is asked to end (an end signal, the
  // session's end), says that this stopped the backup and that nothing was written.
  void StoppedBeforeStart();

  // ---- seams ----
  // The folder chooser started at `start`: the chosen folder, empty on Cancel. None: Cancel.
  using FolderChooser = std::function<std::string(const std::string& start)>;
  void SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
  // The open-file dialog of the restore and of a backup without a target; the shared dialogs'
  // utilities unless replaced.
  using OpenDialog = std::function<bool(TFileCmDlgInfo& info)>;
  void SetOpenDialog(OpenDialog dialog) { openDialog_ = std::move(dialog); }
  // Packs the archive's entries: ZipArchiveWriter::Write unless replaced (tests fail it part way).
  using ArchiveWriteStep = std::function<bool(ZipArchiveWriter& writer, const std::vector<ZipInput>& inputs)>;
  void SetArchiveWriteStep(ArchiveWriteStep step) { writeStep_ = std::move(step); }
  // Told around the restore's open and unpack steps (the form shows the hourglass cursor).
  void SetBusyListener(std::function<void(bool busy)> listener) { busyListener_ = std::move(listener); }
  // Told at the start of each file that a backup packs or a restore unpacks, with the number done
  // (tests end the session there).
  void SetFileHook(std::function<void(std::size_t done)> hook) { fileHook_ = std::move(hook); }

  // How far the operation had got when the end of the session stopped it ("3 of 7 files"; the
  // stop's message is shown); empty when it was not stopped.
  const std::string& StoppedAfter() const { return stoppedAfter_; }

  // The archive's file and the folder a target names ("A:" is the removable drive's folder).
  std::filesystem::path TargetFolder() const;

 private:
  void FillTargetList();
  std::string ChooseFolder();
  bool Special() const { return Kind == ".EFB"; }
  // Whether to go on with the next file: not once the program is asked to end.
  bool GoOn(std::size_t done);
  // "The backup of ABCDEFG", "The special backup of ABCDEFG", "The backup to ZORN of ABCDEFG".
  std::string CommandName() const;
  void ShowAborted();
  // Asks before an existing archive is replaced; false when the operator refused.
  bool KeepPreviousArchive(const std::filesystem::path& archive);
  // The archive's path from FileName and Kind in the target (the open-file dialog for an empty
  // target), asked before an existing one is replaced.
  enum class ArchiveOpen { kReady, kRefused, kFailed };
  ArchiveOpen OpenArchive(std::filesystem::path& archive);
  // Writes the entries under a temporary name and, when complete, moves the previous archive to
  // its recovery kind and the new one to its name. false: reported (the disk-space message, or
  // the recovery move's messages with `renameFailed` set).
  bool WriteArchive(const std::filesystem::path& archive, const std::vector<ZipInput>& inputs, bool& renameFailed);
  // The batch files of SourcePath for a mode-0 backup of `archiveName`.
  std::vector<ZipInput> BackupInputs(const std::string& archiveName) const;
  // The batch's files under the central-office name `zornName`; false when two would share a
  // name.
  bool CentralInputs(const std::string& zornName, std::vector<ZipInput>& inputs) const;
  // Removes the originals of the archive's entries from SourcePath once the archive reads back
  // with each file's size and CRC.
  void RemoveOriginals(const std::filesystem::path& archive);
  // The entries a restore unpacks: every entry whose kind may be restored.
  static std::vector<std::string> TagRestoreItems(const std::vector<ZipEntry>& entries);
  // The first of `items` that exists in the target folder (any letter case), or empty.
  std::string RestoreTargetsExist(const std::vector<std::string>& items) const;
  // A table among `items` that another program holds in the target folder: its message, or empty.
  std::string HeldTableMessage(const std::vector<std::string>& items) const;
  // Undoes every swap into the target folder of a file that `items` name (or of their batch) that
  // a program stopped in its middle; false, `why` saying why, when one is still running or cannot
  // be undone.
  bool RecoverSwapsOfItems(const std::vector<std::string>& items, std::string& why) const;
  bool PutRestoredFiles(const std::vector<UnpackedEntry>& unpacked, const std::filesystem::path& staging,
                        const std::vector<std::string>& removed, std::string& why);
  void Busy(bool on) {
    if (busyListener_) busyListener_(on);
  }

  std::vector<std::string> targets_;
  int selected_ = -1;
  std::string caption_ = kBackupCaption;
  std::function<void(const std::string&)> captionListener_;
  FolderChooser chooser_;
  OpenDialog openDialog_;
  ArchiveWriteStep writeStep_;
  std::function<void(bool)> busyListener_;
  std::function<void(std::size_t)> fileHook_;
  std::string stoppedAfter_;
};

}  // namespace plox
