// The rules of the .QRJ dialog: the state list from either state file or neither, the numeric
// test, the state look-ups while typing and on leaving the edit, adding and removing
// certificates, and Build through its refusals, its name loop, a failed write and a golden file.
#include "entry/batchfiles/BuildQrjRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

// Zarland and Quibble Bay have different values in the two numeric columns, so a mix-up of those
// columns would show.
constexpr const char* kStates03 = "ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n";
// Plain LF line ends, and another name for ZA, so that a test can tell which of the two files was
// read.
constexpr const char* kStatesOld = "ZA51Zarland (old list)\nMO22Moravel\n";

// Gives each test its own data and table folders and puts fakes in place of the message and
// file-name dialogs. The fakes are shared by all rules objects a test makes, so their recorded
// requests pile up until the test clears them.
class BuildQrjTest : public ::testing::Test {
 protected:
  BuildQrjTest() {
    fs::create_directories(data());
    fs::create_directories(tables());
  }
  fs::path data() const { return dir.path() / "Data"; }
  fs::path tables() const { return dir.path() / "Tables"; }

  // Rules over the fixture's folders with a States03.txt, and a picker that answers `picks`.
  TBuildQrjRules& Rules() {
    EXPECT_TRUE(WriteFileAtomically(tables() / "States03.txt", kStates03));
    // Each call replaces the former rules, so texts and certificates entered before it are gone.
    rules.emplace(data().string(), tables().string());
    EXPECT_TRUE(rules->FormCreate());
    // The lambda works on the fixture's own members, so a test can change picks after the picker
    // has been set.
    rules->SetStatePicker([this]() -> std::optional<TBuildQrjRules::PickedState> {
      ++pickerShown;
      // Running out of planned picks counts as a cancel, and the showing has been counted by then.
      if (picks.empty()) return std::nullopt;
      auto pick = picks.front();
      picks.erase(picks.begin());
      return pick;
    });
    return *rules;
  }

  TestFolder dir;
  FakeUserDialogs dialogs;
  // Declared after the fake it refers to, and so destroyed before it; the same holds for the pair
  // below.
  ScopedUserDialogs scopedDialogs{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
  std::optional<TBuildQrjRules> rules;
  std::vector<std::optional<TBuildQrjRules::PickedState>> picks;
  int pickerShown = 0;
};

// The same list object is filled three times, which also shows that a load leaves nothing of the
// one before.
TEST_F(BuildQrjTest, TheStateListFromEitherFileOrNeither) {
  // States03.txt, found in any letter case, and its columns.
  ASSERT_TRUE(WriteFileAtomically(tables() / "STATES03.TXT", kStates03));
  // With both files present, the States03 source below proves which one is preferred.
  ASSERT_TRUE(WriteFileAtomically(tables() / "States.txt", kStatesOld));
  QrjStateList list;
  ASSERT_TRUE(list.Load(tables().string()));
  EXPECT_EQ(list.source, QrjStateList::Source::States03);
  EXPECT_EQ(list.alphaCodes, (std::vector<std::string>{"ZA", "QB", "XY"}));
  EXPECT_EQ(list.names, (std::vector<std::string>{"Zarland", "Quibble Bay", "Xyland"}));
  EXPECT_EQ(list.oldCodes, (std::vector<std::string>{"01", "02", "13"}));
  EXPECT_EQ(list.fipsCodes, (std::vector<std::string>{"51", "07", "13"}));
  EXPECT_EQ(list.Find("qb"), std::optional<size_t>(1));
  EXPECT_EQ(list.Find(""), std::nullopt);

  // Without it, States.txt with its own columns.
  fs::remove(tables() / "STATES03.TXT");
  ASSERT_TRUE(list.Load(tables().string()));
  EXPECT_EQ(list.source, QrjStateList::Source::States);
  EXPECT_EQ(list.alphaCodes, (std::vector<std::string>{"ZA", "MO"}));
  EXPECT_EQ(list.names, (std::vector<std::string>{"Zarland (old list)", "Moravel"}));
  EXPECT_EQ(list.oldCodes, (std::vector<std::string>{"51", "22"}));

  // Neither: the message, and the dialog closes when painted.
  fs::remove(tables() / "States.txt");
  // A fresh object, since its source must still be None when the load fails.
  TBuildQrjRules none(data().string(), tables().string());
  EXPECT_FALSE(none.FormCreate());
  EXPECT_TRUE(none.CloseWhenPainted());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kQrjStatesNotFound});

  // Short lines give short entries.
  list.LoadText("Z\r\nAB01\r\n\r\n", QrjStateList::Source::States03);
  // "Z" is kept as a one-letter code, "AB01" ends before the name column, and the blank line still
  // takes a row. The final line end adds no fourth row.
  EXPECT_EQ(list.alphaCodes, (std::vector<std::string>{"Z", "AB", ""}));
  EXPECT_EQ(list.names, (std::vector<std::string>{"", "", ""}));
}

