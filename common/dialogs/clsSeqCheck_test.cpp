// The sequence check and its .ESQ report. The worked cases are compared with golden reports
// (testdata/seqcheck), made through the text-mode wrapper from files of QIN-style lines, and two
// of them again through the main-table wrapper over a batch and the DOS-era wrapper over a
// table; a file without records and duplicates outnumbering the gaps have goldens of their own.
// Then the runs with the dialog: its preset range, Cancel, the busy message, the batch run
// without a dialog, and a report that cannot be written.
#include "common/dialogs/clsSeqCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tables_testing::WriteText;

std::string Six(uint32_t n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 6 ? 6 - s.size() : 0, '0') + s;
}

// A QIN-style line: the identification part (data year, state, certificate number, coder status,
// lot, section, shipment, eight zeros) and the rest of a 261-character record.
std::string QinLine(uint32_t n) {
  std::string line = "2009ZA" + Six(n) + "1" + "0042" + "1" + "B12" + "00000000";
  line += "I219I10 E119";
  line.resize(261, ' ');
  return line;
}

std::string QinFile(const std::vector<uint32_t>& numbers, const char* lineEnd) {
  std::string text;
  for (uint32_t n : numbers) text += QinLine(n) + lineEnd;
  return text;
}

fs::path GoldenPath(const std::string& name) {
  return fs::path(PLOX_SOURCE_DIR) / "common/dialogs/testdata/seqcheck" / (name + ".ESQ");
}

std::string Golden(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(GoldenPath(name), bytes)) << GoldenPath(name);
  return bytes;
}

// The report with the checked file's folder taken out of its heading.
std::string Report(const fs::path& checked) {
  std::string text = FileBytes(SequenceReportPath(checked));
  const std::string folder = checked.parent_path().string() + "/";
  for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder)) text.erase(at, folder.size());
  return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct GoldenCase {
  const char* name;
  std::vector<uint32_t> numbers;
  uint32_t begin, end;
  int kind;
  const char* lineEnd;
};

// The worked cases of the report, and the decisions for duplicates outnumbering the gaps.
const std::vector<GoldenCase>& Cases() {
  static const std::vector<GoldenCase> cases = {
      // a one-number gap, a duplicate, a longer gap, the end of the range missing
      {"STDGAPS", {1, 2, 3, 5, 5, 9}, 1, 10, kSequenceStandard, "\r\n"},
      // runs of received numbers
      {"ACTRUNS", {1, 2, 3, 5, 5, 9}, 1, 9, kSequenceActual, "\n"},
      // two series, the second with a gap
      {"SERTWO", {100001, 100002, 100003, 200001, 200005}, 100001, 200005, kSequenceSeries, "\r\n"},
      // one record before and one beyond the range
      {"STDOUTS", {1, 20}, 5, 9, kSequenceStandard, "\n"},
      // runs before and beyond a range with no record inside
      {"STDRUNS", {3, 4, 8, 9}, 5, 7, kSequenceStandard, "\r\n"},
      // E + 1 right after E: no missing line
      {"STDNEXT", {5, 6, 7, 8}, 5, 7, kSequenceStandard, "\n"},
      // duplicates outnumbering the gaps: nothing missing, never a negative count
      {"SERDUPS", {1, 1, 1, 1, 3}, 1, 3, kSequenceSeries, "\r\n"},
      {"STDDUPS", {5, 5, 5}, 5, 5, kSequenceStandard, "\n"},
  };
  return cases;
}

const GoldenCase& Case(const std::string& name) {
  for (const GoldenCase& c : Cases()) {
    if (name == c.name) return c;
  }
  throw std::out_of_range(name);
}

