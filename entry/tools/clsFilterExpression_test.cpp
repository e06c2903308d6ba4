/*
 * Pins down the exact text the filter expression builder produces, so that a change of even one
 * blank shows as a failure. Small row descriptions are turned into the fourteen control texts,
 * passed through the builder, and the resulting pieces, joined expression, message or refused
 * position are compared. One table of row forms serves two tests: the first holds the builder to
 * the expected texts, the second has the xbase engine parse those same texts over an open
 * certificate table, so together they show that what is built can also be read. The remaining
 * tests cover the age conversion, the joining of rows, the data year and the refusals. No builder
 * state is shared between tests.
 */
#include "entry/tools/clsFilterExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using tools_testing::OperatorItem;
using tools_testing::Rows;
using tools_testing::RowSpec;

// Starts with a two-row filter to show how the pieces relate to the whole, then runs one row of
// each notable shape through the builder. The exhaustive table comes later; these cases are the
// ones to read first.
TEST(FilterExpression, WorkedExamples) {
  // Each row is given as parameter, operator item, value, unit and logic word. The logic word
  // belongs to the row it follows, so "AND" on the first row ends up between the two conditions.
  const FilterBuild two = BuildFilterExpression(
      Rows({{"Sex", OperatorItem(0), "M", "", "AND"}, {"Certificate #", OperatorItem(5), "000100", "", ""}}));
  ASSERT_TRUE(two.ok);
  // The trailing blank is part of the piece. Pieces are put together without a separator, so a
  // piece that lost its blank would run into the logic word or condition after it.
  EXPECT_EQ(two.expression.row1, "SEX = 'M' ");
  EXPECT_EQ(two.expression.logic1, ".AND. ");
  // Certificate numbers are compared as numbers, not as text: VAL wraps both sides, so '000100'
  // counts as 100 and leading zeros do not affect the order.
  EXPECT_EQ(two.expression.row2, "VAL(CERT_NMB ) <= VAL('000100' ) ");
  // The second row carries no logic word and there is no third row, so both later pieces are empty
  // strings and add nothing to the whole.
  EXPECT_EQ(two.expression.logic2, "");
  EXPECT_EQ(two.expression.row3, "");
  // The whole is row1, logic1 and row2 written one after the other: "SEX = 'M' " + ".AND. " +
  // "VAL(CERT_NMB ) <= VAL('000100' ) ".
  EXPECT_EQ(two.expression.whole, "SEX = 'M' .AND. VAL(CERT_NMB ) <= VAL('000100' ) ");

  // Pairs one row with the text it must give; the same text serves for the row piece and for the
  // whole expression.
  struct Case {
    RowSpec row;
    std::string expected;
  };
  // Each case shows a different rewrite. A cause of death is looked for in five line columns and a
  // duration in four, joined by .OR. inside parentheses so that the group stays one condition
  // beside other rows. Date of Death gets the data year appended to its column; the '/2009' here
  // shows the year Rows supplies when none is passed. The dBASE minus joins texts after moving the
  // left one's trailing blanks to the end, where ALLTRIM drops them. An age of 1 year becomes 365
  // days.
  const Case cases[] = {
      {{"Cause of Death", "Contains", "PNEUMONIA", "", ""},
       "('PNEUMONIA' $ ALLTRIM(DESCR_LIN1)  .OR. 'PNEUMONIA' $ ALLTRIM(DESCR_LIN2)  .OR. 'PNEUMONIA' $ "
       "ALLTRIM(DESCR_LIN3)  .OR. 'PNEUMONIA' $ ALLTRIM(DESCR_LIN4)  .OR. 'PNEUMONIA' $ ALLTRIM(DESCR_LIN5)) "},
      {{"Date of Death", OperatorItem(3), "01/01/2009", "", ""},
       "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) >= CTOD(ALLTRIM('01/01/2009' )) "},
      {{"Duration (*Any)", OperatorItem(2), "5", "", ""},
       "(VAL(ALLTRIM(DURATION1)) > VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION2)) > VAL(ALLTRIM('5' ))  .OR. "
       "VAL(ALLTRIM(DURATION3)) > VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION4)) > VAL(ALLTRIM('5' ))) "},
      {{"Injury Description", "Contains", "FALL", "", ""}, "'FALL' $ ALLTRIM(INJ_DESCR ) "},
      {{"Place of Injury", "Whole word", " HOME ", "", ""}, "' HOME '  $ PLAC_OF_IN "},
      {{"Age", OperatorItem(2), "1", "Years", ""}, std::string(kAgeExpression) + "> 365 "},
      {{"Injury Time (Military)", OperatorItem(0), "13:45", "", ""},
       std::string(kInjuryTimeExpression) + "= VAL(SUBSTR('13:45' ,1,2) + SUBSTR('13:45' ,4,2)) "},
  };
  // A single row without a logic word must give a whole that equals its row piece, which is why
  // both are held to the same expected text.
  for (const Case& c : cases) {
    const FilterBuild b = BuildFilterExpression(Rows({c.row}));
    // A refused build leaves the expression empty, so stopping here reports the refusal itself
    // instead of a confusing text mismatch.
    ASSERT_TRUE(b.ok) << c.row.parameter;
    EXPECT_EQ(b.expression.row1, c.expected) << c.row.parameter;
    EXPECT_EQ(b.expression.whole, c.expected) << c.row.parameter;
  }
}

