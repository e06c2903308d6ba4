// The record conversion of the second pass: one .2IN record from its load through the tentative
// codes, the table logic and the output phase to the QIN file or the reject file.
#pragma once

#include <span>
#include <string_view>

#include "converter/pass2/InstructionSteps.h"

namespace plox::vorel200 {

struct TPass200;

// Converts the record in the input buffer: 1 when it was written to the QIN file or had been
// rejected by the first pass, 0 when the second pass wrote it to the reject file. A failed write
// sets p.outputFailed.
int ConvertRecord(TPass200& p);
// Fills the entity grid from the entity entries and converts every term. Answers 1.
int SetTentativeCodes(TPass200& p);
// Marks the current term when an earlier entry of the record has the same entity number.
// Answers 1.
int FlagDuplicateECode(TPass200& p);
// Moves the unknown-cause term and the terms after it to a line of their own. Answers 1.
int ReformatUnknownCause(TPass200& p);
// Runs the special-classification steps of the record in their order. Answers 1.
int ApplyTableLogic(TPass200& p);

// One step of the table logic: the step runs when its condition holds (no condition: always);
// it is an instruction step's slot or a step of the record conversion itself.
struct TTableLogicStep {
  std::string_view name;
  bool (*condition)(const TPass200&);
  InstructionStep slot;
  Pass200Step direct;  // when set, run in place of the slot
};
// The order of a record of more than one term (or of none), and of a record of one term.
std::span<const TTableLogicStep> ManyTermSteps();
std::span<const TTableLogicStep> OneTermSteps();

}  // namespace plox::vorel200
