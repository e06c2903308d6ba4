// Loading a .2IN record into the work record and the reset that follows it.
#include "converter/pass2/WorkRecord.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "common/base/strfuns.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

// .2IN columns.
constexpr size_t kYear = 0, kState = 4, kCertificate = 6, kCoder = 12, kLot = 13, kSection = 17, kShipment = 18,
                 kFiller = 21, kRecordCode = 29, kDeathMonth = 33, kDeathDay = 35, kSex = 37, kAge = 38,
                 kCodesArea = 43, kDurationsArea = 193, kTobacco = 298, kPregnancy = 299, kFemaleEdit = 300,
                 kManner = 301, kInjuryDate = 302, kInjuryTime = 310, kInjuryAtWork = 314, kAutopsy = 315,
                 kAutopsyFindings = 316, kCertifier = 317, kSurgeryDate = 347, kActivity = 355, kPlace = 356,
                 kTermsPerLine = 357, kLastPart1Line = 381, kLastLine = 383, kPrimarySiteUnknown = 385,
                 kNoPart2 = 386, kFirstPassStatus = 387, kAuxFile = 388, kStateData = 400;

// Output image columns.
constexpr size_t kOutRecordCode = 29, kOutFixed = 33, kOutAge = 37, kOutManner = 41, kOutIntentional = 42,
                 kOutReject = 43, kOutPlace = 44, kOutAutopsy = 170, kOutAutopsyFindings = 171, kOutTobacco = 172,
                 kOutPregnancy = 173, kOutFemaleEdit = 174, kOutInjuryDate = 175, kOutInjuryTime = 183,
                 kOutInjuryAtWork = 187, kOutCertifier = 188, kOutActivity = 218, kOutAuxFile = 219;

// A field of digits only (the common case) is read here; any other as to_long reads it.
[[gnu::noinline]] int NumberOfAnyField(const TWorkRecord& rec, size_t column, size_t width) {
  // Within a record of all its characters the field is read where it stands.
  if (column + width <= kPass200InputLength && width <= 9 && rec.input.At(kPass200InputLength - 1) != '\0') {
    const char* const field = rec.input.c_str() + column;
    int value = 0;
    for (size_t i = 0; i < width; ++i) {
      const char c = field[i];
      // One character that is no digit hands the whole field to to_long, and the digits gathered
      // so far are dropped.
      if (c < '0' || c > '9') return to_long(std::string_view(field, width));
      value = value * 10 + (c - '0');
    }
    // A width of 0 passes the loop untouched; the answer is then what to_long gives for an empty
    // field, not the 0 in value.
    return width == 0 ? to_long(std::string_view()) : value;
  }
  // Reached when the record is shorter than its full length or the field is wide, so the view may
  // hold fewer characters than asked for.
  const std::string_view field = rec.Field(column, width);
  // Nine digits are the most that surely fit an int of 32 bits: 999999999 does, ten digits may
  // not.
  if (field.empty() || field.size() > 9) return to_long(field);
  int value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return to_long(field);
    value = value * 10 + (c - '0');
  }
  return value;
}

// The same, a field of digits within a record of all its characters read in place: a record
// reads some eighty of these, most of two digits.
[[gnu::always_inline]] inline int Number(const TWorkRecord& rec, size_t column, size_t width) {
  // SetPass200Input fills the record to its full length without NULs, so a record stored by it
  // passes the test of the last character. The other tests keep the read inside the buffer and the
  // value inside an int.
  if (width > 0 && column + width <= kPass200InputLength && width <= 9 && rec.input.At(kPass200InputLength - 1) != '\0') {
    const char* const field = rec.input.c_str() + column;
    int value = 0;
    for (size_t i = 0; i < width; ++i) {
      const char c = field[i];
      // Starts the field again in the slower function, so blanks and signs are read in one place
      // only. "12" goes 1, then 12 here; " 7" leaves at its first character.
      if (c < '0' || c > '9') return NumberOfAnyField(rec, column, width);
      value = value * 10 + (c - '0');
    }
    return value;
  }
  return NumberOfAnyField(rec, column, width);
}

