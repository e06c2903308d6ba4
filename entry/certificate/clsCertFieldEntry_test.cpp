// Entering a field, the moves of a full field, and the field keys, typed through the form's key
// entry point.
#include "entry/certificate/clsCertFieldEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/certificate/cert_field_test_support.h"

namespace plox {
namespace {

using cert_testing::FieldTest;
using cert_testing::kAlt;
using cert_testing::kCtrl;
using cert_testing::kShift;

using EntryTest = FieldTest;

TEST_F(EntryTest, EnteringAFieldHighlightsItShowsItsHintAndSetsTheEntryFlags) {
  Open(kCertVal);
  form->SkipFieldChecks = true;
  form->JustEntered = false;
  Engine(kCause1aVal).SetCaret(7);
  Focus(kCause1aVal);
  EXPECT_FALSE(form->SkipFieldChecks);
  EXPECT_TRUE(form->JustEntered);
  EXPECT_EQ(Engine(kCause1aVal).Caret(), 0u);
  EXPECT_EQ(Model().Control(kCause1aVal).color, kFieldHighlightColor);
  EXPECT_EQ(form->Panels[0], "Cause of Death Part I Line A");
  EXPECT_EQ(Model().Control(kCertVal).color, clWindow);  // the field left

  // The one-character code fields select their content as they are entered.
  for (CertControl c : {kSexVal, kMODVal, kIAWVal, kActCodeVal, kAutPerfVal, kTimeUnitVal}) {
    Focus(c);
    EXPECT_EQ(Engine(c).SelStart(), 0u) << CertField(c).name;
    EXPECT_EQ(Engine(c).SelLength(), Engine(c).EditText().size()) << CertField(c).name;
    EXPECT_EQ(form->Panels[0], CertField(c).hint);
  }

  // Flags of single fields.
  for (CertControl date : {kDODVal, kDOIVal, kDOSVal, kTimeInjVal}) {
    form->DateRefused = true;
    Focus(kDur1aVal);  // a field with no check on the way
    Focus(date);
    EXPECT_FALSE(form->DateRefused) << CertField(date).name;
  }
  form->SaveByKey = true;
  Focus(kStateSpecVal);
  EXPECT_FALSE(form->SaveByKey);
  EXPECT_EQ(form->Panels[0], "User-defined information");

  // The age text is kept on entry: the age-code flag goes only when the text changes.
  form->AgeFromCode = true;
  Focus(kAgeVal);
  Model().SetText(kAgeVal, "45");
  EXPECT_TRUE(form->AgeFromCode);
  Model().SetText(kAgeVal, "46");
  EXPECT_FALSE(form->AgeFromCode);
}

TEST_F(EntryTest, TypingOverTheCertificateNumberStartsANewOneAndSixDigitsMoveOn) {
  Open(kCertVal);
  ASSERT_EQ(Text(kCertVal), "000042");
  // The move waits for the end of the keystroke: the change handler runs with the number still
  // focused.
  std::vector<int> focusInChange;
  auto handler = Model().Control(kCertVal).onChange;
  Model().Control(kCertVal).onChange = [&] {
    handler();
    focusInChange.push_back(Active());
  };
  Type("7");
  EXPECT_EQ(Text(kCertVal), "7");
  EXPECT_EQ(Engine(kCertVal).Caret(), 1u);
  Type("0001");
  EXPECT_EQ(Active(), kCertVal);
  Type("2");
  EXPECT_EQ(Text(kCertVal), "700012");
  EXPECT_EQ(Active(), kSexVal);
  EXPECT_EQ(focusInChange.back(), kCertVal);
  EXPECT_EQ(Model().Control(kSexVal).color, kFieldHighlightColor);
}

TEST_F(EntryTest, FullFieldsMoveOnAfterTheKeystroke) {
  struct Case {
    CertControl field;
    const char* typed;
    CertControl next;
  };
  const Case cases[] = {
      {kSexVal, "m", kDODVal},         {kDODVal, "0303", kAgeVal},      {kAgeVal, "070", kUnitVal},
      {kMODVal, "A", kDOSVal},         {kActCodeVal, "8", kDOIVal},     {kDOIVal, "03012003", kTimeInjVal},
      {kDOSVal, "03012003", kActCodeVal}, {kIAWVal, "Y", kPOIVal},      {kAutPerfVal, "N", kAutFindVal},
      {kAutFindVal, "N", kTobUseVal},  {kTobUseVal, "N", kIfFemVal},    {kIfFemVal, "8", kMODVal},
      {kTimeInjVal, "1130", kTimeUnitVal}, {kTimeUnitVal, "A", kIAWVal},
  };
  Open(kCertVal);
  for (const Case& c : cases) {
    Focus(c.field);
    Model().SetText(c.field, {});
    const std::string typed = c.typed;
    Type(typed.substr(0, typed.size() - 1));
    EXPECT_EQ(Active(), c.field) << CertField(c.field).name;
    Type(typed.substr(typed.size() - 1));
    EXPECT_EQ(Active(), c.next) << CertField(c.field).name;
  }
  EXPECT_TRUE(Boxes().empty());

  // "YEARS" does not fill the unit; ten characters move on to line Ia (without the unit's check).
  Focus(kUnitVal);
  Model().Control(kUnitVal).onExit = nullptr;
  Retype("YEARS");
  EXPECT_EQ(Active(), kUnitVal);
  Type("ABCDE");
  EXPECT_EQ(Active(), kCause1aVal);
  // The certifier never moves on.
  Focus(kCertifierVal);
  Retype(std::string(30, 'D'));
  EXPECT_EQ(Active(), kCertifierVal);
}

TEST_F(EntryTest, ARefusedOrRestoredValueDoesNotMoveOn) {
  Open(kSexVal);
  Retype("X");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Sex must be M, F, or U"}));
  EXPECT_EQ(Text(kSexVal), "F");  // the stored sex again
  EXPECT_EQ(Active(), kSexVal);
  EXPECT_FALSE(form->SkipNextAdvance);

  // A refused date of death: the restored date stays in the field.
  Focus(kDODVal);
  ClearBoxes();
  Retype("0230");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"02/30/2003 is not a valid date."}));
  EXPECT_EQ(Text(kDODVal), "05/14");
  EXPECT_EQ(Active(), kDODVal);
  // Entered again, the field checks and moves on as before.
  Retype("0303");
  EXPECT_EQ(Active(), kAgeVal);
  // A refused date stops the date fields' moves until a date field is entered.
  Model().Control(kDOIVal).onExit = nullptr;
  Model().SetFocus(kDOIVal);
  form->DateRefused = true;
  Retype("05012003");
  EXPECT_EQ(Active(), kDOIVal);
}

