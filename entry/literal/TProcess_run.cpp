// The processing run over a whole batch: the records in certificate-number order, selection by
// mode, coding, write-back (through the additional-information row where the batch has one), the
// external-cause XML file, progress with Cancel, the error listing and the results.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/SessionEndStop.h"
#include "common/base/TraceLog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "common/tables/EngineErrorWatch.h"
#include "common/tables/clsVorelFile.h"
#include "entry/batchfiles/clsQDWExport.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/access.h"
#include "entry/literal/place_interval.h"

namespace plox {

namespace {

}  // namespace

// ---- construction ---------------------------------------------------------------------------

std::filesystem::path TProcess::StatesFilePath(std::string_view tablePath) {
  const std::string folder = trim(tablePath);
  const std::filesystem::path dir = folder.empty() ? ProgramFolder() : std::filesystem::path(folder);
  if (auto found = FindFileNoCase(dir, "States03.txt")) return *found;
  return dir / "States03.txt";
}

TProcess::TProcess() : QDWFile(std::make_unique<TQDWExport>()) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(StatesFilePath(ProcessShell().TablePath()), ec)) {
    ShowMessage(std::string(kStatesMissingMessage));
  }
}

TProcess::~TProcess() {
  // A run always closes its files; an object freed in the middle of one keeps nothing half-done.
  Progress.reset();
}

// ---- small texts ------------------------------------------------------------------------------

std::string TProcess::FormatElapsed(std::string_view start, std::string_view end) {
  int32_t seconds = hms_to_seconds(end) - hms_to_seconds(start);
  // A run that passes midnight ends on the next day.
  if (seconds < 0) seconds += 24 * 3600;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string TProcess::ProgressText(std::string_view certNumber, long recordsRead, long recordCount) {
  char text[96];
  const std::string cert(certNumber.substr(0, 6));
  std::snprintf(text, sizeof text, "CERT# %.6s -- Record # %.6ld of %.6ld", cert.c_str(), recordsRead, recordCount);
  return text;
}

std::string TProcess::ProgressTitle(const std::filesystem::path& dataFilePath) {
  IProcessShell& shell = ProcessShell();
  if (!shell.MultipleFileRun()) return "Processing... (ESC to Exit)";
  return "Multi-Process: " + dataFilePath.filename().string() + " - " + std::to_string(shell.CurrentFileNumber()) +
         " of " + std::to_string(shell.FileCount());
}

std::string TProcess::ResultsCaption(int mode) {
  if (mode == kProcessRejects) return "Rejects Processing Results (New)";
  if (mode == kProcessAdditional) return "AI Processing Results (New)";
  return {};
}

std::string TProcess::ModeAction(int mode) {
  if (mode == kProcessRejects) return "Process|Rejects";
  if (mode == kProcessAdditional) return "Process|Additional_Information";
  return "Process|All_Records";
}

std::string TProcess::StoppedByEndText(int mode, std::string_view howFar) {
  return SessionEndStopMessage(ModeCommand(mode), howFar,
                                   mode == kProcessAll ? "the certificates after them keep their earlier coding, and "
                                                         "no VOREL200 input file was written"
                                                       : "the certificates after them keep their earlier coding");
}

std::string TProcess::PlaceOfInjuryCode(std::string_view placeOfInjury) {
  if (placeOfInjury.empty()) return {};
  const unsigned char first = static_cast<unsigned char>(placeOfInjury.front());
  if (first <= ' ' || first >= 128) return {};
  const int code = place_of_injury_category(placeOfInjury, 0);
  if (code < 0) return "P";
  return std::string(1, static_cast<char>(code));
}

void TProcess::MarkPromptAnswer(CertRecord& record) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQR";
  std::string_view texts[6] = {record.lines[0].text.View(), record.lines[1].text.View(), record.lines[2].text.View(),
                               record.lines[3].text.View(), record.lines[4].text.View(),
                               record.injuryDescription.View()};
  for (std::string_view raw : texts) {
    const std::string text = trim(raw);
    const size_t mark = text.find('>');
    if (mark == std::string::npos || mark + 1 >= text.size()) continue;
    if (kLetters.find(text[mark + 1]) == std::string_view::npos) continue;
    if (record.HasFlag(kCertExternalAnswer)) continue;
    record.SetFlag(kCertExternalAnswer, true);
    return;
  }
}

