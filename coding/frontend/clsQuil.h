// The controller of the coding front end QUIL: the file base class of the program. It holds the
// open input file (a .QIN file, an answer file .ANS or an .OBX file of the data folder), the
// settings of the "Quil" section, the run mode, the three batch switches and the header fields;
// it makes new input files, opens and closes them, checks an opened file's layout and data year,
// runs the coding stages over it (with the answer file in the place of the input while it runs),
// shows the stages' reports, runs the batch mode with its log QUILBAT.LOG, hands the backup
// dialog what a backup, a shipment or a restore needs, runs the sequence check, and carries the
// tools that rewrite the input file and its companions. Toolkit-free: messages go through the
// user-dialog seam, the shared dialogs through the file base class, the header and interval
// dialogs through their runners, and the stages sit behind IQuilStages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coding/frontend/QuilHeaderDialog.h"
#include "coding/frontend/QuilStages.h"
#include "coding/frontend/clsHeaderFields.h"
#include "common/base/LocalClock.h"
#include "common/base/clsVorelBase.h"

namespace plox::quil {

inline constexpr const char* kQuilProgramName = "Quil";
inline constexpr const char* kQuilProductName = "QUIL for Windows";
inline constexpr const char* kQuilVersion = "2010.10";
inline constexpr const char* kQuilBuild = "1010";
inline constexpr const char* kQuilCriticalTable = "TABA.2KX";
inline constexpr const char* kQuilProgramKey = "QUIL";
inline constexpr int kQuilDataYear = 2010;
// The single instance: the name of its lock and socket, and the refusal of a second start.
inline constexpr const char* kQuilInstanceName = "QUIL";
inline constexpr const char* kQuilAlreadyRunningText = "QUIL is already running.";
// The additional-information colour when the data-entry program's section sets none.
inline constexpr int32_t kQuilDefaultAIBackgroundColor = 255;

// Run modes.
inline constexpr int kRunQuilInput = 1;
inline constexpr int kRunQuilRejects = 2;
inline constexpr int kRunOblonix = 4;

// Messages of the controller.
inline constexpr const char* kFileExistsMessage = "File already exists.  Creation cancelled.";
inline constexpr const char* kOldFormatMessage =
    "File Format is prior to 2003 or unknown.\nCannot open corrupt or outdated file.";
inline constexpr const char* kDataYearQuestion =
    "Data Year from file doesn't match program data year.\nDo you wish to continue?";
inline constexpr const char* kNoReportMessage = "No Report Generated";
inline constexpr const char* kCannotProcessAnsMessage = "Cannot Process .ANS file";
inline constexpr const char* kCannotRenameQinMessage = "Unable to safely rename .QIN file.";
inline constexpr const char* kCannotRenameAnsMessage = "Unable to safely rename .ANS file.";
inline constexpr const char* kCannotRestoreAnsMessage = "Error in restoring ANS file.";
inline constexpr const char* kCannotRenameQi2Message = "Unable to safely rename .QI2 file.";

// Messages of backup, shipment, restore and the sequence check.
inline constexpr const char* kOmniInUseMessage = "OmniVorel is using file.\nCannot Backup .DBF file.\nBackup Aborted.";
inline constexpr const char* kArchiveFileNotFound = "Error: File not found.";
inline constexpr const char* kShipmentNameMessage =
    "Rename Failed.  Please Check Your Shipment Number In The Header\nAnd Retry Backup To ZORN.";
inline constexpr const char* kReplaceCopyQuestion = "File exists already. Do you wish to replace?";
inline constexpr const char* kObxCopiedMessage = "File Copied to backup directory.";
inline constexpr const char* kObxNotCopiedMessage = "File could not be copied to backup directory.";
inline constexpr const char* kSequenceAbortedMessage = "Sequence check aborted.";

// Messages of the input-file tools.
inline constexpr const char* kUpdateFailedMessage = "File update failed.";
inline constexpr const char* kRenameFailedMessage = "File rename failed.";
inline constexpr const char* kRenameFailedQinMessage = "File rename failed from .UPD to .QIN";
inline constexpr const char* kRenameFailedObxMessage = "File rename failed from .UPD to .OBX.";
inline constexpr const char* kRebuildRenameMessage = "File rename failed.\nCannot rebuild VRJ.";
inline constexpr const char* kProcessedInfoMessage = "Processed info detected.\nProcessed records placed in VRJ file.";
inline constexpr const char* kFirstDigitCaption = "Set First Cert# Digit To: ";
inline constexpr const char* kFirstDigitLabel = "Set First Digit To: ";

// The batch log.
inline constexpr const char* kQuilBatchLogName = "QUILBAT.LOG";
inline constexpr const char* kQuilLogHeading = "BATCH RAN ON.....: ";
inline constexpr const char* kQuilLogProcessed = "File processed: ";
inline constexpr const char* kQuilLogNotFound = "**ERROR** File not found: ";
inline constexpr const char* kQuilLogVrjFound = "**ERROR** .VRJ found: ";
// A swap of the batch's files (a conversion's outputs, say) that was cut short and is still
// running or cannot be undone: the batch is refused.
inline constexpr const char* kQuilLogSwapUnfinished = "**ERROR** Conversion's swap unfinished: ";
// Followed by the file's name, ": " and the reason: the open refused.
inline constexpr const char* kSwapUnfinishedPrefix = "The conversion's swap of files is unfinished for ";
// A batch whose input could not be sorted, whose stage stopped or did not start, or whose files
// could not be written: logged in place of "File processed: ".
inline constexpr const char* kQuilLogNotProcessed = "**ERROR** File not processed: ";

class TQuil : public TVorelBase {
 public:
  // Loads the "Quil" section of PLOX2003.INI in `programFolder` (its defaults written first when
  // it is missing), checks the table folder for TABA.2KX, applies the settings, reopens the last
  // file when the settings ask for it, and reads the additional-information colour of the
  // data-entry program's section.
  explicit TQuil(std::filesystem::path programFolder = ProgramFolder());
  // Stores the current file as the last file opened, and the reopening as on exactly when there
  // is one; the base then writes the changed settings.
  ~TQuil() override;

