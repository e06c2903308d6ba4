// The controller's input-file tools over fixture files: the header update, the undo of the "2"
// mark, the first-digit reset, the rebuild of the .VRJ, the first-digit question, the header
// reader and the list tests and search of the merge. Whole files are compared with golden files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coding/frontend/QuilIntervalDialog.h"
#include "coding/frontend/clsQuil.h"
#include "coding/frontend/quil_frontend_test_support.h"

namespace plox::quil::testing {
namespace {

using F = QuilHeaderField;

// A record of the batch: the fixture's fields with a certificate number and the reject mark.
std::string Record(int certificate, char mark = '0', const std::string& codes = "I219 /I10") {
  QinFields f;
  // The number is padded with zeros to six digits, 7 becoming 000007, so it must not have more
  // than six digits itself.
  const std::string digits = std::to_string(certificate);
  f.certificate = std::string(6 - digits.size(), '0') + digits;
  f.rejectMark = std::string(1, mark);
  f.codes = codes;
  return QinRecord(f);
}

// An .OBX record of 407 characters for the certificate.
std::string ObxRecord(int certificate) {
  // The first 215 characters of the input record, 101 dashes and the next 91 characters make 215 +
  // 101 + 91 = 407. The certificate stays at the same place as in the input, which lets one column
  // number serve both files.
  std::string line = Record(certificate).substr(0, 215) + std::string(101, '-') + Record(certificate).substr(215, 91);
  // Pads with blanks should the record's tail be shorter than 91 characters.
  line.resize(407, ' ');
  return line;
}

class ToolsTest : public FrontEndTest {
 protected:
  // The base class is set up first, since the controller is made with its help.
  void SetUp() override {
    FrontEndTest::SetUp();
    quil = MakeController();
  }
  void TearDown() override {
    // The runners are set through free functions and outlive the fixture, while the lambdas given
    // to them hold `this` or locals of a test. Clearing them keeps a later test from calling into
    // an object that is gone.
    SetQuilHeaderDialogRunner({});
    SetIntervalDialogRunner({});
    quil.reset();
    FrontEndTest::TearDown();
  }
  // The batch ABC1234 with its header line and the records, opened.
  void OpenBatch(const std::vector<std::string>& records, const std::string& name = "ABC1234.QIN") {
    // The header line is a record with certificate 000000, so the records that follow start at
    // line index 1 and a batch of n records has n + 1 lines.
    std::vector<std::string> lines = {Record(0)};
    lines.insert(lines.end(), records.begin(), records.end());
    WriteRecords(name, lines);
    Open(*quil, name);
  }
  // The header dialog answers OK with these fields, after recording what it was shown.
  void AnswerHeader(const TQuilHeaderFields& fields, int result = mrOk) {
    SetQuilHeaderDialogRunner([this, fields, result](const QuilHeaderDialogRequest& request) {
      // The values are copied before they are overwritten, so they show what the controller had
      // loaded from the file.
      shownHeaders.push_back(request.header->Values());
      THeaderFields& h = *request.header;
      h.SetText(F::DataYear, fields.dataYear);
      h.SetText(F::StateCode, fields.stateCode);
      h.SetText(F::CoderStatus, fields.coderStatus);
      h.SetText(F::Lot, fields.lot);
      h.SetText(F::Section, fields.section);
      h.SetText(F::Shipment, fields.shipment);
      // With mrCancel the fields are still set, but EditHeader returns before it writes anything.
      return result;
    });
  }
  // A folder in the way of a file's name, which no rename or deletion can take.
  void Obstruct(const std::string& name) {
    // The inner folder matters: an empty folder could be deleted by a plain remove, one with
    // content cannot.
    fs::create_directories(file(name) / "inside");
  }

