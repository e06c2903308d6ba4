// The installation of the instruction steps into the table logic's slots.
#include "converter/instructions/InstallSteps.h"

#include <array>

#include "converter/pass2/InstructionSteps.h"

namespace plox::vorel200 {

namespace {

struct TInstalledStep {
  InstructionStep slot;
  Pass200Step run;
};

// The steps of this library, one row per slot it fills.
constexpr std::array<TInstalledStep, 0> kInstalledSteps = {};

}  // namespace

void InstallInstructionSteps() {
  ResetInstructionSteps();
  for (const TInstalledStep& step : kInstalledSteps) InstallInstructionStep(step.slot, step.run);
}

}  // namespace plox::vorel200
