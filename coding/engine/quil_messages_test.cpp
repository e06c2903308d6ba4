// The decision states with their texts, recordings and counters; the message numbering with its
// hundredth line; the .QRJ writer with the batch redirect; the .RPT and .RMS listings and the
// small readers.
#include "coding/engine/quil_messages.h"

#include <cstdio>

#include "coding/engine/quil_test_support.h"

namespace plox::quil {
namespace {

using testing::CrLfLines;
using testing::EngineTest;
using testing::QinFields;
using testing::QinRecord;

class MessagesTest : public EngineTest {
 protected:
  // The record `certificate` as the loop sets it up before its selection, with the outputs open.
  void StartRecord(const std::string& certificate, const std::string& mark = "0") {
    QinFields f;
    f.certificate = certificate;
    f.rejectMark = mark;
    // Appears as the third character of the reject lines, as in "AD4000007": state code, activity,
    // certificate.
    f.activity = "4";
    QuilRecordState& r = Engine().record;
    r.qin = QinRecord(f);
    // The reject mark has to be in the input record before this call, because the engine looks for
    // it in the work record, at character 43.
    BuildWorkRecord(r.qin, r.work);
    r.qrjLine = MakeQrjLine(r.qin);
    // Flags left over from the previous record would suppress this record's reject line and its
    // counts.
    r.rejectLineWritten = false;
    r.rejectCounted = false;
    r.agreementCounted = false;
    // The head line goes out with its built-in "01", and the numbering restarts after it, so the
    // first message of each record is "02".
    MakeQmsHeadLine(r.qin, Engine().messages.qmsLine);
    WriteQmsLine(Engine().messages.qmsLine);
    RestartMessageNumbering();
  }
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it. The .OIN file is
  // opened too because reject lines are redirected there in batch mode.
  void Open() {
    ASSERT_TRUE(OpenQmsFile());
    ASSERT_TRUE(OpenQrjFile());
    ASSERT_TRUE(OpenOinOutput());
  }
  void Close() {
    CloseQmsFile();
    CloseQrjFile();
    CloseOinOutput();
  }
  // The number and the text (without trailing blanks) of each .QMS line.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const std::string& line : Lines("ABC1234.QMS")) {
      // Checked here so that each test that reads messages also checks the fixed line length.
      EXPECT_EQ(line.size(), kQmsLength);
      std::string text = line.substr(kQmsTextOffset);
      // For a blank text find_last_not_of returns npos, and npos + 1 is 0, so the whole text is
      // erased and state 0 reads back as "02:".
      text.erase(text.find_last_not_of(' ') + 1);
      out.push_back(line.substr(12, 2) + ":" + text);
    }
    return out;
  }
};

