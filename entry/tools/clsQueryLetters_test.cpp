// The query letters and the spelling scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsListings.h"
#include "entry/tools/listings_test_support.h"

namespace plox::tools_testing {
namespace {

class QueryLettersTest : public ListingsTest {
 protected:
  void Template(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(tables->path() / name, text));
  }
  // One letter of `templateText` for the entries of `coded`, as WriteQueryLetter writes it.
  std::string Letter(const std::string& templateText, const std::string& coded, QueryLetterFacts facts = {}) {
    Template("LETTER.LET", templateText);
    entries.ParseEntityString(coded);
    TListingReport out(dir.path() / "ONE.EQY");
    EXPECT_TRUE(out.Open());
    WriteQueryLetter(out, entries.Entries, tables->path() / "LETTER.LET", facts);
    EXPECT_TRUE(out.Close());
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(dir.path() / "ONE.EQY", bytes));
    return bytes;
  }
};

TEST_F(QueryLettersTest, OneLetterFromItsTemplate) {
  QueryLetterFacts facts;
  facts.certNumber = "000003";
  facts.lotNumber = "0042";
  facts.today = "03/07/10";
  facts.dataYear = "2009";
  facts.causeText = "KALA AZAR";
  facts.deathDate = "03/20/2009";
  const std::string longLine(350, 'L');
  struct Case {
    const char* name;
    std::string templ;
    std::string coded;
    std::string letter;
  } cases[] = {
      {"placeholders, the first of each", "Cert $CERTNUM$ lot $LOTNUM$ on $DATE$ died $DEATH_DATE$$EDIT_CAUSE$: $CAUSE$, $CAUSE$\r\n",
       "777777", "Cert 000003 lot 0042 on 03/07/10 died 03/20/2009: KALA AZAR, $CAUSE$\r\n\f"},
      {"every entry of the certificate", "Causes: $CERTIFICATE$\n", "777777&012;123456/PROLONGED",
       " 1/1 Causes: KALA AZAR\r\n 1/2 ACUTE MYOCARDIAL INFARCTION\r\n 2/1 PROLONGED\r\n\f"},
      {"one entry", "$CERTIFICATE$\n", "777777", " 1/1 KALA AZAR\r\n\f"},
      // Entries without text are passed over; the list ends at the first unused entry.
      {"entries without text", "$CERTIFICATE$\n", "777777;?;999001*345678", " 1/1 KALA AZAR\r\n10/1 HYPERTENSION\r\n\f"},
      // The first entry's text goes in while the line with it stays within 295 characters.
      {"a certificate line of 295 characters", std::string(268, 'X') + "$CERTIFICATE$\n", "123456",
       " 1/1 " + std::string(268, 'X') + "ACUTE MYOCARDIAL INFARCTION\r\n\f"},
      {"a certificate line of 296 characters keeps its placeholder", std::string(269, 'X') + "$CERTIFICATE$\n", "123456",
       " 1/1 " + std::string(269, 'X') + "$CERTIFICATE$\r\n\f"},
      {"a line of 350 characters", longLine + "\n", "", std::string(299, 'L') + "\r\n" + std::string(51, 'L') + "\r\n\f"},
      // 299 characters: the placeholder stays; the line end left over is read as an empty line.
      {"a value that would pass 300 characters", std::string(292, 'A') + "$CAUSE$\n", "",
       std::string(292, 'A') + "$CAUSE$\r\n\r\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Letter(c.templ, c.coded, facts), c.letter);
  }
  // A date of death still short of ten characters is completed with the header's year.
  facts.deathDate = "3/20/2009";
  EXPECT_EQ(Letter("$DEATH_DATE$\n", "", facts), "3/20/2009/2009\r\n\f");
  facts.dataYear = "09";
  EXPECT_EQ(Letter("$DEATH_DATE$\n", "", facts), "3/20/2009\r\n\f");
  // A template that cannot be read: nothing, not even the form feed.
  TListingReport out(dir.path() / "NONE.EQY");
  ASSERT_TRUE(out.Open());
  WriteQueryLetter(out, entries.Entries, tables->path() / "MISSING.LET", facts);
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(fs::file_size(dir.path() / "NONE.EQY"), 0u);
}

TEST_F(QueryLettersTest, WhichCertificatesGetWhichLetters) {
  // QRYLEVEL bits: 0 rare, 2 only the last entity, 6 HIV, 12 no HIV letter, 13 to 17 the others.
  rows->SetRows(DictTable::ERN, {{"100001", "RARE AND HIV"}, {"100002", "SUPPRESSES HIV"}, {"100003", "SPECIAL"},
                                 {"100004", "MENTAL"}, {"100005", "MARKED"}, {"100006", ">MARKER"}, {"100007", "HIV"}});
  rows->SetRows(DictTable::BBD, {{"100001", "0", "65", "RAREANDHIV"}, {"100002", "0", "4096", "SUPPRESSESHIV"},
                                 {"100003", "0", "8196", "SPECIAL"},  {"100004", "0", "16388", "MENTAL"},
                                 {"100005", "0", "131076", "MARKED"}, {"100006", "0", "0", ">MARKER"},
                                 {"100007", "0", "64", "HIV"}});
  for (const char* pair : {"QL_RARE", "QL_HIV", "QL_SPEC", "QL_MENT", "QL_TRIV", "QL_PREG"}) {
    Template(std::string(pair) + ".LET", std::string(pair) + " $CERTNUM$ $CAUSE$\n");
    Template(std::string(pair) + "2.LET", std::string(pair) + "2 $CERTNUM$\n");
  }
  OpenBatch({
      // One coded entity with bits 2 and 13: the special pair.
      {{{"CERT_NMB", "000001"}, {"VRL100", "100003"}}},
      // Ib is the last entity of Part I (the next entry is on line 10): the mental pair; Ia raises nothing.
      {{{"CERT_NMB", "000002"}, {"VRL100", "100004/100004*100002"}}},
      // Rare and HIV in a certificate that also holds a bit-12 term: the rare pair only.
      {{{"CERT_NMB", "000003"}, {"VRL100", "100001;100002"}}},
      // Bit 17 without a text beginning with '>': nothing; with one: the trivial pair.
      {{{"CERT_NMB", "000004"}, {"VRL100", "100005"}}},
      {{{"CERT_NMB", "000005"}, {"VRL100", "100006/100005"}}},
      // The HIV pair from the additional-information record, which stands in for its parent.
      {{{"CERT_NMB", "000006"}, {"VRL100", "100003;100003"}}},
  }, std::vector<Cert>{{{{"CERT_NMB", "000006"}, {"VRL100", "100007"}}}});
  EXPECT_TRUE(listings.WriteQueryLetters());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(ReportPathText(".EQY"), bytes));
  EXPECT_EQ(bytes,
            "QL_SPEC 000001 SPECIAL\r\n\fQL_SPEC2 000001\r\n\f"
            "QL_MENT 000002 MENTAL\r\n\fQL_MENT2 000002\r\n\f"
            "QL_RARE 000003 RARE AND HIV\r\n\fQL_RARE2 000003\r\n\f"
            "QL_TRIV 000005 MARKED\r\n\fQL_TRIV2 000005\r\n\f"
            "QL_HIV 000006 HIV\r\n\fQL_HIV2 000006\r\n\f");
  EXPECT_EQ(host.viewed, std::vector<std::string>{ReportPathText(".EQY")});
  EXPECT_EQ(progress.Record().captions, std::vector<std::string>{kLettersCaption});
}

