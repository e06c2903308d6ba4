/*
 * Runs the filter engine over small batches built on disk and compares what it writes with
 * selections worked out in plain C++. Each SelectionCase pairs the rows a user would fill in with
 * a predicate over the stored texts; Select turns that predicate into the certificate numbers
 * expected in the new batch and in its additional-information table. FilterEngineTest::Run takes
 * the other route, through BuildFilterExpression and TUtilsVOREL::Filter, with scripted dialog
 * answers. The later tests fix the dialogs, the header step, the error paths and the file locks. A
 * test needs its source batch written before it runs a filter, and a new batch name that is still
 * free.
 */
#include "entry/tools/clsUtilsVorel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "entry/tools/clsFilterExpression.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using namespace tools_testing;

// The number is put in last, so it wins over a CERT_NMB given among the fields. Fields that are
// not named stay out of the map.
Cert C(const std::string& number, std::map<std::string, std::string> fields, bool deleted = false) {
  fields["CERT_NMB"] = number;
  return Cert{std::move(fields), deleted};
}

// The source batch: certificates written out of number order, a deleted row, a number written
// twice (the index keeps the first row), dates with and without their year, every age unit.
std::vector<Cert> SourceRows() {
  // The numbers that occur twice test different rules. 000004 comes first as a deleted M row and
  // then as a live F row, so the live one must count; 000006 is live twice, M then F, so the F row
  // must never be selected. 000008 has no date of death and an age below one day.
  return {
      C("000007", {{"SEX", "M"}, {"AGE", "1045"}, {"D_OF_DEATH", "03/15/2009"}, {"DESCR_LIN1", "ACUTE MYOCARDIAL INFARCTION"},
                   {"DESCR_LIN2", "PNEUMONIA"}, {"MAN_OF_D", "N"}, {"TOB_USE", "Y"}, {"INJ_TIME", "  :  "},
                   {"DURATION1", "3 DAYS"}, {"IND", "RETAIL TRADE AND SERVICES OF EVERY KIND"}}),
      C("000002", {{"SEX", "F"}, {"AGE", "2006"}, {"D_OF_DEATH", "12/01/2008"}, {"DESCR_LIN1", "SEPSIS"},
                   {"DESCR_LIN3", "ASPIRATION PNEUMONIA"}, {"MAN_OF_D", "A"}, {"INJ_DESCR", "FELL FROM LADDER"},
                   {"PLAC_OF_IN", "AT HOME"}, {"INJ_TIME", "01:45"}, {"TIME_UNIT", "P"}, {"D_OF_INJ", "11/30/2008"},
                   {"I_AT_W_CD", "N"}, {"DURATION1", "10"}}),
      C("000005", {{"SEX", "M"}, {"AGE", "0001"}, {"D_OF_DEATH", "03/15"}, {"DESCR_LIN1", "PNEUMONIA"},
                   {"MAN_OF_D", "N"}, {"TOB_USE", "N"}, {"DURATION2", "6"}, {"INJ_TIME", "  :  "}}),
      C("000001", {{"SEX", "F"}, {"AGE", "9999"}, {"D_OF_DEATH", "01/01/2009"}, {"DESCR_LIN1", "CANCER OF LUNG"},
                   {"DESCR_LIN5", "DIABETES"}, {"MAN_OF_D", "N"}, {"TOB_USE", "Y"}, {"IF_FEMALE", "2"},
                   {"INJ_TIME", "12:30"}, {"TIME_UNIT", "A"}, {"AUT_PERF", "Y"}}),
      C("000003", {{"SEX", "U"}, {"AGE", "4010"}, {"D_OF_DEATH", "02/28/2009"}, {"MAN_OF_D", "H"},
                   {"INJ_DESCR", "SHOT BY ASSAILANT"}, {"PLAC_OF_IN", "HOME"}, {"INJ_TIME", "13:45"},
                   {"TIME_UNIT", "M"}, {"I_AT_W_CD", "Y"}, {"ACTIVITY", "1"}}),
      C("000004", {{"SEX", "M"}, {"AGE", "1050"}, {"DESCR_LIN1", "PNEUMONIA"}, {"D_OF_DEATH", "06/30/2009"}}, true),
      C("000004", {{"SEX", "F"}, {"AGE", "1080"}, {"DESCR_LIN1", "STROKE"}, {"D_OF_DEATH", "06/30/2009"},
                   {"TOB_USE", "U"}, {"CERTIFIER", "DR JONES"}, {"INJ_TIME", "  :  "}}),
      C("000006", {{"SEX", "M"}, {"AGE", "1002"}, {"D_OF_DEATH", "07/04/2009"}, {"DESCR_LIN1", "HEART FAILURE"},
                   {"DURATION1", "5"}, {"INJ_TIME", "  :  "}}),
      C("000006", {{"SEX", "F"}, {"AGE", "1002"}, {"DESCR_LIN1", "PNEUMONIA"}, {"INJ_TIME", "  :  "}}),
      C("000008", {{"SEX", "F"}, {"AGE", "5012"}, {"DESCR_LIN1", "PREMATURITY"}, {"MAN_OF_D", "N"}}),
  };
}

