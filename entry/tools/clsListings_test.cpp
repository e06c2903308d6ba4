/*
 * Runs the listing frame, the illegibles scans, the certificate listings and the .ERN file against
 * small batches written for each test, and compares the resulting reports character for character.
 * A test opens a batch, may script the dialogs, the progress form or the edit forms, runs one
 * member of the shared listings object, and then reads the report file beside the batch. What was
 * shown, asked, logged or viewed is collected in recording objects that last for the whole test,
 * so tests that run a member more than once clear those records or count on from them. The fixture
 * records are chosen so that one batch separates the treatments of an additional-information
 * record: skipped parent, replaced parent and a record without parent.
 */
#include "entry/tools/clsListings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/listings_test_support.h"

namespace plox::tools_testing {
namespace {

// The fixture batch. Main: 1 illegible (with durations), 2 a place of injury and a duration
// without unit, 3 superseded by its additional-information record, 4 "UNINTELLIGIBLE" only in
// the duration of Part II, 5 the marker in lower case and in the place of injury only.
// Additional information: 3 (illegible) and 9, whose parent is missing.
std::vector<Cert> MainRows() {
  // In the coded string ';' starts the next entity of the same line, '/' the next line, and '&'
  // attaches a three-character code to the entity before it. Thus "123456&012;234567/345678" is
  // two entities on Ia and one on Ib. RAREWORD in 000004 is an entity without a number, so that
  // certificate adds nothing to the .ERN file.
  return {
      {{{"CERT_NMB", "000001"}, {"D_OF_DEATH", "03/15"}, {"DESCR_LIN1", "ILLEGIBLE MASS"},
        {"DESCR_LIN2", "CORONARY DISEASE"}, {"DURATION1", "2 YRS"}, {"VRL100", "123456&012;234567/345678"}}},
      {{{"CERT_NMB", "000002"}, {"D_OF_DEATH", "03/16"}, {"DESCR_LIN1", "SEPSIS"}, {"PLAC_OF_IN", "HOME"},
        {"I_PLAC_CD", "0"}, {"DURATION1", "PROLONGED"}, {"DURATION2", "3.5 +"}, {"VRL100", "999001&P01/345678"}}},
      {{{"CERT_NMB", "000003"}, {"DESCR_LIN1", "CANCER"}, {"PLAC_OF_IN", "STREET"}, {"I_PLAC_CD", "4"},
        {"VRL100", "345678"}}},
      {{{"CERT_NMB", "000004"}, {"DESCR_LIN1", "PNEUMONIA"}, {"DURATION1", "2YRS"}, {"DURATION5", "UNINTELLIGIBLE"},
        {"VRL100", "RAREWORD"}}},
      {{{"CERT_NMB", "000005"}, {"DESCR_LIN1", "illegible"}, {"PLAC_OF_IN", "ILLEGIBLE"}, {"VRL100", "555555"}}},
  };
}

std::vector<Cert> AIRows() {
  // Both records carry 777777, which the rare-cause listing shows as KALA AZAR. Because 000009 has
  // no parent, it must stay out of the listings that walk the main file, while the
  // additional-information listing must show it.
  return {
      {{{"CERT_NMB", "000003"}, {"D_OF_DEATH", "03/20/2009"}, {"DESCR_LIN1", "ILLEGIBLE GROWTH"},
        {"DURATION1", "ABOUT 2 YEARS"}, {"DURATION2", "PROLONGED"}, {"VRL100", "777777"}}},
      {{{"CERT_NMB", "000009"}, {"DESCR_LIN1", "SEPSIS"}, {"VRL100", "777777;888888"}}},
  };
}

// A certificate block of the illegibles and spelling reports.
std::string Block(const std::string& number, const std::vector<std::string>& lines,
                  const std::vector<std::string>& durations = {}) {
  // The five cause lines and four durations are written even when empty, so callers pass just the
  // leading ones they need. The injury line is fixed as blank, which limits the helper to records
  // without an injury description. There is no duration line for Part II, so a marker found there
  // does not show in the block.
  std::string b = "\nCERTIFICATE: " + number + "\n";
  const char* names[] = {"    IA: ", "    IB: ", "    IC: ", "    ID: ", "    II: "};
  for (size_t i = 0; i < 5; ++i) b += names[i] + (i < lines.size() ? lines[i] : std::string()) + "\n";
  b += "   INJ: \nDURATIONS\n";
  for (size_t i = 0; i < 4; ++i) b += names[i] + (i < durations.size() ? durations[i] : std::string()) + "\n";
  return b;
}

// `text` written over 80 blanks from `column`, cut at column 80.
std::string Over(std::string line, size_t column, const std::string& text) {
  // The resize pads a short line and also cuts a longer one, so the result is 80 characters wide
  // whatever comes in.
  line.resize(80, ' ');
  for (size_t i = 0; i < text.size() && column + i < 80; ++i) line[column + i] = text[i];
  return line;
}

// Opens the fixture batch before each test; tests that need rows of their own derive from
// ListingsTest directly. The expected headings built here depend on the run date, data year, state
// and lot of that set-up.
class ListingsReportTest : public ListingsTest {
 protected:
  void SetUp() override {
    ListingsTest::SetUp();
    OpenBatch(MainRows(), AIRows());
  }
  // Heading lines 2 to 4 of the fixture batch, run on 03/07/10.
  std::string HeadingLines() const {
    // The right-hand text is placed first and the left-hand text over it, so a long batch path
    // covers the run date just as it does in the real heading.
    return Over(Over("", 60, "RUN DATE: 03/07/10"), 0, "FILE: " + BatchFile()) + "\n" +
           Over(Over("", 60, "DATA YEAR: 2009"), 0, "STATE: ZA") + "\n" + Over("", 0, "LOT NO: 0042") + "\n";
  }
  // The title starts at column 40 less half its length, followed by a blank line, the three
  // heading lines and another blank line. The duration listing has a second title line and a rule,
  // so its test builds the heading itself.
  std::string Heading(const std::string& title) const {
    return Over("", 40 - title.size() / 2, title) + "\n\n" + HeadingLines() + "\n";
  }
};

// ---- the frame ----

TEST(ListingFrame, HeadingLines) {
  // The clock is passed in, which keeps the run date fixed whatever day the test runs.
  HeaderRecord header;
  header.dataYear = "2009";
  header.alphaState = "ZA";
  header.lot = "0042";
  const LocalClock clock = [] { return LocalDateTime{2010, 3, 7, 0, 0, 0}; };
  ListingHeadingLines l = ListingHeading("C:\\DATA\\LISTBAT.DBF", header, clock);
  // The left part is 25 characters, so 35 blanks bring the run date to column 60; its 18
  // characters and two blanks complete the 80.
  EXPECT_EQ(l.file, "FILE: C:\\DATA\\LISTBAT.DBF" + std::string(35, ' ') + "RUN DATE: 03/07/10" + "  ");
  EXPECT_EQ(l.state, "STATE: ZA" + std::string(51, ' ') + "DATA YEAR: 2009" + std::string(5, ' '));
  EXPECT_EQ(l.lot, "LOT NO: 0042" + std::string(68, ' '));
  // A name longer than 60 characters covers the run date; nothing passes column 80.
  l = ListingHeading(std::string(70, 'N'), header, clock);
  // The label and name take 76 columns. The run date would fill columns 60 to 77, so its last two
  // characters, "10", remain visible, followed by two blanks.
  EXPECT_EQ(l.file, "FILE: " + std::string(70, 'N') + "10  ");
  EXPECT_EQ(CenteredTitle("ABCD"), std::string(38, ' ') + "ABCD" + std::string(38, ' '));
  EXPECT_EQ(CenteredTitle(std::string(90, 'T')), std::string(80, 'T'));
  // Both parts are trimmed first: "03/15" is short of ten characters and gets "/2009". The
  // ten-character date in the next check keeps its own year, 2008.
  EXPECT_EQ(ListedDeathDate(" 03/15 ", " 2009"), "03/15/2009");
  EXPECT_EQ(ListedDeathDate("03/15/2008", "2009"), "03/15/2008");
}

// The total in the text leaves out the deleted row, giving 3 and not 4. The position is the
// rounded percentage of records reached: 1 of 3 gives 33, 2 of 3 gives 67 and 3 of 3 gives 100.
TEST_F(ListingsTest, TheProgressLineCountsTheRecordsOfThePass) {
  std::vector<Cert> rows;
  for (int i = 1; i <= 3; ++i) rows.push_back({{{"CERT_NMB", Format("%06d", i)}}});
  rows.push_back({{{"CERT_NMB", "000004"}}, true});  // deleted: not counted
  OpenBatch(rows);
  CertRecord r;
  TListingPass pass(*host.MainFile(), "Caption", kScanCancelQuestion);
  std::vector<std::string> seen;
  EXPECT_TRUE(pass.Run(r, [&](CertRecord& rec) { seen.push_back(rec.certNumber.Str()); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"000001", "000002", "000003"}));
  EXPECT_EQ(progress.Record().captions, std::vector<std::string>{"Caption"});
  EXPECT_EQ(progress.Texts(), (std::vector<std::string>{"CERT# 000001    Record # 00001 of 00003",
                                                        "CERT# 000002    Record # 00002 of 00003",
                                                        "CERT# 000003    Record # 00003 of 00003"}));
  // The form starts at 0 and is set to 0 once shown.
  EXPECT_EQ(progress.Record().positions, (std::vector<int>{0, 0, 33, 67, 100}));
}

TEST_F(ListingsTest, AReportThatCannotBeWrittenSaysSoAndShowsNothing) {
  OpenBatch(MainRows());
  fs::create_directory(dir.path() / (std::string(kBatch) + ".POI"));  // the name is taken by a folder
  // The rows do contain places of injury, so the false answer here comes from the file that could
  // not be opened and not from an empty listing.
  EXPECT_FALSE(listings.ListPlaceOfInjury());
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{"The file " + ReportPathText(".POI") + " could not be written."});
  EXPECT_TRUE(host.viewed.empty());
}

// ---- the illegibles scans ----

TEST_F(ListingsReportTest, CheckListsParentsThenAdditionalInformation) {
  EXPECT_TRUE(listings.CheckIllegibles(true));
  // Parent 000003 is passed over for its additional-information record, listed last with "(AI)".
  // 000004 is a hit through its Part II duration, although the block has no line showing it.
  // 000005 is no hit: the search respects letter case and does not look at the place of injury.
  EXPECT_EQ(Report(".EIL"), "ILLEGIBLES FOR SHIPMENT " + BatchFile() + "\n   ('Parent' records are shown first then AI)\n" +
                                Block("000001", {"ILLEGIBLE MASS", "CORONARY DISEASE"}, {"2 YRS"}) +
                                Block("000004", {"PNEUMONIA"}, {"2YRS"}) +
                                Block("000003(AI)", {"ILLEGIBLE GROWTH"}, {"ABOUT 2 YEARS", "PROLONGED"}));
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].file, ReportPathText(".EIL"));
  EXPECT_TRUE(shared.reports[0].shown);
  EXPECT_EQ(progress.Record().captions, (std::vector<std::string>{kCheckIllegiblesCaption, kCheckAIIllegiblesCaption}));
  EXPECT_TRUE(dialogs.texts.empty());
  // Lines end with CR LF on disk.
  std::string bytes;
  // Report() hands the text back with plain line feeds, so the line ending has to be checked in
  // the raw bytes.
  ASSERT_TRUE(ReadWholeFile(ReportPathText(".EIL"), bytes));
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// Even with the report requested, an empty result brings the message box and not the viewer. The
// closing text has no line end after it.
TEST_F(ListingsTest, NoIllegiblesSaysSoInTheReportAndABox) {
  OpenBatch({{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "SEPSIS"}}}});
  EXPECT_FALSE(listings.CheckIllegibles(true));
  EXPECT_EQ(Report(".EIL"), "ILLEGIBLES FOR SHIPMENT " + BatchFile() +
                                "\n   ('Parent' records are shown first then AI)\n\nNo Illegibles Found.");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoIllegiblesText});
  EXPECT_TRUE(shared.reports.empty());
}