// Raises each state twice for a fresh record, which tells the three recordings apart: one reject
// line for reject once, two for reject always, none for message only. The message text is compared
// both as composed and as read back from the file.
TEST_F(MessagesTest, DecisionStatesAsATable) {
  using R = Recording;
  using C = StateCounter;
  struct Row {
    int state;
    const char* message;  // with "I2190X" handed in
    R recording;
    C counter;
  };
  // Written out instead of taken from the engine's table, so a changed text, recording or counter
  // there has to be changed here as well.
  const Row rows[] = {
      {0, "", R::kRejectOnce, C::kNone},
      {1, "TOO MANY LINES", R::kRejectOnce, C::kNone},
      {2, "WRONG LENGTH CODE", R::kRejectOnce, C::kNone},
      {3, "REJECT CODE=9", R::kMessageOnly, C::kReject9},
      {4, "TOO MANY CODES PER LINE", R::kRejectOnce, C::kNone},
      {5, "INVALID DIGIT IN CODE", R::kRejectOnce, C::kNone},
      {6, "INVALID CODE I2190", R::kRejectOnce, C::kNone},
      {7, "IGNORE INCONSISTENT DURATION", R::kMessageOnly, C::kNone},
      {8, "NO ENTRY IN TABLE C FOR CODE I2190", R::kRejectOnce, C::kNoTableAddress},
      {9, "CIRCULAR LINKAGE LOOP", R::kRejectAlways, C::kCircular},
      {10, "INVALID CODE IN PARENTHESES I2190", R::kRejectOnce, C::kNone},
      {11, "REJECT CODE=I2190X", R::kMessageOnly, C::kOther},
      {12, "TOO MANY *'S", R::kRejectOnce, C::kNone},
      {13, "INVALID MANUAL UC I2190", R::kRejectOnce, C::kNone},
      {14, "REJECT CODE=5", R::kMessageOnly, C::kReject5},
      {15, "No TUC - REJECTED", R::kRejectOnce, C::kNone},
      {16, "MUC Different from TUC", R::kRejectAlways, C::kDisagree},
      {17, "REJECT FOR 'MAYBE'", R::kRejectAlways, C::kAmbivalent},
      {18, "NO UC CODED", R::kRejectOnce, C::kNone},
      {19, "MUC AND TUC AGREE", R::kMessageOnly, C::kAgree},
      {20, "INVALID UC - I2190X", R::kRejectOnce, C::kInvalidUc},
      {21, "REJECT DUE TO FIELD VALIDATION FAILURE", R::kRejectOnce, C::kNone},
      {22, "NATURE OF INJURY AND EXTERNAL CAUSE CODE BOTH REQUIRED.", R::kRejectAlways, C::kOther},
      {23, "INFINITE LOOP - I2190X", R::kRejectOnce, C::kOther},
  };
  Open();
  long qrjLines = 0;
  for (const Row& row : rows) {
    const DecisionState& s = DecisionStateOf(row.state);
    EXPECT_EQ(s.recording, row.recording) << row.state;
    EXPECT_EQ(s.counter, row.counter) << row.state;
    // Gives each state its own six-digit certificate, from 100000 for state 0 to 100023 for state
    // 23.
    const std::string certificate = std::to_string(100000 + row.state);
    StartRecord(certificate);
    // A copy, not a reference: the counters run on through all the rows, and only the differences
    // belong to this state.
    const QuilCounters before = Engine().counters;
    bool written = false;
    WriteRejectMessage(row.state, written, "I2190X");
    EXPECT_TRUE(written);
    // A second raise of the state for the same record.
    WriteRejectMessage(row.state, written, "I2190X");
    const QuilCounters& after = Engine().counters;
    EXPECT_EQ(after.states[static_cast<size_t>(row.state)] - before.states[static_cast<size_t>(row.state)], 2) << row.state;
    if (row.counter != C::kNone) {
      EXPECT_EQ(after.Count(row.counter) - before.Count(row.counter), 2) << row.state;
    }
    const long lines = row.recording == R::kRejectAlways ? 2 : row.recording == R::kRejectOnce ? 1 : 0;
    EXPECT_EQ(after.rejectLines - before.rejectLines, lines) << row.state;
    // The record is counted once, whichever way it was rejected: the states of the lines of
    // records rejected during processing place it there, any other reject line (once or always)
    // among the new-record rejects.
    const bool during = row.counter == C::kAmbivalent || row.counter == C::kNoTableAddress ||
                        row.counter == C::kCircular || row.counter == C::kInvalidUc || row.counter == C::kDisagree;
    EXPECT_EQ(RejectsDuringProcessing(row.counter), during) << row.state;
    EXPECT_EQ(after.newRejects - before.newRejects, row.recording != R::kMessageOnly && !during ? 1 : 0) << row.state;
    if (row.counter != C::kNone) {
      EXPECT_EQ(after.RejectedDuring(row.counter) - before.RejectedDuring(row.counter), during ? 1 : 0) << row.state;
    }
    // State 19 gives no reject line, so nothing is taken back and both raises count.
    EXPECT_EQ(after.newAgreements - before.newAgreements, row.counter == C::kAgree ? 2 : 0) << row.state;
    qrjLines += lines;
    EXPECT_EQ(ComposeStateMessage(row.state, "I2190X"), row.message);
  }
  EXPECT_EQ(ComposeStateMessage(24, "X"), "");  // a state outside 0 to 23 records like state 0
  EXPECT_EQ(ComposeStateMessage(-1, "X"), "");
  Close();
  std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 3 * std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(messages[3 * i + 1], std::string("02:") + rows[i].message);
    EXPECT_EQ(messages[3 * i + 2], std::string("03:") + rows[i].message);
  }
  // The 15 reject-once states give one line each and the 4 reject-always states two, 23 in all.
  // The first belongs to state 0, hence certificate 100000.
  EXPECT_EQ(static_cast<long>(Lines("ABC1234.QRJ").size()), qrjLines);
  EXPECT_EQ(Lines("ABC1234.QRJ").front(), "AD4100000");
}

