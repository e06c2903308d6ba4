// The certificate form's key handler: the rows of its key table in edit mode, in add mode and on
// the additional-information screen, Ctrl+Enter, Esc and Alt+F9, find, processed output,
// printing, help and the function-key card, the flags keys, and the clearing at the end of a key.
#include <gtest/gtest.h>

#include <string>

#include "common/base/strfuns.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {
namespace {

using cert_testing::Certificate;
using cert_testing::CertFormTest;
using cert_testing::kAltKey;
using cert_testing::kCtrlKey;
using cert_testing::kShiftKey;
using cert_testing::Press;
using cert_testing::TypeRequiredFields;
using cert_testing::TypeText;

class KeysTest : public CertFormTest {
 protected:
  // The form in add mode on a new certificate after the last one (PgDn past the end, Yes).
  std::unique_ptr<TEditBrowseCert> AddForm() {
    auto form = ShownForm();
    Press(*form, vk::Next, kCtrlKey);
    dialogs.answers["No More Records."] = {mrYes};
    Press(*form, vk::Next);
    dialogs.answers.erase("No More Records.");
    EXPECT_FALSE(form->EditMode);
    dialogs.texts.clear();
    return form;
  }
  // The additional-information screen of the shown certificate: F9, and the steps run while it
  // is shown.
  void OnAIScreen(TEditBrowseCert& parent, std::function<void(TEditBrowseCert&)> steps) {
    host.script.push_back(std::move(steps));
    Press(parent, vk::F(9));
  }
};

TEST_F(KeysTest, HelpTypingModeAndTheCardActInEveryModeAndOnTheScreen) {
  Batch({"000001", "000002"}, {"000002"});
  auto form = ShownForm();
  auto check = [&](TEditBrowseCert& f, const std::string& where) {
    host.helpContexts.clear();
    Press(f, vk::F1);
    Press(f, vk::F1, kAltKey);  // Alt+F1 is the card, not help
    EXPECT_EQ(host.helpContexts, (std::vector<int>{kCertFormHelpContext})) << where;
    EXPECT_EQ(host.keyCardShown, 1) << where;
    EXPECT_TRUE(f.Period()->FuncKeyCardOn) << where;
    Press(f, vk::F1, kAltKey);
    EXPECT_FALSE(host.keyCardVisible) << where;
    EXPECT_FALSE(f.Period()->FuncKeyCardOn) << where;
    EXPECT_EQ(host.events.back(), "activate") << where;  // the focus comes back to the form
    host.keyCardShown = 0;
    for (ShiftState shift : {ShiftState{}, kShiftKey, kCtrlKey}) {
      Press(f, vk::Insert, shift);
      EXPECT_FALSE(f.TypingModeOvr) << where;
      EXPECT_EQ(f.Panels[4], "Typing Mode: INS") << where;
      Press(f, vk::Insert, shift);
      EXPECT_TRUE(f.TypingModeOvr) << where;
      EXPECT_EQ(f.Panels[4], "Typing Mode: OVR") << where;
    }
  };
  check(*form, "edit mode");
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    check(screen, "additional-information screen");
    Press(screen, vk::Escape);
  });
  auto adding = AddForm();
  check(*adding, "add mode");
}

