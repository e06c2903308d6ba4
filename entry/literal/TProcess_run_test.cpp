// The processing run over a whole batch: each mode with its selection, the write-back through
// the additional-information rows, the counts and the results, Cancel, the error listing, the
// external-cause XML file and the failures that stop a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/base/MessagePump.h"
#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/ProgressView.h"
#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "common/platform/write_faults.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"
#include "entry/batchfiles/clsQDWExport.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/process_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tables_testing::FileBytes;
using tables_testing::WriteText;
using testing_support::ListingFileLine;

// What the progress form was asked to show.
struct ProgressLog {
  std::string caption;
  std::vector<std::string> texts;
  std::vector<int> positions;
};

class RecordingProgressView : public ProgressViewBase {
 public:
  explicit RecordingProgressView(ProgressLog& log) : log_(log) {}
  void SetCaption(const std::string& caption) override {
    ProgressViewBase::SetCaption(caption);
    log_.caption = caption;
  }
  void SetText(const std::string& text) override {
    ProgressViewBase::SetText(text);
    log_.texts.push_back(text);
  }
  void SetPosition(int value) override {
    log_.positions.push_back(value);
    ProgressViewBase::SetPosition(value);
  }

 private:
  ProgressLog& log_;
};

// A certificate form whose modal edit gives back a planned record.
class ScriptedForm : public ICertificateForm {
 public:
  explicit ScriptedForm(CertRecord edited) : edited_(edited) {}
  void ShowNonBlocking() override {}
  void ShowModal() override {}
  void Close() override {}
  CertRecord EditedRecord() const override { return edited_; }

 private:
  CertRecord edited_;
};

class ScriptedForms : public ICertificateFormFactory {
 public:
  std::unique_ptr<ICertificateForm> OpenCertificateForm(const CertificateFormRequest& request) override {
    requests.push_back(request);
    CertRecord edited = request.record;
    if (edit) edit(edited);
    return std::make_unique<ScriptedForm>(edited);
  }
  std::function<void(CertRecord&)> edit;
  std::vector<CertificateFormRequest> requests;
};

struct CertSpec {
  const char* number;
  const char* ia;
  const char* partII = "";
  const char* injury = "";
  const char* place = "";
  int32_t flags = 0;
};

// Ten certificates of the sample dictionary's terms; 000003 holds a word the dictionary does
// not know.
const std::vector<CertSpec> kBatch = {
    {"000001", "ACUTE MYOCARDIAL INFARCTION"},
    {"000002", "PNEUMONIA", "HYPERTENSION"},
    {"000003", "XYZZY", "", "", "", kCertRejected},
    {"000004", "HIP FRACTURE", "", "FELL FROM LADDER", "HOME"},
    {"000005", "SEPSIS", "", "", "QQQ ZONE"},
    {"000006", "HEART FAILURE"},
    {"000007", "RENAL FAILURE", "", "", "", kCertEdited},
    {"000008", "DEMENTIA"},
    {"000009", "STROKE"},
    {"000010", "LUNG CANCER"},
};

class RunTest : public testing_support::BatchRunTest {
 protected:
  RunTest() { SetProgressViewFactory([this] { return std::make_unique<RecordingProgressView>(progress); }); }
  ~RunTest() override {
    SetProcessMessagesHook({});
    SetProgressViewFactory({});
    data.reset();
    ai.reset();
    xbase::code4initUndo(code);
  }

  fs::path DataPath() const { return dir.path() / "BATCH01.DBF"; }

  static CertRecord Make(const CertSpec& s) {
    CertRecord r;
    r.certNumber = s.number;
    r.dateOfDeath = "03/14/2009";
    r.lines[0].text = s.ia;
    r.lines[4].text = s.partII;
    r.injuryDescription = s.injury;
    r.placeOfInjury = s.place;
    r.flags = s.flags;
    r.codedEntity = "OLD";
    return r;
  }

  void MakeBatch(const std::vector<CertSpec>& specs = kBatch) {
    data = std::make_unique<TVorelFile>(code, "BATCH01.DBF", dir.path(), kMainFile);
    ASSERT_TRUE(data->IsOpen());
    for (const CertSpec& s : specs) ASSERT_EQ(data->Append(Make(s)), 0);
    ASSERT_EQ(data->Flush(), 0);
    ASSERT_TRUE(data->SelectTag(1));
  }
  // The batch's additional-information table with rows for the given certificates.
  void MakeAdditional(const std::vector<CertSpec>& specs) {
    ai = std::make_unique<TVorelFile>(code, "BATCH01A.DBF", dir.path(), kMainFile);
    ASSERT_TRUE(ai->IsOpen());
    for (const CertSpec& s : specs) ASSERT_EQ(ai->Append(Make(s)), 0);
    ASSERT_EQ(ai->Flush(), 0);
  }

  bool Run(TProcess& process, int mode) { return process.Run(*data, DataPath(), ai.get(), mode); }

  CertRecord Row(TVorelFile& file, const std::string& number) {
    CertRecord r;
    EXPECT_EQ(file.Seek(r, number), 0) << number;
    return r;
  }
  std::string Listing() const { return FileBytes(dir.path() / "BATCH01.EER"); }
  std::string Qdw() const { return FileBytes(dir.path() / "BATCH01.QDW"); }

  static void FixClock(TProcess& p) {
    p.ClockTime = [] { return std::string("10:00:00"); };
    p.RunDate = [] { return std::string("03/18/10"); };
  }

  ProgressLog progress;
  xbase::Code4 code;
  std::unique_ptr<TVorelFile> data;
  std::unique_ptr<TVorelFile> ai;
};

// ---- texts and small rules --------------------------------------------------------------------

