#include "converter/app/clsVrl100200.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

#include "common/base/ProgramEnd.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/dialogs/clsSeqCheck.h"
#include "common/platform/batch_files.h"
#include "common/platform/file_renames.h"
#include "common/platform/folder_lock.h"
#include "common/platform/paths.h"
#include "common/tables/clsDataWrapper.h"
#include "converter/app/ConverterTables.h"
#include "converter/instructions/InstallSteps.h"
#include "converter/pass1/RejectReport.h"

namespace plox::vorel200 {

namespace {

namespace fs = std::filesystem;

// Where ReadCertificateRange finds the certificate number of a line, and the record length it
// reads lines by.
constexpr size_t kSequenceOffset = 6;
constexpr size_t kSequenceRecordLength = 499;

fs::path ExistingOr(const fs::path& path) {
  if (path.empty()) return path;
  std::optional<fs::path> found = FindFileNoCase(path.parent_path(), path.filename().string());
  return found ? *found : path;
}

bool ExistsNoCase(const fs::path& path) {
  return !path.empty() && FindFileNoCase(path.parent_path(), path.filename().string()).has_value();
}

// The folder part stays as it is (another letter case is another folder here); the file name is
// upper-cased.
std::string WithUpperFileName(const std::string& fullName) {
  const fs::path path(fullName);
  if (!path.has_parent_path()) return UpperAscii(fullName);
  return (path.parent_path() / UpperAscii(path.filename().string())).string();
}

bool EndsWithNoCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && EqualsNoCase(std::string_view(text).substr(text.size() - end.size()), end);
}

// One line of the file cut at `limit` characters (its line end not counted); the rest of a longer
// line is passed over, so that a long line counts as one line. Nothing at the end of the file.
std::optional<std::string> ReadCutLine(std::FILE* file, size_t limit) {
  std::optional<std::string> line = read_line(file, limit);
  if (line && line->size() == limit) {
    int c = std::fgetc(file);
    while (c != EOF && c != '\n') c = std::fgetc(file);
  }
  return line;
}

// The 6 characters at `offset` of `line`, blank-padded where the line is shorter.
std::string CertificateAt(const std::string& line, size_t offset) {
  std::string number = offset < line.size() ? line.substr(offset, 6) : std::string();
  number.resize(6, ' ');
  return number;
}

}  // namespace

TVrl100200::TVrl100200(fs::path programFolder)
    : TVorelBase(std::move(programFolder)), firstPass_(MakeFirstPass()), secondPass_(MakeSecondPass()) {
  SetAppName(kVorel200Title);
  SetProductName(kVorel200Title);
  SetVersion(kVorel200Version);
  SetClassText("TVrl100200");
  DebugTrace("Ctor - Vrl100200 class");
  // The second pass's table logic runs the instruction steps of converter/instructions.
  InstallInstructionSteps();
  title_ = GetTitle();

  bool loaded = options_->LoadSection(title_);
  if (!loaded) {
    options_->SaveSection();
    loaded = options_->LoadSection(title_);
  }
  if (loaded) {
    ApplyOptions();
    AutoOpenLastFile();
  }
}

TVrl100200::~TVrl100200() {
  ClosePass100Files();
  options_->SetLastFileOpened(currentFileName_);
  if (currentFileName_.empty()) fileOpen_ = false;
  options_->SetAutoOpenLastFileOpened(false);
  DebugTrace("Dtor - Vrl100200 class");
}

void TVrl100200::SetPasses(std::unique_ptr<IFirstPass> first, std::unique_ptr<ISecondPass> second) {
  if (first) firstPass_ = std::move(first);
  if (second) secondPass_ = std::move(second);
}

// ---- opening and closing ----------------------------------------------------------------------

void TVrl100200::GetFileSpec(TFileCmDlgInfo& info, int kind) {
  if (kind == 4) return;
  info.InitialDir = dataPath_.empty() ? ProgramFolderPath().string() : dataPath_;
  info.FileName.clear();
  info.DefaultExt = "*.10n";
  info.Filter = std::string(kFileSpecWord) + " (*.10n)|*.10n";
}

