// The N and E flags step: every term of the record, line by line, classified as an injury-nature
// code (N-code), an external-cause code (E-code), a term coded both ways (N/E) or an asphyxia
// E-code. The first of each kind is kept for the E-code position step and the output phase,
// the E-codes to drop or to precede with '&' are marked in the term statuses, and the two
// traumatic table flags are set for the traumatic step.
#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/InjurySteps.h"
#include "converter/instructions/InstructionPattern.h"

namespace plox::vorel200 {

namespace {

// Poison.cpp gives a constant of the same name the value 'D'; here it is '2', so the two must not
// be exchanged. FirstECode refuses a term with status 'D' but not one with '2'.
constexpr char kDeleteECode = '2';
constexpr char kAmpersandECode = '5';

const TConversionEntry& IndexEntry(const TWorkRecord& rec) {
  return CellEntry(rec, rec.lineIndex, rec.termIndex);
}

void WriteTermLine(TPass200& p, std::string_view text) {
  const TWorkRecord& rec = p.rec;
  WriteMessage200(p, {"   LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(), text});
}

TGridPosition Current(const TWorkRecord& rec) { return {rec.currentLine, rec.currentTerm}; }
bool Same(const TGridPosition& a, const TGridPosition& b) { return a.line == b.line && a.term == b.term; }


// Compares as text with both ends included, which orders like numbers only while the three strings
// have the same width: "098" lies in "001" to "099", "100" does not.
bool DurationBetween(std::string_view d, std::string_view low, std::string_view high) { return d >= low && d <= high; }

void SetStatus(TWorkRecord& rec, char status) { SetCellStatus(rec, rec.currentLine, rec.currentTerm, status); }
char Status(const TWorkRecord& rec) { return CellStatus(rec, rec.currentLine, rec.currentTerm); }

void DeleteECode(TPass200& p) {
  SetStatus(p.rec, kDeleteECode);
  WriteTermLine(p, " SET FLAG TO DELETE ICD10 E-CODE");
}

// An E-code counted for the first time: where the ampersand goes.
void FirstECode(TPass200& p, const TConversionEntry& e) {
  TWorkRecord& rec = p.rec;
  if (!(EntryFlag(e, entry::kAccidentECode) || EntryFlag(e, entry::kPoison)) || Status(rec) == 'D') return;
  // The count rises for each accident or poison E-code that gets here, but the position, the flags
  // and the message belong to the first one alone.
  if (++rec.eCodeCount != 1) return;
  rec.ampersandECodePosition = Current(rec);
  // NCodeTerm makes the same test from the other side, so the flag is set whichever of the two
  // codes stands first on the line.
  if (rec.currentLine == rec.injury.firstNCode.line || rec.currentLine == rec.firstNEPosition.line)
    rec.flags.Set(GeneralFlag::kECodeBesideNCode);
  WriteTermLine(p, " FIRST E-CODE  ENCOUNTERED");
  rec.flags.Set(GeneralFlag::kECodePresent);
  const std::string_view d = rec.durations.At(rec.currentLine, rec.currentTerm).code.View();
  if (d == "771" || d == "772" || DurationBetween(d, "001", "099") || DurationBetween(d, "212", "298"))
    rec.flags.Set(GeneralFlag::kLateEffectECodeNeeded);
}

void NCodeTerm(TPass200& p, const TConversionEntry& e) {
  TWorkRecord& rec = p.rec;
  if (EntryFlag(e, entry::kAsphyxiaECode)) {
    CheckAsphyxiaECode(p);
    return;
  }
  rec.flags.Set(GeneralFlag::kNCodeFound);
  ++rec.nCodeCount;
  if (rec.nCodeCount == 1) {
    rec.injury.firstNCodeCode = rec.entries.At(rec.entryIndex.At(rec.currentLine, rec.currentTerm)).codeSlots[1];
    rec.injury.firstNCode = rec.injury.firstNCodeCopy = rec.injury.keptNCode = Current(rec);
    if (rec.ampersandECodePosition.line == rec.currentLine) rec.flags.Set(GeneralFlag::kECodeBesideNCode);
    WriteTermLine(p, " FIRST N-CODE  ENCOUNTERED");
    const std::string_view d = rec.durations.At(rec.currentLine, rec.currentTerm).code.View();
    // Wider than the ranges in FirstECode: "150" and "205" pass here but not there. "000" is ruled
    // out first because its leading '0' would otherwise let it through.
    if (d != "000" && (d[0] == '0' || d[0] == '1' || d == "771" || d == "772" || (d > "201" && d <= "298")))
      rec.flags.Set(GeneralFlag::kLateEffectReselected);
  } else if (rec.currentLine < kFirstPart2Line && rec.currentLine != rec.injury.firstNCode.line &&
             !rec.flags.IsSet(GeneralFlag::kECodeBesideNCode)) {
    rec.injury.firstNCode = Current(rec);
    WriteMessage200(p, {"    LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(),
                        "  RESELECT E-CODE TO ADD &."});
  }
  // The first N-code gets here too. While no ampersand position is stored its line is 0, no term
  // equals it, and the N-code's own status becomes '2'.
  FlagSecondECode(p);
}

}  // namespace

// Resets two flags and the code of the first N-code, but not the counts or the stored positions,
// which go on from what the record brings in.
int SetNAndEFlags(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.injury.firstNCodeCode = "     ";
  rec.flags.Set(GeneralFlag::kECodePresent, '0');
  rec.flags.Set(GeneralFlag::kECodeWithoutSurgery, '0');
  WriteMessage200(p, "SET N & E FLAGS");
  const char manner = rec.header.manner;
  const bool violentManner = manner == 'A' || manner == 'C' || manner == 'H' || manner == 'S' || manner == 'P';
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      // The two pairs move together because the helpers read different ones: ClassifyTermNAndE
      // starts from the index pair, the status and message helpers from the current pair.
      rec.currentLine = rec.lineIndex = line;
      rec.currentTerm = rec.termIndex = term;
      rec.injury.viralHepatitis = false;
      rec.conversion.currentNumber = CellNumber(rec, line, term);
      const TConversionEntry& e = CellEntry(rec, line, term);
      if (EntryNumber(e, entry::kTraumaticRecode) != "000000" && rec.entryIndex.At(line, term) != 0)
        rec.flags.Set(GeneralFlag::kTraumaticTable1);
      if (EntryFlag(e, entry::kNatureExternalExclusion) || violentManner) rec.flags.Set(GeneralFlag::kTraumaticTable2);
      if (IsViralHepatitisCode(EntryField(e, entry::kCode1, entry::kCodeWidth))) rec.injury.viralHepatitis = true;
      CheckTermNAndE(p);
    }
  }
  return 1;
}

// FirstECode can set kLateEffectECodeNeeded in the middle of a record, so on a record with kAids
// the terms after that E-code are neither classified nor checked for a late effect.
void CheckTermNAndE(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  if (rec.flags.IsSet(GeneralFlag::kAids) && rec.flags.IsSet(GeneralFlag::kLateEffectECodeNeeded)) return;
  ClassifyTermNAndE(p);
}

void ClassifyTermNAndE(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  if (CellNumber(rec, rec.lineIndex, rec.termIndex) != "000000" && CellStatus(rec, rec.lineIndex, rec.termIndex) != '1')
    CheckFirstNECode(p);
  CheckLateEffect(p);
}

void CheckFirstNECode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.currentLine = rec.lineIndex;
  rec.currentTerm = rec.termIndex;
  const TConversionEntry& e = IndexEntry(rec);
  const bool nCode = EntryFlag(e, entry::kNCode);
  if (EntryFlag(e, entry::kNECode)) {
    rec.flags.Set(GeneralFlag::kNECodeFound);
    const char status = Status(rec);
    ++rec.neCodeCount;
    // A term with status 'X' is counted, but never as the first.
    if (status == 'X' && rec.neCodeCount == 1) {
      // The count is taken back so that the next N/E term without 'X' still counts as the first
      // and stores its position.
      --rec.neCodeCount;
    } else if (rec.neCodeCount == 1) {
      // When the indicator is set, an R99 code has already filled firstNEPosition, so the N/E term
      // goes to the ampersand position instead of overwriting it.
      if (rec.flags.IsSet(GeneralFlag::kECodePositionIndicator))
        rec.ampersandECodePosition = Current(rec);
      else
        rec.firstNEPosition = Current(rec);
      WriteTermLine(p, " FIRST N/E CODE ENCOUNTERED");
    }
    if (status == 'X') {
      CheckAsphyxiaECode(p);
      return;
    }
    if (status != 'D' && status != 'C') {
      // The '2' goes in first so that CheckAsphyxiaECode can replace it with '5' when the term is
      // also the first asphyxia E-code. Terms with 'D' or 'C' go on to the N-code and E-code
      // branches below.
      DeleteECode(p);
      CheckAsphyxiaECode(p);
      return;
    }
  }
  if (nCode) {
    NCodeTerm(p, e);
    return;
  }
  if (EntryFlag(e, entry::kECode)) {
    const std::string_view code = rec.entries.At(rec.entryIndex.At(rec.currentLine, rec.currentTerm)).codeSlots[1].View();
    if (code.substr(0, 3) == "R99") {
      if (rec.firstNEPosition.line == 0) {
        rec.firstNEPosition = Current(rec);
        rec.ampersandECodePosition = rec.injury.firstNCode;
        WriteTermLine(p, " E-CODE POSITION INDICATOR");
        rec.flags.Set(GeneralFlag::kECodePositionIndicator);
        rec.flags.Set(GeneralFlag::kECodePresent);
      }
      return;
    }
    FirstECode(p, e);
  }
  CheckAsphyxiaECode(p);
}

void FlagSecondECode(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  if (!Same(Current(rec), rec.ampersandECodePosition)) DeleteECode(p);
}

void CheckAsphyxiaECode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (!EntryFlag(CellEntry(rec, rec.currentLine, rec.currentTerm), entry::kAsphyxiaECode)) return;
  // Counted before the status test: a term with status '6' keeps it but uses up the first place,
  // so the next asphyxia E-code gets '2' and not '5'.
  const int count = ++rec.injury.asphyxiaECodeCount;
  if (Status(rec) == '6') return;
  SetStatus(rec, count > 1 ? kDeleteECode : kAmpersandECode);
  if (count != 1) return;
  WriteTermLine(p, " FIRST ASPHYXIA E-CODE  ENCOUNTERED");
  if (rec.ampersandECodePosition.line == 0) {
    rec.firstNEPosition = Current(rec);
    rec.flags.Set(GeneralFlag::kFirstAsphyxiaECode);
  }
}

}  // namespace plox::vorel200
