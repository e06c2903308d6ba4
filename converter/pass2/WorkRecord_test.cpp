/*
 * Checks how a .2IN line becomes a work record and how the record's containers behave at their
 * bounds. The load tests build a line with Pass2In, pass it through Pass2Run::Load and then read
 * the header, tables, counts and output image from run.p. Load resets the work record after
 * loading it, while the heading and the counts carry over between records, so several tests load
 * more than once on one run. A test of message lines must call Open before loading and Close
 * before reading the file. The grid and table tests work on the containers directly, without a
 * run.
 */
#include "converter/pass2/WorkRecord.h"

#include <gtest/gtest.h>

#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Pass2In;
using testing_support::Pass2Run;

TEST(WorkRecordLoad, AgeCodes) {
  struct Case {
    const char* age;
    int number;
    char unit;
    int value;
    const char* output;
  };
  // The expected number is the expected unit times 100 plus the last two digits: 4003 gives 4 *
  // 100 + 3 = 403. Unit 1 with a value below 100 becomes unit 0, so 1075 gives 75. For 1500 the
  // value stays 500, but the number is 100 and the output 1000.
  const Case cases[] = {
      {"1105", 105, '1', 105, "1105"}, {"1075", 75, '0', 75, "1075"}, {"4003", 403, '4', 3, "4003"},
      {"9999", 999, '9', 999, "9999"}, {"2011", 211, '2', 11, "2011"}, {"1500", 100, '1', 500, "1000"},
  };
  for (const Case& c : cases) {
    Pass2Run run;
    run.Load(Pass2In().Set("age", c.age).Line());
    const TWorkHeader& h = run.p->rec.header;
    EXPECT_EQ(h.ageNumber, c.number) << c.age;
    EXPECT_EQ(h.ageUnit, c.unit) << c.age;
    EXPECT_EQ(h.ageValue, c.value) << c.age;
    EXPECT_EQ(run.p->rec.output.View().substr(37, 4), c.output) << c.age;
  }
}

TEST(WorkRecordLoad, OutputImageStartsFromTheRecord) {
  Pass2Run run;
  run.Load(Pass2In()
               .Set("filler", "00000000")
               .Set("manner", "S")
               .Set("femaleEdit", "1")
               .Set("injuryDate", "03142003")
               .Set("injuryTime", "1230")
               .Set("injuryAtWork", "N")
               .Set("certifier", "DR FICTIONAL")
               .Set("activity", "2")
               .Set("aux", "AUXREF000001")
               .Set("status", "1")
               .Set("stateData", "STATE DATA")
               .Line());
  const std::string out(run.p->rec.output.View());
  // A wrong length ends the test here, because substr throws when its start lies past the end of
  // the string.
  ASSERT_EQ(out.size(), kQinLength);
  EXPECT_EQ(out.substr(0, 21), std::string("2003AD000001") + "1" + "0001" + "1" + "001");
  // The filler was set to zeros, so a copied one could not pass for blanks.
  EXPECT_EQ(out.substr(21, 8), std::string(8, ' ')) << "the identification filler is not copied";
  EXPECT_EQ(out.substr(29, 8), "10101010");
  EXPECT_EQ(out.substr(41, 4), "S 1 ");
  EXPECT_EQ(out.substr(45, 125), std::string(125, ' '));
  // Blank autopsy, findings, tobacco and pregnancy: U, U, U and 9.
  EXPECT_EQ(out.substr(170, 5), "UUU91");
  EXPECT_EQ(out.substr(175, 13), "031420031230N");
  EXPECT_EQ(out.substr(188, 30), "DR FICTIONAL" + std::string(18, ' '));
  EXPECT_EQ(out.substr(218, 13), "2AUXREF000001");
  EXPECT_EQ(out.substr(231), std::string(30, ' ')) << "the state data is written with the record";
  const TWorkHeader& h = run.p->rec.header;
  EXPECT_EQ(h.injuryMonth, 3);
  EXPECT_EQ(h.injuryDay, 14);
  EXPECT_EQ(h.injuryYear, 2003);
  EXPECT_EQ(h.firstPassStatus, '1');
}

TEST(WorkRecordLoad, GivenFieldsAreKept) {
  Pass2Run run;
  run.Load(Pass2In().Set("autopsy", "Y").Set("findings", "N").Set("tobacco", "2").Set("pregnancy", "3").Line());
  // The four given values replace the defaults U, U, U and 9, in the order autopsy, findings,
  // tobacco, pregnancy.
  EXPECT_EQ(run.p->rec.output.View().substr(170, 4), "YN23");
}

