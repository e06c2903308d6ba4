// The rheumatic heart disease step: the RHD table look-up, the recode, delete and "due to"
// operations the instructions share, their message forms, and the order of the instructions.
#include "converter/instructions/RheumaticHeart.h"

#include <array>

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/Pass200Tables.h"
#include "converter/pass2/RecordFlags.h"

namespace plox::vorel200 {

namespace {

// Offsets in an RHDTIN.W99 record: the list word and the four codes of tables 1 to 4.
constexpr size_t kListWord = 4, kCodes = 8;
constexpr int kListCount = 12;


// Reports a list-04 code on (line, term): the cell is not empty and its entry has column 118.
bool ReportList04(TRhdStep& s, int line, int term) {
  const std::string_view number = CellNumber(s.rec, line, term);
  if (number == "000000" || !CellFlag(s.rec, line, term, entry::kRhdList04)) return false;
  Say(s, {"     LIST 04 IS ", number, " ON LINE ", TTwoDigits(line).View(), " TERM# ", TTwoDigits(term).View()});
  return true;
}

}  // namespace

bool ReadRhdForKey(TPass200& p, std::string_view tableNumber) {
  TRhdRecord& inHand = p.rec.rhdRecord;
  inHand.found = '1';
  // The record and its codes are gathered in locals, and a code that PutTableInteger cannot put
  // ends the loop and fails the whole look-up, so the lists and codes in hand are replaced
  // together or not at all.
  std::array<char, kRhdtinSize> record{};
  bool found = ReadRhdRecord(p, record, tableNumber);
  std::array<FixedText<6>, 4> codes{};
  for (size_t i = 0; i < codes.size() && found; ++i) {
    char digits[6];
    found = PutTableInteger(p, RecordInt32(record, kCodes + 4 * i), digits);
    if (found) codes[i] = std::string_view(digits, 6);
  }
  if (!found) {
    // Only the flag changes: the lists and codes of the last successful look-up stay, so a caller
    // must test the result before it reads them.
    inHand.found = '0';
    return false;
  }
  char lists[kListCount];
  ExpandFlagBits(lists, RecordWord(record, kListWord), kListCount);
  inHand.lists = std::string_view(lists, kListCount);
  inHand.codes = codes;
  return true;
}

std::string_view RhdTableNumber(const TWorkRecord& rec, int line, int term) {
  return EntryNumber(CellEntry(rec, line, term), entry::kRhdTableNumber);
}

bool HasRhdTableNumber(const TWorkRecord& rec, int line, int term) {
  const std::string_view number = RhdTableNumber(rec, line, term);
  return number.size() == 6 && number != "000000";
}

bool LookUpRhd(TPass200& p, int line, int term) { return ReadRhdForKey(p, RhdTableNumber(p.rec, line, term)); }

void SetCurrent(TRhdStep& s, int line, int term) {
  s.rec.currentLine = line;
  s.rec.currentTerm = term;
}

void RecodeRhdTerm(TRhdStep& s, int line, int term, std::string_view code) {
  SetCurrent(s, line, term);
  // The code is held apart: it may be a code of the record in hand, which the reselection step
  // replaces when the new entry has an RHD table number.
  const FixedText<6> number(code);
  // The cell is recoded while entryIndex still names the old entry; the reselection then makes the
  // new one, and only after it does the entry count give the new index.
  PutRecode(s.rec, line, term, number.View(), s.rec.entryIndex.At(line, term));
  ReselectRecode(s.p, number.View());
  s.rec.entryIndex.Set(line, term, s.rec.entries.Count());
}

void RecodeToTable(TRhdStep& s, int line, int term, int table) {
  RecodeRhdTerm(s, line, term, InHandCode(s.rec, table));
}

void DeleteRhdTerm(TRhdStep& s, int line, int term) { SetCellStatus(s.rec, line, term, '1'); }

FixedText<3> DurationOf(const TWorkRecord& rec, int line, int term) { return rec.durations.At(line, term).code; }

bool NextLineInPart1HasTerms(const TWorkRecord& rec, int line) {
  return line < rec.lastPart1Line && rec.TermsOn(line + 1) > 0;
}

bool UnderFifteenOrMonths(const TWorkRecord& rec) {
  const char unit = rec.header.ageUnit;
  return (unit == '0' && rec.header.ageValue < 15) || (unit >= '2' && unit <= '6');
}

// Units '7' and '8' pass here but not in UnderFifteenOrMonths, while '1' and '9' pass in neither.
// With unit '0', 14 passes and 15 does not.
bool AgeBelowFifteenWithoutDuration(const TWorkRecord& rec) {
  const char unit = rec.header.ageUnit;
  return unit != '1' && unit != '9' && (unit != '0' || rec.header.ageValue < 15);
}

bool FindList04DueTo(TRhdStep& s, int line, const TGridPosition& passOver) {
  TWorkRecord& rec = s.rec;
  bool found = false;
  for (int term = 1; term <= rec.TermsOn(line) && term < kGridSize && !found; ++term) {
    if (line == passOver.line && term == passOver.term) continue;
    found = ReportList04(s, line, term);
  }
  const int last = rec.lastPart1Line;
  if (!found && rec.TermsOn(last) < 2 && !(passOver.line == last && passOver.term == 1))
    found = ReportList04(s, last, 1);
  // Written on both outcomes, so that no answer of an earlier search stays in the flag.
  rec.rhdFlags.Set(kRhdList04Found, found ? '1' : '0');
  return found;
}

bool FindList04OnLine(TRhdStep& s, int line) {
  bool found = false;
  for (int term = 1; term <= s.rec.TermsOn(line) && term < kGridSize && !found; ++term)
    found = ReportList04(s, line, term);
  s.rec.rhdFlags.Set(kRhdList04Found, found ? '1' : '0');
  return found;
}

void WritePosition(TRhdStep& s, std::string_view label, int line, int term) {
  Say(s, {label, CellNumber(s.rec, line, term), " ON LINE ", TTwoDigits(line).View(), " TERM# ",
          TTwoDigits(term).View()});
}

void WriteNotFound(TRhdStep& s, std::string_view label, int line, int term) {
  Say(s, {label, RhdTableNumber(s.rec, line, term)});
}

void WriteConversion(TRhdStep& s, std::string_view label, int line, int term, std::string_view suffix) {
  Say(s, {label, CellNumber(s.rec, line, term), suffix});
}

void Say(TRhdStep& s, std::string_view text) { WriteMessage200(s.p, text); }
void Say(TRhdStep& s, std::initializer_list<std::string_view> pieces) { WriteMessage200(s.p, pieces); }

int CheckRheumaticHeartDisease(TPass200& p) {
  TRhdStep s(p);
  Say(s, {"   RHEUMATIC HEART DISEASES ARE INVOLVED ON ", "THIS RECORD"});
  // Must run before instruction 3, which reads the pair and the converted marks this one leaves in
  // s.
  RhdInstruction9(s);
  RhdInstruction1(s);
  RhdInstruction2(s);
  RhdInstruction3(s);
  // The results of instruction 9 and of 1 to 3 are not looked at. From here on kStop ends the
  // step, and the instructions after it, 10 to 13 included, do not run. A stopped step returns 1
  // just as a completed one does.
  for (RhdResult (*instruction)(TRhdStep&) : {RhdInstruction4, RhdInstruction5, RhdInstruction6, RhdInstruction78})
    if (instruction(s) == RhdResult::kStop) return 1;
  if (!RhdInstruction10(s)) RhdInstruction11(s);
  RhdInstruction12(s);
  RhdInstruction13(s);
  return 1;
}

}  // namespace plox::vorel200
