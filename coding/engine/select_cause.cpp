#include "coding/engine/select_cause.h"

#include "coding/engine/quil_messages.h"
#include "coding/engine/quil_state.h"

namespace plox::quil {

int SelectUnderlyingCause() {
  QuilRecordState& record = Engine().record;
  record.decisionState = 18;
  bool written = false;
  WriteRejectMessage(record.decisionState, written, {});
  return 1;
}

}  // namespace plox::quil
