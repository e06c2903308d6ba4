#include "entry/app/clsMainWindowState.h"

#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"
#include "entry/app/FileDialogSpec.h"

namespace plox {
namespace {

class FakeController : public IShellController {
 public:
  std::string Title() const override { return "OmniVOREL"; }
  std::string Version() const override { return "2010.10"; }
  bool CoderStatActive() const override { return coderStat; }
  bool FileIsOpen() const override { return open; }
  long LiveCertificateCount() const override { return live; }
  std::string CurrentFileName() const override { return fileName; }
  void MainWindowClosing() override { events->push_back("controller"); }

  bool coderStat = false;
  bool open = false;
  long live = 0;
  std::string fileName;
  std::vector<std::string>* events = &ownEvents;
  std::vector<std::string> ownEvents;
};

TEST(MainWindowState, StartsWithTitleStateOneAndStatusTexts) {
  FakeController controller;
  TMainWindowState state(controller);
  state.Created();
  state.Shown();
  EXPECT_EQ(state.Caption(), "OmniVOREL");
  EXPECT_FALSE(state.Menu().Enabled("FileClose"));
  EXPECT_TRUE(state.Menu().Enabled("FileDelete"));
  EXPECT_FALSE(state.Menu().Enabled("ReportsMenu"));
  EXPECT_EQ(state.Panels()[0], "F1-Help");
  EXPECT_EQ(state.Panels()[1], "");
  EXPECT_EQ(state.Panels()[2], "Coder Statistics Off");
  EXPECT_EQ(state.VersionText(), "Version: 2010.10");
  EXPECT_TRUE(state.FirstActivation());
  EXPECT_TRUE(state.ExternalCauseProcessingOn());

  controller.coderStat = true;
  state.Shown();
  EXPECT_EQ(state.Panels()[2], "Coder Statistics On");
  EXPECT_TRUE(state.Menu().Enabled("ReportsMenu"));
  EXPECT_TRUE(state.Menu().Enabled("ReportsCoder"));
}

TEST(MainWindowState, ReopenedBatchShowsInCaptionAndMenu) {
  FakeController controller;
  controller.open = true;
  controller.fileName = "/data/AL10001.DBF";
  controller.live = 3;
  TMainWindowState state(controller);
  EXPECT_EQ(state.Caption(), "OmniVOREL-/data/AL10001.DBF");
  EXPECT_TRUE(state.Menu().Enabled("FileExport"));
  controller.live = 0;
  state.SetMenuStateByCount();
  EXPECT_FALSE(state.Menu().Enabled("FileExport"));
  EXPECT_TRUE(state.Menu().Enabled("FileClose"));
}

TEST(MainWindowState, CaptionRules) {
  FakeController controller;
  TMainWindowState state(controller);
  EXPECT_FALSE(state.UpdateCaption(""));
  EXPECT_TRUE(state.UpdateCaption("/data/AL10001.DBF"));
  EXPECT_EQ(state.Caption(), "OmniVOREL-/data/AL10001.DBF");
  EXPECT_FALSE(state.UpdateCaption("/data/AL10001.DBF"));
  EXPECT_TRUE(state.UpdateCaption(""));
  EXPECT_EQ(state.Caption(), "OmniVOREL");
}

TEST(MainWindowState, WindowKeys) {
  FakeController controller;
  TMainWindowState state(controller);
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  EXPECT_EQ(state.HandleKey(ShellKey::Escape), KeyEffect::Close);
  EXPECT_EQ(state.HandleKey(ShellKey::AltF4), KeyEffect::Close);

  // Query letters twice: one message, and off again.
  state.HandleKey(ShellKey::CtrlAltL);
  EXPECT_TRUE(state.QueryLettersOn());
  state.HandleKey(ShellKey::CtrlAltL);
  EXPECT_FALSE(state.QueryLettersOn());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Query Letters are now turned ON!"});

  state.HandleKey(ShellKey::CtrlAltE);
  EXPECT_TRUE(state.ExternProcLblVisible());
  EXPECT_FALSE(state.ExternalCauseProcessingOn());
  state.HandleKey(ShellKey::CtrlAltE);
  EXPECT_TRUE(state.ExternalCauseProcessingOn());
  state.SetExternalCauseSeen(true);
  EXPECT_FALSE(state.ExternalCauseProcessingOn());

  for (ShellKey k : {ShellKey::CtrlAltQ, ShellKey::CtrlShiftM, ShellKey::Other}) {
    EXPECT_EQ(state.HandleKey(k), KeyEffect::None);
  }
  EXPECT_EQ(dialogs.Texts().size(), 1u);
}

TEST(MainWindowState, UserIdPrompt) {
  struct Case {
    const char* what;
    bool coderStat;
    std::vector<std::optional<std::string>> answers;  // the dialog's results in turn
    std::vector<int> exitAnswers;                     // the exit question's answers in turn
    TMainWindowState::PromptResult expected;
    std::string userId;
    bool externOff;
    int prompts;
  } cases[] = {
      {"coder statistics off", false, {}, {}, TMainWindowState::PromptResult::NotDue, "", false, 0},
      {"an ID", true, {"AB12"}, {}, TMainWindowState::PromptResult::Accepted, "AB12", false, 1},
      {"the reserved ID", true, {"QZWRAL"}, {}, TMainWindowState::PromptResult::Accepted, "QZWRAL", true, 1},
      {"cancel, stay, then an ID", true, {std::nullopt, "CODER1"}, {mrNo},
       TMainWindowState::PromptResult::Accepted, "CODER1", false, 2},
      {"cancel and exit", true, {std::nullopt}, {mrYes}, TMainWindowState::PromptResult::Exit, "", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeController controller;
    controller.coderStat = c.coderStat;
    TMainWindowState state(controller);
    state.Created();
    FakeUserDialogs dialogs;
    for (int a : c.exitAnswers) dialogs.Plan(a);
    ScopedUserDialogs scoped(dialogs);
    std::size_t asked = 0;
    auto result = state.PromptUserId([&]() -> std::optional<std::string> {
      return asked < c.answers.size() ? c.answers[asked++] : std::optional<std::string>("EXTRA");
    });
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(asked, static_cast<std::size_t>(c.prompts));
    EXPECT_EQ(state.UserId(), c.userId);
    EXPECT_EQ(state.Panels()[1], c.userId.empty() ? "" : "User ID: " + c.userId);
    EXPECT_EQ(state.ExternProcLblVisible(), c.externOff);
    EXPECT_EQ(dialogs.Texts().size(), c.exitAnswers.size());
    for (const auto& t : dialogs.Texts()) EXPECT_EQ(t, kExitQuestion);
    // Once answered, the prompt is not due again.
    EXPECT_EQ(state.PromptUserId([] { return std::optional<std::string>("X"); }),
              TMainWindowState::PromptResult::NotDue);
  }
}

TEST(MainWindowState, ClearingTheUserIdSwitchesExternalCausesBackOn) {
  FakeController controller;
  controller.coderStat = true;
  TMainWindowState state(controller);
  state.Created();
  state.PromptUserId([] { return std::optional<std::string>("QZWRAL"); });
  EXPECT_FALSE(state.ExternalCauseProcessingOn());
  state.ClearUserId();
  EXPECT_TRUE(state.ExternalCauseProcessingOn());
  EXPECT_EQ(state.Panels()[1], "");
}

TEST(MainWindowState, CloseQuestionRunsTheCloseStepsOnYesOnly) {
  std::vector<std::string> events;
  FakeController controller;
  controller.events = &events;
  TMainWindowState state(controller);
  state.AddCloseStep([&] { events.push_back("dictionary"); });
  FakeUserDialogs dialogs;
  dialogs.Plan(mrNo);
  dialogs.Plan(mrYes);
  ScopedUserDialogs scoped(dialogs);
  EXPECT_FALSE(state.CloseQuery());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(state.CloseQuery());
  EXPECT_EQ(events, (std::vector<std::string>{"controller", "dictionary"}));
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{kExitQuestion, kExitQuestion}));
  EXPECT_EQ(dialogs.requests[0].buttons, mbYes | mbNo);
}

TEST(MainWindowState, LongCommandFrameDisablesTheMenus) {
  FakeController controller;
  TMainWindowState state(controller);
  state.BeginLongCommand();
  EXPECT_TRUE(state.LongCommandRunning());
  EXPECT_FALSE(state.Menu().Enabled("FileMenu"));
  EXPECT_FALSE(state.Menu().Enabled("ToolsOptions"));
  state.EndLongCommand();
  EXPECT_FALSE(state.LongCommandRunning());
}

TEST(MainWindowState, ScreenScaling) {
  struct Case {
    int width, percent, panel;
  } cases[] = {{800, 125, 200}, {1024, 160, 256}, {1152, 180, 288}, {1280, 200, 320},
               {1600, 250, 400}, {1366, 0, 160}, {1920, 0, 160}, {640, 0, 160}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenScalePercent(c.width), c.percent) << c.width;
    EXPECT_EQ(ScaledPanelWidth(kStatusPanelWidth, c.percent), c.panel) << c.width;
  }
  EXPECT_EQ(ScaledPanelWidth(161, 125), 201);  // truncated
}

TEST(MainWindowState, UserIdNeedsMoreThanBlanks) {
  EXPECT_FALSE(UserIdAccepted(""));
  EXPECT_FALSE(UserIdAccepted("   "));
  EXPECT_TRUE(UserIdAccepted(" A"));
}

TEST(FileDialogSpec, FiltersMatchEveryLetterCase) {
  auto parts = SplitDialogFilter(ImportDialogSpec().filter);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].description, "ASCII File (*.e10)");
  EXPECT_EQ(parts[0].patterns, std::vector<std::string>{"*.[eE]10"});
  EXPECT_EQ(parts[1].patterns, std::vector<std::string>{"*"});
  auto merge = SplitDialogFilter(MergeDialogSpec().filter);
  ASSERT_EQ(merge.size(), 1u);
  EXPECT_EQ(merge[0].patterns, std::vector<std::string>{"???????.[dD][bB][fF]"});
  EXPECT_EQ(SplitDialogFilter("A|*.a;*.b|dangling").size(), 1u);
  EXPECT_EQ(SplitDialogFilter("A|*.a;*.b|dangling")[0].patterns.size(), 2u);
  EXPECT_TRUE(SplitDialogFilter("").empty());
}

}  // namespace
}  // namespace plox