TEST(ProcessRunTexts, FormatElapsed) {
  struct Case {
    const char* start;
    const char* end;
    const char* elapsed;
  } cases[] = {
      {"10:00:00", "10:00:00", "00:00:00"}, {"10:00:00", "11:02:03", "01:02:03"},
      {"09:59:59", "10:00:01", "00:00:02"}, {"00:00:00", "23:59:59", "23:59:59"},
      {"23:59:50", "00:00:10", "00:00:20"},  // over midnight
      {"bad", "00:00:10", "00:00:10"},       // an unreadable time counts as 0
  };
  for (const Case& c : cases) EXPECT_EQ(TProcess::FormatElapsed(c.start, c.end), c.elapsed) << c.start << "-" << c.end;
}

TEST(ProcessRunTexts, ProgressTextAndCaptions) {
  EXPECT_EQ(TProcess::ProgressText("000123", 5, 200), "CERT# 000123 -- Record # 000005 of 000200");
  EXPECT_EQ(TProcess::ProgressText("1234567", 1234567, 1), "CERT# 123456 -- Record # 1234567 of 000001");
  EXPECT_EQ(TProcess::ResultsCaption(0), "");
  EXPECT_EQ(TProcess::ResultsCaption(1), "Rejects Processing Results (New)");
  EXPECT_EQ(TProcess::ResultsCaption(2), "AI Processing Results (New)");
}

TEST(ProcessRunTexts, MarkPromptAnswerLooksAtTheFirstMarkOfEachText) {
  struct Case {
    int field;  // 0-4 cause lines, 5 injury description
    const char* text;
    bool marked;
  } cases[] = {
      {0, ">A01", true},          {2, "  FALL >K0101  ", true}, {4, ">R", true},      {5, "STRUCK >O01", true},
      {0, ">S01", false},         {1, ">>A", false},            {3, "A>", false},     {5, ">a01", false},
      {0, "NO MARK", false},      {1, "> A", false},
  };
  for (const Case& c : cases) {
    CertRecord r;
    if (c.field < 5) {
      r.lines[c.field].text = c.text;
    } else {
      r.injuryDescription = c.text;
    }
    TProcess::MarkPromptAnswer(r);
    EXPECT_EQ(r.HasFlag(kCertExternalAnswer), c.marked) << c.field << " '" << c.text << "'";
    EXPECT_EQ(r.flags & ~static_cast<int32_t>(kCertExternalAnswer), 0);
  }
  // a later text still marks when an earlier one does not qualify; other flags stay
  CertRecord r;
  r.flags = kCertRejected;
  r.lines[0].text = ">>";
  r.injuryDescription = ">Q";
  TProcess::MarkPromptAnswer(r);
  EXPECT_EQ(r.flags, static_cast<int32_t>(kCertRejected | kCertExternalAnswer));
}

class PlaceCodeTest : public testing_support::DictionaryTest {};

TEST_F(PlaceCodeTest, PlaceOfInjuryCode) {
  UseSampleTables();
  EXPECT_EQ(TProcess::PlaceOfInjuryCode("HOME"), "A");
  EXPECT_EQ(TProcess::PlaceOfInjuryCode("FARM"), "B");
  EXPECT_EQ(TProcess::PlaceOfInjuryCode("QQQ ZONE"), "P");
  EXPECT_EQ(TProcess::PlaceOfInjuryCode(""), "");
  EXPECT_EQ(TProcess::PlaceOfInjuryCode(" HOME"), "");
  EXPECT_EQ(TProcess::PlaceOfInjuryCode("\xC9" "COLE"), "");
}

// ---- construction -----------------------------------------------------------------------------

TEST_F(RunTest, TheStateFileIsLookedForInTheTableFolder) {
  { TProcess p; }
  EXPECT_TRUE(dialogs.requests.empty());

  fs::remove(tables() / "States03.txt");
  WriteText(tables() / "STATES03.TXT", tables_testing::kStates);  // any letter case
  { TProcess p; }
  EXPECT_TRUE(dialogs.requests.empty());

  shell.tablePath = "  " + (dir.path() / "nowhere").string() + "  ";
  { TProcess p; }
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  EXPECT_EQ(dialogs.Texts()[0], TProcess::kStatesMissingMessage);

  // an empty table folder means the program's own folder
  EXPECT_EQ(TProcess::StatesFilePath(""), ProgramFolder() / "States03.txt");
  EXPECT_EQ(TProcess::StatesFilePath(" " + tables().string() + " "), tables() / "STATES03.TXT");
}

// ---- Process > All Records --------------------------------------------------------------------

