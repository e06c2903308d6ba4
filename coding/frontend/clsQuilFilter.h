// The query filter "QUIL Filter" without a toolkit: the records of the open batch that carry an
// ICD-10 code in a range, from the coded causes of the input (.QIN) or the entity-axis codes of
// the second stage's output (.OBX), written into a new file of the data folder and, by default,
// a filter index .QDX of the state and certificate number of each match. A previous result or
// index is kept as its .$AK namesake. A new .QIN made this way can become the current file.
//
// Codes are compared as texts byte by byte; the values are data: only an optional letter and up
// to four digits reach the search, and the output name is one to eight letters or digits that is
// not the batch's own name. The form TfrmQUILFilter shows this object's state and forwards its
// controls' events to the handlers below.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plox::quil {

inline constexpr const char* kFilterCaption = "QUIL Filter";
inline constexpr const char* kNoAreaMessage = "No search area selected.  Query aborted.";
inline constexpr const char* kNoOperatorMessage = "No operator selected.  Query aborted.";
inline constexpr const char* kNoCodeMessage = "No code provided.  Query aborted.";
inline constexpr const char* kInvalidCodeMessage = "Invalid code.  Query aborted.";
inline constexpr const char* kNoFileNameMessage = "No file name provided.  Query aborted.";
inline constexpr const char* kInvalidFileNameMessage = "Invalid file name.  Query aborted.";
inline constexpr const char* kFilterRenameFailedMessage = "File rename failed.";
inline constexpr const char* kQueryCancelledMessage = "Query cancelled - re-enter filename";
inline constexpr const char* kQueryCreatedText = "Query File Created.";
inline constexpr const char* kFilterStartName = "QUERY1";
inline constexpr const char* kFilterBlankValue = "     ";

// The items of the two lists, the blank first item included.
inline constexpr std::array<const char*, 3> kSearchAreaItems = {"", "QIN Codes", "OBX Results"};
inline constexpr std::array<const char*, 4> kOperatorItems = {"", "Begins With", "Equals", "Between"};
enum FilterArea { kAreaNone = 0, kAreaQin = 1, kAreaObx = 2 };
enum FilterOperator { kOperatorNone = 0, kBeginsWith = 1, kEquals = 2, kBetween = 3 };

// The code grid of one record: six rows (cause lines 1 to 5, then Part II) of eight codes of up to
// five characters, and the number of filled cells of each row.
struct TFilterCodeGrid {
  std::array<std::array<std::string, 8>, 6> cells;
  std::array<int, 6> counts{};
};
// The grid of an input record: its coded cause area (120 characters from offset 50).
TFilterCodeGrid QinCodeGrid(std::string_view record);
// The grid of an .OBX record: the codes of its 20 entity-axis items (5 characters from offset
// 57 + 8 x item, blanks of the fourth and fifth characters cut), eight a row from row 0.
TFilterCodeGrid ObxCodeGrid(std::string_view record);

// The range a search looks for. "Begins With" matches every code that begins with the low value;
// "Equals" the low value; "Between" low <= code <= high, byte by byte (with an empty high value
// as "Equals").
struct TCodeRange {
  FilterOperator op = kEquals;
  std::string low, high;
  bool Matches(std::string_view code) const;
};
bool GridMatches(const TFilterCodeGrid& grid, const TCodeRange& range);

// A value of a value field as the search takes it: trimmed, its letter upper-cased; false when it
// is not an optional letter and up to four digits.
bool FilterValue(const std::string& text, std::string& value);

class TQuilFilter {
 public:
  // `currentFile` is the main window's current file: the input of the QIN area and the name
  // returned unless the operator opens a new file.
  explicit TQuilFilter(std::string currentFile);

  // ---- the controls ----
  int searchArea = kAreaNone;  // item index of "Search Area"
  int op = kOperatorNone;      // item index of "Operator"
  std::string value1 = kFilterBlankValue;
  std::string value2 = kFilterBlankValue;
  bool listOnly = true;        // "Create Filter Index " chosen, else "Create New File"
  std::string fileName = kFilterStartName;
  // Value 2 and its label are shown only for "Between".
  bool Value2Visible() const { return value2Visible_; }
  // ".QIN", or ".OBX" while the OBX area is chosen.
  const std::string& KindLabel() const { return kindLabel_; }

  // ---- the handlers ----
  void cbOperator1Change();
  void cbSearchArea1Change();
  // One search with every check; the form stays open unless the operator chose to open the new
  // file (CloseRequested).
  void btnSearchClick();
  void btnClearClick();
  void btnExitClick() { closeRequested_ = true; }
  bool CloseRequested() const { return closeRequested_; }

  // The file the main window makes current after the form closed.
  const std::string& ReturnFileName() const { return returnFileName_; }

  // ---- the steps ----
  // Mode 1: the matching records of the input into the work file (.QR1 of the input); the number
  // of matches, or -1 when a file could not be opened or written (reported).
  int RunQuery(int mode);
  // The target replaced by the source, the target's former content kept as its .$AK namesake
  // (an older .$AK deleted first). True when the source took the target's name.
  static bool SwapSelectionFiles(const std::filesystem::path& source, const std::filesystem::path& target);
  // The .QDX lines of the result file into the index file; their number, or -1 when a file could
  // not be opened or written.
  static int BuildIndex(const std::filesystem::path& result, const std::filesystem::path& index);

  // The names of the last search.
  const std::filesystem::path& InputFileName() const { return inputFile_; }
  const std::filesystem::path& OutputFileName() const { return outputFile_; }
  int LastCount() const { return lastCount_; }

 private:
  bool Search();

  std::string currentFile_;
  std::string returnFileName_;
  std::filesystem::path inputFile_;
  std::filesystem::path workFile_;
  std::filesystem::path outputFile_;
  std::filesystem::path indexWorkFile_;
  TCodeRange range_;
  bool value2Visible_ = false;
  std::string kindLabel_ = ".QIN";
  bool closeRequested_ = false;
  int lastCount_ = 0;
};

// How the main window runs the filter form: the current file in, the file to make current out.
// The program installs the form; without one the filter is not shown and the current file comes
// back.
using QuilFilterRunner = std::function<std::string(const std::string& currentFile)>;
void SetQuilFilterRunner(QuilFilterRunner runner);
std::string RunQuilFilter(const std::string& currentFile);

}  // namespace plox::quil
