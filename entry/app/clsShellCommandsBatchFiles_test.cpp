// The batch-file commands of the main menu over fixture batches with scripted boxes: File >
// Export writes the batch's .EEX, logs it, and leaves the batch open again; the QC sample's
// selection rule, its dialog's steps through every message and loop, and Create QC Sample w/ QIN
// file from end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeProgressView.h"
#include "common/base/strfuns.h"
#include "common/platform/write_faults.h"
#include "common/tables/clsStateList.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/app_test_support.h"
#include "entry/batchfiles/QCSampleRules.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStates = "ZA0151Zarland\r\n";
constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

class BatchFilesCommandTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    StartController();
    // The header dialog enters a shipment number of its own through the dialog's checks.
    SetHeaderDialogRunner([this](const HeaderDialogRequest& request) {
      ++headerShown;
      if (!acceptHeader) return int(mrCancel);
      return testing_support::AcceptHeader(request, kStates, "Q07");
    });
  }
  void TearDown() override {
    SetHeaderDialogRunner({});
    SetQCSampleDialogRunner({});
    ControllerTest::TearDown();
  }

  // A batch holding these certificate numbers, additional-information rows for `aiNumbers`.
  void MakeNumbered(const std::string& name, const std::vector<int>& numbers, const std::vector<int>& aiNumbers = {}) {
    {
      xbase::Code4 code;
      TVorelFile batch(code, name + ".DBF", data(), kMainFile);
      ASSERT_TRUE(batch.IsOpen());
      for (int n : numbers) {
        CertRecord record;
        char cert[8];
        std::snprintf(cert, sizeof cert, "%06d", n);
        record.certNumber = cert;
        record.sex = "M";
        ASSERT_EQ(batch.Append(record), 0);
      }
      EXPECT_EQ(batch.Close(), 0);
      if (!aiNumbers.empty()) {
        TVorelFile ai(code, name + "A.DBF", data(), kMainFile);
        for (int n : aiNumbers) {
          CertRecord record;
          char cert[8];
          std::snprintf(cert, sizeof cert, "%06d", n);
          record.certNumber = cert;
          record.lines[0].text = "AMENDED";
          ASSERT_EQ(ai.Append(record), 0);
        }
        EXPECT_EQ(ai.Close(), 0);
      }
    }
    ASSERT_TRUE(WriteFileAtomically(data() / (name + ".HDR"), kHdr));
  }
  static std::vector<int> Range(int from, int to) {
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n) numbers.push_back(n);
    return numbers;
  }
  // The live certificate numbers of a table of the data folder.
  std::vector<std::string> Numbers(const std::string& table) {
    xbase::Code4 code;
    TVorelFile file(code, table, data(), kMainFile);
    std::vector<std::string> out;
    CertRecord r;
    if (file.Count(kCountLive) <= 0) return out;
    file.SelectTag(1);
    file.First(r);
    while (file.IsOnRow()) {
      out.push_back(r.certNumber.Str());
      if (file.Next(r) != 0) break;
    }
    return out;
  }
  // The dialog as an operator fills it in and presses Get Sample.
  void FillAndGet(const std::string& begin, const std::string& end, const std::string& start, const std::string& skip) {
    SetQCSampleDialogRunner([=, this](TQCSampleRules& rules) {
      rules.begText = begin, rules.endText = end, rules.startText = start, rules.skipText = skip;
      QCControl focus = QCControl::None;
      outcome = rules.GetBtnClick(focus);
      sourceSeen = rules.SourcePath();
      return int(outcome == TQCSampleRules::Outcome::Ok ? mrOk : mrCancel);
    });
  }
  void Name(const std::string& name) { shared.newFileAnswers.push_back({mrOk, name}); }

  bool acceptHeader = true;
  int headerShown = 0;
  TQCSampleRules::Outcome outcome = TQCSampleRules::Outcome::Stay;
  std::string sourceSeen;

  // A batch of live certificates 1..`certificates` with a valid header, and additional-information
  // rows for the first `aiRows` of them.
  void MakeBatch(const std::string& name, int certificates, int aiRows = 0) {
    {
      xbase::Code4 code;
      TVorelFile batch(code, name + ".DBF", data(), kMainFile);
      ASSERT_TRUE(batch.IsOpen());
      for (int i = 1; i <= certificates; ++i) {
        CertRecord record;
        record.certNumber = "00000" + std::to_string(i);
        record.sex = "F";
        record.dateOfDeath = "03/14/2009";
        ASSERT_EQ(batch.Append(record), 0);
      }
      EXPECT_EQ(batch.Close(), 0);
      if (aiRows > 0) {
        TVorelFile ai(code, name + "A.DBF", data(), kMainFile);
        for (int i = 1; i <= aiRows; ++i) {
          CertRecord record;
          record.certNumber = "00000" + std::to_string(i);
          ASSERT_EQ(ai.Append(record), 0);
        }
        EXPECT_EQ(ai.Close(), 0);
      }
    }
    ASSERT_TRUE(WriteFileAtomically(data() / (name + ".HDR"), kHdr));
  }
  fs::path Data(const std::string& name) const { return data() / name; }
};

