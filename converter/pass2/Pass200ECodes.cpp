// The conversions of an external-cause code while the output phase places it: the late-effect,
// manner-of-death, homicide, on-road, off-road and V899 rules, each taking its replacement from
// the E-code conversion table ECCVTIN.W99, and the nature-of-injury code an E-code receives.
// Every code range is compared as text over the code's first three characters.
#include "common/base/strfuns.h"
#include "converter/pass2/OutputPhase.h"

namespace plox::vorel200 {

namespace {

// The ECCVTIN record: seven fields of five characters.
constexpr size_t kFieldWidth = 5;

// A field whose first character is '0' (or, where `blankToo`, a blank) has no variant.
bool HasVariant(std::string_view field, bool blankToo = false) {
  if (field.empty() || field[0] == '0') return false;
  return !(blankToo && field[0] == ' ');
}

// A code shorter than three characters comes back as it is, so it compares as the shorter text.
std::string_view First3(std::string_view code) { return code.substr(0, 3); }
// Both ends belong to the range, and what follows the third character plays no part: X749 has the
// head X74 and so lies in X72 to X74.
bool InRange(std::string_view code, std::string_view low, std::string_view high) {
  const std::string_view head = First3(code);
  return head >= low && head <= high;
}

// Gives the slot itself, not a copy, so a rule that assigns to it changes the record and the next
// rule starts from the new code. A line index outside 1 to 3 falls back to slot 0.
FixedText<5>& CodeK(TWorkRecord& rec) {
  const int k = rec.lineIndex >= 1 && rec.lineIndex <= 3 ? rec.lineIndex : 0;
  return rec.outputCodes[static_cast<size_t>(k)];
}

std::string_view WorkNumber(const TWorkRecord& rec) { return rec.entities.At(rec.workLine, rec.workTerm).Number(); }

// Looks `code` up: true when found (the conversion record then holds its fields).
bool LookUp(TPass200& p, std::string_view code) {
  // Each look-up overwrites the one conversion record in the work record, so its fields must be
  // used before the next look-up.
  p.rec.eCodeConversion.lookUp = code.substr(0, kFieldWidth);
  return LookUpEcCvtin(p);
}

// The code becomes `replacement` and the message `text` + the new code is written.
void Replace(TPass200& p, FixedText<5>& code, std::string_view replacement, std::string_view text) {
  // The assignment comes first because the message shows the code after the change.
  code = replacement;
  WriteMessage200(p, {text, code.View()});
}

// Such a code is exempt from the undetermined, suicide and homicide conversions while the flag is
// set.
bool W78ToW80WithECode(const TPass200& p, std::string_view code) {
  return InRange(code, "W78", "W80") && p.rec.flags.IsSet(GeneralFlag::kECodePresent);
}

// Age units 2 to 6 make a child whatever the number is; with another unit the number must lie in 0
// to 17.
bool IsChild(const TWorkHeader& h) {
  return (h.ageUnit >= '2' && h.ageUnit <= '6') || (h.ageNumber >= 0 && h.ageNumber <= 17);
}

}  // namespace

// Five question marks count as an E-code too, so a code that is still unknown passes through the
// conversion rules and is itself looked up in the table.
bool IsECode(std::string_view code) {
  return (!code.empty() && code[0] >= 'V' && code[0] <= 'Y') || code.substr(0, 5) == "?????";
}

// Text order equals number order here because both sides have six digits; input beyond the sixth
// character is cut off.
bool IsExternalCauseErn(std::string_view ern) {
  const std::string_view n = ern.substr(0, 6);
  return (n >= "900458" && n <= "900562") || (n >= "905149" && n <= "905216");
}

bool ReadEcCvtinRecord(TPass200& p, std::span<char> record, std::string_view code) {
  if (record.size() < kEcCvtinSize) return false;
  // The key is brought to exactly five characters, so W19 is looked up with two blanks behind it.
  std::string key(code.substr(0, kFieldWidth));
  key.resize(kFieldWidth, ' ');
  return LookUpTableRecord(p, Pass200Table::kEccvtin, key, record);
}

// On a failed look-up only the found mark changes and reject reason 8 is written. The seven fields
// then still hold the previous code's values, so a caller must test the result before it reads
// them.
bool LookUpEcCvtin(TPass200& p) {
  TECodeConversion& c = p.rec.eCodeConversion;
  char record[kEcCvtinSize];
  if (!ReadEcCvtinRecord(p, record, c.lookUp.View())) {
    c.found = '0';
    WriteRejectReason(p, 8);
    return false;
  }
  c.found = '1';
  const std::string_view r(record, kEcCvtinSize);
  // The order of these pointers is the layout of the record: field i starts at character 5 * i, so
  // the N-code, number 5, is read from character 25. Reordering them would mix up the variants.
  FixedText<5>* fields[] = {&c.eCode, &c.suicide, &c.homicide, &c.undetermined, &c.lateEffect, &c.nCode, &c.alternative};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = r.substr(i * kFieldWidth, kFieldWidth);
  return true;
}

// Counts both dates in months since 1900 and calls the injury old from a difference of 12. With
// death in March 2003 (1239) and injury in March 2002 (1227) it is old; a death in February gives
// 11 and is not. A missing injury month or year, or XX as the last two digits of the year, answers
// 0.
int IsOldInjury(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TWorkHeader& h = rec.header;
  if (h.injuryMonth == 0 || h.injuryYear == 0 || h.injuryDate.View().substr(6, 2) == "XX") return 0;
  long death = (to_long(h.year.View()) - 1900) * 12;
  // A death month outside 1 to 12 adds nothing, so the death counts as month 0 of its year and the
  // injury seems more recent rather than older.
  if (h.deathMonth >= 1 && h.deathMonth <= 12) death += h.deathMonth;
  long injury = (static_cast<long>(h.injuryYear) - 1900) * 12;
  if (h.injuryMonth >= 1 && h.injuryMonth <= 12) injury += h.injuryMonth;
  if (death - injury < 12) return 0;
  // The flag stays set after the call, and UseLateEffectECode acts on it as well.
  rec.flags.Set(GeneralFlag::kLateEffectECodeNeeded);
  return 1;
}

// Turns the E-code in code 1 into a pair: its nature-of-injury code in code 1 and the E-code
// itself in code 2. An old injury first changes the E-code to its late-effect variant, so W19
// becomes Y86 and the N-code is then the one listed for Y86.
int AddNCode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  FixedText<5>& code1 = rec.termCodes[1];
  // The step gives an E-code its nature of injury; any other code 1 has none to give.
  if (!IsECode(code1.View())) return 1;
  const TECodeConversion& c = rec.eCodeConversion;
  if (IsOldInjury(p) == 1) {
    if (!LookUp(p, code1.View())) return 1;
    if (HasVariant(c.lateEffect.View(), true)) {
      Replace(p, code1, c.lateEffect.View(), "USE LATE EFFECT CODE. NEW E-CODE: ");
      CountRule(p, "LATE EFFECTS: E-CODE (E CONVERSION TBL)");
    }
  }
  // The look-up is repeated because code 1 may have just changed; the fields held so far belong to
  // the code before it.
  if (!LookUp(p, code1.View())) return 1;
  // The E-code must be saved before the next line overwrites code 1.
  rec.termCodes[2] = code1.View();
  // A blank N-code field counts as none here, as one beginning with 0 does, and T149 takes its
  // place.
  code1 = HasVariant(c.nCode.View(), true) ? c.nCode.View() : std::string_view("T149 ");
  rec.flags.Set(GeneralFlag::kNCodeFound);
  WriteMessage200(p, "                N-CODE ADDED");
  return 1;
}

