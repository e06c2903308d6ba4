// The output phase of the second pass and the rules it runs: after the table logic of a record,
// the record's terms become the ICD-10 codes line of its QIN record (suicide and homicide codes,
// the codes of each line and term, the output rules, the limit of 8 codes a line, the moved
// E-code, the place-of-injury code and the choice between R99, output and reject); the
// conversions of every external-cause code through ECCVTIN.W99; and the Part I duration sequence
// check with the limit of five Part I lines.
//
// Every step works on the work record of the run; the order of the calls is that of the record
// conversion. The codes a step works on are the term codes and output codes of the work record;
// output code k is the one at the record's line index.
#pragma once

#include <span>
#include <string_view>

#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

// ---- steps that later instruction groups provide ---------------------------------------------

// The late-effect reselection of a term and the removal of the ampersand from an alcohol code,
// which the output phase calls. The default steps only note their call (NoteDefaultStep) and
// answer 1.
struct TOutputPhaseSteps {
  int (*reselectAsLateEffect)(TPass200& p) = nullptr;    // the term at the work line and term
  int (*removeAlcoholAmpersand)(TPass200& p) = nullptr;  // 0 when it removed an ampersand
};
// The steps in use; a member left null keeps its default step.
const TOutputPhaseSteps& OutputPhaseSteps();
void InstallOutputPhaseSteps(const TOutputPhaseSteps& steps);

// ---- output code placement (Pass200Placement.cpp) --------------------------------------------

// A five-character code field: the code blank-padded or cut.
FixedText<5> Code5(std::string_view code);
int AddSuicideCode(TPass200& p);
int MarkSurgeryOutput(TPass200& p);
int StartOutputCodes(TPass200& p);
// 1 when there is a next output line, 0 after the last line.
int LimitCodesPerLine(TPass200& p);
// 1 when the codes line is full, 0 when every line was placed.
int PlaceRecordCodes(TPass200& p);
// 1 when the term's own code slots are to be used, 0 when its cancer entry gave its codes.
int SelectTermCodes(TPass200& p);
int RecodeSameMorphType(TPass200& p);
int LoadTermCodes(TPass200& p);
int PlaceConvertedCode(TPass200& p);
int PlaceTermCodes(TPass200& p);
// Output code k: 1 it stays, 0 it is dropped.
int FilterOutputCode(TPass200& p);
// Output code k: 1 placed, 0 not placed.
int AppendOutputCode(TPass200& p);
int FinishOutputSlot(TPass200& p);
int SetPlaceOfInjuryCode(TPass200& p);
int InsertMovedECode(TPass200& p);
// Puts the moved E-code slot into the codes line at `position` (1, 11, ..., 141), the slots from
// there on one slot to the right.
int InsertCodeSlot(TPass200& p, int position);
// 1 the record goes to the QIN file, 0 to the reject file.
int AssignR99(TPass200& p);
// Codes R00 to R94, R96, R98, I99, I469, I959, J960, J969 and P285.
bool IsIllDefinedCode(std::string_view code);
// Codes A49 to A50, B49, B349 and B379.
bool IsUnspecifiedInfection(std::string_view code);

// ---- external-cause code rules (Pass200ECodes.cpp) -------------------------------------------

inline constexpr size_t kEcCvtinSize = 35;
// An ICD-10 code of an external cause: its first letter V, W, X or Y, or the air-crash code
// "?????", whose fourth character a coder still has to give.
bool IsECode(std::string_view code);
// Reads the ECCVTIN record of the code's first five characters into `record` (35 bytes): true
// when found.
bool ReadEcCvtinRecord(TPass200& p, std::span<char> record, std::string_view code);
// Looks up the code of the record's E-code look-up and fills its conversion record; reject
// reason 8 when the table does not hold it. True when found.
bool LookUpEcCvtin(TPass200& p);
// 1 when the injury happened a year or more before death (the late-effect E-code needed flag is
// then set), else 0.
int IsOldInjury(TPass200& p);
// Gives term code 1, an E-code, its nature-of-injury code (the E-code moves to code 2).
int AddNCode(TPass200& p);
int UseLateEffectECode(TPass200& p);
// 0 for manner 'H' (the homicide recode follows), else 1.
int RecodeECodeByManner(TPass200& p);
int RecodeHomicideECode(TPass200& p);
int AssumeOnRoad(TPass200& p);
int AssumeOffRoad(TPass200& p);
int RecodeV899(TPass200& p);
// Entity numbers 900458 to 900562 and 905149 to 905216.
bool IsExternalCauseErn(std::string_view ern);

// ---- the Part I duration sequence and line limit (Pass200LineChecks.cpp) ---------------------

// The category 1 to 12 of a duration, 0 when it is not compared.
int DurationCategory(std::string_view duration);
// Whether the pair (the upper line's duration first) contradicts itself.
bool DurationsContradict(std::string_view first, std::string_view second);
int CompareDurations(TPass200& p);
int CheckDurationSequence(TPass200& p);
int PrepareLineDurations(TPass200& p);
// 0 when no line has a duration and the check ends there, else 1.
int MarkLineContents(TPass200& p);
int FillDurationGaps(TPass200& p);
// 1 when the check ended with code '5'.
int CountFirstLineViolations(TPass200& p);
int CountChainViolations(TPass200& p);
int FindFirstViolation(TPass200& p);
int CheckPartOneLines(TPass200& p);
int CompressPartOneLines(TPass200& p);

}  // namespace plox::vorel200
