// The data-entry program's controller of the open batch: the program's file base class. One
// instance lives beside the main window. It holds the open batch as two record files, the main
// certificate table (the batch name, kind .DBF) and the additional-information table (the batch
// name followed by "A", kind .DBF); it creates, opens and closes batches, fills the program's
// current header copy, applies the settings, writes the batch's action log and runs the
// processing commands. Toolkit-free: its dialogs are the shared dialogs of the file base class,
// the header information dialog (HeaderDialog.h) and the user-dialog seam; what it does to the
// main window goes through IShellWindow.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/base/clsHeaderInfo.h"
#include "common/base/clsVorelBase.h"
#include "common/tables/CertRecord.h"
#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"
#include "entry/app/ProcessingRun.h"
#include "entry/app/ShellWindow.h"
#include "entry/app/clsActionLog.h"
#include "entry/app/clsCertFormHost.h"
#include "entry/app/clsMainWindowState.h"
#include "entry/tools/clsEntityDecoder.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

inline constexpr const char* kOmnVorelVersion = "2010.10";
inline constexpr const char* kStateTableName = "States03.txt";

// Messages of the controller.
inline constexpr const char* kDataPathMessage = "The Data Path needs to be set.\r or is invalid. Go to Tools | Options Menu.";
inline constexpr const char* kHeaderIncompleteMessage = "Header Information incomplete. Files not created.";
inline constexpr const char* kStillOpenQuestion = "The File %s is still open, close it?";
inline constexpr const char* kWritingBusyCaption = "Writing to Database...";
inline constexpr const char* kWritingBusyText = "For very large files, this\ncould take a few minutes.\nPlease Wait...";

// Messages of the merges.
inline constexpr const char* kMergeFileExistsMessage = "File already exists.";
inline constexpr const char* kNoFilesToMergeMessage = "No files to merge.";
inline constexpr const char* kMergeHeaderMismatchMessage =
    "State Code and/or Data Year does not match for all files in the merge list. \nPlease confirm the header "
    "information and try again.";
inline constexpr const char* kMergingCaption = "Merging Files...";
inline constexpr const char* kMergingText = "Merging Files.\nPlease Wait...";
inline constexpr const char* kMergeNotCreatedMessage = "Merge file not created.";
inline constexpr const char* kMergeSourcePrefix = "A file you have selected for this merge: ";
inline constexpr const char* kMergeIntoSourcePrefix = "The file you have selected to merge into the open file: ";
inline constexpr const char* kNoMergeFileMessage = "No merge file selected.";
inline constexpr const char* kMergeOtherFolderMessage =
    "The file you wish to merge needs to be in the same folder as the currently open file (i.e., same 'data path').";
inline constexpr const char* kMergeAlreadyOpenMessage = "The file chosen is already open, please select again.";
inline constexpr const char* kDeleteOriginalsQuestion = "Are you sure you want to delete the orginal files?";
inline constexpr const char* kDeleteMergedQuestion = "Would you like to delete the files associated with the merged in database file?";
inline constexpr const char* kOriginalsDeletedMessage = "Files successfully deleted (excluding any backups).";
inline constexpr const char* kDeletionProblemMessage =
    "A problem occured in the deletion of one or more files (a read-only file for example).";
inline constexpr const char* kNoFilesDeletedMessage = "No files deleted.";

class TShellProcessServices;
class TCertificateForms;
class TEditBrowseCert;

inline constexpr const char* kInvalidTableMessage = "The database table is invalid!";

// Messages of the backup commands.
inline constexpr const char* kFileNotFoundMessage = "Error: File not found.";
inline constexpr const char* kZornRenameFailedMessage =
    "Rename Failed.  Please Check Your Shipment Number In The Header\nAnd Retry Backup To ZORN.";
inline constexpr const char* kNoDatabaseToRestoreMessage = "No database file to restore.";
inline constexpr const char* kRestoredMessage = "Database file(s) successfully restored.";