// The other expectations are made by joining these two constants with an operator and value, so a
// change to a constant would alter both sides there and pass unnoticed. Here the constants are
// spelled out in full.
TEST(FilterExpression, TheAgeAndInjuryTimeTermsAsWritten) {
  // The first character of AGE selects the unit and the next three digits give the count; each IIF
  // yields 1 for its own unit and 0 otherwise, so at most one product contributes. AGE '2005'
  // gives 5 * (365.0/12), about 152.08 days, and '4010' gives 10. A leading '9' gives 72636
  // whatever digits follow, the same figure the builder uses for the unit "Unknown", so the two
  // compare equal.
  EXPECT_EQ(std::string(kAgeExpression),
            "((IIF((SUBSTR(AGE,1,1)='0' .OR. SUBSTR(AGE,1,1)='1'),1,0) * VAL(SUBSTR(AGE,2,3)) * 365) + "
            "(IIF((SUBSTR(AGE,1,1)='2'),1,0) * VAL(SUBSTR(AGE,2,3)) * (365.0/12)) + "
            "(IIF((SUBSTR(AGE,1,1)='3'),1,0) * VAL(SUBSTR(AGE,2,3)) * 7) + "
            "(IIF((SUBSTR(AGE,1,1)='4'),1,0) * VAL(SUBSTR(AGE,2,3))) + "
            "(IIF((SUBSTR(AGE,1,1)='5'),1,0) * VAL(SUBSTR(AGE,2,3)) * (1.0/24)) + "
            "(IIF((SUBSTR(AGE,1,1)='6'),1,0) * VAL(SUBSTR(AGE,2,3)) * (1.0/1440)) + "
            "(IIF((SUBSTR(AGE,1,1)='9'),1,0) * 72636)) ");
  // Turns the stored time and its TIME_UNIT into one number of hours times 100 plus minutes.
  // '12:30' with 'A' gives 30, because the hour is replaced by '00'; '01:45' with 'P' gives (1 +
  // 12) * 100 + 45 = 1345. A blank time with a blank unit gives -1, below the number of any real
  // time. Whatever fits none of these cases is read as it stands, so '13:45' with a blank unit
  // gives 1345.
  EXPECT_EQ(std::string(kInjuryTimeExpression),
            "((IIF(TIME_UNIT = 'A' .AND. SUBSTR(INJ_TIME,1,2) =  '12',1,0) * VAL('00' + SUBSTR(INJ_TIME,4,2)) ) + "
            "(IIF(TIME_UNIT = 'P' .AND. SUBSTR(INJ_TIME,1,2) <> '12',1,0) * ((VAL(SUBSTR(INJ_TIME,1,2)) + 12)*100 + "
            "VAL(SUBSTR(INJ_TIME,4,2))) ) + "
            "(IIF(VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2)) = 0,1,0) * -1 ) + "
            "(IIF(.NOT. ((TIME_UNIT = 'A' .AND. SUBSTR(INJ_TIME,1,2) =  '12') .OR. (TIME_UNIT = 'P' .AND. "
            "SUBSTR(INJ_TIME,1,2) <> '12') .OR. (VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2)) = 0)),1,0) * "
            "VAL(SUBSTR(INJ_TIME,1,2) + SUBSTR(INJ_TIME,4,2))) ) ");
}

// One line of the golden table: the inputs of a single row and the text expected for it.
struct FormCase {
  const char* parameter;
  // Index into the master order of kOperatorItems, not a position in the shorter list a parameter
  // offers. For example 5 is "<=", 6 "Contains", 7 "Whole word" and 9 to 12 the all-lines and
  // any-lines forms.
  int op;
  // An untouched value is given as the edit mask leaves it: an empty string for plain texts, "  /
  // /    " for dates and "  :  " for times.
  const char* value;
  // Matters for "Age" alone. The other forms carry "Years" as well, and their expected texts show
  // that a unit on such a row leaves no trace.
  const char* unit;
  // A std::string and not a const char*, because the age and injury-time forms are built by
  // joining a constant with the rest.
  std::string expected;
};

