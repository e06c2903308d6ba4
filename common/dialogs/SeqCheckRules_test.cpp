// The rules of the sequence-check dialog as a table of events from the shown dialog (range
// 000100 to 000900, SERIES): what the edits hold afterwards, whether they are enabled, where
// the focus goes, whether OK closes, and the messages shown.
#include "common/dialogs/SeqCheckRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/dialogs/clsSeqCheck.h"

namespace plox {
namespace {

using Control = SeqCheckControl;

enum class Event { TypeBegin, TypeEnd, ExitBegin, ExitEnd, Choose, Ok };

struct Step {
  Event event;
  std::string text;  // the edit's new text (Type*)
  int kind = 0;      // Choose
};

struct RuleCase {
  const char* name;
  std::vector<Step> steps;
  std::string begin, end;   // the edits afterwards
  bool enabled;             // the edits afterwards
  Control focus;            // where the last step sent the focus
  bool closes;              // OK closed the dialog (Ok steps only)
  std::vector<std::string> messages;
};

Control Apply(TSequenceCheckRules& rules, const Step& step, bool& closes) {
  switch (step.event) {
    case Event::TypeBegin: rules.beginText = step.text; return rules.EditChange(Control::BeginEdit);
    case Event::TypeEnd: rules.endText = step.text; return rules.EditChange(Control::EndEdit);
    case Event::ExitBegin: return rules.EditExit(Control::BeginEdit);
    case Event::ExitEnd: return rules.EditExit(Control::EndEdit);
    case Event::Choose: return rules.OptionsClick(step.kind);
    case Event::Ok: {
      Control focus = Control::None;
      closes = rules.OkClick(focus);
      return focus;
    }
  }
  return Control::None;
}

TEST(SeqCheckRules, EventsOfTheShownDialog) {
  const std::string actual = kActualRangeMessage;
  const std::string mustEnter = kMustEnterCertificateNumber;
  const std::string order = kBeginGreaterThanEnd;
  const std::vector<RuleCase> cases = {
      {"untouched, OK", {{Event::Ok}}, "000100", "000900", true, Control::None, true, {}},
      {"42 typed and left is padded", {{Event::TypeBegin, "42"}, {Event::ExitBegin}}, "000042", "000900", true,
       Control::None, false, {}},
      {"a text with a blank inside keeps its leading digits", {{Event::TypeEnd, "4 2"}, {Event::ExitEnd}}, "000100",
       "000004", true, Control::None, false, {}},
      {"six digits move on to the ending edit", {{Event::TypeBegin, "123456"}}, "123456", "000900", true,
       Control::EndEdit, false, {}},
      {"six digits move on from the ending edit to OK", {{Event::TypeEnd, "999999"}}, "000100", "999999", true,
       Control::OkBtn, false, {}},
      {"fewer digits stay", {{Event::TypeBegin, "12345"}}, "12345", "000900", true, Control::None, false, {}},
      {"an empty beginning is refused where it is left", {{Event::TypeBegin, ""}, {Event::ExitBegin}}, "", "000900",
       true, Control::BeginEdit, false, {mustEnter}},
      {"blanks only are empty", {{Event::TypeEnd, "   "}, {Event::ExitEnd}}, "000100", "   ", true, Control::EndEdit,
       false, {mustEnter}},
      {"an empty edit is refused at OK as well", {{Event::TypeEnd, ""}, {Event::Ok}}, "000100", "", true,
       Control::EndEdit, false, {mustEnter}},
      {"the ending below the beginning", {{Event::TypeBegin, "000901"}, {Event::Ok}}, "000901", "000900", true,
       Control::BeginEdit, false, {order}},
      {"equal ends are a range of one", {{Event::TypeBegin, "900"}, {Event::Ok}}, "000900", "000900", true,
       Control::None, true, {}},
      {"ACTUAL after a change puts the range back", {{Event::TypeBegin, "000042"}, {Event::Choose, "", 2}}, "000100",
       "000900", false, Control::OkBtn, false, {actual}},
      {"ACTUAL over the shown range says nothing", {{Event::Choose, "", 2}}, "000100", "000900", false,
       Control::OkBtn, false, {}},
      {"STANDARD again enables the edits", {{Event::Choose, "", 2}, {Event::Choose, "", 0}}, "000100", "000900",
       true, Control::OkBtn, false, {}},
      {"SERIES enables them too", {{Event::Choose, "", 2}, {Event::Choose, "", 1}}, "000100", "000900", true,
       Control::OkBtn, false, {}},
      {"OK under ACTUAL takes the shown range", {{Event::TypeEnd, "000500"}, {Event::Choose, "", 2}, {Event::Ok}},
       "000100", "000900", false, Control::None, true, {actual}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeUserDialogs messages;
    ScopedUserDialogs scoped(messages);
    TSequenceCheckRules rules;
    rules.SetBeginNumber(100);
    rules.SetEndNumber(900);
    EXPECT_EQ(rules.FormShow(), Control::OkBtn);
    Control focus = Control::None;
    bool closes = false;
    for (const Step& step : c.steps) focus = Apply(rules, step, closes);
    EXPECT_EQ(rules.beginText, c.begin);
    EXPECT_EQ(rules.endText, c.end);
    EXPECT_EQ(rules.editsEnabled, c.enabled);
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(messages.Texts(), c.messages);
  }
}

TEST(SeqCheckRules, NothingMovesWhileTheDialogLoadsAndTheKindStartsAsSeries) {
  TSequenceCheckRules rules;
  EXPECT_TRUE(rules.loading);
  EXPECT_EQ(rules.reportKind, kSequenceSeries);
  rules.SetBeginNumber(123456);
  EXPECT_EQ(rules.EditChange(Control::BeginEdit), Control::None);
  rules.FormShow();
  EXPECT_FALSE(rules.loading);
  EXPECT_EQ(rules.defaultBegin, "123456");
  EXPECT_EQ(rules.EditChange(Control::BeginEdit), Control::EndEdit);
}

TEST(SeqCheckRules, NumbersAndKeys) {
  EXPECT_EQ(TSequenceCheckRules::NumberText(0), "000000");
  EXPECT_EQ(TSequenceCheckRules::NumberText(42), "000042");
  EXPECT_EQ(TSequenceCheckRules::NumberText(999999), "999999");
  EXPECT_EQ(TSequenceCheckRules::TextToNumber("000042"), 42u);
  EXPECT_EQ(TSequenceCheckRules::TextToNumber("12A"), 12u);
  EXPECT_EQ(TSequenceCheckRules::TextToNumber(""), 0u);
  TSequenceCheckRules rules;
  rules.beginText = "004711";
  EXPECT_EQ(rules.GetBeginNumber(), 4711u);

  EXPECT_EQ(TSequenceCheckRules::KeyMove(SeqCheckKey::Enter), SeqCheckKeyMove::Next);
  EXPECT_EQ(TSequenceCheckRules::KeyMove(SeqCheckKey::Down), SeqCheckKeyMove::Next);
  EXPECT_EQ(TSequenceCheckRules::KeyMove(SeqCheckKey::Tab), SeqCheckKeyMove::Next);
  EXPECT_EQ(TSequenceCheckRules::KeyMove(SeqCheckKey::Up), SeqCheckKeyMove::Previous);
  EXPECT_EQ(TSequenceCheckRules::KeyMove(SeqCheckKey::Other), SeqCheckKeyMove::None);
}

}  // namespace
}  // namespace plox
