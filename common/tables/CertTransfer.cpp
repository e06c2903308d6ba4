/*
 * Moves a certificate between the current row of a table and a record in memory, field by field.
 * Reading turns each bound field into a text view, cuts or converts it where the record needs
 * that, and assigns it to the record. Both ways of writing run through one routine, which either
 * takes every column or compares with an earlier record first. A failed assignment does not end
 * the series: the later columns are still tried, and the first error is the answer. The caller has
 * to have the table on the right row beforehand.
 */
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

// A limit beyond the end gives the whole text, and an empty text stays empty. The result still
// points into the field's own storage, so it has to be copied into the record before the row
// changes.
std::string_view Cut(std::string_view text, size_t limit) { return text.substr(0, limit); }

int32_t FlagsOf(Field4* f) { return WholeNumberOrZero(View(f)); }

// True when the character field holds `text` already as an assignment stores it: its first
// characters, cut at the field's width, then blanks.
bool HoldsText(Field4* f, std::string_view text) {
  // For a field of another type the answer is false, which makes the caller assign it.
  if (xbase::f4type(f) != 'C') return false;
  const std::string_view stored = xbase::f4view(f);
  // Only the part that fits the field counts. With 130 A's against a field of 121 A's, n is 121
  // and the texts agree; with "SMITHS" against "SMITH" and blanks, n is 6 and the sixth character
  // differs.
  const size_t n = std::min(text.size(), stored.size());
  // The rest must be blank, or a shorter new text would leave the old tail standing: "SMITH" over
  // "SMITHS" matches for 5 characters but fails on the S. When the text fills the field, n equals
  // its size and the search finds nothing, which counts as blank.
  return stored.substr(0, n) == text.substr(0, n) && stored.find_first_not_of(' ', n) == std::string_view::npos;
}

// Keeps the first engine error of a series of assignments.
class Writer {
 public:
  // Until an assignment has succeeded, even an equal text goes to the engine, so an error it
  // answers there still reaches the result.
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
  // Return codes 0, -5, 0, -7 give the result -5. A later failure does not take back changing_.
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
  // Needed for the early return below: the fields it skips are then empty, not left over from the
  // row read before.
  r.Clear();
  r.activity = View(t.ACTIVITY);
  r.flags = FlagsOf(t.ATTR_BYTE);
  // The column holds one code for value and unit. Its first four characters go into the age, and
  // UnitWord then splits them in place: "2003" becomes "3" with "MONTHS".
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
  // The fields below stay empty after this return. Such a record must not go to WriteCertRecord,
  // which would write the empty texts over the stored ones.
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

namespace {

// The columns of the current row from `a`: every one when `before` is null, else those whose
// field differs from `*before`, the record as it was read from this row.
int WriteColumns(const OMNVOREL_TBL& t, const CertRecord* before, const CertRecord& a) {
  const bool all = before == nullptr;
  // Without an earlier record, b stands for a itself, so the calls below can name its fields
  // without a null check; `all` decides before any comparison matters.
  const CertRecord& b = all ? a : *before;
  Writer w;
  auto text = [&w, all](Field4* f, const auto& was, const auto& now) {
    if (all || !(now == was)) w.Text(f, now);
  };
  auto memo = [&w, all](Field4* f, const auto& was, const auto& now) {
    if (all || !(now == was)) w.Memo(f, now);
  };
  text(t.ACTIVITY, b.activity, a.activity);
  if (all || a.flags != b.flags) w.Number(t.ATTR_BYTE, a.flags);
  // Value and unit share the one column, so a change to either rewrites the whole code. The code
  // is built in a copy because the record is const.
  if (all || !(a.age == b.age) || !(a.ageUnit == b.ageUnit)) {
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
  // Only the reject bit matters here. Flags going from 1 to 1025 rewrite ATTR_BYTE but not
  // REJECTS; from 1024 to 1025 they rewrite both.
  if (all || a.HasFlag(kCertRejected) != b.HasFlag(kCertRejected)) w.Text(t.REJECTS, a.HasFlag(kCertRejected) ? "T" : "F");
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

}  // namespace

int WriteCertRecord(const OMNVOREL_TBL& t, const CertRecord& r) { return WriteColumns(t, nullptr, r); }

// `before` must come from the row that is current now. A column whose field is equal in both
// records is not touched, even if the row holds something else.
int WriteChangedColumns(const OMNVOREL_TBL& t, const CertRecord& before, const CertRecord& after) {
  return WriteColumns(t, &before, after);
}

void ReadDosCertRecord(const DKVOREL_TBL& t, DosCertRecord& r) {
  r.Clear();
  r.flags = WholeNumberOrZero(View(t.ATTR_BYTE));
  r.activity = View(t.ACTIVITY);
  // Unlike in ReadCertRecord, the age is kept as the column has it, with no split into value and
  // unit.
  r.age = View(t.AGE);
  r.certNumber = View(t.CERT_NMB);
  r.dateOfDeath = View(t.D_OF_DEATH);
  r.sex = View(t.SEX);
  r.mannerOfDeath = View(t.MAN_OF_D);
  r.dateOfSurgery = View(t.D_OF_SURG);
  // The record's constants set the number of groups, so the table's arrays need at least that many
  // entries.
  for (int g = 0; g < DosCertRecord::kCauseLines; ++g) ReadGroup(t.lines[g], r.causeLines[g]);
  r.dateOfInjury = View(t.D_OF_INJ);
  r.injuryPlaceCode = View(t.I_PLAC_CD);
  r.injuryAtWork = View(t.I_AT_W_CD);
  for (int g = 0; g < DosCertRecord::kInjuryLines; ++g) ReadGroup(t.injuries[g], r.injuryLines[g]);
  r.additionalInfo = View(t.ADDT_INF);
  r.codedEntity = View(t.VRL100);
}

}  // namespace plox
