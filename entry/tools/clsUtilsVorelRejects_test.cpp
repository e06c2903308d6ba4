// The reject database: the three kinds of reject file over batches with and without
// additional-information rows, the count question, the name loop, the header step and what is
// left behind when the run stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "entry/tools/clsUtilsVorel.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using namespace tools_testing;

Cert Row(const std::string& number, const std::string& line1) {
  return Cert{{{"CERT_NMB", number}, {"DESCR_LIN1", line1}, {"VRL100", "1;1;123456"}, {"ATTR_BYTE", "5"}}};
}

// The source batch's header says data year 2009, state ZA.
const std::vector<Cert> kSource = {Row("000001", "ONE"), Row("000002", "TWO"), Row("000003", "THREE"),
                                   Row("000004", "FOUR")};
const std::vector<Cert> kSourceAI = {Row("000001", "AI ONE"), Row("000003", "AI THREE")};

// A .VRJ (or QIN) file: blank lines, another year, another state, a header line, a short line, a
// certificate twice and one that the batch does not hold.
constexpr const char* kVrj =
    "2009ZA000001 REJECTED\r\n"
    "\r\n"
    "   \r\n"
    "2009ZA000002\r\n"
    "2008ZA000003\r\n"
    "2009QB000004\r\n"
    "2009ZA000000 HEADER\r\n"
    "2009ZA00\r\n"
    "2009ZA000001 AGAIN\r\n"
    "2009ZA999999\r\n";

// A .QRJ list: no data year; the state, a column not read, the number.
constexpr const char* kQrj = "ZA 000003 R1\r\nZAx000003 R2\r\nQB 000004\r\n\r\nZA 00000\r\n";

class RejectDatabaseTest : public ToolsTest {
 protected:
  void Source(bool withAI = true) {
    WriteBatch(data(), "SRC0001", kSource, withAI ? std::optional(kSourceAI) : std::nullopt);
  }
  void Rejects(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(data() / name, text));
  }
  int Run(const std::string& rejectName) {
    TUtilsVOREL utils(host);
    utils.SourceFileName = Path("SRC0001.DBF");
    const int result = utils.GenerateRejectDatabase(Path(rejectName));
    last = {utils.RejectBaseName, utils.RejectAIBaseName, utils.RejectFileName, utils.RejectAIFileName};
    return result;
  }
  std::vector<std::string> Lines(const std::string& stem) {
    std::vector<std::string> out;
    for (const Cert& r : ReadTable(data() / stem)) {
      std::string line = r["DESCR_LIN1"];
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(r.Number().substr(0, 6) + ":" + line);
    }
    return out;
  }
  std::vector<std::string> last;
};

TEST_F(RejectDatabaseTest, AVrjFileOverABatchWithAdditionalInformation) {
  Source();
  Rejects("RUN1.VRJ", kVrj);
  Names({"rej0001"});
  AnswerYes("3 reject records found.");
  AnswerYes(kCreateRejectQuestion);
  ASSERT_EQ(Run("RUN1.VRJ"), 1);
  // Counted by line (000001 twice), copied once per certificate.
  EXPECT_TRUE(dialogs.Saw(std::string("3") + kRejectsQuestionSuffix));
  EXPECT_EQ(shared.newFileCaptions, std::vector<std::string>{kRejectNameCaption});
  EXPECT_EQ(Lines("REJ0001"), (std::vector<std::string>{"000001:ONE", "000002:TWO"}));
  EXPECT_EQ(Lines("REJ0001A"), (std::vector<std::string>{"000001:AI ONE"}));
  EXPECT_EQ(last, (std::vector<std::string>{Path("REJ0001"), Path("REJ0001A"), Path("REJ0001") + ".dbf",
                                            Path("REJ0001A") + ".dbf"}));
  // Every field keeps its value, the flags and the coded entity string included.
  const std::vector<Cert> copied = ReadTable(data() / "REJ0001");
  const std::vector<Cert> source = ReadTable(data() / "SRC0001");
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0].fields, source[0].fields);
  EXPECT_EQ(copied[1].fields, source[1].fields);
  // The header dialog came up over the new batch with an empty shipment number; the new batch
  // is closed and the caption names the source again.
  ASSERT_EQ(host.headersShown.size(), 1u);
  EXPECT_TRUE(host.headersShown[0].shipment.Empty());
  EXPECT_FALSE(host.FileIsOpen());
  EXPECT_EQ(host.captions.back(), Path("SRC0001.DBF"));
  EXPECT_TRUE(fs::exists(data() / "REJ0001.HDR"));
  EXPECT_TRUE(dialogs.busy.front().rfind(std::string("show ") + kRejectBusyCaption, 0) == 0);
  EXPECT_EQ(dialogs.busy.back(), "hide");
}

