/*
 * Checks the poison, fire and drug-therapy steps on small prepared records. A fixture writes its
 * own conversion and complication tables, puts terms into the record and renders the grid as text;
 * each test then runs a step and compares the grid, the messages, the rule counts and the reject
 * count with what it expects. Two parametrised suites cover the decisions of the poison and
 * therapy steps, and single tests cover table overflow, left-over state and the therapy index. The
 * last test runs a whole record conversion with the steps installed, to see that the poison step
 * runs twice.
 */
#include "converter/instructions/PoisonSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "converter/instructions/InstallSteps.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/instructions_test_support.h"
#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/convert_record_harness.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using Lines = std::vector<std::string>;

constexpr size_t E = entry::kECode;
constexpr size_t Poison = entry::kPoison;
constexpr size_t Disease = entry::kDisease;
constexpr size_t NCode = entry::kNCode;

// The message that goes with reject reason 2. CheckPoison writes it after the marking, so in a
// poison case it is the last line expected.
constexpr std::string_view kReason2 = "*ERROR: DRUG/THERAPY UNHANDLED EXCEPTION";

// A term of a prepared record: its codes, its flag columns and further entry columns.
struct PTerm {
  int line = 0;
  int term = 0;
  std::string ern;
  std::string code1;
  std::string code2;
  std::vector<size_t> flags = {};
  // Each text is written from its column onward, one character to a column. The toxic number, the
  // therapy class and the therapy's poison number are set this way.
  std::vector<std::pair<size_t, std::string>> columns = {};
  char status = '0';  // the term status an earlier step left
};

// A row of the fixture's CVTERN.2K8: codes, the first two flag bytes (one character a bit, bit 0
// first: FLAGS1 columns 21 22 23 24 26 27 28 29, FLAGS2 30 31 32 33 34 35 36 43).
struct CvternRow {
  // Worked through: "00000010" has bit 6 set, which is column 28 of FLAGS1; "01000000" followed by
  // "10100000" sets columns 22, 30 and 32.
  std::string ern;
  std::string code1;
  std::string code2 = "";
  std::string flags1 = "00000000";
  std::string flags2 = "00000000";
};

// The recode numbers of the fixture: conditions, their toxic and disease forms, complication
// recodes (110502 an injury) and the poison that a therapy becomes.
const std::vector<CvternRow> kResults = {
    {"133442", "K716"},
    {"133443", "K717"},
    {"600301", "I427"},
    {"110201", "A418"},
    {"110202", "A410"},
    {"110203", "A409"},
    {"110502", "T886", "", "00000010"},
    {"600801", "X44", "T509", "01000000", "10100000"},
    {"999999", "R99"},
};

// The recode classes of therapy indexes 0 to 199, '.' for none.
std::string Classes(std::initializer_list<std::pair<int, char>> classes) {
  // The position in the string is the therapy index, so an index given here must lie from 0 to
  // 199. Y410 leads to index 10 and Y450 to index 50.
  std::string text(200, '.');
  for (const auto& [index, c] : classes) text[static_cast<size_t>(index)] = c;
  return text;
}

// A prepared record over the 2K8 set of tables (the toxic anchor, the therapy class and the
// therapy-as-poison number are columns of that set only) and a DRUGCOMP.W99 of three conditions.
class PoisonFixture : public StepFixture {
 public:
  PoisonFixture() {
    std::string text =
        "ERN|CODE1|CODE2|CODE3|FLAGS1|FLAGS2|FLAGS3|FLAGS4|FLAGS5|FLAGS6|LATECLASS|TRAUMACLASS|DRUGCLASS|COLUMN174|"
        "MALE|NEWBORN|INFANT|CONGAGE|CHILD|SHORTDUR|LONGDUR|CONGENITAL|LATEEFFECT|TRAUMATIC|RHDTABLE|TOXIC|"
        "THERAPYPOISON|CARRIED1|CARRIED2|CARRIED3|CARRIED4\n";
    for (const CvternRow& r : kResults) {
      // Code 3 stays empty. A row has to fill the 31 columns of the heading: six up to FLAGS2,
      // four more flag bytes, four classes of 0 and 17 empty columns from MALE to CARRIED4.
      text += r.ern + "|" + r.code1 + "|" + r.code2 + "||" + r.flags1 + "|" + r.flags2 + "|";
      for (int i = 0; i < 4; ++i) text += "00000000|";
      text += "0|0|0|0";
      // Each bar opens one empty column. The class before them was written without a closing bar,
      // so the row ends with no column too many.
      for (int i = 0; i < 17; ++i) text += "|";
      text += "\n";
    }
    Table("CVTERN.2K8", text);
    // Classes '1' to '3' choose among the three recodes: 110200 with index 20 has class '3' and
    // becomes 110203. 110300 recodes to itself, 110500 has an injury as its second recode, and 'X'
    // at index 30 is a class that leads to no recode.
    Table("DRUGCOMP.W99", "ERN|CLASSES|RECODE1|RECODE2|RECODE3\n"
                          "110200|" + Classes({{10, '2'}, {20, '3'}, {30, 'X'}, {50, '1'}}) + "|110201|110202|110203\n"
                          "110300|" + Classes({{50, '1'}}) + "|110300|000000|000000\n"
                          "110500|" + Classes({{10, '2'}}) + "|000000|110502|000000\n");
    Rec().header.manner = 'N';
    Ready();
  }
  TWorkRecord& Rec() { return run.p->rec; }
  void Put(const std::vector<PTerm>& terms) {
    for (const PTerm& t : terms) {
      Term({t.line, t.term, t.ern, t.flags, t.code1});
      // The entry that Term has just added is the last one, so the count is also its index.
      // Entries are numbered from 1, as index 0 means a cell without an entry.
      TConversionEntry* e = Rec().entries.Mutable(Rec().entries.Count());
      ASSERT_NE(e, nullptr);
      std::string code2 = t.code2;
      // Padded with blanks to the full width, and cut if longer, so a short code leaves no earlier
      // text in the columns behind it. A term without code 2 gets blanks, which MarkPoisonECodes
      // passes over.
      code2.resize(entry::kCodeWidth, ' ');
      e->codeSlots[2] = code2;
      std::vector<std::pair<size_t, std::string>> columns = t.columns;
      // CellCode reads code 2 through its entry column, so filling the slot alone would leave the
      // poison step without the E-code of an alcohol term.
      columns.emplace_back(entry::kCode2, code2);
      for (const auto& [column, text] : columns)
        for (size_t i = 0; i < text.size(); ++i) e->columns.SetAt(column + i, text[i]);
      if (t.status != '0') SetCellStatus(Rec(), t.line, t.term, t.status);
    }
  }
  // Every line with terms: "L:" and its cells, the lines separated by blanks.
  std::string Grid() const {
    // A cell reads number.status@entry. The terms get their entries in the order of Put, so an
    // index above the number of terms put belongs to an entry that a recode added: with three
    // terms, "1:133442.0@4" is a recoded term.
    std::string out;
    for (int line = 1; line <= kLastGridLine; ++line) {
      if (Rec().TermsOn(line) == 0) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(line) + ":" + Line(line);
    }
    return out;
  }
  const TWorkRecord& Rec() const { return run.p->rec; }
  // The counter that reject reason 2 raises; the tests compare it with the number of times they
  // expect that reason.
  long Reason2Count() const { return run.p->counts.rejectLines[12]; }
};