char OrWhenBlank(char c, char instead) { return c == ' ' ? instead : c; }

}  // namespace

// The cell is always seven characters: the number in the first six, cut or padded with blanks, and
// the status in the seventh. "93870" with status '0' becomes "93870 0".
void TEntityCell::Set(std::string_view number, char status) {
  char cell[7];
  for (size_t i = 0; i < 6; ++i) cell[i] = i < number.size() ? number[i] : ' ';
  cell[6] = status;
  text.Set(std::string_view(cell, 7));
}

// Brings a line of any length to exactly kPass200InputLength: a longer one is cut, a shorter one
// padded with blanks. Number's quick path and the fixed columns of LoadPass200Record rely on this.
void SetPass200Input(TWorkRecord& rec, std::string_view line) {
  char buffer[kPass200InputLength];
  const size_t n = std::min(line.size(), kPass200InputLength);
  std::memcpy(buffer, line.data(), n);
  std::memset(buffer + n, ' ', kPass200InputLength - n);
  // A NUL inside the line would end the fixed text early and hide the columns after it, so each
  // becomes a blank. The search goes on from the place just overwritten and covers only the n
  // copied characters, as the padding has no NULs.
  for (char* nul = static_cast<char*>(std::memchr(buffer, '\0', n)); nul != nullptr;
       nul = static_cast<char*>(std::memchr(nul, '\0', static_cast<size_t>(buffer + n - nul))))
    *nul = ' ';
  rec.input.Set(std::string_view(buffer, kPass200InputLength));
}

// Shortens the age code of four characters to three. After "10" the leading '1' goes, otherwise
// the second character does: "1045" gives "045", "1105" gives "105" and "2006" gives "206".
// Missing characters count as blanks.
FixedText<3> ThreeCharacterAge(std::string_view ageCode4) {
  char age[3];
  const auto at = [&](size_t i) { return i < ageCode4.size() ? ageCode4[i] : ' '; };
  if (at(0) == '1' && at(1) == '0') {
    age[0] = at(1);
    age[1] = at(2);
    age[2] = at(3);
  } else {
    age[0] = at(0);
    age[1] = at(2);
    age[2] = at(3);
  }
  return FixedText<3>(std::string_view(age, 3));
}

// Digits and blanks pass through and capital letters map to a digit, several letters to the same
// one: 'H' and 'I' both give '5'. A null pointer, a small letter or any other character gives a
// blank, which LoadPass200Record takes as no place on input.
char LetterToDigit(const char* letter) {
  if (letter == nullptr) return ' ';
  const char c = *letter;
  if (c == ' ' || (c >= '0' && c <= '9')) return c;
  switch (c) {
    case 'A': return '0';
    case 'B': return '7';
    case 'C': case 'D': return '1';
    case 'E': case 'F': case 'M': return '2';
    case 'G': case 'J': return '6';
    case 'H': case 'I': return '5';
    case 'K': return '4';
    case 'L': case 'O': case 'P': return '8';
    case 'N': return '3';
    case 'Q': return '9';
    default: return ' ';
  }
}

// Brings both codings of the manner to letters: a known letter or a blank stays, a digit is
// translated, with '2' and '6' both giving 'S', and anything else becomes a blank.
char MannerLetter(char c) {
  switch (c) {
    case 'N': case 'A': case 'S': case 'H': case 'C': case 'P': case ' ': return c;
    case '1': return 'A';
    case '2': case '6': return 'S';
    case '3': return 'H';
    case '4': return 'P';
    case '5': return 'C';
    case '7': return 'N';
    default: return ' ';
  }
}

