// The statistics report with a fixed clock for the edge cases of its blocks (a run of new and
// reprocessed records is the golden run of quil_stage_test.cpp), and the date of the reports.
#include "coding/engine/quil_stats.h"

#include "coding/engine/quil_test_support.h"

namespace plox::quil {
namespace {

using testing::EngineTest;
using testing::ExpectGolden;

class StatsTest : public EngineTest {
 protected:
  QuilCounters& Counters() { return Engine().counters; }
  void State(StateCounter counter, long n) { Counters().byCounter[static_cast<size_t>(counter)] = n; }
  // New records rejected during processing by the state of the counter.
  void RejectedDuring(StateCounter counter, long n) { Counters().rejectedDuring[static_cast<size_t>(counter)] = n; }
  // New records whose manual cause agrees, and their state's count.
  void Agreements(long n) {
    Counters().newAgreements = n;
    State(StateCounter::kAgree, n);
  }
  std::string Report() {
    EXPECT_TRUE(WriteQuilStatistics());
    return bytes("ABC1234.QST");
  }
};

TEST_F(StatsTest, EveryRecordReprocessed) {
  Counters().reprocessedRecords = 4;
  Counters().reprocessedRejects = 1;
  Counters().rejectLines = 1;
  State(StateCounter::kAgree, 3);
  Counters().oinRecords = 3;
  ExpectGolden("REPROCESSED.QST", Report());
}

TEST_F(StatsTest, EveryNewRecordRejectedWithoutProcessing) {
  Counters().newRecords = 3;
  Counters().newRejects = 1;
  State(StateCounter::kReject9, 1);
  State(StateCounter::kReject5, 1);
  Counters().reprocessedRecords = 0;
  Counters().rejectLines = 3;
  ExpectGolden("UNPROCESSED.QST", Report());
  // With reprocessed records the processed line runs on into the reprocessed block.
  Counters().reprocessedRecords = 2;
  const std::string report = Report();
  EXPECT_NE(report.find("0.00%\r\nTOTAL REPROCESSED RECORDS"), std::string::npos);
  EXPECT_EQ(report.find("RECORDS REJECTED DURING"), std::string::npos);
}

TEST_F(StatsTest, PercentagesOfEachBaseAndTheirLimits) {
  Counters().newRecords = 4;
  RejectedDuring(StateCounter::kDisagree, 3);  // F = 1
  Counters().noManualCause = 2;
  Agreements(1);
  const std::string report = Report();
  EXPECT_NE(report.find(Fit("    NO UC CODED", 38) + "     2" + std::string(15, ' ') + "100.00%\r\n"), std::string::npos);
  EXPECT_NE(report.find(Fit("      CAUSE AGREE", 38) + "     1" + std::string(15, ' ') + "100.00%\r\n"), std::string::npos);
  EXPECT_NE(report.find(Fit("      CAUSE DISAGREE", 38) + "     3" + std::string(15, ' ') + " 75.00%\r\n"), std::string::npos);
  // F = 0: no agreement block.
  RejectedDuring(StateCounter::kDisagree, 4);
  EXPECT_EQ(Report().find("CAUSE AGREE"), std::string::npos);
}

TEST_F(StatsTest, TheReportDate) {
  LocalDateTime now;
  GetLocalDateTime(now);
  EXPECT_EQ(now.year, 2031);
  EXPECT_EQ(FormatDate(now, 2), "07/04/2031");
  EXPECT_EQ(FormatDate({999, 1, 2, 0, 0, 0}, 2), "01/02/0999");
  EXPECT_EQ(FormatDate(now, 1), "");
  SetEngineClock({});
  GetLocalDateTime(now);
  EXPECT_GE(now.year, 2024);
}

}  // namespace
}  // namespace plox::quil
