// The per-record selection of the underlying cause that the record loop calls for every record
// it does not reject at once (through the selection step, quil_state.h).
#pragma once

namespace plox::quil {

// Selects the underlying cause of the record being worked on (its work record, Engine().record)
// and records its outcome: message lines, a reject line or the .OIN record. Returns 1.
//
// The selection of this build takes no decision of its own: every record ends with state 18
// (no underlying cause coded) and its reject line, so that no record reaches the .OIN file
// unselected.
int SelectUnderlyingCause();

}  // namespace plox::quil