// A record is counted once as rejected, by the first state that gives it a reject line: a state
// of the lines of records rejected during processing places a new record there, any other reject
// line (once or always) among the new-record rejects; the states after it count the record again
// nowhere, and an agreement before it is no agreement. A reprocessed record counts only among the
// reprocessed rejects.
TEST_F(MessagesTest, TheFirstStateThatRejectsARecordCountsIt) {
  // In {8, 18} state 8 places the record among those rejected during processing and 18 adds
  // nothing. In {6, 8} state 6 has no counter of its own, so the record is a new reject before 8
  // comes. In {19, 16} the agreement goes from 1 back to 0. In {7, 19} neither state rejects, so
  // the agreement stays. `agreements` has a default, so rows without one leave it out.
  const struct {
    std::vector<int> states;
    const char* mark;
    long newRejects;
    long during;  // all lines of records rejected during processing
    long reprocessedRejects;
    long agreements = 0;
  } cases[] = {
      {{8}, "0", 0, 1, 0},      {{8, 18}, "0", 0, 1, 0},  {{6, 8}, "0", 1, 0, 0},  {{20}, "0", 0, 1, 0},
      {{17, 16}, "0", 0, 1, 0}, {{9, 9}, "0", 0, 1, 0},   {{6, 6, 18}, "0", 1, 0, 0}, {{22}, "0", 1, 0, 0},
      {{19, 22}, "0", 1, 0, 0}, {{19}, "0", 0, 0, 0, 1},  {{19, 16}, "0", 0, 1, 0}, {{7, 19}, "0", 0, 0, 0, 1},
      {{20}, "2", 0, 0, 1},     {{16}, "2", 0, 0, 1},     {{13, 18}, "2", 0, 0, 1}, {{19, 22}, "2", 0, 0, 1},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.states) + c.mark);
    // Fresh counters for each case allow the absolute values below.
    Engine().counters = QuilCounters();
    StartRecord("000001", c.mark);
    bool written = false;
    for (int state : c.states) WriteRejectMessage(state, written, "I10");
    const QuilCounters& counts = Engine().counters;
    EXPECT_EQ(counts.newRejects, c.newRejects);
    // Summed over all counters, so a record placed under two of them would show up as 2.
    long during = 0;
    for (long n : counts.rejectedDuring) during += n;
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(counts.reprocessedRejects, c.reprocessedRejects);
    EXPECT_EQ(counts.newAgreements, c.agreements);
  }
  Close();
}

// States 13 and 18 would make a new record a new reject. With mark "2" the count goes to the
// reprocessed rejects instead, and since both states reject once, the second adds neither a count
// nor a line.
TEST_F(MessagesTest, AReprocessedRecordsFirstRejectIsCountedAsReprocessed) {
  Open();
  StartRecord("000007", "2");
  bool written = false;
  WriteRejectMessage(13, written, "Q99");
  WriteRejectMessage(18, written, "");
  EXPECT_EQ(Engine().counters.reprocessedRejects, 1);
  EXPECT_EQ(Engine().counters.newRejects, 0);
  Close();
  EXPECT_EQ(Lines("ABC1234.QRJ"), std::vector<std::string>{"AD4000007"});
}

