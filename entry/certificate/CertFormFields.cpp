/*
 * Describes the form's controls as constant rows and turns a control id into a bounded window on
 * the matching buffer of a certificate record. FieldOf reads the width from the control's row,
 * picks the record member in a switch and lets Ref pair that width with the buffer's capacity. The
 * resulting CertFieldRef borrows the record's memory, so View and Set work directly on the record
 * and the record must outlive it. Neither of them applies the row's trimming or upper-case flags;
 * they move characters as they are given. The rows are constant, so the only state that changes
 * here is the record passed in.
 */
#include "entry/certificate/CertFormFields.h"

#include <cstring>

namespace plox {

namespace {

// Masks of text fields: one optional character per position, literals left out, blank shown as a
// space.
#define PLOX_C10 "cccccccccc"
// Adjacent string literals are joined by the compiler, so each macro yields one literal with that
// many mask positions. The macros are undefined again below, once the constants have been built.
#define PLOX_C30 PLOX_C10 PLOX_C10 PLOX_C10
#define PLOX_C120 PLOX_C30 PLOX_C30 PLOX_C30 PLOX_C30
#define PLOX_C240 PLOX_C120 PLOX_C120
// The number in each constant's name is its count of mask positions, and it has to agree with the
// maximum length in the rows that use it.
constexpr const char* kText1 = "c;0; ";
constexpr const char* kText10 = PLOX_C10 ";0; ";
constexpr const char* kText20 = PLOX_C10 PLOX_C10 ";0; ";
constexpr const char* kText30 = PLOX_C30 ";0; ";
// 30 + 10 + 10 positions give 50.
constexpr const char* kText50 = PLOX_C30 PLOX_C10 PLOX_C10 ";0; ";
constexpr const char* kText120 = PLOX_C120 ";0; ";
constexpr const char* kText240 = PLOX_C240 ";0; ";
// 240 + 10 positions give 250.
constexpr const char* kText250 = PLOX_C240 PLOX_C10 ";0; ";
#undef PLOX_C240
#undef PLOX_C120
#undef PLOX_C30
#undef PLOX_C10

// Here the middle part is 1, which keeps the literals in the text. The maximum lengths therefore
// count the separators: 5 for MM/DD, 10 for MM/DD/YYYY and 5 for HH:MM.
constexpr const char* kDayMonth = "99/99;1; ";
constexpr const char* kFullDate = "99/99/9999;1; ";
constexpr const char* kClock = "99:99;1; ";

// Short names keep the table rows readable. The three date rows use B, since a partly filled date
// can begin with blanks; the other rows use R, which leaves leading blanks alone.
constexpr CertTrim R = CertTrim::Right;
constexpr CertTrim B = CertTrim::Both;
constexpr const char* kDurationHint = "Time between onset and death";

// control, name, mask, max length, field, width, to record, upper, masked, panel 2, tab stop,
// line, label, hint, help
constexpr std::array<CertFieldDef, kCertControlCount> kFields = {{
    {kCertVal, "CertVal", "999999;0; ", 6, "CERT_NMB", 6, R, false, true, false, true, 1, "Certificate: ",
     "Certificate Number: 0-999999", 4},
    {kSexVal, "SexVal", kText1, 1, "SEX", 1, R, true, true, false, true, 1, "Sex: ", "Decedant's Sex: M, F, or U", 5},
    {kDODVal, "DODVal", kDayMonth, 5, "D_OF_DEATH", 10, B, true, true, false, true, 1, "Date of Death:",
     "Date of Death: MM/DD", 6},
    {kAgeVal, "AgeVal", "999;0; ", 3, "AGE", 4, R, true, true, false, true, 2, "Age: ", "Decedant's Age", 7},
    {kUnitVal, "UnitVal", kText10, 10, "", 10, R, true, true, false, true, 2, "Unit: ", "Age Units: ? for list", 9},
    {kCause1aVal, "Cause1aVal", kText120, 120, "DESCR_LIN1", 120, R, true, true, false, true, 3, "Ia: ",
     "Cause of Death Part I Line A", 101},
    {kDur1aVal, "Dur1aVal", kText20, 20, "DURATION1", 20, R, true, true, false, true, 3, "", kDurationHint, 0},
    {kCause1bVal, "Cause1bVal", kText120, 120, "DESCR_LIN2", 120, R, true, true, false, true, 4, "Ib: ",
     "Cause of Death Part I Line B", 101},
    {kDur1bVal, "Dur1bVal", kText20, 20, "DURATION2", 20, R, true, true, false, true, 4, "", kDurationHint, 0},
    {kCause1cVal, "Cause1cVal", kText120, 120, "DESCR_LIN3", 120, R, true, true, false, true, 5, "Ic: ",
     "Cause of Death Part I Line C", 101},
    {kDur1cVal, "Dur1cVal", kText20, 20, "DURATION3", 20, R, true, true, false, true, 5, "", kDurationHint, 0},
    {kCause1dVal, "Cause1dVal", kText120, 120, "DESCR_LIN4", 120, R, true, true, false, true, 6, "Id: ",
     "Cause of Death Part I Line D", 101},
    {kDur1dVal, "Dur1dVal", kText20, 20, "DURATION4", 20, R, true, true, false, true, 6, "", kDurationHint, 0},
    {kCause2Val, "Cause2Val", kText240, 240, "DESCR_LIN5", 240, R, true, true, false, true, 7, "II: ",
     "Cause of Death Part II", 101},
    {kAutPerfVal, "AutPerfVal", kText1, 1, "AUT_PERF", 1, R, true, true, false, true, 8, "Was an Autopsy Performed?:",
     "Aut. Performed: Y, N, U or Blank", 249},
    {kAutFindVal, "AutFindVal", kText1, 1, "AUT_FIND", 1, R, true, true, false, true, 8,
     "Were Autopsy Findings Available?:", "Aut. Findings: Y, N, U or Blank", 249},
    {kTobUseVal, "TobUseVal", kText1, 1, "TOB_USE", 1, R, true, true, false, true, 8,
     "Tobacco Use Contribute to Death?:", "? for list", 246},
    {kIfFemVal, "IfFemVal", kText1, 1, "IF_FEMALE", 1, R, true, true, false, true, 9, "Pregnancy:", "? for list", 247},
    {kMODVal, "MODVal", kText1, 1, "MAN_OF_D", 1, R, true, true, false, true, 9, "Manner of Death: ",
     "Manner of Death: ? for list", 210},
    {kDOSVal, "DOSVal", kFullDate, 10, "D_OF_SUR", 10, B, true, true, false, true, 9, "Date of Surgery:",
     "Date of Surgery: MM/DD/YYYY", 101},
    {kActCodeVal, "ActCodeVal", kText1, 1, "ACTIVITY", 1, R, true, true, false, true, 9, "Activity Code: ",
     "Activity Code: ? for list", 171},
    {kDOIVal, "DOIVal", kFullDate, 10, "D_OF_INJ", 10, B, true, true, false, true, 10, "Date of Injury:  ",
     "Injury Date: MM/DD/YYYY", 101},
    {kTimeInjVal, "TimeInjVal", kClock, 5, "INJ_TIME", 5, R, true, true, false, true, 10, "Time of Injury:",
     "Injury Time: HH:MM", 250},
    {kTimeUnitVal, "TimeUnitVal", kText1, 1, "TIME_UNIT", 1, R, true, true, false, true, 10, "",
     "Time Unit: A, P, or M", 0},
    {kIAWVal, "IAWVal", kText1, 1, "I_AT_W_CD", 1, R, true, true, false, true, 10, "Injury at Work?:  ",
     "Injury at Work: Y, N, U or Blank", 101},
    {kPOIVal, "POIVal", kText50, 50, "PLAC_OF_IN", 50, R, true, true, false, true, 11, "Place of Injury: ",
     "Place of Injury", 198},
    {kInjuryDescVal, "InjuryDescVal", kText250, 250, "INJ_DESCR", 250, R, true, true, false, true, 12,
     "Injury Description:", "Describe how injury occurred", 101},
    {kTransInjVal, "TransInjVal", kText30, 30, "TRANS_INJ", 30, R, true, true, false, true, 13,
     "Transportation Injury, Specify:", "? for list, optional", 248},
    {kCertifierVal, "CertifierVal", kText30, 30, "CERTIFIER", 30, R, true, true, false, true, 14, "Certifier:",
     "? for list, optional", 173},
    {kStateSpecVal, "StateSpecVal", kText30, 30, "ADDT_INF", 30, R, true, true, false, true, 14,
     "State-Specific Data:", "User-defined information", 212},
    {kEndOfRecordCtrl, "EndOfRecordCtrl", "", 0, "", 0, R, false, true, false, true, 0, "", "", 0},
    {kOccupationEdit, "OccupationEdit", kText120, 120, "OCC", 120, R, true, true, true, false, 0, "Occupation:",
     "Occupation Literal", 0},
    {kIndustryEdit, "IndustryEdit", kText120, 120, "IND", 120, R, true, true, true, false, 0, "Industry:",
     "Industry Literal", 0},
    {kEducationEdit, "EducationEdit", "99;0; ", 2, "ED", 2, R, true, true, true, false, 0, "Education:",
     "Education: ? for list", 0},
}};

// N is deduced from the member's type, so the capacity cannot drift from the record's declaration.
// Set also writes the position after the capacity, so the buffer must hold N + 1 characters.
template <size_t N>
CertFieldRef Ref(FixedText<N>& text, size_t width) {
  // The smaller of the two limits wins: a table width of 120 on a buffer of 100 would give 100, so
  // a wrong row cannot make Set write past the buffer.
  return CertFieldRef{text.data, N, width < N ? width : N};
}

}  // namespace

const std::array<CertFieldDef, kCertControlCount>& CertFields() { return kFields; }

// Indexes by the enum value without a search or a bounds check. The rows must stay in the order of
// CertControl, and a new control needs its row at the same position, or every later control gets
// its neighbour's data.
const CertFieldDef& CertField(CertControl control) { return kFields[static_cast<size_t>(control)]; }

// Reads up to the first zero or, failing that, the whole capacity; the field's width plays no
// part. The view is not a copy, so a later Set on the same field changes what it shows.
std::string_view CertFieldRef::View() const {
  if (data == nullptr) return {};
  return std::string_view(data, strnlen(data, capacity));
}

// Cuts without notice: "MALE" stored in the sex field, width 1, becomes "M". For a control without
// a field the call does nothing.
void CertFieldRef::Set(std::string_view text) const {
  if (data == nullptr) return;
  const size_t n = text.size() < width ? text.size() : width;
  // memmove allows the text to be a view of this same buffer. The test for n skips the call for an
  // empty view, whose pointer may be null.
  if (n > 0) std::memmove(data, text.data(), n);
  // Clears the tail including the terminator position. With capacity 10 and n = 3, eight
  // characters from data[3] to data[10] become zero, so nothing of a longer old text survives.
  std::memset(data + n, 0, capacity + 1 - n);
}

// The switch has no default, so a compiler that warns about unhandled enumerators points to a
// control added without a mapping.
CertFieldRef FieldOf(CertRecord& r, CertControl control) {
  const size_t width = CertField(control).width;
  switch (control) {
    case kCertVal: return Ref(r.certNumber, width);
    case kSexVal: return Ref(r.sex, width);
    // The control takes 5 characters (MM/DD), but the field is 10 wide, so Set cuts at 10 and not
    // at the control's length.
    case kDODVal: return Ref(r.dateOfDeath, width);
    case kAgeVal: return Ref(r.age, width);
    // The row of this control has an empty field name, yet the record has a buffer for it. Use
    // Exists() to learn whether a control has a record field, not the name.
    case kUnitVal: return Ref(r.ageUnit, width);
    // Parts Ia to Id use lines[0] to lines[3], each with a text and a duration.
    case kCause1aVal: return Ref(r.lines[0].text, width);
    case kDur1aVal: return Ref(r.lines[0].duration, width);
    case kCause1bVal: return Ref(r.lines[1].text, width);
    case kDur1bVal: return Ref(r.lines[1].duration, width);
    case kCause1cVal: return Ref(r.lines[2].text, width);
    case kDur1cVal: return Ref(r.lines[2].duration, width);
    case kCause1dVal: return Ref(r.lines[3].text, width);
    case kDur1dVal: return Ref(r.lines[3].duration, width);
    // Part II is the fifth line; no control maps to its duration.
    case kCause2Val: return Ref(r.lines[4].text, width);
    case kAutPerfVal: return Ref(r.autopsyPerformed, width);
    case kAutFindVal: return Ref(r.autopsyFindings, width);
    case kTobUseVal: return Ref(r.tobaccoUse, width);
    case kIfFemVal: return Ref(r.pregnancy, width);
    case kMODVal: return Ref(r.mannerOfDeath, width);
    case kDOSVal: return Ref(r.dateOfSurgery, width);
    case kActCodeVal: return Ref(r.activity, width);
    case kDOIVal: return Ref(r.dateOfInjury, width);
    case kTimeInjVal: return Ref(r.timeOfInjury, width);
    case kTimeUnitVal: return Ref(r.timeOfInjuryUnit, width);
    case kIAWVal: return Ref(r.injuryAtWork, width);
    case kPOIVal: return Ref(r.placeOfInjury, width);
    case kInjuryDescVal: return Ref(r.injuryDescription, width);
    case kTransInjVal: return Ref(r.transportInjury, width);
    case kCertifierVal: return Ref(r.certifier, width);
    case kStateSpecVal: return Ref(r.additionalInfo, width);
    case kOccupationEdit: return Ref(r.occupation, width);
    case kIndustryEdit: return Ref(r.industry, width);
    case kEducationEdit: return Ref(r.education, width);
    // Leaves the switch for the empty reference below, whose null data makes Exists() false, View
    // empty and Set a no-op.
    case kEndOfRecordCtrl:
    case kCertControlCount: break;
  }
  return {};
}

// The view points into the record, so the record must stay alive and unchanged while it is in use;
// do not pass a temporary and keep the result.
std::string_view FieldText(const CertRecord& record, CertControl control) {
  // The reference only reads through the pointer here.
  return FieldOf(const_cast<CertRecord&>(record), control).View();
}

}  // namespace plox
