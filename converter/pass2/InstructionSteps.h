// The instruction steps that the table logic of the record conversion runs, as slots that the
// instruction library installs its steps into. A slot with nothing installed runs its default
// step, which only notes its call (through TPass200::noteStep) and answers 1, so that a record
// passes through the table logic unchanged.
#pragma once

#include <string_view>

namespace plox::vorel200 {

struct TPass200;

using Pass200Step = int (*)(TPass200&);

enum class InstructionStep {
  kCheckSurgeryNos,
  kCheckIntentOfCertifier,
  kCheckInfectiousParasitic,
  kCheckRelatingModifying,
  kCheckMalignantCancers,
  kCheckCancerLists,
  kCheckCancerListSubanchors,
  kCheckHistologicalCancer,
  kCheckRheumaticHeartDisease,
  kCheckAsphyxia,
  kCheckPoison,
  kCheckDrugTherapy,
  kSetNAndEFlags,
  kCheckHypothermiaAlcohol,
  kCheckSurgery,
  kCheckTraumatic,
  kCheckFireECodes,
  kRecodeTraumatic,
  kCount,
};

// The step's function name ("CheckSurgeryNos", ...).
std::string_view InstructionStepName(InstructionStep step);
// Installs `run` into the step's slot for every later run of the process; nullptr puts the
// default step back.
void InstallInstructionStep(InstructionStep step, Pass200Step run);
// Puts the default step back into every slot.
void ResetInstructionSteps();
// Runs the step installed in the slot (its default when none is).
int RunInstructionStep(TPass200& p, InstructionStep step);

// Tells TPass200::noteStep, when it is set, that the default step `name` ran.
void NoteDefaultStep(TPass200& p, std::string_view name);

}  // namespace plox::vorel200
