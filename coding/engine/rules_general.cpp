// The General Principle, Rules 1 and 2, the restriction of a record whose intentional-reject code
// names the line of the chosen cause, and Rule 3 (direct sequels through decision table B).
#include <algorithm>
#include <string>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/selection_rules.h"

namespace plox::quil {

namespace {

CodeTable& Table() { return Selection().table; }

// The intentional-reject character of the work record.
char IntentionalRejectCode() { return Engine().record.work[42]; }

// Counts the nesting of SelectInitialTuc for the record.
class ReselectDepth {
 public:
  // Nesting arises when the reject-line restriction, itself called from SelectInitialTuc, selects
  // again. deepestReselect keeps the peak after the depth has gone down.
  ReselectDepth() {
    SelectionState& s = Selection();
    ++s.reselectDepth;
    s.deepestReselect = std::max(s.deepestReselect, s.reselectDepth);
  }
  // SelectInitialTuc returns from many places; the destructor lowers the depth on each of them.
  ~ReselectDepth() { --Selection().reselectDepth; }
  ReselectDepth(const ReselectDepth&) = delete;
  ReselectDepth& operator=(const ReselectDepth&) = delete;
};

void TraceSelect(const char* rule) { Trace("Select TUC = " + Tuc() + " - " + rule); }
void TraceInitial() { Trace("Select Initial TUC = " + Tuc() + " - GenPrin"); }

// The state 8 of a code without an entry in decision table A.
void NoCausalEntry(std::string_view code) {
  Trace("No Causal entry for code " + std::string(Prefix(code, 5)));
  SetState(8, code);
}

// Rule 1's search for the cause of the effect code(a, x), from candidate position y of the line
// below. Answers the last answer and moves y and the choice as the search goes.
struct Rule1 {
  // Last line a candidate may come from. The effect is at line a, position x; y is the candidate's
  // position and outlives EffectLine, because a chosen cause becomes the next effect.
  int lowest;
  int a = 0;
  int x = 0;
  int y = 0;
  // Starts as yes so that Run enters its loop and can pass over leading lines without an active
  // code.
  int answer = 1;
  bool chosen = false;
  Place choice;
  bool noEntry = false;  // state 8: the selection ends

  // One effect line: the candidates on the lines below it until one may cause the effect.
  void EffectLine() {
    CodeTable& t = Table();
    // A pass that cannot move on (a set-aside mark on a line that holds no code) ends the search
    // of this line instead of repeating for ever.
    int passes = 0;
    for (;;) {
      int b = a + 1;
      bool found = true;
      if (!t.Active(a, x) || t.Empty(a, x)) {
        ++y;
      } else {
        if (!t.Active(b, y)) {
          // After a refusal y lies past the line's single active code; with none on the next line
          // either, the answer 0 stands.
          if (CountActiveCodesOnLine(b) == 1 && CountActiveCodesOnLine(b + 1) == 0) return;
          found = false;
          while (b <= lowest && !found && !t.Empty(b, 0)) {
            while (y < t.Count(b) && !t.Active(b, y)) ++y;
            found = t.Active(b, y);
            ++b;
          }
          --b;
        }
        if (found) {
          const std::string effect(t.Code(a, x));
          const std::string cause(t.Code(b, y));
          answer = IsDueTo(effect, cause);
          // Tested before the other answers, because -1 is not 0 and would be accepted as a yes
          // below.
          if (answer == -1) {
            NoCausalEntry(effect);
            noEntry = true;
            return;
          }
          if (!effect.empty() && !cause.empty()) Trace("Is " + effect + " due to " + cause + "? " + AnswerWord(answer));
          if (answer == 0) {
            ++y;
          } else {
            chosen = true;
            choice = {b, y};
            if (answer == 2) Selection().maybe = true;
            // The choice is already recorded, so the treatment stays the cause; the answer 0 keeps
            // Run from taking it as the effect of the next line.
            if (IsTherapyCause(b, y) && t.Ampersand(b, y) != 0) {
              Trace("Ampersanded therapy - terminate Rule1");
              answer = 0;
              return;
            }
          }
        }
      }
      if (answer != 0 || t.Empty(b, y) || ++passes > kCodeLines * kSlots) return;
    }
  }