// Its additional-information rows: two that differ from their certificate's row, one whose
// certificate has no row (an orphan), and a deleted one.
std::vector<Cert> SourceAIRows() {
  // 000003 is U in the certificate table and M here, and 000007 is M there and F here, so a filter
  // on sex gives a different answer for each table. The deleted row of 000005 must leave that
  // certificate to be judged as if it had no additional row.
  return {
      C("000002", {{"SEX", "F"}, {"AGE", "2006"}, {"DESCR_LIN1", "SEPSIS"}, {"DESCR_LIN2", "PNEUMONIA"}}),
      C("000003", {{"SEX", "M"}, {"AGE", "4010"}, {"MAN_OF_D", "H"}, {"ACTIVITY", "1"}}),
      C("000007", {{"SEX", "F"}, {"AGE", "1045"}, {"DESCR_LIN1", "ACUTE MYOCARDIAL INFARCTION"}}),
      C("000009", {{"SEX", "M"}, {"AGE", "1060"}, {"DESCR_LIN1", "PNEUMONIA"}}),
      C("000005", {{"SEX", "F"}, {"DESCR_LIN1", "PNEUMONIA"}}, true),
  };
}

// Strips blanks only, at both ends. A text of nothing but blanks becomes empty, which is how the
// predicates recognise a column that was not filled in.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Plain readings of the stored texts for the predicates below.
double AgeDays(const std::string& age) {
  // The first character is the unit and the next three are the count. "2006" is 6 months, 6 * 365
  // / 12 = 182.5 days; "5012" is 12 hours, half a day. A blank or short age counts as 0 days.
  if (age.size() < 4) return 0;
  const double v = std::stoi(age.substr(1, 3));
  switch (age[0]) {
    case '0': case '1': return v * 365;
    case '2': return v * (365.0 / 12);
    case '3': return v * 7;
    case '4': return v;
    case '5': return v * (1.0 / 24);
    case '6': return v * (1.0 / 1440);
    // The count is ignored for this unit: "9999" gives 72636 days, more than any three-digit
    // number of months, weeks or days. An unknown age therefore passes a test such as "over 1
    // year", and 000001 is expected in that selection.
    case '9': return 72636;
    default: return 0;
  }
}
// The injury time as HHMM on a 24-hour clock; -1 for none.
int InjuryTime(const Cert& r) {
  const std::string t = r["INJ_TIME"];
  // A time that was never entered is stored as "  :  ", long enough to pass the length test, so
  // the leading blank has to be caught before stoi, which throws on text without digits.
  if (t.size() < 5 || t[0] == ' ') return -1;
  const int h = std::stoi(t.substr(0, 2));
  const int m = std::stoi(t.substr(3, 2));
  if (h == 0 && m == 0) return -1;
  // Only 12 in the morning and the hours other than 12 in the afternoon move. 12:30 A gives 30,
  // 01:45 P gives (1 + 12) * 100 + 45 = 1345, and 13:45 with unit M stays 1345, so 000002 and
  // 000003 hold the same injury time in two notations.
  if (r["TIME_UNIT"] == "A" && h == 12) return m;
  if (r["TIME_UNIT"] == "P" && h != 12) return (h + 12) * 100 + m;
  return h * 100 + m;
}
std::vector<std::string> CauseLines(const Cert& r) {
  return {Trim(r["DESCR_LIN1"]), Trim(r["DESCR_LIN2"]), Trim(r["DESCR_LIN3"]), Trim(r["DESCR_LIN4"]), Trim(r["DESCR_LIN5"])};
}
// A date as a sortable number (year, month, day), the batch's year behind a date without one; 0
// for none.
long DateKey(const std::string& stored, const std::string& year = "") {
  // The length after trimming tells the forms apart. "03/15" has 5 characters and with year 2009
  // becomes 03/15/2009, key 20090315; without a year it stays short and gives 0. An empty date "
  // /  /    " trims to 4 characters and gives 0 as well.
  std::string d = Trim(stored);
  if (d.size() == 5 && !year.empty()) d += "/" + year;
  if (d.size() != 10 || d[2] != '/' || d[5] != '/') return 0;
  return std::stol(d.substr(6, 4)) * 10000 + std::stol(d.substr(0, 2)) * 100 + std::stol(d.substr(3, 2));
}

using Predicate = std::function<bool(const Cert&)>;

// The two halves must say the same thing independently: `rows` goes through the expression builder
// and the engine, `selects` reads the stored texts directly. Changing one without the other makes
// the comparison fail.
struct SelectionCase {
  const char* name;
  std::vector<RowSpec> rows;
  Predicate selects;
};

