// The small number dialog's rules: Enter keeps the typed text, Esc gives "1", the close box keeps
// the text; the QC skip value read from the text.
#include "coding/frontend/clsIntervalRule.h"

#include <gtest/gtest.h>

namespace plox::quil {
namespace {

TEST(IntervalRule, HowTheDialogClosesDecidesTheText) {
  struct Case {
    const char* typed;
    void (TIntervalRule::*close)();
    const char* text;
    IntervalClose closedBy;
    int skip;
  };
  const Case cases[] = {
      {"5", &TIntervalRule::Enter, "5", IntervalClose::Enter, 5},
      {"", &TIntervalRule::Enter, "", IntervalClose::Enter, 1},
      {"0", &TIntervalRule::Enter, "0", IntervalClose::Enter, 1},
      {"123", &TIntervalRule::Enter, "123", IntervalClose::Enter, 123},
      {"7", &TIntervalRule::Escape, "1", IntervalClose::Escape, 1},
      {"42", &TIntervalRule::CloseBox, "42", IntervalClose::CloseBox, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Empty caption and label make the constructor fall back to the default texts checked next;
    // the empty preset leaves only the typed keys in the edit.
    TIntervalRule rule({"", "", ""});
    EXPECT_EQ(rule.Caption(), kIntervalCaption);
    EXPECT_EQ(rule.Label(), kIntervalLabel);
    for (const char* p = c.typed; *p; ++p) EXPECT_TRUE(rule.Edit().KeyPress(*p));
    EXPECT_FALSE(rule.Closed());
    (rule.*c.close)();
    EXPECT_TRUE(rule.Closed());
    const TIntervalDialogAnswer answer = rule.Answer();
    EXPECT_EQ(answer.text, c.text);
    EXPECT_EQ(answer.closedBy, c.closedBy);
    // Typed 7 gives 1 after Escape, because the text was replaced, while 42 survives the close
    // box.
    EXPECT_EQ(SkipValueFromText(answer.text), c.skip);
  }
}

TEST(IntervalRule, TheEditTakesThreeDigitsOnly) {
  TIntervalRule rule({"Set First Cert# Digit To: ", "Set First Digit To: ", "1"});
  EXPECT_EQ(rule.Caption(), "Set First Cert# Digit To: ");
  EXPECT_EQ(rule.Label(), "Set First Digit To: ");
  EXPECT_EQ(rule.Edit().Text(), "1");
  // The selection spans all three places, so the 9 typed below replaces the preset "1" instead of
  // joining it.
  rule.Edit().SetSelection(0, 3);
  EXPECT_FALSE(rule.Edit().KeyPress('A'));
  // The key results are not checked here: 9, 8 and 7 fill the mask, and the final text shows that
  // the 6 was dropped.
  for (char c : std::string("9876")) rule.Edit().KeyPress(c);
  rule.Enter();
  EXPECT_EQ(rule.Answer().text, "987");
}

TEST(IntervalRule, SkipValueFromText) {
  // Blank texts end at the search for a non-blank, "x" at strtol, "0" and "-3" at the range check;
  // 999 is the largest value kept.
  const std::pair<const char*, int> cases[] = {{"", 1}, {"   ", 1}, {"0", 1}, {"-3", 1}, {"x", 1},
                                               {"5", 5}, {" 12", 12}, {"999", 999}};
  for (const auto& [text, value] : cases) EXPECT_EQ(SkipValueFromText(text), value) << text;
}

TEST(IntervalRule, AskSkipValueWithoutAFormGivesOne) {
  // An empty runner stands for no form; the preset "1" and an empty answer would both read as 1.
  SetIntervalDialogRunner({});
  EXPECT_EQ(AskSkipValue(), 1);
}

}  // namespace
}  // namespace plox::quil
