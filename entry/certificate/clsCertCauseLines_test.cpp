// The cause lines: ">>" and the external-cause picker over small prompt files, the full-text box
// of ">R88", the incomplete question of a full line, and the exit with its spelling check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/certificate/cert_field_test_support.h"
#include "entry/certificate/clsCertFieldEntry.h"
#include "entry/certificate/clsExternCList.h"
#include "entry/certificate/clsR88Text.h"
#include "entry/literal/EXTPROMPT.h"

namespace plox {
namespace {

using cert_testing::FieldTest;
using cert_testing::TypeInto;
using Texts = std::vector<std::string>;

// A small prompt file: letters in the first menu, numbers below it, a term to name, and a menu
// longer than a page. The picker's code starts as ">", each answer appends its link's code.
const std::vector<std::string> kPrompts = {
    "@TITLE=MAIN",
    "~~EXTERNAL CAUSE OF INJURY",
    "@LINK=>A,O,FALLS, A. FALL",
    "@LINK=>B,R,TERM, B. OTHER, NAME IT",
    "@LINK=>C,K,LONG, C. A LONG MENU",
    "@TITLE=FALLS",
    "~~HOW DID THE FALL HAPPEN?",
    "@LINK=01,01,EXIT, 1. FROM A LADDER",
    "@LINK=05,05,EXIT, 5. ON STAIRS",
    "@LINK=12,12,EXIT, 12. FROM A ROOF",
    "@TITLE=TERM",
    "@LINK=88,88,EXIT, 88. A TERM TO NAME",
    "@TITLE=LONG",
    "@LINK=01,01,EXIT, 1. ONE",
    "~~2", "~~3", "~~4", "~~5", "~~6", "~~7", "~~8", "~~9", "~~10", "~~11", "~~12",
    "~~13", "~~14", "~~15", "~~16", "~~17", "~~18", "~~19", "~~20", "~~21", "~~22",
};

using Step = std::function<void(TExternCList&)>;
using BoxStep = std::function<void(TR88Text&)>;

class CauseLineTest : public FieldTest {
 protected:
  // The form on the additional-information screen (or the main screen), the focus in line Ia at
  // the end of `text`.
  void OpenLine(bool aiScreen, const std::string& text = "FELL ") {
    WritePromptFile(kPrompts);
    Open(kCertVal);
    form->AIScreen = aiScreen;
    Focus(kCause1aVal);
    Model().SetText(kCause1aVal, text);
    Engine(kCause1aVal).SetCaret(text.size());
    ClearBoxes();
  }
  void Picker(std::initializer_list<Step> steps) {
    for (const Step& s : steps) host.externCListScript.push_back(s);
  }
  void Box(std::initializer_list<BoxStep> steps) {
    for (const BoxStep& s : steps) host.r88TextScript.push_back(s);
  }
  size_t Caret() { return Engine(kCause1aVal).Caret(); }
};

TEST_F(CauseLineTest, OnTheAdditionalInformationScreenTheBuiltCodeTakesThePlaceOfTheChevrons) {
  OpenLine(true, "   FELL ");
  std::vector<std::string> captions;
  Picker({[&](TExternCList& p) {
            captions.push_back(p.Caption());
            EXPECT_EQ(p.SelectedCode(), ">");
            EXPECT_EQ(p.ListLines().front(), "  EXTERNAL CAUSE OF INJURY");
          },
          TypeInto<TExternCList>("a"),  // a first letter A to R is taken at once
          [&](TExternCList& p) {
            captions.push_back(p.Caption());
            EXPECT_EQ(p.ListLines().front(), "  HOW DID THE FALL HAPPEN?");
            EXPECT_EQ(p.Model().Text(kSelectVal), "");
          },
          TypeInto<TExternCList>("5", vk::Return)});
  Type(">");
  EXPECT_EQ(host.externCListRuns, 0);
  Type(">");
  EXPECT_EQ(host.externCListRuns, 1);  // at once
  EXPECT_EQ(Text(kCause1aVal), "   FELL >O05");
  EXPECT_EQ(Caret(), 12u);
  EXPECT_EQ(captions, (Texts{"Select External Cause", "Select External Cause: >O..."}));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(prompt_file_is_open());  // closed with the picker
  EXPECT_EQ(Active(), kCause1aVal);

  // In the middle of a line: the code stands where the chevrons stood.
  Model().SetText(kCause1aVal, "A    B");
  Engine(kCause1aVal).SetCaret(2);
  Picker({TypeInto<TExternCList>("A"), TypeInto<TExternCList>("12")});
  Type(">>");
  EXPECT_EQ(Text(kCause1aVal), "A >O12 B");
  EXPECT_EQ(Caret(), 6u);
}

TEST_F(CauseLineTest, OnTheMainScreenTheChevronsGoWithAMessage) {
  OpenLine(false, "FELL ");
  Type(">>");
  EXPECT_EQ(host.externCListRuns, 0);
  EXPECT_EQ(Boxes(), Texts{"Prompts are only available on the Additional Information screen."});
  EXPECT_EQ(Text(kCause1aVal), "FELL");
  EXPECT_EQ(Caret(), 5u);
}

TEST_F(CauseLineTest, ACancelledPickerLeavesTheLineWithoutTheChevrons) {
  OpenLine(true, "HIT ");
  Picker({TypeInto<TExternCList>("A"), TypeInto<TExternCList>("", vk::Escape)});
  Type(">>");
  EXPECT_EQ(Boxes(), Texts{"Term cannot be blank"});
  EXPECT_EQ(dialogs.TypesOf("Term cannot be blank"), std::vector<DlgType>{DlgType::Information});
  EXPECT_EQ(Text(kCause1aVal), "HIT");
  EXPECT_EQ(Caret(), 4u);
  // A picker that cannot be shown cancels.
  host.externCListFactory = [](TExternCList&) { return std::unique_ptr<ICertDialogView>(); };
  ClearBoxes();
  Type(">>");
  EXPECT_EQ(Boxes(), Texts{"Term cannot be blank"});
}

TEST_F(CauseLineTest, AMissingOrEmptyPromptFileGivesAnEmptyPicker) {
  OpenLine(true, "X ");
  std::filesystem::remove(fs::path(host.tablePath) / "EXTERN10.DAT");
  bool empty = false;
  Picker({[&](TExternCList& p) { empty = p.ListLines().empty(); }, TypeInto<TExternCList>("", vk::Escape)});
  Type(">>");
  EXPECT_TRUE(empty);
  EXPECT_EQ(Boxes(), (Texts{"File could not be opened.", "Term cannot be blank"}));
  EXPECT_EQ(Text(kCause1aVal), "X");

  WritePromptFile({"@TITLE=MAIN"});
  ClearBoxes();
  Picker({TypeInto<TExternCList>("", vk::Escape)});
  Type(">>");
  EXPECT_EQ(Boxes(), (Texts{"File is empty.", "Term cannot be blank"}));
}

TEST_F(CauseLineTest, ATermToNameIsAskedForInFull) {
  OpenLine(true, "STRUCK BY ");
  Picker({TypeInto<TExternCList>("B"), TypeInto<TExternCList>("88")});
  Box({[](TR88Text& box) {
         EXPECT_EQ(box.Caption(), "Enter full text of term");
         EXPECT_EQ(box.R88Val(), "");
       },
       TypeInto<TR88Text>("truck tire", vk::Return)});
  Type(">>");
  EXPECT_EQ(Text(kCause1aVal), "STRUCK BY >RTRUCK TIRE");
  EXPECT_EQ(Caret(), 22u);
  EXPECT_EQ(host.r88TextLengths, std::vector<int>{80});
  EXPECT_TRUE(Boxes().empty());

  // Cancel, or a blank term: ">R88" stays, the caret before it.
  for (const BoxStep& answer : {TypeInto<TR88Text>("", vk::Escape), TypeInto<TR88Text>("   ", vk::Return)}) {
    Model().SetText(kCause1aVal, "STRUCK BY ");
    Engine(kCause1aVal).SetCaret(10);
    ClearBoxes();
    Picker({TypeInto<TExternCList>("B"), TypeInto<TExternCList>("88")});
    Box({answer});
    Type(">>");
    EXPECT_EQ(Text(kCause1aVal), "STRUCK BY >R88");
    EXPECT_EQ(Caret(), 10u);
    EXPECT_EQ(Boxes(), Texts{"Term cannot be blank"});
  }
}

TEST_F(CauseLineTest, ACodeOrATermNeverCutsTheLine) {
  // A code that does not fit the line is handled as a Cancel of the picker.
  OpenLine(true, std::string(116, 'A') + " ");
  Picker({TypeInto<TExternCList>("A"), TypeInto<TExternCList>("05")});
  dialogs.answers["Maximum field length reached. Do you want to set the incomplete flag?"] = {mrNo};
  Type(">>");
  EXPECT_EQ(Text(kCause1aVal), std::string(116, 'A'));
  EXPECT_EQ(Boxes(), Texts{"Term cannot be blank"});

  // The full-text box takes what the line has left: 120 - 100 - ">R".
  Model().SetText(kCause1aVal, std::string(99, 'B') + " ");
  Engine(kCause1aVal).SetCaret(100);
  ClearBoxes();
  Picker({TypeInto<TExternCList>("B"), TypeInto<TExternCList>("88")});
  Box({TypeInto<TR88Text>(std::string(30, 'T'), vk::Return)});
  Type(">>");
  EXPECT_EQ(host.r88TextLengths.back(), 18);
  EXPECT_EQ(Text(kCause1aVal), std::string(99, 'B') + " >R" + std::string(18, 'T'));
  EXPECT_EQ(Text(kCause1aVal).size(), 120u);
}

TEST_F(CauseLineTest, ChevronsInALoadedCertificateAreLeftAlone) {
  for (bool aiScreen : {true, false}) {
    SCOPED_TRACE(aiScreen ? "additional information" : "main screen");
    WritePromptFile(kPrompts);
    if (!form) Open(kCertVal);
    form->AIScreen = aiScreen;
    CertRecord stored = cert_testing::StoredCertificate();
    stored.lines[0].text = "FELL >>";
    stored.lines[4].text = "OTHER >> STILL";
    form->WorkRecord = stored;
    ClearBoxes();
    form->RecordToControls(form->WorkRecord);
    EXPECT_EQ(host.externCListRuns, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Text(kCause1aVal), "FELL >>");
    EXPECT_EQ(Text(kCause2Val), "OTHER >> STILL");
    // The certificate does not count as changed.
    CertRecord image;
    form->ControlsToRecord(image);
    EXPECT_FALSE(form->RecordsDiffer(form->ControlsRecord, form->LoadedRecord));
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(CauseLineTest, AFullLineAsksForTheIncompleteMarkOnce) {
  OpenLine(false, "");
  dialogs.answers["Maximum field length reached. Do you want to set the incomplete flag?"] = {mrYes};
  Type(std::string(119, 'X'));
  EXPECT_TRUE(Boxes().empty());
  Type("X");
  EXPECT_EQ(Boxes(), Texts{"Maximum field length reached. Do you want to set the incomplete flag?"});
  EXPECT_TRUE(form->Label(kIncLbl).visible);
  EXPECT_EQ(Active(), kDur1aVal);
  // With "(INC)" shown the focus simply moves on; Part II is full at 240.
  Focus(kCause2Val);
  ClearBoxes();
  Model().SetText(kCause2Val, {});
  Type(std::string(240, 'Y'));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Active(), kAutPerfVal);
}

// ---- the picker alone ---------------------------------------------------------------------

class ExternCListTest : public FieldTest {
 protected:
  ExternCListTest() { WritePromptFile(kPrompts); }
  void Show(std::initializer_list<Step> steps) { Walk(steps); }
  // The picker shown afresh over the prompt file, its keys the steps.
  void Walk(const std::vector<Step>& steps) {
    script.assign(steps.begin(), steps.end());
    picker.Open(prompt_file_in(host.tablePath));
    view = std::make_unique<cert_testing::ScriptedDialogView<TExternCList>>(picker, script);
    result = picker.ShowModal(view.get());
  }
  std::deque<Step> script;
  TExternCList picker;
  std::unique_ptr<ICertDialogView> view;
  int result = mrNone;
};

TEST_F(ExternCListTest, ASingleLetterWaitsAfterTheFirstChoiceAndEnterMakesADigitTwo) {
  Show({TypeInto<TExternCList>("A"),
        [](TExternCList& p) {
          // A letter no longer goes alone: it waits for a second character.
          p.KeyDown('B', {}, 'B');
          EXPECT_EQ(p.Model().Text(kSelectVal), "B");
          p.KeyDown(vk::Return, {}, '\r');  // Enter with a single letter does nothing
          EXPECT_EQ(p.Model().Text(kSelectVal), "B");
          p.KeyDown('C', {}, 'C');  // two characters: a choice, and there is no such link
          EXPECT_EQ(p.Model().Text(kSelectVal), "");
          EXPECT_EQ(p.SelectedCode(), ">O");
          // Enter on an empty box does nothing.
          p.KeyDown(vk::Return, {}, '\r');
          EXPECT_FALSE(p.Closed());
        },
        TypeInto<TExternCList>("1", vk::Return)});
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(picker.SelectedCode(), ">O01");
  EXPECT_EQ(dialogs.texts, Texts{"Invalid selection. Please choose again."});
}

// Enter after one digit, 0 to 9, makes it the answer with a 0 before it: on the falls menu 01 and
// 05 are answers, 00 and 09 are not.
TEST_F(ExternCListTest, EnterMakesEachSingleDigitTwo) {
  const struct {
    const char* digit;
    const char* code;  // null: no such answer
  } cases[] = {{"0", nullptr}, {"1", ">O01"}, {"5", ">O05"}, {"9", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digit);
    dialogs.texts.clear();
    std::vector<Step> steps = {TypeInto<TExternCList>("A"), TypeInto<TExternCList>(c.digit, vk::Return)};
    if (c.code == nullptr) {
      steps.push_back([](TExternCList& p) {
        EXPECT_EQ(p.Model().Text(kSelectVal), "");
        EXPECT_EQ(p.SelectedCode(), ">O");
      });
      steps.push_back(TypeInto<TExternCList>("", vk::Escape));
    }
    Walk(steps);
    EXPECT_EQ(result, c.code == nullptr ? mrCancel : mrOk);
    if (c.code != nullptr) {
      EXPECT_EQ(picker.SelectedCode(), c.code);
    }
    EXPECT_EQ(dialogs.texts, c.code == nullptr ? Texts{"Invalid selection. Please choose again."} : Texts{});
  }
}

TEST_F(ExternCListTest, ScrollKeysTheListAndCancel) {
  Show({TypeInto<TExternCList>("C"),
        [](TExternCList& p) {
          p.ListPageLines = 5;
          ASSERT_EQ(p.ListLines().size(), 22u);
          p.KeyDown(vk::Next);
          EXPECT_EQ(p.ListTopIndex, 5);
          p.KeyDown(vk::Down);
          EXPECT_EQ(p.ListTopIndex, 6);
          p.KeyDown(vk::Up);
          p.KeyDown(vk::Up);
          EXPECT_EQ(p.ListTopIndex, 4);
          p.KeyDown(vk::Prior);
          EXPECT_EQ(p.ListTopIndex, 0);
          for (int i = 0; i < 10; ++i) p.KeyDown(vk::Next);
          EXPECT_EQ(p.ListTopIndex, 17);  // the last page
          EXPECT_EQ(p.Model().ActiveControl(), kSelectVal);
          // The list takes no answers; leaving it scrolls it back to the top.
          p.Model().SetFocus(kExternCListBox);
          p.KeyDown(vk::Down);
          EXPECT_EQ(p.ListItemIndex, 0);
          p.KeyDown(vk::Return, {}, '\r');
          p.ListDblClick();
          p.Model().SetFocus(kSelectVal);
          EXPECT_EQ(p.ListTopIndex, 0);
          EXPECT_EQ(p.ListItemIndex, -1);
        },
        TypeInto<TExternCList>("", vk::Escape)});
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(dialogs.texts, (Texts{"Please enter the prompts using the keyboard", "Please enter the prompts using the keyboard"}));
  EXPECT_TRUE(picker.ListLines().empty());  // the close empties the list
  EXPECT_FALSE(prompt_file_is_open());
}

// ---- the sample prompt file -----------------------------------------------------------------

// The picker over sample/tables/EXTERN10.DAT, as the coder keys it: a letter first, then two
// digits (or one and Enter) for each menu below.
class SamplePromptTest : public ExternCListTest {
 protected:
  SamplePromptTest() {
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "EXTERN10.DAT",
                  fs::path(host.tablePath) / "EXTERN10.DAT", fs::copy_options::overwrite_existing);
  }
};

TEST_F(SamplePromptTest, EveryWalkOfTheSampleGoesFromTheFirstLetterToACode) {
  const struct {
    std::vector<Step> keys;
    const char* code;
  } walks[] = {
      {{TypeInto<TExternCList>("A"), TypeInto<TExternCList>("1", vk::Return)}, ">O01"},
      {{TypeInto<TExternCList>("a"), TypeInto<TExternCList>("03")}, ">O03"},
      {{TypeInto<TExternCList>("A"), TypeInto<TExternCList>("99")}, ">O99"},
      {{TypeInto<TExternCList>("B"), TypeInto<TExternCList>("04"), TypeInto<TExternCList>("2", vk::Return)}, ">I0402"},
      {{TypeInto<TExternCList>("B"), TypeInto<TExternCList>("05"), TypeInto<TExternCList>("01")}, ">I0501"},
      {{TypeInto<TExternCList>("C"), TypeInto<TExternCList>("01"), TypeInto<TExternCList>("02"),
        TypeInto<TExternCList>("1", vk::Return)},
       ">K010201"},
      // R, the last letter of the first answer, is taken at once as the others are.
      {{TypeInto<TExternCList>("R")}, ">R88"},
  };
  for (const auto& walk : walks) {
    Walk(walk.keys);
    EXPECT_EQ(result, mrOk) << walk.code;
    EXPECT_EQ(picker.SelectedCode(), walk.code);
  }
  EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(CauseLineTest, TheSampleFileBuildsTheCodesOfTheReadme) {
  // sample/README.md: A, 01 gives >O01; B, 04, 02 gives >I0402; C, 01, 01, 01 gives >K010101;
  // R gives >R88, whose term is then asked for in full.
  OpenLine(true, "FELL ");
  fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "EXTERN10.DAT",
                fs::path(host.tablePath) / "EXTERN10.DAT", fs::copy_options::overwrite_existing);
  Picker({TypeInto<TExternCList>("A"), TypeInto<TExternCList>("01")});
  Type(">>");
  EXPECT_EQ(Text(kCause1aVal), "FELL >O01");
  for (const auto& [keys, line] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"B", "04", "02"}, "FELL >I0402"}, {{"C", "01", "01", "01"}, "FELL >K010101"}}) {
    Model().SetText(kCause1aVal, "FELL ");
    Engine(kCause1aVal).SetCaret(5);
    for (const std::string& k : keys) Picker({TypeInto<TExternCList>(k)});
    Type(">>");
    EXPECT_EQ(Text(kCause1aVal), line);
  }
  Model().SetText(kCause1aVal, "STRUCK BY ");
  Engine(kCause1aVal).SetCaret(10);
  Picker({TypeInto<TExternCList>("R")});
  Box({TypeInto<TR88Text>("truck tire", vk::Return)});
  Type(">>");
  EXPECT_EQ(Text(kCause1aVal), "STRUCK BY >RTRUCK TIRE");
  EXPECT_TRUE(Boxes().empty());
}

