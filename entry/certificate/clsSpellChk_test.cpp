// The spelling checker's rules with a scripted speller and dialog over a small word table DICT:
// the normal form, the walk over the words, the dialog's answers and the bound of a correction.
#include "entry/certificate/clsSpellChk.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <set>
#include <map>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "entry/certificate/cert_field_test_support.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"

namespace plox {
namespace {

using Texts = std::vector<std::string>;

// Knows a set of words; every word asked about is recorded.
class WordSpeller : public ISpeller {
 public:
  explicit WordSpeller(std::set<std::string> known) : known_(std::move(known)) {}
  bool Check(std::string_view word) override {
    asked.emplace_back(word);
    return known_.count(std::string(word)) != 0;
  }
  std::vector<std::string> Suggest(std::string_view word) override {
    auto it = suggestions.find(std::string(word));
    return it != suggestions.end() ? it->second : std::vector<std::string>{};
  }
  Texts asked;
  std::map<std::string, std::vector<std::string>> suggestions;

 private:
  std::set<std::string> known_;
};

// Answers from a queue (Esc, keeping the word, when it is empty); records the words and lists it
// was shown.
class ScriptedSpellDialog : public ISpellDialog {
 public:
  SpellDialogAnswer Run(const std::string& word, const std::vector<std::string>& list, TEditBrowseCert* form) override {
    shown.push_back(word);
    lists.push_back(list);
    forms.push_back(form);
    if (answers.empty()) return {word, false};
    SpellDialogAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<SpellDialogAnswer> answers;
  Texts shown;
  std::vector<Texts> lists;
  std::vector<TEditBrowseCert*> forms;
};

const std::set<std::string> kKnown = {"PNEUMONIA", "SEPSIS", "ACUTE", "NOW", "COPD", "MI", "E", "COLI",
                                      "A", "C", "FALL", "DUE", "NEXT", "HEART", "AND", "THE"};

class SpellScanTest : public ::testing::Test {
 protected:
  SpellScanTest() {
    close_dictionary_tables();
    rows = std::make_shared<MemoryRowSource>();
    // SUBDICT, LITERAL, CATEGORY, ATTRIB, RULE1, RULE2
    rows->SetRows(DictTable::DICT, {{"AND", "AND", "0", "0", "0", "0"},
                                    {"CANCER", "CANCER", "8", "0", "0", "0"},
                                    {"DT_", "DUE1", "-1", "0", "0", "0"},
                                    {"SEC", "DUE2", "0", "0", "0", "0"},
                                    {"DUETO", "DUE2", "-1", "0", "0", "0"},
                                    {std::string(33, 'K'), std::string(33, 'K'), "9", "0", "0", "0"}});
    set_dictionary_row_source(rows);
    auto owned = std::make_unique<WordSpeller>(kKnown);
    speller = owned.get();
    chk = std::make_unique<TSpellChk>(std::move(owned), &dialog);
  }
  ~SpellScanTest() override {
    close_dictionary_tables();
    set_dictionary_row_source(nullptr);
  }
  // The checked text of `text`, the words asked about in `asked`.
  std::string Check(const std::string& text, size_t maxLength = kSpellTextLimit) {
    speller->asked.clear();
    EXPECT_TRUE(chk->CheckText(text, nullptr, true, maxLength));
    return chk->ResultText();
  }

