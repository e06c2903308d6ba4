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

namespace plox {

inline constexpr const char* kOmnVorelVersion = "2010.10";
inline constexpr const char* kStateTableName = "States03.txt";

// Messages of the controller.
inline constexpr const char* kStatesMissingMessage =
    "States03.TXT file not found. Please check the Tools/Options menu for the correct table path!";
inline constexpr const char* kDataPathMessage = "The Data Path needs to be set.\r or is invalid. Go to Tools | Options Menu.";
inline constexpr const char* kHeaderIncompleteMessage = "Header Information incomplete. Files not created.";
inline constexpr const char* kStillOpenQuestion = "The File %s is still open, close it?";
inline constexpr const char* kWritingBusyCaption = "Writing to Database...";
inline constexpr const char* kWritingBusyText = "For very large files, this\ncould take a few minutes.\nPlease Wait...";

class TShellProcessServices;
class TCertificateForms;
class TEditBrowseCert;

inline constexpr const char* kInvalidTableMessage = "The database table is invalid!";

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
  void CloseDatabase();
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
  // and the certificates saved in it. The default step keeps it in CoderPeriods.
  void RecordCoderStatistics(int32_t start, int32_t count);
  // The certificate form's view of the program, and the services the program's windows give it
  // (the form's window, the function-key card, printing, the clock).
  ICertFormHost& CertFormHost();
  TCertFormServices& CertFormServices();

  // ---- the QC sample ----
  // The systematic sample of the open batch into QCSampleCertificates (emptied first): the start
  // is the first live certificate, in ascending number, that lies in `begin`..`end` and whose last
  // digits are `startDigits`; from it every `skip`-th number up to `end` that the batch holds is
  // taken. False when the batch has no live certificate (the menus then go to their empty-file
  // state), when no start is found, or for a skip interval below 1.
  bool SelectQCSample(const std::string& batch, const std::string& begin, const std::string& end,
                      const std::string& startDigits, const std::string& skip);

  // ---- the files for the later stages ----
  // The .ERN file of the open batch, which Generate VOREL200 File writes outside batch mode. The
  // listings install the writer; without one the step writes nothing.
  void SetErnFileWriter(std::function<void()> writer) { ernFileWriter_ = std::move(writer); }
  void WriteErnFile();
  // The flag with which the open-file operation takes LastFileOpened instead of asking (Process
  // Multiple opens each batch so).
  void SetOpeningLastFile(bool on) { openingLastFile_ = on; }

  // ---- action log ----
  // One line into the .EEL beside the batch named by the current file name. Always true.
  bool LogAction(const std::string& text);
  void SetActionLogClock(LocalClock clock) { actionLog_ = TActionLog(std::move(clock)); }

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
  // The certificate form while Edit > Certificates shows it, else null.
  TEditBrowseCert* EntryForm = nullptr;
  // The work periods recorded, in turn (start, certificates).
  std::vector<std::pair<int32_t, int32_t>> CoderPeriods;

 private:
  // The steps the three Process commands share: the run, then the batch reopened by its path.
  bool RunProcessing(int mode, bool busyWhileWriting);
  void SetMenuState(int state);
  void UpdateCaption(const std::string& name);
  bool DataPathUsable() const;

  IShellWindow* window_ = nullptr;
  ProcessingRunFactory makeRun_;
  // What a run asks of the main window; installed for the controller's life.
  std::unique_ptr<TShellProcessServices> processServices_;
  std::unique_ptr<TCertFormHost> certHost_;
  // The certificate forms of a processing run's review of a certificate.
  std::unique_ptr<TCertificateForms> certificateForms_;
  TActionLog actionLog_;
  std::function<void()> ernFileWriter_;
  bool dictOpened_ = false;
};

}  // namespace plox
