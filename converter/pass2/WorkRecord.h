// The work record of the second pass: the state of the one certificate being converted, loaded
// from its .2IN record and changed by every step of the pass (the record conversion, the
// conversion of entity numbers, the instruction steps, the output rules and the writers).
//
// It is one structure of fixed size, reused for every record: nothing in it is allocated while a
// batch runs. Texts of fixed width are FixedText<N>, which cut every write at N characters.
// Lines are numbered 1 to 12 (1 to 9 Part I, 10 to 12 Part II) and terms on a line 1 to 12;
// index 0 of every per-line and per-term array exists and is never used. The grids are reached
// through checked accessors: a cell beyond line or term 12 (or below 0) reads as an empty cell
// and is never written.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/base/FixedText.h"

namespace plox::vorel200 {

inline constexpr int kGridSize = 13;               // lines and terms 0 to 12
inline constexpr int kLastGridLine = 12;
inline constexpr int kFirstPart2Line = 10;
inline constexpr int kTermEntryCount = 15;         // entity and duration entries of a .2IN record
inline constexpr int kEntryTableSize = 143;        // conversion entries of a record
inline constexpr size_t kEntryLength = 175;        // a conversion entry
inline constexpr size_t kCancerEntryLength = 121;  // a cancer entry
inline constexpr size_t kPass200InputLength = 430;  // a .2IN record without its line end
inline constexpr size_t kQinLength = 261;          // a QIN record without its line end
// Columns (from 1) of the QIN record's manner of death, intentional reject code, reject flag and
// place of injury.
inline constexpr size_t kMannerColumn = 41;
inline constexpr size_t kIntentionalColumn = 42;
inline constexpr size_t kRejectColumn = 43;
inline constexpr size_t kPlaceColumn = 44;
inline constexpr size_t kCodesFieldStart = 50;     // the QIN record's ICD-10 codes
inline constexpr size_t kCodesFieldLength = 120;
inline constexpr size_t kCodesLineLength = 151;    // the codes line: slots at 1, 11, ..., 141
inline constexpr int kFirstSlot = 1;
inline constexpr int kLastSlot = 141;
inline constexpr int kCodeSlotCount = 15;
inline constexpr int kCodeSlotLength = 10;
inline constexpr size_t kMessageTextStart = 17;    // the text of a message line
inline constexpr size_t kMessageLineLimit = 400;   // a message line is cut here
inline constexpr size_t kRuleNameLimit = 64;

// One cell of the entity grid: the entity number (6 characters) followed by the term status
// ('0' in force, '1' deleted, other characters markers between steps). Empty: "0000000".
struct TEntityCell {
  FixedText<7> text{std::string_view("0000000")};

  std::string_view Number() const { return text.View().substr(0, 6); }
  char Status() const { return text.At(6); }
  // Seven '0' characters (the text then ends there: it holds seven at most).
  bool Empty() const { return std::memcmp(text.data, "0000000", 7) == 0; }
  // The number blank-padded or cut to 6 characters, then the status.
  void Set(std::string_view number, char status);
  void SetStatus(char status) { text.SetAt(6, status); }
  friend bool operator==(const TEntityCell& a, const TEntityCell& b) { return a.text == b.text; }
};

// One cell of the duration grid: a three-character duration code, "000" for none.
struct TDurationCell {
  FixedText<3> code{std::string_view("000")};
};

// A 13 x 13 grid by line and term. Reads outside lines and terms 0 to 12 give an empty cell;
// writes there are dropped.
template <typename Cell>
class TGrid {
 public:
  static bool InRange(int line, int term) { return line >= 0 && line < kGridSize && term >= 0 && term < kGridSize; }
  const Cell& At(int line, int term) const {
    return InRange(line, term) ? cells_[static_cast<size_t>(line)][static_cast<size_t>(term)] : Empty();
  }
  // The cell to change, or nullptr outside the grid.
  Cell* Mutable(int line, int term) {
    return InRange(line, term) ? &cells_[static_cast<size_t>(line)][static_cast<size_t>(term)] : nullptr;
  }
  // False, with nothing written, outside the grid.
  bool Set(int line, int term, const Cell& value) {
    Cell* cell = Mutable(line, term);
    if (cell == nullptr) return false;
    *cell = value;
    return true;
  }
  void Fill(const Cell& value) {
    for (auto& row : cells_) row.fill(value);
  }