// The predicates show how the operator items are read: 0 is equal, 2 is greater, 5 is at most and
// 11 is not equal. Each case must select at least one certificate from the source rows alone,
// because the first selection test asserts it. In the whole-word case "AT HOME" matches, while
// "HOME" at the start of its column has no blank before it and does not.
std::vector<SelectionCase> SelectionCases() {
  return {
      {"sex", {{"Sex", OperatorItem(0), "M", "", ""}}, [](const Cert& r) { return Trim(r["SEX"]) == "M"; }},
      {"age over a year",
       {{"Age", OperatorItem(2), "1", "Years", ""}},
       [](const Cert& r) { return AgeDays(r["AGE"]) > 365; }},
      {"unknown age",
       {{"Age", OperatorItem(0), "5", "Unknown", ""}},
       [](const Cert& r) { return !r["AGE"].empty() && r["AGE"][0] == '9'; }},
      {"cause contains",
       {{"Cause of Death", "Contains", "PNEUMONIA", "", ""}},
       [](const Cert& r) {
         // One matching line out of the five is enough, so 000002 is selected through DESCR_LIN3
         // although its first line is SEPSIS.
         for (const std::string& line : CauseLines(r)) {
           if (line.find("PNEUMONIA") != std::string::npos) return true;
         }
         return false;
       }},
      {"no cause line equals",
       {{"Cause of Death", OperatorItem(11), "PNEUMONIA", "", ""}},
       [](const Cert& r) {
         // The negative form needs every line to differ. 000003 has no cause lines at all and is
         // selected, and so is 000007's certificate row, whose second line is exactly PNEUMONIA,
         // only if that line is changed; as it stands it is left out.
         for (const std::string& line : CauseLines(r)) {
           if (line == "PNEUMONIA") return false;
         }
         return true;
       }},
      {"number and sex",
       {{"Certificate #", OperatorItem(5), "000005", "", "AND"}, {"Sex", OperatorItem(0), "F", "", ""}},
       [](const Cert& r) { return std::stoi(r.Number()) <= 5 && Trim(r["SEX"]) == "F"; }},
      {"date of death or manner",
       {{"Date of Death", OperatorItem(2), "03/01/2009", "", "OR"}, {"Manner of Death", OperatorItem(0), "A", "", ""}},
       [](const Cert& r) { return DateKey(r["D_OF_DEATH"], "2009") > 20090301 || Trim(r["MAN_OF_D"]) == "A"; }},
      {"whole word",
       {{"Place of Injury", "Whole word", " HOME ", "", ""}},
       // The stored column, blank-padded to its width: a word at its very start is not framed.
       [](const Cert& r) { return (r["PLAC_OF_IN"] + std::string(51 - r["PLAC_OF_IN"].size(), ' ')).find(" HOME ") != std::string::npos; }},
      {"injury time",
       {{"Injury Time (Military)", OperatorItem(0), "13:45", "", ""}},
       [](const Cert& r) { return InjuryTime(r) == 1345; }},
      {"three rows",
       {{"Sex", OperatorItem(0), "F", "", "NOT (&)"},
        {"Tobacco Use", OperatorItem(0), "Y", "", "OR"},
        {"Activity Code", OperatorItem(0), "1", "", ""}},
       [](const Cert& r) {
         // The rows combine from left to right: row one without row two, then row three added.
         // 000001 is F but uses tobacco and drops out, 000002, 000004 and 000008 stay, and 000003
         // comes in through its activity code alone.
         return (Trim(r["SEX"]) == "F" && Trim(r["TOB_USE"]) != "Y") || Trim(r["ACTIVITY"]) == "1";
       }},
      {"any duration over",
       {{"Duration (*Any)", OperatorItem(2), "5", "", ""}},
       [](const Cert& r) {
         // stod reads the leading number, so "3 DAYS" counts as 3 and "5" is not over 5. 000002
         // qualifies with "10" in the first column and 000005 with "6" in the second. A duration
         // in the rows has to begin with a number, since stod throws otherwise.
         for (const char* f : {"DURATION1", "DURATION2", "DURATION3", "DURATION4"}) {
           if (!Trim(r[f]).empty() && std::stod(Trim(r[f])) > 5) return true;
         }
         return false;
       }},
      {"injury description",
       {{"Injury Description", "Contains", "FELL", "", ""}},
       [](const Cert& r) { return r["INJ_DESCR"].find("FELL") != std::string::npos; }},
      {"no date of injury",
       {{"Date of Injury", OperatorItem(0), "  /  /    ", "", ""}},
       [](const Cert& r) { return DateKey(r["D_OF_INJ"]) == 0; }},
  };
}

// The live row of each number, the first one written.
std::map<std::string, Cert> LiveRows(const std::vector<Cert>& rows) {
  // emplace leaves an existing entry alone, which is what keeps the first row of a number. The
  // deleted test has to come before it, or the deleted row of 000004 would take the place of the
  // live one.
  std::map<std::string, Cert> live;
  for (const Cert& r : rows) {
    if (!r.deleted) live.emplace(r.Number(), r);
  }
  return live;
}

