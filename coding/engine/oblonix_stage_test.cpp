// The multiple-cause stage over fixture .OIN files: the golden outputs of a run with the trace on
// (.OBX, .OST, .OMS) and its listings (.OXO, .OXA), the statistics, Cancel answered Yes and No,
// a missing input, a full disk and a failed write, and the ends of a run as the stage outcome.
#include "coding/engine/oblonix_stage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "coding/engine/oblonix_axis.h"
#include "coding/engine/obx_listings.h"
#include "coding/engine/oblonix_test_support.h"
#include "common/base/ProgramEnd.h"
#include "common/base/strfuns.h"

namespace plox::quil {
namespace {

using testing::CrLfLines;
using testing::ExpectGolden;
using testing::OblonixTest;
using testing::OinRecord;

const char* const kOutOfDisk = "Out of disk space.  Clear space on drive and reprocess.";

class StageRunTest : public OblonixTest {
 protected:
  // Seven records showing the roads of the translation, an empty line and a short line.
  std::vector<std::string> GoldenInput() {
    testing::QinFields tail;
    tail.autopsy = "Y";
    tail.placeOfInjury = "4";
    tail.manualCause = "A10";
    tail.stateData = "STATE SPECIFIC DATA ENDS HERE.";
    return {OinRecord("000001", "A10", {"11A10", "21B10", "22D10", "61J00"}, tail),
            OinRecord("000002", "Z99", {"11A22", "21B20"}),
            OinRecord("000003", "L15", {"11K10", "21L15", "31X599"}),
            OinRecord("000004", "A50", {"11A50", "21A50", "61A60&"}),
            "",
            OinRecord("000005", "A31", {"11A31", "21B31"}),
            OinRecord("000006", "A60", {"11A60", "21A70"}).substr(0, 80),
            OinRecord("000007", "A50", {"11A50"})};
  }

  // The file's bytes with the data folder written as "<DATA>/".
  std::string Portable(const std::string& name) const {
    std::string text = bytes(name);
    const std::string folder = data().string() + "/";
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) text.replace(at, folder.size(), "<DATA>/");
    return text;
  }

