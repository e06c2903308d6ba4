// The file base class of the three programs' controllers. It holds the program's identity, the
// folders copied from the settings, the name and state of the open file and the descriptions
// handed to the shared dialogs, and implements the File, Backup, Options, About and report
// commands that are the same in every program. Ten virtual operations, in this order, are where
// each program plugs in its own file kind:
//   ApplyOptions, FileNew, FileOpen, FileClose, GetTitle, GetFileSpec, Backup, BackupToCentral,
//   Restore, SequenceCheck.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/base/SharedDialogs.h"
#include "common/base/clsCmDlgInfo.h"
#include "common/base/clsVorelOptions.h"

namespace plox {

// What the derived controller sets before Backup, BackupToCentral or Restore.
struct TBackupInfo {
  std::string BackupPath;
  std::string FileName;
  std::string SourcePath;
  std::string TargetPath;
  std::string Kind;           // ".EBK", ".EFB", or the wildcard of the archives to restore
  std::string BatchFileName;  // central-office backup only
};

class TVorelBase {
 public:
  // `programFolder` holds the settings file PLOX2003.INI and is the base of the default paths.
  explicit TVorelBase(std::filesystem::path programFolder = ProgramFolder());
  // Saves the settings section when it changed.
  virtual ~TVorelBase();
  TVorelBase(const TVorelBase&) = delete;
  TVorelBase& operator=(const TVorelBase&) = delete;

  // Slot 0: copies the folders and switches from the settings.
  virtual void ApplyOptions();
  // Slot 1: asks for a new seven-character name; true when one was accepted.
  virtual bool FileNew();
  // Slot 2: runs the open-file dialog; true when a file was chosen and accepted. Opening it is
  // the derived controller's work.
  virtual bool FileOpen();
  // Slot 3: nothing here.
  virtual bool FileClose();
  // Slot 4: the program name.
  virtual std::string GetTitle();
  // Slot 5: fills the open-dialog description for a file kind; every controller overrides it.
  virtual void GetFileSpec(TFileCmDlgInfo& info, int kind);
  // Slot 6: the backup dialog; answers whether the current file still exists afterwards.
  virtual bool Backup();
  // Slot 7: the backup dialog for the central office; true when it returned a result.
  virtual bool BackupToCentral();
  // Slot 8: the restore; true when an archive was restored.
  virtual bool Restore();
  // Slot 9: nothing here.
  virtual bool SequenceCheck();

  void ShowAbout();
  // Runs the options dialog; when the settings changed, saves the section and applies it.
  bool EditOptions();
  // Asks for a new file name of exactly seven characters; the name with the file kind of the
  // open-dialog description becomes the current file name.
  bool AskNewFileName(std::string& name);
  // Shows a text report; answers the viewer's modal result.
  int ViewReport(const std::string& fileName);
  // Runs FileOpen with the opening-last-file flag set, when the settings ask for it.
  bool AutoOpenLastFile();
  // Writes the listing of the table folder beside the current file (or `file`): kind ".TBO" for
  // the data-entry program, ".TBV" for the converter, ".TBQ" for the coding front end; the
  // DKVOREL section writes none. False, after "Cannot write " + the listing's name + " " + the
  // reason, when the listing could not be written (an earlier listing then stays as it was).
  [[nodiscard]] bool WriteTableListing();
  [[nodiscard]] bool WriteTableListing(const std::filesystem::path& file);

  void SetDataPath(const std::string& folder) { dataPath_ = folder; }
  void SetLastFileOpened(const std::string& name) { lastFileOpened_ = name; }
  void SetAppName(const std::string& name) { programName_ = name; }

  TVorelOptions& GetOptions() { return *options_; }
  TVorelOptions& Options() { return *options_; }

  const std::string& ProgramName() const { return programName_; }
  const std::string& ProductName() const { return productName_; }
  void SetProductName(const std::string& name) { productName_ = name; }
  const std::string& Version() const { return version_; }
  void SetVersion(const std::string& version) { version_ = version; }
  const std::string& ReleaseText() const { return releaseText_; }
  void SetReleaseText(const std::string& text) { releaseText_ = text; }
  const std::string& ClassText() const { return classText_; }
  void SetClassText(const std::string& text) { classText_ = text; }
  // The coding front end's critical table, handed to the settings as well.
  const std::string& CriticalTable() const { return criticalTable_; }
  void SetCriticalTable(const std::string& name);

  const std::string& CurrentFileName() const { return currentFileName_; }
  void SetCurrentFileName(const std::string& name) { currentFileName_ = name; }
  bool FileIsOpen() const { return fileOpen_; }
  void SetFileOpen(bool open) { fileOpen_ = open; }

  const std::string& DataPath() const { return dataPath_; }
  const std::string& TablePath() const { return tablePath_; }
  const std::string& QDWPath() const { return qdwPath_; }
  const std::string& BackupPath() const { return backupPath_; }
  const std::string& LastFileOpened() const { return lastFileOpened_; }
  bool AutoOpenLastFileOpened() const { return autoOpenLastFileOpened_; }
  bool OpeningLastFile() const { return openingLastFile_; }
  bool MultipleCauseActive() const { return multipleCauseActive_; }
  bool RemoveFiles() const { return removeFiles_; }
  // How far the latest backup, shipment or restore had got when the end of the session stopped
  // it ("3 of 7 files"); empty when it was not stopped.
  const std::string& BackupStoppedAfter() const { return backupStoppedAfter_; }
  // The archive (its file name) of a restore that the end of the session stopped; empty when
  // none was chosen.
  const std::string& RestoreStoppedArchive() const { return restoreStoppedArchive_; }

  TFileCmDlgInfo& FileDlgInfo() { return fileDlgInfo_; }
  TBackupInfo& BackupInfo() { return backupInfo_; }
  IUtilities& Utilities() { return *utilities_; }
  const std::filesystem::path& ProgramFolderPath() const { return programFolder_; }

 protected:
  std::string programName_ = "Base class does not implement this!";
  std::string productName_ = "-Not-Set-";
  std::string version_ = "-Not-Set-";
  std::string releaseText_;
  std::string classText_;
  std::string currentFileName_;
  bool fileOpen_ = false;
  std::string dataPath_;
  std::string tablePath_;
  std::string criticalTable_;
  std::string qdwPath_;
  std::string backupPath_;
  std::string lastFileOpened_;
  bool autoOpenLastFileOpened_ = false;
  bool openingLastFile_ = false;
  bool multipleCauseActive_ = true;
  std::unique_ptr<TVorelOptions> options_;
  TFileCmDlgInfo fileDlgInfo_;
  std::unique_ptr<IUtilities> utilities_;
  bool removeFiles_ = false;
  std::string backupStoppedAfter_;
  std::string restoreStoppedArchive_;
  TBackupInfo backupInfo_;

 private:
  std::filesystem::path programFolder_;
};

// The chosen file's folder as the open command compares it: the full name without its last
// component and without a trailing separator; the root keeps its separator.
std::string FolderOfFile(const std::string& fullName);

// The listing of a folder in the layout of a directory listing: a heading, one line per entry
// (date and time of last change, "<DIR>" or the size, the name; sorted by name), and the totals.
// Lines end in CR LF. Nothing when the folder cannot be listed.
std::optional<std::string> FolderListing(const std::filesystem::path& folder);

}  // namespace plox
