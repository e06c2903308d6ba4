// The first pass over whole records: the layout of a file, the checks of a record (duplicates, no
// conditions, tobacco, pregnancy), the header fields of the .2IN record in both layouts, and the
// state table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/FakeProgressView.h"
#include "converter/pass1/Pass100Text.h"
#include "converter/pass1/pass1_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Entries;
using testing_support::PassOutput;
using testing_support::PassRunner;
using testing_support::Vorel100;
using pass100::Padded;
namespace fs = std::filesystem;

// True only when one collected text equals the wanted one in full; a text that merely contains it
// does not count. An expected message must therefore be spelled to the last character, double
// blanks included.
bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A length of 490 or 504 settles the layout even when the line is all blanks. At other lengths the
// characters at offsets 21, 27, 29 and 37 decide, and a line they do not settle gives 0 and one
// message to the user.
TEST(DetectInputLayout, ByLengthThenByTheFieldsThatMustHoldSomething) {
  struct Case {
    const char* what;
    std::string line;
    int layout;
  };
  // Builds a line of the wanted length full of X, a character that is not blank, and then sets
  // single characters by offset from 0. A case thus names only the places that differ. Each offset
  // must be less than the length.
  auto withAt = [](size_t length, std::initializer_list<std::pair<size_t, char>> marks) {
    std::string line(length, 'X');
    for (auto [at, c] : marks) line[at] = c;
    return line;
  };
  // The two lines of 480 characters differ only at offset 37: U gives 2003 and 1 gives 0. Of the
  // lines of 500 characters, a blank at 21 alone gives 2002, and a further blank at 27 turns the
  // answer to 2003.
  const Case cases[] = {
      {"490 characters", std::string(490, ' '), 2002},
      {"504 characters", std::string(504, ' '), 2003},
      {"21 blank, 27 not", withAt(500, {{21, ' '}}), 2002},
      {"21 and 27 blank, 29 not", withAt(500, {{21, ' '}, {27, ' '}}), 2003},
      {"21, 27 and 29 blank, sex F", withAt(500, {{21, ' '}, {27, ' '}, {29, ' '}, {37, 'F'}}), 2003},
      {"21 not blank, sex U", withAt(480, {{37, 'U'}}), 2003},
      {"none of them", withAt(480, {{37, '1'}}), 0},
      {"a short line", "2003AD000001", 0},
  };
  // The fake dialogs are made anew for each case, so the list of texts holds what this one call
  // showed. A known layout must show nothing, and an unknown one exactly one message.
  for (const Case& c : cases) {
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    EXPECT_EQ(TPass100::DetectInputLayout(c.line), c.layout) << c.what;
    EXPECT_EQ(dialogs.Texts(), c.layout == 0 ? std::vector<std::string>{kUnknownLayoutMessage}
                                             : std::vector<std::string>{})
        << c.what;
  }
}

// The first line has 480 characters, neither known length, with a 1 at offset 37, so no layout is
// found. The good record after it is never read, which is why one record is counted and none
// written. The run still reports itself completed; the separate flag for the unknown layout tells
// the caller why there is no output.
TEST(FirstPassRecords, AnUnknownLayoutEndsTheReadingWithItsLineCounted) {
  PassRunner runner;
  const PassOutput out = runner.Run({std::string(480, '1'), Vorel100().Line()});
  EXPECT_TRUE(out.completed);
  EXPECT_TRUE(out.layoutUnknown);
  EXPECT_EQ(out.shown, std::vector<std::string>{kUnknownLayoutMessage});
  EXPECT_EQ(out.counters.recordsRead, 1);
  EXPECT_TRUE(out.in2.empty());
}

