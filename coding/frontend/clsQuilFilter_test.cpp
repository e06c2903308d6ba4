// The query filter over fixture batches: the checks in their order (refused names and values
// touching no file), the ranges of the three operators over the input's coded causes (five cause
// lines and Part II) and the .OBX entity-axis codes, the result and index files with their .$AK
// rotation, the offer to open a new input, and a failed replacement reported.
#include "coding/frontend/clsQuilFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coding/frontend/quil_frontend_test_support.h"
#include "common/tables/tables_test_support.h"

namespace plox::quil::testing {
namespace {

using tables_testing::FolderContents;

// An .OBX record of 407 characters whose entity-axis items carry `codes` (item 0 first).
std::string ObxWithCodes(int certificate, const std::vector<std::string>& codes) {
  // The number may have at most six digits, since the padding is 6 minus their count: 3 gives
  // "2010AD000003", with the state at offset 4 and the certificate number at offset 6.
  std::string digits = std::to_string(certificate);
  std::string line = "2010AD" + std::string(6 - digits.size(), '0') + digits;
  line.resize(407, '.');
  for (size_t i = 0; i < 20; ++i) {
    std::string code = i < codes.size() ? codes[i] : "";
    // Cut or padded to exactly five characters, so that the replace below keeps the record at 407;
    // an empty code leaves a blank item, and item 19 lands at 57 + 8 x 19 = 209.
    code.resize(5, ' ');
    line.replace(57 + 8 * i, 5, code);
  }
  return line;
}

// Each test starts with a batch ABC1234.QIN of seven records whose certificate numbers count from
// 000001, so Records()[3] is certificate 000004. Answers to the dialogs are planned before a
// search; the tests then compare the texts shown and the files left in the data folder.
class FilterTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    WriteRecords("ABC1234.QIN", Records());
  }
  static std::vector<std::string> Records() {
    return FixtureRecords({"I210 /I10", "I219", "I22", "E119 /I2", "I2999", "J189 *I21", "I500 &I10"});
  }
  // A filter over the batch with the choices of a search.
  TQuilFilter Filter(int area, int op, const std::string& v1, const std::string& v2 = "",
                     const std::string& name = "QUERY1", bool listOnly = true) {
    TQuilFilter filter(file("ABC1234.QIN").string());
    // The item index is set before its handler is called, because the handler takes no argument
    // and works from the object's own fields; the kind label and the visibility of value 2 follow
    // from these two calls.
    filter.searchArea = area;
    filter.cbSearchArea1Change();
    filter.op = op;
    filter.cbOperator1Change();
    filter.value1 = v1;
    filter.value2 = v2;
    filter.fileName = name;
    filter.listOnly = listOnly;
    return filter;
  }
  // The certificate numbers of a result file.
  std::vector<std::string> Certificates(const std::string& name) const {
    std::vector<std::string> out;
    // The certificate number is characters 6 to 11 of a record of either kind, so the same helper
    // would read .QIN and .OBX results.
    for (const std::string& line : SplitLines(bytes(name))) out.push_back(line.substr(6, 6));
    return out;
  }
};

TEST_F(FilterTest, TheChecksComeInOrderAndARefusalTouchesNoFile) {
  // Written before the snapshot below, so that the last case finds an existing output and the
  // refusal must leave its old content in place.
  WriteData("QUERY2.QIN", "old\r\n");
  struct Case {
    const char* what;
    int area, op;
    std::string v1, v2, name;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no area", kAreaNone, kEquals, "I21", "", "QUERY1", kNoAreaMessage},
      {"no operator", kAreaQin, kOperatorNone, "I21", "", "QUERY1", kNoOperatorMessage},
      {"blank code", kAreaQin, kEquals, "     ", "", "QUERY1", kNoCodeMessage},
      {"an apostrophe", kAreaQin, kEquals, "I2'", "", "QUERY1", kInvalidCodeMessage},
      {"an expression", kAreaQin, kEquals, "I2.OR.", "", "QUERY1", kInvalidCodeMessage},
      {"an inner blank", kAreaQin, kEquals, "I2 1", "", "QUERY1", kInvalidCodeMessage},
      {"a bad second value", kAreaQin, kBetween, "I21", "I2'", "QUERY1", kInvalidCodeMessage},
      {"five digits", kAreaQin, kEquals, "12345", "", "QUERY1", kInvalidCodeMessage},
      {"no name", kAreaQin, kEquals, "I21", "", "   ", kNoFileNameMessage},
      {"dot dot", kAreaQin, kEquals, "I21", "", "..", kInvalidFileNameMessage},
      {"a separator", kAreaQin, kEquals, "I21", "", "a/b", kInvalidFileNameMessage},
      {"the batch's own name", kAreaQin, kEquals, "I21", "", "abc1234", kInvalidFileNameMessage},
      {"nine characters", kAreaQin, kEquals, "I21", "", "QUERY1234", kInvalidFileNameMessage},
      {"no .OBX", kAreaObx, kEquals, "I21", "", "QUERY1",
       "File " + file("ABC1234.OBX").string() + " does not Exist.\nQuery Aborted"},
      {"an existing output kept", kAreaQin, kEquals, "I21", "", "query2", kQueryCancelledMessage},
  };
  const auto before = FolderContents(data());
  // The answer No is meant for the replace question of the last case. Requests are cleared at the
  // start and planned answers at the end, so neither a text nor an unused answer of one case can
  // reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.requests.clear();
    dialogs.Plan(mrNo);
    TQuilFilter filter = Filter(c.area, c.op, c.v1, c.v2, c.name);
    filter.btnSearchClick();
    // Stops the test here when no text was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), c.message);
    EXPECT_FALSE(filter.CloseRequested());
    // The whole folder is compared, so a work file left behind would fail the case as much as a
    // changed batch.
    EXPECT_EQ(FolderContents(data()), before);
    dialogs.planned.clear();
  }
}