std::string TProcess::Now() const { return ClockTime ? ClockTime() : LocalClockText("%H:%M:%S"); }

ProcessResultsTexts TProcess::ResultsTexts(int mode, const std::string& elapsed) const {
  ProcessResultsTexts r;
  r.caption = ResultsCaption(mode);
  r.processedRecords = std::to_string(RecordsProcessed);
  r.processedTerms = std::to_string(TermsProcessed);
  r.completeRecords = std::to_string(RecordsProcessed - IncompleteRecords);
  r.completeTerms = std::to_string(TermsProcessed - IncompleteTerms);
  r.incompleteRecords = std::to_string(IncompleteRecords);
  r.incompleteTerms = std::to_string(IncompleteTerms);
  r.percentCompleteRecords = std::to_string(PercentComplete(IncompleteRecords, RecordsProcessed));
  r.percentCompleteTerms = std::to_string(PercentComplete(IncompleteTerms, TermsProcessed));
  r.time = elapsed;
  return r;
}

// ---- the run ----------------------------------------------------------------------------------

bool TProcess::OpenAdditionalFile(TVorelFile& dataFile, const std::filesystem::path& dataFilePath,
                                  TVorelFile*& aiFile) {
  if (aiFile != nullptr && aiFile->IsOpen()) return true;
  const std::filesystem::path folder = dataFilePath.parent_path();
  const std::string name = dataFilePath.stem().string() + "A.DBF";
  if (!FindFileNoCase(folder, name)) return true;  // the batch has no additional-information table
  // The caller's object opens in its own folder; when that is not the batch's, the run opens its
  // own object there.
  if (aiFile == nullptr || aiFile->Folder() != folder) {
    ownAIFile_ = std::make_unique<TVorelFile>(dataFile.Code(), folder, kMainFileQuiet);
    aiFile = ownAIFile_.get();
  }
  errno = 0;
  aiFile->Open(name);
  if (aiFile->IsOpen()) return true;
  const int error = errno;
  ShowMessage("AI file error: " + std::string(std::strerror(error != 0 ? error : EIO)));
  return false;
}

bool TProcess::CloseQdwFile() {
  if (!QDWFile->IsOpen()) return true;
  const std::filesystem::path name = QDWFile->FileName();
  if (QDWFile->Close()) return true;
  ShowMessage("The external cause file " + name.string() + " could not be written: " + QDWFile->Error());
  return false;
}

void TProcess::StopRun() {
  if (ListingOpen()) CloseListing();
  if (ExternalsMode != 0) CloseQdwFile();
  Progress.reset();
}

void TProcess::NoteFailure(const std::string& cause) {
  if (firstFailure_.empty()) firstFailure_ = cause;
}

std::string TProcess::ModeCommand(int mode) {
  if (mode == kProcessRejects) return "Process Rejects";
  if (mode == kProcessAdditional) return "Process Additional Information";
  return "Process All Records";
}

std::string TProcess::NotFinishedText(int mode, const std::string& cause) {
  return ModeCommand(mode) + " did not finish: " + cause + ".";
}