TEST_F(BatchFilesCommandTest, FileExportWritesTheFileLogsItAndReopensTheBatch) {
  MakeBatch("EXP0001", 3, 1);
  ASSERT_TRUE(controller->FileOpen(Data("EXP0001.DBF").string()));
  window->SetMenuState(3);
  commands->FileExportClick();

  const std::string file = FileBytes(Data("EXP0001.EEX"));
  ASSERT_EQ(file.size(), 4u * 1281 + 37);
  EXPECT_EQ(file.substr(0, 29), "2009ZA000001300421B1200000000");
  EXPECT_EQ(file.substr(3 * 1281, 37), "***  Additional Information Follows\r\n");
  EXPECT_TRUE(dialogs.Saw("Export Complete"));
  const std::string log = FileBytes(Data("EXP0001.EEL"));
  EXPECT_NE(log.find("  --  File|Export " + Data("EXP0001.EEX").string() + "\r\n"), std::string::npos) << log;

  // The batch is open again with its rows marked, its name in the caption; Generate VOREL200
  // File is off.
  ASSERT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Data("EXP0001.DBF").string());
  EXPECT_FALSE(window->State().Menu().Enabled("Process200"));
  EXPECT_TRUE(window->State().Menu().Enabled("FileExport"));
  CertRecord r;
  for (const char* cert : {"000001", "000002", "000003"}) {
    ASSERT_EQ(controller->MainFile->Seek(r, cert), 0);
    EXPECT_TRUE(r.HasFlag(kCertExported)) << cert;
  }
  ASSERT_EQ(controller->AIFile->Seek(r, "000001"), 0);
  EXPECT_TRUE(r.HasFlag(kCertExported));
}

// ---- the QC sample ---------------------------------------------------------------------------------

// The progress form of the export, of the VOREL200 file and of the QC sample's QIN file is gone
// when each run's closing message is shown.
TEST_F(BatchFilesCommandTest, TheProgressFormIsGoneBeforeEachClosingMessage) {
  FakeProgress progress;
  testing_support::ProgressWatchingDialogs watched;
  ScopedUserDialogs scopedWatched(watched);
  MakeNumbered("ZAPRG01", Range(1, 30));
  ASSERT_TRUE(controller->FileOpen(Data("ZAPRG01.DBF").string()));

  commands->FileExportClick();
  EXPECT_TRUE(watched.Saw("Export Complete"));
  EXPECT_TRUE(commands->Process200Click());
  EXPECT_TRUE(watched.Saw(".10N File Complete"));
  FillAndGet("000001", "000030", "5", "10");
  Name("ZAPRG02");
  commands->ToolsQCClick();
  EXPECT_TRUE(watched.Saw(".QIN file generation complete."));
  EXPECT_GE(progress.Record().formsCreated, 3);
  EXPECT_EQ(watched.underProgress, std::vector<std::string>{});
}

