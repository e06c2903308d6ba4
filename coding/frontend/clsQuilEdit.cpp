/*
 * Holds the records of a batch file in memory as fixed-width lines and edits the one at index_.
 * The constructor loads and sorts them; getters cut fields out of the current line, and setters
 * change a copy that ReplaceCurrent puts back, so a set can move the record and index_ with it.
 * Code text goes through CheckPartII, which splits it into cells_, and BuildCodes, which joins
 * them again unless codesFit_ says that codes were left out. Messages from the .QMS and the
 * viewer's .DBF record are looked up by the current line's key fields.
 */
#include "coding/frontend/clsQuilEdit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/text_lines.h"
#include "coding/frontend/clsIntervalRule.h"
#include "coding/frontend/clsOmniView.h"
#include "common/base/Utilfuns.h"

namespace fs = std::filesystem;

namespace plox::quil {

namespace {

// A line must reach the end of the certificate number, offsets 6 to 11, to count as a record.
constexpr size_t kShortestLine = 12;
constexpr size_t kQmsRecordLength = 263;
// The first 12 characters of a record plus a two-digit message number, as LoadMessages builds it.
constexpr size_t kQmsKeyLength = 14;
constexpr size_t kLongestMessageLine = 300;

// Removes blanks only; tabs and other white space stay.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Replaces every `from` by `to` until the text no longer changes.
void ReplaceUntilStable(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from)) text.replace(at, from.size(), to);
}