// The batch refused because a change of its files (a merge, a digit change, a restore) that
// another program stopped in its middle is still running or cannot be undone; the table's path
// and the cause follow.
inline constexpr const char* kBatchSwapUnfinishedPrefix = "An earlier change of the batch's files is unfinished for ";



class TOmnVorel : public TVorelBase, public IShellController {
 public:
  // Reads the settings section "OmniVOREL" of PLOX2003.INI in `programFolder` (writing it first
  // when it is missing), applies it, opens the trace log when LogFile names one, and reopens the
  // last batch when AutoOpenLastFileOpened is on. No main window is needed yet: the window
  // attached later takes the state then.
  explicit TOmnVorel(std::filesystem::path programFolder = ProgramFolder());
  // Closes the batch and the coding dictionary; the base writes changed settings.
  ~TOmnVorel() override;

  // The main window the controller sets menus and caption in; null: none (nothing is shown).
  // Attaching hands the window the data and table paths.
  void AttachWindow(IShellWindow* window);
  IShellWindow* Window() const { return window_; }

  // ---- the file base class's operations ----
  void ApplyOptions() override;
  bool FileNew() override;
  // The File > Open dialog (or, while the last file is being reopened, LastFileOpened).
  bool FileOpen() override;
  // Opens a batch by its name or path without the header dialog (an invalid header is taken as
  // it is); asks to close an open batch first.
  bool FileOpen(const std::string& fileName, bool open = true);
  // Closes the open batch. False when its tables could not be written to their end (said by
  // CloseDatabase); the batch is closed all the same.
  bool FileClose() override;
  void GetFileSpec(TFileCmDlgInfo& info, int kind) override;

  // File > Import: closes an open batch on request, lets the operator choose a state input file,
  // settles the seven-character name of the new batch (the file's name, or asked for), prepares
  // its record files and runs the import while the main window is held busy. 0 nothing
  // imported; 1 imported, 2 imported with listing lines (VRLLOAD.RPT in the data folder).
  int FileImport();

  // Closes the batch and deletes its .DBF, .CDX, .FPT and .HDR; the current file name empties.
  void FileDiscard();
  // `name` is a file name in `folder`. Creates a missing main table; shows the header dialog for
  // an invalid header unless `headerWithoutDialog`. True when the main table is open.
  bool OpenDatabase(const std::string& name, const std::filesystem::path& folder, bool headerWithoutDialog, bool open);
  // Closes the main and additional-information tables, which writes what they still hold. False,
  // with a message naming the table, when a write failed: the batch's last changes may be
  // missing from it.
  bool CloseDatabase();
  // Writes the open batch's tables to their files now. False, with the message of
  // CloseDatabase, when a write failed.
  bool FlushBatch();
  // The header information dialog over the main table (edit or browse); `withoutDialog` accepts
  // the header as it is. True unless cancelled.
  bool EditHeaderInformation(bool edit, bool withoutDialog = false);
  // Shows a text file in the report viewer; a missing file is reported. False when missing.
  bool ViewReportFile(const std::string& path);
  bool ExternalsActive() const { return ExternalsMode == 1 || ExternalsMode == 2; }
  // Tools > Sequence Check, and the check of each batch of Process Multiple: the report over the
  // open batch's live certificates in ascending number, beside its main table as .ESQ. While the
  // main window's ProcessingMultiple is set a SERIES report over the batch's own range is
  // written without a dialog and not shown; otherwise the dialog asks and the report is shown.
  // True when a report was written. The main record file stands on its first row afterwards.
  bool SequenceCheck() override;

