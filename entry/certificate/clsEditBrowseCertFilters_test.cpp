// The certificate form's typing mode, key filters, lock, clicks, the end-of-record control and
// the additional-information panel of the status bar.
#include <gtest/gtest.h>

#include <string>

#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {
namespace {

using cert_testing::CertFormTest;
using cert_testing::kAltKey;
using cert_testing::Press;
using cert_testing::TypeText;

class FiltersTest : public CertFormTest {
 protected:
  // One character typed as the keyboard sends it.
  static void Type(TEditBrowseCert& form, char ch) { form.KeyDown(cert_testing::VirtualKeyOf(ch), {}, ch); }
};

TEST_F(FiltersTest, InsSwitchesEveryFreeTextFieldAndTwiceReturnsToTheStartingMasks) {
  Batch({"000001"});
  auto form = ShownForm();
  const std::vector<CertControl>& fields = TypingModeFields();
  ASSERT_EQ(fields.size(), 17u);
  for (CertControl c : fields) {
    EXPECT_EQ(form->Model().Control(c).engine.EditMask(), OvrMaskOf(c)) << CertField(c).name;
    EXPECT_EQ(form->Model().Control(c).engine.MaxLength(), CertField(c).maxLength) << CertField(c).name;
  }
  Press(*form, vk::Insert);
  EXPECT_EQ(form->Panels[4], "Typing Mode: INS");
  for (CertControl c : fields) {
    EXPECT_EQ(form->Model().Control(c).engine.EditMask(), "") << CertField(c).name;
    EXPECT_EQ(form->Model().Control(c).engine.MaxLength(), CertField(c).maxLength) << CertField(c).name;
  }
  EXPECT_EQ(form->Text(kCause1aVal), "LINE 000001");  // the text stays
  Press(*form, vk::Insert);
  EXPECT_EQ(form->Panels[4], "Typing Mode: OVR");
  for (CertControl c : fields) EXPECT_EQ(form->Model().Control(c).engine.EditMask(), OvrMaskOf(c)) << CertField(c).name;
  // Other fields keep their masks either way.
  EXPECT_EQ(form->Model().Control(kDODVal).engine.EditMask(), "99/99;1; ");

  // A field out of step flips by itself and stays out of step.
  form->Model().Control(kPOIVal).engine.SetEditMask("");
  Press(*form, vk::Insert);
  EXPECT_EQ(form->Model().Control(kPOIVal).engine.EditMask(), OvrMaskOf(kPOIVal));
  EXPECT_EQ(form->Model().Control(kCause1aVal).engine.EditMask(), "");
}

TEST_F(FiltersTest, InsertTypingInsertsAndStillTakesNoMoreThanTheFieldsLength) {
  Batch({"000001"});
  auto form = ShownForm();
  Press(*form, vk::Insert);
  TypeText(*form, kCause1aVal, std::string(118, 'A'));
  form->Model().Control(kCause1aVal).engine.SetCaret(0);
  for (char ch : std::string("XYZ")) Type(*form, ch);
  EXPECT_EQ(form->Text(kCause1aVal), "XY" + std::string(118, 'A'));
  // In overwrite typing the same keys replace.
  Press(*form, vk::Insert);
  form->Model().Control(kCause1aVal).engine.SetCaret(0);
  Type(*form, 'Q');
  EXPECT_EQ(form->Text(kCause1aVal), "QY" + std::string(118, 'A'));
  // Backspace in insert typing takes the character before the caret and closes up.
  Press(*form, vk::Insert);
  form->Model().Control(kCause1aVal).engine.SetCaret(2);
  Press(*form, vk::Back);
  EXPECT_EQ(form->Text(kCause1aVal), "Q" + std::string(118, 'A'));
}

TEST_F(FiltersTest, TheCharacterFiltersOfTheFields) {
  Batch({"000001"});
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  form.FormShow();
  // The manner-of-death rule acts only while that field has the focus.
  form.Model().SetFocus(kMODVal);
  struct Case {
    CertControl field;
    char typed;
    char passed;
  };
  const Case cases[] = {
      {kSexVal, '1', 'M'},      {kSexVal, '2', 'F'},      {kSexVal, '9', 'U'},      {kSexVal, 'm', 'm'},
      {kSexVal, '3', '3'},      {kMODVal, 'u', 'C'},      {kMODVal, 'U', 'C'},      {kMODVal, 'n', 'n'},
      {kActCodeVal, 'u', 'u'},  {kIAWVal, 'U', 'U'},      {kTobUseVal, 'u', 'u'},   {kTimeUnitVal, 'u', 'u'},
      {kAgeVal, '7', '7'},      {kCertVal, '4', '4'},     {kCause1aVal, '1', '1'},  {kDur1aVal, 'U', 'U'},
      {kStateSpecVal, '9', '9'}, {kInjuryDescVal, '2', '2'}, {kTransInjVal, 'U', 'U'}, {kCertifierVal, '1', '1'},
  };
  for (const Case& c : cases) {
    char ch = c.typed;
    form.JustEntered = true;
    form.Model().Control(c.field).onKeyPress(ch);
    EXPECT_EQ(ch, c.passed) << CertField(c.field).name << " " << c.typed;
    EXPECT_FALSE(form.JustEntered) << CertField(c.field).name;
  }
  // The line feed that Ctrl+Enter produces is dropped by every filter.
  for (CertControl field : {kCause1aVal, kCause2Val, kSexVal, kMODVal, kCertVal, kAgeVal, kUnitVal, kDur1aVal, kPOIVal,
                            kStateSpecVal, kTransInjVal, kCertifierVal, kInjuryDescVal, kOccupationEdit, kDOIVal}) {
    char lf = '\n';
    form.Model().Control(field).onKeyPress(lf);
    EXPECT_EQ(lf, 0) << CertField(field).name;
  }
  EXPECT_TRUE(dialogs.texts.empty());
  // Typed, "m" is the sex field's own upper case; "u" in the manner of death is "C".
  auto shown = ShownForm();
  TypeText(*shown, kSexVal, "m");
  EXPECT_EQ(shown->Text(kSexVal), "M");
  TypeText(*shown, kMODVal, "u");
  EXPECT_EQ(shown->Text(kMODVal), "C");
}

TEST_F(FiltersTest, TypingIntoALockedParentShowsTheLockOncePerCharacterAndTheFormKeysStillAct) {
  Batch({"000001", "000002"}, {"000001"});
  auto form = ShownForm();
  ASSERT_TRUE(form->HasAIRecord);
  ASSERT_TRUE(form->Model().Control(kSexVal).readOnly);
  for (CertControl field : {kCertVal, kSexVal, kCause1aVal, kCause2Val, kMODVal, kDur1aVal, kPOIVal, kStateSpecVal,
                            kTransInjVal, kCertifierVal, kInjuryDescVal, kUnitVal, kAgeVal, kDOIVal}) {
    form->Model().SetFocus(field);
    const std::string before = form->Text(field);
    dialogs.texts.clear();
    for (char ch : std::string("A5 .")) Type(*form, ch);
    Press(*form, vk::Back);
    EXPECT_EQ(dialogs.texts, std::vector<std::string>(5, "Editing of fields is disallowed on the 'parent' record when there's an AI record available.")) << CertField(field).name;
    EXPECT_EQ(form->Text(field), before) << CertField(field).name;
  }
  // The form keys act on the locked parent: Alt+I toggles, PgDn saves the toggle and moves on.
  dialogs.texts.clear();
  Press(*form, 'I', kAltKey);
  EXPECT_TRUE(form->Label(kIncLbl).visible);
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*form, vk::Next);
  EXPECT_TRUE(Row(*host.main, "000001").HasFlag(kCertIncomplete));
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_FALSE(form->Model().Control(kSexVal).readOnly);  // no additional information here
  EXPECT_EQ(form->StatusBarDrawPanel().text, "");
  EXPECT_FALSE(form->StatusBarDrawPanel().filled);
}

