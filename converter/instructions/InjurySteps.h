// The injury steps of the table logic: the N and E flags of the terms, the late effects, the
// record's E-code position with the hypothermia and alcohol rules, and the traumatic conditions.
// Every step works on the run's work record; a step that answers an int answers 1 unless its
// comment says otherwise.
#pragma once

#include <string_view>

#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

// Codes B15 to B19 (viral hepatitis), which keep a duration of 772 from making a late effect.
inline bool IsViralHepatitisCode(std::string_view code1) {
  return code1.size() >= 3 && code1.substr(0, 2) == "B1" && code1[2] > '4';
}

// ---- N and E flags (NatureExternalFlags.cpp) ----------------------------------------------------

// Classifies every term of the record as N-code, E-code, N/E code or asphyxia E-code, keeping
// the first of each kind, and runs the late-effect check of each term.
int SetNAndEFlags(TPass200& p);
// The term at the line index and term index: the AIDS test, then ClassifyTermNAndE.
void CheckTermNAndE(TPass200& p);
// The classification of that term (when it has a number and is not deleted), then its
// late-effect check.
void ClassifyTermNAndE(TPass200& p);
// The classification of the term at the line index and term index, which becomes the current
// line and term.
void CheckFirstNECode(TPass200& p);
// Marks an N-code term's E-code for deletion unless it stands at the ampersand E-code position.
void FlagSecondECode(TPass200& p);
// Counts an asphyxia E-code term and marks it for the ampersand (the first) or deletion.
void CheckAsphyxiaECode(TPass200& p);

// ---- late effects (LateEffects.cpp) -------------------------------------------------------------

// The late-effect check of the term at the line index and term index.
void CheckLateEffect(TPass200& p);
// The class rules of that term, then the upper-line and subanchor rules.
void ApplyLateEffectRules(TPass200& p);
void CheckUpperSubanchors(TPass200& p);
// A duration shorter than a year (months below 12, weeks, days, hours and minutes, special
// codes other than 772 and 773).
bool IsUnderOneYear(std::string_view duration);
// The late-effect recode of the term at the line index and term index, with its checks.
void RecodeToLateEffect(TPass200& p);
// The late-effect recode of the term at (line, term) without checks; sets the convert-to-late-
// effect flag.
int ReselectAsLateEffect(TPass200& p, int line, int term);
// The same for the term at the work line and work term, the form the output phase calls.
int ReselectWorkTermAsLateEffect(TPass200& p);

// ---- E-code position, hypothermia and alcohol (ECodePosition.cpp) -------------------------------

// Fixes the ampersand E-code position and the first N/E position of the record.
int CheckHypothermiaAlcohol(TPass200& p);
void AdjustNEPosition(TPass200& p);
void MarkECodePosition(TPass200& p);
// Takes the ampersand off an alcohol poison E-code when other E-codes are on the record: 0 when
// it did, else 1.
int RemoveAlcoholAmpersand(TPass200& p);

// ---- traumatic conditions (Traumatic.cpp) -------------------------------------------------------

// Recodes, from the last term of the record back to the first, the conditions that their
// neighbours make traumatic.
int CheckTraumatic(TPass200& p);
// Recodes the term at the work line and work term to its traumatic number: 1 when the
// reselection found no entry, else 0.
int RecodeTraumatic(TPass200& p);
// The late-effect check of the term at the current line and term, whose newest entry is the
// last of the entry table.
int CheckLateEffects(TPass200& p);
int RecodeLateEffect(TPass200& p);

}  // namespace plox::vorel200