TEST_F(BatchFilesCommandTest, TheSelectionRule) {
  std::vector<int> without104 = Range(105, 200);
  std::vector<int> without115 = Range(100, 200);
  without115.erase(without115.begin() + 15);
  struct Case {
    const char* what;
    std::vector<int> batch;
    const char *begin, *end, *start, *skip;
    bool found;
    std::vector<std::string> selection;  // first and last, and the count
    size_t count;
  };
  const Case cases[] = {
      {"start digits 5, skip 10", Range(100, 200), "000100", "000200", "5", "10", true, {"000105", "000195"}, 10},
      {"start digits 05, 100 to 104 missing", without104, "000100", "000200", "05", "10", true, {"000105", "000195"}, 10},
      {"start digits 205: no start", Range(100, 200), "000100", "000200", "205", "10", false, {}, 0},
      {"a missing candidate keeps the stride", without115, "000100", "000200", "5", "10", true, {"000105", "000195"}, 9},
      {"six start digits pick that certificate", Range(100, 200), "000100", "000200", "000150", "10", true,
       {"000150", "000200"}, 6},
      {"a start below the range is not taken", Range(1, 50), "000020", "000050", "5", "20", true, {"000025", "000045"}, 2},
      {"the range holds no certificate", Range(100, 200), "000300", "000400", "5", "10", false, {}, 0},
      {"a skip of 0 selects nothing", Range(100, 200), "000100", "000200", "5", "0", false, {}, 0},
      {"the ending number itself is taken", Range(100, 200), "000100", "000200", "0", "50", true, {"000100", "000200"}, 3},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "SEL000" + std::to_string(i++);
    MakeNumbered(name, c.batch);
    ASSERT_TRUE(controller->FileOpen(Data(name + ".DBF").string())) << c.what;
    EXPECT_EQ(controller->SelectQCSample(name, c.begin, c.end, c.start, c.skip), c.found) << c.what;
    const auto& sel = controller->QCSampleCertificates;
    EXPECT_EQ(sel.size(), c.count) << c.what;
    if (!c.selection.empty() && !sel.empty()) {
      EXPECT_EQ(*sel.begin(), c.selection.front()) << c.what;
      EXPECT_EQ(*sel.rbegin(), c.selection.back()) << c.what;
    }
    controller->FileClose();
  }
  // A batch without live certificates: false, and the menus of an empty batch.
  MakeNumbered("SELEMPT", {});
  ASSERT_TRUE(controller->FileOpen(Data("SELEMPT.DBF").string()));
  window->SetMenuState(0);
  EXPECT_FALSE(controller->SelectQCSample("SELEMPT", "000001", "000009", "1", "1"));
  EXPECT_FALSE(window->State().Menu().Enabled("FileExport"));
  EXPECT_TRUE(window->State().Menu().Enabled("EditAdd"));
}

TEST_F(BatchFilesCommandTest, CreateQcSampleEndToEnd) {
  // Certificates 1 to 30; additional-information rows of 5 (taken), 6 (left out) and 99 (no main
  // row: the deletion walk never visits it).
  MakeNumbered("ZASRC01", Range(1, 30), {5, 6, 99});
  ASSERT_TRUE(controller->FileOpen(Data("ZASRC01.DBF").string()));
  FillAndGet("000001", "000030", "5", "10");
  Name("ZASAMP1");
  commands->ToolsQCClick();

  EXPECT_TRUE(dialogs.Saw("3 certificates matched criteria."));
  EXPECT_TRUE(dialogs.Saw("Create new QC sample database " + Data("ZASAMP1.DBF").string() + "?"));
  EXPECT_TRUE(dialogs.Saw(".QIN file generation complete."));
  EXPECT_FALSE(dialogs.Saw(kQCNotCompleted));
  EXPECT_EQ(dialogs.busy, (std::vector<std::string>{"show Generating QC Sample Records.|Generating QC Sample Records.\nPlease Wait...",
                                                    "hide",
                                                    "show Writing QC Sample Records to File.|Writing QC Sample Records to File.\nPlease Wait...",
                                                    "hide"}));
  EXPECT_EQ(headerShown, 1);
  EXPECT_EQ(sourceSeen, Data("ZASRC01.DBF").string());

  // The sample: its seven files, its rows in both tables, its own shipment number, its log line
  // and its QIN file.
  for (const char* kind : {".DBF", ".CDX", ".FPT", ".HDR", "A.DBF", "A.CDX", "A.FPT", ".QIN"}) {
    EXPECT_TRUE(fs::exists(Data(std::string("ZASAMP1") + kind))) << kind;
  }
  EXPECT_EQ(Numbers("ZASAMP1.DBF"), (std::vector<std::string>{"000005", "000015", "000025"}));
  EXPECT_EQ(Numbers("ZASAMP1A.DBF"), (std::vector<std::string>{"000005", "000099"}));
  EXPECT_EQ(FileBytes(Data("ZASAMP1.HDR")), "Q07\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
  const std::string log = FileBytes(Data("ZASAMP1.EEL"));
  EXPECT_NE(log.find("  --  Created QC Sample -- " + (data() / "ZASAMP1").string() + "\r\n"), std::string::npos) << log;
  const std::string qin = FileBytes(Data("ZASAMP1.QIN"));
  ASSERT_EQ(qin.size(), 3u * 263);
  EXPECT_EQ(qin.substr(0, 29), "2009ZA000005300421Q0700000000");

  // The source batch: every row as it was, open again with its name in the caption.
  EXPECT_EQ(FileBytes(Data("ZASRC01.HDR")), kHdr);
  ASSERT_TRUE(controller->FileIsOpen());
  ASSERT_TRUE(controller->AIFile && controller->AIFile->IsOpen());
  EXPECT_EQ(controller->AIFile->Count(kCountLive), 3);
  EXPECT_EQ(controller->MainFile->TablePath(), Data("ZASRC01.DBF"));
  EXPECT_EQ(controller->MainFile->Count(kCountLive), 30);
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Data("ZASRC01.DBF").string());
}