  // The count of a .OST line, found by its text.
  long Counted(const std::string& text) {
    for (const std::string& line : Lines("ABC1234.OST"))
      if (line.size() > text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
        return std::stol(line.substr(0, line.size() - text.size()));
    ADD_FAILURE() << text;
    return -1;
  }
};

TEST_F(StageRunTest, AGoldenRunWithTheTraceOn) {
  WriteOin(GoldenInput());
  EXPECT_EQ(RunOblonix(true), 1);
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_TRUE(Texts().empty());
  ExpectGolden("GOLDEN.OBX", bytes("ABC1234.OBX"));
  ExpectGolden("GOLDEN.OST", Portable("ABC1234.OST"));
  ExpectGolden("GOLDEN.OMS", Portable("ABC1234.OMS"));
  const std::vector<std::string> obx = Lines("ABC1234.OBX");
  ASSERT_EQ(obx.size(), 7u);  // the empty line is skipped
  for (const std::string& line : obx) EXPECT_EQ(line.size(), kObxLength);
  EXPECT_EQ(obx[5].substr(0, 80), GoldenInput()[6]);  // the short line, padded with blanks
  EXPECT_EQ(obx[5].substr(80, 135), std::string(135, ' '));
  EXPECT_EQ(obx[5].substr(215, 11), " A60  A70  ");
  EXPECT_EQ(obx[5].back(), '.');
  EXPECT_EQ(obx[0].back(), '.');  // the state data's own "." ends the record as it is

  EXPECT_TRUE(FormatObxListing(file("ABC1234.OBX")));
  ExpectGolden("GOLDEN.OXO", bytes("ABC1234.OXO"));
  ExpectGolden("GOLDEN.OXA", bytes("ABC1234.OXA"));
  EXPECT_EQ(Lines("ABC1234.OXA")[0], "000001 A10     ");
}

TEST_F(StageRunTest, WithTheTraceOffNoTraceIsWritten) {
  WriteData("ABC1234.OMS", "EARLIER\r\n");
  WriteOin(GoldenInput());
  EXPECT_EQ(RunOblonix(false), 1);
  EXPECT_EQ(bytes("ABC1234.OMS"), "EARLIER\r\n");
  ExpectGolden("GOLDEN.OBX", bytes("ABC1234.OBX"));
}

// Three records, one of which gets a recode: counters 1 and 2 are 3, counter 3 is 1, counter 7 is
// 2; and the other counters of the golden run.
TEST_F(StageRunTest, TheStatisticsCounters) {
  WriteOin({OinRecord("000001", "Z99", {"11A10", "21B10"}), OinRecord("000002", "Z99", {"11A50"}),
            OinRecord("000003", "Z99", {"11A60", "21A70"})});
  RunOblonix(false);
  EXPECT_EQ(Counted("  TOTAL RECORDS READ"), 3);
  EXPECT_EQ(Counted("  TOTAL RECORDS THROUGH AXIS CONVERSION PHASE"), 3);
  EXPECT_EQ(Counted("  TOTAL RECORDS WITH ONE OR MORE CONVERSIONS"), 1);
  EXPECT_EQ(Counted("  TOTAL RECORDS WITH NO ACTION REQUIRED"), 2);
  EXPECT_EQ(Counted("  NUMBER NON-AMBIVALENT LINKAGES IN TABLE 1"), 1);

  WriteOin(GoldenInput());
  RunOblonix(false);
  const struct {
    const char* line;
    long count;
  } expected[] = {
      {"  TOTAL RECORDS READ", 7},
      {"  TOTAL RECORDS THROUGH AXIS CONVERSION PHASE", 7},
      {"  TOTAL RECORDS WITH ONE OR MORE CONVERSIONS", 4},  // 000001, 000002, 000003, 000005
      {"  TOTAL RECORDS WITH NO LINKAGES, ARTIFICAL CODES CONVERTED", 0},
      {"  NUMBER OF ARTIFICAL CODES IN ENTITY-AXIS", 1},
      {"  TOTAL RECORDS WITH NO CONVERSIONS, DUPLICATE CODES DELETED", 1},
      {"  TOTAL RECORDS WITH NO ACTION REQUIRED", 2},
      {"  NUMBER NON-AMBIVALENT LINKAGES IN TABLE 1", 2},
      {"  NUMBER NON-AMBIVALENT LINKAGES IN TABLE 2", 0},
      {"  NUMBER NON-AMBIVALENT LINKAGES IN TABLE 3", 1},
      {"  NUMBER MAYBE ENCOUNTERED IN TABLE 1", 2},
      {"  NUMBER MAYBE ENCOUNTERED IN TABLE 3", 0},
      {"  NUMBER OF AMBIVALENT LINKAGES USED FROM TABLE 1", 0},
  };
  for (const auto& e : expected) EXPECT_EQ(Counted(e.line), e.count) << e.line;
}

TEST_F(StageRunTest, ProgressTitleAndTexts) {
  WriteOin({OinRecord("000001", "Z99", {"11A50"}), "", OinRecord("000002", "Z99", {"11A50"})});
  RunOblonix(false);
  ASSERT_FALSE(progress_.Record().captions.empty());
  EXPECT_EQ(progress_.Record().captions.front(), "Processing  OBLONIX Batch ABC1234.OIN ...");
  // The empty line counts no record; the estimate is the input size / 308.
  EXPECT_EQ(progress_.Texts(), (std::vector<std::string>{"CERT# 000001    Record # 00001 of 00002",
                                                         "CERT#           Record # 00001 of 00002",
                                                         "CERT# 000002    Record # 00002 of 00002"}));
}

TEST_F(StageRunTest, CancelAnsweredYesLeavesNoObxAndTheSummaryOfTheRecordsDone) {
  WriteData("ABC1234.OBX", "EARLIER\r\n");
  WriteOin(GoldenInput());
  progress_.CancelAtText(2);
  dialogs_.Plan(mrYes);
  EXPECT_EQ(RunOblonix(true), kRunStopped);
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kStopped);
  EXPECT_EQ(LastStageOutcome().cause, StopCause::kCancelled);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Stop processing and return to menu?"});
  EXPECT_FALSE(exists("ABC1234.OBX"));
  EXPECT_EQ(Counted("  TOTAL RECORDS READ"), 3);
  EXPECT_EQ(Counted("  TOTAL RECORDS THROUGH AXIS CONVERSION PHASE"), 3);
  EXPECT_TRUE(exists("ABC1234.OMS"));
  for (const auto& entry : fs::directory_iterator(data()))
    EXPECT_EQ(entry.path().string().find(".tmp$"), std::string::npos) << entry.path();
}

TEST_F(StageRunTest, AnEndOfTheProgramStopsTheRunWithoutAskingAndLeavesNoObx) {
  WriteData("ABC1234.OBX", "EARLIER\r\n");
  WriteOin(GoldenInput());
  progress_.CancelAtText(2);
  RequestProgramEnd();
  const int result = RunOblonix(false);
  ClearProgramEndRequest();
  EXPECT_EQ(result, kRunStopped);
  EXPECT_EQ(LastStageOutcome().cause, StopCause::kCancelled);
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(exists("ABC1234.OBX"));
}

TEST_F(StageRunTest, CancelAnsweredNoGoesOn) {
  WriteOin(GoldenInput());
  progress_.CancelAtText(2);
  dialogs_.Plan(mrNo);
  EXPECT_EQ(RunOblonix(false), 1);
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kFinished);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Stop processing and return to menu?"});
  EXPECT_EQ(Lines("ABC1234.OBX").size(), 7u);
  const std::vector<int>& positions = progress_.Record().positions;
  EXPECT_NE(std::find(positions.begin() + 1, positions.end(), 0), positions.end());  // the answer No
  // The text of the record translated while Cancel was pending is not shown.
  EXPECT_EQ(std::count_if(progress_.Texts().begin(), progress_.Texts().end(),
                          [](const std::string& t) { return t.rfind("CERT# 000003", 0) == 0; }),
            0);
}