  std::unique_ptr<TQuil> quil;
  std::vector<TQuilHeaderFields> shownHeaders;
};

TEST_F(ToolsTest, TheHeaderUpdateGivesEveryLineTheNewIdentificationAndKeepsItsNumber) {
  std::vector<std::string> records;
  for (int n = 1; n <= 100; ++n) records.push_back(Record(n));
  OpenBatch(records);
  const std::string before = bytes("ABC1234.QIN");
  // Each field differs from the fixture's value, so one that was not written would show.
  AnswerHeader({"2009", "BW", "3", "0099", "2", "B07"});
  EXPECT_TRUE(quil->EditHeader());
  ASSERT_EQ(shownHeaders.size(), 1u);
  EXPECT_EQ(shownHeaders[0], (TQuilHeaderFields{"2003", "AD", "1", "0001", "1", "001"}));
  const std::vector<std::string> lines = SplitLines(bytes("ABC1234.QIN"));
  // The header line and the 100 records.
  ASSERT_EQ(lines.size(), 101u);
  const std::vector<std::string> old = SplitLines(before);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Characters 0 to 5 are the new year and state and 6 to 11 the old certificate; 12 to 20 are
    // the coder status 3, the lot 0099, the section 2 and the shipment B07.
    EXPECT_EQ(lines[i].substr(0, 21), "2009BW" + old[i].substr(6, 6) + "30099" "2" "B07") << i;
    EXPECT_EQ(lines[i].substr(21), old[i].substr(21)) << i;
  }
  EXPECT_EQ(bytes("ABC1234.BAK"), before);
  // The work file has been moved over the input, so nothing of it may stay behind.
  EXPECT_FALSE(exists("ABC1234.UHD"));
  EXPECT_TRUE(Texts().empty());

