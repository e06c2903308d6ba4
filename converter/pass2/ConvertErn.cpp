// The recodes of a term's entity number by sex, duration, congenital condition and age.
#include "converter/pass2/ConvertErn.h"

#include "common/base/strfuns.h"
#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/Pass200.h"
#include "converter/pass2/RecordFlags.h"

namespace plox::vorel200 {

namespace {

using namespace entry;

// In minutes: 28 x 24 x 60.
constexpr int64_t kTwentyEightDays = 40320;

// The newest entry of the record, so the term being converted must be the one whose entry was
// appended last.
const TConversionEntry& CurrentEntry(const TWorkRecord& rec) { return rec.entries.At(rec.entries.Count()); }

std::string_view TermDuration(const TWorkRecord& rec) {
  return rec.durations.At(rec.currentLine, rec.currentTerm).code.View();
}

bool IsNone(std::string_view number) { return number == "000000"; }

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// A duration of three characters compared as text.
bool DurationIn(std::string_view duration, std::string_view low, std::string_view high) {
  // With three characters on both sides, text order is number order: "303" lies between "300" and
  // "304".
  return duration.size() == 3 && duration >= low && duration <= high;
}

char Unit(std::string_view code) { return code.empty() ? ' ' : code[0]; }
// The two characters after the unit; a code of fewer than three characters has none.
std::string_view Digits(std::string_view code) { return code.size() >= 3 ? code.substr(1, 2) : std::string_view(); }

// Proposes a number without selecting it. A candidate whose condition then fails stays until the
// next one overwrites it.
void SetCandidate(TWorkRecord& rec, std::string_view number) { rec.conversion.candidateNumber = number; }

// Makes the candidate the current number, so SetCandidate must have run before. The entry is not
// read here: CurrentEntry still answers the old one afterwards. `result` is handed back as it
// came.
int Reselect(TPass200& p, std::string_view basis, int result) {
  TConversionState& c = p.rec.conversion;
  WriteMessage200(p, {"                 RESELECT ER# ", c.candidateNumber.View(), basis});
  c.currentNumber = c.candidateNumber.View();
  c.reselected = '1';
  return result;
}

int RecodeForMale(TPass200& p, const TConversionEntry& e) {
  TWorkRecord& rec = p.rec;
  TConversionState& c = rec.conversion;
  const std::string_view male = EntryNumber(e, kMaleRecode);
  // A male recode of 200000 keeps the number and changes the sex to 'U' instead. The female-only
  // test asks for 'M', so it does not hit again when the same number is converted once more.
  const bool toUnknown = male == "200000";
  if (!toUnknown) c.currentNumber = male;
  CountRule(p, "SEX: RECODE FOR MALE");
  WriteMessage200(p, {"                 RESELECT ER# ", c.currentNumber.View(), " BASED UPON SEX"});
  c.reselected = '1';
  if (toUnknown) {
    rec.header.sex = 'U';
    WriteMessage200(p, {"                CHANGED SEX TO UNKNOWN ", "BASED UPON ER# ", c.currentNumber.View()});
  }
  return 1;
}

int RecodeByDuration(TPass200& p, std::string_view rule) {
  CountRule(p, rule);
  return ReselectByDuration(p);
}

int RecodeAsCongenital(TPass200& p, std::string_view rule) {
  CountRule(p, rule);
  return ReselectAsCongenital(p);
}

// Step 3 of the conversion step: true when the newborn number was selected.
bool RecodeNewborn(TPass200& p, const TConversionEntry& e) {
  TWorkRecord& rec = p.rec;
  const TWorkHeader& h = rec.header;
  const std::string_view newborn = e.ageRecodes[0].View();
  // With selector '0' the same slot holds the adult number, which RecodeByAge handles.
  if (IsNone(newborn) || newborn.empty() || EntryAt(e, kNewbornSelector) != '1') return false;
  const TGridPosition reverted = rec.conversion.newbornReverted;
  // Without this a term whose newborn number was reverted would have the same number selected
  // again.
  if (reverted.line == rec.currentLine && reverted.term == rec.currentTerm) return false;
  SetCandidate(rec, newborn);
  const std::string_view duration = TermDuration(rec);
  // The last two digits of ageNumber are the count, so 427 is a count of 27 and 303 a count of 3.
  bool select = h.ageUnit == '5' || h.ageUnit == '6' || InRange(h.ageNumber, 401, 427) ||
                InRange(h.ageNumber, 301, 303);
  if (!select && duration == "701") {
    // Asks the reselection step to check that the newborn number has a P code and to go back to
    // the previous number if not. Selections made by age or by duration 705 do not ask for it.
    rec.conversion.newbornRevert = '1';
    select = true;
  }
  if (!select && duration == "705") select = true;
  if (!select) {
    // No age at onset can be worked out from these values, so the newborn number is not taken.
    if (h.ageNumber == 999 || duration == "000" || duration == "099" || duration == "999" || duration == "   ")
      return false;
    // Age minus duration is the age at onset. Equal values give 0 and select; a duration longer
    // than the age gives a negative value and does not, nor does a difference of exactly 40320.
    const int64_t difference = AgeMinutes(h.ageUnit, h.ageNumber) - DurationMinutes(duration);
    select = difference >= 0 && difference < kTwentyEightDays;
  }
  if (select) ReselectByAge(p);
  return select;
}

}  // namespace

// Takes the last two digits as the count: 305 is 5 of the given unit.
int64_t AgeMinutes(char ageUnit, int ageNumber) {
  // An age in hours or minutes counts as none: the newborn recode takes those ages before.
  return ageUnit == '5' || ageUnit == '6' ? 0 : UnitMinutes(ageUnit, ageNumber % 100);
}

int64_t DurationMinutes(std::string_view duration) {
  const int64_t d = to_long(Digits(duration));
  // A count of 99 is taken as one unit, so "399" is as long as "301".
  return UnitMinutes(Unit(duration), d == 99 ? 1 : d);
}

int ConvertErn(TPass200& p) {
  TWorkRecord& rec = p.rec;
  // Both flags describe this call alone, so they are cleared before any recode can set them.
  rec.conversion.reselected = '0';
  rec.conversion.durationReselect = '0';
  // A 2 comes from the congenital recode and ends the step. After a 1 the age recodes are still
  // tried on the same entry, and one that applies replaces the number chosen by sex or duration.
  if (RecodeBySexAndDuration(p) == 2) return 1;
  if (RecodeNewborn(p, CurrentEntry(rec))) return 1;
  return RecodeByAge(p);
}

// Tries sex, short duration, long duration and then the congenital recode; the first that applies
// returns, so the order decides when several could.
int RecodeBySexAndDuration(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TConversionEntry& e = CurrentEntry(rec);
  if (EntryFlag(e, kFemaleOnly) && rec.header.sex == 'M') return RecodeForMale(p, e);

  const std::string_view duration = TermDuration(rec);
  const char unit = Unit(duration);
  const std::string_view digits = Digits(duration);
  const std::string_view shortRecode = EntryNumber(e, kShortDurationRecode);
  if (!IsNone(shortRecode) && EntryAt(e, kShortDurationSelector) == '1') {
    SetCandidate(rec, shortRecode);
    if (duration == "702") return RecodeByDuration(p, "DURATION: STATED AS ACUTE");
  }
  if (!IsNone(shortRecode) && EntryAt(e, kShortDurationSelector) == '0') {
    SetCandidate(rec, shortRecode);
    // Unit '3' is split without overlap: "300" to "304" and "399" count as short here, "305" to
    // "398" as long further down.
    if (unit == '4' || unit == '5' || unit == '6' || duration == "702" || duration == "706" || duration == "699" ||
        duration == "399" || DurationIn(duration, "300", "304"))
      return RecodeByDuration(p, "DURATION: STATED 4 WEEKS OR LESS");
  }
  const std::string_view longRecode = EntryNumber(e, kLongDurationRecode);
  if (!IsNone(longRecode) && EntryAt(e, kLongDurationSelector) == '1') {
    SetCandidate(rec, longRecode);
    if (duration == "703" || duration == "772") return RecodeByDuration(p, "DURATION: STATED AS CHRONIC");
  }
  if (!IsNone(longRecode) && EntryAt(e, kLongDurationSelector) == '0') {
    SetCandidate(rec, longRecode);
    // "000" is kept out of the first test. Within unit '2', "201" has its own test and "202"
    // passes by its digits, while "200" matches neither.
    if ((unit == '0' && digits != "00") || unit == '1' || (unit == '2' && digits > "01") || duration == "201" ||
        duration == "703" || duration == "701" || DurationIn(duration, "305", "398"))
      return RecodeByDuration(p, "DURATION: STATED MORE THAN 4 WEEKS");
  }
  return RecodeCongenital(p);
}

int RecodeCongenital(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TConversionEntry& e = CurrentEntry(rec);
  const std::string_view congenital = EntryNumber(e, kCongenitalRecode);
  const std::string_view duration = TermDuration(rec);
  const TWorkHeader& h = rec.header;
  if (IsNone(congenital) || congenital.empty()) return CheckRepetitiveUnknown(p);
  // Must come before the equality test, where an age of 99 would read as "099" and match.
  if (duration == "099" && h.ageNumber == 99) return CheckRepetitiveUnknown(p);
  SetCandidate(rec, congenital);
  // The age is compared as three digits: 45 becomes "000045", and its last three characters are
  // "045". The range check keeps the age within those three.
  if (duration == "701" || (h.ageNumber >= 0 && h.ageNumber <= 999 && duration == Digits6(h.ageNumber).View().substr(3)))
    return RecodeAsCongenital(p, "CONGENITAL: DURATION EQUAL AGE");
  // CompareDurationAgainstAge works on these two fields and leaves its answer in durationGreater.
  rec.firstDuration = duration;
  rec.secondDuration = h.ageCode3.View();
  CompareDurationAgainstAge(rec);
  // A count of 99 does not make a condition congenital, whatever the comparison says.
  if (rec.durationGreater == '1' && Digits(duration) != "99") {
    WriteMessage200(p, "   DURATION GREATER THAN AGE.  CONDITION CONGENITAL");
    return RecodeAsCongenital(p, "CONGENITAL: DURATION EQUAL AGE");
  }
  if (rec.currentLine == 1) return CheckRepetitiveUnknown(p);
  // A stated duration has to be in the same unit as the age before the line above is looked at;
  // "000" passes.
  if (duration != "000" && Unit(duration) != h.ageUnit) return CheckRepetitiveUnknown(p);
  const int above = rec.currentLine - 1;
  for (int term = 1; term <= rec.TermsOn(above) && term < kGridSize; ++term) {
    const int index = rec.entryIndex.At(above, term);
    // A term without an entry ends the search, even if later terms on that line have one.
    if (index == 0) break;
    if (EntryFlag(rec.entries.At(index), kCongenital))
      return RecodeAsCongenital(p, "CONGENITAL: ABOVE CONDITION CONGENITAL");
  }
  return CheckRepetitiveUnknown(p);
}

int CheckRepetitiveUnknown(TPass200& p) {
  TWorkRecord& rec = p.rec;
  // Matches by prefix, so both "R97  " and "R979 " count.
  if (!CurrentEntry(rec).codeSlots[1].View().starts_with("R97")) return 1;
  // Each part has its own flag. The first such term of a part sets it and stays; a second one in
  // the same part is deleted.
  char& unknown = rec.currentLine < kFirstPart2Line ? rec.conversion.part1Unknown : rec.conversion.part2Unknown;
  if (unknown != '1') {
    unknown = '1';
    return 1;
  }
  return DeleteRepetitiveUnknown(p);
}

int RecodeByAge(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TConversionEntry& e = CurrentEntry(rec);
  const char unit = rec.header.ageUnit;
  const int age = rec.header.ageNumber;
  const bool underTwo = unit >= '2' && unit <= '6';
  // Sets the candidate even when the age does not apply. The search below stops at the first slot
  // that does, which leaves that slot's number as the candidate for ReselectByAge.
  const auto tryRecode = [&](size_t slot, bool applies) {
    const std::string_view number = e.ageRecodes[slot].View();
    if (number.empty() || IsNone(number)) return false;
    SetCandidate(rec, number);
    return applies;
  };
  // Slot order is priority: at age 5 an adult number in slot 0 wins over a child number in slot 3.
  if ((EntryAt(e, kNewbornSelector) == '0' && tryRecode(0, unit == '1' || InRange(age, 2, 99))) ||
      tryRecode(1, unit == '3' || unit == '4' || unit == '5' || unit == '6' || InRange(age, 201, 211)) ||
      tryRecode(2, underTwo || age == 1) || tryRecode(3, underTwo || InRange(age, 1, 17)))
    return ReselectByAge(p);
  return SetRecordFlags(p);
}

int ReselectByDuration(TPass200& p) {
  p.rec.conversion.durationReselect = '1';
  return Reselect(p, " BASED UPON DURATION", 1);
}

// The 2 is what keeps ConvertErn from going on to the age recodes.
int ReselectAsCongenital(TPass200& p) { return Reselect(p, " AS CONGENITAL", 2); }

int ReselectByAge(TPass200& p) {
  const TConversionEntry& e = CurrentEntry(p.rec);
  // Slot 0 has no text here because its rule depends on the newborn selector.
  static constexpr std::string_view kSlotRules[4] = {"", "INFANT: AGE LESS THAN 1 YEAR",
                                                     "CONGENITAL: AGE LESS THAN 2 YEARS",
                                                     "CHILD: AGE LESS THAN 18 YEARS"};
  // Counts a rule for each slot that holds a number, not just the selected one: an entry with
  // infant and child numbers adds to both.
  for (size_t slot = 0; slot < e.ageRecodes.size(); ++slot) {
    const std::string_view number = e.ageRecodes[slot].View();
    if (number.empty() || IsNone(number)) continue;
    if (slot == 0)
      CountRule(p, EntryAt(e, kNewbornSelector) == '1' ? "NEWBORN: AGE LESS THAN 28 DAYS" : "ADULT: AGE AT LEAST 2 YEARS");
    else
      CountRule(p, kSlotRules[slot]);
  }
  return Reselect(p, " BASED UPON AGE", 1);
}

int DeleteRepetitiveUnknown(TPass200& p) {
  TWorkRecord& rec = p.rec;
  WriteMessage200(p, {"                 DELETE ER# ", rec.conversion.currentNumber.View(), " AS REPETITIVE UNKNOWN"});
  // The number stays in the cell and just its status changes. Without a cell at this position
  // nothing is marked, and the answer is 1 all the same.
  if (TEntityCell* cell = rec.entities.Mutable(rec.currentLine, rec.currentTerm)) cell->SetStatus('1');
  return 1;
}

}  // namespace plox::vorel200