// Cuts as well as pads: the result is exactly `width` characters long.
std::string Fitted(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

// TCodeCells -------------------------------------------------------------------------------------

const std::string& TCodeCells::At(int row, int column) const {
  // Static, so that the reference returned for a cell outside the grid stays valid after the call.
  static const std::string kEmpty;
  if (row < 0 || row >= kCodeRows || column < 0 || column >= kCodeColumns) return kEmpty;
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// Text that is too long is cut to the cell's width and still counts as set, unlike Append, which
// refuses.
bool TCodeCells::Set(int row, int column, std::string_view text) {
  if (row < 0 || row >= kCodeRows || column < 0 || column >= kCodeColumns) return false;
  cells_[static_cast<size_t>(row)][static_cast<size_t>(column)] = std::string(text.substr(0, kCodeCellWidth));
  return true;
}

// False for a full cell as well as for one outside the grid; CheckPartII ends its reading on it.
bool TCodeCells::Append(int row, int column, char c) {
  if (row < 0 || row >= kCodeRows || column < 0 || column >= kCodeColumns) return false;
  std::string& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
  if (cell.size() >= kCodeCellWidth) return false;
  cell.push_back(c);
  return true;
}

void TCodeCells::Clear() {
  for (auto& row : cells_)
    for (auto& cell : row) cell.clear();
}

// Reads the six digits at offsets 6 to 11, so "000123" gives 123. A short line or any character
// that is not a digit gives -1, which callers have to keep apart from a number.
int CertificateNumberOf(std::string_view line) {
  if (line.size() < 12) return -1;
  int value = 0;
  for (size_t i = 6; i < 12; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    value = value * 10 + (line[i] - '0');
  }
  return value;
}

// Creation ---------------------------------------------------------------------------------------

TQuilEdit::TQuilEdit(const std::string& fileName, int mode) : fileName_(fileName), mode_(mode) {
  const fs::path file(fileName_);
  std::error_code ec;
  // The recovery runs before the files are looked at, and its answer decides whether the records
  // may be loaded at all.
  const bool mayOpen = RecoverFromCrash();
  if (fs::exists(QmsPath(), ec)) messagesPresent_ = true;
  // Only QC asks for the step between certificates; BuildNewRecord adds it to the current number.
  if (mode_ == kEditQc) skipValue_ = AskSkipValue();
  addingAllowed_ = mode_ == kEditQc || mode_ == kEditInput;
  // Write access is required up front, since the records are loaded to be edited.
  if (mayOpen && fs::is_regular_file(file, ec) && ::access(fileName_.c_str(), R_OK | W_OK) == 0) {
    loaded_ = mode_ == kEditQuilRejects ? LoadRejectRecords() : LoadRecords();
    if (loaded_) First();
  }
  fs::path dbf = file;
  dbf.replace_extension(".DBF");
  // The viewer depends on the .DBF alone and is set up even when no records were loaded.
  if (fs::exists(dbf, ec)) {
    viewer_ = std::make_unique<TOmniView>(fileName_, mode_);
    viewer_->tablePath = GetTablePath();
    // With no data folder configured, the table is looked for beside the batch file.
    const std::string& dataFolder = RunFiles().dataFolder;
    viewerOpen_ = viewer_->FindCertificate(dbf.filename().string(),
                                           dataFolder.empty() ? file.parent_path() : fs::path(dataFolder));
    // Tells a table that is in use apart from a viewer that could not open for another reason.
    if (!viewerOpen_ && viewer_->InUse()) tableHeld_ = true;
  }
}

TQuilEdit::~TQuilEdit() {
  if (viewer_) viewer_->CloseTables();
}

std::string TQuilEdit::QmsPath() const {
  fs::path qms(fileName_);
  qms.replace_extension(".QMS");
  return qms.string();
}

// Loading ----------------------------------------------------------------------------------------

bool TQuilEdit::LoadRecords() { return LoadFile(fileName_); }

bool TQuilEdit::LoadFile(const std::string& path) {
  // LF, CR LF and a CR alone end a line. A line longer than a record is not opened: which one
  // it is is said.
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Blanks beyond the record width are accepted. LoadLines makes the same test without a
    // message, so the line is named here, counted from 1.
    if (lines[i].size() > kEditRecordWidth && lines[i].find_first_not_of(' ', kEditRecordWidth) != std::string::npos) {
      ShowMessage(UnreadableRecordMessage(static_cast<long>(i + 1), path, lines[i].size()));
      return false;
    }
  }
  return LoadLines(std::move(lines));
}

bool TQuilEdit::LoadLines(std::vector<std::string> lines) {
  // Collected apart from lines_, so that a refused load leaves the present records untouched.
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  for (std::string& line : lines) {
    // Lines too short to hold a certificate number are dropped, not refused.
    if (line.size() < kShortestLine) continue;
    if (line.size() > kEditRecordWidth) {
      if (line.find_first_not_of(' ', kEditRecordWidth) != std::string::npos) return false;
      line.resize(kEditRecordWidth);
    }
    // From here on each line has the full width, and the field methods use fixed offsets without
    // checking the length.
    line.resize(kEditRecordWidth, ' ');
    kept.push_back(std::move(line));
  }
  // A file without a single usable line is not loaded; the code below may then count on lines_[0].
  if (kept.empty()) return false;
  lines_ = std::move(kept);
  Sort();
  index_ = 0;
  current_ = lines_[0];
  return true;
}

// Whole lines are compared, so the leading fields with the certificate number decide the order.
// index_ is not adjusted: the caller has to place it again.
void TQuilEdit::Sort() {
  std::sort(lines_.begin(), lines_.end());
  sorted_ = true;
}

// Navigation -------------------------------------------------------------------------------------

int TQuilEdit::First() {
  Sort();
  index_ = 0;
  return Position();
}

int TQuilEdit::Next() {
  // A record marked invalid holds the user where he is; the other moves respect the same flag.
  if (!recordValid_) return Position();
  if (Position() < Count()) {
    ++index_;
  } else {
    // Going past the last record offers a new one. With sorted_ off, the new line stays at the end
    // while its fields are filled in. The flag stays off even if the question is declined, until
    // Prev, GoTo or First sorts again.
    sorted_ = false;
    AddRecord();
  }
  return Position();
}

int TQuilEdit::Prev() {
  // The current line is found again after the sort: the list may have been unsorted.
  const std::string line = lines_.empty() ? std::string() : lines_[static_cast<size_t>(index_)];
  Sort();
  // Finds the first line equal to the old one; among identical lines that may be another copy,
  // with the same content.
  index_ = static_cast<int>(std::lower_bound(lines_.begin(), lines_.end(), line) - lines_.begin());
  if (index_ >= Count()) index_ = Count() - 1;
  // An invalid record is still found again after the sort, but not left.
  if (recordValid_ && index_ > 0) --index_;
  return Position();
}

int TQuilEdit::Last() {
  // Does not sort: this is the end of the list as it stands, where a newly added record lies.
  if (recordValid_) index_ = Count() - 1;
  return Position();
}

int TQuilEdit::GoTo(int index) {
  const std::string line = lines_.empty() ? std::string() : lines_[static_cast<size_t>(index_)];
  // `index` is meant for the sorted list, so sorting has to come before it is used.
  if (!sorted_) {
    Sort();
    index_ = static_cast<int>(std::lower_bound(lines_.begin(), lines_.end(), line) - lines_.begin());
    if (index_ >= Count()) index_ = Count() - 1;
  }
  // An index outside the list is ignored and the position stays.
  if (recordValid_ && index >= 0 && index < Count()) index_ = index;
  return Position();
}

int TQuilEdit::GoToCertificate(int number) {
  // SearchCertificate needs the sorted list; going to the present index sorts it without leaving
  // the record.
  if (!sorted_) GoTo(index_);
  if (!recordValid_) return -1;
  const int found = SearchCertificate(number);
  if (found < 0) {
    ShowMessage(kEditCertificateNotFound);
    return -1;
  }
  GoTo(found);
  return found;
}

// Stops at the first larger number: with 5 and 9 in the list, a search for 7 ends at 9. This
// relies on rising numbers, which the sort gives as long as the six characters before them agree.
// Lines without a readable number are passed over.
int TQuilEdit::SearchCertificate(int number) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const int value = CertificateNumberOf(lines_[i]);
    if (value < 0) continue;
    if (value == number) return static_cast<int>(i);
    if (value > number) return -1;
  }
  return -1;
}

