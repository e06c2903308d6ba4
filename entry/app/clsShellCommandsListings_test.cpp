// The listing and scan commands of the main menu over the controller: Tools > Illegibles through
// the installed question, Tools > Spelling with and without a spelling checker, the View/Reports
// listings and the query-letter switch, and the .ERN step of Generate VOREL200 File.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "entry/app/MainMenu.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/app_test_support.h"
#include "entry/certificate/CertFieldSeams.h"
#include "entry/certificate/clsRejectsSource.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/tools/clsListings.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tools_testing::Cert;
using tools_testing::ReadTable;
using tools_testing::WriteBatch;

// Drives the listing and scan commands through the shell with a real batch on disk and checks what
// the operator would notice: report files, shown reports, messages, caption and menu. The fixture
// writes two certificates chosen so that the listings have something to find, puts in-memory
// dictionary rows behind the code lookups and opens the batch; scripted choices and a recording
// speller stand in for the operator and the spelling checker. Tests that read the stored table
// close the batch first.
constexpr const char* kNoSpeller = "Spell checker is not loaded";

// A spelling checker that upper-cases every text and records the calls.
class RecordingSpeller : public ICertSpeller {
 public:
  struct Call {
    std::string text;
    bool dialogAllowed;
    size_t maxLength;
  };
  bool CanSpell() override { return true; }
  // Keeps the upper-cased text in a member, which ResultText hands back, so a result lasts only
  // until the next call. The return value is false for an empty text alone; "sepsis" gives true
  // and "SEPSIS".
  bool CheckText(const std::string& text, TEditBrowseCert&, bool dialogAllowed, size_t maxLength) override {
    calls.push_back({text, dialogAllowed, maxLength});
    result.clear();
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char c : text) result.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return !text.empty();
  }
  std::string ResultText() override { return result; }
  std::vector<Call> calls;
  std::string result;
};

// The fourth and fifth lines, 2009 and ZA, come back as the start of each .ERN line in the
// Generate VOREL200 test.
constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

class ListingCommandsTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables("ZA0151Zarland\r\n");
    StartController();
    // Closed before the row source is swapped, here and in TearDown, so that no dictionary table
    // stays open over the previous rows.
    close_dictionary_tables();
    rows = std::make_shared<MemoryRowSource>();
    // Both codes have a text here, but only 777777 also has a BBD row below. That makes
    // certificate 000002 the one rare cause of the batch, and its wording in the reports is this
    // "KALA AZAR", not the "KALAAZAR" of the BBD row.
    rows->SetRows(DictTable::ERN, {{"123456", "ACUTE MYOCARDIAL INFARCTION"}, {"777777", "KALA AZAR"}});
    rows->SetRows(DictTable::BBD, {{"777777", "0", "1", "KALAAZAR"}});
    set_dictionary_row_source(rows);
    // Certificate 000001 carries the illegible text, the place of injury and the worded duration;
    // 000002 carries the lower-case text that the speller must change. The nullopt leaves the
    // batch without additional-information records.
    WriteBatch(data(), "LIST001",
               {Cert{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "ILLEGIBLE"}, {"PLAC_OF_IN", "HOME"}, {"DURATION1", "LONG"},
                      {"VRL100", "123456"}}},
                Cert{{{"CERT_NMB", "000002"}, {"DESCR_LIN1", "sepsis"}, {"VRL100", "777777"}}}},
               std::nullopt, kHdr);
    ASSERT_TRUE(controller->FileOpen(Batch(), true));
    window->SetMenuState(0);
  }
  void TearDown() override {
    SetIllegibleChoiceRunner({});
    close_dictionary_tables();
    set_dictionary_row_source(nullptr);
    ControllerTest::TearDown();
  }
  std::string Batch() const { return (data() / "LIST001.DBF").string(); }
  fs::path Report(const std::string& kind) const { return data() / ("LIST001" + kind); }
  bool Enabled(const char* item) { return window->State().Menu().Enabled(item); }
  // The command ended with the batch open again, its name in the caption, its menu by count
  // and Generate VOREL200 File off.
  void ExpectReopened() {
    EXPECT_TRUE(controller->FileIsOpen());
    EXPECT_EQ(controller->CurrentFileName(), Batch());
    EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Batch());
    EXPECT_TRUE(Enabled("Illegibles"));
    EXPECT_FALSE(Enabled("Process200"));
  }

  std::shared_ptr<MemoryRowSource> rows;
};

TEST_F(ListingCommandsTest, TheSevenCommandsAreBuilt) {
  for (const char* name : {"Illegibles", "Spelling", "ReportsPOI", "ReportsAI", "ReportsRare", "ReportsDur", "ReportsQuery"}) {
    EXPECT_TRUE(IsCommandBuilt(name)) << name;
  }
}

TEST_F(ListingCommandsTest, IllegiblesCheckShowsTheReport) {
  int asked = 0;
  SetIllegibleChoiceRunner([&]() -> std::optional<int> {
    ++asked;
    // The whole menu is off while the question is up.
    EXPECT_FALSE(Enabled("Illegibles"));
    return kIllegibleChoiceCheck;
  });
  window->SetMenuState(3);
  commands->IllegiblesClick();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(fs::path(shared.reports[0].file).filename(), "LIST001.EIL");
  EXPECT_TRUE(dialogs.texts.empty());
  ExpectReopened();
}

