// The adjacent E-code pass that ends the asphyxia and aspiration step: an asphyxia anchor right
// beside an external cause on its line is looked up with it in the pair table; a pair found there
// deletes the anchor and gives the external cause the pair's result.
#include "converter/instructions/Asphyxia.h"

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/OutputPhase.h"

namespace plox::vorel200 {

namespace {

// The external cause beside the anchor: the term after it, else the term before it; 0 when
// neither is one.
int PartnerOf(const TWorkRecord& rec, int line, int term) {
  if (term < LastScanTerm(rec, line) && IsExternalCauseErn(CellNumber(rec, line, term + 1))) return term + 1;
  if (term > 1 && IsExternalCauseErn(CellNumber(rec, line, term - 1))) return term - 1;
  return 0;
}

}  // namespace

void PairAdjacentECodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (!CellFlag(rec, line, term, entry::kAsphyxiaAnchor)) continue;
      const int partner = PartnerOf(rec, line, term);
      if (partner == 0) continue;
      TPairAnswer pair;
      if (!FindPair(p, Pass200Table::kLptable, CellNumber(rec, line, term), CellNumber(rec, line, partner), pair))
        continue;
      SetCellStatus(rec, line, term, '1');
      rec.workLine = line;
      rec.workTerm = term;
      rec.currentLine = line;
      rec.currentTerm = partner;
      const int made = ReselectRecode(p, pair.result.View());
      PutRecode(rec, line, partner, pair.result.View(), made);
      SetCellStatus(rec, line, partner, '0');
      WriteMessage200(p, {"   LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " DELETED."});
      WriteConvertedLine(p, line, partner, pair.result.View());
      CountRule(p, "ASPIRATION/ASPHYXIA RECODE");
    }
  }
}

}  // namespace plox::vorel200