TEST_F(RunTest, AllRecordsCodesEveryRecordWritesItBackAndShowsTheResults) {
  MakeBatch();
  TProcess p;
  FixClock(p);
  ASSERT_TRUE(Run(p, kProcessAll));

  EXPECT_EQ(p.RecordCount, 10u);
  EXPECT_EQ(p.RecordsRead, 10);
  EXPECT_EQ(p.RecordsProcessed, 10);
  EXPECT_EQ(p.IncompleteRecords, 1);
  EXPECT_EQ(p.IncompleteTerms, 1);

  for (const CertSpec& s : kBatch) {
    CertRecord r = Row(*data, s.number);
    EXPECT_TRUE(r.HasFlag(kCertProcessed)) << s.number;
    EXPECT_FALSE(r.HasFlag(kCertEdited)) << s.number;
    EXPECT_EQ(r.codedEntity.Length(), 360u) << s.number;
    EXPECT_EQ(r.HasFlag(kCertRejected), std::string(s.number) == "000003") << s.number;
  }
  EXPECT_EQ(Row(*data, "000001").codedEntity.View().substr(0, 7), "113872 ");
  EXPECT_EQ(Row(*data, "000004").placeOfInjuryCode, "A");
  EXPECT_EQ(Row(*data, "000005").placeOfInjuryCode, "P");
  EXPECT_EQ(Row(*data, "000006").placeOfInjuryCode, " ");  // empty, as the column reads back

  ASSERT_EQ(results.shown.size(), 1u);
  const ProcessResultsTexts& shown = results.shown[0];
  EXPECT_EQ(shown.caption, "");
  EXPECT_EQ(shown.processedRecords, "10");
  EXPECT_EQ(shown.completeRecords, "9");
  EXPECT_EQ(shown.incompleteRecords, "1");
  EXPECT_EQ(shown.processedTerms, "13");
  EXPECT_EQ(shown.completeTerms, "12");
  EXPECT_EQ(shown.incompleteTerms, "1");
  EXPECT_EQ(shown.percentCompleteRecords, "90");
  EXPECT_EQ(shown.percentCompleteTerms, "93");
  EXPECT_EQ(shown.time, "00:00:00");
  EXPECT_EQ(shell.menuStates, std::vector<int>{3});
  EXPECT_TRUE(results.printed.empty());  // answered No

  EXPECT_EQ(progress.caption, "Processing... (ESC to Exit)");
  std::erase(progress.texts, "");  // the form starts without a text
  ASSERT_EQ(progress.texts.size(), 10u);
  EXPECT_EQ(progress.texts.front(), "CERT# 000001 -- Record # 000001 of 000010");
  EXPECT_EQ(progress.texts.back(), "CERT# 000010 -- Record # 000010 of 000010");
  EXPECT_EQ(ProgressDlg(), nullptr);  // freed at the end

  // The whole listing: heading, the one certificate with its entry, the final heading and the
  // statistics.
  std::string heading;
  for (size_t i = 0; i < 4; ++i) heading += p.ListingHeading[i].Str() + (i == 0 ? "\r\n\r\n" : "\r\n");
  EXPECT_NE(heading.find(ListingFileLine(DataPath(), "03/18/10")), std::string::npos);
  EXPECT_EQ(Listing(), heading +
                           "\r\n\r\nCertificate: 000003\r\n\r\n"
                           "   0101    XYZZY \r\n"
                           "          XYZZY\r\n"
                           "\f\r\n" +
                           heading +
                           "\r\n"
                           "            Records  Terms   \r\n"
                           "\r\n"
                           "Processed        10     13\r\n"
                           "Complete          9     12\r\n"
                           "Incomplete        1      1\r\n"
                           "% Complete       90%    93%\r\n"
                           "\r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "BATCH01.QDW"));  // externals off
}

// The run writes back the fields its coding changed and leaves the other columns as they are
// stored: a line of Part I longer than a record holds (another program stored it), or a field
// filled to its last column, stays whole, in a data-file row and in an additional-information row.
TEST_F(RunTest, AllRecordsKeepsTheTextsItDoesNotChangeWhole) {
  MakeBatch({{"000001", "PNEUMONIA"}, {"000002", "HEART FAILURE"}});
  MakeAdditional({{"000002", "STROKE"}});
  const std::string longLine = "DUE TO " + std::string(193, 'Q');
  const std::string fullCertifier(31, 'C');
  for (TVorelFile* file : {data.get(), ai.get()}) {
    for (const char* cert : {"000001", "000002"}) {
      CertRecord r;
      if (file->Seek(r, cert) != 0) continue;
      ASSERT_EQ(xbase::f4memoAssign(file->MainTable()->DESCR_LIN2, longLine), 0);
      ASSERT_EQ(xbase::f4assign(file->MainTable()->CERTIFIER, fullCertifier), 0);
    }
    ASSERT_EQ(file->Flush(), 0);
  }
  ASSERT_TRUE(data->SelectTag(1));
  TProcess p;
  FixClock(p);
  ASSERT_TRUE(Run(p, kProcessAll));
  for (TVorelFile* file : {data.get(), ai.get()}) {
    for (const char* cert : {"000001", "000002"}) {
      CertRecord r;
      if (file->Seek(r, cert) != 0) continue;
      SCOPED_TRACE(file->TablePath().string() + " " + cert);
      // Coded (the data-file row of an additional-information row takes its coded string).
      EXPECT_NE(r.codedEntity.View().substr(0, 3), "OLD");
      EXPECT_EQ(xbase::f4memoStr(file->MainTable()->DESCR_LIN2), longLine);
      EXPECT_EQ(xbase::f4str(file->MainTable()->CERTIFIER), fullCertifier);
    }
  }
}

TEST_F(RunTest, TheProgressFormIsGoneWhenTheResultsAreShown) {
  // Ten records take the gauge from 90 to 100: it never stops at 99, where it would close.
  MakeBatch();
  TProcess p;
  FixClock(p);
  bool progressShown = true;
  results.onShow = [&] { progressShown = ProgressDlg() != nullptr; };
  ASSERT_TRUE(Run(p, kProcessAll));
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_FALSE(progressShown);
  EXPECT_EQ(progress.positions.back(), 100);
}

TEST_F(RunTest, AnEmptyBatchReadsNothingAndIsComplete) {
  MakeBatch({});
  TProcess p;
  FixClock(p);
  ASSERT_TRUE(Run(p, kProcessAll));
  EXPECT_EQ(p.RecordsRead, 0);
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown[0].processedRecords, "0");
  EXPECT_EQ(results.shown[0].percentCompleteRecords, "100");
  EXPECT_EQ(results.shown[0].percentCompleteTerms, "100");
  const std::string listing = Listing();
  EXPECT_NE(listing.find("Processed         0      0\r\n"), std::string::npos) << listing;
}

