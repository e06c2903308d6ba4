// The post-operative roads of the surgery step. A post-operative term alone: its neighbour is
// recoded through surgery list 3 (the marked records of surgery list 2) and takes the surgery
// code Y839 with it. A surgery beside a post-operative term: the post-operative term leaves the
// line, the surgery's neighbours are recoded the same way, and the record always goes to review.
//
// Positions past term 12 hold no term: the cell after the last one of a full line reads as an
// empty cell, and a line shifted to the left gets an empty cell at its end.
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/Surgery.h"
#include "converter/pass2/RecordFlags.h"

namespace plox::vorel200 {

namespace {

// A cell without a number ("000000"), whatever its status.
bool EmptyNumber(const TWorkRecord& rec, int line, int term) { return CellNumber(rec, line, term) == "000000"; }

// The first Part I term whose number is a post-operative number; line 0 for none.
TGridPosition FirstPart1PostOperative(const TWorkRecord& rec) {
  for (int line = 1; line < kFirstPart2Line; ++line)
    for (int term = 1; term <= LastScanTerm(rec, line); ++term)
      if (IsPostOperativeNumber(CellNumber(rec, line, term))) return {line, term};
  return {};
}

bool IsList2Marked(TSurgeryStep& s, int line, int term) {
  ReadSurgeryList2Marked(s.p, CellNumber(s.rec, line, term));
  return s.rec.list2Marked == '1';
}

// Recodes the cell to list-2 number 1 of the marked record read last and makes it current, with
// "LINE ll POSITION tt" + tail + the number.
void RecodeToList3(TSurgeryStep& s, int line, int term, std::string_view tail) {
  s.number = s.rec.list2Numbers.View().substr(0, 6);
  RecodeSurgeryTerm(s, line, term);
  SetSurgeryCurrent(s, line, term);
  WriteMessage200(s.p, {"LINE ", Digits2(line).View(), " POSITION ", Digits2(term).View(), tail, s.number.View()});
}

void SetCodeSlot(TWorkRecord& rec, int line, int term, int slot, std::string_view code) {
  if (FixedText<5>* at = CellCodeSlot(rec, line, term, slot)) *at = code;
}

void WriteSurgeryMoved(TSurgeryStep& s, int line, int term) {
  WriteMessage200(s.p, {"SURGERY MOVED TO LINE ", Digits2(line).View(), " CODE ", Digits2(term).View(),
                        " AND PRECEDED WITH AN &"});
}

}  // namespace

void FindPostOperative(TSurgeryStep& s) {
  if (TakeWorkTerm(s, FirstPart1PostOperative(s.rec), "POST OPERATIVE FLAGGED BUT NOT FOUND IN PART I"))
    RecodeBesidePostOperative(s);
}

void RecodeBesidePostOperative(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int lo = rec.workLine;
  const int po = rec.workTerm;
  SetSurgeryCurrent(s, lo, po);
  rec.postOperativePosition = {lo, po};
  WriteSurgeryPosition(s, lo, po, " SURGERY POST OPERATIVE CODE");

  TGridPosition c;
  if (po < rec.TermsOn(lo))
    c = {lo, po + 1};
  else if (po >= 2)
    c = {lo, po - 1};
  else if (lo >= 2 && lo < kFirstPart2Line)
    c = {lo - 1, 1};
  if (c.line == 0 || !IsList2Marked(s, c.line, c.term)) {
    RecodeBeforePostOperative(s);
    return;
  }
  RecodeToList3(s, c.line, c.term, " - SURGERY LIST 3 CODE, RECODE ");
  rec.ampersandPlaced = false;
  if (IsInjuryEntry(CellEntry(rec, c.line, c.term))) {
    SetCodeSlot(rec, c.line, c.term, 2, kSurgeryCode);
    SetCellStatus(rec, c.line, c.term, '5');
    SetCellStatus(rec, lo, po, '1');
    rec.ampersandPlaced = true;
    WriteSurgeryMoved(s, c.line, c.term);
  }
  s.kept = {lo, po};

  if (lo < rec.lastPart1Line) {
    if (!EmptyNumber(rec, rec.lastPart1Line, 1)) {
      CheckTermBelowSurgery(s, {rec.lastPart1Line, 1});
      return;
    }
    // Two places after a term at 11 or 12 lies past the line: an empty cell.
    if (!EmptyNumber(rec, lo, po + 2)) {
      CheckTermBelowSurgery(s, {lo, po + 2});
      return;
    }
  }
  if (!EmptyNumber(rec, kFirstPart2Line, 1)) {
    CheckTermBelowSurgery(s, {kFirstPart2Line, 1});
    return;
  }
  if (rec.ampersandPlaced) return;
  SetCellStatus(rec, c.line, c.term, '5');
  WriteMessage200(s.p, "LIST 3 RECODE PRECEDED WITH AN &");
}

void RecodeBeforePostOperative(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int lo = rec.workLine;
  const int po = rec.workTerm;
  if (po < 2 || !IsList2Marked(s, lo, po - 1)) {
    DeletePostOperativeSurgery(s);
    return;
  }
  const int b = po - 1;
  RecodeToList3(s, lo, b, " SURGERY LIST 3 CODE, RECODE ");
  rec.ampersandPlaced = false;
  if (CellNumber(rec, lo, b).starts_with('1')) {
    SetCodeSlot(rec, lo, b, 2, kSurgeryCode);
    SetCellStatus(rec, lo, b, '5');
    rec.ampersandPlaced = true;
    WriteMessage200(s.p, "SURGERY PRECEDED WITH AN &");
  } else {
    const FixedText<5>* postOperativeCode = CellCodeSlot(rec, lo, po, 1);
    SetCodeSlot(rec, lo, b, 2, postOperativeCode != nullptr ? postOperativeCode->View() : std::string_view("     "));
    SetCodeSlot(rec, lo, b, 1, kSurgeryCode);
    WriteMessage200(s.p, "SURGERY MOVED TO PRECEDE THE LIST 3 ERN");
  }
  s.kept = {lo, po};
  CheckTermAfterList3(s);
}

void CheckTermAfterList3(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int lo = rec.workLine;
  const int po = rec.workTerm;
  // The term after a post-operative term at 12 lies past the line: an empty cell.
  for (const TGridPosition at : {TGridPosition{rec.lastPart1Line, 1}, TGridPosition{lo, po + 1},
                                 TGridPosition{kFirstPart2Line, 1}}) {
    if (rec.entities.At(at.line, at.term).Empty()) continue;
    if (IsInjuryEntry(CellEntry(rec, at.line, at.term))) {
      RejectForReview(s, "LOWER ERN REPRESENTS AN N-CODE");
      return;
    }
    SetCellStatus(rec, at.line, at.term, '5');
    WriteSurgeryPosition(s, at.line, at.term, " PRECEDED WITH AN &");
    return;
  }
  if (rec.ampersandPlaced) return;
  SetCellStatus(rec, lo, po - 1, '5');
  WriteMessage200(s.p, "LIST 3 RECODE PRECEDED WITH AN &");
}

void DeletePostOperativeSurgery(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int lo = rec.workLine;
  const int po = rec.workTerm;
  if (po == 1 && rec.TermsOn(lo) >= 2 && !EmptyNumber(rec, lo, 2)) {
    FindSurgeryAnchorAbove(s);
    return;
  }
  WriteMessage200(s.p, "NO SUBANCHOR ABOVE OR BESIDE: SURGERY ERN DELETED");
  SetCellStatus(rec, lo, po, '1');
  CountRule(s.p, "SURGERY: ERN CODE DELETED");
}

void FindSurgeryWithPostOperative(TSurgeryStep& s) {
  if (TakeWorkTerm(s, FirstPart1Surgery(s.rec), "SURGERY FLAGGED BUT NOT FOUND IN PART I")) FindPostOperativeBeside(s);
}

void FindPostOperativeBeside(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int ls = rec.workLine;
  const int ps = rec.workTerm;
  SetSurgeryCurrent(s, ls, ps);
  WriteSurgeryPosition(s, ls, ps, "SURGERY LIST 1 CODE");
  // The term after a surgery at term 12 lies past the line: an empty cell, no post-operative term.
  if (IsPostOperativeNumber(CellNumber(rec, ls, ps + 1)))
    s.postOperativeIndex = ps + 1;
  else if (ps >= 2 && IsPostOperativeNumber(CellNumber(rec, ls, ps - 1)))
    s.postOperativeIndex = ps - 1;
  else {
    RejectForReview(s, "POST OPERATIVE NOT IN CORRECT POSITION");
    return;
  }
  DeletePostOperativeBeside(s);
}

void DeletePostOperativeBeside(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int ls = rec.workLine;
  const int q = s.postOperativeIndex;
  // The cells from q on move one place to the left; the last cell of a full line takes the empty
  // cell that lies past term 12.
  const int count = rec.TermsOn(ls);
  for (int t = q; t <= count && t <= kLastGridLine; ++t) {
    rec.entities.Set(ls, t, rec.entities.At(ls, t + 1));
    rec.entryIndex.Set(ls, t, rec.entryIndex.At(ls, t + 1));
  }
  rec.SetTermsOn(ls, count - 1);
  if (q < rec.workTerm) rec.workTerm = q;
  SetSurgeryCurrent(s, ls, q);
  WriteSurgeryPosition(s, ls, q, " POST OPERATIVE CODE DELETED");

  const int ps = rec.workTerm;
  SetCellStatus(rec, ls, ps, '1');
  if (!IsSurgeryNosNumber(CellNumber(rec, ls, ps))) {
    WriteMessage200(s.p, "RECORD FLAGGED FOR DELETION");
    WriteRejectReason(s.p, 11);
    return;
  }
  if (ps >= rec.TermsOn(ls) || !IsList2Marked(s, ls, ps + 1)) {
    RecodeBeforeSurgery(s);
    return;
  }
  const int a = ps + 1;
  RecodeToList3(s, ls, a, " - SURGERY LIST 3 CODE, RECODE ");
  rec.ampersandPlaced = false;
  if (IsInjuryEntry(CellEntry(rec, ls, a))) {
    // The surgery follows its neighbour.
    const TEntityCell surgery = rec.entities.At(ls, ps);
    const int surgeryEntry = rec.entryIndex.At(ls, ps);
    rec.entities.Set(ls, ps, rec.entities.At(ls, a));
    rec.entryIndex.Set(ls, ps, rec.entryIndex.At(ls, a));
    rec.entities.Set(ls, a, surgery);
    rec.entryIndex.Set(ls, a, surgeryEntry);
    rec.workTerm = a;
    SetCellStatus(rec, ls, a, '5');
    rec.ampersandPlaced = true;
    SetSurgeryCurrent(s, ls, a);
    WriteSurgeryMoved(s, ls, a);
  }
  RequireSurgeryList5(s);
}

void RecodeBeforeSurgery(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int ls = rec.workLine;
  const int ps = rec.workTerm;
  if (ps < 2 || !IsList2Marked(s, ls, ps - 1)) {
    RequireSurgeryList5(s);
    return;
  }
  RecodeToList3(s, ls, ps - 1, " SURGERY LIST 3 CODE, RECODE ");
  rec.ampersandPlaced = false;
  PrecedeSurgery(s);
  RequireSurgeryList5(s);
}

}  // namespace plox::vorel200
