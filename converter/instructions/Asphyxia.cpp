// The asphyxia and aspiration step: the anchor scan, the chain of an anchor's table records, the
// dispatch of its instruction and the subanchor searches.
#include "converter/instructions/Asphyxia.h"

#include "converter/pass2/ConversionEntry.h"

namespace plox::vorel200 {

namespace {

constexpr size_t kFlagWords = 2;  // instructions 1 to 32; flag 33 is read by no instruction
constexpr int kLastInstruction = 32;
constexpr std::string_view kBreathingObstructed = "900501";

bool IsAnchor(const TWorkRecord& rec, int line, int term) {
  return CellNumber(rec, line, term) != "000000" && CellStatus(rec, line, term) != '1' &&
         CellFlag(rec, line, term, entry::kAsphyxiaAnchor);
}

bool IsDisease(const TWorkRecord& rec, int line, int term) { return CellFlag(rec, line, term, entry::kDisease); }

bool IsAnchorCell(const TAsphyxiaStep& s, int line, int term) {
  return line == s.anchor.line && term == s.anchor.term;
}

// The instructions whose subanchor record may instead serve the next number (the alternate),
// which then gives the E-code result: `where` names the search.
enum class Search { kLowerLine, kSameLine, kPart2Lines, kAllLowerLines };
bool HasAlternate(int n, Search where) {
  switch (where) {
    case Search::kLowerLine:
      return n == 8 || n == 12 || n == 17 || n == 19 || n == 21;
    case Search::kSameLine:
      return n == 8 || n == 12 || n == 17 || n == 21;
    case Search::kPart2Lines:
      return n == 8;
    case Search::kAllLowerLines:
      return n == 17;
  }
  return false;
}

void WriteTableError(TPass200& p, int sequence, std::string_view anchor) {
  FixedText<16> key(std::to_string(sequence));
  key.Append(anchor);
  WriteMessage200(p, {"   ERROR IN ASP ANCHOR TABLE - ", key.View()});
}

// One term of a subanchor search: a match, an alternate's E-code result, instruction 17's
// relocation, or nothing (kNone).
enum class Found { kNone, kMatch, kAlternate, kRelocation };
Found TryTerm(TAsphyxiaStep& s, int line, int term, Search where) {
  const int n = s.Instruction();
  const bool besideOrBelow = where == Search::kSameLine || where == Search::kAllLowerLines;
  if (besideOrBelow && n == 16 && CellNumber(s.rec, line, term) == kBreathingObstructed) {
    ReadAspFlags(s, line, term);
    return Found::kMatch;
  }
  if (!ReadAspFlags(s, line, term)) return Found::kNone;
  if (besideOrBelow && n == 17 && AspFlag(s, 17)) return Found::kRelocation;
  if (AspFlag(s, n)) return Found::kMatch;
  if (HasAlternate(n, where) && AspFlag(s, n + 1)) return Found::kAlternate;
  return Found::kNone;
}

// The answer of a search that found `what` at `at`; kNone answers nothing (false).
bool Answer(TAsphyxiaStep& s, Found what, const TGridPosition& at, AspResult& result) {
  switch (what) {
    case Found::kNone:
      return false;
    case Found::kMatch:
      result = MatchSubanchor(s, at);
      return true;
    case Found::kAlternate:
      result = ConvertToECodeResult(s, at);
      return true;
    case Found::kRelocation:
      result = Relocate17C(s, at);
      return true;
  }
  return false;
}

AspResult SameLine(TAsphyxiaStep& s);
AspResult AllLowerLines(TAsphyxiaStep& s);

AspResult Part2Lines(TAsphyxiaStep& s) {
  const TWorkRecord& rec = s.rec;
  if (s.anchor.line == rec.lastLine || rec.lastLine < kFirstPart2Line) return AspResult::kNextRecord;
  for (int line = kFirstPart2Line; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      AspResult result;
      if (Answer(s, TryTerm(s, line, term, Search::kPart2Lines), {line, term}, result)) return result;
    }
  }
  return AspResult::kNextRecord;
}

AspResult SameLine(TAsphyxiaStep& s) {
  const TWorkRecord& rec = s.rec;
  const int a = s.anchor.line;
  if (rec.TermsOn(a) > 1) {
    for (int term = 1; term <= LastScanTerm(rec, a); ++term) {
      if (term == s.anchor.term) continue;
      AspResult result;
      if (Answer(s, TryTerm(s, a, term, Search::kSameLine), {a, term}, result)) return result;
    }
  }
  const int n = s.Instruction();
  if (n == 7 || n == 8 || n == 9) return Part2Lines(s);
  if (n == 17 || n == 18) return AllLowerLines(s);
  return AspResult::kNextRecord;
}

AspResult AllLowerLines(TAsphyxiaStep& s) {
  TWorkRecord& rec = s.rec;
  const int a = s.anchor.line;
  if (a != rec.lastLine) {
    for (int line = a + 1; line <= rec.lastLine; ++line) {
      for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
        AspResult result;
        if (Answer(s, TryTerm(s, line, term, Search::kAllLowerLines), {line, term}, result)) return result;
      }
    }
  }
  const int n = s.Instruction();
  if (n == 17 && rec.eCodeRelocation) SetCellStatus(rec, a, s.anchor.term, '2');
  if (n == 16) return SameLine(s);
  return AspResult::kNextRecord;
}

