// Rule A for senility and for ill-defined conditions and Rule B for trivial conditions: each
// discards a TUC of little value, chooses another through the General Principle, and may replace
// the cause by a combined code of decision table B.
#include <string>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/selection_rules.h"

namespace plox::quil {

namespace {

CodeTable& Table() { return Selection().table; }

void Discard(Place p) { Table().SetMark(p.line, p.pos, kDiscarded); }

bool StateIs8() { return CurrentState() == 8; }

void TraceSelect(const char* rule) { Trace("Select TUC = " + Tuc() + " - " + rule); }

// While the TUC is ill-defined: it is discarded and another chosen; with no code left the TUC
// becomes the senility code. False when a reselection ended with state 8.
bool EndWithSenility(Place senility) {
  SelectionState& s = Selection();
  while (IsTucIllDefined()) {
    Discard(s.tuc);
    if (CountActiveCodes() == 0) {
      const std::string code(CodeAt(senility));
      SetTuc(code);
      Trace("New TUC is ID, revert back to:  " + code);
      break;
    }
    Trace("Ill Defined discarded - reselecting TUC");
    SelectInitialTuc();
    if (StateIs8()) return false;
  }
  return true;
}

bool IsTherapyPrefix(std::string_view code) {
  const std::string_view three = Prefix(code);
  return Between(three, "Y39", "Y85") || (three == "Y88" && code.size() > 3 && (code[3] == '3' || code[3] == '2' || code[3] == '0'));
}

// Rule A's search for an ill-defined TUC.
struct IllDefinedSearch {
  bool selected = false;

  // Above a therapy code that is not ampersanded (discarded), from the line above it up to
  // line 1: an injury code or a code not valid as a cause stops the search on the code at the
  // TUC place; another code becomes the TUC place and is taken unless it is ill-defined.
  void AboveTherapy(int therapyLine) {
    SelectionState& s = Selection();
    CodeTable& t = s.table;
    for (int l = therapyLine - 1; l >= 0 && !selected; --l)
      for (int p = 0; p < kSlots && !t.Empty(l, p) && !selected; ++p) {
        if (!t.Active(l, p)) continue;
        const std::string_view code = t.Code(l, p);
        const int validity = t.Class(l, p);
        if (Between(Prefix(code, 4), "R99", "T99") || validity == 1 || validity == -1 || validity == 4) {
          SetTuc(CodeAt(s.tuc));
          TraceSelect("IllDef");
          selected = true;
          return;
        }
        s.tuc = {l, p};
        if (IsIllDefinedCode(l, p, true)) {
          Discard({l, p});
        } else {
          SetTuc(code);
          TraceSelect("IllDef");
          selected = true;
        }
      }
  }

  // The therapy codes on the line above the TUC's line, and on the line above that one while
  // the TUC place has moved onto the line examined.
  void TherapyAbove() {
    SelectionState& s = Selection();
    CodeTable& t = s.table;
    for (int line = s.tuc.line - 1; line >= 0 && !selected; --line) {
      for (int p = 0; p < kSlots && !t.Empty(line, p) && !selected; ++p) {
        if (!t.Active(line, p) || !IsTherapyPrefix(t.Code(line, p))) continue;
        s.tuc = {line, p};
        if (t.Ampersand(line, p) != 0) {
          SetTuc(t.Code(line, p));
          TraceSelect("IllDef");
          selected = true;
        } else {
          Discard({line, p});
          AboveTherapy(line);
        }
      }
      if (s.tuc.line != line) break;
    }
  }

  // An ill-defined code of the line other than R96, R98 and R99 is taken; those are discarded.
  void FallbackLine(int line) {
    CodeTable& t = Table();
    for (int p = 0; p < kSlots && !t.Empty(line, p) && !selected; ++p) {
      if (!IsIllDefinedCode(line, p, true)) continue;
      const std::string_view three = Prefix(t.Code(line, p));
      if (three == "R95" || three == "R96" || three == "R98" || three == "R99") {
        Discard({line, p});
      } else {
        SetTucAt({line, p});
        TraceSelect("IllDef");
        selected = true;
      }
    }
  }