// One runner reads both files on purpose: a layout or a set of offsets kept from the first file
// would take the second file's fields from the wrong places.
TEST(FirstPassRecords, EachFileDecidesItsOwnLayout) {
  PassRunner runner;
  const PassOutput first = runner.Run({Vorel100().Set("part1", "102310").Set("certifier", "DR ORWIN TALLOW").Line()});
  ASSERT_EQ(first.in2.size(), 1u);
  EXPECT_EQ(first.in2[0].substr(317, 30), "DR ORWIN TALLOW               ");
  // A 490-character first line after a 2003 file: every field from its 2002 place.
  const PassOutput second = runner.Run({Vorel100(2002).Set("part1", "102310").Set("sex", "2").Line()});
  ASSERT_EQ(second.in2.size(), 1u);
  EXPECT_EQ(runner.Engine().Layout(), 2002);
  // The 2002 layout has no certifier field, so CopyRecordHeader puts in a fixed text. It is 30
  // characters long and fills columns 317 to 346 exactly, leaving nothing of the first file's
  // name.
  EXPECT_EQ(second.in2[0].substr(317, 30), "Certifier unknown: Old format.");
  EXPECT_EQ(second.in2[0][37], 'F');
  EXPECT_EQ(Entries(second.in2[0]), std::vector<std::string>{"0101102310"});
}

// The input has three line ends but only two records: the empty line between them is neither
// counted nor rejected, and the record after it is read from its own first character.
TEST(FirstPassRecords, BareLineFeedsAndEmptyLines) {
  PassRunner runner;
  const PassOutput out = runner.RunText(Vorel100().Set("part1", "102310").Line() + "\n\n" +
                                        Vorel100().Set("cert", "000002").Set("part1", "113872").Line() + "\n");
  EXPECT_EQ(out.counters.recordsRead, 2);
  ASSERT_EQ(out.in2.size(), 2u);
  EXPECT_EQ(Entries(out.in2[1]), std::vector<std::string>{"0101113872"});
}

// The raw reject file gets a rejected record once, as the checks left it, however many errors it
// has; the message lines say each error.
TEST(FirstPassRecords, ARejectedRecordIsWrittenToTheRawRejectsOnce) {
  PassRunner runner;
  // This record has two errors of different kinds, a word the dictionary lacks and a number of
  // seven digits, so that a count or a write made per error would show as 2. The tobacco flag
  // makes the checks change the record as well.
  const std::string bad = Vorel100().Set("cert", "000002").Set("part1", "ZORBLAX;1138720").Set("tobacco", "Y").Line();
  const PassOutput out = runner.Run({Vorel100().Set("part1", "102310").Line(), bad});
  ASSERT_EQ(out.rawRejects.size(), 1u);
  std::string expected = bad;
  // The tobacco check writes its code into the input record itself, here at offset 360 because
  // part 2 is empty. The raw reject is written after that change, so it differs from the line that
  // was read in these six characters.
  expected.replace(360, 6, "077828");
  EXPECT_EQ(out.rawRejects[0], expected);
  EXPECT_EQ(out.counters.recordsRejected, 1);
  EXPECT_TRUE(Has(out.texts, "*ERROR: NO MATCH FOR TERM IN DICTIONARY"));
  EXPECT_TRUE(Has(out.texts, "*ERROR: NUMERIC ENTRY EXCEEDS 6 POSITIONS  CANNOT BE A LF#"));
  // Without the message files there is no raw reject file.
  const PassOutput quiet = runner.Run({bad}, false, "QUIET01");
  EXPECT_TRUE(quiet.rawRejects.empty());
  EXPECT_EQ(quiet.counters.recordsRejected, 1);
}

// The cancel comes with the second progress text, yet all three records are read and written. What
// tells the caller of the cancel is the completed flag, not a shorter output.
TEST(FirstPassRecords, TheProgressFormAndCancel) {
  FakeProgress progress;
  progress.CancelAtText(2);
  PassRunner runner;
  const PassOutput out = runner.Run({Vorel100().Set("part1", "102310").Line(),
                                     Vorel100().Set("cert", "000002").Set("part1", "102310").Line(),
                                     Vorel100().Set("cert", "000003").Set("part1", "102310").Line()});
  EXPECT_FALSE(out.completed);
  EXPECT_EQ(progress.Record().captions, std::vector<std::string>{"Processing VOREL100 file:  TESTRUN.10N ..."});
  // The two checks below index into the list, so the test has to stop here if fewer than two texts
  // came.
  ASSERT_GE(progress.Texts().size(), 2u);
  // Three records of 506 bytes: the estimate is 3.
  EXPECT_EQ(progress.Texts()[0], "Cert# 000001   Record # 00001 of 00003");
  EXPECT_EQ(progress.Texts()[1], "Cert# 000002   Record # 00002 of 00003");
  EXPECT_EQ(out.counters.recordsRead, 3);
  EXPECT_EQ(out.in2.size(), 3u);
}

