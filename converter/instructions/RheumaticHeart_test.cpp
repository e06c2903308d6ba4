/*
 * Runs the rheumatic heart disease step on small invented tables and checks what it leaves behind.
 * The fixture writes an RHD table and a conversion table that refer to each other by table number,
 * then lays terms out on the grid with the entries a real conversion would have made for them.
 * Some tests call the look-up and the "due to" searches directly; the rest come from a list of
 * cases, each of which gives a record and an age and names the cells, the message lines and the
 * rule counts expected after one run. A last test reaches the step through its installed slot.
 */
#include <gtest/gtest.h>

#include <map>

#include "converter/instructions/InstallSteps.h"
#include "converter/instructions/RheumaticHeart.h"
#include "converter/instructions/instructions_test_support.h"
#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/ConversionEntry.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using Lines = std::vector<std::string>;

// The fictional RHD table: table number, list word, codes of tables 1 to 3. List flag k is bit
// 15 - k: 0x8000 list 03, 0x4000 list 05, 0x2000 list 06, 0x1000 list 7A, 0x0400 list 7C,
// 0x0200 list 08, 0x0100 list 09, 0x0080 list 10, 0x0040 list 11, 0x0010 list 13; 0x0008 is
// bit 3, which no list keeps.
struct RhdRow {
  // Written to the file without leading zeros, while look-ups use six digits: the row 300 is found
  // by the key "000300".
  int table;
  // Character k of the word comes out as character k of the lists in hand, for the first twelve. A
  // row may stand on two lists: "0101000000000000" in row 570 sets the second and fourth flags, so
  // one term is on lists 05 and 7A at once.
  const char* word;  // 16 flags, bit 15 first
  // "000000" stands for no code in that table. Rows 301, 601 and 901 have no table-1 code but do
  // have one of table 2, which is how a term recoded by table 1 can be recoded again by table 2.
  const char* code1;
  // Differs from the code of table 1 in each row that has both, so the number left in a cell shows
  // which table was used: 200500 becomes 200501 by table 1 and 200502 by table 2.
  const char* code2;
  // Row 800 has this code alone, and the instruction 12 cases use it to turn 200800 into 200803.
  const char* code3;
};
// A term reaches its row through the table number of its entry, and a recode gives it the table
// number of the new code. So 200300 (row 300) becomes 200301 by table 1, and row 301 then gives
// 200311 by table 2, whereas table 2 of row 300 itself would give 200302. Rows 600 and 601 make
// the same chain: 200600, 200601, 200612. Rows 1013, 1014 and 1015 lead by table 1 alone from
// 201013 to 201014 to 201015, which ends on list 03. Changing one row of a chain therefore changes
// the results of the cases that walk it.
const std::vector<RhdRow> kRhdRows = {
    {300, "1000000000000000", "200301", "200302", "200303"},   // list 03
    {301, "0000000000001000", "000000", "200311", "000000"},   // the table-1 code of 200300: no list
    {322, "0000000000001000", "000000", "000000", "000000"},   // rheumatic fever
    {348, "0000000000001000", "080349", "000000", "000000"},   // pericarditis
    {362, "0000000000001000", "000000", "079363", "000000"},   // a mitral stenosis number
    {500, "0100000000000000", "200501", "200502", "000000"},   // list 05
    {600, "0010000000000000", "200601", "200602", "000000"},   // list 06
    {601, "0000000000000000", "000000", "200612", "000000"},   // the table-1 code of 200600
    {710, "0001000000000000", "207101", "000000", "000000"},   // list 7A
    {711, "0000000000000000", "000000", "000000", "000000"},   // its table-1 code: table 2 "000000"
    {730, "0000010000000000", "207301", "000000", "000000"},   // list 7C
    {800, "0000001000000000", "000000", "000000", "200803"},   // list 08
    {900, "0000000100000000", "200901", "200902", "000000"},   // list 09
    {901, "0000000000000000", "000000", "200912", "000000"},   // the table-1 code of 200900
    {1000, "0000000010000000", "201001", "000000", "000000"},  // list 10
    {1011, "0000000011000000", "201012", "000000", "000000"},  // lists 10 and 11
    {1100, "0000000001000000", "201101", "000000", "000000"},  // list 11
    {1300, "0000000000010000", "201301", "000000", "000000"},  // list 13
    {1013, "0000000011000000", "201014", "000000", "000000"},  // lists 10 and 11, whose table-1 code
    {1014, "0000000000000000", "201015", "000000", "000000"},  // has a table-1 code of its own
    {1015, "1000000000000000", "000000", "000000", "000000"},  // on list 03
    {1103, "1000000001000000", "201104", "000000", "000000"},  // lists 03 and 11
    {570, "0101000000000000", "205701", "205702", "000000"},   // lists 05 and 7A
};

// The conversion table: entity number, RHD table number, list-04 mark (column 118).
struct CvRow {
  // The six-digit number as it stands in a grid cell; the RHD table's codes are numbers of this
  // kind too, so a code can be looked up here after a recode.
  const char* ern;
  // Names a row of kRhdRows, or is 0 for a number without an RHD table. HasRhdTableNumber refuses
  // "000000", so ScanRhdTerms steps over such a term without a look-up and without a "not found"
  // message.
  int table;
  // Only this mark makes a term count in the "due to" searches; the list word of an RHD row plays
  // no part there. List 04 has no flag in that word.
  bool list04;
};
// Each code in kRhdRows other than "000000" has a row here, because RecodeRhdTerm selects an entry
// for the new number; a code added to that table needs a row in this one too. A table number of 0
// ends a chain, as for 200311. Two numbers may share a table: 200300 and 200310 both use 300, so
// two list-03 terms of one record can be told apart in the messages. 200400 and 200401 carry the
// list-04 mark and no RHD table, so the scans pass over them while the "due to" searches report
// them.
const std::vector<CvRow> kCvRows = {
    {"079322", 322, false}, {"079319", 0, false}, {"079317", 0, false}, {"080348", 348, false},
    {"079362", 362, false}, {"079365", 0, false}, {"079368", 0, false}, {"080050", 0, false},
    {"105556", 0, false}, {"126813", 0, false}, {"200300", 300, false}, {"200301", 301, false},
    {"200310", 300, false}, {"200500", 500, false}, {"200600", 600, false}, {"200601", 601, false},
    {"207100", 710, false}, {"207101", 711, false}, {"207300", 730, false}, {"200800", 800, false},
    {"200900", 900, false}, {"200901", 901, false}, {"201000", 1000, false}, {"201011", 1011, false},
    {"201100", 1100, false}, {"201300", 1300, false}, {"200400", 0, true},  {"200401", 0, true},
    {"200302", 0, false}, {"200303", 0, false}, {"200311", 0, false}, {"200501", 0, false},
    {"200502", 0, false}, {"200602", 0, false}, {"200612", 0, false}, {"207301", 0, false},
    {"200803", 0, false}, {"200902", 0, false}, {"200912", 0, false}, {"201001", 0, false},
    {"201012", 0, false}, {"201101", 0, false}, {"201301", 0, false}, {"080349", 0, false},
    {"079363", 0, false}, {"100000", 0, false}, {"201013", 1013, false}, {"201014", 1014, false},
    {"201015", 1015, false}, {"201103", 1103, false}, {"201104", 0, false},  {"205700", 570, false},
    {"205701", 0, false},    {"205702", 0, false},
};

