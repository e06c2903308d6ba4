// The files of the editor's record model besides the plain load: the swap copy written after
// every record save and the crash recovery that puts one back, the reject editor's working file
// TEMPREJ.QRJ, the saves of a close with save, and the two merges that carry edited rejects back
// into the batch's .QIN.
//
// Every file is written complete under a temporary name and renamed over its final name, so a
// crash leaves each file either as it was or as it was meant to be. The merges never move the
// .QIN away: the new .QIN replaces it in one rename once it is complete.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "coding/engine/quil_files.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/text_lines.h"
#include "coding/frontend/QuilFileNames.h"
#include "coding/frontend/clsQuilEdit.h"
#include "common/base/ProgressDialog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/file_renames.h"
#include "common/platform/write_faults.h"

namespace fs = std::filesystem;

namespace plox::quil {

namespace {

constexpr const char* kWorkFileName = "TEMPREJ.QRJ";
constexpr const char* kRejectSwapName = "TEMPREJ.SWC";
constexpr const char* kRejectKeptName = "TEMPREJ.$QI";
constexpr const char* kRejectSetAsideName = "TEMPREJ.QR$";
constexpr const char* kRejectBackupName = "QUILIN.BAK";
constexpr size_t kRejectLineWidth = 20;
constexpr size_t kVrjLineWidth = 263;
constexpr char kEndOfFileMark = '\x1a';

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Removes a file that is there; true when it is gone.
bool RemoveIfThere(const std::string& path) {
  std::error_code ec;
  io::Remove(path, ec);
  return !ec;
}

bool Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  io::Rename(from, to, ec);
  return !ec;
}

// Every record of a .QIN-layout file through the first stage's input reader, 261 characters each.
// False, with the message that names it, at a line that cannot be read as a record.
bool ReadInputRecords(const std::string& path, std::vector<std::string>& records) {
  CloseQuilInput();
  if (!OpenQuilInput(path)) return false;
  records.clear();
  std::string record;
  int read = 0;
  while ((read = ReadQuilInputRecord(record)) > 0) records.push_back(record);
  CloseQuilInput();
  if (read < 0) ShowMessage(UnreadableInputMessage());
  return read == 0;
}

std::string Fit261(std::string_view text) {
  std::string line(text.substr(0, kEditRecordWidth));
  line.resize(kEditRecordWidth, ' ');
  return line;
}

void AppendRecord(std::string& bytes, std::string_view record) {
  bytes += Fit261(record);
  bytes += "\r\n";
}

std::string CertificateField(std::string_view line) {
  return line.size() >= 12 ? std::string(line.substr(6, 6)) : std::string(line.size() > 6 ? line.substr(6) : "");
}

// The certificate of a reject list line: its characters 3 to 8.
std::string ListedCertificate(std::string_view line) {
  return line.size() > 3 ? std::string(line.substr(3, 6)) : std::string();
}

// The reject list: its lines, each cut at 20 characters without trailing blanks; an empty line
// ends it.
std::vector<std::string> ReadRejectList(const std::vector<std::string>& lines) {
  std::vector<std::string> list;
  for (const std::string& line : lines) {
    std::string cut = trim_right(std::string_view(line).substr(0, kRejectLineWidth));
    if (cut.empty()) break;
    list.push_back(std::move(cut));
  }
  return list;
}

// Writes the records, each with CR LF, through a temporary file renamed over the path; a
// block of the bytes at a time, so that the list is never copied whole.
bool WriteRecords(const std::string& path, const std::vector<std::string>& records) {
  constexpr size_t kBlock = 1 << 20;
  AtomicFile out{fs::path(path)};
  if (!out.Open()) return false;
  std::string block;
  block.reserve(kBlock + kEditRecordWidth + 2);
  for (const std::string& record : records) {
    AppendRecord(block, record);
    if (block.size() >= kBlock) {
      if (!out.Write(block)) return false;
      block.clear();
    }
  }
  return out.Write(block) && out.Commit();
}

void ShowNotSaved(const std::string& path) {
  ShowMessage("File " + fs::path(path).filename().string() + " could not be saved.");
}

}  // namespace