TEST(WorkRecordLoad, TermsAndDurations) {
  Pass2Run run;
  run.Load(Pass2In().Term(1, 1, "106000", "302").Term(1, 2, "107201").Term(10, 1, "093870", "010").Line());
  const TWorkRecord& rec = run.p->rec;
  EXPECT_EQ(rec.termEntries[1].line, 1);
  EXPECT_EQ(rec.termEntries[2].term, 2);
  EXPECT_EQ(rec.termEntries[3].ern, "093870");
  EXPECT_EQ(rec.termEntries[4].line, 0) << "an entry not filled is empty";
  EXPECT_EQ(rec.durationEntries[1].duration, "302");
  EXPECT_EQ(rec.durationEntries[2].line, 10);
  EXPECT_EQ(rec.durationEntries[2].duration, "010");
  EXPECT_EQ(rec.TermsOn(1), 2);
  EXPECT_EQ(rec.TermsOn(10), 1);
  EXPECT_EQ(rec.lastPart1Line, 1);
  EXPECT_EQ(rec.lastLine, 10);
  EXPECT_EQ(rec.rhdLastPart1Terms, 2);
  EXPECT_EQ(rec.identification, "2003AD000001");
}

// A numeric field reads as its digits; one with a blank, a sign or a letter in it reads as its
// number's leading part would (blanks before it passed over, nothing read as 0).
TEST(WorkRecordLoad, NumericFieldsOfEveryShape) {
  const struct {
    const char* month;  // columns 34 and 35 of the record
    int read;
  } cases[] = {{"07", 7}, {"12", 12}, {"00", 0}, {"99", 99}, {" 7", 7}, {"7 ", 7}, {"  ", 0},
               {"+5", 5}, {"-3", -3}, {"AB", 0}, {"1A", 1}, {"A1", 0}, {"- ", 0}};
  for (const auto& c : cases) {
    Pass2Run run;
    std::string line = Pass2In().Line();
    // Offset 33 is column 34 counted from 1. Each case is two characters wide, so the line keeps
    // its length.
    line.replace(33, 2, c.month);
    run.Load(line);
    EXPECT_EQ(run.p->rec.header.deathMonth, c.read) << "[" << c.month << "]";
  }
}

TEST(WorkRecordLoad, AShortOrDamagedLineReadsAsBlanks) {
  Pass2Run run;
  std::string line = Pass2In().Line().substr(0, 40);
  // The certificate starts at offset 6, so the null at offset 8 is its third character and 000001
  // reads as "00 001". The status and the term counts lie beyond the 40 characters kept and read
  // as blanks.
  line[8] = '\0';
  run.Load(line);
  const TWorkRecord& rec = run.p->rec;
  EXPECT_EQ(rec.input.Length(), kPass200InputLength);
  EXPECT_EQ(rec.header.certificate, "00 001");
  EXPECT_EQ(rec.header.firstPassStatus, ' ');
  EXPECT_EQ(rec.TermsOn(1), 0);
  EXPECT_EQ(rec.output.Length(), kQinLength);
}

TEST(WorkRecordLoad, LetterToDigit) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Aligned with the letters above: A gives 0, B gives 7 and Q gives 9, while R to Z give a blank.
  const std::string digits = "07112265564823889         ";
  for (size_t i = 0; i < letters.size(); ++i) EXPECT_EQ(LetterToDigit(&letters[i]), digits[i]) << letters[i];
  for (const char c : std::string(" 0123456789")) EXPECT_EQ(LetterToDigit(&c), c);
  const char lower = 'b';
  EXPECT_EQ(LetterToDigit(&lower), ' ');
  EXPECT_EQ(LetterToDigit(nullptr), ' ');

  Pass2Run run;
  run.Load(Pass2In().Set("place", "B").Line());
  EXPECT_EQ(run.p->rec.header.placeDigit, '7');
  EXPECT_EQ(run.p->counts.Record(RecordCount::kPlaceOnInput), 1);
  // The counts run on across records, so a total still at 1 shows that the lower-case letter was
  // not counted.
  run.Load(Pass2In().Set("place", "b").Line());
  EXPECT_EQ(run.p->rec.header.placeDigit, ' ');
  EXPECT_EQ(run.p->counts.Record(RecordCount::kPlaceOnInput), 1);
}

TEST(WorkRecordLoad, MannerLetter) {
  const std::string in = "NASHCP 1234567X8a";
  // Letters of the code and the blank stay as they are, and 1 to 7 become A, S, H, P, C, S and N.
  // X, 8 and the lower-case a give a blank.
  const std::string out = "NASHCP ASHPCSN   ";
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(MannerLetter(in[i]), out[i]) << in[i];
}