bool TVrl100200::FileNew() {
  if (TVorelBase::FileNew()) {
    ShowMessage(kCannotCreatePrefix + currentFileName_);
    currentFileName_.clear();
    fileOpen_ = false;
  }
  return false;
}

bool TVrl100200::FileOpen() {
  if (openingLastFile_) {
    // Nothing to reopen for an empty name ("Empty" in the settings).
    if (lastFileOpened_.empty()) return false;
    currentFileName_ = lastFileOpened_;
  } else {
    if (!TVorelBase::FileOpen()) return false;
    currentFileName_ = WithUpperFileName(currentFileName_);
    if (fs::path(currentFileName_).filename().string().find(".10N") == std::string::npos) {
      ShowMessage(kNotA10NMessage);
      currentFileName_.clear();
      fileOpen_ = false;
      return false;
    }
  }
  // The reports of a batch are read as a whole set: an earlier run's swap that was cut short is
  // undone before anything of the batch is shown.
  SetRunFileNames(false);
  if (!RecoverBatchSwap(nullptr)) {
    currentFileName_.clear();
    fileOpen_ = false;
    SetRunFileNames(false);
    return false;
  }
  fileOpen_ = true;
  return true;
}

bool TVrl100200::FileClose() {
  if (fileOpen_) {
    currentFileName_.clear();
    fileOpen_ = false;
    ClosePass100Files();
  }
  return true;
}

// ---- the run's files --------------------------------------------------------------------------

fs::path TVrl100200::RunDataFolder() const {
  if (!dataPath_.empty()) return fs::path(dataPath_);
  std::optional<fs::path> data = FindFileNoCase(ProgramFolderPath(), "DATA");
  return data ? *data : ProgramFolderPath() / "DATA";
}

void TVrl100200::SetRunFileNames(bool open) {
  files_.multipleCauseActive = multipleCauseActive_;
  files_.messageFiles = messageFiles_;
  std::string batch = fs::path(currentFileName_).filename().string();
  batch = UpperAscii(batch.substr(0, batch.find('.')));
  const fs::path folder = RunDataFolder();
  auto named = [&](const char* kind) { return batch.empty() ? fs::path() : JoinPath(folder, batch + kind); };

  files_.batchName = batch;
  files_.dataFolder = folder;
  files_.input = ExistingOr(fs::path(currentFileName_));
  files_.pass1Output = named(".2IN");
  files_.termErrors = named(".1TE");
  files_.rejectFile = named(multipleCauseActive_ ? ".VRJ" : ".2RJ");
  files_.statistics = named(".1ST");
  files_.messages = named(".1MS");
  files_.rawRejects = named(".1RJ");
  files_.invalidErns = named(".1EE");
  files_.qinFile = named(".QIN");
  files_.pass2Statistics = named(".2ST");
  files_.tableFolder1 = fs::path(tablePath_);
  files_.tableFolder2 = fs::path(tablePath_);
  if (open && !batch.empty()) files_.OpenForRun();
}

TSecondPassNames TVrl100200::SecondPassNames() const {
  TSecondPassNames names;
  names.batchName = files_.batchName;
  names.pass1Output = files_.pass1Output;
  names.dataFolder = files_.dataFolder;
  names.tableFolder = files_.tableFolder1;
  names.qinFile = files_.qinFile;
  names.rejectFile = files_.rejectFile;
  names.statistics = files_.pass2Statistics;
  names.multipleCauseActive = files_.multipleCauseActive;
  names.messageFiles = files_.messageFiles;
  names.noRecords = noRecords_;
  return names;
}

bool TVrl100200::ClosePass100Files() {
  const bool closed = files_.CloseAll();
  firstPass_->FreeDictionary();
  return closed;
}

