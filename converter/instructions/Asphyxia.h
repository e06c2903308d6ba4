// The asphyxia and aspiration step: an asphyxia anchor whose anchor table names an instruction
// (0 to 32) is recoded by the external cause or condition reported with it. The instruction fixes
// where the subanchor is looked for (the lower line from its last term back, the anchor's own
// line, the Part II lines, all lower lines, anywhere on the record) and what a match does: the
// anchor takes the table's result, the external cause takes the anchor's place, or the pair is
// recoded together. On the way the step marks the E-codes that the output phase moves or
// precedes with an ampersand. After the anchors, the adjacent E-code pass pairs each anchor with
// the external cause beside it.
//
// The searches and actions share one TAsphyxiaStep, the state of the anchor in hand.
#pragma once

#include "common/base/FixedText.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

// How the handling of an anchor goes on after a search or an action: with the anchor's next
// table record, or not at all.
enum class AspResult { kNextRecord, kDone };

struct TAsphyxiaStep {
  explicit TAsphyxiaStep(TPass200& pass) : p(pass), rec(pass.rec) {}
  TPass200& p;
  TWorkRecord& rec;
  // Set once the anchor scan has reached line 10.
  bool part2 = false;
  // Instruction 16 has recoded an anchor: instruction 0 does nothing more.
  bool instruction16Recoded = false;
  // Instruction 25 has made its "902422" recode: later subanchors of 12 and 30 take status '6'.
  bool instruction25Recoded = false;
  // The anchor in hand (also the work line and work term), its number as it was, and its table
  // record.
  TGridPosition anchor;
  FixedText<6> anchorNumber;
  TAnchorInstruction record;
  // The subanchor found and the flags of the last subanchor record read.
  TGridPosition sub;
  TSubanchorFlags subFlags;

  int Instruction() const { return record.number; }
};

// The step and the pass it ends with.
int CheckAsphyxia(TPass200& p);
void PairAdjacentECodes(TPass200& p);

// ---- subanchors (Asphyxia.cpp) ------------------------------------------------------------------

// Reads the term's subanchor record into the step's flags: false, with the flags cleared, when it
// has none.
bool ReadAspFlags(TAsphyxiaStep& s, int line, int term);
inline bool AspFlag(const TAsphyxiaStep& s, int n) { return ServesInstruction(s.subFlags, n); }

// ---- actions (AsphyxiaActions.cpp) --------------------------------------------------------------

// What a subanchor found at `at` does, by the instruction.
AspResult MatchSubanchor(TAsphyxiaStep& s, const TGridPosition& at);
// The anchor takes the table record's result (term status '5').
AspResult ConvertToResult(TAsphyxiaStep& s);
// The anchor takes the table record's result and the subanchor is marked as its E-code.
AspResult ConvertToECodeResult(TAsphyxiaStep& s, const TGridPosition& at);
// Instruction 17's relocation of the E-code at `at` found beside or below the anchor.
AspResult Relocate17C(TAsphyxiaStep& s, const TGridPosition& at);
// Instructions 27 and 28: the anchor takes the result, the subanchor at `at` status '6'.
void ConvertWithSubanchorKept(TAsphyxiaStep& s, const TGridPosition& at);
// Instruction 24 on its last record, by the manner of death.
void ConvertByManner(TAsphyxiaStep& s);

}  // namespace plox::vorel200
