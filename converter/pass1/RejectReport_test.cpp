/*
 * Runs the reject report formatter on files written to a temporary folder and compares the report
 * left beside them with golden files or expected lines. The file name string is both input and
 * output: after a successful call it holds the report's name, with the extension .RPT. Dialog
 * messages go to a fake, so the tests can check what was said, or that nothing was.
 */
#include "converter/pass1/RejectReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox::vorel200 {
namespace {

namespace fs = std::filesystem;

// The reports the formatter must write, byte for byte.
std::string Golden(const char* name) {
  return FileBytes(fs::path(PLOX_SOURCE_DIR) / "converter" / "pass1" / "testdata" / name);
}

// A fictional QIN reject record of 261 characters: identification, the three codes of columns 42
// to 44, the underlying cause at 45 and the codes from column 50.
std::string Reject(const std::string& state, int certificate, char intent, char reject, char place,
                   const std::string& cause, const std::string& codes) {
  // The fields are written over 261 blanks, so the length holds only while they fit: codes can
  // take at most 211 characters from column 50.
  std::string record(261, ' ');
  char number[16];
  // Certificate 101 becomes "000101"; a seven-digit number would push the columns after it to the
  // right.
  std::snprintf(number, sizeof number, "%06d", certificate);
  record.replace(0, 4, "2009");
  record.replace(4, 2, state);
  record.replace(6, 6, number);
  record.replace(12, 9, "30042100B");
  record[42] = intent;
  record[43] = reject;
  record[44] = place;
  record.replace(45, cause.size(), cause);
  record.replace(50, codes.size(), codes);
  return record;
}

class RejectReportTest : public ::testing::Test {
 protected:
  FakeUserDialogs messages;
  ScopedUserDialogs scoped{messages};
  TestFolder dir;
};

TEST_F(RejectReportTest, TwentySixRejectsMakeTwoPagesEachUnderItsHeading) {
  std::string rejects;
  for (int i = 1; i <= 26; ++i) {
    const std::string state = i <= 25 ? "ZA" : "QB";
    // Record 26 has state QB, certificate 126, reject code '2' and ten asterisks, as 26 % 4 is 2;
    // intent and place stay blank because neither 3 nor 5 divides 26.
    rejects += Reject(state, 100 + i, i % 3 == 0 ? '1' : ' ', static_cast<char>('0' + i % 4), i % 5 == 0 ? '9' : ' ',
                      "I219 ", "I219 I10  E119 " + std::string(static_cast<size_t>(i % 4) * 5, '*')) +
               "\r\n";
  }
  ASSERT_TRUE(WriteFileAtomically(dir / "B1.VRJ", rejects));
  std::string name = (dir / "B1.VRJ").string();
  // The heading names the reject file by its full name: the golden's placeholder.
  EXPECT_TRUE(FormatRejectFile(name));
  EXPECT_EQ(name, (dir / "B1.RPT").string());
  std::string expected = Golden("REJECTS26.RPT");
  const std::string placeholder = "<REJECT FILE>";
  // The search resumes at the start of the inserted path; it ends because that path does not
  // contain the placeholder.
  for (size_t at = expected.find(placeholder); at != std::string::npos; at = expected.find(placeholder, at)) {
    expected.replace(at, placeholder.size(), (dir / "B1.VRJ").string());
  }
  EXPECT_EQ(FileBytes(dir / "B1.RPT"), expected);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(RejectReportTest, AnEmptyRejectFileGivesOnlyTheFormFeed) {
  ASSERT_TRUE(WriteFileAtomically(dir / "B1.2RJ", ""));
  std::string name = (dir / "B1.2RJ").string();
  EXPECT_TRUE(ShowRejectReport(name));
  EXPECT_EQ(FileBytes(dir / "B1.RPT"), Golden("EMPTY.RPT"));
  EXPECT_EQ(Golden("EMPTY.RPT"), "\f");
}

TEST_F(RejectReportTest, AShortRecordLeavesWhatItLacksBlank) {
  // The record has only 15 characters, so the code columns from 42 on do not exist in it.
  ASSERT_TRUE(WriteFileAtomically(dir / "b1.vrj", "2009ZA000042   \r\n"));
  std::string name = (dir / "b1.vrj").string();
  EXPECT_TRUE(FormatRejectFile(name));
  const std::string report = FileBytes(dir / "b1.RPT");
  EXPECT_NE(report.find("STATE CODE:  ZA\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nZA 000042" + std::string(290, ' ') + "\r\n\r\n\f"), std::string::npos) << report;
}

TEST_F(RejectReportTest, OnlyRejectFilesAreFormattedAndAMissingOneLeavesTheOldReport) {
  ASSERT_TRUE(WriteFileAtomically(dir / "B1.QIN", Reject("ZA", 1, ' ', '1', ' ', "I219 ", "I219 ") + "\r\n"));
  std::string name = (dir / "B1.QIN").string();
  EXPECT_FALSE(FormatRejectFile(name));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"File extension must be .2RJ or .VRJ."});
  EXPECT_FALSE(fs::exists(dir / "B1.RPT"));

  // Only the report exists, without a B2.VRJ, so success here means that the older report is
  // offered unchanged.
  ASSERT_TRUE(WriteFileAtomically(dir / "B2.RPT", "an older report"));
  name = (dir / "B2.VRJ").string();
  EXPECT_TRUE(ShowRejectReport(name));
  EXPECT_EQ(name, (dir / "B2.RPT").string());
  EXPECT_EQ(FileBytes(dir / "B2.RPT"), "an older report");
  name = (dir / "B3.VRJ").string();
  EXPECT_FALSE(ShowRejectReport(name));
  // B3 has neither reject file nor report: the call fails without a message, and the one counted
  // is still the refusal of B1.QIN.
  EXPECT_EQ(messages.Texts().size(), 1u);
}

}  // namespace
}  // namespace plox::vorel200