TEST_F(EntryTest, CtrlEnterPutsBackTheWorkingValueAndStopsTheMove) {
  Open(kSexVal);
  Model().SetText(kSexVal, {});
  form->SuppressAutoAdvance = true;
  Type("M");
  EXPECT_EQ(Text(kSexVal), "F");
  EXPECT_EQ(Active(), kSexVal);
  EXPECT_FALSE(form->SuppressAutoAdvance);
  // The unit's change does not clear the flag.
  Focus(kUnitVal);
  Model().SetText(kUnitVal, {});
  form->SuppressAutoAdvance = true;
  Type("D");
  EXPECT_EQ(Text(kUnitVal), "YEARS");
  EXPECT_TRUE(form->SuppressAutoAdvance);
  // Its exit, like the sex's, the date's and the age's, checks the working value.
  Press(vk::Tab);
  EXPECT_EQ(Active(), kCause1aVal);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EntryTest, TheIncompleteQuestionAtTheLastPositionOfThePlaceAndTheTransportInjury) {
  Open(kPOIVal);
  for (CertControl field : {kPOIVal, kTransInjVal}) {
    SCOPED_TRACE(CertField(field).name);
    form->Label(kIncLbl).visible = false;
    Focus(field);
    ClearBoxes();
    const size_t length = static_cast<size_t>(CertField(field).maxLength);
    dialogs.answers["Maximum field length reached. Do you want to set the incomplete flag?"] = {mrYes};
    Retype(std::string(length - 1, 'X'));
    EXPECT_TRUE(Boxes().empty());
    Type("X");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Maximum field length reached. Do you want to set the incomplete flag?"}));
    EXPECT_TRUE(form->Label(kIncLbl).visible);
    EXPECT_EQ(Active(), Model().NextTabStop(field, true));
    // With "(INC)" shown there is no question; the field still moves on.
    Focus(field);
    ClearBoxes();
    Retype(std::string(length, 'Y'));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Active(), Model().NextTabStop(field, true));
  }
  // No makes no mark.
  form->Label(kIncLbl).visible = false;
  Focus(kPOIVal);
  dialogs.answers["Maximum field length reached. Do you want to set the incomplete flag?"] = {mrNo};
  Retype(std::string(50, 'Z'));
  EXPECT_FALSE(form->Label(kIncLbl).visible);
  EXPECT_EQ(Active(), kInjuryDescVal);
}

