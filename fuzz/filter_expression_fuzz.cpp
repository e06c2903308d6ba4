// Reader: entry/tools/clsFilterExpression.cpp entry/tools/clsFilterDialog.cpp
// Fuzzes the filter expression builder with the operator's texts: bytes become the value (and the
// batch header's data year) of one condition row, for each parameter with each operator of its
// group and each unit of Age. The builder either refuses the row, and then only for a value that
// holds an apostrophe or an Age that is no whole number from 1 to 999, or the row it builds
// parses against a certificate table and selects, through the engine's named calculation and
// relation as the filter runs it, exactly the certificates a plain scan of the stored texts
// selects.
//
// Input: byte 0 the parameter, byte 1 the operator of its group, byte 2 the unit, byte 3 the
// length of the data year (0 to 5) and that many bytes, then the value (at most 80 bytes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/tables/clsVorelTables.h"
#include "common/xbase/expr4conv.h"
#include "common/xbase/xbase.h"
#include "entry/tools/clsFilterDialog.h"
#include "entry/tools/clsFilterExpression.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace plox;
using xbase::CompareText;
using xbase::CtodText;
using xbase::ValText;

constexpr const char* kDateFormat = "MM/DD/CCYY";

// A row of the fixture table: its stored texts by field name.
using Row = std::vector<std::pair<const char*, const char*>>;

const std::vector<Row>& FixtureRows() {
  static const std::vector<Row> rows = {
      {{"CERT_NMB", "000001"}, {"SEX", "M"}, {"AGE", "1045"}, {"D_OF_DEATH", "03/15/2009"}, {"D_OF_INJ", "03/14/2009"},
       {"DESCR_LIN1", "ACUTE MYOCARDIAL INFARCTION"}, {"DESCR_LIN2", "PNEUMONIA"}, {"DURATION1", "3 DAYS"},
       {"DURATION2", "10"}, {"MAN_OF_D", "N"}, {"TOB_USE", "Y"}, {"INJ_TIME", "01:45"}, {"TIME_UNIT", "P"},
       {"INJ_DESCR", "FELL FROM LADDER"}, {"PLAC_OF_IN", "AT HOME"}, {"CERTIFIER", "DR JONES"},
       {"ADDT_INF", "A1"}, {"I_AT_W_CD", "Y"}, {"ACTIVITY", "1"}},
      {{"CERT_NMB", "000002"}, {"SEX", "F"}, {"AGE", "2006"}, {"D_OF_DEATH", "12/01"}, {"D_OF_SUR", "11/30/2008"},
       {"DESCR_LIN1", "SEPSIS"}, {"DESCR_LIN3", "ASPIRATION PNEUMONIA"}, {"DESCR_LIN5", "DIABETES"},
       {"DURATION1", "5"}, {"MAN_OF_D", "A"}, {"INJ_TIME", "12:30"}, {"TIME_UNIT", "A"},
       {"PLAC_OF_IN", "HOME"}, {"TRANS_INJ", "DRIVER"}, {"AUT_PERF", "Y"}, {"AUT_FIND", "N"}, {"IF_FEMALE", "2"}},
      {{"CERT_NMB", "000003"}, {"SEX", "U"}, {"AGE", "3012"}, {"D_OF_DEATH", "02/29/2008"}, {"D_OF_INJ", "02/30/2008"},
       {"DESCR_LIN4", "  PNEUMONIA  "}, {"DURATION3", " 2.5 "}, {"DURATION4", "-4"}, {"INJ_TIME", "13:45"},
       {"TIME_UNIT", "M"}, {"INJ_DESCR", "SHOT BY ASSAILANT"}, {"CERTIFIER", " CORONER"}, {"ADDT_INF", "\xC9T\xC9"}},
      {{"CERT_NMB", "000010"}, {"SEX", "M"}, {"AGE", "4010"}, {"D_OF_DEATH", "  /  /    "}, {"D_OF_INJ", "  /  /    "},
       {"DESCR_LIN1", "PNEUMONIA"}, {"DESCR_LIN2", "PNEUMONIA"}, {"DESCR_LIN3", "PNEUMONIA"},
       {"DESCR_LIN4", "PNEUMONIA"}, {"DESCR_LIN5", "PNEUMONIA"}, {"INJ_TIME", "  :  "}, {"MAN_OF_D", "H"}},
      {{"CERT_NMB", "000100"}, {"SEX", "F"}, {"AGE", "5012"}, {"D_OF_DEATH", "07/04/1999"}, {"DURATION1", "ABOUT 6"},
       {"INJ_TIME", "00:00"}, {"TIME_UNIT", "A"}, {"TOB_USE", "N"}, {"IF_FEMALE", "1"}, {"ACTIVITY", "9"}},
      {{"CERT_NMB", "001000"}, {"SEX", "M"}, {"AGE", "6090"}, {"D_OF_DEATH", "1/2/2009"}, {"INJ_TIME", "12:05"},
       {"TIME_UNIT", "P"}, {"DESCR_LIN1", "CANCER OF LUNG"}, {"I_AT_W_CD", "N"}},
      {{"CERT_NMB", "010000"}, {"AGE", "9999"}, {"D_OF_DEATH", "06/30/2009"}, {"INJ_TIME", "09:15"}, {"TIME_UNIT", "A"},
       {"DESCR_LIN2", "HEART FAILURE"}, {"PLAC_OF_IN", "HOME OF A FRIEND"}},
      {{"CERT_NMB", "100000"}, {"SEX", "F"}, {"AGE", "0102"}, {"D_OF_DEATH", "01/01"}, {"D_OF_SUR", "1/1/2009"},
       {"DURATION2", "YEARS"}, {"INJ_TIME", "7:30"}, {"TIME_UNIT", "P"}, {"AUT_PERF", "N"}, {"AUT_FIND", "Y"}},
      {{"CERT_NMB", "999999"}, {"SEX", "M"}, {"AGE", " 12"}, {"D_OF_DEATH", "13/01/2009"}, {"DESCR_LIN1", ""}},
  };
  return rows;
}