// A record equal to the one before it is read and counted under reason 2, but it is not written
// and does not add to the rejected records. Three read and two written is therefore the right
// balance here, with no reject to explain the difference.
TEST(FirstPassRecords, ADuplicateIsDroppedAndCountedOnlyAsADuplicate) {
  PassRunner runner;
  const std::string record = Vorel100().Set("cert", "000007").Set("part1", "102310").Line();
  const PassOutput out = runner.Run({record, record, Vorel100().Set("cert", "000008").Set("part1", "102310").Line()});
  EXPECT_EQ(out.counters.recordsRead, 3);
  EXPECT_EQ(out.in2.size(), 2u);
  EXPECT_EQ(out.counters.recordsRejected, 0);
  EXPECT_EQ(out.counters.reasons[2], 1);
  // Looks at the other reasons too, so that a duplicate which also ran through the later checks,
  // and was counted there, would be noticed.
  for (int reason = 1; reason <= 14; ++reason) {
    if (reason != 2) {
      EXPECT_EQ(out.counters.reasons[static_cast<size_t>(reason)], 0) << reason;
    }
  }
  // The record's copy and its five messages, then the duplicate's copy and nothing else.
  int lines = 0;
  // Counts the lines that begin with this certificate's identification. The copy of a record
  // matches as well as its messages, since WriteFirstMessage puts the message number and pass
  // digit in characters 13 to 15, after the twelve compared here.
  for (const std::string& line : out.messages) lines += line.rfind("2003AD000007", 0) == 0 ? 1 : 0;
  EXPECT_EQ(lines, 7);

  // The same record as the last of the previous file is no duplicate.
  const PassOutput again = runner.Run({record});
  // The run starts with no previous record, so its first record has nothing to repeat and is
  // written.
  EXPECT_EQ(again.in2.size(), 1u);
  EXPECT_EQ(again.counters.reasons[2], 0);
}

TEST(FirstPassRecords, NoConditions) {
  struct Case {
    const char* what;
    Vorel100 record;
    std::vector<std::string> entries;
    std::string countsAndLastLines;  // columns 357-384
    int reason3;
  };
  const std::string none(24, '0');
  const Case cases[] = {
      // The 2003 layout's 360 characters take in the tobacco, pregnancy and manner fields.
      {"2003, all blank", Vorel100().Set("manner", " "), {"0101999999"}, "01" + none.substr(2) + "0000", 1},
      {"2003, a manner of death", Vorel100().Set("manner", "7"), {}, none + "0000", 0},
      {"2003, a tobacco flag", Vorel100().Set("manner", " ").Set("tobacco", "N"), {}, none + "0000", 0},
      {"2002, manner 7", Vorel100(2002).Set("manner", "7"), {"0101093924"}, "01" + none.substr(2) + "0101", 0},
      {"2002, another manner", Vorel100(2002).Set("manner", "1"), {"0101999999"}, "01" + none.substr(2) + "0000", 1},
  };
  for (const Case& c : cases) {
    PassRunner runner;
    const PassOutput out = runner.Run({c.record.Line()});
    ASSERT_EQ(out.in2.size(), 1u) << c.what;
    EXPECT_EQ(Entries(out.in2[0]), c.entries) << c.what;
    EXPECT_EQ(out.in2[0].substr(357, 28), c.countsAndLastLines) << c.what;
    EXPECT_EQ(out.counters.reasons[3], c.reason3) << c.what;
    // Column 387 is the reject flag. It has to agree with the count and the message, so a record
    // with an empty codes area but no error, such as the one with only a tobacco flag, keeps 0.
    EXPECT_EQ(out.in2[0][387], c.reason3 ? '1' : '0') << c.what;
    EXPECT_EQ(Has(out.texts, "*ERROR: NO CONDITIONS ENTERED"), c.reason3 == 1) << c.what;
  }
}