 private:
  static const Cell& Empty() {
    static const Cell empty{};
    return empty;
  }
  std::array<std::array<Cell, kGridSize>, kGridSize> cells_{};
};

// A set of '0'/'1' record flags named by an enumeration.
template <typename Name, size_t N>
class TFlagSet {
 public:
  static constexpr size_t kSize = N;
  char Get(Name name) const { return flags_[Index(name)]; }
  bool IsSet(Name name) const { return Get(name) == '1'; }
  void Set(Name name, char value = '1') { flags_[Index(name)] = value; }
  void Clear() { flags_.fill('0'); }

 private:
  static size_t Index(Name name) { return static_cast<size_t>(name) < N ? static_cast<size_t>(name) : N; }
  std::array<char, N + 1> flags_ = MakeCleared();  // the last place takes a name out of range
  static std::array<char, N + 1> MakeCleared() {
    std::array<char, N + 1> f{};
    f.fill('0');
    return f;
  }
};

// The general record flags (46 in all). The drug-therapy class holds '0' to '3'.
enum class GeneralFlag {
  kUnknownCause,              // a Part I term coded R97 that is not the first of its line
  kMaternalDeath,
  kPostOperativePart2,
  kReasonRejected,            // reject reasons 10 and 11: rejected without a code line
  kECodePresent,
  kECodeWithoutSurgery,
  kNCodeEntry,
  kLateEffectECodeEntry,
  kNCodeFound,
  kNECodeFound,
  kFire,
  kECodeMove,
  kLateEffectECodeNeeded,
  kPoison,
  kConvertToLateEffect,
  kSurgeryNos1,
  kSurgeryNos2,
  kAids,
  kRelatingAnchor,
  kRelatingSubanchor,
  kHistologicalAnchor,
  kHistologicalSubanchor,
  kIntentAnchor,
  kIntentSubanchor,
  kMalignantAnchor,
  kMalignantSubanchor,
  kInfectiousPossible,
  kAsphyxiaAnchor,
  kAsphyxiaSubanchor,
  kCarbonMonoxide,
  kHypothermia,
  kY07,
  kAlcohol,
  kDrugUse,
  kTransport,
  kDrugTherapyClass,
  kDrugTherapy2,
  kDrugTherapy3,
  kEntriesMade,
  kTraumaticTable1,
  kTraumaticTable2,
  kECodeBesideNCode,          // the first E-code stands on the line of the first N-code or N/E code
  kFirstAsphyxiaECode,        // the first asphyxia E-code fixed the first N/E position
  kLateEffectReselected,      // a term was reselected as a late effect (or an N-code's duration says so)
  kECodePositionIndicator,    // an E-code term coded R99 fixed the first N/E position
  kNamed,  // the first flag without a name of its own
};
inline constexpr size_t kGeneralFlagCount = 46;
static_assert(static_cast<size_t>(GeneralFlag::kNamed) <= kGeneralFlagCount);

// The rheumatic-heart-disease record flags: 25 set from the entries of the record, 4 working
// flags of the instructions.
enum class RhdFlag {
  kTablePossible,
  k079322Part1,
  k079322Part2,
  k079319Part1,
  k079319Part2,
  k080348Present,
  kMitralStenosis,
  k079317Part1,
  k079317Part2,
  kList03,
  kList03Part1,
  kList04,
  kList04Part1,
  kList05,
  kList05Part1,
  kList7A,
  kList7B,
  kList7C,
  kList09,
  kList10,
  kList11,
  kList12,
  kList13,
  kList06Part1,
  kList08Part1,
  kWork1,
  kWork2,
  kWork3,
  kWork4,
  kCount,
};
inline constexpr size_t kRhdFlagCount = 29;
static_assert(static_cast<size_t>(RhdFlag::kCount) == kRhdFlagCount);

// The cancer list flags.
enum class CancerFlag {
  kCancerOnRecord,
  kList11,
  kList12_6,
  kList12,
  kList12Part1,
  kList12Part2,
  kList12_6Part1,
  kList12_6Part2,
  kList19Part1,
  kList19Part2,
  kList20,
  kList20Part1,
  kList20Part2,
  kList15,
  kList15Part1,
  kList15Part2,
  kList17,
  kList17Part1,
  kList17Part2,
  kList22_6,
  kList23,
  kList24,
  kList25,
  kList25Part1,
  kList25Part2,
  kList26,
  kList28,
  kList29,
  kList30,
  kList33,
  kCount,
};
inline constexpr size_t kCancerFlagCount = 30;
static_assert(static_cast<size_t>(CancerFlag::kCount) == kCancerFlagCount);

// The rheumatic-heart-disease record in hand: the record of the latest look-up that found one.
// A look-up that finds nothing clears `found` and leaves the rest as it was.
struct TRhdRecord {
  char found = '0';
  FixedText<12> lists{std::string_view("000000000000")};  // lists 03 05 06 7A 7B 7C 08 09 10 11 12 13
  std::array<FixedText<6>, 4> codes{};                   // tables 1 to 4, six digits each
};

// The places of the RHD list characters in TRhdRecord::lists.
namespace rhd_list {
inline constexpr size_t k03 = 0, k05 = 1, k06 = 2, k7A = 3, k7B = 4, k7C = 5, k08 = 6, k09 = 7, k10 = 8, k11 = 9,
                        k12 = 10, k13 = 11;
}  // namespace rhd_list

// The counts of the cancer terms by list that the cancer-list steps read.
struct TCancerListCounts {
  int list13 = 0;
  int list14 = 0;
  int list16 = 0;
  int list18 = 0;
  int list18Part1 = 0;
  int list18Part2 = 0;
  int list22 = 0;
  int list22_6 = 0;
  int list23 = 0;
  int list26 = 0;
};

// The ten echo flags, counted into the statistics when the record is written.
enum class EchoFlag {
  kMoreThan8Codes,
  kDuplicateCode,
  kIllDefinedDeleted,
  kDurationRejectCode,
  kPrimarySiteUnknown,
  kMoreThan5Lines,
  kSuicideCode,
  kHomicideCode,
  kUndeterminedCause,
  kExternalReformat,
  kCount,
};
inline constexpr size_t kEchoFlagCount = 10;

// The marks the output phase keeps of the ill-defined codes it placed.
enum class IllDefinedMark { kR97, kR960, kR961, kR98, kR99, kOther, kCount };

// A line and a term of the grid; line 0 is none.
struct TGridPosition {
  int line = 0;
  int term = 0;
};

// The header fields of a .2IN record.
struct TWorkHeader {
  FixedText<4> year;
  FixedText<2> state;
  FixedText<6> certificate;
  char coderStatus = ' ';
  FixedText<4> lot;
  char section = ' ';
  FixedText<3> shipment;
  FixedText<8> filler;
  FixedText<4> recordCode;
  int deathMonth = 0;
  int deathDay = 0;
  char sex = ' ';
  FixedText<4> ageCode;   // unit digit and three-digit value, as the record holds it
  FixedText<3> ageCode3;  // unit digit and two digits (years of 100 and more: the three digits)
  int ageNumber = 0;      // the value of ageCode3
  char ageUnit = ' ';     // its first character
  int ageValue = 0;       // the value of the three value digits
  char tobacco = ' ';
  char pregnancy = ' ';
  char femaleEdit = ' ';
  char manner = ' ';
  FixedText<8> injuryDate;  // MMDDYYYY
  int injuryMonth = 0;
  int injuryDay = 0;
  int injuryYear = 0;
  FixedText<4> injuryTime;
  char injuryAtWork = ' ';
  char autopsy = ' ';
  char autopsyFindings = ' ';
  FixedText<30> certifier;
  FixedText<8> surgeryDate;
  int surgeryMonth = 0;
  int surgeryDay = 0;
  int surgeryYear = 0;
  char activity = ' ';
  char placeDigit = ' ';  // the place-of-injury letter through LetterToDigit
  char primarySiteUnknown = ' ';
  char noPart2 = ' ';
  char firstPassStatus = '0';
  FixedText<12> auxFile;
  FixedText<30> stateData;
};

// An entity entry or a duration entry of the .2IN record; line 0 is empty.
struct TTermEntry {
  int line = 0;
  int term = 0;
  FixedText<6> ern;
};
struct TDurationEntry {
  int line = 0;
  int term = 0;
  FixedText<3> duration;
};

// The conversion state of the term being converted.
struct TConversionState {
  FixedText<6> currentNumber;
  FixedText<6> candidateNumber;
  FixedText<6> previousNumber;
  char reselected = '0';
  char notFound = '0';
  char newbornRevert = '0';
  char durationReselect = '0';
  char reselecting = '0';
  char part1Unknown = '0';
  char part2Unknown = '0';
  // The term whose newborn recode the reselection step reverted: it is not given that recode
  // again.
  TGridPosition newbornReverted;
};

// A table of records numbered 1 to its count (0 is never used), at most Capacity: a number
// outside 1 to the count reads as an empty record and is never written; a record is appended
// empty, and none is appended to a full table.
template <typename Record, int Capacity>
class TEntryTable {
 public:
  int Count() const { return count_; }
  bool Full() const { return count_ >= Capacity; }
  bool InRange(int n) const { return n >= 1 && n <= count_; }
  const Record& At(int n) const { return InRange(n) ? records_[static_cast<size_t>(n)] : Empty(); }
  Record* Mutable(int n) { return InRange(n) ? &records_[static_cast<size_t>(n)] : nullptr; }
  // The new record, number Count() after the call; nullptr when the table is full.
  Record* Append() {
    if (Full()) return nullptr;
    Record& record = records_[static_cast<size_t>(++count_)];
    record = Record{};
    return &record;
  }
  void Reset() { count_ = 0; }