// Every parameter with every operator of its group, typed and empty values, and every unit.
std::vector<FormCase> RowForms() {
  // Blank inputs take three forms: an empty text becomes ALLTRIM(" "), a blank date stays as its
  // mask text, and a blank time becomes '  :-1', whose parts read as -1 and so match the -1 of a
  // record without a time. "All lines" joins its columns with .AND., "Any lines" with .OR., for =
  // and != alike. "Whole word" values arrive already padded with blanks, as the builder adds none;
  // for the line columns it pads the column instead. Uneven blanks, such as two before = in "All
  // lines" but one in "Any lines", belong to the expected text.
  return {
    {"Age", 0, "5", "Years", std::string(kAgeExpression) + "= 1825 "},
    {"Age", 1, "5", "Years", std::string(kAgeExpression) + "<> 1825 "},
    {"Age", 2, "5", "Years", std::string(kAgeExpression) + "> 1825 "},
    {"Age", 3, "5", "Years", std::string(kAgeExpression) + ">= 1825 "},
    {"Age", 4, "5", "Years", std::string(kAgeExpression) + "< 1825 "},
    {"Age", 5, "5", "Years", std::string(kAgeExpression) + "<= 1825 "},
    {"Date of Death", 0, "01/01/2009", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) = CTOD(ALLTRIM('01/01/2009' )) "},
    {"Date of Death", 0, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) = CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Death", 1, "01/01/2009", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) <> CTOD(ALLTRIM('01/01/2009' )) "},
    {"Date of Death", 1, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) <> CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Death", 2, "01/01/2009", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) > CTOD(ALLTRIM('01/01/2009' )) "},
    {"Date of Death", 2, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) > CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Death", 3, "01/01/2009", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) >= CTOD(ALLTRIM('01/01/2009' )) "},
    {"Date of Death", 3, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) >= CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Death", 4, "01/01/2009", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) < CTOD(ALLTRIM('01/01/2009' )) "},
    {"Date of Death", 4, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) < CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Death", 5, "01/01/2009", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) <= CTOD(ALLTRIM('01/01/2009' )) "},
    {"Date of Death", 5, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_DEATH  - '/2009')) <= CTOD(ALLTRIM('  /  /    ' )) "},
    {"Certificate #", 0, "000100", "Years", "VAL(CERT_NMB ) = VAL('000100' ) "},
    {"Certificate #", 0, "", "Years", "VAL(CERT_NMB ) = VAL(ALLTRIM(\" \") ) "},
    {"Certificate #", 1, "000100", "Years", "VAL(CERT_NMB ) <> VAL('000100' ) "},
    {"Certificate #", 1, "", "Years", "VAL(CERT_NMB ) <> VAL(ALLTRIM(\" \") ) "},
    {"Certificate #", 2, "000100", "Years", "VAL(CERT_NMB ) > VAL('000100' ) "},
    {"Certificate #", 2, "", "Years", "VAL(CERT_NMB ) > VAL(ALLTRIM(\" \") ) "},
    {"Certificate #", 3, "000100", "Years", "VAL(CERT_NMB ) >= VAL('000100' ) "},
    {"Certificate #", 3, "", "Years", "VAL(CERT_NMB ) >= VAL(ALLTRIM(\" \") ) "},
    {"Certificate #", 4, "000100", "Years", "VAL(CERT_NMB ) < VAL('000100' ) "},
    {"Certificate #", 4, "", "Years", "VAL(CERT_NMB ) < VAL(ALLTRIM(\" \") ) "},
    {"Certificate #", 5, "000100", "Years", "VAL(CERT_NMB ) <= VAL('000100' ) "},
    {"Certificate #", 5, "", "Years", "VAL(CERT_NMB ) <= VAL(ALLTRIM(\" \") ) "},
    {"Date of Injury", 0, "02/03/2008", "Years", "CTOD(ALLTRIM(D_OF_INJ )) = CTOD(ALLTRIM('02/03/2008' )) "},
    {"Date of Injury", 0, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_INJ )) = CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Injury", 1, "02/03/2008", "Years", "CTOD(ALLTRIM(D_OF_INJ )) <> CTOD(ALLTRIM('02/03/2008' )) "},
    {"Date of Injury", 1, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_INJ )) <> CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Injury", 2, "02/03/2008", "Years", "CTOD(ALLTRIM(D_OF_INJ )) > CTOD(ALLTRIM('02/03/2008' )) "},
    {"Date of Injury", 2, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_INJ )) > CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Injury", 3, "02/03/2008", "Years", "CTOD(ALLTRIM(D_OF_INJ )) >= CTOD(ALLTRIM('02/03/2008' )) "},
    {"Date of Injury", 3, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_INJ )) >= CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Injury", 4, "02/03/2008", "Years", "CTOD(ALLTRIM(D_OF_INJ )) < CTOD(ALLTRIM('02/03/2008' )) "},
    {"Date of Injury", 4, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_INJ )) < CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Injury", 5, "02/03/2008", "Years", "CTOD(ALLTRIM(D_OF_INJ )) <= CTOD(ALLTRIM('02/03/2008' )) "},
    {"Date of Injury", 5, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_INJ )) <= CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Surgery", 0, "12/31/2007", "Years", "CTOD(ALLTRIM(D_OF_SUR )) = CTOD(ALLTRIM('12/31/2007' )) "},
    {"Date of Surgery", 0, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_SUR )) = CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Surgery", 1, "12/31/2007", "Years", "CTOD(ALLTRIM(D_OF_SUR )) <> CTOD(ALLTRIM('12/31/2007' )) "},
    {"Date of Surgery", 1, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_SUR )) <> CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Surgery", 2, "12/31/2007", "Years", "CTOD(ALLTRIM(D_OF_SUR )) > CTOD(ALLTRIM('12/31/2007' )) "},
    {"Date of Surgery", 2, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_SUR )) > CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Surgery", 3, "12/31/2007", "Years", "CTOD(ALLTRIM(D_OF_SUR )) >= CTOD(ALLTRIM('12/31/2007' )) "},
    {"Date of Surgery", 3, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_SUR )) >= CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Surgery", 4, "12/31/2007", "Years", "CTOD(ALLTRIM(D_OF_SUR )) < CTOD(ALLTRIM('12/31/2007' )) "},
    {"Date of Surgery", 4, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_SUR )) < CTOD(ALLTRIM('  /  /    ' )) "},
    {"Date of Surgery", 5, "12/31/2007", "Years", "CTOD(ALLTRIM(D_OF_SUR )) <= CTOD(ALLTRIM('12/31/2007' )) "},
    {"Date of Surgery", 5, "  /  /    ", "Years", "CTOD(ALLTRIM(D_OF_SUR )) <= CTOD(ALLTRIM('  /  /    ' )) "},
    {"Injury Time (Military)", 0, "13:45", "Years", std::string(kInjuryTimeExpression) + "= VAL(SUBSTR('13:45' ,1,2) + SUBSTR('13:45' ,4,2)) "},
    {"Injury Time (Military)", 0, "  :  ", "Years", std::string(kInjuryTimeExpression) + "= VAL(SUBSTR('  :-1',1,2) + SUBSTR('  :-1',4,2)) "},
    {"Injury Time (Military)", 1, "13:45", "Years", std::string(kInjuryTimeExpression) + "<> VAL(SUBSTR('13:45' ,1,2) + SUBSTR('13:45' ,4,2)) "},
    {"Injury Time (Military)", 1, "  :  ", "Years", std::string(kInjuryTimeExpression) + "<> VAL(SUBSTR('  :-1',1,2) + SUBSTR('  :-1',4,2)) "},
    {"Injury Time (Military)", 2, "13:45", "Years", std::string(kInjuryTimeExpression) + "> VAL(SUBSTR('13:45' ,1,2) + SUBSTR('13:45' ,4,2)) "},
    {"Injury Time (Military)", 2, "  :  ", "Years", std::string(kInjuryTimeExpression) + "> VAL(SUBSTR('  :-1',1,2) + SUBSTR('  :-1',4,2)) "},
    {"Injury Time (Military)", 3, "13:45", "Years", std::string(kInjuryTimeExpression) + ">= VAL(SUBSTR('13:45' ,1,2) + SUBSTR('13:45' ,4,2)) "},
    {"Injury Time (Military)", 3, "  :  ", "Years", std::string(kInjuryTimeExpression) + ">= VAL(SUBSTR('  :-1',1,2) + SUBSTR('  :-1',4,2)) "},
    {"Injury Time (Military)", 4, "13:45", "Years", std::string(kInjuryTimeExpression) + "< VAL(SUBSTR('13:45' ,1,2) + SUBSTR('13:45' ,4,2)) "},
    {"Injury Time (Military)", 4, "  :  ", "Years", std::string(kInjuryTimeExpression) + "< VAL(SUBSTR('  :-1',1,2) + SUBSTR('  :-1',4,2)) "},
    {"Injury Time (Military)", 5, "13:45", "Years", std::string(kInjuryTimeExpression) + "<= VAL(SUBSTR('13:45' ,1,2) + SUBSTR('13:45' ,4,2)) "},
    {"Injury Time (Military)", 5, "  :  ", "Years", std::string(kInjuryTimeExpression) + "<= VAL(SUBSTR('  :-1',1,2) + SUBSTR('  :-1',4,2)) "},
    {"Duration (*Any)", 2, "5", "Years", "(VAL(ALLTRIM(DURATION1)) > VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION2)) > VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION3)) > VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION4)) > VAL(ALLTRIM('5' ))) "},
    {"Duration (*Any)", 2, "", "Years", "(VAL(ALLTRIM(DURATION1)) > VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION2)) > VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION3)) > VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION4)) > VAL(ALLTRIM(ALLTRIM(\" \") ))) "},
    {"Duration (*Any)", 3, "5", "Years", "(VAL(ALLTRIM(DURATION1)) >= VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION2)) >= VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION3)) >= VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION4)) >= VAL(ALLTRIM('5' ))) "},
    {"Duration (*Any)", 3, "", "Years", "(VAL(ALLTRIM(DURATION1)) >= VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION2)) >= VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION3)) >= VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION4)) >= VAL(ALLTRIM(ALLTRIM(\" \") ))) "},
    {"Duration (*Any)", 4, "5", "Years", "(VAL(ALLTRIM(DURATION1)) < VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION2)) < VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION3)) < VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION4)) < VAL(ALLTRIM('5' ))) "},
    {"Duration (*Any)", 4, "", "Years", "(VAL(ALLTRIM(DURATION1)) < VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION2)) < VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION3)) < VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION4)) < VAL(ALLTRIM(ALLTRIM(\" \") ))) "},
    {"Duration (*Any)", 5, "5", "Years", "(VAL(ALLTRIM(DURATION1)) <= VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION2)) <= VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION3)) <= VAL(ALLTRIM('5' ))  .OR. VAL(ALLTRIM(DURATION4)) <= VAL(ALLTRIM('5' ))) "},
    {"Duration (*Any)", 5, "", "Years", "(VAL(ALLTRIM(DURATION1)) <= VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION2)) <= VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION3)) <= VAL(ALLTRIM(ALLTRIM(\" \") ))  .OR. VAL(ALLTRIM(DURATION4)) <= VAL(ALLTRIM(ALLTRIM(\" \") ))) "},
    {"Duration (*Any)", 6, "5", "Years", "('5' $ ALLTRIM(DURATION1)  .OR. '5' $ ALLTRIM(DURATION2)  .OR. '5' $ ALLTRIM(DURATION3)  .OR. '5' $ ALLTRIM(DURATION4)) "},
    {"Duration (*Any)", 6, "", "Years", "(ALLTRIM(\" \") $ ALLTRIM(DURATION1)  .OR. ALLTRIM(\" \") $ ALLTRIM(DURATION2)  .OR. ALLTRIM(\" \") $ ALLTRIM(DURATION3)  .OR. ALLTRIM(\" \") $ ALLTRIM(DURATION4)) "},
    {"Duration (*Any)", 7, "5", "Years", "('5'  $ (\" \" + DURATION1 + \" \")  .OR. '5'  $ (\" \" + DURATION2 + \" \")  .OR. '5'  $ (\" \" + DURATION3 + \" \")  .OR. '5'  $ (\" \" + DURATION4 + \" \")) "},
    {"Duration (*Any)", 7, "", "Years", "(ALLTRIM(\" \")  $ (\" \" + DURATION1 + \" \")  .OR. ALLTRIM(\" \")  $ (\" \" + DURATION2 + \" \")  .OR. ALLTRIM(\" \")  $ (\" \" + DURATION3 + \" \")  .OR. ALLTRIM(\" \")  $ (\" \" + DURATION4 + \" \")) "},
    {"Duration (*Any)", 9, "5", "Years", "(ALLTRIM(DURATION1)  = '5'  .AND. ALLTRIM(DURATION2)  = '5'  .AND. ALLTRIM(DURATION3)  = '5'  .AND. ALLTRIM(DURATION4)  = '5' ) "},
    {"Duration (*Any)", 9, "", "Years", "(ALLTRIM(DURATION1)  = ALLTRIM(\" \")  .AND. ALLTRIM(DURATION2)  = ALLTRIM(\" \")  .AND. ALLTRIM(DURATION3)  = ALLTRIM(\" \")  .AND. ALLTRIM(DURATION4)  = ALLTRIM(\" \") ) "},
    {"Duration (*Any)", 10, "5", "Years", "(ALLTRIM(DURATION1) = '5'  .OR. ALLTRIM(DURATION2) = '5'  .OR. ALLTRIM(DURATION3) = '5'  .OR. ALLTRIM(DURATION4) = '5' ) "},
    {"Duration (*Any)", 10, "", "Years", "(ALLTRIM(DURATION1) = ALLTRIM(\" \")  .OR. ALLTRIM(DURATION2) = ALLTRIM(\" \")  .OR. ALLTRIM(DURATION3) = ALLTRIM(\" \")  .OR. ALLTRIM(DURATION4) = ALLTRIM(\" \") ) "},
    {"Duration (*Any)", 11, "5", "Years", "(ALLTRIM(DURATION1) <> '5'  .AND. ALLTRIM(DURATION2) <> '5'  .AND. ALLTRIM(DURATION3) <> '5'  .AND. ALLTRIM(DURATION4) <> '5' ) "},
    {"Duration (*Any)", 11, "", "Years", "(ALLTRIM(DURATION1) <> ALLTRIM(\" \")  .AND. ALLTRIM(DURATION2) <> ALLTRIM(\" \")  .AND. ALLTRIM(DURATION3) <> ALLTRIM(\" \")  .AND. ALLTRIM(DURATION4) <> ALLTRIM(\" \") ) "},
    {"Duration (*Any)", 12, "5", "Years", "(ALLTRIM(DURATION1)  <> '5'  .OR. ALLTRIM(DURATION2)  <> '5'  .OR. ALLTRIM(DURATION3)  <> '5'  .OR. ALLTRIM(DURATION4)  <> '5' ) "},
    {"Duration (*Any)", 12, "", "Years", "(ALLTRIM(DURATION1)  <> ALLTRIM(\" \")  .OR. ALLTRIM(DURATION2)  <> ALLTRIM(\" \")  .OR. ALLTRIM(DURATION3)  <> ALLTRIM(\" \")  .OR. ALLTRIM(DURATION4)  <> ALLTRIM(\" \") ) "},
    {"Sex", 0, "M", "Years", "SEX = 'M' "},
    {"Sex", 0, "", "Years", "SEX = ALLTRIM(\" \") "},
    {"Sex", 1, "M", "Years", "SEX <> 'M' "},
    {"Sex", 1, "", "Years", "SEX <> ALLTRIM(\" \") "},
    {"Manner of Death", 0, "A", "Years", "ALLTRIM(MAN_OF_D ) = 'A' "},
    {"Manner of Death", 0, "", "Years", "ALLTRIM(MAN_OF_D ) = ALLTRIM(\" \") "},
    {"Manner of Death", 1, "A", "Years", "ALLTRIM(MAN_OF_D ) <> 'A' "},
    {"Manner of Death", 1, "", "Years", "ALLTRIM(MAN_OF_D ) <> ALLTRIM(\" \") "},
    {"Injury at Work", 0, "Y", "Years", "I_AT_W_CD = 'Y' "},
    {"Injury at Work", 0, "", "Years", "I_AT_W_CD = ALLTRIM(\" \") "},
    {"Injury at Work", 1, "Y", "Years", "I_AT_W_CD <> 'Y' "},
    {"Injury at Work", 1, "", "Years", "I_AT_W_CD <> ALLTRIM(\" \") "},
    {"Tobacco Use", 0, "Y", "Years", "ALLTRIM(TOB_USE ) = 'Y' "},
    {"Tobacco Use", 0, "", "Years", "ALLTRIM(TOB_USE ) = ALLTRIM(\" \") "},
    {"Tobacco Use", 1, "Y", "Years", "ALLTRIM(TOB_USE ) <> 'Y' "},
    {"Tobacco Use", 1, "", "Years", "ALLTRIM(TOB_USE ) <> ALLTRIM(\" \") "},
    {"Autopsy Performed", 0, "N", "Years", "ALLTRIM(AUT_PERF ) = 'N' "},
    {"Autopsy Performed", 0, "", "Years", "ALLTRIM(AUT_PERF ) = ALLTRIM(\" \") "},
    {"Autopsy Performed", 1, "N", "Years", "ALLTRIM(AUT_PERF ) <> 'N' "},
    {"Autopsy Performed", 1, "", "Years", "ALLTRIM(AUT_PERF ) <> ALLTRIM(\" \") "},
    {"Autopsy Findings", 0, "U", "Years", "ALLTRIM(AUT_FIND ) = 'U' "},
    {"Autopsy Findings", 0, "", "Years", "ALLTRIM(AUT_FIND ) = ALLTRIM(\" \") "},
    {"Autopsy Findings", 1, "U", "Years", "ALLTRIM(AUT_FIND ) <> 'U' "},
    {"Autopsy Findings", 1, "", "Years", "ALLTRIM(AUT_FIND ) <> ALLTRIM(\" \") "},
    {"Pregnancy", 0, "2", "Years", "ALLTRIM(IF_FEMALE ) = '2' "},
    {"Pregnancy", 0, "", "Years", "ALLTRIM(IF_FEMALE ) = ALLTRIM(\" \") "},
    {"Pregnancy", 1, "2", "Years", "ALLTRIM(IF_FEMALE ) <> '2' "},
    {"Pregnancy", 1, "", "Years", "ALLTRIM(IF_FEMALE ) <> ALLTRIM(\" \") "},
    {"Activity Code", 0, "1", "Years", "ALLTRIM(ACTIVITY ) = '1' "},
    {"Activity Code", 0, "", "Years", "ALLTRIM(ACTIVITY ) = ALLTRIM(\" \") "},
    {"Activity Code", 1, "1", "Years", "ALLTRIM(ACTIVITY ) <> '1' "},
    {"Activity Code", 1, "", "Years", "ALLTRIM(ACTIVITY ) <> ALLTRIM(\" \") "},
    {"Injury Description", 0, "FELL", "Years", "ALLTRIM(INJ_DESCR ) = 'FELL' "},
    {"Injury Description", 0, "", "Years", "ALLTRIM(INJ_DESCR ) = ALLTRIM(\" \") "},
    {"Injury Description", 1, "FELL", "Years", "ALLTRIM(INJ_DESCR ) <> 'FELL' "},
    {"Injury Description", 1, "", "Years", "ALLTRIM(INJ_DESCR ) <> ALLTRIM(\" \") "},
    {"Injury Description", 6, "FELL", "Years", "'FELL' $ ALLTRIM(INJ_DESCR ) "},
    {"Injury Description", 6, "", "Years", "ALLTRIM(\" \") $ ALLTRIM(INJ_DESCR ) "},
    {"Injury Description", 7, " FELL ", "Years", "' FELL '  $ INJ_DESCR "},
    {"Injury Description", 7, "", "Years", "ALLTRIM(\" \")  $ INJ_DESCR "},
    {"Place of Injury", 0, "HOME", "Years", "ALLTRIM(PLAC_OF_IN ) = 'HOME' "},
    {"Place of Injury", 0, "", "Years", "ALLTRIM(PLAC_OF_IN ) = ALLTRIM(\" \") "},
    {"Place of Injury", 1, "HOME", "Years", "ALLTRIM(PLAC_OF_IN ) <> 'HOME' "},
    {"Place of Injury", 1, "", "Years", "ALLTRIM(PLAC_OF_IN ) <> ALLTRIM(\" \") "},
    {"Place of Injury", 6, "HOME", "Years", "'HOME' $ ALLTRIM(PLAC_OF_IN ) "},
    {"Place of Injury", 6, "", "Years", "ALLTRIM(\" \") $ ALLTRIM(PLAC_OF_IN ) "},
    {"Place of Injury", 7, " HOME ", "Years", "' HOME '  $ PLAC_OF_IN "},
    {"Place of Injury", 7, "", "Years", "ALLTRIM(\" \")  $ PLAC_OF_IN "},
    {"Transportation Injury", 0, "DRIVER", "Years", "ALLTRIM(TRANS_INJ ) = 'DRIVER' "},
    {"Transportation Injury", 0, "", "Years", "ALLTRIM(TRANS_INJ ) = ALLTRIM(\" \") "},
    {"Transportation Injury", 1, "DRIVER", "Years", "ALLTRIM(TRANS_INJ ) <> 'DRIVER' "},
    {"Transportation Injury", 1, "", "Years", "ALLTRIM(TRANS_INJ ) <> ALLTRIM(\" \") "},
    {"Transportation Injury", 6, "DRIVER", "Years", "'DRIVER' $ ALLTRIM(TRANS_INJ ) "},
    {"Transportation Injury", 6, "", "Years", "ALLTRIM(\" \") $ ALLTRIM(TRANS_INJ ) "},
    {"Transportation Injury", 7, " DRIVER ", "Years", "' DRIVER '  $ TRANS_INJ "},
    {"Transportation Injury", 7, "", "Years", "ALLTRIM(\" \")  $ TRANS_INJ "},
    {"Certifier", 0, "DR X", "Years", "ALLTRIM(CERTIFIER ) = 'DR X' "},
    {"Certifier", 0, "", "Years", "ALLTRIM(CERTIFIER ) = ALLTRIM(\" \") "},
    {"Certifier", 1, "DR X", "Years", "ALLTRIM(CERTIFIER ) <> 'DR X' "},
    {"Certifier", 1, "", "Years", "ALLTRIM(CERTIFIER ) <> ALLTRIM(\" \") "},
    {"Certifier", 6, "DR X", "Years", "'DR X' $ ALLTRIM(CERTIFIER ) "},
    {"Certifier", 6, "", "Years", "ALLTRIM(\" \") $ ALLTRIM(CERTIFIER ) "},
    {"Certifier", 7, " DR X ", "Years", "' DR X '  $ CERTIFIER "},
    {"Certifier", 7, "", "Years", "ALLTRIM(\" \")  $ CERTIFIER "},
    {"State-Specific Data", 0, "ABC 1", "Years", "ALLTRIM(ADDT_INF ) = 'ABC 1' "},
    {"State-Specific Data", 0, "", "Years", "ALLTRIM(ADDT_INF ) = ALLTRIM(\" \") "},
    {"State-Specific Data", 1, "ABC 1", "Years", "ALLTRIM(ADDT_INF ) <> 'ABC 1' "},
    {"State-Specific Data", 1, "", "Years", "ALLTRIM(ADDT_INF ) <> ALLTRIM(\" \") "},
    {"State-Specific Data", 6, "ABC 1", "Years", "'ABC 1' $ ALLTRIM(ADDT_INF ) "},
    {"State-Specific Data", 6, "", "Years", "ALLTRIM(\" \") $ ALLTRIM(ADDT_INF ) "},
    {"State-Specific Data", 7, " ABC 1 ", "Years", "' ABC 1 '  $ ADDT_INF "},
    {"State-Specific Data", 7, "", "Years", "ALLTRIM(\" \")  $ ADDT_INF "},
    {"Cause of Death", 6, "PNEUMONIA", "Years", "('PNEUMONIA' $ ALLTRIM(DESCR_LIN1)  .OR. 'PNEUMONIA' $ ALLTRIM(DESCR_LIN2)  .OR. 'PNEUMONIA' $ ALLTRIM(DESCR_LIN3)  .OR. 'PNEUMONIA' $ ALLTRIM(DESCR_LIN4)  .OR. 'PNEUMONIA' $ ALLTRIM(DESCR_LIN5)) "},
    {"Cause of Death", 6, "", "Years", "(ALLTRIM(\" \") $ ALLTRIM(DESCR_LIN1)  .OR. ALLTRIM(\" \") $ ALLTRIM(DESCR_LIN2)  .OR. ALLTRIM(\" \") $ ALLTRIM(DESCR_LIN3)  .OR. ALLTRIM(\" \") $ ALLTRIM(DESCR_LIN4)  .OR. ALLTRIM(\" \") $ ALLTRIM(DESCR_LIN5)) "},
    {"Cause of Death", 7, " PNEUMONIA ", "Years", "(' PNEUMONIA '  $ (\" \" + DESCR_LIN1 + \" \")  .OR. ' PNEUMONIA '  $ (\" \" + DESCR_LIN2 + \" \")  .OR. ' PNEUMONIA '  $ (\" \" + DESCR_LIN3 + \" \")  .OR. ' PNEUMONIA '  $ (\" \" + DESCR_LIN4 + \" \")  .OR. ' PNEUMONIA '  $ (\" \" + DESCR_LIN5 + \" \")) "},
    {"Cause of Death", 7, "", "Years", "(ALLTRIM(\" \")  $ (\" \" + DESCR_LIN1 + \" \")  .OR. ALLTRIM(\" \")  $ (\" \" + DESCR_LIN2 + \" \")  .OR. ALLTRIM(\" \")  $ (\" \" + DESCR_LIN3 + \" \")  .OR. ALLTRIM(\" \")  $ (\" \" + DESCR_LIN4 + \" \")  .OR. ALLTRIM(\" \")  $ (\" \" + DESCR_LIN5 + \" \")) "},
    {"Cause of Death", 9, "PNEUMONIA", "Years", "(ALLTRIM(DESCR_LIN1)  = 'PNEUMONIA'  .AND. ALLTRIM(DESCR_LIN2)  = 'PNEUMONIA'  .AND. ALLTRIM(DESCR_LIN3)  = 'PNEUMONIA'  .AND. ALLTRIM(DESCR_LIN4)  = 'PNEUMONIA'  .AND. ALLTRIM(DESCR_LIN5)  = 'PNEUMONIA' ) "},
    {"Cause of Death", 9, "", "Years", "(ALLTRIM(DESCR_LIN1)  = ALLTRIM(\" \")  .AND. ALLTRIM(DESCR_LIN2)  = ALLTRIM(\" \")  .AND. ALLTRIM(DESCR_LIN3)  = ALLTRIM(\" \")  .AND. ALLTRIM(DESCR_LIN4)  = ALLTRIM(\" \")  .AND. ALLTRIM(DESCR_LIN5)  = ALLTRIM(\" \") ) "},
    {"Cause of Death", 10, "PNEUMONIA", "Years", "(ALLTRIM(DESCR_LIN1) = 'PNEUMONIA'  .OR. ALLTRIM(DESCR_LIN2) = 'PNEUMONIA'  .OR. ALLTRIM(DESCR_LIN3) = 'PNEUMONIA'  .OR. ALLTRIM(DESCR_LIN4) = 'PNEUMONIA'  .OR. ALLTRIM(DESCR_LIN5) = 'PNEUMONIA' ) "},
    {"Cause of Death", 10, "", "Years", "(ALLTRIM(DESCR_LIN1) = ALLTRIM(\" \")  .OR. ALLTRIM(DESCR_LIN2) = ALLTRIM(\" \")  .OR. ALLTRIM(DESCR_LIN3) = ALLTRIM(\" \")  .OR. ALLTRIM(DESCR_LIN4) = ALLTRIM(\" \")  .OR. ALLTRIM(DESCR_LIN5) = ALLTRIM(\" \") ) "},
    {"Cause of Death", 11, "PNEUMONIA", "Years", "(ALLTRIM(DESCR_LIN1) <> 'PNEUMONIA'  .AND. ALLTRIM(DESCR_LIN2) <> 'PNEUMONIA'  .AND. ALLTRIM(DESCR_LIN3) <> 'PNEUMONIA'  .AND. ALLTRIM(DESCR_LIN4) <> 'PNEUMONIA'  .AND. ALLTRIM(DESCR_LIN5) <> 'PNEUMONIA' ) "},
    {"Cause of Death", 11, "", "Years", "(ALLTRIM(DESCR_LIN1) <> ALLTRIM(\" \")  .AND. ALLTRIM(DESCR_LIN2) <> ALLTRIM(\" \")  .AND. ALLTRIM(DESCR_LIN3) <> ALLTRIM(\" \")  .AND. ALLTRIM(DESCR_LIN4) <> ALLTRIM(\" \")  .AND. ALLTRIM(DESCR_LIN5) <> ALLTRIM(\" \") ) "},
    {"Cause of Death", 12, "PNEUMONIA", "Years", "(ALLTRIM(DESCR_LIN1)  <> 'PNEUMONIA'  .OR. ALLTRIM(DESCR_LIN2)  <> 'PNEUMONIA'  .OR. ALLTRIM(DESCR_LIN3)  <> 'PNEUMONIA'  .OR. ALLTRIM(DESCR_LIN4)  <> 'PNEUMONIA'  .OR. ALLTRIM(DESCR_LIN5)  <> 'PNEUMONIA' ) "},
    {"Cause of Death", 12, "", "Years", "(ALLTRIM(DESCR_LIN1)  <> ALLTRIM(\" \")  .OR. ALLTRIM(DESCR_LIN2)  <> ALLTRIM(\" \")  .OR. ALLTRIM(DESCR_LIN3)  <> ALLTRIM(\" \")  .OR. ALLTRIM(DESCR_LIN4)  <> ALLTRIM(\" \")  .OR. ALLTRIM(DESCR_LIN5)  <> ALLTRIM(\" \") ) "},
    {"Age", 2, "5", "Years", std::string(kAgeExpression) + "> 1825 "},
    {"Age", 2, "5", "Months", std::string(kAgeExpression) + "> 152.083333333333 "},
    {"Age", 2, "5", "Weeks", std::string(kAgeExpression) + "> 35 "},
    {"Age", 2, "5", "Days", std::string(kAgeExpression) + "> 5 "},
    {"Age", 2, "5", "Hours", std::string(kAgeExpression) + "> 0.208333333333333 "},
    {"Age", 2, "5", "Minutes", std::string(kAgeExpression) + "> 0.00347222222222222 "},
    {"Age", 2, "5", "Unknown", std::string(kAgeExpression) + "> 72636 "},
  };
}