TEST_F(KeysTest, AltIAndAltDToggleTheFlagsAndTheLabelsWithoutWriting) {
  Batch({"000001", "000002"});
  auto form = ShownForm();
  Press(*form, 'I', kAltKey);
  EXPECT_TRUE(form->Label(kIncLbl).visible);
  EXPECT_TRUE(form->WorkRecord.HasFlag(kCertIncomplete));
  Press(*form, 'I', kAltKey);
  EXPECT_FALSE(form->Label(kIncLbl).visible);
  EXPECT_FALSE(form->WorkRecord.HasFlag(kCertIncomplete));
  EXPECT_FALSE(Row(*host.main, "000001").HasFlag(kCertIncomplete));
  // Toggled twice the certificate is as shown: PgDn asks nothing.
  Press(*form, vk::Next);
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(form->Text(kCertVal), "000002");
  // Toggled once it differs: the question, and Yes writes the bit.
  Press(*form, 'I', kAltKey);
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*form, vk::Prior);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_TRUE(Row(*host.main, "000002").HasFlag(kCertIncomplete));

  // Alt+D in the lines Ib to II: the continuation bit and the label; elsewhere nothing.
  struct Case {
    CertControl field;
    CertLabel label;
    uint32_t bit;
  };
  for (const Case& c : {Case{kCause1bVal, kLine1bLabel, kCertContinuedIb}, Case{kCause1cVal, kLine1cLabel, kCertContinuedIc},
                        Case{kCause1dVal, kLine1dLabel, kCertContinuedId},
                        Case{kCause2Val, kLabel12, kCertContinuedPartII}}) {
    form->Model().SetFocus(c.field);
    Press(*form, 'D', kAltKey);
    EXPECT_FALSE(form->Label(c.label).visible) << CertField(c.field).name;
    EXPECT_TRUE(form->WorkRecord.HasFlag(c.bit)) << CertField(c.field).name;
    Press(*form, 'D', kAltKey);
    EXPECT_TRUE(form->Label(c.label).visible) << CertField(c.field).name;
  }
  const int32_t flags = form->WorkRecord.flags;
  for (CertControl other : {kCause1aVal, kDur1bVal, kSexVal, kStateSpecVal}) {
    form->Model().SetFocus(other);
    Press(*form, 'D', kAltKey);
    EXPECT_EQ(form->WorkRecord.flags, flags) << CertField(other).name;
  }
  // Without Alt the letters are typed.
  form->Model().SetFocus(kCause1aVal);
  form->Model().Control(kCause1aVal).engine.SetCaret(0);
  form->KeyDown('I', {}, 'I');
  form->KeyDown('D', {}, 'D');
  EXPECT_EQ(form->Text(kCause1aVal), "IDNE 000001");
  EXPECT_EQ(form->WorkRecord.flags, flags);
}

TEST_F(KeysTest, CtrlEnterSavesAndStaysInEditModeAndIsTheFieldsKeyInAddMode) {
  Batch({"000001", "000002"});
  auto form = ShownForm();
  TypeText(*form, kCause1aVal, "ACUTE INFARCTION");
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*form, vk::Return, kCtrlKey);
  EXPECT_EQ(trim_right(Row(*host.main, "000001").lines[0].text.View()), "ACUTE INFARCTION");
  EXPECT_EQ(form->Text(kCertVal), "000001");  // it stays
  EXPECT_EQ(form->Text(kCause1aVal), "ACUTE INFARCTION");
  EXPECT_FALSE(form->TypingModeOvr);  // the free-text fields are left in insert typing
  EXPECT_EQ(form->Panels[4], "Typing Mode: INS");
  // In insert typing Ctrl+Enter leaves the mode as it is.
  Press(*form, vk::Return, kCtrlKey);
  EXPECT_FALSE(form->TypingModeOvr);
  // In a field that advances by itself the advance is held back: the flag is up as the field
  // is left.
  form->Model().SetFocus(kSexVal);
  bool suppressed = false;
  const std::function<void()> sexExit = form->Model().Control(kSexVal).onExit;
  form->Model().Control(kSexVal).onExit = [&] {
    suppressed = form->SuppressAutoAdvance;
    if (sexExit) sexExit();
  };
  Press(*form, vk::Return, kCtrlKey);
  EXPECT_TRUE(suppressed);

  // Add mode: nothing happens; the field gets the key and its filter drops the line feed.
  auto adding = AddForm();
  TypeRequiredFields(*adding, adding->Text(kCertVal));
  adding->Model().SetFocus(kCause1aVal);
  adding->SaveQuiet = true;
  const long rows = host.main->Count(kCountLive);
  Press(*adding, vk::Return, kCtrlKey);
  EXPECT_EQ(host.main->Count(kCountLive), rows);
  EXPECT_EQ(adding->Text(kCause1aVal), "");
  EXPECT_TRUE(adding->SaveQuiet);  // stopped before the end of the key
  EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(KeysTest, EachMarkAloneIsAChangeThatTheNextMoveSaves) {
  // Alt+I, or Alt+D in line Ib, Ic, Id or Part II, and nothing else: PgDn asks and Yes writes
  // the mark.
  Batch({"000001", "000002", "000003", "000004", "000005", "000006"});
  auto form = ShownForm();
  dialogs.answers["Data Has Changed"] = {mrYes};
  const struct {
    CertControl field;
    int key;
    uint32_t bit;
  } cases[] = {{kCertVal, 'I', kCertIncomplete},
               {kCause1bVal, 'D', kCertContinuedIb},
               {kCause1cVal, 'D', kCertContinuedIc},
               {kCause1dVal, 'D', kCertContinuedId},
               {kCause2Val, 'D', kCertContinuedPartII}};
  for (const auto& c : cases) {
    const std::string number = form->Text(kCertVal);
    form->Model().SetFocus(c.field);
    Press(*form, c.key, kAltKey);
    dialogs.texts.clear();
    Press(*form, vk::Next);
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"})) << number;
    const CertRecord saved = Row(*host.main, number);
    EXPECT_EQ(static_cast<uint32_t>(saved.flags), c.bit | kCertEdited) << number;
    EXPECT_NE(form->Text(kCertVal), number);
  }
}

