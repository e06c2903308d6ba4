// Merging batches: Merge Multiple (New File), Merge File Into Open File, the merge log and the
// deletion of the merged-in batches.
//
// Neither merge changes a file of the data folder before its result is complete. The new batch
// of Merge Multiple is built under its own name in a staging folder of the data folder
// ("~merge-NAME.tmp$"); the merge into the open batch copies the open batch's six table files
// there and writes into the copies. Every append, rewrite, deletion, pack and flush is checked;
// only when all of them succeeded do the staged files take their places in the data folder
// (SwapIntoFolder: the files they replace wait in "~merge-NAME.bak$" until every new file
// stands). A failure, or a crash at any point before that, leaves the data folder as it was:
// the sources and the open batch with every certificate and additional-information record, no
// table under the new name, no original deleted. A swap cut short by a kill is undone before the
// next merge (or opening) of the batch reads it; a staging folder left by a crash is emptied by
// the next merge of that name. A backup folder that still holds files once nothing records the
// swap that set them aside may hold the only copy of a table: it stops further merges of that
// batch until it is looked at. A failed merge says its first cause. The end
// of the session (an end signal, a close of the program confirmed while a merge runs) stops
// either merge at its next certificate as a failure would leave it, and says how far it got.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/base/SessionEndStop.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "common/platform/atomic_file.h"
#include "common/platform/batch_files.h"
#include "common/platform/file_renames.h"
#include "common/platform/paths.h"
#include "common/tables/Copyfile.h"
#include "entry/app/ActionTexts.h"
#include "entry/app/BatchNames.h"
#include "entry/app/FileDialogSpec.h"
#include "entry/app/clsActionLog.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

constexpr char kSeparator = fs::path::preferred_separator;

fs::path StagingFolder(const fs::path& data, const std::string& batch) { return data / ("~merge-" + batch + ".tmp$"); }
fs::path SwapBackupFolder(const fs::path& data, const std::string& batch) {
  return data / ("~merge-" + batch + ".bak$");
}

// The header file of a table of the folder (the table's name with the kind .HDR).
std::optional<fs::path> HeaderOf(const fs::path& folder, const std::string& tableName) {
  return FindFileNoCase(folder, StemOf(tableName) + ".HDR");
}

// The additional-information table's name of a table: "A" before the kind.
std::string AdditionalNameOf(const std::string& tableName) { return StemOf(tableName) + "A.DBF"; }

// The message of an open status that stops a merge; nothing for a table that opened.
std::optional<std::string> OpenStatusMessage(int status, const std::string& prefix, const std::string& name) {
  switch (status) {
    case 0: return std::nullopt;
    case kOlderCertLayout:
      return prefix + name +
             ", contains an OLD version of the\nOmniVOREL database format (2002.03 or earlier). In order to use this "
             "file, first convert it with File|Open.";
    case kFieldMissing: return prefix + name + ", is not a OmniVOREL file.\nPlease re-select.";
    case xbase::e4open:
      return prefix + name + ", could not be opened.\nIt may be currently in use. Please either close it or re-select.";
    case xbase::r4locked: return prefix + name + ", is locked by another user.\nPlease re-select.";
    default: return std::string(kMergeNotCreatedMessage);  // -1 and any other failure
  }
}

// A merge source: its certificate table and, when the batch has one, its additional-information
// table, opened in the data folder. A table that does not open stops the merge with the message
// of its status; so does an additional-information table that exists and does not open, whose
// records would otherwise be left behind.
bool OpenMergeSource(TVorelFile& source, TVorelFile& sourceAI, const fs::path& data, const std::string& name,
                     const std::string& prefix) {
  int status = source.Open(name);
  if (status == 0) {
    const std::string additional = AdditionalNameOf(name);
    if (const std::optional<fs::path> found = FindFileNoCase(data, additional)) {
      status = sourceAI.Open(found->filename().string());
    }
  }
  if (const std::optional<std::string> message = OpenStatusMessage(status, prefix, name)) {
    ShowMessage(*message);
    return false;
  }
  return true;
}

// "Merge file not created.", with the first cause of the failure on a line of its own when it is
// known.
std::string MergeNotCreatedText(const std::string& why) {
  return why.empty() ? std::string(kMergeNotCreatedMessage) : std::string(kMergeNotCreatedMessage) + "\n" + why;
}