// Both states share the record's reject-line flag: 6 writes the line and sets it, 8 finds it set.
// The messages do not depend on the flag, so both appear, and codes shorter than five characters
// come out whole.
TEST_F(MessagesTest, StatesSixAndEightGiveOneRejectLineAndTwoMessages) {
  Open();
  StartRecord("000002");
  bool written = false;
  WriteRejectMessage(6, written, "Q99");
  WriteRejectMessage(8, written, "I10");
  Close();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"01:I219 /I10", "02:INVALID CODE Q99", "03:NO ENTRY IN TABLE C FOR CODE I10"}));
  EXPECT_EQ(Lines("ABC1234.QRJ"), std::vector<std::string>{"AD4000002"});
}

TEST_F(MessagesTest, TheHundredthMessageLineEndsTheRecord) {
  Open();
  StartRecord("000003");
  // The head line has 01, so "STEP 0" gets 02 and "STEP 97" gets 99, the last number that fits.
  for (int i = 0; i < 98; ++i) WriteQuilMessage("STEP " + std::to_string(i));
  EXPECT_THROW(WriteQuilMessage("ONE TOO MANY"), RecordRunaway);
  Close();
  const std::vector<std::string> messages = Messages();
  // One head line, 98 steps and the line of state 23. The text "ONE TOO MANY" is in none of them.
  ASSERT_EQ(messages.size(), 100u);
  EXPECT_EQ(messages[0], "01:I219 /I10");
  EXPECT_EQ(messages[1], "02:STEP 0");
  EXPECT_EQ(messages[98], "99:STEP 97");
  // The number 100 cut to its first two digits; the text is the certificate passed to state 23.
  EXPECT_EQ(messages[99], "10:INFINITE LOOP - 000003");
  EXPECT_EQ(Texts(), std::vector<std::string>{"Error in record # 000003\nReport occurence to ZORN."});
  // State 23 rejects once, so the record that was broken off still has its reject line, and it
  // counts under kOther.
  EXPECT_EQ(Lines("ABC1234.QRJ"), std::vector<std::string>{"AD4000003"});
  EXPECT_EQ(Engine().counters.Count(StateCounter::kOther), 1);
}

TEST_F(MessagesTest, AMessageLineIsTheComposedTextCutAndPadded) {
  Open();
  StartRecord("000004");
  // Longer than the text field on purpose: 245 characters must remain, and none of them may show
  // through in the shorter message after it.
  WriteQuilMessage(std::string(300, 'L'));
  WriteQuilMessage("SHORT");
  // Sets the buffer directly to cover the overload without an argument, which takes its text from
  // there.
  Engine().messages.messageBuffer = "FROM THE BUFFER";
  WriteQuilMessage();
  Close();
  const std::vector<std::string> lines = Lines("ABC1234.QMS");
  ASSERT_EQ(lines.size(), 4u);
  // The prefix has 16 characters: year 2003, state AD, certificate 000004, number 02 and two
  // blanks. With 245 characters of text that makes 261.
  EXPECT_EQ(lines[1], "2003AD00000402  " + std::string(245, 'L'));
  EXPECT_EQ(lines[2], "2003AD00000403  SHORT" + std::string(240, ' '));
  EXPECT_EQ(lines[3].substr(12), "04  FROM THE BUFFER" + std::string(230, ' '));
  EXPECT_EQ(lines[0], "2003AD00000401  " + Fit("I219 /I10", 245));
  // Writing empties the buffer, so a message cannot be repeated by the next call.
  EXPECT_TRUE(Engine().messages.messageBuffer.empty());
}

