// The traumatic step: a condition in the traumatic table (a haemorrhage, a fracture of a given
// kind, ...) reported with an injury or an external cause is recoded to its traumatic number.
// The record is walked backwards, from the last term of the last line to the first term of line
// 1; each recode may be followed by a late-effect recode of the same term.
#include "common/base/strfuns.h"
#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/InjurySteps.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/pass2/InjuryMonths.h"

namespace plox::vorel200 {

namespace {

constexpr std::string_view kNotApplicable = "     INSTRUCTION NOT APPLICABLE";

// How the scan goes on after a term.
enum class Next { kTerm, kLeaveLine, kStop };

// The limit is tested first, so TermsOn is not asked about a line past the last grid line.
bool LowerLineEmpty(const TWorkRecord& rec, int line) { return line >= kLastGridLine || rec.TermsOn(line + 1) == 0; }
bool Injury(const TWorkRecord& rec, int line, int term) {
  return (CellFlag(rec, line, term, entry::kNCode) || CellFlag(rec, line, term, entry::kSecondNCode)) &&
         !CellFlag(rec, line, term, entry::kAsphyxiaECode);
}

Next NotApplicable(TPass200& p) {
  WriteMessage200(p, kNotApplicable);
  return Next::kTerm;
}

// RecodeTraumatic finds its target through the work cursors. It answers 1 only when ReselectRecode
// gives 0, and that ends the whole scan; a rejected line answers 0 and the scan goes on.
Next Recode(TPass200& p, int line, int term) {
  p.rec.workLine = line;
  p.rec.workTerm = term;
  return RecodeTraumatic(p) == 1 ? Next::kStop : Next::kTerm;
}

Next CommonRule(TPass200& p, int line, int term) {
  const TWorkRecord& rec = p.rec;
  const bool lastPart1First = line == rec.lastPart1Line && term == 1;
  if (LowerLineEmpty(rec, line)) return lastPart1First ? NotApplicable(p) : Next::kTerm;
  if (rec.flags.IsSet(GeneralFlag::kLateEffectReselected)) return NotApplicable(p);
  if (CellFlag(rec, line + 1, 1, entry::kAsphyxiaECode)) return NotApplicable(p);
  if (!CellFlag(rec, line + 1, 1, entry::kDisease)) return Recode(p, line, term);
  return lastPart1First ? NotApplicable(p) : Next::kTerm;
}

// An empty line below is a reason to recode here, the reverse of CommonRule, unless the
// late-effect flag is set.
Next ClassZero(TPass200& p, int line, int term) {
  const TWorkRecord& rec = p.rec;
  const bool reselected = rec.flags.IsSet(GeneralFlag::kLateEffectReselected);
  if (LowerLineEmpty(rec, line) && !reselected) return Recode(p, line, term);
  if (!LowerLineEmpty(rec, line) &&
      (CellFlag(rec, line + 1, 1, entry::kDisease) || CellFlag(rec, line + 1, 1, entry::kPoison))) {
    WriteMessage200(p, "     DISEASE/POISON CONDITION REPORTED AS FIRST CONDITION ON LOWER LINE.  INSTRUCTION NA.");
    // The terms before this one on the line are skipped too, whatever their class.
    return Next::kLeaveLine;
  }
  if (reselected) return NotApplicable(p);
  return Recode(p, line, term);
}

// The first deciding neighbour from the left wins: with an injury at term 1 and a poison at term
// 2, term 3 is recoded; with the two exchanged it is refused.
Next Neighbours(TPass200& p, int line, int term) {
  const TWorkRecord& rec = p.rec;
  for (int f = 1; f <= LastScanTerm(rec, line); ++f) {
    if (f == term) continue;
    if (CellFlag(rec, line, f, entry::kPoison)) return NotApplicable(p);
    if (Injury(rec, line, f)) return Recode(p, line, term);
  }
  if (line == rec.lastPart1Line || line == rec.lastLine) return CommonRule(p, line, term);
  if (LowerLineEmpty(rec, line)) return Next::kTerm;
  for (int g = 1; g <= LastScanTerm(rec, line + 1); ++g)
    if (Injury(rec, line + 1, g)) return Recode(p, line, term);
  return CommonRule(p, line, term);
}

Next TermRules(TPass200& p, int line, int term) {
  TWorkRecord& rec = p.rec;
  // Index 0 means the cell has no entry, so it is tested before the entry is read.
  if (CellStatus(rec, line, term) == '1' || rec.entryIndex.At(line, term) == 0 ||
      EntryNumber(CellEntry(rec, line, term), entry::kTraumaticRecode) == "000000")
    return Next::kTerm;
  WriteMessage200(p, {"   LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " IN TRAUMATIC TABLE."});
  switch (EntryAt(CellEntry(rec, line, term), entry::kTraumaticClass)) {
    case '0':
      return ClassZero(p, line, term);
    case '5':
      // Only the term directly after counts: an N code at term 3 lets term 2 be recoded, but not
      // term 1 or term 4.
      if (term < LastScanTerm(rec, line) && CellFlag(rec, line, term + 1, entry::kNCode)) return Recode(p, line, term);
      return Next::kTerm;
    case '1':
    case '2':
    case '3':
      return Neighbours(p, line, term);
    default:
      return CommonRule(p, line, term);
  }
}

}  // namespace

int CheckTraumatic(TPass200& p) {
  TWorkRecord& rec = p.rec;
  WriteMessage200(p, "   CODING CONDITIONS AS TRAUMATIC - PG 137-138");
  if (rec.intentionalReject == '5') {
    WriteMessage200(p, kNotApplicable);
    return 1;
  }
  // Going upwards means that the line below, which the rules consult, has already had its turn
  // when a line is tested.
  for (int line = rec.lastLine; line >= 1; --line) {
    for (int term = LastScanTerm(rec, line); term >= 1; --term) {
      // The scan's cursors both stand on the term under test.
      rec.currentLine = rec.workLine = line;
      rec.currentTerm = rec.workTerm = term;
      const Next next = TermRules(p, line, term);
      if (next == Next::kStop) return 1;
      if (next == Next::kLeaveLine) break;
    }
  }
  return 1;
}

int RecodeTraumatic(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const int line = rec.workLine;
  const int term = rec.workTerm;
  if (line >= 1 && line <= 9 && rec.intentionalReject == static_cast<char>('0' + line)) {
    WriteMessage200(p, kNotApplicable);
    return 0;
  }
  const FixedText<6> number(EntryNumber(CellEntry(rec, line, term), entry::kTraumaticRecode));
  const int made = ReselectRecode(p, number.View());
  if (made == 0) return 1;
  PutRecode(rec, line, term, number.View(), made);
  CountRule(p, "CONDITIONS RECODED AS TRAUMATIC");
  SetCellStatus(rec, line, term, '2');
  WriteMessage200(p, {"   LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(),
                      " CONVERTED TO ", number.View()});
  rec.flags.Set(GeneralFlag::kNCodeFound);
  if (!rec.flags.IsSet(GeneralFlag::kECodeMove)) {
    rec.lineIndex = line;
    rec.termIndex = term;
    CheckTermNAndE(p);
    CheckHypothermiaAlcohol(p);
  }
  // The answer is dropped: with or without a late-effect recode, the term counts as handled and
  // the scan goes on.
  CheckLateEffects(p);
  return 0;
}

int CheckLateEffects(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  // The last entry of the list is taken, not the cell's, so this has to run while the recode's
  // entry is the newest.
  const TConversionEntry& e = rec.entries.At(rec.entries.Count());
  if (EntryNumber(e, entry::kLateEffectRecode) == "000000") return 1;
  const std::string_view d = rec.durations.At(rec.currentLine, rec.currentTerm).code.View();
  const int value = static_cast<int>(to_long(d));
  // These durations are enough without a date: 005, 150, 212 and 298 go straight to the recode,
  // while 211 and 299 fall through to the injury date.
  if (d[0] == '1' || (value >= 1 && value <= 99) || (value >= 212 && value <= 298) || value == 771 || value == 772)
    return RecodeLateEffect(p);
  const std::string_view date = rec.header.injuryDate.View();
  // Months cannot be counted from a blank date or one ending in XX, so the term stays as it is.
  if (date == "        " || date.substr(6, 2) == "XX") return 1;
  if (MonthsFromInjuryToDeath(rec.header) < 12) return 1;
  return RecodeLateEffect(p);
}

int RecodeLateEffect(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const FixedText<6> number(EntryNumber(rec.entries.At(rec.entries.Count()), entry::kLateEffectRecode));
  const int made = ReselectRecode(p, number.View());
  if (made == 0) return 1;
  CountRule(p, "LATE EFFECTS: INTENT CERT & TRAUMATIC");
  rec.flags.Set(GeneralFlag::kLateEffectECodeNeeded);
  TEntityCell cell;
  cell.Set(number.View(), '2');
  // Replaces the traumatic number. The cell is addressed by the work cursors and its entry index
  // by the current ones, so both pairs must stand on the same term or number and entry would part.
  rec.entities.Set(rec.workLine, rec.workTerm, cell);
  rec.entryIndex.Set(rec.currentLine, rec.currentTerm, made);
  WriteMessage200(p, {"   LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(),
                      "  CONVERTED TO ", number.View(), " - LATE EFFECTS"});
  return 1;
}

}  // namespace plox::vorel200