  // Cancelled: nothing is written.
  const std::string updated = bytes("ABC1234.QIN");
  // Compared with the updated file and not with the first one: the cancelled dialog comes after a
  // successful update.
  AnswerHeader({}, mrCancel);
  EXPECT_FALSE(quil->EditHeader());
  EXPECT_EQ(bytes("ABC1234.QIN"), updated);
}

TEST_F(ToolsTest, TheHeaderUpdateMakesNoRecordOfAnEmptyLineOrTheEndOfFileMark) {
  // An empty line between two records and the byte 0x1A after the last one, neither of which may
  // come out as a record.
  WriteData("ABC1234.QIN", CrLfLines({Record(0), Record(1), "", Record(2)}) + "\x1a");
  Open(*quil, "ABC1234.QIN");
  AnswerHeader({"2009", "BW", "3", "0099", "2", "B07"});
  EXPECT_TRUE(quil->EditHeader());
  ExpectFrontEndGolden("HEADER.QIN", bytes("ABC1234.QIN"));
}

TEST_F(ToolsTest, UndoTheManualCodingMark) {
  // Two records carry the mark 2 and two carry others that must survive. The last is cut to 40
  // characters and so ends before column 44.
  OpenBatch({Record(1, '2'), Record(2, '0'), Record(3, '1'), Record(4, '2'), Record(5).substr(0, 40)});
  const std::string before = bytes("ABC1234.QIN");
  // The column counts from 1, so 44 is index 43, the place of the reject mark. Only a "2" found
  // there is replaced.
  EXPECT_TRUE(quil->UndoCodedMark(44, 1, "0", "2"));
  ExpectFrontEndGolden("UNDO2.QIN", bytes("ABC1234.QIN"));
  EXPECT_EQ(bytes("ABC1234.BAK"), before);
  EXPECT_FALSE(exists("ABC1234.UPD"));

  // A file without any "2" mark is still rewritten, and its .BAK kept.
  const std::string undone = bytes("ABC1234.QIN");
  // Removed so that the .BAK found afterwards can only come from the second run.
  fs::remove(file("ABC1234.BAK"));
  EXPECT_TRUE(quil->UndoCodedMark(44, 1, "0", "2"));
  EXPECT_EQ(bytes("ABC1234.QIN"), undone);
  EXPECT_EQ(bytes("ABC1234.BAK"), undone);

  // Without its input the tool answers false and says nothing.
  quil->SetCurrentFileName(file("NONE123.QIN").string());
  // The rewrite fails before any renaming is tried, and only a failed renaming shows a message.
  EXPECT_FALSE(quil->UndoCodedMark(44, 1, "0", "2"));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ToolsTest, TheFirstDigitResetRenumbersBothFilesAndRemovesTheFirstStagesFiles) {
  OpenBatch({Record(100001), Record(100002), Record(100003)});
  // Certificate 100002 is absent from the second stage's output; the files are rewritten one by
  // one and need not hold the same records.
  WriteRecords("ABC1234.OBX", {ObxRecord(100001), ObxRecord(100003)});
  for (const char* kind : {"ABC1234.OIN", "ABC1234.QRJ", "ABC1234.QMS"}) WriteData(kind, "old numbers\r\n");
  // Column 7 is index 6, the first digit of the certificate.
  EXPECT_TRUE(quil->ResetFirstDigit('5', 7));
  for (const char* name : {"ABC1234.QIN", "ABC1234.OBX"}) {
    const std::vector<std::string> lines = SplitLines(bytes(name));
    EXPECT_FALSE(lines.empty());
    // The header line is no exception: its number 000000 becomes 500000.
    for (const std::string& line : lines) EXPECT_EQ(line[6], '5') << name;
  }
  ExpectFrontEndGolden("DIGIT5.QIN", bytes("ABC1234.QIN"));
  ExpectFrontEndGolden("DIGIT5.OBX", bytes("ABC1234.OBX"));
  for (const char* gone : {"ABC1234.OIN", "ABC1234.QRJ", "ABC1234.QMS"}) EXPECT_FALSE(exists(gone)) << gone;
  EXPECT_TRUE(Texts().empty());
}

// The reset works in the order input, .OBX, first-stage files, and returns at the first failure.
// Steps already done are not taken back, which the second half shows.
TEST_F(ToolsTest, TheFirstDigitResetStopsAtTheFirstStepThatFails) {
  OpenBatch({Record(100001)});
  WriteRecords("ABC1234.OBX", {ObxRecord(100001)});
  for (const char* kind : {"ABC1234.OIN", "ABC1234.QRJ", "ABC1234.QMS"}) WriteData(kind, "old numbers\r\n");
  const std::string obx = bytes("ABC1234.OBX");
  // The input cannot take its new version: nothing further is done.
  Obstruct("ABC1234.BAK");
  // The folder in the place of the .BAK keeps the old input from being set aside, so the reset
  // ends before it reaches the .OBX.
  EXPECT_FALSE(quil->ResetFirstDigit('5', 7));
  EXPECT_EQ(Texts(), std::vector<std::string>{kRenameFailedQinMessage});
  EXPECT_EQ(bytes("ABC1234.OBX"), obx);
  for (const char* kept : {"ABC1234.OIN", "ABC1234.QRJ", "ABC1234.QMS"}) EXPECT_TRUE(exists(kept)) << kept;

  // A first-stage file that cannot be removed makes the reset fail, whatever the others do.
  fs::remove_all(file("ABC1234.BAK"));
  // The file has to go first, because a folder cannot be created under a name that a file holds.
  fs::remove(file("ABC1234.OIN"));
  Obstruct("ABC1234.OIN");
  // Another digit than in the first try, so a 6 in the files proves that this run wrote them.
  EXPECT_FALSE(quil->ResetFirstDigit('6', 7));
  // Index 1 is the first record after the header line; the .OBX fixture has no header line, so its
  // record is at index 0.
  EXPECT_EQ(SplitLines(bytes("ABC1234.QIN"))[1][6], '6');
  EXPECT_EQ(SplitLines(bytes("ABC1234.OBX"))[0][6], '6');
}

TEST_F(ToolsTest, TheRebuildSplitsTheRejectsIntoTheVrj) {
  // The marks 1, 2 and 3 go to the .VRJ, while blank and 0 stay in the input. With the header
  // line, whose mark is 0, that makes three lines in each file.
  OpenBatch({Record(1, '1'), Record(2, '2'), Record(3, ' '), Record(4, '3'), Record(5, '0')});
  const std::string before = bytes("ABC1234.QIN");
  EXPECT_TRUE(quil->RebuildVrj());
  EXPECT_EQ(Texts(), std::vector<std::string>{kProcessedInfoMessage});
  ExpectFrontEndGolden("REBUILD.QIN", bytes("ABC1234.QIN"));
  ExpectFrontEndGolden("REBUILD.VRJ", bytes("ABC1234.VRJ"));
  // The rebuild reads from the .ORG, which is the input as it was, moved aside.
  EXPECT_EQ(bytes("ABC1234.ORG"), before);
  EXPECT_EQ(SplitLines(bytes("ABC1234.VRJ")).size(), 3u);
  EXPECT_EQ(SplitLines(bytes("ABC1234.QIN")).size(), 3u);
}

// Only a record marked "2" has been processed: the rebuild tells of it for that mark alone.
TEST_F(ToolsTest, TheRebuildTellsOfProcessedRecordsOnlyForMark2) {
  const struct {
    std::vector<char> marks;
    size_t rejects;
    bool told;
  } cases[] = {{{'1', '3', ' '}, 2, false}, {{'2', '0'}, 1, true}, {{'3'}, 1, false}};
  int batch = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marks.begin(), c.marks.end()));
    std::vector<std::string> records;
    for (size_t i = 0; i < c.marks.size(); ++i) records.push_back(Record(static_cast<int>(i + 1), c.marks[i]));
    // Each case gets a batch name of its own, ABC1231 to ABC1233, so that no file of an earlier
    // case is found by a later one.
    const std::string name = "ABC123" + std::to_string(++batch);
    quil = MakeController();
    OpenBatch(records, name + ".QIN");
    // Forgets the earlier dialogs, so that Texts() holds only what this rebuild says.
    dialogs.requests.clear();
    EXPECT_TRUE(quil->RebuildVrj());
    // The header line stays in the input, so the .VRJ counts the rejects alone.
    EXPECT_EQ(SplitLines(bytes(name + ".VRJ")).size(), c.rejects);
    EXPECT_EQ(Texts(), c.told ? std::vector<std::string>{kProcessedInfoMessage} : std::vector<std::string>{});
  }
}

