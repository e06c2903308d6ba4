// The controller's tools that rewrite the input file and its companions line by line: the
// header update, the column replacement that undoes the manual-coding mark, the reset of the
// first certificate digit, the rebuild of the converter's reject file, the reader of a file's
// header line, and the list tests and search of the merge of .OBX files. Every new file is
// written under a temporary name and moved into place with the old one kept as .BAK.
#include <cstdlib>
#include <optional>
#include <system_error>

#include "coding/frontend/QuilFileNames.h"
#include "coding/frontend/QuilIntervalDialog.h"
#include "coding/frontend/QuilRecordLines.h"
#include "coding/frontend/clsQuil.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"

namespace plox::quil {

namespace {

constexpr size_t kMarkColumn = 43;  // the QUIL reject mark, from 0

// The text blank-padded or cut to the width.
std::string Width(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// `count` characters of the line from `position` (0-based); empty past its end.
std::string Chars(const std::string& line, size_t position, size_t count) {
  return position < line.size() ? line.substr(position, count) : std::string();
}

}  // namespace

// ---- the header line ----------------------------------------------------------------------------

bool TQuil::LoadHeaderFromQinFile(const fs::path& file) {
  LineReader reader;
  if (file.empty() || !reader.Open(ExistingOr(file))) return false;
  std::string line;
  if (!NextRecord(reader, line)) line.clear();
  // The state picker is made while the fields are set: its lists serve the state look-up.
  header_.LoadStates(tablePath_);
  header_.SetText(QuilHeaderField::DataYear, Chars(line, 0, 4));
  header_.SetText(QuilHeaderField::StateCode, Chars(line, 4, 2));
  header_.SetText(QuilHeaderField::CoderStatus, Chars(line, 12, 1));
  header_.SetText(QuilHeaderField::Lot, Chars(line, 13, 4));
  header_.SetText(QuilHeaderField::Section, Chars(line, 17, 1));
  header_.SetText(QuilHeaderField::Shipment, Chars(line, 18, 3));
  return true;
}

bool TQuil::EditHeader() {
  header_.ClearFields();
  // The state picker over the table folder (read once, with the header line or without it).
  if (!LoadHeaderFromQinFile(currentFileName_)) header_.LoadStates(tablePath_);
  if (RunQuilHeaderDialog({&header_, tablePath_}) != mrOk) return false;
  if (!RewriteHeaderLine()) {
    ShowMessage(kUpdateFailedMessage);
    return false;
  }
  if (!ReplaceWithBackup(Namesake(".UHD"), ExistingOr(currentFileName_))) {
    ShowMessage(kRenameFailedMessage);
    return false;
  }
  return true;
}

bool TQuil::RewriteHeaderLine() {
  const TQuilHeaderFields f = header_.Values();
  const std::string id = Width(f.dataYear, 4) + Width(f.stateCode, 2) + Width(f.coderStatus, 1) + Width(f.lot, 4) +
                         Width(f.section, 1) + Width(f.shipment, 3);
  return RewriteRecords(ExistingOr(currentFileName_), Namesake(".UHD"), kQinRecordWidth, [&](std::string& line) {
    line = id.substr(0, 6) + Chars(line, 6, 6) + id.substr(6) + Chars(line, 21, std::string::npos);
  });
}

// ---- column replacements --------------------------------------------------------------------

bool TQuil::UndoCodedMark(int column, int width, const std::string& newText, const std::string& oldText) {
  if (column < 1 || width < 0 || currentFileName_.empty()) return false;
  const size_t at = static_cast<size_t>(column - 1);
  const size_t n = static_cast<size_t>(width);
  const fs::path work = Namesake(".UPD");
  const bool written = RewriteRecords(ExistingOr(currentFileName_), work, kQinRecordWidth, [&](std::string& line) {
    // A line too short for the field is written as it is.
    if (line.size() < at + n) return;
    if (oldText.empty() || line.compare(at, n, oldText) == 0) line.replace(at, n, newText);
  });
  if (!written) return false;
  if (!ReplaceWithBackup(work, ExistingOr(currentFileName_))) {
    ShowMessage(kRenameFailedMessage);
    return false;
  }
  return true;
}

char TQuil::AskFirstDigit() {
  const TIntervalDialogAnswer answer = RunIntervalDialog({kFirstDigitCaption, kFirstDigitLabel, "1"});
  // Only Enter chooses: Esc and the close box leave the numbers as they are.
  if (answer.closedBy != IntervalClose::Enter) return ' ';
  const std::string text = trim(answer.text);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 3) return ' ';
  const int value = std::atoi(text.c_str());
  return value >= 0 && value <= 9 ? static_cast<char>('0' + value) : ' ';
}

bool TQuil::ResetFirstDigit(char digit, int column) {
  if (column < 1 || currentFileName_.empty()) return false;
  const size_t at = static_cast<size_t>(column - 1);
  auto put = [&](std::string& line) {
    if (line.size() > at) line[at] = digit;
  };
  // The input.
  const fs::path work = Namesake(".UPD");
  if (!RewriteRecords(ExistingOr(currentFileName_), work, kQinRecordWidth, put)) return false;
  if (!ReplaceWithBackup(work, ExistingOr(currentFileName_))) {
    ShowMessage(kRenameFailedQinMessage);
    return false;
  }
  // The second stage's output, when there is one.
  const fs::path obx = Namesake(".OBX");
  if (ExistsNoCase(obx)) {
    if (!RewriteRecords(obx, Namesake(".UPD"), kObxRecordWidth, put) || !ReplaceWithBackup(Namesake(".UPD"), obx)) {
      ShowMessage(kRenameFailedObxMessage);
      return false;
    }
  }
  // The first stage's files carry the old numbers.
  for (const char* kind : {".OIN", ".QRJ", ".QMS"}) {
    const fs::path old = Namesake(kind);
    std::error_code ec;
    if (ExistsNoCase(old) && !fs::remove(old, ec)) return false;
  }
  return true;
}

// ---- the converter's reject file ----------------------------------------------------------------

bool TQuil::RebuildVrj() {
  const fs::path input = ExistingOr(currentFileName_);
  const fs::path org = Namesake(".ORG");
  const fs::path vrj = Namesake(".VRJ");
  if (!ReplaceWithBackup(input, org)) {
    ShowMessage(kRebuildRenameMessage);
    return false;
  }
  auto putBack = [&] {
    ReplaceWithBackup(ExistingOr(org), input);
    return false;
  };
  LineReader reader;
  AtomicFile qin(input);
  AtomicFile rejects(vrj);
  if (!reader.Open(ExistingOr(org)) || !qin.Open() || !rejects.Open()) return putBack();
  bool processed = false;
  long rejected = 0;
  std::string line;
  bool written = true;
  while (written && NextRecord(reader, line)) {
    const char mark = line.size() > kMarkColumn ? line[kMarkColumn] : ' ';
    if (mark == '1' || mark == '3' || mark == '2') {
      if (mark == '2') processed = true;
      ++rejected;
      written = WriteRecordLine(rejects, line, kQinRecordWidth);
    } else {
      written = WriteRecordLine(qin, line, kQinRecordWidth);
    }
  }
  reader.Close();
  if (!written) return putBack();
  // No rejects: no .VRJ, which would hold an empty batch.
  if (rejected > 0) {
    if (!rejects.Commit()) return putBack();
  } else {
    rejects.Discard();
    std::error_code ec;
    if (ExistsNoCase(vrj)) fs::remove(ExistingOr(vrj), ec);
  }
  if (!qin.Commit()) {
    std::error_code ec;
    if (rejected > 0) fs::remove(vrj, ec);
    return putBack();
  }
  if (processed) ShowMessage(kProcessedInfoMessage);
  return true;
}

// ---- the list tests and the list search of the merge --------------------------------------------

bool TQuil::HeadersDiffer(const std::vector<std::string>& list, QuilHeaderField field) {
  if (list.empty()) return false;
  auto pathOf = [&](const std::string& name) {
    const std::optional<fs::path> path = SafeJoin(fs::path(dataPath_), name);
    return path ? *path : fs::path();
  };
  LoadHeaderFromQinFile(pathOf(list.front()));
  const std::string kept = UpperAscii(trim(header_.Text(field)));
  for (size_t i = 1; i < list.size(); ++i) {
    LoadHeaderFromQinFile(pathOf(list[i]));
    if (UpperAscii(trim(header_.Text(field))) != kept) return true;
  }
  return false;
}

bool TQuil::StatesDiffer(const std::vector<std::string>& list) { return HeadersDiffer(list, QuilHeaderField::StateCode); }

bool TQuil::DataYearsDiffer(const std::vector<std::string>& list) {
  return HeadersDiffer(list, QuilHeaderField::DataYear);
}

int TQuil::FindCertificateInList(long certificate, const std::vector<std::string>& list) {
  int low = 0;
  int high = static_cast<int>(list.size()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const long key = std::atol(Chars(list[static_cast<size_t>(middle)], 6, 6).c_str());
    if (key == certificate) return middle;
    if (key < certificate) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

}  // namespace plox::quil