// Looks through the whole list and needs no order. The test for a negative number keeps -1 from
// matching a line whose number cannot be read.
int TQuilEdit::IndexOfCertificate(int number) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (CertificateNumberOf(lines_[i]) == number && number >= 0) return static_cast<int>(i);
  return -1;
}

// The current record is left out, so its own number is no duplicate. The result is also kept in
// duplicate_, which makes AddRecord refuse until a later check clears it.
bool TQuilEdit::IsDuplicateCertificate(int number) {
  bool taken = false;
  for (size_t i = 0; i < lines_.size() && !taken; ++i)
    taken = static_cast<int>(i) != index_ && number >= 0 && CertificateNumberOf(lines_[i]) == number;
  duplicate_ = taken;
  return duplicate_;
}

// Records ----------------------------------------------------------------------------------------

const std::string& TQuilEdit::GetRecord() {
  // A copy, so the returned reference does not dangle when lines_ is sorted or grows; it shows the
  // record as it was at this call.
  current_ = lines_.empty() ? std::string() : lines_[static_cast<size_t>(index_)];
  return current_;
}

// Mode and duplicate are checked before the user is asked. True is returned only when a line was
// really added.
bool TQuilEdit::AddRecord() {
  if (!addingAllowed_) {
    ShowMessage(kAddingNotAvailable);
    return false;
  }
  if (duplicate_) {
    ShowMessage(kDuplicateCertificate);
    newRecord_ = true;
    return false;
  }
  if (!AskYesNo(kAddNewRecordQuestion)) return false;
  if (!BuildNewRecord()) return false;
  newRecord_ = true;
  return true;
}