TEST_F(StageRunTest, AMissingInput) {
  EXPECT_EQ(RunOblonix(true), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot open -- " + file("ABC1234.OIN").string() + "\nFile does not exist."});
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kNotStarted);
  EXPECT_EQ(LastStageOutcome().cause, StopCause::kInputMissing);
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 0);
}

TEST_F(StageRunTest, TheInputIsFoundInAnyLetterCase) {
  WriteData("abc1234.oin", CrLfLines({OinRecord("000001", "Z99", {"11A50"})}));
  EXPECT_EQ(RunOblonix(false), 1);
  EXPECT_EQ(Lines("ABC1234.OBX").size(), 1u);
}

// A run stopped by a full drive puts none of its files in place and leaves none of an earlier
// run: an .OBX cut short would be taken for the whole batch, and its statistics (or the earlier
// ones) for those of the batch.
TEST_F(StageRunTest, OutOfDiskSpacePutsNoneOfTheRunsFilesInPlace) {
  WriteOin(GoldenInput());
  for (const char* earlier : {"ABC1234.OBX", "ABC1234.OST", "ABC1234.OMS"}) WriteData(earlier, "EARLIER\r\n");
  int calls = 0;
  SetFreeSpaceProbe([&](const fs::path&) { return ++calls < 3 ? 5000LL : 0LL; });
  EXPECT_EQ(RunOblonix(true), kRunStopped);
  EXPECT_EQ(Texts(), std::vector<std::string>{kOutOfDisk});
  EXPECT_EQ(LastStageOutcome().end, StageEnd::kStopped);
  EXPECT_EQ(LastStageOutcome().cause, StopCause::kOutOfDisk);
  for (const char* made : {"ABC1234.OBX", "ABC1234.OST", "ABC1234.OMS"}) EXPECT_FALSE(exists(made)) << made;
  for (const auto& entry : fs::directory_iterator(data()))
    EXPECT_EQ(entry.path().string().find(".tmp$"), std::string::npos) << entry.path();
}

