#include "common/tables/CertTransfer.h"

#include <algorithm>
#include <string_view>

#include "common/tables/AgeCode.h"
#include "common/tables/FieldText.h"

namespace plox {

namespace {

using xbase::Field4;

// The stored text of a field without a copy; empty for a field that is not bound.
std::string_view View(Field4* f) { return f == nullptr ? std::string_view() : xbase::f4view(f); }

std::string_view Cut(std::string_view text, size_t limit) { return text.substr(0, limit); }

int32_t FlagsOf(Field4* f) { return WholeNumberOrZero(View(f)); }

// True when the character field holds `text` already as an assignment stores it: its first
// characters, cut at the field's width, then blanks.
bool HoldsText(Field4* f, std::string_view text) {
  if (xbase::f4type(f) != 'C') return false;
  const std::string_view stored = xbase::f4view(f);
  const size_t n = std::min(text.size(), stored.size());
  return stored.substr(0, n) == text.substr(0, n) && stored.find_first_not_of(' ', n) == std::string_view::npos;
}

// Keeps the first engine error of a series of assignments.
class Writer {
 public:
  void Text(Field4* f, std::string_view text) {
    if (f == nullptr) return;
    // Once the row has taken an assignment, a character field that holds the text already is
    // left as it is: the row's bytes are the same either way, and so is every answer after.
    if (changing_ && HoldsText(f, text)) return;
    Keep(xbase::f4assign(f, text));
  }
  void Memo(Field4* f, std::string_view text) {
    if (f != nullptr) Keep(xbase::f4memoAssign(f, text));
  }
  void Number(Field4* f, long value) {
    if (f != nullptr) Keep(xbase::f4assignLong(f, value));
  }
  int Result() const { return result_; }