// The fixture table, written once in the process's folder and open for the whole run.
struct Fixture {
  xbase::Code4 code;
  OMNVOREL_TBL table;
  Fixture() {
    code.errorSink = [](int, const std::string&) {};
    const std::string base = (fuzzing::FreshFolder("filter") / "FIXTURE").string();
    FUZZ_REQUIRE(table.Open(code, base, true) == 0);
    for (const Row& row : FixtureRows()) {
      xbase::d4appendStart(table.data, 0);
      xbase::d4blank(table.data);
      for (const auto& [name, text] : row) {
        xbase::Field4* f = xbase::d4field(table.data, name);
        FUZZ_REQUIRE(f != nullptr);
        if (xbase::f4type(f) == 'M') {
          xbase::f4memoAssign(f, text);
        } else {
          xbase::f4assign(f, text);
        }
      }
      FUZZ_REQUIRE(xbase::d4append(table.data) == 0);
    }
    xbase::d4tagSelect(table.data, table.CERT_TAG);
    xbase::code4dateFormatSet(code, kDateFormat);
  }
};

Fixture& TheFixture() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}
std::string TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}
// SUBSTR(s, start, count) of the language: empty past the end.
std::string Sub(const std::string& s, size_t start, size_t count) {
  return start - 1 < s.size() ? s.substr(start - 1, count) : std::string();
}
bool Eq(const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }

// The relation of an operator part to 0 (texts), or between numbers and dates.
template <typename T>
bool Relate(std::string_view op, T a, T b) {
  const std::string o = Trim(op);
  if (o == "=") return a == b;
  if (o == "<>") return a != b;
  if (o == ">") return a > b;
  if (o == ">=") return a >= b;
  if (o == "<") return a < b;
  return a <= b;
}