bool TProcess::Run(TVorelFile& dataFile, const std::filesystem::path& dataFilePath, TVorelFile* aiFile, int mode) {
  firstFailure_.clear();
  pendingResults_ = {};
  // The first error the engine reports for the batch's tables while the run lasts.
  TEngineErrorWatch engine(dataFile.Code());
  engineErrors_ = &engine;
  struct Forget {
    const TEngineErrorWatch*& watch;
    ~Forget() { watch = nullptr; }
  } forget{engineErrors_};
  // A fresh run.
  AIEditForm.reset();
  EditForm.reset();
  Progress = std::make_unique<TProgressDialog>();
  Progress->SetProgressStyle(ptPercent);
  Progress->SetProgressTextVisible(true);
  Progress->SetStartPosition(0);
  RecordCount = 0;
  IncompleteRecords = 0;
  RecordIncomplete = 0;
  TermsProcessed = 0;
  IncompleteTerms = 0;
  RecordsRead = 0;
  RecordsProcessed = 0;
  WriteFailures = 0;
  const std::string startTime = Now();

  // The external-cause XML file; a file that cannot be made leaves the run without it.
  if (ExternalsMode != 0) {
    const std::filesystem::path qdw = ReplaceKind(dataFilePath, ".QDW");
    if (QDWFile->Open(qdw) == 0) {
      ShowMessage("The external cause file " + qdw.string() + " could not be created: " + QDWFile->Error());
    }
  }

  // The listing of an earlier run goes.
  DeleteListing(dataFilePath);

  // The live records.
  const long count = dataFile.Count(kCountLive);
  RecordCount = count > 0 ? static_cast<uint32_t>(count) : 0;

  // The additional-information table.
  if (!OpenAdditionalFile(dataFile, dataFilePath, aiFile)) {
    StopRun();
    return false;
  }

  // The listing. A run without its listing would show a complete run of nothing: it stops.
  if (RunDate) {
    BuildListingHeading(dataFilePath, RunDate());
  } else {
    BuildListingHeading(dataFilePath);
  }
  if (!CreateListing(dataFilePath)) {
    ShowMessage("The error listing " + ListingPath(dataFilePath).string() + " could not be created: " +
                ListingError());
    StopRun();
    return false;
  }

  try {
    // Heading and dictionary.
    WriteListingHeading();
    open_dictionary_tables();

    // The progress form.
    Progress->SetProgressTitle(ProgressTitle(dataFilePath));
    Progress->setPosition(0);
    Progress->Execute();

    // The records.
    if (!ProcessRecords(dataFile, aiFile, mode)) return false;
  } catch (const std::bad_alloc&) {
    // The record being coded is not written; the records before it keep their new coding.
    StopRun();
    ShowMessage(std::string(kOutOfMemoryMessage));
    return false;
  }

  // Elapsed time, percentages. The gauge closes only where it stops at 99; the results stand
  // alone, with no progress form left over them.
  const std::string elapsed = FormatElapsed(startTime, Now());
  Progress->Close();

  // The coded rows reach their tables and the listing is completed before the results are
  // shown: a run whose last writes failed says so, with its first cause, in place of results
  // that would show it finished, and leaves no listing of rows the batch may not hold.
  bool ok = true;
  // An error the engine reported while the records were written came first.
  NoteFailure(engine.First());
  for (TVorelFile* file : {&dataFile, aiFile}) {
    if (file == nullptr || !file->IsOpen() || file->Flush() == 0) continue;
    NoteFailure(engine.First().empty() ? TableNotWrittenText(file->TablePath()) : engine.First());
    ok = false;
  }
  if (!ok) {
    ListingFile.reset();
  } else if (!FinishListing(RecordsProcessed)) {
    const std::string listing = ListingPath(dataFilePath).string();
    ShowMessage("The error listing " + listing + " could not be written: " + ListingError());
    NoteFailure("the error listing " + listing + " could not be written (" + ListingError() + ")");
    ok = false;
  }
  if (ExternalsMode != 0) CloseQdwFile();
  if (!ok) {
    ShowMessage(NotFinishedText(mode, firstFailure_));
    Progress.reset();
    return false;
  }
  if (!ProcessShell().MultipleFileRun()) {
    std::function<void()> results = ResultsStep(mode, elapsed);
    if (DeferResults) {
      pendingResults_ = std::move(results);
    } else {
      results();
    }
  }
  Progress.reset();
  return WriteFailures == 0;
}

