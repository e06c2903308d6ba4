// The slots of the instruction steps and their default steps.
#include "converter/pass2/InstructionSteps.h"

#include <array>
#include <atomic>

#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

constexpr size_t kStepCount = static_cast<size_t>(InstructionStep::kCount);

// Indexed by the value of InstructionStep, so the names keep the enum's order; an enumerator added
// without a name here would still compile and get an empty one.
constexpr std::array<std::string_view, kStepCount> kStepNames = {
    "CheckSurgeryNos",         "CheckIntentOfCertifier", "CheckInfectiousParasitic",    "CheckRelatingModifying",
    "CheckMalignantCancers",   "CheckCancerLists",       "CheckCancerListSubanchors",   "CheckHistologicalCancer",
    "CheckRheumaticHeartDisease", "CheckAsphyxia",       "CheckPoison",                 "CheckDrugTherapy",
    "SetNAndEFlags",           "CheckHypothermiaAlcohol", "CheckSurgery",               "CheckTraumatic",
    "CheckFireECodes",         "RecodeTraumatic",
};

// The installed steps; a run reads them while the instruction library may have installed them at
// start-up, before any run began.
std::array<std::atomic<Pass200Step>, kStepCount>& Slots() {
  // Built on the first call, so a step installed from another file's static initialiser finds the
  // slots ready; a null slot means the default step.
  static std::array<std::atomic<Pass200Step>, kStepCount> slots{};
  return slots;
}

}  // namespace

std::string_view InstructionStepName(InstructionStep step) {
  const auto i = static_cast<size_t>(step);
  return i < kStepCount ? kStepNames[i] : std::string_view();
}

void InstallInstructionStep(InstructionStep step, Pass200Step run) {
  const auto i = static_cast<size_t>(step);
  if (i < kStepCount) Slots()[i].store(run);
}

void ResetInstructionSteps() {
  // Each slot is cleared on its own, so a run going on meanwhile could meet installed and default
  // steps mixed.
  for (auto& slot : Slots()) slot.store(nullptr);
}

int RunInstructionStep(TPass200& p, InstructionStep step) {
  const auto i = static_cast<size_t>(step);
  if (i >= kStepCount) return 1;
  // One load serves both the test and the call, so a reset in between cannot leave a null pointer
  // to call.
  if (const Pass200Step run = Slots()[i].load()) return run(p);
  NoteDefaultStep(p, kStepNames[i]);
  return 1;
}

void NoteDefaultStep(TPass200& p, std::string_view name) {
  // Calling an empty std::function would throw.
  if (p.noteStep) p.noteStep(name);
}

}  // namespace plox::vorel200