int UseLateEffectECode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const bool wanted = rec.flags.IsSet(GeneralFlag::kLateEffectECodeNeeded) ||
                      rec.flags.IsSet(GeneralFlag::kLateEffectECodeEntry) ||
                      rec.flags.IsSet(GeneralFlag::kConvertToLateEffect);
  FixedText<5>& code = CodeK(rec);
  // The upper end is exclusive, so Y89 still converts and Y90 does not. Five question marks sort
  // below V00 and are left alone.
  if (!wanted || First3(code.View()) < "V00" || First3(code.View()) >= "Y90") return 1;
  if (!LookUp(p, code.View()) || !HasVariant(rec.eCodeConversion.lateEffect.View())) return 1;
  Replace(p, code, rec.eCodeConversion.lateEffect.View(), "USE LATE EFFECT CODE. NEW E-CODE: ");
  CountRule(p, "LATE EFFECTS: E-CODE (E CONVERSION TBL)");
  // Once one code has been converted, this flag alone makes the rule apply to the codes that
  // follow.
  rec.flags.Set(GeneralFlag::kConvertToLateEffect);
  return 1;
}

// Answers 0 only for manner H, which leaves the homicide conversion to the caller; every other
// path answers 1, meaning that the manner has been dealt with here.
int RecodeECodeByManner(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TWorkHeader& h = rec.header;
  FixedText<5>& code = CodeK(rec);
  const TECodeConversion& c = rec.eCodeConversion;
  const long n = to_long(WorkNumber(rec));
  // For these numbers a blank manner changes nothing, and S, A and C go on to the switch below.
  // Any other manner, H included, is converted as homicide right here, and the answer 1 keeps the
  // caller from doing it again.
  if (n >= 900583 && n <= 900589) {
    if (h.manner == ' ') return 1;
    if (h.manner != 'S' && h.manner != 'A' && h.manner != 'C') {
      RecodeHomicideECode(p);
      return 1;
    }
  }
  // The manner is changed in the header, not in a local copy, so it also holds for the codes
  // placed later.
  if (n >= 900267 && n <= 900272 && h.manner == ' ') h.manner = 'C';
  // These numbers keep their code under every manner; even H answers 1 here, so no homicide
  // conversion follows.
  if (n >= 900243 && n <= 900248) return 1;

  switch (h.manner) {
    case 'H':
      return 0;
    case 'C':
      if (!IsECode(code.View()) || W78ToW80WithECode(p, code.View())) return 1;
      if (!LookUp(p, code.View()) || !HasVariant(c.undetermined.View())) return 1;
      Replace(p, code, c.undetermined.View(), "UNDETERMINED TYPE ACCIDENT. NEW E-CODE: ");
      rec.echo.Set(EchoFlag::kUndeterminedCause);
      return 1;
    case 'A': {
      const std::string_view head = First3(code.View());
      const bool listed = InRange(code.View(), "X72", "X74") || InRange(code.View(), "Y22", "Y24") || head == "X99";
      if (!IsECode(code.View()) || !listed) return 1;
      if (!LookUp(p, code.View()) || !HasVariant(c.alternative.View())) return 1;
      Replace(p, code, c.alternative.View(), "UNDETERMINED EXTERNAL CAUSE. E-CODE CONVERTED: ");
      rec.echo.Set(EchoFlag::kUndeterminedCause);
      return 1;
    }
    case 'S': {
      if (!IsECode(code.View()) || W78ToW80WithECode(p, code.View())) return 1;
      if (!LookUp(p, code.View()) || !HasVariant(c.suicide.View())) return 1;
      // The age is tested after the look-up, so the message appears only where a suicide code was
      // available. Eleven months is caught by its unit, although its number 11 is above 5.
      if ((h.ageUnit >= '2' && h.ageUnit <= '6') || h.ageNumber < 5) {
        WriteMessage200(p, "SUICIDE INDICATED BUT DECEDENT LESS THAN 5 YEARS OLD. NO CHANGE");
        return 1;
      }
      // This must be noted before the code is overwritten. With place digit 0, 5, 6, 7 or 8 the
      // formerly unknown code gets a question mark as fifth character, so X838 becomes X838?.
      const bool unknownCode = code == std::string_view("?????");
      code = c.suicide.View();
      if (unknownCode && std::string_view("05678").find(h.placeDigit) != std::string_view::npos && code.Length() == 5)
        code.SetAt(4, '?');
      WriteMessage200(p, {"SUICIDE INDICATED. NEW E-CODE: ", code.View()});
      rec.echo.Set(EchoFlag::kSuicideCode);
      return 1;
    }
    default:
      return 1;
  }
}