// ---- leaving a cause line -----------------------------------------------------------------

TEST_F(CauseLineTest, LeavingAChangedLineChecksItsSpelling) {
  OpenLine(false, "");
  // An unchanged line is not checked.
  SetAndLeave(kCause1aVal, "CARDIAC ARREST");
  EXPECT_TRUE(host.speller.calls.empty());
  // The first apostrophe goes; the checked text takes the line's place.
  host.speller.correct = [](const std::string& text) { return "CHECKED " + text; };
  SetAndLeave(kCause1aVal, "MOTHER'S HEART'S");
  ASSERT_EQ(host.speller.calls.size(), 1u);
  EXPECT_EQ(host.speller.calls[0].text, "MOTHERS HEART'S");
  EXPECT_FALSE(host.speller.calls[0].dialogAllowed);
  EXPECT_EQ(host.speller.calls[0].maxLength, 120u);
  EXPECT_EQ(Text(kCause1aVal), "CHECKED MOTHERS HEART'S");
  // Part II and the injury description with their lengths; the dialog allowed on the
  // additional-information screen.
  form->AIScreen = true;
  SetAndLeave(kCause2Val, "DIABETES");
  SetAndLeave(kInjuryDescVal, "FELL");
  EXPECT_EQ(host.speller.calls[1].maxLength, 240u);
  EXPECT_EQ(host.speller.calls[2].maxLength, 250u);
  EXPECT_TRUE(host.speller.calls[2].dialogAllowed);
  // Up does not stop the check.
  form->AIScreen = false;
  Focus(kCause1bVal);
  Engine(kCause1bVal).SetText("OTHER");
  Press(vk::Up);
  EXPECT_EQ(host.speller.calls.size(), 4u);
  // A locked certificate's line is not looked at.
  form->SetFieldsReadOnly(true);
  SetAndLeave(kCause1bVal, "CHANGED'");
  EXPECT_EQ(host.speller.calls.size(), 4u);
  EXPECT_EQ(Text(kCause1bVal), "CHANGED'");
}