TEST_F(ListingsReportTest, EditOpensAFormOnEachHitAndListsTheTextsAsRead) {
  ScriptedScanForms forms;
  host.forms = &forms;
  std::vector<std::string> log;
  // The callback runs while the form is shown, in the place of the user's editing. It rewrites
  // 000001 on disk so the test can tell the text as read from the text as saved.
  forms.onShow = [&](ScriptedScanForm& form) {
    // The main hits are handed over through the record slot; the additional record is not.
    log.push_back(form.Number() + " slot " + host.handOver.certNumber.Str() + " caption " + form.Caption());
    if (form.Number() == "000001") {
      CertRecord r;
      // A failed ASSERT inside this lambda leaves just the lambda; the test goes on, but is still
      // marked as failed.
      ASSERT_EQ(form.File()->Seek(r, "000001"), 0);
      r.lines[0].text = "MASS";
      ASSERT_EQ(form.File()->Update(r, "000001"), 0);
    }
  };
  EXPECT_TRUE(listings.EditIllegibles(false));
  EXPECT_EQ(forms.log, (std::vector<std::string>{"open 000001", "edit 000001 on LISTBAT.DBF", "show 000001", "free 000001",
                                                 "open 000004", "edit 000004 on LISTBAT.DBF", "show 000004", "free 000004",
                                                 "open 000003", "edit 000003 on LISTBATA.DBF", "position 3 recount",
                                                 "AI screen 7629762", "show 000003", "free 000003"}));
  const std::string mainCaption = "Edit Certificates: " + BatchFile();
  const std::string aiCaption = "Edit Certificates: " + Path("LISTBATA.DBF") + kAIScreenCaptionSuffix;
  EXPECT_EQ(log, (std::vector<std::string>{"000001 slot 000001 caption " + mainCaption, "000004 slot 000004 caption " + mainCaption,
                                           "000003 slot  caption " + aiCaption}));
  // The record slot must be empty once the scan is over, so that no later form picks up a record
  // from it.
  EXPECT_TRUE(host.handOver.certNumber.Empty());
  EXPECT_EQ(host.menuStates, std::vector<int>{5});
  // The report still shows "ILLEGIBLE MASS" for 000001 although the form saved "MASS": the block
  // holds the certificate as it was before editing. The stored row, checked below, has the new
  // text.
  EXPECT_EQ(Report(".EIL"), "ILLEGIBLES AFTER EDIT OF " + BatchFile() + "\n" +
                                Block("000001", {"ILLEGIBLE MASS", "CORONARY DISEASE"}, {"2 YRS"}) +
                                Block("000004", {"PNEUMONIA"}, {"2YRS"}) +
                                Block("000003(AI)", {"ILLEGIBLE GROWTH"}, {"ABOUT 2 YEARS", "PROLONGED"}));
  EXPECT_EQ(Stored()[0]["DESCR_LIN1"], "MASS");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kIllegiblesDoneText});
  EXPECT_TRUE(shared.reports.empty());
  // Both passes of the edit scan use the same caption, whereas the check scan has a separate one
  // for additional information.
  EXPECT_EQ(progress.Record().captions, (std::vector<std::string>{kEditIllegiblesCaption, kEditIllegiblesCaption}));
}

