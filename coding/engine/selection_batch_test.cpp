// A fixture batch of fictional records through the whole QUIL stage with the real selection and
// the sample tables: its golden .OIN, .QMS, .QRJ, .RAR and .QST; the same batch in batch mode
// without and with the reprocess switch; and the rerun of its rejects after a correction of the
// input, with the golden merged outputs. Records whose linkages run in a circle end in state 9
// and the run goes on with the next record.
#include <gmock/gmock.h>

#include <set>

#include "coding/engine/selection_test_support.h"
#include "coding/engine/text_lines.h"

namespace plox::quil {
namespace {

using testing::ExpectGolden;
using testing::FieldsOf;
using testing::QinRecord;
using testing::SelectionCase;
using testing::SelectionTest;

// The batch: one record for each road through the selection, in certificate order.
std::vector<SelectionCase> Batch() {
  return {
      {.name = "000001", .codes = "I219"},
      {.name = "000002", .codes = "I219 /E119"},
      {.name = "000003", .codes = "I500 /I219 E119 /I10"},
      {.name = "000004", .codes = "K746 /Y400& /I10"},
      {.name = "000005", .codes = "L989 /I10"},
      {.name = "000006", .codes = "R54", .intentionalReject = "0"},
      {.name = "000007", .codes = "I500 /R99 /I10", .intentionalReject = "2"},
      {.name = "000008", .codes = "I10 I500"},
      {.name = "000009", .codes = "K920 K922"},
      {.name = "000010", .codes = "I10 I678"},
      {.name = "000011", .codes = "A35 W19& /X470"},
      {.name = "000012", .codes = "S069& /W79"},
      {.name = "000013", .codes = "I10 /W19"},
      {.name = "000014", .codes = "U016& /I219&"},
      {.name = "000015", .codes = "A419 /S069"},
      {.name = "000016", .codes = "I500 /R54"},
      {.name = "000017", .codes = "I10 /R688"},
      {.name = "000018", .codes = "R99 *R688"},
      {.name = "000019", .codes = "S069 /Y400 /K088"},
      {.name = "000020", .codes = "I10 *K088"},
      {.name = "000021", .codes = "I251 I48"},
      {.name = "000022", .codes = "I251 I64"},
      {.name = "000023", .codes = "I251 *N189 I48"},
      {.name = "000024", .codes = "E119 I10"},
      {.name = "000025", .codes = "K703 K740 K766"},
      {.name = "000026", .codes = "I21999"},
      {.name = "000027", .codes = "I500 I500 I500 I500 I500 I500 I500 I500 I500"},
      {.name = "000028", .codes = "Q999 /Q998"},
      {.name = "000029", .codes = "I219", .place = "X"},
      {.name = "000030", .codes = "I219 /I10", .rejectMark = "2", .manualCause = "I10"},
      {.name = "000031", .codes = "I219 /I10", .rejectMark = "2"},
      {.name = "000032", .codes = "I219 /I10", .intentionalReject = "9"},
      {.name = "000033", .codes = "I219 /I10", .intentionalReject = "5"},
      {.name = "000034", .codes = "I219 /I10", .intentionalReject = "6"},
      {.name = "000035", .codes = "I219 /I10", .manualCause = "I219"},
      {.name = "000036", .codes = "S099", .manualCause = "S099"},
      {.name = "000037", .codes = "J449 C509 C509 C509 C509 C509"},
      {.name = "000038", .codes = "B342"},
      {.name = "000039", .codes = "I219 /E119", .manualCause = "E119"},
      {.name = "000040", .codes = "I500 /J189 /I10"},
  };
}

class FixtureBatchTest : public SelectionTest {
 protected:
  std::vector<std::string> Input() {
    std::vector<std::string> records;
    for (const SelectionCase& c : Batch()) records.push_back(QinRecord(FieldsOf(c, c.name)));
    return records;
  }
  std::vector<std::string> Certificates(const std::string& name, size_t at) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(name)) out.push_back(line.substr(at, 6));
    return out;
  }
  // The outputs of a run, by kind.
  std::map<std::string, std::string> Outputs() {
    std::map<std::string, std::string> out;
    for (const char* kind : {".OIN", ".QMS", ".QRJ", ".RAR", ".QST"})
      out[kind] = exists("ABC1234" + std::string(kind)) ? bytes("ABC1234" + std::string(kind)) : "(none)";
    return out;
  }
  void RemoveOutputs() {
    for (const char* kind : {".OIN", ".QMS", ".QRJ", ".RAR", ".QST"}) fs::remove(file("ABC1234" + std::string(kind)));
  }
};

const std::vector<std::string> kRejected = {"000002", "000005", "000006", "000009", "000012", "000013", "000015",
                                            "000022", "000024", "000026", "000027", "000028", "000029", "000031",
                                            "000032", "000033", "000034", "000035", "000036", "000038"};

