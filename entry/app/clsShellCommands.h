// The main window's File and Process commands without the toolkit: each runs the controller's
// operation and then gives the window its caption and menu state and the batch its log line.
// The main window (frmMainForm) calls these from its menu items; tests call them directly over a
// TStateShellWindow.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entry/app/ShellWindow.h"
#include "entry/app/clsOmnVorel.h"

namespace plox {

inline constexpr const char* kQueryLettersUnavailableText = "Query Letters are currently unavailable.";
inline constexpr const char* kVorel200StartText = "Generation of the VOREL200 file will now start.";
inline constexpr const char* kNoErrorListingText = "There is no Error Listing to View";
inline constexpr const char* kMultipleStillOpenQuestion = "The File %s is still open. Close it?";
inline constexpr const char* kMultipleDoneText = "Files successfully processed.";
inline constexpr const char* kMultipleNotDoneText = "Process Multiple Files did not complete.";
inline constexpr const char* kNoFilesText = "No files to process.";
inline constexpr const char* kMultipleCaption = "Process Multiple Files";
inline constexpr const char* kMultipleSourceLabel = "Available Files:";
inline constexpr const char* kMultipleChosenLabel = "Chosen Files:";
inline constexpr const char* kSequenceCheckOnly = "Sequence Check Only";
inline constexpr const char* kMergedText = "Files successfully merged.";
inline constexpr const char* kMergeNotDoneText = "Merge did not complete.";
inline constexpr const char* kNoRecordsForCheckText = "No records in file to perform a sequence check.";
inline constexpr const char* kFilesDeletedText = "Files successfully deleted (excluding any backups and the event log).";
inline constexpr const char* kRegeneratingCaption = "Regenerating Index...";
inline constexpr const char* kRegeneratingText = "Regenerating Index.\nPlease Wait...";
inline constexpr const char* kRegenerateDoneText = "Regenerate Index Complete";
inline constexpr const char* kNoAIDatabaseText = "An additional information database does not exist for the file you have open.";
inline constexpr const char* kRenameWarningText =
    "Renaming the additional information database will DELETE the 'parent' database\nand ALL associated files "
    "(excluding backups). Are you sure you want to continue?";
inline constexpr const char* kRenameCaption = "Rename AI Database File";
inline constexpr const char* kRenameNoNameText =
    "No file name specified. Additional information database not renamed ('parent' not deleted).";
inline constexpr const char* kRenameNoHeaderText =
    "No header file exist. Additional information database not renamed ('parent' not deleted).";
inline constexpr const char* kRenameHeaderIncompleteText =
    "Header information incomplete. Additional information database not renamed ('parent' not deleted).";
inline constexpr const char* kRenameOpenQuestion = "Do you wish to open this renamed additional information database?";

// Exit statuses of the program.
inline constexpr int kExitDone = 0;
inline constexpr int kExitBatchFailed = 1;
inline constexpr int kExitCannotStart = 2;

class TShellCommands {
 public:
  TShellCommands(TOmnVorel& controller, IShellWindow& window);

  TOmnVorel& Controller() { return controller_; }
  IShellWindow& Window() { return window_; }

  // File > New: on a batch created or opened its full name in the caption, menu state 2 and
  // "File|New (File Created)" in its log.
  void FileNewClick();
  // File > Open: the caption, the menu by count and "File|Open"; with no batch open afterwards
  // the window shows none.
  void FileOpenClick();
  // File > Import: the import, then the new batch opened with its tables and header; with
  // listing lines the import error listing is shown.
  void FileImportClick();
  // File > Close: "File|Close" into the closed batch's log, then menu state 1.
  void FileCloseClick();
  // Process > All Records inside the long-command frame; a completed run hands over to Generate
  // VOREL200 File when that command is set.
  void ProcessAllClick();
  void ProcessRejectsClick();
  void ProcessAddClick();
  // Edit > Certificates: the certificate form over the open batch; afterwards the menu by count
  // and "Edit|Certificates" in the batch's log.
  void EditAddClick();
  // Process > Generate VOREL200 File (also the hand-over of Process All and each batch of Process
  // Multiple): the .10N file of the open batch, the .ERN file outside batch mode, the batch
  // opened again by its path, menu state 4. True when the .10N file was written (and, with
  // Externals on, the external coder's output took its place).
  bool Process200Click();