// A term: where, its number, its duration.
struct RhdTerm {
  int line;
  // Counted from 1 within the line, and it decides order: instruction 13 converts 201000 as term 1
  // with 079362 as term 2, but not the other way round.
  int term;
  // Must be a number of kCvRows, since Record asks for an entry for it.
  const char* ern;
  // The first character is the unit and the other two are the number: "206" is six months, "212"
  // twelve months, "102" a length in years, and "000" means not stated. UnderOneYear looks at the
  // first character alone and accepts '2' to '6', so it takes "213" as under a year and "702" not.
  // The cases for "212", "213", "702" and "706" fix where an instruction decides otherwise than
  // that helper does.
  const char* duration = "000";
};

// Builds the record the step starts from. A test of the whole step calls Record, which writes the
// tables and readies the pass itself, then Age, then the step, and reads the outcome with Cells
// and Messages. A test of the look-up alone calls Tables and Ready and needs no terms.
class RhdFixture : public StepFixture {
 public:
  // Writes both tables as text with a heading row and fields parted by '|'. They have to agree:
  // the last field of a conversion row is the key of a row in the RHD table.
  void Tables() {
    std::string rhd = "TABLE|LISTS|CODE1|CODE2|CODE3|CODE4\n";
    // Each row gets a fourth code of 0, since ReadRhdForKey reads four codes and fails if one of
    // them cannot be put as six digits.
    for (const RhdRow& r : kRhdRows)
      rhd += std::to_string(r.table) + "|" + r.word + "|" + r.code1 + "|" + r.code2 + "|" + r.code3 + "|0\n";
    Table("RHDTIN.W99", rhd);
    std::string cv =
        "ERN|CODE1|CODE2|CODE3|FLAGS1|FLAGS2|FLAGS3|FLAGS4|FLAGS5|LATECLASS|TRAUMACLASS|MALE|NEWBORN|INFANT|"
        "CONGAGE|CHILD|SHORTDUR|LONGDUR|CONGENITAL|LATEEFFECT|TRAUMATIC|RHDTABLE\n";
    // A row must fill the 22 columns of the heading in order. The first eleven fields are the
    // number, the code I99, five empty fields for CODE2 to FLAGS3, a 0 for FLAGS4, the list-04
    // mark in FLAGS5, and a 0 each for LATECLASS and TRAUMACLASS.
    for (const CvRow& r : kCvRows) {
      // The mark is the third character of the FLAGS5 field, so "001" sets it; it is the one
      // CellFlag reads as entry::kRhdList04. All the other flags of the row stay off.
      cv += std::string(r.ern) + "|I99||||||0|" + (r.list04 ? "001" : "0") + "|0|0";
      // Ten zeros fill MALE to TRAUMATIC, so that the table number lands in RHDTABLE, the 22nd
      // field. One zero more or less would move it to another column.
      for (int i = 0; i < 10; ++i) cv += "|0";
      cv += "|" + std::to_string(r.table) + "\n";
    }
    // A closing row with the same 22 fields and no RHD table; none of the records here uses 999999
    // as a term.
    cv += "999999|R99||||||0|0|0|0|0|0|0|0|0|0|0|0|0|0|0\n";
    Table("CVTERN.W99", cv);
  }
  // The record's terms with their entries and record flags as the conversion leaves them.
  void Record(const std::vector<RhdTerm>& terms) {
    // Both tables are written before the pass is made ready and before the first entry is selected
    // from them. The look-up test keeps the same order when it calls the two itself.
    Tables();
    Ready();
    // The entries' own lines are not the step's.
    run.p->messageFiles = false;
    TWorkRecord& rec = run.p->rec;
    // Each term goes through the same stages: the cell, the duration, the line counts, the current
    // position, and last the entry. The entry comes last because selecting it works on the current
    // position and number.
    for (const RhdTerm& t : terms) {
      TEntityCell cell;
      // Status '0' marks a live term. DeleteRhdTerm later changes it to '1' and leaves the number
      // in the cell.
      cell.Set(t.ern, '0');
      rec.entities.Set(t.line, t.term, cell);
      // Both grids start with the same number. The recodes of the step show up in entities, the
      // grid that Cells reads.
      rec.initialEntities.Set(t.line, t.term, cell);
      rec.durations.Mutable(t.line, t.term)->code = std::string_view(t.duration);
      // The highest term number becomes the count of the line, so the terms may be given in any
      // order, but a number left out counts as a term with an empty cell. The step's loops run up
      // to this count.
      if (t.term > rec.TermsOn(t.line)) rec.SetTermsOn(t.line, t.term);
      if (t.line > rec.lastLine) rec.lastLine = t.line;
      if (t.line < kFirstPart2Line && t.line > rec.lastPart1Line) rec.lastPart1Line = t.line;
      // The position is set before the reselection, in the order RecodeRhdTerm keeps with
      // SetCurrent.
      rec.currentLine = t.line;
      rec.currentTerm = t.term;
      // A 0 means that no entry was added, and the count stored below would then name the entry of
      // another term. The term's number is printed to show which one failed. ASSERT_NE needs a
      // function that returns void, and it leaves Record only, not the calling test.
      ASSERT_NE(ReselectRecodeForTest(t.ern), 0) << t.ern;
      // The new entry is the last one, so the count is its index. RhdTableNumber and the list-04
      // test find the term's entry through this index.
      rec.entryIndex.Set(t.line, t.term, rec.entries.Count());
    }
    // Turned on again only after the last term, so that Messages holds the lines of the step and
    // none from building the record.
    run.p->messageFiles = true;
  }
  // Selects an entry for a number and returns its index, or 0 when the count of entries did not
  // grow. Indexes start at 1, which leaves 0 free to mean "none". It calls ReselectErn directly
  // instead of RecodeRhdTerm, because a first entry is no recode of the cell.
  int ReselectRecodeForTest(const char* ern) {
    TWorkRecord& rec = run.p->rec;
    rec.conversion.currentNumber = std::string_view(ern);
    // Taken before the call, since comparing the two counts is how a missing entry is noticed.
    const int before = rec.entries.Count();
    ReselectErn(*run.p);
    return rec.entries.Count() == before ? 0 : rec.entries.Count();
  }
  // The tests call it after Record, which readies the pass, and before the step, which reads the
  // age in instructions such as 2 and 10. The unit decides how the value is read: '0' with 10 is
  // ten years, '2' with 18 is eighteen months.
  void Age(char unit, int value) {
    run.p->rec.header.ageUnit = unit;
    run.p->rec.header.ageValue = value;
  }
  // The cells of a line as "number.status".
  std::string Cells(int line) const {
    const TWorkRecord& rec = run.p->rec;
    // A deleted term stays visible, since its cell and the term count remain: "079322.1" is
    // rheumatic fever after its deletion, "200301.0" a live term after a recode. Terms are parted
    // by one blank, and a line without terms gives an empty string.
    std::string out;
    for (int t = 1; t <= rec.TermsOn(line); ++t) {
      if (!out.empty()) out += ' ';
      const TEntityCell& cell = rec.entities.At(line, t);
      out += std::string(cell.Number()) + "." + cell.Status();
    }
    return out;
  }
};

