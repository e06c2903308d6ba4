// The expressions the suite builds (index keys, tag filters, the filter dialog's conditions),
// evaluated over a small table of fictional certificates.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/xbase/expr4.h"
#include "common/xbase/expr4memtable.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

// The certificate table's layout as expression fields.
std::vector<ExprField> CertificateFields() {
  std::vector<ExprField> out;
  for (const Field4Info& f : testing::CertificateFields()) out.push_back({f.name, f.type, f.len, f.dec});
  return out;
}

using Row = std::map<std::string, std::string>;

// Fictional certificates; the deleted one is 000003.
const std::vector<Row>& CertificateRows() {
  static const std::vector<Row> rows = {
      {{"CERT_NMB", "000001"}, {"SEX", "M"}, {"AGE", "1045"}, {"D_OF_DEATH", "01/15/2009"},
       {"MAN_OF_D", "N"}, {"DESCR_LIN1", "PNEUMONIA"},
       {"DESCR_LIN2", "CHRONIC OBSTRUCTIVE PULMONARY DISEASE"}, {"DURATION1", "3 DAYS"},
       {"DURATION2", "10"}, {"REJECTS", "F"}, {"INJ_TIME", "  :  "}, {"ATTR_BYTE", "1024"},
       {"CERTIFIER", "R. ALDERWOOD MD"}},
      {{"CERT_NMB", "000002"}, {"SEX", "F"}, {"AGE", "2005"}, {"D_OF_DEATH", "02/28"},
       {"MAN_OF_D", "N"}, {"DESCR_LIN1", "ACUTE MYOCARDIAL INFARCTION"},
       {"DESCR_LIN3", "PNEUMONIA"}, {"DURATION1", "2 YEARS"}, {"REJECTS", "T"},
       {"INJ_TIME", "12:30"}, {"TIME_UNIT", "A"}},
      {{"CERT_NMB", "000003"}, {"SEX", "M"}, {"AGE", "1070"}, {"REJECTS", "T"},
       {"DESCR_LIN1", "PNEUMONIA"}},
      {{"CERT_NMB", "000100"}, {"SEX", "M"}, {"AGE", "3002"}, {"D_OF_DEATH", "12/31/2008"},
       {"MAN_OF_D", "A"}, {"DESCR_LIN1", "HOME INJURY"}, {"PLAC_OF_IN", "HOME"},
       {"INJ_DESCR", "FELL FROM LADDER"}, {"INJ_TIME", "01:30"}, {"TIME_UNIT", "P"},
       {"D_OF_INJ", "12/30/2008"}, {"REJECTS", "F"}},
      {{"CERT_NMB", "000101"}, {"SEX", "M"}, {"AGE", "4010"}, {"D_OF_DEATH", "03/02/2009"},
       {"MAN_OF_D", "A"}, {"DESCR_LIN1", "HIP FRACTURE"}, {"DESCR_LIN2", "DIED AT HOME"},
       {"PLAC_OF_IN", "NURSING HOME OF OAKS"}, {"INJ_DESCR", "SLIP AND FALL ON ICE"},
       {"INJ_TIME", "13:45"}, {"TIME_UNIT", "M"}, {"D_OF_INJ", "03/02/2009"}, {"REJECTS", "T"}},
      {{"CERT_NMB", "000250"}, {"SEX", "F"}, {"AGE", "5012"}, {"D_OF_DEATH", "06/01/2009"},
       {"DESCR_LIN1", "PNEUMONIA DUE TO INFLUENZA"}, {"DESCR_LIN5", "DIABETES MELLITUS"},
       {"INJ_TIME", "12:00"}, {"TIME_UNIT", "A"}},
      {{"CERT_NMB", "000251"}, {"SEX", "F"}, {"AGE", "6030"}, {"INJ_TIME", "00:00"},
       {"TIME_UNIT", "M"}, {"DESCR_LIN4", "  PNEUMONIA  "}},
      {{"CERT_NMB", "000300"}, {"SEX", "U"}, {"AGE", "9999"}, {"INJ_TIME", "12:30"},
       {"TIME_UNIT", "P"}, {"DURATION4", "6 MONTHS"}},
      {{"CERT_NMB", "000301"}, {"SEX", "M"}, {"AGE", "0101"}},
      {{"CERT_NMB", "000302"}, {"AGE", "7010"}, {"D_OF_DEATH", "13/45/2009"},
       {"INJ_TIME", "09:05"}, {"TIME_UNIT", "A"}, {"DESCR_LIN1", "SEPSIS"}},
      {{"CERT_NMB", "000400"}, {"AGE", "1000"}, {"D_OF_DEATH", "02/29/2008"},
       {"INJ_TIME", "07:15"}, {"ADDT_INF", "COUNTY 7; O'HARA"}, {"DESCR_LIN1", "SEPSIS"}},
      {{"CERT_NMB", "000401"}, {"SEX", "M"}, {"AGE", "1065"}, {"D_OF_DEATH", "02/29"},
       {"REJECTS", "T"}, {"DESCR_LIN1", "STROKE"}},
  };
  return rows;
}