// The certificate numbers expected in the new batch's main table and in its additional-information
// table. Sets are enough here, because the order of the rows is checked in tests of their own.
struct Expected {
  std::set<std::string> main, ai;
};

// What a run writes, worked out from the rows: with the flag on, a match in either row takes
// the certificate with both rows; with it off, a certificate with an additional-information row
// is judged by that row alone; an additional-information match without a live certificate row
// goes alone.
Expected Select(const Predicate& p, const std::vector<Cert>& mainRows, const std::vector<Cert>* aiRows, bool both) {
  // A null aiRows stands for a batch without an additional-information table; every certificate is
  // then judged by its own row and `both` has no effect.
  Expected e;
  const std::map<std::string, Cert> main = LiveRows(mainRows);
  const std::map<std::string, Cert> ai = aiRows != nullptr ? LiveRows(*aiRows) : std::map<std::string, Cert>();
  std::set<std::string> numbers;
  for (const auto& [n, r] : main) numbers.insert(n);
  for (const auto& [n, r] : ai) numbers.insert(n);
  for (const std::string& n : numbers) {
    const bool hasMain = main.count(n) > 0;
    const bool hasAI = ai.count(n) > 0;
    const bool mainMatch = hasMain && p(main.at(n));
    const bool aiMatch = hasAI && p(ai.at(n));
    // On Sex = M, 000007 (M, additional row F) is selected only with `both` on, while 000003 (U,
    // additional row M) is selected under both settings. 000009 has no certificate row and is
    // selected through its additional row.
    const bool selected = hasAI ? (aiMatch || (both && mainMatch)) : mainMatch;
    if (!selected) continue;
    // Once a number is selected, each row it has is taken, whichever of them matched. 000003
    // therefore brings along a certificate row that says U.
    if (hasMain) e.main.insert(n);
    if (hasAI) e.ai.insert(n);
  }
  return e;
}

// A set hides order and repeated rows, so a certificate copied twice would pass here; the tests
// that compare vectors of numbers cover that.
std::set<std::string> NumberSet(const std::vector<Cert>& rows) {
  const std::vector<std::string> v = Numbers(rows);
  return {v.begin(), v.end()};
}

// Each Run builds a fresh TUtilsVOREL on the shared fake host, so dialog records and host calls
// add up over the runs of one test while the tool object does not carry over.
class FilterEngineTest : public ToolsTest {
 protected:
  // One run over the built rows into `name`; the name dialog answers `name`.
  bool Run(const std::vector<RowSpec>& rows, const std::string& name, bool both = false,
           const std::string& source = "SRC0001.DBF") {
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used in
    // a function that returns bool. A failed build is reported and the run still goes on.
    const FilterBuild b = BuildFilterExpression(Rows(rows));
    EXPECT_TRUE(b.ok);
    Names({name.c_str()});
    TUtilsVOREL utils(host);
    const FilterExpression& e = b.expression;
    return utils.Filter(Path(source), e.whole, e.row1, e.row2, e.row3, e.logic1, e.logic2, both);
  }
};

TEST_F(FilterEngineTest, SelectionsOverACertificateTableMatchThePlainScan) {
  WriteBatch(data(), "SRC0001", SourceRows());
  int n = 0;
  for (const SelectionCase& c : SelectionCases()) {
    // Gives NEW0000, NEW0001 and so on: seven characters, like the names the dialog accepts, and a
    // new one for each case because the name of an existing table is refused.
    const std::string name = "NEW" + std::string(4 - std::to_string(n).size(), '0') + std::to_string(n);
    ++n;
    const Expected expected = Select(c.selects, SourceRows(), nullptr, false);
    // Guards against a case that proves nothing: with an empty expectation the run would write no
    // batch and there would be nothing to compare.
    ASSERT_FALSE(expected.main.empty()) << c.name;
    ASSERT_TRUE(Run(c.rows, name)) << c.name;
    EXPECT_EQ(NumberSet(ReadTable(data() / name)), expected.main) << c.name;
    EXPECT_FALSE(TableFileExists(Path(name + "A.DBF"))) << c.name;
  }
  // The source is never changed.
  EXPECT_EQ(ReadTable(data() / "SRC0001", true).size(), SourceRows().size());
}

TEST_F(FilterEngineTest, SelectionsWithTheAdditionalInformationTableUnderBothSettings) {
  WriteBatch(data(), "SRC0001", SourceRows(), SourceAIRows());
  const std::vector<Cert> ai = SourceAIRows();
  int n = 0;
  for (const SelectionCase& c : SelectionCases()) {
    // The setting can decide whether there is a batch at all. For the injury time 13:45,
    // certificates 000002 and 000003 both have an additional row without a time: with the flag off
    // nothing is selected, with it on both certificates go over with both rows.
    for (bool both : {false, true}) {
      const std::string name = "AIX" + std::string(4 - std::to_string(n).size(), '0') + std::to_string(n);
      ++n;
      Expected expected = Select(c.selects, SourceRows(), &ai, both);
      // Without a certificate row nothing of the new batch is kept.
      if (expected.main.empty()) expected.ai.clear();
      const bool written = Run(c.rows, name, both);
      EXPECT_EQ(written, !expected.main.empty()) << c.name << " both " << both;
      EXPECT_EQ(NumberSet(ReadTable(data() / name)), expected.main) << c.name << " both " << both;
      EXPECT_EQ(NumberSet(ReadTable(data() / (name + "A"))), expected.ai) << c.name << " both " << both;
      if (expected.ai.empty()) {
        EXPECT_FALSE(TableFileExists(Path(name + "A.DBF"))) << c.name;
      }
    }
  }
}

