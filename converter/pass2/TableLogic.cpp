// The table logic of the record conversion: the special-classification steps of a record in
// their fixed order, as two tables of steps and their conditions.
#include <array>

#include "converter/pass2/ConvertRecord.h"
#include "converter/pass2/OutputPhase.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

using S = InstructionStep;

bool Flag(const TPass200& p, GeneralFlag flag) { return p.rec.flags.IsSet(flag); }
bool Both(const TPass200& p, GeneralFlag a, GeneralFlag b) { return Flag(p, a) && Flag(p, b); }

// With several terms the step needs both sides of the relation, the anchor and the subanchor,
// somewhere on the record.
bool IntentPair(const TPass200& p) { return Both(p, GeneralFlag::kIntentAnchor, GeneralFlag::kIntentSubanchor); }
// For a record of one term, where a second term cannot supply the subanchor, the anchor alone
// opens the step.
bool IntentAnchor(const TPass200& p) { return Flag(p, GeneralFlag::kIntentAnchor); }
bool InfectiousPossible(const TPass200& p) { return Flag(p, GeneralFlag::kInfectiousPossible); }
bool RelatingPair(const TPass200& p) { return Both(p, GeneralFlag::kRelatingAnchor, GeneralFlag::kRelatingSubanchor); }
bool MalignantPair(const TPass200& p) {
  return Both(p, GeneralFlag::kMalignantAnchor, GeneralFlag::kMalignantSubanchor);
}
bool CancerOnRecord(const TPass200& p) { return p.rec.cancerFlags.IsSet(CancerFlag::kCancerOnRecord); }
// Excludes records that already carry the cancer flag, so at the moment it is tested it can't hold
// together with CancerOnRecord.
bool PrimaryUnknownWithoutCancer(const TPass200& p) {
  return p.rec.header.primarySiteUnknown == '1' && !CancerOnRecord(p);
}
// Only '0' and blank count as a known primary site; with any other character the histological step
// is skipped, even when both flags are set.
bool HistologicalPair(const TPass200& p) {
  const char unknown = p.rec.header.primarySiteUnknown;
  return (unknown == '0' || unknown == ' ') &&
         Both(p, GeneralFlag::kHistologicalAnchor, GeneralFlag::kHistologicalSubanchor);
}
bool RhdTablePossible(const TPass200& p) { return p.rec.rhdFlags.IsSet(RhdFlag::kTablePossible); }
bool AsphyxiaPair(const TPass200& p) { return Both(p, GeneralFlag::kAsphyxiaAnchor, GeneralFlag::kAsphyxiaSubanchor); }
bool AsphyxiaAnchor(const TPass200& p) { return Flag(p, GeneralFlag::kAsphyxiaAnchor); }
bool Poison(const TPass200& p) { return Flag(p, GeneralFlag::kPoison); }
// The class is a character and not a yes or no, so it is compared with '0': classes such as '2'
// and '3' all open the step.
bool DrugTherapy(const TPass200& p) { return p.rec.flags.Get(GeneralFlag::kDrugTherapyClass) != '0'; }
bool SurgeryNos(const TPass200& p) { return Flag(p, GeneralFlag::kSurgeryNos1) || Flag(p, GeneralFlag::kSurgeryNos2); }
bool TraumaticTables(const TPass200& p) {
  return Both(p, GeneralFlag::kTraumaticTable1, GeneralFlag::kTraumaticTable2);
}
// Manner 'S' or 'H' opens the step even when neither traumatic table flag is set. The steps for
// one term test TraumaticTables instead, so there the manner has no effect.
bool TraumaticOrViolent(const TPass200& p) {
  return TraumaticTables(p) || p.rec.header.manner == 'S' || p.rec.header.manner == 'H';
}
bool Fire(const TPass200& p) { return Flag(p, GeneralFlag::kFire); }

int SpecialClassificationMessage(TPass200& p) { return WriteMessage200(p, "1. CHECK FOR SPECIAL CLASSIFICATION"); }
int OneTermMessage(TPass200& p) { return WriteMessage200(p, "ONLY 1 TERM ON RECORD.  SKIP TABLE LOGIC"); }

// The traumatic recode of a record of one term works on that term, wherever it stands (a record
// whose only term is in Part II has nothing on line 1).
int RecodeTraumaticOnlyTerm(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.workLine = 1;
  rec.workTerm = 1;
  for (int line = 1; line <= kLastGridLine; ++line) {
    if (rec.TermsOn(line) == 0) continue;
    rec.workLine = line;
    rec.workTerm = rec.TermsOn(line);
    break;
  }
  return RunInstructionStep(p, S::kRecodeTraumatic);
}

// Stands in the slot column of rows that call a function directly; it must never reach
// RunInstructionStep, and RunSteps sees to that by testing the function first.
constexpr S kNoSlot = S::kCount;