// The .OBX holds its records in a block: at each measure of the free space every record so far
// is in the file (and the trace's lines in theirs), so that the measure sees what the run has
// written.
TEST_F(StageRunTest, ADriveFoundFullAfterAThousandRecordsHasThemAllInItsFilesWhenMeasured) {
  std::vector<std::string> input;
  for (int i = 1; i <= 1500; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", i);
    input.push_back(OinRecord(number, "A10", {"11A10", "21B10"}));
  }
  WriteOin(input);
  int calls = 0;
  bool flushed = true;
  SetFreeSpaceProbe([&](const fs::path&) {
    uintmax_t obx = 0;
    for (const auto& entry : fs::directory_iterator(data()))
      if (entry.path().filename().string().rfind("ABC1234.OBX.", 0) == 0) obx = entry.file_size();
    flushed = flushed && obx == (calls == 0 ? 0u : 1000u * 409u);
    return ++calls == 1 ? 2147483647LL : 0LL;
  });
  EXPECT_EQ(RunOblonix(true), kRunStopped);
  SetFreeSpaceProbe({});
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(flushed);
  EXPECT_EQ(Texts(), std::vector<std::string>{kOutOfDisk});
  EXPECT_EQ(LastStageOutcome().cause, StopCause::kOutOfDisk);
  EXPECT_FALSE(exists("ABC1234.OBX"));
}

// A write that fails ends the run as stopped, and the batch's earlier .OBX is not replaced by
// the part written.
TEST_F(StageRunTest, AFailedWriteEndsTheRunWithNoObxCutShort) {
  WriteOin(GoldenInput());
  WriteData("ABC1234.OBX", "EARLIER\r\n");
  WriteData("ABC1234.OST", "EARLIER\r\n");
  // Whether the stage answered "stopped", and the stop cause, as stopped * 100 + cause.
  const int ended = testing::RunWithFileSizeLimit(3 * 409 + 200, [] {
    const int result = RunOblonix(false);
    return (result == kRunStopped ? 100 : 0) + static_cast<int>(LastStageOutcome().cause);
  });
  EXPECT_EQ(ended, 100 + static_cast<int>(StopCause::kWriteFailure));
  EXPECT_FALSE(exists("ABC1234.OBX"));
  EXPECT_FALSE(exists("ABC1234.OST"));
  for (const auto& entry : fs::directory_iterator(data()))
    EXPECT_EQ(entry.path().string().find(".tmp$"), std::string::npos) << entry.path();
}

TEST_F(StageRunTest, TheEndsOfARunAsTheStageOutcome) {
  struct Case {
    const char* name;
    std::function<void(StageRunTest&)> arrange;
    int result;
    StageEnd end;
    StopCause cause;
    size_t obxRecords;  // whole records left in the .OBX; npos: no .OBX
  };
  const size_t none = std::string::npos;
  const Case cases[] = {
      {"finished", [](StageRunTest&) {}, 1, StageEnd::kFinished, StopCause::kNone, 7},
      {"cancelled", [](StageRunTest& t) { t.progress_.CancelAtText(1), t.dialogs_.Plan(mrYes); }, kRunStopped,
       StageEnd::kStopped, StopCause::kCancelled, none},
      {"full disk", [](StageRunTest&) { SetFreeSpaceProbe([](const fs::path&) { return 0LL; }); }, kRunStopped,
       StageEnd::kStopped, StopCause::kOutOfDisk, none},
      {"missing input", [](StageRunTest& t) { fs::remove(t.file("ABC1234.OIN")); }, 0, StageEnd::kNotStarted,
       StopCause::kInputMissing, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file("ABC1234.OBX"));
    WriteOin(GoldenInput());
    c.arrange(*this);
    EXPECT_EQ(RunOblonix(false), c.result);
    EXPECT_EQ(LastStageOutcome().end, c.end);
    EXPECT_EQ(LastStageOutcome().cause, c.cause);
    EXPECT_EQ(exists("ABC1234.OBX") ? Lines("ABC1234.OBX").size() : none, c.obxRecords);
    SetFreeSpaceProbe({});
  }
  // A failed write (above) and outputs that cannot be created.
  if (::geteuid() != 0) {  // root writes into read-only folders
    ::chmod(data().c_str(), 0500);
    EXPECT_EQ(RunOblonix(false), 0);
    ::chmod(data().c_str(), 0700);
    EXPECT_EQ(LastStageOutcome().end, StageEnd::kNotStarted);
    EXPECT_EQ(LastStageOutcome().cause, StopCause::kOutputNotCreated);
    EXPECT_EQ(Texts().back(), "Unable to open file - " + file("ABC1234.OBX").string());
  }
}

