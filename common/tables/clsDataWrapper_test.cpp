// The data wrapper in its three modes: the lines of a text file (CR LF and bare LF, a line longer
// than the line buffer, the last line without its end, a file that cannot be opened), the rows
// of a batch's certificate table and of a DOS-era table in certificate-number order, the record
// file put back on its first row, and files without any record.
#include "common/tables/clsDataWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

using tables_testing::BuildTable;
using tables_testing::SampleCert;
using tables_testing::TagsOf;
using tables_testing::WriteText;

// Every certificate text, walking First then Next.
std::vector<std::string> Walk(TDataWrapper& w) {
  std::vector<std::string> seen;
  for (bool more = w.First(); more; more = w.Next()) seen.push_back(w.GetCertText());
  return seen;
}

class DataWrapperTest : public tables_testing::TableTest {};

TEST_F(DataWrapperTest, TextLinesGiveColumnsSevenToTwelveWhateverTheirLineEnds) {
  // CR LF, bare LF, a CR inside a line, a short and an empty line (no records), and the last
  // line without its end.
  WriteText(data() / "MIXED.QIN", "2009ZA000042X\r\n2009ZA000007\n2009ZA12\r3456\r\n2009\r\n\r\n2009ZA999999");
  TDataWrapper w(data() / "MIXED.QIN", "Quil");
  EXPECT_EQ(w.Mode(), kWrapTextFile);
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(Walk(w), (std::vector<std::string>{"000042", "000007", "12\r345", "999999"}));
  EXPECT_EQ(w.GetCertNumber(), 999999u);  // the end keeps the last line
  EXPECT_FALSE(w.Next());
  EXPECT_EQ(w.GetCertNumber(), 999999u);
  EXPECT_EQ(w.Line(), "2009ZA999999");
  EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(DataWrapperTest, ALineLongerThanTheBufferCountsOnce) {
  const std::string longLine = "2009ZA000002" + std::string(588, 'x');  // 600 characters
  ASSERT_EQ(longLine.size(), 600u);
  WriteText(data() / "LONG.QIN", "2009ZA000001\r\n" + longLine + "\r\n2009ZA000003\r\n");
  TDataWrapper w(data() / "LONG.QIN");
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.First());
  ASSERT_TRUE(w.Next());
  EXPECT_EQ(w.Line(), longLine.substr(0, TDataWrapper::kLineLimit));
  EXPECT_EQ(Walk(w), (std::vector<std::string>{"000001", "000002", "000003"}));

  // A line of exactly the buffer's length loses nothing, its CR LF included.
  const std::string full = "2009ZA000004" + std::string(TDataWrapper::kLineLimit - 12, 'y');
  WriteText(data() / "FULL.QIN", full + "\r\n" + full + "\n");
  TDataWrapper f(data() / "FULL.QIN");
  ASSERT_TRUE(f.First());
  EXPECT_EQ(f.Line(), full);
  ASSERT_TRUE(f.Next());
  EXPECT_EQ(f.Line(), full);
  EXPECT_FALSE(f.Next());
}

TEST_F(DataWrapperTest, TextModeHasNoLastLineStepAndFirstStartsAgain) {
  WriteText(data() / "THREE.QIN", "2009ZA000001\r\n2009ZA000002\r\n2009ZA000003\r\n");
  TDataWrapper w(data() / "THREE.QIN");
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.First());
  ASSERT_TRUE(w.Last());
  EXPECT_EQ(w.GetCertNumber(), 2u);
  ASSERT_TRUE(w.First());
  EXPECT_EQ(w.GetCertNumber(), 1u);
}

TEST_F(DataWrapperTest, ATextFileThatCannotBeOpenedIsReported) {
  const std::string path = (data() / "NOSUCH.QIN").string();
  TDataWrapper w(path, "VOREL200");
  EXPECT_FALSE(w.Open());
  EXPECT_FALSE(w.First());
  EXPECT_FALSE(w.Next());
  EXPECT_EQ(w.GetCertNumber(), 0u);
  EXPECT_EQ(w.GetCertText(), "");
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"File " + path + ", could not be opened.",
                                                       "File " + path + ", could not be opened."}));
}

TEST_F(DataWrapperTest, AnEmptyTextFileHasNoRecord) {
  // Nothing, or only empty and short lines.
  for (const char* text : {"", "\r\n\r\n", "2009ZA00000\r\n\n2009\n"}) {
    SCOPED_TRACE(text);
    WriteText(data() / "EMPTY.QIN", text);
    TDataWrapper w(data() / "EMPTY.QIN");
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.First());
    EXPECT_FALSE(w.Next());
    EXPECT_FALSE(w.HasRecord());
    EXPECT_EQ(w.GetCertNumber(), 0u);
  }
}

TEST_F(DataWrapperTest, EmptyLinesAtTheEndLeaveTheLastRecordCurrent) {
  WriteText(data() / "TAIL.QIN", "2009ZA000001\r\n2009ZA000002\r\n\r\n\r\n");
  TDataWrapper w(data() / "TAIL.QIN");
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(Walk(w), (std::vector<std::string>{"000001", "000002"}));
  EXPECT_EQ(w.GetCertNumber(), 2u);
  EXPECT_EQ(w.Line(), "2009ZA000002");
}

