// The rewriting rules of the variant search on their own: the preprocessing of a text (word
// forms, PENDING, alcohol levels, abbreviations, the repeated word, the duration qualifiers), the
// singulars, and the lung and lobe words.
#include <gtest/gtest.h>

#include <string>

#include "converter/pass1/Pass100.h"
#include "converter/pass1/Pass100Text.h"
#include "converter/pass1/pass1_test_support.h"

namespace plox::vorel200 {

// Reaches the preprocessing of the engine.
class TPass100Test {
 public:
  // Holds a reference, so the engine must outlive this object.
  explicit TPass100Test(TPass100& pass) : pass_(pass) {}
  std::string Preprocess(const std::string& text) { return pass_.Preprocess(text); }
  // Reflects the latest Preprocess call, so it has to be read after that call and before the next
  // one.
  bool DurationQualifier() const { return pass_.durationQualifier_; }
  bool Suba() const { return pass_.subaFlag_; }

 private:
  TPass100& pass_;
};

namespace {

using pass100::IsLungTerm;
using pass100::Singular;
using pass100::TrimRight;

// One engine serves all the cases. That works because Preprocess sets both flags anew on each
// call, so no case depends on the one before it. The CHF and HTN cases need the abbreviations of
// the sample tables.
TEST(Preprocess, TheRulesOfATextTerm) {
  TPass100 pass;
  pass.Words().SetFolders(testing_support::SampleTables(), testing_support::SampleTables());
  TPass100Test test(pass);
  struct Case {
    const char* text;
    const char* preprocessed;
    bool durationQualifier;
    bool suba;
  };
  // The blanks in the expected texts count: a shortened word keeps its length, so METASTATIC, ten
  // letters, leaves 'M' and nine blanks before its own closing blank. An abbreviation does change
  // the length, and just its first place is replaced, as the second HTN shows.
  const Case cases[] = {
      {"METASTATIC CARCINOMA ", "M          CARCINOMA ", false, false},
      {"METASTASES LIVER ", "MES        LIVER ", false, false},
      {"LIVER METASTASIS ", "LIVER MIS        ", false, false},
      {"MALIGNANT MELANOMA ", "MAL       MELANOMA ", false, false},
      {"M MALIGNANT MELANOMA ", "MAL M       MELANOMA ", false, false},
      {"METASTATIC MALIGNANT MELANOMA ", "MAL M                MELANOMA ", false, false},
      {"SUBACUTE ENDOCARDITIS ", "SUBA     ENDOCARDITIS ", false, true},
      {"ACUTE ACUTE RENAL FAILURE ", "A           RENAL FAILURE ", true, false},  // and the repeated word
      {"KAPOSIS SARCOMA ", "KAPOSI  SARCOMA ", false, false},
      {"CHRONIC DEMENTIA ", "CHRONIC DEMENTIA ", true, false},
      {"C DEMENTIA ", "C DEMENTIA ", true, false},
      {"TEST PENDING RESULT ", "PENDING ", false, false},
      {"APPENDINGITIS ", "APPENDINGITIS ", false, false},
      {"ETOH 250 MG ", "ETOH        ", false, false},
      {"ALCOHOL LEVEL 0.30 PERCENT ", "ALCOHOL LEVEL 0.           ", false, false},  // the point stays
      {"ETHANOL 80 MG % ", "ETHANOL         ", false, false},
      {"BLOOD 80 MG ", "BLOOD 80 MG ", false, false},
      {"CHF ", "CONGESTIVE HEART FAILURE ", false, false},
      {"HTN AND HTN ", "HYPERTENSION AND HTN ", false, false},
      {"HEART HEART FAILURE ", "HEART       FAILURE ", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test.Preprocess(c.text), c.preprocessed) << c.text;
    EXPECT_EQ(test.DurationQualifier(), c.durationQualifier) << c.text;
    EXPECT_EQ(test.Suba(), c.suba) << c.text;
  }
}

// The pairs of cases show the limits of `every`: "LUNGS CANCER" stays as it is with false, since
// the last word has no 'S' to drop, while "LUNGS CANCERS" with true loses both. SEPSIS, VIRUS and
// GLASS cover the 'S' after 'I', 'U' and 'S'. Most texts here have no closing blank, so the end of
// the text has to count as the end of a word.
TEST(Singular, TheLastWordOrEveryWord) {
  struct Case {
    const char* text;
    bool every;
    const char* singular;  // nullptr: unchanged
  };
  const Case cases[] = {
      {"HEART FAILURES ", false, "HEART FAILURE "},
      {"CAUSES", false, "CAUSE"},
      {"ARTERIES", false, "ARTERY"},
      {"ABSCESSES", false, "ABSCESS"},
      {"BOXES", false, "BOX"},
      {"BRANCHES", false, "BRANCH"},
      {"RASHES", false, "RASH"},
      {"VIRUSES", false, "VIRUS"},
      {"TOPAZES", false, "TOPAZ"},
      {"X MES", false, nullptr},
      {"MES", false, nullptr},
      {"X MIS", false, nullptr},
      {"SEPSIS", false, nullptr},
      {"VIRUS", false, nullptr},
      {"GLASS", false, nullptr},
      {"KIDNEYS D", false, "KIDNEY D"},
      {"KIDNEYS DISEASE", false, "KIDNEY DISEASE"},
      {"LUNGS CANCER", false, nullptr},
      {"LUNGS CANCERS", true, "LUNG CANCER"},
      {"ARTERIES AND VEINS", true, "ARTERY AND VEIN"},
      {"", true, nullptr},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(Singular(text, c.every), c.singular != nullptr) << c.text;
    // The text is compared in the unchanged cases too, so an answer of false must also mean that
    // nothing was touched.
    EXPECT_EQ(text, c.singular != nullptr ? c.singular : c.text) << c.text;
  }
}

// Both parts are needed, in either order: a lung word alone or a lobe word alone gives 0. In "LUNG
// XLOBE " the lobe word does not begin a word, so it does not count, and "LCA " does as well as
// LUNG.
TEST(IsLungTerm, TheLungAndALobeAtTheStartOfAWord) {
  EXPECT_EQ(IsLungTerm("LOBE LUNG CANCER "), 1);
  EXPECT_EQ(IsLungTerm("RUL LCA "), 1);
  EXPECT_EQ(IsLungTerm("LUNG CANCER ML "), 1);
  EXPECT_EQ(IsLungTerm("LUNG CANCER "), 0);
  EXPECT_EQ(IsLungTerm("LOBE CANCER "), 0);
  EXPECT_EQ(IsLungTerm("LUNG XLOBE "), 0);
}

}  // namespace
}  // namespace plox::vorel200