// Expects rec.input to be filled already and spreads it over the header, the term and duration
// entries and the output image. The run's heading and counts in p are changed too, so loading the
// same record twice would count it twice. The steps are in order of need: the image is blanked
// before it is written, and the message head is complete before the first message.
int LoadPass200Record(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TWorkHeader& h = rec.header;

  // 1. The output image of blanks; the message line of blanks.
  static constexpr std::string_view kBlankImage(
      "                                                                                                    "
      "                                                                                                    "
      "                                                             ");
  static_assert(kBlankImage.size() == kQinLength);
  rec.output.Set(kBlankImage);
  rec.messageHead = BlankMessageHead();

  // 2. The header fields.
  h.year = rec.Field(kYear, 4);
  h.state = rec.Field(kState, 2);
  h.certificate = rec.Field(kCertificate, 6);
  h.coderStatus = rec.FieldAt(kCoder);
  h.lot = rec.Field(kLot, 4);
  h.section = rec.FieldAt(kSection);
  h.shipment = rec.Field(kShipment, 3);
  h.filler = rec.Field(kFiller, 8);
  h.recordCode = rec.Field(kRecordCode, 4);
  h.deathMonth = Number(rec, kDeathMonth, 2);
  h.deathDay = Number(rec, kDeathDay, 2);
  h.sex = rec.FieldAt(kSex);
  h.ageCode = rec.Field(kAge, 4);
  // Needs h.ageCode from the line before. From "2006" come ageCode3 "206", ageNumber 206 and
  // ageUnit '2', while ageValue is read from the last three input characters and is 6.
  h.ageCode3 = ThreeCharacterAge(h.ageCode.View());
  h.ageNumber = to_long(h.ageCode3.View());
  h.ageUnit = h.ageCode3.At(0);
  h.ageValue = Number(rec, kAge + 1, 3);
  h.tobacco = rec.FieldAt(kTobacco);
  h.pregnancy = rec.FieldAt(kPregnancy);
  h.femaleEdit = rec.FieldAt(kFemaleEdit);
  h.manner = rec.FieldAt(kManner);
  h.injuryDate = rec.Field(kInjuryDate, 8);
  h.injuryMonth = Number(rec, kInjuryDate, 2);
  h.injuryDay = Number(rec, kInjuryDate + 2, 2);
  h.injuryYear = Number(rec, kInjuryDate + 4, 4);
  h.injuryTime = rec.Field(kInjuryTime, 4);
  h.injuryAtWork = rec.FieldAt(kInjuryAtWork);
  h.autopsy = rec.FieldAt(kAutopsy);
  h.autopsyFindings = rec.FieldAt(kAutopsyFindings);
  h.certifier = rec.Field(kCertifier, 30);
  h.surgeryDate = rec.Field(kSurgeryDate, 8);
  h.surgeryMonth = Number(rec, kSurgeryDate, 2);
  h.surgeryDay = Number(rec, kSurgeryDate + 2, 2);
  h.surgeryYear = Number(rec, kSurgeryDate + 4, 4);
  h.activity = rec.FieldAt(kActivity);
  // LetterToDigit takes a pointer, so the character needs a variable of its own.
  const char placeLetter = rec.FieldAt(kPlace);
  h.placeDigit = LetterToDigit(&placeLetter);
  h.auxFile = rec.Field(kAuxFile, 12);
  h.stateData = rec.Field(kStateData, 30);

  // Stores into the output image as SetOutput does, with its length measured once: a store
  // changes the length only when it stores a NUL before the end.
  size_t outputLength = rec.output.Length();
  auto setOutput = [&](size_t column, auto value) {
    std::string_view text;
    if constexpr (std::is_same_v<decltype(value), char>) text = std::string_view(&value, 1);
    else text = value;
    // Characters that would fall beyond the end of the image are dropped, so a store can't
    // lengthen it.
    for (size_t i = 0; i < text.size() && column + i < outputLength; ++i) {
      rec.output.SetAt(column + i, text[i]);
      // A stored NUL makes the image end at that column; this also stops the loop, and later
      // stores at or past it have no effect.
      if (text[i] == '\0') outputLength = column + i;
    }
  };

  // 3. The age code into output columns 37 to 40; a second character other than '1' or '9'
  // becomes '0'.
  setOutput(kOutAge, h.ageCode.View());
  // Works on the image alone, and h.ageCode keeps what was read. A code "1 45" is written as
  // "1045", while "1105" and "1999" stay as they are.
  if (rec.OutputAt(kOutAge + 1) != '1' && rec.OutputAt(kOutAge + 1) != '9') setOutput(kOutAge + 1, '0');

  // 4. The entity and duration entries, the counts and the first-pass flags.
  for (int n = 1; n <= kTermEntryCount; ++n) {
    const size_t at = kCodesArea + 10 * static_cast<size_t>(n - 1);
    TTermEntry& e = rec.termEntries[static_cast<size_t>(n)];
    e.line = Number(rec, at, 2);
    e.term = Number(rec, at + 2, 2);
    e.ern = rec.Field(at + 4, 6);
    const size_t d = kDurationsArea + 7 * static_cast<size_t>(n - 1);
    TDurationEntry& de = rec.durationEntries[static_cast<size_t>(n)];
    de.line = Number(rec, d, 2);
    de.term = Number(rec, d + 2, 2);
    de.duration = rec.Field(d + 4, 3);
  }
  for (int line = 1; line <= kLastGridLine; ++line)
    rec.SetTermsOn(line, Number(rec, kTermsPerLine + 2 * static_cast<size_t>(line - 1), 2));
  rec.lastPart1Line = Number(rec, kLastPart1Line, 2);
  rec.lastLine = Number(rec, kLastLine, 2);
  h.primarySiteUnknown = rec.FieldAt(kPrimarySiteUnknown);
  h.noPart2 = rec.FieldAt(kNoPart2);
  h.firstPassStatus = rec.FieldAt(kFirstPassStatus);

  // 5. The heading of the statistics, from the first record of the run.
  if (!p.heading.taken) {
    p.heading.taken = true;
    p.heading.year = h.year;
    p.heading.coderStatus = h.coderStatus;
    p.heading.lot = h.lot;
  }

  // 6. Records flagged or rejected by the first pass.
  if (h.firstPassStatus == '1' || h.firstPassStatus == '2') ++p.counts.rejectLines[1];
  if (h.firstPassStatus == '2') ++p.counts.rejectLines[2];

  // 7. The echo flags.
  rec.echo.Clear();

  // 8. The output image.
  setOutput(0, rec.Field(0, 21));
  setOutput(kOutRecordCode, rec.Field(kRecordCode, 4));
  setOutput(kOutFixed, "1010");
  setOutput(kOutManner, h.manner);
  setOutput(kOutPlace, ' ');
  // Blanks are replaced in the output image only; the header fields keep the blank, so later code
  // can still tell that nothing was reported.
  setOutput(kOutAutopsy, OrWhenBlank(h.autopsy, 'U'));
  setOutput(kOutAutopsyFindings, OrWhenBlank(h.autopsyFindings, 'U'));
  setOutput(kOutTobacco, OrWhenBlank(h.tobacco, 'U'));
  setOutput(kOutPregnancy, OrWhenBlank(h.pregnancy, '9'));
  setOutput(kOutFemaleEdit, h.femaleEdit);
  setOutput(kOutInjuryDate, h.injuryDate.View());
  setOutput(kOutInjuryTime, h.injuryTime.View());
  setOutput(kOutInjuryAtWork, h.injuryAtWork);
  setOutput(kOutCertifier, h.certifier.View());
  setOutput(kOutActivity, h.activity);
  setOutput(kOutAuxFile, h.auxFile.View());

  // 9. A place of injury on input.
  if (h.placeDigit != ' ') ++p.counts.Record(RecordCount::kPlaceOnInput);

  // 10. The reject code: the first-pass status.
  setOutput(kOutReject, h.firstPassStatus);

  // 11. The message line's identification and number, and the record's first message.
  const std::string_view identification = rec.Field(0, 12);
  std::copy(identification.begin(), identification.end(), rec.messageHead.begin());
  rec.messageHead[identification.size()] = '0';
  rec.messageHead[identification.size() + 1] = '0';
  // Comes last because the line is written with the message head, which is complete only now.
  WriteMessage200(p, "*** START PROCESSING WITH VOREL200");
  return 1;
}