// One hit moves ahead of the scan (000002 to 000009) and one behind it (000005 to 000001), and
// both still contain the marker. A scan that simply followed the file's current order could offer
// 000009 a second time or lose its place when 000005 disappears.
TEST_F(ListingsTest, EditOffersEveryHitOnceWhenTheFormRenumbersIt) {
  OpenBatch({{{{"CERT_NMB", "000002"}, {"DESCR_LIN1", "ILLEGIBLE"}}},
             {{{"CERT_NMB", "000005"}, {"DESCR_LIN1", "ILLEGIBLE"}}},
             {{{"CERT_NMB", "000006"}, {"DESCR_LIN1", "ILLEGIBLE"}}}});
  ScriptedScanForms forms;
  host.forms = &forms;
  std::vector<std::string> shown;
  forms.onShow = [&](ScriptedScanForm& form) {
    shown.push_back(form.Number());
    const std::map<std::string, std::string> moves = {{"000002", "000009"}, {"000005", "000001"}};
    const auto move = moves.find(form.Number());
    if (move == moves.end()) return;
    // As the form saves a corrected number: the record under the new number, the old one gone.
    TVorelFile& file = *form.File();
    CertRecord r;
    ASSERT_EQ(file.Seek(r, move->first), 0);
    r.certNumber = move->second;
    ASSERT_EQ(file.Append(r), 0);
    ASSERT_EQ(file.Delete(move->first), 0);
    ASSERT_EQ(file.Pack(), 0);
    form.Hold(move->second);
  };
  EXPECT_TRUE(listings.EditIllegibles(false));
  EXPECT_EQ(shown, (std::vector<std::string>{"000002", "000005", "000006"}));
  // The stored numbers prove that both moves really took place, so the three forms shown were not
  // the result of a renumbering that failed.
  EXPECT_EQ(Numbers(Stored()), (std::vector<std::string>{"000001", "000006", "000009"}));
}