TEST_F(FixtureBatchTest, TheFixtureBatchThroughTheStage) {
  WriteInput(Input());
  RunQuilInput();
  ASSERT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_TRUE(Texts().empty());
  const std::map<std::string, std::string> out = Outputs();
  ExpectGolden("SELECT.OIN", out.at(".OIN"));
  ExpectGolden("SELECT.QMS", out.at(".QMS"));
  ExpectGolden("SELECT.QRJ", out.at(".QRJ"));
  ExpectGolden("SELECT.RAR", out.at(".RAR"));
  ExpectGolden("SELECT.QST", out.at(".QST"));
  EXPECT_EQ(Certificates("ABC1234.QRJ", 3), kRejected);
  // The records after a circular linkage went on through the stage.
  const std::vector<std::string> oin = Certificates("ABC1234.OIN", 6);
  EXPECT_NE(std::find(oin.begin(), oin.end(), "000010"), oin.end());
  EXPECT_NE(std::find(oin.begin(), oin.end(), "000025"), oin.end());
  EXPECT_EQ(Certificates("ABC1234.RAR", 6), (std::vector<std::string>{"000011", "000038"}));

  // Batch mode without the reprocess switch: each reject line becomes the record in the .OIN.
  RemoveOutputs();
  SetStartedWithArguments(true);
  RunQuilInput();
  const std::map<std::string, std::string> batch = Outputs();
  ExpectGolden("SELECTB.OIN", batch.at(".OIN"));
  EXPECT_EQ(batch.at(".QRJ"), "(none)");
  EXPECT_EQ(batch.at(".QMS"), out.at(".QMS"));
  EXPECT_EQ(batch.at(".RAR"), out.at(".RAR"));

  // With the reprocess switch the rejects go to the .QRJ again: the outputs of the first run.
  RemoveOutputs();
  SetReprocessSwitch("+");
  RunQuilInput();
  EXPECT_EQ(Outputs(), out);
}

// The figures of the statistics page agree with the files they name, whatever the road of each
// record: "TOTAL RECORDS IN .OIN FILE" is the count of the .OIN's records (in batch mode the
// rejects are among them), and no new record with a .QRJ line (an intentional reject, state 11;
// an injury without its external cause, state 22, also after its causes agreed) is among those
// free of problems or their agreements, nor a reprocessed one among those accepted.
TEST_F(FixtureBatchTest, TheStatisticsAgreeWithTheOinAndQrjFiles) {
  std::set<std::string> reprocessed;
  for (const SelectionCase& c : Batch())
    if (c.rejectMark == "2") reprocessed.insert(c.name);
  const long newRecords = static_cast<long>(Batch().size() - reprocessed.size());
  std::set<std::string> rejected;
  for (const bool batchMode : {false, true}) {
    SCOPED_TRACE(batchMode ? "batch mode" : "the window's run");
    RemoveOutputs();
    SetStartedWithArguments(batchMode);
    WriteInput(Input());
    RunQuilInput();
    ASSERT_EQ(LastStageOutcome().end, StageEnd::kFinished);
    if (!batchMode) {
      for (const std::string& certificate : Certificates("ABC1234.QRJ", 3)) rejected.insert(certificate);
      ASSERT_NE(rejected.count("000034"), 0u);  // state 11
      ASSERT_NE(rejected.count("000036"), 0u);  // states 19 and 22
    }
    const std::vector<std::string> statistics = Lines("ABC1234.QST");
    auto figure = [&](const std::string& label) {
      for (const std::string& line : statistics)
        if (line.size() >= 44 && line.compare(0, 38, Fit(label, 38)) == 0) return std::stol(line.substr(38, 6));
      ADD_FAILURE() << label;
      return -1L;
    };
    EXPECT_EQ(figure("TOTAL RECORDS IN .OIN FILE"), static_cast<long>(Lines("ABC1234.OIN").size()));
    long newRejected = 0, reprocessedRejected = 0;
    for (const std::string& certificate : rejected) ++(reprocessed.count(certificate) ? reprocessedRejected : newRejected);
    EXPECT_EQ(figure("  SYSTEM PROBLEMS"), newRecords - newRejected);
    long agreements = 0;
    for (const std::string& line : Lines("ABC1234.QMS")) {
      const std::string certificate = line.substr(6, 6);
      if (line.find("MUC AND TUC AGREE") != std::string::npos && !reprocessed.count(certificate) && !rejected.count(certificate))
        ++agreements;
    }
    EXPECT_EQ(figure("      CAUSE AGREE"), agreements);
    EXPECT_EQ(figure("REPROCESSED RECORDS ACCEPTED"), static_cast<long>(reprocessed.size()) - reprocessedRejected);
  }
}