std::string TermLine(int line, int term, std::string_view text) {
  char head[32];
  // Two digits with a leading zero, as the steps write them. The head takes 19 characters, so the
  // buffer suffices for the two-digit lines and terms used here.
  std::snprintf(head, sizeof head, "   LINE %02d TERM# %02d", line, term);
  return head + std::string(text);
}

// ---- the poison step --------------------------------------------------------------------------

// A poison (X42, the nature code 2), an X44 poison, an alcohol poison (X45 as code 2), and a
// poison coded X49 with code 2 X45.
PTerm X42(int line, int term, std::string ern = "600400") { return {line, term, ern, "X42", "T405", {E, Poison}}; }
PTerm X44(int line, int term) { return {line, term, "600401", "X44", "T509", {E, Poison}}; }
PTerm X47(int line, int term) { return {line, term, "600402", "X47", "T529", {E, Poison}}; }
// The E-code stands in code 2 and the E-code flag is absent. The term is still recognised as
// alcohol because CheckPoisonX44 turns to code 2 when code 1 does not start with X.
PTerm Alcohol(int line, int term) { return {line, term, "600501", "T510", "X45", {Poison}}; }
PTerm Disease110638() { return {1, 1, "110638", "K729", ""}; }
PTerm DiseaseTerm(int line, int term) { return {line, term, "600200", "I500", "", {Disease}}; }
// The default 600301 has a row in kResults, so the recode succeeds; 600399 has none and makes
// CheckToxicAnchor return 1.
PTerm ToxicAnchor(std::string toxic = "600301") {
  return {1, 1, "600300", "I428", "", {}, {{entry::kToxicAnchor, toxic}}};
}

struct PoisonCase {
  const char* name;
  std::vector<PTerm> terms;
  std::vector<GeneralFlag> flags;
  char manner;
  // Serves as the expected count of reject reason 2 as well, because CheckPoison writes that
  // reason once when it returns 1 and not at all when it returns 0.
  int result;
  std::string grid;
  Lines messages;
  // The defaults from here on describe a case in which no E-code is replaced, no ampersand is
  // requested and nothing is recoded as toxic, so such a case can end with its messages.
  std::string convertedCode = "";
  bool ampersandRequest = false;
  long toxicRule = 0;
};

// GoogleTest finds this overload through the namespace of the argument and prints the name of a
// failing case in place of the raw bytes of the struct.
void PrintTo(const PoisonCase& c, std::ostream* os) { *os << c.name; }

class PoisonStep : public ::testing::TestWithParam<PoisonCase> {};

