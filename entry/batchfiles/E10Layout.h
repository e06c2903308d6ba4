// The state input file (.E10) and the export file (.EEX): one certificate a line in fixed
// columns. A line ends in CR LF, LF or a CR alone; at most 1280 characters of a line are read
// (E10LineReader), then the line is cleaned and cut to 1279 (CleanE10Line). Three kinds of line,
// by the length of the cleaned line:
//   - the 2003 layout, exactly 1279 characters;
//   - the demographic variant, exactly 42 characters (identification, date of death, sex, age);
//   - the older layout, any other length, read at the positions of its own table below.
// The first line is also the source of the batch header. A line whose first three characters are
// "***" after the first line separates the main records from the additional-information records
// that follow it. A line shorter than 2 characters holds no certificate: the file ends there when
// no longer line follows it, and otherwise the import skips it with a listing line (so that a
// Ctrl-Z alone on the last line is no line). Where the reading changed what a line holds, the
// import lists it (ReadingNote).
//
// Positions are 0-based, widths in characters. Every reader pads a cleaned line with blanks to
// 1279 characters, so a field past the end of a shorter line reads as blanks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/base/LineReader.h"

namespace plox {

// One field of a line.
struct E10Field {
  size_t pos;
  size_t width;
  // The field's text in `line` (blanks where the line is shorter).
  std::string Read(std::string_view line) const;
};

namespace e10 {

inline constexpr size_t kLineLength = 1279;       // the 2003 layout
inline constexpr size_t kDemographicLength = 42;  // the demographic variant
inline constexpr size_t kOlderLength = 995;       // the older layout as first line (refused)
inline constexpr size_t kReadLimit = 1280;        // characters kept of one line on reading
inline constexpr std::string_view kSeparatorMark = "***";
inline constexpr std::string_view kSeparatorLine = "***  Additional Information Follows";

// 2003 layout.
inline constexpr E10Field kDataYear{0, 4};
inline constexpr E10Field kStateCode{4, 2};
inline constexpr E10Field kCertNumber{6, 6};
inline constexpr E10Field kCoderStatus{12, 1};
inline constexpr E10Field kLot{13, 4};
inline constexpr E10Field kSection{17, 1};
inline constexpr E10Field kShipment{18, 3};
inline constexpr E10Field kFiller8{21, 8};  // export: "00000000"
inline constexpr E10Field kFiller4{29, 4};  // export: "1010"
inline constexpr E10Field kDeathMonth{33, 2};
inline constexpr E10Field kDeathDay{35, 2};
inline constexpr E10Field kSex{37, 1};
inline constexpr E10Field kAgeUnit{38, 1};
inline constexpr E10Field kAgeValue{39, 3};
inline constexpr E10Field kAgeCode{38, 4};
inline constexpr E10Field kCauseText[4] = {{42, 120}, {182, 120}, {322, 120}, {462, 120}};
inline constexpr E10Field kCauseDuration[4] = {{162, 20}, {302, 20}, {442, 20}, {582, 20}};
inline constexpr E10Field kPartTwo{602, 240};
inline constexpr E10Field kTobaccoUse{842, 1};
inline constexpr E10Field kFemaleStatus{843, 1};
inline constexpr E10Field kFemeditF{844, 1};
inline constexpr E10Field kMannerOfDeath{845, 1};
inline constexpr E10Field kInjuryDate{846, 8};
inline constexpr E10Field kInjuryHour{854, 2};
inline constexpr E10Field kInjuryMinute{856, 2};
inline constexpr E10Field kInjuryTime{854, 4};
inline constexpr E10Field kTimeUnit{858, 1};
inline constexpr E10Field kPlaceText{859, 50};
inline constexpr E10Field kInjuryAtWork{909, 1};
inline constexpr E10Field kInjuryDescription{910, 250};
inline constexpr E10Field kTransportInjury{1160, 30};
inline constexpr E10Field kAutopsyPerformed{1190, 1};
inline constexpr E10Field kAutopsyFindings{1191, 1};
inline constexpr E10Field kCertifier{1192, 30};
inline constexpr E10Field kSurgeryDate{1222, 8};
inline constexpr E10Field kIncomplete{1230, 1};       // flags bit 5
inline constexpr E10Field kContinuesIb{1231, 1};      // flags bit 1
inline constexpr E10Field kContinuesIc{1232, 1};      // flags bit 2
inline constexpr E10Field kContinuesId{1233, 1};      // flags bit 3
inline constexpr E10Field kContinuesPartII{1234, 1};  // flags bit 16
inline constexpr E10Field kActivity{1235, 1};
inline constexpr E10Field kPlaceCode{1236, 1};
inline constexpr E10Field kAuxFile{1237, 12};
inline constexpr E10Field kStateData{1249, 30};

// Older layout (identification fields 0-20 as in the 2003 layout).
namespace older {
inline constexpr E10Field kMannerOfDeath{31, 1};
inline constexpr E10Field kPlaceCode{32, 1};
inline constexpr E10Field kActivity{33, 1};
inline constexpr E10Field kSex{34, 1};
inline constexpr E10Field kDeathMonth{35, 2};
inline constexpr E10Field kDeathDay{37, 2};
inline constexpr E10Field kAgeUnit{39, 1};
inline constexpr E10Field kAgeValue{40, 2};
inline constexpr E10Field kAgeCode{39, 3};
inline constexpr E10Field kInjuryDate{42, 8};
inline constexpr E10Field kInjuryAtWork{50, 1};
inline constexpr E10Field kSurgeryDate{51, 8};
inline constexpr E10Field kCauseText[4] = {{59, 120}, {199, 120}, {339, 120}, {479, 120}};
inline constexpr E10Field kCauseDuration[4] = {{179, 20}, {319, 20}, {459, 20}, {599, 20}};
inline constexpr E10Field kContinuesPartII{598, 1};  // the last character of line Id
inline constexpr E10Field kPartTwo{619, 120};
inline constexpr E10Field kInjuryDescription{739, 120};
inline constexpr E10Field kPlaceText{859, 40};
inline constexpr E10Field kIncomplete{899, 1};
inline constexpr E10Field kContinuesIb{900, 1};
inline constexpr E10Field kContinuesIc{901, 1};
inline constexpr E10Field kContinuesId{902, 1};
inline constexpr E10Field kStateData{903, 30};
inline constexpr E10Field kOccupation{933, 30};
inline constexpr E10Field kIndustry{963, 30};
inline constexpr E10Field kEducation{993, 2};
}  // namespace older

// Texts of the place-of-injury code letters "A" to "Q"; a single blank for any other letter.
std::string_view PlaceTextOfCode(char code);

}  // namespace e10

enum class E10LineKind { Layout2003, Demographic, Older };

// The kind of a cleaned line, by its length.
E10LineKind KindOfLine(size_t cleanedLength);

// Reading cleaning: every byte outside 32 to 126 in the first 1279 characters becomes a blank,
// in a line of any length, then the line is cut to 1279 characters.
std::string CleanE10Line(std::string_view raw);
// The cleaned line in upper case (ASCII letters only) and padded with blanks to 1279 characters:
// the form in which a certificate's fields are read.
std::string PadE10Line(std::string_view cleaned);
// True for the separator line between main and additional-information records.
bool IsSeparatorLine(std::string_view cleaned);

// The name of the field that holds position `pos` in a line of the kind, as the import listing
// names it; empty for a position that the kind does not read.
std::string_view FieldNameAt(E10LineKind kind, size_t pos);

// What the reading of a line changed of what the line holds, as the text of one listing line, or
// empty when it changed nothing: characters after the 1279th that are not all blanks (they are
// not read), a line of a length other than 1279, 42 and 995 (read as the older layout), and the
// bytes of the fields read that the cleaning made blanks, counted, with their fields named.
// `read` is the line as the reader keeps it (at most 1280 characters); `length` and `usedLength`
// are the whole line's length with and without the blanks at its end.
std::string ReadingNote(std::string_view read, size_t length, size_t usedLength);

// Reads the lines of an input file: every line end (LF, CR LF, a CR alone) ends a line, at most
// 1280 characters of each line are kept and the rest of a longer line is only counted, never read
// as a line of its own. Bytes are kept as they are (a NUL byte is an ordinary character).
class E10LineReader {
 public:
  explicit E10LineReader(std::FILE* file) : reader_(file, e10::kReadLimit) {}
  // The next line; false at the end of the input or on a read error.
  bool Next(TWholeLine& line) { return reader_.Read(line); }

 private:
  TWholeLineReader reader_;
};

// Builds one line of the 2003 layout field by field over a line of blanks. A field takes its text
// padded with blanks to its width (an empty text blanks it) and never writes past its width or
// the end of the line.
class E10LineWriter {
 public:
  E10LineWriter() : line_(e10::kLineLength, ' ') {}
  void Put(const E10Field& field, std::string_view text);
  void PutChar(const E10Field& field, char c) { Put(field, std::string_view(&c, 1)); }
  const std::string& Line() const { return line_; }
  // The line and its text-mode line end (CR LF).
  std::string LineWithEnd() const { return line_ + "\r\n"; }

 private:
  std::string line_;
};

}  // namespace plox