  // File > Export (Shift+F7): the open batch written to its export file (.EEX) inside the
  // long-command frame, then the batch closed and opened again by its path, menu state 4.
  void FileExportClick();
  // Tools > Create QC Sample w/ QIN file (Ctrl+Q): the QC sample dialog over the open batch; on OK
  // the sample's identification-only QIN file, the sample closed and the source batch opened
  // again with its name in the caption; on Cancel "'Create QC Sample w/ QIN file' not completed.".
  void ToolsQCClick();
  // Tools > Build .QRJ File (Ctrl+A): the .QRJ dialog over the data and table folders, shown
  // modally; it writes its file itself.
  void ToolsBuildQRJClick();
  // Tools > Filter (Ctrl+F): the filter dialog over the open batch (through the runner the
  // program installs), which writes the matching certificates into a new batch and ends with the
  // source batch or the new one open.
  void ToolsFilterClick();
  // Process > Generate Reject Database: the reject file chosen in the rejects-source dialog, the
  // open batch packed and closed, a new batch of the certificates the file lists written from it
  // (entry/tools), then the new batch or the source batch opened again.
  void GenerateRejectDBClick();

  // File > Process Multiple (Ctrl+M), also each argument of the command line: an open batch
  // closed (asked outside batch mode), the batches processed one after another with no further
  // questions (ProcessingMultiple set), and outside batch mode the closing message.
  void ProcessMultipleClick();
  // The picker of the data folder's batches (or the command line's one batch), then for each
  // batch: opened, processed with Process All, its VOREL200 file generated and its sequence
  // checked, or with Sequence Check Only just checked. True when at least one batch was taken in
  // hand.
  bool ProcessMultipleFiles();
  // What the batches of the last Process Multiple came to. A batch fails when it could not be
  // opened, or its run, its .10N file or its sequence report was not completed; the coder-time
  // table, which the picker offers and the open refuses, is skipped without failing.
  struct MultipleOutcome {
    int batches = 0;
    int failed = 0;
    bool noFiles = false;
  };
  const MultipleOutcome& LastMultiple() const { return multiple_; }

  // The command line: each argument on its own, "*" for every batch of the data folder, any other
  // for one batch; answers the exit status (kExitDone, or kExitBatchFailed when a batch failed or
  // there were no files to process).
  int RunCommandLine(const std::vector<std::string>& arguments);
  // The main table a command-line argument names: a seven-character batch name (DataPath, the
  // name, ".dbf"), an eleven-character file name with its kind (in DataPath), or a path used
  // unchanged; a seven- or eleven-character argument holding a separator or ".." is a path.
  static std::string BatchArgumentPath(const std::string& argument, const std::string& dataPath);
  // What a Process Multiple or a command line stopped by the program's end says of the batches it
  // did not take in hand: "Process Multiple was stopped by the end of the session after T of N
  // batches; NAME was not taken in hand." (or "K batches were not taken in hand: A, B").
  static std::string BatchesNotTakenText(long taken, long count, const std::vector<std::string>& notTaken);

  // Tools > Sequence Check: the controller's sequence check over the open batch; the menu keeps
  // its state.
  void SequenceCheckClick();
  // Edit > Header Information: the header dialog in edit mode over the open batch, then menu
  // state 4.
  void EditBrowseClick();
  // View/Reports > Error Listing: the batch's .EER in the report viewer, or "There is no Error
  // Listing to View".
  void ReportsErrorClick();
  // Tools > Options: the options dialog, which on OK writes the settings and applies them; then
  // the coder-statistics panel, items and menus, the user ID cleared when coder statistics went
  // off, or asked for at once when they came on; menu state 4.
  void ToolsOptionsClick();
  // Help > About: the about box.
  void HelpAboutClick();