  // ---- backup, shipment and restore ----
  // Backup > All (".EBK") and Backup > Special (".EFB"): the batch closed, the backup dialog, and
  // the batch opened again with "Backup|All" in its log; when the operator had its files removed,
  // no batch is open afterwards. True when the batch still exists.
  using TVorelBase::Backup;
  bool Backup(const std::string& kind);
  // Backup > To ZORN: the batch shipped under its central-office name (.OMN); the batch is open
  // again afterwards. True when the dialog was done ("Backup|To ZORN" logged).
  bool BackupToCentral() override;
  // The central-office name of the batch of `tablePath` from the current header copy: alpha state
  // code, the data year's last two digits and the shipment number, seven letters or digits; empty
  // after the message of why not.
  std::string BuildZornFileName(const std::string& tablePath);
  // File > Restore: a full-backup archive chosen and restored into the data folder, and its
  // batch opened. True when a batch was restored and opened.
  bool Restore() override;

  // ---- processing ----
  // Process > All Records: the run over every live certificate, the busy message while the
  // batch is written and reopened, the table listing and the log line. False when the run did
  // not complete.
  bool ProcessAllRecords();
  bool ProcessRejects();
  bool ProcessAdditionalInformation();
  // How a processing run is made: the coding engine's run unless replaced; an empty factory
  // makes the Process commands run nothing.
  void SetProcessingRunFactory(ProcessingRunFactory factory) { makeRun_ = std::move(factory); }

  // ---- certificates ----
  // Edit > Certificates: the certificate form on the open batch, in edit mode, shown modally and
  // held in EntryForm while it is shown. Without an open main table the error box "The database
  // table is invalid!"; without a window for the form (batch mode) nothing more.
  void EditCertificates();
  // One work period of the coder at the certificate form: its start (seconds since midnight)
  // and the certificates saved in it, as a row of the data folder's coder-time table (mode 'A'
  // when the entry form's caption is "Add Certificates: " + the current file name, else 'E').
  void RecordCoderStatistics(int32_t start, int32_t count);
  // View/Reports > Coder Statistics: the current coder's report over a range of dates, shown;
  // or the message of why not. Answers the report's result (1, -1, -2, -3, -4).
  int ViewCoderStatistics();
  // Backup > Export Coder Statistics: the rows of a range of dates to a removable drive. 1 done.
  int ExportCoderStatistics();
  // The coder's user ID as the main window keeps it (empty without a window).
  std::string CurrentUserId() const;
  // The certificate form's view of the program, and the services the program's windows give it
  // (the form's window, the function-key card, printing, the clock).
  ICertFormHost& CertFormHost();
  TCertFormServices& CertFormServices();

  // ---- merging ----
  // File > Merge Multiple (New File), with no batch open: a new batch, named by the operator, of
  // the certificates (and their additional-information records) of the batches chosen in the
  // picker, which must share their data year and state; a number held by several batches comes
  // from the one chosen last. The new batch is built in a staging folder and its files take their
  // names in the data folder only when it is complete, so that a failure or a crash leaves no
  // table under the new name; the merge log and, on request, the deletion of the originals
  // follow. True when the new batch was made: it is closed, its path the current file name.
  bool MergeMultipleFiles();
  // File > Merge File Into Open File: the certificates of a batch chosen in the data folder are
  // added to the open batch, replacing those of the same numbers, with their additional-
  // information records. The open batch is closed at once and stays closed (the caller reopens
  // it); the merge writes into copies of its table files, which take the originals' places only
  // when the merge is complete, so that a failure or a crash leaves the batch as it was. True
  // when the chosen batch was merged.
  bool MergeFileIntoOpenFile();
  // One group in the .MLF beside the batch of the current file name: the date and time, each
  // name upper-cased, an empty line. Nothing when the file cannot be written.
  void WriteMergeLog(const std::vector<std::string>& names);
  // How the merges add a certificate or an additional-information record to their target:
  // TVorelFile::Append (0 added, 2 the number is there, -1 failed) unless replaced.
  using MergeAppendStep = std::function<int(TVorelFile& target, const CertRecord& record)>;
  void SetMergeAppendStep(MergeAppendStep step) { mergeAppend_ = std::move(step); }

