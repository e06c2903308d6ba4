// The per-record selection of the underlying cause that the record loop calls for every record
// it does not reject at once (through the selection step, quil_state.h): it reads the record's
// ICD-10 codes into the code table, replaces codes through WITHSUB.2K8, rewrites the record's
// code area as the entity axis, checks three single-character fields, closes up empty cause
// lines, runs the selection rules (selection_rules.h) in their fixed order, converts and
// validates the selected cause and decides the record's outcome: a decision state through
// WriteRejectMessage or the record in the .OIN file.
#pragma once

#include <string_view>

namespace plox::quil {

// Selects the underlying cause of the record being worked on (Engine().record) and records its
// outcome: message lines, a reject line or the .OIN record. Returns 1.
int SelectUnderlyingCause();

// The code string (work record 55, 140 characters) into the code table; 1, or 0 when the record
// has no code or a format error or an invalid code (each written at once with its state).
int ParseRecordCodes();
// Codes of lines 1 to 4 replaced by their WITHSUB.2K8 substitutes; 0 when a line would hold more
// than 8 codes.
int ApplyWithsubTable();
// The entity axis (20 items of line, position, code and mark over work record 55 to 214) and the
// place-of-injury, manner-of-death and activity checks (state 21); 99 for a record of more than
// 20 codes, which keeps its code characters and is not checked.
int ValidateRecordFields();
// Closes up empty lines of Part I; the intentional-reject code moves with its line. Returns 1.
int CheckIntentionalRejectLine();
// 0 when the code may be an underlying cause, 6 when it may not.
int ClassifySelectedCause(std::string_view code);
// True when the record needs a nature-of-injury code and an external-cause code together.
bool NeedsInjuryAndExternalCause();

}  // namespace plox::quil