// The six cases of a certificate against its additional-information row, on Sex = M.
TEST_F(FilterEngineTest, TheSixCasesOfTheAdditionalInformationRow) {
  WriteBatch(data(), "SRC0001", SourceRows(), SourceAIRows());
  ASSERT_TRUE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "BOTHON1", true));
  ASSERT_TRUE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "BOTHOFF", false));
  // Main matches 5, 6, 7 (7's additional-information row does not match); 3 matches through its
  // additional-information row alone; 9 is an orphan that matches.
  EXPECT_EQ(Numbers(ReadTable(data() / "BOTHON1", true)), (std::vector<std::string>{"000005", "000006", "000007", "000003"}));
  // The additional rows that match come first, 000003 and 000009, followed by 000007, which is
  // taken only because its certificate row matched. The main table mirrors this: its own matches
  // 5, 6 and 7, then 3.
  EXPECT_EQ(Numbers(ReadTable(data() / "BOTHON1A", true)), (std::vector<std::string>{"000003", "000009", "000007"}));
  // 000007 is gone with the flag off, since its additional row says F and that row alone decides.
  EXPECT_EQ(Numbers(ReadTable(data() / "BOTHOFF", true)), (std::vector<std::string>{"000005", "000006", "000003"}));
  EXPECT_EQ(Numbers(ReadTable(data() / "BOTHOFFA", true)), (std::vector<std::string>{"000003", "000009"}));
  // The rows are the source's rows: the certificate row of 3 says U, its additional row M.
  EXPECT_EQ(Trim(ReadTable(data() / "BOTHOFF")[0]["SEX"]), "U");
}

TEST_F(FilterEngineTest, RowsArriveWholeInNumberOrderAndOnceEach) {
  WriteBatch(data(), "SRC0001", SourceRows());
  // 000008 is 12 hours old, half a day, and is the one live certificate left out. The unknown age
  // of 000001 counts as a large number of days and stays in.
  ASSERT_TRUE(Run({{"Age", OperatorItem(3), "1", "Days", ""}}, "ALLROWS"));
  const std::vector<Cert> rows = ReadTable(data() / "ALLROWS", true);
  EXPECT_EQ(Numbers(rows),
            (std::vector<std::string>{"000001", "000002", "000003", "000004", "000005", "000006", "000007"}));
  // Deleted rows and the second row of a number stay behind; the memos come whole.
  EXPECT_EQ(Trim(rows[3]["DESCR_LIN1"]), "STROKE");
  EXPECT_EQ(Trim(rows[5]["DESCR_LIN1"]), "HEART FAILURE");
  // Compared without Trim, so padding or a cut at some fixed width would show up as a failure.
  EXPECT_EQ(rows[6]["IND"], "RETAIL TRADE AND SERVICES OF EVERY KIND");
  EXPECT_EQ(rows[1]["DESCR_LIN3"], "ASPIRATION PNEUMONIA");
  EXPECT_EQ(rows[1]["INJ_DESCR"], "FELL FROM LADDER");
  EXPECT_EQ(rows[0]["CERT_NMB"], "000001 ");
  // The new batch: its table, index, memo file and header.
  for (const char* kind : {".DBF", ".CDX", ".FPT", ".HDR"}) {
    EXPECT_TRUE(FindFileNoCase(data(), std::string("ALLROWS") + kind)) << kind;
  }
}