TEST_F(KeysTest, CtrlEnterInEditModeWithARequiredFieldBlankSavesNothingAndSaysNothing) {
  Batch({"000001"});
  auto form = ShownForm();
  TypeText(*form, kCause1aVal, "ACUTE INFARCTION");
  form->Model().Control(kSexVal).engine.SetText("");
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*form, vk::Return, kCtrlKey);
  EXPECT_TRUE(dialogs.texts.empty());
  const CertRecord stored = Row(*host.main, "000001");
  EXPECT_EQ(trim_right(stored.lines[0].text.View()), "LINE 000001");
  EXPECT_EQ(trim_right(stored.sex.View()), "F");
  EXPECT_FALSE(form->Closed());
}

TEST_F(KeysTest, CtrlEnterOnAOneCertificateFormSavesAndCloses) {
  Batch({"000001", "000002"});
  TEditBrowseCert form(host, "000002", true);
  form.SetEditMode(*host.main);
  form.ShowNonBlocking();
  TypeText(form, kCause1aVal, "REVIEWED");
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(form, vk::Return, kCtrlKey);
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(trim_right(Row(*host.main, "000002").lines[0].text.View()), "REVIEWED");
  EXPECT_EQ(dialogs.Count("Data Has Changed,\nDo You Want To Save It?"), 1);  // the close does not save again
}

TEST_F(KeysTest, CtrlHomeAndCtrlEndGoToTheFirstAndLastField) {
  Batch({"000001"});
  auto form = ShownForm();
  form->Model().SetFocus(kCause1bVal);
  Press(*form, vk::End, kCtrlKey);
  EXPECT_EQ(form->Model().ActiveControl(), kStateSpecVal);
  Press(*form, vk::Home, kCtrlKey);
  EXPECT_EQ(form->Model().ActiveControl(), kCertVal);
}

TEST_F(KeysTest, EscAndAltF9SaveAndCloseInEveryModeAndAltF9NeverOpensTheScreen) {
  struct Case {
    const char* name;
    int key;
    ShiftState shift;
    bool addMode;
  };
  for (const Case& c : {Case{"Esc", vk::Escape, {}, false}, Case{"Alt+F9", vk::F(9), kAltKey, false},
                        Case{"Ctrl+Alt+F9", vk::F(9), ShiftState{false, true, true}, false},
                        Case{"Esc in add mode", vk::Escape, {}, true},
                        Case{"Alt+F9 in add mode", vk::F(9), kAltKey, true}}) {
    host.CloseBatch();
    std::filesystem::remove_all(dir.path() / "TESTBAT.DBF");
    for (const char* kind : {"TESTBAT.CDX", "TESTBAT.FPT"}) std::filesystem::remove(dir.path() / kind);
    Batch({"000001"});
    dialogs.texts.clear();
    dialogs.answers.clear();
    auto form = c.addMode ? AddForm() : ShownForm();
    if (c.addMode) TypeRequiredFields(*form, "000002");
    TypeText(*form, kCause1aVal, "TYPED");
    dialogs.answers["Data Has Changed"] = {mrYes};
    int modalRuns = 0;
    host.script.push_back([&](TEditBrowseCert&) { ++modalRuns; });
    Press(*form, c.key, c.shift);
    EXPECT_TRUE(form->Closed()) << c.name;
    EXPECT_EQ(modalRuns, 0) << c.name;  // no additional-information screen
    host.script.clear();
    EXPECT_EQ(dialogs.Count("Data Has Changed,\nDo You Want To Save It?"), 1) << c.name;
    EXPECT_EQ(trim_right(Row(*host.main, c.addMode ? "000002" : "000001").lines[0].text.View()), "TYPED") << c.name;
    EXPECT_FALSE(form->SaveOnClose) << c.name;
    EXPECT_TRUE(form->ClosingByEsc) << c.name;
  }
}

