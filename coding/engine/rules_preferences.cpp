// The ampersand and external-cause preferences: after each selection the TUC moves from a
// poisoning, aspiration, medical-care, injury or invalid code to the ampersanded code the coding
// rules prefer; at the end of the chain an external-cause TUC gives way to an ampersanded code or
// is rejected.
#include <functional>
#include <string>
#include <vector>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/selection_rules.h"

namespace plox::quil {

namespace {

// Refers into the shared selection, which lets the place tests below read the table without
// capturing anything.
CodeTable& Table() { return Selection().table; }

using PlaceTest = std::function<bool(Place)>;

// Where the ampersand searches look after the TUC's own line: from the line above up to line 1,
// or from the TUC's own line up to line 1.
enum class Upward { kFromLineAbove, kFromOwnLine };

// The search order of the preferences, one group of places per line: the other positions of the
// TUC's line, the lines upward to line 1, then the lines below down to Part II; every position
// below the line's count.
std::vector<std::vector<Place>> SearchLines(Upward upward) {
  // With the TUC on line index 2, kFromOwnLine gives the groups 2 without the TUC, 2, 1, 0, then 3
  // and on; kFromLineAbove leaves out the second 2. The places are fixed at the time of the call,
  // so moving the TUC while walking them does not change the order.
  const SelectionState& s = Selection();
  const CodeTable& t = s.table;
  std::vector<std::vector<Place>> lines;
  auto addLine = [&](int line, bool skipTuc) {
    std::vector<Place> places;
    for (int p = 0; p < t.Count(line); ++p)
      if (!skipTuc || !(Place{line, p} == s.tuc)) places.push_back({line, p});
    lines.push_back(std::move(places));
  };
  const int own = s.tuc.line;
  addLine(own, true);
  for (int l = upward == Upward::kFromOwnLine ? own : own - 1; l >= 0; --l) addLine(l, false);
  for (int l = own + 1; l < kCodeLines; ++l) addLine(l, false);
  return lines;
}

// The place is written only on a match, so callers may use it only after a true result.
bool FindIn(const std::vector<Place>& places, const PlaceTest& test, Place& found) {
  for (const Place& p : places)
    if (test(p)) {
      found = p;
      return true;
    }
  return false;
}

bool FindInOrder(const std::vector<std::vector<Place>>& lines, const PlaceTest& test, Place& found) {
  for (const std::vector<Place>& places : lines)
    if (FindIn(places, test, found)) return true;
  return false;
}

// The first place in line order (positions below the counts) that passes the test.
bool FindFirstInLineOrder(const PlaceTest& test, Place& found) {
  const CodeTable& t = Table();
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < t.Count(l); ++p)
      if (test({l, p})) {
        found = {l, p};
        return true;
      }
  return false;
}

bool ActiveAmpersanded(Place p) { return Table().Active(p.line, p.pos) && Table().Ampersand(p.line, p.pos) != 0; }

// The TUC takes the code at the place; the code at the old TUC place is discarded.
void SwitchTo(Place place) {
  SelectionState& s = Selection();
  // The mark must come first: once SetTucAt has run, s.tuc names the new place and the wrong code
  // would be discarded.
  s.table.SetMark(s.tuc.line, s.tuc.pos, kDiscarded);
  SetTucAt(place);
}

bool NotValidAsCause(int validity) { return validity == 1 || validity == -1 || validity == 4; }

// Expects a three-character prefix, since the equality tests would miss a longer code such as
// Y839.
bool IsMedicalCare(std::string_view three) {
  return three == "Y83" || three == "Y84" || Between(three, "Y59", "Y70") || Between(three, "Y39", "Y60") || three == "Y88";
}

std::string PrefixOfCodeAt(Place p) { return std::string(Prefix(CodeAt(p))); }

}  // namespace

