// Certificates coded end to end from the sample dictionary: read from a batch table, coded,
// given their place-of-injury code and written back, with the error listing of the run; and
// certificates whose lines are hostile to the term search.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/process_all_data.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/position_lookup.h"
#include "entry/literal/process_test_support.h"

namespace plox::testing_support {
namespace {

using EndToEndTest = BatchTableTest;

struct Expected {
  std::string number;
  std::string part1;
  std::string part2;
  int32_t flags;
  bool rejects;
  std::string placeCode;
};

TEST_F(EndToEndTest, SampleCertificatesCodedReadFromAndWrittenBackToTheBatch) {
  std::vector<CertRecord> certs;
  // A whole-line term.
  certs.push_back(MakeCertificate("000001", {"ACUTE MYOCARDIAL INFARCTION"}));
  // DUE TO moves the cause into a group of its own on the same line.
  certs.push_back(MakeCertificate("000002", {"CONGESTIVE HEART FAILURE DUE TO ACUTE MYOCARDIAL INFARCTION"}));
  // AND splits a line into two positions.
  certs.push_back(MakeCertificate("000003", {"PNEUMONIA AND SEPSIS"}));
  // A condition broken over lines Ia and Ib is coded as one.
  certs.push_back(MakeCertificate("000004", {"CONGESTIVE HEART", "FAILURE"}));
  // A duration on line Ia, HISTORY OF in Part II.
  CertRecord d = MakeCertificate("000005", {"PNEUMONIA", "", "", "", "HISTORY OF HYPERTENSION"});
  d.lines[0].duration = "3 DAYS";
  certs.push_back(d);
  // A thesaurus synonym (CARDIAC for HEART); a place that no category takes.
  certs.push_back(MakeCertificate("000006", {"CARDIAC FAILURE"}, "", "MOON BASE"));
  // An injury with its external cause and the place-of-injury letter of HOME.
  certs.push_back(MakeCertificate("000007", {"HEAD INJURY"}, "FELL FROM LADDER", "HOME"));
  // An unknown word: uncoded, rejected, listed.
  certs.push_back(MakeCertificate("000008", {"PNEUMONIA", "FLIBBERGASTITIS"}));
  for (CertRecord& r : certs) r.flags = kCertEdited | kCertWritten10N | kCertExternalAnswer;

  const std::vector<Expected> want = {
      {"000001", "113872", "", kCertProcessed, false, " "},
      {"000002", "102311/113872", "", kCertProcessed, false, " "},
      {"000003", "093870;110200", "", kCertProcessed, false, " "},
      {"000004", "102311", "", kCertProcessed, false, " "},
      {"000005", "093870&403*108748&772", "", kCertProcessed, false, " "},
      {"000006", "102310", "", kCertProcessed, false, "P"},
      {"000007", "905030", "905001;905201", kCertProcessed, false, "A"},
      {"000008", "093870/FLIBBERGASTITIS", "", kCertProcessed | kCertRejected, true, " "},
  };

  const std::filesystem::path path = dir.path() / "BATCH01.DBF";
  TVorelFile f(code, "BATCH01.DBF", dir.path(), kMainFile);
  ASSERT_TRUE(f.IsOpen());
  for (const CertRecord& r : certs) ASSERT_EQ(f.Append(r), 0);
  ASSERT_TRUE(f.SelectTag(1));

  TProcessCoder coder;
  std::vector<int> answers;
  ASSERT_NO_FATAL_FAILURE(CodeAndWriteBack(f, path, coder, answers));
  for (int answer : answers) EXPECT_EQ(answer, 0);

  for (const Expected& e : want) {
    CertRecord r;
    ASSERT_EQ(f.Seek(r, e.number), 0);
    EXPECT_EQ(Part1(r), e.part1) << e.number;
    EXPECT_EQ(r.codedEntity.View().substr(0, 300), e.part1 + std::string(300 - e.part1.size(), ' ')) << e.number;
    EXPECT_EQ(Part2(r), e.part2) << e.number;
    EXPECT_EQ(r.flags, e.flags) << e.number;
    EXPECT_EQ(xbase::f4true(f.MainTable()->REJECTS), e.rejects) << e.number;
    EXPECT_EQ(r.placeOfInjuryCode, e.placeCode) << e.number;
  }
  EXPECT_EQ(coder.TermsProcessed, 14);
  EXPECT_EQ(coder.IncompleteTerms, 1);
  EXPECT_EQ(coder.IncompleteRecords, 1);

  const std::string heading =
      "                             OmniVOREL ERROR LISTING                            \r\n"
      "\r\n" +
      ListingFileLine(path, "05/14/03") + "\r\n" +
      "STATE: NY                                                   DATA YEAR: 2003     \r\n"
      "LOT NO: 0042                                                                    \r\n";
  const std::string listing = heading +
                              "\r\n\r\nCertificate: 000008\r\n\r\n"
                              "   0201    FLIBBERGASTITIS \r\n"
                              "          FLIBBERGASTITIS\r\n"
                              "\f\r\n" +
                              heading +
                              "\r\n"
                              "            Records  Terms   \r\n"
                              "\r\n"
                              "Processed         8     14\r\n"
                              "Complete          7     13\r\n"
                              "Incomplete        1      1\r\n"
                              "% Complete       88%    93%\r\n"
                              "\r\n";
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(TProcessCoder::ListingPath(path), bytes));
  EXPECT_EQ(bytes, listing);
}

// Dates written over and over on a cause line: the token stage makes them numbers, optional
// words of one category, some of which the dictionary holds as parts of its keys. A search that
// tried every candidate in turn would run into its time bound on each of these lines (the first
// is the text of a date ten times with its interval; the others were found by fuzzing the coding
// of a certificate); the search codes each certificate in a moment, with the same answer (as it
// does for every certificate of that corpus).
TEST_F(EndToEndTest, RepeatedDatesCodeInAMomentWithTheAnswerOfTheWholeSearch) {
  auto dates = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i > 0 ? " " : "") + std::string("1/2/2003");
    return text;
  };
  struct Case {
    std::string ia;
    std::string duration;
    std::string part1;
    bool rejected;
  };
  const Case cases[] = {
      {dates(10), "2 DAYS", "2003 1 2003 1 2003 1 2003 1 2003 1 2003 1 2003 1 2003 1 2003 1 2003&402", true},
      {"GUNSHOT FRACTURE " + dates(12) + " FRACTURE", "D",
       "905200;2 1 2 2003 1 2 2003 1 2 2003 1 2 2003 1 2 2003 1 2 2003 1 2 2003 1 2 2003 1 2", true},
      {"GUNSHOT FRACTURE " + dates(12) + " PENDING", "UNKNOWN", "905200;900276", false},
      // The slowest certificate of the fuzzing corpus, at 25 seconds before.
      {"UNKNOWN SEVERE CANCER UNKNOWN CARDIAC SEPSIS " + dates(5) + " SECONDARY TO HOME ; SEPSIS / AND SEVERE", "",
       "SEVERE 1 2 1 2 2003 1 2 2003 1 2 2003 1 2 2003 CARDIAC UNKNOWN UNKNOWN SEPSIS ;"
       "SEVERE 1 2 1 2 2003 1 2 2003 1 2 2003 1 2 2003 CARDIAC UNKNOWN SEPSIS CANCER;"
       "SEVERE 1 2 1 2 2003 1 2 2003 1 2 2003 1 2 2003 CARDIAC SEPSIS CANCER/HOME;110200",
       true},
  };
  for (const Case& c : cases) {
    CertRecord r = MakeCertificate("000009", {c.ia});
    r.dateOfDeath.Clear();
    r.lines[0].duration = c.duration;
    TProcessCoder coder;
    const auto start = std::chrono::steady_clock::now();
    const CertRecord out = Code(coder, r);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 0.5) << c.ia;
    EXPECT_EQ(Part1(out), c.part1) << c.ia;
    EXPECT_EQ(Part2(out), "") << c.ia;
    EXPECT_EQ(out.HasFlag(kCertRejected), c.rejected) << c.ia;
  }
}

