// The controller of the coding front end QUIL: the file base class of the program. It holds the
// open input file (a .QIN file, an answer file .ANS or an .OBX file of the data folder), the
// settings of the "Quil" section, the run mode and the three batch switches; it makes new input
// files, opens and closes them, checks an opened file's layout and data year, runs the coding
// stages over it (with the answer file in the place of the input while it runs), shows the
// stages' reports, and runs the batch mode with its log QUILBAT.LOG. Toolkit-free: messages go
// through the user-dialog seam, the shared dialogs through the file base class, the header
// dialog through its runner, and the stages sit behind IQuilStages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coding/frontend/QuilHeaderDialog.h"
#include "coding/frontend/QuilStages.h"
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

// The batch log.
inline constexpr const char* kQuilBatchLogName = "QUILBAT.LOG";
inline constexpr const char* kQuilLogHeading = "BATCH RAN ON.....: ";
inline constexpr const char* kQuilLogProcessed = "File processed: ";
inline constexpr const char* kQuilLogNotFound = "**ERROR** File not found: ";
inline constexpr const char* kQuilLogVrjFound = "**ERROR** .VRJ found: ";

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
  // The open dialog (or, while the last file is reopened, LastFileOpened, which must exist).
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
  // The file sorted in place (its .BAK copy kept). True.
  bool SortInput(const std::filesystem::path& path);
  // The .OIN file made again from the .OBX file; false when that failed.
  bool PrepareRerun(const std::filesystem::path& obxPath);
  // The batch mode over the program's arguments (switches "$", "!" and "+"; batch names), logged
  // in QUILBAT.LOG of the data folder. True when every named batch was processed; false when
  // one was missing or still had its converter rejects (.VRJ).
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
  // The clock of the batch log's date.
  void SetClock(LocalClock clock) { clock_ = std::move(clock); }

 private:
  // The stage just run: a run that did not work to its end is remembered for the exit status.
  void NoteStageOutcome();
  // The first line of the file, cut at `limit` characters (empty for an empty file); nothing when
  // it cannot be opened.
  static std::optional<std::string> FirstLine(const std::filesystem::path& path, size_t limit);

  std::unique_ptr<IQuilStages> stages_;
  LocalClock clock_ = SystemLocalTime;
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
