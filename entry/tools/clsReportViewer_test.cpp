// The certificate printouts: PRINT.TXT and PRINTREJ.TXT against recorded texts (a fixed clock),
// their layout rules, the pages handed to the printer, the setup question and how a cancel, a
// failure and a print are told; and the processed-output grid of F6.
//
// PLOX_UPDATE_GOLDEN=1 rewrites the recorded texts from the current printouts (after a deliberate
// change of layout; read the difference before committing it).
#include "entry/tools/clsReportViewer.h"

#include <algorithm>
#include <cstdlib>

#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsProcOutput.h"
#include "entry/tools/listings_test_support.h"

namespace plox::tools_testing {
namespace {

const fs::path kGoldenFolder = fs::path(PLOX_SOURCE_DIR) / "entry/tools/testdata";

struct PrintJob {
  std::string title;
  bool setup = false;
  std::vector<ReportPage> pages;
};

// Records every print; the setup answers `setupOutcome`, a print `works`.
class RecordingPrinter : public IReportPrinter {
 public:
  RecordingPrinter(std::vector<PrintJob>& jobs, bool works, PrintOutcome setupOutcome)
      : jobs_(jobs), works_(works), setupOutcome_(setupOutcome) {}
  bool Print(const std::string& title, const std::vector<ReportPage>& pages) override {
    if (works_) jobs_.push_back({title, false, pages});
    return works_;
  }
  PrintOutcome PrintAfterSetup(const std::string& title, const std::vector<ReportPage>& pages) override {
    if (setupOutcome_ == PrintOutcome::kPrinted) jobs_.push_back({title, true, pages});
    return setupOutcome_;
  }

 private:
  std::vector<PrintJob>& jobs_;
  bool works_;
  PrintOutcome setupOutcome_;
};

// Part I lines b to d and Part II continued.
const std::string kAllContinued = std::to_string(kCertContinuedIb | kCertContinuedIc | kCertContinuedId | kCertContinuedPartII);

std::vector<Cert> FixtureBatch() {
  const std::string longLine = std::string(64, 'A') + "SECOND HALF OF LINE A";
  return {
      {{{"CERT_NMB", "000001"}, {"SEX", "M"}, {"AGE", "1045"}, {"D_OF_DEATH", "03/15"}, {"DESCR_LIN1", longLine},
        {"DURATION1", "2 YRS     THEN WORSE"}, {"DESCR_LIN2", "CORONARY DISEASE"}, {"DURATION2", "5 YRS"},
        {"DESCR_LIN5", "DIABETES"}, {"MAN_OF_D", "N"}, {"AUT_PERF", "Y"}, {"AUT_FIND", "N"}, {"TOB_USE", "U"},
        {"CERTIFIER", "DR WHO"}, {"ACTIVITY", "1"}, {"ADDT_INF", "COUNTY 7"},
        {"VRL100", "123456&012;?/999999;EXTERNAL CAUSE*UNCODED WORDS&P01"}}},
      {{{"CERT_NMB", "000002"}, {"SEX", "F"}, {"D_OF_DEATH", "03/16/2009"}, {"ATTR_BYTE", kAllContinued},
        {"DESCR_LIN1", "SEPSIS"}, {"DESCR_LIN2", "PNEUMONIA"}, {"DESCR_LIN3", "(null) STROKE"}, {"DESCR_LIN4", "FALL"},
        {"DESCR_LIN5", "OBESITY"}, {"MAN_OF_D", "A"}, {"D_OF_INJ", "03/01/2009"}, {"INJ_TIME", "1430"},
        {"TIME_UNIT", "M"}, {"I_AT_W_CD", "N"}, {"I_PLAC_CD", "0"}, {"PLAC_OF_IN", "HOME"},
        {"INJ_DESCR", "FELL FROM LADDER"}, {"TRANS_INJ", "NONE"}}},
      {{{"CERT_NMB", "000003"}, {"DESCR_LIN1", "OLD"}}, true},
      {{{"CERT_NMB", "000004"}, {"MAN_OF_D", "X"}, {"DESCR_LIN1", "HEART FAILURE"}, {"VRL100", "345678"}}},
  };
}

std::vector<Cert> FixtureAI() {
  return {{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "AMENDED CAUSE"}, {"MAN_OF_D", "S"}, {"VRL100", "345678"}}}};
}

