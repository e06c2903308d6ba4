// The relating and modifying step: an anchor is recoded by the pair it makes with a qualifying
// term before it or right after it on its line, at the head of the lower line (a provisional
// recode) or on the upper line (which may confirm or override the provisional one). The
// connecting number "094024" next to an anchor holds the anchor back, marked 'U' until the end of
// the step.
#include <array>

#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/AnchorSteps.h"
#include "converter/pass2/RecordFlags.h"

namespace plox::vorel200 {

namespace {

constexpr std::string_view kConnector = "094024";
constexpr std::string_view kStop = "999999";
constexpr std::string_view kRule = "RELATING & MODIFYING RULES";
constexpr std::string_view kExceptionRule = "RELATING & MODIFYING EXCEPTION";
constexpr char kHeld = 'U';

bool IsNineCode(std::string_view ern) { return !ern.empty() && ern[0] == '9'; }

// The anchors that never pair with a term carrying the exclusion flag.
bool IsExcludingAnchor(std::string_view ern) { return ern == "082452" || ern == "082453"; }

// The state of one anchor: where it stands, its number, and the provisional recode of the lower
// line with its entry.
struct TAnchor {
  int line = 0;
  int term = 0;
  FixedText<6> ern{std::string_view("000000")};
  FixedText<6> lowerRecode{std::string_view("000000")};
  int lowerEntry = 0;
  bool leadingNineCode = false;
  bool HasLowerRecode() const { return lowerRecode != std::string_view("000000"); }
};

class TRelatingStep {
 public:
  explicit TRelatingStep(TPass200& p) : p_(p), rec_(p.rec) {}

  void Run(const TScanRun& run) {
    run_ = run;
    int startTerm = run.startTerm;
    for (int line = run.startLine; line <= run.endLine; ++line) {
      bool leadingNineCode = false;
      if (startTerm > 1) {
        const std::string_view first = CellNumber(rec_, line, 1);
        leadingNineCode = IsNineCode(first) && first != kStop;
      }
      for (int term = startTerm; term <= LastScanTerm(rec_, line); ++term) {
        TAnchor a;
        if (!CellFlag(rec_, line, term, entry::kRelatingAnchor)) continue;
        a.line = line;
        a.term = term;
        a.ern = CellNumber(rec_, line, term);
        a.leadingNineCode = leadingNineCode;
        WriteAnchorLine(p_, line, term, a.ern.View());
        if (HoldByConnector(a)) continue;
        SearchSubanchor(a);
      }
      startTerm = 1;
    }
  }

  // Every 'U' of the step back to '0'.
  void ClearHeld() {
    auto clear = [&](int from, int to) {
      for (int line = from; line <= to; ++line)
        for (int term = 1; term <= kLastGridLine; ++term)
          if (CellStatus(rec_, line, term) == kHeld) SetCellStatus(rec_, line, term, '0');
    };
    clear(1, rec_.lastPart1Line);
    clear(kFirstPart2Line, rec_.lastLine);
  }

 private:
  // A "094024" next to the anchor that is not yet held: it is held and the anchor skipped.
  bool HoldByConnector(const TAnchor& a) {
    auto hold = [&](int line, int term) {
      if (CellNumber(rec_, line, term) != kConnector || CellStatus(rec_, line, term) == kHeld) return false;
      SetCellStatus(rec_, line, term, kHeld);
      return true;
    };
    if (a.term > 1 && hold(a.line, a.term - 1)) return true;
    if (a.term + 1 <= kLastGridLine && hold(a.line, a.term + 1)) return true;
    if (a.term == rec_.TermsOn(a.line) && a.line + 1 <= kLastGridLine && hold(a.line + 1, 1)) return true;
    if (a.term == 1 && a.line > 1 && rec_.TermsOn(a.line - 1) > 0 && hold(a.line - 1, rec_.TermsOn(a.line - 1)))
      return true;
    return false;
  }

  bool IsCandidate(int line, int term) const {
    return !IsNineCode(CellNumber(rec_, line, term)) && CellFlag(rec_, line, term, entry::kRelatingSubanchor);
  }

