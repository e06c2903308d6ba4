// The conversion of one accepted line of a state input file into a certificate record, with the
// checks that replace a bad value by its unknown or blank value and list the problem.
#include <cstdio>

#include "common/base/strfuns.h"
#include "entry/batchfiles/clsImportExport.h"

namespace plox {

namespace {

namespace older = e10::older;

constexpr std::string_view kBadAge = "Invalid Age Specification (changed to unknown)";
constexpr std::string_view kBadManner = "Invalid Manner of Death (changed to blank)";
constexpr std::string_view kSurgeryAfterDeath = "Surgery Date greater than Date of Death (changed to unknown)";
constexpr std::string_view kBadSurgery = "Invalid Surgery Date (changed to unknown)";
constexpr std::string_view kBadInjuryDate = "Invalid Injury Date (changed to unknown)";
constexpr std::string_view kInjuryAfterDeath = "Injury Date greater than Date of Death (changed to unknown)";
constexpr std::string_view kBadDeathDate = "Invalid Date of Death (changed to unknown)";
constexpr std::string_view kBadTobacco = "Invalid Tobacco Use (changed to blank)";
constexpr std::string_view kBadAutopsy = "Inconsistent or Invalid Autopsy Performed/Findings (changed to blanks)";
constexpr std::string_view kBadTime = "Invalid Injury Time and/or Time 'Unit' (changed to unknown)";
constexpr std::string_view kNoTimeUnit = "WARNING - No time 'unit' with Time of Injury";
constexpr std::string_view kPlaceFromCode = "Missing Place of Injury Text (converted from coded value)";
constexpr std::string_view kUnknownDate = "99/99/9999";

bool AllBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text without its first apostrophe.
std::string WithoutFirstApostrophe(std::string text) {
  const size_t at = text.find('\'');
  if (at != std::string::npos) text.erase(at, 1);
  return text;
}

// A cause text as stored: without its first apostrophe, then without blanks at both ends.
std::string CauseText(std::string_view line, const E10Field& field) {
  return trim(WithoutFirstApostrophe(field.Read(line)));
}

// mm/dd/yyyy from an eight-character MMDDYYYY field.
std::string SlashedDate(std::string_view line, size_t pos) {
  const std::string d = E10Field{pos, 8}.Read(line);
  return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4);
}

// The age value: the digits-and-blanks field read as a number, else `otherwise`.
int AgeValue(std::string_view text, int otherwise) {
  int v = 0;
  bool any = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (!IsDigit(c)) return otherwise;
    v = v * 10 + (c - '0');
    any = true;
  }
  return any ? v : 0;
}

char SexOf(char c) {
  if (c == 'M' || c == '1') return 'M';
  if (c == 'F' || c == '2') return 'F';
  return 'U';
}

// A number made of the text's leading digits, "not a number" being a value of 0 that is not "00".
bool IsTimeNumber(std::string_view text) { return to_long(text) != 0 || text == "00"; }

bool AutopsyPairAccepted(char performed, char findings) {
  switch (performed) {
    case 'N': return findings == 'N' || findings == ' ' || findings == 'X';
    case 'Y': return findings == 'Y' || findings == 'N' || findings == 'U' || findings == ' ';
    case 'U':
    case ' ': return findings == 'N' || findings == 'U' || findings == ' ' || findings == 'X';
    default: return false;
  }
}

void SetFlagWhenOne(CertRecord& record, std::string_view line, const E10Field& field, uint32_t bit) {
  if (field.Read(line) == "1") record.SetFlag(bit, true);
}

// The fields that both layouts carry, each at its own place.
struct SharedFields {
  E10Field partTwo, injuryDescription, placeText, placeCode;
  E10Field incomplete, continuesIb, continuesIc, continuesId, continuesPartII, stateData;
};

constexpr SharedFields k2003Fields{e10::kPartTwo,      e10::kInjuryDescription, e10::kPlaceText,
                                   e10::kPlaceCode,    e10::kIncomplete,        e10::kContinuesIb,
                                   e10::kContinuesIc,  e10::kContinuesId,       e10::kContinuesPartII,
                                   e10::kStateData};
