// The poison and drug-therapy steps of the table logic: the poison step with its toxic-anchor,
// carbon-monoxide, disease-conversion and X44 parts and the marking of the poison E-codes, the
// fire step, and the drug-therapy step with the complication recode of DRUGCOMP.W99.
//
// The marks they leave are term statuses that the output phase reads: '&' and '5' precede the
// code with an ampersand, 'D' delete the E-code, 'X' drop the ampersand in favour of another
// E-code, 'C' replace the E-code with the record's converted code, '1' delete the term.
#pragma once

#include <string_view>

#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

// ---- poison and fire (Poison.cpp) ---------------------------------------------------------------

// The poison step: its parts in order, then the marking (with or without a transport E-code).
// 0, or 1 after reject reason 2.
int CheckPoison(TPass200& p);
// Recodes a condition to its toxic form when a poison stands on the line below it: 0, or 1 when
// the toxic number is not in the conversion table.
int CheckToxicAnchor(TPass200& p);
// The carbon-monoxide line: 0.
int CheckCarbonMonoxide(TPass200& p);
// Recodes the first of the three conditions that a disease on the line below causes: 0.
int ConvertDueToDisease(TPass200& p);
// Fills the poison table with the record's poison terms and, for several poisons, deletes the
// duplicates or replaces their E-codes: 0, or 1 when the record holds more than seven poisons.
int CheckPoisonX44(TPass200& p);
// The actions on the poison table: 0.
int DeletePoisonDuplicates(TPass200& p);
int ReplacePoisonECode(TPass200& p, std::string_view code);
// Deletes the poison E-codes in favour of the transport E-codes: 0 when a transport E-code was
// ampersanded, else 1.
int MarkPoisonWithTransport(TPass200& p);
// Marks the poison E-codes for the ampersand or deletion: 0.
int MarkPoisonECodes(TPass200& p);
// Deletes the repeated fire E-codes of a record whose fire codes are all the same: 1.
int CheckFireECodes(TPass200& p);

// ---- drug therapy (DrugTherapy.cpp) -------------------------------------------------------------

// The drug-therapy step, then the poison step again when the record has a poison: 1.
int CheckDrugTherapy(TPass200& p);
// A therapy of class '1': recoded as a poison, taken as the complication of the condition above
// it, or deleted.
void CheckTherapyClass1(TPass200& p);
void DeleteDrugTherapy(TPass200& p, int line, int term);
// Classes '2' and '3': the message line and reject reason 2.
void CheckTherapyClass2(TPass200& p);
void CheckTherapyClass3(TPass200& p);

// ---- drug-therapy complication (DrugComplication.cpp) -------------------------------------------

// The index of a therapy's code 1 in a complication record: its three characters after the first
// as a number, less 400 from 400 on; -1 when it falls outside 0 to 200.
int TherapyIndex(std::string_view code1);
// Whether DRUGCOMP.W99 holds a record for the entity number of the term.
bool HasDrugComplication(TPass200& p, int line, int term);
// Recodes the condition (c, d) by the class of the therapy (a, b) and places the ampersands;
// whether the condition's complication record was found. Every case it cannot handle raises
// reject reason 2.
bool RecodeDrugComplication(TPass200& p, int a, int b, int c, int d);
// Reject reason 2 when code 1 of the term lies in T51 to T56.
void CheckToxicComplication(TPass200& p, int line, int term);

}  // namespace plox::vorel200
