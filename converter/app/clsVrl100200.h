// The converter's controller: the file base class of VOREL200. It owns the open .10N file's name
// and the settings of the "VOREL200" section, names and opens the files of a run, runs a
// conversion (the first pass from .10N records to .2IN records, the second pass from .2IN
// records to QIN records, rejects and statistics), runs the batch mode with its log VRL2BAT.LOG,
// shows the run's reports and cleans the data folder after a run. Toolkit-free: messages go
// through the user-dialog seam, the shared dialogs through the file base class, and the two
// passes sit behind their interfaces.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/BatchLog.h"
#include "common/base/LocalClock.h"
#include "common/base/clsVorelBase.h"
#include "common/xbase/xbase.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass2/SecondPass.h"

namespace plox::vorel200 {

inline constexpr const char* kVorel200Title = "VOREL200";
inline constexpr const char* kVorel200Version = "2010.10";
inline constexpr const char* kVorel200Build = "1010";
inline constexpr const char* kFileSpecWord = "Vrl200";
inline constexpr const char* kBatchLogName = "VRL2BAT.LOG";

// Messages of the controller.
inline constexpr const char* kNotA10NMessage = "VOREL200 could not open this file";
inline constexpr const char* kCannotCreatePrefix = "Unable to create file ";
inline constexpr const char* kDictionaryFailureMessage = "Due to dictionary failure, cannot continue.\nProgram Aborted.";
inline constexpr const char* kTablesMessage = "Unable to open VRL100 Processing Tables.\nProcess aborted.";
inline constexpr const char* kNoRecordsMessage = "No records processed. \nNo statistics to print.";
inline constexpr const char* kSequenceCheckNoFileMessage = "Cannot run check when file not open.";
inline constexpr const char* kSequenceCheckAbortedMessage = "Sequence Check aborted.";
// Followed by the .10N file's name: the earlier outputs of its batch could not all be deleted.
inline constexpr const char* kCannotDeleteOutputsPrefix = "Unable to delete the earlier outputs of ";
// Followed by the .10N file's name, ": " and the reason: the run's outputs could not take their
// places.
inline constexpr const char* kCannotPlaceOutputsPrefix = "Cannot write the outputs of ";
// Followed by the .10N file's name: another run (in this program or another, on any machine that
// shares the data folder) is converting the batch.
inline constexpr const char* kBatchInUsePrefix = "The batch is in use: another run of VOREL200 is converting ";
// Followed by the .10N file's name, ": " and the reason: the files of an earlier run that was cut
// short while they took their places could not be put back.
inline constexpr const char* kUnfinishedSwapPrefix = "The conversion's swap of files is unfinished for ";
// A table file of the run that is missing or unusable: "Cannot open - " + its path + " " + the
// reason, then this.
inline constexpr const char* kTableProcessAborted = "\nProcess aborted.";

// Texts of the batch log.
inline constexpr const char* kLogHeading = "BATCH RAN ON.....: ";
inline constexpr const char* kLogNotFound = "**ERROR** File not found: ";
inline constexpr const char* kLogTables = "Unable to open VRL100 Processing Tables.\n **Process aborted.**\n";
inline constexpr const char* kLogNoRecords = "**Error** No records processed: ";
inline constexpr const char* kLogFirstPassFailed = "**Error** in 100 processing file: ";
inline constexpr const char* kLogSecondPassFailed = "**Error** in 200 processing file: ";
inline constexpr const char* kLogProcessed = "File processed: ";
// The run's outputs could not be written or put in place (the earlier files stay as they were).
inline constexpr const char* kLogOutputsFailed = "**Error** writing the outputs of file: ";
inline constexpr const char* kLogBatchInUse = "**ERROR** Batch in use: ";
inline constexpr const char* kLogUnfinishedSwap = "**ERROR** Conversion's swap unfinished: ";
// Followed by the table's path, a blank, the reason and ": ".
inline constexpr const char* kLogTableUnusable = "**Error** Cannot open table ";
inline constexpr const char* kLogUnknownLayout = "Unable to determine format of input file.";
// Followed by the line number, ": " and what is wrong with the line.
inline constexpr const char* kLogFormatError = "**Error** FORMAT ERROR, line ";

class TVrl100200 : public TVorelBase {
 public:
  // Loads the "VOREL200" section of PLOX2003.INI in `programFolder` (writing its defaults first
  // when it is missing), applies it and reopens the last file when the settings ask for it.
  explicit TVrl100200(std::filesystem::path programFolder = ProgramFolder());
  // Stores the current file name as the last file opened and turns the reopening off; the base
  // then writes the changed settings.
  ~TVrl100200() override;