class ReportViewerTest : public ListingsTest {
 protected:
  void SetUp() override {
    ListingsTest::SetUp();
    ReportViewerServices services;
    services.makePrinter = [this]() -> std::unique_ptr<IReportPrinter> {
      ++printersMade;
      return std::make_unique<RecordingPrinter>(jobs, printWorks, setupOutcome);
    };
    services.holdStatePicker = [this](const std::string& folder) -> std::shared_ptr<void> {
      pickerFolders.push_back(folder);
      ++pickersHeld;
      return std::shared_ptr<void>(nullptr, [this](void*) { --pickersHeld; });
    };
    SetReportViewerServices(std::move(services));
  }
  void TearDown() override {
    SetReportViewerServices({});
    ListingsTest::TearDown();
  }
  // A file of the data folder, its CR LF read as "\n".
  std::string DataFile(const std::string& name) const {
    std::string bytes;
    if (!ReadWholeFile(dir.path() / name, bytes)) return "<missing>";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      text.push_back(bytes[i]);
    }
    return text;
  }
  // The printout against its recorded text. The data folder's path reads as "<data>", and the
  // blanks that pad a name in it to its field's width as one blank, also where a long path fills
  // its field and leaves none (the folder's length differs from machine to machine; the widths
  // are checked by the tests of the trailers). Every name in these printouts stands in a field
  // of 50 characters.
  void ExpectGolden(const std::string& name, const std::string& golden) {
    std::string text = DataFile(name);
    const std::string folder = UpperAscii(dir.path().string());
    for (const std::string& path : {folder, dir.path().string()}) {
      for (size_t at = text.find(path); at != std::string::npos; at = text.find(path)) {
        text.replace(at, path.size(), "<data>");
        const size_t blanks = text.find_first_of(" \n", at);
        if (blanks == std::string::npos) break;
        const size_t end = text.find_first_not_of(' ', blanks);
        text.replace(blanks, (end == std::string::npos ? text.size() : end) - blanks, " ");
      }
    }
    const fs::path file = kGoldenFolder / golden;
    if (std::getenv("PLOX_UPDATE_GOLDEN") != nullptr) {
      fs::create_directories(kGoldenFolder);
      ASSERT_TRUE(WriteFileAtomically(file, text));
      return;
    }
    std::string want;
    ASSERT_TRUE(ReadWholeFile(file, want)) << file;
    EXPECT_EQ(text, want) << "differs from " << file;
  }
  void WriteRejects(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(data() / name, text));
  }
  bool PrintAll() {
    TReportViewer viewer(host, CertRecord{}, *host.MainFile());
    return viewer.PrintCertificates(0);
  }

  std::vector<PrintJob> jobs;
  bool printWorks = true;
  PrintOutcome setupOutcome = PrintOutcome::kPrinted;
  int printersMade = 0;
  int pickersHeld = 0;
  std::vector<std::string> pickerFolders;
};

