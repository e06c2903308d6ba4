#include "entry/app/clsOmnVorel.h"

#include <system_error>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/base/TraceLog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/batch_files.h"
#include "common/platform/file_renames.h"
#include "common/platform/paths.h"
#include "common/platform/write_faults.h"
#include "common/tables/EngineErrorWatch.h"
#include "entry/app/ActionTexts.h"
#include "entry/app/BatchNames.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/clsProcessServices.h"
#include "entry/certificate/clsCertificateForms.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/batchfiles/clsQDWExport.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/process_services.h"

namespace plox {

namespace {

constexpr char kSeparator = fs::path::preferred_separator;

}  // namespace

TOmnVorel::TOmnVorel(fs::path programFolder)
    : TVorelBase(std::move(programFolder)),
      makeRun_([this] {
        // The run's review of a certificate opens the certificate form.
        auto run = std::make_unique<TEngineProcessingRun>();
        run->Process().CertificateForms = certificateForms_.get();
        return run;
      }),
      processServices_(std::make_unique<TShellProcessServices>(*this)),
      certHost_(std::make_unique<TCertFormHost>(*this)),
      certificateForms_(std::make_unique<TCertificateForms>(*certHost_)) {
  SetProcessShell(processServices_.get());
  // F7 of the certificate form prints the form's record.
  certHost_->Services().printCertificate = [this](const CertRecord& record) { PrintCertificate(record); };
  SetAppName("OmniVOREL");
  SetProductName("OmniVOREL for Windows");
  SetVersion(kOmnVorelVersion);
  DebugTrace("Ctor - OmnVorel class");

  bool loaded = options_->LoadSection(GetTitle());
  if (!loaded) {
    options_->SaveSection();
    loaded = options_->LoadSection(GetTitle());
  }
  if (loaded) {
    ApplyOptions();
    const std::string logFile = options_->GetLogFile();
    if (!logFile.empty()) {
      TraceLog().SetFileName(logFile);
      SetLoggingOn(true);
      TraceLog().Open();
      PLOX_TRACE("Start", kOmnVorelVersion);
    }
    ExternalsMode = ParseExternalsSetting(options_->GetExternals());
    AutoOpenLastFile();
  }
  open_dict_table();
  dictOpened_ = true;
}

TOmnVorel::~TOmnVorel() {
  if (MainFile) CloseDatabase();
  if (dictOpened_) close_dict_table();
  if (&ProcessShell() == processServices_.get()) SetProcessShell(nullptr);
  DebugTrace("Dtor - OmnVorel class");
}

void TOmnVorel::AttachWindow(IShellWindow* window) {
  window_ = window;
  if (window_ != nullptr) {
    window_->State().DataPath = dataPath_;
    window_->State().TablePath = tablePath_;
  }
}

void TOmnVorel::SetMenuState(int state) {
  if (window_ != nullptr) window_->SetMenuState(state);
}

void TOmnVorel::UpdateCaption(const std::string& name) {
  if (window_ != nullptr) window_->UpdateCaption(name);
}

void TOmnVorel::ApplyOptions() {
  TVorelBase::ApplyOptions();
  DictionaryActive = options_->GetDictionaryActive();
  CoderStatActiveFlag = options_->GetCoderStatActive();
  AIBackgroundColor = options_->GetAIBackgroundColor();
  if (window_ != nullptr) {
    window_->State().DataPath = dataPath_;
    window_->State().TablePath = tablePath_;
  }
  // The coding engine and the batch headers read their tables in the table folder.
  set_table_folder(trim(tablePath_).empty() ? ProgramFolderPath() : fs::path(tablePath_));
  TVorelFile::SetHeaderStateLookup(HeaderStateLookup{true, tablePath_});
}

void TOmnVorel::GetFileSpec(TFileCmDlgInfo& info, int /*kind*/) {
  info.Title = "OmniVOREL";
  info.InitialDir = dataPath_.empty() ? ProgramFolderPath().string() : dataPath_;
  info.FileName.clear();
  info.DefaultExt = "*.dbf";
  info.Filter = "OmniVOREL (*.dbf)|???????.dbf";
}

std::optional<fs::path> TOmnVorel::StateTablePath() const {
  const fs::path folder = trim(tablePath_).empty() ? ProgramFolderPath() : fs::path(tablePath_);
  return FindFileNoCase(folder, kStateTableName);
}

std::string TOmnVorel::DataFolderTableName(const std::string& name) const {
  const std::string fileName = FileNameOf(name);
  const std::optional<fs::path> found = FindFileNoCase(fs::path(dataPath_), fileName);
  return found ? found->string() : dataPath_ + kSeparator + fileName;
}

bool TOmnVorel::RecoverBatchSwaps(const fs::path& folder, const std::string& table) {
  const std::string fileName = FileNameOf(table);
  const std::string stem = StemOf(fileName);
  if (stem.empty()) return true;
  // A batch's files begin with its seven-character name; a table of another name is known by its
  // own name and kind.
  const std::string files = IsBatchName(stem) ? stem : stem + ".";
  std::string why;
  if (RecoverInterruptedSwaps(folder, files, &why)) return true;
  const std::optional<fs::path> found = FindFileNoCase(folder, fileName);
  ShowMessage(kBatchSwapUnfinishedPrefix + found.value_or(folder / fileName).string() + ": " + why);
  return false;
}

bool TOmnVorel::DataPathUsable() const {
  std::error_code ec;
  return !dataPath_.empty() && fs::is_directory(dataPath_, ec);
}

long TOmnVorel::LiveCertificateCount() const {
  if (!MainFile || !MainFile->IsOpen()) return 0;
  return MainFile->Count(kCountLive);
}

void TOmnVorel::MainWindowClosing() {
  options_->SetLastFileOpened(MainFile ? currentFileName_ : std::string());
  if (MainFile) CloseDatabase();
  if (dictOpened_) {
    close_dict_table();
    dictOpened_ = false;
  }
  if (options_->IsChanged()) options_->SaveSection();
}

// ---- opening and closing ----------------------------------------------------------------------

bool TOmnVorel::OpenDatabase(const std::string& name, const fs::path& folder, bool headerWithoutDialog, bool open) {
  WorkRecord.Clear();
  xbase::code4optimize(XbaseContext, 1);
  if (folder.empty() || name.empty()) return false;
  current_header_copy.Clear();

  if (open) {
    if (MainFile) CloseDatabase();
    MainFile = std::make_unique<TVorelFile>(XbaseContext, name, folder, kMainFile);
    if (MainFile->IsOpen()) {
      LogOpenRepairs(*MainFile);
      MainFile->SelectTag(1);
      std::string stem = trim(name);
      const size_t dot = stem.find('.');
      if (dot != std::string::npos) stem.resize(dot);
      AIFileName = stem + "A.DBF";
      AIFilePath = (folder / AIFileName).string();
      if (ExistsNoCase(folder, AIFileName)) {
        AIFile = std::make_unique<TVorelFile>(XbaseContext, AIFileName, folder, kMainFile);
        if (AIFile->IsOpen()) LogOpenRepairs(*AIFile);
      } else {
        AIFile = std::make_unique<TVorelFile>(XbaseContext, folder, kMainFile);
      }
    }
  } else {
    if (MainFile) CloseDatabase();
    MainFile = std::make_unique<TVorelFile>(XbaseContext, folder, kMainFile);
  }

  if (MainFile && MainFile->IsOpen() && !MainFile->HeaderComplete()) {
    bool accepted = true;
    if (headerWithoutDialog) {
      accepted = EditHeaderInformation(true, true);
    } else {
      const bool hdrExists = ExistsNoCase(folder, MainFile->HeaderFileName());
      if (hdrExists || MainFile->Count(kCountLive) >= 1) {
        ShowMessage("Header Information Is Invalid For " + name + "!\nPlease Enter Header Information.");
      }
      accepted = EditHeaderInformation(true);
    }
    if (accepted) {
      current_header_copy = MainFile->Header();
    } else {
      CloseDatabase();
      fileOpen_ = false;
    }
  } else if (MainFile) {
    current_header_copy = MainFile->Header();
  }
  return MainFile && MainFile->IsOpen();
}


bool TOmnVorel::FlushBatch() {
  bool written = true;
  for (std::unique_ptr<TVorelFile>* file : {&MainFile, &AIFile}) {
    if (!*file || !(*file)->IsOpen() || (*file)->Flush() == 0) continue;
    ShowMessage(TableNotWrittenText((*file)->TablePath()));
    written = false;
  }
  return written;
}

bool TOmnVorel::CloseDatabase() {
  bool written = true;
  for (std::unique_ptr<TVorelFile>* file : {&MainFile, &AIFile}) {
    if (!*file) continue;
    const bool wasOpen = (*file)->IsOpen();
    const fs::path table = (*file)->TablePath();
    if ((*file)->Close() != 0) {
      ShowMessage(TableNotWrittenText(table));
      written = false;
    }
    if (wasOpen) DebugTrace("Closed " + table.string());
    file->reset();
  }
  return written;
}

bool TOmnVorel::FileNew() {
  std::string name;
  bool existedBefore = false;
  while (true) {
    const bool named = TVorelBase::FileNew();
    if (!fileOpen_) SetMenuState(1);
    if (!named) return false;
    // The batch's files get their kinds in capitals.
    currentFileName_ = UpperAscii(currentFileName_);
    name = currentFileName_;
    const std::string path = dataPath_ + kSeparator + name;
    // Whether the batch exists is told by its files as they stood before a change of them that
    // was cut short.
    if (!RecoverBatchSwaps(fs::path(dataPath_), name)) {
      currentFileName_.clear();
      return false;
    }
    existedBefore = ExistsNoCase(fs::path(dataPath_), name);
    if (existedBefore) {
      if (MessageDlg(path + " already exists. Do you wish to Open?", DlgType::Confirmation, mbOK | mbCancel) == mrOk) break;
    } else {
      if (MessageDlg("Create new file " + path + "?", DlgType::Confirmation, mbYes | mbNo) == mrYes) break;
    }
    currentFileName_.clear();
  }

  current_header_copy.Clear();
  AIFileName.clear();
  if (!StateTablePath()) {
    ShowMessage(kStatesMissingMessage);
    return false;
  }
  const bool opened = OpenDatabase(FileNameOf(currentFileName_), fs::path(dataPath_), false, true);
  if (!opened) {
    ShowMessage(kHeaderIncompleteMessage);
    CloseDatabase();
    if (!existedBefore) DeleteBatchFiles(fs::path(dataPath_), StemOf(name), BatchKinds({".DBF", ".CDX", ".FPT", ".HDR"}));
    currentFileName_.clear();
  }
  fileOpen_ = opened;
  return opened;
}

bool TOmnVorel::FileOpen() {
  if (!DataPathUsable()) {
    ShowInfo(kDataPathMessage);
    return false;
  }
  bool chosen = false;
  if (!openingLastFile_) {
    // The open dialog lists the data folder's tables as they stood before every change of their
    // files that a program stopped while they took their places: a table such a change had set
    // aside is offered again. A change still running in another program is left to it; its batch
    // is refused when it is chosen.
    static_cast<void>(RecoverInterruptedSwaps(fs::path(dataPath_), ""));
    chosen = TVorelBase::FileOpen();
    // A change of the batch's files that was cut short is undone before the batch is read. The
    // table it had moved in may go with it (a new batch of a merge): an open would make it anew,
    // empty.
    const std::string name = FileNameOf(currentFileName_);
    const bool there = chosen && ExistsNoCase(fs::path(dataPath_), name);
    if (chosen && !RecoverBatchSwaps(fs::path(dataPath_), name)) {
      currentFileName_.clear();
      return false;
    }
    if (there && !ExistsNoCase(fs::path(dataPath_), name)) {
      ShowMessage(kFileNotFoundMessage);
      currentFileName_.clear();
      return false;
    }
  } else {
    if (lastFileOpened_.empty()) return false;
    if (!RecoverBatchSwaps(fs::path(dataPath_), lastFileOpened_)) {
      currentFileName_.clear();
      return false;
    }
    // The batch is opened in the data folder, where a missing table would be made: a name the
    // data folder does not hold is not opened.
    if (!ExistsNoCase(fs::path(dataPath_), FileNameOf(lastFileOpened_))) {
      ShowMessage("Previous File " + lastFileOpened_ + " Not Found!");
      currentFileName_.clear();
      return false;
    }
    currentFileName_ = DataFolderTableName(lastFileOpened_);
    chosen = true;
  }

  bool result = false;
  if (chosen && StateTablePath()) {
    AIFileName.clear();
    result = OpenDatabase(FileNameOf(currentFileName_), fs::path(dataPath_), false, true);
    if (!result) {
      fileOpen_ = false;
      MainFile.reset();
      AIFile.reset();
      return false;
    }
    fileOpen_ = true;
  } else if (!StateTablePath()) {
    ShowMessage(kStatesMissingMessage);
    result = false;
  }
  if (fileOpen_ && LoggingOn()) PLOX_TRACE("Open", currentFileName_);
  if (result) DebugTrace("Opened " + currentFileName_);
  return result;
}

bool TOmnVorel::FileOpen(const std::string& fileName, bool open) {
  if (!DataPathUsable()) {
    ShowInfo(kDataPathMessage);
    return false;
  }
  if (fileOpen_) {
    const std::string question = replace_substring(kStillOpenQuestion, "%s", currentFileName_, kGeneralLimit);
    if (!AskYesNo(question)) return false;
    const std::string closing = currentFileName_;
    FileClose();
    currentFileName_ = closing;
    LogAction(action_text::kFileClose);
    currentFileName_.clear();
    UpdateCaption("");
    SetMenuState(1);
  }
  if (fileName.empty()) return false;
  // A change of the batch's files that was cut short is undone before the batch is read.
  if (open && !RecoverBatchSwaps(fs::path(dataPath_), fileName)) return false;
  // Opening makes a missing table; only File > New and the commands that write a new table
  // make one.
  if (open && !ExistsNoCase(fs::path(dataPath_), FileNameOf(fileName))) {
    ShowMessage("Previous File " + fileName + " Not Found!");
    return false;
  }
  currentFileName_ = open ? DataFolderTableName(fileName) : fileName;
  AIFileName.clear();
  const bool opened = OpenDatabase(FileNameOf(currentFileName_), fs::path(dataPath_), true, open);
  fileOpen_ = opened;
  return opened;
}

bool TOmnVorel::FileClose() {
  bool written = true;
  if (fileOpen_) {
    written = CloseDatabase();
    currentFileName_.clear();
    AIFileName.clear();
    UpdateCaption("");
    fileOpen_ = false;
  }
  current_header_copy.Clear();
  return written;
}

void TOmnVorel::FileDiscard() {
  CloseDatabase();
  const fs::path current(currentFileName_);
  const std::string stem = StemOf(current.filename().string());
  DeleteBatchFiles(current.parent_path(), stem, BatchKinds({".DBF", ".CDX", ".FPT", ".HDR"}));
  currentFileName_.clear();
}

bool TOmnVorel::EditHeaderInformation(bool edit, bool withoutDialog) {
  bool result = true;
  if (!withoutDialog) {
    if (!MainFile || MainFile->HeaderFile() == nullptr) {
      result = false;
    } else {
      HeaderDialogRequest request;
      request.target = HeaderTarget::Of(*MainFile->HeaderFile());
      request.currentHeader = &current_header_copy;
      request.info = &HeaderInformation;
      request.tablePath = window_ != nullptr ? window_->State().TablePath : tablePath_;
      request.browse = !edit;
      result = RunHeaderInfoDialog(request) == mrOk;
    }
  }
  if (result && UpperAscii(currentFileName_).find(UpperAscii(dataPath_)) != std::string::npos) {
    LogAction(action_text::kEditHeaderInformation);
  }
  return result;
}

bool TOmnVorel::ViewReportFile(const std::string& path) {
  if (ExistsNoCase(path)) {
    const fs::path p(path);
    const fs::path found = FindFileNoCase(p.parent_path(), p.filename().string()).value_or(p);
    return ViewReport(found.string()) != mrNone;
  }
  ShowMessage("The File:" + path + ", could not be found.");
  return false;
}


bool TOmnVorel::LogAction(const std::string& text) {
  // The log lies beside the batch, and the batch in the data folder: a name without its folder
  // (File > New has the name alone until the batch is made) is taken there. Without a batch
  // name there is no log to write, and nothing goes into the process's working folder.
  fs::path batch(currentFileName_);
  if (trim(currentFileName_).empty()) return true;
  if (!batch.has_parent_path()) {
    if (trim(dataPath_).empty()) return true;
    batch = fs::path(dataPath_) / batch;
  }
  return actionLog_.LogAction(batch, text);
}

void TOmnVorel::LogOpenRepairs(const TVorelFile& file) {
  if (file.RepairReport().empty()) return;
  std::string text = file.RepairReport();
  for (char& ch : text) ch = ch == '\n' ? ' ' : ch;
  LogAction(std::string(action_text::kFileOpen) + " -- " + text);
}

// ---- certificates -----------------------------------------------------------------------------

ICertFormHost& TOmnVorel::CertFormHost() { return *certHost_; }
TCertFormServices& TOmnVorel::CertFormServices() { return certHost_->Services(); }

void TOmnVorel::EditCertificates() {
  if (!MainFile || !MainFile->IsOpen()) {
    MessageDlg(kInvalidTableMessage, DlgType::Error, mbOK);
    return;
  }
  // The spelling library is linked into the program: there is no library file to miss.
  if (!CertFormServices().makeView) return;  // no window for the form
  TEditBrowseCert form(*certHost_);
  if (!form.HasWindow()) return;
  EntryForm = &form;
  form.SetEditMode(*MainFile);
  form.ShowModal();
  EntryForm = nullptr;
}

// ---- processing -------------------------------------------------------------------------------

bool TOmnVorel::RunProcessing(int mode, bool busyWhileWriting, std::function<void()>& results) {
  results = {};
  if (!MainFile) return false;
  MainFile->SelectTag(1);
  if (!Processor && makeRun_) {
    Processor = makeRun_();
    if (Processor) Processor->SetExternalsMode(ExternalsMode);
  }
  // The first error the engine reports for the batch's tables, while the run writes them and
  // while they close.
  TEngineErrorWatch engine(MainFile->Code());
  // The coding engine asks the main window before each record's external-cause pass whether the
  // coder has switched it off (TShellProcessServices::ExternalProcessingOff).
  const bool completed = Processor && Processor->Run(*MainFile, fs::path(currentFileName_), AIFile.get(), mode);
  // The results of a run that ended normally wait until its rows stand in the batch's tables.
  std::function<void()> pending = Processor ? Processor->TakeResults() : std::function<void()>();

  // The run wrote through its own table handles; the batch is opened again to see the result.
  if (busyWhileWriting) UserDialogs().ShowBusy(kWritingBusyCaption, kWritingBusyText);
  const fs::path mainPath = MainFile->TablePath();
  // The run's rows reach the batch's files as it closes: a close that could not write them all
  // fails the run, and its error listing, which tells of rows the batch does not hold, goes (as
  // the run's start removed the earlier one).
  const bool written = !fileOpen_ || FileClose();
  if (!written) {
    std::error_code ec;
    io::Remove(ReplaceKind(mainPath, ".EER"), ec);
  }
  Processor.reset();
  FileOpen(mainPath.string(), true);
  if (busyWhileWriting) UserDialogs().HideBusy();

  if (MainFile && MainFile->IsOpen()) {
    SetMenuState(0);
    UpdateCaption(mainPath.string());
  }
  if (completed && !written) {
    // The run came to its end but its rows did not all reach the batch: it says so, with the
    // first cause, and shows no results.
    ShowMessage(TProcess::NotFinishedText(mode, engine.First().empty() ? TableNotWrittenText(mainPath) : engine.First()));
  } else if (written) {
    results = std::move(pending);
  }
  if (window_ != nullptr) window_->ProcessPendingMessages();
  return completed && written;
}

bool TOmnVorel::ProcessAllRecords() {
  std::function<void()> results;
  bool completed = RunProcessing(kRunAllRecords, true, results);
  // The listing and the log line belong to a batch; with no batch name there is nowhere to put
  // them.
  if (!currentFileName_.empty()) {
    completed = WriteTableListing(fs::path(currentFileName_)) && completed;
    // A run stopped by the program's end has logged where it stopped, in place of this line.
    if (completed || !ProgramEndRequested()) LogAction(action_text::kProcessAllRecords);
  }
  // The results of a run whose every write stands; a table listing that could not be written
  // has said so, and the command did not finish.
  if (completed && results) results();
  return completed;
}

bool TOmnVorel::ProcessRejects() {
  std::function<void()> results;
  RunProcessing(kRunRejects, false, results);
  if (results) results();
  return true;
}

bool TOmnVorel::ProcessAdditionalInformation() {
  std::function<void()> results;
  RunProcessing(kRunAdditionalInformation, false, results);
  if (results) results();
  return true;
}

}  // namespace plox