TEST_F(BuildQrjTest, IsNumeric) {
  // Blanks pass anywhere, so "3 6" is numeric, while the sign in "-1" is not.
  const std::pair<const char*, bool> cases[] = {{"", true},   {"  ", true}, {"36", true},  {"3 6", true},
                                                {"3a", false}, {"ZA", false}, {"-1", false}, {"?", false}};
  for (const auto& [text, numeric] : cases) EXPECT_EQ(TBuildQrjRules::IsNumeric(text), numeric) << text;
}

// Each case gives the text and caret as they stand after a keystroke, with the picker's answer
// should it open.
TEST_F(BuildQrjTest, StateLookUpWhileTyping) {
  struct Case {
    const char* what;
    const char* text;
    size_t caret;
    // No value means a cancel where the picker is shown; where pickers is 0 it is not used.
    std::optional<TBuildQrjRules::PickedState> pick;
    QrjControl focus;
    const char *textAfter, *label;
    int pickers;
    std::vector<std::string> messages;
  };
  const std::string refused36 = std::string("36") + kQrjNotValidState;
  const std::string refusedQQ = std::string("QQ") + kQrjNotValidState;
  const Case cases[] = {
      {"one letter typed", "Q", 1, std::nullopt, QrjControl::None, "Q", "", 0, {}},
      {"a code found", "QB", 2, std::nullopt, QrjControl::CertificateEdit, "QB", "Quibble Bay", 0, {}},
      {"found without regard to letter case", "qb", 2, std::nullopt, QrjControl::CertificateEdit, "qb", "Quibble Bay", 0, {}},
      {"a second letter typed before the first", "QB", 1, std::nullopt, QrjControl::None, "QB", "", 0, {}},
      {"a question mark opens the picker", "?", 1, TBuildQrjRules::PickedState{"XY", "Xyland"},
       QrjControl::CertificateEdit, "XY", "Xyland", 1, {}},
      {"a blank and a question mark", " ?", 2, std::nullopt, QrjControl::StateEdit, "", "", 1, {}},
      {"a numeric code is refused and the picker opens", "36", 2, TBuildQrjRules::PickedState{"ZA", "Zarland"},
       QrjControl::CertificateEdit, "ZA", "Zarland", 1, {refused36}},
      {"an unknown code, the picker cancelled", "QQ", 2, std::nullopt, QrjControl::StateEdit, "", "", 1, {refusedQQ}},
  };
  for (const Case& c : cases) {
    TBuildQrjRules& r = Rules();
    // The fake outlives the rules of one case, so messages of the case before would be counted
    // here.
    dialogs.requests.clear();
    pickerShown = 0;
    // Assigning drops a pick that the case before left unused.
    picks = {c.pick};
    r.stateText = c.text;
    r.stateLabel = "old label";
    EXPECT_EQ(r.StateEditChange(c.caret), c.focus) << c.what;
    EXPECT_EQ(r.stateText, c.textAfter) << c.what;
    // With the answer None the method returned before it touched the label; the case's own label
    // is not compared then.
    if (c.focus == QrjControl::None) {
      EXPECT_EQ(r.stateLabel, "old label") << c.what;
    } else {
      EXPECT_EQ(r.stateLabel, c.label) << c.what;
    }
    EXPECT_EQ(pickerShown, c.pickers) << c.what;
    EXPECT_EQ(dialogs.Texts(), c.messages) << c.what;
  }
  // The last case is a refused code, so a request is recorded; the check keeps back() from reading
  // an empty list.
  ASSERT_FALSE(dialogs.requests.empty());
  EXPECT_EQ(dialogs.requests.back().type, DlgType::Information);
}