TEST_F(FilterTest, TheOperatorsOverTheCodedCauses) {
  struct Case {
    const char* what;
    int op;
    std::string v1, v2;
    std::vector<std::string> found;
  };
  // The comparison is by text, not by number. Between I22 and I500 takes I2999, because its third
  // character 9 is above 2, but not I219, whose 1 is below 2, nor I2, which is a prefix of I22 and
  // so sorts before it; J189 lies above I500. Equals I21 passes over I210 and I219 and finds only
  // the sixth record. The lower-case i21 must find the same codes as I21.
  const std::vector<Case> cases = {
      {"begins with I21", kBeginsWith, "i21", "", {"000001", "000002", "000006"}},
      {"begins with I2 finds I2999 and I2", kBeginsWith, "I2", "", {"000001", "000002", "000003", "000004", "000005", "000006"}},
      {"equals I21 is not I2; Part II after the asterisk", kEquals, "I21", "", {"000006"}},
      {"between with one value equals", kBetween, "I10", "     ", {"000001", "000007"}},
      {"between", kBetween, "I22", "I500", {"000003", "000005", "000007"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TQuilFilter filter = Filter(kAreaQin, c.op, c.v1, c.v2, "RESULT", false);
    dialogs.Plan(mrOk);  // the count
    dialogs.Plan(mrNo);  // not opened
    filter.btnSearchClick();
    EXPECT_EQ(Certificates("RESULT.QIN"), c.found);
    EXPECT_EQ(filter.LastCount(), static_cast<int>(c.found.size()));
    // Texts pile up over the cases, so they are counted from the end: the question whether to open
    // the file comes last and the count just before it.
    EXPECT_EQ(Texts()[Texts().size() - 2], FormatText("Query File Created.  %d records found. ", static_cast<int>(c.found.size())));
    EXPECT_EQ(Texts().back(), "File " + file("RESULT.QIN").string() + " has been created.  Open this file?");
    dialogs.planned.clear();
    // Planned after the clear and before the next round's two answers, because answers are used in
    // order: Yes to replacing the file, then the count, then No to opening it.
    dialogs.Plan(mrYes);  // the next search replaces RESULT.QIN
  }
}

TEST_F(FilterTest, TheCauseAreaIsReadAsFarAsItsCodesGo) {
  // In the first record the six-character I21123 ends the reading, so the I219 behind it must not
  // be found.
  std::vector<std::string> records = FixtureRecords({"E119 I21123 I219", "E119", "E119", "E119", "E119"});
  // Past the 120 characters of the coded causes lies no code.
  records[1].replace(175, 4, "I219");
  // Nine codes on a line: the reading stops at the ninth, so neither it nor a code after it is
  // searched; eight codes leave the reading going on to Part II.
  const auto codes = [](std::string text) {
    text.resize(120, ' ');
    return text;
  };
  // All 120 characters are replaced by text padded to the same length, which removes the E119 of
  // the fixture and keeps the later offsets of the record in place.
  records[2].replace(50, 120, codes("A01 A02 A03 A04 A05 A06 A07 A08 I219"));
  records[3].replace(50, 120, codes("A01 A02 A03 A04 A05 A06 A07 A08 A09 *I219"));
  records[4].replace(50, 120, codes("A01 A02 A03 A04 A05 A06 A07 A08 *I219"));
  WriteRecords("ABC1234.QIN", records);
  TQuilFilter filter = Filter(kAreaQin, kEquals, "I219", "", "RESULT");
  filter.btnSearchClick();
  EXPECT_EQ(Certificates("RESULT.QIN"), std::vector<std::string>{"000005"});
  filter.value1 = "E119";
  // RESULT.QIN exists from the search before, so this one asks whether to replace it. E119 is then
  // left only in the first two records, as the other three had their cause area overwritten.
  dialogs.Plan(mrYes);
  filter.btnSearchClick();
  EXPECT_EQ(Certificates("RESULT.QIN"), (std::vector<std::string>{"000001", "000002"}));

  const TFilterCodeGrid grid = QinCodeGrid(records[0]);
  EXPECT_EQ(grid.counts[0], 1) << "a six-character code ends the reading; the code before it stays";
  EXPECT_EQ(grid.cells[0][0], "E119");
}

TEST_F(FilterTest, TheFiveCauseLinesAndPartIIAreSearchedButNoSixthLine) {
  // The fifth "/" ends the reading: a code after it is never searched; the codes of the fifth
  // line, and those of Part II after five lines, are.
  WriteRecords("ABC1234.QIN", FixtureRecords({"A01 /A02 /A03 /A04 /I219 /I10", "A01 /A02 /A03 /A04 /A05*I10"}));
  struct Case {
    const char* what;
    std::string code;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"a code on the fifth line", "I219", {"000001"}},
      {"a code on the sixth line is not searched; one in Part II is", "I10", {"000002"}},
      {"the first line", "A01", {"000001", "000002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TQuilFilter filter = Filter(kAreaQin, kEquals, c.code, "", "RESULT", false);
    dialogs.Plan(mrOk);  // the count
    dialogs.Plan(mrNo);  // not opened
    filter.btnSearchClick();
    EXPECT_EQ(Certificates("RESULT.QIN"), c.found);
    dialogs.planned.clear();
    dialogs.Plan(mrYes);  // the next search replaces RESULT.QIN
  }
  // Rows count from 0, so the fifth cause line is row 4 and Part II is row 5. The zero there shows
  // that the I10 after the fifth "/" is dropped and does not slip into Part II.
  const TFilterCodeGrid grid = QinCodeGrid(FixtureRecords({"A01 /A02 /A03 /A04 /I219 /I10"})[0]);
  EXPECT_EQ(grid.counts[4], 1);
  EXPECT_EQ(grid.cells[4][0], "I219");
  EXPECT_EQ(grid.counts[5], 0);
}

TEST_F(FilterTest, ResultIndexAndTheirEarlierVersions) {
  for (int search = 1; search <= 3; ++search) {
    SCOPED_TRACE(search);
    // The first search finds no QUERY1.QIN and asks nothing; from the second on, the replace
    // question needs its Yes.
    if (search > 1) dialogs.Plan(mrYes);
    TQuilFilter filter = Filter(kAreaQin, kBeginsWith, search == 3 ? "E11" : "I21");
    filter.btnSearchClick();
    EXPECT_EQ(Texts().back(), FormatText("Query File Created.  %d records found. ", search == 3 ? 1 : 3));
  }
  // The result of the third search, the second as .$AK (the first deleted before it).
  const std::vector<std::string> records = Records();
  // E11 matches only the fourth record, E119. Result and index rotate separately: the result under
  // the name entered, the index under the batch's name, so each has a .$AK of its own.
  EXPECT_EQ(bytes("QUERY1.QIN"), CrLfLines({records[3]}));
  EXPECT_EQ(bytes("QUERY1.$AK"), CrLfLines({records[0], records[1], records[5]}));
  EXPECT_EQ(bytes("ABC1234.QDX"), "AD 000004\r\n");
  EXPECT_EQ(bytes("ABC1234.$AK"), "AD 000001\r\nAD 000002\r\nAD 000006\r\n");
  EXPECT_FALSE(exists("ABC1234.QR1"));
  EXPECT_FALSE(exists("QUERY1.QDX"));
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines(records));
}

TEST_F(FilterTest, TheObxAreaSearchesEveryItemAndKeepsWholeRecords) {
  std::vector<std::string> codes(20, "");
  // The last of the 20 items, so a search that stops early would lose the third record.
  codes[19] = "I219";
  const std::string last = ObxWithCodes(3, codes);
  WriteRecords("ABC1234.OBX", {ObxWithCodes(1, {"E119", "I10"}), ObxWithCodes(2, {"I21"}), last});
  TQuilFilter filter = Filter(kAreaObx, kBeginsWith, "I21", "", "OBXQ", false);
  EXPECT_EQ(filter.KindLabel(), ".OBX");
  filter.btnSearchClick();
  EXPECT_EQ(bytes("OBXQ.OBX"), CrLfLines({ObxWithCodes(2, {"I21"}), last}));
  // The whole list is compared, so one more dialog, such as the question to open the file, would
  // fail here.
  EXPECT_EQ(Texts(), std::vector<std::string>{"Query File Created.  2 records found. "}) << "no offer to open";
  EXPECT_FALSE(filter.CloseRequested());

  TQuilFilter index = Filter(kAreaObx, kEquals, "I10", "", "OBXI");
  index.btnSearchClick();
  EXPECT_EQ(bytes("ABC1234.QDX"), "AD 000001\r\n") << "the index under the batch's name";
}

TEST_F(FilterTest, ANewInputCanBecomeTheCurrentFile) {
  TQuilFilter filter = Filter(kAreaQin, kEquals, "I22", "", "NEWQ", false);
  EXPECT_EQ(filter.ReturnFileName(), file("ABC1234.QIN").string());
  // The first answer closes the count message, the second accepts the new file; only that Yes
  // changes the returned name and asks the form to close.
  dialogs.Plan(mrOk);
  dialogs.Plan(mrYes);
  filter.btnSearchClick();
  EXPECT_TRUE(filter.CloseRequested());
  EXPECT_EQ(filter.ReturnFileName(), file("NEWQ.QIN").string());
  EXPECT_FALSE(exists("ABC1234.QDX")) << "no index for a new file";
}

TEST_F(FilterTest, ClearReturnsToTheBlankChoices) {
  TQuilFilter filter = Filter(kAreaObx, kBetween, "I21", "I22");
  EXPECT_TRUE(filter.Value2Visible());
  filter.btnClearClick();
  EXPECT_FALSE(filter.Value2Visible());
  EXPECT_EQ(filter.value1, kFilterBlankValue);
  EXPECT_EQ(filter.value2, kFilterBlankValue);
  // Value 1 is blank by now too, so this text also shows that the area is checked before the code.
  filter.btnSearchClick();
  EXPECT_EQ(Texts(), std::vector<std::string>{kNoAreaMessage});
}

// The .$AK name is taken by a directory with another one inside it; a plain remove fails on a
// directory that is not empty, so the old result cannot be moved aside.
TEST_F(FilterTest, AFailedReplacementIsReportedAndTheEarlierResultStays) {
  TQuilFilter first = Filter(kAreaQin, kEquals, "I22");
  first.btnSearchClick();
  const std::string result = bytes("QUERY1.QIN");
  // An earlier version that cannot be deleted.
  fs::create_directories(file("QUERY1.$AK") / "held");
  // The first search succeeded and showed the created text; without this clear the loop below
  // would find it and fail.
  dialogs.requests.clear();
  dialogs.Plan(mrYes);
  TQuilFilter second = Filter(kAreaQin, kEquals, "I10");
  second.btnSearchClick();
  EXPECT_EQ(Texts().back(), kFilterRenameFailedMessage);
  for (const std::string& text : Texts()) EXPECT_EQ(text.find(kQueryCreatedText), std::string::npos);
  EXPECT_EQ(bytes("QUERY1.QIN"), result);
  // The work file must be gone even though it never took the result's name.
  EXPECT_FALSE(exists("ABC1234.QR1"));
}

TEST(FilterSwapTest, TheTargetKeepsItsEarlierContentAsAK) {
  TestFolder folder;
  const fs::path source = folder.path() / "A.QR1", target = folder.path() / "A.QIN";
  ASSERT_TRUE(WriteFileAtomically(source, "new"));
  // Neither file name is swapped here: source and target are the same path, and it does not exist
  // yet, so equal paths must count as success without a file.
  EXPECT_TRUE(TQuilFilter::SwapSelectionFiles(target, target));
  EXPECT_TRUE(TQuilFilter::SwapSelectionFiles(source, target));
  EXPECT_FALSE(fs::exists(folder.path() / "A.$AK"));
  // The first swap moved the source away, so it has to be written again before the second.
  ASSERT_TRUE(WriteFileAtomically(source, "newer"));
  EXPECT_TRUE(TQuilFilter::SwapSelectionFiles(source, target));
  EXPECT_EQ(FileBytes(target), "newer");
  EXPECT_EQ(FileBytes(folder.path() / "A.$AK"), "new");
  // A missing source must give false and leave the target's content under its own name, not only
  // as .$AK.
  EXPECT_FALSE(TQuilFilter::SwapSelectionFiles(folder.path() / "MISSING", target));
  EXPECT_EQ(FileBytes(target), "newer") << "the earlier file back under its name";
}

}  // namespace
}  // namespace plox::quil::testing