int ResetWorkRecord(TPass200& p) {
  TWorkRecord& rec = p.rec;
  static constexpr std::string_view kBlankCodesLine(
      "                                                                                                    "
      "                                                   ");
  static_assert(kBlankCodesLine.size() == kCodesLineLength);
  rec.codesLine.Set(kBlankCodesLine);
  // Slots and line starts are counted from 1, so an empty codes line begins at 1 and not at 0.
  rec.nextSlot = 1;
  rec.codesOnLine = 0;
  rec.lineStart = 1;
  rec.identification = rec.Field(0, 12);
  rec.SetOutput(kOutIntentional, ' ');
  rec.intentionalReject = ' ';

  rec.entries.Reset();
  rec.cancerEntries.Reset();
  rec.conversion = TConversionState{};
  rec.flags.Clear();
  rec.rhdFlags.Clear();
  rec.cancerFlags.Clear();

  // The grids start from copies of empty grids made once.
  static const TGrid<TEntityCell> kEmptyEntities = [] {
    TGrid<TEntityCell> grid;
    grid.Fill(TEntityCell{});
    return grid;
  }();
  static const TGrid<TDurationCell> kEmptyDurations = [] {
    TGrid<TDurationCell> grid;
    grid.Fill(TDurationCell{});
    return grid;
  }();
  static const TGrid<int> kZeros = [] {
    TGrid<int> grid;
    grid.Fill(0);
    return grid;
  }();
  // Both entity grids start empty and are separate copies; a change to one does not show in the
  // other.
  rec.entities = kEmptyEntities;
  rec.initialEntities = kEmptyEntities;
  rec.durations = kEmptyDurations;
  rec.entryIndex = kZeros;
  rec.cancerIndex = kZeros;
  rec.durationCount = 0;
  // An empty code is five zero characters, not blanks or an empty text, so a test for an unused
  // place has to compare with "00000".
  for (auto& code : rec.termCodes) code = "00000";
  for (auto& code : rec.outputCodes) code = "00000";

  // Lines and terms are numbered from 1, so 0 stands for no position yet.
  rec.currentLine = rec.currentTerm = rec.workLine = rec.workTerm = rec.lineIndex = rec.termIndex = 0;
  rec.movedECodeSlot.Clear();
  rec.firstNEPosition = {};
  rec.ampersandECodePosition = {};
  // Filled with the character '0', as the marks are characters; the value zero would be a NUL.
  rec.illDefinedMarks.fill('0');
  rec.illDefinedCount = 0;
  rec.convertedCode.Clear();
  rec.reasonRaised = false;
  rec.ruleName.Clear();
  rec.codeLine = TCodeLineState{};
  rec.firstDuration = "000";
  rec.secondDuration = "000";
  rec.durationGreater = '0';
  rec.list1Found = '0';
  rec.list1Flags.Clear();
  rec.list2Found = '0';
  rec.list2Marked = '0';
  rec.list2Numbers.Clear();
  rec.unknownCausePosition = {};
  // ApplyTableLogic adds to this total and to the one below, so a value left from the record
  // before would be carried into the choice between one term and many.
  rec.termTotal = 0;
  rec.part1LinesWithTerms = 0;
  rec.rhdLastPart1Terms = rec.TermsOn(rec.lastPart1Line);
  rec.eCodeConversion = TECodeConversion{};
  rec.exposureMet = false;
  rec.eCodeCount = rec.nCodeCount = rec.neCodeCount = 0;
  rec.ampersandRequest = false;
  rec.asphyxiaRecode = false;
  rec.eCodeRelocation = false;
  rec.poisonTable.Reset();
  rec.nonAlcoholPoisonCount = 0;
  rec.durationCheck = TDurationCheck{};
  rec.surgeryCount = 0;
  rec.postOperativeCount = 0;
  // Emptied for each record, so that the first fire code is found anew and does not stay from an
  // earlier record.
  rec.firstFireCode.Clear();
  rec.firstRelatingAnchor = {};
  rec.firstHistologicalAnchor = {};
  rec.rhdLookUpCount = 0;
  rec.pericarditisPosition = {};
  rec.rhdRecord = TRhdRecord{};
  rec.cancerCounts = TCancerListCounts{};
  rec.injury = TInjuryPositions{};
  rec.postOperativePosition = {};
  rec.ampersandPlaced = false;
  return 1;
}

}  // namespace plox::vorel200