TEST_F(ListingsReportTest, CancelAnsweredNoGoesOnAndYesKeepsThePartialReport) {
  // Pressed while the second record is shown: asked before the third.
  progress.CancelAtText(2);
  // One No is enough: the answer uses up the key press, so the question is not repeated before
  // each following record. The count of 1 below checks this.
  dialogs.answers[kScanCancelQuestion] = {mrNo};
  EXPECT_TRUE(listings.CheckIllegibles(true));
  EXPECT_EQ(dialogs.Count(kScanCancelQuestion), 1);
  EXPECT_NE(Report(".EIL").find("000003(AI)"), std::string::npos);
  EXPECT_EQ(shared.reports.size(), 1u);
}

TEST_F(ListingsReportTest, CancelConfirmedInTheFirstPass) {
  progress.CancelAtText(2);
  AnswerYes(kScanCancelQuestion);
  // The answer is false although 000001 was already found and written. The question comes before
  // the third record, so 000004, which would be a hit, is not reached.
  EXPECT_FALSE(listings.CheckIllegibles(true));
  EXPECT_EQ(Report(".EIL"), "ILLEGIBLES FOR SHIPMENT " + BatchFile() + "\n   ('Parent' records are shown first then AI)\n" +
                                Block("000001", {"ILLEGIBLE MASS", "CORONARY DISEASE"}, {"2 YRS"}));
  EXPECT_TRUE(shared.reports.empty());
  EXPECT_EQ(progress.Record().captions.size(), 1u);  // no second pass
}