// The first line after the anchor's that has terms, within Part I for a Part I anchor; 0 when
// there is none.
int LowerLineOf(const TAsphyxiaStep& s) {
  const TWorkRecord& rec = s.rec;
  const int a = s.anchor.line;
  const int last = a < kFirstPart2Line ? rec.lastPart1Line : rec.lastLine;
  for (int line = a + 1; line <= last; ++line)
    if (rec.TermsOn(line) > 0) return line;
  return 0;
}

// Whether the line after the anchor's holds a disease condition.
bool DiseaseOnNextLine(const TAsphyxiaStep& s) {
  const TWorkRecord& rec = s.rec;
  const int next = s.anchor.line + 1;
  if (s.anchor.line == kLastGridLine || rec.TermsOn(next) == 0) return false;
  for (int term = 1; term <= LastScanTerm(rec, next); ++term)
    if (IsDisease(rec, next, term)) return true;
  return false;
}

AspResult LowerLine(TAsphyxiaStep& s) {
  const int n = s.Instruction();
  if (const int line = LowerLineOf(s); line != 0) {
    for (int term = LastScanTerm(s.rec, line); term >= 1; --term) {
      if (n == 25 && term > 1) continue;
      AspResult result;
      if (Answer(s, TryTerm(s, line, term, Search::kLowerLine), {line, term}, result)) return result;
    }
  }
  switch (n) {
    case 4: case 5: case 7: case 8: case 9: case 17: case 18:
      return SameLine(s);
    case 6: case 12: case 13: case 16: case 21: case 22:
      return DiseaseOnNextLine(s) ? AspResult::kNextRecord : SameLine(s);
    default:
      return AspResult::kNextRecord;
  }
}

// Instructions 27, 28, 29 and 31: the first subanchor of the record (29 and 31 pass over the
// anchor).
AspResult Anywhere(TAsphyxiaStep& s) {
  TWorkRecord& rec = s.rec;
  const int n = s.Instruction();
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if ((n == 29 || n == 31) && IsAnchorCell(s, line, term)) continue;
      if (!ReadAspFlags(s, line, term) || !AspFlag(s, n)) continue;
      if (n == 29) {
        rec.flags.Set(GeneralFlag::kY07);
        WriteMessage200(s.p, "     CHILD ABUSE FLAG SET");
        return AspResult::kDone;
      }
      if (n == 31) return MatchSubanchor(s, {line, term});
      ConvertWithSubanchorKept(s, {line, term});
      return AspResult::kNextRecord;
    }
  }
  return AspResult::kNextRecord;
}

// Instruction 0: a disease on the anchor's line (not itself an anchor) gives the result.
AspResult DiseaseOnAnchorLine(TAsphyxiaStep& s) {
  if (s.instruction16Recoded) return AspResult::kNextRecord;
  const TWorkRecord& rec = s.rec;
  const int a = s.anchor.line;
  for (int term = 1; term <= LastScanTerm(rec, a); ++term)
    if (IsDisease(rec, a, term) && !CellFlag(rec, a, term, entry::kAsphyxiaAnchor)) return ConvertToResult(s);
  return AspResult::kNextRecord;
}