// Runs each form through the builder as the only row of a filter. To change how a condition is
// written, change its entries in the table too; the parse test below then tells whether the new
// text is still readable.
TEST(FilterExpression, EveryRowFormAsGolden) {
  for (const FormCase& c : RowForms()) {
    // The table's index is turned into the full operator item here, since the builder recognises
    // an operator by the first characters of the shown item.
    const FilterBuild b = BuildFilterExpression(Rows({{c.parameter, OperatorItem(c.op), c.value, c.unit, ""}}));
    // The bracketed value in the message makes empty and blank values visible when a form fails.
    ASSERT_TRUE(b.ok) << c.parameter << " " << c.op << " [" << c.value << "]";
    EXPECT_EQ(b.expression.row1, c.expected) << c.parameter << " " << c.op << " [" << c.value << "]";
  }
}

// Every form is a logical expression the engine reads over a certificate table.
TEST(FilterExpression, EveryRowFormParsesOverTheCertificateTable) {
  // Locals are destroyed in reverse order, so the folder object outlives both the engine object
  // and the table opened inside it.
  TestFolder dir;
  xbase::Code4 code;
  OMNVOREL_TBL table;
  // The column names in the forms are resolved against the fields of this table, so nothing below
  // means anything unless it opened.
  ASSERT_EQ(table.Open(code, (dir.path() / "PARSE01").string(), true), 0);
  for (const FormCase& c : RowForms()) {
    // Parses the expected text, not freshly built output. The golden test ties the two together,
    // so a form is covered only while both tests pass.
    xbase::Expr4* e = xbase::expr4parse(table.data, c.expected);
    // Parsing gives null for a text the engine cannot read, such as one with an unknown column or
    // an unbalanced parenthesis. The check has to stop the test because the type query below needs
    // a parsed expression.
    ASSERT_NE(e, nullptr) << c.expected;
    // Being readable is not enough for a filter: the age term without its comparison would parse
    // too, but as a number. 'L' is the dBASE type letter for a logical result.
    EXPECT_EQ(xbase::expr4type(e), 'L') << c.expected;
    // The caller owns each parsed expression and gives it back before the next one is parsed.
    xbase::expr4free(e);
  }
  // Closed only after the last expression bound to its fields has been freed.
  table.Close();
}