  // ---- the file base class's operations ----
  // A new input file of seven letters or digits in the data folder, with its header line from
  // the header dialog. True when the file was made; it is not opened.
  bool FileNew() override;
  // The open dialog (or, while the last file is reopened, LastFileOpened, which must exist). A
  // swap of the batch's files that a program left cut short is undone first; one that is still
  // running or cannot be undone refuses the file (said).
  // True when a file is open afterwards; the run file set follows the current file.
  bool FileOpen() override;
  // Empties the current file and clears the file-open flag. True.
  bool FileClose() override;
  // The open dialog's folder and the three filters; kind 4 leaves the description as it is.
  void GetFileSpec(TFileCmDlgInfo& info, int kind) override;

  // ---- runs ----
  // The stage of the run mode over the current file, then the table folder's listing beside it.
  // Mode 1 runs the first stage over the input (an answer file in its place while it runs),
  // mode 2 over the rejects, mode 4 the second stage. True.
  bool RunMode();
  // ---- backup, shipment, restore, sequence check ----
  // The batch's files into a .QBK archive of the backup folder, unless the data-entry program
  // holds the batch's table. True when the current file still exists afterwards.
  bool Backup() override;
  // The batch's files under its central-office name into a .QBK archive; refused while the
  // data-entry program holds the table, for a name that is not seven letters or digits, and for
  // a name of another batch whose files are in the data folder. True when the dialog ran.
  bool BackupToCentral() override;
  // The batch's .10N and .OBX under the central-office name into a .ZIP archive (the same name
  // rules; no in-use check).
  bool ZipBackupSet();
  // Chooses an archive in the backup folder and unpacks it into the data folder; the archive's
  // .QIN becomes the current file. True when it exists.
  bool Restore() override;
  // The sequence check of the current file, its range preset with its first and last
  // certificate numbers; the .ESQ report shown. True when the report was written.
  bool SequenceCheck() override;
  // The central-office name of a file from its header line: state code, the year's last two
  // digits, shipment. Empty, after its message, when the file does not exist.
  std::string BuildCentralArchiveName(const std::filesystem::path& file);
  // The .OBX file copied into the backup folder (after a question when a copy is there). True
  // when copied.
  bool CopyObxToBackup();