bool TQuilEdit::BuildNewRecord() {
  if (lines_.empty()) return false;
  const std::string& from = lines_[static_cast<size_t>(index_)];
  // A number that cannot be read counts as 0. With 000123 and a skip value of 10 the new record
  // gets 000133; beyond 999999 it would no longer fit its six digits.
  const int number = std::max(CertificateNumberOf(from), 0) + skipValue_;
  if (number > 999999) {
    ShowMessage(kCertificateTooLarge);
    return false;
  }
  // The first 37 characters are taken over and the rest starts blank. The copy is made before
  // push_back, which may move the list's storage and end the life of `from`.
  std::string line = from.substr(0, 37);
  line.resize(kEditRecordWidth, ' ');
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", number);
  line.replace(6, 6, digits);
  lines_.push_back(std::move(line));
  // The setters below work on the record at index_, so it has to point at the new line first.
  index_ = Count() - 1;
  SetCodes(std::string(kEditCodesWidth, ' '));
  for (auto set : {&TQuilEdit::SetPlaceOfInjury, &TQuilEdit::SetIntentionalReject, &TQuilEdit::SetMannerOfDeath,
                   &TQuilEdit::SetActivity, &TQuilEdit::SetAutopsy, &TQuilEdit::SetInjuryAtWork,
                   &TQuilEdit::SetFindings, &TQuilEdit::SetTobacco, &TQuilEdit::SetPregnancy})
    (this->*set)(' ');
  SetUC("");
  SetCertifier("");
  SetStateData("");
  SetQuilReject('0');
  return true;
}

bool TQuilEdit::DeleteRecord() {
  if (mode_ == kEditQuilRejects) {
    ShowMessage(kDeletingNotAvailable);
    return false;
  }
  // The question comes before the count, so the message about the only record appears after a Yes.
  if (!AskYesNo(kDeleteRecordQuestion)) return false;
  // One record is kept, so that index_ always has a line to point at after a deletion.
  if (Count() <= 1) {
    ShowMessage(kOnlyOneRecord);
    return false;
  }
  lines_.erase(lines_.begin() + index_);
  // Needed when the last line was deleted; otherwise index_ now shows the line that followed.
  if (index_ >= Count()) index_ = Count() - 1;
  return true;
}

// Fields -----------------------------------------------------------------------------------------

char TQuilEdit::CharAt(size_t offset) const {
  if (lines_.empty()) return ' ';
  return lines_[static_cast<size_t>(index_)][offset];
}

void TQuilEdit::SetChar(size_t offset, char c) {
  // A '\0' means no change here; to empty a field a blank must be passed.
  if (c == '\0' || lines_.empty()) return;
  std::string line = lines_[static_cast<size_t>(index_)];
  line[offset] = c;
  ReplaceCurrent(std::move(line));
}

// Writes offset 173 without going through SetChar, so the '\0' that SetChar ignores is stored
// here.
void TQuilEdit::SetPregnancy(char c) {
  if (lines_.empty()) return;
  std::string line = lines_[static_cast<size_t>(index_)];
  line[173] = c;
  ReplaceCurrent(std::move(line));
}

std::string TQuilEdit::TextAt(size_t offset, size_t width) const {
  if (lines_.empty()) return {};
  return Trimmed(std::string_view(lines_[static_cast<size_t>(index_)]).substr(offset, width));
}

// The text is cut or padded to exactly the field's width; a different length would shift all the
// fields behind it.
void TQuilEdit::SetText(size_t offset, size_t width, std::string_view text) {
  if (lines_.empty()) return;
  std::string line = lines_[static_cast<size_t>(index_)];
  line.replace(offset, width, Fitted(std::string(text.substr(0, width)), width));
  ReplaceCurrent(std::move(line));
}

