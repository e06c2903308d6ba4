// The actions of the asphyxia and aspiration step once its search has found a subanchor: the
// recode of the anchor to the table's result or to the external cause, the paired recode, the
// E-code relocations, and the recode by the manner of death.
#include "converter/instructions/Asphyxia.h"

#include <initializer_list>

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/OutputPhase.h"

namespace plox::vorel200 {

namespace {

constexpr std::string_view kRule = "ASPIRATION/ASPHYXIA RECODE";
// The number that instruction 25 gives its subanchor.
constexpr std::string_view kPairedSubanchor = "902422";

bool IsOneOf(int n, std::initializer_list<int> numbers) {
  for (int k : numbers)
    if (n == k) return true;
  return false;
}

void SetStatus(TWorkRecord& rec, const TGridPosition& at, char status) { SetCellStatus(rec, at.line, at.term, status); }
char StatusAt(const TWorkRecord& rec, const TGridPosition& at) { return CellStatus(rec, at.line, at.term); }

// Makes `number` the current number of the term at `at`, runs the reselection step and answers
// the entry it made.
int Reselect(TAsphyxiaStep& s, const TGridPosition& at, std::string_view number) {
  s.rec.currentLine = at.line;
  s.rec.currentTerm = at.term;
  return ReselectRecode(s.p, number);
}

// Recodes the anchor to `number`: the reselection, the anchor's entry and number, the rule
// counter and the recode flag. The caller writes the line that reports it.
void RecodeAnchor(TAsphyxiaStep& s, std::string_view number) {
  const FixedText<6> recode(number);
  const int made = Reselect(s, s.anchor, recode.View());
  PutRecode(s.rec, s.anchor.line, s.anchor.term, recode.View(), made);
  CountRule(s.p, kRule);
  s.rec.asphyxiaRecode = true;
}

void WriteAnchorConverted(TAsphyxiaStep& s) {
  WriteConvertedLine(s.p, s.anchor.line, s.anchor.term, CellNumber(s.rec, s.anchor.line, s.anchor.term));
}

// The N-code and N/E-code found flags from the anchor's entry (columns 28 and 23).
void SetFoundFlagsFromAnchor(TAsphyxiaStep& s) {
  TWorkRecord& rec = s.rec;
  const TConversionEntry& e = CellEntry(rec, s.anchor.line, s.anchor.term);
  if (EntryFlag(e, entry::kNCode)) rec.flags.Set(GeneralFlag::kNCodeFound);
  if (EntryFlag(e, entry::kNECode)) rec.flags.Set(GeneralFlag::kNECodeFound);
}

// The E-code at `at` is to be moved to the anchor's place: the found flags, the two positions
// and the relocation flag.
void RecordRelocation(TAsphyxiaStep& s, const TGridPosition& at) {
  TWorkRecord& rec = s.rec;
  SetFoundFlagsFromAnchor(s);
  rec.ampersandECodePosition = at;
  rec.firstNEPosition = s.anchor;
  rec.eCodeRelocation = true;
}

void WriteRelocateToLine(TAsphyxiaStep& s) {
  WriteMessage200(s.p, {"      RELOCATE &E-CODE TO LINE ", Digits2(s.anchor.line).View()});
}

// Instruction 17 has moved an E-code into the anchor's place: an E-code serving 17 at the head of
// the nearest line above with a subanchor record is deleted with the anchor's.
void Check17B(TAsphyxiaStep& s, const TGridPosition& at) {
  TWorkRecord& rec = s.rec;
  if (s.anchor.line == 1) return;
  int upper = s.anchor.line - 1;
  while (upper >= 1 && rec.TermsOn(upper) == 0) --upper;
  if (upper < 1) return;
  for (int term = 1; term <= LastScanTerm(rec, upper); ++term) {
    if (!ReadAspFlags(s, upper, term)) continue;
    if (!AspFlag(s, 17)) return;
    SetFoundFlagsFromAnchor(s);
    rec.ampersandECodePosition = at;
    rec.firstNEPosition = {upper, term};
    rec.flags.Set(GeneralFlag::kECodeMove);
    SetStatus(rec, s.anchor, '2');
    SetCellStatus(rec, upper, term, '2');
    WriteMessage200(s.p, "     DELETE ANCHOR E-CODE (17B)");
    WriteMessage200(s.p, "     DELETE SUBANCHOR2 E-CODE (17B)");
    return;
  }
}

// Instruction 12: an asphyxia E-code (W78, W79) right after the subanchor takes its part; a line
// holds no term after its twelfth.
void TakeFollowingAsphyxiaECode(TAsphyxiaStep& s, TGridPosition& at) {
  const TWorkRecord& rec = s.rec;
  const TGridPosition next{at.line, at.term + 1};
  if (next.term > LastScanTerm(rec, next.line)) return;
  if (!CellNumber(rec, next.line, next.term).starts_with("90")) return;
  const std::string_view code2 = CellEntry(rec, next.line, next.term).codeSlots[2].View();
  if (code2.starts_with("W78") || code2.starts_with("W79")) at = next;
}

AspResult ECodeTakesAnchorsPlace(TAsphyxiaStep& s, TGridPosition at) {
  TWorkRecord& rec = s.rec;
  const int n = s.Instruction();
  if (n == 12) {
    const int next = s.anchor.line + 1;
    if (at.term >= 2 && rec.TermsOn(next) > 0 && CellFlag(rec, next, 1, entry::kDisease)) return AspResult::kNextRecord;
    TakeFollowingAsphyxiaECode(s, at);
  }
  const FixedText<6> number(CellNumber(rec, at.line, at.term));
  RecodeAnchor(s, number.View());
  WriteAnchorConverted(s);
  if (n == 12 && s.instruction25Recoded) {
    SetStatus(rec, at, '6');
    return AspResult::kDone;
  }
  if (n == 16) {
    s.instruction16Recoded = true;
    const std::string_view v = number.View();
    if (IsExternalCauseErn(v) || v == "106852" || v == "106689" || v == "097474") return AspResult::kDone;
  }
  if (!rec.ampersandPlaced) {
    rec.ampersandPlaced = true;
    SetStatus(rec, at, '5');
    WriteMessage200(s.p, "      PRECEDE E-CODE WITH &");
  }
  SetStatus(rec, s.anchor, '2');
  rec.flags.Set(GeneralFlag::kECodeMove);
  if (IsOneOf(n, {6, 7, 8}) || (n == 17 && !rec.eCodeRelocation)) {
    RecordRelocation(s, at);
    if (n == 17)
      Check17B(s, at);
    else
      WriteRelocateToLine(s);
  }
  return AspResult::kDone;
}

// Instructions 25 and 26: the anchor takes the result and the subanchor stays beside it.
AspResult PairedRecode(TAsphyxiaStep& s, const TGridPosition& at) {
  TWorkRecord& rec = s.rec;
  ConvertToResult(s);
  SetStatus(rec, at, '6');
  if (s.Instruction() != 25) return AspResult::kDone;
  s.instruction25Recoded = true;
  PutRecode(rec, at.line, at.term, kPairedSubanchor, rec.entryIndex.At(at.line, at.term));
  WriteConvertedLine(s.p, at.line, at.term, kPairedSubanchor);
  rec.entryIndex.Set(at.line, at.term, Reselect(s, at, kPairedSubanchor));
  const int a = s.anchor.line;
  for (int term = s.anchor.term + 1; term <= LastScanTerm(rec, a); ++term) {
    if (!ReadAspFlags(s, a, term) || !AspFlag(s, 25)) continue;
    SetCellStatus(rec, a, term, '1');
    SetFoundFlagsFromAnchor(s);
    rec.eCodeRelocation = true;
  }
  return AspResult::kDone;
}

// Instruction 30: the external cause after the anchor becomes the anchor's number.
AspResult SubanchorTakesAnchorsPlace(TAsphyxiaStep& s, const TGridPosition& at) {
  TWorkRecord& rec = s.rec;
  const FixedText<6> number(CellNumber(rec, at.line, at.term));
  WriteMessage200(s.p, {"   LINE ", Digits2(at.line).View(), " TERM# ", Digits2(at.term).View(), " IS SUBANCHOR"});
  RecodeAnchor(s, number.View());
  WriteAnchorConverted(s);
  SetStatus(rec, at, s.instruction25Recoded ? '6' : '2');
  if (StatusAt(rec, s.anchor) == '6') SetStatus(rec, at, '1');
  return AspResult::kDone;
}

}  // namespace

AspResult MatchSubanchor(TAsphyxiaStep& s, const TGridPosition& at) {
  s.sub = at;
  const int n = s.Instruction();
  if (n >= 1 && n <= 5) return ConvertToResult(s);
  if (IsOneOf(n, {6, 7, 8, 10, 11, 12, 14, 15, 16, 17, 19, 21})) return ECodeTakesAnchorsPlace(s, at);
  if (IsOneOf(n, {9, 13, 18, 20, 22, 23, 24})) return ConvertToECodeResult(s, at);
  if (n == 25 || n == 26) return PairedRecode(s, at);
  if (n == 30) return SubanchorTakesAnchorsPlace(s, at);
  WriteMessage200(s.p, "   ERROR IN ASP INSTRUCTION FLAG AT MATCH");
  return AspResult::kDone;
}

AspResult ConvertToResult(TAsphyxiaStep& s) {
  RecodeAnchor(s, s.record.result.View());
  SetStatus(s.rec, s.anchor, '5');
  WriteAnchorConverted(s);
  return AspResult::kDone;
}

AspResult ConvertToECodeResult(TAsphyxiaStep& s, const TGridPosition& at) {
  TWorkRecord& rec = s.rec;
  s.sub = at;
  FixedText<6> number(s.record.result.View());
  if (s.Instruction() == 24 && IsExternalCauseErn(CellNumber(rec, at.line, at.term))) {
    number = CellNumber(rec, at.line, at.term);
    SetStatus(rec, at, '1');
  }
  RecodeAnchor(s, number.View());
  WriteAnchorConverted(s);
  if (StatusAt(rec, at) != '1') SetStatus(rec, at, '5');
  SetStatus(rec, s.anchor, '2');
  rec.flags.Set(GeneralFlag::kECodeMove);
  if (s.Instruction() == 8 && AspFlag(s, 9) && !rec.eCodeRelocation) {
    RecordRelocation(s, at);
    WriteRelocateToLine(s);
  }
  if (AspFlag(s, 18) && !rec.eCodeRelocation) {
    RecordRelocation(s, at);
    WriteRelocateToLine(s);
    rec.ampersandPlaced = true;
  }
  return AspResult::kDone;
}

AspResult Relocate17C(TAsphyxiaStep& s, const TGridPosition& at) {
  TWorkRecord& rec = s.rec;
  s.sub = at;
  if (rec.eCodeRelocation) {
    SetStatus(rec, s.anchor, '2');
    SetStatus(rec, at, '2');
    return AspResult::kDone;
  }
  RecordRelocation(s, at);
  rec.flags.Set(GeneralFlag::kECodeMove);
  SetStatus(rec, s.anchor, '2');
  WriteMessage200(s.p, "     RELOCATE &E-CODE (17C)");
  return AspResult::kDone;
}

void ConvertWithSubanchorKept(TAsphyxiaStep& s, const TGridPosition& at) {
  s.sub = at;
  RecodeAnchor(s, s.record.result.View());
  SetStatus(s.rec, s.anchor, '2');
  SetStatus(s.rec, at, '6');
  WriteAnchorConverted(s);
}

void ConvertByManner(TAsphyxiaStep& s) {
  TWorkRecord& rec = s.rec;
  FixedText<6> number(s.record.result.View());
  if (s.anchor.line != rec.lastLine && rec.lastLine >= kFirstPart2Line) {
    bool found = false;
    for (int line = kFirstPart2Line; line <= rec.lastLine && !found; ++line) {
      for (int term = 1; term <= LastScanTerm(rec, line) && !found; ++term) {
        if (!IsExternalCauseErn(CellNumber(rec, line, term))) continue;
        number = CellNumber(rec, line, term);
        SetCellStatus(rec, line, term, '1');
        found = true;
      }
    }
  }
  if (rec.flags.IsSet(GeneralFlag::kPoison) || rec.flags.Get(GeneralFlag::kDrugTherapyClass) != '0') {
    WriteMessage200(s.p, "   ASPYXIA RECODE CANCELLED DUE TO DRUG ON RECORD");
    return;
  }
  RecodeAnchor(s, number.View());
  SetStatus(rec, s.anchor, '5');
  WriteMessage200(s.p, {"   LINE ", Digits2(s.anchor.line).View(), " TERM# ", Digits2(s.anchor.term).View(),
                        " CONVERTED DUE TO MANNER OF DEATH, TO ", number.View()});
}

}  // namespace plox::vorel200