TEST_F(CauseLineTest, AFormThatHasClosedChecksNoSpelling) {
  OpenLine(false, "");
  Focus(kCause1aVal);
  Engine(kCause1aVal).SetText("ZZQX ARREST");
  Engine(kPOIVal).SetText("ZZQX YARD");
  form->Close();
  ASSERT_TRUE(form->Closed());
  // (The close saved as Esc does, the focused line's exit with it, while the form was shown.)
  host.speller.calls.clear();
  Model().Control(kCause1aVal).onExit();
  Model().Control(kPOIVal).onExit();
  EXPECT_TRUE(host.speller.calls.empty());
}

TEST_F(CauseLineTest, APromptCodeOnTheMainScreenAndNoSpeller) {
  OpenLine(false, "");
  SetAndLeave(kCause1aVal, "FELL >BFROM");
  EXPECT_EQ(Boxes(), Texts{"External Prompts allowed only on the Additional Information screen."});
  EXPECT_EQ(Active(), kCause1aVal);
  EXPECT_EQ(Caret(), 6u);  // just after the ">"
  EXPECT_EQ(host.speller.calls.size(), 1u);  // the check goes on
  // On the additional-information screen a code is in its place.
  form->AIScreen = true;
  SetAndLeave(kCause1aVal, "FELL >O05");
  EXPECT_TRUE(Boxes().empty());
  form->AIScreen = false;

  for (bool loaded : {false, true}) {
    host.withSpeller = loaded;
    host.speller.canSpell = false;
    SetAndLeave(kCause1aVal, "HEART'S FAILURE");
    EXPECT_EQ(Boxes(), Texts{"Spell checker is not loaded"});
    EXPECT_EQ(Text(kCause1aVal), "HEARTS FAILURE");
    EXPECT_EQ(Active(), kDur1aVal);
  }
}

}  // namespace
}  // namespace plox