// Instruction 30: the term right after the anchor, when it is an external cause serving 30; a
// line holds no term after its twelfth.
AspResult TermAfterAnchor(TAsphyxiaStep& s) {
  const TWorkRecord& rec = s.rec;
  const TGridPosition next{s.anchor.line, s.anchor.term + 1};
  if (next.term <= LastScanTerm(rec, next.line) && CellNumber(rec, next.line, next.term).starts_with('9') &&
      ReadAspFlags(s, next.line, next.term) && AspFlag(s, 30))
    return MatchSubanchor(s, next);
  if (s.part2) return AspResult::kDone;
  return Part2Lines(s);
}

// The decedent is under 15 years, or the age is stated in months or a smaller unit.
bool ChildAge(const TWorkRecord& rec) {
  const char unit = rec.header.ageUnit;
  return (unit >= '2' && unit <= '6') || rec.header.ageNumber <= 14;
}

AspResult Dispatch(TAsphyxiaStep& s) {
  TWorkRecord& rec = s.rec;
  const int n = s.Instruction();
  if (n == 25 && s.anchor.term >= 2) return AspResult::kDone;
  WriteMessage200(s.p, {"   LINE ", Digits2(s.anchor.line).View(), " TERM# ", Digits2(s.anchor.term).View(),
                        " LINE REFERENCE NO.: ", s.anchorNumber.View(), " IS ANCHOR CODE", " IN TAB.: ",
                        Digits2(n).View()});
  if (n < 0 || n > kLastInstruction) {
    WriteMessage200(s.p, "   ERROR IN ASP INSTRUCTION FLAG");
    return AspResult::kDone;
  }
  switch (n) {
    case 0:
      return DiseaseOnAnchorLine(s);
    case 16:
      return AllLowerLines(s);
    case 27:
    case 28:
    case 29:
      return Anywhere(s);
    case 30:
      return TermAfterAnchor(s);
    case 31:
      return ChildAge(rec) ? Anywhere(s) : AspResult::kDone;
    case 32:
      return ChildAge(rec) ? ConvertToResult(s) : AspResult::kDone;
    default:
      return LowerLine(s);
  }
}

// One anchor: its table records in turn until one converts it or the chain ends.
void HandleAnchor(TAsphyxiaStep& s, int line, int term) {
  TWorkRecord& rec = s.rec;
  s.anchor = {line, term};
  rec.workLine = line;
  rec.workTerm = term;
  s.anchorNumber = CellNumber(rec, line, term);
  rec.conversion.currentNumber = s.anchorNumber.View();
  int sequence = 1;
  if (!FindAnchorInstruction(s.p, Pass200Table::kAspatin, sequence, s.anchorNumber.View(), s.record)) {
    WriteTableError(s.p, sequence, s.anchorNumber.View());
    return;
  }
  for (;;) {
    if (Dispatch(s) == AspResult::kDone) return;
    if (rec.conversion.currentNumber.View() != s.anchorNumber.View()) return;
    if (!s.record.Continues()) {
      const char manner = rec.header.manner;
      if (s.Instruction() == 24 && (manner == 'A' || manner == 'S' || manner == 'H' || manner == 'C'))
        ConvertByManner(s);
      return;
    }
    // The key holds one sequence digit: a continuation past 9 names a record that cannot exist.
    ++sequence;
    if (sequence > kLastInstructionSequence ||
        !FindAnchorInstruction(s.p, Pass200Table::kAspatin, sequence, s.anchorNumber.View(), s.record)) {
      WriteTableError(s.p, sequence, s.anchorNumber.View());
      return;
    }
  }
}

}  // namespace

bool ReadAspFlags(TAsphyxiaStep& s, int line, int term) {
  if (FindSubanchorFlags(s.p, Pass200Table::kAspstin, CellNumber(s.rec, line, term), kFlagWords, s.subFlags))
    return true;
  s.subFlags.reset();
  return false;
}

int CheckAsphyxia(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TAsphyxiaStep s(p);
  rec.asphyxiaRecode = false;
  rec.eCodeRelocation = false;
  rec.ampersandPlaced = false;
  WriteMessage200(p, "   ASPHYXIA, ETC. TABLES POSSIBLE");
  for (int line = 1; line <= rec.lastLine; ++line) {
    if (line >= kFirstPart2Line) s.part2 = true;
    for (int term = 1; term <= LastScanTerm(rec, line); ++term)
      if (IsAnchor(rec, line, term)) HandleAnchor(s, line, term);
  }
  PairAdjacentECodes(p);
  return 1;
}

}  // namespace plox::vorel200