TEST_F(BatchFilesCommandTest, SaveSampleThroughEveryMessageAndLoop) {
  MakeNumbered("ZASRC02", Range(1, 20));
  ASSERT_TRUE(WriteFileAtomically(Data("zataken.dbf"), "not a table"));
  ASSERT_TRUE(controller->FileOpen(Data("ZASRC02.DBF").string()));
  FillAndGet("000001", "000020", "1", "5");
  Name("ABC");      // too short
  Name("QBSAMP1");  // another state: answered No
  Name("QBSAMP1");  // answered Yes, but the creation question No
  Name("ZATAKEN");  // a table of the name exists (in any letter case)
  Name("ZASAMP2");  // created, but the header dialog is cancelled
  dialogs.answers["State in original file: "] = {mrNo, mrYes};
  dialogs.answers["Create new QC sample database "] = {mrNo, mrYes};
  acceptHeader = false;
  commands->ToolsQCClick();

  const std::string base2 = (data() / "ZASAMP2").string();
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{
                               "4 certificates matched criteria.",
                               kQCNameLength,
                               "State in original file: ZA.\nState in QC filename: QB.\n\nDo you want to continue?",
                               "State in original file: ZA.\nState in QC filename: QB.\n\nDo you want to continue?",
                               "Create new QC sample database " + Data("QBSAMP1.DBF").string() + "?",
                               (data() / "ZATAKEN").string() + kQCAlreadyExists,
                               "Create new QC sample database " + Data("ZASAMP2.DBF").string() + "?",
                               kQCHeaderIncomplete,
                               kQCNotCompleted,
                           }));
  EXPECT_EQ(outcome, TQCSampleRules::Outcome::Cancel);
  for (const char* kind : {".DBF", ".CDX", ".FPT", ".HDR"}) {
    EXPECT_FALSE(fs::exists(Data(std::string("ZASAMP2") + kind))) << kind;
    EXPECT_FALSE(fs::exists(Data(std::string("QBSAMP1") + kind))) << kind;
  }
  EXPECT_FALSE(fs::exists(Data("ZASAMP2.QIN")));
  // The source batch is open again.
  ASSERT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile->TablePath(), Data("ZASRC02.DBF"));
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Data("ZASRC02.DBF").string());
}

TEST_F(BatchFilesCommandTest, NoNameEmptiesTheSelectionAndNoStartEndsQuietly) {
  MakeNumbered("ZASRC03", Range(1, 20));
  ASSERT_TRUE(controller->FileOpen(Data("ZASRC03.DBF").string()));
  FillAndGet("000001", "000020", "1", "5");
  shared.newFileAnswers.push_back({mrCancel, ""});
  commands->ToolsQCClick();
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"4 certificates matched criteria.", kQCNoFileName, kQCNotCompleted}));
  EXPECT_TRUE(controller->QCSampleCertificates.empty());
  EXPECT_TRUE(controller->FileIsOpen());

  // No certificate of the range ends in the start digits: no message from the dialog.
  dialogs.texts.clear();
  FillAndGet("000001", "000020", "77", "5");
  commands->ToolsQCClick();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kQCNotCompleted});
  EXPECT_EQ(shared.newFileShown, 1);
  ASSERT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile->TablePath(), Data("ZASRC03.DBF"));
}