  // ---- the file base class's operations ----
  // Refused: a .10N file cannot be made here ("Unable to create file " + the name).
  bool FileNew() override;
  // The open dialog (or, while the last file is reopened, LastFileOpened); the chosen file's name
  // is kept upper-cased and must be a .10N file. A swap of the batch's files that an earlier run
  // left unfinished is undone first; one that cannot be undone refuses the batch (said). True
  // when a file is open afterwards.
  bool FileOpen() override;
  // Clears the name and closes the run's files. Always true.
  bool FileClose() override;
  void GetFileSpec(TFileCmDlgInfo& info, int kind) override;
  // The sequence check of the open file, its range preset from the file's first and last
  // records; the .ESQ report is shown. True when the check ran to its end.
  bool SequenceCheck() override;

  // ---- the run ----
  // Names the files of a run over the current file; with `open`, opens them as a run's start
  // does.
  void SetRunFileNames(bool open = false);
  // Process > All Records: true when the run ended normally. A run holds the batch for itself
  // (a lock file in the data folder): a second run of the batch, in this program or another, is
  // refused at once with a message that the batch is in use. A run first undoes a swap of the
  // batch's files that an earlier run left unfinished, and refuses the batch when it cannot. It
  // checks every table file it reads before it opens any output (ConverterTables.h): a missing
  // or unusable one stops it with a message that names the file.
  bool ProcessAll();
  // The batch mode over the program's arguments ("$" turns the message files on for the
  // arguments after it): every named batch is converted and logged in VRL2BAT.LOG of the data
  // folder, with a line for every line of its .10N file that is no record. True when every batch
  // was converted; a batch that is missing, in use by another run, whose earlier run left its
  // swap unfinished, whose tables cannot be used, that has no records,
  // whose layout is not known, whose first or second pass failed or whose outputs could not be
  // written makes it false (a batch with rejected records is a converted batch). A batch that
  // failed logs its failure and never "File processed:".
  bool RunBatch(const std::vector<std::string>& arguments);
  // Deletes the batch's earlier outputs beside the current file: .VRJ, .QIN, .QRJ, .OIN, .OBX and
  // .QMS (the coding front end's results of the batch go with its earlier converter outputs).
  // Nothing for a file whose name is not a batch name of seven letters or digits. False when one
  // of them is there and could not be deleted.
  [[nodiscard]] bool DeleteOldOutputs();
  // Removes the empty by-products of the data folder (FinishRunFiles below).
  void FinishRunFiles();
  // The engine's close step: the run's files closed, the deleted-word list freed. False when an
  // output of the run could not be completed (said).
  bool ClosePass100Files();
  // The .3MS file of the message files; false when it could not be made (said).
  [[nodiscard]] bool MergeMessageFiles();

  // ---- reports ----
  // The current file with its kind replaced, in the report viewer; a missing file is said.
  bool ViewReportOfKind(const std::string& kind);
  // The batch's .VRJ formatted into its .RPT listing, then shown.
  bool ViewRejectReport();

  // ---- switches and parts ----
  // The message-file switch: the debugging message files of both passes.
  bool MessageFiles() const { return messageFiles_; }
  void SetMessageFiles(bool on) { messageFiles_ = on; }
  // Set by the main window while the program runs from its command line.
  bool BatchFlag() const { return batchFlag_; }
  void SetBatchFlag(bool on) { batchFlag_ = on; }
  bool SecondPassAllowed() const { return secondPassAllowed_; }
  bool HasProcessingContext() const { return xbase_ != nullptr; }