TEST_F(RunTest, PrintingTheResultsSendsTheHeadingAndTheStatistics) {
  MakeBatch({kBatch[0], kBatch[2]});
  results.answer = mrYes;
  TProcess p;
  FixClock(p);
  ASSERT_TRUE(Run(p, kProcessAll));
  ASSERT_EQ(results.printed.size(), 1u);
  ASSERT_EQ(results.printed[0].size(), 2u);
  const std::string& heading = results.printed[0][0];
  EXPECT_EQ(heading.substr(0, 80), p.ListingHeading[0].View());
  EXPECT_EQ(heading.substr(80, 3), "\r\n\n");
  EXPECT_EQ(heading.substr(heading.size() - 4), "\r\n\r\n");
  EXPECT_NE(heading.find(ListingFileLine(DataPath(), "03/18/10")), std::string::npos);
  EXPECT_EQ(results.printed[0][1], p.StatisticsText(2));
  EXPECT_EQ(results.printTitles[0], "Printing Error Listing...");
  EXPECT_EQ(dialogs.Texts().back(), "Error Listing Sent To The Printer");
}

TEST_F(RunTest, AMultipleFileRunShowsNoResultsButStillEndsTheListing) {
  MakeBatch();
  shell.multipleFiles = true;
  shell.currentFile = 2;
  shell.fileCount = 3;
  TProcess p;
  ASSERT_TRUE(Run(p, kProcessAll));
  EXPECT_TRUE(results.shown.empty());
  EXPECT_TRUE(shell.menuStates.empty());
  EXPECT_EQ(progress.caption, "Multi-Process: BATCH01.DBF - 2 of 3");
  EXPECT_NE(Listing().find("Processed        10"), std::string::npos);
}

// ---- Process > Rejects ------------------------------------------------------------------------

TEST_F(RunTest, RejectsModeCodesOnlyRejectedRecordsAndTheRecountDecidesTheFlag) {
  std::vector<CertSpec> batch = kBatch;
  batch[5].flags = kCertRejected;  // 000006 HEART FAILURE: codes now
  MakeBatch(batch);
  dialogs.Plan(mrNo);  // the prompt of 000003: go on without editing
  TProcess p;
  FixClock(p);
  ASSERT_TRUE(Run(p, kProcessRejects));
  EXPECT_EQ(p.RecordsRead, 10);
  EXPECT_EQ(p.RecordsProcessed, 2);
  EXPECT_TRUE(Row(*data, "000003").HasFlag(kCertRejected));
  EXPECT_FALSE(Row(*data, "000006").HasFlag(kCertRejected));
  EXPECT_TRUE(Row(*data, "000006").HasFlag(kCertProcessed));
  EXPECT_EQ(Row(*data, "000001").codedEntity, "OLD");  // not selected, not written
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  EXPECT_EQ(dialogs.Texts()[0], "Error in line Ia.\n\nDo You Want To Edit The Certificate?");
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown[0].caption, "Rejects Processing Results (New)");
  EXPECT_EQ(results.shown[0].processedRecords, "2");
  EXPECT_EQ(results.shown[0].incompleteRecords, "1");
}

TEST_F(RunTest, RejectsModeRecodesTheEditedCertificate) {
  MakeBatch();
  ScriptedForms forms;
  forms.edit = [](CertRecord& r) { r.lines[0].text = "DEMENTIA"; };
  dialogs.Plan(mrYes);  // edit 000003
  TProcess p;
  p.CertificateForms = &forms;
  ASSERT_TRUE(Run(p, kProcessRejects));
  ASSERT_FALSE(forms.requests.empty());
  EXPECT_EQ(forms.requests[0].certNumber, "000003");
  CertRecord r = Row(*data, "000003");
  EXPECT_EQ(r.lines[0].text.View().substr(0, 8), "DEMENTIA");
  EXPECT_FALSE(r.HasFlag(kCertRejected));
  EXPECT_EQ(r.codedEntity.View().substr(0, 7), "110400 ");
}

// Process > Rejects of a certificate that gets its additional-information row while the coder
// edits it at the prompt (the form's additional-information screen stores it): the row is then
// coded in the recount pass, and the data-file row takes its coded entity string with the flags
// its own pass gave it (processed, no longer rejected), not the flags it had stored before the
// run.
TEST_F(RunTest, RejectsModeGivesTheDataRowItsOwnFlagsWhenItsEditMadeAnAdditionalRow) {
  MakeBatch({{"000001", "XYZZY", "", "", "", kCertRejected}, {"000002", "STROKE"}});
  MakeAdditional({{"000009", "STROKE"}});
  ScriptedForms forms;
  bool stored = false;
  forms.edit = [&](CertRecord& r) {
    r.lines[0].text = "DEMENTIA";
    if (stored) return;
    stored = true;
    CertRecord additional = r;
    additional.flags = kCertEdited;
    ASSERT_EQ(ai->Append(additional), 0);
  };
  dialogs.Plan(mrYes);  // edit 000001
  TProcess p;
  p.CertificateForms = &forms;
  FixClock(p);
  ASSERT_TRUE(Run(p, kProcessRejects));
  ASSERT_TRUE(stored);
  const CertRecord row = Row(*ai, "000001");
  EXPECT_EQ(row.codedEntity.View().substr(0, 7), "110400 ");
  const CertRecord dataRow = Row(*data, "000001");
  EXPECT_EQ(dataRow.codedEntity, row.codedEntity);
  EXPECT_TRUE(dataRow.HasFlag(kCertProcessed));
  EXPECT_FALSE(dataRow.HasFlag(kCertRejected));
}

