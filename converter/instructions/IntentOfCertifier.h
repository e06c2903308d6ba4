// The intent-of-certifier step: an anchor whose anchor records name numbered instructions is
// recoded to an instruction's result when a term serving that instruction as subanchor stands
// where the instruction says (a lower or upper line, the anchor's line, next to the anchor, the
// next line, anywhere on the record), or when the instruction's own rule on the manner of death,
// the duration against the age or the disease conditions allows it.
//
// One TIntentStep holds the state of one run of the step; the frame, the searches and the
// conversions are in IntentOfCertifier.cpp, the instructions with rules of their own in
// IntentInstructions.cpp. Every handler answers whether the anchor is done or goes on with its
// next anchor record.
#pragma once

#include <string_view>

#include "common/base/FixedText.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

enum class IntentOutcome {
  kDone,        // the anchor is done: no further anchor record is tried
  kNextRecord,  // the anchor goes on with its record of the next sequence digit, when it has one
};

struct TIntentStep {
  explicit TIntentStep(TPass200& pass) : p(pass), rec(pass.rec) {}
  TPass200& p;
  TWorkRecord& rec;
  // Set once the scan reaches line 10: every anchor on a Part II line has it.
  bool part2 = false;
  // The instruction number of the last anchor record loaded, which the table error line names;
  // it stays from one anchor to the next.
  int lastLoaded = 0;
  // The anchor: where it stands, its number as taken when it was found, its record in use.
  int line = 0;
  int term = 0;
  FixedText<6> anchor;
  TAnchorInstruction record;
  // The last subanchor record read.
  TSubanchorFlags flags;

  int Instruction() const { return record.number; }
};

// ---- tables and terms ---------------------------------------------------------------------------

// The flags of an entity number's subanchor record: from ICSTIN.2K8 when the table folder holds
// it (eight words, instructions 1 to 128), else from ICSTIN.W99 (seven words; 113 to 128 stay
// clear). False when there is no record.
bool LookUpIntentSubanchor(TPass200& p, std::string_view ern, TSubanchorFlags& flags);
// Whether a subanchor record serves instruction n; 118 and 119 read the flags of 106 and 107.
bool IntentSubanchorTest(const TSubanchorFlags& flags, int n);
// Whether the term is a subanchor for n: its subanchor record exists (it becomes the last read)
// and serves n.
bool IsSubanchorFor(TIntentStep& s, int line, int term, int n);
// The first subanchor for n among the terms of the line; term 0 when there is none.
int FirstSubanchorOnLine(TIntentStep& s, int line, int n);
// Whether the term is an external condition: a line of at most 12 whose entry has the E-code flag.
bool IsExternalCondition(const TWorkRecord& rec, int line, int term);
// The anchor's line + 1 when the anchor has a line below it within its part (0 when not).
int NextLineWithinPart(const TIntentStep& s);
// The manner group: 26-56, 79-90, 104-111 and 113.
bool InMannerGroup(int n);

// ---- message lines ------------------------------------------------------------------------------

// "   ERROR IN IC ANCHOR TABLE - " and the instruction number of the last anchor record loaded.
void WriteAnchorTableError(TIntentStep& s);
// "   LINE ll TERM# tt ENTITY REFERENCE NO.: nnnnnn" and `tail`.
void WriteTermLine(TPass200& p, int line, int term, std::string_view tail);

// ---- outcomes -----------------------------------------------------------------------------------

IntentOutcome NotAppropriate(TIntentStep& s);
IntentOutcome NotAllowed(TIntentStep& s);
// The general conversion: the manner rule of the manner group, the rule counter, the recode, its
// line and the late-effect check of the anchor.
IntentOutcome ConvertAnchor(TIntentStep& s);
// The recode and its line alone: no rule counter, no late-effect check. `heading` is written
// before the line when it is given.
IntentOutcome SimpleConversion(TIntentStep& s, std::string_view heading = {});
// The anchor's recode to `number` (current number, reselection, entry index and grid): false,
// with the anchor unchanged, when the reselection made no entry.
bool RecodeAnchor(TIntentStep& s, std::string_view number);

// ---- searches -----------------------------------------------------------------------------------

IntentOutcome SearchLowerLines(TIntentStep& s);
IntentOutcome SearchUpperLines(TIntentStep& s);
IntentOutcome SearchSameLine(TIntentStep& s);
IntentOutcome SearchPrecedingPosition(TIntentStep& s);
IntentOutcome SearchFollowingPosition(TIntentStep& s);
IntentOutcome SearchNextLowerLine(TIntentStep& s);

// ---- the instructions with rules of their own (IntentInstructions.cpp) ---------------------------

// 26-56, 79-90, 104-111, 113: the E-code present flag and the manner of death first.
IntentOutcome MannerGroup(TIntentStep& s);
// 78: the anchor's duration against the decedent's age, then a subanchor anywhere.
IntentOutcome DurationAgainstAge(TIntentStep& s);
// 100: no disease condition on the next line, then a subanchor anywhere.
IntentOutcome DiseaseThenAnywhere(TIntentStep& s);
// 60: a disease condition on the next lower line.
IntentOutcome DiseaseOnNextLowerLine(TIntentStep& s);
// 112: a subanchor (flag 105) on the next lower line, else "086087" unless code 1 is P783.
IntentOutcome NextLowerLineOrP783(TIntentStep& s);
// 22, 23, 119: a subanchor anywhere on the record.
IntentOutcome Anywhere(TIntentStep& s);

}  // namespace plox::vorel200