struct Want {
  ExprType type = ExprType::kLogical;
  bool logical = false;
  double number = 0;
  std::string text;
  ExprDate date = 0;
};
Want L(bool v) { return {ExprType::kLogical, v, 0, {}, 0}; }
Want N(double v) { return {ExprType::kNumeric, false, v, {}, 0}; }
Want C(std::string v) { return {ExprType::kCharacter, false, 0, std::move(v), 0}; }
Want D(int y, int m, int d) { return {ExprType::kDate, false, 0, {}, DateFromCivil(y, m, d)}; }
Want BlankDate() { return {ExprType::kDate, false, 0, {}, 0}; }

struct Case {
  std::string expression;
  std::string certificate;  // the row, by its certificate number
  Want want;
};

// The conditions the filter dialog builds, as it builds them (each part ends in a blank).
const std::string kAgeDays =
    "((IIF((SUBSTR(AGE,1,1)='0' .OR. SUBSTR(AGE,1,1)='1'),1,0) * VAL(SUBSTR(AGE,2,3)) * 365)"
    " + (IIF((SUBSTR(AGE,1,1)='2'),1,0) * VAL(SUBSTR(AGE,2,3)) * (365.0/12))"
    " + (IIF((SUBSTR(AGE,1,1)='3'),1,0) * VAL(SUBSTR(AGE,2,3)) * 7)"
    " + (IIF((SUBSTR(AGE,1,1)='4'),1,0) * VAL(SUBSTR(AGE,2,3)))"
    " + (IIF((SUBSTR(AGE,1,1)='5'),1,0) * VAL(SUBSTR(AGE,2,3)) * (1.0/24))"
    " + (IIF((SUBSTR(AGE,1,1)='6'),1,0) * VAL(SUBSTR(AGE,2,3)) * (1.0/1440))"
    " + (IIF((SUBSTR(AGE,1,1)='9'),1,0) * 72636)) ";

const std::string kInjuryTime =
    "((IIF(TIME_UNIT = 'A' .AND. SUBSTR(INJ_TIME,1,2) =  '12',1,0) * "
    "VAL('00' + SUBSTR(INJ_TIME,4,2)) )"
    " + (IIF(TIME_UNIT = 'P' .AND. SUBSTR(INJ_TIME,1,2) <> '12',1,0) * "
    "((VAL(SUBSTR(INJ_TIME,1,2)) + 12)*100 + VAL(SUBSTR(INJ_TIME,4,2))) )"
    " + (IIF(VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2)) = 0,1,0) * -1 )"
    " + (IIF(.NOT. ((TIME_UNIT = 'A' .AND. SUBSTR(INJ_TIME,1,2) =  '12') .OR. "
    "(TIME_UNIT = 'P' .AND. SUBSTR(INJ_TIME,1,2) <> '12') .OR. "
    "(VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2)) = 0)),1,0) * "
    "VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2))) ) ";