TEST_F(RunTest, ARecordThatCannotBeWrittenBackIsReportedAndTheRunFails) {
  std::vector<CertSpec> batch = kBatch;
  batch[7].flags = kCertRejected;  // 000008, after the one that fails
  MakeBatch(batch);
  ScriptedForms forms;
  forms.edit = [](CertRecord& r) { r.certNumber = "999999"; };  // the coder changes the number
  dialogs.Plan(mrYes);  // edit 000003
  TProcess p;
  p.CertificateForms = &forms;
  EXPECT_FALSE(Run(p, kProcessRejects));
  EXPECT_EQ(p.WriteFailures, 1);
  ASSERT_FALSE(dialogs.Texts().empty());
  EXPECT_EQ(dialogs.Texts().back(), "Certificate 999999 could not be written to " + DataPath().string() + ".");
  EXPECT_TRUE(Row(*data, "000008").HasFlag(kCertProcessed));  // the run went on
  EXPECT_EQ(results.shown.size(), 1u);
}

// A write that fails while the coded rows go out, in a batch larger than the memory its table
// may hold back: once (a passing fault) and from there on (a drive that fills). The move to the
// next row, which writes the row just coded, cannot move; the run never takes that for the end
// of the batch and shows no results as of a finished run: it stops, says that it did not finish
// with the engine's cause, and leaves no listing.
TEST_F(RunTest, AWriteThatFailsAsTheRowsGoOutStopsTheRunWithItsCause) {
  std::vector<std::string> numbers;
  for (int i = 1; i <= 3000; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "%06d", i);
    numbers.push_back(n);
  }
  std::vector<CertSpec> batch;
  for (const std::string& n : numbers) batch.push_back({n.c_str(), "PNEUMONIA"});
  for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
    SCOPED_TRACE(mode == WriteFaultMode::kOnce ? "once" : "a drive that fills");
    data.reset();
    xbase::code4initUndo(code);
    for (const auto& e : fs::directory_iterator(dir.path())) {
      if (e.is_regular_file() && e.path().filename().string().rfind("BATCH01", 0) == 0) fs::remove(e.path());
    }
    dialogs.requests.clear();
    results.shown.clear();
    // Buffered as the program opens a batch, with the least room: the coded rows go out to the
    // file as the run goes on.
    xbase::code4optimize(code, 1);
    xbase::code4optimizeWrite(code, 1);
    xbase::code4optimizeMemory(code, 1);
    MakeBatch(batch);
    TProcess p;
    FixClock(p);
    // The fault comes once the run has written its first rows.
    CountWriteCalls();
    bool armed = false;
    SetProcessMessagesHook([&armed, mode] {
      if (armed || WriteCallsSeen() == 0) return;
      armed = true;
      ArmWriteFault(1, mode);
    });
    const bool finished = Run(p, kProcessAll);
    SetProcessMessagesHook({});
    DisarmWriteFaults();

    ASSERT_TRUE(armed);
    EXPECT_FALSE(finished);
    EXPECT_LT(p.RecordsRead, 3000);
    const std::vector<std::string> said = dialogs.Texts();
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[0].rfind("Process All Records did not finish: xBase error -50: ", 0), 0u) << said[0];
    EXPECT_TRUE(results.shown.empty());
    EXPECT_EQ(ProgressDlg(), nullptr);
    EXPECT_FALSE(fs::exists(dir.path() / "BATCH01.EER"));
  }
}

// A move to the next row that fails although every write succeeds: another program replaces the
// batch's index while the run walks it, with an index whose certificate-number order leads to
// rows the batch does not hold (that of a batch whose certificates stand after as many deleted
// rows). The run never takes the failed move for the end of the batch, and shows no results as
// of a finished run: it stops, says that it did not finish with the engine's cause, and leaves no
// listing.
TEST_F(RunTest, AMoveThatFailsWithoutAFailedWriteStopsTheRunWithItsCause) {
  std::vector<std::string> numbers;
  for (int i = 1; i <= 100; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "%06d", i);
    numbers.push_back(n);
  }
  const fs::path other = dir.path() / "other";
  fs::create_directories(other);
  {
    TVorelFile shifted(code, "BATCH01.DBF", other, kMainFile);
    ASSERT_TRUE(shifted.IsOpen());
    for (const std::string& n : numbers) {
      ASSERT_EQ(shifted.Append(Make({n.c_str(), "PNEUMONIA"})), 0);
      ASSERT_EQ(shifted.Delete(n), 0);
    }
    for (const std::string& n : numbers) ASSERT_EQ(shifted.Append(Make({n.c_str(), "PNEUMONIA"})), 0);
    ASSERT_EQ(shifted.Close(), 0);
  }
  std::vector<CertSpec> batch;
  for (const std::string& n : numbers) batch.push_back({n.c_str(), "PNEUMONIA"});
  // Every leaf of the index is read from its file as the run needs it.
  code.indexLeaves = 1;
  MakeBatch(batch);
  ASSERT_EQ(fs::file_size(other / "BATCH01.CDX"), fs::file_size(dir.path() / "BATCH01.CDX"));
  TProcess p;
  FixClock(p);
  bool replaced = false;
  SetProcessMessagesHook([&] {
    if (replaced || p.RecordsRead < 30) return;
    replaced = true;
    const std::string bytes = FileBytes(other / "BATCH01.CDX");
    std::FILE* f = std::fopen((dir.path() / "BATCH01.CDX").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  });
  const bool finished = Run(p, kProcessAll);
  SetProcessMessagesHook({});

  ASSERT_TRUE(replaced);
  EXPECT_FALSE(finished);
  EXPECT_LT(p.RecordsRead, 100);
  const std::vector<std::string> said = dialogs.Texts();
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
  EXPECT_EQ(said[0].rfind("Process All Records did not finish: xBase error -70: ", 0), 0u) << said[0];
  EXPECT_NE(said[0].find("which the table does not hold"), std::string::npos) << said[0];
  EXPECT_TRUE(results.shown.empty());
  EXPECT_FALSE(fs::exists(dir.path() / "BATCH01.EER"));
}