TEST_F(ToolsTest, ARebuildWithoutRejectsLeavesNoVrj) {
  OpenBatch({Record(1), Record(2)});
  const std::string before = bytes("ABC1234.QIN");
  EXPECT_TRUE(quil->RebuildVrj());
  EXPECT_FALSE(exists("ABC1234.VRJ"));
  // With nothing taken out, the rewritten input must equal the old one byte for byte.
  EXPECT_EQ(bytes("ABC1234.QIN"), before);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ToolsTest, TheFirstDigitQuestionClosedEachWay) {
  struct Case {
    const char* text;
    IntervalClose closedBy;
    char digit;
  };
  // The text 12 consists of digits but is above 9, so it gives a blank as the empty text does.
  // Escape and the close box give a blank even with a valid digit in the field.
  const Case cases[] = {
      {"5", IntervalClose::Enter, '5'},     {"0", IntervalClose::Enter, '0'},  {"12", IntervalClose::Enter, ' '},
      {"", IntervalClose::Enter, ' '},      {"1", IntervalClose::Escape, ' '}, {"7", IntervalClose::CloseBox, ' '},
  };
  std::vector<TIntervalDialogRequest> asked;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The runner holds the case by reference, which is enough because the question is asked within
    // the same pass of the loop.
    SetIntervalDialogRunner([&](const TIntervalDialogRequest& request) {
      asked.push_back(request);
      return TIntervalDialogAnswer{c.text, c.closedBy};
    });
    EXPECT_EQ(quil->AskFirstDigit(), c.digit);
  }
  // Guards the indexing below.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].caption, "Set First Cert# Digit To: ");
  EXPECT_EQ(asked[0].label, "Set First Digit To: ");
  EXPECT_EQ(asked[0].preset, "1");
  // Without the dialog's form nothing is chosen.
  SetIntervalDialogRunner({});
  EXPECT_EQ(quil->AskFirstDigit(), ' ');
}

