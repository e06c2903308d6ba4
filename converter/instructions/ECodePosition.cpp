// The E-code position of a record: which term's E-code takes the ampersand (the ampersand E-code
// position) and where in the code line that E-code goes (the first N/E position), from the first
// N-code, E-code and N/E code that the N and E flags step found; and the alcohol ampersand that
// gives way to the other E-codes of the record.
#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/InjurySteps.h"
#include "converter/instructions/InstructionPattern.h"

namespace plox::vorel200 {

namespace {

bool Flag(const TWorkRecord& rec, GeneralFlag flag) { return rec.flags.IsSet(flag); }
bool Same(const TGridPosition& a, const TGridPosition& b) { return a.line == b.line && a.term == b.term; }
// On the same line as `b`, before it.
bool Before(const TGridPosition& a, const TGridPosition& b) { return a.line == b.line && a.term < b.term; }

void NCodeWithoutECode(TWorkRecord& rec) {
  rec.ampersandECodePosition = rec.injury.firstNCode;
  if (rec.header.noPart2 == '1' || rec.lastLine < kFirstPart2Line)
    rec.firstNEPosition = {kFirstPart2Line, 1};
  else
    rec.firstNEPosition = {rec.lastLine, rec.TermsOn(rec.lastLine) + 1};
}

}  // namespace

// Answers 1 on every path; the result lies in the two positions and the flags. The cases are told
// apart by whether an E-code and an N/E code were found, and this must be read before
// MarkECodePosition, which sets the E-code flag itself.
int CheckHypothermiaAlcohol(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (rec.eCodeRelocation) {
    rec.flags.Set(GeneralFlag::kECodePresent);
    return 1;
  }
  const bool nCode = Flag(rec, GeneralFlag::kNCodeFound);
  if (!nCode && !Flag(rec, GeneralFlag::kECodePresent) && !Flag(rec, GeneralFlag::kNECodeFound) &&
      !Flag(rec, GeneralFlag::kFirstAsphyxiaECode) && !Flag(rec, GeneralFlag::kECodeBesideNCode) &&
      !Flag(rec, GeneralFlag::kECodeWithoutSurgery) && !Flag(rec, GeneralFlag::kECodeMove))
    return 1;
  rec.echo.Set(EchoFlag::kExternalReformat);
  // With no other E-code or N/E code, the first asphyxia E-code stands in for an N/E code and
  // takes that branch below.
  if (!Flag(rec, GeneralFlag::kECodePresent) && !Flag(rec, GeneralFlag::kNECodeFound) &&
      Flag(rec, GeneralFlag::kFirstAsphyxiaECode))
    rec.flags.Set(GeneralFlag::kNECodeFound);

  TGridPosition& ampersand = rec.ampersandECodePosition;
  TGridPosition& firstNE = rec.firstNEPosition;
  if (!Flag(rec, GeneralFlag::kECodePresent)) {
    if (Flag(rec, GeneralFlag::kNECodeFound)) {
      // Leaves before either position is changed, so the record gets no E-code ampersand from
      // here.
      if (rec.flags.Get(GeneralFlag::kHypothermia) != '0' && rec.ampersandRequest) {
        WriteMessage200(p, "   DO NOT AMPERSAND HYPOTHERMIA WITH ALCOHOL");
        return 1;
      }
      ampersand = firstNE;
      if (firstNE.line == rec.injury.firstNCode.line && firstNE.line < kFirstPart2Line) firstNE = rec.injury.firstNCode;
    } else if (nCode) {
      NCodeWithoutECode(rec);
    }
    MarkECodePosition(p);
    return 1;
  }
  if (!Flag(rec, GeneralFlag::kNECodeFound)) {
    AdjustNEPosition(p);
    return 1;
  }
  if (ampersand.line == 0) ampersand = firstNE;
  if (ampersand.line < firstNE.line) {
    AdjustNEPosition(p);
    return 1;
  }
  if (firstNE.line >= kFirstPart2Line) {
    if (nCode) {
      if (ampersand.line < kFirstPart2Line &&
          (ampersand.line == rec.injury.firstNCode.line || ampersand.line == rec.injury.keptNCode.line))
        firstNE = rec.injury.keptNCode;
    } else {
      // Without an N-code the E-code stays where it is: equal positions make MarkECodePosition
      // skip the move.
      firstNE = ampersand;
    }
  }
  MarkECodePosition(p);
  return 1;
}

// With an E-code beside an N-code, the target is the kept N-code, unless the E-code is in part II
// or already precedes the first or kept N-code on its line. Otherwise the E-code stays in place,
// or keeps the earlier target if the position indicator is set.
void AdjustNEPosition(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TGridPosition& ampersand = rec.ampersandECodePosition;
  if (Flag(rec, GeneralFlag::kNCodeFound) && Flag(rec, GeneralFlag::kECodeBesideNCode)) {
    if (ampersand.line >= kFirstPart2Line ||
        Before(ampersand, rec.injury.firstNCode) || Before(ampersand, rec.injury.keptNCode))
      rec.firstNEPosition = ampersand;
    else
      rec.firstNEPosition = rec.injury.keptNCode;
  } else if (!Flag(rec, GeneralFlag::kECodePositionIndicator)) {
    rec.firstNEPosition = ampersand;
  }
  MarkECodePosition(p);
}

// Reports and flags the decision but writes no '5' status. Both positions must be final before the
// call. A term with status 'X' ends it without message or flag, and status '2' is reset to '0'.
void MarkECodePosition(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TGridPosition at = rec.ampersandECodePosition;
  const char status = CellStatus(rec, at.line, at.term);
  if (status == 'X') return;
  WriteMessage200(p, {"PRECEDE E-CODE WITH & ON LINE ", Digits2(at.line).View(), " TERM# ", Digits2(at.term).View()});
  rec.flags.Set(GeneralFlag::kECodePresent);
  if (status == '2') SetCellStatus(rec, at.line, at.term, '0');
  if (Same(at, rec.firstNEPosition)) return;
  WriteMessage200(p, {"MOVE E-CODE WITH & TO LINE ", Digits2(rec.firstNEPosition.line).View(), " TERM# ",
                      Digits2(rec.firstNEPosition.term).View()});
  rec.flags.Set(GeneralFlag::kECodeMove);
}

// Needs at least two E-, N- and N/E codes together and no hypothermia flag. Answers 0 after
// clearing the first X45 term with status '5', leaving later ones alone, and 1 when nothing was
// changed.
int RemoveAlcoholAmpersand(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (rec.eCodeCount + rec.nCodeCount + rec.neCodeCount < 2 || rec.flags.Get(GeneralFlag::kHypothermia) != '0') return 1;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      // A place without an entry is skipped before its entry is read.
      if (rec.entryIndex.At(line, term) == 0) continue;
      if (EntryField(CellEntry(rec, line, term), entry::kCode2, 3) != "X45" || CellStatus(rec, line, term) != '5') continue;
      SetCellStatus(rec, line, term, '0');
      WriteMessage200(p, "      REMOVE & FROM ALCOHOL, PREFER OTHER AMP");
      return 0;
    }
  }
  return 1;
}

}  // namespace plox::vorel200