TEST_F(EntryTest, LoadingACertificateMovesNothing) {
  Open(kCertVal);
  CertRecord other = cert_testing::StoredCertificate();
  other.certNumber = "123456";
  other.placeOfInjury = std::string(50, 'H');
  form->RecordToControls(other);
  EXPECT_EQ(Active(), kCertVal);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Text(kCertVal), "123456");
}

TEST_F(EntryTest, AMoveQueuedByAKeyGoesNowhereWhenTheFormClosedMeanwhile) {
  Open(kCertVal);
  Retype("12345");
  auto handler = Model().Control(kCertVal).onChange;
  int exits = 0;
  Model().Control(kCertVal).onExit = [&] { ++exits; };
  Model().Control(kCertVal).onChange = [&] {
    handler();
    form->SaveOnClose = false;
    form->Close();
  };
  Type("6");
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(Active(), kCertVal);
  EXPECT_EQ(exits, 0);
}

TEST_F(EntryTest, EnterAndDownMoveOnUpMovesBackWithoutTheCheck) {
  Open(kAgeVal);
  Retype("0");
  Press(vk::Up);
  EXPECT_EQ(Active(), kDODVal);
  EXPECT_TRUE(Boxes().empty());  // "Invalid Age" was not shown
  EXPECT_FALSE(form->SkipFieldChecks);  // entering the date of death cleared it again
  Model().SetText(kAgeVal, "45");
  Press(vk::Return, {}, '\r');
  EXPECT_EQ(Active(), kAgeVal);
  Focus(kCause1aVal);
  Press(vk::Down);
  EXPECT_EQ(Active(), kDur1aVal);
  // Tab and Shift+Tab are plain moves.
  Press(vk::Tab);
  EXPECT_EQ(Active(), kCause1bVal);
  Press(vk::Tab, kShift);
  EXPECT_EQ(Active(), kDur1aVal);
  // The certificate number does not take Up.
  Focus(kCertVal);
  Press(vk::Up);
  EXPECT_EQ(Active(), kCertVal);

  // Up out of the date of injury still checks it.
  Focus(kDOIVal);
  Retype("05152003");  // after the date of death
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Injury date cannot be after date of death."}));
  ClearBoxes();
  Model().SetText(kDOIVal, "05/15/2003");
  Press(vk::Up);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Injury date cannot be after date of death."}));
  EXPECT_EQ(Active(), kDOIVal);
  EXPECT_EQ(Text(kDOIVal), "05/10/2003");
}