bool TProcess::ProcessRecords(TVorelFile& dataFile, TVorelFile* aiFile, int mode) {
  const bool aiOpen = aiFile != nullptr && aiFile->IsOpen();
  int lastPercent = 0;
  int32_t lastIncompleteTerms = 0;
  // The data-file row while its additional-information row is coded; set before each use.
  CertRecord savedDataRecord;
  int navigation = dataFile.First(work_record);
  // An empty table leaves the record as it was: nothing is read.
  if (RecordCount == 0) navigation = -1;
  while (navigation != -1) {
    // A record of its own: nothing of the one before is carried over.
    RecordIncomplete = 0;
    bool aiRecord = false;
    ++RecordsRead;
    dataRowRead_ = work_record;

    if (LoggingOn()) TraceLog().SetCurrentRecord(work_record.certNumber.Str());

    const int percent = RecordCount == 0 ? 0
                                         : static_cast<int>(static_cast<float>(RecordsRead) /
                                                            static_cast<float>(RecordCount) * 100.0f);
    if (percent > lastPercent) {
      Progress->setPosition(percent);
      Progress->setProgressText(ProgressText(work_record.certNumber.View(), RecordsRead, RecordCount));
      lastPercent = percent;
    }

    // The additional-information row stands in for the data-file row.
    if (aiOpen && aiFile->Seek(AIRecord, work_record.certNumber.View()) == 0) {
      aiRowRead_ = AIRecord;
      MarkPromptAnswer(AIRecord);
      savedDataRecord = work_record;
      work_record = AIRecord;
      aiRecord = true;
    }

    // Selection.
    bool selected = false;
    switch (mode) {
      case kProcessAll: selected = true; break;
      case kProcessRejects: selected = work_record.HasFlag(kCertRejected); break;
      case kProcessAdditional: selected = work_record.HasFlag(kCertEdited); break;
      default: break;
    }
    if (selected) {
      ++RecordsProcessed;
      int r = ProcessRecord(&dataFile, aiFile, false, aiRecord, mode);
      if (mode == kProcessRejects && r == 0) {
        if (aiOpen && aiFile->Seek(AIRecord, work_record.certNumber.View()) == 0) {
          aiRowRead_ = AIRecord;
          if (!aiRecord) savedDataRecord = work_record;
          work_record = AIRecord;
          aiRecord = true;
        }
        r = ProcessRecord(&dataFile, aiFile, true, aiRecord, kProcessAll);
      }
      const IProgressView* form = ProgressDlg();
      if (Progress->Cancelled() || (form != nullptr && form->Cancelled())) r = 1;
      if (r != 0) {
        // The program's end stops the run as a confirmed cancel: nobody is asked, and the run
        // says how far it got in place of the operator's cancel.
        const bool ending = ProgramEndRequested();
        const bool stop = ending || AskYesNo(std::string(kCancelQuestion));
        Progress->setPosition(0);
        if (stop) {
          StopRun();
          if (ending) {
            // The record in hand is not written.
            const std::string howFar = CountOf(RecordsRead - 1, static_cast<long>(RecordCount), "certificate", "certificates");
            ShowMessage(StoppedByEndText(mode, howFar));
            ProcessShell().LogAction(SessionEndStopLogLine(ModeAction(mode), howFar));
          } else {
            ProcessShell().LogAction(std::string(kCancelledAction));
          }
          return false;
        }
        Progress->setPosition(lastPercent);
      }
      work_record.placeOfInjuryCode = PlaceOfInjuryCode(work_record.placeOfInjury.View());
      const long reportsBefore = EngineReports();
      if (!WriteBack(dataFile, aiFile, aiRecord, savedDataRecord)) {
        ++WriteFailures;
        // The engine could not write the row (a drive that is full): every later row would fail
        // alike, each with its message. The run stops here and says why.
        if (EngineReports() > reportsBefore) return FailRun(mode);
      }
    }

    // The external-cause XML file sees every record read.
    const bool raised = IncompleteTerms > lastIncompleteTerms;
    if (ExternalsMode == 2 || (ExternalsMode == 1 && raised)) {
      QDWFile->WriteCertificate(work_record, current_header_copy);
    }
    if (raised) lastIncompleteTerms = IncompleteTerms;

    // The move writes the row just coded, and finds the next one by the index: when the engine
    // cannot write it, or its index leads to no row, the walk has not reached the end of the
    // batch, whatever the move answers.
    const long reportsBefore = EngineReports();
    navigation = dataFile.Next(work_record);
    if (navigation == -1 && EngineReports() > reportsBefore) return FailRun(mode);
  }
  return true;
}