TEST(WorkRecordLoad, TheFirstRecordFixesTheHeadingAndFirstPassStatusesAreCounted) {
  Pass2Run run;
  run.Load(Pass2In().Set("year", "2003").Set("coder", "4").Set("lot", "0042").Set("status", "2").Line());
  run.Load(Pass2In().Set("year", "2004").Set("coder", "5").Set("lot", "0043").Set("status", "1").Line());
  run.Load(Pass2In().Set("status", "0").Line());
  EXPECT_EQ(run.p->heading.year, "2003");
  EXPECT_EQ(run.p->heading.coderStatus, '4');
  EXPECT_EQ(run.p->heading.lot, "0042");
  // Statuses 2 and 1 both count here, but only status 2 counts in the next total.
  EXPECT_EQ(run.p->counts.rejectLines[1], 2) << "flagged or rejected by the first pass";
  EXPECT_EQ(run.p->counts.rejectLines[2], 1) << "rejected by the first pass";
  EXPECT_EQ(run.p->rec.OutputAt(43), '0');
}

TEST(WorkRecordLoad, TheFirstMessageAndTheReset) {
  Pass2Run run;
  // The message file has to be open before the first load, or the start message of that record
  // would be lost.
  run.Open();
  run.Load(Pass2In().Term(1, 1, "106000").Line());
  TWorkRecord& rec = run.p->rec;
  // Leftovers of a record before.
  rec.entities.Set(1, 1, TEntityCell{});
  rec.flags.Set(GeneralFlag::kPoison);
  rec.echo.Set(EchoFlag::kSuicideCode);
  rec.entryIndex.Set(3, 4, 7);
  run.Load(Pass2In().Set("cert", "000002").Line());
  EXPECT_FALSE(rec.flags.IsSet(GeneralFlag::kPoison));
  EXPECT_FALSE(rec.echo.IsSet(EchoFlag::kSuicideCode));
  EXPECT_EQ(rec.entryIndex.At(3, 4), 0);
  EXPECT_TRUE(rec.entities.At(1, 1).Empty());
  EXPECT_EQ(rec.durations.At(1, 1).code, "000");
  EXPECT_EQ(rec.codesLine.View(), std::string(kCodesLineLength, ' '));
  EXPECT_EQ(rec.outputCodes[1], "00000");
  EXPECT_EQ(rec.OutputAt(42), ' ');
  // The files are read back only after closing. One start message is expected for each of the two
  // loads.
  run.Close();
  EXPECT_EQ(run.Lines("B1.2MS"), (std::vector<std::string>{"2003AD000001012  *** START PROCESSING WITH VOREL200",
                                                           "2003AD000002012  *** START PROCESSING WITH VOREL200"}));
}

TEST(WorkRecordGrid, CellsBeyondTheGridReadEmptyAndAreNeverWritten) {
  TGrid<TEntityCell> grid;
  TEntityCell cell;
  cell.Set("106000", '0');
  EXPECT_TRUE(grid.Set(12, 12, cell));
  EXPECT_EQ(grid.At(12, 12).Number(), "106000");
  // The first two pairs put a single coordinate out of range, so line and term must each be
  // checked. A refused Set must also leave the cell that At returns for such a place empty.
  for (const auto& [line, term] : std::vector<std::pair<int, int>>{{13, 1}, {1, 13}, {-1, 0}, {0, -1}, {100, 100}}) {
    EXPECT_FALSE(grid.Set(line, term, cell)) << line << "," << term;
    EXPECT_TRUE(grid.At(line, term).Empty()) << line << "," << term;
    EXPECT_EQ(grid.Mutable(line, term), nullptr);
  }
  TGrid<int> index;
  EXPECT_FALSE(index.Set(13, 13, 5));
  EXPECT_EQ(index.At(13, 13), 0);
  TWorkRecord rec;
  // SetTermsOn gives no result to test, so the ignored write shows only in the count reading 0.
  rec.SetTermsOn(13, 4);
  EXPECT_EQ(rec.TermsOn(13), 0);
  EXPECT_EQ(rec.TermsOn(-1), 0);
}

TEST(WorkRecordGrid, EntryTableHoldsAtMostItsCapacity) {
  TEntryTable<FixedText<4>, 3> table;
  EXPECT_NE(table.Append(), nullptr);
  EXPECT_NE(table.Append(), nullptr);
  EXPECT_NE(table.Append(), nullptr);
  EXPECT_TRUE(table.Full());
  // A full table answers with null and keeps its count, so a caller must test the pointer before
  // filling the entry.
  EXPECT_EQ(table.Append(), nullptr);
  EXPECT_EQ(table.Count(), 3);
  // Entries are numbered from 1 to the count, which puts 0 and 4 just outside a table of three.
  EXPECT_EQ(table.Mutable(0), nullptr);
  EXPECT_EQ(table.Mutable(4), nullptr);
  EXPECT_TRUE(table.At(4).Empty());
}

}  // namespace
}  // namespace plox::vorel200
