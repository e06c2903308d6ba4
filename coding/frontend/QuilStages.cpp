/*
 * Connects the IQuilStages interface to the engine's free functions; the class keeps no state, so
 * separate objects drive the same engine.
 */
#include "coding/frontend/QuilStages.h"

#include "coding/engine/quil_files.h"

namespace plox::quil {

// The quil:: prefix is needed: without it the name would find the member itself, which would call
// itself without end.
void TEngineStages::RunQuilInput() { quil::RunQuilInput(); }
bool TEngineStages::RunQuilRejects() { return quil::RunQuilRejects(); }
int TEngineStages::RunOblonix(bool trace) { return quil::RunOblonix(trace); }
StageOutcome TEngineStages::LastStageOutcome() { return quil::LastStageOutcome(); }
void TEngineStages::SetStartedWithArguments(bool started) { quil::SetStartedWithArguments(started); }
void TEngineStages::SetReprocessSwitch(const std::string& text) { quil::SetReprocessSwitch(text); }

std::unique_ptr<IQuilStages> MakeEngineStages() { return std::make_unique<TEngineStages>(); }

}  // namespace plox::quil