 private:
  static const Record& Empty() {
    static const Record empty{};
    return empty;
  }
  int count_ = 0;
  std::array<Record, static_cast<size_t>(Capacity) + 1> records_{};
};

// A conversion entry: its 175 columns, the working copies of its three codes (slots 1 to 3) and
// its four age-recode numbers (slots 0 to 3).
struct TConversionEntry {
  FixedText<kEntryLength> columns;
  std::array<FixedText<5>, 4> codeSlots;
  std::array<FixedText<6>, 4> ageRecodes;
};

// The run-level data kept beside the record: the heading of the statistics, taken from the
// first record of the run.
struct TRunHeading {
  bool taken = false;
  FixedText<4> year;
  char coderStatus = ' ';
  FixedText<4> lot;
};

// The working state of the formatting of the codes field (FormatCodeLine); it lives only while
// a record's codes are formatted.
struct TCodeLineState {
  int slotPosition = 1;   // 1, 11, ..., 141
  int codeCount = 0;
  int outputPosition = 0;  // 0-based in the codes field
  int outputLine = 0;
  int lineGap = 0;
  FixedText<kCodeSlotLength> slot;  // the working copy of the slot being placed
};

// What the N & E flags step keeps of the injury terms of a record beside the positions the
// output phase reads (TWorkRecord::firstNEPosition, ampersandECodePosition).
struct TInjuryPositions {
  int asphyxiaECodeCount = 0;
  TGridPosition firstNCode;      // the first N-code, moved on when a later line reselects it
  TGridPosition firstNCodeCopy;  // where the first N-code was found
  TGridPosition keptNCode;       // likewise, for the E-code position step
  FixedText<5> firstNCodeCode{std::string_view("     ")};  // code slot 1 of the first N-code term
  bool viralHepatitis = false;   // the term in hand (or a term above it) is coded B15 to B19
};

// The E-code rules' look-up: the code looked up, whether ECCVTIN held it ('1') or not ('0'),
// and the seven fields of the record read.
struct TECodeConversion {
  FixedText<5> lookUp;
  char found = '0';
  FixedText<5> eCode;
  FixedText<5> suicide;
  FixedText<5> homicide;
  FixedText<5> undetermined;
  FixedText<5> lateEffect;
  FixedText<5> nCode;
  FixedText<5> alternative;
};

// What the duration check keeps of a Part I line (its first term): the line duration ("000"
// none), and the marks '0'/'1' unknown (a special duration beginning '7' or '9'), duration
// present, cancer and empty.
struct TLineDurationMarks {
  FixedText<3> duration{std::string_view("000")};
  char unknown = '0';
  char present = '0';
  char cancer = '0';
  char empty = '0';
};

// The state of the duration check of a record.
struct TDurationCheck {
  std::array<TLineDurationMarks, kGridSize> lines{};
  int lineCount = 0;       // N, the Part I lines covered
  bool finding = false;    // the mode: counting (false) or finding
  int violations = 0;
  int comparisons = 0;
  bool found = false;
  int linesAfterFirstEmpty = 0;  // the gap filling's two counters
  int emptyLinesHandled = 0;
  FixedText<3> first;   // the pair being compared: the upper line's duration
  FixedText<3> second;  // and the lower line's
};

// A term of the poison step's table: where it stands, its E-code, and its alcohol (X45) and X44
// marks (X44 or X49).
struct TPoisonTerm {
  TGridPosition at;
  FixedText<5> eCode;
  bool alcohol = false;
  bool x44 = false;
};
inline constexpr int kPoisonTableSize = 7;

inline constexpr std::array<char, kMessageTextStart> BlankMessageHead() {
  std::array<char, kMessageTextStart> head{};
  for (char& c : head) c = ' ';
  return head;
}

struct TWorkRecord {
  // The .2IN record being converted: always 430 characters, a short line padded with blanks and
  // a NUL byte read as a blank.
  FixedText<kPass200InputLength> input;
  // Year, state code and certificate number of the record, which the .2ER lines name.
  FixedText<12> identification;