bool TVrl100200::DeleteOldOutputs() {
  if (currentFileName_.empty()) return true;
  const fs::path current(currentFileName_);
  // The rejects go last: a program stopped between two of these deletions never leaves the QIN
  // without the .VRJ that tells the coding front end to leave it alone.
  const bool coded = DeleteBatchFiles(current.parent_path(), current.stem().string(),
                                      BatchKinds({".QIN", ".QRJ", ".OIN", ".OBX", ".QMS"}))
                         .Complete();
  return coded && DeleteBatchFiles(current.parent_path(), current.stem().string(), BatchKinds({".VRJ"})).Complete();
}

bool TVrl100200::DeleteEarlierIntermediates() {
  if (files_.batchName.empty()) return true;
  return DeleteBatchFiles(files_.dataFolder, files_.batchName,
                          messageFiles_ ? BatchKinds({".2IN", ".1MS"}) : BatchKinds({".2IN"}))
      .Complete();
}

void TVrl100200::FinishRunFiles() { vorel200::FinishRunFiles(RunDataFolder()); }

bool TVrl100200::MergeMessageFiles() { return firstPass_->MergeMessageFiles(files_); }

// ---- a run ------------------------------------------------------------------------------------

namespace {

// The folder in which a run makes its outputs, beside the data folder's files, and the one in
// which the files they replace wait until every new file stands. Their names end in ".tmp$" and
// ".bak$", which no batch's clean-up touches.
fs::path RunStagingFolder(const fs::path& data, const std::string& batch) {
  return data / ("~vorel200-" + batch + ".tmp$");
}
fs::path RunBackupFolder(const fs::path& data, const std::string& batch) {
  return data / ("~vorel200-" + batch + ".bak$");
}

// The lock a run holds on its batch, in the data folder. It holds a line, so that no run's clean-up
// of empty files takes it; its name begins with no batch's name.
std::string BatchLockName(const std::string& batch) { return "~vorel200-" + batch + ".lck$"; }

bool IsKind(const std::string& name, std::string_view kind) { return EndsWithNoCase(name, kind); }

// The order in which the run's outputs take their places: the reject file first and the QIN last,
// so that the coding front end, which takes a QIN without a .VRJ beside it for a batch whose
// rejects are corrected and merged, never finds the new QIN without its rejects (the swap sets
// the earlier files aside in the reverse order).
void OrderForTheSwap(std::vector<std::string>& names) {
  auto rank = [](const std::string& name) {
    if (IsKind(name, ".VRJ") || IsKind(name, ".2RJ")) return 0;
    if (IsKind(name, ".QIN")) return 2;
    return 1;
  };
  std::stable_sort(names.begin(), names.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
}

}  // namespace

bool TVrl100200::RecoverBatchSwap(TBatchLog* log) {
  if (files_.batchName.empty()) return true;
  std::string why;
  if (RecoverInterruptedSwaps(files_.dataFolder, files_.batchName, &why)) return true;
  ShowMessage(kUnfinishedSwapPrefix + currentFileName_ + ": " + why);
  if (log != nullptr) log->Line(kLogUnfinishedSwap, currentFileName_);
  return false;
}

void TVrl100200::NameRunFilesIn(const fs::path& staging) {
  for (fs::path* output : {&files_.pass1Output, &files_.termErrors, &files_.rejectFile, &files_.statistics,
                           &files_.messages, &files_.rawRejects, &files_.invalidErns, &files_.qinFile,
                           &files_.pass2Statistics})
    *output = staging / output->filename();
  files_.dataFolder = staging;
}

void TVrl100200::StopRun(const fs::path& staging) {
  static_cast<void>(ClosePass100Files());  // what was written goes with the staging folder
  firstPass_->CloseProcessingTables();
  if (messageFiles_ && !staging.empty()) {
    // The first pass's records and messages stay for a look; the earlier ones were deleted at
    // the run's start, so nothing is replaced. A file that cannot be moved goes with the rest.
    for (const std::string& name : StagedFileNames(staging)) {
      if (!IsKind(name, ".2IN") && !IsKind(name, ".1MS")) continue;
      static_cast<void>(RenameNoReplace(staging / name, RunDataFolder() / name));
    }
  }
  if (!staging.empty()) RemoveStagingFolder(staging);
  SetRunFileNames(false);
  FinishRunFiles();
  xbase_.reset();
}

TVrl100200::RunResult TVrl100200::FailRun(TBatchLog* log, const char* label) {
  if (log != nullptr) log->Line(label, currentFileName_);
  RunResult result;
  result.failed = true;
  return result;
}

TVrl100200::RunResult TVrl100200::Convert(TBatchLog* log) {
  static_cast<void>(ClosePass100Files());  // the files of a run before this one are closed
  SetRunFileNames(false);
  // The batch is this run's until it ends: a second run of it, here or in another program that
  // shares the data folder, would share its staging folder and remove what this one makes. A
  // folder without locks converts as before.
  TFolderLock batchLock;
  if (!files_.batchName.empty() &&
      batchLock.Acquire(files_.dataFolder, BatchLockName(files_.batchName), "VOREL200 converting " + files_.batchName) ==
          TFolderLock::Result::HeldByOther) {
    ShowMessage(kBatchInUsePrefix + currentFileName_);
    return FailRun(log, kLogBatchInUse);
  }
  // An earlier run's swap that was cut short is undone before this run removes anything.
  if (!RecoverBatchSwap(log)) {
    RunResult result;
    result.failed = true;
    return result;
  }
  if (!DeleteOldOutputs() || !DeleteEarlierIntermediates()) {
    ShowMessage(kCannotDeleteOutputsPrefix + currentFileName_);
    return FailRun(log, kLogOutputsFailed);
  }
  if (files_.batchName.empty()) {
    SetRunFileNames(true);
    return ConvertStaged(log, fs::path());
  }
  const fs::path staging = RunStagingFolder(files_.dataFolder, files_.batchName);
  // A backup folder left by a run that was stopped while its files took their places: the run
  // makes all of them anew.
  RemoveStagingFolder(RunBackupFolder(files_.dataFolder, files_.batchName));
  std::string why;
  if (!MakeStagingFolder(staging, &why)) {
    ShowMessage("Cannot open " + staging.string() + " " + why);
    return FailRun(log, kLogOutputsFailed);
  }
  NameRunFilesIn(staging);
  const RunResult result = ConvertStaged(log, staging);
  RemoveStagingFolder(staging);
  SetRunFileNames(false);
  return result;
}

TVrl100200::RunResult TVrl100200::ConvertStaged(TBatchLog* log, const fs::path& staging) {
  RunResult result;
  const bool dictionary = firstPass_->PrepareDictionary(files_);
  if (!dictionary) ShowMessage(kDictionaryFailureMessage);
  xbase_ = std::make_unique<xbase::Code4>();
  const long rows = firstPass_->OpenDictionaryTable(*xbase_, files_.tableFolder1);
  const long numbers = firstPass_->OpenErnTable(*xbase_, files_.tableFolder1);
  // Without entity numbers every number of a cause text would be coded as unmatched.
  if (rows <= 0 || numbers <= 0 || !dictionary) {
    if (log != nullptr) log->Text(kLogTables);
    else ShowMessage(kTablesMessage);
    StopRun(staging);
    result.failed = true;
    return result;
  }
  // Every other table file the steps read, before any output is opened: a step without its table
  // would code the batch wrongly and the run would say it converted it.
  if (const std::optional<TUnusableTable> unusable = FindUnusableTable(files_.tableFolder1, files_.tableFolder2)) {
    if (log != nullptr)
      log->Line(kLogTableUnusable + unusable->path.string() + " " + unusable->reason + ": ", currentFileName_);
    else
      ShowMessage("Cannot open - " + unusable->path.string() + " " + unusable->reason + kTableProcessAborted);
    StopRun(staging);
    result.failed = true;
    return result;
  }
  // The run's files are opened once its tables are known to be there. An output that could not
  // be created would be missing from the run's result: the run does not start (the open has
  // said which).
  if (!files_.batchName.empty() && !files_.OpenForRun()) {
    StopRun(staging);
    return FailRun(log, kLogFirstPassFailed);
  }

  secondPassAllowed_ = true;
  if (log != nullptr)
    files_.formatFault = [this, log](long line, const std::string& fault) {
      log->Line(kLogFormatError + std::to_string(line) + ": " + fault, currentFileName_);
    };
  const TFirstPassResult first = firstPass_->Run(files_);
  files_.formatFault = nullptr;
  noRecords_ = first.noRecords;
  if (first.cancelled) {
    StopRun(staging);
    result.cancelled = true;
    result.failed = true;
    return result;
  }
  // A file whose layout is not known is not converted: the run stops with the pass's message,
  // and nothing of the file is written.
  if (first.layoutUnknown) {
    if (log != nullptr) log->Line(kLogUnknownLayout, currentFileName_);
    StopRun(staging);
    result.failed = true;
    return result;
  }
  bool firstPassWritten = true;
  if (first.recordsRead == 0) {
    if (log != nullptr) log->Line(kLogNoRecords, currentFileName_);
    else ShowMessage(kNoRecordsMessage);
    result.failed = true;
  } else {
    firstPassWritten = firstPass_->WriteStatistics(files_);
  }
  // The first pass's files are complete before anything reads them.
  firstPassWritten = ClosePass100Files() && firstPassWritten;
  if (!firstPassWritten) {
    StopRun(staging);
    return FailRun(log, kLogFirstPassFailed);
  }
  firstPass_->CloseProcessingTables();
  xbase_.reset();

  if (secondPassAllowed_ && first.recordsRead > 0) {
    if (!secondPass_->Run(SecondPassNames())) {
      // Nothing of this run takes the place of the batch's earlier files.
      StopRun(staging);
      return FailRun(log, kLogSecondPassFailed);
    }
    secondPassAllowed_ = false;
  }

  // The message files of both passes are merged when both passes ran.
  if (messageFiles_ && first.recordsRead > 0 && !MergeMessageFiles()) {
    StopRun(staging);
    return FailRun(log, kLogOutputsFailed);
  }
  if (!staging.empty()) {
    // The table listing goes in with the other outputs.
    if (log == nullptr && !WriteTableListing(staging / fs::path(currentFileName_).filename())) {
      StopRun(staging);
      return FailRun(log, kLogOutputsFailed);
    }
    // The .2IN is the run's own; it stays only with the message files.
    std::vector<std::string> names;
    for (const std::string& name : StagedFileNames(staging))
      if (messageFiles_ || !IsKind(name, ".2IN")) names.push_back(name);
    OrderForTheSwap(names);
    std::string why;
    if (!SwapIntoFolder(staging, RunDataFolder(), RunBackupFolder(RunDataFolder(), files_.batchName), names, &why)) {
      ShowMessage(kCannotPlaceOutputsPrefix + currentFileName_ + ": " + why);
      StopRun(staging);
      return FailRun(log, kLogOutputsFailed);
    }
  }
  FinishRunFiles();
  if (log != nullptr) log->Line(kLogProcessed, currentFileName_);
  result.completed = true;
  return result;
}

bool TVrl100200::ProcessAll() { return Convert(nullptr).completed; }

bool TVrl100200::RunBatch(const std::vector<std::string>& arguments) {
  bool allConverted = true;
  const fs::path folder = RunDataFolder();
  TBatchLog log(JoinPath(folder, kBatchLogName));
  log.Dated(kLogHeading, clock_());

  for (const std::string& argument : arguments) {
    // A program that is ending starts no further batch (its run would begin by removing the
    // batch's earlier outputs).
    if (ProgramEndRequested()) {
      allConverted = false;
      break;
    }
    const std::string name = fs::path(argument).filename().string();
    if (name == "$") {
      messageFiles_ = true;
      continue;
    }
    const std::string fileName = UpperAscii(ReplaceKind(name, ".10N").string());
    currentFileName_ = JoinPath(folder, fileName).string();
    if (!IsPlainFileName(fileName) || fileName.front() == '.' || !ExistsNoCase(currentFileName_)) {
      log.Line(kLogNotFound, currentFileName_);
      allConverted = false;
      continue;
    }
    const RunResult result = Convert(&log);
    if (result.failed) allConverted = false;
    if (result.cancelled) {
      log.Line(kLogFirstPassFailed, currentFileName_);
      break;
    }
  }
  return allConverted;
}

// ---- reports ----------------------------------------------------------------------------------

bool TVrl100200::ViewReportOfKind(const std::string& kind) {
  const fs::path report = ReplaceKind(fs::path(currentFileName_), kind);
  if (!ExistsNoCase(report)) {
    ShowMessage("The File:" + report.string() + ", could not be found.");
    return false;
  }
  ViewReport(ExistingOr(report).string());
  return true;
}

bool TVrl100200::ViewRejectReport() {
  SetRunFileNames(false);
  std::string rejects = ExistingOr(JoinPath(RunDataFolder(), files_.batchName + ".VRJ")).string();
  FormatRejectFile(rejects);
  return ViewReportOfKind(".RPT");
}

bool TVrl100200::SequenceCheck() {
  const fs::path file = ExistingOr(fs::path(currentFileName_));
  if (!ExistsNoCase(file)) {
    ShowMessage(kSequenceCheckNoFileMessage);
    return false;
  }
  bool completed = false;
  {
    // The converter's files are read as plain text lines.
    TDataWrapper wrapper(file, "Quil");
    TSequenceCheck check(wrapper);
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return false;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    std::string first, last;
    ReadCertificateRange(in, first, last, ec ? 0 : static_cast<long long>(size), kSequenceOffset,
                         kSequenceRecordLength);
    std::fclose(in);
    check.SetBeginNumber(TDataWrapper::ToNumber(first));
    check.SetEndNumber(TDataWrapper::ToNumber(last));
    completed = check.Run();
  }
  if (completed) ViewReportOfKind(".ESQ");
  else ShowMessage(kSequenceCheckAbortedMessage);
  ClosePass100Files();
  return completed;
}

// ---- helpers ----------------------------------------------------------------------------------

void FinishRunFiles(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec || !fs::is_regular_file(status)) continue;
    const std::string name = it->path().filename().string();
    if (EndsWithNoCase(name, ".tmp$")) continue;
    const std::uintmax_t size = it->file_size(ec);
    if (ec) continue;
    const bool emptyByProduct = size == 0 && UpperAscii(name).find(".QIN") == std::string::npos;
    const bool smallRejects = EndsWithNoCase(name, ".VRJ") && size < 100;
    if (emptyByProduct || smallRejects) doomed.push_back(it->path());
  }
  for (const fs::path& path : doomed) fs::remove(path, ec);
}

bool ReadCertificateRange(std::FILE* file, std::string& first, std::string& last, long long fileSize, size_t offset,
                          size_t recordLength) {
  first = last = "000000";
  const size_t limit = recordLength + 5;
  const std::optional<std::string> line = ReadCutLine(file, limit);
  if (!line) return false;
  first = last = CertificateAt(*line, offset);
  const long long from = fileSize - static_cast<long long>(recordLength + 20);
  if (std::fseek(file, from > 0 ? static_cast<long>(from) : 0L, SEEK_SET) != 0) return true;
  ReadCutLine(file, limit);
  // A line too short to hold the whole number (an empty line at the end, say) is no record, as
  // the sequence check's own reading passes it over.
  while (std::optional<std::string> next = ReadCutLine(file, limit))
    if (next->size() >= offset + 6) last = CertificateAt(*next, offset);
  return true;
}

}  // namespace plox::vorel200