// Keeps the first cause of a failure: `why` is set only when it says nothing yet. Answers false,
// for a step's result.
bool Failed(std::string& why, const std::string& cause) {
  if (why.empty()) why = cause;
  return false;
}

std::string CertificateFailure(const CertRecord& record, const std::string& name) {
  return "Certificate " + record.certNumber.Str() + " of " + name + " could not be merged.";
}

// A source certificate whose number holds fewer than six characters (a damaged or foreign table
// whose number field ends in NULs) would, sought as a number, find the first certificate whose
// number it begins and take its place: it stops the merge with this message.
std::optional<std::string> ShortNumberFailure(const CertRecord& record, const std::string& name) {
  if (record.certNumber.View().size() >= 6) return std::nullopt;
  return "Certificate \"" + record.certNumber.Str() + "\" of " + name +
         " has no certificate number of six characters and could not be merged.";
}

// The table files of a batch in a folder, found in any letter case: its certificate table and
// its additional-information table, each with index and memo file.
std::vector<fs::path> TableFilesOf(const fs::path& folder, const std::string& tableName) {
  const std::string stem = StemOf(tableName);
  std::vector<fs::path> files;
  for (const std::string& name : {stem + ".DBF", stem + ".CDX", stem + ".FPT", stem + "A.DBF", stem + "A.CDX",
                                  stem + "A.FPT"}) {
    if (std::optional<fs::path> found = FindFileNoCase(folder, name)) files.push_back(*found);
  }
  return files;
}

// The staging folder of one merge, removed with what it holds unless the merge handed its files
// over; the busy message goes with it.
class MergeStage {
 public:
  explicit MergeStage(fs::path folder) : folder_(std::move(folder)) {}
  ~MergeStage() {
    if (busy_) UserDialogs().HideBusy();
    RemoveStagingFolder(folder_);
  }
  MergeStage(const MergeStage&) = delete;
  MergeStage& operator=(const MergeStage&) = delete;
  const fs::path& Folder() const { return folder_; }
  void ShowBusy() {
    UserDialogs().ShowBusy(kMergingCaption, kMergingText);
    busy_ = true;
  }
  void HideBusy() {
    if (busy_) UserDialogs().HideBusy();
    busy_ = false;
  }

 private:
  fs::path folder_;
  bool busy_ = false;
};

// "3/18/2010 2:07:45 PM": the short date and long time of the platform's default settings.
std::string FormatMergeTime(const LocalDateTime& when) {
  const int hour = when.hour % 12 == 0 ? 12 : when.hour % 12;
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", when.month, when.day, when.year, hour, when.minute,
                when.second, when.hour < 12 ? "AM" : "PM");
  return text;
}

}  // namespace

void TOmnVorel::WriteMergeLog(const std::vector<std::string>& names) {
  const fs::path log = ReplaceKind(fs::path(currentFileName_), ".MLF");
  std::string group = FormatMergeTime(clock_()) + "\r\n";
  for (const std::string& name : names) group += UpperAscii(name) + "\r\n";
  group += "\r\n";
  // One write of the whole group to the file opened for appending; a group the drive takes only
  // in part is taken back, so that the log keeps whole groups.
  AppendWhole(log, group);
}

void TOmnVorel::OfferOriginalsDeletion(const std::string& question, const fs::path& folder,
                                       const std::vector<std::string>& tables) {
  if (AskConfirmation(question) != mrYes) {
    ShowMessage(kNoFilesDeletedMessage);
    return;
  }
  bool complete = true;
  for (const std::string& table : tables) {
    // A table whose name is not a batch name has no batch files to delete: nothing of it goes.
    const std::optional<std::string> batch = BatchNameOfTable(table);
    if (!batch) {
      complete = false;
      continue;
    }
    complete = DeleteBatchFiles(folder, *batch, AllBatchFilesExcept(kBackupArchiveKinds)).Complete() && complete;
  }
  ShowMessage(complete ? kOriginalsDeletedMessage : kDeletionProblemMessage);
}