TEST_F(ListingsReportTest, CancelConfirmedInTheSecondPass) {
  // The test for an empty list must come before back(), which is undefined on an empty vector.
  // Searching backwards from position 0 matches just the start of the text, so this fires when the
  // second pass shows 000003.
  progress.CancelWhen([](const FakeProgressRecord& r) {
    return r.captions.size() == 2 && !r.texts.empty() && r.texts.back().rfind("CERT# 000003", 0) == 0;
  });
  AnswerYes(kScanCancelQuestion);
  ScriptedScanForms forms;
  host.forms = &forms;
  // A confirmed cancel outweighs the hits of both passes: the answer is false and the completion
  // message is left out, while the blocks already written stay in the report.
  EXPECT_FALSE(listings.EditIllegibles(false));
  EXPECT_NE(Report(".EIL").find("000003(AI)"), std::string::npos);
  EXPECT_TRUE(dialogs.Saw(kScanCancelQuestion));
  EXPECT_FALSE(dialogs.Saw(kIllegiblesDoneText));
}

// ---- the certificate listings ----

TEST_F(ListingsReportTest, PlaceOfInjuryListing) {
  // The parent 000003 has STREET as its place of injury but is not listed, because its
  // additional-information record is used instead and has none.
  EXPECT_TRUE(listings.ListPlaceOfInjury());
  EXPECT_EQ(Report(".POI"), Heading("OmniVOREL Non-Blank Place of Injury Listing") +
                                "Certificate    Code    Place of Injury Text\n"
                                "-----------    ----    ----------------------------------------\n\n"
                                "  000002        0      HOME\n"
                                "  000005               ILLEGIBLE\n");  // its code is a blank
  EXPECT_EQ(host.viewed, std::vector<std::string>{ReportPathText(".POI")});
  EXPECT_EQ(progress.Record().captions, std::vector<std::string>{"Getting Non-Blank POI Records... (ESC to Exit)"});
}

TEST_F(ListingsReportTest, AdditionalInformationListing) {
  // The total counts the additional-information records, with or without a parent, and the last
  // line has no line end.
  EXPECT_TRUE(listings.ListAICertificates());
  EXPECT_EQ(Report(".AIL"), Heading("OmniVOREL Additional Information Certificate Listing") +
                                "Certificate\n-----------\n"
                                "  000003\n"
                                "  000009  ==> Not in 'parent' file!\n"
                                "\n(2) records total in AI file.");
  EXPECT_EQ(host.viewed.size(), 1u);
}

