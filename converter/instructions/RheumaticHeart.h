// The rheumatic heart disease step and its instructions 1 to 13 (7 and 8 are one): the RHD table
// look-ups that make the record in hand, the recode and delete of a term, the "due to" searches
// for a list-04 code, the message forms, and the instructions themselves.
//
// The instructions share one TRhdStep, the state of one run of the step: the instruction-9 pair
// and its converted marks, the anchor and subanchor of the running instruction with their
// durations, and the prior table-1 position.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "common/base/FixedText.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

// The working flags of the instructions among the RHD record flags.
inline constexpr RhdFlag kRhdConversionMade = RhdFlag::kWork1;
inline constexpr RhdFlag kRhdList04Found = RhdFlag::kWork2;
inline constexpr RhdFlag kRhdSubanchorList03 = RhdFlag::kWork3;
inline constexpr RhdFlag kRhdSubanchorList05 = RhdFlag::kWork4;

enum class RhdResult { kGoOn, kStop };

struct TRhdStep {
  explicit TRhdStep(TPass200& pass) : p(pass), rec(pass.rec) {}
  TPass200& p;
  TWorkRecord& rec;
  // Instruction 9's pair, which instruction 3 compares its own terms with.
  TGridPosition anchor9;
  bool anchor9Converted = false;
  TGridPosition subanchor9;
  bool subanchor9Converted = false;
  // The running instruction's terms and durations.
  TGridPosition anchor;
  TGridPosition subanchor;
  FixedText<3> anchorDuration{std::string_view("000")};
  FixedText<3> subanchorDuration{std::string_view("000")};
  TGridPosition priorTable1;
};

// ---- the RHD table and the record in hand -----------------------------------------------------

// Looks an RHD table number up; when found, its record becomes the record in hand. The found
// flag of the record in hand tells the result either way.
bool ReadRhdForKey(TPass200& p, std::string_view tableNumber);
// The RHD table number of a term (that of its newest entry) and whether it has one.
std::string_view RhdTableNumber(const TWorkRecord& rec, int line, int term);
bool HasRhdTableNumber(const TWorkRecord& rec, int line, int term);
// ReadRhdForKey with the term's RHD table number.
bool LookUpRhd(TPass200& p, int line, int term);
// Whether the record in hand stands on a list (rhd_list::k03 ...).
inline bool InHandHas(const TWorkRecord& rec, size_t list) { return rec.rhdRecord.lists.At(list) == '1'; }
// A table code of the record in hand, table 1 to 3.
inline std::string_view InHandCode(const TWorkRecord& rec, int table) {
  return rec.rhdRecord.codes[static_cast<size_t>(table - 1)].View();
}

// ---- terms --------------------------------------------------------------------------------------

// Recodes the term to `code` through the reselection step and gives it the new entry.
void RecodeRhdTerm(TRhdStep& s, int line, int term, std::string_view code);
// Recodes the term to table `table`'s code of the record in hand.
void RecodeToTable(TRhdStep& s, int line, int term, int table);
// Deletes the term: its status becomes '1'.
void DeleteRhdTerm(TRhdStep& s, int line, int term);
void SetCurrent(TRhdStep& s, int line, int term);
inline void SetCurrent(TRhdStep& s, const TGridPosition& at) { SetCurrent(s, at.line, at.term); }
FixedText<3> DurationOf(const TWorkRecord& rec, int line, int term);
// Whether a line below the term's exists in Part I with terms on it.
bool NextLineInPart1HasTerms(const TWorkRecord& rec, int line);
// The decedent is under 15: age unit '0' with a value below 15, or a unit of months to minutes.
bool UnderFifteenOrMonths(const TWorkRecord& rec);
// The age that allows a stated "000": unit neither '1' nor '9', and below 15 years in unit '0'.
bool AgeBelowFifteenWithoutDuration(const TWorkRecord& rec);
// Whether the first character of a duration is '2' to '6' (less than a year).
inline bool UnderOneYear(std::string_view duration) {
  return !duration.empty() && duration[0] >= '2' && duration[0] <= '6';
}

// ---- "due to" searches --------------------------------------------------------------------------

// The list-04 code on `line` (passing over `passOver`), else term 1 of the last Part I line when
// that line holds one term; the answer goes into the list-04-found flag too.
bool FindList04DueTo(TRhdStep& s, int line, const TGridPosition& passOver);
// The list-04 code on `line` alone.
bool FindList04OnLine(TRhdStep& s, int line);

// ---- messages -----------------------------------------------------------------------------------

// A line or term number as two digits with a leading zero.
struct TTwoDigits {
  char text[2];
  explicit TTwoDigits(int n) {
    const int v = n < 0 ? 0 : n % 100;
    text[0] = static_cast<char>('0' + v / 10);
    text[1] = static_cast<char>('0' + v % 10);
  }
  std::string_view View() const { return std::string_view(text, 2); }
};

// label + number + " ON LINE " + ll + " TERM# " + tt.
void WritePosition(TRhdStep& s, std::string_view label, int line, int term);
inline void WritePosition(TRhdStep& s, std::string_view label, const TGridPosition& at) {
  WritePosition(s, label, at.line, at.term);
}
// label + the term's RHD table number.
void WriteNotFound(TRhdStep& s, std::string_view label, int line, int term);
// label + the term's entity number + suffix.
void WriteConversion(TRhdStep& s, std::string_view label, int line, int term, std::string_view suffix = {});
void Say(TRhdStep& s, std::string_view text);
void Say(TRhdStep& s, std::initializer_list<std::string_view> pieces);

// ---- scans --------------------------------------------------------------------------------------

// Visits the terms of lines first..last in order; for each with an RHD table number looks up its
// record (writing `notFound` when the look-up fails) and calls visit(line, term) for those found.
// visit answers true to end the scan; the scan answers whether it was ended.
template <typename Visit>
bool ScanRhdTerms(TRhdStep& s, int first, int last, std::string_view notFound, Visit visit) {
  for (int line = first; line <= last; ++line) {
    for (int term = 1; term <= s.rec.TermsOn(line) && term < kGridSize; ++term) {
      if (!HasRhdTableNumber(s.rec, line, term)) continue;
      if (!LookUpRhd(s.p, line, term)) {
        WriteNotFound(s, notFound, line, term);
        continue;
      }
      if (visit(line, term)) return true;
    }
  }
  return false;
}

// ---- the step and its instructions --------------------------------------------------------------

int CheckRheumaticHeartDisease(TPass200& p);
RhdResult RhdInstruction9(TRhdStep& s);
RhdResult RhdInstruction1(TRhdStep& s);
RhdResult RhdInstruction2(TRhdStep& s);
RhdResult RhdInstruction3(TRhdStep& s);
RhdResult RhdInstruction4(TRhdStep& s);
RhdResult RhdInstruction5(TRhdStep& s);
RhdResult RhdInstruction6(TRhdStep& s);
RhdResult RhdInstruction78(TRhdStep& s);
// True when it applied (list 05 on the record): instruction 11 then does not run.
bool RhdInstruction10(TRhdStep& s);
RhdResult RhdInstruction11(TRhdStep& s);
RhdResult RhdInstruction12(TRhdStep& s);
RhdResult RhdInstruction13(TRhdStep& s);

}  // namespace plox::vorel200