// "(" + n terms joined by `joint` + ") ", each term made from a line column's name.
template <typename MakeTerm>
std::string LineForm(const char* stem, int lines, const char* joint, MakeTerm term) {
  std::string out = "(";
  for (int i = 1; i <= lines; ++i) {
    if (i > 1) out += joint;
    out += term(std::string(stem) + std::to_string(i), i == lines);
  }
  return out + ") ";
}

const std::string kBlankValue = "ALLTRIM(\" \") ";

std::string ContainsLines(const std::string& value) {  // value part, e.g. "'PNEUMONIA' "
  return LineForm("DESCR_LIN", 5, " .OR. ", [&](const std::string& line, bool last) {
    return value + "$ " + "ALLTRIM(" + line + ")" + (last ? "" : " ");
  });
}
std::string WholeWordLines(const std::string& value) {
  return LineForm("DESCR_LIN", 5, " .OR. ", [&](const std::string& line, bool last) {
    return value + " $ " + "(\" \" + " + line + " + \" \")" + (last ? "" : " ");
  });
}
std::string EqualLines(const std::string& op, const char* joint, const std::string& value) {
  return LineForm("DESCR_LIN", 5, joint, [&](const std::string& line, bool) {
    return "ALLTRIM(" + line + ") " + op + value;
  });
}
std::string DurationsGreater(const std::string& value) {
  return LineForm("DURATION", 4, " .OR. ", [&](const std::string& line, bool last) {
    return "VAL(ALLTRIM(" + line + ")) > VAL(ALLTRIM(" + value + "))" + (last ? "" : " ");
  });
}

