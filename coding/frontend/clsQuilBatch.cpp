/*
 * Runs the named batches without a window and reduces the result to an exit status.
 */
#include "coding/frontend/clsQuilBatch.h"

#include "coding/frontend/clsQuil.h"

namespace plox::quil {

int QuilBatchExitStatus(bool allProcessed, bool stagesWorkedToEnd) {
  return allProcessed && stagesWorkedToEnd ? kQuilExitDone : kQuilExitBatchFailed;
}

int RunQuilBatch(TQuil& controller, const std::vector<std::string>& arguments) {
  controller.SetBatchFlag(true);
  // Held in a variable because C++ leaves the order of call arguments open, and StagesWorkedToEnd
  // must be asked after the run.
  const bool allProcessed = controller.RunBatch(arguments);
  return QuilBatchExitStatus(allProcessed, controller.StagesWorkedToEnd());
}

}  // namespace plox::quil
