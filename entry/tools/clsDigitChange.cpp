#include "entry/tools/clsDigitChange.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/dialogs/SeqCheckRules.h"
#include "common/platform/batch_files.h"
#include "common/platform/file_renames.h"
#include "common/platform/paths.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

std::string Trimmed(std::string_view text) { return trim_left(trim_right(text)); }

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The table, index and memo files of a table, found in any letter case.
std::vector<fs::path> TableFiles(const fs::path& table) {
  std::vector<fs::path> files;
  const std::string stem = table.stem().string();
  for (const char* kind : {".DBF", ".CDX", ".FPT"}) {
    if (std::optional<fs::path> found = FindFileNoCase(table.parent_path(), stem + kind)) files.push_back(*found);
  }
  return files;
}

// The six-digit numbers of a table's live rows within the range, ascending.
void CollectNumbers(TVorelFile& table, const TDigitChangeSpec& spec, std::set<std::string>& numbers) {
  CertRecord row;
  table.SelectTag(1);
  for (int rc = table.First(row); rc == 0; rc = table.Next(row)) {
    const std::string number = Trimmed(row.certNumber.View());
    if (number.size() != 6 || !AllDigits(number)) continue;
    const uint32_t n = TSequenceCheckRules::TextToNumber(number);
    if (n >= spec.begin && n <= spec.end) numbers.insert(number);
  }
}

// One number's change in one table under the duplicate rule. `otherDeleted` says, for the
// additional-information table under rule 2, that the certificate that held the new number was
// deleted: its additional information goes with it. Answers whether every step succeeded;
// `collision` tells (for the certificate table) that the new number was held already.
bool ChangeInTable(TVorelFile& table, const std::string& old, const std::string& changed, int rule, bool otherDeleted,
                   bool& collision) {
  collision = false;
  if (!table.Holds(old)) {
    if (rule == kDeleteOther && otherDeleted && table.Holds(changed)) return table.Delete(changed) == 0;
    return true;
  }
  collision = table.Holds(changed);
  switch (rule) {
    case kKeepBoth:
      if (collision) return true;
      return table.Renumber(old, changed) == 0;
    case kDeleteChanged:
      if (collision) return table.Delete(old) == 0;
      return table.Renumber(old, changed) == 0;
    default:
      // The row that holds the new number goes first: the unique number order holds one row of a
      // number, and the changed row must be the one that stays.
      if (collision && table.Delete(changed) != 0) return false;
      return table.Renumber(old, changed) == 0;
  }
}

}  // namespace

std::string ChangedNumber(const std::string& old, const TDigitChangeSpec& spec) {
  std::string changed = old;
  for (size_t i = 0; i < spec.digits.size() && i < changed.size(); ++i) {
    if (spec.digits[i] != '\0') changed[i] = spec.digits[i];
  }
  return changed;
}

// ---- TDigitChanger ----------------------------------------------------------------------------

TDigitChanger::TDigitChanger(TVorelFile& certFile, TVorelFile* aiFile) : certFile_(certFile), aiFile_(aiFile) {}

bool TDigitChanger::ChangeCopies(TVorelFile& cert, TVorelFile* ai, const TDigitChangeSpec& spec, std::string* why) {
  std::set<std::string> numbers;
  CollectNumbers(cert, spec, numbers);
  if (ai != nullptr) CollectNumbers(*ai, spec, numbers);
  // Ascending, as the range's integers run: a row changed to a number further on meets itself
  // there, and a number changed to itself is passed over.
  for (const std::string& old : numbers) {
    const std::string changed = ChangedNumber(old, spec);
    if (changed == old) continue;
    if (beforeNumber) beforeNumber(old);
    bool collision = false;
    if (!ChangeInTable(cert, old, changed, spec.rule, false, collision)) {
      if (why) *why = "certificate " + old + " could not be changed to " + changed;
      return false;
    }
    // Under rule 0 a certificate that keeps its number keeps its additional information too.
    if (ai == nullptr || (spec.rule == kKeepBoth && collision)) continue;
    const bool otherDeleted = spec.rule == kDeleteOther && collision;
    bool aiCollision = false;
    if (!ChangeInTable(*ai, old, changed, spec.rule, otherDeleted, aiCollision)) {
      if (why) *why = "the additional information of " + old + " could not be changed to " + changed;
      return false;
    }
  }
  const bool written = cert.Flush() == 0 && cert.Pack() == 0 && (ai == nullptr || (ai->Flush() == 0 && ai->Pack() == 0));
  if (!written && why) *why = "the changed tables could not be written";
  return written;
}

