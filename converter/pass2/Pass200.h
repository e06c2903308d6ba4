// The second pass of the converter, entity numbers to ICD-10 codes: the state of a run (the work
// record of the one certificate being converted, the counters, the output files and the table
// files) and the routines every step of the pass shares: loading a .2IN record, the message
// lines, the reject reasons and rule counters, the table look-ups, the statistics, the QIN
// record and its writers, the duration comparison and the final code line.
//
// Every step of the pass is a function over one TPass200, which holds exactly one record at a
// time; nothing in it is allocated per record. The steps of the record conversion and of the
// instruction families live in files of their own (one per group) and use only what this header
// declares.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/base/FixedText.h"
#include "common/base/LocalClock.h"
#include "common/base/strfuns.h"
#include "converter/pass2/Pass200Files.h"
#include "converter/pass2/Pass200Tables.h"
#include "converter/pass2/WorkRecord.h"

namespace plox::vorel200 {

inline constexpr int kRuleCount = 60;
inline constexpr int kRejectReasonCount = 17;
inline constexpr int kRejectLineCount = 16;  // the reject counts of the statistics, lines 1 to 16

// The record counts of the statistics, in the order they are printed.
enum class RecordCount {
  kCodingChange,          // 1. VOREL CODING CHANGE TO ERN
  kCodeChangeBeforeQuil,  // 2. more than 8 codes on a line or a duplicate code deleted
  kIllDefinedDeleted,     // 3.
  kExternalReformat,      // 4.
  kSuicide,               // A.
  kHomicide,              // B.
  kUndetermined,          // C.
  kDurationReject,        // 5.
  kPlaceRequired,         // 6. an E-code set the place-of-injury code
  kPlaceOnInput,          // 7. a place-of-injury digit on input
  kPrimarySiteUnknown,    // 8.
  kMoreThan5Lines,        // 9.
  kCount,
};
inline constexpr size_t kRecordCountCount = static_cast<size_t>(RecordCount::kCount);

// The counters of a run (ResetPass200Counts sets every one to 0).
struct TPass200Counts {
  long recordsRead = 0;
  long recordsWritten = 0;   // to the QIN file
  long recordsRejected = 0;  // to the reject file
  long messageLines = 0;
  // The reject counts by their line of the statistics (1 to 16; 0 not used): line 1 records
  // flagged or rejected by the first pass, line 2 rejected by it, lines 3 to 15 the reject
  // reasons' groups, line 16 the air crashes ("?????").
  std::array<long, kRejectLineCount + 1> rejectLines{};
  std::array<long, kRecordCountCount> records{};
  std::array<long, kRuleCount + 1> rules{};  // 1 to 60; 0 not used

  long& Record(RecordCount which) { return records[static_cast<size_t>(which)]; }
  long Record(RecordCount which) const { return records[static_cast<size_t>(which)]; }
};

// The conversion table's answer for a number, as the reselection step asks it: whether the table
// holds the number, its record (72 or 100 bytes), and once the step has expanded the record,
// whether that made an entry and the entry made (with its code slots and age recodes).
struct TConversionAnswer {
  bool found = false;
  std::array<char, 100> record{};
  bool expandTried = false;
  bool expanded = false;
  TConversionEntry entry;
};

// The answers of one run by the table's key, for each of the two sets of the conversion table
// (W99 and 2K8): its records do not change while the run lasts. At most kKept numbers are kept;
// beyond them a number is asked of the table each time.
struct TConversionAnswers {
  static constexpr size_t kKept = 1u << 15;
  std::array<std::unordered_map<int32_t, TConversionAnswer>, 2> bySet;
  void Clear() {
    for (auto& answers : bySet) answers.clear();
  }
};

// The state of a second-pass run: the work record, the counters, the run's switches, its output
// files and its table files.
struct TPass200 {
  TWorkRecord rec;
  TPass200Counts counts;
  TRunHeading heading;
  TPass200Files files;
  TTableFiles tables;
  TConversionAnswers conversionAnswers;  // cleared with the table folder