TEST_F(FiltersTest, OnTheScreenTheNumberRefusesTypingAndTheOtherFieldsTakeIt) {
  Batch({"000001"}, {"000001"});
  auto form = ShownForm();
  const CertStatusPanel panel = form->StatusBarDrawPanel();
  EXPECT_TRUE(panel.filled);
  EXPECT_EQ(panel.color, host.aiColor);
  EXPECT_EQ(panel.text, "ADDITIONAL INFORMATION");
  host.script.push_back([&](TEditBrowseCert& screen) {
    screen.Model().SetFocus(kCertVal);
    dialogs.texts.clear();
    Type(screen, '7');
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"You cannot change the certificate number on the AI screen. First delete the AI record,\nthen change the certificate number on the 'parent' record, then recreate the AI and update."}));
    EXPECT_EQ(screen.Text(kCertVal), "000001");
    TypeText(screen, kCause1aVal, "AI TEXT");
    EXPECT_EQ(screen.Text(kCause1aVal), "AI TEXT");
    EXPECT_EQ(dialogs.texts.size(), 1u);
    Press(screen, vk::Escape);
  });
  dialogs.answers["Data Has Changed"] = {mrNo};
  Press(*form, vk::F(9));
  EXPECT_EQ(host.script.size(), 0u);
}

TEST_F(FiltersTest, AClickIntoAnEmptyFieldJustEnteredPutsTheCaretAtItsStart) {
  Batch({"000001"});
  auto form = ShownForm();
  TypeText(*form, kCause1bVal, "");
  TMaskEngine& line = form->Model().Control(kCause1bVal).engine;
  line.SetCaret(37);  // where the click fell
  form->JustEntered = true;
  form->CertValClick(kCause1bVal);
  EXPECT_EQ(line.Caret(), 0u);
  EXPECT_FALSE(form->JustEntered);
  // Not just entered: the caret stays.
  line.SetCaret(12);
  form->CertValClick(kCause1bVal);
  EXPECT_EQ(line.Caret(), 12u);
  // An empty date keeps its separators, so it is not empty and the caret stays.
  form->Model().SetText(kDOIVal, {});
  TMaskEngine& date = form->Model().Control(kDOIVal).engine;
  date.SetCaret(4);
  form->JustEntered = true;
  form->CertValClick(kDOIVal);
  EXPECT_EQ(date.Caret(), 4u);
  // A line with text keeps the caret where the click put it.
  form->Model().Control(kCause1aVal).engine.SetCaret(3);
  form->JustEntered = true;
  form->CertValClick(kCause1aVal);
  EXPECT_EQ(form->Model().Control(kCause1aVal).engine.Caret(), 3u);
}

TEST_F(FiltersTest, TabPastTheLastFieldWrapsToTheNumberWithoutASave) {
  Batch({"000001"});
  auto form = ShownForm();
  TypeText(*form, kCause1aVal, "CHANGED");
  form->Model().SetFocus(kStateSpecVal);
  form->SaveByKey = false;
  Press(*form, vk::Tab);
  EXPECT_EQ(form->Model().ActiveControl(), kCertVal);
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(trim_right(Row(*host.main, "000001").lines[0].text.View()), "LINE 000001");
}

}  // namespace
}  // namespace plox