// The statistics count each record once. A small batch of six new records (accepted without a
// manual cause; agreeing with its manual cause; no table-A entry, state 8; an invalid cause,
// state 20; an invalid code; a maybe answer, state 17) and two reprocessed ones (agreeing; without
// a manual cause): one new record rejected without processing, three during processing, two free
// of problems, and the two reprocessed records in their own block.
TEST_F(FixtureBatchTest, EachRecordIsCountedOnceInTheStatistics) {
  const std::vector<SelectionCase> batch = {
      {.name = "000001", .codes = "I219"},
      {.name = "000002", .codes = "I219 /I10", .manualCause = "I10"},
      {.name = "000003", .codes = "L989 /I10"},
      {.name = "000004", .codes = "S069& /W79"},
      {.name = "000005", .codes = "Q999 /Q998"},
      {.name = "000006", .codes = "I219 /E119"},
      {.name = "000007", .codes = "I219 /I10", .rejectMark = "2", .manualCause = "I10"},
      {.name = "000008", .codes = "I219 /I10", .rejectMark = "2"},
  };
  std::vector<std::string> records;
  for (const SelectionCase& c : batch) records.push_back(QinRecord(FieldsOf(c, c.name)));
  WriteInput(records);
  RunQuilInput();
  ASSERT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  const std::vector<std::string> statistics = Lines("ABC1234.QST");
  const struct {
    const char* label;
    long count;
    const char* percent;  // null: a line without one
  } lines[] = {
      {"TOTAL RECORDS", 8, "100.00"},
      {"RECORDS REJECTED W/O PROCESSING", 1, "12.50"},
      {"  INVALID M/C DATA OR FORMAT", 1, "12.50"},
      {"RECORDS PROCESSED BY QUIL", 5, "62.50"},
      {"  PROCESSING", 3, "60.00"},
      {"    TABLE ENTRY", 1, "20.00"},
      {"    NO CR TABLE ADDRESS", 1, "20.00"},
      {"    CIRCULAR LINKAGE LOOP", 0, "0.00"},
      {"    INVALID UNDERLYING CAUSE", 1, "20.00"},
      {"      CAUSE DISAGREE", 0, "0.00"},
      {"  SYSTEM PROBLEMS", 2, "25.00"},
      {"      CAUSE AGREE", 1, "50.00"},
      {"    NO UC CODED", 1, "50.00"},
      {"TOTAL REPROCESSED RECORDS", 2, "25.00"},
      {"INVALID M/C DATA, MANUAL UC OR FORMAT", 1, "50.00"},
      {"REPROCESSED RECORDS ACCEPTED", 1, "50.00"},
      {"TOTAL RECORDS IN .OIN FILE", 3, nullptr},
      {"TOTAL RECORDS IN .QRJ FILE", 5, nullptr},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.label);
    std::string expected = FormatText("%-38s%6ld", l.label, l.count);
    if (l.percent != nullptr) expected += FormatText("%15s%6s%%", "", l.percent);
    EXPECT_THAT(statistics, ::testing::Contains(expected));
  }
}

// The input as the operator corrects it in the editor: a manual cause for two records that come
// back, new codes for three, the rest as they were.
void CorrectTheInput(std::vector<std::string>& records) {
  for (std::string& r : records) {
    const std::string certificate = r.substr(6, 6);
    auto codes = [&r](const std::string& text) { r.replace(50, 120, Fit(text, 120)); };
    if (certificate == "000002") {
      r[43] = '2';
      r.replace(45, 5, "E119 ");
    }
    if (certificate == "000005") codes("I500 /I10");
    if (certificate == "000012") codes("I219 /I10");
    if (certificate == "000026") codes("I219");
    if (certificate == "000031") r.replace(45, 5, "I10  ");
  }
}

TEST_F(FixtureBatchTest, TheRejectsRerunAfterACorrection) {
  std::vector<std::string> input = Input();
  WriteInput(input);
  RunQuilInput();
  ASSERT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  const std::string statistics = bytes("ABC1234.QST");
  CorrectTheInput(input);
  WriteInput(input);
  EXPECT_TRUE(RunQuilRejects());
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  const std::map<std::string, std::string> out = Outputs();
  ExpectGolden("SELECTR.OIN", out.at(".OIN"));
  ExpectGolden("SELECTR.QMS", out.at(".QMS"));
  ExpectGolden("SELECTR.QRJ", out.at(".QRJ"));
  EXPECT_EQ(out.at(".QST"), statistics);  // a rerun writes no statistics
  // In reject mode a maybe answer and a manual cause that differs do not reject.
  const std::vector<std::string> rejected = Certificates("ABC1234.QRJ", 3);
  for (const char* passed : {"000002", "000005", "000012", "000022", "000026", "000031", "000035"})
    EXPECT_EQ(std::find(rejected.begin(), rejected.end(), passed), rejected.end()) << passed;
  const std::vector<std::string> oin = Certificates("ABC1234.OIN", 6);
  EXPECT_TRUE(std::is_sorted(oin.begin(), oin.end()));
}

}  // namespace
}  // namespace plox::quil