class SequenceCheckTest : public tables_testing::TableTest {
 protected:
  fs::path WriteQin(const GoldenCase& c) {
    const fs::path path = data() / (std::string(c.name) + ".QIN");
    WriteText(path, QinFile(c.numbers, c.lineEnd));
    return path;
  }
  // The report of the case's file written as QIN lines and checked over the case's range.
  void CaseReport(const GoldenCase& c, std::string& report) {
    const fs::path qin = WriteQin(c);
    TDataWrapper wrapper(qin);
    TSequenceCheck check(wrapper);
    ASSERT_TRUE(wrapper.Open());
    ASSERT_TRUE(check.WriteReport(qin.string(), c.begin, c.end, c.kind));
    report = Report(qin);
  }
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
};

TEST_F(SequenceCheckTest, TheWorkedCasesMatchTheirGoldenReports) {
  for (const GoldenCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const fs::path qin = WriteQin(c);
    TDataWrapper wrapper(qin);
    TSequenceCheck check(wrapper);
    ASSERT_TRUE(wrapper.Open());
    EXPECT_TRUE(check.WriteReport(qin.string(), c.begin, c.end, c.kind));
    EXPECT_EQ(Report(qin), Golden(c.name));
  }
  EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(SequenceCheckTest, TheSameReportsComeFromABatchAndFromADosEraTable) {
  const auto dosFields = tables_testing::DosFixtureFields();
  for (const char* name : {"SERTWO", "STDRUNS"}) {
    SCOPED_TRACE(name);
    const GoldenCase& c = Case(name);
    // Rows go in out of number order; the certificate tag puts them in order.
    std::vector<uint32_t> shuffled(c.numbers.rbegin(), c.numbers.rend());

    TVorelFile batch(code, std::string(name) + ".DBF", data(), kMainFile);
    ASSERT_TRUE(batch.IsOpen());
    for (uint32_t n : shuffled) ASSERT_EQ(batch.Append(tables_testing::SampleCert(Six(n))), 0);
    batch.SelectTag(1);
    {
      TDataWrapper wrapper(batch, "OmniVOREL");
      TSequenceCheck check(wrapper);
      ASSERT_TRUE(wrapper.Open());
      EXPECT_TRUE(check.WriteReport(wrapper.FileName(), c.begin, c.end, c.kind));
      EXPECT_EQ(Report(batch.TablePath()), Replaced(Golden(name), std::string(name) + ".QIN", batch.FileName()));
    }

    tables_testing::Rows rows;
    for (uint32_t n : shuffled) {
      std::vector<std::string> row;
      for (const auto& f : dosFields) row.push_back(f.name == "CERT_NMB" ? Six(n) : std::string());
      rows.push_back(row);
    }
    const std::string dosName = std::string("D") + name + ".DBF";
    tables_testing::BuildTable(data() / dosName, dosFields, rows, tables_testing::TagsOf<DKVOREL_TBL>());
    TVorelFile dos(code, dosName, data(), kDosFile);
    ASSERT_TRUE(dos.IsOpen());
    dos.SelectTag(1);
    TDataWrapper wrapper(dos, "DKVOREL");
    TSequenceCheck check(wrapper);
    ASSERT_TRUE(wrapper.Open());
    EXPECT_TRUE(check.WriteReport(wrapper.FileName(), c.begin, c.end, c.kind));
    EXPECT_EQ(Report(dos.TablePath()), Replaced(Golden(name), std::string(name) + ".QIN", dos.FileName()));
  }
}

TEST_F(SequenceCheckTest, AFileWithoutRecordsGetsItsHeadingAndZeroCounts) {
  WriteText(data() / "EMPTY.QIN", "");
  {
    TDataWrapper wrapper(data() / "EMPTY.QIN");
    TSequenceCheck check(wrapper);
    EXPECT_TRUE(check.RunBatch());
    EXPECT_EQ(Report(data() / "EMPTY.QIN"), Golden("EMPTYSER"));
  }
  // A requested range of a STANDARD report is missing whole.
  TDataWrapper wrapper(data() / "EMPTY.QIN");
  TSequenceCheck check(wrapper);
  ASSERT_TRUE(wrapper.Open());
  EXPECT_TRUE(check.WriteReport((data() / "EMPTY.QIN").string(), 1, 10, kSequenceStandard));
  EXPECT_EQ(Report(data() / "EMPTY.QIN"), Golden("EMPTYSTD"));

  // An empty batch: the same, and nothing is taken from the record buffer.
  TVorelFile batch(code, "EMPTYB1.DBF", data(), kMainFile);
  ASSERT_EQ(batch.Append(tables_testing::SampleCert("000012")), 0);
  ASSERT_EQ(batch.Delete("000012"), 0);
  batch.SelectTag(1);
  TDataWrapper tableWrapper(batch, "OmniVOREL");
  TSequenceCheck tableCheck(tableWrapper);
  EXPECT_TRUE(tableCheck.RunBatch());
  EXPECT_EQ(Report(batch.TablePath()), Replaced(Golden("EMPTYSER"), "EMPTY.QIN", "EMPTYB1.DBF"));
  EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(SequenceCheckTest, ALineOfSixHundredCharactersIsOneRecord) {
  std::string text = QinLine(1) + "\r\n";
  text += QinLine(2) + std::string(600 - 261, 'Z') + "\r\n";
  text += QinLine(3) + "\r\n";
  WriteText(data() / "LONGLINE.QIN", text);
  TDataWrapper wrapper(data() / "LONGLINE.QIN");
  TSequenceCheck check(wrapper);
  ASSERT_TRUE(wrapper.Open());
  EXPECT_TRUE(check.WriteReport((data() / "LONGLINE.QIN").string(), 1, 3, kSequenceStandard));
  EXPECT_EQ(Report(data() / "LONGLINE.QIN"), Golden("LONGLINE"));
}

// A file of fixed records with a duplicate, an empty line and a short line among them: the lines
// that hold no certificate number are no records, and the report lists the duplicate alone.
TEST_F(SequenceCheckTest, EmptyAndShortLinesOfAFixedRecordFileAreNoRecords) {
  std::string text;
  for (uint32_t n = 1; n <= 40; ++n) {
    std::string record = "2009ZA" + Six(n) + "1";
    record.resize(500, ' ');
    text += record + "\r\n";
    if (n == 1) text += record + "\r\n";  // the duplicate
    if (n == 30) text += "\r\n";
    if (n == 35) text += "2009ZA\r\n";
  }
  const fs::path file = data() / "AD00001.10N";
  WriteText(file, text);
  TDataWrapper wrapper(file, "Quil");
  TSequenceCheck check(wrapper);
  ASSERT_TRUE(wrapper.Open());
  EXPECT_TRUE(check.WriteReport(file.string(), 1, 40, kSequenceSeries));
  EXPECT_EQ(Report(file),
            "\r\n"
            "SEQUENCE CHECK 'SERIES' REPORT\r\n"
            "  for Shipment: AD00001.10N\r\n"
            "\r\n"
            "Beginning Requested Number  : 000001\r\n"
            "Ending Requested Number     : 000040\r\n"
            "\r\n"
            "Beginning Certificate Number    : 000001  --------0--------\r\n"
            "  000001  DUPLICATE RECORD\r\n"
            "Ending Certificate Number       : 000040\r\n"
            "Matched Records Found in Series : 000041\r\n"
            "Missing Records in Series       : 000000\r\n"
            "\r\n"
            "Total Records in File       : 000041\r\n"
            "Total Missing Records       : 000000\r\n");
}

TEST_F(SequenceCheckTest, RunPresetsTheFilesRangeAndWritesUnderTheBusyMessage) {
  const fs::path qin = WriteQin(Case("STDGAPS"));
  shared.sequenceCheckAnswers.push_back({mrOk, 1, 10, kSequenceStandard});
  TDataWrapper wrapper(qin);
  TSequenceCheck check(wrapper);
  EXPECT_TRUE(check.Run());
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  EXPECT_TRUE(shared.sequenceChecks[0].shown);
  // Text mode has no last-line step: the range ends at the second line's number.
  EXPECT_EQ(shared.sequenceChecks[0].presetBegin, 1u);
  EXPECT_EQ(shared.sequenceChecks[0].presetEnd, 2u);
  EXPECT_EQ(check.FileName(), qin.string());
  EXPECT_EQ(Report(qin), Golden("STDGAPS"));
  ASSERT_EQ(dialogs.busy.size(), 2u);
  EXPECT_TRUE(dialogs.busy[0].shown);
  EXPECT_EQ(dialogs.busy[0].caption, "Performing Sequence Check...");
  EXPECT_EQ(dialogs.busy[0].text, "Performing Sequence Check.\nPlease Wait...");
  EXPECT_FALSE(dialogs.busy[1].shown);
}

TEST_F(SequenceCheckTest, ARangeSetBeforeTheRunIsOfferedAsItIs) {
  const fs::path qin = WriteQin(Case("SERTWO"));
  shared.sequenceCheckAnswers.push_back({mrOk, {}, {}, kSequenceSeries});
  TDataWrapper wrapper(qin);
  TSequenceCheck check(wrapper);
  check.SetBeginNumber(100001);
  check.SetEndNumber(200005);
  EXPECT_TRUE(check.Run());
  EXPECT_EQ(shared.sequenceChecks[0].presetBegin, 100001u);
  EXPECT_EQ(shared.sequenceChecks[0].presetEnd, 200005u);
  EXPECT_EQ(Report(qin), Golden("SERTWO"));
}

TEST_F(SequenceCheckTest, CancelWritesNothing) {
  const fs::path qin = WriteQin(Case("STDGAPS"));
  shared.sequenceCheckAnswers.push_back({mrCancel});
  TDataWrapper wrapper(qin);
  TSequenceCheck check(wrapper);
  EXPECT_FALSE(check.Run());
  EXPECT_FALSE(fs::exists(SequenceReportPath(qin)));
  EXPECT_TRUE(dialogs.busy.empty());
  EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(SequenceCheckTest, TheBatchRunShowsNoDialogAndWritesASeriesReport) {
  TVorelFile batch(code, "SERTWO.DBF", data(), kMainFile);
  for (uint32_t n : Case("SERTWO").numbers) ASSERT_EQ(batch.Append(tables_testing::SampleCert(Six(n))), 0);
  batch.SelectTag(1);
  TDataWrapper wrapper(batch, "OmniVOREL");
  TSequenceCheck check(wrapper);
  EXPECT_TRUE(check.RunBatch());
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  EXPECT_FALSE(shared.sequenceChecks[0].shown);
  EXPECT_EQ(Report(batch.TablePath()), Replaced(Golden("SERTWO"), "SERTWO.QIN", "SERTWO.DBF"));
}

TEST_F(SequenceCheckTest, AReportThatCannotBeWrittenIsReportedAndLeavesWhatWasThere) {
  const fs::path qin = WriteQin(Case("STDGAPS"));
  const fs::path esq = SequenceReportPath(qin);
  fs::create_directory(esq);  // a folder stands where the report goes
  TDataWrapper wrapper(qin);
  TSequenceCheck check(wrapper);
  ASSERT_TRUE(wrapper.Open());
  EXPECT_FALSE(check.WriteReport(qin.string(), 1, 10, kSequenceStandard));
  EXPECT_TRUE(fs::is_directory(esq));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"File " + esq.string() + ", could not be written."});
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(data())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"STDGAPS.ESQ", "STDGAPS.QIN", "tables"}));
}