std::vector<Case> Cases() {
  const std::string pneumonia = ContainsLines("'PNEUMONIA' ");
  const std::string wholeHome = WholeWordLines("' HOME ' ");
  const std::string anyEqual = EqualLines("= ", " .OR. ", "'PNEUMONIA' ");
  const std::string allBlank = EqualLines(" = ", " .AND. ", kBlankValue);
  const std::string anyNotBlank = EqualLines(" <> ", " .OR. ", kBlankValue);
  const std::string noneEqual = EqualLines("<> ", " .AND. ", "'PNEUMONIA' ");
  const std::string durations = DurationsGreater("'5' ");
  const std::string deathFrom2009 =
      "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) >= CTOD(ALLTRIM('01/01/2009' )) ";
  const std::string deathDate = "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) ";
  const std::string injuryAt1345 =
      kInjuryTime + "= VAL(SUBSTR('13:45' ,1,2) + SUBSTR('13:45' ,4,2)) ";
  const std::string injuryNone = kInjuryTime + "= VAL(SUBSTR('  :-1',1,2) + SUBSTR('  :-1',4,2)) ";
  const std::string sexAndNumber = "SEX = 'M' .AND. VAL(CERT_NMB ) <= VAL('000100' ) ";

  return {
      // Index keys and tag filters of the certificate table.
      {"cert_nmb", "000001", C("000001 ")},
      {"CERT_NMB", "000401", C("000401 ")},
      {".NOT.DELETED()", "000001", L(true)},
      {".NOT.DELETED()", "000003", L(false)},
      {"DELETED()", "000003", L(true)},
      {"DELETED()", "000002", L(false)},
      {".NOT.DELETED().AND.rejects=.T.", "000002", L(true)},
      {".NOT.DELETED().AND.rejects=.T.", "000001", L(false)},
      {".NOT.DELETED().AND.rejects=.T.", "000003", L(false)},
      {".NOT.DELETED().AND.rejects=.T.", "000250", L(false)},  // blank logical field
      {".NOT.DELETED() .AND. REJECTS = .T.", "000101", L(true)},
      {".NOT.DELETED() .AND. REJECTS = .T.", "000100", L(false)},

      // Sex and certificate number, joined by the first logic word.
      {"SEX = 'M' ", "000001", L(true)},
      {"SEX = 'M' ", "000002", L(false)},
      {"VAL(CERT_NMB ) <= VAL('000100' ) ", "000100", L(true)},
      {"VAL(CERT_NMB ) <= VAL('000100' ) ", "000101", L(false)},
      {sexAndNumber, "000001", L(true)},
      {sexAndNumber, "000100", L(true)},
      {sexAndNumber, "000101", L(false)},
      {sexAndNumber, "000002", L(false)},

      // Cause of Death: contains in any line, memo lines included.
      {pneumonia, "000001", L(true)},
      {pneumonia, "000002", L(true)},   // line Ic, a memo
      {pneumonia, "000251", L(true)},   // line Id, a memo with blanks around
      {pneumonia, "000250", L(true)},   // "PNEUMONIA DUE TO INFLUENZA"
      {pneumonia, "000101", L(false)},
      {pneumonia, "000301", L(false)},  // no line at all
      // Whole word: each line padded with a blank on both sides, so a word at either end counts.
      {wholeHome, "000100", L(true)},   // "HOME INJURY" in line Ia
      {wholeHome, "000101", L(true)},   // "DIED AT HOME" in memo line Ib
      {wholeHome, "000001", L(false)},
      // Equal to: any line equals the value, exactly (a longer line does not match).
      {anyEqual, "000001", L(true)},
      {anyEqual, "000251", L(true)},
      {anyEqual, "000250", L(false)},   // "PNEUMONIA DUE TO INFLUENZA"
      {anyEqual, "000101", L(false)},
      // All lines equal to the blank value; any line not equal to it.
      {allBlank, "000301", L(true)},
      {allBlank, "000001", L(false)},
      {anyNotBlank, "000301", L(false)},
      {anyNotBlank, "000002", L(true)},
      {noneEqual, "000101", L(true)},
      {noneEqual, "000251", L(false)},

      // Date of Death: a date stored without its year is read with the data year.
      {deathDate, "000001", D(2009, 1, 15)},
      {deathDate, "000002", D(2009, 2, 28)},
      {deathDate, "000400", D(2008, 2, 29)},
      {deathDate, "000301", BlankDate()},   // no date
      {deathDate, "000302", BlankDate()},   // 13/45/2009
      {deathDate, "000401", BlankDate()},   // 02/29 of 2009 does not exist
      {deathFrom2009, "000001", L(true)},
      {deathFrom2009, "000002", L(true)},
      {deathFrom2009, "000100", L(false)},  // 12/31/2008
      {deathFrom2009, "000301", L(false)},  // the blank date sorts first
      {"CTOD(ALLTRIM(D_OF_INJ )) = CTOD(ALLTRIM('03/02/2009' )) ", "000101", L(true)},
      {"CTOD(ALLTRIM(D_OF_INJ )) = CTOD(ALLTRIM('03/02/2009' )) ", "000100", L(false)},
      {"CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) = CTOD(ALLTRIM(" + kBlankValue + ")) ", "000301",
       L(true)},

      // Duration: any of the four lines above a number.
      {durations, "000001", L(true)},   // "10" in line Ib
      {durations, "000300", L(true)},   // "6 MONTHS" in line Id
      {durations, "000002", L(false)},  // "2 YEARS"
      {durations, "000301", L(false)},

      // Text and code parameters.
      {"'FALL' $ ALLTRIM(INJ_DESCR ) ", "000101", L(true)},
      {"'FALL' $ ALLTRIM(INJ_DESCR ) ", "000100", L(false)},
      {"' HOME '  $ PLAC_OF_IN ", "000101", L(true)},
      {"' HOME '  $ PLAC_OF_IN ", "000100", L(false)},  // at the very start: not a whole word
      {"ALLTRIM(MAN_OF_D ) = 'N' ", "000001", L(true)},
      {"ALLTRIM(MAN_OF_D ) = 'N' ", "000100", L(false)},
      {"ALLTRIM(MAN_OF_D ) <> " + kBlankValue, "000100", L(true)},
      {"ALLTRIM(MAN_OF_D ) <> " + kBlankValue, "000301", L(false)},
      {"ALLTRIM(MAN_OF_D ) = " + kBlankValue, "000301", L(true)},
      {"ALLTRIM(MAN_OF_D ) = " + kBlankValue, "000001", L(false)},
      {"ALLTRIM(CERTIFIER ) = 'R. ALDERWOOD MD' ", "000001", L(true)},
      {"'HARA' $ ALLTRIM(ADDT_INF ) ", "000400", L(true)},

      // Age in days, by unit digit.
      {kAgeDays, "000001", N(45 * 365)},
      {kAgeDays, "000002", N(5 * (365.0 / 12))},
      {kAgeDays, "000100", N(14)},
      {kAgeDays, "000101", N(10)},
      {kAgeDays, "000250", N(0.5)},
      {kAgeDays, "000251", N(30 * (1.0 / 1440))},
      {kAgeDays, "000300", N(72636)},
      {kAgeDays, "000301", N(101 * 365)},
      {kAgeDays, "000302", N(0)},  // unit digit 7
      {kAgeDays + "> 365 ", "000001", L(true)},
      {kAgeDays + "> 365 ", "000100", L(false)},
      {kAgeDays + "= 72636 ", "000300", L(true)},
      // Five months typed as the dialog shortens them miss the full product.
      {kAgeDays + "= 152.083333333333 ", "000002", L(false)},

      // Injury time as HHMM on the 24-hour clock.
      {kInjuryTime, "000001", N(-1)},    // blank time
      {kInjuryTime, "000002", N(30)},    // 12:30 A
      {kInjuryTime, "000100", N(1330)},  // 01:30 P
      {kInjuryTime, "000101", N(1345)},  // 13:45 M
      {kInjuryTime, "000250", N(0)},     // 12:00 A
      {kInjuryTime, "000251", N(-1)},    // 00:00 M
      {kInjuryTime, "000300", N(1230)},  // 12:30 P
      {kInjuryTime, "000302", N(905)},   // 09:05 A
      {kInjuryTime, "000400", N(715)},   // 07:15, no unit
      {injuryAt1345, "000101", L(true)},
      {injuryAt1345, "000100", L(false)},
      {injuryNone, "000001", L(true)},
      {injuryNone, "000251", L(true)},
      {injuryNone, "000002", L(false)},
  };
}