TEST_F(ReportViewerTest, AllCertificatesWrittenAndPrintedPageByPage) {
  OpenBatch(FixtureBatch(), FixtureAI());
  AnswerNo(kPrintSetupQuestion);
  ASSERT_TRUE(PrintAll());
  ExpectGolden(kPrintFileName, "PRINT_all.txt");
  // Live rows only, in number order; each certificate's page ends in a form feed, then the trailer.
  const std::string text = DataFile(kPrintFileName);
  EXPECT_EQ(text.find("000003"), std::string::npos);
  EXPECT_NE(text.find("Ending Certificate Number:    000004\nTotal Records:                3"), std::string::npos);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kPrintSetupQuestion, kCertificatesPrintedText}));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, kAllCertificatesTitle);
  EXPECT_FALSE(jobs[0].setup);
  // The pages are those of the report viewer's layout of the file read back.
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(jobs[0].pages, ReportPages(lines));
  for (const ReportPage& page : jobs[0].pages) EXPECT_LE(page.size(), static_cast<size_t>(kReportLinesPerPage));
  EXPECT_GE(jobs[0].pages.size(), 4u);
  EXPECT_EQ(pickersHeld, 0);  // what the viewer held is let go with it
  EXPECT_EQ(pickerFolders, std::vector<std::string>{host.tablePath});
}

TEST_F(ReportViewerTest, OneCertificateFromTheEntryFormHasNoHeadingTrailerOrFormFeed) {
  OpenBatch(FixtureBatch(), FixtureAI());
  CertRecord record;
  ASSERT_EQ(host.MainFile()->Seek(record, "000001"), 0);
  TReportViewer viewer(host, record);
  ASSERT_TRUE(viewer.PrintCertificates(1));
  ExpectGolden(kPrintFileName, "PRINT_one.txt");
  const std::string text = DataFile(kPrintFileName);
  EXPECT_EQ(text.find('\f'), std::string::npos);
  EXPECT_EQ(text.find("OmniVOREL Certificate Listing"), std::string::npos);
  EXPECT_EQ(text.find("Total Records"), std::string::npos);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "Certificate #000001");
}

TEST_F(ReportViewerTest, OneLiveCertificateGivesOnePageAndTheTrailer) {
  OpenBatch({{{{"CERT_NMB", "000007"}, {"DESCR_LIN1", "SEPSIS"}}}, {{{"CERT_NMB", "000008"}}, true}});
  ASSERT_TRUE(PrintAll());
  const std::string text = DataFile(kPrintFileName);
  EXPECT_NE(text.find("NO PROCESSED DATA TO PRINT"), std::string::npos);
  EXPECT_NE(text.find("\f\n\nCertificate Listing for file " + PadRight(BatchFile(), 50) +
                      "\n\nBeginning Certificate Number: 000007\nEnding Certificate Number:    000007\n"
                      "Total Records:                1"),
            std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].pages.size(), 2u);  // the certificate, then the trailer after the form feed
}