// The step from the last number inside the range to the first one beyond it: the numbers left
// up to the range's end are missing, one of them on a line of its own, none when the range's
// end was the last number inside.
TEST_F(SequenceCheckTest, TheGapFromTheLastNumberInsideTheRangeToTheFirstBeyondIt) {
  struct StepCase {
    GoldenCase file;
    const char* lines;  // between the expected total and the records found
  };
  const StepCase cases[] = {
      {{"STEPFAR", {5, 6, 10}, 5, 8, kSequenceStandard, "\r\n"},
       "  000007 - 000008  MISSING RECORDS\r\n\r\n  000010           FUTURE RECORDS\r\n"},
      {{"STEPONE", {5, 6, 8}, 5, 7, kSequenceStandard, "\r\n"},
       "  000007           MISSING RECORDS\r\n\r\n  000008           FUTURE RECORDS\r\n"},
      {{"STEPEND", {5, 6, 7, 10}, 5, 7, kSequenceStandard, "\r\n"}, "\r\n  000010           FUTURE RECORDS\r\n"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.file.name);
    std::string report;
    ASSERT_NO_FATAL_FAILURE(CaseReport(c.file, report));
    const std::string expected = "Total Records Expected      : 00000" + std::to_string(c.file.end - c.file.begin + 1) + "\r\n\r\n";
    const size_t from = report.find(expected);
    const size_t to = report.find("\r\nTotal Records Found");
    ASSERT_NE(from, std::string::npos) << report;
    ASSERT_NE(to, std::string::npos) << report;
    EXPECT_EQ(report.substr(from + expected.size(), to - from - expected.size()), c.lines) << report;
  }
}