TEST(FirstPassRecords, TobaccoAndPregnancyAddTheirCodesAtTheFirstDoubleBlank) {
  struct Case {
    const char* what;
    Vorel100 record;
    std::vector<std::string> entries;
    std::vector<std::string> messages;  // of the two checks, in order
  };
  const Case cases[] = {
      {"tobacco, empty part 2", Vorel100().Set("part1", "102310").Set("tobacco", "Y"),
       {"0101102310", "1001077828"}, {"ERN 077828 ADDED BASED ON TOBACCO FLAG."}},
      {"tobacco P after part 2 text", Vorel100().Set("part1", "102310").Set("tobacco", "P").Set("part2", "905000"),
       {"0101102310", "1001905000", "1002077828"}, {"ERN 077828 ADDED BASED ON TOBACCO FLAG."}},
      {"tobacco N", Vorel100().Set("part1", "102310").Set("tobacco", "N"), {"0101102310"}, {}},
      {"pregnancy 1: no code", Vorel100().Set("part1", "102310").Set("pregnancy", "1"), {"0101102310"},
       {"PREGNANCY FLAG DETECTED."}},
      {"pregnancy 3", Vorel100().Set("part1", "102310").Set("pregnancy", "3"), {"0101102310", "1001094041"},
       {"PREGNANCY FLAG DETECTED.", "PREGNANCY CODE ADDED."}},
      {"pregnancy 4 after the tobacco code", Vorel100().Set("part1", "102310").Set("tobacco", "Y").Set("pregnancy", "4"),
       {"0101102310", "1001077828", "1002094041"},
       {"ERN 077828 ADDED BASED ON TOBACCO FLAG.", "PREGNANCY FLAG DETECTED.", "PREGNANCY CODE ADDED."}},
      {"pregnancy 0", Vorel100().Set("part1", "102310").Set("pregnancy", "0"), {"0101102310"}, {}},
  };
  for (const Case& c : cases) {
    PassRunner runner;
    const PassOutput out = runner.Run({c.record.Line()});
    ASSERT_EQ(out.in2.size(), 1u) << c.what;
    EXPECT_EQ(Entries(out.in2[0]), c.entries) << c.what;
    // Keeps only the texts of these two checks, in the order they were written. The tobacco text
    // begins with the code, so its word is looked for anywhere, while a pregnancy text must begin
    // with its word.
    std::vector<std::string> checks;
    for (const std::string& text : out.texts)
      if (text.find("TOBACCO") != std::string::npos || text.rfind("PREGNANCY", 0) == 0) checks.push_back(text);
    EXPECT_EQ(checks, c.messages) << c.what;
  }
}