  bool multipleCauseActive = true;  // the converter's setting: rejects to .VRJ (else .2RJ)
  bool messageFiles = false;        // .2MS, .2ER and .ECHO are written
  bool use2K8 = false;              // CVTERN.2K8 was in the table folder at the start of the run
  // The record in hand was made of a line of the .10N file that was no record: the reject file
  // takes it, QIN never does.
  bool noRecord = false;
  // A QIN or reject record could not be written: the run ends as failed.
  bool outputFailed = false;
  LocalClock clock = SystemLocalTime;  // the date of the statistics
  // The identification of the last record counted as needing a place-of-injury code.
  FixedText<12> placeCountedFor;
  // Told the name of every default step that runs in place of an instruction or output step
  // (tests follow the order of the steps through it); not set in a run.
  std::function<void(std::string_view)> noteStep;
};

// ---- the work record (WorkRecord.cpp) --------------------------------------------------------

// Copies a .2IN line into the input buffer (its first 430 characters; blanks past a short line,
// a NUL byte as a blank).
void SetPass200Input(TWorkRecord& rec, std::string_view line);
// Parses the record in the input buffer into the header fields, term entries and counts, starts
// the output image and writes the record's first message. Answers 1.
int LoadPass200Record(TPass200& p);
// Clears the rest of the work record for the record just loaded. Answers 1.
int ResetWorkRecord(TPass200& p);
// The place-of-injury translation of a letter.
char LetterToDigit(const char* letter);
// The manner-of-death translation of a .2IN column 301 character.
char MannerLetter(char c);
// The three-character age code of a four-character one ("1075" -> "075", "2011" -> "211").
FixedText<3> ThreeCharacterAge(std::string_view ageCode4);

// ---- messages, reject reasons and rule counters (Pass200Messages.cpp) ------------------------

// Whether message lines are written (the message files are on).
inline bool MessagesOn(const TPass200& p) { return p.messageFiles; }
// Writes a message line with `text` from column 17 when the message files are on; otherwise
// does nothing. The pieces are written one after the other. Answers 1.
int WriteMessage200(TPass200& p, std::string_view text);
int WriteMessage200(TPass200& p, std::initializer_list<std::string_view> pieces);
// Raises reject reason 1 to 17 (another number does nothing). Answers 1.
int WriteRejectReason(TPass200& p, int reason);
// The number 1 to 60 of a rule name; an unknown name is shown and answered 60.
int SBSCRPT(std::string_view name);
// The counter of rule n plus 1 (0 for a number outside 1 to 60).
long NextRuleCount(const TPass200& p, int n);
// Counts a rule as every step does: the name into the rule name buffer, its number, its counter
// advanced.
void CountRule(TPass200& p, std::string_view name);
// Shows the text in a plain message box. Answers 1.
int ShowErrorMessage(const std::string& text);

// The rule names and statistics labels (1 to 60) and the reject reasons' texts (1 to 17).
std::string_view RuleName(int n);
std::string_view RuleLabel(int n);
std::string_view RejectReasonText(int reason);
// The line of the statistics' reject counts that counts a reason (0 for reason 13).
int RejectReasonLine(int reason);

// A number written "%02d" or "%06ld" (more digits when it needs them, a '-' before a negative).
FixedText<12> DigitsOf(long value, int width);
// "%02d" of a number as Digits2 gives it: for 0 to 99 (line, term and message numbers) two
// characters of a table made once, so that the number is neither formatted nor written anywhere
// before a line takes it; any other number formatted as DigitsOf does.
struct TDigitsText {
  const char* table = nullptr;  // the two digits in kTwoDigitTable, or null: the text is `other`
  FixedText<12> other;
  std::string_view View() const { return table != nullptr ? std::string_view(table, 2) : other.View(); }
  char At(size_t i) const { return table != nullptr ? (i < 2 ? table[i] : '\0') : other.At(i); }
};
inline TDigitsText Digits2(long value) {
  TDigitsText digits;
  if (value < 0 || value >= 100) digits.other = DigitsOf(value, 2);
  else digits.table = kTwoDigitTable.data() + 2 * value;
  return digits;
}
inline FixedText<12> Digits6(long value) { return DigitsOf(value, 6); }

// ---- table files (Pass200Tables.cpp) ---------------------------------------------------------

// Names the table folder of a run and fixes what the run takes from it as it stands: the CVTERN
// set (2K8 when CVTERN.2K8 is there) and the ICSTIN table.
void SetTableFolder(TPass200& p, const std::filesystem::path& folder);
// The integer key of an entity number: its first six characters as a decimal number.
int32_t ErnKey(std::string_view ern);
// The halving searches: the byte offset of the record found, or -1 when the key is not found or
// the file cannot be opened (then, except for SearchTableText6, with the message "Cannot open - "
// + path + " " + the reason, at every look-up).
long SearchTableLong(TPass200& p, int32_t key, Pass200Table table);
long SearchTableText12(TPass200& p, std::string_view key, Pass200Table table);
long SearchTableText5(TPass200& p, std::string_view key, Pass200Table table);
long SearchTableText6(TPass200& p, std::string_view key, Pass200Table table);
// The record of `table` at `offset` (an answer of a search) copied into `record`, which must hold
// the table's record size; false, with nothing copied, otherwise.
bool ReadTableRecordAt(TPass200& p, Pass200Table table, long offset, std::span<char> record);
// A look-up as the readers make it: the search of the table's key kind (an integer key from the
// first six characters of `key`), then the record into `record`. False when not found.
bool LookUpTableRecord(TPass200& p, Pass200Table table, std::string_view key, std::span<char> record);
// A table integer into its column as decimal digits with leading zeros (the list number in two
// places, entity numbers in six). A value below 0 or too long for the column writes nothing,
// raises reject reason 9 and answers false: the caller then takes its record as not found.
bool PutTableInteger(TPass200& p, int64_t value, std::span<char> column);
// The 32-bit little-endian integer and the 16-bit word at `offset` of a record.
int32_t RecordInt32(std::span<const char> record, size_t offset);
uint16_t RecordWord(std::span<const char> record, size_t offset);

inline constexpr size_t kLst1Size = 8;
inline constexpr size_t kLst2Size = 32;
inline constexpr size_t kDrugCompSize = 226;
// The surgery list readers and the drug complication reader.
int ReadSurgeryList1(TPass200& p, std::span<char> record, std::string_view ern);  // 0 found, 1 not
int ReadSurgeryList2(TPass200& p, std::span<char> record, std::string_view ern);  // 0 found, 1 not
int ReadSurgeryList1Flags(TPass200& p, std::string_view ern);    // 1 found, 0 not
int ReadSurgeryList2Numbers(TPass200& p, std::string_view ern);  // 1 found, 0 not
int ReadSurgeryList2Marked(TPass200& p, std::string_view ern);   // 1
int ReadDrugComplication(TPass200& p, std::span<char> record, std::string_view key);  // 1 found, 0 not

// ---- statistics (Pass200Stats.cpp) -----------------------------------------------------------

// Sets every counter of the run to 0, the 60 rule counters included. Answers 1.
int ResetPass200Counts(TPass200& p);
// The .2ST text of the run's counters, each line end "\n".
std::string Stats200Text(const TPass200& p);
// Writes the .2ST file (CR LF line ends) and closes it: 1 written, 0 when it is not open or
// could not be written (said).
[[nodiscard]] int WriteStats200(TPass200& p);

// ---- the QIN record and its writers (Pass200Output.cpp) --------------------------------------

enum class RecordWrite {
  kToQin,     // written to the QIN file
  kToReject,  // written to the reject file instead
  kFailed,    // a write failed (after its message): the record is lost and the run fails
};
// Writes the record to the QIN file, or a record flagged by the first pass with
// MultipleCauseActive on to the reject file.
RecordWrite WriteOutput(TPass200& p);
// Writes the record to the reject file; with MultipleCauseActive off also its "R99" copy to the
// QIN file.
RecordWrite WriteReject(TPass200& p);
// Packs the codes field (columns 50 to 169) of an output image. Answers 1.
int PackCodesField(FixedText<kQinLength>& image);
// The echo lines of the record and its record counts. Answers 1.
int WriteEcho(TPass200& p);
// The record's identification into .2ER (message files on).
void WriteAttentionLine(TPass200& p);

// ---- the duration comparison and shared tests (Pass200Durations.cpp) -------------------------

// The duration-against-age comparison: reads rec.firstDuration, rec.secondDuration and the age
// number, sets rec.durationGreater ('1' when the first is the longer). A "701" buffer takes the
// age number. Answers 1.
int CompareDurationAgainstAge(TWorkRecord& rec);
// `count` of a duration or age unit in minutes: '0' years, '1' a hundred years and more (the count
// is the years past a hundred), '2' months, '3' weeks, '4' days, '5' hours, '6' minutes; 0 for another.
int64_t UnitMinutes(char unit, int64_t count);
// The class 1 to 18 of a duration code, 0 for none.
int DurationClass(std::string_view code);
bool IsMitralStenosis(std::string_view ern);
// Counts the record once under "1. VOREL CODING CHANGE TO ERN" when the second pass changed it.
int CountCodingChange(TPass200& p);

// ---- the final code line (Pass200CodeLine.cpp) -----------------------------------------------

// The four ill-defined codes in their order, as 5-character code fields.
inline constexpr std::array<std::string_view, 4> kIllDefinedCodes = {"R960 ", "R961 ", "R98  ", "R99  "};
// Fills the codes field of the output image from the codes line. Answers 1.
int FormatCodeLine(TPass200& p);
int DeleteIllDefinedCodes(TPass200& p);
int BuildCodeLine(TPass200& p);
int PlaceNextCode(TPass200& p);  // 1 placed, 0 not placed
int DropSingleAmpersand(TPass200& p);

}  // namespace plox::vorel200