bool IsPostProcedureComplication(std::string_view code) {
  if (code.empty()) return false;
  int n = 0;
  // Reads up to three digits after the letter: I9720 gives 972 and matches, while J95 gives only
  // 95 and matches nothing. The size is tested before the character is read.
  for (size_t i = 1; i < 4 && i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i) n = n * 10 + (code[i] - '0');
  auto any = [n](std::initializer_list<int> values) {
    for (int v : values)
      if (v == n) return true;
    return false;
  };
  switch (code[0]) {
    case 'E': return (n >= 891 && n <= 896) || n == 898 || n == 899;
    case 'G':
    case 'I': return any({970, 971, 972, 978, 979});
    case 'H': return any({590, 598, 599, 950, 951, 958, 959});
    case 'J': return (n >= 950 && n <= 955) || n == 958 || n == 959;
    case 'K': return (n >= 910 && n <= 915) || n == 918 || n == 919;
    case 'M': return (n >= 960 && n <= 966) || n == 968 || n == 969;
    case 'N': return (n >= 990 && n <= 995) || n == 998 || n == 999;
    default: return false;
  }
}

bool IsAnthraxExposureCase() {
  const std::string three(Prefix(Tuc()));
  if (three != "X58" && three != "X83" && three != "Y08" && three != "Y33") return false;
  const CodeTable& t = Table();
  // Stops at the first empty slot and does not look at marks, so a code set aside earlier still
  // counts as exposure.
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < kSlots && !t.Empty(l, p); ++p)
      if (Between(t.Code(l, p), "A22", "A23")) return true;
  return false;
}

bool ResolvePostOpComplication() {
  Place found;
  const bool any = FindFirstInLineOrder(
      [](Place p) {
        // Cut to three characters so that the upper bound includes subdivisions; as a full string
        // Y848 would sort after Y84.
        const std::string three = PrefixOfCodeAt(p);
        return Table().Active(p.line, p.pos) && three >= "Y40" && three <= "Y84";
      },
      found);
  if (!any) return false;
  // Moves the TUC without discarding the complication code it leaves, unlike SwitchTo.
  SetTucAt(found);
  Trace("Ampersanded PostOp resolves to complication = " + Tuc());
  return true;
}

// One other S or T code with a zero lookup is enough to answer false. A true result says that the
// injuries are all superficial and that there are lines above the TUC; the TUC itself moves only
// if A40, A41 or A46 stands on one of those lines.
bool ReselectForSuperficialInjury() {
  SelectionState& s = Selection();
  const CodeTable& t = s.table;
  const std::string tuc = Tuc();
  auto stCode = [](std::string_view code) { return !code.empty() && (code[0] == 'S' || code[0] == 'T'); };
  if (!stCode(tuc) || LookupSupinj(tuc) == 0) return false;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < t.Count(l); ++p) {
      if (Place{l, p} == s.tuc) continue;
      const std::string_view code = t.Code(l, p);
      if (stCode(code) && LookupSupinj(code) == 0) return false;
    }
  if (s.tuc.line == 0) return false;
  for (int l = s.tuc.line - 1; l >= 0; --l)
    for (int p = 0; p < t.Count(l); ++p) {
      const std::string_view three = Prefix(t.Code(l, p));
      if (three == "A40" || three == "A41" || three == "A46") SetTucAt({l, p});
    }
  return true;
}

bool RevertToFirstTherapy() {
  const CodeTable& t = Table();
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < kSlots && !t.Empty(l, p); ++p)
      if (IsMedicalCare(Prefix(t.Code(l, p)))) {
        // Sets the TUC by its text and not by its place, and takes the first medical-care code
        // whatever its mark.
        SetTuc(t.Code(l, p));
        Trace("Revert to first therapy/surgery/sequela: TUC = " + Tuc());
        return true;
      }
  return false;
}

// The ill-defined test reads the TUC and the other two read the argument, so callers pass the
// current TUC. The TUC may have moved on return, which is why callers fetch it again.
int CheckTucClass(std::string_view code) {
  SelectionState& s = Selection();
  const std::string checked(code);
  int ok = 1;
  if (IsTucIllDefined()) {
    ok = 0;
    Trace("TUC " + Tuc() + " is Ill-Defined.");
  } else if (IsTrivialCode(checked)) {
    ok = 0;
    Trace("Code " + std::string(Prefix(checked, 5)) + " is Trivial.");
  } else if (NotValidAsCause(LoadValidCode(checked))) {
    Trace("Code " + std::string(Prefix(checked, 5)) + " is Invalid UC.");
    // Leaves before the surgery, tetanus and superficial-injury steps, so an invalid code is not
    // replaced here.
    return 0;
  }
  if (s.hasSurgery && ok == 0) {
    s.table.SetMark(s.tuc.line, s.tuc.pos, kDiscarded);
    SetTucAt(s.surgery);
    Trace("Reselecting Surgery. Prefer " + Tuc() + " ");
    ok = 1;
  }
  // Surgery only rescues a code that failed, but tetanus replaces one that passed as well, and it
  // comes second, so it wins when both are present.
  if (s.hasTetanus) {
    const std::string three(Prefix(Tuc()));
    if (three >= "V01" && three <= "X59") s.table.SetMark(s.tuc.line, s.tuc.pos, kDiscarded);
    SetTucAt(s.tetanus);
    Trace("Reselecting Tetenus. Prefer " + Tuc() + " ");
    ok = 1;
  }
  if (ReselectForSuperficialInjury()) Trace("Reselecting based on superficial injury. Prefer " + Tuc() + " ");
  return ok;
}