TEST_F(BatchFilesCommandTest, AFailedCopyRemovesTheSampleFiles) {
  MakeNumbered("ZASRC04", Range(1, 20), {1});
  // A folder stands where the copy of the header file would go.
  fs::create_directories(Data("ZASAMP4.HDR") / "in the way");
  ASSERT_TRUE(controller->FileOpen(Data("ZASRC04.DBF").string()));
  FillAndGet("000001", "000020", "1", "5");
  Name("ZASAMP4");
  commands->ToolsQCClick();
  ASSERT_GE(dialogs.texts.size(), 2u);
  const std::string failure = dialogs.texts[dialogs.texts.size() - 2];
  EXPECT_EQ(failure.rfind("The QC sample file " + Data("ZASAMP4.HDR").string() + " could not be made (", 0), 0u) << failure;
  EXPECT_EQ(dialogs.texts.back(), kQCNotCompleted);
  EXPECT_EQ(headerShown, 0);
  for (const char* kind : {".DBF", ".CDX", ".FPT", "A.DBF", "A.CDX", "A.FPT"}) {
    EXPECT_FALSE(fs::exists(Data(std::string("ZASAMP4") + kind))) << kind;
  }
  for (const auto& entry : fs::directory_iterator(data())) {
    EXPECT_EQ(entry.path().string().find("tmp$"), std::string::npos) << entry.path();
  }
  ASSERT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile->Count(kCountLive), 20);
}

// Get Sample packs the source batch first: a pack that fails (its first write failing once, or
// the drive full from there on) stops the command with a message naming the table and the
// cause. No sample is drawn, named or written, the source keeps its certificates, and the window
// shows the source batch when it is open again, else no batch (its index gone as well, the
// batch cannot be opened on the full drive).
TEST_F(BatchFilesCommandTest, ASourceBatchThatCannotBePackedDrawsNoSample) {
  struct Case {
    const char* what;
    WriteFaultMode mode;
    bool indexGone;
  };
  for (const Case& c : {Case{"a passing fault", WriteFaultMode::kOnce, false},
                        Case{"a drive that fills", WriteFaultMode::kFullDrive, false},
                        Case{"a drive that fills, the index gone", WriteFaultMode::kFullDrive, true}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    fs::create_directories(data());
    MakeNumbered("ZASRC05", Range(1, 20));
    ASSERT_TRUE(controller->FileOpen(Data("ZASRC05.DBF").string()));
    window->SetMenuStateByCount();
    window->UpdateCaption(Data("ZASRC05.DBF").string());
    dialogs.texts.clear();
    SetQCSampleDialogRunner([&](TQCSampleRules& rules) {
      rules.begText = "000001", rules.endText = "000020", rules.startText = "5", rules.skipText = "10";
      QCControl focus = QCControl::None;
      if (c.indexGone) fs::remove(Data("ZASRC05.CDX"));
      ArmWriteFault(1, c.mode);  // the pack's first write
      outcome = rules.GetBtnClick(focus);
      DisarmWriteFaults();
      return int(outcome == TQCSampleRules::Outcome::Ok ? mrOk : mrCancel);
    });
    Name("ZASAMP5");
    commands->ToolsQCClick();

    EXPECT_EQ(outcome, TQCSampleRules::Outcome::Cancel);
    ASSERT_GE(dialogs.texts.size(), 2u);
    const std::string packed = "The batch table " + Data("ZASRC05.DBF").string() + " could not be packed (";
    EXPECT_EQ(dialogs.texts.front().rfind(packed, 0), 0u) << dialogs.texts.front();
    EXPECT_NE(dialogs.texts.front().find("): no QC sample was drawn."), std::string::npos) << dialogs.texts.front();
    EXPECT_EQ(dialogs.texts.back(), kQCNotCompleted);
    for (const std::string& text : dialogs.texts) EXPECT_EQ(text.find(kQCMatched), std::string::npos) << text;
    for (const std::string& text : dialogs.texts) EXPECT_EQ(text.find("The batch table  "), std::string::npos) << text;
    EXPECT_EQ(shared.newFileShown, 0);
    for (const auto& entry : fs::directory_iterator(data())) {
      EXPECT_NE(entry.path().filename().string().rfind("ZASAMP5", 0), 0u) << entry.path();
    }
    EXPECT_EQ(controller->FileIsOpen(), !c.indexGone);
    if (controller->FileIsOpen()) {
      EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Data("ZASRC05.DBF").string());
    } else {
      EXPECT_EQ(window->State().Caption(), "OmniVOREL");
      EXPECT_FALSE(window->State().Menu().Enabled("EditMenu"));
    }
    controller->FileClose();
    EXPECT_EQ(Numbers("ZASRC05.DBF").size(), 20u);
    shared.newFileAnswers.clear();
  }
}

}  // namespace
}  // namespace plox