TEST_F(ListingsReportTest, RareCauseListing) {
  // 000003 is listed for the 777777 of its additional-information record; the parent's own 345678
  // is not used. 000009 has the same code but no parent, so the walk over the main file does not
  // meet it.
  EXPECT_TRUE(listings.ListRareCauses());
  EXPECT_EQ(Report(".RCL"), Heading("OmniVOREL Rare Causes Listing") +
                                "Certificate    Rare Cause Text\n"
                                "-----------    ----------------------------------------\n\n"
                                "  000003       KALA AZAR\n");
}

TEST_F(ListingsReportTest, NonUnitDurationListing) {
  // 000002 is listed for PROLONGED with the P01 attached to its Ia entity, and its death date
  // 03/16 is completed with the header's year. "3.5 +" and "ABOUT 2 YEARS" are passed over. The
  // asterisk marks 000003 as taken from the additional-information file; its coded string has no
  // entity on Ib, so the code column is blank.
  EXPECT_TRUE(listings.ListNonUnitDurations());
  const std::string title = "OmniVOREL Non-Unit Durations Listing";
  const std::string second = "(* = additional information record)";
  EXPECT_EQ(Report(".DUR"), Over("", 40 - title.size() / 2, title) + "\n" + Over("", 40 - second.size() / 2, second) +
                                "\n\n" + HeadingLines() + std::string(80, '_') + "\n\n" +
                                "\nCertificate: 000002, Death_Date: 03/16/2009, Duration_Text         Proc._Code\n"
                                "  IA: " + std::string(40, ' ') + " PROLONGED             P01\n" +
                                "\nCertificate:*000003, Death_Date: 03/20/2009, Duration_Text         Proc._Code\n"
                                "  IB: " + std::string(40, ' ') + " PROLONGED                \n");
}

// The processing code beside a duration is the line's own, line Id's as well as line Ia's.
TEST_F(ListingsTest, TheNonUnitDurationOfLineIdShowsItsLinesCode) {
  // The string decodes to one entity each on Ia and Ib, two on Ic and one on Id. P03 belongs to
  // the second entity of Ic and is not shown, so that line's code is blank, while Id shows P04.
  OpenBatch({{{{"CERT_NMB", "000007"}, {"D_OF_DEATH", "03/16/2009"}, {"DURATION3", "LONG TIME"},
               {"DURATION4", "PROLONGED"}, {"VRL100", "345678/345678/345678;345678&P03/345678&P04"}}}});
  EXPECT_TRUE(listings.ListNonUnitDurations());
  const std::string report = Report(".DUR");
  const std::string block = "\nCertificate: 000007, Death_Date: 03/16/2009, Duration_Text         Proc._Code\n"
                            "  IC: " + std::string(40, ' ') + " LONG TIME                \n"
                            "  ID: " + std::string(40, ' ') + " PROLONGED             P04\n";
  // Without this check a report shorter than the block would make the subtraction wrap around, and
  // substr would throw.
  ASSERT_GE(report.size(), block.size());
  EXPECT_EQ(report.substr(report.size() - block.size()), block);
}

TEST_F(ListingsTest, TheDurationWordsTable) {
  EXPECT_EQ(kDurationWords.size(), 81u);
  struct Row {
    const char* duration;
    bool listed;
  } rows[] = {{"3.5 +", false}, {"2 YRS", false}, {"ABOUT 2 YEARS", false}, {"PROLONGED", true}, {"2YRS", false},
              {"LONG STANDING", false}, {"years", true}, {"FEW HOURS", false}, {"", false}, {"MOTNHS", false}};
  std::vector<Cert> main;
  int n = 0;
  // Each duration gets a certificate of its own, numbered from 000001, so a listed number
  // identifies its row. The counter is reset before the second loop to produce the same numbers
  // again.
  for (const Row& r : rows) main.push_back({{{"CERT_NMB", Format("%06d", ++n)}, {"DURATION1", r.duration}}});
  OpenBatch(main);
  listings.ListNonUnitDurations();
  const std::string report = Report(".DUR");
  n = 0;
  for (const Row& r : rows) {
    EXPECT_EQ(report.find(Format("Certificate: %06d", ++n)) != std::string::npos, r.listed) << r.duration;
  }
}