  // ---- input-file tools ----
  // The file's first line into the header fields, the state lists read for them. False when
  // the file cannot be opened.
  bool LoadHeaderFromQinFile(const std::filesystem::path& file);
  // The header dialog over the current file's header, then every line's identification
  // rewritten. True when the file was replaced.
  bool EditHeader();
  // The .UHD file: each line with the identification of the header fields and its own
  // certificate number.
  bool RewriteHeaderLine();
  // A field of every line replaced (column from 1); an empty `oldText` replaces it everywhere.
  bool UndoCodedMark(int column, int width, const std::string& newText, const std::string& oldText);
  // The new first certificate digit, or a blank when none was chosen with Enter.
  char AskFirstDigit();
  // The digit at the column (from 1) of every line of the input and of its .OBX; the .OIN, .QRJ
  // and .QMS go. Stops at the first step that fails; true when every step worked.
  bool ResetFirstDigit(char digit, int column = 7);
  // The .VRJ made again from the input's records marked as rejects; the input kept as .ORG.
  bool RebuildVrj();
  // Whether the header lines of the listed files of the data folder differ in their state code,
  // or in their data year, from the first one's.
  bool StatesDiffer(const std::vector<std::string>& list);
  bool DataYearsDiffer(const std::vector<std::string>& list);
  // The index of the entry of a list sorted by certificate number (characters 6-11) that holds
  // the number, by binary search; -1 when none does.
  static int FindCertificateInList(long certificate, const std::vector<std::string>& list);

  THeaderFields& HeaderFields() { return header_; }

  // The file sorted in place (its .BAK copy kept). False, after the error box, when it could not
  // be sorted: the file is then as it was.
  bool SortInput(const std::filesystem::path& path);
  // The .OIN file made again from the .OBX file; false when that failed.
  bool PrepareRerun(const std::filesystem::path& obxPath);
  // The batch mode over the program's arguments (switches "$", "!" and "+"; batch names), logged
  // in QUILBAT.LOG of the data folder. True when every named batch was processed; false when
  // one was missing, still had its converter rejects (.VRJ), or could not be processed whole
  // (its input not sorted, a stage that stopped or did not start, its listing not written).
  bool RunBatch(const std::vector<std::string>& arguments);
  // True when every stage RunBatch ran worked to its end.
  bool StagesWorkedToEnd() const { return stagesWorkedToEnd_; }

  // ---- checks of an opened file ----
  // The layout check: true accepts the file; a file of a layout before 2003, or of none known,
  // is refused with its message. An empty new file is judged by its .VRJ namesake.
  bool CheckCompanionFiles();
  // The data-year check: a year other than the program's asks whether to go on.
  bool CheckDataYear();

  // ---- reports ----
  // The current file's namesake of the kind in the report viewer; true when it exists, else its
  // message and false.
  bool CheckFileExists(const std::string& kind);
  // The .RPT listing of the current file's namesake of the kind (".QIN" or ".VRJ").
  bool ViewInputReport(const std::string& kind);
  // The .OXO listing of the .OBX file.
  bool ViewUCodes();
  // The .RMS listing of the rejects.
  bool ViewRejectMessages();

  // ---- the answer file and safe replacement ----
  // The target kept as its .BAK namesake (an older .BAK removed first), the new file moved to the
  // target's name. True when the new file took the target's name.
  static bool ReplaceWithBackup(const std::filesystem::path& newFile, const std::filesystem::path& target);
  // With an answer file open: the .QIN kept as .QI2 and the answer file moved into its place.
  // Any other kind: true.
  bool MergeAnswerFile();
  // After the run: the .QIN moved back to the answer file's name, the .QI2 back to the .QIN's.
  bool RestoreAnswerFile();