TEST_F(KeysTest, TheKeyThatClosesTheFormReachesNoField) {
  Batch({"000001"});
  auto form = ShownForm();
  std::vector<int> fieldKeys;
  std::vector<char> fieldCharacters;
  form->Model().Control(kCause1aVal).onKeyDown = [&](int& key, ShiftState) { fieldKeys.push_back(key); };
  form->Model().Control(kCause1aVal).onKeyPress = [&](char& ch) { fieldCharacters.push_back(ch); };
  form->Model().SetFocus(kCause1aVal);
  Press(*form, vk::Escape);
  EXPECT_TRUE(form->Closed());
  // Neither the Enter that the close hands on nor the key's character gets to the field.
  EXPECT_TRUE(fieldKeys.empty());
  EXPECT_TRUE(fieldCharacters.empty());
  EXPECT_EQ(form->Text(kCause1aVal), "LINE 000001");
  EXPECT_TRUE(dialogs.texts.empty());  // nothing changed, nothing asked
}

TEST_F(KeysTest, EscWithARefusedWriteKeepsTheFormOpenOnWhatWasTyped) {
  Batch({"000001"});
  auto form = ShownForm();
  TypeText(*form, kCause1aVal, "TYPED");
  EXPECT_EQ(host.main->Close(), 0);
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*form, vk::Escape);
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(form->SaveFailed);
  EXPECT_TRUE(form->SaveOnClose);
  EXPECT_FALSE(form->ClosingByEsc);
  EXPECT_EQ(form->Text(kCause1aVal), "TYPED");
}

TEST_F(KeysTest, TheCloseBoxSavesAsEscOnce) {
  Batch({"000001"});
  auto form = ShownForm();
  TypeText(*form, kCause1aVal, "TYPED");
  dialogs.answers["Data Has Changed"] = {mrYes};
  form->Close();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(dialogs.Count("Data Has Changed,\nDo You Want To Save It?"), 1);
  EXPECT_EQ(trim_right(Row(*host.main, "000001").lines[0].text.View()), "TYPED");
}

TEST_F(KeysTest, FindSavesFirstAndShowsTheFoundCertificateInEditMode) {
  Batch({"000001", "000002", "000005"});
  host.main->SelectTag(1);
  CertRecord rejected = Row(*host.main, "000005");
  rejected.flags = static_cast<int32_t>(kCertRejected | kCertProcessed);
  ASSERT_EQ(host.main->Update(rejected, "000005"), 0);
  auto form = ShownForm();
  // Left with Esc: nothing further.
  host.foundNumbers.push_back(std::nullopt);
  TypeText(*form, kCause1aVal, "EDITED");
  Press(*form, vk::F(5));
  EXPECT_EQ(host.searches, 1);
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(form->Text(kCertVal), "000001");

  // Found: the shown certificate is saved with its own flags, then the found one is shown.
  host.foundNumbers.push_back(std::string("000005"));
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*form, vk::F(5));
  EXPECT_EQ(form->Text(kCertVal), "000005");
  EXPECT_EQ(form->Panels[2], "Record 3 of 3");
  const CertRecord saved = Row(*host.main, "000001");
  EXPECT_EQ(trim_right(saved.lines[0].text.View()), "EDITED");
  EXPECT_FALSE(saved.HasFlag(kCertRejected));
  EXPECT_FALSE(saved.HasFlag(kCertProcessed));
  EXPECT_TRUE(Row(*host.main, "000005").HasFlag(kCertRejected));

  // From add mode the found certificate comes in edit mode; the typed certificate is stored.
  auto adding = AddForm();
  TypeRequiredFields(*adding, "000006");
  host.foundNumbers.push_back(std::string("000002"));
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*adding, vk::F(5));
  EXPECT_TRUE(adding->EditMode);
  EXPECT_EQ(adding->Text(kCertVal), "000002");
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002", "000005", "000006"}));
}

TEST_F(KeysTest, ProcessedOutputAndPrintingOnTheParentAndTheirRefusalsOnTheScreen) {
  Batch({"000001", "000002"}, {"000001"});
  auto form = ShownForm();
  Press(*form, vk::F(6));
  ASSERT_EQ(host.processedShown.size(), 1u);
  EXPECT_EQ(host.processedShown[0].certNumber, "000001");
  dialogs.answers["Print Certificate"] = {mrYes};
  Press(*form, vk::F(7));
  ASSERT_EQ(host.printed.size(), 1u);
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    dialogs.texts.clear();
    Press(screen, vk::F(5));
    Press(screen, vk::F(6));
    Press(screen, vk::F(7));
    Press(screen, vk::F(9));  // nothing on the screen
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Cannot perform a 'find' while in the AI screen.", "Cannot view processed information from the AI screen.", "Cannot print from the AI screen. Print from the 'parent' record instead."}));
    EXPECT_EQ(host.searches, 0);
    EXPECT_FALSE(screen.Closed());
    Press(screen, vk::Escape);
  });
  EXPECT_EQ(host.processedShown.size(), 1u);
  EXPECT_EQ(host.printed.size(), 1u);
}

