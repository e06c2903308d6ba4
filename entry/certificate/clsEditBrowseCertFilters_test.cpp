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
  auto form = ShownForm();
  struct Case {
    CertControl field;
    char typed;
    std::string shown;
  };
  const Case cases[] = {
      {kSexVal, '1', "M"},      {kSexVal, '2', "F"},      {kSexVal, '9', "U"},     {kSexVal, 'm', "M"},
      {kSexVal, 'f', "F"},      {kMODVal, 'u', "C"},      {kMODVal, 'U', "C"},     {kMODVal, 'n', "N"},
      {kActCodeVal, 'u', "U"},  {kIAWVal, 'u', "U"},      {kTobUseVal, 'u', "U"},  {kAgeVal, '7', "7"},
      {kTimeUnitVal, 'u', "U"}, {kCertVal, '4', "4"},
  };
  for (const Case& c : cases) {
    form->Model().SetFocus(c.field);
    form->Model().SetText(c.field, {});
    Type(*form, c.typed);
    EXPECT_EQ(form->Text(c.field), c.shown) << CertField(c.field).name << " " << c.typed;
  }
  // The line feed that Ctrl+Enter produces is dropped by every filter.
  for (CertControl field : {kCause1aVal, kCause2Val, kSexVal, kMODVal, kCertVal, kAgeVal, kUnitVal, kDur1aVal, kPOIVal,
                            kStateSpecVal, kTransInjVal, kCertifierVal, kInjuryDescVal}) {
    form->Model().SetFocus(field);
    form->JustEntered = true;
    const std::string before = form->Text(field);
    char lf = '\n';
    form->Model().Control(field).onKeyPress(lf);
    EXPECT_EQ(lf, 0) << CertField(field).name;
    EXPECT_FALSE(form->JustEntered) << CertField(field).name;
  }
  EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(FiltersTest, AfterCtrlWTheNextCharacterIsABackspaceOnlyInOverwriteTyping) {
  Batch({"000001"});
  auto form = ShownForm();
  // Each family is tested by its first field's typing mode.
  struct Case {
    CertControl field;
    CertControl family;
  };
  for (const Case& c : {Case{kCause1cVal, kCause1aVal}, Case{kCause2Val, kCause2Val}, Case{kUnitVal, kUnitVal},
                        Case{kDur1dVal, kDur1aVal}, Case{kPOIVal, kPOIVal}, Case{kStateSpecVal, kStateSpecVal},
                        Case{kTransInjVal, kTransInjVal}, Case{kCertifierVal, kCertifierVal},
                        Case{kInjuryDescVal, kInjuryDescVal}}) {
    form->EraseToEndPending = false;
    TypeText(*form, c.field, "ACUTE");
    form->EraseToEndPending = true;
    char ch = 0x17;
    form->Model().Control(c.field).onKeyPress(ch);
    EXPECT_EQ(ch, '\b') << CertField(c.field).name;
    EXPECT_FALSE(form->EraseToEndPending) << CertField(c.field).name;
    // As a keystroke the Backspace character does nothing more under the mask.
    form->EraseToEndPending = true;
    form->KeyDown('W', cert_testing::kCtrlKey, 0x17);
    EXPECT_EQ(form->Text(c.field), "ACUTE") << CertField(c.field).name;

    // The family's first field in insert typing: the character passes.
    form->Model().Control(c.family).engine.SetEditMask("");
    form->EraseToEndPending = true;
    ch = 'X';
    form->Model().Control(c.field).onKeyPress(ch);
    EXPECT_EQ(ch, 'X') << CertField(c.field).name;
    EXPECT_TRUE(form->EraseToEndPending) << CertField(c.field).name;
    form->Model().Control(c.family).engine.SetEditMask(OvrMaskOf(c.family));
  }
  // The sex field and the other short fields have no such rule.
  form->EraseToEndPending = true;
  char ch = 'X';
  form->Model().Control(kSexVal).onKeyPress(ch);
  EXPECT_EQ(ch, 'X');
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
    EXPECT_EQ(dialogs.texts, std::vector<std::string>(5, kLockedMessage)) << CertField(field).name;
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
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kAINumberMessage}));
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