// Checks the way from a list word to the twelve flags, and what a failed look-up leaves. Bit 15 -
// k becomes flag k: 0x8000 is bit 15 and so flag 0, and 0x0010 is bit 4 and so flag 11, the last
// one. 0x0008 is bit 3 and would be flag 12, which is beyond the twelve, so it leaves them all
// '0'.
TEST(RhdLookUp, ListWordsAndTheRecordInHand) {
  RhdFixture f;
  f.Tables();
  f.Ready();
  TPass200& p = *f.run.p;
  // Ends the test on failure, because the lists and codes read next belong to this key only after
  // a successful look-up.
  ASSERT_TRUE(ReadRhdForKey(p, "000300"));
  EXPECT_EQ(p.rec.rhdRecord.lists.View(), "100000000000") << "0x8000 is list 03 alone";
  EXPECT_EQ(p.rec.rhdRecord.codes[1].View(), "200302");
  ASSERT_TRUE(ReadRhdForKey(p, "001300"));
  EXPECT_EQ(p.rec.rhdRecord.lists.View(), "000000000001") << "0x0010 is list 13 alone";
  ASSERT_TRUE(ReadRhdForKey(p, "000301"));
  EXPECT_EQ(p.rec.rhdRecord.lists.View(), "000000000000") << "0x0008 is no list";
  EXPECT_EQ(p.rec.rhdRecord.codes[0].View(), "000000");
  // codes[1] is the code of table 2, as InHandCode subtracts 1 from the table number.
  EXPECT_EQ(p.rec.rhdRecord.codes[1].View(), "200311");
  // No row has table number 777, so the read fails. Only the found flag may change, and the code
  // of row 301, read just before, must still be in place.
  EXPECT_FALSE(ReadRhdForKey(p, "000777"));
  EXPECT_EQ(p.rec.rhdRecord.found, '0');
  EXPECT_EQ(p.rec.rhdRecord.codes[1].View(), "200311") << "a failed look-up leaves the record in hand";
}

// Ready without Tables leaves the pass with no RHD table. The key "000300", which is found in the
// test above, must then answer false and put found to '0'.
TEST(RhdLookUp, AMissingTableFailsEveryLookUp) {
  RhdFixture f;
  f.Ready();
  EXPECT_FALSE(ReadRhdForKey(*f.run.p, "000300"));
  EXPECT_EQ(f.run.p->rec.rhdRecord.found, '0');
}

TEST(RhdDueTo, FallBackToTheLastPartOneLine) {
  RhdFixture f;
  // Line 1 the term searched below; line 2 without list 04; line 3 (last Part I) one list-04 term.
  f.Record({{1, 1, "200300"}, {2, 1, "200500"}, {3, 1, "200400"}});
  TRhdStep s(*f.run.p);
  EXPECT_TRUE(FindList04DueTo(s, 2, {1, 1}));
  EXPECT_EQ(f.run.p->rec.rhdFlags.Get(kRhdList04Found), '1');
  EXPECT_FALSE(FindList04DueTo(s, 2, {3, 1})) << "the passed-over cell is never reported";
  EXPECT_FALSE(FindList04OnLine(s, 2)) << "the one-line search has no fall-back";
  // The flag was '1' after the first search, so this shows that a search without a hit clears it.
  EXPECT_EQ(f.run.p->rec.rhdFlags.Get(kRhdList04Found), '0');
  // One line for three searches: a search writes a message only when it finds a code.
  EXPECT_EQ(f.Messages(), (Lines{"     LIST 04 IS 200400 ON LINE 03 TERM# 01"}));
}

TEST(RhdDueTo, NoFallBackWhenTheLastPartOneLineHoldsTwoTerms) {
  RhdFixture f;
  f.Record({{1, 1, "200300"}, {2, 1, "200500"}, {3, 1, "200400"}, {3, 2, "200302"}});
  TRhdStep s(*f.run.p);
  EXPECT_FALSE(FindList04DueTo(s, 2, {1, 1}));
  EXPECT_TRUE(FindList04DueTo(s, 3, {1, 1}));
}

// One run of the step: the record and age it starts from, and what must be there afterwards. Grid
// and messages are compared in full, so a case also fails on a line too many.
struct RhdCase {
  // Shown when a case fails, through PrintTo. It plays no part in the run.
  const char* name;
  std::vector<RhdTerm> terms;
  // '0' is years and '2' months. The value matters for years: instruction 10 converts list 05 at
  // 14 and not at 15. Eighteen months counts as under 15 whatever the number is. One case uses '1'
  // with 40, a unit that neither age helper accepts, so its list-09 term stays unconverted.
  char ageUnit;
  int ageValue;
  Lines grid;  // lines 1 to 3, then line 10, and line 11 when the case names it
  Lines messages;
  std::map<std::string, long> rules;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of RhdCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RhdCase& c, std::ostream* os) { *os << c.name; }

class RhdStepTest : public ::testing::TestWithParam<RhdCase> {};

TEST_P(RhdStepTest, ConvertsAsTheCaseSays) {
  const RhdCase& c = GetParam();
  RhdFixture f;
  // Comes before Age, in the order the fixture expects; the age is set on the pass that Record has
  // readied.
  f.Record(c.terms);
  f.Age(c.ageUnit, c.ageValue);
  // CheckRheumaticHeartDisease does not test this flag itself. The assertion makes sure that
  // building the entries raised it, so each case is a record of the kind marked for the step.
  ASSERT_TRUE(f.run.p->rec.rhdFlags.IsSet(RhdFlag::kTablePossible));
  // The step returns 1 whether it is stopped or runs to its end, so only the grid and the messages
  // tell the two apart.
  EXPECT_EQ(CheckRheumaticHeartDisease(*f.run.p), 1);
  Lines grid = {f.Cells(1), f.Cells(2), f.Cells(3), f.Cells(10)};
  if (c.grid.size() > 4) grid.push_back(f.Cells(11));
  EXPECT_EQ(grid, c.grid);
  Lines all = f.Messages();
  // Written by the step before its first instruction, whatever the record holds, so it is added
  // here once for all the cases. It reaches the pass in two pieces and must come out as one line.
  Lines expected = {"   RHEUMATIC HEART DISEASES ARE INVOLVED ON THIS RECORD"};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  EXPECT_EQ(all, expected);
  // Only the rules a case names are compared; others may have been applied without failing it.
  for (const auto& [name, count] : c.rules) EXPECT_EQ(f.Rule(name), count) << name;
}

