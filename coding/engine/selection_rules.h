// The cause-selection rules of the QUIL stage, run by SelectUnderlyingCause on the code table and
// the selection state of the record (selection_state.h). Each rule returns the selection result:
// 0 ends the driver's rule chain. Every decision leaves a trace line in the .QMS file.
//
// rules_general.cpp: the General Principle, Rules 1 and 2, the reject-line restriction, Rule 3.
// rules_preferences.cpp: the ampersand and external-cause preferences.
// rules_ab.cpp: Rule A (senility, ill-defined conditions) and Rule B (trivial conditions).
// rules_cd.cpp: Rule C (linkage) and Rule D (specificity).
#pragma once

#include <string>
#include <string_view>

#include "coding/engine/selection_state.h"

namespace plox::quil {

// General Principle, Rules 1 to 3 and the reject-line restriction.
int SelectInitialTuc();
int ApplyRule1And2(int lowest);
bool ApplyRejectLineRestriction();
bool IgnoreIntentionalReject();
// -1 the first active code comes after the place, 0 before it, 1 the place holds it in Part I,
// 2 in Part II.
int CompareWithFirstActiveCode(int line, int pos);
int ApplyRule3();
int NoteRule3Change();
// The code at the place when `fromTable`, else the TUC.
bool IsIllDefinedCode(int line, int pos, bool fromTable);
bool IsTucIllDefined();
bool IsTherapyCause(int line, int pos);

// Ampersand and external-cause preferences.
int ApplyPoisoningPreferences();
int CheckTucClass(std::string_view code);
int ApplyECodePreferences();
bool ResolvePostOpComplication();
bool ReselectForSuperficialInjury();
bool RevertToFirstTherapy();
bool IsPostProcedureComplication(std::string_view code);
bool IsAnthraxExposureCase();

// Rules A and B.
int ApplyRuleASenility();
int ApplyRuleAIllDefined();
int ApplyRuleB();
bool IsCauseLineAbove(int a, int b);
bool AcceptFirstIllDefined(std::string& code);

// Rules C and D.
int ApplyRuleC();
int ApplyRuleD();
int RestorePrematurityCodes();

// The decision state of the record now (0 none), and setting one with its message code.
int CurrentState();
void SetState(int state, std::string_view messageCode = {});

}  // namespace plox::quil