  TWorkHeader header;
  std::array<TTermEntry, kTermEntryCount + 1> termEntries{};
  std::array<TDurationEntry, kTermEntryCount + 1> durationEntries{};
  std::array<int, kGridSize> termsPerLine{};
  int lastPart1Line = 0;
  int lastLine = 0;
  int durationCount = 0;

  TGrid<TEntityCell> entities;
  TGrid<TEntityCell> initialEntities;
  TGrid<TDurationCell> durations;
  TGrid<int> entryIndex;
  TGrid<int> cancerIndex;

  // The conversion entries of the record (the entry count is entries.Count()) and its cancer
  // entries.
  TEntryTable<TConversionEntry, kEntryTableSize> entries;
  TEntryTable<FixedText<kCancerEntryLength>, kEntryTableSize> cancerEntries;
  TConversionState conversion;

  // Cursors: the term being converted (which messages name), the second cursor, and the loop
  // counters the steps share.
  int currentLine = 0;
  int currentTerm = 0;
  int workLine = 0;
  int workTerm = 0;
  int lineIndex = 0;
  int termIndex = 0;

  // The output side: the QIN record being built, the codes line with its slot position and the
  // count of codes on the current output line, and the codes of the term being placed.
  FixedText<kQinLength> output;
  FixedText<kCodesLineLength> codesLine;
  int nextSlot = 1;
  int codesOnLine = 0;
  int lineStart = 1;
  std::array<FixedText<5>, 4> termCodes;    // slots 1 to 3
  std::array<FixedText<5>, 4> outputCodes;  // slots 1 to 3
  FixedText<10> movedECodeSlot;
  TGridPosition firstNEPosition;
  TGridPosition ampersandECodePosition;
  std::array<char, static_cast<size_t>(IllDefinedMark::kCount)> illDefinedMarks{};
  int illDefinedCount = 0;
  FixedText<5> convertedCode;

