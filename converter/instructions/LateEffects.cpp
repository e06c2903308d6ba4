// The late effects: a term whose entry carries a late-effect recode number is recoded to it when
// the injury lies a year or more before the death, when its own duration says so (by its
// late-effect class), or when the terms on the line above it do.
#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/InjurySteps.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/pass2/InjuryMonths.h"

namespace plox::vorel200 {

namespace {

struct TLateTerm {
  int line = 0;
  int term = 0;
  char lateClass = ' ';
  FixedText<3> duration;
};

TLateTerm IndexTerm(const TWorkRecord& rec) {
  TLateTerm t;
  t.line = rec.lineIndex;
  t.term = rec.termIndex;
  t.lateClass = EntryAt(CellEntry(rec, t.line, t.term), entry::kLateEffectClass);
  t.duration = rec.durations.At(t.line, t.term).code.View();
  return t;
}

bool Between(std::string_view d, std::string_view low, std::string_view high) { return d >= low && d <= high; }
bool HasEntry(const TWorkRecord& rec, int line, int term) { return rec.entryIndex.At(line, term) != 0; }
bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Writes the rule's line and recodes the term: the rules end there.
bool Recode(TPass200& p, std::string_view message) {
  WriteMessage200(p, message);
  RecodeToLateEffect(p);
  return true;
}

// The class rules: true when one of them decided (a recode, or no recode at all).
bool ClassRules(TPass200& p, const TLateTerm& t) {
  const std::string_view d = t.duration.View();
  const char c = t.lateClass;
  if (c == '4') return true;
  if (c == '6') return d == "772" && Recode(p, "   LEFFL = 6 AND DURATION = 772.");
  if (c == '8') {
    if (d == "000") return true;
    if (d == "702") return Recode(p, "   LEFFL = '8' AND DURATION IS 702.");
    if (IsUnderOneYear(d)) return Recode(p, "   LEFFL = '8' AND DURATION < YEAR.");
    TWorkRecord& rec = p.rec;
    rec.firstDuration = "001";
    rec.secondDuration = d;
    CompareDurationAgainstAge(rec);
    if (rec.durationGreater == '1') return Recode(p, "   DURATION LESS THAN ONE YEAR.  LEFA5 RECODE ENVOKED.");
    return true;
  }
  if (OneOf(c, "123A")) {
    if (d == "771") return Recode(p, "   LEFFL = 1,2,3 AND DURATION = 771.");
    if (d == "772" && !p.rec.injury.viralHepatitis)
      return Recode(p, "   LEFFL = 1,2,3 AND DURATION = 772. NOT VIRAL HEP");
    if (d[0] == '1') return Recode(p, "   LEFFL = 1,2,3 AND DUNIT = '1'");
  }
  if (OneOf(c, "123A9")) {
    if (Between(d, "001", "099")) return Recode(p, "   DURATION BETWEEN 001 AND 099.");
    if (d == "999") return Recode(p, "   DURATION IS 999.");
    if (Between(d, "212", "224")) return Recode(p, "   DURATION BETWEEN 212 AND 224.");
  }
  return false;
}

// The rules of the terms on the line above: true when one of them decided.
bool UpperLineRules(TPass200& p, const TLateTerm& t) {
  TWorkRecord& rec = p.rec;
  const int u = t.line - 1;
  const int count = LastScanTerm(rec, u);
  if (count == 0) return false;
  if (!rec.flags.IsSet(GeneralFlag::kNCodeFound) && !rec.flags.IsSet(GeneralFlag::kECodePresent) &&
      !rec.flags.IsSet(GeneralFlag::kNECodeFound)) {
    for (int f = 1; f <= count; ++f) {
      const TConversionEntry& e = CellEntry(rec, u, f);
      if (EntryField(e, entry::kCode2, entry::kCodeWidth) != "     " && !EntryFlag(e, entry::kAsphyxiaECode))
        return true;
    }
  }
  const char c = t.lateClass;
  for (int f = 1; f <= count; ++f) {
    const std::string du(rec.durations.At(u, f).code.View());
    if (du == "771") return Recode(p, "   DURATION ON UPPER LINE = 771");
    if (IsViralHepatitisCode(EntryField(CellEntry(rec, u, f), entry::kCode1, entry::kCodeWidth)))
      rec.injury.viralHepatitis = true;
    if (OneOf(c, "123A")) {
      if (du == "703") return Recode(p, "   LEFFL = 1,2,3 AND DURATION ON UPPER LINE = 703.");
      if (du == "772" && !rec.injury.viralHepatitis)
        return Recode(p, "   DURATION ON UPPER LINE = 772 AND NOT VIRAL HEP.");
    }
    if (c != '5') {
      if (du[0] == '1') return Recode(p, "   DURATION ON UPPER LINE STARTS WITH '1'.");
      if (Between(du, "001", "099")) return Recode(p, "   DURATION ON UPPER LINE BETWEEN 001 AND 099.");
      // The rule ends at 298 while its line names 299.
      if (Between(du, "212", "298")) return Recode(p, "   DURATION ON UPPER LINE BETWEEN 212 AND 299.");
    }
  }
  if (!OneOf(c, "46A8")) {
    for (int f = 1; f <= count; ++f) {
      if (HasEntry(rec, u, f) && CellFlag(rec, u, f, entry::kLateEffectA))
        return Recode(p, "   SUBANCHOR S10 ON UPPER LINE AND ANCHOR NOT 4,6,8 OR 'A'");
    }
  }
  return false;
}

// The reselection of the term at (line, term) to its late-effect number: the number of the new
// entry, 0 when the number is in no table (not even "999999") and the term stays as it was. The
// term takes the number the reselection ended with: "999999" for a late-effect number that the
// conversion table lacks.
int ReselectLateEffectEntry(TPass200& p, int line, int term) {
  TWorkRecord& rec = p.rec;
  const FixedText<6> lateEffect(EntryNumber(CellEntry(rec, line, term), entry::kLateEffectRecode));
  const int made = ReselectRecode(p, lateEffect.View());
  if (made == 0) return 0;
  const FixedText<6> number = rec.conversion.currentNumber;
  PutRecode(rec, line, term, number.View(), made);
  rec.currentLine = line;
  rec.currentTerm = term;
  WriteMessage200(p, {"       LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " RESELECT ER# ",
                      number.View(), " AS LATE EFFECT."});
  rec.flags.Set(GeneralFlag::kLateEffectReselected);
  return made;
}

// Whether a term of line `line` with an entry has the flag in `column`.
bool LineHasFlag(const TWorkRecord& rec, int line, size_t column) {
  for (int f = 1; f <= LastScanTerm(rec, line); ++f)
    if (HasEntry(rec, line, f) && CellFlag(rec, line, f, column)) return true;
  return false;
}

}  // namespace

void CheckLateEffect(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (!HasEntry(rec, rec.lineIndex, rec.termIndex)) return;
  const TConversionEntry& e = CellEntry(rec, rec.lineIndex, rec.termIndex);
  if (EntryNumber(e, entry::kLateEffectRecode) == "000000") return;
  if (EntryAt(e, entry::kLateEffectClass) != '1') {
    ApplyLateEffectRules(p);
    return;
  }
  if (rec.flags.IsSet(GeneralFlag::kConvertToLateEffect)) {
    RecodeToLateEffect(p);
    return;
  }
  const std::string_view date = rec.header.injuryDate.View();
  if (date == "        " || date.substr(6, 2) == "XX") {
    ApplyLateEffectRules(p);
    return;
  }
  if (MonthsFromInjuryToDeath(rec.header) < 12) return;
  WriteMessage200(p, "   INJURY DATE VS. DEATH DATE CAUSING RECODE.");
  RecodeToLateEffect(p);
}

void ApplyLateEffectRules(TPass200& p) {
  const TLateTerm t = IndexTerm(p.rec);
  if (ClassRules(p, t)) return;
  if (t.line == 1 || IsUnderOneYear(t.duration.View()) || t.lateClass == '4' || t.lateClass == '6') return;
  if (UpperLineRules(p, t)) return;
  CheckUpperSubanchors(p);
}

void CheckUpperSubanchors(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  const TLateTerm t = IndexTerm(rec);
  const int u = t.line - 1;
  if (t.lateClass == '2' && t.term == 1) {
    for (int line = 1; line <= u; ++line) {
      if (LineHasFlag(rec, line, entry::kLateEffectB)) {
        Recode(p, "   SUBANCHOR S20 ON UPPER LINE. ANCHOR IS '2'");
        return;
      }
    }
  }
  if (LastScanTerm(rec, u) == 0) return;
  if (t.lateClass == '5' && LineHasFlag(rec, u, entry::kLateEffectC))
    Recode(p, "   SUBANCHOR S30 ON UPPER LINE. ANCHOR IS '5'");
  else if (t.lateClass == '1' && LineHasFlag(rec, u, entry::kLateEffectECode))
    Recode(p, "   SUBANCHOR S40 ON UPPER LINE. ANCHOR IS '1'");
}

bool IsUnderOneYear(std::string_view d) {
  if (d.size() < 3) return false;
  if (d[0] < '2') return false;
  if (d[0] == '2') return d.substr(1, 2) < "12";
  return d != "772" && d != "773";
}

void RecodeToLateEffect(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (rec.flags.IsSet(GeneralFlag::kAids)) {
    WriteMessage200(p, "LATE EFFECT RECODE CANCELLED DUE TO AIDS FLAG");
    return;
  }
  const int age = rec.header.ageNumber;
  if ((age < 1 || age >= 200) && age != 999) {
    WriteMessage200(p, "   LATE EFFECT RECODE CANCELLED - LESS THAN ONE YEAR OLD");
    return;
  }
  if (EntryAt(CellEntry(rec, rec.lineIndex, rec.termIndex), entry::kLateEffectClass) == '1') {
    CountRule(p, "LATE EFFECTS: NATURE OF INJURY(N) CODE");
    rec.flags.Set(GeneralFlag::kLateEffectECodeNeeded);
  } else {
    CountRule(p, "LATE EFFECTS: DISEASE CONDITION");
  }
  const int made = ReselectLateEffectEntry(p, rec.lineIndex, rec.termIndex);
  if (made == 0) return;
  const TConversionEntry& e = rec.entries.At(made);
  if (EntryFlag(e, entry::kNECode) || EntryFlag(e, entry::kNCode) || EntryFlag(e, entry::kAccidentECode))
    rec.flags.Set(GeneralFlag::kConvertToLateEffect);
}

int ReselectAsLateEffect(TPass200& p, int line, int term) {
  ReselectLateEffectEntry(p, line, term);
  p.rec.flags.Set(GeneralFlag::kConvertToLateEffect);
  return 1;
}

int ReselectWorkTermAsLateEffect(TPass200& p) { return ReselectAsLateEffect(p, p.rec.workLine, p.rec.workTerm); }

}  // namespace plox::vorel200
