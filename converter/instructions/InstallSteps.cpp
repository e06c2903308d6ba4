// The installation of the instruction steps into the table logic's slots.
#include "converter/instructions/InstallSteps.h"

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/Asphyxia.h"
#include "converter/instructions/InjurySteps.h"
#include "converter/instructions/PoisonSteps.h"
#include "converter/instructions/RheumaticHeart.h"
#include "converter/instructions/Surgery.h"
#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/OutputPhase.h"

namespace plox::vorel200 {

namespace {

// Pairs one slot of the table logic with the function that fills it. Each row below names a
// different slot, so the order of the rows carries no meaning.
struct TInstalledStep {
  InstructionStep slot;
  // A plain function with the common step signature; a step that needs other arguments cannot be
  // listed here.
  Pass200Step run;
};

// The steps of this library, one row per slot it fills.
constexpr TInstalledStep kInstalledSteps[] = {
    {InstructionStep::kCheckSurgeryNos, CheckSurgeryNos},
    {InstructionStep::kCheckIntentOfCertifier, CheckIntentOfCertifier},
    {InstructionStep::kCheckInfectiousParasitic, CheckInfectiousParasitic},
    {InstructionStep::kCheckRelatingModifying, CheckRelatingModifying},
    {InstructionStep::kCheckMalignantCancers, CheckMalignantCancers},
    {InstructionStep::kCheckCancerLists, CheckCancerLists},
    {InstructionStep::kCheckCancerListSubanchors, CheckCancerListSubanchors},
    {InstructionStep::kCheckHistologicalCancer, CheckHistologicalCancer},
    {InstructionStep::kCheckRheumaticHeartDisease, CheckRheumaticHeartDisease},
    {InstructionStep::kCheckAsphyxia, CheckAsphyxia},
    {InstructionStep::kCheckPoison, CheckPoison},
    {InstructionStep::kCheckDrugTherapy, CheckDrugTherapy},
    {InstructionStep::kSetNAndEFlags, SetNAndEFlags},
    {InstructionStep::kCheckHypothermiaAlcohol, CheckHypothermiaAlcohol},
    {InstructionStep::kCheckSurgery, CheckSurgery},
    {InstructionStep::kCheckTraumatic, CheckTraumatic},
    {InstructionStep::kCheckFireECodes, CheckFireECodes},
    {InstructionStep::kRecodeTraumatic, RecodeTraumatic},
};

}  // namespace

// Works in three stages: clear the slots, fill them from the table, then hand over the output
// phase's steps. A new step needs only a row in the table, not a change here.
void InstallInstructionSteps() {
  // Must come before the loop, since a reset after it would drop the rows just installed.
  ResetInstructionSteps();
  for (const TInstalledStep& step : kInstalledSteps) InstallInstructionStep(step.slot, step.run);
  // These two steps belong to the output phase, not to an instruction slot, so they go in together
  // through their own call and have no row in the table.
  InstallOutputPhaseSteps({ReselectWorkTermAsLateEffect, RemoveAlcoholAmpersand});
}

}  // namespace plox::vorel200