// Tests the conversion on its own, apart from the builder, at both ends of the accepted range and
// in every unit.
TEST(FilterExpression, AgeDayCountsOfEveryUnit) {
  // Results are compared as text, so the number of digits counts: fractions carry 15 significant
  // digits, as in 5 * 365 / 12 = 152.083333333333, while whole results have no decimal point, as
  // in 12 months = 365. Days pass through as typed, so "007" keeps its zeros. "Unknown" ignores
  // the count and gives 72636. A unit that is not in the list leaves the value unconverted and
  // without the trailing blank.
  const struct {
    const char* value;
    const char* unit;
    const char* days;
  } cases[] = {
      {"1", "Years", "365 "},       {"5", "Months", "152.083333333333 "}, {"2", "Weeks", "14 "},
      {"007", "Days", "007 "},      {"1", "Hours", "0.0416666666666667 "}, {"1", "Minutes", "0.000694444444444444 "},
      {"3", "Unknown", "72636 "},   {"12", "Months", "365 "},              {"999", "Years", "364635 "},
      {"4", "Fortnights", "4"},
  };
  for (const auto& c : cases) {
    // The substitute text turns a refusal into a readable mismatch; none of the expected texts is
    // "refused", so it cannot match by accident.
    EXPECT_EQ(AgeValueToDays(c.value, c.unit).value_or("refused"), c.days) << c.value << " " << c.unit;
  }
  // Covers a missing number, both neighbours of the range 1 to 999, a sign, a decimal point, a
  // blank between digits and a letter. Blanks are trimmed only at the ends, so "1 2" is not read
  // as 12.
  for (const char* bad : {"", "   ", "0", "1000", "-5", "5.5", "1 2", "x"}) {
    EXPECT_FALSE(AgeValueToDays(bad, "Years")) << "[" << bad << "]";
  }
}