TEST_F(RunTest, RejectsModeWithoutRejectsStillFeedsTheXmlFileInModeAll) {
  std::vector<CertSpec> batch(kBatch.begin(), kBatch.begin() + 3);
  batch[2].flags = 0;
  MakeBatch(batch);
  TProcess p;
  p.ExternalsMode = 2;
  ASSERT_TRUE(Run(p, kProcessRejects));
  EXPECT_EQ(p.RecordsProcessed, 0);
  const std::string qdw = Qdw();
  for (const char* key : {"2009ZA000001", "2009ZA000002", "2009ZA000003"})
    EXPECT_NE(qdw.find(std::string("<ROW CERT=\"") + key + "\">"), std::string::npos) << key;
  EXPECT_EQ(qdw.substr(qdw.size() - 9), "</ROWS>\r\n");
}

// ---- Process > Additional Information ---------------------------------------------------------

TEST_F(RunTest, AdditionalModeCodesTheEditedRecordsThroughTheirAdditionalRows) {
  MakeBatch();
  // 000007 has an additional-information row with other text; 000008's row is not selected
  // (its data-file flags do not count: the row's own are tested).
  CertSpec aiRow = {"000007", "PNEUMONIA", "", "", "", kCertEdited};
  CertSpec other = {"000008", "STROKE"};
  MakeAdditional({aiRow, other});
  TProcess p;
  FixClock(p);
  ASSERT_TRUE(Run(p, kProcessAdditional));
  EXPECT_EQ(p.RecordsProcessed, 1);

  CertRecord row = Row(*ai, "000007");
  EXPECT_EQ(row.codedEntity.View().substr(0, 7), "093870 ");  // PNEUMONIA, the row's own text
  EXPECT_TRUE(row.HasFlag(kCertProcessed));
  CertRecord dataRow = Row(*data, "000007");
  EXPECT_EQ(dataRow.codedEntity, row.codedEntity);
  EXPECT_EQ(dataRow.flags, static_cast<int32_t>(kCertEdited));  // keeps its own flags
  EXPECT_EQ(dataRow.lines[0].text.View().substr(0, 13), "RENAL FAILURE");
  EXPECT_EQ(Row(*ai, "000008").codedEntity, "OLD");
  ASSERT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(results.shown[0].caption, "AI Processing Results (New)");
}

// An additional-information row that answers an external-cause prompt (">O01") is marked before
// it is coded (certificate flag bit 12), and the word rules read the mark: RECURRENT may then be
// left out of its term. Processing clears the mark again.
TEST_F(RunTest, AnAdditionalRowWithAPromptAnswerIsMarkedWhileItIsCoded) {
  MakeBatch({{"000001", "PNEUMONIA"}, {"000002", "PNEUMONIA"}});
  MakeAdditional({{"000001", "RECURRENT PNEUMONIA", ">O01", "", "", kCertEdited},
                  {"000002", "RECURRENT PNEUMONIA", "", "", "", kCertEdited}});
  dialogs.Plan(mrNo);  // the prompt of 000002: go on without editing
  TProcess p;
  FixClock(p);
  ASSERT_TRUE(Run(p, kProcessAdditional));
  EXPECT_EQ(p.RecordsProcessed, 2);
  const CertRecord answered = Row(*ai, "000001");
  EXPECT_EQ(trim_right(answered.codedEntity.View()), "093870*905201");
  EXPECT_FALSE(answered.HasFlag(kCertExternalAnswer));
  EXPECT_TRUE(answered.HasFlag(kCertProcessed));
  EXPECT_EQ(trim_right(Row(*ai, "000002").codedEntity.View()), "RECURRENT PNEUMONIA");
}

TEST_F(RunTest, TheAdditionalRowOfOneRecordNeverTakesTheNextRecord) {
  MakeBatch({kBatch[0], kBatch[1], kBatch[7]});
  MakeAdditional({{"000001", "STROKE"}});
  // A row written back to the wrong place sends the walk back to the start: stop it there.
  int steps = 0;
  SetProcessMessagesHook([&steps] {
    if (++steps > 1000) throw std::runtime_error("the run goes round the batch again");
  });
  TProcess p;
  ASSERT_TRUE(Run(p, kProcessAll));
  EXPECT_EQ(p.RecordsRead, 3);
  EXPECT_EQ(Row(*ai, "000001").codedEntity.View().substr(0, 7), "107502 ");
  EXPECT_EQ(Row(*data, "000001").codedEntity.View().substr(0, 7), "107502 ");
  // The next records were coded from and written to their own data-file rows.
  CertRecord second = Row(*data, "000002");
  EXPECT_TRUE(second.HasFlag(kCertProcessed));
  EXPECT_EQ(second.codedEntity.View().substr(0, 6), "093870");
  EXPECT_EQ(Row(*data, "000008").codedEntity.View().substr(0, 7), "110400 ");
  EXPECT_EQ(Row(*ai, "000001").lines[0].text.View().substr(0, 6), "STROKE");
  EXPECT_EQ(ai->Count(kCountLive), 1);
}

TEST_F(RunTest, TheAdditionalTableIsFoundBesideTheBatchWhenTheCallerHasNoneOpen) {
  MakeBatch({kBatch[0]});
  MakeAdditional({{"000001", "STROKE"}});
  EXPECT_EQ(ai->Close(), 0);
  TProcess p;
  ASSERT_TRUE(p.Run(*data, DataPath(), nullptr, kProcessAll));
  EXPECT_EQ(Row(*data, "000001").codedEntity.View().substr(0, 7), "107502 ");
}

// ---- Cancel -----------------------------------------------------------------------------------