// Certificates of many optional words before their conditions, some of which end in a word of
// several words: coded with every search walked as a tree that rules candidates out by the ends
// of the keys (as the larger searches are) and with every search taking its candidates in turn
// (as the small ones do), each certificate codes the same, byte for byte and flag for flag.
TEST_F(EndToEndTest, TheLargeSearchCodesCertificatesAsTheWholeWalkDoes) {
  struct Checks {
    explicit Checks(double from) { set_search_word_checks_from(from); }
    ~Checks() { set_search_word_checks_from(-1); }
  };
  int certificates = 0;
  int differ = 0;
  bench_data::ForEachLongSearchCertificate(500, 63, [&](const CertRecord& r) {
    std::string coded[2];
    for (int run = 0; run < 2; ++run) {
      Checks checks(run == 0 ? 0.0 : 1e300);
      TProcessCoder coder;
      const CertRecord out = Code(coder, r);
      coded[run] = std::string(out.codedEntity.View()) + " | " + std::to_string(out.flags);
    }
    ++certificates;
    if (coded[0] != coded[1] && ++differ <= 5)
      ADD_FAILURE() << r.lines[0].text.View() << "\n  large: " << coded[0] << "\n  whole: " << coded[1];
  });
  EXPECT_EQ(certificates, 500);
  EXPECT_EQ(differ, 0);
}