TEST_F(ListingsTest, ListingsOfNothing) {
  // This one record gives none of the four listings an item: no place of injury, no
  // additional-information file, a code that is not rare and a duration with a unit.
  OpenBatch({{{{"CERT_NMB", "000001"}, {"DURATION1", "2 DAYS"}, {"VRL100", "345678"}}}});
  struct Case {
    std::function<bool()> run;
    const char* kind;
    const char* line;
    const char* message;
  } cases[] = {
      {[&] { return listings.ListPlaceOfInjury(); }, ".POI", "\nNo non-blank Place of Injury records found.",
       "There are no non-blank Place of Injury records to view."},
      {[&] { return listings.ListAICertificates(); }, ".AIL", "\nNo AI records were found.", "There are no AI records to view."},
      {[&] { return listings.ListRareCauses(); }, ".RCL", "\nNo Rare Causes records found.", "There are no Rare Causes records to view."},
      {[&] { return listings.ListNonUnitDurations(); }, ".DUR", "\nNo Non-Unit Duration records found.",
       "There are no Non-Unit Duration records to view."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Cleared in each round so that the message compared below is the one this listing showed. The
    // viewed files are not cleared, and the check after the loop therefore covers the four runs
    // together.
    dialogs.texts.clear();
    EXPECT_FALSE(c.run());
    const std::string report = Report(c.kind);
    EXPECT_EQ(report.substr(report.size() - std::string(c.line).size()), c.line);
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{c.message});
  }
  EXPECT_TRUE(host.viewed.empty());
}

TEST_F(ListingsTest, WithoutTheStateTableNoListingIsWritten) {
  OpenBatch(MainRows());
  // The batch does have items to list, so a false answer below is due to the absent state table.
  // The table is needed before the report file is created, which is why no file may exist
  // afterwards.
  host.stateTable.reset();
  for (auto run : {&TListings::ListPlaceOfInjury, &TListings::ListAICertificates, &TListings::ListRareCauses,
                   &TListings::ListNonUnitDurations}) {
    // The parentheses around the member pointer expression are required, because a call binds
    // tighter than the .* operator.
    EXPECT_FALSE((listings.*run)());
  }
  EXPECT_EQ(dialogs.Count(kStatesMissingMessage), 4);
  for (const char* kind : {".POI", ".AIL", ".RCL", ".DUR"}) EXPECT_FALSE(fs::exists(ReportPathText(kind))) << kind;
}

TEST_F(ListingsReportTest, ListingCancelledKeepsItsFileAndShowsNothing) {
  // Cancel is pressed at the first certificate, which has no place of injury, and the question
  // comes before the second. The file therefore ends after the column heads.
  progress.CancelAtText(1);
  AnswerYes(kReportCancelQuestion);
  EXPECT_FALSE(listings.ListPlaceOfInjury());
  EXPECT_EQ(Report(".POI"), Heading("OmniVOREL Non-Blank Place of Injury Listing") +
                                "Certificate    Code    Place of Injury Text\n"
                                "-----------    ----    ----------------------------------------\n\n");
  EXPECT_TRUE(host.viewed.empty());
}

// ---- the .ERN file ----

TEST_F(ListingsReportTest, ErnFileListsEveryCodedEntity) {
  EXPECT_TRUE(listings.WriteErnFile());
  // A line is year, state, certificate number and entity number in fixed columns: 2009, ZA, 000001
  // and 123456 give 18 characters. Attached codes such as 012 and P01 are dropped, 000003 comes
  // from its additional-information record, and 000009 has no parent and is absent.
  EXPECT_EQ(Report(".ERN"), "2009ZA000001123456\n2009ZA000001234567\n2009ZA000001345678\n"
                            "2009ZA000002999001\n2009ZA000002345678\n"
                            "2009ZA000003777777\n"
                            "2009ZA000005555555\n");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kErnDoneText});
  EXPECT_EQ(progress.Record().captions, std::vector<std::string>{kErnCaption});
}