  // File > Merge Multiple (New File): an open batch closed on request, the merge, then the new
  // batch opened and its sequence checked.
  void FileMergeClick();
  // File > Merge File Into Open File: the merge, then the open batch opened again (without an
  // additional-information table left with no live row) and its sequence checked.
  void MergeF2FClick();
  // File > Delete: a batch's files deleted, with the message of the outcome and the line in the
  // deleted batch's action log.
  void FileDeleteClick();
  // Edit > Delete Certificates: the delete dialog over the open batch, then menu state 4.
  void EditDeleteClick();
  // Tools > Change Certificate Digits: the digit change over the open batch, then menu state 4.
  void ToolsDigitsClick();
  // View/Reports > Coder Statistics: the coder's report over a range of dates.
  void ReportsCoderClick();
  // Tools > Regenerate Index: the main table packed and its index rebuilt; a pack that fails says
  // why.
  void RegenerateIndexClick();
  // Tools > Rename Additional Info Database: the open batch's additional-information table
  // becomes a batch of its own under a new seven-character name, with a header the operator
  // completes; then the parent batch is deleted but for its archives. Until the header is
  // accepted everything can be put back, and is when the header dialog is cancelled.
  void RenameAddInfoDbClick();

  // Tools > Illegibles: the question Check, Edit or Cancel; Check lists the batch's illegible
  // certificates and shows the report, Edit opens each in the certificate form; afterwards the
  // batch is opened again, the menu by count, then menu state 4.
  void IllegiblesClick();
  // Tools > Spelling: the spelling scan over the batch (or the spelling checker's message when
  // there is none), then the batch opened again as after Illegibles.
  void SpellingClick();
  // View/Reports listings: each runs the controller's listing of the same name.
  void ReportsPOIClick();
  void ReportsAIClick();
  void ReportsRareClick();
  void ReportsDurClick();
  // View/Reports > Query Letters: the letters while the main window's switch is on, else
  // "Query Letters are currently unavailable.".
  void ReportsQueryClick();
  // View/Reports > Print All Certificates: after "Are you sure you want to print ALL the
  // certificates?" answered Yes, menu state 5, CERT_TAG, the printout, the menu by count.
  void ReportsAllClick();
  // View/Reports > Print Rejected Certificates: the rejects-source dialog; when the chosen file
  // exists, menu state 5, CERT_TAG, the rejects printout, the menu by count.
  void PrintRejectedCertificatesClick();
  // Backup > All and Backup > Special: the open batch into its full or special backup archive,
  // then the menu by count (no batch when its files were removed) and menu state 4.
  void BackupAllClick();
  void BackupSpecialClick();
  // Backup > To ZORN: the open batch shipped to the central office, then the menu by count and
  // menu state 4.
  void BackupZORNClick();
  // File > Restore: a batch restored from an archive and opened, its path in the caption, the
  // menu by count and "File|Restore" in its log; with no batch open afterwards the window shows
  // none. Menu state 4.
  void BackupRestoreClick();
  // Backup > Export Coder Statistics: the coder-time rows of a range of dates to a removable
  // drive.
  void ExportCoderStatistics1Click();

  // The Generate VOREL200 File command that Process All hands over to; none: the run ends after
  // its results.
  void SetGenerateVorel200(std::function<void()> command) { generateVorel200_ = std::move(command); }

  // Takes the main table's path, closes the batch and opens it again by that path; on success
  // the menu by count and the path in the caption.
  void Reopen();
  // No batch: the current file name empty, the title alone in the caption, menu state 1.
  void ShowNoBatch();
  // The menu by the count of live certificates, or state 1 when no batch is open.
  void SetMenuStateAfterCommand();

 private:
  // After a merge: the open batch flushed and ordered by number, its menu and caption, "Files
  // successfully merged." and its sequence check; no batch when it could not be opened again.
  void FinishMerge(const std::string& path);
  // The frame of Illegibles and Spelling around `scan`, which runs only over an open main table.
  void RunBatchScan(const std::function<void()>& scan);
  // The new name of the rename: asked until it is a seven-letter-or-digit name whose table does
  // not exist and which the operator confirms; nothing when the dialog is cancelled or left empty.
  std::optional<std::string> AskRenameBase();
  TOmnVorel& controller_;
  IShellWindow& window_;
  std::function<void()> generateVorel200_;
  MultipleOutcome multiple_;
};

}  // namespace plox