class CertificateTable : public ::testing::Test {
 protected:
  CertificateTable() : table_(CertificateFields()) {
    for (const Row& row : CertificateRows()) {
      EXPECT_TRUE(table_.AppendRow(row, row.at("CERT_NMB") == "000003"));
    }
  }

  void GoCertificate(const std::string& number) {
    for (int row = 0; row < table_.RowCount(); ++row) {
      table_.Go(row);
      if (table_.FieldRaw(table_.FindField("CERT_NMB")).substr(0, 6) == number) return;
    }
    FAIL() << "no certificate " << number;
  }

  MemoryTable table_;
};

TEST_F(CertificateTable, ExpressionsOfTheSuiteEvaluateAsIntended) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.expression + " on " + c.certificate);
    ExprError error;
    const auto tree = ExprTree::Parse(c.expression, table_, nullptr, &error);
    ASSERT_NE(tree, nullptr) << error.message << " at " << error.position;
    ASSERT_EQ(tree->Type(), c.want.type);
    GoCertificate(c.certificate);
    ExprValue value;
    ASSERT_EQ(tree->Evaluate(&value), ExprStatus::kOk);
    switch (c.want.type) {
      case ExprType::kLogical: EXPECT_EQ(value.logical, c.want.logical); break;
      case ExprType::kNumeric:
        EXPECT_NEAR(value.number, c.want.number, 1e-9 * (1 + std::fabs(c.want.number)));
        break;
      case ExprType::kCharacter: EXPECT_EQ(value.text, c.want.text); break;
      case ExprType::kDate: EXPECT_EQ(value.date, c.want.date); break;
    }
  }
}