double AgeDays(const std::string& age) {
  const double v = ValText(Sub(age, 2, 3));
  const std::string u = Sub(age, 1, 1);
  auto is = [&u](const char* c) { return Eq(u, c) ? 1.0 : 0.0; };
  const double y = (Eq(u, "0") || Eq(u, "1")) ? 1.0 : 0.0;
  return ((((((y * v * 365 + is("2") * v * (365.0 / 12)) + is("3") * v * 7) + is("4") * v) +
            is("5") * v * (1.0 / 24)) +
           is("6") * v * (1.0 / 1440)) +
          is("9") * 72636);
}

double InjuryTime(const std::string& time, const std::string& unit) {
  const std::string hours = Sub(time, 1, 2);
  const std::string minutes = Sub(time, 4, 2);
  const bool a = Eq(unit, "A") && Eq(hours, "12");
  const bool p = Eq(unit, "P") && !Eq(hours, "12");
  const bool z = ValText(hours + minutes) == 0;
  return (((a ? 1.0 : 0.0) * ValText("00" + minutes) + (p ? 1.0 : 0.0) * ((ValText(hours) + 12) * 100 + ValText(minutes))) +
          (z ? 1.0 : 0.0) * -1) +
         (!(a || p || z) ? 1.0 : 0.0) * ValText(hours + minutes);
}

// The day count an Age value of a unit stands for.
double AgeValueDays(int n, const std::string& unit) {
  auto general15 = [](double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", x);
    return std::strtod(text, nullptr);
  };
  if (unit == "Years") return n * 365.0;
  if (unit == "Months") return general15(n * (365.0 / 12));
  if (unit == "Weeks") return n * 7.0;
  if (unit == "Hours") return general15(n * (1.0 / 24));
  if (unit == "Minutes") return general15(n * (1.0 / 1440));
  if (unit == "Unknown") return 72636;
  return n;
}

struct Condition {
  std::string parameter, op, value, unit, dataYear;
};

// What the row selects in one certificate, from its stored texts.
bool Selects(const Condition& c, const std::function<std::string(const char*)>& field) {
  const std::string_view o = OperatorPart(c.op);
  // The value as its text constant holds it; a blank value is the empty text.
  const std::string v = Trim(c.value).empty() ? std::string() : c.value;
  const std::string& p = c.parameter;
  if (p == "Certificate #") return Relate(o, ValText(field("CERT_NMB")), ValText(v));
  if (p == "Date of Death") {
    const std::string stored = TrimRight(field("D_OF_DEATH")) + "/" + UsableDataYear(c.dataYear);
    return Relate(o, CtodText(Trim(stored), kDateFormat), CtodText(Trim(v), kDateFormat));
  }
  if (p == "Date of Injury" || p == "Date of Surgery") {
    const std::string stored = field(p == "Date of Injury" ? "D_OF_INJ" : "D_OF_SUR");
    return Relate(o, CtodText(Trim(stored), kDateFormat), CtodText(Trim(v), kDateFormat));
  }
  if (p == "Injury Time (Military)") {
    const std::string w = c.value == "  :  " ? "  :-1" : v;
    return Relate(o, InjuryTime(field("INJ_TIME"), field("TIME_UNIT")), ValText(Sub(w, 1, 2) + Sub(w, 4, 2)));
  }
  if (p == "Age") return Relate(o, AgeDays(field("AGE")), AgeValueDays(*AgeValue(c.value), c.unit));
  if (p == "Cause of Death" || p == "Duration (*Any)") {
    const bool cause = p == "Cause of Death";
    const int lines = cause ? 5 : 4;
    const std::string item = c.op;
    const bool all = item.rfind("All lines", 0) == 0;
    bool any = false, every = true;
    for (int i = 1; i <= lines; ++i) {
      const std::string line = field(((cause ? "DESCR_LIN" : "DURATION") + std::to_string(i)).c_str());
      bool hit;
      if (item == "Contains") {
        hit = v.empty() || Trim(line).find(v) != std::string::npos;
      } else if (item == "Whole word") {
        hit = v.empty() || (" " + line + " ").find(v) != std::string::npos;
      } else if (item.rfind("All lines", 0) == 0 || item.rfind("Any lines", 0) == 0) {
        const bool equal = Eq(Trim(line), v);
        hit = item.find("!=") != std::string::npos ? !equal : equal;
      } else {
        hit = Relate(o, ValText(Trim(line)), ValText(Trim(v)));
      }
      any = any || hit;
      every = every && hit;
    }
    return all ? every : any;
  }
  const std::string stored = field(std::string(ColumnOfParameter(p)).c_str());
  if (c.op == "Contains") return v.empty() || Trim(stored).find(v) != std::string::npos;
  if (c.op == "Whole word") return v.empty() || stored.find(v) != std::string::npos;
  // Sex and Injury at Work compare the stored text, the others the text trimmed.
  const bool trimmed = p != "Sex" && p != "Injury at Work";
  const bool equal = Eq(trimmed ? Trim(stored) : stored, v);
  return Trim(o) == "=" ? equal : !equal;
}

