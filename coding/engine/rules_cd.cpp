// Rule C links the TUC with another code into a combined code or replaces it by the linked code;
// Rule D replaces it by a more specific code. Both look every other active code up against the
// TUC in decision table B (kind "L" for Rule C, "S" for Rule D) and apply their linkages one at a
// time until none is left; competing linkages are settled by a reselection under the linkage
// lock.
#include <array>
#include <string>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/selection_rules.h"

namespace plox::quil {

namespace {

inline constexpr int kMaxLinkages = 20;

struct Linkage {
  Place place;
  int answer = 0;      // 1 yes, 2 maybe
  std::string output;  // empty when the table gives none
};

struct Linkages {
  std::array<Linkage, kMaxLinkages> items;
  int n = 0;
  bool anyInPartI = false;
};

int KindOf(const std::string& type) {
  static const char* const kTypes[] = {"LMP", "LDP", "LMC", "LDC", "SMP", "SDC", "SMC"};
  for (int i = 0; i < 7; ++i)
    if (type == kTypes[i]) return 5 + i;
  return 0;
}

// The linkages of the TUC of one rule (kind 'L' or 'S'), traced and counted. A linkage found
// after the twentieth is left out.
Linkages Collect(char kind) {
  SelectionState& s = Selection();
  const CodeTable& t = s.table;
  const std::string tuc = Tuc();
  Linkages list;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < t.Count(l); ++p) {
      if (!t.Active(l, p) || Place{l, p} == s.tuc) continue;
      const std::string code(t.Code(l, p));
      TableBResult out;
      int r = LinkThroughTableB(tuc, code, kind, out);
      const std::string type(TrimCode(out.rule));
      bool counts = false;
      if (kind == 'L') {
        if (s.tuc.line == 0 && s.firstLine && (type == "LDP" || type == "LDC")) r = 0;
        if (type.size() > 1 && type[1] == 'D' && !IsCauseLineAbove(l, s.tuc.line)) r = 0;
        if (r >= 10 && r <= 19 && ((l == kPartII) != (s.tuc.line == kPartII))) r = 0;
        if (r >= 20 && l != s.tuc.line) r = 0;
        counts = r != 0 && (type == "LMP" || type == "LDP" || type == "LMC" || type == "LDC");
      } else {
        if (s.tuc.line == 0 && s.firstLine && type == "SDC") r = 0;
        if (type == "SDC" && !IsCauseLineAbove(l, s.tuc.line)) r = 0;
        counts = r != 0 && (type == "SMP" || type == "SDC" || type == "SMC");
      }
      if (!counts || list.n == kMaxLinkages) continue;
      Trace(type + " " + tuc + " " + code + " " + out.code + " " + AnswerWord(r % 10));
      list.items[static_cast<size_t>(list.n++)] = {{l, p}, r % 10, out.code};
      if (l != kPartII) list.anyInPartI = true;
      CountOutcome(KindOf(type), r % 10 == 2 ? 1 : 0);
    }
  return list;
}

// Several linkages: the reselection under the linkage lock picks the one to apply. `setAside`
// marks the TUC place before each reselection (and Rule C discards the place it entered with).
// Null when the reselection ended the selection (state 8 or 15).
const Linkage* Choose(const Linkages& list, int setAside, const Place* entry) {
  SelectionState& s = Selection();
  for (;;) {
    s.table.SetMark(s.tuc.line, s.tuc.pos, setAside);
    if (entry != nullptr) s.table.SetMark(entry->line, entry->pos, kDiscarded);
    s.linkageLock = true;
    SelectInitialTuc();
    s.linkageLock = false;
    if (CurrentState() == 8 || CurrentState() == 15) return nullptr;
    if (!list.anyInPartI) {
      Trace("Use first linkage, if in part II.");
      return &list.items[0];
    }
    for (int i = 0; i < list.n; ++i)
      if (list.items[static_cast<size_t>(i)].place == s.tuc) return &list.items[static_cast<size_t>(i)];
  }
}

}  // namespace

int RestorePrematurityCodes() {
  const std::string three(Prefix(Tuc()));
  if (three != "P07" && three != "P08") return 1;
  CodeTable& t = Selection().table;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < kSlots; ++p) {
      const std::string_view other = Prefix(t.Code(l, p));
      if (other == "P07" || other == "P08") t.SetMark(l, p, 0);
    }
  return 1;
}

int ApplyRuleC() {
  SelectionState& s = Selection();
  CodeTable& t = s.table;
  bool changed = false;
  const Place entry = s.tuc;
  RestorePrematurityCodes();
  int applications = 0;
  const int limit = s.partICodes + t.Count(kPartII);
  for (;;) {
    const Linkages list = Collect('L');
    if (list.n == 0) return changed ? ApplyPoisoningPreferences() : 1;
    const Linkage* chosen = list.n == 1 ? &list.items[0] : Choose(list, kParked, &entry);
    if (chosen == nullptr) return 0;
    if (applications > limit) {
      SetState(9, Tuc());
      return 0;
    }
    t.SetMark(s.tuc.line, s.tuc.pos, kLinkedAway);
    if (chosen->output.empty()) {
      SetTucAt(chosen->place);
    } else {
      t.SetMark(chosen->place.line, chosen->place.pos, kDiscarded);
      s.tuc = chosen->place;
      SetTuc(chosen->output);
    }
    if (chosen->answer == 2) s.maybe = true;
    Trace("Select TUC = " + Tuc() + " - RuleC");
    ++applications;
    changed = true;
    ClearSetAsideMark8();
  }
}

int ApplyRuleD() {
  SelectionState& s = Selection();
  int applications = 0;
  const int limit = s.partICodes + s.table.Count(kPartII);
  for (;;) {
    const Linkages list = Collect('S');
    if (list.n == 0) return 1;
    const Linkage* chosen = list.n == 1 ? &list.items[0] : Choose(list, kDiscarded, nullptr);
    if (chosen == nullptr) return 0;
    if (applications > limit) {
      SetState(9, Tuc());
      return 0;
    }
    if (chosen->output.empty()) SetTucAt(chosen->place);
    else SetTuc(chosen->output);
    if (chosen->answer == 2) s.maybe = true;
    Trace("Select TUC = " + Tuc() + " - RuleD");
    ++applications;
  }
}

}  // namespace plox::quil