TEST_F(EntryTest, DeleteAndBackspaceCloseTheTextUp) {
  Open(kCause1aVal);
  Retype("ACUTE MYOCARDIAL");
  // Delete with three characters selected removes exactly those three.
  Engine(kCause1aVal).SetSelection(2, 3);
  Press(vk::Delete);
  EXPECT_EQ(Text(kCause1aVal), "AC MYOCARDIAL");
  EXPECT_EQ(Engine(kCause1aVal).Caret(), 2u);
  // Without a selection, the character after the caret.
  Press(vk::Delete);
  EXPECT_EQ(Text(kCause1aVal), "ACMYOCARDIAL");
  EXPECT_EQ(Engine(kCause1aVal).Caret(), 2u);
  // Backspace with three characters selected removes them and the one before them.
  Engine(kCause1aVal).SetSelection(3, 3);
  Press(vk::Back, {}, '\b');
  EXPECT_EQ(Text(kCause1aVal), "ACARDIAL");
  EXPECT_EQ(Engine(kCause1aVal).Caret(), 2u);
  // One character before the caret otherwise; at the start nothing, with a selection too.
  Press(vk::Back, {}, '\b');
  EXPECT_EQ(Text(kCause1aVal), "AARDIAL");
  EXPECT_EQ(Engine(kCause1aVal).Caret(), 1u);
  Engine(kCause1aVal).SetSelection(0, 3);
  Press(vk::Back, {}, '\b');
  EXPECT_EQ(Text(kCause1aVal), "AARDIAL");

  // In INS typing the line's own editing applies (a plain edit), while the certificate number
  // and the dates still close up.
  form->TypingModeOvr = false;
  Engine(kCause1aVal).SetEditMask("");
  Engine(kCause1aVal).SetMaxLength(120);
  Model().SetText(kCause1aVal, "ABCD");
  Engine(kCause1aVal).SetCaret(2);
  Press(vk::Back, {}, '\b');
  EXPECT_EQ(Text(kCause1aVal), "ACD");
  Focus(kCertVal);
  Model().SetText(kCertVal, "123456");
  Engine(kCertVal).SetCaret(3);
  Press(vk::Back, {}, '\b');
  EXPECT_EQ(Text(kCertVal), "12456");
  EXPECT_EQ(Engine(kCertVal).Caret(), 2u);
  Focus(kDOSVal);
  Model().SetText(kDOSVal, "05/10/2003");
  Engine(kDOSVal).SetCaret(2);
  Press(vk::Back, {}, '\b');
  EXPECT_EQ(Engine(kDOSVal).EditText(), "01/02/003 ");  // the digits close up across the slashes
  EXPECT_EQ(Engine(kDOSVal).Caret(), 1u);
}

TEST_F(EntryTest, ALockedFormRefusesTheEditingKeys) {
  Open(kCause1aVal);
  form->SetFieldsReadOnly(true);
  Engine(kCause1aVal).SetCaret(3);
  for (auto [key, shift, ch] : {std::tuple{vk::Delete, ShiftState{}, '\0'}, std::tuple{vk::Back, ShiftState{}, '\b'},
                                 std::tuple{int{'W'}, kCtrl, '\x17'}}) {
    ClearBoxes();
    Press(key, shift, ch);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Editing of fields is disallowed on the 'parent' record when there's an AI record available."})) << key;
    EXPECT_EQ(Text(kCause1aVal), "CARDIAC ARREST");
  }
  EXPECT_FALSE(form->EraseToEndPending);
  // Leaving a field of a locked certificate checks nothing.
  Focus(kSexVal);
  Model().SetText(kSexVal, "X");
  ClearBoxes();
  Press(vk::Tab);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EntryTest, TheReadOnlyNumberOfTheAdditionalInformationScreenKeepsItsText) {
  Open(kCertVal);
  form->AIScreen = true;
  form->SetFieldsReadOnly(false);
  ASSERT_TRUE(Model().Control(kCertVal).readOnly);
  Engine(kCertVal).SetCaret(2);
  Press(vk::Delete);
  Press(vk::Back, {}, '\b');
  EXPECT_EQ(Text(kCertVal), "000042");
}