  // The start of the last message line of the .2MS file (its identification, number and pass
  // digit, blank-padded), which the next line begins with, and the message number of the
  // record; whether a reject reason of the record has been raised; the name of the rule being
  // counted.
  std::array<char, kMessageTextStart> messageHead = BlankMessageHead();
  int messageNumber = 0;
  bool reasonRaised = false;
  FixedText<kRuleNameLimit> ruleName;
  TCodeLineState codeLine;

  TFlagSet<GeneralFlag, kGeneralFlagCount> flags;
  TFlagSet<RhdFlag, kRhdFlagCount> rhdFlags;
  TFlagSet<CancerFlag, kCancerFlagCount> cancerFlags;
  TFlagSet<EchoFlag, kEchoFlagCount> echo;
  char intentionalReject = ' ';

  // The duration-against-age comparison: its two buffers and its answer.
  FixedText<3> firstDuration;
  FixedText<3> secondDuration;
  char durationGreater = '0';

  // The surgery list readers.
  char list1Found = '0';
  FixedText<16> list1Flags;
  char list2Found = '0';
  char list2Marked = '0';
  FixedText<30> list2Numbers;

  // The record conversion's own items.
  TGridPosition unknownCausePosition;
  int termTotal = 0;
  int part1LinesWithTerms = 0;
  int rhdLastPart1Terms = 0;