  // ---- the current file's namesakes ----
  // The current file with its kind replaced: the existing file of that name in any letter case,
  // else the name as formed. Empty without a current file.
  std::filesystem::path Namesake(const std::string& kind) const;
  bool NamesakeExists(const std::string& kind) const;
  // Its size in bytes; 0 when it does not exist.
  std::uintmax_t NamesakeSize(const std::string& kind) const;
  bool CurrentFileExists() const;
  // The current file's size; 0 when it does not exist.
  std::uintmax_t CurrentFileSize() const;
  // The run file set named after the current file (the table folder with its separator).
  void SetRunFileNames();

  // ---- members ----
  const std::string& ProgramKey() const { return programKey_; }
  int GetRunMode() const { return runMode_; }
  void SetRunMode(int mode) { runMode_ = mode; }
  bool DebuggingFlag() const { return debugging_; }
  void SetDebuggingFlag(bool on) { debugging_ = on; }
  bool AlsoRunSecondStage() const { return alsoRunSecondStage_; }
  void SetAlsoRunSecondStage(bool on) { alsoRunSecondStage_ = on; }
  bool ReprocessFlag() const { return reprocess_; }
  void SetReprocessFlag(bool on) { reprocess_ = on; }
  bool BatchFlag() const { return batchFlag_; }
  // The program runs from its command line: the stages run in batch mode.
  void SetBatchFlag(bool on);
  const std::string& BatchArgument() const { return batchArgument_; }
  int32_t AIBackgroundColor() const { return aiBackgroundColor_; }

  // The stages the runs drive (the engine's unless replaced).
  void SetStages(std::unique_ptr<IQuilStages> stages);
  IQuilStages& Stages() { return *stages_; }
  // The clock of the batch log's date and of the header's data-year check.
  void SetClock(LocalClock clock);

 private:
  // The stage just run: a run that did not work to its end is remembered for the exit status.
  void NoteStageOutcome();
  // The first line of the file, cut at `limit` characters (empty for an empty file); nothing when
  // it cannot be opened.
  static std::optional<std::string> FirstLine(const std::filesystem::path& path, size_t limit);
  // The first step of a backup or shipment: true, after its message, when the data-entry program
  // holds the batch's table.
  bool BatchTableInUse();
  // A central-office name that a shipment may not use: empty, not seven letters or digits, or the
  // name of another batch with files in the data folder. Its message is shown.
  bool ShipmentNameRefused(const std::string& name);
  // The folders and kinds a backup or shipment hands the dialog.
  void SetBackupParameters(const std::string& fileName, const std::string& kind, const std::string& batchFileName);
  // The current file's name, without its folder.
  std::string CurrentName() const;
  // The header field of the first entry compared with every other entry's.
  bool HeadersDiffer(const std::vector<std::string>& list, QuilHeaderField field);

  std::unique_ptr<IQuilStages> stages_;
  LocalClock clock_ = SystemLocalTime;
  THeaderFields header_;
  std::string programKey_ = kQuilProgramKey;
  int runMode_ = kRunQuilInput;
  bool debugging_ = false;
  bool alsoRunSecondStage_ = false;
  bool reprocess_ = false;
  bool batchFlag_ = false;
  bool stagesWorkedToEnd_ = true;
  std::string batchArgument_;
  int32_t aiBackgroundColor_ = kQuilDefaultAIBackgroundColor;
};

// The layout year of a file's first line as the layout check judges it: 2003, 2002, or 0 when
// no rule decides. `kind` is the file's kind (".QIN", ".ANS", ".OBX", ...).
int LayoutYearOfLine(const std::string& line, const std::string& kind);
// The data year of a first line: its first four characters as a number, 0 when they are not one.
int DataYearOfLine(const std::string& line);
// The 261-character header line of a new input file, without a line end.
std::string NewFileHeaderLine(const TQuilHeaderFields& fields);

}  // namespace plox::quil