  std::shared_ptr<MemoryRowSource> rows;
  WordSpeller* speller = nullptr;
  ScriptedSpellDialog dialog;
  std::unique_ptr<TSpellChk> chk;
};

TEST(SpellNormalizeText, ConnectivesAbbreviationsAndTheEndOfTheText) {
  const std::string longText = "A.B. " + std::string(241, 'Q') + " C.D";  // 250: no blank appended
  const struct {
    std::string in, out;
  } cases[] = {
      {"PNEUMONIA   SEPSIS", "PNEUMONIA AND SEPSIS "},
      {"PNEUMONIA      SEPSIS", "PNEUMONIA AND  SEPSIS "},  // AND twice becomes one, two blanks stay
      {"C.O.P.D.", "COPD "},
      {"ACUTE M.I. NOW", "ACUTE MI NOW "},
      {"E. COLI", "E COLI "},
      {"A.C.", "A.C "},  // a leading A.C. is not joined
      {"A. B. C", "ABC "},
      {"HEART / LUNG", "HEART/LUNG "},
      {"POST - OP", "POST-OP "},
      {"END.  NEXT", "END. NEXT "},
      {"AB C.D", "AB CD "},
      {"", " "},
      // A text of 250 characters gets no blank; the letters at its very end are looked at with no
      // class beyond them.
      {longText, "AB " + std::string(241, 'Q') + " C.D"},
      {std::string(249, 'Z') + ".", std::string(249, 'Z') + "."},
      {std::string(248, 'Z') + ".", std::string(248, 'Z') + ". "},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    TSpellChk::NormalizeText(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST_F(SpellScanTest, WordsReachTheSpellerInTheirNormalForm) {
  const struct {
    std::string text;
    Texts asked;
  } cases[] = {
      // AND comes from the word table and is not asked about; the blanks stay in the text.
      {"PNEUMONIA   SEPSIS", {"PNEUMONIA", "SEPSIS"}},
      {"C.O.P.D.", {"COPD"}},
      {"ACUTE M.I. NOW", {"ACUTE", "MI", "NOW"}},
      {"E. COLI", {"E", "COLI"}},
      {"A.C. SEPSIS", {"A", "C", "SEPSIS"}},
      {"cancer of the heart", {"OF", "THE", "HEART"}},  // a word of the table is never sent
      {"DUE1 >AB FALL 2ND 12", {"FALL"}},                // digits and prompt codes passed over
      {"(SEPSIS) ?", {"SEPSIS", "?"}},                   // parentheses never asked
      {std::string(40, 'L') + " NEXT", {std::string(33, 'L'), "NEXT"}},
      // A word of 33 letters is looked up in the table as any other; one letter more and it is
      // cut to 33 and asked about without a look-up.
      {std::string(33, 'K') + " NEXT", {"NEXT"}},
      {std::string(34, 'K') + " NEXT", {std::string(33, 'K'), "NEXT"}},
      {"DT SEPSIS", {"DUE", "SEPSIS"}},     // DUE1 from the table is checked as DUE
      {"DUETO SEPSIS", {"DUE", "SEPSIS"}},  // and DUE2 as well
      {"O'BRIEN'S-HEART", {"OBRIENS", "HEART"}},
      // A text beginning with a delimiter gives an empty word, asked as the walk gives it.
      {",SEPSIS", {"", "SEPSIS"}},
  };
  for (const auto& c : cases) {
    std::string result = Check(c.text);
    EXPECT_EQ(speller->asked, c.asked) << c.text;
  }
  // Unknown words kept with Esc leave the text as typed, upper case and trimmed.
  EXPECT_EQ(Check("  pneumonia   sepsis "), "PNEUMONIA   SEPSIS");
}

TEST_F(SpellScanTest, TheDialogsAnswerReplacesTheFirstOccurrence) {
  speller->suggestions["PNEUMOMIA"] = {"PNEUMONIA", "PNEUMONIAS"};
  // A suggestion (or a retype) replaces the word; the dialog saw the speller's list in order.
  dialog.answers = {{"PNEUMONIA", false}};
  EXPECT_EQ(Check("PNEUMOMIA, SEPSIS"), "PNEUMONIA, SEPSIS");
  EXPECT_EQ(dialog.shown, Texts{"PNEUMOMIA"});
  EXPECT_EQ(dialog.lists[0], (Texts{"PNEUMONIA", "PNEUMONIAS"}));
  EXPECT_TRUE(chk->TakeDialogShown());
  EXPECT_FALSE(chk->TakeDialogShown());

  // AN replaced by AND changes the first AN, inside CANCER.
  dialog.answers = {{"AND", false}};
  EXPECT_EQ(Check("CANCER AN SEPSIS"), "CANDCER AN SEPSIS");

  // Esc keeps the word as Accept does.
  dialog.answers = {{"XYZZY", false}};
  EXPECT_EQ(Check("XYZZY SEPSIS"), "XYZZY SEPSIS");

  // The same word twice: each occurrence is put to the coder in turn.
  dialog.shown.clear();
  dialog.answers = {{"THE", false}, {"THE", false}};
  EXPECT_EQ(Check("TEH TEH"), "THE THE");
  EXPECT_EQ(dialog.shown, (Texts{"TEH", "TEH"}));
}

TEST_F(SpellScanTest, ARetypeIsCheckedAtOnceAndTheTextScannedTwice) {
  dialog.answers = {{"PNEUMONIA", true}};
  EXPECT_EQ(Check("PNEUMOMIA SEPSIS"), "PNEUMONIA SEPSIS");
  // The retyped word at once, then every later word twice while the retype flag holds, and the
  // whole text once more.
  EXPECT_EQ(speller->asked, (Texts{"PNEUMOMIA", "PNEUMONIA", "SEPSIS", "SEPSIS", "PNEUMONIA", "PNEUMONIA", "SEPSIS",
                                   "SEPSIS"}));
  EXPECT_FALSE(chk->Retyped);
  EXPECT_EQ(dialog.shown, Texts{"PNEUMOMIA"});

  // A retype that is still unknown is asked about again at once.
  dialog.shown.clear();
  dialog.answers = {{"PNEUMONNIA", true}, {"PNEUMONIA", false}};
  EXPECT_EQ(Check("PNEUMOMIA"), "PNEUMONIA");
  EXPECT_EQ(dialog.shown, (Texts{"PNEUMOMIA", "PNEUMONNIA"}));
}

TEST_F(SpellScanTest, ACorrectionNeverMakesTheFieldLongerThanItsLength) {
  std::string fill;
  for (int i = 0; i < 15; ++i) fill += "SEPSIS ";
  const std::string text = fill + "HEART PNEUMOMI";  // 119 characters
  ASSERT_EQ(text.size(), 119u);
  const struct {
    std::string answer;
    size_t maxLength;
    bool changed;
  } cases[] = {
      {"PNEUMONIAS", 120, false},  // 121 would pass the field
      {"PNEUMONIA", 120, true},    // 120 fits
      {"PNEUMONIAS", kSpellTextLimit, true},
  };
  for (const auto& c : cases) {
    dialog.answers = {{c.answer, false}};
    const std::string result = Check(text, c.maxLength);
    EXPECT_EQ(result == fill + "HEART " + c.answer, c.changed) << c.answer << " " << c.maxLength;
    if (!c.changed) {
      EXPECT_EQ(result, text);
    }
    EXPECT_LE(result.size(), c.maxLength);
  }
}

TEST_F(SpellScanTest, EmptyAndBlankTexts) {
  EXPECT_FALSE(chk->CheckText("", nullptr, true));
  EXPECT_EQ(chk->ResultText(), "");
  EXPECT_TRUE(chk->CheckText("   ", nullptr, true));
  EXPECT_EQ(chk->ResultText(), "");
  EXPECT_TRUE(speller->asked.empty());
}

TEST(SpellDialogRules, PlacementAndCaption) {
  const Rect form{100, 50, 800, 600};
  const struct {
    int screenWidth;
    Rect placed;
  } cases[] = {
      {640, {420, 300, 160, 100}},
      {1920, {420, 300, 160, 100}},
      // centred top 300 + 300 - 500/11 (45); centred left 420 + 400 - 640/7 (91)
      {800, {729, 555, 160, 100}},
      {1024, {729, 555, 160, 100}},
      {1152, {729, 555, 160, 100}},
      {1280, {729, 555, 160, 100}},
      {1600, {729, 555, 160, 100}},
  };
  for (const auto& c : cases) {
    const Rect r = SpellDialogPlacement(form, 160, 100, c.screenWidth);
    EXPECT_EQ(r.left, c.placed.left) << c.screenWidth;
    EXPECT_EQ(r.top, c.placed.top) << c.screenWidth;
    EXPECT_EQ(r.width, 160);
    EXPECT_EQ(r.height, 100);
  }
  EXPECT_EQ(SpellDialogCaption("TEH"), "Spelling Check:     TEH");
}

// ---- over the certificate form ----

class SpellFormTest : public cert_testing::FieldTest {};

TEST_F(SpellFormTest, NoDialogOnAnAIRecordWhenNotAllowed) {
  Open(kCertVal);
  auto owned = std::make_unique<WordSpeller>(kKnown);
  ScriptedSpellDialog spellDialog;
  TSpellChk checker(std::move(owned), &spellDialog);
  form->ShowNonBlocking();
  form->HasAIRecord = true;
  ASSERT_TRUE(checker.CheckText("PNEUMOMIA AND XYZZY", *form, false, 120));
  EXPECT_EQ(checker.ResultText(), "AIFlagIsTrue AND AIFlagIsTrue");
  EXPECT_TRUE(spellDialog.shown.empty());
  EXPECT_FALSE(checker.TakeDialogShown());
  // Allowed: the dialog opens over the calling form.
  ASSERT_TRUE(checker.CheckText("XYZZY", *form, true, 120));
  EXPECT_EQ(spellDialog.shown, Texts{"XYZZY"});
  EXPECT_EQ(spellDialog.forms, std::vector<TEditBrowseCert*>{form.get()});
}

TEST_F(SpellFormTest, AHiddenCallingFormIsShownBeforeTheDialog) {
  Open(kCertVal);
  ScriptedSpellDialog spellDialog;
  TSpellChk checker(std::make_unique<WordSpeller>(kKnown), &spellDialog);
  int progressHidden = 0;
  checker.SetHideProgress([&] { ++progressHidden; });
  form->ShowNonBlocking();
  form->Hide();
  ASSERT_FALSE(form->Visible());
  ASSERT_TRUE(checker.CheckText("SEPSIS", *form, false, 120));
  EXPECT_EQ(progressHidden, 0);  // a known word needs no dialog
  ASSERT_TRUE(checker.CheckText("XYZZY", *form, false, 120));
  EXPECT_EQ(progressHidden, 1);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(spellDialog.shown, Texts{"XYZZY"});
}

TEST_F(SpellFormTest, AClosedCallingFormIsNotShownAgainAndTheWordStays) {
  Open(kCertVal);
  ScriptedSpellDialog spellDialog;
  TSpellChk checker(std::make_unique<WordSpeller>(kKnown), &spellDialog);
  form->ShowNonBlocking();
  form->Close();
  ASSERT_TRUE(checker.CheckText("XYZZY SEPSIS", *form, true, 120));
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(spellDialog.shown.empty());
  EXPECT_FALSE(checker.TakeDialogShown());
  EXPECT_EQ(checker.ResultText(), "XYZZY SEPSIS");
}

// ---- the linked library over a word list of our own ----

TEST_F(SpellFormTest, TheLinkedLibraryOverAGeneratedWordList) {
  TestFolder tables;
  {
    std::ofstream words(tables / "words.txt", std::ios::binary);
    words << "pneumonia\npneumonias\nsepsis\nacute\n";
  }
  std::string error;
  ASSERT_TRUE(BuildMasterDictionary(tables.path(), tables / "words.txt", error)) << error;
  ScriptedSpellDialog spellDialog;
  std::unique_ptr<TSpellChk> checker = TSpellChk::Create(tables.path(), &spellDialog);
  ASSERT_TRUE(checker->CanSpell());
  EXPECT_TRUE(dialogs.texts.empty());
  ASSERT_TRUE(checker->CheckText("acute pneumona, sepsis ?", nullptr, true));
  ASSERT_EQ(spellDialog.shown, Texts{"PNEUMONA"});  // the known words, the empty and "?" pass
  ASSERT_FALSE(spellDialog.lists[0].empty());
  EXPECT_EQ(spellDialog.lists[0].front(), "PNEUMONIA");
  EXPECT_EQ(checker->ResultText(), "ACUTE PNEUMONA, SEPSIS ?");
}

TEST_F(SpellFormTest, WithoutAWordListTheLibrarysMessageThenNoSpellChecker) {
  TestFolder tables;
  ScriptedSpellDialog spellDialog;
  std::unique_ptr<TSpellChk> checker = TSpellChk::Create(tables.path(), &spellDialog);
  EXPECT_FALSE(checker->CanSpell());
  ASSERT_EQ(dialogs.texts.size(), 1u);
  EXPECT_NE(dialogs.texts[0].find("PLOX_Spell"), std::string::npos) << dialogs.texts[0];

  Open(kCertVal);
  host.realSpeller = checker.get();
  SetAndLeave(kCause1aVal, "CARDIAC ARREST");  // unchanged: nothing
  EXPECT_TRUE(Boxes().empty());
  SetAndLeave(kCause1aVal, "CARDAC ARREST");
  EXPECT_EQ(Boxes(), Texts{"Spell checker is not loaded"});
  EXPECT_EQ(Text(kCause1aVal), "CARDAC ARREST");
  EXPECT_TRUE(spellDialog.shown.empty());
}

}  // namespace
}  // namespace plox
