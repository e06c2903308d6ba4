// The first pass's files byte for byte against golden files in testdata/: the .2IN records of a
// record of each layout, the sample .10N's .2IN, .1TE and .1ST (every count of the statistics
// non-zero somewhere), the .1MS of three records, and the .3MS merged from it and a hand-written
// .2MS, whole and cut short by the mismatch line.
//
// PLOX_WRITE_GOLDEN=1 in the environment writes the files anew instead of comparing them (for a
// reviewed change of a format).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/pass1/pass1_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::FileLines;
using testing_support::kRunTime;
using testing_support::PassOutput;
using testing_support::PassRunner;
using testing_support::Vorel100;
namespace fs = std::filesystem;

fs::path GoldenPath(const std::string& name) { return fs::path(PLOX_SOURCE_DIR) / "converter" / "pass1" / "testdata" / name; }

void ExpectGolden(const std::string& name, const std::string& actual) {
  const char* write = std::getenv("PLOX_WRITE_GOLDEN");
  if (write != nullptr && std::string(write) == "1") {
    ASSERT_TRUE(WriteFileAtomically(GoldenPath(name), actual));
    return;
  }
  EXPECT_EQ(actual, FileBytes(GoldenPath(name))) << name;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

TEST(FirstPassGolden, TheRecordOfEachLayout) {
  PassRunner runner;
  runner.CopyTables();
  const PassOutput recent = runner.Run({Vorel100()
                                            .Set("cert", "000314")
                                            .Set("coder", "2")
                                            .Set("lot", "0042")
                                            .Set("shipment", "007")
                                            .Set("sex", "F")
                                            .Set("age", "1083")
                                            .Set("manner", "A")
                                            .Set("tobacco", "Y")
                                            .Set("pregnancy", "0")
                                            .Set("injuryDate", "02012003")
                                            .Set("injuryTime", "0930")
                                            .Set("injuryAtWork", "N")
                                            .Set("autopsy", "N")
                                            .Set("findings", "N")
                                            .Set("certifier", "DR MAREN COLDWATER")
                                            .Set("activity", "0")
                                            .Set("place", "A")
                                            .Set("aux", "AD-0314")
                                            .Set("part1", "905010&014/905000*108748&120")
                                            .Set("part2", "905001;>HOM")
                                            .Line()});
  ASSERT_EQ(recent.in2.size(), 1u);
  ExpectGolden("RECORD2003.2IN", CrLfLines(recent.in2));

  // The older layout: sex '1', the certifier unknown, the numeric state 05 and its letters.
  const PassOutput old = runner.Run({Vorel100(2002)
                                         .Set("state", "05")
                                         .Set("cert", "000315")
                                         .Set("sex", "1")
                                         .Set("age", "071")
                                         .Set("manner", "1")
                                         .Set("injuryDate", "11022001")
                                         .Set("injuryAtWork", "N")
                                         .Set("activity", "1")
                                         .Set("place", "L")
                                         .Set("stateData", "OLD WARD 7")
                                         .Set("part1", "905400/110200&003")
                                         .Line()});
  ASSERT_EQ(old.in2.size(), 1u);
  ExpectGolden("RECORD2002.2IN", CrLfLines(old.in2));
}

TEST(FirstPassGolden, TheSampleFile) {
  PassRunner runner;
  const PassOutput out =
      runner.RunText(FileBytes(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "ADCONV1.10N"), true, "ADCONV1");
  EXPECT_TRUE(out.shown.empty());
  ExpectGolden("ADCONV1.2IN", CrLfLines(out.in2));
  ExpectGolden("ADCONV1.1TE", CrLfLines(out.termErrors));
  ExpectGolden("ADCONV1.1ST", out.statistics);
  // Every count of the statistics but the two no record can raise (more than twelve lines: the
  // splitting never leaves more; total body burns) is above zero.
  const TPass100Counters& c = out.counters;
  for (long n : {c.recordsRead, c.recordsWritten, c.recordsRejected, c.messageLines, c.termsEntered,
                 c.dictionaryMatches, c.enteredAsNumber, c.enteredAsText, c.enteredAsQuestion, c.externalTerms,
                 c.externalMatches, c.firstAttemptMatches, c.secondAttempts, c.secondAttemptMatches, c.thirdAttempts,
                 c.thirdAttemptMatches, c.durationsAssumed, c.durationsOverridden, c.cancerWithPrimary,
                 c.oldRemoteHealed, c.congenitalMultiple, c.bothBilateral, c.rightOrLeft, c.degreeWithBurns})
    EXPECT_GT(n, 0);
  for (int reason : {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14}) EXPECT_GT(c.reasons[static_cast<size_t>(reason)], 0) << reason;
}

TEST(FirstPassGolden, StatisticsWithoutMessageFilesCountNoMessages) {
  PassRunner runner;
  const PassOutput out = runner.Run({Vorel100().Set("part1", "102310").Line()}, false);
  EXPECT_TRUE(out.messages.empty());
  EXPECT_NE(out.statistics.find("\r\n\r\n     0  NUMBER MESSAGE RECORDS CREATED\r\n"), std::string::npos);
}

class MessageFilesGolden : public ::testing::Test {
 protected:
  // Three records into .1MS.
  void SetUp() override {
    const PassOutput out = runner.Run({Vorel100().Set("cert", "000001").Set("part1", "113872;HEART FAILURE&012").Line(),
                                       Vorel100().Set("cert", "000002").Set("part1", "OLD MYOCARDIAL INFARCTION").Line(),
                                       Vorel100().Set("cert", "000003").Set("part1", "ZORBLAX").Set("part2", ">HOM").Line()},
                                      true, "THREE01");
    messages = runner.Data() / "THREE01.1MS";
  }
  std::string Merge(const std::string& twoMs) {
    EXPECT_TRUE(WriteFileAtomically(runner.Data() / "THREE01.2MS", twoMs));
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    EXPECT_TRUE(TPass100::MergeMessageFiles(messages, runner.Data() / "THREE01.2MS", runner.Data() / "THREE01.3MS",
                                            "THREE01.10N", [] { return kRunTime; }));
    EXPECT_TRUE(dialogs.Texts().empty());
    return FileBytes(runner.Data() / "THREE01.3MS");
  }
  PassRunner runner;
  fs::path messages;
};

TEST_F(MessageFilesGolden, ThreeRecords) {
  ExpectGolden("THREE01.1MS", FileBytes(messages));
  ExpectGolden("THREE01.3MS", Merge(FileBytes(GoldenPath("THREE01.2MS"))));
}

TEST_F(MessageFilesGolden, AMissingCertificateCutsTheMergeShort) {
  // The .2MS lacks the second certificate: the listing stops there with the mismatch line.
  std::string twoMs;
  for (const std::string& line : FileLines(GoldenPath("THREE01.2MS")))
    if (line.compare(6, 6, "000002") != 0) twoMs += line + "\r\n";
  ExpectGolden("THREE01CUT.3MS", Merge(twoMs));
}

// Message files far larger than the blocks the merge reads and writes: 3,000 certificates, each
// the lines of one of the three recorded certificates under its own number, give the recorded
// listing's blocks in turn under the new numbers, none lost, doubled or cut at a block's edge.
TEST_F(MessageFilesGolden, ALargeBatchMergesWhole) {
  auto renumbered = [](const std::string& line, const std::string& number) {
    std::string out = line;
    out.replace(6, 6, number);
    return out;
  };
  const std::vector<std::string> one = FileLines(messages);
  const std::vector<std::string> two = FileLines(GoldenPath("THREE01.2MS"));
  const std::string golden = FileBytes(GoldenPath("THREE01.3MS"));
  const std::string heading = "YEAR STATE CERT_#  * FREE FORMAT TERMS\r\n";
  const size_t bodyStart = golden.find(heading) + heading.size();
  std::vector<size_t> starts;  // where the listing's block of each recorded certificate begins
  for (const char* cert : {"000001", "000002", "000003"}) {
    starts.push_back(golden.find("\r\n2003  AD  " + std::string(cert) + " 0", bodyStart));
    ASSERT_NE(starts.back(), std::string::npos);
  }
  starts.push_back(golden.size());
  std::vector<std::string> blocks;
  for (size_t i = 0; i < 3; ++i) blocks.push_back(golden.substr(starts[i], starts[i + 1] - starts[i]));
  std::string oneMs;
  std::string twoMs;
  std::string expected = golden.substr(0, bodyStart);
  for (int k = 1; k <= 3000; ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", k);
    const std::string cert(1, static_cast<char>('1' + (k - 1) % 3));
    for (const std::string& line : one)
      if (line.compare(6, 6, "00000" + cert) == 0) oneMs += renumbered(line, number) + "\r\n";
    for (const std::string& line : two)
      if (line.compare(6, 6, "00000" + cert) == 0) twoMs += renumbered(line, number) + "\r\n";
    std::string block = blocks[static_cast<size_t>((k - 1) % 3)];
    for (size_t at = block.find("AD  00000" + cert); at != std::string::npos; at = block.find("AD  00000" + cert, at + 10))
      block.replace(at + 4, 6, number);
    expected += block;
  }
  EXPECT_TRUE(WriteFileAtomically(messages, oneMs));
  const std::string merged = Merge(twoMs);
  ASSERT_EQ(merged.size(), expected.size());
  EXPECT_TRUE(merged == expected);
}

TEST_F(MessageFilesGolden, AFileThatCannotBeOpenedMakesNoListing) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  EXPECT_FALSE(TPass100::MergeMessageFiles(messages, runner.Data() / "NONE.2MS", runner.Data() / "THREE01.3MS",
                                           "THREE01.10N", [] { return kRunTime; }));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Error opening files.  No .3MS created."});
  EXPECT_FALSE(fs::exists(runner.Data() / "THREE01.3MS"));
}

TEST(MessageFiles, MoreThan99MessagesOfARecordAreNumbered99) {
  PassRunner runner;
  std::string terms;
  for (int i = 0; i < 9; ++i) terms += (i ? ";" : "") + std::string("PNEUMONIAS");  // four messages each
  const std::string many = terms + "/" + terms + "/" + terms;
  const PassOutput out = runner.Run({Vorel100().Set("part1", many).Line()});
  ASSERT_GT(out.messages.size(), 99u);
  EXPECT_EQ(out.messages[98].substr(12, 3), "991");
  EXPECT_EQ(out.messages.back().substr(12, 3), "991");
  EXPECT_EQ(out.messages[8].substr(12, 3), "091");
}

}  // namespace
}  // namespace plox::vorel200