  // ---- deleting ----
  // Edit > Delete Certificates: the delete dialog over the open batch (its rules delete the
  // ranges), then the tidy-up: an additional-information table left without a live row is
  // deleted and the batch reopened; the menu by the count of live certificates.
  void DeleteCertificates();
  // Tools > Change Certificate Digits: the digit change over the open batch, then the same
  // tidy-up.
  void ChangeCertificateDigits();
  // File > Delete: every file of a chosen batch but its backup archives and its action log. 0
  // nothing deleted (cancelled, or a table whose name is not a batch name), 1 all deleted, 2 a
  // file could not be deleted. The chosen table's path stays in DeletedFileName.
  int FileDelete();
  // The open batch's additional-information table, when it is open and counts no live row: the
  // batch closed, the table's three files deleted, the batch opened again. True when it was.
  bool RemoveEmptyAdditionalTable();

  // ---- the QC sample ----
  // The systematic sample of the open batch into QCSampleCertificates (emptied first): the start
  // is the first live certificate, in ascending number, that lies in `begin`..`end` and whose last
  // digits are `startDigits`; from it every `skip`-th number up to `end` that the batch holds is
  // taken. False when the batch has no live certificate (the menus then go to their empty-file
  // state), when no start is found, or for a skip interval below 1.
  bool SelectQCSample(const std::string& batch, const std::string& begin, const std::string& end,
                      const std::string& startDigits, const std::string& skip);

  // ---- the files for the later stages ----
  // The .ERN file of the open batch, which Generate VOREL200 File writes outside batch mode: the
  // listing's (WriteErnFile) unless another writer is set.
  void SetErnFileWriter(std::function<void()> writer) { ernFileWriter_ = std::move(writer); }
  void WriteErnFile();

  // ---- listings and scans over the open batch (entry/tools/clsListings.h) ----
  // Tools > Illegibles (Check and Edit), Tools > Spelling.
  bool CheckIllegibles(bool showReport);
  bool EditIllegibles(bool showReport);
  bool CheckSpelling(bool showReport);
  // View/Reports listings, shown when they list something.
  bool ListPlaceOfInjury();
  bool ListAICertificates();
  bool ListRareCauses();
  bool ListNonUnitDurations();
  bool WriteQueryLetters();
  // ---- printouts (entry/tools/clsReportViewer.h) ----
  // View/Reports > Print All Certificates: every live certificate of the open batch (CERT_TAG
  // selected by the caller) into PRINT.TXT, printed. Print Rejected Certificates: the batch's
  // certificates that the reject file lists into PRINTREJ.TXT, printed on request. F7 of the
  // certificate form: the one record. Each true when printed.
  bool PrintAllCertificates();
  bool PrintRejectedCertificates(const std::string& rejectFileName);
  bool PrintCertificate(const CertRecord& record);
  // The coded entity entries of one certificate (EntityEntries).
  void ClearEntityEntries() { EntityEntries.ClearEntityEntries(); }
  int ParseEntityString(std::string_view codedEntity) { return EntityEntries.ParseEntityString(codedEntity); }
  // The flag with which the open-file operation takes LastFileOpened instead of asking (Process
  // Multiple opens each batch so).
  void SetOpeningLastFile(bool on) { openingLastFile_ = on; }

  // ---- action log ----
  // One line into the .EEL beside the batch named by the current file name (a name without its
  // folder: in the data folder); with no batch name current, nothing. Always true.
  bool LogAction(const std::string& text);
  // When the open of one of the batch's tables repaired what a stopped program had left, the
  // action log records it: "File|Open -- " and the open's words (TVorelFile::RepairReport) on
  // one line.
  void LogOpenRepairs(const TVorelFile& file);
  // The clock of every dated line the controller writes: the action log, the merge log and the
  // coder statistics.
  void SetActionLogClock(LocalClock clock) {
    clock_ = clock;
    actionLog_ = TActionLog(std::move(clock));
  }
  const LocalClock& Clock() const { return clock_; }

  // The state table that File New and Open need: States03.txt in the table folder (the program
  // folder when the table path is blank). Nothing when missing.
  std::optional<std::filesystem::path> StateTablePath() const;

