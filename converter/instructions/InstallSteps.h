// The instruction steps of the second pass's table logic that this library holds.
#pragma once

namespace plox::vorel200 {

// Puts this library's instruction steps into their slots of the table logic; the slots of the
// steps it does not hold keep their default step. The output phase's late-effect and alcohol
// steps are installed with them. The converter calls it once at start-up.
void InstallInstructionSteps();

}  // namespace plox::vorel200