TEST_F(QueryLettersTest, NoLetters) {
  OpenBatch({{{{"CERT_NMB", "000001"}, {"VRL100", "345678"}}}});
  EXPECT_FALSE(listings.WriteQueryLetters());
  EXPECT_EQ(Report(".EQY"), "\nNo Query Letters necessary.");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoLettersToViewText});
}

TEST_F(QueryLettersTest, APairWhoseTemplatesAreMissingCountsButShowsNothing) {
  OpenBatch({{{{"CERT_NMB", "000001"}, {"VRL100", "777777"}}}});
  EXPECT_TRUE(listings.WriteQueryLetters());
  EXPECT_EQ(Report(".EQY"), "");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoLettersToViewText});
  EXPECT_TRUE(host.viewed.empty());
}

// ---- the spelling scan ----

class SpellingScanTest : public ListingsTest {
 protected:
  void SetUp() override {
    ListingsTest::SetUp();
    host.forms = &forms;
    host.speller = &speller;
  }
  ScriptedScanForms forms;
  ScriptedScanSpeller speller;
};

TEST_F(SpellingScanTest, EveryFieldCheckedAndStoredBack) {
  OpenBatch({{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "pneumona"}, {"DESCR_LIN2", "12 34"}, {"DESCR_LIN3", "("},
               {"DESCR_LIN5", "diabetes"}, {"PLAC_OF_IN", "home"}, {"INJ_DESCR", "fell"}, {"DURATION1", "2 dys"}}},
             // Its additional-information record supersedes it: the checker declines the cause lines.
             {{{"CERT_NMB", "000003"}, {"DESCR_LIN1", "cancr"}, {"DESCR_LIN2", "cancr"}, {"PLAC_OF_IN", "stret"}}}},
            std::vector<Cert>{{{{"CERT_NMB", "000003"}, {"DESCR_LIN1", "cancr"}, {"PLAC_OF_IN", "road"}}}});
  speller.corrections = {{"PNEUMONA", "PNEUMONIA"}, {"CANCR", "CANCER"}, {"STRET", "STREET"}};
  speller.withAI = {"000003"};
  EXPECT_TRUE(listings.CheckSpelling(false));

  const std::vector<Cert> main = Stored();
  EXPECT_EQ(main[0]["DESCR_LIN1"], "PNEUMONIA");
  EXPECT_EQ(main[0]["DESCR_LIN2"], "12 34");  // a number text is skipped
  EXPECT_EQ(main[0]["DESCR_LIN3"], "(");
  EXPECT_EQ(main[0]["DESCR_LIN5"], "DIABETES");
  EXPECT_EQ(main[0]["PLAC_OF_IN"], "HOME");
  EXPECT_EQ(main[0]["INJ_DESCR"], "FELL");
  EXPECT_EQ(main[0]["DURATION1"], "2 dys");  // durations are not checked
  EXPECT_EQ(main[1]["DESCR_LIN1"], "cancr");
  EXPECT_EQ(main[1]["DESCR_LIN2"], "cancr");
  EXPECT_EQ(main[1]["PLAC_OF_IN"], "stret");  // declined the same way
  EXPECT_EQ(Stored("A")[0]["DESCR_LIN1"], "CANCER");

  // The fields in their order with their widths; mode 1 in the second pass.
  EXPECT_EQ(speller.checked, (std::vector<std::string>{"pneumona|0|120", "|0|120", "diabetes|0|240", "home|0|50", "fell|0|250",
                                                      "cancr|0|120", "stret|0|50", "|0|250",
                                                      "cancr|1|120", "|1|120", "|1|120", "|1|120", "|1|240", "road|1|50", "|1|250"}));
  EXPECT_EQ(Report(".EPL"), "SPELL CHECK AFTER EDIT OF " + BatchFile() + "\n" +
                                "\nCERTIFICATE: 000001\n    IA: PNEUMONIA\n    IB: 12 34\n    IC: (\n    ID: \n    II: DIABETES\n"
                                "   INJ: FELL\nDURATIONS\n    IA: 2 dys\n    IB: \n    IC: \n    ID: \n"
                                "\nCERTIFICATE: 000003\n    IA: cancr\n    IB: cancr\n    IC: \n    ID: \n    II: \n"
                                "   INJ: \nDURATIONS\n    IA: \n    IB: \n    IC: \n    ID: \n"
                                "\nAI SPELL CHECK AFTER EDIT OF " + BatchFile() + "\n" +
                                "\nCERTIFICATE: 000003\n    IA: CANCER\n    IB: \n    IC: \n    ID: \n    II: \n"
                                "   INJ: \nDURATIONS\n    IA: \n    IB: \n    IC: \n    ID: \n");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kSpellingDoneText});
  EXPECT_EQ(progress.Record().captions, (std::vector<std::string>{kSpellingCaption, kAISpellingCaption}));
  EXPECT_EQ(forms.log, (std::vector<std::string>{"open 000001", "edit 000001 on LISTBAT.DBF", "hide 000001", "free 000001",
                                                 "open 000003", "edit 000003 on LISTBAT.DBF", "free 000003",
                                                 "open 000003", "edit 000003 on LISTBATA.DBF", "position 2 recount",
                                                 "AI screen 7629762", "hide 000003", "free 000003"}));
}