// Covers three outcomes: a blank edit may be left, an incomplete code holds the focus with its
// text and label kept, and a refused code empties both.
TEST_F(BuildQrjTest, StateCheckOnLeavingTheEdit) {
  struct Case {
    const char* text;
    QrjControl focus;
    const char *textAfter, *label;
    bool refused;
  };
  const Case cases[] = {
      {"", QrjControl::None, "", "", false},       {"  ", QrjControl::None, "  ", "", false},
      {"Z", QrjControl::StateEdit, "Z", "old", false}, {"XY", QrjControl::None, "XY", "Xyland", false},
      {"36", QrjControl::StateEdit, "", "", true}, {"7", QrjControl::StateEdit, "", "", true},
      {"QQ", QrjControl::StateEdit, "", "", true},
  };
  for (const Case& c : cases) {
    TBuildQrjRules& r = Rules();
    dialogs.requests.clear();
    r.stateText = c.text;
    r.stateLabel = "old";
    EXPECT_EQ(r.StateEditExit(), c.focus) << c.text;
    EXPECT_EQ(r.stateText, c.textAfter) << c.text;
    EXPECT_EQ(r.stateLabel, c.label) << c.text;
    // At most one message per case: leaving the edit does not open the picker after a refusal, as
    // typing does.
    EXPECT_EQ(dialogs.requests.size(), c.refused ? 1u : 0u) << c.text;
  }
  // A one-digit code is written in two digits before it is refused.
  TBuildQrjRules& r = Rules();
  dialogs.requests.clear();
  r.stateText = "7";
  r.StateEditExit();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{std::string("07") + kQrjNotValidState});
}

// The entries go into one list in turn, so each count includes the numbers before it.
TEST_F(BuildQrjTest, AddingAndRemovingCertificates) {
  TBuildQrjRules& r = Rules();
  // "0" and "000000" both come to six zeros, which is no number, so the count stays at 2. The last
  // entry repeats the first one in its padded form.
  const std::pair<const char*, size_t> entries[] = {{"1234", 1}, {"1 2", 2}, {"0", 2}, {"", 2}, {"000000", 2},
                                                    {" 99999", 3}, {"001234", 3}};
  for (const auto& [typed, count] : entries) {
    r.certificateText = typed;
    EXPECT_EQ(r.CertificateEnter(), QrjControl::CertificateEdit) << typed;
    EXPECT_EQ(r.certificateText, "") << typed;
    EXPECT_EQ(r.Certificates().size(), count) << typed;
  }
  EXPECT_EQ(r.Certificates(), (std::set<std::string>{"000012", "001234", "099999"}));
  // One message in all, for the repeated number; zeros and an empty entry are passed over
  // silently.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kQrjAlreadyInList});
  EXPECT_EQ(r.CountText(), "3 Certificates");
  r.RemoveCertificate("001234");
  EXPECT_EQ(r.CountText(), "2 Certificates");
}