TEST_F(FilterEngineTest, RowsAreCopiedByNameIntoTheBatchLayout) {
  // A source whose columns stand in another order and that has a column of its own.
  std::vector<xbase::Field4Info> fields;
  {
    OMNVOREL_TBL layout;
    fields = layout.Fields();
  }
  // Reversing the columns and inserting two more moves the positions, so a copy by column number
  // would put values into the wrong fields.
  std::reverse(fields.begin(), fields.end());
  fields.insert(fields.begin() + 3, xbase::Field4Info{"PRESENT", 'C', 5, 0});
  fields.insert(fields.begin() + 5, xbase::Field4Info{"EXTRA", 'C', 8, 0});
  {
    xbase::Code4 code;
    xbase::Data4* d = xbase::d4create(code, Path("ODD0001"), fields);
    ASSERT_NE(d, nullptr);
    for (const auto& [number, sex] : {std::pair{"000002", "M"}, std::pair{"000001", "F"}}) {
      xbase::d4appendStart(d, 0);
      // The record is blanked before the assignments; doing it after them would wipe the values
      // just set.
      xbase::d4blank(d);
      xbase::f4assign(xbase::d4field(d, "CERT_NMB"), number);
      xbase::f4assign(xbase::d4field(d, "SEX"), sex);
      xbase::f4assign(xbase::d4field(d, "PRESENT"), "YES");
      xbase::f4assign(xbase::d4field(d, "EXTRA"), "SPARE");
      xbase::f4memoAssign(xbase::d4field(d, "OCC"), "TEACHER");
      ASSERT_EQ(xbase::d4append(d), 0);
    }
    // The table has to be closed before the run, because the engine opens its source exclusively.
    xbase::d4close(d);
  }
  ASSERT_TRUE(WriteFileAtomically(data() / "ODD0001.HDR", kFixtureHeader));
  ASSERT_TRUE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "BYNAME1", false, "ODD0001.DBF"));
  const std::vector<Cert> rows = ReadTable(data() / "BYNAME1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["CERT_NMB"], "000002 ");
  EXPECT_EQ(Trim(rows[0]["SEX"]), "M");
  EXPECT_EQ(rows[0]["OCC"], "TEACHER");
  EXPECT_EQ(rows[0].fields.count("EXTRA"), 0u);
}

TEST_F(FilterEngineTest, TheCountQuestionAndItsAnswers) {
  WriteBatch(data(), "SRC0001", SourceRows());
  ASSERT_TRUE(Run({{"Age", OperatorItem(0), "5", "Unknown", ""}}, "SINGLE1"));
  EXPECT_TRUE(dialogs.Saw(kOneRecordQuestion));
  // Three is 000005, 000006 and 000007. The deleted M row of 000004 is not counted.
  ASSERT_TRUE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "THREE01"));
  EXPECT_TRUE(dialogs.Saw(std::string("3") + kRecordsQuestionSuffix));

  // No: nothing asked further, nothing written.
  dialogs.answers["3 records satisfy"] = {mrNo};
  // The count of name dialogs stays at 2, from the two runs above: the refusal comes before a name
  // is asked for.
  EXPECT_FALSE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "NOTMADE"));
  EXPECT_FALSE(FindFileNoCase(data(), "NOTMADE.DBF"));
  EXPECT_EQ(shared.newFileShown, 2);

  // No match: the message, no name asked.
  EXPECT_FALSE(Run({{"Sex", OperatorItem(0), "X", "", ""}}, "NOMATCH"));
  EXPECT_TRUE(dialogs.Saw(kNoRecordsSatisfyMessage));
  EXPECT_EQ(shared.newFileShown, 2);
}

TEST_F(FilterEngineTest, OnlyRowOneAppliesWhenRowTwoIsEmpty) {
  WriteBatch(data(), "SRC0001", SourceRows());
  Names({"ROWONE1"});
  TUtilsVOREL utils(host);
  // Row three asks for F and both joining texts are given, yet an empty row two cuts the query off
  // after row one. If row three took part, the F certificates would be in the result too.
  ASSERT_TRUE(utils.Filter(Path("SRC0001.DBF"), "", "SEX = 'M' ", "", "SEX = 'F' ", ".OR. ", ".OR. ", false));
  EXPECT_EQ(Numbers(ReadTable(data() / "ROWONE1")), (std::vector<std::string>{"000005", "000006", "000007"}));
  EXPECT_EQ(TUtilsVOREL::QueryText("MyExpr", "", "X", ".OR. ", ".OR. "), "MyExpr1()");
  EXPECT_EQ(TUtilsVOREL::QueryText("MyAIExpr", "A", "B", ".AND. ", ".OR. "), "MyAIExpr1() .AND. MyAIExpr2() .OR. MyAIExpr3()");
}