TEST(FirstPassRecords, TheHeaderFieldsOfBothLayoutsInOneRecord) {
  PassRunner runner;
  const PassOutput recent = runner.Run({Vorel100()
                                            .Set("cert", "000042")
                                            .Set("sex", "F")
                                            .Set("age", "2011")
                                            .Set("review", "1")
                                            .Set("manner", "3")
                                            .Set("tobacco", "Y")
                                            .Set("pregnancy", "0")
                                            .Set("femaleEdit", "E")
                                            .Set("injuryDate", "03152003")
                                            .Set("injuryTime", "1305")
                                            .Set("injuryAtWork", "Y")
                                            .Set("autopsy", "Y")
                                            .Set("findings", "N")
                                            .Set("certifier", "DR MAREN COLDWATER")
                                            .Set("surgeryDate", "03102003")
                                            .Set("activity", "2")
                                            .Set("place", "K")
                                            .Set("aux", "AD-0042")
                                            .Set("stateData", "HOSPICE WARD")
                                            .Set("part1", "102310")
                                            .Line()});
  ASSERT_EQ(recent.in2.size(), 1u);
  const std::string& r = recent.in2[0];
  EXPECT_EQ(r.size(), k2InLength);
  // Columns 0 to 20 are copied as they stand, then come the filler (21), record code (29), month
  // (33), day (35), sex (37), age (38 to 41) and review (42).
  EXPECT_EQ(r.substr(0, 43), std::string("2003AD000042") + "1" + "0001" + "1" + "001" + "00000000" + "1010" + "01" +
                                "15" + "F" + "2011" + "1");
  // Runs from column 298 to 356, right up to the term counts: 4 + 8 + 4 + 3 + 30 + 8 + 2 = 59
  // characters. The H is manner 3 turned into its letter.
  EXPECT_EQ(r.substr(298, 59), std::string("Y0EH") + "03152003" + "1305" + "YYN" + Padded("DR MAREN COLDWATER", 30) +
                                   "03102003" + "2K");
  // The tobacco code stands alone in part 2: injury terms without a Part II. The state-specific
  // data ends in the record's end mark.
  EXPECT_EQ(r.substr(385, 45), std::string(" 10") + Padded("AD-0042", 12) + Padded("HOSPICE WARD", 29) + ".");

  // The first run needed no table, because its state is in letters and the table is loaded only
  // when a state begins with a digit. The 05 below does, so the tables must be in place before
  // that run.
  runner.CopyTables();  // with the state table
  const PassOutput old = runner.Run({Vorel100(2002)
                                         .Set("state", "05")
                                         .Set("sex", "1")
                                         .Set("age", "072")
                                         .Set("review", "2")
                                         .Set("manner", "6")
                                         .Set("injuryDate", "11022001")
                                         .Set("injuryAtWork", "N")
                                         .Set("surgeryDate", "10302001")
                                         .Set("activity", "1")
                                         .Set("place", "B")
                                         .Set("stateData", "OLD WARD")
                                         .Set("part1", "102310")
                                         .Line()});
  ASSERT_EQ(old.in2.size(), 1u);
  const std::string& o = old.in2[0];
  // The numeric state 05 gets the letters States03.txt lists for it; the age unit 0 becomes 1.
  EXPECT_EQ(o.substr(0, 43), std::string("2002EV000001") + "1" + "0001" + "1" + "001" + "000000  " + "1010" + "01" +
                                "15" + "M" + "1072" + "2");
  EXPECT_EQ(o.substr(298, 59), std::string("   S") + "11022001" + "    " + "N" + "  " + "Certifier unknown: Old format." +
                                   "10302001" + "1B");
  // The reject flag is 1 because review 2 sends the record to manual review. CopyRecordHeader sets
  // the flag to 0 and fills the review column, and BuildCodesArea then reads that column and
  // reports reason 14, so the two must run in this order.
  EXPECT_EQ(o.substr(385, 45), std::string("  1") + std::string(12, ' ') + Padded("OLD WARD", 30));
  EXPECT_EQ(old.counters.reasons[14], 1);
}

TEST(FirstPassRecords, MannerSexAndAgeMappings) {
  struct Case {
    int layout;
    const char* manner;
    const char* sex;
    const char* age;
    std::string expected;  // .2IN columns 37-41 and 301
  };
  // Manner letters are accepted in either case and digits become letters, with both 2 and 6 giving
  // S; anything else, such as 9 or X, becomes a blank. Sex digits are translated in the 2002
  // layout only, and a letter there passes unchanged. A 2002 age of 265 gives 2265, its first
  // character serving as the unit and again as part of the number.
  const Case cases[] = {
      {2003, "n", "U", "9999", "U9999N"}, {2003, "1", "M", "1065", "M1065A"}, {2003, "2", "F", "2011", "F2011S"},
      {2003, "6", "M", "4003", "M4003S"}, {2003, "4", "M", "1001", "M1001P"}, {2003, "5", "M", "1001", "M1001C"},
      {2003, "9", "M", "1001", "M1001 "}, {2003, " ", "M", "1001", "M1001 "}, {2002, "3", "2", "065", "F1065H"},
      {2002, "7", "9", "165", "U1165N"},  {2002, "X", "M", "265", "M2265 "},
  };
  for (const Case& c : cases) {
    PassRunner runner;
    const PassOutput out =
        runner.Run({Vorel100(c.layout).Set("manner", c.manner).Set("sex", c.sex).Set("age", c.age).Set("part1", "102310").Line()});
    ASSERT_EQ(out.in2.size(), 1u);
    EXPECT_EQ(out.in2[0].substr(37, 5) + out.in2[0][301], c.expected) << c.layout << " " << c.manner;
  }
}