// Covers what happens between rows: which logic words appear, what a hidden row leaves behind, and
// that each row is rewritten apart from the others.
TEST(FilterExpression, RowsJoinAsShownAndHiddenRowsAddNothing) {
  // Three rows with each logic word.
  const FilterBuild three = BuildFilterExpression(Rows({{"Sex", OperatorItem(0), "F", "", "NOT (&)"},
                                                        {"Manner of Death", OperatorItem(1), "N", "", "OR"},
                                                        {"Injury at Work", OperatorItem(0), "Y", "", ""}}));
  ASSERT_TRUE(three.ok);
  // "NOT (&)" stands for two operators, because the word has to join the rows as well as negate
  // the second one.
  EXPECT_EQ(three.expression.logic1, ".AND. .NOT. ");
  EXPECT_EQ(three.expression.logic2, ".OR. ");
  // No parentheses are put around the rows, so the engine's precedence of .NOT., then .AND., then
  // .OR. decides the meaning. This one selects women whose manner of death is 'N', and also
  // everyone with 'Y' for injury at work.
  EXPECT_EQ(three.expression.whole, "SEX = 'F' .AND. .NOT. ALLTRIM(MAN_OF_D ) <> 'N' .OR. I_AT_W_CD = 'Y' ");

  // A visible row whose logic word is empty joins the next without a word.
  const FilterBuild joined =
      BuildFilterExpression(Rows({{"Sex", OperatorItem(0), "F", "", ""}, {"Sex", OperatorItem(1), "M", "", ""}}));
  // An ok build says that no value was refused. It does not say that the joined text is a valid
  // expression, as the two conditions side by side below show.
  ASSERT_TRUE(joined.ok);
  EXPECT_EQ(joined.expression.logic1, "");
  EXPECT_EQ(joined.expression.whole, "SEX = 'F' SEX <> 'M' ");

  // Hidden controls: nothing, and their texts are not kept.
  FilterConditions hidden = Rows({{"Sex", OperatorItem(0), "F", "", "AND"}, {"Sex", OperatorItem(0), "M", "", ""}});
  // Positions 5 to 9 are the second row from its parameter to its logic word. The first row's own
  // logic word stands at position 4 and stays visible.
  for (int i = 5; i < 10; ++i) hidden.visible[static_cast<size_t>(i)] = false;
  const FilterBuild one = BuildFilterExpression(hidden);
  ASSERT_TRUE(one.ok);
  // The logic word goes by its own visibility, not by whether a row follows, so ".AND. " remains
  // at the end.
  EXPECT_EQ(one.expression.whole, "SEX = 'F' .AND. ");
  // Position 5 held "Sex" in the input; the kept text is empty because the control is hidden.
  EXPECT_EQ(one.expression.conditionTexts[5], "");
  EXPECT_EQ(one.expression.row2, "");

  // A row without a parameter gives nothing for its value.
  const FilterBuild noParameter = BuildFilterExpression(Rows({{"", OperatorItem(0), "X", "", ""}}));
  ASSERT_TRUE(noParameter.ok);
  // The operator is the one part that does not depend on the parameter. Without a parameter there
  // is no column and the value 'X' is dropped, which leaves "= ".
  EXPECT_EQ(noParameter.expression.whole, "= ");

  // Two rows on one parameter are each rewritten by their own parts.
  const FilterBuild same = BuildFilterExpression(Rows({{"Certificate #", OperatorItem(3), "000010", "", "AND"},
                                                       {"Certificate #", OperatorItem(5), "000020", "", ""}}));
  ASSERT_TRUE(same.ok);
  // Both rows name the same column and each gets its own VAL wrapping exactly once; together they
  // select the numbers 10 to 20.
  EXPECT_EQ(same.expression.whole, "VAL(CERT_NMB ) >= VAL('000010' ) .AND. VAL(CERT_NMB ) <= VAL('000020' ) ");
  // The parts are kept by control position after the rewrite: 5 is the second row's parameter and
  // 7 its value, so they hold the wrapped forms and not the bare column and constant.
  EXPECT_EQ(same.expression.expressionParts[5], "VAL(CERT_NMB ) ");
  EXPECT_EQ(same.expression.expressionParts[7], "VAL('000020' ) ");
}