TEST_F(ListingsTest, ErnFileInProcessMultipleAndWithNothingToWrite) {
  // Neither entity has a number, so the file receives its "no ERNs" text and the answer is false.
  // While several batches are processed no box is shown, and the caption names the batch and its
  // place in the series.
  OpenBatch({{{{"CERT_NMB", "000001"}, {"VRL100", "?;TEXT"}}}});
  host.processingMultiple = true;
  host.multiIndex = 2;
  host.multiCount = 5;
  host.HeaderCopy().alphaState.Clear();
  EXPECT_FALSE(listings.WriteErnFile());
  EXPECT_EQ(Report(".ERN"), "\nNo ERNs in database!");
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(progress.Record().captions, std::vector<std::string>{"Generating ERN File for: LISTBAT.DBF - 2 of 5"});

  // A short header value keeps its columns.
  host.processingMultiple = false;
  WriteBatch(data(), "LISTBA2", {{{{"CERT_NMB", "000007"}, {"VRL100", "345678"}}}});
  ASSERT_TRUE(host.FileOpen(Path("LISTBA2.DBF"), true));
  host.HeaderCopy().alphaState = "Z";
  EXPECT_TRUE(listings.WriteErnFile());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(data() / "LISTBA2.ERN", bytes));
  EXPECT_EQ(bytes, "2009Z 000007345678\r\n");
}

// Stopped while the second certificate is listed, over the complete file of an earlier run.
// Cancel confirmed: the file keeps what was written, and nothing says it was generated. The
// program's end (which asks nothing): the earlier file stays whole, and the message and the log
// say what stopped it and how far it got.
TEST_F(ListingsReportTest, ErnStoppedByEscKeepsWhatWasWrittenAndByTheProgramsEndTheEarlierFile) {
  const std::string whole = "2009ZA000001123456\n2009ZA000001234567\n2009ZA000001345678\n"
                            "2009ZA000002999001\n2009ZA000002345678\n"
                            "2009ZA000003777777\n"
                            "2009ZA000005555555\n";
  const std::string firstTwo = "2009ZA000001123456\n2009ZA000001234567\n2009ZA000001345678\n"
                               "2009ZA000002999001\n2009ZA000002345678\n";
  // Each round first writes the complete file again, so both kinds of stop start from the same
  // earlier result.
  for (const bool byProgramEnd : {false, true}) {
    SCOPED_TRACE(byProgramEnd);
    ASSERT_TRUE(listings.WriteErnFile());
    ASSERT_EQ(Report(".ERN"), whole);
    dialogs.texts.clear();
    host.logged.clear();
    if (byProgramEnd) {
      // The progress texts add up over the runs of the test, so the second text of the coming pass
      // is found by counting on from here.
      const size_t shown = progress.Texts().size();
      // The predicate answers false so that Cancel is not pressed; it is used just to raise the
      // program's end at a known moment. The second certificate is still finished, hence "2 of 5"
      // in the message.
      progress.CancelWhen([shown](const FakeProgressRecord& r) {
        if (r.texts.size() >= shown + 2) RequestProgramEnd();
        return false;
      });
    } else {
      progress.CancelAtText(static_cast<int>(progress.Texts().size()) + 2);
      AnswerYes(kErnCancelQuestion);
    }
    EXPECT_FALSE(listings.WriteErnFile());
    // The request is not tied to this test's objects, so leaving it set would stop the passes of
    // later tests.
    ClearProgramEndRequest();
    if (byProgramEnd) {
      EXPECT_EQ(Report(".ERN"), whole);
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{"The ERN file was stopped by the end of the session after 2 of 5 "
                                                        "certificates; the earlier LISTBAT.ERN was kept."});
      EXPECT_EQ(host.logged, std::vector<std::string>{"Process|Generate_VOREL200_File -- stopped by the end of the "
                                                      "session after 2 of 5 certificates of the ERN file"});
    } else {
      // The five lines of the first two certificates replace the seven of the earlier run. The
      // question is the sole dialog, so the completion message was not shown.
      EXPECT_EQ(Report(".ERN"), firstTwo);
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{kErnCancelQuestion});
      EXPECT_EQ(host.logged, std::vector<std::string>{});
    }
    // Neither way of stopping may leave a temporary file in the batch's folder.
    for (const auto& entry : fs::directory_iterator(data())) {
      EXPECT_EQ(entry.path().string().find("tmp$"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace plox::tools_testing
