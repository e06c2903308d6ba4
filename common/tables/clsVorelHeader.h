// The batch header file (.HDR): a small text file beside each data file with the batch header —
// shipment, lot, section, data year, state and coder status — one value a line:
//
//   1 shipment number   2 lot number   3 section   4 data year
//   5 alpha state code  6 coder status 7 an integer kept from reading to writing
//
// Reading completes the state code pair (alpha and numeric) from the state table; a file whose
// fifth line holds a numeric code is rewritten at once with the alpha code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/tables/CertRecord.h"
#include "common/tables/clsStateList.h"

namespace plox {

// Where the header finds its state table.
struct HeaderStateLookup {
  // False in the coding front end's build: no look-up is made, an alpha code stands in both state
  // fields and a numeric code leaves the alpha field empty.
  bool enabled = true;
  // The table folder that holds States03.txt (the TablePath setting as typed); empty or blanks:
  // the program's own folder.
  std::string tableFolder;
};

class TVorelHeader {
 public:
  // Lines of the file, and the width of one read.
  static constexpr int kLineCount = 7;
  static constexpr size_t kReadWidth = 99;

  // The header of `fileName` in `folder`, filling `record` (not owned). With look-ups enabled the
  // state table is loaded now (a missing table is reported once, here). A file name that would
  // leave its folder gives a header that reads nothing and writes nothing.
  TVorelHeader(const std::filesystem::path& folder, std::string_view fileName, int32_t initialValue,
               HeaderRecord& record, HeaderStateLookup lookup = {});
  // Writes the file again when a write of the record failed and is still owed; a record that a
  // read left incomplete is never written from here.
  ~TVorelHeader();
  TVorelHeader(const TVorelHeader&) = delete;
  TVorelHeader& operator=(const TVorelHeader&) = delete;

  // True when the file can be read and has the header's line structure: seven lines each ended
  // by a line break, or eight lines, either followed by nothing but blank lines.
  bool IsValid() const;
  static bool IsValidText(std::string_view text);

  // Reads the file into the record. False when the file is not valid; the record is then
  // untouched. A state code the state table does not hold (or a missing table, or an empty
  // fifth line) leaves the other state field empty: the read still answers true, and
  // StateCodesComplete() answers false.
  bool Read();
  // The same from the file's text (as Read has it from the file).
  bool ReadFromText(std::string_view text);
  // Writes the seven lines from the record (CR LF line ends), replacing the file as a whole.
  // Line 5 holds the alpha state code; while only the numeric code is known, that code, so the
  // state is not lost. False when the file could not be written (the old file is then intact).
  bool Write();

  // True when every character is a digit or a blank (an empty text counts as true).
  static bool IsAllDigits(std::string_view text);

  // Whether the last read found both state codes.
  bool StateCodesComplete() const { return stateComplete_; }
  bool InProgress() const { return inProgress_; }
  int32_t Value() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  HeaderRecord& Record() { return record_; }
  const TStateList& States() const { return states_; }
  // The file read and written: the existing file found without regard to letter case, else the
  // name as given in the folder. Empty for a name that would leave its folder.
  std::filesystem::path Path() const;

 private:
  bool ParseText(std::string_view text);

  bool inProgress_ = false;
  HeaderRecord& record_;
  int32_t value_ = 0;
  std::filesystem::path folder_;
  std::string fileName_;
  bool plainName_ = false;
  HeaderStateLookup lookup_;
  TStateList states_;
  bool stateComplete_ = false;
  bool writeOwed_ = false;
};

}  // namespace plox