  // The output phase's own items: the E-code look-up and whether an exposure code was met.
  TECodeConversion eCodeConversion;
  bool exposureMet = false;
  // Kept by the instruction steps for the output phase: the E-code, N-code and N/E counts of the
  // N & E flags step, the poison step's request to take the ampersand off an alcohol code, and
  // the asphyxia step's recode flag.
  int eCodeCount = 0;
  int nCodeCount = 0;
  int neCodeCount = 0;
  bool ampersandRequest = false;
  bool asphyxiaRecode = false;
  // The asphyxia step has recorded an E-code move (the &E-code relocation): the E-code at the
  // ampersand E-code position goes to the first N/E position, and the E-code position step keeps
  // both as they are.
  bool eCodeRelocation = false;
  // The poison step's table of the record's poison terms (the fire step's of its fire terms),
  // filled anew by each run of those steps, and the poison terms without an alcohol E-code that
  // the step's X44 part counted for its marking part.
  TEntryTable<TPoisonTerm, kPoisonTableSize> poisonTable;
  int nonAlcoholPoisonCount = 0;
  TDurationCheck durationCheck;
  // Kept beside the record flags while the entries of the record are made.
  int surgeryCount = 0;          // entries made with the surgery flag
  int postOperativeCount = 0;    // Part I terms with a post-operative number
  FixedText<3> firstFireCode;    // empty until a term sets the fire flag
  TGridPosition firstRelatingAnchor;
  TGridPosition firstHistologicalAnchor;
  int rhdLookUpCount = 0;        // RHD table look-ups that found a record
  TGridPosition pericarditisPosition;
  TRhdRecord rhdRecord;
  TCancerListCounts cancerCounts;
  TInjuryPositions injury;
  // The surgery step's post-operative term (line 0 none), and the mark that the surgery has been
  // preceded with an ampersand, which the asphyxia step sets and reads too.
  TGridPosition postOperativePosition;
  bool ampersandPlaced = false;

  // The characters of the .2IN record from `column` (0-based), `width` of them.
  // The input buffer holds all 430 characters once a line is copied in (SetPass200Input).
  std::string_view Field(size_t column, size_t width) const {
    const std::string_view all(input.c_str(), input.At(kPass200InputLength - 1) != '\0' ? kPass200InputLength : input.Length());
    return column < all.size() ? all.substr(column, width) : std::string_view();
  }
  char FieldAt(size_t column) const { return column < kPass200InputLength ? input.At(column) : ' '; }

  // Checked access to the terms per line: 0 outside lines 0 to 12, a write there dropped.
  int TermsOn(int line) const { return line >= 0 && line < kGridSize ? termsPerLine[static_cast<size_t>(line)] : 0; }
  void SetTermsOn(int line, int count) {
    if (line >= 0 && line < kGridSize) termsPerLine[static_cast<size_t>(line)] = count;
  }
  // A character of the output image (a blank past its end) and a checked store into it.
  // Past the end of the image its buffer holds NUL bytes only.
  char OutputAt(size_t column) const {
    const char c = output.At(column);
    return c != '\0' ? c : ' ';
  }
  void SetOutput(size_t column, char c) {
    if (column < output.Length()) output.SetAt(column, c);
  }
  // Copies `text` into the output image from `column`, never past its end.
  void SetOutput(size_t column, std::string_view text) {
    const size_t length = output.Length();
    if (column < length && !text.empty()) std::memcpy(output.data + column, text.data(), std::min(text.size(), length - column));
  }
  // The codes field of the output image (columns 50 to 169).
  std::string_view CodesField() const { return output.View().substr(kCodesFieldStart, kCodesFieldLength); }
};

}  // namespace plox::vorel200