// Each pass classifies the current TUC by prefix and may move it once or more; the loop ends with
// the first pass that moves nothing. A result of 0 means the TUC was settled on a special path,
// and 1 covers the normal end and the linkage lock.
int ApplyPoisoningPreferences() {
  SelectionState& s = Selection();
  if (s.linkageLock) return 1;
  // Five blanks stand for "no candidate has passed yet" and are tested after the loop.
  std::string lastGood = "     ";
  const std::string first = Tuc();
  bool postOp = false;
  auto noteIfGood = [&] {
    // Reads the TUC again after the check, because the check itself may have moved it to the
    // surgery or tetanus code.
    if (CheckTucClass(Tuc()) != 0) lastGood = Tuc();
  };
  bool changed = true;
  while (changed) {
    changed = false;
    const std::string three(Prefix(Tuc()));
    if (TucAmpersanded() && IsPostProcedureComplication(CodeAt(s.tuc)) && ResolvePostOpComplication()) {
      postOp = true;
      break;
    }
    Place found;
    // For an ampersanded TUC the continue ends the loop, since changed is still false at that
    // point.
    if (Between(three, "X44", "X50") || Between(three, "W77", "W81")) {
      // Poisoning or aspiration.
      if (TucAmpersanded()) continue;
      if (Between(three, "W77", "W81")) Trace("TUC is NOT Poisoning. No DS");
      if (FindInOrder(SearchLines(Upward::kFromOwnLine), ActiveAmpersanded, found)) {
        SwitchTo(found);
        changed = true;
        Trace("TUC is Poisoning or Aspiration. Prefer " + Tuc() + " - Amp E-code");
        noteIfGood();
      }
    } else if (IsMedicalCare(three)) {
      if (TucAmpersanded()) {
        // Lets through codes up to R99 and from V01 to Y89, which keeps out the S and T injury
        // codes in between.
        const PlaceTest wanted = [](Place p) {
          const std::string other = PrefixOfCodeAt(p);
          return ActiveAmpersanded(p) && (other <= "R99" || (other >= "V01" && other <= "Y89"));
        };
        if (FindInOrder(SearchLines(Upward::kFromLineAbove), wanted, found)) {
          SwitchTo(found);
          changed = true;
          Trace("TUC is Med-Care. Prefer " + Tuc() + " - Amp Code");
          if (CheckTucClass(Tuc()) == 0) {
            RevertToFirstTherapy();
            return 0;
          }
          lastGood = Tuc();
        }
      } else {
        // Line by line; an asphyxia code found goes on to the lines after it.
        for (const std::vector<Place>& places : SearchLines(Upward::kFromOwnLine)) {
          if (!FindIn(places, ActiveAmpersanded, found)) continue;
          SwitchTo(found);
          changed = true;
          Trace("TUC is Med-care. Prefer " + Tuc() + " - Amp E-code");
          if (CheckTucClass(Tuc()) == 0) {
            RevertToFirstTherapy();
            return 0;
          }
          lastGood = Tuc();
          const std::string now(Prefix(Tuc()));
          // W78 to W80 stay in the loop and look at the next group; a code such as X42 sorts after
          // W80 and ends the search.
          if (now < "W78" || now > "W80") break;
          Trace("TUC is Asphyxia. " + Tuc() + " - Look for another Amp code");
        }
      }
    } else if (Between(three, "R99", "T99")) {
      // Injury.
      if (ReselectForSuperficialInjury()) {
        Trace("Reselecting based on superficial injury. Prefer " + Tuc() + " ");
        return 0;
      }
      // Reads the ampersand without asking whether the code is active, unlike ActiveAmpersanded.
      const PlaceTest external = [](Place p) {
        const std::string other = PrefixOfCodeAt(p);
        return Table().Ampersand(p.line, p.pos) != 0 && (Between(other, "U00", "U04") || Between(other, "V00", "Y99"));
      };
      if (FindInOrder(SearchLines(Upward::kFromLineAbove), external, found)) {
        SwitchTo(found);
        changed = true;
        Trace("TUC is N-code. Prefer " + Tuc() + " - Amp E-code");
        noteIfGood();
      }
    } else if (NotValidAsCause(LoadValidCode(Tuc()))) {
      if (!TucAmpersanded()) {
        if (FindFirstInLineOrder(ActiveAmpersanded, found)) {
          SwitchTo(found);
          changed = true;
          Trace("TUC is Invalid. Prefer " + Tuc() + " - First Amp code");
          noteIfGood();
        }
      } else {
        const PlaceTest drug = [](Place p) {
          return Table().Active(p.line, p.pos) && Between(PrefixOfCodeAt(p), "Y59", "Y85");
        };
        if (FindFirstInLineOrder(drug, found)) {
          SwitchTo(found);
          changed = true;
          Trace("TUC is Invalid. Prefer " + Tuc() + " - First Drug/Surgery");
          noteIfGood();
        }
      }
    }
  }
  // Skips the reverts below, which would otherwise undo the move to the complication code.
  if (postOp) return 0;
  if (lastGood == "     ") {
    // The TUC moved but no candidate passed. The first TUC returns only with validity 0 or 3;
    // otherwise the last candidate stays.
    if (first != Tuc()) {
      const int validity = LoadValidCode(first);
      if (validity == 0 || validity == 3) {
        SetTuc(first);
        Trace("No good Amp - Revert to Previous TUC " + first + " ");
      }
    }
    return 1;
  }
  // A later candidate failed after an earlier one had passed: if the first move passes and the
  // second fails, the TUC goes back to the first.
  if (lastGood != Tuc()) {
    SetTuc(lastGood);
    Trace("Revert to Amp-code " + lastGood + " ");
  }
  return 1;
}