bool TDigitChanger::Run(const TDigitChangeSpec& spec, std::string* why) {
  if (!certFile_.IsOpen()) {
    if (why) *why = "no batch is open";
    return false;
  }
  const fs::path certTable = certFile_.TablePath();
  const fs::path data = certTable.parent_path();
  const std::string certName = certFile_.FileName();
  const bool hasAI = aiFile_ != nullptr && aiFile_->IsOpen();
  const std::string aiName = hasAI ? aiFile_->FileName() : std::string();
  const fs::path aiTable = hasAI ? aiFile_->TablePath() : fs::path();
  const std::string batch = certTable.stem().string();
  const fs::path staging = data / ("~digits-" + batch + ".tmp$");
  const fs::path backup = data / ("~digits-" + batch + ".bak$");
  // A change of the batch's files that a program stopped while they took their places (this
  // change, a merge, a restore) is undone before the tables are copied: the copy would take a
  // table without its index, or an index without its table. One still running elsewhere, or one
  // that cannot be undone, refuses the change with its cause.
  std::string refusal;
  if (!RecoverInterruptedSwaps(data, IsBatchName(batch) ? batch : batch + ".", &refusal)) {
    ShowMessage(kDigitsEarlierChangeUnfinished + certTable.string() + ": " + refusal);
    if (why) *why = refusal;
    return false;
  }
  // Left with files when nothing records what they replaced: they may be the only copies.
  if (!RemoveEmptyBackupFolder(backup)) {
    if (why) *why = "the files of an earlier change are still in " + backup.string();
    return false;
  }
  const auto reopen = [&] {
    const bool certOpen = certFile_.Open(certName) == 0;
    const bool aiOpen = !hasAI || aiFile_->Open(aiName) == 0;
    if (certOpen) certFile_.SelectTag(1);
    if (hasAI && aiOpen) aiFile_->SelectTag(1);
    return certOpen && aiOpen;
  };

  // The tables close so that their indexes are written whole before the copy, and open again at
  // once: they stay held while their copies change. A table that could not be written whole is
  // not copied.
  const bool closed = certFile_.Close() == 0;
  const bool aiClosed = !hasAI || aiFile_->Close() == 0;
  bool ok = closed && aiClosed;
  if (!ok && why) *why = "the batch's tables could not be written before they were copied";
  ok = ok && MakeStagingFolder(staging, why);
  std::vector<fs::path> files = TableFiles(certTable);
  if (hasAI) {
    const std::vector<fs::path> more = TableFiles(aiTable);
    files.insert(files.end(), more.begin(), more.end());
  }
  for (const fs::path& file : ok ? files : std::vector<fs::path>()) {
    if (!CopyIntoStaging(file, staging, why)) {
      ok = false;
      break;
    }
  }
  if (!reopen()) {
    RemoveStagingFolder(staging);
    if (why) *why = "the batch's tables could not be opened again";
    return false;
  }
  if (ok) {
    xbase::Code4 context;
    TVorelFile cert(context, certName, staging, kMainFile);
    TVorelFile ai(context, staging, kMainFile);
    ok = cert.IsOpen() && (!hasAI || ai.Open(aiName) == 0);
    if (!ok && why) *why = "the copies of the batch's tables could not be opened";
    ok = ok && ChangeCopies(cert, hasAI ? &ai : nullptr, spec, why);
    const bool copiesWritten = cert.Close() == 0 && ai.Close() == 0;
    if (ok && !copiesWritten && why) *why = "the changed copies could not be written";
    ok = ok && copiesWritten;
  }
  if (!ok) {
    RemoveStagingFolder(staging);
    return false;
  }
  if (beforeSwap) beforeSwap();
  // Only read since they were opened again: their close has nothing of theirs to write.
  static_cast<void>(certFile_.Close());
  if (hasAI) static_cast<void>(aiFile_->Close());
  const bool swapped = SwapIntoFolder(staging, data, backup, StagedFileNames(staging), why);
  if (!swapped) RemoveStagingFolder(staging);
  const bool reopened = reopen();
  if (swapped && !reopened && why) *why = "the changed tables could not be opened";
  return swapped;
}