const std::vector<std::string> kUnits = {"Years", "Months", "Weeks", "Days", "Hours", "Minutes", "Unknown", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Fixture& fixture = TheFixture();
  Condition c;
  c.parameter = kParameterItems[data[0] % kParameterItems.size()];
  const std::vector<int> group = OperatorGroup(c.parameter);
  c.op = kOperatorItems[static_cast<size_t>(group[data[1] % group.size()])];
  c.unit = kUnits[data[2] % kUnits.size()];
  const size_t yearLength = data[3] % 6;
  if (size < 4 + yearLength) return 0;
  c.dataYear.assign(reinterpret_cast<const char*>(data + 4), yearLength);
  c.value.assign(reinterpret_cast<const char*>(data + 4 + yearLength), std::min<size_t>(size - 4 - yearLength, 80));

  FilterConditions conditions;
  conditions.dataYear = c.dataYear;
  const std::string texts[4] = {c.parameter, c.op, c.value, c.unit};
  for (int i = 0; i < 4; ++i) {
    conditions.texts[static_cast<size_t>(i)] = texts[i];
    conditions.visible[static_cast<size_t>(i)] = i != 3 || c.parameter == "Age";
  }
  const FilterBuild build = BuildFilterExpression(conditions);
  const bool apostrophe = c.value.find('\'') != std::string::npos;
  const bool badAge = c.parameter == "Age" && !AgeValue(c.value);
  if (!build.ok) {
    FUZZ_REQUIRE(apostrophe || badAge);
    return 0;
  }
  FUZZ_REQUIRE(!apostrophe && !badAge);

  // The filter's way: the row parsed against the table, registered as a named calculation and
  // called in the query of a relation over the certificate tag.
  xbase::Expr4* e = xbase::expr4parse(fixture.table.data, build.expression.row1);
  if (e == nullptr) std::fprintf(stderr, "does not parse: %s\n", build.expression.row1.c_str());
  FUZZ_REQUIRE(e != nullptr);
  FUZZ_REQUIRE(xbase::code4calcCreate(fixture.code, e, "MyExpr1") == 0);
  xbase::expr4free(e);
  xbase::Relate4* relation = xbase::relate4init(fixture.table.data);
  FUZZ_REQUIRE(relation != nullptr);
  FUZZ_REQUIRE(xbase::relate4querySet(relation, "MyExpr1()") == 0);
  std::set<std::string> selected;
  int rc = xbase::relate4top(relation);
  while (rc == 0) {
    selected.insert(xbase::f4str(fixture.table.CERT_NMB));
    rc = xbase::relate4skip(relation, 1);
  }
  FUZZ_REQUIRE(rc == xbase::r4eof);
  xbase::relate4free(relation);
  xbase::code4calcReset(fixture.code);

  // The plain scan over the stored texts.
  std::set<std::string> expected;
  OMNVOREL_TBL& t = fixture.table;
  for (int r = xbase::d4top(t.data); r == 0; r = xbase::d4skip(t.data, 1)) {
    const auto field = [&t](const char* name) { return xbase::f4str(xbase::d4field(t.data, name)); };
    if (Selects(c, field)) expected.insert(field("CERT_NMB"));
  }
  if (selected != expected) std::fprintf(stderr, "row: %s\n", build.expression.row1.c_str());
  FUZZ_REQUIRE(selected == expected);
  return 0;
}