  // The pair of the anchor and a candidate, through the anchor's synonym when it is absent.
  bool LookUp(const TAnchor& a, int line, int term, TPairAnswer& answer) {
    const bool excluded = CellFlag(rec_, line, term, entry::kNatureExternalExclusion);
    const std::string_view candidate = CellNumber(rec_, line, term);
    if (IsExcludingAnchor(a.ern.View()) && excluded) return false;
    if (FindPair(p_, Pass200Table::kRmtable, a.ern.View(), candidate, answer)) return true;
    FixedText<6> synonym;
    if (!FindSynonym(p_, Pass200Table::kRmsyns, a.ern.View(), synonym)) return false;
    if (IsExcludingAnchor(synonym.View()) && excluded) return false;
    return FindPair(p_, Pass200Table::kRmtable, synonym.View(), candidate, answer);
  }

  // Whether a term of the scanned Part has one of the record's codes in its own code slots:
  // then the pair is cancelled.
  bool FindsException(const TAnchor& a, char action) {
    const Pass200Table table = action == 'C' ? Pass200Table::kRmcalc : Pass200Table::kRmedema;
    const bool part2 = a.line >= kFirstPart2Line;
    const int from = part2 ? kFirstPart2Line : 1;
    const int to = part2 ? rec_.lastLine : rec_.lastPart1Line;
    for (int line = from; line <= to; ++line) {
      for (int term = 1; term <= LastScanTerm(rec_, line); ++term) {
        std::array<char, 16> record{};
        const long at = SearchTableLong(p_, ErnKey(CellNumber(rec_, line, term)), table);
        if (at < 0 || !ReadTableRecordAt(p_, table, at, record)) continue;
        const TConversionEntry& e = CellEntry(rec_, line, term);
        for (size_t c = 0; c < 3; ++c) {
          const std::string_view code(record.data() + 4 + 4 * c, 4);
          if (code == "    ") continue;
          FixedText<5> padded(code);
          padded.Append(' ');
          for (size_t slot = 1; slot <= 3; ++slot) {
            if (e.codeSlots[slot] == padded) {
              CountRule(p_, kExceptionRule);
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  // Whether a pair found on the anchor's own line converts it.
  bool SameLineStands(const TAnchor& a, const TPairAnswer& pair) {
    if (pair.action == 'C' || pair.action == 'E') return !FindsException(a, pair.action);
    return true;
  }

  // A new entry for a result, with the record flags it carries.
  int MakeRecode(std::string_view result) {
    const int made = ReselectRecode(p_, result);
    SetRecordFlagsAfterRecode(p_);
    return made;
  }

  void Convert(const TAnchor& a, std::string_view number, int entryIndex) {
    PutRecode(rec_, a.line, a.term, number, entryIndex);
    WriteConvertedLine(p_, a.line, a.term, number);
    CountRule(p_, kRule);
  }

  // Tries a candidate of the same line: true when its pair converted the anchor.
  bool TrySameLine(const TAnchor& a, int term) {
    TPairAnswer pair;
    if (!IsCandidate(a.line, term) || !LookUp(a, a.line, term, pair) || !SameLineStands(a, pair)) return false;
    Convert(a, pair.result.View(), MakeRecode(pair.result.View()));
    return true;
  }

  enum class Next { kDone, kFollowing, kLower };

  Next SearchPreceding(const TAnchor& a) {
    for (int term = a.term - 1; term >= 1; --term) {
      const std::string_view ern = CellNumber(rec_, a.line, term);
      if (ern == kStop) return Next::kFollowing;
      if (IsNineCode(ern)) {
        if (rec_.TermsOn(a.line) == 2) return Next::kLower;
        continue;
      }
      if (TrySameLine(a, term)) return Next::kDone;
    }
    return Next::kFollowing;
  }

  // Only the first term after the anchor that is no 9-code is tried.
  bool SearchFollowing(const TAnchor& a) {
    for (int term = a.term + 1; term <= LastScanTerm(rec_, a.line); ++term) {
      const std::string_view ern = CellNumber(rec_, a.line, term);
      if (ern == kStop) return false;
      if (IsNineCode(ern)) continue;
      return TrySameLine(a, term);
    }
    return false;
  }

  // The head of the next line with terms within the run gives the provisional recode.
  void SearchLower(TAnchor& a) {
    int line = a.line + 1;
    while (line <= run_.endLine && rec_.TermsOn(line) == 0) ++line;
    if (line > run_.endLine) return;
    for (int term = 1; term <= LastScanTerm(rec_, line); ++term) {
      const std::string_view ern = CellNumber(rec_, line, term);
      if (ern == kStop) return;
      if (IsNineCode(ern)) continue;
      TPairAnswer pair;
      if (!IsCandidate(line, term) || !LookUp(a, line, term, pair)) return;
      if (pair.action == 'X') return;
      if ((pair.action == 'C' || pair.action == 'E') && FindsException(a, pair.action)) return;
      a.lowerRecode = pair.result.View();
      a.lowerEntry = MakeRecode(pair.result.View());
      return;
    }
  }

  enum class Upper { kDone, kNoPair };

  Upper SearchUpper(const TAnchor& a) {
    const int line = a.line - 1;
    for (int term = 1; term <= LastScanTerm(rec_, line); ++term) {
      const std::string_view ern = CellNumber(rec_, line, term);
      if (ern == kStop) return Upper::kNoPair;
      if (IsNineCode(ern)) continue;
      TPairAnswer pair;
      if (!IsCandidate(line, term) || !LookUp(a, line, term, pair)) continue;
      switch (pair.action) {
        case 'X':
          return Upper::kNoPair;
        case 'H':
          CountRule(p_, kExceptionRule);
          return Upper::kNoPair;
        case 'C':
        case 'E':
          FindsException(a, pair.action);
          return Upper::kDone;
        default:
          break;
      }
      const int made = MakeRecode(pair.result.View());
      if (!a.HasLowerRecode() || SameCodeSlot1(rec_.entries.At(a.lowerEntry), rec_.entries.At(made))) {
        Convert(a, pair.result.View(), made);
      } else {
        WriteMessage200(p_, "     NO SUBANCHOR IN APPROPRIATE LOCATION");
        CountRule(p_, "TEMPORARY R&M RECODE NOT USED");
      }
      return Upper::kDone;
    }
    return Upper::kNoPair;
  }

  // Code slot 1 of the lower recode's entry against that of the upper one, as five characters
  // that end at a NUL; an empty lower code matches the empty characters before the upper slot.
  static bool SameCodeSlot1(const TConversionEntry& lower, const TConversionEntry& upper) {
    if (lower.codeSlots[1].At(0) == '\0') return true;
    for (size_t i = 0; i < entry::kCodeWidth; ++i) {
      if (lower.codeSlots[1].At(i) != upper.codeSlots[1].At(i)) return false;
      if (lower.codeSlots[1].At(i) == '\0') return true;
    }
    return true;
  }

  void SearchSubanchor(TAnchor& a) {
    Next next = Next::kLower;
    if (rec_.TermsOn(a.line) != 1) next = a.term >= 2 ? SearchPreceding(a) : Next::kFollowing;
    if (next == Next::kDone) return;
    if (next == Next::kFollowing && SearchFollowing(a)) return;
    SearchLower(a);
    const bool upperDue = a.line > 1 && rec_.TermsOn(a.line - 1) > 0 &&
                          (a.term == 1 || (a.term == 2 && a.leadingNineCode));
    if (upperDue && SearchUpper(a) == Upper::kDone) return;
    if (!a.HasLowerRecode()) {
      WriteMessage200(p_, "     NO SUBANCHOR ON UPPER OR LOWER LINE");
      return;
    }
    Convert(a, a.lowerRecode.View(), a.lowerEntry);
  }

  TPass200& p_;
  TWorkRecord& rec_;
  TScanRun run_;
};

}  // namespace

int CheckRelatingModifying(TPass200& p) {
  TWorkRecord& rec = p.rec;
  WriteMessage200(p, "   RELATING & MODIFYING TABLE POSSIBLE");
  TRelatingStep step(p);
  const TScanRuns runs = PartRuns(rec, rec.firstRelatingAnchor);
  step.Run(runs.first);
  if (runs.hasSecond) step.Run(runs.second);
  step.ClearHeld();
  return 1;
}

}  // namespace plox::vorel200
