// The merge of .OBX files over fixture files: the replacement of a certificate by a later file,
// one number in two states kept, the questions about states and years, the ways out without a
// file, the progress gauge above 1,000,000 bytes with its counters and the stop question, and the
// sequence check of the result.
#include "coding/frontend/clsObxMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coding/frontend/quil_frontend_test_support.h"
#include "common/base/FakeProgressView.h"
#include "common/dialogs/clsVorelMergeFiles.h"

namespace plox::quil::testing {
namespace {

// An .OBX record of 407 characters: year, state, certificate, then `fill` to the end.
std::string Obx(const std::string& year, const std::string& state, int certificate, char fill = 'X') {
  std::string digits = std::to_string(certificate);
  digits = std::string(6 - digits.size(), '0') + digits;
  std::string line = year + state + digits;
  line += std::string(407 - line.size(), fill);
  return line;
}

// The picker as the operator uses it: the named files moved to the destination list in order,
// then OK or Cancel.
struct PickerScript {
  std::vector<std::string> choose;
  bool ok = true;
  int shown = 0;
  bool checkBoxVisible = true;
  std::vector<std::string> offered;
};

class ScriptedPicker : public TVorelMergeFilesDlg {
 public:
  explicit ScriptedPicker(PickerScript& script) : script_(script) {}
  int ShowModal() override {
    ++script_.shown;
    script_.checkBoxVisible = checkBoxVisible;
    script_.offered = SourceItems();
    for (const std::string& name : script_.choose) {
      const std::vector<std::string>& items = SourceItems();
      for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == name) {
          Select(List::Source, static_cast<int>(i));
          IncludeBtnClick();
          break;
        }
      }
    }
    if (script_.ok) return mrOk;
    CancelBtnClick();
    return mrCancel;
  }

 private:
  PickerScript& script_;
};

class ObxMergeTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    SetMergeFilesDlgFactory([this] { return std::make_unique<ScriptedPicker>(picker); });
    quil = MakeController();
  }
  void TearDown() override {
    quil.reset();
    SetMergeFilesDlgFactory({});
    FrontEndTest::TearDown();
  }
  // The merge into NEW0001.OBX of the chosen files; the sequence check answered Cancel unless
  // planned otherwise.
  TObxMerge::Counters Merge(const std::vector<std::string>& chosen, const std::string& name = "NEW0001") {
    shared.newFileAnswers.push_back({mrOk, name});
    picker.choose = chosen;
    TObxMerge merge(*quil);
    merge.Run();
    EXPECT_TRUE(quil->CurrentFileName().empty()) << "no current file after the merge";
    return merge.Done();
  }
  std::vector<std::string> Result(const std::string& name = "NEW0001.OBX") const { return SplitLines(bytes(name)); }

  PickerScript picker;
  std::unique_ptr<TQuil> quil;
};

TEST_F(ObxMergeTest, ALaterFileReplacesTheCertificateAndTheResultIsSortedAndChecked) {
  WriteRecords("AAA0001.OBX", {Obx("2010", "AD", 3, 'a'), Obx("2010", "AD", 1, 'a'), Obx("2010", "AD", 2, 'a')});
  WriteRecords("AAA0002.OBX", {Obx("2010", "AD", 2, 'b'), Obx("2010", "AD", 5, 'b')});
  const std::string firstBefore = bytes("AAA0001.OBX"), secondBefore = bytes("AAA0002.OBX");
  shared.sequenceCheckAnswers.push_back({});
  const TObxMerge::Counters done = Merge({"AAA0001.OBX", "AAA0002.OBX"});

  EXPECT_TRUE(done.written);
  EXPECT_FALSE(done.progressShown);
  EXPECT_EQ(picker.offered, (std::vector<std::string>{"AAA0001.OBX", "AAA0002.OBX"}));
  EXPECT_FALSE(picker.checkBoxVisible) << "no delete-originals box for .OBX files";
  ExpectFrontEndGolden("MERGED.OBX", bytes("NEW0001.OBX"));
  EXPECT_EQ(Result(), (std::vector<std::string>{Obx("2010", "AD", 1, 'a'), Obx("2010", "AD", 2, 'b'),
                                                Obx("2010", "AD", 3, 'a'), Obx("2010", "AD", 5, 'b')}));
  // The inputs are untouched; the result went to the sequence check, preset with its range.
  EXPECT_EQ(bytes("AAA0001.OBX"), firstBefore);
  EXPECT_EQ(bytes("AAA0002.OBX"), secondBefore);
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  EXPECT_EQ(shared.sequenceChecks[0].presetBegin, 1u);
  EXPECT_EQ(shared.sequenceChecks[0].presetEnd, 5u);
  EXPECT_TRUE(exists("NEW0001.ESQ"));
}

