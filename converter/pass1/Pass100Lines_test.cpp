// Lines of a .10N file that are no record: too long, too short, a control byte, a byte that the
// file's character set does not hold, a multi-byte UTF-8 character. Each is one line and one
// reject with a format error, and nothing of it is coded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "converter/pass1/pass1_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Entries;
using testing_support::PassOutput;
using testing_support::PassRunner;
using testing_support::Vorel100;
using Lines = std::vector<std::string>;

std::string Good(const char* cert) { return Vorel100().Set("cert", cert).Set("part1", "102310").Line(); }

// The fault named for a line, from its text as the reader keeps it (512 characters at most).
std::string Fault(const std::string& line, size_t recordLength = 504) {
  size_t used = line.size();
  while (used > 0 && line[used - 1] == ' ') --used;
  return TPass100::RecordLineFault(std::string_view(line).substr(0, std::min<size_t>(line.size(), 512)), line.size(),
                                   used, recordLength);
}

std::string With(std::string line, size_t at, std::string_view bytes) { return line.replace(at, 1, bytes); }

TEST(RecordLineFault, WhatMakesALineNoRecord) {
  const std::string good = Good("000001");
  const std::string good2002 = Vorel100(2002).Set("part1", "102310").Line();
  struct Case {
    const char* what;
    std::string line;
    size_t recordLength;
    std::string fault;
  };
  const Case cases[] = {
      {"a record", good, 504, ""},
      {"a record with blanks after it", good + "      ", 504, ""},
      {"one character more", good + "X", 504, "the line has 505 characters; a record has 504"},
      {"1,500 characters", good + std::string(996, 'Y'), 504, "the line has 1500 characters; a record has 504"},
      {"one character less", good.substr(0, 503), 504, "the line has 503 characters; a record has 504"},
      {"13 characters", "2003AD0000042", 504, "the line has 13 characters; a record has 504"},
      {"one character", "X", 504, "the line has 1 character; a record has 504"},
      {"a 2002 record", good2002, 490, ""},
      {"a 2002 record one short", good2002.substr(0, 489), 490, "the line has 489 characters; a record has 490"},
      {"a 2002 record one long", good2002 + "X", 490, "the line has 491 characters; a record has 490"},
      {"a NUL in the number", With(good, 10, std::string(1, '\0')), 504, "a control byte (hex 00) at position 11"},
      {"a tab", With(good, 0, "\t"), 504, "a control byte (hex 09) at position 1"},
      {"a unit separator", With(good, 503, "\x1F"), 504, "a control byte (hex 1F) at position 504"},
      {"a DEL", With(good, 100, "\x7F"), 504, "a control byte (hex 7F) at position 101"},
      {"a byte Windows-1252 leaves out", With(good, 199, "\x81"), 504,
       "a byte outside the character set (hex 81) at position 200"},
      {"another", With(good, 199, "\x9D"), 504, "a byte outside the character set (hex 9D) at position 200"},
      {"a Windows-1252 letter", With(good, 60, "\xC9"), 504, ""},
      {"\xC9 written as UTF-8", With(good, 60, "\xC3\x89"), 504,
       "a multi-byte UTF-8 character at position 61 makes the line 505 bytes long; a record has 504"},
      {"a three-byte UTF-8 character", With(good, 60, "\xE2\x80\x94"), 504,
       "a multi-byte UTF-8 character at position 61 makes the line 506 bytes long; a record has 504"},
      {"two Windows-1252 characters of a record's length", With(good.substr(0, 503), 60, "\xC3\x89"), 504, ""},
      {"a control byte past the record", good + std::string(10, 'Y') + '\0', 504,
       "the line has 515 characters; a record has 504"},
      {"a UTF-8 character whose second byte is the highest", With(good, 60, "\xC2\xBF"), 504,
       "a multi-byte UTF-8 character at position 61 makes the line 505 bytes long; a record has 504"},
      {"a lead byte without its second byte", With(good, 60, "\xC3\xC0"), 504,
       "the line has 505 characters; a record has 504"},
      // A record whose last field is blank: the UTF-8 character still moves every field after it.
      {"a UTF-8 character in a record that ends in blanks", With(good.substr(0, 503) + " ", 60, "\xC3\x89"), 504,
       "a multi-byte UTF-8 character at position 61 makes the line 505 bytes long; a record has 504"},
      {"the same with blanks after it", With(good.substr(0, 503) + "      ", 60, "\xC3\x89"), 504,
       "a multi-byte UTF-8 character at position 61 makes the line 510 bytes long; a record has 504"},
      {"504 blanks", std::string(504, ' '), 504, "the data year, state and certificate number are blank"},
      {"503 blanks", std::string(503, ' '), 504, "the line has 503 characters; a record has 504"},
      {"a blank identification", std::string(12, ' ') + good.substr(12), 504,
       "the data year, state and certificate number are blank"},
      {"an identification blank but for its last character", std::string(11, ' ') + good.substr(11), 504, ""},
      {"an identification blank but for its first character", good.substr(0, 1) + std::string(11, ' ') + good.substr(12),
       504, "the certificate number is blank"},
      {"a blank 2002 identification", std::string(12, ' ') + good2002.substr(12), 490,
       "the data year, state and certificate number are blank"},
      // The data year and the state are there, the number is not.
      {"a blank certificate number", good.substr(0, 6) + std::string(6, ' ') + good.substr(12), 504,
       "the certificate number is blank"},
      {"a blank 2002 certificate number", good2002.substr(0, 6) + std::string(6, ' ') + good2002.substr(12), 490,
       "the certificate number is blank"},
      {"a certificate number blank but for its last digit", good.substr(0, 6) + "     1" + good.substr(12), 504, ""},
      {"a certificate number blank but for its first digit", good.substr(0, 6) + "0     " + good.substr(12), 504, ""},
      {"a blank data year and state", std::string(6, ' ') + good.substr(6), 504, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Fault(c.line, c.recordLength), c.fault) << c.what;
}

// The mixed file: a record, a 1,500-character line, a 13-character line, a NUL in a number, a
// cause text in UTF-8, then a record again. One reject each, the good records as they were.
TEST(FirstPassLines, EachLineThatIsNoRecordIsOneRejectWithAFormatError) {
  PassRunner runner;
  const std::string good = Good("000001");
  const std::string utf8 = With(Vorel100().Set("cert", "000005").Set("part1", "102310;\xC9TAT").Line(), 50, "\xC3\x89");
  const PassOutput alone = runner.Run({good});
  ASSERT_EQ(alone.in2.size(), 1u);
  const PassOutput out = runner.Run({good, Good("000002") + std::string(996, 'Y'), "2003AD0000042",
                                     With(Good("000004"), 10, std::string(1, '\0')), utf8, Good("000006")});
  EXPECT_EQ(out.faults, (Lines{"2: the line has 1500 characters; a record has 504",
                               "3: the line has 13 characters; a record has 504",
                               "4: a control byte (hex 00) at position 11",
                               "5: a multi-byte UTF-8 character at position 51 makes the line 505 bytes long; a "
                               "record has 504"}));
  EXPECT_EQ(out.counters.recordsRead, 6) << "no record from the rest of a line";
  EXPECT_EQ(out.counters.recordsRejected, 4);
  EXPECT_EQ(out.counters.reasons[12], 4) << "counted under FORMAT ERROR";
  ASSERT_EQ(out.in2.size(), 6u);
  EXPECT_EQ(out.in2[0], alone.in2[0]);
  for (size_t i : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out.in2[i][387], '1');
    EXPECT_EQ(Entries(out.in2[i]), Lines{"0101999999"}) << "nothing of the line is coded";
    EXPECT_EQ(out.in2[i].find('\0'), std::string::npos);
  }
  EXPECT_EQ(out.in2[1].substr(0, 12), "2003AD000002");
  EXPECT_EQ(out.in2[2].substr(0, 13), "2003AD0000042");
  EXPECT_EQ(out.in2[3].substr(0, 12), "2003AD0000 4") << "the NUL became a blank";
  EXPECT_EQ(out.in2[5][387], '0');
  EXPECT_EQ(std::count(out.texts.begin(), out.texts.end(), "*ERROR: FORMAT ERROR"), 4);
  EXPECT_EQ(out.rawRejects.size(), 4u);
  EXPECT_TRUE(std::none_of(out.messages.begin(), out.messages.end(),
                           [](const std::string& m) { return m.find('\0') != std::string::npos; }));
}

