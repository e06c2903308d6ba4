// The rules of the QC sample dialog that need no batch program: the refused parameters, the
// moves and padding of the edits, the keys, All over a fixture table, and the runner seam.
#include "entry/batchfiles/QCSampleRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"

namespace plox {
namespace {

// A host that records what the rules ask of the program.
class RecordingHost : public IQCSampleHost {
 public:
  TVorelFile* MainFile() override { return main; }
  TVorelFile* AIFile() override { return nullptr; }
  bool SelectQCSample(const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&) override {
    // The call is recorded without its arguments and answers false, so a test that gets this far
    // follows the path on which GetBtnClick draws no sample.
    calls.push_back("select");
    return false;
  }
  std::set<std::string>& Selection() override { return selection; }
  bool OpenBatch(const std::string& path) override {
    // The path is stored with the word, so one comparison of calls checks the order of the host
    // calls and the path handed over.
    calls.push_back("open " + path);
    return true;
  }
  void CloseBatch() override { calls.push_back("close"); }
  HeaderRecord& CurrentHeader() override { return header; }
  bool EditHeaderInformation() override { return false; }
  void LogAction(const std::string& text) override { calls.push_back("log " + text); }
  std::string DataFolder() const override { return "/nowhere"; }

  // Stays null unless a test points it at a table of its own; that table is a local of the test
  // and must outlive the rules' calls on it.
  TVorelFile* main = nullptr;
  std::set<std::string> selection;
  HeaderRecord header;
  std::vector<std::string> calls;
};

// Members are built in the order declared and destroyed in reverse, so dialogs must stand before
// scoped_, which takes it in the constructor and has to end before it does.
class QCSampleRulesTest : public ::testing::Test {
 protected:
  QCSampleRulesTest() : scoped_(dialogs) {}
  TestFolder dir;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped_;
  RecordingHost host;
};

// Each row gives the four texts, then the expected message, the edit to focus and the range texts
// afterwards. With two texts missing, as in the third row, the focus goes to the first of them in
// tab order. Blanks count as missing and stay as typed, and a skip interval of 0 is refused in any
// width. A beginning above its end, 000300 against 000200, empties both edits.
TEST_F(QCSampleRulesTest, RefusedParametersKeepTheDialogOpen) {
  struct Case {
    const char *begin, *end, *start, *skip;
    const char* message;
    QCControl focus;
    const char *begAfter, *endAfter;
  };
  const Case cases[] = {
      {"", "000200", "5", "10", kQCParametersMissing, QCControl::BegEdit, "", "000200"},
      {"000100", "  ", "5", "10", kQCParametersMissing, QCControl::EndEdit, "000100", "  "},
      {"000100", "", "", "10", kQCParametersMissing, QCControl::EndEdit, "000100", ""},
      {"000100", "000200", " ", "10", kQCParametersMissing, QCControl::StartEdit, "000100", "000200"},
      {"000100", "000200", "5", "", kQCParametersMissing, QCControl::SkipEdit, "000100", "000200"},
      {"000100", "000200", "5", "0", kQCParametersMissing, QCControl::SkipEdit, "000100", "000200"},
      {"000100", "000200", "5", "000000", kQCParametersMissing, QCControl::SkipEdit, "000100", "000200"},
      {"000300", "000200", "5", "10", kQCBeginAfterEnd, QCControl::BegEdit, "", ""},
  };
  for (const Case& c : cases) {
    TQCSampleRules rules(host, CertRecord());
    rules.begText = c.begin, rules.endText = c.end, rules.startText = c.start, rules.skipText = c.skip;
    // The fake dialogs are shared by all rows, so requests of the row before must go or the
    // comparison with a single message would fail.
    dialogs.requests.clear();
    QCControl focus = QCControl::None;
    EXPECT_EQ(rules.GetBtnClick(focus), TQCSampleRules::Outcome::Stay) << c.begin << "|" << c.end << "|" << c.skip;
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(rules.begText, c.begAfter);
    EXPECT_EQ(rules.endText, c.endAfter);
  }
  // Checked once after all rows: a refusal comes before the selection, before the batch is closed
  // and before a busy form is shown. The main file is null here, so these paths must also do
  // without it.
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(dialogs.busy.empty());
}

// The parameters pass the checks but the host's selection answers false. GetBtnClick must then
// answer Cancel and leave the program with the batch it had before.
TEST_F(QCSampleRulesTest, NoStartReopensTheSourceBatchWithoutAMessage) {
  xbase::Code4 code;
  TVorelFile main(code, "QCRULE1.DBF", dir.path(), kMainFile);
  host.main = &main;
  // Drops whatever opening the table may have asked, so that the emptiness check below speaks of
  // GetBtnClick alone.
  dialogs.requests.clear();
  TQCSampleRules rules(host, CertRecord());
  rules.begText = "000001", rules.endText = "000009", rules.startText = "1", rules.skipText = "2";
  QCControl focus = QCControl::None;
  EXPECT_EQ(rules.GetBtnClick(focus), TQCSampleRules::Outcome::Cancel);
  EXPECT_TRUE(dialogs.requests.empty());
  const std::string path = (dir.path() / "QCRULE1.DBF").string();
  // The order matters: the selection runs over the open batch, which is then closed and opened
  // again by the path kept in SourcePath().
  EXPECT_EQ(host.calls, (std::vector<std::string>{"select", "close", "open " + path}));
  EXPECT_EQ(rules.SourcePath(), path);
  // An ASSERT because busy[0] is read next, which a list without entries would not allow.
  ASSERT_EQ(dialogs.busy.size(), 2u);
  EXPECT_EQ(dialogs.busy[0].caption, kQCGeneratingCaption);
  EXPECT_EQ(dialogs.busy[0].text, kQCGeneratingText);
}

TEST_F(QCSampleRulesTest, EditsMoveOnAtSixCharactersAndArePadded) {
  TQCSampleRules rules(host, CertRecord());
  const struct {
    QCControl edit;
    QCControl next;
  } moves[] = {{QCControl::BegEdit, QCControl::EndEdit},
               {QCControl::EndEdit, QCControl::StartEdit},
               {QCControl::StartEdit, QCControl::SkipEdit},
               {QCControl::SkipEdit, QCControl::GetBtn}};
  for (const auto& m : moves) {
    // Five characters keep the focus where it is; the sixth moves it on.
    rules.TextOf(m.edit) = "12345";
    EXPECT_EQ(rules.EditChange(m.edit), QCControl::None);
    rules.TextOf(m.edit) = "123456";
    EXPECT_EQ(rules.EditChange(m.edit), m.next);
  }
  struct Pad {
    QCControl edit;
    const char* typed;
    const char* left;
  };
  // Only the two range edits are padded: 42 becomes 000042 and 1234 becomes 001234. Empty and
  // all-blank texts stay as they are, so GetBtnClick can still report them as missing, and the
  // start digits and skip interval keep their typed width.
  const Pad pads[] = {
      {QCControl::BegEdit, "42", "000042"},  {QCControl::EndEdit, "1234", "001234"},
      {QCControl::BegEdit, "", ""},          {QCControl::BegEdit, "   ", "   "},
      {QCControl::EndEdit, "000007", "000007"}, {QCControl::StartEdit, "5", "5"},
      {QCControl::SkipEdit, "10", "10"},
  };
  for (const Pad& p : pads) {
    rules.TextOf(p.edit) = p.typed;
    rules.EditExit(p.edit);
    EXPECT_EQ(rules.TextOf(p.edit), p.left) << p.typed;
  }
  EXPECT_EQ(TQCSampleRules::KeyMove(QCKey::Enter), QCKeyMove::Next);
  EXPECT_EQ(TQCSampleRules::KeyMove(QCKey::Down), QCKeyMove::Next);
  EXPECT_EQ(TQCSampleRules::KeyMove(QCKey::Tab), QCKeyMove::Next);
  EXPECT_EQ(TQCSampleRules::KeyMove(QCKey::Up), QCKeyMove::Previous);
  EXPECT_EQ(TQCSampleRules::KeyMove(QCKey::Other), QCKeyMove::None);
}

TEST_F(QCSampleRulesTest, AllTakesTheRangeOfTheBatch) {
  xbase::Code4 code;
  TVorelFile main(code, "QCRULE2.DBF", dir.path(), kMainFile);
  // Appended out of order on purpose: in the order of appending, the range would run from 000170
  // to 000099.
  for (const char* cert : {"000170", "000012", "000099"}) {
    CertRecord r;
    r.certNumber = cert;
    ASSERT_EQ(main.Append(r), 0);
  }
  // With this tag selected the rows are read by certificate number, which gives 000012 as the
  // first and 000170 as the last.
  main.SelectTag(1);
  host.main = &main;
  CertRecord controllerRecord;
  // A number found in no row, so a write through to the caller's record would show.
  controllerRecord.certNumber = "000555";
  TQCSampleRules rules(host, controllerRecord);
  EXPECT_EQ(rules.AllBtnClick(), QCControl::StartEdit);
  EXPECT_EQ(rules.begText, "000012");
  EXPECT_EQ(rules.endText, "000170");
  // Its own record holds the first row again; the controller's record is untouched.
  EXPECT_EQ(rules.Record().certNumber, "000012");
  EXPECT_EQ(controllerRecord.certNumber, "000555");
}

// The order of the steps counts: the first call must run while no runner is set, and the second
// shows that the runner's answer is passed on unchanged.
TEST_F(QCSampleRulesTest, WithoutAFormTheDialogAnswersCancel) {
  TQCSampleRules rules(host, CertRecord());
  EXPECT_EQ(RunQCSampleDialog(rules), mrCancel);
  SetQCSampleDialogRunner([](TQCSampleRules&) { return int(mrOk); });
  EXPECT_EQ(RunQCSampleDialog(rules), mrOk);
  // The runner is set through a free function and outlasts this test's objects; clearing it keeps
  // later tests in the same process from getting mrOk.
  SetQCSampleDialogRunner({});
}

}  // namespace
}  // namespace plox