TEST_F(EntryTest, CtrlWErasesToTheEndAndEndGoesAfterTheText) {
  Open(kCause1aVal);
  Retype("ACUTE MYOCARDIAL");
  Engine(kCause1aVal).SetCaret(5);
  Press('W', kCtrl, '\x17');
  EXPECT_EQ(Text(kCause1aVal), "ACUTE");
  EXPECT_EQ(Engine(kCause1aVal).Caret(), 5u);
  // The key's own character used the marker: the filter made it a Backspace, which the masked
  // edit takes as nothing more.
  EXPECT_FALSE(form->EraseToEndPending);
  int key = 'W';
  Model().Control(kCause1aVal).onKeyDown(key, kCtrl);
  EXPECT_TRUE(form->EraseToEndPending);  // the field's key alone sets it
  form->EraseToEndPending = false;
  // The text kept loses its framing blanks.
  Retype("  PNEUMONIA AND");
  Engine(kCause1aVal).SetCaret(12);
  Press('W', kCtrl, '\x17');
  EXPECT_EQ(Text(kCause1aVal), "PNEUMONIA");
  EXPECT_EQ(Engine(kCause1aVal).Caret(), 9u);

  // The certificate number and the dates set no marker; a date's caret goes after its text too.
  for (CertControl c : {kCertVal, kDOIVal}) {
    form->EraseToEndPending = false;
    Focus(c);
    Engine(c).SetCaret(3);
    Press('W', kCtrl, '\x17');
    EXPECT_FALSE(form->EraseToEndPending) << CertField(c).name;
    EXPECT_EQ(Engine(c).Caret(), 3u);
    EXPECT_EQ(Engine(c).EditText(), c == kCertVal ? "000   " : "05/  /    ");
    Model().SetText(c, FieldText(form->WorkRecord, c));
  }

  // End: after the last character, except in the dates.
  Focus(kCause1bVal);
  Press(vk::End);
  EXPECT_EQ(Engine(kCause1bVal).Caret(), std::string("ATHEROSCLEROSIS").size());
  Focus(kDOSVal);
  Model().SetText(kDOSVal, "01/02/2003");
  Press(vk::End);
  EXPECT_EQ(Engine(kDOSVal).Caret(), 10u);  // the engine's own End
}

TEST_F(EntryTest, FieldJumpsAndTheStateSpecificField) {
  Open(kSexVal);
  const std::pair<int, CertControl> jumps[] = {
      {'1', kCause1aVal}, {'2', kCause2Val}, {'S', kStateSpecVal}, {'C', kCertifierVal}, {'P', kPOIVal}};
  for (auto [key, target] : jumps) {
    Focus(kDur1aVal);
    Press(key, kAlt);
    EXPECT_EQ(Active(), target) << char(key);
    Focus(kDur1aVal);
    Press(key, ShiftState{true, true, false});  // Shift held as well
    EXPECT_EQ(Active(), target) << char(key);
  }
  // Every key but PgDn in the state-specific field clears the save flag (PgDn is the field's
  // key here; as a keystroke the form's page key saves and moves on).
  Focus(kStateSpecVal);
  form->SaveByKey = true;
  int pageDown = vk::Next;
  Model().Control(kStateSpecVal).onKeyDown(pageDown, {});
  EXPECT_TRUE(form->SaveByKey);
  Press(vk::Left);
  EXPECT_FALSE(form->SaveByKey);
}

TEST_F(EntryTest, CtrlEnterInADateIsLeftToTheFormKeys) {
  // The fields' own handling of Ctrl+Enter (the form's key then saves and stays).
  Open(kDOIVal);
  form->SkipFieldChecks = true;
  int key = vk::Return;
  Model().Control(kDOIVal).onKeyDown(key, kCtrl);
  EXPECT_EQ(key, vk::Return);
  EXPECT_EQ(Active(), kDOIVal);
  EXPECT_FALSE(form->SkipFieldChecks);
  // The time of injury takes the key away from its own handling.
  Focus(kTimeInjVal);
  Model().Control(kTimeInjVal).onKeyDown(key, kCtrl);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Active(), kTimeInjVal);
  Press(vk::Return, {}, '\r');
  EXPECT_EQ(Active(), kTimeUnitVal);
}

}  // namespace
}  // namespace plox