TEST_F(RejectDatabaseTest, EachKindOfRejectFile) {
  struct Case {
    const char* file;
    const char* text;
    const char* question;
    std::vector<std::string> certs, ai;
  };
  const Case cases[] = {
      {"RUN1.QIN", kVrj, "3 reject", {"000001:ONE", "000002:TWO"}, {"000001:AI ONE"}},
      // The year is not compared: 000003 of 2008 is taken.
      {"RUN1.QRJ", kQrj, "2 reject", {"000003:THREE"}, {"000003:AI THREE"}},
      {"run1.qrj", kQrj, "2 reject", {"000003:THREE"}, {"000003:AI THREE"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(data());
    fs::create_directories(data());
    Source();
    Rejects(c.file, c.text);
    const std::string name = "REJ000" + std::to_string(++n);
    Names({name.c_str()});
    AnswerYes(c.question);
    ASSERT_EQ(Run(c.file), 1);
    EXPECT_EQ(Lines(name), c.certs);
    EXPECT_EQ(Lines(name + "A"), c.ai);
  }
}

TEST_F(RejectDatabaseTest, NothingMatchingWritesNothing) {
  Source();
  // Another kind of file, a batch of another year, a file of header lines only.
  for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
           {"RUN1.TXT", kVrj}, {"RUN2.VRJ", "2010ZA000001\r\n2010ZA000002\r\n"}, {"RUN3.QIN", "2009ZA000000\r\n"}}) {
    SCOPED_TRACE(file);
    Rejects(file, text);
    dialogs.texts.clear();
    EXPECT_EQ(Run(file), 0);
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoRejectsMessage});
  }
  EXPECT_EQ(shared.newFileShown, 0);
  EXPECT_EQ(FileNames(data()).size(), 10u) << ::testing::PrintToString(FileNames(data()));
}

TEST_F(RejectDatabaseTest, ABatchWithoutAdditionalInformationAndAStrayTable) {
  Source(false);
  // A table "REJ0001A" without a source AI table is not the new batch's: no AI name is tested.
  WriteTable(data() / "REJ0001A", {});
  Rejects("RUN1.VRJ", kVrj);
  Names({"REJ0001"});
  AnswerYes("3 reject");
  ASSERT_EQ(Run("RUN1.VRJ"), 1);
  EXPECT_FALSE(dialogs.Saw(Path("REJ0001A") + kFilterAIExistsSuffix));
  EXPECT_EQ(last[1], (data() / "").string());
  EXPECT_EQ(Lines("REJ0001"), (std::vector<std::string>{"000001:ONE", "000002:TWO"}));
  EXPECT_TRUE(Lines("REJ0001A").empty());
}

TEST_F(RejectDatabaseTest, AnAdditionalInformationTableThatReceivesNoRowIsDeleted) {
  Source();
  Rejects("RUN1.VRJ", "2009ZA000002\r\n2009ZA000004\r\n");
  Names({"REJ0001"});
  AnswerYes("2 reject");
  ASSERT_EQ(Run("RUN1.VRJ"), 1);
  EXPECT_EQ(Lines("REJ0001"), (std::vector<std::string>{"000002:TWO", "000004:FOUR"}));
  for (const char* kind : {"A.DBF", "A.CDX", "A.FPT"}) EXPECT_FALSE(FindFileNoCase(data(), std::string("REJ0001") + kind));
  EXPECT_TRUE(FindFileNoCase(data(), "REJ0001.DBF"));
}