TEST_F(CertificateTable, KeyExpressionsGiveTheirFieldWidth) {
  const auto key = ExprTree::Parse("cert_nmb", table_, nullptr, nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Type(), ExprType::kCharacter);
  EXPECT_EQ(key->ResultLength(), 7);

  // The other tables' keys, each over its own layout.
  struct KeyCase {
    std::vector<ExprField> fields;
    const char* key;
    ExprType type;
    int length;
  };
  const std::vector<KeyCase> keys = {
      {{{"ERN", 'C', 6, 0}, {"ATTRIB", 'C', 1, 0}, {"QRYLEVEL", 'N', 6, 0}, {"KEYTXT", 'C', 80, 0}},
       "KEYTXT", ExprType::kCharacter, 80},
      {{{"ABBREV", 'C', 2, 0}, {"STATE_CODE", 'C', 2, 0}, {"STATE_NAME", 'C', 80, 0}},
       "abbrev", ExprType::kCharacter, 2},
      {{{"ABBREV", 'C', 2, 0}, {"STATE_CODE", 'C', 2, 0}, {"STATE_NAME", 'C', 80, 0}},
       "state_code", ExprType::kCharacter, 2},
      {{{"ABBREV", 'C', 2, 0}, {"STATE_CODE", 'C', 2, 0}, {"STATE_NAME", 'C', 80, 0}},
       "state_name", ExprType::kCharacter, 80},
      {{{"ERN", 'N', 6, 0}}, "ERN", ExprType::kNumeric, 6},
      {{{"SUBDICT", 'C', 33, 0}, {"LITERAL", 'C', 34, 0}, {"CATEGORY", 'N', 4, 0}},
       "SUBDICT", ExprType::kCharacter, 33},
      {{{"ERN", 'N', 6, 0}, {"TERM", 'C', 80, 0}}, "ern", ExprType::kNumeric, 6},
      {{{"KEY", 'C', 35, 0}, {"RULE", 'C', 120, 0}}, "KEY", ExprType::kCharacter, 35},
      {{{"CODERID", 'C', 8, 0}, {"DATE", 'C', 8, 0}, {"MINUTES", 'N', 8, 0}}, "DATE",
       ExprType::kCharacter, 8},
  };
  for (const KeyCase& k : keys) {
    SCOPED_TRACE(k.key);
    MemoryTable table(k.fields);
    const auto tree = ExprTree::Parse(k.key, table, nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Type(), k.type);
    EXPECT_EQ(tree->ResultLength(), k.length);
    // The table's tag filter, where it has one, parses over every layout.
    EXPECT_NE(ExprTree::Parse(".NOT.DELETED()", table, nullptr, nullptr), nullptr);
  }

  // A numeric key reads the stored number.
  MemoryTable ern({{"ERN", 'N', 6, 0}, {"TERM", 'C', 80, 0}});
  ern.AppendRow({{"ERN", "12345"}, {"TERM", "PNEUMONIA"}});
  const auto ernKey = ExprTree::Parse("ern", ern, nullptr, nullptr);
  double number = 0;
  ASSERT_EQ(ernKey->EvalNumber(&number), ExprStatus::kOk);
  EXPECT_EQ(number, 12345);
}

TEST_F(CertificateTable, FieldKeysAreViewsOfTheRowWithoutCopies) {
  const auto key = ExprTree::Parse("CERT_NMB", table_, nullptr, nullptr);
  GoCertificate("000100");
  std::string_view view;
  ASSERT_EQ(key->EvalString(&view), ExprStatus::kOk);
  EXPECT_EQ(view, "000100 ");
  EXPECT_EQ(view.data(), table_.FieldRaw(table_.FindField("CERT_NMB")).data());
}

}  // namespace
}  // namespace xbase
