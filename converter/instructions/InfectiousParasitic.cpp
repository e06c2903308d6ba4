// The infectious and parasitic step: an anchor with a qualifying term later on its line, or at
// the head of the next line, is recoded to the pair's entity number; further qualifying terms
// after the first add recodes of their own right after the anchor.
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/AnchorSteps.h"

namespace plox::vorel200 {

namespace {

constexpr std::string_view kRule = "INFECTIOUS & PARASITIC RECODE";

bool IsSubanchor(const TWorkRecord& rec, int line, int term) {
  return CellFlag(rec, line, term, entry::kInfectiousSubanchor);
}

bool FindInfectiousPair(TPass200& p, std::string_view anchor, std::string_view subanchor, TPairAnswer& answer) {
  return FindPairOrSynonymPair(p, Pass200Table::kIptable, Pass200Table::kIpsyns, SynonymOf::kSubanchor, anchor,
                               subanchor, answer);
}

// Places a recode at position `at` of line `line`, moving the terms from there on one place to
// the right, and counts the line's new term.
void InsertRecode(TWorkRecord& rec, int line, int at, std::string_view number, int entryIndex) {
  const int count = rec.TermsOn(line);
  for (int t = count; t >= at; --t) {
    rec.entities.Set(line, t + 1, rec.entities.At(line, t));
    rec.entryIndex.Set(line, t + 1, rec.entryIndex.At(line, t));
  }
  rec.SetTermsOn(line, count + 1);
  TEntityCell cell;
  cell.Set(number, '0');
  rec.entities.Set(line, at, cell);
  rec.entryIndex.Set(line, at, entryIndex);
}

// The further subanchors after the one at (line s, term t) of the anchor at (line a, term k):
// each pair found adds its recode after the anchor and the recodes already added. Answers how
// many were added.
int AddFurtherRecodes(TPass200& p, std::string_view anchor, int a, int k, int s, int t) {
  TWorkRecord& rec = p.rec;
  int added = 0;
  for (;;) {
    ++t;
    if (t > kLastGridLine) break;
    if (CellNumber(rec, s, t) == "000000") break;
    if (!IsSubanchor(rec, s, t)) {
      WriteMessage200(p, "   NO OTHER SUBANCHOR ON NEXT LINE");
      break;
    }
    WriteSubanchorLine(p, s, t, CellNumber(rec, s, t));
    // A full anchor line takes no further recode: the subanchor stays as it is.
    if (rec.TermsOn(a) >= kLastGridLine) break;
    TPairAnswer pair;
    if (!FindInfectiousPair(p, anchor, CellNumber(rec, s, t), pair)) continue;
    SetCellStatus(rec, s, t, '1');
    const int made = ReselectRecode(p, pair.result.View());
    // The recode goes after the anchor and the recodes before it; the terms behind move along,
    // the search position with them when it stands among them.
    const int at = k + added + 1;
    if (s == a && t >= at) ++t;
    InsertRecode(rec, a, at, pair.result.View(), made);
    ++added;
    CountRule(p, kRule);
    WriteMessage200(p, {"   ADDITIONAL ANCHOR RECODE = ", pair.result.View()});
  }
  return added;
}

}  // namespace

int CheckInfectiousParasitic(TPass200& p) {
  TWorkRecord& rec = p.rec;
  WriteMessage200(p, "   CHECKING INFECTIOUS & PARASITIC DISEASES");
  bool scanEnded = false;
  for (int line = 1; line <= rec.lastLine && !scanEnded; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (!CellFlag(rec, line, term, entry::kInfectiousAnchor)) continue;
      const FixedText<6> anchor(CellNumber(rec, line, term));
      WriteAnchorLine(p, line, term, anchor.View());
      int s = 0;
      int t = 0;
      for (int later = term + 1; later <= LastScanTerm(rec, line); ++later) {
        if (IsSubanchor(rec, line, later)) {
          s = line;
          t = later;
          break;
        }
      }
      if (s == 0) {
        if (line == rec.lastLine) {
          scanEnded = true;
          break;
        }
        if (rec.TermsOn(line + 1) == 0) continue;
        if (!IsSubanchor(rec, line + 1, 1)) {
          WriteMessage200(p, "   SUBANCHOR NOT 1ST CODE ON NEXT LINE");
          continue;
        }
        s = line + 1;
        t = 1;
      }
      WriteSubanchorLine(p, s, t, CellNumber(rec, s, t));
      TPairAnswer pair;
      if (!FindInfectiousPair(p, anchor.View(), CellNumber(rec, s, t), pair)) continue;
      SetCellStatus(rec, s, t, '1');
      const int made = ReselectRecode(p, pair.result.View());
      PutRecode(rec, line, term, pair.result.View(), made);
      CountRule(p, kRule);
      WriteMessage200(p, {"   ANCHOR CODE CONVERTED TO ", CellNumber(rec, line, term)});
      term += AddFurtherRecodes(p, anchor.View(), line, term, s, t);
    }
  }
  WriteMessage200(p, "   END OF INFECTIOUS & PARASITIC CHECK");
  return 1;
}

}  // namespace plox::vorel200
