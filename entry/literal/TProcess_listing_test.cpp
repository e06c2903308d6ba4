// The error listing: heading lines, certificate headings and entries, paging, statistics and
// percentages, a long listing, a listing that cannot be created, a cancelled run's listing, and
// the removal of a run's old listing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "entry/literal/process_test_support.h"

namespace plox::testing_support {
namespace {

class ListingTest : public ProcessTest {
 protected:
  std::filesystem::path Path() const { return dir.path() / "BATCH01.DBF"; }
  std::string Bytes() const {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(TProcessCoder::ListingPath(Path()), bytes));
    return bytes;
  }
  void Start() {
    coder.BuildListingHeading(Path(), "12/31/03");
    ASSERT_TRUE(coder.CreateListing(Path()));
  }

  TestFolder dir;
  TProcessCoder coder;
};

TEST_F(ListingTest, PercentComplete) {
  struct Case {
    long incomplete, processed;
    int percent;
  } cases[] = {{1, 200, 99}, {3, 200, 99}, {5, 200, 98}, {0, 0, 100}, {0, 10, 100}, {10, 10, 0}, {1, 3, 67}};
  for (const Case& c : cases)
    EXPECT_EQ(TProcessCoder::PercentComplete(c.incomplete, c.processed), c.percent) << c.incomplete << "/" << c.processed;
}

TEST_F(ListingTest, AllCodedGivesHeadingsAndStatisticsOnly) {
  Start();
  coder.WriteListingHeading();
  coder.TermsProcessed = 7;
  ASSERT_TRUE(coder.FinishListing(3));
  const std::string heading = std::string(29, ' ') + "OmniVOREL ERROR LISTING" + std::string(28, ' ') + "\r\n\r\n" +
                              ListingFileLine(Path(), "12/31/03") + "\r\n" + "STATE: NY" +
                              std::string(51, ' ') + "DATA YEAR: 2003     \r\n" + "LOT NO: 0042" +
                              std::string(68, ' ') + "\r\n";
  EXPECT_EQ(Bytes(), heading + "\f\r\n" + heading +
                         "\r\n            Records  Terms   \r\n\r\n"
                         "Processed         3      7\r\n"
                         "Complete          3      7\r\n"
                         "Incomplete        0      0\r\n"
                         "% Complete      100%   100%\r\n\r\n");
}

TEST_F(ListingTest, ALongPathCoversTheRunDate) {
  // 61 characters: the path is written over the run date's label.
  const std::filesystem::path path61 = std::filesystem::path("/") / std::string(54, 'D') / "B.DBF";
  ASSERT_EQ(path61.string().size(), 61u);
  coder.BuildListingHeading(path61, "12/31/03");
  std::string line = coder.ListingHeading[1].Str();
  EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(line.substr(0, 67), "FILE: " + path61.string());
  EXPECT_EQ(line.find("RUN DATE"), std::string::npos);
  // A longer path is cut at column 80.
  const std::filesystem::path path90 = std::filesystem::path("/") / std::string(83, 'D') / "B.DBF";
  coder.BuildListingHeading(path90, "12/31/03");
  line = coder.ListingHeading[1].Str();
  EXPECT_EQ(line, ("FILE: " + path90.string()).substr(0, 80));
}

TEST_F(ListingTest, PagesBreakBeforeACertificateAfter53LinesAndBeforeAnEntryAfter57) {
  Start();
  ASSERT_TRUE(coder.CloseListing());
  const std::string page = coder.ListingHeading[0].Str() + "\r\n" + coder.ListingHeading[1].Str() + "\r\n" +
                           coder.ListingHeading[2].Str() + "\r\n" + coder.ListingHeading[3].Str() + "\r\n";
  const std::string heading = "\r\n\r\nCertificate: 000001\r\n\r\n";
  const std::string entry = "   0102    LINE \r\n          QUAX\r\n";
  struct Case {
    int lines;          // on the page before the entry
    bool headingDone;   // the certificate's heading is written already
    bool pageBreak;
    int linesAfter;
  } cases[] = {
      {53, false, false, 53 + 4 + 2}, {54, false, true, 4 + 4 + 2},  // before the certificate heading
      {57, true, false, 59},          {58, true, true, 4 + 2},      {59, true, true, 4 + 2},  // before an entry
  };
  for (const Case& c : cases) {
    Start();
    work_record.certNumber = "000001";
    coder.PageLines = c.lines;
    coder.CertHeadingDone = c.headingDone ? 1 : 0;
    coder.WriteCauseEntry(1, 2, " LINE ", "QUAX");
    EXPECT_EQ(coder.PageLines, c.linesAfter) << c.lines;
    ASSERT_TRUE(coder.CloseListing());
    const std::string want = (c.pageBreak ? "\f" + page : std::string()) + (c.headingDone ? "" : heading) + entry;
    EXPECT_EQ(Bytes(), want) << c.lines;
  }
}

TEST_F(ListingTest, ALongListingKeepsEveryEntryInOrder) {
  // Far more entries than the listing gathers before it hands them to the file; a listing
  // abandoned before it was closed leaves nothing in the next.
  Start();
  coder.CertHeadingDone = 1;
  coder.WriteCauseEntry(9, 9, " ABANDONED ", "GONE");
  Start();
  work_record.certNumber = "000001";
  coder.CertHeadingDone = 1;
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    coder.PageLines = 0;
    const std::string term = "TERM" + std::to_string(i);
    coder.WriteCauseEntry(1, 2, " LINE ", term);
    want += "   0102    LINE \r\n          " + term + "\r\n";
  }
  ASSERT_TRUE(coder.CloseListing());
  EXPECT_EQ(Bytes(), want);
}

TEST_F(ListingTest, AListingThatCannotBeCreatedIsReported) {
  const std::filesystem::path missing = dir.path() / "NOFOLDER" / "BATCH01.DBF";
  EXPECT_FALSE(coder.CreateListing(missing));
  EXPECT_FALSE(coder.ListingError().empty());
  EXPECT_FALSE(coder.ListingOpen());
  EXPECT_FALSE(coder.FinishListing(0));
  // Entries without a listing are left out quietly.
  coder.WriteCauseEntry(1, 1, "X", "Y");
}

TEST_F(ListingTest, ACancelledRunKeepsWhatWasWrittenWithoutStatistics) {
  Start();
  coder.WriteListingHeading();
  // Nothing stands under the listing's name until it is closed.
  EXPECT_FALSE(std::filesystem::exists(TProcessCoder::ListingPath(Path())));
  ASSERT_TRUE(coder.CloseListing());
  const std::string bytes = Bytes();
  EXPECT_EQ(bytes.find("Records"), std::string::npos);
  EXPECT_EQ(bytes.find('\f'), std::string::npos);
  EXPECT_EQ(bytes.substr(0, 80), coder.ListingHeading[0].Str());
}

TEST_F(ListingTest, TheOldListingOfTheDataFileGoesAndNothingElse) {
  for (const char* name : {"batch01.eer", "BATCH012.EER", "BATCH01.DBF", "BATCH01A.EER"})
    std::ofstream(dir.path() / name) << "x";
  TProcessCoder::DeleteListing(Path());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "batch01.eer"));
  for (const char* name : {"BATCH012.EER", "BATCH01.DBF", "BATCH01A.EER"})
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
  EXPECT_EQ(TProcessCoder::ListingPath(Path()).filename(), "BATCH01.EER");
}

}  // namespace
}  // namespace plox::testing_support