TEST_F(ToolsTest, TheHeaderReaderAndTheListTests) {
  // Only the year, the state and the shipment vary; the list tests look at the first two, and the
  // shipment tells the files apart.
  auto header = [](const std::string& year, const std::string& state, const std::string& shipment) {
    QinFields f;
    f.year = year;
    f.state = state;
    f.certificate = "000000";
    f.coderStatus = "4";
    f.lot = "0321";
    f.section = "7";
    f.shipment = shipment;
    return QinRecord(f);
  };
  WriteRecords("AAAAAAA.OBX", {header("2009", "AD", "A01")});
  // The state in small letters must count as equal to AD, since the comparison upper-cases both
  // sides.
  WriteRecords("BBBBBBB.OBX", {header("2009", "ad", "A02")});
  WriteRecords("CCCCCCC.OBX", {header("2009", "BW", "A03")});
  WriteRecords("DDDDDDD.OBX", {header("2010", "AD", "A04")});

  EXPECT_TRUE(quil->LoadHeaderFromQinFile(file("AAAAAAA.OBX")));
  EXPECT_EQ(quil->HeaderFields().Values(), (TQuilHeaderFields{"2009", "AD", "4", "0321", "7", "A01"}));
  // A file that does not exist makes the reader answer false before it sets a field.
  EXPECT_FALSE(quil->LoadHeaderFromQinFile(file("NONE999.OBX")));

  struct Case {
    std::vector<std::string> list;
    bool states, years;
  };
  // The lists hold bare names, which the controller looks up in its data folder. The first entry
  // is the measure for the rest, so a list of one or none never differs.
  const Case cases[] = {
      {{"AAAAAAA.OBX", "BBBBBBB.OBX"}, false, false},
      {{"AAAAAAA.OBX", "CCCCCCC.OBX"}, true, false},
      {{"AAAAAAA.OBX", "DDDDDDD.OBX"}, false, true},
      {{"CCCCCCC.OBX", "DDDDDDD.OBX", "AAAAAAA.OBX"}, true, true},
      {{"AAAAAAA.OBX"}, false, false},
      {{}, false, false},
  };
  for (const Case& c : cases) {
    // The last element of an empty list may not be read, hence the word in its place.
    SCOPED_TRACE(c.list.empty() ? std::string("empty") : c.list.back());
    EXPECT_EQ(quil->StatesDiffer(c.list), c.states);
    EXPECT_EQ(quil->DataYearsDiffer(c.list), c.years);
  }
  EXPECT_TRUE(Texts().empty());
}

TEST(FindCertificateInList, BinarySearchOverTheCertificateNumbers) {
  // The key is the six digits from index 6, and the entries must stand in ascending order of it;
  // the year and the state in front are not compared.
  const std::vector<std::string> list = {"2009AD000002", "2009AD000005", "2009AD000009", "2009AD000012"};
  struct Case {
    long number;
    int index;
  };
  // Besides the four hits, there is a number in a gap and one beyond each end. For 7 the search
  // looks at index 1 (5, too small), then at index 2 (9, too large), and ends with -1.
  for (const Case& c : {Case{2, 0}, Case{5, 1}, Case{9, 2}, Case{12, 3}, Case{7, -1}, Case{1, -1}, Case{13, -1}}) {
    EXPECT_EQ(TQuil::FindCertificateInList(c.number, list), c.index) << c.number;
  }
  // With an empty list the upper bound starts at -1, so the loop does not run at all.
  EXPECT_EQ(TQuil::FindCertificateInList(5, {}), -1);
}

}  // namespace
}  // namespace plox::quil::testing