TEST_F(RejectDatabaseTest, TheNameLoop) {
  Source();
  WriteBatch(data(), "TAKEN01", {});
  WriteTable(data() / "AITAKENA", {});
  Rejects("RUN1.VRJ", kVrj);
  shared.newFileAnswers = {{mrOk, "SHORT"}, {mrOk, "TAKEN01"}, {mrOk, "AITAKEN"}, {mrOk, "DECLIN1"}, {mrOk, "GOOD001"}};
  dialogs.answers[kCreateRejectQuestion] = {mrNo, mrYes};
  AnswerYes("3 reject");
  ASSERT_EQ(Run("RUN1.VRJ"), 1);
  EXPECT_EQ(dialogs.Count(kFilterNameLengthMessage), 1);
  EXPECT_TRUE(dialogs.Saw(Path("TAKEN01") + kFilterExistsSuffix));
  EXPECT_TRUE(dialogs.Saw(Path("AITAKENA") + kFilterAIExistsSuffix));
  EXPECT_TRUE(dialogs.Saw(std::string(kCreateRejectQuestion) + Path("DECLIN1") + "?"));
  EXPECT_FALSE(FindFileNoCase(data(), "DECLIN1.DBF"));
  EXPECT_EQ(Lines("GOOD001").size(), 2u);
}

TEST_F(RejectDatabaseTest, EachWayOfStoppingLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<void()> plan;
    const char* message;
  };
  const Case cases[] = {
      {"No to the count", [this] { AnswerNo("3 reject"); }, nullptr},
      {"Cancel to the count", [this] { dialogs.answers["3 reject"] = {mrCancel}; }, nullptr},
      {"name cancelled", [this] { shared.newFileAnswers = {{mrCancel, "REJ0001"}}; },
       kNoRejectNameMessage},
      {"empty name", [this] { shared.newFileAnswers = {{mrOk, ""}}; }, kNoRejectNameMessage},
      {"header cancelled",
       [this] {
         Names({"REJ0001"});
         host.headerAnswers = {false};
       },
       kFilterHeaderIncompleteMessage},
      // Without the source's header no state or year matches.
      {"no header file",
       [this] {
         Names({"REJ0001"});
         fs::remove(data() / "SRC0001.HDR");
       },
       kNoRejectsMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    fs::create_directories(data());
    Source();
    Rejects("RUN1.VRJ", kVrj);
    std::vector<std::string> before = FileNames(data());
    dialogs.texts.clear();
    dialogs.answers.clear();
    AnswerYes("3 reject");
    c.plan();
    EXPECT_EQ(Run("RUN1.VRJ"), 0);
    if (c.message != nullptr) {
      EXPECT_TRUE(dialogs.Saw(c.message));
    }
    std::vector<std::string> after = FileNames(data());
    if (std::string(c.what) == "no header file") before.erase(std::find(before.begin(), before.end(), "SRC0001.HDR"));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(host.FileIsOpen());
  }
}

TEST(RejectEntries, TheColumnsOfEachKind) {
  const std::vector<RejectEntry> vrj = ReadRejectEntries("2009ZA000001xx\n\n2009Z\r\n", RejectFileKind::Vrj);
  ASSERT_EQ(vrj.size(), 2u);
  EXPECT_EQ(vrj[0].dataYear, "2009");
  EXPECT_EQ(vrj[0].state, "ZA");
  EXPECT_EQ(vrj[0].certNumber, "000001");
  EXPECT_EQ(vrj[1].state, "Z");
  EXPECT_EQ(vrj[1].certNumber, "");
  const std::vector<RejectEntry> qrj = ReadRejectEntries("ZA-12345678", RejectFileKind::Qrj);
  ASSERT_EQ(qrj.size(), 1u);
  EXPECT_EQ(qrj[0].state, "ZA");
  EXPECT_EQ(qrj[0].certNumber, "123456");
  EXPECT_EQ(qrj[0].dataYear, "");
  EXPECT_TRUE(ReadRejectEntries("2009ZA000001", RejectFileKind::None).empty());
  EXPECT_EQ(RejectFileKindOf("/d/x.qin"), RejectFileKind::Qin);
  EXPECT_EQ(RejectFileKindOf("/d/QIN"), RejectFileKind::None);
}

}  // namespace
}  // namespace plox
