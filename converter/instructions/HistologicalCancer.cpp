// The histological cancer step: a cancer anchor whose next line begins with its histological
// type is recoded to the pair's entity number, and the type term is deleted. Part I and Part II
// are scanned in runs of their own.
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/AnchorSteps.h"

namespace plox::vorel200 {

namespace {

void ScanRun(TPass200& p, const TScanRun& run) {
  TWorkRecord& rec = p.rec;
  int startTerm = run.startTerm;
  for (int line = run.startLine; line <= run.endLine; ++line) {
    for (int term = startTerm; term <= LastScanTerm(rec, line); ++term) {
      if (!CellFlag(rec, line, term, entry::kHistologicalAnchor)) continue;
      const FixedText<6> anchor(CellNumber(rec, line, term));
      WriteAnchorLine(p, line, term, anchor.View());
      const int next = line + 1;
      if (next > run.endLine || rec.TermsOn(next) == 0 || !CellFlag(rec, next, 1, entry::kHistologicalSubanchor)) continue;
      TPairAnswer pair;
      if (!FindPairOrSynonymPair(p, Pass200Table::kHistcan, Pass200Table::kHistsyn, SynonymOf::kSubanchor,
                                 anchor.View(), CellNumber(rec, next, 1), pair))
        continue;
      PutRecode(rec, line, term, pair.result.View(), ReselectRecode(p, pair.result.View()));
      SetCellStatus(rec, line, term, '0');
      SetCellStatus(rec, next, 1, '1');
      WriteConvertedLine(p, line, term, pair.result.View());
      CountRule(p, "HISTIOLOGICAL CANCER");
    }
    startTerm = 1;
  }
}

}  // namespace

int CheckHistologicalCancer(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  WriteMessage200(p, "   HISTIOLOGICAL CANCER TABLE POSSIBLE--DUE TO");
  const TScanRuns runs = PartRuns(rec, rec.firstHistologicalAnchor);
  ScanRun(p, runs.first);
  if (runs.hasSecond) ScanRun(p, runs.second);
  return 1;
}

}  // namespace plox::vorel200
