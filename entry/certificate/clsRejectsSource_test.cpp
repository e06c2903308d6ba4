// The reject-source question with a scripted open-file dialog, and the illegibles question.
#include "entry/certificate/clsRejectsSource.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"

namespace plox {
namespace {

// A window whose run presses the buttons a script names.
class ScriptedRejectsView : public IRejectsSourceView {
 public:
  void Run(TRejectsSource& source) override {
    // The caption is noted before the script runs, so it is the one RunRejectsSource set.
    captions.push_back(source.Caption);
    if (press) press(source);
  }
  std::function<void(TRejectsSource&)> press;
  std::vector<std::string> captions;
};

class RejectsSourceTest : public ::testing::Test {
 protected:
  RejectsSourceTest() : scoped_(dialogs), utilities(files.CreateUtilities()) {}
  // Members are built in the order of declaration: dialogs has to precede scoped_, and files has
  // to precede utilities, because the later one of each pair is made from the earlier.
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped_;
  FakeSharedDialogs files;
  std::unique_ptr<IUtilities> utilities;
  ScriptedRejectsView view;
};

TEST_F(RejectsSourceTest, EachButtonOpensTheDataFolderForItsKindOfFile) {
  const struct {
    size_t row;
    const char* filter;
    int result;
  } cases[] = {
      {0, "VOREL200 rejects file (*.vrj)|*.vrj", 20},
      {1, "QUIL rejects file (*.qrj)|*.qrj", 21},
      {2, "QUIL input file (*.qin)|*.qin", 21},
  };
  for (const auto& c : cases) {
    files.openAnswers.push_back("/data/BATCH01.X");
    int result = 0;
    // The script holds references to locals of this round, which is sound because RunRejectsSource
    // calls it before returning.
    view.press = [&](TRejectsSource& s) { result = s.ButtonClick(c.row); };
    EXPECT_EQ(RunRejectsSource(view, *utilities, "/data", false), "/data/BATCH01.X");
    EXPECT_EQ(result, c.result);
    const TFileCmDlgInfo& asked = files.openRequests.back();
    EXPECT_EQ(asked.Filter, c.filter);
    EXPECT_EQ(asked.InitialDir, "/data");
    EXPECT_EQ(asked.Title, "Select Rejects File");
  }
  // A chosen file brings up no message box in any of the three rounds.
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(RejectsSourceRows()[0].label, std::string("VOREL200 Rejects File"));
  EXPECT_EQ(RejectsSourceRows()[2].button, std::string(".QI&N"));
}

TEST_F(RejectsSourceTest, NoFileChosenIsReportedAndGivesNoName) {
  // No open answer is queued here, so the press has to end in the message and an empty name.
  view.press = [](TRejectsSource& s) { s.ButtonClick(0); };
  EXPECT_EQ(RunRejectsSource(view, *utilities, "/data", true), "");
  ASSERT_EQ(dialogs.Texts(), std::vector<std::string>{"No rejects file selected. Action aborted."});
  // The window's own Cancel: nothing asked, nothing chosen.
  view.press = nullptr;
  EXPECT_EQ(RunRejectsSource(view, *utilities, "/data", false), "");
  // Still the one message of the first run: it comes from ButtonClick, which an unpressed window
  // never reaches.
  EXPECT_EQ(dialogs.Texts().size(), 1u);
  EXPECT_EQ(view.captions, (std::vector<std::string>{"Select source for the rejects database",
                                                     "Select source for the rejects print file"}));
}

}  // namespace
}  // namespace plox