// The year comes from the batch header and not from the operator, so an unusable one is dropped
// and the build goes on, unlike a typed value, which would be refused.
TEST(FilterExpression, TheDataYearComesInOnlyAsFourDigits) {
  // The typed date is left blank so that the year in the column term is the only thing that
  // varies.
  const RowSpec death{"Date of Death", OperatorItem(0), "  /  /    ", "", ""};
  // "20O9" has a letter O in place of a zero, and it and "20'9" are both four characters long, so
  // a check of the length alone would let them through. The long one would close the constant and
  // add a condition of its own.
  for (const char* year : {"", "09", "20O9", "2009' .OR. 'A' $ 'A", "20'9"}) {
    const FilterBuild b = BuildFilterExpression(Rows({death}, year));
    ASSERT_TRUE(b.ok) << year;
    // A dropped year leaves just the slash, and nothing of the header text reaches the expression.
    EXPECT_EQ(b.expression.row1, "CTOD(ALLTRIM(D_OF_DEATH  - '/')) = CTOD(ALLTRIM('  /  /    ' )) ") << year;
  }
  // The counterpart: four digits are taken over as they are, here with a year other than the one
  // Rows supplies by itself.
  EXPECT_EQ(BuildFilterExpression(Rows({death}, "1999")).expression.row1,
            "CTOD(ALLTRIM(D_OF_DEATH  - '/1999')) = CTOD(ALLTRIM('  /  /    ' )) ");
}