// All setters end here, and this keeps a sorted list sorted. Changing the first of "A", "B", "C"
// to "BX" gives "B", "BX", "C" and moves index_ from 0 to 1, so a caller must not keep an old
// index across a set.
void TQuilEdit::ReplaceCurrent(std::string line) {
  const size_t here = static_cast<size_t>(index_);
  if (sorted_ && (here == 0 || lines_[here - 1] <= line) && (here + 1 == lines_.size() || line < lines_[here + 1])) {
    // Still in its place: the list need not move.
    lines_[here] = std::move(line);
  } else if (sorted_) {
    lines_.erase(lines_.begin() + index_);
    // After any equal lines, which agrees with the test above: equal to the line before is in
    // place, equal to the one after is not.
    const auto at = std::upper_bound(lines_.begin(), lines_.end(), line);
    index_ = static_cast<int>(at - lines_.begin());
    lines_.insert(at, std::move(line));
  } else {
    // In an unsorted list the line keeps its position until the next sort.
    lines_[static_cast<size_t>(index_)] = std::move(line);
  }
}

// 9999 stands for no record or a year that is not four digits.
int TQuilEdit::GetDataYear() const {
  if (lines_.empty()) return 9999;
  const std::string_view year = std::string_view(lines_[static_cast<size_t>(index_)]).substr(0, 4);
  int value = 0;
  for (char c : year) {
    if (c < '0' || c > '9') return 9999;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string TQuilEdit::GetCertificate() const {
  if (lines_.empty()) return {};
  return lines_[static_cast<size_t>(index_)].substr(6, 6);
}

// A shorter text replaces only the leading digits: "12" over 000345 gives 120345. Callers that
// mean a number have to pass all six digits.
void TQuilEdit::SetCertificate(std::string_view text) {
  if (lines_.empty()) return;
  std::string line = lines_[static_cast<size_t>(index_)];
  text = text.substr(0, 6);
  line.replace(6, text.size(), text);
  ReplaceCurrent(std::move(line));
}

std::string TQuilEdit::GetStateData() const {
  if (lines_.empty()) return {};
  std::string data = lines_[static_cast<size_t>(index_)].substr(231, 30);
  // The last of the 30 characters is shown as '.' when blank, the same mark SetStateData puts
  // there.
  if (data[29] == ' ') data[29] = '.';
  return data;
}

void TQuilEdit::SetStateData(std::string_view text) {
  if (lines_.empty()) return;
  std::string line = lines_[static_cast<size_t>(index_)];
  line.replace(231, 30, std::string(30, ' '));
  // Offset 260 is the field's last character. The mark goes in before the text, so a text of the
  // full 30 characters overwrites it.
  line[260] = '.';
  text = text.substr(0, 30);
  line.replace(231, text.size(), text);
  ReplaceCurrent(std::move(line));
}

std::string TQuilEdit::GetInjuryDate() const {
  if (lines_.empty()) return {};
  const std::string& line = lines_[static_cast<size_t>(index_)];
  // The stored 07042010 reads as 07/04/2010. A blank date does not read as empty, because the two
  // slashes remain.
  return Trimmed(line.substr(175, 2) + "/" + line.substr(177, 2) + "/" + line.substr(179, 4));
}

void TQuilEdit::SetInjuryDate(std::string_view text) {
  if (lines_.empty()) return;
  std::string line = lines_[static_cast<size_t>(index_)];
  line.replace(175, 8, std::string(8, ' '));
  if (!text.empty()) {
    // The parts are taken from fixed places, 0, 3 and 6, and the separators are not checked, so
    // day and month need their leading zeros. An empty text clears the date.
    const std::string date = Fitted(std::string(text.substr(0, 10)), 10);
    line.replace(175, 2, date.substr(0, 2));
    line.replace(177, 2, date.substr(3, 2));
    line.replace(179, 4, date.substr(6, 4));
  }
  ReplaceCurrent(std::move(line));
}

std::string TQuilEdit::GetInjuryTime() const {
  if (lines_.empty()) return {};
  const std::string& line = lines_[static_cast<size_t>(index_)];
  // The stored 0930 reads as 09:30; a blank time gives the colon between blanks, untrimmed.
  return line.substr(183, 2) + ":" + line.substr(185, 2);
}

void TQuilEdit::SetInjuryTime(std::string_view text) {
  if (lines_.empty()) return;
  std::string line = lines_[static_cast<size_t>(index_)];
  line.replace(183, 4, std::string(4, ' '));
  if (!text.empty()) {
    // Same scheme as the date: the digits are taken from places 0 and 3, whatever stands between
    // them.
    const std::string time = Fitted(std::string(text.substr(0, 5)), 5);
    line.replace(183, 2, time.substr(0, 2));
    line.replace(185, 2, time.substr(3, 2));
  }
  ReplaceCurrent(std::move(line));
}

// Code text and cells ----------------------------------------------------------------------------

std::string TQuilEdit::NormalizedCodes(std::string_view codes) {
  // Brings the code text to one form: "I219/ E119 /I10*" becomes "I219/E119/I10". Punctuation is
  // turned into blanks before the slashes are tidied, so that a blank it leaves beside a slash is
  // removed too.
  std::string text = Trimmed(codes);
  ReplaceUntilStable(text, "  ", " ");
  for (bool changed = true; changed;) {
    changed = false;
    for (char& c : text)
      if (std::string_view(".;:,<>()").find(c) != std::string_view::npos) {
        c = ' ';
        changed = true;
      }
  }
  ReplaceUntilStable(text, "/ ", "/");
  ReplaceUntilStable(text, " /", "/");
  ReplaceUntilStable(text, "/*", "*");
  ReplaceUntilStable(text, "* ", "*");
  // A '*' with no code behind it introduces nothing and is dropped.
  if (!text.empty() && text.back() == '*') text.pop_back();
  return Fitted(Trimmed(text), kEditCodesWidth);
}

void TQuilEdit::NormalizeCodes() { SetCodes(NormalizedCodes(GetCodes())); }

// Reads the code text into the cells: a blank moves to the next column, '/' to the next row and
// '*' to the last row. "I219 E119/I10*J449" puts I219 and E119 in the first row, I10 in the second
// and J449 in the last.
void TQuilEdit::CheckPartII() {
  cells_.Clear();
  const std::string stored = lines_.empty() ? std::string() : lines_[static_cast<size_t>(index_)].substr(50, kEditCodesWidth);
  const std::string text = Trimmed(NormalizedCodes(stored));
  int row = 0;
  int column = 0;
  bool ended = false;
  size_t at = 0;
  auto nextColumn = [&] {
    // There is no column left in this row, so the reading ends here.
    if (column == kCodeColumns - 1) {
      ended = true;
    } else {
      ++column;
    }
  };
  for (; at < text.size() && !ended; ++at) {
    const char c = text[at];
    if (c == ' ') {
      nextColumn();
    } else if (c == '*') {
      if (row == kCodeRows - 1) {
        // A second '*', or one met when the last row is already reached, is reported and then read
        // like a blank.
        ShowMessage(kOnePartIIMessage);
        nextColumn();
      } else {
        row = kCodeRows - 1;
        column = 0;
      }
    } else if (c == '/') {
      if (row < kCodeRows - 1) {
        ++row;
        column = 0;
      } else if (column == kCodeColumns - 1) {
        ended = true;
      } else {
        // There is no row after the last, so a slash there is reported and separates codes as a
        // blank would.
        ShowMessage(kSlashInPartIIMessage);
        nextColumn();
      }
    } else if (!cells_.Append(row, column, c)) {
      ended = true;
    }
  }
  // A reading that ended before the text's last code leaves codes out of the cells (the
  // character that ended it is the first one left out): the stored text is then kept as it is,
  // so that writing the cells back cannot drop them.
  codesFit_ = !ended || text.find_first_not_of(" /*", at - 1) == std::string::npos;
  if (codesFit_) SetCodes(Fitted(text, kEditCodesWidth));
}

// The reverse of CheckPartII. I219 and E119 in the first row and J449 in the last give "I219
// E119*J449". An empty row between filled ones keeps its slash, as in "I219//I10", while an empty
// column between codes closes up.
std::string TQuilEdit::CodesFromCells(const TCodeCells& cells) {
  std::string text;
  for (int row = 0; row < kCodeRows; ++row) {
    if (row == kCodeRows - 1) text += "*";
    for (int column = 0; column < kCodeColumns; ++column) {
      if (column > 0) text += " ";
      std::string cell = cells.At(row, column).substr(0, kCodeCellWidth);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      text += cell;
    }
    if (row < 4) text += "/";
  }
  text = Trimmed(text);
  ReplaceUntilStable(text, "  ", " ");
  ReplaceUntilStable(text, "/ ", "/");
  ReplaceUntilStable(text, " /", "/");
  // Repeated until stable, this removes the slashes of all the empty rows before the last one.
  ReplaceUntilStable(text, "/*", "*");
  ReplaceUntilStable(text, " *", "*");
  ReplaceUntilStable(text, "* ", "*");
  if (!text.empty() && text.back() == '*') text.pop_back();
  return Fitted(text, kEditCodesWidth);
}

void TQuilEdit::BuildCodes() {
  // The cells must come from a CheckPartII of the same record; after a move they still hold the
  // previous record's codes.
  if (!codesFit_) return;
  SetCodes(CodesFromCells(cells_));
}

// Messages ---------------------------------------------------------------------------------------

bool TQuilEdit::LoadMessages() {
  messages_.clear();
  if (lines_.empty()) return false;
  // The search is for the record's first message, number 01; the others are read on from there.
  const std::string key = lines_[static_cast<size_t>(index_)].substr(0, 12) + "01";
  const std::string path = QmsPath();
  const long offset = SearchCodeTable(key, path, static_cast<int>(kQmsRecordLength), static_cast<int>(kQmsKeyLength));
  if (offset < 0) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(offset);
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary mode, so the CR of a CR LF line end is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLongestMessageLine) line.resize(kLongestMessageLine);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Only the 12 record characters are compared, not the message number, so reading goes on
    // through all messages of this record and stops at the next one's.
    if (line.compare(0, 12, key, 0, 12) != 0 || line.size() < 12) break;
    messages_.push_back(line);
  }
  if (mode_ == kEditQuilRejects) {
    for (const std::string& message : messages_) {
      // Checked on each round: a UC already in the record is never replaced, and the first message
      // that supplies one ends the search.
      if (!GetUC().empty()) break;
      const size_t marker = message.find(kQuilUcMarker);
      if (marker == std::string::npos) continue;
      size_t from = marker + std::string_view(kQuilUcMarker).size();
      // One blank after the marker is allowed for; the code is the next five characters, padded if
      // the message ends early.
      if (from < message.size() && message[from] == ' ') ++from;
      std::string uc = message.substr(std::min(from, message.size()), 5);
      uc.resize(5, ' ');
      SetUC(uc);
    }
  }
  return true;
}

// Goes through all records and leaves the editor on the last one. LoadMessages fills in a UC only
// for QUIL rejects, so in the other modes the count stays 0.
int TQuilEdit::UpdateMaybes() {
  First();
  int updated = 0;
  for (int i = 0; i < Count(); ++i) {
    index_ = i;
    if (!GetUC().empty()) continue;
    LoadMessages();
    if (!GetUC().empty()) ++updated;
  }
  ShowMessage(std::to_string(updated) + " - Maybes updated.");
  return updated;
}

// Viewer -----------------------------------------------------------------------------------------

void TQuilEdit::LocateInViewer() {
  if (!viewer_ || lines_.empty()) return;
  // Negative means not found; 2 is the one result that sets foundInAi_, any other hit clears it.
  const int found = viewer_->LocateCertificate(GetCertificate());
  if (found < 0) {
    viewer_->ShowNotFound();
    foundInAi_ = false;
  } else {
    viewer_->ShowRecord();
    foundInAi_ = found == 2;
  }
}

}  // namespace plox::quil
