/*
 * Searches the records of a .QIN or .OBX for codes that meet one condition and writes the matching
 * records to a new file of the same kind, with an index on request. Search checks the form's
 * choices, then sets the paths and the range that RunQuery reads, so RunQuery depends on being
 * called after that. Each record is turned into a grid of codes and kept if one cell matches.
 * Results are written under work names and renamed into place only when complete. Callers reach
 * the form through a replaceable runner, which answers with the file to go on with.
 */
#include "coding/frontend/clsQuilFilter.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>
#include <utility>

#include "coding/frontend/QuilFileNames.h"
#include "coding/frontend/QuilRecordLines.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"

namespace plox::quil {

namespace {

constexpr size_t kQinCodesAt = 50;
constexpr size_t kQinCodesLength = 120;
// Items start every eight characters, so the last of the twenty stands at 57 + 8 * 19 = 209.
constexpr size_t kObxItemsAt = 57;  // the code of entity-axis item 0
constexpr size_t kObxItemStep = 8;
constexpr size_t kObxItems = 20;
constexpr size_t kCellsPerRow = 8;
constexpr size_t kRows = 6;
constexpr size_t kCodeLimit = 5;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Lets a short record give an empty or shortened piece where substr alone would throw for a start
// past the end.
std::string_view Chars(std::string_view line, size_t position, size_t count) {
  return position < line.size() ? line.substr(position, count) : std::string_view();
}

// The batch file name of a path, without folder or kind, in capitals.
std::string StemOf(const std::string& path) { return UpperAscii(fs::path(path).stem().string()); }

void CannotOpen(const fs::path& path) { ShowMessage("Cannot open file \"" + path.string() + "\"."); }

}  // namespace

// ---- the code grids ---------------------------------------------------------------------------------

TFilterCodeGrid QinCodeGrid(std::string_view record) {
  // Reads the area one character at a time into rows of cells. "I219 J449/K922*X59 " puts I219 and
  // J449 in row 0, K922 in row 1 and X59 in row 5, the row that only an asterisk reaches.
  TFilterCodeGrid grid;
  const std::string_view area = Chars(record, kQinCodesAt, kQinCodesLength);
  std::string buffer;
  size_t row = 0, cell = 0;
  char previous = ' ';
  bool stopped = false;
  // Closes the current cell. Codes beyond the eighth cell are dropped, and an empty buffer does
  // not raise the count: in "I219 /" the slash closes an empty second cell and the row still
  // counts one.
  auto store = [&] {
    if (cell < kCellsPerRow) {
      grid.cells[row][cell] = buffer;
      if (!buffer.empty()) grid.counts[row] = std::max(grid.counts[row], static_cast<int>(cell) + 1);
    }
    buffer.clear();
  };
  for (const char c : area) {
    if (c == ' ') {
      // Only the first blank after a code moves to the next cell. Further blanks, and blanks after
      // a slash or asterisk, would otherwise leave empty cells.
      if (previous != ' ' && previous != '*' && previous != '/') {
        if (cell >= kCellsPerRow) {
          stopped = true;
          break;
        }
        store();
        ++cell;
      }
    } else if (c == '&') {
      // The ampersand marks the current cell; the mark takes no part in the search.
    } else if (c == '*') {
      store();
      row = kRows - 1;
      cell = 0;
    } else if (c == '/') {
      store();
      // Slashes lead through rows 0 to 4 only, so one met in row 4 or in the asterisk's row ends
      // the reading. The code before it has been stored already.
      if (row >= 4) {
        stopped = true;
        break;
      }
      ++row;
      cell = 0;
    } else {
      if (buffer.size() >= kCodeLimit) {  // a code of six characters ends the reading
        stopped = true;
        break;
      }
      buffer += c;
    }
    previous = c;
  }
  // A code that runs to the end of the area is stored as well; a stopped reading stores nothing.
  if (!stopped && !buffer.empty()) store();
  return grid;
}

TFilterCodeGrid ObxCodeGrid(std::string_view record) {
  TFilterCodeGrid grid;
  for (size_t item = 0; item < kObxItems; ++item) {
    std::string code(Chars(record, kObxItemsAt + kObxItemStep * item, kCodeLimit));
    // Padding makes the indexes 3 and 4 below valid for a short record.
    code.resize(kCodeLimit, ' ');
    // Blanks in the fourth and fifth characters are cut off.
    if (code[4] == ' ') code.pop_back();
    // "I21  " loses its fifth character first and its fourth here, leaving "I21"; "I219 " stops at
    // four characters.
    if (code.size() == 4 && code[3] == ' ') code.pop_back();
    const size_t row = item / kCellsPerRow, cell = item % kCellsPerRow;
    grid.cells[row][cell] = code;
    // Blank items are counted too, as three blanks. They sort below digits and letters, so they
    // match no value that Search lets through.
    grid.counts[row] = static_cast<int>(cell) + 1;
  }
  return grid;
}

bool TCodeRange::Matches(std::string_view code) const {
  // Keeps unfilled cells out of the result.
  if (code.empty()) return false;
  switch (op) {
    case kBeginsWith:
      return code.starts_with(low);
    case kBetween:
      // Compares as text, not as numbers: from I20 to I25 takes in I219 but not I259, which sorts
      // after I25. With no upper value the range shrinks to equality.
      if (!high.empty()) return low <= code && code <= high;
      return code == low;
    default:
      return code == low;
  }
}

bool GridMatches(const TFilterCodeGrid& grid, const TCodeRange& range) {
  for (size_t row = 0; row < kRows; ++row) {
    for (int cell = 0; cell < grid.counts[row]; ++cell) {
      if (range.Matches(grid.cells[row][static_cast<size_t>(cell)])) return true;
    }
  }
  return false;
}

// Accepts an optional letter and up to four digits: "i21" gives "I21", "12345" is refused. An
// empty text passes, so a caller that needs a value must test for it first. The value is
// overwritten even when the answer is false.
bool FilterValue(const std::string& text, std::string& value) {
  value = trim(text);
  size_t i = 0;
  if (!value.empty() && IsLetter(value[0])) {
    value[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    i = 1;
  }
  if (value.size() - i > 4) return false;
  for (; i < value.size(); ++i) {
    if (!IsDigit(value[i])) return false;
  }
  return true;
}

// ---- the form's state ----------------------------------------------------------------------------------

TQuilFilter::TQuilFilter(std::string currentFile)
    : currentFile_(std::move(currentFile)), returnFileName_(currentFile_) {}

void TQuilFilter::cbOperator1Change() { value2Visible_ = op == kBetween; }

void TQuilFilter::cbSearchArea1Change() { kindLabel_ = searchArea == kAreaObx ? ".OBX" : ".QIN"; }

// The file name and the list choice stay as they were.
void TQuilFilter::btnClearClick() {
  searchArea = kAreaNone;
  op = kOperatorNone;
  value1 = kFilterBlankValue;
  value2 = kFilterBlankValue;
  value2Visible_ = false;
}

void TQuilFilter::btnSearchClick() { Search(); }

// Answers true only when the files are in place. Each refusal or failure has shown its message by
// the time false is returned, so callers need not add one.
bool TQuilFilter::Search() {
  // 1 to 4: the choices.
  if (searchArea != kAreaQin && searchArea != kAreaObx) {
    ShowMessage(kNoAreaMessage);
    return false;
  }
  const bool qinArea = searchArea == kAreaQin;
  if (op < kBeginsWith || op > kBetween) {
    ShowMessage(kNoOperatorMessage);
    return false;
  }
  std::string low, high;
  if (trim(value1).empty()) {
    ShowMessage(kNoCodeMessage);
    return false;
  }
  // The second value counts only for the between operator, and may be blank, which
  // TCodeRange::Matches treats as equality with the first.
  if (!FilterValue(value1, low) || (op == kBetween && !FilterValue(value2, high))) {
    ShowMessage(kInvalidCodeMessage);
    return false;
  }
  const std::string name = trim(fileName);
  if (name.empty()) {
    ShowMessage(kNoFileNameMessage);
    return false;
  }
  // Letters and digits alone leave no room for a folder, a dot or a wildcard in the name.
  const bool plain = name.size() <= 8 && std::all_of(name.begin(), name.end(), [](char c) {
                       return IsDigit(c) || IsLetter(c);
                     });
  // The current file's own name is refused in either case of letters, since the output goes to the
  // same folder and could replace the input.
  if (!plain || UpperAscii(name) == StemOf(currentFile_)) {
    ShowMessage(kInvalidFileNameMessage);
    return false;
  }
  // 5 and 6: the files.
  const fs::path current(currentFile_);
  const fs::path folder = current.parent_path();
  outputFile_ = ExistingOr(JoinPath(folder, UpperAscii(name) + (qinArea ? ".QIN" : ".OBX")));
  inputFile_ = ExistingOr(qinArea ? current : ReplaceKind(current, ".OBX"));
  // With ABC1234.QIN as the current file and NEW1 as the name, the records are gathered in
  // ABC1234.QR1 and the index in NEW1.QDX before they take their final names.
  workFile_ = ReplaceKind(inputFile_, ".QR1");
  indexWorkFile_ = ReplaceKind(outputFile_, ".QDX");
  if (!ExistsNoCase(inputFile_)) {
    ShowMessage("File " + inputFile_.string() + " does not Exist.\nQuery Aborted");
    return false;
  }
  // 7: an output that exists is replaced only after Yes.
  if (ExistsNoCase(outputFile_)) {
    // Yes only gives leave: the earlier output is not touched until the swap, so a query that
    // fails in RunQuery leaves it in place.
    if (AskConfirmation("File " + outputFile_.string() + " exists.  Delete this file?") != mrYes) {
      ShowMessage(kQueryCancelledMessage);
      return false;
    }
  }
  // 8 to 10: the result, then the index.
  range_ = {static_cast<FilterOperator>(op), low, high};
  const int count = RunQuery(1);
  if (count < 0) return false;
  if (!SwapSelectionFiles(workFile_, outputFile_)) {
    std::error_code ec;
    fs::remove(workFile_, ec);
    ShowMessage(kFilterRenameFailedMessage);
    return false;
  }
  if (listOnly) {
    // Reads the finished result, so it must follow the first swap. The index then takes the
    // input's name, not the output's, and the result file stays beside it.
    if (BuildIndex(outputFile_, indexWorkFile_) < 0) return false;
    if (!SwapSelectionFiles(indexWorkFile_, ExistingOr(ReplaceKind(inputFile_, ".QDX")))) {
      ShowMessage(kFilterRenameFailedMessage);
      return false;
    }
  }
  lastCount_ = count;
  // 11 and 12: the count, and the new input offered as the current file.
  ShowMessage(FormatText("%s  %d records found. ", kQueryCreatedText, count));
  // Only a record file of the .QIN kind can become the current file; without Yes the name returned
  // remains the one the form was opened with.
  if (!listOnly && qinArea &&
      AskConfirmation("File " + outputFile_.string() + " has been created.  Open this file?") == mrYes) {
    returnFileName_ = outputFile_.string();
    closeRequested_ = true;
  }
  return true;
}

// Returns the number of records kept, or -1 after a message. No match is not a failure: it gives 0
// and an empty work file.
int TQuilFilter::RunQuery(int mode) {
  if (mode != 1) return 0;
  LineReader reader;
  if (!reader.Open(inputFile_)) {
    CannotOpen(inputFile_);
    return -1;
  }
  AtomicFile work(workFile_);
  if (!work.Open()) {
    CannotOpen(workFile_);
    return -1;
  }
  const bool qinArea = searchArea == kAreaQin;
  // Input records are kept whole up to their kind's width: 261 characters, .OBX records 407.
  const size_t width = qinArea ? kQinRecordWidth : kObxRecordWidth;
  std::string line, out;
  int count = 0;
  while (NextRecord(reader, line)) {
    const TFilterCodeGrid grid = qinArea ? QinCodeGrid(line) : ObxCodeGrid(line);
    if (!GridMatches(grid, range_)) continue;
    AppendRecordLine(out, line, width);
    ++count;
    // Written out in pieces of about 1 MiB, so a large batch is not held in memory whole.
    if (out.size() >= (1u << 20)) {
      if (!work.Write(out)) break;
      out.clear();
    }
  }
  if (!work.Write(out) || !work.Commit()) {
    ShowMessage("File " + workFile_.string() + ", could not be written.");
    return -1;
  }
  return count;
}

// Moves the earlier target aside to its .$AK name, then renames the source into its place. The
// .$AK of a previous swap has to go first, and the new one stays after success as the copy of what
// was replaced.
bool TQuilFilter::SwapSelectionFiles(const fs::path& source, const fs::path& target) {
  if (source == target) return true;
  std::error_code ec;
  const fs::path kept = ReplaceKind(target, ".$AK");
  // symlink_status looks at the entry itself, so a link whose target is gone still counts as
  // present.
  if (fs::exists(fs::symlink_status(kept, ec))) {
    if (!fs::remove(kept, ec) || ec) return false;
  }
  const bool hadTarget = fs::exists(fs::symlink_status(target, ec));
  if (hadTarget) {
    fs::rename(target, kept, ec);
    if (ec) return false;
  }
  fs::rename(source, target, ec);
  if (!ec) return true;
  // The earlier file goes back under its own name.
  if (hadTarget) {
    // A second error code, because the answer is false whether or not the way back works.
    std::error_code back;
    fs::rename(kept, target, back);
  }
  return false;
}

int TQuilFilter::BuildIndex(const fs::path& result, const fs::path& index) {
  LineReader reader;
  if (!reader.Open(result)) {
    CannotOpen(result);
    return -1;
  }
  AtomicFile out(index);
  if (!out.Open()) {
    CannotOpen(index);
    return -1;
  }
  std::string line, text;
  int count = 0;
  while (NextRecord(reader, line)) {
    // Takes characters 4 and 5, a blank, then 6 to 11: a record beginning "ABCD08000123" gives "08
    // 000123".
    text.append(Chars(line, 4, 2)).append(" ").append(Chars(line, 6, 6)).append("\r\n");
    ++count;
  }
  if (!out.Write(text) || !out.Commit()) {
    ShowMessage("File " + index.string() + ", could not be written.");
    return -1;
  }
  return count;
}

// ---- the runner --------------------------------------------------------------------------------------

namespace {
// Held inside a function so that it is built at first use, even if a runner is set during static
// initialization elsewhere.
QuilFilterRunner& Runner() {
  static QuilFilterRunner runner;
  return runner;
}
}  // namespace

void SetQuilFilterRunner(QuilFilterRunner runner) { Runner() = std::move(runner); }

std::string RunQuilFilter(const std::string& currentFile) {
  // With no runner set, the caller simply goes on with the file it had.
  if (!Runner()) return currentFile;
  return Runner()(currentFile);
}

}  // namespace plox::quil