// A line of a record's length that names no certificate is a reject like any other line that is
// no record: logged, counted under FORMAT ERROR and kept out of the output as a line that was no
// record, as the 13-character line in its place is.
TEST(FirstPassLines, ALineOfBlanksIsARejectWithAFormatError) {
  PassRunner runner;
  const PassOutput shortLine = runner.Run({Good("000001"), "2003AD0000042", Good("000003")});
  const std::vector<long> shortNoRecords = runner.Engine().NoRecords();
  for (const std::string& blank : {std::string(504, ' '), std::string(12, ' ') + Good("000002").substr(12)}) {
    const PassOutput out = runner.Run({Good("000001"), blank, Good("000003")});
    EXPECT_EQ(out.faults, Lines{"2: the data year, state and certificate number are blank"});
    EXPECT_EQ(out.counters.recordsRejected, 1);
    EXPECT_EQ(out.counters.reasons[12], 1);
    ASSERT_EQ(out.in2.size(), 3u);
    EXPECT_EQ(out.in2[1][387], '1');
    EXPECT_EQ(Entries(out.in2[1]), Lines{"0101999999"});
    EXPECT_EQ(runner.Engine().NoRecords(), shortNoRecords);
    EXPECT_EQ(out.in2[2], shortLine.in2[2]);
  }
}