TEST_F(ObxMergeTest, ASingleFileIsSortedAndKeepsItsRepeatedLines) {
  WriteRecords("AAA0001.OBX", {Obx("2010", "AD", 2), Obx("2010", "AD", 1), Obx("2010", "AD", 2)});
  Merge({"AAA0001.OBX"});
  EXPECT_EQ(Result(), (std::vector<std::string>{Obx("2010", "AD", 1), Obx("2010", "AD", 2), Obx("2010", "AD", 2)}));
  EXPECT_EQ(Texts(), std::vector<std::string>{kSequenceAbortedMessage});
}

TEST_F(ObxMergeTest, OneNumberInTwoStatesIsKeptOnceTheStatesAreConfirmed) {
  WriteRecords("AAA0001.OBX", {Obx("2010", "AD", 7, 'a'), Obx("2010", "AD", 8, 'a')});
  WriteRecords("AAA0002.OBX", {Obx("2010", "BW", 7, 'b'), Obx("2010", "BW", 1, 'b')});
  dialogs.Plan(mrYes);
  Merge({"AAA0001.OBX", "AAA0002.OBX"});
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts()[0], kMergeStatesQuestion);
  EXPECT_EQ(Result(), (std::vector<std::string>{Obx("2010", "AD", 7, 'a'), Obx("2010", "AD", 8, 'a'),
                                                Obx("2010", "BW", 1, 'b'), Obx("2010", "BW", 7, 'b')}));
}

TEST_F(ObxMergeTest, DeclinedStatesOrYearsEndTheMergeWithoutAFile) {
  struct Case {
    const char* what;
    std::string secondYear, secondState;
    std::vector<int> answers;
    std::vector<std::string> texts;
    bool written;
  };
  const std::vector<Case> cases = {
      {"states declined", "2010", "BW", {mrNo}, {kMergeStatesQuestion}, false},
      {"states confirmed, years declined", "2009", "BW", {mrYes, mrNo}, {kMergeStatesQuestion, kMergeYearsQuestion}, false},
      {"years declined", "2009", "AD", {mrCancel}, {kMergeYearsQuestion}, false},
      {"years confirmed", "2009", "ad", {mrYes}, {kMergeYearsQuestion, kSequenceAbortedMessage}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file("NEW0001.OBX"));
    dialogs.requests.clear();
    for (int a : c.answers) dialogs.Plan(a);
    WriteRecords("AAA0001.OBX", {Obx("2010", "AD", 1)});
    WriteRecords("AAA0002.OBX", {Obx(c.secondYear, c.secondState, 2)});
    EXPECT_EQ(Merge({"AAA0001.OBX", "AAA0002.OBX"}).written, c.written);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(exists("NEW0001.OBX"), c.written);
  }
}

TEST_F(ObxMergeTest, TheWaysOutBeforeTheMergeWriteNothing) {
  WriteRecords("AAA0001.OBX", {Obx("2010", "AD", 1)});
  // A target that exists: the picker is never shown.
  WriteRecords("OLD0001.OBX", {Obx("2010", "AD", 9)});
  const std::string old = bytes("OLD0001.OBX");
  Merge({"AAA0001.OBX"}, "old0001");
  EXPECT_EQ(Texts(), std::vector<std::string>{kMergeTargetExists});
  EXPECT_EQ(picker.shown, 0);
  EXPECT_EQ(bytes("OLD0001.OBX"), old);
  // The picker cancelled, and OK with no file chosen.
  for (bool ok : {false, true}) {
    dialogs.requests.clear();
    picker.ok = ok;
    Merge(ok ? std::vector<std::string>{} : std::vector<std::string>{"AAA0001.OBX"});
    EXPECT_EQ(Texts(), std::vector<std::string>{kMergeCancelled});
    EXPECT_FALSE(exists("NEW0001.OBX"));
  }
  // The new-name dialog cancelled: nothing asked further.
  dialogs.requests.clear();
  const int shownBefore = picker.shown;
  TObxMerge merge(*quil);
  merge.Run();
  EXPECT_EQ(picker.shown, shownBefore);
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(quil->CurrentFileName().empty());
}