// The rows run from top to bottom, and the order matters because conditions read flags that
// earlier steps may have changed. A row holds its name, its condition (null runs it always), its
// slot and its direct function; a row with a null function needs a real slot.
constexpr std::array<TTableLogicStep, 18> kManyTermSteps = {{
    {"CheckDurationSequence", nullptr, kNoSlot, &CheckDurationSequence},
    {"1. CHECK FOR SPECIAL CLASSIFICATION", nullptr, kNoSlot, &SpecialClassificationMessage},
    {"CheckIntentOfCertifier", &IntentPair, S::kCheckIntentOfCertifier, nullptr},
    {"CheckInfectiousParasitic", &InfectiousPossible, S::kCheckInfectiousParasitic, nullptr},
    {"CheckRelatingModifying", &RelatingPair, S::kCheckRelatingModifying, nullptr},
    {"CheckMalignantCancers", &MalignantPair, S::kCheckMalignantCancers, nullptr},
    {"CheckCancerLists", &CancerOnRecord, S::kCheckCancerLists, nullptr},
    {"CheckCancerListSubanchors", &PrimaryUnknownWithoutCancer, S::kCheckCancerListSubanchors, nullptr},
    {"CheckHistologicalCancer", &HistologicalPair, S::kCheckHistologicalCancer, nullptr},
    {"CheckRheumaticHeartDisease", &RhdTablePossible, S::kCheckRheumaticHeartDisease, nullptr},
    {"CheckAsphyxia", &AsphyxiaPair, S::kCheckAsphyxia, nullptr},
    {"CheckPoison", &Poison, S::kCheckPoison, nullptr},
    {"CheckDrugTherapy", &DrugTherapy, S::kCheckDrugTherapy, nullptr},
    {"SetNAndEFlags", nullptr, S::kSetNAndEFlags, nullptr},
    {"CheckHypothermiaAlcohol", nullptr, S::kCheckHypothermiaAlcohol, nullptr},
    {"CheckSurgery", &SurgeryNos, S::kCheckSurgery, nullptr},
    {"CheckTraumatic", &TraumaticOrViolent, S::kCheckTraumatic, nullptr},
    {"CheckFireECodes", &Fire, S::kCheckFireECodes, nullptr},
}};

// The steps that relate several terms, such as the cancer and infectious checks, are left out. The
// message that the table logic is skipped is the last row, so it follows whatever the other rows
// write.
constexpr std::array<TTableLogicStep, 9> kOneTermSteps = {{
    {"CheckIntentOfCertifier", &IntentAnchor, S::kCheckIntentOfCertifier, nullptr},
    {"CheckAsphyxia", &AsphyxiaAnchor, S::kCheckAsphyxia, nullptr},
    {"CheckPoison", &Poison, S::kCheckPoison, nullptr},
    {"CheckDrugTherapy", &DrugTherapy, S::kCheckDrugTherapy, nullptr},
    {"SetNAndEFlags", nullptr, S::kSetNAndEFlags, nullptr},
    {"CheckHypothermiaAlcohol", nullptr, S::kCheckHypothermiaAlcohol, nullptr},
    {"CheckSurgery", &SurgeryNos, S::kCheckSurgery, nullptr},
    {"RecodeTraumatic", &TraumaticTables, kNoSlot, &RecodeTraumaticOnlyTerm},
    {"ONLY 1 TERM ON RECORD.  SKIP TABLE LOGIC", nullptr, kNoSlot, &OneTermMessage},
}};

void RunSteps(TPass200& p, std::span<const TTableLogicStep> steps) {
  for (const TTableLogicStep& step : steps) {
    // Tested just before its own step and not for the whole table in advance, so a flag set or
    // cleared by one step decides about the later ones.
    if (step.condition != nullptr && !step.condition(p)) continue;
    if (step.direct != nullptr)
      step.direct(p);
    else
      RunInstructionStep(p, step.slot);
  }
}

}  // namespace

std::span<const TTableLogicStep> ManyTermSteps() { return kManyTermSteps; }
std::span<const TTableLogicStep> OneTermSteps() { return kOneTermSteps; }

int ApplyTableLogic(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (int line = 1; line <= kLastGridLine; ++line) {
    const int terms = rec.TermsOn(line);
    rec.termTotal += terms;
    if (terms != 0 && line < kFirstPart2Line) ++rec.part1LinesWithTerms;
  }
  // Puts the current position on the last term of the last grid line before the surgery check
  // starts; the term is 0 when that line is empty.
  rec.currentLine = kLastGridLine;
  rec.currentTerm = rec.TermsOn(kLastGridLine);
  // Runs for either table and without a condition, ahead of the rows whose conditions read the
  // record's flags.
  RunInstructionStep(p, S::kCheckSurgeryNos);
  // Only a total of exactly 1 takes the short table; a record without terms goes through the steps
  // for many terms.
  RunSteps(p, rec.termTotal == 1 ? OneTermSteps() : ManyTermSteps());
  return 1;
}

}  // namespace plox::vorel200