// A record whose data year and state are there but whose certificate number is blank is a reject
// with a format error too, as a blank identification is: logged, and kept out of the output as a
// line that was no record.
TEST(FirstPassLines, ABlankCertificateNumberIsARejectWithAFormatError) {
  PassRunner runner;
  const PassOutput shortLine = runner.Run({Good("000001"), "2003AD0000042", Good("000003")});
  const std::vector<long> shortNoRecords = runner.Engine().NoRecords();
  const PassOutput out = runner.Run({Good("000001"), Good("      "), Good("000003")});
  EXPECT_EQ(out.faults, Lines{"2: the certificate number is blank"});
  EXPECT_EQ(out.counters.recordsRejected, 1);
  EXPECT_EQ(out.counters.reasons[12], 1) << "counted under FORMAT ERROR";
  ASSERT_EQ(out.in2.size(), 3u);
  EXPECT_EQ(out.in2[1][387], '1');
  EXPECT_EQ(Entries(out.in2[1]), Lines{"0101999999"}) << "nothing of the line is coded";
  EXPECT_EQ(std::count(out.texts.begin(), out.texts.end(), "*ERROR: FORMAT ERROR"), 1);
  EXPECT_EQ(runner.Engine().NoRecords(), shortNoRecords) << "the second pass leaves it out of the QIN";
  EXPECT_EQ(out.in2[2], shortLine.in2[2]);
}

