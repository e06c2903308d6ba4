#include "coding/frontend/clsQuil.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "coding/engine/obx_listings.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_messages.h"
#include "coding/engine/text_lines.h"
#include "coding/frontend/QuilFileNames.h"
#include "common/base/BatchLog.h"
#include "common/base/IniFile.h"
#include "common/base/ProgramEnd.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/file_renames.h"
#include "common/platform/paths.h"

namespace plox::quil {

namespace {

// The text blank-padded or cut to the width.
std::string Fit(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The data-entry program's section of the settings file gives the colour of the record viewer's
// additional-information display.
int32_t ReadAIBackgroundColor(const fs::path& settingsFile) {
  IniFile ini;
  ini.Load(settingsFile);
  const std::optional<std::string> value = ini.Read("OmniVOREL", "AIBackgroundColor");
  if (!value || value->empty()) return kQuilDefaultAIBackgroundColor;
  char* end = nullptr;
  const long color = std::strtol(value->c_str(), &end, 10);
  if (end == value->c_str() || *end != '\0' || color < INT32_MIN || color > INT32_MAX) {
    return kQuilDefaultAIBackgroundColor;
  }
  return static_cast<int32_t>(color);
}

// The folder text the engine puts a table's name after.
std::string WithSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

}  // namespace

TQuil::TQuil(fs::path programFolder)
    : TVorelBase(std::move(programFolder)), stages_(MakeEngineStages()), header_(SystemLocalTime) {
  SetAppName(kQuilProgramName);
  SetProductName(kQuilProductName);
  SetVersion(kQuilVersion);
  SetClassText("TQuil");
  DebugTrace("Ctor - Quil class");

  SetCriticalTable(kQuilCriticalTable);
  const std::string title = GetTitle();
  bool loaded = options_->LoadSection(title);
  if (!loaded) {
    options_->SetDefaults();
    options_->SaveSection();
    loaded = options_->LoadSection(title);
  }
  if (loaded) {
    ApplyOptions();
    AutoOpenLastFile();
    aiBackgroundColor_ = ReadAIBackgroundColor(options_->SettingsFile());
  }
}

TQuil::~TQuil() {
  DebugTrace("Dtor - Quil class");
  options_->SetLastFileOpened(currentFileName_);
  options_->SetAutoOpenLastFileOpened(!currentFileName_.empty());
  if (currentFileName_.empty()) fileOpen_ = false;
}

void TQuil::SetStages(std::unique_ptr<IQuilStages> stages) {
  if (stages) stages_ = std::move(stages);
}

void TQuil::SetClock(LocalClock clock) {
  clock_ = std::move(clock);
  header_.SetClock(clock_);
}

void TQuil::SetBatchFlag(bool on) {
  batchFlag_ = on;
  stages_->SetStartedWithArguments(on);
}

// ---- the current file's namesakes --------------------------------------------------------------

fs::path TQuil::Namesake(const std::string& kind) const {
  if (currentFileName_.empty()) return {};
  return ExistingOr(ReplaceKind(fs::path(currentFileName_), kind));
}

bool TQuil::NamesakeExists(const std::string& kind) const { return ExistsNoCase(Namesake(kind)); }

std::uintmax_t TQuil::NamesakeSize(const std::string& kind) const {
  return currentFileName_.empty() ? 0 : SizeOf(Namesake(kind));
}

bool TQuil::CurrentFileExists() const { return ExistsNoCase(currentFileName_); }

std::uintmax_t TQuil::CurrentFileSize() const { return currentFileName_.empty() ? 0 : SizeOf(currentFileName_); }

void TQuil::SetRunFileNames() { quil::SetRunFileNames(currentFileName_, WithSeparator(tablePath_)); }

// ---- opening, closing, making ------------------------------------------------------------------

void TQuil::GetFileSpec(TFileCmDlgInfo& info, int kind) {
  DebugTrace("Called - TQuil::GetFileSpec()");
  if (kind == 4) return;
  info.InitialDir = dataPath_.empty() ? ProgramFolderPath().string() : dataPath_;
  info.FileName.clear();
  if (programKey_ == kQuilProgramKey) {
    info.DefaultExt = "*.qin";
    info.Filter = "QUIL files (*.qin)|*.qin|Answer files (*.ans)|*.ANS|Oblonix files (*.obx)|*.OBX";
  }
}

bool TQuil::FileOpen() {
  DebugTrace("Called - TQuil::FileOpen()");
  // The current file's batch as it stood before a swap of its files that a program left cut
  // short; false, said, and no current file when such a swap is still running or cannot be undone.
  const auto batchWhole = [this] {
    std::string why;
    if (RecoverSwapOfBatch(currentFileName_, why)) return true;
    ShowMessage(kSwapUnfinishedPrefix + currentFileName_ + ": " + why);
    currentFileName_.clear();
    return false;
  };
  bool opened = false;
  if (!openingLastFile_) {
    // The open dialog lists the data folder's files as they stood before every swap of them that
    // a program stopped in its middle: a QIN such a swap had set aside is offered again. A swap
    // still running in another program is left to it; its batch is refused when it is chosen.
    if (!dataPath_.empty()) static_cast<void>(RecoverInterruptedSwaps(fs::path(dataPath_), ""));
    opened = TVorelBase::FileOpen() && batchWhole();
  } else {
    currentFileName_ = lastFileOpened_;
    // Whether the batch is there is told by its files as they stood before a swap of them that
    // was cut short: a merge stopped in its middle may have set its QIN aside.
    opened = (currentFileName_.empty() || batchWhole()) && ExistsNoCase(currentFileName_);
    if (opened) currentFileName_ = ExistingOr(currentFileName_).string();
  }
  if (opened) fileOpen_ = true;
  SetRunFileNames();
  return opened;
}

bool TQuil::FileClose() {
  DebugTrace("Closing File" + currentFileName_);
  currentFileName_.clear();
  fileOpen_ = false;
  return true;
}

std::string NewFileHeaderLine(const TQuilHeaderFields& fields) {
  std::string line = Fit(fields.dataYear, 4) + Fit(fields.stateCode, 2) + "000000" + Fit(fields.coderStatus, 1) +
                     Fit(fields.lot, 4) + Fit(fields.section, 1) + Fit(fields.shipment, 3) + std::string(12, '0');
  line.resize(kQinLength, ' ');
  line[43] = '0';
  return line;
}

bool TQuil::FileNew() {
  if (!TVorelBase::FileNew()) return false;
  fileOpen_ = false;
  // The new file's name in capitals; the folder as the settings give it.
  std::string name = UpperAscii(currentFileName_);
  if (const size_t twice = name.find(".QIN.QIN"); twice != std::string::npos) name.erase(twice + 4, 4);
  currentFileName_ = JoinPath(fs::path(dataPath_), name).string();
  // A file that is not made is not the current file either.
  if (ExistsNoCase(currentFileName_)) {
    ShowMessage(kFileExistsMessage);
    currentFileName_.clear();
    return false;
  }
  // The state picker's lists for the dialog, its fields empty.
  header_.LoadStates(tablePath_);
  header_.ClearFields();
  if (RunQuilHeaderDialog({&header_, tablePath_}) != mrOk) {
    currentFileName_.clear();
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(currentFileName_, NewFileHeaderLine(header_.Values()), &error)) {
    ShowMessage("Unable to create file " + currentFileName_);
    currentFileName_.clear();
    return false;
  }
  return true;
}

// ---- runs --------------------------------------------------------------------------------------

bool TQuil::SortInput(const fs::path& path) { return SortFileInPlace(ExistingOr(path)); }

bool TQuil::PrepareRerun(const fs::path& obxPath) { return RebuildOinFromObx(ExistingOr(obxPath)); }

void TQuil::NoteStageOutcome() {
  if (!stages_->LastStageOutcome().WorkedToEnd()) stagesWorkedToEnd_ = false;
}

bool TQuil::RunMode() {
  SetRunFileNames();
  switch (runMode_) {
    case kRunQuilInput:
      // An input that could not be sorted stays as it was; its box has said why, and the run
      // goes on over it.
      static_cast<void>(SortInput(currentFileName_));
      if (!MergeAnswerFile()) {
        ShowMessage(kCannotProcessAnsMessage);
        return true;
      }
      stages_->RunQuilInput();
      RestoreAnswerFile();
      break;
    case kRunOblonix:
      stages_->RunOblonix(debugging_);
      break;
    case kRunQuilRejects:
      stages_->RunQuilRejects();
      break;
    default:
      break;
  }
  // A listing that cannot be written has said so; the run's files stand.
  static_cast<void>(WriteTableListing());
  return true;
}

bool TQuil::RunBatch(const std::vector<std::string>& arguments) {
  bool allProcessed = true;
  stagesWorkedToEnd_ = true;
  TBatchLog log(JoinPath(fs::path(dataPath_), kQuilBatchLogName));
  log.Dated(kQuilLogHeading, clock_());

  for (const std::string& argument : arguments) {
    // A program that is ending starts no further batch (its stage would begin by emptying the
    // batch's earlier outputs).
    if (ProgramEndRequested()) {
      allProcessed = false;
      break;
    }
    batchArgument_ = argument;
    const std::string name = fs::path(argument).filename().string();
    if (name == "$") {
      debugging_ = true;
      continue;
    }
    if (name == "!") {
      alsoRunSecondStage_ = true;
      continue;
    }
    if (name == "+") {
      reprocess_ = true;
      stages_->SetReprocessSwitch("+");
      continue;
    }
    // The batch's files are made under its name in capitals.
    const std::string fileName = UpperAscii(ReplaceKind(fs::path(name), ".QIN").string());
    currentFileName_ = JoinPath(fs::path(dataPath_), fileName).string();
    // A swap of the batch's files that was cut short is undone before the batch is looked at.
    std::string why;
    const bool plainName = IsPlainFileName(fileName) && fileName.front() != '.';
    if (plainName && !RecoverSwapOfBatch(currentFileName_, why)) {
      log.Line(kQuilLogSwapUnfinished, currentFileName_);
      allProcessed = false;
      continue;
    }
    if (!plainName || !ExistsNoCase(currentFileName_)) {
      log.Line(kQuilLogNotFound, currentFileName_);
      allProcessed = false;
      continue;
    }
    if (NamesakeExists(".VRJ")) {
      log.Line(kQuilLogVrjFound, ReplaceKind(fs::path(currentFileName_), ".VRJ").string());
      allProcessed = false;
      continue;
    }
    SetRunFileNames();
    // Each step runs only over what the step before it made whole: the second stage never reads
    // an .OIN that the first stage did not write in this run.
    bool processed = SortInput(currentFileName_);
    if (!processed) stagesWorkedToEnd_ = false;
    if (processed) {
      stages_->RunQuilInput();
      NoteStageOutcome();
      processed = stages_->LastStageOutcome().WorkedToEnd();
    }
    if (processed && alsoRunSecondStage_ && !reprocess_) {
      stages_->RunOblonix(debugging_);
      NoteStageOutcome();
      processed = stages_->LastStageOutcome().WorkedToEnd();
    }
    // The listing of the tables a batch was worked with; a batch that failed leaves the earlier
    // one.
    processed = processed && WriteTableListing();
    log.Line(processed ? kQuilLogProcessed : kQuilLogNotProcessed, currentFileName_);
    if (!processed) allProcessed = false;
  }
  return allProcessed;
}

// ---- checks of an opened file ------------------------------------------------------------------

std::optional<std::string> TQuil::FirstLine(const fs::path& path, size_t limit) {
  if (path.empty()) return std::nullopt;
  // The line ends as every reader of records takes it (LF, CR LF or a CR alone), so that a file
  // with a lone CR after its first record is not taken for one of the older layout.
  LineReader reader;
  if (!reader.Open(ExistingOr(path))) return std::nullopt;
  std::string line;
  if (!reader.Next(line) || std::ferror(reader.Stream()) != 0) return std::string();
  if (line.size() > limit) line.resize(limit);
  return line;
}

int LayoutYearOfLine(const std::string& line, const std::string& kind) {
  const size_t expected = kind == ".QIN" || kind == ".ANS" ? 261 : kind == ".OBX" ? 407 : 0;
  const size_t length = line.size();
  int year = 0;
  // A later rule overrides an earlier one.
  if (length > expected) year = 2002;
  if (length == expected) year = 2003;
  if (length == 260) year = 2002;
  if (length > 4 && IsDigit(line[4])) year = 2002;
  if (length == 406) year = 2003;
  if (kind == ".OBX") year = 2003;
  if (year == 0) {
    if (line.compare(std::min<size_t>(21, length), 8, "00000000") == 0) year = 2003;
    else if (line.compare(std::min<size_t>(21, length), 6, "000000") == 0) year = 2002;
  }
  if (year == 0 && length > 172 && char_in_set(line[171], "YNUX") && char_in_set(line[172], "YNPUC")) year = 2003;
  return year;
}

bool TQuil::CheckCompanionFiles() {
  const std::string kind = KindOf(currentFileName_);
  std::optional<std::string> line;
  if (CurrentFileSize() < 12) {
    // A new file: its converter rejects tell the layout, when there are any.
    line = FirstLine(Namesake(".VRJ"), 409);
    if (!line) return true;
    if (line->size() > 4 && IsLetter((*line)[4])) return true;
  } else {
    line = FirstLine(currentFileName_, 409);
    if (!line) return false;
  }
  if (LayoutYearOfLine(*line, kind) == 2003) return true;
  ShowMessage(kOldFormatMessage);
  return false;
}

int DataYearOfLine(const std::string& line) {
  const std::string year = trim(line.substr(0, 4));
  if (year.empty()) return 0;
  for (char c : year) {
    if (!IsDigit(c)) return 0;
  }
  return std::atoi(year.c_str());
}

bool TQuil::CheckDataYear() {
  std::optional<std::string> line = FirstLine(currentFileName_, 400);
  if (!line) return true;
  if (CurrentFileSize() < 12) {
    line = FirstLine(Namesake(".VRJ"), 400);
    if (!line) return true;
  }
  if (DataYearOfLine(*line) == kQuilDataYear) return true;
  return AskYesNo(kDataYearQuestion);
}

// ---- reports -----------------------------------------------------------------------------------

bool TQuil::CheckFileExists(const std::string& kind) {
  const fs::path path = Namesake(kind);
  if (!ExistsNoCase(path)) {
    ShowMessage("The File:" + path.string() + ", could not be found.");
    return false;
  }
  ViewReport(path.string());
  return true;
}

bool TQuil::ViewInputReport(const std::string& kind) {
  SetRunFileNames();
  if (ViewQuilInput(kind)) {
    CheckFileExists(".RPT");
    return true;
  }
  ShowMessage(kNoReportMessage);
  return false;
}

bool TQuil::ViewUCodes() {
  if (FormatObxListing(Namesake(".OBX"))) {
    CheckFileExists(".OXO");
    return true;
  }
  ShowMessage(kNoReportMessage);
  return false;
}

bool TQuil::ViewRejectMessages() {
  SetRunFileNames();
  if (ViewQuilRejectMessages()) {
    CheckFileExists(".RMS");
    return true;
  }
  ShowMessage(kNoReportMessage);
  return false;
}

// ---- the answer file ---------------------------------------------------------------------------

bool TQuil::ReplaceWithBackup(const fs::path& newFile, const fs::path& target) {
  std::error_code ec;
  const fs::path bak = ExistingOr(ReplaceKind(target, ".BAK"));
  if (ExistsNoCase(bak) && !fs::remove(bak, ec)) return false;
  const fs::path old = ExistingOr(target);
  if (ExistsNoCase(old)) {
    fs::rename(old, ReplaceKind(target, ".BAK"), ec);
    // The target is never replaced without its copy.
    if (ec) return false;
  }
  fs::rename(ExistingOr(newFile), target, ec);
  return !ec;
}

bool TQuil::MergeAnswerFile() {
  if (KindOf(currentFileName_) != ".ANS") return true;
  const fs::path qin = ReplaceKind(fs::path(currentFileName_), ".QIN");
  const fs::path qi2 = ReplaceKind(fs::path(currentFileName_), ".QI2");
  bool inputKept = false;
  if (ExistsNoCase(qin)) {
    if (!ReplaceWithBackup(qin, qi2)) {
      ShowMessage(kCannotRenameQinMessage);
      return false;
    }
    inputKept = true;
  }
  if (!ReplaceWithBackup(currentFileName_, qin)) {
    ShowMessage(kCannotRenameAnsMessage);
    // Without the answer file in its place there is nothing to run.
    if (inputKept) ReplaceWithBackup(qi2, qin);
    return false;
  }
  return true;
}

bool TQuil::RestoreAnswerFile() {
  if (KindOf(currentFileName_) != ".ANS") return true;
  const fs::path qin = ReplaceKind(fs::path(currentFileName_), ".QIN");
  const fs::path qi2 = ReplaceKind(fs::path(currentFileName_), ".QI2");
  if (!ExistsNoCase(qin) || !ReplaceWithBackup(qin, currentFileName_)) {
    ShowMessage(kCannotRestoreAnsMessage);
    return false;
  }
  if (ExistsNoCase(qi2) && !ReplaceWithBackup(qi2, qin)) {
    ShowMessage(kCannotRenameQi2Message);
    return false;
  }
  return true;
}

}  // namespace plox::quil