long TProcess::EngineReports() const { return engineErrors_ != nullptr ? engineErrors_->Reports() : 0; }

bool TProcess::FailRun(int mode) {
  if (engineErrors_ != nullptr) NoteFailure(engineErrors_->First());
  // The listing of a run that did not finish would tell of rows the batch may not hold.
  ListingFile.reset();
  StopRun();
  ShowMessage(NotFinishedText(mode, firstFailure_));
  return false;
}

bool TProcess::WriteBack(TVorelFile& dataFile, TVorelFile* aiFile, bool aiRecord, const CertRecord& savedDataRecord) {
  // A record that cannot be rewritten (its certificate number was changed at the prompt, or the
  // table refuses the write) is reported: the run does not end as a success.
  auto report = [](std::string_view certNumber, const TVorelFile& file) {
    ShowMessage("Certificate " + std::string(certNumber) + " could not be written to " + file.TablePath().string() +
                ".");
    return false;
  };
  if (!aiRecord) {
    if (dataFile.UpdateChanged(dataRowRead_, work_record, work_record.certNumber.View()) != 0) {
      return report(work_record.certNumber.View(), dataFile);
    }
    return true;
  }
  // The row coded was the additional-information row: it is rewritten, and the data-file row
  // takes its coded entity string and keeps its own flags.
  bool ok = true;
  if (aiFile->UpdateChanged(aiRowRead_, work_record, work_record.certNumber.View()) != 0) {
    ok = report(work_record.certNumber.View(), *aiFile);
  }
  const FixedText<360> coded = work_record.codedEntity;
  work_record = savedDataRecord;
  const int32_t flags = work_record.flags;
  dataFile.Seek(work_record, work_record.certNumber.View());
  dataRowRead_ = work_record;
  work_record.codedEntity = coded;
  work_record.flags = flags;
  if (dataFile.UpdateChanged(dataRowRead_, work_record, work_record.certNumber.View()) != 0) {
    ok = report(work_record.certNumber.View(), dataFile);
  }
  return ok;
}

std::function<void()> TProcess::ResultsStep(int mode, const std::string& elapsed) const {
  // Everything the form and its printout show, taken now: the step may run after the run's
  // object is gone.
  const ProcessResultsTexts texts = ResultsTexts(mode, elapsed);
  char heading[4 * 96];
  std::snprintf(heading, sizeof heading, "%s\r\n\n%s\r\n%s\r\n%s\r\n\r\n", ListingHeading[0].c_str(),
                ListingHeading[1].c_str(), ListingHeading[2].c_str(), ListingHeading[3].c_str());
  std::vector<std::string> report{heading, StatisticsText(RecordsProcessed)};
  return [texts, report] {
    IProcessResults& results = ProcessResults();
    const int answer = results.ShowResults(texts);
    ProcessShell().SetMenuState(3);
    if (answer != mrYes) return;
    results.PrintReport(report, std::string(kPrintTitle));
    ShowMessage(std::string(kPrintedMessage));
  };
}

std::function<void()> TProcess::TakePendingResults() {
  std::function<void()> step = std::move(pendingResults_);
  pendingResults_ = {};
  return step;
}

}  // namespace plox