int ApplyECodePreferences() {
  SelectionState& s = Selection();
  const CodeTable& t = s.table;
  // Codes set aside add one in total, however many there are, so one active code with three set
  // aside counts as 2 and goes on.
  if (CountActiveCodes() + (AnyCodeSetAside() ? 1 : 0) < 2) return 0;
  const std::string saved = Tuc();
  if (IsAnthraxExposureCase()) {
    Trace("Retain Non-Amped Anthrax, " + Tuc());
    return 1;
  }
  const std::string three(Prefix(Tuc()));
  // The U range qualifies with or without an ampersand, the V to Y range only without one.
  if (!(Between(three, "U00", "U04") || (Between(three, "V00", "Y99") && !TucAmpersanded()))) return 1;
  bool found = false;
  Place place;
  // Looks only at later positions on the line and then at the lines below; codes before the TUC
  // are not considered.
  for (int p = s.tuc.pos + 1; p < t.Count(s.tuc.line) && !found; ++p)
    if (t.Ampersand(s.tuc.line, p) != 0) {
      place = {s.tuc.line, p};
      found = true;
    }
  for (int l = s.tuc.line + 1; l < kCodeLines && !found; ++l)
    for (int p = 0; p < t.Count(l) && !found; ++p)
      if (t.Ampersand(l, p) != 0) {
        place = {l, p};
        found = true;
      }
  if (found) {
    // The old code is not discarded, because the choice may be taken back just below.
    SetTucAt(place);
    Trace("Choose Amp-code over E-code = " + Tuc() + " - E-code");
    if (CheckTucClass(Tuc()) == 0) {
      SetTuc(saved);
      Trace("Revert to original E-code = " + saved + " - E-code");
    }
    return 0;
  }
  if (!IsTherapyCause(s.tuc.line, s.tuc.pos)) {
    Trace("Non-Amped E-code, " + Tuc() + " rejected.");
    // An empty TUC is how the rejection is passed on.
    SetTuc("");
  } else {
    Trace("Retain Non-Amped Therapy, " + Tuc());
  }
  return 1;
}

}  // namespace plox::quil