// Makes one test for each case, numbered by position since no name generator is given, so a case
// put in the middle renumbers those after it. Many cases come in pairs around a limit: age 14 and
// 15 for instruction 10, "212" and "213" for instruction 7 and 8, two look-ups and one for
// instruction 6. When a shared table row changes, trace each recode again: 200900 with "206" goes
// to 200901 by table 1 and from there to 200912 by table 2, and both numbers appear in the
// messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, RhdStepTest,
    ::testing::Values(
        RhdCase{"Instruction9BothConverted",
                {{1, 1, "201100"}, {2, 1, "201000"}},
                '0', 40,
                {"201101.0", "201001.0", "", ""},
                {"   INSTRUCTION 9 APPLICABLE", "     ANCHOR FROM LIST 11 IS 201100 ON LINE 01 TERM# 01",
                 "     SUBANCHOR FROM LIST 10 IS 201000 ON LINE 02 TERM# 01",
                 "     NO CODES FROM LIST 04 IN A DUE TO POSITION TO ANCHOR; THEREFORE,",
                 "     ANCHOR CODE CONVERTED TO 201101",
                 "     NO CODES FROM LIST 04 IN A DUE TO POSITION TO SUBANCHOR; THEREFORE,",
                 "     SUBANCHOR CODE CONVERTED TO 201001"},
                {{"RHD: AORTIC,MITRAL CNVT RHEUMATIC", 1}}},
        RhdCase{"Instruction9List04BelowTheAnchorOnly",
                {{1, 1, "201100"}, {2, 1, "200400"}, {3, 1, "201000"}},
                '0', 40,
                {"201100.0", "200400.0", "201001.0", ""},
                {"   INSTRUCTION 9 APPLICABLE", "     ANCHOR FROM LIST 11 IS 201100 ON LINE 01 TERM# 01",
                 "     SUBANCHOR FROM LIST 10 IS 201000 ON LINE 03 TERM# 01",
                 "     LIST 04 IS 200400 ON LINE 02 TERM# 01",
                 "     NO CODES FROM LIST 04 IN A DUE TO POSITION TO SUBANCHOR; THEREFORE,",
                 "     SUBANCHOR CODE CONVERTED TO 201001"},
                {{"RHD: AORTIC,MITRAL CNVT RHEUMATIC", 1}}},
        RhdCase{"Instruction9OneTermOnBothLists",
                {{1, 1, "201011"}},
                '0', 40,
                {"201012.0", "", "", ""},
                {"   INSTRUCTION 9 APPLICABLE", "     SUBANCHOR FROM LIST 10 IS 201011 ON LINE 01 TERM# 01",
                 "     ANCHOR FROM LIST 11 IS 201011 ON LINE 01 TERM# 01",
                 "     NO CODES FROM LIST 04 IN A DUE TO POSITION TO ANCHOR; THEREFORE,",
                 "     ANCHOR CODE CONVERTED TO 201012",
                 "     NO CODES FROM LIST 04 IN A DUE TO POSITION TO SUBANCHOR; THEREFORE,"},
                {{"RHD: AORTIC,MITRAL CNVT RHEUMATIC", 0}}},
        RhdCase{"Instruction1ConvertsEveryList05TermFirst",
                {{1, 1, "200500"}, {1, 2, "080348"}, {2, 1, "200500"}, {3, 1, "079362"}},
                '0', 40,
                {"200502.0 080349.0", "200502.0", "079363.0", ""},
                {"   INSTRUCTION 1 APPLICABLE", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 01 TERM# 01",
                 "     SUBANCHOR CODE CONVERTED TO 200502",
                 "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01",
                 "     SUBANCHOR CODE CONVERTED TO 200502", "     ANCHOR IS 080348 ON LINE 01 TERM# 02",
                 "     ANCHOR CODE CONVERTED TO 080349", "     MITRAL STENOSIS IS  ON LINE 03 TERM# 01",
                 "     ER# CONVERTED TO 079363"},
                {{"RHD: PERICARDITIS, OTHER RHD ACTIVE", 2}, {"RHD: PERICARDITIS CNVTED RHEUMATIC", 1}}},
        RhdCase{"Instruction2DeletesItsAnchorOncePerCandidate",
                {{1, 1, "079322"}, {2, 1, "200300"}, {3, 1, "200500"}},
                '0', 40,
                {"079322.1", "200301.0", "200500.0", ""},
                {"   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 01 TERM# 01",
                 "     ------- NEITHER LIST 03 NOR 05 CODE FOUND",
                 "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 02 TERM# 01", "     ANCHOR CODE DELETED",
                 "     NO CODES FROM LIST 04 IN A DUE TO POSITION; THEREFORE,",
                 "     SUBANCHOR CODE CONVERTED TO 200301 USING TABLE 1",
                 "     SUBANCHOR DURATION NOT STATED OR STATED AS 1 YEAR OR MORE",
                 "     ACTION 2 TAKEN, BASED UPON ANCHOR DURATION", "     INSTR 1 WAS NOT USED.  NO FURTHER ACTION.",
                 "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 03 TERM# 01", "     ANCHOR CODE DELETED",
                 "     SUBANCHOR DURATION NOT STATED OR STATED AS 1 YEAR OR MORE",
                 "     ACTION 2 TAKEN, BASED UPON ANCHOR DURATION",
                 "     LIST 5 CODE DOES NOT REQUIRE FURTHER ACTION", "   INSTRUCTION 3 APPLICABLE",
                 "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 03 TERM# 01",
                 "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE."},
                {{"RHD: RHEUMATIC FEVER DELETED", 2}, {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM", 1}}},
        // A list-03 candidate on the last Part I line goes to table 1 at once: the list-04 code
        // of Part II below it is no "due to".
        RhdCase{"Instruction2CandidateOnTheLastPartOneLine",
                {{1, 1, "079322"}, {9, 1, "200300"}, {10, 1, "200400"}},
                '0', 40, { "079322.1", "", "", "200400.0" },
                { "   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 01 TERM# 01", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND", "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 09 TERM# 01", "     ANCHOR CODE DELETED", "     NO CODES FROM LIST 04 IN A DUE TO POSITION; THEREFORE,", "     SUBANCHOR CODE CONVERTED TO 200301 USING TABLE 1", "     SUBANCHOR DURATION NOT STATED OR STATED AS 1 YEAR OR MORE", "     ACTION 2 TAKEN, BASED UPON ANCHOR DURATION", "     INSTR 1 WAS NOT USED.  NO FURTHER ACTION." },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM", 1}}},
        // An empty line below the candidate and a last Part I line of one term: the search falls
        // back to that term, a list-04 code.
        RhdCase{"Instruction2FallsBackToTheOneTermOfTheLastPartOneLine",
                {{1, 1, "200300"}, {1, 2, "079322"}, {3, 1, "200400"}},
                '0', 40, { "200300.0 079322.1", "", "200400.0", "" },
                { "   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 01 TERM# 02", "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 01 TERM# 01", "     ANCHOR CODE DELETED", "     LIST 04 IS 200400 ON LINE 03 TERM# 01", "     CODES FROM LIST 04 IN A DUE TO POSITION; THEREFORE, NO ACTION TAKEN", "     SUBANCHOR DURATION NOT STATED OR STATED AS 1 YEAR OR MORE", "     ACTION 2 TAKEN, BASED UPON ANCHOR DURATION", "     TABLE 1 WAS NOT USED.  NO FURTHER ACTION.", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND" },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM", 0}}},
        // A line of terms below the candidate is searched, however many terms the last Part I
        // line holds.
        RhdCase{"Instruction2SearchesTheLineBelowTheCandidate",
                {{1, 1, "079322"}, {2, 1, "200300"}, {3, 1, "200400"}, {4, 1, "200302"}, {4, 2, "200303"}, {4, 3, "200311"}},
                '0', 40, { "079322.1", "200300.0", "200400.0", "" },
                { "   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 01 TERM# 01", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND", "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 02 TERM# 01", "     ANCHOR CODE DELETED", "     LIST 04 IS 200400 ON LINE 03 TERM# 01", "     CODES FROM LIST 04 IN A DUE TO POSITION; THEREFORE, NO ACTION TAKEN", "     SUBANCHOR DURATION NOT STATED OR STATED AS 1 YEAR OR MORE", "     ACTION 2 TAKEN, BASED UPON ANCHOR DURATION", "     TABLE 1 WAS NOT USED.  NO FURTHER ACTION." },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM", 0}}},
        // A stated subanchor duration of "702" or "706" takes action 1 as a duration under a year
        // does; an anchor duration "702" beside none for the subanchor decides nothing.
        RhdCase{"Instruction2SubanchorDuration702TakesAction1",
                {{1, 1, "079322"}, {2, 1, "200500", "702"}},
                '0', 40, { "079322.1", "200502.0", "", "" },
                { "   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 01 TERM# 01", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     ANCHOR CODE DELETED", "     SUBANCHOR DURATION STATED AS < 1 YEAR", "     ACTION 1 TAKEN, BASED UPON AGE OF DECEDENT OR SUBANCHOR DURATION", "     SUBANCHOR CODE RECONVERTED TO 200502 USING TABLE 2", "   INSTRUCTION 10 APPLICABLE" },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE", 1}}},
        RhdCase{"Instruction2SubanchorDuration706TakesAction1",
                {{1, 1, "079322"}, {2, 1, "200500", "706"}},
                '0', 40, { "079322.1", "200502.0", "", "" },
                { "   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 01 TERM# 01", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     ANCHOR CODE DELETED", "     SUBANCHOR DURATION STATED AS < 1 YEAR", "     ACTION 1 TAKEN, BASED UPON AGE OF DECEDENT OR SUBANCHOR DURATION", "     SUBANCHOR CODE RECONVERTED TO 200502 USING TABLE 2", "   INSTRUCTION 10 APPLICABLE" },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE", 1}}},
        RhdCase{"Instruction2AnchorDuration702DecidesNothing",
                {{1, 1, "079322", "702"}, {2, 1, "200500"}},
                '0', 40, { "079322.1", "200500.0", "", "" },
                { "   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 01 TERM# 01", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     ANCHOR CODE DELETED", "     NEITHER AGE NOR DURATIONS SPECIFY FURTHER ACTION", "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE." },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE", 0}}},
        // A decedent whose age is given in months is under 15 whatever the number: action 1.
        RhdCase{"Instruction2AgeInMonthsTakesAction1",
                {{1, 1, "079322"}, {2, 1, "200500"}},
                '2', 18, { "079322.1", "200502.0", "", "" },
                { "   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 01 TERM# 01", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     ANCHOR CODE DELETED", "     ACTION 1 TAKEN, BASED UPON AGE OF DECEDENT OR SUBANCHOR DURATION", "     SUBANCHOR CODE RECONVERTED TO 200502 USING TABLE 2", "   INSTRUCTION 10 APPLICABLE" },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE", 1}}},
        RhdCase{"Instruction3BottomUpWithBothDurationsShort",
                {{1, 1, "200300"}, {2, 1, "200500", "203"}, {3, 1, "200310"}},
                '0', 40, { "200311.0", "200502.0", "200311.0", "" },
                { "   INSTRUCTION 3 APPLICABLE", "     SUBANCHOR FROM LIST 03 IS 200310 ON LINE 03 TERM# 01", "     ANCHOR IS 200500 ON LINE 02 TERM# 01", "     NO CODES FROM LIST 04 IN A DUE TO POSITION.", "     SUBANCHOR CODE CONVERTED TO 200301", "     ANCHOR DURATION STATED AS < 1 YEAR", "     ACTION B1 TAKEN, BASED UPON DURATION", "     SUBANCHOR CODE RECONVERTED TO 200311 USING TABLE 2", "     ANCHOR CODE CONVERTED TO 200502 USING TABLE 2", "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 01 TERM# 01", "     NO CODES FROM LIST 04 IN A DUE TO POSITION.", "     SUBANCHOR CODE CONVERTED TO 200301", "     ANCHOR DURATION STATED AS < 1 YEAR", "     ACTION B1 TAKEN, BASED UPON DURATION", "     SUBANCHOR CODE RECONVERTED TO 200311 USING TABLE 2", "     RHDST3 NOT FOUND - 000000", "   INSTRUCTION 10 APPLICABLE" },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM", 2}, {"RHD: RHD(LIST5)/MTRL ST, RHD ACTIVE", 2}, {"RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE", 1}}},
        // Instruction 3 takes an anchor duration "702" or "706" as under a year (action B1); a
        // subanchor duration "702" is no duration under a year there.
        RhdCase{"Instruction3AnchorDuration702TakesActionB1",
                {{1, 1, "200300"}, {2, 1, "200500", "702"}},
                '0', 40, { "200311.0", "200502.0", "", "" },
                { "   INSTRUCTION 3 APPLICABLE", "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 01 TERM# 01", "     ANCHOR IS 200500 ON LINE 02 TERM# 01", "     NO CODES FROM LIST 04 IN A DUE TO POSITION.", "     SUBANCHOR CODE CONVERTED TO 200301", "     ANCHOR DURATION STATED AS < 1 YEAR", "     ACTION B1 TAKEN, BASED UPON DURATION", "     SUBANCHOR CODE RECONVERTED TO 200311 USING TABLE 2", "     ANCHOR CODE CONVERTED TO 200502 USING TABLE 2", "   INSTRUCTION 10 APPLICABLE" },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM", 1}, {"RHD: RHD(LIST5)/MTRL ST, RHD ACTIVE", 1}, {"RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE", 1}}},
        RhdCase{"Instruction3AnchorDuration706TakesActionB1",
                {{1, 1, "200300"}, {2, 1, "200500", "706"}},
                '0', 40, { "200311.0", "200502.0", "", "" },
                { "   INSTRUCTION 3 APPLICABLE", "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 01 TERM# 01", "     ANCHOR IS 200500 ON LINE 02 TERM# 01", "     NO CODES FROM LIST 04 IN A DUE TO POSITION.", "     SUBANCHOR CODE CONVERTED TO 200301", "     ANCHOR DURATION STATED AS < 1 YEAR", "     ACTION B1 TAKEN, BASED UPON DURATION", "     SUBANCHOR CODE RECONVERTED TO 200311 USING TABLE 2", "     ANCHOR CODE CONVERTED TO 200502 USING TABLE 2", "   INSTRUCTION 10 APPLICABLE" },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM", 1}, {"RHD: RHD(LIST5)/MTRL ST, RHD ACTIVE", 1}, {"RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE", 1}}},
        RhdCase{"Instruction3SubanchorDuration702IsNoShortDuration",
                {{1, 1, "200300", "702"}, {2, 1, "200500"}},
                '0', 40, { "200301.0", "200500.0", "", "" },
                { "   INSTRUCTION 3 APPLICABLE", "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 01 TERM# 01", "     ANCHOR IS 200500 ON LINE 02 TERM# 01", "     NO CODES FROM LIST 04 IN A DUE TO POSITION.", "     SUBANCHOR CODE CONVERTED TO 200301", "     DURATIONS NOT STATED AS LESS THAN 1 YEAR", "     ACTION A1 TAKEN", "     INSTR 1 WAS NOT USED.  NO FURTHER ACTION.", "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE." },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM", 1}, {"RHD: RHD(LIST5)/MTRL ST, RHD ACTIVE", 0}}},
        RhdCase{"Instruction4StopsTheStep",
                {{1, 1, "200600"}, {2, 1, "079322"}},
                '0', 40, { "200601.0", "079322.1", "", "" },
                { "   INSTRUCTION 4 APPLICABLE", "     LINE 01 TERM# 01 ENTITY REFERENCE NO.: 000600 IS ANCHOR CODE FROM LIST06", "     SUBANCHOR IS 079322 ON LINE 02 TERM# 01", "     ANCHOR AND SUBANCHOR DURATION NOT STATED OR STATED AS 1 YEAR OR MORE", "     ACTION 1 TAKEN, BASED UPON ANCHOR DURATION", "     ANCHOR CODE CONVERTED TO 200601 USING TABLE 1", "     INSTR 1 WAS NOT USED.  NO FURTHER ACTION." },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM", 1}}},
        // A short subanchor duration beside an anchor without one: action 2, since only both
        // durations "000" or in years take action 1.
        RhdCase{"Instruction4ShortSubanchorDurationTakesAction2",
                {{1, 1, "200600"}, {2, 1, "079322", "203"}},
                '0', 40, { "200612.0", "079322.1", "", "" },
                { "   INSTRUCTION 4 APPLICABLE", "     LINE 01 TERM# 01 ENTITY REFERENCE NO.: 000600 IS ANCHOR CODE FROM LIST06", "     SUBANCHOR IS 079322 ON LINE 02 TERM# 01", "     ACTION 2 TAKEN", "     ANCHOR CODE RECONVERTED TO 200601", "     ANCHOR CODE RECONVERTED TO 200612" },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM", 1}, {"RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE", 1}}},
        RhdCase{"Instruction4SubanchorDurationInYearsBesideNone",
                {{1, 1, "200600"}, {2, 1, "079322", "102"}},
                '0', 40, { "200600.0", "079322.1", "", "" },
                { "   INSTRUCTION 4 APPLICABLE", "     LINE 01 TERM# 01 ENTITY REFERENCE NO.: 000600 IS ANCHOR CODE FROM LIST06", "     SUBANCHOR IS 079322 ON LINE 02 TERM# 01", "     NO ACTION TAKEN ON LIST 06 CODE.  DURATIONS NOT APPLICABLE" },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM", 0}}},
        RhdCase{"Instruction5StopsTheStep",
                {{1, 1, "200300"}, {2, 1, "079317"}},
                '0', 40, { "200311.0", "079317.1", "", "" },
                { "   INSTRUCTION 5 APPLICABLE", "     ANCHOR IS 079317 ON LINE 02 TERM# 01", "     SUBANCHOR FROM LIST 03 IS 200300 ON LINE 01 TERM# 01", "     ANCHOR CODE DELETED", "     NO CODES FROM LIST 04 IN A DUE TO POSITION; THEREFORE,", "     SUBANCHOR CODE CONVERTED TO 200301 USING TABLE 1", "     SUBANCHOR CODE RECONVERTED TO 200311 USING TABLE 2" },
                {{"RHD: RHEUMATIC FEVER DELETED", 1}, {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM", 1}, {"RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE", 1}}},
        RhdCase{"Instruction6StoppedAtOnceAfterInstruction1",
                {{1, 1, "200500"}, {1, 2, "080348"}, {2, 1, "207100"}},
                '0', 40, { "200502.0 080349.0", "207100.0", "", "" },
                { "   INSTRUCTION 1 APPLICABLE", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 01 TERM# 01", "     SUBANCHOR CODE CONVERTED TO 200502", "     ANCHOR IS 080348 ON LINE 01 TERM# 02", "     ANCHOR CODE CONVERTED TO 080349" },
                {}},
        RhdCase{"Instruction6ConvertsList05And7A",
                {{1, 1, "200500"}, {2, 1, "207100"}, {3, 1, "207300"}},
                '0', 40, { "200502.0", "207101.0", "207300.0", "" },
                { "   INSTRUCTION 6 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 01 TERM# 01", "     ANCHOR CODE CONVERTED TO 200502", "     SUBANCHOR FROM LIST 7A, 7B OR 7C IS 207100 ON LINE 02 TERM# 01", "     SUBANCHOR CODE CONVERTED TO 207101", "     NO RECORD FOR NEW SUBANCHOR IN TABLE 2. NO FURTHER ACTION REQUIRED", "     SUBANCHOR FROM LIST 7A, 7B OR 7C IS 207300 ON LINE 03 TERM# 01" },
                {}},
        // Two look-ups are enough; one term on both lists is one look-up, too few.
        RhdCase{"Instruction6WithTwoLookUps",
                {{1, 1, "200500"}, {2, 1, "207100"}},
                '0', 40, { "200502.0", "207101.0", "", "" },
                { "   INSTRUCTION 6 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 01 TERM# 01", "     ANCHOR CODE CONVERTED TO 200502", "     SUBANCHOR FROM LIST 7A, 7B OR 7C IS 207100 ON LINE 02 TERM# 01", "     SUBANCHOR CODE CONVERTED TO 207101", "     NO RECORD FOR NEW SUBANCHOR IN TABLE 2. NO FURTHER ACTION REQUIRED" },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE", 1}, {"RHD: HEART DX, CONVERT RHEUMATIC", 1}}},
        RhdCase{"Instruction6NotWithOneLookUp",
                {{1, 1, "205700"}},
                '0', 40, { "205700.0", "", "", "" },
                { "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 205700 ON LINE 01 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE." },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE", 0}}},
        RhdCase{"Instruction6ScansLine10ButNotLine11",
                {{1, 1, "207100"}, {10, 1, "200500"}, {11, 1, "200500"}},
                '0', 40, { "207101.0", "", "", "200502.0", "200500.0" },
                { "   INSTRUCTION 6 APPLICABLE", "     SUBANCHOR FROM LIST 7A, 7B OR 7C IS 207100 ON LINE 01 TERM# 01", "     SUBANCHOR CODE CONVERTED TO 207101", "     NO RECORD FOR NEW SUBANCHOR IN TABLE 2. NO FURTHER ACTION REQUIRED", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 10 TERM# 01", "     ANCHOR CODE CONVERTED TO 200502" },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE", 1}}},
        RhdCase{"Instruction78SixMonths",
                {{1, 1, "200900", "206"}, {2, 1, "200500"}, {3, 1, "079322"}},
                '0', 40, { "200912.0", "200502.0", "079322.1", "" },
                { "   INSTRUCTION 2 APPLICABLE", "     ANCHOR IS 079322 ON LINE 03 TERM# 01", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     ANCHOR CODE DELETED", "     SUBANCHOR DURATION NOT STATED OR STATED AS 1 YEAR OR MORE", "     ACTION 2 TAKEN, BASED UPON ANCHOR DURATION", "     LIST 5 CODE DOES NOT REQUIRE FURTHER ACTION", "     ------- NEITHER LIST 03 NOR 05 CODE FOUND", "   INSTRUCTION 7 &/ OR 8 APPLICABLE", "     ANCHOR FROM LIST 09 IS 200900 ON LINE 01 TERM# 01", "     ANCHOR CODE CONVERTED TO 200901 USING TABLE 1", "     NEW ANCHOR CODE CONVERTED TO 200912 USING TABLE 2", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     SUBANCHOR CODE CONVERTED TO 200502 USING TABLE 2", "     SUBANCHOR IS 079322 ON LINE 03 TERM# 01", "     SUBANCHOR DELETED." },
                {{"RHD: HEART DX, CONVERT RHEUMATIC", 1}, {"RHD: CNVT RHEUMATIC HEART DX ACTIVE", 2}, {"RHD: RHEUMATIC FEVER DELETED", 2}}},
        // Twelve months ("212") is a short duration of the anchor; thirteen ("213") leaves the
        // decision to the age.
        RhdCase{"Instruction78TwelveMonths",
                {{1, 1, "200900", "212"}, {2, 1, "200500"}},
                '0', 40, { "200912.0", "200502.0", "", "" },
                { "   INSTRUCTION 7 &/ OR 8 APPLICABLE", "     ANCHOR FROM LIST 09 IS 200900 ON LINE 01 TERM# 01", "     ANCHOR CODE CONVERTED TO 200901 USING TABLE 1", "     NEW ANCHOR CODE CONVERTED TO 200912 USING TABLE 2", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     SUBANCHOR CODE CONVERTED TO 200502 USING TABLE 2" },
                {{"RHD: HEART DX, CONVERT RHEUMATIC", 1}, {"RHD: CNVT RHEUMATIC HEART DX ACTIVE", 2}}},
        RhdCase{"Instruction78ThirteenMonths",
                {{1, 1, "200900", "213"}, {2, 1, "200500"}},
                '0', 40, { "200900.0", "200500.0", "", "" },
                { "   INSTRUCTION 7 &/ OR 8 APPLICABLE", "     ANCHOR FROM LIST 09 IS 200900 ON LINE 01 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE.", "      CONDITIONS NOT APPROPRIATE TO CONVERT CODES", "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE." },
                {{"RHD: HEART DX, CONVERT RHEUMATIC", 0}}},
        RhdCase{"Instruction78NoDurationAtTen",
                {{1, 1, "200900"}, {2, 1, "200500"}},
                '0', 10, { "200912.0", "200500.0", "", "" },
                { "   INSTRUCTION 7 &/ OR 8 APPLICABLE", "     ANCHOR FROM LIST 09 IS 200900 ON LINE 01 TERM# 01", "     ANCHOR CODE CONVERTED TO 200901 USING TABLE 1", "     NEW ANCHOR CODE CONVERTED TO 200912 USING TABLE 2", "     SUBANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     CONDITIONS NOT APPROPRIATE TO CONVERT LST 05 CODE" },
                {}},
        RhdCase{"Instruction78NoDurationAtForty",
                {{1, 1, "200900"}, {2, 1, "200900", "224"}, {3, 1, "200500"}},
                '0', 40, { "200900.0", "200900.0", "200500.0", "" },
                // No list-09 term converted: the instruction goes on, without its subanchor scan,
                // and instruction 10 finds the list-05 code untouched.
                { "   INSTRUCTION 7 &/ OR 8 APPLICABLE", "     ANCHOR FROM LIST 09 IS 200900 ON LINE 01 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE.", "     ANCHOR FROM LIST 09 IS 200900 ON LINE 02 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE.", "      CONDITIONS NOT APPROPRIATE TO CONVERT CODES", "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 03 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE." },
                {}},
        RhdCase{"Instruction78KeepsRheumaticFeverWithoutAConversion",
                {{1, 1, "200800"}, {2, 1, "200900"}, {3, 1, "079322"}, {4, 1, "200400"}},
                '1', 40, { "200803.0", "200900.0", "079322.0", "" },
                { "   INSTRUCTION 7 &/ OR 8 APPLICABLE", "     ANCHOR FROM LIST 09 IS 200900 ON LINE 02 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE.", "      CONDITIONS NOT APPROPRIATE TO CONVERT CODES", "   INSTRUCTION 12 APPLICABLE", "     ANCHOR FROM LIST 04 IS 200400 ON LINE 04 TERM# 01", "     SUBANCHOR IS 200800 ON LINE 01 TERM# 01", "     SUBANCHOR CODE CONVERTED TO 200803" },
                {{"RHD: RHEUMATIC FEVER DELETED", 0}, {"RHD: VALVULAR HEART CNVT NON-RHEUM", 1}}},
        RhdCase{"Instruction3NamesBothInstruction9Marks",
                {{1, 1, "201013"}, {2, 1, "200500"}},
                '0', 40, { "201015.0", "200500.0", "", "" },
                { "   INSTRUCTION 9 APPLICABLE", "     SUBANCHOR FROM LIST 10 IS 201013 ON LINE 01 TERM# 01", "     ANCHOR FROM LIST 11 IS 201013 ON LINE 01 TERM# 01", "     NO CODES FROM LIST 04 IN A DUE TO POSITION TO ANCHOR; THEREFORE,", "     ANCHOR CODE CONVERTED TO 201014", "     NO CODES FROM LIST 04 IN A DUE TO POSITION TO SUBANCHOR; THEREFORE,", "     SUBANCHOR CODE CONVERTED TO 201015",
                  "   INSTRUCTION 3 APPLICABLE", "     SUBANCHOR FROM LIST 03 IS 201015 ON LINE 01 TERM# 01", "     SUBANCHOR IS RECODE FROM INST 9 201015 ON LINE 01 TERM# 01", "     SUBANCHOR IS RECODE FROM INST 9 201015 ON LINE 01 TERM# 01", "     ANCHOR IS 200500 ON LINE 02 TERM# 01", "     NO CODES FROM LIST 04 IN A DUE TO POSITION.", "     SUBANCHOR CANNOT BE CHANGED.",
                  "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 02 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE." },
                {{"RHD: AORTIC,MITRAL CNVT RHEUMATIC", 1}, {"RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM", 0}}},
        // Instruction 9 leaves its anchor as it was (a list-04 code below it); instruction 3 takes
        // that term as its subanchor, which is then no recode from instruction 9.
        RhdCase{"Instruction3SubanchorOnTheUnconvertedInstruction9Anchor",
                {{1, 1, "201103"}, {2, 1, "200400"}, {3, 1, "201000"}, {3, 2, "200500"}},
                '0', 40, { "201103.0", "200400.0", "201001.0 200500.0", "" },
                { "   INSTRUCTION 9 APPLICABLE", "     ANCHOR FROM LIST 11 IS 201103 ON LINE 01 TERM# 01", "     SUBANCHOR FROM LIST 10 IS 201000 ON LINE 03 TERM# 01", "     LIST 04 IS 200400 ON LINE 02 TERM# 01", "     NO CODES FROM LIST 04 IN A DUE TO POSITION TO SUBANCHOR; THEREFORE,", "     SUBANCHOR CODE CONVERTED TO 201001",
                  "   INSTRUCTION 3 APPLICABLE", "     SUBANCHOR FROM LIST 03 IS 201103 ON LINE 01 TERM# 01", "     ANCHOR IS 200500 ON LINE 03 TERM# 02", "     LIST 04 IS 200400 ON LINE 02 TERM# 01", "     CODES FROM LIST 04 IN A DUE TO POSITION.  NO ACTION TAKEN.", "     DURATIONS NOT STATED AS LESS THAN 1 YEAR", "     ACTION A1 TAKEN", "     TABLE 1 WAS NOT USED.  NO FURTHER ACTION.",
                  "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 03 TERM# 02", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE." },
                {{"RHD: AORTIC,MITRAL CNVT RHEUMATIC", 1}}},
        RhdCase{"Instruction10AtFourteen",
                {{1, 1, "200500"}, {2, 1, "201300"}, {3, 1, "079362"}},
                '0', 14, { "200502.0", "201300.0", "079362.0", "" },
                { "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 01 TERM# 01", "     ANCHOR CODE CONVERTED TO 200502 USING TABLE 2" },
                {}},
        RhdCase{"Instruction10AtFifteen",
                {{1, 1, "200500"}, {2, 1, "201300"}, {3, 1, "079362"}},
                '0', 15, { "200500.0", "201300.0", "079362.0", "" },
                { "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 01 TERM# 01", "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE." },
                {}},
        RhdCase{"Instruction10ScansLines1To10",
                {{1, 1, "200500"}, {10, 1, "200500"}, {11, 1, "200500"}},
                '0', 10, { "200502.0", "", "", "200502.0", "200500.0" },
                { "   INSTRUCTION 10 APPLICABLE", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 01 TERM# 01", "     ANCHOR CODE CONVERTED TO 200502 USING TABLE 2", "     ANCHOR FROM LIST 05 IS 200500 ON LINE 10 TERM# 01", "     ANCHOR CODE CONVERTED TO 200502 USING TABLE 2" },
                {{"RHD: CNVT RHEUMATIC HEART DX ACTIVE", 2}}},
        RhdCase{"Instruction11AndThirteen",
                {{1, 1, "201300"}, {1, 2, "201000"}, {2, 1, "079362"}},
                '0', 40, { "201301.0 201001.0", "079362.0", "", "" },
                { "   INSTRUCTION 11 APPLICABLE", "     ANCHOR FROM LIST 13 IS 201300 ON LINE 01 TERM# 01", "     ANCHOR CODE CONVERTED TO 201301", "   INSTRUCTION 13 APPLICABLE", "     ANCHOR FROM LIST 10 IS 201000 ON LINE 01 TERM# 02", "     SUBANCHOR IS 079362 ON LINE 02 TERM# 01", "     ANCHOR CODE CONVERTED TO 201001" },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE", 1}, {"RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM", 1}}},
        RhdCase{"Instruction13MitralStenosisBefore",
                {{1, 1, "079362"}, {2, 1, "201000"}},
                '0', 40, { "079362.0", "201000.0", "", "" },
                { "   INSTRUCTION 13 APPLICABLE", "     ANCHOR FROM LIST 10 IS 201000 ON LINE 02 TERM# 01", "     MITRAL STENOSIS NOT FOUND.  NO ACTION" },
                {}},
        RhdCase{"Instruction13MitralStenosisBeforeOnTheSameLine",
                {{1, 1, "079362"}, {1, 2, "201000"}},
                '0', 40, { "079362.0 201000.0", "", "", "" },
                { "   INSTRUCTION 13 APPLICABLE", "     ANCHOR FROM LIST 10 IS 201000 ON LINE 01 TERM# 02", "     MITRAL STENOSIS NOT FOUND.  NO ACTION" },
                {}},
        RhdCase{"Instruction13MitralStenosisAfterOnTheSameLine",
                {{1, 1, "201000"}, {1, 2, "079362"}},
                '0', 40, { "201001.0 079362.0", "", "", "" },
                { "   INSTRUCTION 13 APPLICABLE", "     ANCHOR FROM LIST 10 IS 201000 ON LINE 01 TERM# 01", "     SUBANCHOR IS 079362 ON LINE 01 TERM# 02", "     ANCHOR CODE CONVERTED TO 201001" },
                {{"RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM", 1}}},
        RhdCase{"Instruction12List04NotFirst",
                {{1, 1, "200800"}, {2, 1, "200302"}, {2, 2, "200400"}},
                '0', 40, { "200800.0", "200302.0 200400.0", "", "" },
                { "   INSTRUCTION 12 APPLICABLE", "     INSTRUCTION DOES NOT APPLY" },
                {}},
        RhdCase{"Instruction12ConvertsUpperList08",
                {{1, 1, "200800"}, {2, 1, "200400"}, {2, 2, "200800"}},
                '0', 40, { "200803.0", "200400.0 200800.0", "", "" },
                { "   INSTRUCTION 12 APPLICABLE", "     ANCHOR FROM LIST 04 IS 200400 ON LINE 02 TERM# 01", "     SUBANCHOR IS 200800 ON LINE 01 TERM# 01", "     SUBANCHOR CODE CONVERTED TO 200803" },
                {{"RHD: VALVULAR HEART CNVT NON-RHEUM", 1}}}));

// Calls the step by its slot and not by name, to show that InstallInstructionSteps connects the
// two. The term 200500 is on list 05 and its table-2 code is 200502. At 10 years and without a
// stated duration instruction 10 makes that recode, so the changed cell proves that the step
// really ran, which the returned 1 alone would not.
TEST(RhdStep, InstalledInItsSlot) {
  // Has to come before RunInstructionStep, which can reach the step only once it is installed. The
  // other tests call the functions directly and need no installation.
  InstallInstructionSteps();
  RhdFixture f;
  f.Record({{1, 1, "200500"}});
  f.Age('0', 10);
  EXPECT_EQ(RunInstructionStep(*f.run.p, InstructionStep::kCheckRheumaticHeartDisease), 1);
  EXPECT_EQ(f.Cells(1), "200502.0") << "instruction 10 converts list 05 at 10 years";
  // Undoes the installation so that it does not reach into other tests. The checks above use
  // EXPECT, which goes on after a failure, so this line is reached even when one of them does not
  // hold.
  ResetInstructionSteps();
}

}  // namespace
}  // namespace plox::vorel200