TEST_P(PoisonStep, MarksTheRecordAsItsCaseSays) {
  const PoisonCase& c = GetParam();
  PoisonFixture f;
  f.Put(c.terms);
  // The steps that run before the poison step are not called here, so the flags they would leave
  // are set by hand, followed by those of the case.
  f.Rec().flags.Set(GeneralFlag::kPoison);
  for (GeneralFlag flag : c.flags) f.Rec().flags.Set(flag);
  f.Rec().header.manner = c.manner;
  f.Rec().firstFireCode = "X00";
  EXPECT_EQ(CheckPoison(*f.run.p), c.result);
  // Compared as a whole, so a term that is marked or recoded by mistake fails the case even when
  // no message mentions it.
  EXPECT_EQ(f.Grid(), c.grid);
  EXPECT_EQ(f.Rec().convertedCode.Str(), c.convertedCode);
  EXPECT_EQ(f.Rec().ampersandRequest, c.ampersandRequest);
  EXPECT_EQ(f.Rule("CONDITIONS RECODED AS TOXIC"), c.toxicRule);
  EXPECT_EQ(f.Reason2Count(), c.result);
  Lines expected = {"POISON FOUND ON RECORD."};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  // The full list in order shows which parts ran and in what sequence, and that a part that does
  // not apply wrote nothing.
  EXPECT_EQ(f.Messages(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoisonStep,
    ::testing::Values(
        PoisonCase{"DiseaseBelow110638",
                   {Disease110638(), DiseaseTerm(2, 1), X42(2, 2)},
                   {},
                   'A',
                   0,
                   "1:133442.0@4 2:600200.0@2 600400.5@3",
                   {"     CONVERT DUE TO DISEASE", TermLine(1, 1, " CONVERTED TO 133442"),
                    TermLine(2, 2, " 600400 POISON FOUND."), "      PRECEDE E-CODE WITH &"}},
        // A disease that is not first on the line below converts nothing.
        PoisonCase{"DiseaseNotFirstBelow",
                   {Disease110638(), X42(2, 1), DiseaseTerm(2, 2)},
                   {},
                   'A',
                   0,
                   "1:110638.0@1 2:600400.5@2 600200.0@3",
                   {TermLine(2, 1, " 600400 POISON FOUND."), "      PRECEDE E-CODE WITH &"}},
        // Whatever the manner: only the line, and the disease conversion runs next.
        PoisonCase{"CarbonMonoxide",
                   {Disease110638(), DiseaseTerm(2, 1), {2, 2, "600202", "T58", "X47", {Poison}}},
                   {GeneralFlag::kCarbonMonoxide},
                   'H',
                   0,
                   "1:133442.0@4 2:600200.0@2 600202.5@3",
                   {"CARBON MONOXIDE ON RECORD.", "     CONVERT DUE TO DISEASE", TermLine(1, 1, " CONVERTED TO 133442"),
                    TermLine(2, 2, " 600202 POISON FOUND."), "      PRECEDE E-CODE WITH &"}},
        PoisonCase{"ToxicAnchorAboveAPoison",
                   {ToxicAnchor(), X44(2, 1)},
                   {},
                   'A',
                   0,
                   "1:600301.0@3 2:600401.5@2",
                   {TermLine(1, 1, "600300IS TOXIC ANCHOR CODE."), TermLine(2, 1, "600401POISON IN DUE TO POSITION."),
                    TermLine(1, 1, " CONVERTED TO 600301"), TermLine(2, 1, " 600401 POISON FOUND."),
                    "      PRECEDE E-CODE WITH &"},
                   "",
                   false,
                   1},
        PoisonCase{"ToxicAnchorWithoutAPoisonBelow",
                   {ToxicAnchor(), DiseaseTerm(2, 1), X44(3, 1)},
                   {},
                   'A',
                   0,
                   "1:600300.0@1 2:600200.0@2 3:600401.5@3",
                   {TermLine(1, 1, "600300IS TOXIC ANCHOR CODE."), "NO POISON IN DUE-TO POSITION.",
                    TermLine(3, 1, " 600401 POISON FOUND."), "      PRECEDE E-CODE WITH &"}},
        // The toxic number is not in the conversion table: the step stops (no carbon-monoxide
        // line) and the marking decides the result.
        PoisonCase{"ToxicNumberNotInTheTable",
                   {ToxicAnchor("600399"), X44(2, 1)},
                   {GeneralFlag::kCarbonMonoxide},
                   'A',
                   0,
                   "1:600300.0@1 2:600401.5@2",
                   {TermLine(1, 1, "600300IS TOXIC ANCHOR CODE."), TermLine(2, 1, "600401POISON IN DUE TO POSITION."),
                    "*ERROR: TERM(ERN) NOT IN VOREL200 DICTIONARY(CVTERN)", TermLine(2, 1, " 600401 POISON FOUND."),
                    "      PRECEDE E-CODE WITH &"}},
        PoisonCase{"X42WithX44IsReplacedByX44",
                   {X42(1, 1), X44(2, 1)},
                   {},
                   'A',
                   0,
                   "1:600400.C@1 2:600401.D@2",
                   {TermLine(2, 1, " SET FLAG TO DELETE ICD10 E-CODE"), TermLine(1, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                    TermLine(1, 1, " SET FLAG TO REPLACE E-CODE WITH X44  ")},
                   "X44  "},
        PoisonCase{"TwoIdenticalPoisonsWithAnAlcoholPoison",
                   {X42(1, 1, "600500"), Alcohol(1, 2), X42(2, 1, "600502")},
                   {},
                   'A',
                   0,
                   "1:600500.5@1 600501.X@2 2:600502.D@3",
                   {TermLine(2, 1, " SET FLAG TO DELETE ICD10 E-CODE"), TermLine(1, 1, " 600500 POISON FOUND."),
                    "      PRECEDE E-CODE WITH &", TermLine(1, 2, " 600501 POISON FOUND."),
                    "      PREFER & WITH NON-ALCOHOL E-CODE"}},
        // One poison besides the alcohol poisons: the X44 part marks nothing, so an alcohol
        // poison that an earlier step flagged keeps its status and is passed over.
        PoisonCase{"OnePoisonBesideAlcoholPoisons",
                   {X42(1, 1), Alcohol(1, 2), {2, 1, "600501", "T510", "X45", {Poison}, {}, '2'}},
                   {},
                   'A',
                   0,
                   "1:600400.5@1 600501.X@2 2:600501.2@3",
                   {TermLine(1, 1, " 600400 POISON FOUND."), "      PRECEDE E-CODE WITH &",
                    TermLine(1, 2, " 600501 POISON FOUND."), "      PREFER & WITH NON-ALCOHOL E-CODE"}},
        PoisonCase{"AlcoholTheOnlyPoisonOfPartI",
                   {Alcohol(1, 1), X42(10, 1)},
                   {},
                   'A',
                   0,
                   "1:600501.5@1 10:600400.X@2",
                   {TermLine(1, 1, " 600501 POISON FOUND."), "      PREFER & WITH NON-ALCOHOL E-CODE",
                    TermLine(10, 1, " 600400 POISON FOUND."), "      PRECEDE E-CODE WITH &",
                    "      PRECEDE ALCOHOL WITH & - ONLY E-CODE IN PART I",
                    "      REMOVE & FROM POISON E-CODE, PREFER AMPED ALCOHOL."}},
        // The X44 part counted the X49 poison (code 1) as no alcohol while its code 2 is X45: no
        // Part II poison gives its ampersand up, the later alcohol term takes it.
        PoisonCase{"AlcoholWithoutAPartIIPoison",
                   {Alcohol(1, 1), {2, 1, "600600", "X49", "X45", {E, Poison}}},
                   {},
                   'A',
                   0,
                   "1:600501.X@1 2:600600.5@2",
                   {TermLine(1, 1, " 600501 POISON FOUND."), "      PREFER & WITH NON-ALCOHOL E-CODE",
                    TermLine(2, 1, " 600600 POISON FOUND."), "      PREFER & WITH NON-ALCOHOL E-CODE",
                    "      PRECEDE ALCOHOL WITH & - ONLY E-CODE IN PART I"}},
        PoisonCase{"AlcoholAloneRequestsTheAmpersand",
                   {DiseaseTerm(1, 1), Alcohol(2, 1)},
                   {},
                   'A',
                   0,
                   "1:600200.0@1 2:600501.5@2",
                   {TermLine(2, 1, " 600501 POISON FOUND."), "      PRECEDE E-CODE WITH &"},
                   "",
                   true},
        PoisonCase{"FireOnTheRecord",
                   {X42(1, 1), {1, 2, "600700", "X00", "T300", {E}}},
                   {GeneralFlag::kFire},
                   'A',
                   0,
                   "1:600400.D@1 600700.0@2",
                   {TermLine(1, 1, " 600400 POISON FOUND."), "      FIRE ON RECORD, FLAG POISON FOR DELETION."}},
        PoisonCase{"Transport",
                   {X42(1, 1), {1, 2, "600701", "V892", "", {E}}},
                   {GeneralFlag::kTransport},
                   'A',
                   0,
                   "1:600400.D@1 600701.&@2",
                   {TermLine(1, 1, " 600400 POISON FLAGGED FOR DELETION."),
                    TermLine(1, 2, " 600701 TRANSPORT AMPERSANDED.")}},
        PoisonCase{"TransportFlagWithoutATransportECode",
                   {X42(1, 1), DiseaseTerm(1, 2)},
                   {GeneralFlag::kTransport},
                   'A',
                   1,
                   "1:600400.D@1 600200.0@2",
                   {TermLine(1, 1, " 600400 POISON FLAGGED FOR DELETION."), std::string(kReason2)}},
        // The decision table of several poisons.
        PoisonCase{"PartISameWithoutX44",
                   {X42(1, 1), X42(1, 2), X47(10, 1)},
                   {},
                   'A',
                   0,
                   "1:600400.5@1 600400.D@2 10:600402.D@3",
                   {TermLine(1, 2, " SET FLAG TO DELETE ICD10 E-CODE"), TermLine(10, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                    TermLine(1, 1, " 600400 POISON FOUND."), "      PRECEDE E-CODE WITH &"}},
        // A different code on line 9 keeps the Part I codes the same.
        PoisonCase{"X44InPartIAndAnotherCodeOnLine9",
                   {X44(1, 1), X42(9, 1)},
                   {},
                   'A',
                   0,
                   "1:600401.5@1 9:600400.5@2",
                   {TermLine(1, 1, " 600401 POISON FOUND."), "      PRECEDE E-CODE WITH &",
                    TermLine(9, 1, " 600400 POISON FOUND."), "      PRECEDE E-CODE WITH &"}},
        PoisonCase{"X44InPartIAndAnotherCodeOnLine8",
                   {X44(1, 1), X42(8, 1)},
                   {},
                   'A',
                   0,
                   "1:600401.C@1 8:600400.D@2",
                   {TermLine(8, 1, " SET FLAG TO DELETE ICD10 E-CODE"), TermLine(1, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                    TermLine(1, 1, " SET FLAG TO REPLACE E-CODE WITH X44  ")},
                   "X44  "},
        PoisonCase{"PartIISameWithAnotherCode",
                   {X44(1, 1), X42(10, 1), X42(11, 1)},
                   {},
                   'A',
                   0,
                   "1:600401.C@1 10:600400.D@2 11:600400.D@3",
                   {TermLine(11, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                    TermLine(10, 1, " SET FLAG TO DELETE ICD10 E-CODE"), TermLine(1, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                    TermLine(1, 1, " SET FLAG TO REPLACE E-CODE WITH X42  ")},
                   "X42  "},
        PoisonCase{"PartIICodesDiffer",
                   {X44(1, 1), X42(10, 1), X47(11, 1)},
                   {},
                   'A',
                   0,
                   "1:600401.5@1 10:600400.D@2 11:600402.D@3",
                   {TermLine(10, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                    TermLine(11, 1, " SET FLAG TO DELETE ICD10 E-CODE"), TermLine(1, 1, " 600401 POISON FOUND."),
                    "      PRECEDE E-CODE WITH &"}}),
    [](const ::testing::TestParamInfo<PoisonCase>& c) { return std::string(c.param.name); });

// Eight terms overflow the table of seven. Called alone, the X44 part returns 1 and leaves the
// statuses at '0'. In the whole step that 1 gives way to the result of the marking, which puts an
// ampersand on each of the eight, since no duplicate was marked for deletion.
TEST(PoisonStep, MoreThanSevenPoisonsAreMarkedOneByOne) {
  PoisonFixture f;
  std::vector<PTerm> terms;
  for (int t = 1; t <= 8; ++t) terms.push_back(X42(t <= 4 ? 1 : 2, t <= 4 ? t : t - 4));
  f.Put(terms);
  f.Rec().flags.Set(GeneralFlag::kPoison);
  EXPECT_EQ(CheckPoisonX44(*f.run.p), 1);
  EXPECT_EQ(f.Grid(), "1:600400.0@1 600400.0@2 600400.0@3 600400.0@4 2:600400.0@5 600400.0@6 600400.0@7 600400.0@8");
  EXPECT_EQ(CheckPoison(*f.run.p), 0);
  EXPECT_EQ(f.Grid(), "1:600400.5@1 600400.5@2 600400.5@3 600400.5@4 2:600400.5@5 600400.5@6 600400.5@7 600400.5@8");
  const Lines ms = f.Messages();
  // One heading from CheckPoison and two lines for each of the eight poisons, 17 in all; the
  // direct call of the X44 part adds none.
  EXPECT_EQ(ms.size(), 1u + 2 * 8);
  EXPECT_EQ(ms[1], TermLine(1, 1, " 600400 POISON FOUND."));
  EXPECT_EQ(std::count(ms.begin(), ms.end(), "      PRECEDE E-CODE WITH &"), 8);
}

// The count of poisons without alcohol belongs to one run of the step: a run whose X44 part does
// not run reads 0.
TEST(PoisonStep, TheNonAlcoholCountIsThatOfTheRun) {
  PoisonFixture f;
  // 600399 has no row in the conversion table, so CheckToxicAnchor returns 1 and the X44 part,
  // which would have counted X42 as one poison, is skipped.
  f.Put({ToxicAnchor("600399"), Alcohol(2, 1), X42(2, 2)});
  // Stands for a count left by an earlier run. If CheckPoison did not clear it, the alcohol term
  // would get 'X' and no ampersand would be requested.
  f.Rec().nonAlcoholPoisonCount = 3;
  CheckPoison(*f.run.p);
  EXPECT_EQ(f.Rec().nonAlcoholPoisonCount, 0);
  EXPECT_TRUE(f.Rec().ampersandRequest);
  // With the count at 0 the alcohol term is handled as if it were alone, although X42 stands
  // beside it, so both end with '5'.
  EXPECT_EQ(f.Grid(), "1:600300.0@1 2:600501.5@2 600400.5@3");
}

// ---- the fire step ----------------------------------------------------------------------------

TEST(FireStep, DeletesRepeatedFireCodesOnly) {
  struct Case {
    std::vector<std::string> codes;  // code 1 of the terms on line 1, then one on line 2
    std::string grid;
    Lines messages;
  } cases[] = {
      {{"X00", "X00"}, "1:600700.0@1 2:600700.D@2", {TermLine(2, 1, " SET FLAG TO DELETE ICD10 E-CODE")}},
      {{"X00", "X02"}, "1:600700.0@1 2:600700.0@2", {}},
      {{"X00", "I500", "X00"}, "1:600700.0@1 600700.0@2 2:600700.D@3", {TermLine(2, 1, " SET FLAG TO DELETE ICD10 E-CODE")}},
  };
  for (const Case& c : cases) {
    PoisonFixture f;
    std::vector<PTerm> terms;
    for (size_t i = 0; i < c.codes.size(); ++i) {
      const bool last = i + 1 == c.codes.size();
      terms.push_back({last ? 2 : 1, last ? 1 : static_cast<int>(i) + 1, "600700", c.codes[i], "T300", {E}});
    }
    f.Put(terms);
    // The step compares with this code but does not set it, so the test has to.
    f.Rec().firstFireCode = "X00";
    EXPECT_EQ(CheckFireECodes(*f.run.p), 1);
    EXPECT_EQ(f.Grid(), c.grid) << c.codes[1];
    // For X00 with X02 no message is expected: one differing fire code calls off the deletion for
    // the whole record.
    EXPECT_EQ(f.Messages(), c.messages) << c.codes[1];
  }
}

// The table holds seven fire terms: the eighth and ninth keep their statuses.
TEST(FireStep, EntersSevenFireTerms) {
  PoisonFixture f;
  std::vector<PTerm> terms;
  for (int t = 1; t <= 9; ++t) terms.push_back({1, t, "600700", "X00", "T300", {E}});
  f.Put(terms);
  f.Rec().firstFireCode = "X00";
  CheckFireECodes(*f.run.p);
  // The first entry is kept and entries 2 to 7 get 'D'. Terms 8 and 9 are not in the table, so
  // DeletePoisonDuplicates does not reach them.
  EXPECT_EQ(f.Line(1),
            "600700.0@1 600700.D@2 600700.D@3 600700.D@4 600700.D@5 600700.D@6 600700.D@7 600700.0@8 600700.0@9");
  EXPECT_EQ(f.Messages().size(), 6u);
}

// ---- the drug-therapy step --------------------------------------------------------------------

// A therapy of class '1' whose poison form is 600801, with code 1 `code`.
PTerm Therapy(int line, int term, std::string code = "Y450") {
  // Code 1 picks the class in the complication record: Y450 is 450 - 400 = 50, where 110200 holds
  // '1', and that leads to 110201.
  return {line, term, "600800", code, "", {}, {{entry::kDrugTherapyClass, "1"}, {entry::kTherapyPoisonRecode, "600801"}}};
}
// The default 110200 has a complication record. Cases that want a condition without one pass
// 600200, for which DRUGCOMP.W99 has no row.
PTerm Condition(int line, std::string ern = "110200", std::string code = "A419") { return {line, 1, ern, code, ""}; }

struct TherapyCase {
  const char* name;
  std::vector<PTerm> terms;
  // Each flag comes with its value, because the therapy class flag holds '1', '2' or '3' and is
  // not just on or off.
  std::vector<std::pair<GeneralFlag, char>> flags;
  char manner;
  std::string grid;
  Lines messages;
  // Needed beside the grid because CheckDrugTherapy returns 1 in each of these cases, handled or
  // not, so its result does not show a reject.
  long reason2 = 0;
  long recodedAsPoison = 0;
  long deleted = 0;
};

void PrintTo(const TherapyCase& c, std::ostream* os) { *os << c.name; }

class DrugTherapyStep : public ::testing::TestWithParam<TherapyCase> {};

TEST_P(DrugTherapyStep, DecidesTheTherapyAsItsCaseSays) {
  const TherapyCase& c = GetParam();
  PoisonFixture f;
  // Checked first, since with the other set of tables the cases would fail for reasons that have
  // nothing to do with the therapy step.
  ASSERT_TRUE(f.run.p->use2K8);
  f.Put(c.terms);
  for (const auto& [flag, value] : c.flags) f.Rec().flags.Set(flag, value);
  f.Rec().header.manner = c.manner;
  EXPECT_EQ(CheckDrugTherapy(*f.run.p), 1);
  EXPECT_EQ(f.Grid(), c.grid);
  EXPECT_EQ(f.Reason2Count(), c.reason2);
  EXPECT_EQ(f.Rule("THERAPY RECODED AS POISON"), c.recodedAsPoison);
  EXPECT_EQ(f.Rule("DRUG THERAPY DELETED"), c.deleted);
  EXPECT_EQ(f.Messages(), c.messages);
}

// This flag belongs to the record, while Therapy fills the class column of a single term, so a
// case with such a therapy lists both.
const std::pair<GeneralFlag, char> kClass1 = {GeneralFlag::kDrugTherapyClass, '1'};
const std::pair<GeneralFlag, char> kPoisonFlag = {GeneralFlag::kPoison, '1'};

INSTANTIATE_TEST_SUITE_P(
    Cases, DrugTherapyStep,
    ::testing::Values(
        // Not a poisoning: the complication of line 1 decides; the poison step runs at the end.
        TherapyCase{"Class1HomicideWithAPoison",
                    {Condition(1), Therapy(2, 1), X42(3, 1)},
                    {kClass1, kPoisonFlag},
                    'H',
                    "1:110201.0@4 2:600800.0@2 3:600400.5@3",
                    {"DRUG THERAPY ON RECORD", "      COMPLICATION FOUND, LINE 01 TERM# 01 ERN# 110200",
                     "      LINE 01 TERM# 01 CONVERTED TO 110201", "      CAUSE FOR DRUG THERAPY PRECEDED WITH AN &",
                     "POISON FOUND ON RECORD."}},
        TherapyCase{"Class1WithAlcoholAndMannerN",
                    {Condition(1), Therapy(2, 1), {3, 1, "600900", "F102", ""}},
                    {kClass1, {GeneralFlag::kAlcohol, '1'}},
                    'N',
                    "1:110200.0@1 2:600801.5@4 3:600900.0@3",
                    {"DRUG THERAPY ON RECORD", TermLine(2, 1, " CONVERTED TO 600801"), "POISON FOUND ON RECORD.",
                     TermLine(2, 1, " 600801 POISON FOUND."), "      PRECEDE E-CODE WITH &"},
                    0,
                    1},
        TherapyCase{"Class1AccidentWithAPoison",
                    {Condition(1), Therapy(2, 1), X42(3, 1)},
                    {kClass1, kPoisonFlag},
                    'A',
                    "1:110200.0@1 2:600801.C@4 3:600400.D@3",
                    {"DRUG THERAPY ON RECORD", TermLine(2, 1, " CONVERTED TO 600801"), "POISON FOUND ON RECORD.",
                     TermLine(3, 1, " SET FLAG TO DELETE ICD10 E-CODE"), TermLine(2, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                     TermLine(2, 1, " SET FLAG TO REPLACE E-CODE WITH X44  ")},
                    0,
                    1},
        // Whatever the line above holds.
        TherapyCase{"Class1OnLine1AndLine10",
                    {Therapy(1, 1), Condition(2), Condition(9), Therapy(10, 1)},
                    {kClass1},
                    'N',
                    "1:600800.1@1 2:110200.0@2 9:110200.0@3 10:600800.1@4",
                    {"DRUG THERAPY ON RECORD",
                     "      THERAPY ON LINE 1 OR PART II (LINE 10) CANNOT HAVE COMPLICATION",
                     "      NO COMPLICATION: DRUG THERAPY DELETED, LINE 01 TERM# 01",
                     "      THERAPY ON LINE 1 OR PART II (LINE 10) CANNOT HAVE COMPLICATION",
                     "      NO COMPLICATION: DRUG THERAPY DELETED, LINE 10 TERM# 01"},
                    0,
                    0,
                    2},
        TherapyCase{"Class1WithoutAComplicationAndAPsychoactiveDrug",
                    {Condition(1, "600200", "I500"), Therapy(2, 1)},
                    {kClass1, {GeneralFlag::kDrugUse, '1'}},
                    'N',
                    "1:600200.0@1 2:600800.1@2",
                    {"DRUG THERAPY ON RECORD", "PSYCOACTIVE DRUG ON RECORD.", std::string(kReason2),
                     "      NO COMPLICATION: DRUG THERAPY DELETED, LINE 02 TERM# 01"},
                    1,
                    0,
                    1},
        TherapyCase{"Class2WithAPoison",
                    {X42(1, 1), {1, 2, "600090", "Y579", "", {}, {{entry::kDrugTherapyClass, "2"}}}},
                    {{GeneralFlag::kDrugTherapyClass, '2'}, {GeneralFlag::kDrugTherapy2, '1'}, kPoisonFlag},
                    'N',
                    "1:600400.5@1 600090.0@2",
                    {"DRUG THERAPY '2' ON RECORD.", std::string(kReason2), "POISON FOUND ON RECORD.",
                     TermLine(1, 1, " 600400 POISON FOUND."), "      PRECEDE E-CODE WITH &"},
                    1},
        TherapyCase{"Classes2And3",
                    {{1, 1, "600091", "Y578", "", {}, {{entry::kDrugTherapyClass, "3"}}}},
                    {{GeneralFlag::kDrugTherapyClass, '3'}, {GeneralFlag::kDrugTherapy2, '1'}, {GeneralFlag::kDrugTherapy3, '1'}},
                    'N',
                    "1:600091.0@1",
                    {"DRUG THERAPY '2' ON RECORD.", std::string(kReason2), "DRUG THERAPY '3' ON RECORD.",
                     std::string(kReason2)},
                    2},
        // ---- the complication recode
        // Y300: 300 is no therapy index.
        TherapyCase{"TherapyIndex300",
                    {Condition(1), Therapy(2, 1, "Y300")},
                    {kClass1},
                    'N',
                    "1:110200.0@1 2:600800.0@2",
                    {"DRUG THERAPY ON RECORD", "      COMPLICATION FOUND, LINE 01 TERM# 01 ERN# 110200", std::string(kReason2)},
                    1},
        // The ampersand rules still run; with no line after the therapy the condition takes it.
        TherapyCase{"RecodeTheSame",
                    {Condition(1, "110300"), Therapy(2, 1)},
                    {kClass1},
                    'N',
                    "1:110300.5@1 2:600800.0@2",
                    {"DRUG THERAPY ON RECORD", "      COMPLICATION FOUND, LINE 01 TERM# 01 ERN# 110300",
                     "      COMPLICATION AND RECODE SAME, NO CHANGE TO ERN",
                     "      RECODE IS NOT INJURY, SO COMPLICATION RECODE PRECEDED WITH AN &"}},
        TherapyCase{"TherapyOnLine11",
                    {Condition(1, "600200", "I500"), Condition(10), Therapy(11, 1)},
                    {kClass1},
                    'N',
                    "1:600200.0@1 10:110201.5@4 11:600800.0@3",
                    {"DRUG THERAPY ON RECORD", "      COMPLICATION FOUND, LINE 10 TERM# 01 ERN# 110200",
                     "      LINE 10 TERM# 01 CONVERTED TO 110201",
                     "      RECODE IS NOT INJURY, SO COMPLICATION RECODE PRECEDED WITH AN &",
                     "      DRUG THERAPY IN PART II NOT HANDLED.", std::string(kReason2)},
                    1},
        // Class '2' to an injury recode, the cause of the therapy a toxic condition.
        TherapyCase{"InjuryRecodeAndAToxicCause",
                    {Condition(1, "110500", "K729"), Therapy(2, 1, "Y410"), {3, 1, "600303", "T520", ""}},
                    {kClass1},
                    'N',
                    "1:110502.0@4 2:600800.5@2 3:600303.5@3",
                    {"DRUG THERAPY ON RECORD", "      COMPLICATION FOUND, LINE 01 TERM# 01 ERN# 110500",
                     "      LINE 01 TERM# 01 CONVERTED TO 110502", "      TOXIC COMPLICATION NOT HANDLED.",
                     std::string(kReason2), "      CAUSE FOR DRUG THERAPY PRECEDED WITH AN &",
                     "      RECODE IS INJURY, SO DRUG THERAPY PRECEDED WITH AN &"},
                    1},
        // Part II is the cause when no Part I line follows the therapy.
        TherapyCase{"Class3AndTheCauseInPartII",
                    {Condition(1), Therapy(2, 1, "Y420"), {10, 1, "600200", "I500", ""}},
                    {kClass1},
                    'N',
                    "1:110203.0@4 2:600800.0@2 10:600200.5@3",
                    {"DRUG THERAPY ON RECORD", "      COMPLICATION FOUND, LINE 01 TERM# 01 ERN# 110200",
                     "      LINE 01 TERM# 01 CONVERTED TO 110203", "      CAUSE FOR DRUG THERAPY PRECEDED WITH AN &"}},
        TherapyCase{"AClassOfNoRecode",
                    {Condition(1), Therapy(2, 1, "Y430")},
                    {kClass1},
                    'N',
                    "1:110200.0@1 2:600800.0@2",
                    {"DRUG THERAPY ON RECORD", "      COMPLICATION FOUND, LINE 01 TERM# 01 ERN# 110200", std::string(kReason2)},
                    1}),
    [](const ::testing::TestParamInfo<TherapyCase>& c) { return std::string(c.param.name); });

// Y450 gives 450 - 400 = 50 and Y600 gives 200, the last index; Y601 gives 201 and is refused.
// Y300 and Y399 lie above 200 but below 400, so nothing is taken off and they are refused too. Y57
// with its blanks reads as 57, and an empty code gives 0.
TEST(DrugComplication, TheTherapyIndex) {
  struct Case {
    const char* code;
    int index;
  } cases[] = {{"Y450 ", 50}, {"Y300 ", -1}, {"Y410 ", 10}, {"Y000 ", 0}, {"Y600 ", 200},
               {"Y601 ", -1}, {"Y399 ", -1}, {"Y57  ", 57}, {"", 0},
               // 400 and more less 400; 200 the last index either way.
               {"Y400 ", 0}, {"Y200 ", 200}, {"Y201 ", -1}, {"Y599 ", 199}};
  for (const Case& c : cases) EXPECT_EQ(TherapyIndex(c.code), c.index) << c.code;
}

// Index 200 reads the first character of recode 1.
TEST(DrugComplication, Index200IsTheFirstDigitOfRecode1) {
  PoisonFixture f;
  // Y600 is index 200, one past the 200 classes, so the read falls on the '1' that begins 110201
  // and counts as class '1'.
  f.Put({Condition(1), Therapy(2, 1, "Y600")});
  EXPECT_TRUE(HasDrugComplication(*f.run.p, 1, 1));
  // The lookup goes by the number of the term itself, and 600800 has no row in DRUGCOMP.W99.
  EXPECT_FALSE(HasDrugComplication(*f.run.p, 2, 1));
  EXPECT_TRUE(RecodeDrugComplication(*f.run.p, 2, 1, 1, 1));
  // Two terms were put, so the recode made entry 3. No line follows the therapy, hence the
  // ampersand goes to the recoded condition and not to a cause.
  EXPECT_EQ(f.Grid(), "1:110201.5@3 2:600800.0@2");
  // The therapy is passed as its own condition here. No record is found, so the call returns false
  // and raises reason 2, the one counted below; the successful call before it raised none.
  EXPECT_FALSE(RecodeDrugComplication(*f.run.p, 2, 1, 2, 1)) << "no record for the therapy's own number";
  EXPECT_EQ(f.Reason2Count(), 1);
}

// ---- through the record conversion --------------------------------------------------------------

// The sample tables: 905300 a poison (X42), 600092 a therapy of class '1' whose poison form is
// 600093 (X44). In an accident both run the poison step: the table logic's and the drug-therapy
// step's, which then finds the two poisons.
TEST(DrugTherapyStep, ThePoisonStepRunsTwice) {
  // Has to come before Convert, which would otherwise run the default steps in place of those
  // tested here.
  InstallInstructionSteps();
  testing_support::ConvertRecordHarness h;
  ASSERT_TRUE(h.p->use2K8);
  h.Convert(testing_support::Pass2In().Set("manner", "A").Term(1, 1, "905300").Term(2, 1, "600092"));
  // Called ahead of the fatal check on `second`, so that a failure there cannot leave the
  // installed steps in place for later tests.
  ResetInstructionSteps();
  const Lines ms = h.Messages();
  EXPECT_EQ(std::count(ms.begin(), ms.end(), "POISON FOUND ON RECORD."), 2) << h.Describe();
  // The inner search stops at the first heading; the outer one starts a place after it and so
  // finds the second.
  const auto second = std::find(std::find(ms.begin(), ms.end(), "POISON FOUND ON RECORD.") + 1, ms.end(),
                                "POISON FOUND ON RECORD.");
  ASSERT_NE(second, ms.end());
  // Takes two lines before the second heading and three after it. No marking message is among
  // them, because the statuses are 'C' and 'D' by then and MarkPoisonECodes looks for '0'.
  EXPECT_EQ(Lines(second - 2, second + 4),
            (Lines{"DRUG THERAPY ON RECORD", TermLine(2, 1, " CONVERTED TO 600093"), "POISON FOUND ON RECORD.",
                   TermLine(2, 1, " SET FLAG TO DELETE ICD10 E-CODE"), TermLine(1, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                   TermLine(1, 1, " SET FLAG TO REPLACE E-CODE WITH X44  ")}));
  EXPECT_EQ(h.Rule("THERAPY RECODED AS POISON"), 1);
  // A default step leaves its name in `steps`, so either name there would mean that the installed
  // step had not taken its place.
  EXPECT_TRUE(std::none_of(h.steps.begin(), h.steps.end(), [](const std::string& s) {
    return s == "CheckPoison" || s == "CheckDrugTherapy";
  })) << "a default step ran";
}

}  // namespace
}  // namespace plox::vorel200
