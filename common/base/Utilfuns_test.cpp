#include "common/base/Utilfuns.h"

#include <gtest/gtest.h>

namespace plox {
namespace {

TEST(Utilfuns, CentresOverMainFormAndKeepsInsideScreen) {
  struct Case {
    Rect form, main;
    int screenW, screenH;
    int left, top;
  } cases[] = {
      {{0, 0, 200, 100}, {100, 100, 601, 401}, 1920, 1080, 300, 250},
      {{0, 0, 300, 300}, {1700, 900, 200, 100}, 1920, 1080, 1620, 780},  // pulled back right and bottom
      {{0, 0, 400, 300}, {-100, -100, 200, 100}, 1920, 1080, -200, -200},  // left and top not corrected
      {{0, 0, 201, 101}, {0, 0, 100, 100}, 1920, 1080, -50, 0},           // halves truncated toward zero
  };
  for (const auto& c : cases) {
    Rect r = CenterDlgWithMainForm(c.form, c.main, c.screenW, c.screenH);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.width, c.form.width);
  }
}

TEST(Utilfuns, QuestionsThroughTheSeam) {
  FakeUserDialogs fake;
  ScopedUserDialogs scoped(fake);
  fake.Plan(mrYes);
  EXPECT_TRUE(AskYesNo("Q1"));
  fake.Plan(mrNo);
  EXPECT_FALSE(AskYesNo("Q2"));
  EXPECT_EQ(AskConfirmation("Q3"), mrNo);  // default answer: No
  fake.Plan(mrCancel);
  EXPECT_EQ(AskConfirmation("Q4"), mrCancel);
  ShowInfo("I1");
  ASSERT_EQ(fake.requests.size(), 5u);
  EXPECT_EQ(fake.requests[0].buttons, DlgButtons(mbYes | mbNo));
  EXPECT_EQ(fake.requests[0].type, DlgType::Information);
  EXPECT_EQ(fake.requests[2].caption, "Confirmation");
  EXPECT_EQ(fake.requests[2].buttons, DlgButtons(mbYes | mbNo | mbCancel));
  EXPECT_EQ(fake.requests[4].buttons, DlgButtons(mbOK));
  EXPECT_EQ(fake.Texts(), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4", "I1"}));
}

TEST(Utilfuns, BatchFormAnswersDefaultsWithoutBlocking) {
  std::vector<std::string> lines;
  BatchUserDialogs batch([&](const std::string& l) { lines.push_back(l); });
  ScopedUserDialogs scoped(batch);
  EXPECT_TRUE(AskYesNo("Continue?"));
  EXPECT_EQ(AskConfirmation("Save?"), mrNo);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Confirmation: Save?");
}

TEST(Utilfuns, ButtonResults) {
  EXPECT_EQ(ResultOfButton(mbYes), 6);
  EXPECT_EQ(ResultOfButton(mbNo), 7);
  EXPECT_EQ(ResultOfButton(mbOK), 1);
  EXPECT_EQ(ResultOfButton(mbCancel), 2);
}

}  // namespace
}  // namespace plox