TEST_F(RunTest, CancelAsksFirstNoGoesOnWithTheSameRecordYesStopsWithoutWritingIt) {
  MakeBatch();
  // Esc on the progress form while records 3 and 6 are coded.
  SetProcessMessagesHook([] {
    IProgressView* form = ProgressDlg();
    if (form == nullptr || form->Cancelled()) return;
    const std::string& t = form->Text();
    if (t.find("Record # 000003") != std::string::npos || t.find("Record # 000006") != std::string::npos) {
      static std::string last;
      if (t != last) {
        last = t;
        form->Cancel();
      }
    }
  });
  dialogs.Plan(mrNo);
  dialogs.Plan(mrYes);
  TProcess p;
  p.ExternalsMode = 2;
  EXPECT_FALSE(Run(p, kProcessAll));

  ASSERT_EQ(dialogs.Texts().size(), 2u);
  EXPECT_EQ(dialogs.Texts()[0], "Are you sure you want to Cancel Processing?");
  for (const char* n : {"000001", "000002", "000003", "000004", "000005"})
    EXPECT_TRUE(Row(*data, n).HasFlag(kCertProcessed)) << n;
  for (const char* n : {"000006", "000007", "000010"}) {
    EXPECT_FALSE(Row(*data, n).HasFlag(kCertProcessed)) << n;
    EXPECT_EQ(Row(*data, n).codedEntity, "OLD") << n;
  }
  EXPECT_EQ(shell.actions, std::vector<std::string>{"Process|All_Records -- Cancelled by User"});
  EXPECT_TRUE(results.shown.empty());
  EXPECT_EQ(ProgressDlg(), nullptr);

  // The listing stands closed without the statistics; the XML file is whole, up to record 5.
  const std::string listing = Listing();
  EXPECT_NE(listing.find("Certificate: 000003"), std::string::npos);
  EXPECT_EQ(listing.find("Processed"), std::string::npos);
  const std::string qdw = Qdw();
  EXPECT_NE(qdw.find("2009ZA000005"), std::string::npos);
  EXPECT_EQ(qdw.find("2009ZA000006"), std::string::npos);
  EXPECT_EQ(qdw.substr(qdw.size() - 9), "</ROWS>\r\n");
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().string().find("tmp$"), std::string::npos) << e.path();
}

// The program asked to end (its window closed, a termination signal) stops the run as a confirmed
// Cancel would, with nobody asked; in place of the operator's cancel the run says how far it got,
// in its message and in the batch's log, in each mode.
TEST_F(RunTest, TheProgramsEndStopsTheRunWithoutTheQuestion) {
  struct Case {
    int mode;
    const char* what;
    const char* action;
    const char* leaves;
  };
  const Case cases[] = {
      {kProcessAll, "Process All Records", "Process|All_Records",
       "the certificates after them keep their earlier coding, and no VOREL200 input file was written."},
      {kProcessRejects, "Process Rejects", "Process|Rejects", "the certificates after them keep their earlier coding."},
      {kProcessAdditional, "Process Additional Information", "Process|Additional_Information",
       "the certificates after them keep their earlier coding."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every certificate is selected in each mode.
    std::vector<CertSpec> batch = kBatch;
    for (CertSpec& spec : batch) spec.flags = kCertRejected | kCertEdited;
    batch[2].ia = "HEART FAILURE";  // nothing to prompt for
    data.reset();
    for (const auto& e : fs::directory_iterator(dir.path())) {
      if (e.is_regular_file() && e.path().filename().string().rfind("BATCH01", 0) == 0) fs::remove(e.path());
    }
    MakeBatch(batch);
    dialogs.requests.clear();
    shell.actions.clear();
    results.shown.clear();
    SetProcessMessagesHook([] {
      IProgressView* form = ProgressDlg();
      if (form != nullptr && form->Text().find("Record # 000004") != std::string::npos) RequestProgramEnd();
    });
    TProcess p;
    EXPECT_FALSE(Run(p, c.mode));
    ClearProgramEndRequest();

    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{std::string(c.what) +
                                                        " was stopped by the end of the session after 3 of 10 "
                                                        "certificates; " +
                                                        c.leaves});
    for (const char* n : {"000001", "000002", "000003"}) EXPECT_TRUE(Row(*data, n).HasFlag(kCertProcessed)) << n;
    for (const char* n : {"000004", "000005", "000010"}) EXPECT_EQ(Row(*data, n).codedEntity, "OLD") << n;
    EXPECT_EQ(shell.actions, std::vector<std::string>{std::string(c.action) +
                                                      " -- stopped by the end of the session after 3 of 10 "
                                                      "certificates"});
    EXPECT_TRUE(results.shown.empty());
  }
}

TEST_F(RunTest, CancelAtTheErrorPromptAsksWhetherToStopTheRun) {
  for (int stop : {mrNo, mrYes}) {
    SCOPED_TRACE(stop == mrYes ? "stop" : "go on");
    dialogs.requests.clear();
    shell.actions.clear();
    data.reset();
    fs::remove(dir.path() / "BATCH01.DBF");
    fs::remove(dir.path() / "BATCH01.CDX");
    fs::remove(dir.path() / "BATCH01.FPT");
    std::vector<CertSpec> batch = kBatch;
    batch[7].flags = kCertRejected;  // 000008 DEMENTIA, after the one cancelled
    MakeBatch(batch);
    dialogs.Plan(mrCancel);  // at the prompt of 000003
    dialogs.Plan(stop);
    TProcess p;
    EXPECT_EQ(Run(p, kProcessRejects), stop == mrNo);
    ASSERT_EQ(dialogs.Texts().size(), 2u);
    EXPECT_EQ(dialogs.Texts()[1], "Are you sure you want to Cancel Processing?");
    // the cancelled certificate keeps its coded text and flags either way
    CertRecord r = Row(*data, "000003");
    EXPECT_EQ(r.codedEntity, "OLD");
    EXPECT_EQ(r.flags, static_cast<int32_t>(kCertRejected));
    EXPECT_EQ(Row(*data, "000008").HasFlag(kCertProcessed), stop == mrNo);
    EXPECT_EQ(shell.actions.size(), stop == mrYes ? 1u : 0u);
  }
}