TEST_F(FilterEngineTest, TheNameDialogAsksUntilANameFits) {
  WriteBatch(data(), "SRC0001", SourceRows(), SourceAIRows());
  // Written in lower case while the answer further down is TAKEN01, so the test for an existing
  // table must ignore case.
  WriteTable(data() / "taken01", {});
  WriteTable(data() / "AITAKENA", {});
  // The first four answers each bring the length message: too short, a blank inside, six
  // characters once the leading blank is gone, and a slash. The next two meet existing tables, one
  // under the name itself and one under the name plus A. The last two reach the create question
  // and use up its No and its Yes; "  good001 " shows that outer blanks are dropped and capitals
  // made.
  shared.newFileAnswers = {{mrOk, "SHORT"},   {mrOk, "AB CDEF"}, {mrOk, " ABCDEF"}, {mrOk, "ABC/EFG"},
                           {mrOk, "TAKEN01"}, {mrOk, "AITAKEN"}, {mrOk, "declin1"}, {mrOk, "  good001 "}};
  dialogs.answers[kCreateFilterQuestion] = {mrNo, mrYes};
  TUtilsVOREL utils(host);
  const FilterBuild b = BuildFilterExpression(Rows({{"Sex", OperatorItem(0), "M", "", ""}}));
  ASSERT_TRUE(utils.Filter(Path("SRC0001.DBF"), b.expression.whole, b.expression.row1, "", "", "", "", true));
  EXPECT_EQ(dialogs.Count(kFilterNameLengthMessage), 4);
  EXPECT_TRUE(dialogs.Saw(Path("TAKEN01") + kFilterExistsSuffix));
  EXPECT_TRUE(dialogs.Saw(Path("AITAKENA") + kFilterAIExistsSuffix));
  EXPECT_TRUE(dialogs.Saw(std::string(kCreateFilterQuestion) + Path("DECLIN1") + "?"));
  // The name in capitals, the new files under the table layer's names.
  EXPECT_EQ(utils.FilterFileName, Path("GOOD001") + ".dbf");
  EXPECT_TRUE(fs::exists(data() / "GOOD001.DBF"));
  EXPECT_TRUE(fs::exists(data() / "GOOD001A.DBF"));
  EXPECT_FALSE(FindFileNoCase(data(), "DECLIN1.DBF"));

  // Cancel, and OK on an empty name.
  shared.newFileAnswers = {{mrCancel, "WHATEVR"}};
  EXPECT_FALSE(utils.Filter(Path("SRC0001.DBF"), "", b.expression.row1, "", "", "", "", true));
  // OK on an empty name ends the run like Cancel does, and does not ask again as a name of the
  // wrong length would.
  shared.newFileAnswers = {{mrOk, ""}};
  EXPECT_FALSE(utils.Filter(Path("SRC0001.DBF"), "", b.expression.row1, "", "", "", "", true));
  EXPECT_EQ(dialogs.Count(kNoFilterNameMessage), 2);
}

TEST_F(FilterEngineTest, TheHeaderStep) {
  WriteBatch(data(), "SRC0001", SourceRows());
  // Stands in for the user typing a shipment number. The host records the header before this edit,
  // so the record shown has an empty shipment number while the file written has T77.
  host.editHeader = [](HeaderRecord& h) { h.shipment = "T77"; };
  ASSERT_TRUE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "HEADER1"));
  // The dialog opened on the new batch with an empty shipment number; the rest is the source's.
  ASSERT_EQ(host.headersShown.size(), 1u);
  EXPECT_EQ(host.headersShown[0].shipment.Str(), "");
  EXPECT_EQ(host.headersShown[0].dataYear.Str(), "2009");
  EXPECT_EQ(FileBytes(data() / "HEADER1.HDR"), "T77\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"open HEADER1.dbf", "header", "close"}));
  EXPECT_EQ(host.captions.back(), Path("SRC0001.DBF"));

  // Cancelled: the message, and none of the new batch's files is left.
  const std::vector<std::string> before = FileNames(data());
  // The file list was taken after the first run and includes the HEADER1 files; only what the
  // cancelled run made has to disappear.
  host.headerAnswers = {false};
  EXPECT_FALSE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "HEADER2"));
  EXPECT_TRUE(dialogs.Saw(kFilterHeaderIncompleteMessage));
  EXPECT_EQ(FileNames(data()), before);
  EXPECT_EQ(host.captions.back(), Path("SRC0001.DBF"));
}

TEST_F(FilterEngineTest, WithoutASourceHeaderNothingIsMade) {
  WriteBatch(data(), "SRC0001", SourceRows(), std::nullopt, "");
  const std::vector<std::string> before = FileNames(data());
  EXPECT_FALSE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "NOHDR01"));
  EXPECT_TRUE(dialogs.Saw(kNoHeaderFileMessage));
  EXPECT_EQ(FileNames(data()), before);
  EXPECT_TRUE(host.calls.empty());
}

// Both errors surface before a name is asked for, so no new file can have been started, and the
// busy window must be hidden on the error path as well.
TEST_F(FilterEngineTest, AnEvaluationErrorEndsTheRunWithTheMessageAndNoFile) {
  WriteBatch(data(), "SRC0001", SourceRows());
  const std::vector<std::string> before = FileNames(data());
  TUtilsVOREL utils(host);
  // A division by zero on the first row, in the count; and a row the engine cannot read.
  EXPECT_FALSE(utils.Filter(Path("SRC0001.DBF"), "", "1 / VAL(SEX) > 0 ", "", "", "", "", false));
  // Row two lacks its right-hand side, so the query cannot be evaluated even though row one is
  // valid.
  EXPECT_FALSE(utils.Filter(Path("SRC0001.DBF"), "", "SEX = 'M' ", "SEX = ", "", ".OR. ", "", false));
  EXPECT_EQ(dialogs.Count(kUnexpectedErrorMessage), 2);
  EXPECT_EQ(dialogs.TypesOf(kUnexpectedErrorMessage)[0], DlgType::Information);
  EXPECT_EQ(FileNames(data()), before);
  EXPECT_EQ(shared.newFileShown, 0);
  // The busy window came and went each time.
  EXPECT_EQ(dialogs.busy, (std::vector<std::string>{"show Filtering Records...|Filtering Records.\nPlease Wait...", "hide",
                                                    "show Filtering Records...|Filtering Records.\nPlease Wait...", "hide"}));
}