// With a file open the merge first asks to close it, in the words and caption of File > New; No
// leaves the file open and asks nothing more.
TEST_F(ObxMergeTest, AnOpenFileIsAskedAboutFirstAndNoKeepsItOpen) {
  WriteRecords("OPEN001.QIN", FixtureBatch());
  WriteRecords("AAA0001.OBX", {Obx("2010", "AD", 1)});
  Open(*quil, "OPEN001.QIN");
  ASSERT_TRUE(quil->FileIsOpen());
  const std::string open = quil->CurrentFileName();
  dialogs.requests.clear();
  dialogs.Plan(mrNo);
  TObxMerge merge(*quil);
  merge.Run();
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].text, "The File " + open + " is still open. Close it?");
  EXPECT_EQ(dialogs.requests[0].caption, "Close File: " + open);
  EXPECT_EQ(dialogs.requests[0].buttons, mbYes | mbNo);
  EXPECT_EQ(picker.shown, 0);
  EXPECT_TRUE(quil->FileIsOpen());
  EXPECT_FALSE(exists("NEW0001.OBX"));
}

TEST_F(ObxMergeTest, ACertificateThatIsNotANumberEndsTheMergeWithoutAFile) {
  WriteRecords("AAA0001.OBX", {Obx("2010", "AD", 1)});
  std::string bad = Obx("2010", "AD", 2);
  bad.replace(6, 6, "12A456");
  WriteRecords("AAA0002.OBX", {Obx("2010", "AD", 3), bad});
  EXPECT_FALSE(Merge({"AAA0001.OBX", "AAA0002.OBX"}).written);
  EXPECT_FALSE(exists("NEW0001.OBX"));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("12A456"), std::string::npos);
}

TEST_F(ObxMergeTest, EmptyLinesAndTheEndOfFileMarkAreNoRecords) {
  WriteData("AAA0001.OBX", Obx("2010", "AD", 2) + "\r\n\r\n" + Obx("2010", "AD", 1) + "\r\n");
  WriteData("AAA0002.OBX", "\r\n" + Obx("2010", "AD", 3) + "\r\n\x1a");
  Merge({"AAA0001.OBX", "AAA0002.OBX"});
  EXPECT_EQ(Result(), (std::vector<std::string>{Obx("2010", "AD", 1), Obx("2010", "AD", 2), Obx("2010", "AD", 3)}));
}

// A last line without its LF keeps no CR: the record is the one the same line with CR LF gives,
// and a last line of end-of-file marks and CRs is no record (it was merged as one, a line of
// marks that no reader of the merged file finds).
TEST_F(ObxMergeTest, ALastLineWithoutItsLineFeedIsReadAsWithIt) {
  WriteData("AAA0001.OBX", Obx("2010", "AD", 2) + "\r\n" + Obx("2010", "AD", 1) + "\r");
  WriteData("AAA0002.OBX", Obx("2010", "AD", 3) + "\r\n\x1a\x1a\r");
  Merge({"AAA0001.OBX", "AAA0002.OBX"});
  EXPECT_EQ(bytes("NEW0001.OBX"),
            Obx("2010", "AD", 1) + "\r\n" + Obx("2010", "AD", 2) + "\r\n" + Obx("2010", "AD", 3) + "\r\n");
}

// Files of `records` records of 409 bytes each, certificates from `first` on.
std::string ObxFile(int first, int records, const std::string& state = "AD") {
  std::string text;
  text.reserve(static_cast<size_t>(records) * 409);
  for (int n = 0; n < records; ++n) text += Obx("2010", state, first + n) + "\r\n";
  return text;
}