bool TOmnVorel::MergeMultipleFiles() {
  if (fileOpen_) return false;
  UpdateCaption("");
  // No batch is open when the merge fails: the name it asked for goes.
  bool made = false;
  struct ClearName {
    TOmnVorel& c;
    bool& made;
    ~ClearName() {
      if (!made) c.currentFileName_.clear();
    }
  } clearName{*this, made};

  if (!TVorelBase::FileNew()) return false;
  const std::string fileName = UpperAscii(FileNameOf(currentFileName_));
  const std::string batch = StemOf(fileName);
  const fs::path data(dataPath_);
  currentFileName_ = dataPath_ + kSeparator + fileName;
  // Whether a batch of the new name exists is told by its files as they stood before a change of
  // them that was cut short (a merge killed while its files took their places).
  if (!RecoverBatchSwaps(data, fileName)) return false;
  if (ExistsNoCase(data, fileName)) {
    ShowMessage(kMergeFileExistsMessage);
    return false;
  }
  // The header dialog logs into the new batch's action log in the data folder while the batch's
  // tables are still staged: a merge that fails puts that log back as it was.
  struct KeepActionLog {
    fs::path path;
    std::optional<std::string> before;
    const bool& made;
    bool done = false;
    void PutBack() {
      if (made || done) return;
      done = true;
      std::error_code ec;
      if (before) {
        // A log that cannot be written back keeps what the stopped merge added to it.
        static_cast<void>(WriteFileAtomically(path, *before));
      } else {
        fs::remove(path, ec);
      }
    }
    ~KeepActionLog() { PutBack(); }
  } keepActionLog{FindFileNoCase(data, batch + ".EEL").value_or(data / (batch + ".EEL")), std::nullopt, made};
  if (std::string bytes; fs::exists(keepActionLog.path) && ReadWholeFile(keepActionLog.path, bytes)) {
    keepActionLog.before = std::move(bytes);
  }

  std::vector<std::string> chosen;
  bool deleteOriginals = false;
  {
    std::unique_ptr<TVorelMergeFilesDlg> picker = CreateMergeFilesDlg();
    picker->FillSourceList(data / "*.DBF");
    picker->ShowModal();
    if (picker->HasChosenFiles()) picker->GetChosenFiles(chosen);
    deleteOriginals = picker->DeleteOriginals();
  }
  if (chosen.empty()) {
    ShowMessage(kNoFilesToMergeMessage);
    return false;
  }
  // Each chosen batch is read as one whole set of files.
  for (const std::string& name : chosen) {
    if (!RecoverBatchSwaps(data, name)) return false;
  }

  // Every chosen batch has a header of the first one's data year and state.
  const std::optional<fs::path> firstHeader = HeaderOf(data, chosen.front());
  bool headersMatch = firstHeader.has_value();
  std::string dataYear, stateCode;
  if (firstHeader) ReadHeaderStateAndYear(*firstHeader, dataYear, stateCode);
  for (size_t i = 1; headersMatch && i < chosen.size(); ++i) {
    const std::optional<fs::path> header = HeaderOf(data, chosen[i]);
    headersMatch = header && HeaderMatches(*header, dataYear, stateCode);
  }
  if (!headersMatch) {
    ShowMessage(kMergeHeaderMismatchMessage);
    return false;
  }

  std::string why;
  if (!RemoveEmptyBackupFolder(SwapBackupFolder(data, batch), &why) ||
      !MakeStagingFolder(StagingFolder(data, batch), &why)) {
    ShowMessage(MergeNotCreatedText(why));
    DebugTrace("Merge Multiple: " + why);
    return false;
  }
  MergeStage stage(StagingFolder(data, batch));
  CopyTextFile(*firstHeader, stage.Folder() / (batch + ".HDR"));

  // The new batch's tables, with the header the operator completes.
  bool headerDone = OpenDatabase(fileName, stage.Folder(), false, true);
  if (headerDone) {
    current_header_copy.shipment.Clear();
    headerDone = EditHeaderInformation(true);
  }
  if (!headerDone) {
    ShowMessage(kHeaderIncompleteMessage);
    CloseDatabase();
    return false;
  }

  stage.ShowBusy();
  bool merged = true;
  // The end of the session stops the merge at the next certificate: the new batch is not made.
  bool stopped = false;
  long mergedCount = 0;
  {
    TVorelFile source(XbaseContext, data, kMainFile);
    TVorelFile sourceAI(XbaseContext, data, kMainFile);
    CertRecord record;
    CertRecord additional;
    // The list is walked from its end and a number already in the new batch is never replaced:
    // a certificate held by several batches comes from the one listed last.
    for (auto it = chosen.rbegin(); merged && it != chosen.rend(); ++it) {
      const std::string& name = *it;
      if (!OpenMergeSource(source, sourceAI, data, name, kMergeSourcePrefix)) {
        merged = false;
        break;
      }
      source.SelectTag(1);
      const bool any = source.Count(kCountLive) > 0;
      if (any) source.First(record);
      for (bool more = any; more; more = source.Next(record) == 0) {
        UserDialogs().SetBusyText("Merging: " + name + "\nCertificate: " + record.certNumber.Str() + "\nPlease Wait...");
        if (ProgramEndRequested()) {
          stopped = true;
          merged = false;
          break;
        }
        if (const std::optional<std::string> failure = ShortNumberFailure(record, name)) {
          ShowMessage(*failure);
          merged = false;
          break;
        }
        const int added = mergeAppend_(*MainFile, record);
        if (added == -1) {
          ShowMessage(CertificateFailure(record, name));
          merged = false;
          break;
        }
        ++mergedCount;
        if (added != 0 || !sourceAI.IsOpen() || sourceAI.Seek(additional, record.certNumber.View()) != 0) continue;
        if (!AIFile->IsOpen() && AIFile->Open(AIFileName) != 0) {
          ShowMessage(CertificateFailure(record, name));
          merged = false;
          break;
        }
        if (mergeAppend_(*AIFile, additional) == -1) {
          ShowMessage(CertificateFailure(record, name));
          merged = false;
          break;
        }
      }
      // The sources were only read: their close has nothing of theirs to write.
      static_cast<void>(source.Close());
      static_cast<void>(sourceAI.Close());
    }
  }
  // The new batch is written out whole before it takes its name.
  if (merged && (MainFile->Flush() != 0 || (AIFile->IsOpen() && AIFile->Flush() != 0))) {
    ShowMessage(MergeNotCreatedText("The tables of the new batch " + batch + " could not be written to their end."));
    merged = false;
  }
  // The close writes the index last: a close that could not leaves no merged batch either.
  if (!CloseDatabase() && merged) {
    ShowMessage(kMergeNotCreatedMessage);
    merged = false;
  }
  if (stopped) {
    stage.HideBusy();
    const std::string howFar = CountOf(mergedCount, "certificate", "certificates");
    SayStoppedBySessionEnd(SessionEndStopMessage("The merge of the new batch " + batch, howFar,
                                                 "no batch " + batch + " was made and the chosen batches are as they were"));
    // The command's line goes into the new name's action log as it was before the merge.
    keepActionLog.PutBack();
    actionLog_.LogAction(data / fileName, SessionEndStopLogLine(action_text::kFileMergeMultiple, howFar));
  }
  if (!merged) return false;
  if (!SwapIntoFolder(stage.Folder(), data, SwapBackupFolder(data, batch), StagedFileNames(stage.Folder()), &why)) {
    ShowMessage(MergeNotCreatedText(why));
    DebugTrace("Merge Multiple: " + why);
    return false;
  }
  stage.HideBusy();
  made = true;
  WriteMergeLog(chosen);

  if (deleteOriginals) OfferOriginalsDeletion(kDeleteOriginalsQuestion, data, chosen);
  LogAction(action_text::kFileMergeMultiple);
  return true;
}