int RecodeHomicideECode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  FixedText<5>& code = CodeK(rec);
  if (!IsECode(code.View()) || W78ToW80WithECode(p, code.View())) return 1;
  // Child abuse is settled before the table is consulted, so it needs no entry there. An adult
  // with the same flag takes the table's homicide variant.
  if (IsChild(rec.header) && rec.flags.IsSet(GeneralFlag::kY07)) {
    std::string changed(code.View());
    changed.resize(5, ' ');
    // Only four characters are replaced; the fifth stays as it was.
    changed.replace(0, 4, "Y079");
    Replace(p, code, changed, "HOMICIDE/CHILD ABUSE INDICATED. NEW E-CODE ");
    rec.echo.Set(EchoFlag::kHomicideCode);
    return 1;
  }
  if (!LookUp(p, code.View()) || !HasVariant(rec.eCodeConversion.homicide.View())) return 1;
  Replace(p, code, rec.eCodeConversion.homicide.View(), "HOMICIDE INDICATED. NEW E-CODE: ");
  rec.echo.Set(EchoFlag::kHomicideCode);
  return 1;
}

int AssumeOnRoad(TPass200& p) {
  TWorkRecord& rec = p.rec;
  FixedText<5>& code = CodeK(rec);
  const bool listed = InRange(code.View(), "W29", "W31") || First3(code.View()) == "W24";
  // The number is compared as text and the limit is included: 900131 converts, 900132 does not.
  if (rec.header.placeDigit != '5' || !listed || WorkNumber(rec) > std::string_view("900131")) return 1;
  if (!LookUp(p, code.View()) || !HasVariant(rec.eCodeConversion.alternative.View())) return 1;
  Replace(p, code, rec.eCodeConversion.alternative.View(), "ASSUME ON ROAD. NEW E-CODE: ");
  return 1;
}