  // The passes a run drives (MakeFirstPass and MakeSecondPass unless replaced).
  void SetPasses(std::unique_ptr<IFirstPass> first, std::unique_ptr<ISecondPass> second);
  IFirstPass& FirstPass() { return *firstPass_; }
  ISecondPass& SecondPass() { return *secondPass_; }
  // The clock of the batch log's date.
  void SetClock(LocalClock clock) { clock_ = std::move(clock); }

  // The file set of the current file, as the last SetRunFileNames named it.
  const TFirstPassFiles& RunFiles() const { return files_; }
  // The folder of the run's files: the data folder, or the program folder's DATA.
  std::filesystem::path RunDataFolder() const;
  // The names handed to the second pass.
  TSecondPassNames SecondPassNames() const;

 private:
  struct RunResult {
    bool completed = false;  // the run's steps ran to their end
    bool cancelled = false;  // the first pass stopped early
    bool failed = false;     // a batch run counts it as failed
  };
  // The steps of a run over the current file; `log` in batch mode. The run's outputs are made in
  // a staging folder beside the data folder's files and take their places together once every
  // one of them is complete, so that a run that fails or stops leaves the batch's earlier files
  // as they were.
  RunResult Convert(TBatchLog* log);
  // The part of a run after its files are open and its tables ready.
  RunResult ConvertStaged(TBatchLog* log, const std::filesystem::path& staging);
  // A failed run: its message was shown; `label` is its log line (batch mode).
  RunResult FailRun(TBatchLog* log, const char* label);
  // A run that stops: its files closed, the processing tables and their context gone, nothing of
  // it put in place but, with the message files on, the .2IN and .1MS for a look; the data
  // folder cleaned.
  void StopRun(const std::filesystem::path& staging);
  // The files of an earlier run that this run makes anew and reads back, so that an earlier one
  // is never read as this run's: the .2IN and, with the message files on, the .1MS. False when
  // one is there and could not be deleted.
  bool DeleteEarlierIntermediates();
  // The run's outputs named in `staging` (the input stays where it is).
  void NameRunFilesIn(const std::filesystem::path& staging);
  // Undoes a swap of the current batch's files that an earlier run left unfinished; false, with
  // the message and (`log`) its log line, when it is still running or cannot be undone.
  bool RecoverBatchSwap(TBatchLog* log);

  std::unique_ptr<IFirstPass> firstPass_;
  std::unique_ptr<ISecondPass> secondPass_;
  std::unique_ptr<xbase::Code4> xbase_;
  TFirstPassFiles files_;
  // The .2IN records of the last first pass made of lines that were no record.
  std::vector<long> noRecords_;
  LocalClock clock_ = SystemLocalTime;
  std::string title_;
  bool messageFiles_ = false;
  bool batchFlag_ = false;
  bool secondPassAllowed_ = false;
};

// Removes the empty by-products of a run from `folder` (the whole folder, every batch): every
// regular file of size 0 whose name does not contain ".QIN", and every "*.VRJ" file under 100
// bytes. Letter case does not count; folders and symbolic links are never touched, nor files
// still being written (names ending in ".tmp$").
void FinishRunFiles(const std::filesystem::path& folder);

// The first and last certificate numbers of a fixed-width text file: the 6 characters at `offset`
// of its first line (a line shorter than that gives its own characters, blank-padded) and of its
// last line long enough to hold them (shorter lines, an empty last line say, are no records).
// Lines are read up to `recordLength` + 5 characters, line ends not counted (a longer line is cut
// there, not split into two); the last line is looked for from `fileSize` - (`recordLength` + 20)
// bytes. Both numbers are "000000" before anything is read; false when the file has no line.
bool ReadCertificateRange(std::FILE* file, std::string& first, std::string& last, long long fileSize, size_t offset,
                          size_t recordLength);

}  // namespace plox::vorel200