TEST_F(ListingCommandsTest, IllegiblesEditWithoutAFormWindowAndCancel) {
  SetIllegibleChoiceRunner([]() -> std::optional<int> { return kIllegibleChoiceEdit; });
  commands->IllegiblesClick();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kIllegiblesDoneText});
  EXPECT_TRUE(shared.reports.empty());
  // No certificate may be left waiting in the hand-over record once the edit run has ended.
  EXPECT_TRUE(controller->HandOverRecord.certNumber.Empty());
  ExpectReopened();

  // Cancel (also Esc, and no question at all): nothing is written.
  fs::remove(Report(".EIL"));
  SetIllegibleChoiceRunner({});
  commands->IllegiblesClick();
  EXPECT_FALSE(fs::exists(Report(".EIL")));
  EXPECT_TRUE(controller->FileIsOpen());
  // Generate VOREL200 File goes off even after a cancel, because RunBatchScan sets the final menu
  // state outside the callback.
  EXPECT_FALSE(Enabled("Process200"));
}

TEST_F(ListingCommandsTest, SpellingWithoutASpellingChecker) {
  commands->SpellingClick();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoSpeller});
  EXPECT_EQ(dialogs.TypesOf(kNoSpeller), std::vector<DlgType>{DlgType::Error});
  // The speller is tested before CheckSpelling is called, so no spelling report is started.
  EXPECT_FALSE(fs::exists(Report(".EPL")));
  ExpectReopened();
}

TEST_F(ListingCommandsTest, SpellingStoresTheCheckedTexts) {
  RecordingSpeller speller;
  controller->CertFormServices().speller = &speller;
  commands->SpellingClick();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoSpellingErrorsText});
  EXPECT_TRUE(fs::exists(Report(".EPL")));
  // The form's check: the field's width, the dialog not allowed over a parent (mode 0).
  ASSERT_FALSE(speller.calls.empty());
  EXPECT_EQ(speller.calls[0].text, "ILLEGIBLE");
  EXPECT_EQ(speller.calls[0].maxLength, 120u);
  EXPECT_FALSE(speller.calls[0].dialogAllowed);
  ExpectReopened();
  // The speller is a local of this test while the controller lives on until TearDown, so the
  // pointer is taken back here.
  controller->CertFormServices().speller = nullptr;
  controller->FileClose();
  const std::vector<Cert> stored = ReadTable(data() / "LIST001");
  ASSERT_EQ(stored.size(), 2u);
  // The field is stored padded to its width, so the six letters of "SEPSIS" are followed by a
  // blank; comparing seven characters also shows that nothing else was appended.
  EXPECT_EQ(stored[1]["DESCR_LIN1"].substr(0, 7), "SEPSIS ");
}

TEST_F(ListingCommandsTest, TheListingsOfTheViewReportsMenu) {
  commands->ReportsPOIClick();
  commands->ReportsRareClick();
  commands->ReportsDurClick();
  commands->ReportsAIClick();
  // All four files are expected, .AIL included, although that listing ends in a message and is not
  // shown.
  for (const char* kind : {".POI", ".RCL", ".DUR", ".AIL"}) EXPECT_TRUE(fs::exists(Report(kind))) << kind;
  // Three are shown; the batch has no additional-information records.
  ASSERT_EQ(shared.reports.size(), 3u);
  EXPECT_EQ(shared.reports[0].caption, "Viewing File: " + Report(".POI").string());
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{"There are no AI records to view."});
  EXPECT_NE(FileBytes(Report(".RCL")).find("  000002       KALA AZAR\r\n"), std::string::npos);
}

TEST_F(ListingCommandsTest, QueryLettersFollowTheSwitch) {
  commands->ReportsQueryClick();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kQueryLettersUnavailableText});
  EXPECT_FALSE(fs::exists(Report(".EQY")));
  ASSERT_TRUE(WriteFileAtomically(tables() / "QL_RARE.LET", "Rare: $CAUSE$\r\n"));
  // The key turns on the switch that ReportsQueryClick reads; the first click above ran with it
  // off and wrote no file.
  window->State().HandleKey(ShellKey::CtrlAltL);
  EXPECT_TRUE(dialogs.Saw(kQueryLettersOnText));
  dialogs.texts.clear();
  commands->ReportsQueryClick();
  // The template's $CAUSE$ becomes the dictionary text, and a form feed ends the letter. The whole
  // file is compared, so a second letter for certificate 000001 would fail the test.
  EXPECT_EQ(FileBytes(Report(".EQY")), "Rare: KALA AZAR\r\n\f");
  ASSERT_EQ(shared.reports.size(), 1u);
}

TEST_F(ListingCommandsTest, GenerateVorel200WritesTheErnFileOutsideBatchMode) {
  EXPECT_TRUE(commands->Process200Click());
  // Each line joins data year, state, certificate number and code: 2009, ZA, 000001 and 123456
  // give 2009ZA000001123456.
  EXPECT_EQ(FileBytes(Report(".ERN")), "2009ZA000001123456\r\n2009ZA000002777777\r\n");
  EXPECT_TRUE(dialogs.Saw(kErnDoneText));
  fs::remove(Report(".ERN"));
  // In batch mode the command still returns true but skips the .ERN step; the earlier file is
  // deleted beforehand so that its absence proves this.
  controller->BatchMode = true;
  EXPECT_TRUE(commands->Process200Click());
  EXPECT_FALSE(fs::exists(Report(".ERN")));
}

}  // namespace
}  // namespace plox