  // The first prematurity code in line order becomes the TUC.
  bool Prematurity() {
    const CodeTable& t = Table();
    for (int l = 0; l < kCodeLines; ++l)
      for (int p = 0; p < kSlots && !t.Empty(l, p); ++p) {
        const std::string_view three = Prefix(t.Code(l, p));
        if (three == "P07" || three == "P08") {
          SetTucAt({l, p});
          TraceSelect("IllDef");
          return true;
        }
      }
    return false;
  }

  // From line 5 up to line 1, stopping at a line without codes; then Part II.
  void Fallback() {
    const CodeTable& t = Table();
    for (int l = kPartII - 1; l >= 0 && !selected; --l) {
      if (t.Count(l) == 0) break;
      FallbackLine(l);
    }
    if (!selected && t.Count(kPartII) > 0) FallbackLine(kPartII);
  }
};

}  // namespace

bool IsCauseLineAbove(int a, int b) {
  if (a == kPartII || b == kPartII) return false;
  if (CountActiveCodesOnLine(b) == 1 && a < b) return true;
  return a == b - 1;
}

bool AcceptFirstIllDefined(std::string& code) {
  const CodeTable& t = Table();
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < t.Count(l); ++p)
      if (Prefix(t.Code(l, p)) != "R97" && IsIllDefinedCode(l, p, true)) {
        SetTucAt({l, p});
        code = Tuc();
        Trace("Accept first ID code as TUC = " + Tuc());
        return true;
      }
  return false;
}

int ApplyRuleASenility() {
  SelectionState& s = Selection();
  for (;;) {
    if (Prefix(Tuc()) != "R54") return 1;
    const Place senility = s.tuc;
    Discard(senility);
    Trace("Senility discarded TUC = " + Tuc());
    SelectInitialTuc();
    if (StateIs8()) return 0;
    if (!EndWithSenility(senility)) return 0;
    const Place fresh = s.tuc;
    if (Prefix(Tuc()) == "R54") {
      if (CountActiveCodes() < 2) return 0;
      continue;
    }
    const std::string senilityCode(CodeAt(senility));
    const std::string freshCode(CodeAt(fresh));
    TableBResult out;
    const int r = LinkThroughTableB(senilityCode, freshCode, 'S', out);
    const std::string type(TrimCode(out.rule));
    if (r == 0 || (type != "SENMC" && type != "SENDC")) {
      SetTuc(CodeAt(s.tuc));
      Trace("Senility discarded TUC = " + Tuc());
      if (!IsTucIllDefined()) return 1;
      return EndWithSenility(senility) ? 1 : 0;
    }
    if (type == "SENMC" || IsCauseLineAbove(fresh.line, senility.line)) {
      SetTuc(out.code);
      Trace(type + " " + senilityCode + " " + freshCode + " " + out.code + " " + AnswerWord(r % 10));
      if (r % 10 == 2) s.maybe = true;
      CountOutcome(type == "SENDC" ? 3 : 4, s.maybe ? 1 : 0);
      if (IsTucIllDefined()) EndWithSenility(senility);
      return 0;
    }
  }
}

int ApplyRuleAIllDefined() {
  SelectionState& s = Selection();
  std::string first = Tuc();
  const Place firstPlace = s.tuc;
  IllDefinedSearch search;
  Place illDefined = s.tuc;
  // A cause taken by the search ends the loop even when it is ill-defined itself (the fallback
  // takes only ill-defined codes): going round again could select nothing new and would repeat
  // until the record's hundredth message line.
  while (IsTucIllDefined() && !search.selected) {
    illDefined = s.tuc;
    Trace(Tuc() + " is ID");
    search.TherapyAbove();
    if (!search.selected) {
      if (search.Prematurity()) return 1;
      search.Fallback();
    }
    if (search.selected) continue;
    Discard(illDefined);
    if (CountActiveCodes() == 0) {
      if (Prefix(first) == "R97") AcceptFirstIllDefined(first);
      else s.tuc = firstPlace;
      Trace("Last ID TUC discarded: Use TUC = " + first);
      SetTuc(first);
      return 1;
    }
    SelectInitialTuc();
    if (StateIs8()) return 0;
    if (Tuc() != "     " && !IsTucIllDefined()) search.selected = true;
  }
  if (!search.selected) return 1;
  TableBResult out;
  const int r = s.tuc == illDefined ? 0 : LinkThroughTableB(CodeAt(illDefined), Tuc(), 'I', out);
  const std::string type(TrimCode(out.rule));
  if (r == 0 || type != "IDDC") {
    Trace("TUC not modified by ID: TUC = " + Tuc());
    return 1;
  }
  const std::string linked(CodeAt(s.tuc));
  SetTuc(out.code);
  Trace(type + " " + std::string(CodeAt(illDefined)) + " " + linked + " " + out.code + " " +
        AnswerWord(r % 10));
  Trace("Select Modified TUC = " + Tuc() + " - IllDef");
  if (r % 10 == 2) s.maybe = true;
  CountOutcome(12, s.maybe ? 1 : 0);
  return 1;
}