bool TOmnVorel::MergeFileIntoOpenFile() {
  if (!fileOpen_ || !MainFile) return false;
  const fs::path openTable = MainFile->TablePath();
  const std::string openName = currentFileName_;
  const std::string tableName = openTable.filename().string();
  FileClose();
  UpdateCaption("");
  const fs::path data(dataPath_);

  const TFileDialogSpec spec = MergeDialogSpec();
  TFileCmDlgInfo info;
  info.Title = spec.title;
  info.Filter = spec.filter;
  info.DefaultExt = spec.defaultExtension;
  info.InitialDir = dataPath_;
  std::string chosenName;
  while (true) {
    info.FileName.clear();
    if (!Utilities().ExecuteOpenDialog(info)) {
      ShowMessage(kNoMergeFileMessage);
      return false;
    }
    std::error_code ec;
    const std::string folder = FolderOfFile(info.FileName);
    if (folder.empty() || !fs::equivalent(folder, data, ec)) {
      ShowMessage(kMergeOtherFolderMessage);
      return false;
    }
    chosenName = FileNameOf(info.FileName);
    // The open batch in any letter case is the open batch: its files are the same batch's files.
    if (EqualsNoCase(trim(chosenName), tableName)) {
      ShowMessage(kMergeAlreadyOpenMessage);
      continue;
    }
    break;
  }

  // Both batches are read as whole sets of files: a change of either that was cut short is
  // undone first.
  if (!RecoverBatchSwaps(data, tableName) || !RecoverBatchSwaps(data, chosenName)) return false;

  const std::optional<fs::path> openHeader = HeaderOf(data, tableName);
  const std::optional<fs::path> chosenHeader = HeaderOf(data, chosenName);
  std::string dataYear, stateCode;
  if (openHeader) ReadHeaderStateAndYear(*openHeader, dataYear, stateCode);
  if (!openHeader || !chosenHeader || !HeaderMatches(*chosenHeader, dataYear, stateCode)) {
    ShowMessage(kMergeHeaderMismatchMessage);
    return false;
  }

  const std::string batch = StemOf(tableName);
  std::string why;
  // What a merge cut short had set aside there is back in place by now; an empty folder is what
  // a kill before its record stood leaves.
  if (!RemoveEmptyBackupFolder(SwapBackupFolder(data, batch))) {
    ShowMessage("The files of an earlier merge into " + tableName + " are still in " +
                SwapBackupFolder(data, batch).string() + ". " + kMergeNotCreatedMessage);
    return false;
  }
  if (window_ != nullptr) window_->SetBusyCursor(true);
  // The merge's tables are opened in a context of their own that buffers nothing: the copies
  // are written in one pass and thrown away when the merge fails, so holding them in memory would
  // only copy every table once more. The open batch's tables stay open, and so locked against
  // other programs, while the merge writes into their copies: a table another program holds is
  // not replaced under it.
  xbase::Code4 mergeContext;
  const std::string additionalName = AdditionalNameOf(tableName);
  TVorelFile holdMain(mergeContext, tableName, data, kMainFile);
  TVorelFile holdAI(mergeContext, data, kMainFile);
  const std::optional<fs::path> openAI = FindFileNoCase(data, additionalName);
  bool ready = holdMain.IsOpen() || Failed(why, tableName + " could not be opened.");
  ready = ready && (!openAI || holdAI.Open(openAI->filename().string()) == 0 ||
                    Failed(why, openAI->filename().string() + " could not be opened."));
  ready = ready && ((holdMain.Flush() == 0 && (!holdAI.IsOpen() || holdAI.Flush() == 0)) ||
                    Failed(why, "The tables of " + tableName + " could not be written before they were copied."));
  ready = ready && MakeStagingFolder(StagingFolder(data, batch), &why);
  MergeStage stage(StagingFolder(data, batch));
  for (const fs::path& file : ready ? TableFilesOf(data, tableName) : std::vector<fs::path>()) {
    if (!CopyIntoStaging(file, stage.Folder(), &why)) {
      ready = false;
      break;
    }
  }
  stage.ShowBusy();
  TVorelFile source(mergeContext, data, kMainFile);
  TVorelFile sourceAI(mergeContext, data, kMainFile);
  std::unique_ptr<TVorelFile> into;
  std::unique_ptr<TVorelFile> intoAI = std::make_unique<TVorelFile>(mergeContext, stage.Folder(), kMainFile);
  if (ready) {
    into = std::make_unique<TVorelFile>(mergeContext, tableName, stage.Folder(), kMainFile);
    ready = into->IsOpen() || Failed(why, "The copy of " + tableName + " could not be opened.");
    const std::optional<fs::path> copiedAI = FindFileNoCase(stage.Folder(), additionalName);
    if (ready && copiedAI) {
      ready = intoAI->Open(copiedAI->filename().string()) == 0 ||
              Failed(why, "The copy of " + copiedAI->filename().string() + " could not be opened.");
    }
  }
  if (window_ != nullptr) window_->SetBusyCursor(false);
  if (!ready) {
    ShowMessage(MergeNotCreatedText(why));
    if (!why.empty()) DebugTrace("Merge File Into Open File: " + why);
    return false;
  }
  if (!OpenMergeSource(source, sourceAI, data, chosenName, kMergeIntoSourcePrefix)) return false;

  bool merged = true;
  bool shortNumber = false;
  bool packAI = false;
  // The end of the session (a close confirmed while the window's messages are let through, an
  // end signal) stops the merge at the next certificate: the open batch stays as it was.
  bool stopped = false;
  long mergedCount = 0;
  CertRecord record;
  CertRecord additional;
  source.SelectTag(1);
  const long total = source.Count(kCountLive);
  const bool any = total > 0;
  if (any) source.First(record);
  for (bool more = any; more; more = source.Next(record) == 0) {
    if (window_ != nullptr) window_->ProcessPendingMessages();
    if (ProgramEndRequested()) {
      stopped = true;
      merged = false;
      break;
    }
    const std::string number = record.certNumber.Str();
    if (const std::optional<std::string> failure = ShortNumberFailure(record, chosenName)) {
      ShowMessage(*failure);
      shortNumber = true;
      merged = false;
      break;
    }
    int rc = mergeAppend_(*into, record);
    if (rc == 2) rc = into->Update(record, number);
    if (rc != 0) {
      merged = false;
      break;
    }
    if (sourceAI.IsOpen() && sourceAI.Holds(number) && sourceAI.Seek(additional, number) == 0) {
      if (!intoAI->IsOpen() && intoAI->Open(additionalName) != 0) {
        merged = false;
        break;
      }
      rc = mergeAppend_(*intoAI, additional);
      if (rc == 2) rc = intoAI->Update(additional, number);
      if (rc != 0) {
        merged = false;
        break;
      }
    } else if (intoAI->IsOpen() && intoAI->Holds(number)) {
      // The chosen batch's certificate has no additional information: the open batch's goes.
      if (intoAI->Delete(number) != 0) {
        merged = false;
        break;
      }
      packAI = true;
    }
    ++mergedCount;
  }
  if (!merged && !shortNumber && !stopped) ShowMessage(CertificateFailure(record, chosenName));
  // The chosen batch was only read: its close has nothing of its own to write.
  static_cast<void>(source.Close());
  static_cast<void>(sourceAI.Close());
  if (merged && packAI && intoAI->Pack() != 0) {
    merged = Failed(why, "The merged copy of " + additionalName + " could not be packed.");
  }
  if (merged && (into->Flush() != 0 || (intoAI->IsOpen() && intoAI->Flush() != 0))) {
    merged = Failed(why, "The merged copies of the tables of " + tableName + " could not be written to their end.");
  }
  into.reset();
  intoAI.reset();
  // The open batch's own tables were only held while their copies changed.
  static_cast<void>(holdMain.Close());
  static_cast<void>(holdAI.Close());
  if (merged && !SwapIntoFolder(stage.Folder(), data, SwapBackupFolder(data, batch), StagedFileNames(stage.Folder()), &why)) {
    DebugTrace("Merge File Into Open File: " + why);
    merged = false;
  }
  if (stopped) {
    stage.HideBusy();
    const std::string howFar = CountOf(mergedCount, total, "certificate", "certificates");
    SayStoppedBySessionEnd(SessionEndStopMessage("The merge of " + UpperAscii(chosenName) + " into " + tableName,
                                                 howFar, tableName + " is as it was before the merge"));
    actionLog_.LogAction(openTable, SessionEndStopLogLine(action_text::kFileMergeIntoOpen, howFar));
    return false;
  }
  if (!merged) {
    ShowMessage(MergeNotCreatedText(why));
    return false;
  }

  // The merge log and the action log are the open batch's.
  currentFileName_ = openName;
  WriteMergeLog({chosenName});
  CloseDatabase();
  stage.HideBusy();
  OfferOriginalsDeletion(kDeleteMergedQuestion, data, {chosenName});
  LogAction(action_text::kFileMergeIntoOpen);
  return true;
}

}  // namespace plox