constexpr SharedFields kOlderFields{older::kPartTwo,     older::kInjuryDescription, older::kPlaceText,
                                    older::kPlaceCode,   older::kIncomplete,        older::kContinuesIb,
                                    older::kContinuesIc, older::kContinuesId,       older::kContinuesPartII,
                                    older::kStateData};

// Part II, the injury description, the place, the continuation flags and the state's own data;
// answers the place code.
char ReadSharedFields(std::string_view line, const SharedFields& f, CertRecord& r) {
  r.lines[4].text = WithoutFirstApostrophe(f.partTwo.Read(line));
  r.injuryDescription = WithoutFirstApostrophe(f.injuryDescription.Read(line));
  r.placeOfInjury = f.placeText.Read(line);
  SetFlagWhenOne(r, line, f.incomplete, kCertIncomplete);
  SetFlagWhenOne(r, line, f.continuesIb, kCertContinuedIb);
  SetFlagWhenOne(r, line, f.continuesIc, kCertContinuedIc);
  SetFlagWhenOne(r, line, f.continuesId, kCertContinuedId);
  SetFlagWhenOne(r, line, f.continuesPartII, kCertContinuedPartII);
  r.additionalInfo = f.stateData.Read(line);
  return f.placeCode.Read(line)[0];
}

}  // namespace