TEST_F(MessagesTest, RejectLinesGoToTheOinFileInBatchModeWithoutReprocessing) {
  struct Case {
    bool batch;
    const char* reprocessSwitch;
    bool toOin;
  };
  // Only batch mode without "+" redirects; either condition alone leaves the line in the .QRJ
  // file.
  const Case cases[] = {{false, "", false}, {true, "", true}, {true, "+", false}, {false, "+", false}};
  for (const Case& c : cases) {
    Engine().batchFlag = c.batch;
    Engine().reprocessFlag = std::string(c.reprocessSwitch) == "+";
    Open();
    StartRecord("000005");
    // Called directly, past WriteRejectMessage, so neither the state table nor the record's flags
    // decide about the line.
    EXPECT_TRUE(WriteQrjLine(Engine().record.qrjLine));
    Close();
    // In the redirected case nothing reaches the .QRJ file, and closing removes it.
    EXPECT_EQ(exists("ABC1234.QRJ"), !c.toOin) << c.batch << c.reprocessSwitch;
    EXPECT_EQ(Lines("ABC1234.OIN").size(), c.toOin ? 1u : 0u);
    if (c.toOin) {
      EXPECT_EQ(Lines("ABC1234.OIN")[0], Engine().record.work);
    } else {
      EXPECT_EQ(Lines("ABC1234.QRJ"), std::vector<std::string>{"AD4000005"});
    }
  }
  // One for each case, including the redirected one; the counters are not reset between the cases.
  EXPECT_EQ(Engine().counters.rejectLines, 4);
}

TEST_F(MessagesTest, AnEmptyRejectListIsRemovedWithTheEarlierOne) {
  // Stands for the list of an earlier run. Opening creates the file anew, and StartRecord writes
  // only to the .QMS file, so Close finds the list empty and removes it.
  WriteData("ABC1234.QRJ", "AD 000001\r\n");
  Open();
  StartRecord("000006");
  Close();
  EXPECT_FALSE(exists("ABC1234.QRJ"));
  EXPECT_FALSE(QrjFileHasRecords());
}

TEST_F(MessagesTest, TheInputListingHasPagesOf25Records) {
  std::vector<std::string> records;
  for (int i = 1; i <= 26; ++i) {
    QinFields f;
    // Pads with zeros: 1000001 without its first digit is "000001".
    f.certificate = std::to_string(1000000 + i).substr(1);
    // Records 3, 4 and 5 each fill different columns, so a value printed under the wrong heading
    // changes the golden file.
    f.rejectMark = i == 3 ? "2" : "0";
    f.manualCause = i == 3 ? "I219" : "";
    f.intentionalReject = i == 4 ? "9" : " ";
    f.placeOfInjury = i == 5 ? "1" : " ";
    records.push_back(QinRecord(f));
  }
  // Ten characters, so the certificate is cut off and the later columns are missing; the listing
  // must fill them with blanks. It is the 27th record and the second on page 2.
  records.push_back("2003AD0000");  // a short line
  WriteInput(records);
  fs::path path = file("ABC1234.QIN");
  EXPECT_TRUE(FormatRejectReport(path));
  EXPECT_EQ(path, file("ABC1234.RPT"));
  std::string report = bytes("ABC1234.RPT");
  // The folder of the input is the test's own: the golden file holds a fixed one.
  const std::string folder = data().string() + "/";
  // The input path stands in the heading of both pages, so the replacement repeats until none is
  // left.
  for (size_t at; (at = report.find(folder)) != std::string::npos;) report.replace(at, folder.size(), "DATA/");
  testing::ExpectGolden("INPUT26.RPT", report);
  EXPECT_TRUE(ViewQuilInput(".QIN"));
  // There is no .VRJ file here, so the function returns before it formats anything.
  EXPECT_FALSE(ViewQuilInput(".VRJ"));
}