// ---- TDigitChangeRules ------------------------------------------------------------------------

TDigitChangeRules::TDigitChangeRules(CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile)
    : buffer_(buffer), aiFile_(aiFile), certFile_(certFile) {
  change = [this](const TDigitChangeSpec& spec, std::string* why) {
    return TDigitChanger(certFile_, aiFile_).Run(spec, why);
  };
}

DigitFocus TDigitChangeRules::BeginChange() const {
  if (Trimmed(beginText).size() >= static_cast<size_t>(TSequenceCheckRules::kMaxLength)) {
    return {DigitControl::EndEdit, 0};
  }
  return {};
}

void TDigitChangeRules::EditExit(DigitControl edit) {
  std::string& text = edit == DigitControl::EndEdit ? endText : beginText;
  const std::string trimmed = Trimmed(text);
  // Only a number is padded: a text with a blank between its digits stays as typed, for Change
  // Digits to refuse.
  if (AllDigits(trimmed) && trimmed.size() != static_cast<size_t>(TSequenceCheckRules::kMaxLength)) {
    text = TSequenceCheckRules::NumberText(TSequenceCheckRules::TextToNumber(trimmed));
  }
}

DigitFocus TDigitChangeRules::DigitClick(int index, bool nowChecked) {
  if (index < 0 || index >= kDigits) return {};
  checked[static_cast<size_t>(index)] = nowChecked;
  if (nowChecked) return {DigitControl::ValueEdit, index};
  values[static_cast<size_t>(index)].clear();
  return {};
}

DigitFocus TDigitChangeRules::AllBtnClick() {
  certFile_.SelectTag(1);
  if (certFile_.First(buffer_) == 0) {
    beginText = Trimmed(buffer_.certNumber.View());
    if (certFile_.Last(buffer_) == 0) endText = Trimmed(buffer_.certNumber.View());
    certFile_.First(buffer_);
  }
  return {DigitControl::EndEdit, 0};
}

bool TDigitChangeRules::ChangeBtnClick(DigitFocus& focus) {
  const std::string begin = Trimmed(beginText), end = Trimmed(endText);
  if (begin.empty() || end.empty()) {
    ShowMessage(kDigitBlankNumber);
    focus = {begin.empty() ? DigitControl::BeginEdit : DigitControl::EndEdit, 0};
    return false;
  }
  if (!AllDigits(begin) || !AllDigits(end)) {
    ShowMessage(kDigitNotANumber);
    focus = {AllDigits(begin) ? DigitControl::EndEdit : DigitControl::BeginEdit, 0};
    return false;
  }
  TDigitChangeSpec spec;
  spec.begin = TSequenceCheckRules::TextToNumber(begin);
  spec.end = TSequenceCheckRules::TextToNumber(end);
  if (spec.end < spec.begin) {
    ShowMessage(kBeginGreaterThanEnd);
    beginText.clear();
    endText.clear();
    focus = {DigitControl::BeginEdit, 0};
    return false;
  }
  if (std::none_of(checked.begin(), checked.end(), [](bool c) { return c; })) {
    ShowMessage(kDigitNoneChecked);
    focus = {DigitControl::DigitBox, 0};
    return false;
  }
  for (int i = 0; i < kDigits; ++i) {
    if (!checked[static_cast<size_t>(i)]) continue;
    const std::string value = Trimmed(values[static_cast<size_t>(i)]);
    if (value.size() != 1 || !AllDigits(value)) {
      ShowMessage(kDigitValueBlank);
      focus = {DigitControl::ValueEdit, i};
      return false;
    }
    spec.digits[static_cast<size_t>(i)] = value[0];
  }
  spec.rule = std::clamp(duplicateRule, 0, 2);

  UserDialogs().ShowBusy(kChangingDigitsCaption, kChangingDigitsText);
  std::string why;
  const bool changed = change(spec, &why);
  UserDialogs().HideBusy();
  if (!changed) {
    if (!why.empty()) DebugTrace("Change Certificate Digits: " + why);
    ShowMessage(kDigitsNotChanged);
  } else {
    ShowMessage(kDigitsChangedText[spec.rule]);
  }
  focus = {};
  if (certFile_.IsOpen() && certFile_.Count(kCountLive) < 1 && setMenuState) setMenuState(2);
  return true;
}

}  // namespace plox
