#include "common/base/ProgressDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "common/base/MessagePump.h"

namespace plox {
namespace {

// What a fake form saw, kept beyond the form's life.
struct Seen {
  int created = 0;
  int destroyed = 0;
  bool hiddenBeforeFree = false;
  std::vector<std::string> textLines;  // texts painted into the text line
  bool centred = false;
};

class FakeView : public ProgressViewBase {
 public:
  explicit FakeView(Seen& seen) : seen_(seen) { ++seen_.created; }
  ~FakeView() override {
    seen_.hiddenBeforeFree = !Visible();
    ++seen_.destroyed;
  }
  double elapsed = 0.5;

 protected:
  double ElapsedSinceStart() const override { return elapsed; }
  void PaintTextLine(const std::string& text) override { seen_.textLines.push_back(text); }
  void PaintCentre() override { seen_.centred = true; }

 private:
  Seen& seen_;
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgressViewFactory([this] { return std::make_unique<FakeView>(seen); });
    SetProcessMessagesHook([this] { ++pumped; });
  }
  void TearDown() override {
    SetProgressViewFactory({});
    SetProcessMessagesHook({});
  }
  ProgressViewBase& View() { return *static_cast<ProgressViewBase*>(ProgressDlg()); }

  Seen seen;
  int pumped = 0;
};

TEST_F(ProgressTest, NothingHappensBeforeExecuteOrWithoutAForm) {
  TProgressDialog progress;
  progress.setPosition(50);
  progress.setProgressText("Reading");
  EXPECT_FALSE(progress.Cancelled());
  EXPECT_EQ(seen.created, 0);
  EXPECT_EQ(pumped, 0);

  SetProgressViewFactory({});  // batch mode: no form can be made
  EXPECT_FALSE(progress.Execute());
  EXPECT_EQ(ProgressDlg(), nullptr);
}

TEST_F(ProgressTest, ExecuteHandsTheSettingsToTheForm) {
  TProgressDialog progress;
  progress.SetProgressTitle("Processing ABCDEFG");
  progress.SetCenterOnMainForm(true);
  progress.SetProgressTextVisible(true);
  progress.SetEndPosition(200);
  ASSERT_TRUE(progress.Execute());
  ASSERT_NE(ProgressDlg(), nullptr);
  EXPECT_EQ(View().Caption(), "Processing ABCDEFG");
  EXPECT_EQ(View().MinValue(), 0);
  EXPECT_EQ(View().MaxValue(), 200);
  EXPECT_EQ(View().GetPosition(), 0);
  EXPECT_EQ(View().Style(), 1);  // percent gauge
  EXPECT_EQ(View().FillColor(), TProgressDialog::clBlue);
  EXPECT_TRUE(View().ShowText());
  EXPECT_TRUE(View().CenterOnMainForm());
  EXPECT_TRUE(seen.centred);
  EXPECT_TRUE(View().Visible());
  EXPECT_EQ(progress.TextColor(), TProgressDialog::clWhite);  // kept with the component, not handed over

  // A second Execute replaces the form: one form at a time.
  ASSERT_TRUE(progress.Execute());
  EXPECT_EQ(seen.created, 2);
  EXPECT_EQ(seen.destroyed, 1);
}

TEST_F(ProgressTest, CancelIsSeenAtTheNextPosition) {
  TProgressDialog progress;
  ASSERT_TRUE(progress.Execute());
  progress.setPosition(10);
  View().Cancel();  // the Cancel button
  EXPECT_FALSE(View().Visible());
  EXPECT_FALSE(progress.Cancelled());
  progress.setPosition(11);
  EXPECT_TRUE(progress.Cancelled());
  progress.setPosition(12);
  EXPECT_TRUE(progress.Cancelled());
  progress.setPosition(0);  // a new start clears the cancel state and shows the form again
  EXPECT_FALSE(progress.Cancelled());
  EXPECT_TRUE(View().Visible());
  EXPECT_EQ(progress.Position(), 0);  // the stored value is never changed by a move
}

TEST_F(ProgressTest, PositionNinetyNineHidesAndFreesTheForm) {
  TProgressDialog progress;
  ASSERT_TRUE(progress.Execute());
  progress.setPosition(98);
  View().Cancel();
  progress.setPosition(99);
  EXPECT_EQ(ProgressDlg(), nullptr);
  EXPECT_EQ(seen.destroyed, 1);
  EXPECT_TRUE(seen.hiddenBeforeFree);
  EXPECT_TRUE(progress.Cancelled());  // keeps its last value
  const int before = pumped;
  progress.setPosition(100);
  EXPECT_EQ(pumped, before);
  EXPECT_EQ(seen.created, 1);
}

TEST_F(ProgressTest, TextIsHandedOverAndMessagesProcessedOnlyWhenItChanges) {
  TProgressDialog progress;
  progress.SetProgressTextVisible(true);
  ASSERT_TRUE(progress.Execute());
  seen.textLines.clear();
  int before = pumped;
  progress.setProgressText("Record 1");
  EXPECT_EQ(pumped, before + 1);
  progress.setProgressText("Record 1");
  EXPECT_EQ(pumped, before + 1);
  progress.setProgressText("Record 2");
  EXPECT_EQ(pumped, before + 2);
  EXPECT_EQ(seen.textLines, (std::vector<std::string>{"Record 1", "Record 2"}));
  EXPECT_EQ(View().Text(), "Record 2");

  before = pumped;
  progress.setPosition(5);  // every move processes messages
  progress.setPosition(5);
  EXPECT_EQ(pumped, before + 2);
}

TEST_F(ProgressTest, EstimatedTimeKeepsTheTextLine) {
  TProgressDialog progress;
  progress.SetShowEstTime(true);
  progress.SetProgressTextVisible(true);
  ASSERT_TRUE(progress.Execute());
  seen.textLines.clear();
  progress.setPosition(1);
  progress.setProgressText("Record 1");  // kept, not shown
  EXPECT_EQ(View().Text(), "Record 1");
  static_cast<FakeView&>(View()).elapsed = 9;  // only the first step is measured
  progress.setPosition(50);
  progress.setPosition(98);
  EXPECT_EQ(seen.textLines, (std::vector<std::string>{"Seconds remaining: 49.50", "Seconds remaining: 25.00",
                                                      "Seconds remaining: 1.00"}));
}

TEST(ProgressViewRules, RemainingTimeText) {
  struct Case {
    double firstStep;
    int position;
    const char* text;
  };
  const Case cases[] = {
      {0.5, 1, "Seconds remaining: 49.50"},
      {2.0, 1, "Minutes remaining: 198.00"},
      {2.0, 99, "Seconds remaining: 0.00"},   // the last step counts as none left
      {60.0, 99, "Minutes remaining: 0.00"},  // the label is chosen before that
  };
  struct Timed : ProgressViewBase {
    double step = 0;
    double ElapsedSinceStart() const override { return step; }
  };
  for (const Case& c : cases) {
    Timed view;
    view.step = c.firstStep;
    view.RemainingTimeText(1);
    EXPECT_EQ(view.RemainingTimeText(c.position), c.text) << c.firstStep << " " << c.position;
  }
  Timed never;
  EXPECT_EQ(never.RemainingTimeText(40), "Seconds remaining: 0.00");
}

// The label turns from seconds to minutes at an estimate of 59, not above it.
TEST(ProgressViewRules, TheLabelIsMinutesFromAnEstimateOf59On) {
  struct Timed : ProgressViewBase {
    double ElapsedSinceStart() const override { return 1.0; }
  };
  const std::pair<int, const char*> cases[] = {
      {41, "Minutes remaining: 59.00"},  // 59 steps of one second left
      {42, "Seconds remaining: 58.00"},
      {40, "Minutes remaining: 60.00"},
  };
  for (const auto& [position, text] : cases) {
    Timed view;
    view.RemainingTimeText(1);
    EXPECT_EQ(view.RemainingTimeText(position), text) << position;
  }
}

TEST_F(ProgressTest, EndOfTheComponentClosesTheForm) {
  {
    TProgressDialog progress;
    ASSERT_TRUE(progress.Execute());
    EXPECT_TRUE(View().Visible());
  }
  EXPECT_EQ(ProgressDlg(), nullptr);
  EXPECT_EQ(seen.destroyed, 1);
}

}  // namespace
}  // namespace plox
