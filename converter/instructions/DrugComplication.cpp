// The drug-therapy complication: the condition for which a drug was given (the first term of the
// line above the therapy) recoded by the class that its DRUGCOMP.W99 record gives the therapy's
// code, and the ampersands that the cause of the therapy, the therapy or the recode then take.
#include <array>

#include "common/base/strfuns.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/PoisonSteps.h"

namespace plox::vorel200 {

namespace {

// Offsets in a DRUGCOMP.W99 record: the class of each therapy index, then the three recodes. The
// class of index 200 is the first character of recode 1.
constexpr size_t kClasses = 6;
constexpr size_t kRecodes = 206;
constexpr int kLastTherapyIndex = 200;
constexpr char kAmpersand = '5';

bool IsInjuryEntry(const TConversionEntry& e) {
  return EntryFlag(e, entry::kNCode) || EntryFlag(e, entry::kSecondNCode) || EntryFlag(e, entry::kNECode);
}
bool IsNoInjuryEntry(const TConversionEntry& e) {
  return EntryAt(e, entry::kNCode) == '0' && EntryAt(e, entry::kSecondNCode) == '0' && EntryAt(e, entry::kNECode) == '0';
}

void WriteAt(TPass200& p, std::string_view head, int line, int term, std::string_view label, std::string_view number) {
  WriteMessage200(p, {head, Digits2(line).View(), " TERM# ", Digits2(term).View(), label, number});
}

// The ampersands of a recoded complication: the cause of the therapy (and the therapy, for an
// injury recode) when lines follow the therapy, else the recode itself when it is no injury.
void PlaceComplicationAmpersands(TPass200& p, int a, int b, int c, int d) {
  TWorkRecord& rec = p.rec;
  const TConversionEntry& recode = CellEntry(rec, c, d);
  if (a < 9 && (rec.TermsOn(a + 1) > 0 || rec.TermsOn(kFirstPart2Line) > 0)) {
    const int last = rec.lastPart1Line;
    const int cause = rec.TermsOn(last) > 0 && a < last ? last : kFirstPart2Line;
    SetCellStatus(rec, cause, 1, kAmpersand);
    CheckToxicComplication(p, cause, 1);
    WriteMessage200(p, "      CAUSE FOR DRUG THERAPY PRECEDED WITH AN &");
    if (IsInjuryEntry(recode)) {
      SetCellStatus(rec, a, b, kAmpersand);
      WriteMessage200(p, "      RECODE IS INJURY, SO DRUG THERAPY PRECEDED WITH AN &");
    }
  } else if (IsNoInjuryEntry(recode)) {
    WriteMessage200(p, "      RECODE IS NOT INJURY, SO COMPLICATION RECODE PRECEDED WITH AN &");
    SetCellStatus(rec, c, d, kAmpersand);
  }
}

}  // namespace

int TherapyIndex(std::string_view code1) {
  long index = to_long(code1.substr(code1.empty() ? 0 : 1, 3));
  if (index >= 400) index -= 400;
  return index >= 0 && index <= kLastTherapyIndex ? static_cast<int>(index) : -1;
}

bool HasDrugComplication(TPass200& p, int line, int term) {
  std::array<char, kDrugCompSize> record{};
  return ReadDrugComplication(p, record, CellNumber(p.rec, line, term)) == 1;
}

bool RecodeDrugComplication(TPass200& p, int a, int b, int c, int d) {
  TWorkRecord& rec = p.rec;
  const FixedText<6> condition(CellNumber(rec, c, d));
  std::array<char, kDrugCompSize> record{};
  if (ReadDrugComplication(p, record, condition.View()) != 1) {
    WriteRejectReason(p, 2);
    return false;
  }
  WriteAt(p, "      COMPLICATION FOUND, LINE ", c, d, " ERN# ", condition.View());
  const int index = TherapyIndex(EntryField(CellEntry(rec, a, b), entry::kCode1, entry::kCodeWidth));
  if (index < 0) {
    WriteRejectReason(p, 2);
    return true;
  }
  const char recodeClass = record[kClasses + static_cast<size_t>(index)];
  const std::string_view recodes(record.data() + kRecodes, 3 * entry::kNumberWidth);
  if (recodeClass == '1' && recodes.substr(0, entry::kNumberWidth) == condition.View()) {
    WriteMessage200(p, "      COMPLICATION AND RECODE SAME, NO CHANGE TO ERN");
  } else if (recodeClass >= '1' && recodeClass <= '3') {
    const FixedText<6> recode(
        recodes.substr(static_cast<size_t>(recodeClass - '1') * entry::kNumberWidth, entry::kNumberWidth));
    rec.currentLine = c;
    rec.currentTerm = d;
    PutRecode(rec, c, d, recode.View(), ReselectRecode(p, recode.View()));
    WriteAt(p, "      LINE ", c, d, " CONVERTED TO ", recode.View());
  } else {
    WriteRejectReason(p, 2);
    return true;
  }
  PlaceComplicationAmpersands(p, a, b, c, d);
  if (a > 9) {
    WriteMessage200(p, "      DRUG THERAPY IN PART II NOT HANDLED.");
    WriteRejectReason(p, 2);
  }
  return true;
}

void CheckToxicComplication(TPass200& p, int line, int term) {
  const std::string_view group = EntryField(CellEntry(p.rec, line, term), entry::kCode1, 3);
  if (group.size() != 3 || group < "T51" || group > "T56") return;
  WriteMessage200(p, "      TOXIC COMPLICATION NOT HANDLED.");
  WriteRejectReason(p, 2);
}

}  // namespace plox::vorel200
