// The surgery steps of the table logic: the SURGERY NOS step that starts every record's table
// logic (the RHD table test, the SURGERY NOS term added for a surgery date without a surgery term,
// the two surgery flags), and the surgery step with its roads: a surgery alone, a post-operative
// term alone, and a surgery beside a post-operative term. The roads recode the condition that the
// surgery was done for through the surgery lists (LST1FIL, LST2FIL) and decide whether the surgery
// is preceded with an ampersand; every doubt ends in a reject for review.
//
// The routines of one run of the surgery step share one TSurgeryStep; each routine goes on to the
// next one of its road itself, as the roads are written.
#pragma once

#include <array>
#include <string_view>

#include "common/base/FixedText.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

// The two surgery NOS flags among the general record flags.
inline constexpr GeneralFlag kSurgeryFlag = GeneralFlag::kSurgeryNos1;
inline constexpr GeneralFlag kPostOperativeFlag = GeneralFlag::kSurgeryNos2;

// The number of the term "SURGERY NOS" that a surgery date without a surgery term adds.
inline constexpr std::string_view kSurgeryNosNumber = "098703";
// The numbers of a surgery without further detail.
inline constexpr std::array<std::string_view, 4> kSurgeryNosNumbers = {"098665", "098703", "108413", "108414"};
bool IsSurgeryNosNumber(std::string_view ern);
// The code of a surgery that a term is preceded with.
inline constexpr std::string_view kSurgeryCode = "Y839 ";

// ---- the SURGERY NOS step (SurgeryNos.cpp) ------------------------------------------------------

// The first rule (1 to 13) of the RHD table test that the record's RHD flags meet; 0 for none.
int RhdTableRule(const TWorkRecord& rec);
// Sets "RHD table possible" by the RHD table test, adds SURGERY NOS at the end of Part II for a
// surgery date without a surgery term, sets the surgery and post-operative flags and rejects a
// record with two surgeries or two post-operative terms (reason 5). Answers 1.
int CheckSurgeryNos(TPass200& p);

// ---- the surgery step (Surgery.cpp, PostOperative.cpp) -------------------------------------------

// One run of the surgery step. The surgery term S (or the post-operative term O of the
// post-operative road) is the record's work line and work term while the step runs.
struct TSurgeryStep {
  explicit TSurgeryStep(TPass200& pass) : p(pass), rec(pass.rec) {}
  TPass200& p;
  TWorkRecord& rec;
  FixedText<6> number;       // the number a term is being recoded to
  int upperLine = 0;         // U, the nearest line above the surgery that has terms (0 none)
  TGridPosition kept;        // the post-operative term once its neighbour has been recoded
  int postOperativeIndex = 0;  // the place of the post-operative term beside the surgery
};

// The step: nothing unless a surgery NOS flag is '1'. Answers 1.
int CheckSurgery(TPass200& p);

// The surgery road from the surgery term S at the work line and term.
void CheckSurgeryList1Term(TSurgeryStep& s);
// The SURGERY NOS road: the list-2 record of term 1 of the line above the surgery, then the recodes.
void FindSurgeryAnchorAbove(TSurgeryStep& s);
void RecodeAboveSurgeryNos(TSurgeryStep& s);
// The road of a surgery that is not a SURGERY NOS number.
void CheckSpecificSurgery(TSurgeryStep& s);
void FindListAnchorAbove(TSurgeryStep& s);
void RecodeAboveBySurgeryList(TSurgeryStep& s);
// The term W that follows the surgery: preceded with an ampersand unless it is an injury entry
// (then reason 11).
void CheckTermBelowSurgery(TSurgeryStep& s, TGridPosition w);
// The end of every road that needs surgery list 5: the rule, its message and reason 2.
void RequireSurgeryList5(TSurgeryStep& s);

// The post-operative road from the first Part I post-operative term O.
void FindPostOperative(TSurgeryStep& s);
void RecodeBesidePostOperative(TSurgeryStep& s);
void RecodeBeforePostOperative(TSurgeryStep& s);
void CheckTermAfterList3(TSurgeryStep& s);
void DeletePostOperativeSurgery(TSurgeryStep& s);
// The road of a surgery with a post-operative term beside it.
void FindSurgeryWithPostOperative(TSurgeryStep& s);
void FindPostOperativeBeside(TSurgeryStep& s);
void DeletePostOperativeBeside(TSurgeryStep& s);
void RecodeBeforeSurgery(TSurgeryStep& s);

// ---- shared pieces of the roads (Surgery.cpp) --------------------------------------------------

// The first Part I term whose entry has the surgery flag; line 0 for none.
TGridPosition FirstPart1Surgery(const TWorkRecord& rec);
// An entry whose N-code, second N-code or N/E-code flag is '1'.
bool IsInjuryEntry(const TConversionEntry& e);
// "Recode a term to a number": the number with status '0' into the cell, through the reselection
// step, and the new entry as the cell's entry. The number is s.number.
void RecodeSurgeryTerm(TSurgeryStep& s, int line, int term);
// "Precede the surgery": status '5' and "Y839 " in code slot 1 of the surgery term's entry, the
// ampersand-placed mark and its message.
void PrecedeSurgery(TSurgeryStep& s);
void SetSurgeryCurrent(TSurgeryStep& s, int line, int term);
// "LINE ll POSITION tt" + tail.
void WriteSurgeryPosition(TSurgeryStep& s, int line, int term, std::string_view tail);
// A review reject: the message lines, "REJECT RECORD FOR REVIEW" and reason 11.
void RejectForReview(TSurgeryStep& s, std::string_view message);
// Makes the term found the work line and term; none found (line 0) is a review reject with the
// message `notFound`. Answers whether one was found.
bool TakeWorkTerm(TSurgeryStep& s, TGridPosition found, std::string_view notFound);
// A code slot of a cell's entry, nullptr when the cell has no entry.
FixedText<5>* CellCodeSlot(TWorkRecord& rec, int line, int term, int slot);

}  // namespace plox::vorel200