int ApplyRuleB() {
  SelectionState& s = Selection();
  CodeTable& t = s.table;
  const std::string first = Tuc();
  for (;;) {
    if (IsTrivialCode(Tuc()) == 0) return 1;
    const std::string atTuc(CodeAt(s.tuc));
    Trace(atTuc + " is Trivial");
    // The line above that has active codes: a code there that may be due to the trivial one.
    if (s.tuc.line != kPartII) {
      int line = s.tuc.line - 1;
      while (line >= 0 && CountActiveCodesOnLine(line) == 0) --line;
      const int n = line >= 0 ? CountActiveCodesOnLine(line) : 0;
      for (int p = 0; p < n; ++p) {
        if (!t.Active(line, p)) continue;
        const std::string x(t.Code(line, p));
        const int a = IsDueTo(x, atTuc);
        Trace("Is " + x + " due to " + atTuc + "? " + AnswerWord(a));
        if (a != 0 && !IsTherapyCause(line, p)) {
          Trace("Trivial in due-to position, so " + Tuc() + " can be TUC");
          return 1;
        }
      }
    }
    for (int l = 0; l < kCodeLines; ++l)
      for (int p = 0; p < t.Count(l); ++p) {
        const std::string code(t.Code(l, p));
        if (Prefix(code) == "R54" || IsIllDefinedCode(l, p, true)) {
          t.SetMark(l, p, kIllDefAside);
          Trace("Remove IllDef " + code + " before reselecting Trivial");
        }
      }
    if (CountActivePartICodes() + t.Count(kPartII) < 2) {
      SetTuc(first);
      Trace("No better code - Revert to Previous TUC " + first + " ");
      return 1;
    }
    if (CompareWithFirstActiveCode(s.tuc.line, s.tuc.pos) == 0) {
      // An earlier code is active: the trivial code gives way unless the cause chosen instead is
      // a treatment.
      Discard(s.tuc);
      const std::string trivial(CodeAt(s.tuc));
      const Place trivialPlace = s.tuc;
      auto takeTrivial = [&] {
        s.tuc = trivialPlace;
        SetTuc(trivial);
        TraceSelect("RuleB");
        return 1;
      };
      SelectInitialTuc();
      if (StateIs8()) return 0;
      const std::string_view atNew = CodeAt(s.tuc);
      const bool therapy = Between(Prefix(Tuc()), "Y39", "Y85") ||
                           (Prefix(Tuc()) == "Y88" && atNew.size() > 3 && (atNew[3] == '3' || atNew[3] == '2' || atNew[3] == '0'));
      if (!therapy) return takeTrivial();
      Trace(Tuc() + " is Treatment - RuleB");
      Discard(s.tuc);
      const std::string treatment = Tuc();
      const Place treatmentPlace = s.tuc;
      SelectInitialTuc();
      if (StateIs8()) return 0;
      const int validity = LoadValidCode(Tuc());
      if (Between(Prefix(Tuc()), "R99", "U00") || (validity != 0 && validity != 3)) {
        Discard(s.tuc);
        Trace(Tuc() + " is N-code or Invalid");
        s.tuc = treatmentPlace;
        SetTuc(treatment);
        Trace("Bad TUC: Revert to Treatment: TUC = " + Tuc() + " - RuleB");
        return 1;
      }
      if (IsTrivialCode(CodeAt(s.tuc)) != 0) return takeTrivial();
      continue;
    }
    // The trivial TUC is the first active code.
    Discard(s.tuc);
    if (CountActiveCodes() == 0) {
      SetTuc(first);
      Trace("Last TUC discarded: Use TUC = " + first);
      return 1;
    }
    ClearSetAsideMark(kIllDefAside);
    SelectInitialTuc();
    if (StateIs8()) return 0;
  }
}

}  // namespace plox::quil