// For reject 000002 the two lines of 000001 are skipped and its own two copied; the first line of
// 000004 is then read and kept. Reject 000003 is lower than that line and gets only its blank
// line. Reject 000004 takes the kept line and the one after it.
TEST_F(MessagesTest, TheRejectMessageListingCopiesEachRejectsLines) {
  std::vector<std::string> qms;
  for (const char* certificate : {"000001", "000002", "000004"}) {
    for (int n = 1; n <= 2; ++n) qms.push_back("2003AD" + std::string(certificate) + "0" + std::to_string(n) + "  TEXT");
  }
  WriteData("ABC1234.QMS", CrLfLines(qms));
  WriteData("ABC1234.QRJ", CrLfLines({"AD 000002", "AD 000003", "AD 000004"}));
  EXPECT_TRUE(ViewQuilRejectMessages());
  const std::string expected = "MESSAGES FOR QUIL REJECT FILE: " + file("ABC1234.QRJ").string() + "\r\n" +
                               "\r\n" + qms[2] + "\r\n" + qms[3] + "\r\n" +  // 000002
                               "\r\n" +                                        // 000003 has no lines
                               "\r\n" + qms[4] + "\r\n" + qms[5] + "\r\n";    // 000004
  EXPECT_EQ(bytes("ABC1234.RMS"), expected);
}

TEST_F(MessagesTest, NoRejectMessageListingWithoutBothFiles) {
  // One byte below the minimum of 6, so the result is false before the .QMS file is looked at.
  WriteData("ABC1234.QRJ", "AD \r\n");  // five bytes
  WriteData("ABC1234.QMS", "");
  EXPECT_FALSE(ViewQuilRejectMessages());
  WriteData("ABC1234.QRJ", "AD 000001\r\n");
  fs::remove(file("ABC1234.QMS"));
  EXPECT_FALSE(ViewQuilRejectMessages());
  fs::path qms = file("ABC1234.QMS");
  // Called directly because ViewQuilRejectMessages returns without an error box when the .QMS file
  // is missing. Here the .QRJ file opens, and the box names the .QMS file.
  EXPECT_FALSE(FormatRejectMessages(qms));
  EXPECT_EQ(Texts().back(), "Unable to create temp file " + file("ABC1234.QMS").string());
}

TEST_F(MessagesTest, FirstAndLastCertificates) {
  struct Case {
    std::string content;
    bool result;
    const char* first;
    const char* last;
  };
  const std::string a = QinRecord({.certificate = "000011"});
  const std::string b = QinRecord({.certificate = "000012"});
  const std::string c = QinRecord({.certificate = "000013"});
  // The single record is both first and last. The ten characters of "2009ZA0001" are fewer than
  // the 12 a whole number needs, so 000013 stays the last one.
  const Case cases[] = {
      {CrLfLines({a}), true, "000011", "000011"},
      {CrLfLines({a, b, c}), true, "000011", "000013"},
      // A line too short to hold the whole number (an empty last line) is no record.
      {CrLfLines({a, b, c}) + "\r\n", true, "000011", "000013"},
      {CrLfLines({a, b, c, "2009ZA0001"}), true, "000011", "000013"},
      {"", false, "000000", "000000"},
  };
  for (const Case& k : cases) {
    WriteData("LAST.QIN", k.content);
    // Opened in binary mode so that file positions agree with the byte size passed in.
    std::FILE* f = std::fopen(file("LAST.QIN").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string first, last;
    EXPECT_EQ(ReadLastCertificates(f, first, last, static_cast<long>(k.content.size())), k.result);
    EXPECT_EQ(first, k.first);
    EXPECT_EQ(last, k.last);
    // Holds for the empty file as well, where the function returns before its rewind but nothing
    // has been read.
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
  }
}

// Covers a count inside the text, a count cut at its end, a position equal to the length and an
// empty text; the last two give an empty result.
TEST_F(MessagesTest, SubstringAfter) {
  EXPECT_EQ(SubstringAfter("ABCDEF", 2, 3), "CDE");
  EXPECT_EQ(SubstringAfter("ABCDEF", 4, 9), "EF");
  EXPECT_EQ(SubstringAfter("ABCDEF", 6, 1), "");
  EXPECT_EQ(SubstringAfter("", 0, 1), "");
}

}  // namespace
}  // namespace plox::quil