TEST_F(BuildQrjTest, BuildThroughItsRefusalsAndTheNameLoop) {
  TBuildQrjRules& r = Rules();
  QrjControl focus = QrjControl::None;
  // Both state and certificates are missing at first, so the focus shows that the state is checked
  // first, and the stale label has to go.
  r.stateLabel = "stale";
  EXPECT_FALSE(r.BuildBtnClick(focus));
  EXPECT_EQ(focus, QrjControl::StateEdit);
  EXPECT_EQ(r.stateLabel, "");
  r.stateText = "ZA";
  EXPECT_FALSE(r.BuildBtnClick(focus));
  EXPECT_EQ(focus, QrjControl::CertificateEdit);
  // Entered out of order, so that the written file shows the ascending order.
  for (const char* cert : {"300", "20", "100"}) {
    r.certificateText = cert;
    r.CertificateEnter();
  }
  // The name dialog cancelled: the dialog stays with its list.
  EXPECT_FALSE(r.BuildBtnClick(focus));
  EXPECT_EQ(shared.newFileCaptions, std::vector<std::string>{kQrjNameCaption});
  EXPECT_EQ(r.Certificates().size(), 3u);

  // A name in use (in any letter case), then No to the question, then Yes.
  ASSERT_TRUE(WriteFileAtomically(data() / "taken.qrj", "old\r\n"));
  // One answer for each round of the name loop: the name in use, the name declined, the name
  // accepted.
  shared.newFileAnswers = {{mrOk, "TAKEN"}, {mrOk, "REJECT1"}, {mrOk, "REJECT1"}};
  dialogs.Plan(mrOk);  // the message of the name in use
  dialogs.Plan(mrNo);
  dialogs.Plan(mrYes);
  // The refusals above left their messages, which would come first in the texts compared below.
  dialogs.requests.clear();
  EXPECT_TRUE(r.BuildBtnClick(focus));
  const std::string path = (data() / "REJECT1.QRJ").string();
  // The message shows the name as typed, TAKEN.QRJ, not the letter case of the file found.
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{(data() / "TAKEN.QRJ").string() + kQrjAlreadyExists,
                                                        "Create " + path + "?", "Create " + path + "?"}));
  // Index 0 is the message about the name in use, so index 1 is the first question.
  EXPECT_EQ(dialogs.requests[1].type, DlgType::Confirmation);
  // By the rules the list is ZA 000020, ZA 000100 and ZA 000300, each ended by CR LF; the bytes
  // must match exactly.
  EXPECT_EQ(FileBytes(path), FileBytes(fs::path(PLOX_SOURCE_DIR) / "entry/batchfiles/testdata/QRJLIST.QRJ"));
  EXPECT_EQ(r.Written(), fs::path(path));
  EXPECT_EQ(FileBytes(data() / "taken.qrj"), "old\r\n");
  EXPECT_EQ(dialogs.Texts().front(), (data() / "TAKEN.QRJ").string() + kQrjAlreadyExists);

  // An empty name and one that would leave the folder are no names.
  for (const char* name : {"", "../X", "A/B"}) {
    // One answer is enough, since a refused name ends Build instead of asking again.
    shared.newFileAnswers = {{mrOk, name}};
    dialogs.requests.clear();
    EXPECT_FALSE(r.BuildBtnClick(focus)) << name;
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kQrjNoFileName}) << name;
  }
}

TEST_F(BuildQrjTest, AFileThatCannotBeWrittenKeepsTheDialogAndItsList) {
  ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", kStates03));
  // The data folder named is not there: the file cannot be made.
  TBuildQrjRules elsewhere((data() / "missing").string(), tables().string());
  // The table folder is good, so the state list loads and the write is the step that fails.
  ASSERT_TRUE(elsewhere.FormCreate());
  elsewhere.stateText = "ZA";
  elsewhere.certificateText = "7";
  elsewhere.CertificateEnter();
  shared.newFileAnswers = {{mrOk, "REJECT2"}};
  // Preset to another control, so that None at the end proves that Build set it.
  QrjControl focus = QrjControl::StateEdit;
  EXPECT_FALSE(elsewhere.BuildBtnClick(focus));
  ASSERT_EQ(dialogs.Texts().size(), 2u);  // the question, then the failure
  // rfind from position 0 answers 0 just when the text starts with the prefix; the reason after it
  // depends on the system and is not compared.
  EXPECT_EQ(dialogs.Texts()[1].rfind("The file " + (data() / "missing" / "REJECT2.QRJ").string() + " could not be written (", 0),
            0u)
      << dialogs.Texts()[1];
  EXPECT_EQ(elsewhere.Certificates().size(), 1u);
  EXPECT_EQ(focus, QrjControl::None);
}

// Holds as long as nothing in the test program has set a runner before.
TEST_F(BuildQrjTest, WithoutAFormTheDialogAnswersCancel) {
  TBuildQrjRules& r = Rules();
  EXPECT_EQ(RunBuildQrjDialog(r), mrCancel);
}

}  // namespace
}  // namespace plox