TEST_F(KeysTest, TheEndOfAKeyClearsTheQuietSaveAndThePageKeysClose) {
  Batch({"000001"});
  auto form = ShownForm();
  form->SaveQuiet = true;
  form->ClosedByPageKey = true;
  Press(*form, 'A');
  EXPECT_FALSE(form->SaveQuiet);
  EXPECT_FALSE(form->ClosedByPageKey);
  // In add mode a key that no row takes stops before the end: nothing is cleared.
  auto adding = AddForm();
  adding->SaveQuiet = true;
  Press(*adding, 'A');
  EXPECT_TRUE(adding->SaveQuiet);
  // PgDn in add mode stops at its stage on a new blank certificate, and reaches the end once the
  // stage has saved (Ctrl+PgDn shows the last certificate, which the stage passes to the save).
  adding->SaveQuiet = true;
  Press(*adding, vk::Next);
  EXPECT_TRUE(adding->SaveQuiet);
  dialogs.answers["Duplicate certificate number"] = {mrNo};
  Press(*adding, vk::Next, kCtrlKey);
  EXPECT_EQ(dialogs.Count("Duplicate certificate number. Do you want to overwrite the existing record."), 1);
  EXPECT_FALSE(adding->SaveQuiet);
}


TEST_F(KeysTest, TheFlagAndFocusKeysInAddModeAndOnTheScreen) {
  Batch({"000001"}, {"000001"});
  // Add mode: the flags of the new certificate, the focus keys.
  auto adding = AddForm();
  Press(*adding, 'I', kAltKey);
  EXPECT_TRUE(adding->Label(kIncLbl).visible);
  EXPECT_TRUE(adding->WorkRecord.HasFlag(kCertIncomplete));
  adding->Model().SetFocus(kCause2Val);
  Press(*adding, 'D', kAltKey);
  EXPECT_FALSE(adding->Label(kLabel12).visible);
  EXPECT_TRUE(adding->WorkRecord.HasFlag(kCertContinuedPartII));
  Press(*adding, vk::End, kCtrlKey);
  EXPECT_EQ(adding->Model().ActiveControl(), kStateSpecVal);
  Press(*adding, vk::Home, kCtrlKey);
  EXPECT_EQ(adding->Model().ActiveControl(), kCertVal);
  adding->Close();

  // The screen: the flags are the additional-information record's; Alt+F9 saves and closes it.
  auto form = ShownForm();
  const int32_t parentFlags = form->WorkRecord.flags;
  dialogs.answers["Data Has Changed"] = {mrYes};
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    Press(screen, 'I', kAltKey);
    EXPECT_TRUE(screen.AIRecord.HasFlag(kCertIncomplete));
    screen.Model().SetFocus(kCause1bVal);
    Press(screen, 'D', kAltKey);
    EXPECT_TRUE(screen.AIRecord.HasFlag(kCertContinuedIb));
    Press(screen, vk::End, kCtrlKey);
    EXPECT_EQ(screen.Model().ActiveControl(), kStateSpecVal);
    Press(screen, vk::F(9), kAltKey);
    EXPECT_TRUE(screen.Closed());
  });
  EXPECT_EQ(form->WorkRecord.flags & ~kCertEdited, parentFlags & ~kCertEdited);
  const CertRecord ai = Row(*host.ai, "000001");
  EXPECT_TRUE(ai.HasFlag(kCertIncomplete));
  EXPECT_TRUE(ai.HasFlag(kCertContinuedIb));
  EXPECT_FALSE(Row(*host.main, "000001").HasFlag(kCertIncomplete));
}

TEST_F(KeysTest, EscOnAOneCertificateFormSavesAndCloses) {
  Batch({"000001", "000002"});
  TEditBrowseCert form(host, "000002", true);
  form.SetEditMode(*host.main);
  form.ShowNonBlocking();
  TypeText(form, kCause1aVal, "REVIEWED BY ESC");
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(form, vk::Escape);
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(trim_right(Row(*host.main, "000002").lines[0].text.View()), "REVIEWED BY ESC");
  EXPECT_EQ(dialogs.Count("Data Has Changed,\nDo You Want To Save It?"), 1);
}
}  // namespace
}  // namespace plox
