// The malignant cancers step: a cancer anchor whose anchor table names one or more tables (1 to
// 8) is recoded to a table's result when some term of the record serves that table as
// subanchor; a benign brain tumour with a malignant brain cancer takes the cancer's number.
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/AnchorSteps.h"

namespace plox::vorel200 {

namespace {

constexpr int kLastTable = 8;
constexpr size_t kSubanchorWords = 1;

void WriteTableError(TPass200& p) { WriteMessage200(p, "   ERROR IN MALIGNANT CANCER ANCHOR TABLE"); }

// The first term of the record, the anchor included, whose subanchor record serves `table`.
bool FindSubanchor(TPass200& p, int table, TGridPosition& at, TSubanchorFlags& flags) {
  if (table < 1 || table > kLastTable) return false;
  const TWorkRecord& rec = p.rec;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      TSubanchorFlags found;
      if (FindSubanchorFlags(p, Pass200Table::kMcstin, CellNumber(rec, line, term), kSubanchorWords, found) &&
          ServesInstruction(found, table)) {
        at = {line, term};
        flags = found;
        return true;
      }
    }
  }
  return false;
}

bool IsBrainTumourPair(const TWorkRecord& rec, int line, int term, const TGridPosition& sub) {
  const std::string_view subCode = CellEntry(rec, sub.line, sub.term).codeSlots[1].View();
  const std::string_view anchorCode = CellEntry(rec, line, term).codeSlots[1].View();
  return subCode.substr(0, 3) == "C71" &&
         (anchorCode.substr(0, 4) == "D430" || anchorCode.substr(0, 4) == "D431" || anchorCode.substr(0, 4) == "D432");
}

// One anchor: its chain of table records until one finds its subanchor.
void HandleAnchor(TPass200& p, int line, int term) {
  TWorkRecord& rec = p.rec;
  const FixedText<6> anchor(CellNumber(rec, line, term));
  TAnchorInstruction record;
  if (!FindAnchorInstruction(p, Pass200Table::kMcatin, 1, anchor.View(), record)) {
    WriteTableError(p);
    return;
  }
  TGridPosition sub;
  TSubanchorFlags subFlags;
  for (;;) {
    FixedText<24> table(" IN TAB.: ");
    table.Append(Digits2(record.number).View());
    WriteAnchorLine(p, line, term, anchor.View(), table.View());
    if (FindSubanchor(p, record.number, sub, subFlags)) break;
    WriteMessage200(p, "     NO SUBANCHOR FOUND");
    if (!record.Continues()) return;
    const int next = record.sequence + 1;
    if (next > kLastInstructionSequence || !FindAnchorInstruction(p, Pass200Table::kMcatin, next, anchor.View(), record)) {
      WriteTableError(p);
      return;
    }
  }
  if (IsBrainTumourPair(rec, line, term, sub)) {
    const FixedText<6> cancer(CellNumber(rec, sub.line, sub.term));
    PutRecode(rec, line, term, cancer.View(), ReselectRecode(p, cancer.View()));
    WriteConvertedLine(p, line, term, cancer.View());
    SetCellStatus(rec, sub.line, sub.term, '1');
    return;
  }
  PutRecode(rec, line, term, record.result.View(), ReselectRecode(p, record.result.View()));
  WriteConvertedLine(p, line, term, record.result.View());
  if (record.number == 5) SetCellStatus(rec, sub.line, sub.term, '1');
  if (record.number == 1 && ServesInstruction(subFlags, 3)) SetCellStatus(rec, line, term, '3');
  CountRule(p, "CANCER CONVERTED SECONDARY");
}

}  // namespace

int CheckMalignantCancers(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  WriteMessage200(p, "   MALIGNANT CANCERS POSSIBLE");
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (CellNumber(rec, line, term) == "000000" || !CellFlag(rec, line, term, entry::kMalignantAnchor)) continue;
      HandleAnchor(p, line, term);
    }
  }
  return 1;
}

}  // namespace plox::vorel200