// Names ------------------------------------------------------------------------------------------

std::string TQuilEdit::BasePath() const {
  fs::path base(fileName_);
  base.replace_extension();
  return base.string();
}

std::string TQuilEdit::DataFolder() const {
  const fs::path folder = fs::path(fileName_).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

bool TQuilEdit::RecoverBatchSwaps() const {
  std::string why;
  if (RecoverSwapOfBatch(DataFolder() / fs::path(fileName_).filename(), why)) return true;
  ShowMessage(kEditSwapUnfinishedPrefix + BasePath() + ": " + why);
  return false;
}

std::string TQuilEdit::BatchFile(const std::string& kind) const {
  return ExistingFile(fs::path(BasePath() + kind)).string();
}

std::string TQuilEdit::WorkFilePath() const { return (fs::path(DataFolder()) / kWorkFileName).string(); }

namespace {

// The names of a crash kind's files: the swap copy, the kept copy and the set-aside file. Kinds
// 1 and 2 follow the edited file's base name; kind 3's TEMPREJ files lie in the data folder.
struct CrashKindNames {
  const char* swap;
  const char* kept;
  const char* setAside;
};
constexpr CrashKindNames kCrashKindNames[] = {
    {".SQI", ".$QI", ".QI$"},
    {".SVR", ".$VR", ".VR$"},
    {kRejectSwapName, kRejectKeptName, kRejectSetAsideName},
};

std::string CrashKindPath(const std::string& base, const std::string& folder, int kind,
                          const char* CrashKindNames::*which) {
  if (kind < kCrashInput || kind > kCrashRejects) return {};
  const char* name = kCrashKindNames[kind - 1].*which;
  return kind == kCrashRejects ? (fs::path(folder) / name).string() : base + name;
}

}  // namespace

std::string TQuilEdit::SwapPath(int kind) const {
  return CrashKindPath(BasePath(), DataFolder(), kind, &CrashKindNames::swap);
}

std::string TQuilEdit::KeptPath(int kind) const {
  return CrashKindPath(BasePath(), DataFolder(), kind, &CrashKindNames::kept);
}

std::string TQuilEdit::SetAsidePath(int kind) const {
  return CrashKindPath(BasePath(), DataFolder(), kind, &CrashKindNames::setAside);
}

std::string TQuilEdit::RecoveredPath(int kind) const { return kind == kCrashRejects ? WorkFilePath() : fileName_; }

std::string TQuilEdit::ListBytes() const {
  std::string bytes;
  bytes.reserve(lines_.size() * (kEditRecordWidth + 2));
  for (const std::string& line : lines_) AppendRecord(bytes, line);
  return bytes;
}

// Crash recovery ---------------------------------------------------------------------------------

int TQuilEdit::OwnKind() const {
  return mode_ == kEditVorelRejects ? kCrashVrj : mode_ == kEditQuilRejects ? kCrashRejects : kCrashInput;
}

int TQuilEdit::FindCrashFile() const {
  const int kind = OwnKind();
  return Exists(SwapPath(kind)) ? kind : kNoCrash;
}

bool TQuilEdit::RestoreCrashFile(int kind) {
  const std::string swap = SwapPath(kind);
  const std::string target = RecoveredPath(kind);
  const std::string setAside = SetAsidePath(kind);
  if (swap.empty() || !Exists(swap)) return false;
  if (!RemoveIfThere(setAside)) return false;
  const bool hadTarget = Exists(target);
  if (hadTarget && !Rename(target, setAside)) return false;
  if (!Rename(swap, target)) {
    if (hadTarget) Rename(setAside, target);
    return false;
  }
  return true;
}

bool TQuilEdit::RecoverFromCrash() {
  const int kind = FindCrashFile();
  if (kind == kNoCrash) return true;
  if (kind == kCrashRejects) {
    // The TEMPREJ files carry no batch name: a copy whose records are not all records of this
    // batch's .QIN was left by another batch and is never put back here.
    std::vector<std::string> swapped, input;
    const bool ours = ReadTextLines(SwapPath(kind), swapped) && ReadInputRecords(BatchFile(".QIN"), input) &&
                      [&] {
                        std::set<std::string> heads;
                        for (const std::string& record : input) heads.insert(record.substr(0, 12));
                        bool any = false;
                        for (const std::string& line : swapped) {
                          if (trim_right(line).empty()) continue;
                          if (line.size() < 12 || heads.count(line.substr(0, 12)) == 0) return false;
                          any = true;
                        }
                        return any;
                      }();
    if (!ours) {
      if (!AskYesNo(kForeignRejectCopyQuestion)) return false;
      RemoveIfThere(KeptPath(kind));
      Rename(SwapPath(kind), KeptPath(kind));
      return true;
    }
  }
  if (!AskYesNo(kCrashRecoveryQuestion)) return true;
  if (!RestoreCrashFile(kind)) {
    // The copy stays where it is, for another try: this editor would overwrite it.
    ShowMessage(kCrashNotRestored);
    return false;
  }
  crashKind_ = kind;
  mode_ = kind;
  ShowMessage(kFileRestored);
  return true;
}

// Swap copies ------------------------------------------------------------------------------------

std::string SwapCopyNotWrittenMessage(const std::string& fileName) {
  return "Crash recovery file " + fileName +
         " could not be written.\nChanges are not kept for crash recovery until the file is saved.";
}

bool TQuilEdit::WriteSwapFile() { return !swapWriting_ || WriteOwnSwapCopy(); }

bool TQuilEdit::WriteOwnSwapCopy() {
  if (lines_.empty()) return true;
  const std::string swap = SwapPath(OwnKind());
  if (WriteRecords(swap, lines_)) {
    swapWritten_ = true;
    return true;
  }
  // Once: a full drive would otherwise say it at every record.
  if (!swapFailureSaid_) {
    swapFailureSaid_ = true;
    ShowMessage(SwapCopyNotWrittenMessage(fs::path(swap).filename().string()));
  }
  return false;
}

void TQuilEdit::RetireSwapFiles() {
  if (keepSwapCopy_) return;
  const std::string swap = SwapPath(OwnKind());
  // The rename replaces the kept copy in one step.
  if (Exists(swap)) Rename(swap, KeptPath(OwnKind()));
}

void TQuilEdit::RetireOwnSwapCopy() {
  keepSwapCopy_ = false;
  const std::string swap = SwapPath(OwnKind());
  if (!Exists(swap) || Rename(swap, KeptPath(OwnKind()))) return;
  // Where the kept copy cannot take it, the copy goes all the same: its records are saved.
  RemoveIfThere(swap);
}

// Saves ------------------------------------------------------------------------------------------

void TQuilEdit::KeepSwapCopy() {
  keepSwapCopy_ = true;
  static_cast<void>(WriteOwnSwapCopy());  // a copy that cannot be written is said there
}

void TQuilEdit::KeepSwapCopyAtEnd() {
  if (!swapWritten_ && Exists(SwapPath(OwnKind()))) {
    keepSwapCopy_ = true;
    return;
  }
  KeepSwapCopy();
}

void TQuilEdit::MarkAllCoded() {
  for (std::string& line : lines_) line[43] = '2';
  if (!lines_.empty()) current_ = lines_[static_cast<size_t>(index_)];
}

namespace {

// Writes a save; on failure its message.
bool WriteSave(const std::string& path, const std::vector<std::string>& records) {
  if (WriteRecords(path, records)) return true;
  ShowNotSaved(path);
  return false;
}

}  // namespace

bool TQuilEdit::RemoveStaleOutputs(std::initializer_list<const char*> kinds) const {
  bool removed = true;
  for (const char* kind : kinds) {
    const std::string path = BatchFile(kind);
    // An output left beside the saved file would be taken for its result: a save that cannot
    // remove it is said to have failed.
    if (Exists(path) && !RemoveIfThere(path)) removed = ShowEngineError(2, path);
  }
  return removed;
}

bool TQuilEdit::SaveInputFile() {
  const std::string target = ExistingFile(fs::path(fileName_)).string();
  if (!WriteSave(target, lines_)) {
    KeepSwapCopy();
    return false;
  }
  RetireOwnSwapCopy();
  // The outputs of earlier runs no longer match the input.
  return RemoveStaleOutputs({".QRJ", ".OIN", ".OBX", ".RAR"});
}

bool TQuilEdit::SaveVrjFile() {
  // A merge of the rejects that a program stopped while the files took their places may have set
  // the .VRJ aside with the .QIN: both are back before the edited rejects replace the .VRJ, or the
  // .QIN could not come back beside them.
  if (!RecoverBatchSwaps()) {
    KeepSwapCopy();
    return false;
  }
  const std::string target = ExistingFile(fs::path(BasePath() + ".VRJ")).string();
  if (!WriteSave(target, lines_)) {
    KeepSwapCopy();
    return false;
  }
  RetireOwnSwapCopy();
  return RemoveStaleOutputs({".QRJ", ".OIN", ".OBX"});
}

bool TQuilEdit::SaveRejectFile() {
  if (updateMaybes_ && messagesPresent_) {
    UpdateMaybes();
    updateMaybes_ = false;
  }
  if (!WriteSave(WorkFilePath(), lines_) || MergeRejects() != 0) {
    KeepSwapCopy();
    return false;
  }
  RetireOwnSwapCopy();
  return true;
}

// The reject editor's working file ---------------------------------------------------------------

int TQuilEdit::BuildRejectWorkFile() {
  const std::string rejectPath = ExistingFile(fs::path(fileName_)).string();
  std::vector<std::string> rejectLines;
  if (!Exists(rejectPath) || !ReadTextLines(rejectPath, rejectLines)) {
    ShowMessage(kQrjNotFound);
    return 0;
  }
  std::vector<std::string> input;
  if (!ReadInputRecords(BatchFile(".QIN"), input)) return 0;
  // Each listed certificate is looked for in the whole .QIN, whatever the order of the two files,
  // and taken once, however often the list names it.
  std::map<std::string, size_t> firstOf;
  for (size_t i = 0; i < input.size(); ++i) firstOf.emplace(CertificateField(input[i]), i);
  std::string bytes;
  std::set<std::string> taken;
  std::vector<std::string> missing;
  int count = 0;
  for (const std::string& line : ReadRejectList(rejectLines)) {
    const std::string certificate = ListedCertificate(line);
    if (!taken.insert(certificate).second) continue;
    const auto found = firstOf.find(certificate);
    if (found == firstOf.end()) {
      missing.push_back(certificate);
      continue;
    }
    std::string record = input[found->second];
    record[43] = '2';
    AppendRecord(bytes, record);
    ++count;
  }
  if (!WriteFileAtomically(WorkFilePath(), bytes)) {
    ShowNotSaved(WorkFilePath());
    return 0;
  }
  if (!missing.empty()) {
    std::string text = kListedNotInInput;
    for (size_t i = 0; i < missing.size(); ++i) text += (i == 0 ? "" : ", ") + missing[i];
    ShowMessage(text);
  }
  return count;
}

bool TQuilEdit::LoadRejectRecords() {
  if (crashKind_ != kCrashRejects && BuildRejectWorkFile() == 0) return false;
  return LoadFile(WorkFilePath());
}

// The reject merge -------------------------------------------------------------------------------

int TQuilEdit::MergeRejects() {
  const std::string qinPath = BatchFile(".QIN");
  const std::string qrjPath = BatchFile(".QRJ");
  std::vector<std::string> input, editedLines;
  if (!ReadInputRecords(qinPath, input) || !ReadTextLines(WorkFilePath(), editedLines)) {
    ShowNotSaved(qinPath);
    return 1;
  }
  // The edited records, read to the end of the working file; the first edited record of a
  // certificate takes the place of the first .QIN record of that certificate.
  std::vector<std::string> edited;
  for (const std::string& line : editedLines)
    if (!trim_right(line).empty()) edited.push_back(Fit261(line));
  std::map<std::string, size_t> editedOf;
  for (size_t i = 0; i < edited.size(); ++i) editedOf.emplace(CertificateField(edited[i]), i);
  std::vector<bool> placed(edited.size(), false);
  std::string newQin, newQrj;
  newQin.reserve((input.size() + edited.size()) * (kEditRecordWidth + 2));
  for (const std::string& old : input) {
    const auto partner = editedOf.find(CertificateField(old));
    if (partner != editedOf.end() && !placed[partner->second]) {
      placed[partner->second] = true;
      AppendRecord(newQin, edited[partner->second]);
      newQrj += MakeQrjLine(old) + "\r\n";
    } else {
      // A listed record without an edited partner keeps its old record.
      AppendRecord(newQin, old);
    }
  }
  for (size_t i = 0; i < edited.size(); ++i)
    if (!placed[i]) AppendRecord(newQin, edited[i]);

  // Both new files are complete before either replaces its old file; the old .QIN stays the
  // batch's input under its name until the new one is renamed over it.
  AtomicFile qinOut(qinPath), qrjOut(qrjPath);
  const bool withRejects = !edited.empty();
  bool written = qinOut.Open() && qinOut.Write(newQin);
  if (withRejects) written = written && qrjOut.Open() && qrjOut.Write(newQrj);
  const std::string backup = (fs::path(DataFolder()) / kRejectBackupName).string();
  if (!written || !CopyFileAtomically(qinPath, backup) || !qinOut.Commit()) {
    qinOut.Discard();
    qrjOut.Discard();
    ShowNotSaved(qinPath);
    return 1;
  }
  const bool listDone = withRejects ? qrjOut.Commit() : RemoveIfThere(qrjPath);
  if (!listDone) {
    // The new .QIN without its reject list would be worked as if nothing were rejected: the
    // batch goes back to its files before the merge. The step that failed (the new list's
    // commit, the old list's removal) has left the old .QRJ as it was; the old .QIN comes back
    // from its copy by a rename, which a drive that has filled still allows (QUILIN.BAK, made by
    // this merge, then goes with it).
    const bool restored = Rename(backup, qinPath) || CopyFileAtomically(backup, qinPath);
    ShowNotSaved(qrjPath);
    // The merged .QIN stays when it could not be put back: that is said too.
    if (!restored) ShowNotSaved(qinPath);
    return 1;
  }
  return 0;
}

// The .VRJ merge ---------------------------------------------------------------------------------

std::string DuplicateVrjRecordsMessage(const std::string& fileName, int records) {
  return std::string(kDuplicateVrjRecords) + "\nThe records left out, with the corrections made to them, are in " +
         fileName + ", which holds " + std::to_string(records) + (records == 1 ? " record." : " records.");
}

int TQuilEdit::MergeVrjIntoQin() {
  const int total = std::max(Count(), 1);
  int answer = AskConfirmation(kFinishedAllRejectsQuestion);
  if (answer != mrYes) return answer;
  answer = AskConfirmation(kMergeVrjQuestion);
  if (answer != mrYes) return answer;

  // A merge that a program stopped while its files took their places is undone before the batch
  // is read: its backup folder may hold the only copy of the .QIN.
  if (!RecoverBatchSwaps()) return mrNo;

  TProgressDialog progress;
  progress.SetProgressTitle(kMergingVrjTitle);
  progress.Execute();

  const std::string qinPath = BatchFile(".QIN");
  const std::string vrjPath = ExistingFile(fs::path(BasePath() + ".VRJ")).string();
  std::vector<std::string> input, vrjLines;
  if (!ReadInputRecords(qinPath, input) || !ReadTextLines(vrjPath, vrjLines)) {
    progress.setPosition(99);
    ShowNotSaved(qinPath);
    return mrNo;
  }
  std::vector<std::string> vrj;
  for (const std::string& line : vrjLines)
    if (!trim_right(line).empty()) vrj.push_back(Fit261(std::string_view(line).substr(0, kVrjLineWidth)));
  std::set<std::string> inInput;
  for (const std::string& record : input) inInput.insert(CertificateField(record));

  std::string newQin, leftOut;
  newQin.reserve((input.size() + vrj.size()) * (kEditRecordWidth + 2));
  size_t next = 0;
  int count = 0;
  bool duplicate = false;
  // A .VRJ record is written before the first input record with a greater certificate; one whose
  // certificate the .QIN holds is left out (the .QIN version stays) and kept in the batch's file
  // of duplicate records.
  auto takeVrj = [&] {
    const std::string& record = vrj[next++];
    // A record that begins with the end-of-file mark would end the .QIN for its readers there.
    const bool endMark = record[0] == kEndOfFileMark;
    if (endMark || inInput.count(CertificateField(record)) != 0) {
      duplicate = duplicate || !endMark;
      AppendRecord(leftOut, record);
      return;
    }
    AppendRecord(newQin, record);
    ++count;
    progress.setPosition(std::min(count * 100 / total, 98));
  };
  for (const std::string& record : input) {
    const std::string certificate = CertificateField(record);
    while (next < vrj.size() && certificate.compare(CertificateField(vrj[next])) > 0) takeVrj();
    AppendRecord(newQin, record);
  }
  while (next < vrj.size()) takeVrj();

  // The .VRJ goes once the merge is done, so that the batch leaves the reject state. The records
  // left out keep the coder's corrections: they are added to the end of the duplicates file
  // beside the batch, in the .VRJ layout. The new .QIN, the duplicates file and the .VRJ gone
  // take effect together: made in a staging folder beside the batch's files and swapped in all
  // at once, so that a merge that cannot be completed leaves the batch's files as they were.
  const std::string duplicatesPath = ExistingFile(fs::path(BasePath() + kVrjDuplicatesKind)).string();
  std::string duplicates;
  bool merged = leftOut.empty() || !Exists(duplicatesPath) || ReadWholeFile(duplicatesPath, duplicates);
  if (!leftOut.empty()) {
    if (!duplicates.empty() && duplicates.back() != '\n') duplicates += "\r\n";
    duplicates += leftOut;
  }
  const std::string base = fs::path(BasePath()).filename().string();
  const fs::path staging = fs::path(DataFolder()) / ("~vrjmerge-" + base + ".tmp$");
  const fs::path backup = fs::path(DataFolder()) / ("~vrjmerge-" + base + ".bak$");
  const std::string qinName = fs::path(qinPath).filename().string();
  const std::string duplicatesName = fs::path(duplicatesPath).filename().string();
  // What a merge stopped in its swap had set aside is back in place by now (above, and by the
  // staging folder's own recovery); its backup folder then holds only what that merge replaced.
  merged = merged && MakeStagingFolder(staging);
  if (merged) RemoveStagingFolder(backup);
  merged = merged && WriteFileAtomically(staging / qinName, newQin) &&
           (leftOut.empty() || WriteFileAtomically(staging / duplicatesName, duplicates)) &&
           SwapIntoFolder(staging, DataFolder(), backup, StagedFileNames(staging), nullptr,
                          {fs::path(vrjPath).filename().string()});
  RemoveStagingFolder(staging);
  progress.setPosition(99);
  if (!merged) {
    ShowNotSaved(qinPath);
    return mrNo;
  }
  if (duplicate) {
    // Where the coder finds the records left out, and how many that file holds by now.
    ShowMessage(DuplicateVrjRecordsMessage(duplicatesName,
                                           static_cast<int>(std::count(duplicates.begin(), duplicates.end(), '\n'))));
  }
  return 1;
}

}  // namespace plox::quil