 private:
  void Keep(int rc) {
    if (rc == 0) changing_ = true;
    if (result_ == 0 && rc != 0) result_ = rc;
  }
  int result_ = 0;
  bool changing_ = false;  // an assignment to the row succeeded
};

void ReadGroup(const DosLineFields& f, DosLineGroup& g) {
  g.partNumber = View(f.PART_NMB);
  g.lineCode = View(f.LINE_CD);
  g.causeNumber = View(f.CAUS_NMB);
  g.referenceCode = View(f.RFRNC_CD);
  g.description = View(f.DESCRIPT);
  g.duration = View(f.DURATION);
  g.modifier = WholeNumberOrZero(View(f.MOD));
}

}  // namespace

void ReadCertRecord(const OMNVOREL_TBL& t, CertRecord& r, CertColumns columns) {
  r.Clear();
  r.activity = View(t.ACTIVITY);
  r.flags = FlagsOf(t.ATTR_BYTE);
  r.age = Cut(View(t.AGE), 4);
  UnitWord(r.age, r.ageUnit);
  r.certNumber = View(t.CERT_NMB);
  r.dateOfDeath = View(t.D_OF_DEATH);
  r.sex = View(t.SEX);
  r.tobaccoUse = View(t.TOB_USE);
  r.pregnancy = View(t.IF_FEMALE);
  r.mannerOfDeath = View(t.MAN_OF_D);
  r.dateOfSurgery = View(t.D_OF_SUR);
  r.autopsyPerformed = View(t.AUT_PERF);
  r.autopsyFindings = View(t.AUT_FIND);
  r.certifier = View(t.CERTIFIER);
  r.dateOfInjury = View(t.D_OF_INJ);
  r.placeOfInjury = View(t.PLAC_OF_IN);
  r.placeOfInjuryCode = View(t.I_PLAC_CD);
  r.injuryAtWork = View(t.I_AT_W_CD);
  r.timeOfInjury = View(t.INJ_TIME);
  r.timeOfInjuryUnit = View(t.TIME_UNIT);
  r.additionalInfo = Cut(View(t.ADDT_INF), kAdditionalInfoReadLimit);
  r.codedEntity = View(t.VRL100);
  r.femeditF = View(t.FEMEDIT_F);
  r.auxFile = View(t.AUXFILE);
  if (columns == CertColumns::kVorel100) return;
  r.lines[0].text = Cut(View(t.DESCR_LIN1), kPartOneLineReadLimit);
  r.lines[0].duration = View(t.DURATION1);
  r.lines[1].text = Cut(View(t.DESCR_LIN2), kPartOneLineReadLimit);
  r.lines[1].duration = View(t.DURATION2);
  r.lines[2].text = Cut(View(t.DESCR_LIN3), kPartOneLineReadLimit);
  r.lines[2].duration = View(t.DURATION3);
  r.lines[3].text = Cut(View(t.DESCR_LIN4), kPartOneLineReadLimit);
  r.lines[3].duration = View(t.DURATION4);
  r.lines[4].text = View(t.DESCR_LIN5);
  r.lines[4].duration = View(t.DURATION5);
  r.injuryDescription = View(t.INJ_DESCR);
  r.transportInjury = View(t.TRANS_INJ);
  r.industry = View(t.IND);
  r.occupation = View(t.OCC);
  r.education = View(t.ED);
}

int WriteCertRecord(const OMNVOREL_TBL& t, const CertRecord& r) {
  Writer w;
  w.Text(t.ACTIVITY, r.activity);
  w.Number(t.ATTR_BYTE, r.flags);
  FixedText<4> ageCode = r.age;
  FormatAgeCode(ageCode, r.ageUnit.View());
  w.Text(t.AGE, ageCode);
  w.Text(t.CERT_NMB, r.certNumber);
  w.Text(t.D_OF_DEATH, r.dateOfDeath);
  w.Text(t.SEX, r.sex);
  w.Text(t.MAN_OF_D, r.mannerOfDeath);
  w.Text(t.D_OF_SUR, r.dateOfSurgery);
  w.Text(t.DESCR_LIN1, r.lines[0].text);
  w.Text(t.DURATION1, r.lines[0].duration);
  w.Memo(t.DESCR_LIN2, r.lines[1].text);
  w.Text(t.DURATION2, r.lines[1].duration);
  w.Memo(t.DESCR_LIN3, r.lines[2].text);
  w.Text(t.DURATION3, r.lines[2].duration);
  w.Memo(t.DESCR_LIN4, r.lines[3].text);
  w.Text(t.DURATION4, r.lines[3].duration);
  w.Text(t.DESCR_LIN5, r.lines[4].text);
  w.Text(t.DURATION5, r.lines[4].duration);
  w.Text(t.D_OF_INJ, r.dateOfInjury);
  w.Text(t.PLAC_OF_IN, r.placeOfInjury);
  w.Text(t.I_PLAC_CD, r.placeOfInjuryCode);
  w.Text(t.I_AT_W_CD, r.injuryAtWork);
  w.Memo(t.INJ_DESCR, r.injuryDescription);
  w.Text(t.ADDT_INF, r.additionalInfo);
  w.Memo(t.IND, r.industry);
  w.Memo(t.OCC, r.occupation);
  w.Text(t.ED, r.education);
  // An empty coded entity string never clears the stored one.
  if (!r.codedEntity.Empty()) w.Memo(t.VRL100, r.codedEntity);
  w.Text(t.REJECTS, r.HasFlag(kCertRejected) ? "T" : "F");
  w.Text(t.TOB_USE, r.tobaccoUse);
  w.Text(t.IF_FEMALE, r.pregnancy);
  w.Text(t.TRANS_INJ, r.transportInjury);
  w.Text(t.AUT_PERF, r.autopsyPerformed);
  w.Text(t.AUT_FIND, r.autopsyFindings);
  w.Text(t.CERTIFIER, r.certifier);
  w.Text(t.TIME_UNIT, r.timeOfInjuryUnit);
  w.Text(t.INJ_TIME, r.timeOfInjury);
  w.Text(t.FEMEDIT_F, r.femeditF);
  w.Text(t.AUXFILE, r.auxFile);
  return w.Result();
}

int WriteChangedColumns(const OMNVOREL_TBL& t, const CertRecord& b, const CertRecord& a) {
  Writer w;
  auto text = [&w](Field4* f, const auto& before, const auto& after) {
    if (!(after == before)) w.Text(f, after);
  };
  auto memo = [&w](Field4* f, const auto& before, const auto& after) {
    if (!(after == before)) w.Memo(f, after);
  };
  text(t.ACTIVITY, b.activity, a.activity);
  if (a.flags != b.flags) w.Number(t.ATTR_BYTE, a.flags);
  if (!(a.age == b.age) || !(a.ageUnit == b.ageUnit)) {
    FixedText<4> ageCode = a.age;
    FormatAgeCode(ageCode, a.ageUnit.View());
    w.Text(t.AGE, ageCode);
  }
  text(t.CERT_NMB, b.certNumber, a.certNumber);
  text(t.D_OF_DEATH, b.dateOfDeath, a.dateOfDeath);
  text(t.SEX, b.sex, a.sex);
  text(t.MAN_OF_D, b.mannerOfDeath, a.mannerOfDeath);
  text(t.D_OF_SUR, b.dateOfSurgery, a.dateOfSurgery);
  text(t.DESCR_LIN1, b.lines[0].text, a.lines[0].text);
  text(t.DURATION1, b.lines[0].duration, a.lines[0].duration);
  memo(t.DESCR_LIN2, b.lines[1].text, a.lines[1].text);
  text(t.DURATION2, b.lines[1].duration, a.lines[1].duration);
  memo(t.DESCR_LIN3, b.lines[2].text, a.lines[2].text);
  text(t.DURATION3, b.lines[2].duration, a.lines[2].duration);
  memo(t.DESCR_LIN4, b.lines[3].text, a.lines[3].text);
  text(t.DURATION4, b.lines[3].duration, a.lines[3].duration);
  text(t.DESCR_LIN5, b.lines[4].text, a.lines[4].text);
  text(t.DURATION5, b.lines[4].duration, a.lines[4].duration);
  text(t.D_OF_INJ, b.dateOfInjury, a.dateOfInjury);
  text(t.PLAC_OF_IN, b.placeOfInjury, a.placeOfInjury);
  text(t.I_PLAC_CD, b.placeOfInjuryCode, a.placeOfInjuryCode);
  text(t.I_AT_W_CD, b.injuryAtWork, a.injuryAtWork);
  memo(t.INJ_DESCR, b.injuryDescription, a.injuryDescription);
  text(t.ADDT_INF, b.additionalInfo, a.additionalInfo);
  memo(t.IND, b.industry, a.industry);
  memo(t.OCC, b.occupation, a.occupation);
  text(t.ED, b.education, a.education);
  // An empty coded entity string never clears the stored one.
  if (!a.codedEntity.Empty()) memo(t.VRL100, b.codedEntity, a.codedEntity);
  if (a.HasFlag(kCertRejected) != b.HasFlag(kCertRejected)) w.Text(t.REJECTS, a.HasFlag(kCertRejected) ? "T" : "F");
  text(t.TOB_USE, b.tobaccoUse, a.tobaccoUse);
  text(t.IF_FEMALE, b.pregnancy, a.pregnancy);
  text(t.TRANS_INJ, b.transportInjury, a.transportInjury);
  text(t.AUT_PERF, b.autopsyPerformed, a.autopsyPerformed);
  text(t.AUT_FIND, b.autopsyFindings, a.autopsyFindings);
  text(t.CERTIFIER, b.certifier, a.certifier);
  text(t.TIME_UNIT, b.timeOfInjuryUnit, a.timeOfInjuryUnit);
  text(t.INJ_TIME, b.timeOfInjury, a.timeOfInjury);
  text(t.FEMEDIT_F, b.femeditF, a.femeditF);
  text(t.AUXFILE, b.auxFile, a.auxFile);
  return w.Result();
}

void ReadDosCertRecord(const DKVOREL_TBL& t, DosCertRecord& r) {
  r.Clear();
  r.flags = WholeNumberOrZero(View(t.ATTR_BYTE));
  r.activity = View(t.ACTIVITY);
  r.age = View(t.AGE);
  r.certNumber = View(t.CERT_NMB);
  r.dateOfDeath = View(t.D_OF_DEATH);
  r.sex = View(t.SEX);
  r.mannerOfDeath = View(t.MAN_OF_D);
  r.dateOfSurgery = View(t.D_OF_SURG);
  for (int g = 0; g < DosCertRecord::kCauseLines; ++g) ReadGroup(t.lines[g], r.causeLines[g]);
  r.dateOfInjury = View(t.D_OF_INJ);
  r.injuryPlaceCode = View(t.I_PLAC_CD);
  r.injuryAtWork = View(t.I_AT_W_CD);
  for (int g = 0; g < DosCertRecord::kInjuryLines; ++g) ReadGroup(t.injuries[g], r.injuryLines[g]);
  r.additionalInfo = View(t.ADDT_INF);
  r.codedEntity = View(t.VRL100);
}

}  // namespace plox