// The sample tables of the demo translate the codes its certificates get.
TEST_F(StageRunTest, TheSampleTablesTranslateTheSampleCertificates) {
  SetRunFileNames(file("ABC1234.QIN").string(), (fs::path(PLOX_BINARY_DIR) / "sample" / "Tables").string() + "/");
  WriteOin({OinRecord("000101", "I219", {"11I219", "21I251", "61I10"}),  // coronary disease left out
            OinRecord("000104", "I500", {"11I500", "21I119"}),           // with hypertensive heart disease
            OinRecord("000107", "I64", {"11I64", "21I709"}),             // stroke with atherosclerosis
            OinRecord("000135", "N19", {"11N19", "21I10"}),              // renal failure with hypertension
            OinRecord("000102", "J189", {"11J189", "21F03"}),            // ambivalent: rule 2 leaves the digit 2
            OinRecord("000125", "N19", {"11N19", "21F03", "22G309"}),    // dementia with Alzheimer's disease
            OinRecord("000128", "R99", {"11R99"})});
  ASSERT_EQ(RunOblonix(false), 1);
  std::vector<std::string> axes;
  for (const std::string& line : Lines("ABC1234.OBX")) axes.push_back(trim_right(line.substr(215, kRecordAxisLength)));
  EXPECT_EQ(axes, (std::vector<std::string>{"3I219 I10", "3I500 I110", "3I64  I639", "3N19  I120", "4J189 F03",
                                            "3N19  G309", " R99"}));
  EXPECT_TRUE(Texts().empty());
}

// The listings: 5 records give one page with a full line and a line of one pair; an empty .OBX
// gives one blank line and a form feed; 201 records give a full page and a second of one pair.
TEST_F(StageRunTest, TheListingsPages) {
  auto obxOf = [](int records) {
    std::string text;
    for (int i = 1; i <= records; ++i) {
      char certificate[8];
      std::snprintf(certificate, sizeof certificate, "%06d", i);
      text += Fit(std::string("2003AD") + certificate, 50) + Fit("C" + std::to_string(i % 100), 357) + "\r\n";
    }
    return text;
  };
  const std::string blank(79, ' ');
  const std::string heading = std::string(38, ' ') + "- 1 -\r\n" + "                          MULTIPLE CAUSE OF DEATH DATA\r\n" +
                              "                                 UC CONTROL TABLE\r\n" + "         ABC1234.OBX\r\n\r\n" +
                              "   " + "     CERT_#   UC      CERT_#   UC      CERT_#   UC      CERT_#   UC \r\n\r\n";
  auto body = [&](int first, int pairs) {
    std::string line = blank;
    for (int n = 0; n < pairs; ++n) {
      char certificate[8];
      std::snprintf(certificate, sizeof certificate, "%06d", first + n);
      line.replace(static_cast<size_t>(8 + 17 * n), 6, certificate);
      line.replace(static_cast<size_t>(16 + 17 * n), 5, Fit("C" + std::to_string((first + n) % 100), 5));
    }
    return line + "\r\n";
  };

  WriteData("ABC1234.OBX", obxOf(5));
  ASSERT_TRUE(FormatObxListing(file("ABC1234.OBX")));
  EXPECT_EQ(bytes("ABC1234.OXO"), heading + body(1, 4) + body(5, 1) + "\f");
  EXPECT_EQ(Lines("ABC1234.OXA").size(), 5u);
  EXPECT_EQ(Lines("ABC1234.OXA")[4], "000005 C5      ");

  WriteData("ABC1234.OBX", "");
  ASSERT_TRUE(FormatObxListing(file("ABC1234.OBX")));
  EXPECT_EQ(bytes("ABC1234.OXO"), blank + "\r\n\f");
  EXPECT_EQ(bytes("ABC1234.OXA"), "");

  WriteData("ABC1234.OBX", obxOf(201));
  ASSERT_TRUE(FormatObxListing(file("ABC1234.OBX")));
  std::string expected = heading;
  for (int line = 0; line < 50; ++line) expected += body(1 + 4 * line, 4);
  expected += "\f\r\n";
  std::string second = heading;
  second.replace(second.find("- 1 -"), 5, "- 2 -");
  expected += second + body(201, 1) + "\f";
  EXPECT_EQ(bytes("ABC1234.OXO"), expected);
  EXPECT_EQ(Lines("ABC1234.OXA").size(), 201u);

  // A missing .OBX: false without a message.
  EXPECT_FALSE(FormatObxListing(file("NONE123.OBX")));
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace plox::quil
