/*
 * Reads and writes lines of fixed columns in which a field is a position and a width. A raw line
 * is cut and cleaned by CleanE10Line, its layout follows from the cleaned length in KindOfLine,
 * and PadE10Line then brings it to full length for E10Field::Read; the kind has to be taken before
 * padding, which makes all lines equally long. ReadingNote needs the text before cleaning, as it
 * reports the bytes that cleaning turns into blanks, and finds their field names through
 * FieldNameAt. E10LineWriter works the other way and puts texts into a line.
 */
#include "entry/batchfiles/E10Layout.h"

#include <algorithm>
#include <vector>

#include "common/platform/paths.h"

namespace plox {

namespace {

// A byte outside 32 to 126, the one range for which b - 32 is at most 94.
bool OutsidePrintable(char c) { return static_cast<unsigned char>(static_cast<unsigned char>(c) - 32) > 94; }

// Whether any byte of `text` is outside the printable characters: one pass without branches,
// which the compiler makes wide, for the lines (nearly all) that hold none.
bool HoldsOutsidePrintable(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(OutsidePrintable(c));
  return any != 0;
}

}  // namespace

// The result is always exactly width characters. With pos 10 and width 5, a line of 12 characters
// gives its last two and three blanks.
std::string E10Field::Read(std::string_view line) const {
  std::string text(width, ' ');
  // A field that starts at or after the line's end stays blank; without the test substr would
  // throw for a position beyond the end.
  if (pos < line.size()) {
    const std::string_view part = line.substr(pos, width);
    text.replace(0, part.size(), part);
  }
  return text;
}

namespace e10 {

// The index is the letter's distance from A, so 'K' takes entry 10, "STREET/HIGHWAY". The order of
// the texts is therefore fixed, and the range test below must match their number.
std::string_view PlaceTextOfCode(char code) {
  static constexpr std::string_view kTexts[] = {
      "HOME",
      "FARM",
      "RESIDENTIAL INSTITUTION",
      "MILITARY RESIDENCE",
      "HOSPITAL",
      "SCHOOL, OTHER INTITUTION",
      "INDUSTRIAL/CONSTRUCTION AREA",
      "GARAGE/WAREHOUSE",
      "TRADE AND SERVICE AREAS",
      "MINE OR QUARRY",
      "STREET/HIGHWAY",
      "PUBLIC RECREATION AREA",
      "INSTITUTIONAL RECREATION AREA",
      "SPORTS AND ATHLETICS AREA",
      "OTHER BUILDING",
      "OTHER SPECIFIED",
      "UNSPECIFIED",
  };
  if (code >= 'A' && code <= 'Q') return kTexts[code - 'A'];
  // Other codes, lower-case letters included, give one blank and not an empty text.
  return " ";
}

}  // namespace e10

// Length alone decides, and any length but the two named ones counts as the older layout.
E10LineKind KindOfLine(size_t cleanedLength) {
  if (cleanedLength == e10::kLineLength) return E10LineKind::Layout2003;
  if (cleanedLength == e10::kDemographicLength) return E10LineKind::Demographic;
  return E10LineKind::Older;
}

std::string CleanE10Line(std::string_view raw) {
  // Every length is cleaned, the demographic and the older layout's 995 characters too: a NUL
  // byte kept in a field would cut its stored text there.
  std::string line(raw.substr(0, e10::kLineLength));
  for (char& c : line) {
    // A tab, 9, less 32 wraps round to 233, which is above 94, so it becomes a blank. Replacing
    // instead of removing keeps the later fields at their positions.
    c = OutsidePrintable(c) ? ' ' : c;
  }
  return line;
}

std::string PadE10Line(std::string_view cleaned) {
  std::string line = UpperAscii(cleaned.substr(0, e10::kLineLength));
  line.resize(e10::kLineLength, ' ');
  return line;
}

// A line shorter than the mark compares unequal; substr from 0 does not throw, even on an empty
// line.
bool IsSeparatorLine(std::string_view cleaned) { return cleaned.substr(0, 3) == e10::kSeparatorMark; }

namespace {

// Parts of one item may share a name, as month and day of death do, and ReadingNote then lists it
// once.
struct NamedField {
  E10Field field;
  std::string_view name;
};

// The fields that the import reads from a line, in the order of their positions: the
// identification, the same in both layouts, then the fields of each layout.
constexpr NamedField kIdentificationNames[] = {
    {e10::kDataYear, "Data Year"},
    {e10::kStateCode, "State Code"},
    {e10::kCertNumber, "Certificate Number"},
    {e10::kCoderStatus, "Coder Status"},
    {e10::kLot, "Lot Number"},
    {e10::kSection, "Section"},
    {e10::kShipment, "Shipment Number"},
};
// FieldNameAt takes the first entry that covers a position, so the order would matter if two
// fields overlapped.
constexpr NamedField k2003Names[] = {
    {e10::kDeathMonth, "Date of Death"},
    {e10::kDeathDay, "Date of Death"},
    {e10::kSex, "Sex"},
    {e10::kAgeCode, "Age"},
    {e10::kCauseText[0], "Cause Line Ia"},
    {e10::kCauseDuration[0], "Duration Ia"},
    {e10::kCauseText[1], "Cause Line Ib"},
    {e10::kCauseDuration[1], "Duration Ib"},
    {e10::kCauseText[2], "Cause Line Ic"},
    {e10::kCauseDuration[2], "Duration Ic"},
    {e10::kCauseText[3], "Cause Line Id"},
    {e10::kCauseDuration[3], "Duration Id"},
    {e10::kPartTwo, "Part II"},
    {e10::kTobaccoUse, "Tobacco Use"},
    {e10::kFemaleStatus, "Female Status"},
    {e10::kFemeditF, "State-Supplied Code"},
    {e10::kMannerOfDeath, "Manner of Death"},
    {e10::kInjuryDate, "Injury Date"},
    {e10::kInjuryTime, "Injury Time"},
    {e10::kTimeUnit, "Time Unit"},
    {e10::kPlaceText, "Place of Injury Text"},
    {e10::kInjuryAtWork, "Injury at Work"},
    {e10::kInjuryDescription, "How Injury Occurred"},
    {e10::kTransportInjury, "Transportation Injury"},
    {e10::kAutopsyPerformed, "Autopsy Performed"},
    {e10::kAutopsyFindings, "Autopsy Findings"},
    {e10::kCertifier, "Certifier"},
    {e10::kSurgeryDate, "Surgery Date"},
    {e10::kIncomplete, "Incomplete Mark"},
    {e10::kContinuesIb, "Continuation Marks"},
    {e10::kContinuesIc, "Continuation Marks"},
    {e10::kContinuesId, "Continuation Marks"},
    {e10::kContinuesPartII, "Continuation Marks"},
    {e10::kActivity, "Activity Code"},
    {e10::kPlaceCode, "Place of Injury Code"},
    {e10::kAuxFile, "Auxiliary File"},
    {e10::kStateData, "State-Specific Data"},
};

// The older layout's Part II mark is the last character of line Id, and is named with it.
constexpr NamedField kOlderNames[] = {
    {e10::older::kMannerOfDeath, "Manner of Death"},
    {e10::older::kPlaceCode, "Place of Injury Code"},
    {e10::older::kActivity, "Activity Code"},
    {e10::older::kSex, "Sex"},
    {e10::older::kDeathMonth, "Date of Death"},
    {e10::older::kDeathDay, "Date of Death"},
    {e10::older::kAgeCode, "Age"},
    {e10::older::kInjuryDate, "Injury Date"},
    {e10::older::kInjuryAtWork, "Injury at Work"},
    {e10::older::kSurgeryDate, "Surgery Date"},
    {e10::older::kCauseText[0], "Cause Line Ia"},
    {e10::older::kCauseDuration[0], "Duration Ia"},
    {e10::older::kCauseText[1], "Cause Line Ib"},
    {e10::older::kCauseDuration[1], "Duration Ib"},
    {e10::older::kCauseText[2], "Cause Line Ic"},
    {e10::older::kCauseDuration[2], "Duration Ic"},
    {e10::older::kCauseText[3], "Cause Line Id"},
    {e10::older::kCauseDuration[3], "Duration Id"},
    {e10::older::kPartTwo, "Part II"},
    {e10::older::kInjuryDescription, "How Injury Occurred"},
    {e10::older::kPlaceText, "Place of Injury Text"},
    {e10::older::kIncomplete, "Incomplete Mark"},
    {e10::older::kContinuesIb, "Continuation Marks"},
    {e10::older::kContinuesIc, "Continuation Marks"},
    {e10::older::kContinuesId, "Continuation Marks"},
    {e10::older::kStateData, "State-Specific Data"},
    {e10::older::kOccupation, "Occupation"},
    {e10::older::kIndustry, "Industry"},
    {e10::older::kEducation, "Education"},
};

std::string Counted(size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "A", "A and B", "A, B and C"; beyond three names the rest is counted.
std::string NameList(const std::vector<std::string_view>& names) {
  constexpr size_t kNamed = 3;
  std::string text;
  const size_t shown = names.size() > kNamed ? kNamed : names.size();
  for (size_t i = 0; i < shown; ++i) {
    // " and " joins the last name only when no count follows. Four names give "A, B, C and 1 Other
    // Field".
    if (i > 0) text += i + 1 == shown && names.size() <= kNamed ? " and " : ", ";
    text += names[i];
  }
  if (names.size() > kNamed) text += " and " + Counted(names.size() - kNamed, "Other Field", "Other Fields");
  return text;
}

}  // namespace

// Gives an empty name for a position that no listed field covers, which ReadingNote takes as a
// byte nobody reads.
std::string_view FieldNameAt(E10LineKind kind, size_t pos) {
  // A generic lambda, because the tables are arrays of different lengths and so of different
  // types.
  const auto find = [pos](const auto& table) -> std::string_view {
    for (const NamedField& f : table)
      if (pos >= f.field.pos && pos < f.field.pos + f.field.width) return f.name;
    return {};
  };
  if (const std::string_view name = find(kIdentificationNames); !name.empty()) return name;
  switch (kind) {
    case E10LineKind::Layout2003: return find(k2003Names);
    case E10LineKind::Older: return find(kOlderNames);
    // The demographic line uses the 2003 positions but ends earlier, so a later position has no
    // name.
    case E10LineKind::Demographic: return pos < e10::kDemographicLength ? find(k2003Names) : std::string_view();
  }
  return {};
}

// The line's size comes in twice: usedLength decides whether the line is too long, and length is
// the number shown. An empty note means there is nothing to report.
std::string ReadingNote(std::string_view read, size_t length, size_t usedLength) {
  std::string note;
  const auto add = [&note](const std::string& piece) { note += (note.empty() ? "" : "; ") + piece; };
  // These two lengths belong to known layouts, so being shorter than the full line is no news for
  // them.
  const bool shortKind = read.size() == e10::kDemographicLength || read.size() == e10::kOlderLength;
  if (usedLength > e10::kLineLength) {
    add("Line of " + std::to_string(length) + " Characters (characters after 1279 not read)");
  } else if (read.size() < e10::kLineLength && !shortKind) {
    add("Line of " + std::to_string(read.size()) + " Characters (read as older layout)");
  }
  // The quick scan spares ordinary lines the loop with its name look-ups.
  if (HoldsOutsidePrintable(read.substr(0, e10::kLineLength))) {
    const std::string_view cleaned = read.substr(0, e10::kLineLength);
    const E10LineKind kind = KindOfLine(cleaned.size());
    size_t replaced = 0;
    std::vector<std::string_view> names;
    for (size_t i = 0; i < cleaned.size(); ++i) {
      if (!OutsidePrintable(cleaned[i])) continue;
      const std::string_view name = FieldNameAt(kind, i);
      // A byte between the fields is not counted, so a line whose odd bytes all lie there gets no
      // note about them.
      if (name.empty()) continue;
      ++replaced;
      // Names keep the order of their first hit while replaced counts bytes: one bad byte each in
      // month and day gives "2 Control or Non-ASCII Bytes in Date of Death".
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (replaced > 0) {
      add(Counted(replaced, "Control or Non-ASCII Byte", "Control or Non-ASCII Bytes") + " in " + NameList(names) +
          (replaced == 1 ? " (changed to blank)" : " (changed to blanks)"));
    }
  }
  return note;
}

// Overwrites in place and never changes the line's length; a field starting beyond the end is
// ignored.
void E10LineWriter::Put(const E10Field& field, std::string_view text) {
  if (field.pos >= line_.size()) return;
  // The field is cut at the line's end. The return above keeps this unsigned subtraction from
  // wrapping.
  const size_t room = field.width < line_.size() - field.pos ? field.width : line_.size() - field.pos;
  const size_t n = text.size() < room ? text.size() : room;
  line_.replace(field.pos, n, text.substr(0, n));
  // Blanks the rest of the field, so that "AB" put over "WXYZV" leaves "AB" and three blanks, not
  // "ABYZV".
  line_.replace(field.pos + n, room - n, room - n, ' ');
}

}  // namespace plox