// The layout is read from the first line whatever is wrong with it, and the first line is a
// reject as any other line would be.
TEST(FirstPassLines, TheFirstLineIsARejectForWhatIsWrongWithIt) {
  PassRunner runner;
  const std::string good = Good("000001");
  const PassOutput alone = runner.Run({Good("000002")});
  struct Case {
    const char* what;
    std::string first;
    std::string fault;
  };
  const Case cases[] = {
      {"one character short", good.substr(0, 503), "1: the line has 503 characters; a record has 504"},
      {"a control byte", With(good, 100, "\x01"), "1: a control byte (hex 01) at position 101"},
      {"a UTF-8 letter", With(good, 60, "\xC3\x89"),
       "1: a multi-byte UTF-8 character at position 61 makes the line 505 bytes long; a record has 504"},
      {"blanks", std::string(504, ' '), "1: the data year, state and certificate number are blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PassOutput out = runner.Run({c.first, Good("000002")});
    EXPECT_EQ(out.faults, Lines{c.fault});
    EXPECT_EQ(out.counters.recordsRejected, 1);
    EXPECT_EQ(out.counters.reasons[12], 1);
    ASSERT_EQ(out.in2.size(), 2u);
    EXPECT_EQ(Entries(out.in2[0]), Lines{"0101999999"});
    EXPECT_EQ(out.in2[1], alone.in2[0]) << "the record after it read in the 2003 layout";
  }
  // A first line of the 2002 layout's length holds the file to that layout, fault or not.
  const std::string old = With(Vorel100(2002).Set("part1", "102310").Line(), 100, "\x01");
  const PassOutput out = runner.Run({old, Good("000002")});
  EXPECT_EQ(out.faults, (Lines{"1: a control byte (hex 01) at position 101",
                               "2: the line has 504 characters; a record has 490"}));
}

// A line that is no record is not the previous record of the duplicate test: the record after it
// is compared with the record before it.
TEST(FirstPassLines, ARejectedLineIsNoPreviousRecord) {
  PassRunner runner;
  const std::string good = Good("000001");
  const PassOutput out = runner.Run({good, good + "X", good, Good("000002"), Good("000002") + "X", Good("000003")});
  EXPECT_EQ(out.counters.reasons[2], 1) << "the third line repeats the first";
  ASSERT_EQ(out.in2.size(), 5u);
  EXPECT_EQ(out.in2[1][387], '1');
  EXPECT_EQ(out.in2[3][387], '1') << "a line like the record before it is still a reject, not a duplicate";
  EXPECT_EQ(out.in2[4].substr(6, 6), "000003");
}

// The bytes that the file's character set does not hold are made blanks in the reject, as the
// control bytes are, so that none of them reaches the reject file.
TEST(FirstPassLines, ARejectKeepsNoByteOutsideTheCharacterSet) {
  PassRunner runner;
  const PassOutput out = runner.Run({Good("000001"), With(Good("000002"), 10, "\x81"), With(Good("000003"), 7, "\x9D")});
  EXPECT_EQ(out.faults, (Lines{"2: a byte outside the character set (hex 81) at position 11",
                               "3: a byte outside the character set (hex 9D) at position 8"}));
  ASSERT_EQ(out.in2.size(), 3u);
  EXPECT_EQ(out.in2[1].substr(0, 12), "2003AD0000 2");
  EXPECT_EQ(out.in2[2].substr(0, 12), "2003AD0 0003");
  for (const std::vector<std::string>* lines : {&out.in2, &out.messages, &out.rawRejects})
    for (const std::string& line : *lines)
      EXPECT_TRUE(line.find('\x81') == std::string::npos && line.find('\x9D') == std::string::npos) << line;
}

// The end-of-file mark (character 26) that older editors put on a line of its own after the last
// record ends the file's text: it is no line of the file and no reject. Anywhere else the byte is a
// control byte like any other.
TEST(FirstPassLines, TheEndOfFileMarkOnItsOwnLineIsNoRecord) {
  PassRunner runner;
  const PassOutput out = runner.RunText(Good("000001") + "\r\n" + Good("000002") + "\r\n\x1A");
  EXPECT_TRUE(out.faults.empty());
  EXPECT_EQ(out.counters.recordsRead, 2);
  EXPECT_EQ(out.counters.recordsRejected, 0);
  ASSERT_EQ(out.in2.size(), 2u);
  EXPECT_EQ(out.in2[1].substr(6, 6), "000002");
  const PassOutput glued = runner.RunText(Good("000001") + "\r\n\x1A" + Good("000002") + "\r\n\x1A\x1A\r\n");
  EXPECT_EQ(glued.faults, (Lines{"2: a control byte (hex 1A) at position 1", "3: a control byte (hex 1A) at position 1"}));
  EXPECT_EQ(glued.counters.recordsRejected, 2);
}

TEST(FirstPassLines, ACarriageReturnAloneEndsALine) {
  PassRunner runner;
  const PassOutput out = runner.RunText(Good("000001") + "\r" + Good("000002") + "\r" + Good("000003") + "\r");
  EXPECT_TRUE(out.faults.empty());
  ASSERT_EQ(out.in2.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(out.in2[i][387], '0') << i;
  EXPECT_EQ(out.in2[2].substr(6, 6), "000003");
}

}  // namespace
}  // namespace plox::vorel200
