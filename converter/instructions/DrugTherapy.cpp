// The drug-therapy step: a drug given as therapy (entry column 135) is recoded as a poisoning in
// a poisoning, accidental, suicidal, undetermined or pending death and whenever alcohol is on the
// record; otherwise it stays only as the complication of the condition on the line above it, or
// is deleted. Therapy classes '2' and '3' and psychoactive drugs send the record to review.
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/PoisonSteps.h"

namespace plox::vorel200 {

namespace {

constexpr std::string_view kNoNumber = "000000";

bool IsTherapyClass1(const TWorkRecord& rec, int line, int term) {
  return rec.entryIndex.At(line, term) != 0 && EntryAt(CellEntry(rec, line, term), entry::kDrugTherapyClass) == '1';
}

// Whether the therapy counts as a poisoning.
bool TherapyIsPoisoning(const TWorkRecord& rec) {
  const char manner = rec.header.manner;
  const bool poisoningManner = manner == 'C' || manner == 'A' || manner == 'S' || manner == 'P';
  return (rec.flags.IsSet(GeneralFlag::kPoison) && poisoningManner) || rec.flags.IsSet(GeneralFlag::kAlcohol);
}

void RecodeTherapiesAsPoison(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (!IsTherapyClass1(rec, line, term)) continue;
      const FixedText<6> poison(EntryNumber(CellEntry(rec, line, term), entry::kTherapyPoisonRecode));
      if (poison.View() == kNoNumber) continue;
      rec.currentLine = line;
      rec.currentTerm = term;
      // A number the conversion table does not hold becomes "999999", the number read instead.
      const int made = ReselectRecode(p, poison.View());
      const FixedText<6> number(rec.conversion.currentNumber.View());
      PutRecode(rec, line, term, number.View(), made);
      CountRule(p, "THERAPY RECODED AS POISON");
      WriteConvertedLine(p, line, term, number.View());
    }
  }
}

}  // namespace

int CheckDrugTherapy(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  if (rec.flags.Get(GeneralFlag::kDrugTherapyClass) == '1') CheckTherapyClass1(p);
  if (rec.flags.IsSet(GeneralFlag::kDrugTherapy2)) CheckTherapyClass2(p);
  if (rec.flags.IsSet(GeneralFlag::kDrugTherapy3)) CheckTherapyClass3(p);
  // Also when a therapy has just been recoded as a poison.
  if (rec.flags.IsSet(GeneralFlag::kPoison)) CheckPoison(p);
  return 1;
}

void CheckTherapyClass1(TPass200& p) {
  TWorkRecord& rec = p.rec;
  WriteMessage200(p, "DRUG THERAPY ON RECORD");
  const bool poisoning = TherapyIsPoisoning(rec);
  if (poisoning) RecodeTherapiesAsPoison(p);
  if (rec.flags.IsSet(GeneralFlag::kDrugUse)) {
    WriteMessage200(p, "PSYCOACTIVE DRUG ON RECORD.");
    WriteRejectReason(p, 2);
  }
  if (poisoning) return;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (!IsTherapyClass1(rec, line, term)) continue;
      if (line == 1 || line == kFirstPart2Line) {
        WriteMessage200(p, "      THERAPY ON LINE 1 OR PART II (LINE 10) CANNOT HAVE COMPLICATION");
        DeleteDrugTherapy(p, line, term);
      } else if (HasDrugComplication(p, line - 1, 1)) {
        RecodeDrugComplication(p, line, term, line - 1, 1);
      } else {
        DeleteDrugTherapy(p, line, term);
      }
    }
  }
}

void DeleteDrugTherapy(TPass200& p, int line, int term) {
  WriteMessage200(p, {"      NO COMPLICATION: DRUG THERAPY DELETED, LINE ", Digits2(line).View(), " TERM# ",
                      Digits2(term).View()});
  SetCellStatus(p.rec, line, term, '1');
  CountRule(p, "DRUG THERAPY DELETED");
}

void CheckTherapyClass2(TPass200& p) {
  WriteMessage200(p, "DRUG THERAPY '2' ON RECORD.");
  WriteRejectReason(p, 2);
}

void CheckTherapyClass3(TPass200& p) {
  WriteMessage200(p, "DRUG THERAPY '3' ON RECORD.");
  WriteRejectReason(p, 2);
}

}  // namespace plox::vorel200