TEST(LoadStateTable, OnlyTwoDigitsNameANumber) {
  PassRunner runner;
  runner.CopyTables();
  // Each row is two letters, the number in the next two characters and then a name. Three of these
  // rows have no two digits there and all fall to number 0, where the last one, TT, stays.
  EXPECT_TRUE(WriteFileAtomically(runner.Tables() / "States03.txt",
                      "QQ-1Minus\r\n"   // "-1" is no number: 00
                      "RR5\r\n"         // one digit: 00, and later than QQ
                      "SS05Five\r\n"
                      "TTABLetters\r\n" // 00 again, the last one wins
                      "UU99Last\n"));
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  runner.Engine().Words().SetFolders(runner.Tables(), runner.Tables());
  ASSERT_TRUE(runner.Engine().LoadStateTable());
  const auto& table = runner.Engine().StateTable();
  EXPECT_EQ(table[0], "TT");
  EXPECT_EQ(table[5], "SS");
  EXPECT_EQ(table[99], "UU");
  // Stays empty because the row with -1 is not read as number 1.
  EXPECT_EQ(table[1], "");
  EXPECT_EQ(TPass100::StateNumber("-1"), 0);
  EXPECT_EQ(TPass100::StateNumber("5"), 0);
  // CopyRecordHeader tests only the first character of the state for a digit, so a text like this
  // one can reach StateNumber. The answer must lie between 0 and 99, as it is used directly as an
  // index into the table.
  EXPECT_EQ(TPass100::StateNumber("5 "), 0);
  EXPECT_EQ(TPass100::StateNumber("05"), 5);
  EXPECT_EQ(TPass100::StateNumber("AB"), 0);
}

// A failed load leaves the table marked as not loaded, so the next numeric state tries again and
// shows the message again. Three records give two messages, since the state AD never asks for the
// table.
TEST(LoadStateTable, AMissingTableIsSaidAtEveryNumericRecordAndTheCodeStays) {
  PassRunner runner;
  runner.CopyTables();
  fs::remove(runner.Tables() / "States03.txt");
  const PassOutput out = runner.Run({Vorel100(2002).Set("state", "05").Set("cert", "000001").Set("part1", "102310").Line(),
                                     Vorel100(2002).Set("state", "AD").Set("cert", "000002").Set("part1", "102310").Line(),
                                     Vorel100(2002).Set("state", "06").Set("cert", "000003").Set("part1", "102310").Line()});
  const std::string message = "Cannot open " + (runner.Tables() / "states03.txt").string() + " No such file or directory";
  EXPECT_EQ(out.shown, (std::vector<std::string>{message, message}));
  ASSERT_EQ(out.in2.size(), 3u);
  // The digits are already in the output from the copy of the first 21 characters; letters only
  // overwrite them when the table has some. A missing table therefore costs no record and no
  // reject.
  EXPECT_EQ(out.in2[0].substr(4, 2), "05");
  EXPECT_EQ(out.in2[1].substr(4, 2), "AD");
  EXPECT_EQ(out.in2[2].substr(4, 2), "06");
}

// Here the table does load but its entry for 42 is empty, so nothing is put over the digits. No
// message is shown, unlike the case of a missing table.
TEST(LoadStateTable, ANumberTheTableDoesNotListKeepsItsDigits) {
  PassRunner runner;
  runner.CopyTables();
  const PassOutput out = runner.Run({Vorel100(2002).Set("state", "42").Set("part1", "102310").Line()});
  ASSERT_EQ(out.in2.size(), 1u);
  EXPECT_EQ(out.in2[0].substr(4, 2), "42");
  EXPECT_TRUE(out.shown.empty());
}

}  // namespace
}  // namespace plox::vorel200