// The coded entity, the flags and what the line groups and injury slots hold after the
// certificate: everything the assembly, the post rules and the listing read.
std::string CodedState(const CertRecord& out) {
  std::string s = std::string(out.codedEntity.View()) + " | " + std::to_string(out.flags) + " |";
  for (const line_group& g : line_groups) {
    s += " [" + g.text.Str() + "/" + g.modifier.Str() + "/" + std::to_string(g.line_code) + "/" +
         std::to_string(g.order_key);
    for (const term_slot& t : g.slots)
      if (!t.Empty()) s += " " + t.term.Str() + "=" + t.ern.Str();
    s += "]";
  }
  for (const term_slot& t : injury_slots) s += " " + t.term.Str() + "=" + t.ern.Str();
  return s;
}

// A certificate whose unjoined pass wins over its joined one is coded unjoined a second time, and
// a certificate whose lines the joiner leaves as they are is coded joined as it was unjoined:
// taking back what its first unjoined pass left, or leaving the joined pass out, must leave the
// engine exactly as coding every pass does. Typical, harder and varied certificates, each batch
// coded in one run (answers kept from certificate to certificate) both ways.
TEST_F(EndToEndTest, PassesTakenBackOrLeftOutCodeAsCodingEveryPass) {
  struct Reuse {
    explicit Reuse(bool on) { set_reuse_unjoined_pass(on); }
    ~Reuse() { set_reuse_unjoined_pass(true); }
  };
  std::vector<CertRecord> certs;
  // Lines that begin or end with a link word, list markers, SEPTIC (whose phrase rule reads the
  // category-3 index of the line before), lines that run on; an unknown word in Part II leaves a
  // term uncoded, so that the joined pass is wanted.
  std::vector<std::vector<std::string>> made;
  for (const char* w : {"AND", "WITH", "AS A CAUSE", "CAUSE OF", "CAUSED", "CAUSING", "FOLLOWED BY", "LEADING TO",
                        "LED TO", "PRODUCING", "RESULTED", "RESULTING"}) {
    made.push_back({std::string("PNEUMONIA ") + w, "SEPSIS"});
    made.push_back({std::string(w) + " PNEUMONIA", "SEPSIS"});
    made.push_back({"SEPSIS", std::string(w) + " PNEUMONIA"});
    made.push_back({"SEPSIS", std::string("PNEUMONIA ") + w});
  }
  for (const char* m : {"1) ", "(1) ", "1. ", "1, ", "1 ) "}) {
    made.push_back({std::string(m) + "PNEUMONIA", "SEPSIS"});
    made.push_back({"PNEUMONIA", std::string(m) + "SEPSIS"});
  }
  made.push_back({"SEPTIC SHOCK", "PNEUMONIA"});
  made.push_back({"PNEUMONIA", "SEPTIC SHOCK"});
  made.push_back({"LUNG CANCER", "SEPTIC SHOCK", "SEPTIC"});
  made.push_back({"SEPTIC", "SEPTIC SHOCK DUE TO LUNG CANCER"});
  made.push_back({"CONGESTIVE HEART", "FAILURE"});
  made.push_back({"ACUTE RENAL FAILURE DUE TO", "SEPSIS"});
  int number = 900000;
  for (const std::vector<std::string>& lines : made) {
    for (const char* partII : {"FLIBBERGASTITIS", ""}) {
      CertRecord r = MakeCertificate(std::to_string(++number), {});
      for (size_t i = 0; i < lines.size(); ++i) r.lines[i].text = lines[i];
      r.lines[4].text = partII;
      certs.push_back(r);
    }
  }
  bench_data::ForEachTypicalCertificate(300, 71, [&](const CertRecord& r) { certs.push_back(r); });
  bench_data::ForEachTypicalCertificate(300, 72, [&](const CertRecord& r) { certs.push_back(r); }, true);
  bench_data::ForEachVariedCertificate(1200, 73, [&](const CertRecord& r) { certs.push_back(r); });
  std::vector<std::string> coded[2];
  const uint64_t reusesBefore = unjoined_pass_reuses();
  const uint64_t skipsBefore = joined_passes_skipped();
  for (int run = 0; run < 2; ++run) {
    Reuse reuse(run == 0);
    TProcessCoder coder;
    for (const CertRecord& r : certs) coded[run].push_back(CodedState(Code(coder, r)));
  }
  // Both ways are taken often enough to count as checked.
  EXPECT_GT(unjoined_pass_reuses() - reusesBefore, 20u);
  EXPECT_GT(joined_passes_skipped() - skipsBefore, certs.size() / 10);
  int differ = 0;
  for (size_t i = 0; i < certs.size(); ++i)
    if (coded[0][i] != coded[1][i] && ++differ <= 5)
      ADD_FAILURE() << certs[i].lines[0].text.View() << "\n  taken back or left out: " << coded[0][i]
                    << "\n  every pass: " << coded[1][i];
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace plox::testing_support