TEST_F(DataWrapperTest, TheMainTableIsSteppedInCertificateOrderAndLeftOnItsFirstRow) {
  TVorelFile file(code, "BATCH01.DBF", data(), kMainFile);
  ASSERT_TRUE(file.IsOpen());
  for (const char* n : {"000050", "000010", "000030", "000020"}) ASSERT_EQ(file.Append(SampleCert(n)), 0);
  ASSERT_EQ(file.Delete("000020"), 0);
  file.SelectTag(1);
  CertRecord r;
  {
    TDataWrapper w(file, "OmniVOREL");
    EXPECT_EQ(w.Mode(), kWrapMainTable);
    EXPECT_EQ(w.FileName(), file.TablePath().string());
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.GetCertNumber(), 10u);
    ASSERT_TRUE(w.Last());
    EXPECT_EQ(w.GetCertNumber(), 50u);
    EXPECT_EQ(Walk(w), (std::vector<std::string>{"000010", "000030", "000050"}));
    EXPECT_FALSE(w.Next());
    EXPECT_EQ(w.GetCertNumber(), 50u);  // the end stays on the last row
    ASSERT_EQ(file.Last(r), 0);
    EXPECT_EQ(r.certNumber, "000050");
  }
  // The wrapper has gone: the record file stands on its first row again.
  ASSERT_EQ(file.Next(r), 0);
  EXPECT_EQ(r.certNumber, "000030");
}

TEST_F(DataWrapperTest, ADosEraTableIsSteppedThroughItsOwnMoves) {
  const auto fields = tables_testing::DosFixtureFields();
  auto row = [&](const std::string& number) {
    std::vector<std::string> v;
    for (const auto& f : fields) v.push_back(f.name == "CERT_NMB" ? number : std::string());
    return v;
  };
  BuildTable(data() / "DOSSEQ.DBF", fields, {row("000300"), row("000100"), row("000200")}, TagsOf<DKVOREL_TBL>());
  TVorelFile file(code, "DOSSEQ.DBF", data(), kDosFile);
  ASSERT_TRUE(file.IsOpen());
  file.SelectTag(1);
  DosCertRecord r;
  {
    TDataWrapper w(file, "DKVOREL");
    EXPECT_EQ(w.Mode(), kWrapDosTable);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(Walk(w), (std::vector<std::string>{"000100", "000200", "000300"}));
    ASSERT_EQ(file.LastDosRecord(r), 0);
  }
  ASSERT_EQ(file.NextDosRecord(r), 0);
  EXPECT_EQ(r.certNumber, "000200");
}

TEST_F(DataWrapperTest, TheProgramKindChoosesTheTableMode) {
  TVorelFile main(code, "KINDS01.DBF", data(), kMainFile);
  BuildTable(data() / "DOSKIND.DBF", tables_testing::DosFixtureFields(), {}, TagsOf<DKVOREL_TBL>());
  TVorelFile dos(code, "DOSKIND.DBF", data(), kDosFile);
  struct Case {
    TVorelFile* file;
    const char* kind;
    int mode;
  };
  for (const Case& c : {Case{&main, "OmniVOREL", kWrapMainTable}, Case{&main, "DKVOREL", kWrapDosTable},
                        Case{&dos, "OmniVOREL", kWrapMainTable}, Case{&dos, "DKVOREL", kWrapDosTable},
                        Case{&main, "Quil", kWrapMainTable}, Case{&dos, "", kWrapDosTable}}) {
    TDataWrapper w(*c.file, c.kind);
    EXPECT_EQ(w.Mode(), c.mode) << c.kind;
  }
}

TEST_F(DataWrapperTest, ATableWithoutLiveRowsHasNoRecord) {
  TVorelFile file(code, "GONE01.DBF", data(), kMainFile);
  ASSERT_EQ(file.Append(SampleCert("000077")), 0);
  ASSERT_EQ(file.Delete("000077"), 0);
  file.SelectTag(1);
  TDataWrapper w(file, "OmniVOREL");
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.First());
  EXPECT_FALSE(w.Last());
  EXPECT_FALSE(w.Next());
  EXPECT_EQ(w.GetCertNumber(), 0u);
  EXPECT_EQ(w.GetCertText(), "");

  TVorelFile empty(code, "NONE01.DBF", data(), kMainFile);
  TDataWrapper e(empty, "OmniVOREL");
  ASSERT_TRUE(e.Open());
  EXPECT_FALSE(e.First());
  EXPECT_EQ(e.GetCertNumber(), 0u);
}

TEST(DataWrapper, ToNumberReadsTheLeadingDigits) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  for (const Case& c : {Case{"000042", 42}, Case{"  1234", 1234}, Case{"12 345", 12}, Case{"12A456", 12},
                        Case{"", 0}, Case{"ABCDEF", 0}, Case{"-12345", 0}, Case{"999999", 999999}}) {
    EXPECT_EQ(TDataWrapper::ToNumber(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace plox