// A number repeated before the range and one repeated beyond it: each is reported as a
// duplicate where it stands.
TEST_F(SequenceCheckTest, ANumberRepeatedOutsideTheRangeIsADuplicate) {
  const struct {
    GoldenCase file;
    const char* line;
  } cases[] = {
      {{"DUPLOW", {2, 2, 5, 6}, 5, 6, kSequenceStandard, "\r\n"}, "  000002  DUPLICATE RECORD\r\n"},
      {{"DUPHIGH", {5, 6, 9, 9}, 5, 6, kSequenceStandard, "\r\n"}, "  000009  DUPLICATE RECORD\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.name);
    std::string report;
    ASSERT_NO_FATAL_FAILURE(CaseReport(c.file, report));
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
  }
}

// The missing counts at their bounds: one number missing, and duplicates as many as the gaps
// (nothing missing), in a STANDARD total and in a series' footer and the SERIES total.
TEST_F(SequenceCheckTest, TheMissingCountsAtTheirBounds) {
  struct CountCase {
    GoldenCase file;
    std::vector<const char*> lines;  // each in the report
  };
  const CountCase cases[] = {
      {{"CNTSTD1", {5, 6, 8}, 5, 8, kSequenceStandard, "\r\n"}, {"Total Missing Records       : 000001\r\n"}},
      {{"CNTSTD0", {5, 5, 7}, 5, 7, kSequenceStandard, "\r\n"}, {"Total Missing Records       : 000000\r\n"}},
      {{"CNTSER1", {1, 2, 4}, 1, 4, kSequenceSeries, "\r\n"},
       {"Missing Records in Series       : 000001\r\n", "Total Missing Records       : 000001\r\n"}},
      {{"CNTSER0", {1, 1, 3}, 1, 3, kSequenceSeries, "\r\n"},
       {"Missing Records in Series       : 000000\r\n", "Total Missing Records       : 000000\r\n"}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.file.name);
    std::string report;
    ASSERT_NO_FATAL_FAILURE(CaseReport(c.file, report));
    for (const char* line : c.lines) EXPECT_NE(report.find(line), std::string::npos) << line << report;
  }
}

TEST(SequenceReportPath, TheKindIsReplaced) {
  EXPECT_EQ(SequenceReportPath("/data/BATCH01.DBF"), fs::path("/data/BATCH01.ESQ"));
  EXPECT_EQ(SequenceReportPath("/data/NY09A01.QIN"), fs::path("/data/NY09A01.ESQ"));
  EXPECT_EQ(SequenceReportPath("/data/NOKIND"), fs::path("/data/NOKIND.ESQ"));
}

}  // namespace
}  // namespace plox