TEST_F(ReportViewerTest, CertificateBlockRules) {
  OpenBatch(FixtureBatch());
  int made = 0;
  const auto block = [this, &made](const std::map<std::string, std::string>& fields) {
    Cert row{fields};
    row.fields["CERT_NMB"] = "000042";
    const std::string name = Format("BLK%04d", ++made);
    WriteBatch(data(), name, {row});
    FakeToolHost one(data());
    EXPECT_TRUE(one.FileOpen(Path(name + ".DBF"), true));
    CertRecord record;
    EXPECT_EQ(one.MainFile()->Seek(record, "000042"), 0);
    TReportViewer viewer(one, record);
    TListingReport file(data() / "BLOCK.TXT");
    EXPECT_TRUE(file.Open());
    viewer.WriteCertificate(file, record);
    EXPECT_TRUE(file.Close());
    return DataFile("BLOCK.TXT");
  };
  struct Manner {
    const char* code;
    const char* word;
  };
  for (const Manner& m : {Manner{"A", "ACCIDENT"}, Manner{"C", "UNDETERMINED"}, Manner{"H", "HOMICIDE"},
                          Manner{"N", "NATURAL CAUSES"}, Manner{"P", "PENDING"}, Manner{"S", "SUICIDE"},
                          Manner{"U", "UNDETERMINED"}, Manner{"Z", ""}, Manner{"", ""}}) {
    SCOPED_TRACE(m.code);
    EXPECT_NE(block({{"MAN_OF_D", m.code}}).find("Manner of Death: " + PadRight(m.word, 14) + "   Date of Surgery"),
              std::string::npos);
  }
  // A five-character date of death takes the data year; a full one prints as stored.
  EXPECT_NE(block({{"D_OF_DEATH", "03/15"}}).find("Date of Death:  03/15/2009"), std::string::npos);
  EXPECT_NE(block({{"D_OF_DEATH", "12/31/2008"}}).find("Date of Death:  12/31/2008"), std::string::npos);
  // Continued lines b to d and Part II print four blanks for their label; line a never does.
  const std::string continued = block({{"ATTR_BYTE", kAllContinued}, {"DESCR_LIN1", "ONE"}, {"DESCR_LIN2", "TWO"},
                                       {"DESCR_LIN3", "THREE"}, {"DESCR_LIN4", "FOUR"}, {"DESCR_LIN5", "FIVE"}});
  EXPECT_NE(continued.find("\nIa: ONE "), std::string::npos);
  for (const char* text : {"TWO", "THREE", "FOUR"}) EXPECT_NE(continued.find(std::string("\n    ") + text + " "), std::string::npos);
  EXPECT_NE(continued.find("\n\n    FIVE "), std::string::npos);
  const std::string plain = block({{"DESCR_LIN2", "TWO"}, {"DESCR_LIN5", "FIVE"}});
  EXPECT_NE(plain.find("\nIb: TWO "), std::string::npos);
  EXPECT_NE(plain.find("\n\nII: FIVE "), std::string::npos);
  // A second duration without a second half of the line stands under the duration column.
  EXPECT_NE(block({{"DESCR_LIN1", "X"}, {"DURATION1", "2 DAYS    LATER"}}).find("\n" + std::string(64, ' ') + "      LATER"),
            std::string::npos);
  // "(null)" in a piece prints as blanks.
  EXPECT_NE(block({{"DESCR_LIN1", "(null) MASS"}}).find("Ia:        MASS"), std::string::npos);
}

TEST_F(ReportViewerTest, EntityStringDecodedWithThePrintoutsTexts) {
  rows->SetRows(DictTable::ERN, {{"123456", std::string(70, 'T') + "XYZ"}, {"345678", "HYPERTENSION"}});
  open_ern_table();
  TReportViewer viewer(host, CertRecord{});
  ASSERT_EQ(viewer.ParseEntityString("123456&012;?/999999;EXTERNAL CAUSE*" + std::string(75, 'W') + "&P01"), 5);
  const auto& e = viewer.EntityEntries;
  EXPECT_EQ(e[0].text.Str(), std::string(68, 'T'));
  EXPECT_EQ(e[0].ern.Str(), "123456");
  EXPECT_EQ(e[0].duration.Str(), "012");
  EXPECT_EQ(e[1].text.Str(), "CANCER PRIMARY SITE UNKNOWN");
  EXPECT_EQ(e[1].ern.Str(), "?");
  EXPECT_EQ(e[2].text.Str(), "CAUSE NOT FOUND IN DICTIONARY");
  EXPECT_EQ(e[2].ern.Str(), "999999");
  EXPECT_EQ((std::pair{e[2].line, e[2].position}), (std::pair{2, 1}));
  EXPECT_EQ(e[3].ern.Str(), "EXTERN");
  EXPECT_EQ(e[4].text.Str(), std::string(68, 'W'));
  EXPECT_EQ(e[4].ern.Str(), "999999");
  EXPECT_EQ(e[4].line, 10);
  EXPECT_EQ(e[4].duration.Str(), "P01");
  EXPECT_EQ(viewer.ParseEntityString(""), 0);
  EXPECT_FALSE(viewer.EntityEntries[0].Used());
  EXPECT_EQ(TReportViewer::PadRight("AB", 4), "AB  ");
  EXPECT_EQ(TReportViewer::PadRight("ABCDE", 4), "ABCDE");
}