TEST_F(FilterEngineTest, AnAdditionalInformationTableThatWillNotOpenStopsTheRun) {
  WriteBatch(data(), "SRC0001", SourceRows(), SourceAIRows());
  // The file stays in place under its name, so the batch still appears to have additional
  // information. The run must stop instead of filtering the certificates as if there were none.
  ASSERT_TRUE(WriteFileAtomically(data() / "SRC0001A.DBF", "not a table at all"));
  const std::vector<std::string> before = FileNames(data());
  EXPECT_FALSE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "NOAI001"));
  EXPECT_TRUE(dialogs.Saw(kUnexpectedErrorMessage));
  EXPECT_EQ(FileNames(data()), before);
  EXPECT_EQ(shared.newFileShown, 0);
}

TEST_F(FilterEngineTest, OnlyOrphanMatchesLeaveNoBatch) {
  WriteBatch(data(), "SRC0001", SourceRows(), SourceAIRows());
  const std::vector<std::string> before = FileNames(data());
  // Only the orphan 000009 is 60 years old. There is a match, so the message differs from the one
  // for no match at all, but without a certificate row no batch is kept.
  EXPECT_FALSE(Run({{"Age", OperatorItem(0), "60", "Years", ""}}, "ORPHAN1"));
  EXPECT_TRUE(dialogs.Saw(kNoRecordsExistMessage));
  EXPECT_EQ(FileNames(data()), before);
}

TEST_F(FilterEngineTest, AnEmptyAdditionalInformationTableGivesABatchWithoutOne) {
  // An empty vector makes the table with no rows, unlike leaving the argument out, which makes no
  // table.
  WriteBatch(data(), "SRC0001", SourceRows(), std::vector<Cert>{});
  ASSERT_TRUE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "EMPTYAI", true));
  EXPECT_EQ(Numbers(ReadTable(data() / "EMPTYAI")), (std::vector<std::string>{"000005", "000006", "000007"}));
  EXPECT_FALSE(FindFileNoCase(data(), "EMPTYAIA.DBF"));
  EXPECT_FALSE(FindFileNoCase(data(), "EMPTYAIA.CDX"));
  EXPECT_FALSE(FindFileNoCase(data(), "EMPTYAIA.FPT"));
}

TEST_F(FilterEngineTest, TheTableSetsHoldNothingBetweenRuns) {
  WriteBatch(data(), "SRC0001", SourceRows(), SourceAIRows());
  {
    TUtilsVOREL utils(host);
    utils.OpenMainTable(Path("SRC0001.DBF"));
    utils.OpenAITable(Path("SRC0001A.DBF"));
    ASSERT_TRUE(utils.MainSet().table.IsOpen());
    ASSERT_TRUE(utils.AISet().table.IsOpen());
    // Opened exclusively: nobody else opens them meanwhile.
    xbase::Code4 other;
    // Swallows the error report of the next open, which is meant to fail.
    other.errorSink = [](int, const std::string&) {};
    EXPECT_EQ(xbase::d4open(other, Path("SRC0001.DBF")), nullptr);
    utils.CloseMainTable();
    utils.CloseAITable();
    EXPECT_FALSE(utils.MainSet().code);
    // The same open that failed above now works, which proves that closing the set released the
    // file.
    EXPECT_NE(xbase::d4open(other, Path("SRC0001.DBF")), nullptr);
    // Released again here, because the runs further down need the source for themselves.
    xbase::code4close(other);
    // A missing source is not made.
    utils.OpenMainTable(Path("NOSUCH1.DBF"));
    EXPECT_FALSE(utils.MainSet().table.IsOpen());
    EXPECT_FALSE(FindFileNoCase(data(), "NOSUCH1.DBF"));
  }
  // Two runs in a row: the second sees nothing of the first.
  ASSERT_TRUE(Run({{"Sex", OperatorItem(0), "M", "", ""}}, "FIRST01", true));
  ASSERT_TRUE(Run({{"Sex", OperatorItem(0), "F", "", ""}}, "SECOND1", true));
  const std::vector<Cert> ai = SourceAIRows();
  // With both rows looked at, F gives certificates 1, 2, 4, 7 and 8 and the additional rows of 2
  // and 7. 000005 or 000006 in the result would be left over from the first run.
  const Expected second = Select([](const Cert& r) { return Trim(r["SEX"]) == "F"; }, SourceRows(), &ai, true);
  EXPECT_EQ(NumberSet(ReadTable(data() / "SECOND1")), second.main);
  EXPECT_EQ(NumberSet(ReadTable(data() / "SECOND1A")), second.ai);
}

}  // namespace
}  // namespace plox
