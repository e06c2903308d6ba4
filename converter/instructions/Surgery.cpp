// The surgery step: its entry, the road of a surgery term alone, and the pieces that the
// post-operative roads share with it. The surgery term S stands at the work line and work term.
// The condition that the surgery was done for is looked for on the nearest line above S that has
// terms (the upper line U) and recoded through surgery list 2; a SURGERY NOS number takes list-2
// number 1, another surgery the list-2 number that its surgery list 1 record chooses.
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/Surgery.h"

namespace plox::vorel200 {

namespace {

// The nearest line above `line` that has terms; 0 for none.
int UpperLine(const TWorkRecord& rec, int line) {
  for (int u = line - 1; u >= 1; --u)
    if (rec.TermsOn(u) > 0) return u;
  return 0;
}

// Step 1 of both roads above the surgery: U and the list-2 numbers of its term 1. Answers
// whether they were found.
bool ReadUpperList2(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  rec.list2Found = '0';
  s.upperLine = UpperLine(rec, rec.workLine);
  if (s.upperLine != 0) ReadSurgeryList2Numbers(s.p, CellNumber(rec, s.upperLine, 1));
  return rec.list2Found == '1';
}

// List-2 number k (1 to 5) of the numbers read last.
std::string_view List2Number(const TWorkRecord& rec, int k) {
  const std::string_view all = rec.list2Numbers.View();
  const auto at = static_cast<size_t>(6 * (k - 1));
  return at < all.size() ? all.substr(at, 6) : std::string_view();
}

// The recode of a further term of U: precede the surgery unless the ampersand is already placed
// or the new entry is no N-code, and it is neither a second N-code nor an N/E code.
void PrecedeAfterUpperRecode(TSurgeryStep& s, int line, int term) {
  const TConversionEntry& e = CellEntry(s.rec, line, term);
  const bool nCode = EntryFlag(e, entry::kNCode);
  const bool keep = (s.rec.ampersandPlaced || !nCode) && !EntryFlag(e, entry::kSecondNCode) &&
                    !EntryFlag(e, entry::kNECode);
  if (!keep) PrecedeSurgery(s);
}

// Recodes term t of U to s.number, with its message line and the ampersand rule.
void RecodeUpperTerm(TSurgeryStep& s, int term) {
  RecodeSurgeryTerm(s, s.upperLine, term);
  SetSurgeryCurrent(s, s.upperLine, term);
  WriteMessage200(s.p, {"LINE ", Digits2(s.upperLine).View(), " POSITION ", Digits2(term).View(),
                        " SURGERY LIST 2 CODE, RECODE ", s.number.View()});
}

}  // namespace

TGridPosition FirstPart1Surgery(const TWorkRecord& rec) {
  for (int line = 1; line < kFirstPart2Line; ++line)
    for (int term = 1; term <= LastScanTerm(rec, line); ++term)
      if (CellFlag(rec, line, term, entry::kSurgery)) return {line, term};
  return {};
}

bool IsInjuryEntry(const TConversionEntry& e) {
  return EntryFlag(e, entry::kNCode) || EntryFlag(e, entry::kSecondNCode) || EntryFlag(e, entry::kNECode);
}

FixedText<5>* CellCodeSlot(TWorkRecord& rec, int line, int term, int slot) {
  TConversionEntry* e = rec.entries.Mutable(rec.entryIndex.At(line, term));
  if (e == nullptr || slot < 1 || slot > 3) return nullptr;
  return &e->codeSlots[static_cast<size_t>(slot)];
}

void RecodeSurgeryTerm(TSurgeryStep& s, int line, int term) {
  TWorkRecord& rec = s.rec;
  TEntityCell cell;
  cell.Set(s.number.View(), '0');
  if (!rec.entities.Set(line, term, cell)) return;
  rec.entryIndex.Set(line, term, ReselectRecode(s.p, s.number.View()));
}

void PrecedeSurgery(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  SetCellStatus(rec, rec.workLine, rec.workTerm, '5');
  rec.ampersandPlaced = true;
  WriteMessage200(s.p, "SURGERY PRECEDED WITH AN &");
  if (FixedText<5>* slot = CellCodeSlot(rec, rec.workLine, rec.workTerm, 1)) *slot = kSurgeryCode;
}

void SetSurgeryCurrent(TSurgeryStep& s, int line, int term) {
  s.rec.currentLine = line;
  s.rec.currentTerm = term;
}

void WriteSurgeryPosition(TSurgeryStep& s, int line, int term, std::string_view tail) {
  WriteMessage200(s.p, {"LINE ", Digits2(line).View(), " POSITION ", Digits2(term).View(), tail});
}

void RejectForReview(TSurgeryStep& s, std::string_view message) {
  WriteMessage200(s.p, message);
  WriteMessage200(s.p, "REJECT RECORD FOR REVIEW");
  WriteRejectReason(s.p, 11);
}

bool TakeWorkTerm(TSurgeryStep& s, TGridPosition found, std::string_view notFound) {
  if (found.line == 0) {
    RejectForReview(s, notFound);
    return false;
  }
  s.rec.workLine = found.line;
  s.rec.workTerm = found.term;
  return true;
}

int CheckSurgery(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const bool surgery = rec.flags.IsSet(kSurgeryFlag);
  const bool postOperative = rec.flags.IsSet(kPostOperativeFlag);
  if (!surgery && !postOperative) return 1;
  WriteMessage200(p, "SURGERY INVOLVED IN THIS RECORD");
  TSurgeryStep s(p);
  if (postOperative) {
    if (surgery)
      FindSurgeryWithPostOperative(s);
    else
      FindPostOperative(s);
    return 1;
  }
  if (TakeWorkTerm(s, FirstPart1Surgery(rec), "SURGERY FLAGGED BUT NOT FOUND IN PART I.")) CheckSurgeryList1Term(s);
  return 1;
}

void CheckSurgeryList1Term(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int line = rec.workLine;
  const int term = rec.workTerm;
  SetSurgeryCurrent(s, line, term);
  WriteSurgeryPosition(s, line, term, " SURGERY LIST 1 CODE");
  if (!IsSurgeryNosNumber(CellNumber(rec, line, term))) {
    CheckSpecificSurgery(s);
    return;
  }
  if (term == 1)
    FindSurgeryAnchorAbove(s);
  else
    RejectForReview(s, "SURGERY NOS IN WRONG POSITION");
}

void FindSurgeryAnchorAbove(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  if (ReadUpperList2(s)) {
    RecodeAboveSurgeryNos(s);
    return;
  }
  WriteMessage200(s.p, "NO SUBANCHOR ABOVE: SURGERY ERN DELETED");
  SetCellStatus(rec, rec.workLine, rec.workTerm, '1');
  CountRule(s.p, "SURGERY: ERN CODE DELETED");
}

void RecodeAboveSurgeryNos(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int u = s.upperLine;
  s.number = List2Number(rec, 1);
  RecodeSurgeryTerm(s, u, 1);
  rec.currentLine = u;
  WriteMessage200(s.p, {"LINE ", Digits2(u).View(), " POSITION  1 SURGERY LIST 2 CODE, RECODE ", s.number.View()});
  rec.ampersandPlaced = false;
  if (IsInjuryEntry(CellEntry(rec, u, 1))) PrecedeSurgery(s);
  for (int t = 2; t <= LastScanTerm(rec, u); ++t) {
    if (ReadSurgeryList2Numbers(s.p, CellNumber(rec, u, t)) != 1) continue;
    s.number = List2Number(rec, 1);
    RecodeUpperTerm(s, t);
    PrecedeAfterUpperRecode(s, u, t);
  }

  // The term that follows the surgery.
  const int line = rec.workLine;
  const int term = rec.workTerm;
  TGridPosition below;
  if (line != rec.lastPart1Line)
    below = {rec.lastPart1Line, 1};
  else if (term < rec.TermsOn(line))
    below = {line, term + 1};
  else if (rec.lastLine >= kFirstPart2Line)
    below = {kFirstPart2Line, 1};
  if (below.line != 0) {
    CheckTermBelowSurgery(s, below);
    return;
  }
  if (rec.ampersandPlaced) return;
  SetCellStatus(rec, u, 1, '5');
  WriteMessage200(s.p, "FIRST LIST 2 ERN PRECEDED WITH AN &");
}

void CheckSpecificSurgery(TSurgeryStep& s) {
  if (s.rec.workTerm == 1)
    FindListAnchorAbove(s);
  else
    RequireSurgeryList5(s);
}

void FindListAnchorAbove(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  if (!ReadUpperList2(s)) {
    RequireSurgeryList5(s);
    return;
  }
  const FixedText<6> surgery(CellNumber(rec, rec.workLine, rec.workTerm));
  if (ReadSurgeryList1Flags(s.p, surgery.View()) != 1) {
    WriteMessage200(s.p, {"ERN ", surgery.View(), " NOT FOUND IN SURGERY LIST 1"});
    RequireSurgeryList5(s);
    return;
  }
  RecodeAboveBySurgeryList(s);
}

void RecodeAboveBySurgeryList(TSurgeryStep& s) {
  TWorkRecord& rec = s.rec;
  const int u = s.upperLine;
  // List-1 flag k chooses list-2 number k; the highest flag set wins. A record with none of the
  // first five flags set chooses no number, and the terms of U keep theirs.
  int chosen = 0;
  for (int k = 1; k <= 5; ++k)
    if (rec.list1Flags.At(static_cast<size_t>(k - 1)) == '1') chosen = k;
  rec.ampersandPlaced = false;
  for (int t = 1; t <= LastScanTerm(rec, u) && chosen != 0; ++t) {
    if (ReadSurgeryList2Numbers(s.p, CellNumber(rec, u, t)) != 1) continue;
    s.number = List2Number(rec, chosen);
    RecodeUpperTerm(s, t);
    PrecedeAfterUpperRecode(s, u, t);
  }
  RequireSurgeryList5(s);
}

void CheckTermBelowSurgery(TSurgeryStep& s, TGridPosition w) {
  TWorkRecord& rec = s.rec;
  if (IsInjuryEntry(CellEntry(rec, w.line, w.term))) {
    RejectForReview(s, "LOWER ERN REPRESENTS AN N-CODE");
    return;
  }
  SetCellStatus(rec, w.line, w.term, '5');
  SetSurgeryCurrent(s, w.line, w.term);
  WriteSurgeryPosition(s, w.line, w.term, " PRECEDED WITH AN &");
  const TGridPosition& o = rec.postOperativePosition;
  if (o.line == 0 || CellNumber(rec, o.line, o.term) != "000200") return;
  s.number = kSurgeryNosNumber;
  RecodeSurgeryTerm(s, o.line, o.term);
  WriteMessage200(s.p, {"     POST_OP CODE CONVERTED TO ", s.number.View()});
}

void RequireSurgeryList5(TSurgeryStep& s) {
  CountRule(s.p, "SURGERY: LIST 5 NECESSARY");
  WriteMessage200(s.p, "LIST 5 REQUIRED TO PROCEED");
  WriteRejectReason(s.p, 2);
}

}  // namespace plox::vorel200