TEST_F(ReportViewerTest, RejectsOfAVrjAndAQrjFile) {
  OpenBatch(FixtureBatch(), FixtureAI());
  // A header line, a blank line, a short line, a certificate twice, one not in the batch and a
  // deleted one.
  WriteRejects("LISTBAT.VRJ", "2009ZA000002 rejected\r\nYEARSTATENUM\r\n\r\n2009ZA00\r\n2009ZA000004\r\n"
                              "2009ZA000002 again\r\n2009ZA000099\r\n2009ZA000003\r\n");
  AnswerYes("3 records generated.");
  TReportViewer viewer(host, CertRecord{}, *host.MainFile());
  ASSERT_TRUE(viewer.PrintRejects(Path("LISTBAT.VRJ")));
  ExpectGolden(kPrintRejectsFileName, "PRINTREJ_vrj.txt");
  EXPECT_NE(DataFile(kPrintRejectsFileName).find("Total Records Found:          3\nTotal Records Not Found:      5"),
            std::string::npos);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"3" + std::string(kRejectsPrintQuestionSuffix),
                                                     kPrintSetupQuestion, kRejectsPrintedText}));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, kAllRejectsTitle);

  // The .QRJ layout: the number in columns 4 to 9; the answer No writes the file, prints nothing.
  WriteRejects("LISTBAT.QRJ", "08 000001\r\n08 000004 x\r\n");
  dialogs.texts.clear();
  TReportViewer second(host, CertRecord{}, *host.MainFile());
  EXPECT_FALSE(second.PrintRejects(Path("LISTBAT.QRJ")));
  ExpectGolden(kPrintRejectsFileName, "PRINTREJ_qrj.txt");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{"2" + std::string(kRejectsPrintQuestionSuffix)});
  EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(ReportViewerTest, RejectsNoneFoundWritesOnlyTheTrailerAndStillAsks) {
  OpenBatch(FixtureBatch());
  for (const char* name : {"NONE.VRJ", "NONE.TXT"}) {
    SCOPED_TRACE(name);
    WriteRejects(name, "2009ZA000099\r\n2009ZA000001\r\n");
    dialogs.texts.clear();
    TReportViewer viewer(host, CertRecord{}, *host.MainFile());
    EXPECT_FALSE(viewer.PrintRejects(Path(name)));
    const std::string text = DataFile(kPrintRejectsFileName);
    const bool vrj = std::string(name) == "NONE.VRJ";
    EXPECT_EQ(text.find("OmniVOREL Rejected Certificates Listing") != std::string::npos, vrj);
    if (!vrj) {
      EXPECT_EQ(text.rfind("\nRejects Listing for file " + PadRight(UpperAscii(Path(name)), 50), 0), 0u);
      EXPECT_NE(text.find("Beginning Certificate Number: \nEnding Certificate Number:    \n\n"
                          "Total Records Found:          0\nTotal Records Not Found:      2"),
                std::string::npos);
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{"0" + std::string(kRejectsPrintQuestionSuffix)});
    }
  }
  EXPECT_TRUE(jobs.empty());
}

TEST_F(ReportViewerTest, SetupQuestionCancelAndFailureAreToldApart) {
  OpenBatch(FixtureBatch());
  struct Case {
    const char* name;
    bool setup;
    PrintOutcome setupOutcome;
    bool works;
    bool printed;
    const char* message;
  };
  for (const Case& c : {Case{"no setup", false, PrintOutcome::kPrinted, true, true, kCertificatesPrintedText},
                        Case{"setup then print", true, PrintOutcome::kPrinted, true, true, kCertificatesPrintedText},
                        Case{"setup cancelled", true, PrintOutcome::kCancelled, true, false, kPrintCancelledText},
                        Case{"setup, print failed", true, PrintOutcome::kFailed, true, false, kPrintFailedText},
                        Case{"print failed", false, PrintOutcome::kPrinted, false, false, kPrintFailedText}}) {
    SCOPED_TRACE(c.name);
    dialogs.texts.clear();
    dialogs.answers[kPrintSetupQuestion] = {c.setup ? mrYes : mrNo};
    setupOutcome = c.setupOutcome;
    printWorks = c.works;
    jobs.clear();
    fs::remove(data() / kPrintFileName);
    EXPECT_EQ(PrintAll(), c.printed);
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kPrintSetupQuestion, c.message}));
    EXPECT_EQ(jobs.size(), c.printed ? 1u : 0u);
    if (c.printed) {
      EXPECT_EQ(jobs[0].setup, c.setup);
    }
    EXPECT_TRUE(fs::exists(data() / kPrintFileName));  // the text file stays written
  }
  // Without a printer in the program nothing prints, and that is said.
  SetReportViewerServices({});
  dialogs.texts.clear();
  EXPECT_FALSE(PrintAll());
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kPrintSetupQuestion, kPrintFailedText}));
}