int AssumeOffRoad(TPass200& p) {
  TWorkRecord& rec = p.rec;
  FixedText<5>& code = CodeK(rec);
  const char place = rec.header.placeDigit;
  // Digit 5 is absent because it belongs to AssumeOnRoad, so at most one of the two rules can
  // change a code.
  if (place == ' ' || std::string_view("0123467").find(place) == std::string_view::npos) return 1;
  if (!IsECode(code.View()) || (code == std::string_view("?????") && place == '3')) return 1;
  if (!LookUp(p, code.View()) || !HasVariant(rec.eCodeConversion.alternative.View())) return 1;
  Replace(p, code, rec.eCodeConversion.alternative.View(), "ASSUME OFF ROAD. NEW E-CODE: ");
  return 1;
}

int RecodeV899(TPass200& p) {
  TWorkRecord& rec = p.rec;
  FixedText<5>& code = CodeK(rec);
  if (rec.header.placeDigit != '4' || code.View().substr(0, 4) != "V899") return 1;
  const std::string_view n = WorkNumber(rec);
  std::string changed(code.View());
  // Needs no table: numbers 904724 to 904733 give V877, the others V892, and a fifth character is
  // kept.
  changed.replace(0, 4, n >= "904724" && n <= "904733" ? "V877" : "V892");
  code = changed;
  WriteMessage200(p, "RECODE V899 BASED ON PLACE OF INJURY CODE");
  return 1;
}

}  // namespace plox::vorel200