TEST_F(ObxMergeTest, TheGaugeShowsAboveOneMillionBytesWithItsCounters) {
  // 2,444 records are 999,596 bytes: with 404 bytes more the total is exactly 1,000,000.
  const std::string base = ObxFile(1, 10);  // 4,090 bytes
  const std::string second = ObxFile(11, 2434);
  ASSERT_EQ(base.size() + second.size(), 999596u);
  const std::string pad = std::string(402, 'P') + "\r\n";  // one more line of 404 bytes
  for (const auto& [extra, shown] : std::vector<std::pair<std::string, bool>>{{pad, false}, {pad + "\x1a", true}}) {
    SCOPED_TRACE(shown ? "1,000,001 bytes" : "1,000,000 bytes");
    fs::remove(file("NEW0001.OBX"));
    WriteData("AAA0001.OBX", base);
    // The padding line carries certificate 999999 of the second file.
    std::string tail = extra;
    tail.replace(0, 12, "2010AD999999");
    WriteData("AAA0002.OBX", second + tail);
    FakeProgress progress;
    const TObxMerge::Counters done = Merge({"AAA0001.OBX", "AAA0002.OBX"});
    EXPECT_EQ(done.progressShown, shown);
    EXPECT_TRUE(done.written);
    EXPECT_EQ(done.totalSize, shown ? 1000001u : 1000000u);
    EXPECT_EQ(done.estimatedTotal, shown ? 2444 : 2444);
    EXPECT_EQ(done.recordCounter, 10 + 2435);
    if (!shown) {
      EXPECT_TRUE(progress.Texts().empty());
      continue;
    }
    ASSERT_FALSE(progress.Texts().empty());
    EXPECT_EQ(progress.Record().captions.front(), kMergeProgressTitle);
    // The first record of the second file is number 11 of the base file's estimate.
    EXPECT_EQ(progress.Texts().front(), "CERT# 000011    Record # 00011 of about 02444");
    // The gauge moves only upwards, in whole percent.
    const std::vector<int>& positions = progress.Record().positions;
    int last = -1;
    for (int p : positions) {
      if (p == 0 || p == 99) continue;
      EXPECT_GT(p, last);
      last = p;
    }
    EXPECT_EQ(Result().size(), 2445u);
  }
}

TEST_F(ObxMergeTest, TheStopQuestionEndsTheMergeOnYesAndGoesOnOnNo) {
  WriteData("AAA0001.OBX", ObxFile(1, 10));
  WriteData("AAA0002.OBX", ObxFile(11, 2500));
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "Yes" : "No");
    fs::remove(file("NEW0001.OBX"));
    dialogs.requests.clear();
    dialogs.Plan(stop ? mrYes : mrNo);
    FakeProgress progress;
    progress.CancelAtText(100);
    const TObxMerge::Counters done = Merge({"AAA0001.OBX", "AAA0002.OBX"});
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts()[0], kMergeStopQuestion);
    EXPECT_EQ(done.stopped, stop);
    EXPECT_EQ(done.written, !stop);
    EXPECT_EQ(exists("NEW0001.OBX"), !stop);
    if (!stop) {
      EXPECT_EQ(Result().size(), 2510u) << "every record after the withdrawn request";
      EXPECT_EQ(done.recordCounter, 10 + 2500);
    }
  }
}

TEST(MergeRecordsTest, KeysOnYearStateAndCertificate) {
  const std::vector<std::vector<std::string>> files = {
      {"2010AD000001a", "2010AD000002a", "2009AD000001a"},
      {"2010AD000001b", "2010BW000002b"},
      {"2010ad000001c", "2010AD000002a"},
  };
  const TMergedList merged = MergeRecords(files);
  EXPECT_EQ(std::vector<std::string>(merged.begin(), merged.end()),
            (std::vector<std::string>{"2009AD000001a", "2010ad000001c", "2010AD000002a", "2010BW000002b"}));
}

}  // namespace
}  // namespace plox::quil::testing