  void Run() {
    while (a < lowest && answer != 0) {
      // The old y is read before its reset: it is the position of the cause just chosen, now the
      // effect. For G309 /I10 /I64 K088, with lowest 2, I10 at {1, 0} causes G309, I64 at {2, 0}
      // causes I10, and a = 2 ends the search with I64.
      x = y;
      y = 0;
      if (!chosen) {
        x = FirstActivePositionOnLine(a);
        if (x < 0) x = Table().Count(a);
      }
      EffectLine();
      if (noEntry) return;
      ++a;
    }
  }
};

}  // namespace

int CurrentState() { return Engine().record.decisionState; }

void SetState(int state, std::string_view messageCode) {
  Engine().record.decisionState = state;
  Selection().messageCode = messageCode;
}

// With fromTable false the place is ignored and the current TUC is judged, which may be an output
// code of table B and not the code at its place. Five codes match on four characters, so J960 and
// J969 are ill-defined but J961 is not.
bool IsIllDefinedCode(int line, int pos, bool fromTable) {
  const std::string code = fromTable ? std::string(Table().Code(line, pos)) : Tuc();
  const std::string_view four = Prefix(code, 4);
  if (four == "I469" || four == "I959" || four == "J960" || four == "J969" || four == "P285") return true;
  const std::string_view three = Prefix(code, 3);
  if (Between(three, "Q99", "S00") && three != "R95") return true;
  return three == "I99" || three == "F17" || three == "P07" || three == "P08";
}

bool IsTucIllDefined() { return IsIllDefinedCode(0, 0, false); }

// Y88 needs a fourth character of 0, 2 or 3: Y883 is a therapy code, Y881 is not. The length is
// tested first because the code may have just three characters.
bool IsTherapyCause(int line, int pos) {
  const std::string_view code = Table().Code(line, pos);
  const std::string_view three = Prefix(code);
  if (Between(three, "Y39", "Y85")) return true;
  return three == "Y88" && code.size() > 3 && (code[3] == '0' || code[3] == '2' || code[3] == '3');
}

int SelectInitialTuc() {
  ReselectDepth depth;
  SelectionState& s = Selection();
  CodeTable& t = s.table;
  const int total = CountActivePartICodes();
  int line = 0;
  int pos = 0;
  if (total == 0) {
    if (CountActiveCodesOnLine(kPartII) == 1) {
      FindFirstActiveCode(line, pos);
      SetTucAt({line, pos});
      TraceInitial();
      s.initialLine = s.tuc.line;
      ApplyRule3();
      return 0;
    }
    ApplyRule1And2(kPartII);
    return ApplyRule3();
  }
  int lowest = 0;
  for (int l = kPartII - 1; l >= 0; --l)
    if (CountActiveCodesOnLine(l) > 0) {
      lowest = l;
      break;
    }
  if (total == 1) {
    FindFirstActiveCode(line, pos);
    SetTucAt({line, pos});
    s.firstLine = true;
    TraceInitial();
    if (CountActiveCodesOnLine(kPartII) == 0) {
      s.initialLine = s.tuc.line;
      return 0;
    }
    const int r = ApplyPoisoningPreferences();
    ApplyRule3();
    s.initialLine = s.tuc.line;
    return r;
  }
  if (CountActiveCodesOnLine(lowest) != 1) {
    ApplyRule1And2(lowest);
    return ApplyRule3();
  }
  const int c = FirstActivePositionOnLine(lowest);
  const std::string lowestCode(t.Code(lowest, c));
  int answer = 1;
  // The sole code of the lowest line must account for the active codes above it; the first no ends
  // the questions and leads to Rule 1.
  for (int l = 0; l < lowest && answer != 0; ++l)
    for (int p = 0; p < t.Count(l) && answer != 0; ++p) {
      if (!t.Active(l, p)) continue;
      const std::string x(t.Code(l, p));
      answer = IsDueTo(x, lowestCode);
      if (answer == -1) {
        NoCausalEntry(x);
        s.initialLine = s.tuc.line;
        return 0;
      }
      Trace("Is " + x + " due to " + lowestCode + "? " + AnswerWord(answer));
      if (answer == 2) s.maybe = true;
    }
  if (answer != 0) {
    SetTucAt({lowest, c});
    TraceInitial();
    // Set before the restriction, which compares it with the reject character.
    s.initialLine = lowest;
    ApplyRejectLineRestriction();
    const int r = ApplyPoisoningPreferences();
    ApplyRule3();
    return r;
  }
  Trace("No TUC by GenPrin - Apply Rule1");
  // A maybe from the abandoned General Principle questions would otherwise stay with the cause
  // that Rule 1 or 2 selects.
  s.maybe = false;
  ApplyRule1And2(lowest);
  return ApplyRule3();
}

int ApplyRule1And2(int lowest) {
  SelectionState& s = Selection();
  if (s.intentionalReject) {
    SuppressIntentionalRejectLine();
    const char code = IntentionalRejectCode();
    Trace(std::string("InconDurs - ignore line ") + static_cast<char>(code + 1) + " - Rule1");
    s.intentionalReject = false;
    lowest = code - '0' - 1;
  }
  // Rule 2 on Part II.
  if (CountActivePartICodes() == 0) {
    const int p = FirstActivePositionOnLine(kPartII);
    if (p < 0) {
      Trace("No TUC - REJECTED");
      SetState(15);
      return 0;
    }
    SetTucAt({kPartII, p});
    TraceSelect("Rule2");
    return ApplyPoisoningPreferences();
  }
  Rule1 rule1{lowest};
  rule1.Run();
  if (rule1.noEntry) return 0;
  // A no on a later line ends the chain but leaves the last accepted cause as the choice.
  if (rule1.chosen) {
    SetTucAt(rule1.choice);
    TraceSelect("Rule1");
    return ApplyPoisoningPreferences();
  }
  // Rule 2.
  int line = 0;
  int pos = 0;
  // Also reached when the codes share one line: for I251 I48 lowest is 0, Rule 1 has no effect
  // line to examine, and I251 is taken.
  if (!FindFirstActiveCode(line, pos)) {
    Trace("No TUC - REJECTED");
    SetState(15);
    return 0;
  }
  SetTucAt({line, pos});
  s.firstLine = line == 0;
  TraceSelect("Rule2");
  return ApplyPoisoningPreferences();
}

bool ApplyRejectLineRestriction() {
  SelectionState& s = Selection();
  if (!s.intentionalReject) return false;
  const char code = IntentionalRejectCode();
  const int last = LastActivePartILine();
  if (s.tuc.line != last || s.table.Count(last) != 1 || code - '0' != s.initialLine) return false;
  Trace("TUC on reject line, apply restriction - reselect");
  SuppressIntentionalRejectLine();
  Trace(std::string("InconDurs - ignore line ") + static_cast<char>(code + 1));
  SelectInitialTuc();
  ApplyRule3();
  // An acceptable new cause stands, with the reject line still suppressed. Otherwise that cause is
  // discarded, the line is brought back and the selection starts afresh.
  if (!IgnoreIntentionalReject()) return false;
  s.table.SetMark(s.tuc.line, s.tuc.pos, kDiscarded);
  RestoreIntentionalRejectLine();
  // Cleared before the reselection so that it does not suppress the line a second time.
  s.intentionalReject = false;
  return SelectInitialTuc() != 0;
}

bool IgnoreIntentionalReject() {
  const SelectionState& s = Selection();
  if (IsTucIllDefined()) {
    Trace("TUC " + Tuc() + " is Ill-Defined. Ignore Int. Rej.");
    return true;
  }
  if (IsTrivialCode(Tuc())) {
    if (CompareWithFirstActiveCode(s.tuc.line, s.tuc.pos) == 0) return false;
    Trace("TUC " + Tuc() + " is Triv - 1st listed. Ignore Int. Rej.");
    return true;
  }
  if (Prefix(Tuc()) == "R54") {
    Trace("TUC " + Tuc() + " is Senility. Ignore Int. Rej.");
    return true;
  }
  return false;
}

// Answers 0 when an active code precedes the place, 1 when the place is the first active code in
// Part I, 2 when it is so in Part II, and -1 when no code is active or the first one comes after
// the place. With the first active code at {0, 1}, {1, 0} gives 0 and {0, 0} gives -1.
int CompareWithFirstActiveCode(int line, int pos) {
  int l = 0;
  int p = 0;
  if (!FindFirstActiveCode(l, p)) return -1;
  if (l < line || (l == line && p < pos)) return 0;
  if (l == line && p == pos) return line == kPartII ? 2 : 1;
  return -1;
}

int ApplyRule3() {
  SelectionState& s = Selection();
  CodeTable& t = s.table;
  // Choose needs the reselection to land on the place of a listed linkage; a sequel applied here
  // would move the TUC on.
  if (s.linkageLock) return 0;
  int steps = 0;
  const int limit = CountActiveCodes();
  Place fallbackPlace = s.tuc;
  // Renewed only by a linkage with an output code, so after plain DS steps it is still the cause
  // on entry.
  std::string fallback = Tuc();
  std::string current = Tuc();
  for (;;) {
    bool found = false;
    Place y;
    TableBResult out;
    int r = 0;
    std::string type;
    for (int l = s.tuc.line; l < kCodeLines && !found; ++l)
      for (int p = 0; p < t.Count(l) && !found; ++p) {
        if (Place{l, p} == s.tuc || !t.Active(l, p)) continue;
        r = LinkThroughTableB(current, t.Code(l, p), 'D', out);
        type = TrimCode(out.rule);
        if (r != 0 && (type == "DS" || type == "DSC")) {
          found = true;
          y = {l, p};
        }
      }
    if (!found) break;
    // A DS linkage discards neither code, so two codes of one line could link back and forth; with
    // 3 active codes the fourth step ends in state 9.
    if (++steps > limit) {
      SetState(9, Tuc());
      return 0;
    }
    const std::string linked(CodeAt(y));
    const char* word = AnswerWord(r % 10);
    if (out.code.empty()) {
      SetTuc(linked);
      Trace(type + " " + std::string(CodeAt(s.tuc)) + " " + linked + " " + word);
    } else {
      fallbackPlace = s.tuc;
      fallback = Tuc();
      SetTuc(out.code);
      Trace(type + " " + std::string(CodeAt(s.tuc)) + " " + linked + " " + out.code + " " + word);
    }
    if (r % 10 == 2) s.maybe = true;
    if (!out.code.empty()) {
      CountOutcome(type == "DSC" ? 2 : 1, s.maybe ? 1 : 0);
      if (type == "DSC") {
        // s.tuc still names the old place here; both marks must be set before it moves to y.
        t.SetMark(s.tuc.line, s.tuc.pos, kDiscarded);
        t.SetMark(y.line, y.pos, kDiscarded);
      }
    }
    s.tuc = y;
    current = Tuc();
  }
  if (steps != 0) {
    if (IsTucIllDefined()) {
      t.SetMark(s.tuc.line, s.tuc.pos, kDiscarded);
      s.tuc = fallbackPlace;
      SetTuc(fallback);
      Trace("Last DS is IllDef - revert to " + fallback);
    }
    ApplyPoisoningPreferences();
  }
  return 1;
}

int NoteRule3Change() {
  SelectionState& s = Selection();
  const int limit = CountActiveCodes();
  std::string remembered = Tuc();
  ClearAllSetAsideMarks();
  const int line = s.tuc.line;
  const bool lowest = line == kPartII || line == kPartII - 1 || CountActiveCodesOnLine(line + 1) == 0;
  if (lowest && limit > 0) {
    for (int i = 0; i < limit; ++i) {
      ApplyRule3();
      if (Tuc() == remembered) break;
      Trace("TUC changed from " + remembered + " by Rule3");
      remembered = Tuc();
    }
  }
  return -1;
}

}  // namespace plox::quil
