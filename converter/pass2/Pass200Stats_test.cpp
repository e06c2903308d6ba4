/*
 * Compares the statistics summary with a golden file and with single lines worked out by hand,
 * then checks the reset and two failures of the writer. KnownRun loads one record for the heading
 * values and sets the counters directly, so the expected numbers do not depend on the conversion
 * rules. Run.Open must come before WriteStats200 when a file is wanted; the failure test leaves it
 * out on purpose.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/platform/atomic_file.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Pass2In;
using testing_support::Pass2Run;
namespace fs = std::filesystem;

// The path leads into the source tree, so the result does not depend on the folder the test is
// started from.
fs::path Golden(const std::string& name) { return fs::path(PLOX_SOURCE_DIR) / "converter" / "pass2" / "testdata" / name; }

// Known counters of a run: 200 records read, 190 written, 10 rejected.
void KnownRun(Pass2Run& run) {
  run.Load(Pass2In().Set("year", "2003").Set("lot", "0042").Set("coder", "4").Line());
  TPass200Counts& c = run.p->counts;
  c.recordsRead = 200;
  c.recordsWritten = 190;
  c.recordsRejected = 10;
  c.messageLines = 4321;
  // The reject lines add up to the ten rejected records: 3 + 1 + 5 + 1.
  c.rejectLines[1] = 3;
  c.rejectLines[2] = 1;
  c.rejectLines[8] = 5;
  c.rejectLines[16] = 1;
  c.Record(RecordCount::kCodingChange) = 37;
  c.Record(RecordCount::kSuicide) = 2;
  c.Record(RecordCount::kMoreThan5Lines) = 1;
  c.rules[1] = 12;
  // As many as the records read, which gives the line with 100.00%.
  c.rules[30] = 200;
  c.rules[60] = 1;
}

TEST(Pass200Stats, TheStatisticsFileLineForLine) {
  Pass2Run run;
  run.Open();
  KnownRun(run);
  EXPECT_EQ(WriteStats200(*run.p), 1);
  EXPECT_FALSE(run.p->files.statistics.IsOpen()) << "closed by the writer";
  const std::string written = run.File("B1.2ST");
  // With this variable set, the golden file is replaced by the present output, and the comparison
  // that follows then holds by itself. Look through the changed file before keeping it.
  if (std::getenv("PLOX_WRITE_GOLDEN") != nullptr) {
    ASSERT_TRUE(WriteFileAtomically(Golden("RUN200.2ST"), written));
  }
  EXPECT_EQ(written, FileBytes(Golden("RUN200.2ST")));

  const std::vector<std::string> lines = run.Lines("B1.2ST");
  // Finds the first line that holds the text anywhere, not just at its start. With no match it
  // returns an empty string, which fails the comparison.
  const auto line = [&](std::string_view start) {
    for (const std::string& l : lines) {
      if (l.find(start) != std::string::npos) return l;
    }
    return std::string();
  };
  EXPECT_EQ(line("TOTAL RECORDS REJECTED"), "       TOTAL RECORDS REJECTED                             10      5.00%");
  EXPECT_EQ(line("RECORDS COMPLETELY PROCESSED"), "       RECORDS COMPLETELY PROCESSED                      190     95.00");
  // The leading blank keeps the search from stopping at a line whose number merely ends in 2.
  EXPECT_EQ(line(" 2. SEX: RECODE FOR FEMALE"), "          2. SEX: RECODE FOR FEMALE                        0      0.00%");
  EXPECT_EQ(line("30. NON-MET CA"), "         30. NON-MET CA: 170,171,172,173,191,192/SEC     200    100.00%");
  EXPECT_EQ(line("RUNDATE"), std::string(55, ' ') + "RUNDATE 10/07/2010");
  EXPECT_EQ(line("NUMBER MESSAGE RECORDS CREATED"), "  4321  NUMBER MESSAGE RECORDS CREATED");
  EXPECT_EQ(written.find('\n') , 1u);
  EXPECT_EQ(written.substr(0, 2), "\r\n") << "every item starts with a line end";
}

TEST(Pass200Stats, TheResetClearsEveryCounterAndTheHeading) {
  Pass2Run run;
  // Fills the counters first, so the zeros checked below come from the reset.
  KnownRun(run);
  ResetPass200Counts(*run.p);
  const TPass200Counts& c = run.p->counts;
  EXPECT_EQ(c.recordsRead + c.recordsWritten + c.recordsRejected + c.messageLines, 0);
  for (long n : c.rejectLines) EXPECT_EQ(n, 0);
  for (long n : c.records) EXPECT_EQ(n, 0);
  for (long n : c.rules) EXPECT_EQ(n, 0);
  EXPECT_FALSE(run.p->heading.taken);
  const std::string text = Stats200Text(*run.p);
  // The label has 18 characters and is padded to 47, which leaves 29 blanks. The 0 then stands in
  // a column of six, after five more. Stats200Text still has plain line feeds here.
  EXPECT_NE(text.find("TOTAL RECORDS READ" + std::string(29 + 5, ' ') + "0\n"), std::string::npos);
  EXPECT_NE(text.find("0.00%"), std::string::npos) << "no division by zero";
}

TEST(Pass200Stats, AStatisticsFileNotOpenOrNotWritten) {
  Pass2Run run;
  KnownRun(run);
  EXPECT_EQ(WriteStats200(*run.p), 0);
  EXPECT_EQ(run.dialogs.Texts(), std::vector<std::string>{"Error writing to stat file.\nFile not open"});

  // On Linux /dev/full can be opened, but writing to it fails with "No space left on device".
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  run.p->files.statistics.UseStream(full);
  // Statistics that could not be written fail the pass.
  EXPECT_EQ(WriteStats200(*run.p), 0);
  std::fclose(full);
  // The first text is the one from the file that was not open, so the new message is at index 1.
  ASSERT_EQ(run.dialogs.Texts().size(), 2u);
  EXPECT_EQ(run.dialogs.Texts()[1], "Error writing to stat file No space left on device");
}

}  // namespace
}  // namespace plox::vorel200