// Goes through the parameter list itself, so a parameter added there is covered without touching
// this test.
TEST(FilterExpression, AValueHoldingAnApostropheIsRefusedForEveryParameter) {
  for (const char* parameter : kParameterItems) {
    // One text that would end the constant and add a condition which is always true, one bare
    // apostrophe, and one ordinary name: the rule looks at the character and not at the intent.
    for (const char* value : {"X' .OR. 'A' $ 'A", "'", "O'BRIEN"}) {
      // The row is the second one, behind a row that is fine.
      const FilterBuild b = BuildFilterExpression(
          Rows({{"Sex", OperatorItem(0), "M", "", "OR"}, {parameter, OperatorItem(0), value, "Years", ""}}));
      EXPECT_FALSE(b.ok) << parameter << " " << value;
      // 7 is the value position of the second row: its start at 5, plus 2. The position lets a
      // caller point at the value to correct, and it must not name the valid first row.
      EXPECT_EQ(b.position, 7) << parameter;
      // An age must be a whole number, so a text with an apostrophe is reported there as an
      // invalid age and not with the apostrophe message.
      EXPECT_EQ(b.message, std::string(parameter) == "Age" ? kInvalidAgeMessage : kApostropheMessage) << parameter;
      // The first row was fine and could have been built, yet a refusal hands back no partial
      // expression.
      EXPECT_EQ(b.expression.whole, "") << parameter;
    }
  }
  // Anything else is a text constant as it stands, double quotes included.
  const FilterBuild quote = BuildFilterExpression(Rows({{"Certifier", OperatorItem(0), "DR \"X\"", "", ""}}));
  ASSERT_TRUE(quote.ok);
  // The constant is delimited by apostrophes, so double quotes inside it are plain characters and
  // need no escaping.
  EXPECT_EQ(quote.expression.row1, "ALLTRIM(CERTIFIER ) = 'DR \"X\"' ");
  // An optional equals a text only when it holds a value, so this also checks that the text was
  // accepted.
  EXPECT_EQ(FilterStringConstant("A B"), "'A B'");
  EXPECT_FALSE(FilterStringConstant("A'B"));
}

// The same rule seen through the builder, which adds the message and the position. An empty value
// is refused here, while the forms above show other parameters turning it into ALLTRIM(" ").
TEST(FilterExpression, AnAgeThatIsNoWholeNumberIsRefused) {
  for (const char* value : {"", "0", "abc", "1.5"}) {
    const FilterBuild b = BuildFilterExpression(Rows({{"Age", OperatorItem(0), value, "Years", ""}}));
    EXPECT_FALSE(b.ok) << value;
    EXPECT_EQ(b.message, kInvalidAgeMessage);
    // The value position of the first row, counted from 0: parameter 0, operator 1, value 2.
    EXPECT_EQ(b.position, 2);
  }
}

}  // namespace
}  // namespace plox