TEST_F(ReportViewerTest, AFileThatCannotBeWrittenPrintsNothing) {
  OpenBatch(FixtureBatch());
  fs::create_directory(data() / kPrintFileName);  // a folder stands where the file would go
  fs::create_directory(data() / kPrintFileName / "x");
  EXPECT_FALSE(PrintAll());
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(printersMade, 0);
  EXPECT_FALSE(dialogs.Saw(kPrintSetupQuestion));
}

// ---- the processed output of F6 ----

TEST_F(ReportViewerTest, ProcessedOutputGrid) {
  std::string coded;
  for (int i = 0; i < 17; ++i) coded += (i ? ";" : "") + std::string(i % 2 ? "345678" : "123456");
  rows->SetRows(DictTable::ERN, {{"345678", "  HYPERTENSION  "}, {"123456", std::string(70, 'T')}});
  CertRecord record;
  record.codedEntity = coded;
  TProcOutputModel many(record);
  many.FormCreate();
  ASSERT_TRUE(many.HasProcessedData);
  EXPECT_EQ(many.Grid()[0], (ProcOutputRow{"   L/T", std::string(57, ' ') + "ENTITY", "  DUR", "     ERN"}));
  EXPECT_EQ(many.Grid()[1], (ProcOutputRow{"1/1", std::string(65, 'T'), "", "123456"}));
  EXPECT_EQ(many.Grid()[2], (ProcOutputRow{"1/2", "HYPERTENSION", "", "345678"}));
  EXPECT_EQ(many.Grid()[15][0], "1/15");  // 17 decoded, 15 shown
  EXPECT_EQ(many.EntityEntries[16].position, 17);

  record.codedEntity = "?&012;EXTERNAL CAUSE/999999;12345";
  TProcOutputModel kinds(record);
  kinds.FormCreate();
  ASSERT_TRUE(kinds.HasProcessedData);
  EXPECT_EQ(kinds.Grid()[1], (ProcOutputRow{"1/1", "CANCER PRIMARY SITE UNKNOWN", "012", "?"}));
  EXPECT_EQ(kinds.Grid()[2], (ProcOutputRow{"1/2", "EXTERNAL CAUSE", "", "EXTERN"}));
  EXPECT_EQ(kinds.Grid()[3], (ProcOutputRow{"2/1", "CAUSE NOT FOUND IN DICTIONARY", "", "999999"}));
  // Digits short of six where the string ends are an uncoded text.
  EXPECT_EQ(kinds.Grid()[4], (ProcOutputRow{"2/2", "12345", "", "999999"}));
  EXPECT_EQ(kinds.Grid()[5], (ProcOutputRow{}));
  EXPECT_TRUE(dialogs.texts.empty());

  for (const char* empty : {"", "     ", "  ;  "}) {
    SCOPED_TRACE(std::string("\"") + empty + "\"");
    dialogs.texts.clear();
    record.codedEntity = empty;
    TProcOutputModel none(record);
    none.FormCreate();
    EXPECT_FALSE(none.HasProcessedData);
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoProcessedInfoText});
  }
}

}  // namespace
}  // namespace plox::tools_testing