// ---- the external-cause XML file --------------------------------------------------------------

TEST_F(RunTest, ExternalsOnWritesTheRecordsThatLeftTermsUncoded) {
  std::vector<CertSpec> batch = kBatch;
  batch[7].ia = "QWERTY";  // 000008 uncoded too
  MakeBatch(batch);
  TProcess p;
  p.ExternalsMode = 1;
  ASSERT_TRUE(Run(p, kProcessAll));
  const std::string qdw = Qdw();
  EXPECT_EQ(qdw,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ROWS>\r\n"
            "<ROW CERT=\"2009ZA000003\"><CODIA>XYZZY</CODIA>\r\n</ROW>\r\n"
            "<ROW CERT=\"2009ZA000008\"><CODIA>QWERTY</CODIA>\r\n</ROW>\r\n"
            "</ROWS>\r\n");
}

// The main window's switch of the external-cause pass is asked for each record: the coder may
// turn it off or on while the run goes on.
TEST_F(RunTest, TheExternalCauseSwitchIsReadForEachRecord) {
  MakeBatch({{"000001", "HIP FRACTURE", "", "FELL FROM LADDER"}, {"000002", "HIP FRACTURE", "", "FELL FROM LADDER"},
             {"000003", "HIP FRACTURE", "", "FELL FROM LADDER"}});
  int reads = 0;
  shell.externalOff = [&reads] { return ++reads == 2; };  // off for the second record alone
  TProcess p;
  ASSERT_TRUE(Run(p, kProcessAll));
  EXPECT_EQ(reads, 3);
  auto injuryPart = [&](const char* number) { return trim_right(Row(*data, number).codedEntity.View().substr(300)); };
  EXPECT_EQ(injuryPart("000001"), "905001;905201");  // FROM LADDER coded by the pass
  EXPECT_EQ(injuryPart("000002"), "905001;");        // ... left to the post rules
  EXPECT_EQ(injuryPart("000003"), "905001;905201");
}

TEST_F(RunTest, AnXmlFileThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  MakeBatch({kBatch[0]});
  fs::create_directory(dir.path() / "BATCH01.QDW");  // a folder stands where the file should go
  WriteText(dir.path() / "BATCH01.QDW" / "KEEP", "x");
  TProcess p;
  p.ExternalsMode = 2;
  EXPECT_TRUE(Run(p, kProcessAll));
  ASSERT_FALSE(dialogs.Texts().empty());
  EXPECT_NE(dialogs.Texts().back().find("BATCH01.QDW could not be written"), std::string::npos);
  EXPECT_TRUE(Row(*data, "000001").HasFlag(kCertProcessed));
}

// ---- failures that stop a run -----------------------------------------------------------------

TEST_F(RunTest, AListingThatCannotBeCreatedStopsTheRunWithAMessage) {
  MakeBatch();
  TProcess p;
  p.ExternalsMode = 2;
  const fs::path elsewhere = dir.path() / "missing" / "BATCH01.DBF";
  EXPECT_FALSE(p.Run(*data, elsewhere, nullptr, kProcessAll));
  ASSERT_EQ(dialogs.Texts().size(), 2u);  // the XML file cannot be made there either
  EXPECT_NE(dialogs.Texts()[1].find("error listing"), std::string::npos);
  EXPECT_NE(dialogs.Texts()[1].find("BATCH01.EER could not be created"), std::string::npos);
  EXPECT_EQ(p.RecordsRead, 0);
  EXPECT_TRUE(results.shown.empty());
  EXPECT_EQ(Row(*data, "000001").codedEntity, "OLD");
}

TEST_F(RunTest, AnAdditionalTableThatCannotBeOpenedStopsTheRun) {
  MakeBatch();
  WriteText(dir.path() / "BATCH01A.DBF", "not a table");
  TProcess p;
  EXPECT_FALSE(p.Run(*data, DataPath(), nullptr, kProcessAll));
  ASSERT_FALSE(dialogs.Texts().empty());
  EXPECT_EQ(dialogs.Texts().back().rfind("AI file error: ", 0), 0u) << dialogs.Texts().back();
  EXPECT_EQ(p.RecordsRead, 0);
  EXPECT_FALSE(fs::exists(dir.path() / "BATCH01.EER"));
}

TEST_F(RunTest, RunningOutOfMemoryStopsTheRunWithAFailure) {
  MakeBatch();
  SetProcessMessagesHook([] {
    IProgressView* form = ProgressDlg();
    if (form != nullptr && form->Text().find("Record # 000004") != std::string::npos) throw std::bad_alloc();
  });
  TProcess p;
  p.ExternalsMode = 2;
  EXPECT_FALSE(Run(p, kProcessAll));
  EXPECT_EQ(dialogs.Texts().back(), TProcess::kOutOfMemoryMessage);
  EXPECT_TRUE(Row(*data, "000003").HasFlag(kCertProcessed));
  EXPECT_FALSE(Row(*data, "000004").HasFlag(kCertProcessed));
  EXPECT_TRUE(results.shown.empty());
  EXPECT_EQ(ProgressDlg(), nullptr);
  EXPECT_EQ(Qdw().substr(Qdw().size() - 9), "</ROWS>\r\n");
}

}  // namespace
}  // namespace plox