std::string TImportExport::DeathDateText(std::string_view line, E10LineKind kind) {
  const std::string year = e10::kDataYear.Read(line);
  if (kind != E10LineKind::Older) return e10::kDeathMonth.Read(line) + e10::kDeathDay.Read(line) + year;
  auto part = [&](const E10Field& field, int last) {
    const std::string text = field.Read(line);
    int v = 0;
    for (char c : text) {
      if (!IsDigit(c)) return 99;
      v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= last ? v : 99;
  };
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d", part(older::kDeathMonth, 12), part(older::kDeathDay, 31));
  return text + year;
}

ImportLine TImportExport::PrepareImportLine(std::string_view cleaned) {
  ImportLine in;
  in.kind = KindOfLine(cleaned.size());
  auto taken = [&](const E10Field& field) {
    return std::string(cleaned.size() > field.pos ? cleaned.substr(field.pos, field.width) : std::string_view());
  };
  in.injuryDate = taken(e10::kInjuryDate);
  in.surgeryDate = taken(e10::kSurgeryDate);
  in.line = PadE10Line(cleaned);
  in.deathDate = DeathDateText(in.line, in.kind);
  return in;
}

void TImportExport::ConvertImportRecord(const ImportLine& in, CertRecord& r, TImportListing& listing) const {
  const std::string_view line = in.line;
  const bool layout2003 = in.kind == E10LineKind::Layout2003;
  const bool demographic = in.kind == E10LineKind::Demographic;
  const bool olderLayout = in.kind == E10LineKind::Older;
  const std::string cert = r.certNumber.Str();
  auto list = [&](std::string_view message) { listing.Add(cert, message); };

  // 1. Age.
  {
    const E10Field code = olderLayout ? older::kAgeCode : e10::kAgeCode;
    const E10Field unitField = olderLayout ? older::kAgeUnit : e10::kAgeUnit;
    const E10Field valueField = olderLayout ? older::kAgeValue : e10::kAgeValue;
    const int unknownValue = olderLayout ? 99 : 999;
    int value = AgeValue(valueField.Read(line), unknownValue);
    const char unitChar = unitField.Read(line)[0];
    int unit = IsDigit(unitChar) ? unitChar - '0' : 9;
    const std::string codeText = code.Read(line);
    if (codeText == std::string(code.width, '0') || codeText.find(' ') != std::string::npos) {
      value = unknownValue;
      unit = 9;
      list(kBadAge);
    }
    int age = 9000 + value;
    std::string_view word = "UNKNOWN";
    switch (unit) {
      case 0: age = 1000 + value, word = "YEARS"; break;
      case 1: age = (olderLayout ? 1100 : 1000) + value, word = "YEARS"; break;
      case 2: age = 2000 + value, word = "MONTHS"; break;
      case 3: age = 3000 + value, word = "WEEKS"; break;
      case 4: age = 4000 + value, word = "DAYS"; break;
      case 5: age = 5000 + value, word = "HOURS"; break;
      case 6: age = 6000 + value, word = "MINUTES"; break;
      default: break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", age);
    r.age = text;
    r.ageUnit = word;
  }

  if (olderLayout) {
    // 2. Fields of the older layout.
    r.sex = std::string(1, SexOf(older::kSex.Read(line)[0]));
    switch (older::kMannerOfDeath.Read(line)[0]) {
      case '1': r.mannerOfDeath = "A"; break;
      case '2': r.mannerOfDeath = "S"; break;
      case '3': r.mannerOfDeath = "H"; break;
      case '4': r.mannerOfDeath = "P"; break;
      case '5': r.mannerOfDeath = "C"; break;
      case '6': r.mannerOfDeath = " "; break;
      case '7': r.mannerOfDeath = "N"; break;
      default: break;
    }
    r.dateOfSurgery = SlashedDate(line, older::kSurgeryDate.pos);
    for (int i = 0; i < 4; ++i) {
      r.lines[i].text = CauseText(line, older::kCauseText[i]);
      r.lines[i].duration = older::kCauseDuration[i].Read(line);
    }
    // The last character of line Id carries the Part II continuation mark.
    std::string lineId = r.lines[3].text.Str();
    if (lineId == "1" || lineId == "0") {
      lineId.clear();
    } else if (lineId.size() == older::kCauseText[3].width && (lineId.back() == '1' || lineId.back() == '0')) {
      lineId.back() = ' ';
    }
    r.lines[3].text = lineId;
    if (older::kInjuryDate.Read(line) == "01010000") {
      list(kBadInjuryDate);
      r.dateOfInjury = kUnknownDate;
    } else {
      r.dateOfInjury = SlashedDate(line, older::kInjuryDate.pos);
    }
    const char atWork = older::kInjuryAtWork.Read(line)[0];
    if (atWork == 'Y' || atWork == 'N') r.injuryAtWork = std::string(1, atWork);
    r.activity = older::kActivity.Read(line);
  } else {
    // 3. Fields of the 2003 layout and its demographic variant.
    r.sex = std::string(1, SexOf(e10::kSex.Read(line)[0]));
    const char manner = e10::kMannerOfDeath.Read(line)[0];
    if (char_in_set(manner, "NASHPC ")) {
      r.mannerOfDeath = std::string(1, manner);
    } else {
      list(kBadManner);
      r.mannerOfDeath = " ";
    }
    const int surgery = CheckImportDate(in.surgeryDate, in.deathDate);
    if (layout2003 && surgery != 0) {
      list(surgery == 5 ? kSurgeryAfterDeath : kBadSurgery);
      r.dateOfSurgery = kUnknownDate;
    } else if (e10::kSurgeryDate.Read(line) == "99999999") {
      r.dateOfSurgery = " ";
    } else {
      r.dateOfSurgery = SlashedDate(line, e10::kSurgeryDate.pos);
    }
    for (int i = 0; i < 4; ++i) {
      r.lines[i].text = CauseText(line, e10::kCauseText[i]);
      r.lines[i].duration = e10::kCauseDuration[i].Read(line);
    }
    if (e10::kInjuryDate.Read(line) == "01010000") {
      list(kBadInjuryDate);
      r.dateOfInjury = kUnknownDate;
    } else {
      const int injury = CheckImportDate(in.injuryDate, in.deathDate);
      if (layout2003 && injury != 0) {
        list(injury == 5 ? kInjuryAfterDeath : kBadInjuryDate);
        r.dateOfInjury = kUnknownDate;
      } else {
        r.dateOfInjury = SlashedDate(line, e10::kInjuryDate.pos);
      }
    }
    const char atWork = e10::kInjuryAtWork.Read(line)[0];
    if (char_in_set(atWork, "YNUX")) r.injuryAtWork = std::string(1, atWork);
    r.activity = e10::kActivity.Read(line);
  }

  // 4. Date of death.
  if (CheckImportDate(in.deathDate, in.deathDate) != 0 && !demographic) {
    list(kBadDeathDate);
    r.dateOfDeath = kUnknownDate;
  } else {
    const std::string& d = in.deathDate;
    r.dateOfDeath = E10Field{0, 2}.Read(d) + "/" + E10Field{2, 2}.Read(d) + "/" + e10::kDataYear.Read(line);
  }

  char placeCode = ' ';
  if (layout2003) {
    // 5. The rest of a 2003-layout line.
    placeCode = ReadSharedFields(line, k2003Fields, r);
    const char tobacco = e10::kTobaccoUse.Read(line)[0];
    if (char_in_set(tobacco, "NYPUC ")) {
      r.tobaccoUse = std::string(1, tobacco);
    } else {
      list(kBadTobacco);
      r.tobaccoUse = " ";
    }
    r.pregnancy = e10::kFemaleStatus.Read(line);
    r.transportInjury = e10::kTransportInjury.Read(line);
    r.certifier = e10::kCertifier.Read(line);
    r.femeditF = e10::kFemeditF.Read(line);
    r.auxFile = e10::kAuxFile.Read(line);
    const char performed = e10::kAutopsyPerformed.Read(line)[0];
    const char findings = e10::kAutopsyFindings.Read(line)[0];
    if (AutopsyPairAccepted(performed, findings)) {
      r.autopsyPerformed = std::string(1, performed);
      r.autopsyFindings = std::string(1, findings);
    } else {
      list(kBadAutopsy);
      r.autopsyPerformed = " ";
      r.autopsyFindings = " ";
    }

    // Injury time.
    const std::string h = e10::kInjuryHour.Read(line);
    const std::string m = e10::kInjuryMinute.Read(line);
    const std::string t = e10::kInjuryTime.Read(line);
    const char u = e10::kTimeUnit.Read(line)[0];
    r.timeOfInjury = h + ":" + m;
    r.timeOfInjuryUnit = std::string(1, u);
    if (t == "9999") {
      r.timeOfInjuryUnit = " ";
    } else {
      const long hv = to_long(h);
      const long mv = to_long(m);
      const bool hBlank = h == "  ";
      const bool mBlank = m == "  ";
      const bool hNumber = IsTimeNumber(h);
      const bool mNumber = IsTimeNumber(m);
      const bool bad = hv > 23 || mv > 59 || (AllBlank(t) && u != ' ') || (hBlank && !mBlank) ||
                       (!hBlank && mBlank) || !char_in_set(u, " APM") || ((u == 'A' || u == 'P') && hv > 12) ||
                       (!hNumber && mv != 0) || (hv != 0 && !mNumber) ||
                       (!hNumber && !mNumber && !hBlank && !mBlank) || ((line[856] == ' ') != (line[857] == ' '));
      if (bad) {
        list(kBadTime);
        r.timeOfInjury = "99:99";
        r.timeOfInjuryUnit = " ";
      } else if (u == ' ' && !AllBlank(t)) {
        list(kNoTimeUnit);
      }
    }
  } else {
    // 6. The rest of an older-layout or demographic line (blanks on a demographic line).
    placeCode = ReadSharedFields(line, kOlderFields, r);
    r.occupation = older::kOccupation.Read(line);
    r.industry = older::kIndustry.Read(line);
    r.education = older::kEducation.Read(line);
  }

  // 7. Place of injury.
  r.placeOfInjury = trim(r.placeOfInjury.View());
  if (r.placeOfInjury.Empty() && placeCode != ' ' && !demographic) {
    r.placeOfInjury = e10::PlaceTextOfCode(placeCode);
    list(kPlaceFromCode);
  }

  // 8.
  r.lines[4].text = trim(r.lines[4].text.View());
  r.injuryDescription = trim(r.injuryDescription.View());
}

}  // namespace plox