TEST_F(SpellingScanTest, NothingToCorrect) {
  OpenBatch({{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "sepsis"}}}});
  EXPECT_FALSE(listings.CheckSpelling(false));
  const std::string report = Report(".EPL");
  EXPECT_EQ(report.substr(report.size() - 27), "\n\nNo Spelling Errors Found.");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kNoSpellingErrorsText});
  EXPECT_EQ(Stored()[0]["DESCR_LIN1"], "SEPSIS");
  ASSERT_TRUE(host.FileOpen(BatchFile(), true));

  // Corrections without additional information: no message, no viewer.
  dialogs.texts.clear();
  speller.corrections = {{"SEPSIS", "SEPTIC"}};
  EXPECT_TRUE(listings.CheckSpelling(true));
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_TRUE(shared.reports.empty());
}

TEST_F(SpellingScanTest, TheAIPassAloneFindsTheWordAndTheReportIsShown) {
  OpenBatch({{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "sepsis"}}}},
            std::vector<Cert>{{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "sepss"}}}});
  speller.corrections = {{"SEPSS", "SEPSIS"}};
  speller.withAI = {"000001"};
  EXPECT_TRUE(listings.CheckSpelling(true));
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].file, ReportPathText(".EPL"));
  EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(SpellingScanTest, CancelInTheSecondPassKeepsTheFirstPassResult) {
  OpenBatch({{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "sepss"}}}, {{{"CERT_NMB", "000002"}, {"DESCR_LIN1", "sepsis"}}}},
            std::vector<Cert>{{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "a"}}}, {{{"CERT_NMB", "000004"}, {"DESCR_LIN1", "b"}}}});
  speller.corrections = {{"SEPSS", "SEPSIS"}};
  // Pressed at the first text of the additional-information pass.
  progress.CancelWhen([](const FakeProgressRecord& r) { return r.captions.size() == 2 && r.texts.size() == 3; });
  dialogs.answers[kScanCancelQuestion] = {mrNo, mrYes};
  // Asked before the second AI record: No; the question does not come again until Cancel is
  // pressed again, so the pass ends.
  EXPECT_TRUE(listings.CheckSpelling(false));
  EXPECT_EQ(dialogs.Count(kScanCancelQuestion), 1);
  EXPECT_EQ(dialogs.texts.back(), kSpellingDoneText);

  // The second run's additional-information pass (its fourth progress form), confirmed: the
  // first pass's corrections still give the result.
  progress.CancelWhen([](const FakeProgressRecord& r) { return r.captions.size() == 4 && r.texts.size() == 7; });
  speller.corrections = {{"SEPSIS", "SEPSIS"}};
  dialogs.texts.clear();
  dialogs.answers[kScanCancelQuestion] = {mrYes};
  EXPECT_TRUE(listings.CheckSpelling(false));
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kScanCancelQuestion});
}

}  // namespace
}  // namespace plox::tools_testing