  // ---- what the main window asks ----
  std::string Title() const override { return programName_; }
  std::string Version() const override { return version_; }
  bool CoderStatActive() const override { return CoderStatActiveFlag; }
  bool FileIsOpen() const override { return fileOpen_; }
  long LiveCertificateCount() const override;
  std::string CurrentFileName() const override { return currentFileName_; }
  void MainWindowClosing() override;

  // ---- members the commands and tools share ----
  THeaderInfo HeaderInformation;
  bool DictionaryActive = true;
  bool CoderStatActiveFlag = false;
  bool BatchMode = false;
  bool BatchSingleFile = false;
  std::string BatchArgument;
  int32_t AIBackgroundColor = TVorelOptions::kDefaultAIBackgroundColor;
  int ExternalsMode = 0;
  std::string ImportSourceFile;
  std::string ImportBatchName;
  // Whether the last File > Import wrote its error listing (VRLLOAD.RPT), which is shown only then.
  bool ImportListingWritten = false;
  std::unique_ptr<IProcessingRun> Processor;
  std::unique_ptr<TVorelFile> MainFile;
  std::unique_ptr<TVorelFile> AIFile;
  CertRecord WorkRecord;
  CertRecord WorkRecord2;
  // The record through which a certificate passes between the certificate form and the forms it
  // opens.
  CertRecord HandOverRecord;
  std::string AIFileName;
  std::string AIFilePath;
  xbase::Code4 XbaseContext;
  std::set<std::string> QCSampleCertificates;
  std::set<std::string> QCSampleAICertificates;
  int MultiFileIndex = 0;
  int MultiFileCount = 0;
  std::string DeletedFileName;
  // The 30 coded entity entries and four line durations the listings decode.
  TEntityDecoder EntityEntries;
  // The certificate form while Edit > Certificates shows it, else null.
  TEditBrowseCert* EntryForm = nullptr;

 private:
  // The steps the three Process commands share: the run, then the batch reopened by its path.
  // `results`: the results form of a run that ended normally with its rows written, for the
  // caller to show once its own writes stand (empty when there is none to show).
  bool RunProcessing(int mode, bool busyWhileWriting, std::function<void()>& results);
  void SetMenuState(int state);
  void UpdateCaption(const std::string& name);
  bool DataPathUsable() const;
  // The data folder's table of a batch given by name, file name or path, named as the folder
  // holds it: a batch opened by name is always the data folder's, whatever folder the name came
  // with.
  std::string DataFolderTableName(const std::string& name) const;
  // Undoes every change of the files of the batch of `table` (a name or path) in `folder` that a
  // program stopped in its middle, while it swapped them in, so that the batch is read as one
  // whole set: a killed merge may have left a table without its index or memo file. False after
  // the message kBatchSwapUnfinishedPrefix when such a change is still running in another
  // program or cannot be undone.
  bool RecoverBatchSwaps(const std::filesystem::path& folder, const std::string& table);
  void TidyUpAfterDeletion();
  // Asks whether to delete the files of the merged-in batches (`question`) and deletes them on
  // Yes, with the closing message of each answer.
  void OfferOriginalsDeletion(const std::string& question, const std::filesystem::path& folder, const std::vector<std::string>& tables);

  IShellWindow* window_ = nullptr;
  ProcessingRunFactory makeRun_;
  // What a run asks of the main window; installed for the controller's life.
  std::unique_ptr<TShellProcessServices> processServices_;
  std::unique_ptr<TCertFormHost> certHost_;
  // The certificate forms of a processing run's review of a certificate.
  std::unique_ptr<TCertificateForms> certificateForms_;
  TActionLog actionLog_;
  LocalClock clock_ = SystemLocalTime;
  MergeAppendStep mergeAppend_ = [](TVorelFile& target, const CertRecord& record) { return target.Append(record); };
  std::function<void()> ernFileWriter_;
  bool dictOpened_ = false;
};

}  // namespace plox
