/*
 * Exercises the change of certificate digits on batch files that it writes, changes and reads
 * back. Most of the change tests write a batch, open it through the host, fill in a
 * TDigitChangeRules, press Change Digits, close the batch and compare the rows on disk with the
 * expected marks. The crash test drives TDigitChanger directly in a child process that ends itself
 * at a hook, and the failure tests limit file sizes, make a write fail or plant a backup folder.
 * Rules() needs an open batch, because it takes the host's tables.
 */
#include "entry/tools/clsDigitChange.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/dialogs/SeqCheckRules.h"
#include "common/platform/write_faults.h"
#include "common/xbase/cdx_testutil.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using namespace tools_testing;

// The staging and backup folder names are built from this name, and the backup test spells its
// folder out, so the two must change together.
constexpr const char* kBatch = "DIGITS";

// The mark sits in a field that the change leaves alone, so it still tells whose row it was once
// the number is different. Certificates get upper-case marks and their additional information the
// same letter in lower case.
Cert Row(const std::string& number, const std::string& mark) { return Cert{{{"CERT_NMB", number}, {"DESCR_LIN1", mark}}}; }

// "number:mark" of each live row, in number order.
std::vector<std::string> Marks(const std::vector<Cert>& rows) {
  std::vector<std::string> out;
  for (const Cert& r : rows) {
    // Trailing blanks are cut so that a padded field compares equal to the short mark it was
    // written with.
    std::string mark = r["DESCR_LIN1"];
    while (!mark.empty() && mark.back() == ' ') mark.pop_back();
    out.push_back(r.Number().substr(0, 6) + ":" + mark);
  }
  return out;
}

// Each test gets its own fixture, and with it its own tables, rules and list of menu states.
// ReadTable works from the data folder and not from the host's open tables, so the tests close the
// batch before they look at the result.
class DigitChangeTest : public ToolsTest {
 protected:
  // A failed ASSERT here ends only this helper; the test that called it runs on.
  void Open() { ASSERT_TRUE(host.FileOpen(Path(std::string(kBatch) + ".DBF"), false)); }

  // Every call replaces the rules object, so a reference from an earlier call dangles. The open
  // batch is a precondition: MainFile() is dereferenced here.
  TDigitChangeRules& Rules() {
    rules = std::make_unique<TDigitChangeRules>(buffer, host.AIFile(), *host.MainFile());
    rules->setMenuState = [this](int state) { menuStates.push_back(state); };
    return *rules;
  }

  // The dialog's entries for a change of the 1st digit to `digit` over the range, under `rule`.
  void Enter(TDigitChangeRules& r, const std::string& begin, const std::string& end, int position, char digit,
             int rule) {
    r.beginText = begin;
    r.endText = end;
    // Clears the 1st box too, which a new rules object has checked, so that only `position`
    // (counted from 0) is changed.
    r.checked = {};
    r.values = {};
    r.checked[static_cast<size_t>(position)] = true;
    r.values[static_cast<size_t>(position)] = std::string(1, digit);
    r.duplicateRule = rule;
  }

  // True means only that the entries passed and the dialog closes. A change that was tried and
  // failed also gives true, so tests tell success from failure by the message shown.
  bool Change() {
    DigitFocus focus;
    return rules->ChangeBtnClick(focus);
  }

  std::vector<std::string> Certs() { return Marks(ReadTable(data() / kBatch)); }
  std::vector<std::string> Additional() { return Marks(ReadTable(data() / (std::string(kBatch) + "A"))); }

  // After the pack the table holds no deleted row, and its number tag (read by index_dump, the
  // independent reader) holds each live number once.
  void ExpectCleanTable(const std::string& stem) {
    // Deleted rows are read as well, since the point is to find one that the pack left behind.
    const std::vector<Cert> all = ReadTable(data() / stem, true);
    std::vector<std::string> numbers;
    for (const Cert& r : all) {
      EXPECT_FALSE(r.deleted) << stem << " " << r.Number();
      numbers.push_back(r.Number().substr(0, 6));
    }
    // Sorting puts equal numbers side by side, which is all that adjacent_find can detect, and
    // gives the ascending order in which the index keys are compared below.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << stem;
    const auto dump = xbase::cdxtest::FindIndexDump();
    // Without the index_dump program the check ends here, with the table's rows verified and its
    // index not.
    if (!dump) return;
    const std::optional<fs::path> cdx = FindFileNoCase(data(), stem + ".CDX");
    ASSERT_TRUE(cdx) << stem;
    const auto entries = xbase::cdxtest::IndexDump(*dump, *cdx, "CERT_TAG", "char");
    ASSERT_TRUE(entries) << stem;
    std::vector<std::string> keys;
    for (const auto& [key, row] : *entries) keys.push_back(key.substr(0, 6));
    // Comparing whole lists catches a missing key, a leftover key of an old number and a number
    // indexed twice.
    EXPECT_EQ(keys, numbers) << stem;
  }

  // The rules keep a reference to this record. It is declared before them and so is destroyed
  // after them.
  CertRecord buffer;
  std::unique_ptr<TDigitChangeRules> rules;
  std::vector<int> menuStates;
};

// ---- the change -------------------------------------------------------------------------------

TEST_F(DigitChangeTest, EachRuleWithACollisionInBothTablesAndEitherRowFirst) {
  // 100001 (A) becomes 200001, which X holds; 100002 (B) becomes 200002 freely. The
  // additional-information table holds A's row (a), X's row (x), both or neither.
  struct Case {
    int rule;
    bool aiOfA, aiOfX;
    std::vector<std::string> certs, ai;
  };
  // Each table looks for a collision on its own. Under rule 1 with additional information for A
  // only, certificate A is deleted because X holds 200001, but the other table has no 200001, so
  // row a is renumbered and ends up beside X.
  const Case cases[] = {
      {0, false, false, {"100001:A", "200001:X", "200002:B"}, {}},
      {0, true, false, {"100001:A", "200001:X", "200002:B"}, {"100001:a"}},
      {0, false, true, {"100001:A", "200001:X", "200002:B"}, {"200001:x"}},
      {0, true, true, {"100001:A", "200001:X", "200002:B"}, {"100001:a", "200001:x"}},
      {1, false, false, {"200001:X", "200002:B"}, {}},
      {1, true, false, {"200001:X", "200002:B"}, {"200001:a"}},
      {1, false, true, {"200001:X", "200002:B"}, {"200001:x"}},
      {1, true, true, {"200001:X", "200002:B"}, {"200001:x"}},
      {2, false, false, {"200001:A", "200002:B"}, {}},
      {2, true, false, {"200001:A", "200002:B"}, {"200001:a"}},
      // X goes, and its additional information with it: nothing supersedes A's (missing) row.
      {2, false, true, {"200001:A", "200002:B"}, {}},
      {2, true, true, {"200001:A", "200002:B"}, {"200001:a"}},
  };
  for (const Case& c : cases) {
    // The physical order of the rows must not matter, because the change finds them by number.
    for (bool otherFirst : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "rule " << c.rule << " ai " << c.aiOfA << c.aiOfX << " X first "
                                        << otherFirst);
      std::vector<Cert> main = {Row("100001", "A"), Row("100002", "B")};
      main.insert(otherFirst ? main.begin() : main.end(), Row("200001", "X"));
      std::vector<Cert> ai;
      if (c.aiOfX) ai.push_back(Row("200001", "x"));
      if (c.aiOfA) ai.insert(otherFirst ? ai.end() : ai.begin(), Row("100001", "a"));
      // The folder is emptied so that an additional-information table of the previous case cannot
      // be opened with this one.
      fs::remove_all(data());
      fs::create_directories(data());
      WriteBatch(data(), kBatch, main, c.aiOfA || c.aiOfX ? std::optional(ai) : std::nullopt);
      Open();
      // The range takes in 100001 and 100002 but not 200001, so X is met only as the holder of a
      // changed number.
      Enter(Rules(), "100000", "199999", 0, '2', c.rule);
      dialogs.texts.clear();
      EXPECT_TRUE(Change());
      EXPECT_TRUE(dialogs.Saw(kDigitsChangedText[c.rule]));
      EXPECT_TRUE(host.MainFile()->IsOpen());
      host.FileClose();
      EXPECT_EQ(Certs(), c.certs);
      EXPECT_EQ(Additional(), c.ai);
      ExpectCleanTable(kBatch);
      if (c.aiOfA || c.aiOfX) ExpectCleanTable(std::string(kBatch) + "A");
      // Both working folders start with a tilde, so no such name may remain after a completed
      // change.
      for (const std::string& name : FileNames(data())) EXPECT_EQ(name.find('~'), std::string::npos) << name;
    }
  }
}

TEST_F(DigitChangeTest, ManyNumbersOntoOneUnderEachRule) {
  // The 2nd digit set to 5: 100001 (A) and 110001 (B) both become 150001.
  struct Case {
    int rule;
    std::vector<std::string> certs;
  };
  // Numbers are taken in ascending order, so A reaches 150001 first and B then collides with it.
  // Rule 0 leaves B at 110001, rule 1 deletes B, and rule 2 deletes A and gives B the number. The
  // rows are written with B first to show that their place in the table does not decide this.
  const Case cases[] = {
      {0, {"110001:B", "150001:A"}},
      {1, {"150001:A"}},
      {2, {"150001:B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    fs::remove_all(data());
    fs::create_directories(data());
    WriteBatch(data(), kBatch, {Row("110001", "B"), Row("100001", "A"), Row("300000", "C")});
    Open();
    Enter(Rules(), "100000", "199999", 1, '5', c.rule);
    EXPECT_TRUE(Change());
    host.FileClose();
    std::vector<std::string> want = c.certs;
    want.push_back("300000:C");
    EXPECT_EQ(Certs(), want);
    ExpectCleanTable(kBatch);
  }
}

// The numbers are collected before the first change: 100001, 100002 and 200002. Changing 100002
// deletes X and puts B at 200002. When 200002 then comes up, it maps to itself and is skipped;
// without that skip rule 2 would see B as its own duplicate and delete it.
TEST_F(DigitChangeTest, ALargerFirstDigitMeetsTheChangedRowsAgainAndPassesThem) {
  WriteBatch(data(), kBatch, {Row("100001", "A"), Row("100002", "B"), Row("200002", "X")});
  Open();
  // The range reaches over the changed numbers: 200001 met again maps to itself.
  Enter(Rules(), "100000", "299999", 0, '2', kDeleteOther);
  EXPECT_TRUE(Change());
  host.FileClose();
  EXPECT_EQ(Certs(), (std::vector<std::string>{"200001:A", "200002:B"}));
}

TEST_F(DigitChangeTest, ARangeWithoutNumbersChangesNothingAndStillSaysSo) {
  WriteBatch(data(), kBatch, {Row("100001", "A")}, std::vector<Cert>{Row("100001", "a")});
  Open();
  Enter(Rules(), "500000", "599999", 0, '6', kDeleteChanged);
  EXPECT_TRUE(Change());
  EXPECT_TRUE(dialogs.Saw(kDigitsChangedText[1]));
  // The menu state is set only when no live certificate is left, and one still is.
  EXPECT_TRUE(menuStates.empty());
  host.FileClose();
  EXPECT_EQ(Certs(), (std::vector<std::string>{"100001:A"}));
  EXPECT_EQ(Additional(), (std::vector<std::string>{"100001:a"}));
}

TEST_F(DigitChangeTest, EveryOtherFieldAndLongMemoTextsStayWhole) {
  const std::string longLine(3000, 'L');
  Cert row = Row("100001", "A");
  row.fields["DESCR_LIN2"] = longLine;
  row.fields["VRL100"] = "1;1;123456";
  row.fields["SEX"] = "F";
  WriteBatch(data(), kBatch, {row});
  Open();
  // Position 5 is the last digit, so 100001 becomes 100009. The range holds just this one number.
  Enter(Rules(), "100001", "100001", 5, '9', kKeepBoth);
  EXPECT_TRUE(Change());
  host.FileClose();
  const std::vector<Cert> rows = ReadTable(data() / kBatch);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Number().substr(0, 6), "100009");
  EXPECT_EQ(rows[0]["DESCR_LIN2"], longLine);
  EXPECT_EQ(rows[0]["VRL100"], "1;1;123456");
  EXPECT_EQ(rows[0]["SEX"].substr(0, 1), "F");
}

// ---- crashes and failures ---------------------------------------------------------------------

TEST_F(DigitChangeTest, AProcessEndedDuringTheChangeOrBeforeTheSwapLeavesTheBatch) {
  WriteBatch(data(), kBatch, {Row("100001", "A"), Row("100002", "B"), Row("200001", "X")},
             std::vector<Cert>{Row("100001", "a"), Row("200001", "x")});
  const std::vector<std::string> certs = Certs(), ai = Additional();
  // 1 and 2 end the process before the first and the second number is changed; 0 ends it with
  // finished copies, just before the swap.
  for (int at : {1, 2, 0}) {
    SCOPED_TRACE(at);
    const int status = InChild([&] {
      Open();
      TDigitChanger changer(*host.MainFile(), host.AIFile());
      int seen = 0;
      changer.beforeNumber = [&](const std::string&) {
        // _exit runs no destructors, so nothing is closed or tidied up, much as in a crash. `seen`
        // is at least 1 here, so 0 never matches.
        if (++seen == at) ::_exit(42);
      };
      changer.beforeSwap = [&] {
        if (at == 0) ::_exit(42);
      };
      TDigitChangeSpec spec;
      spec.begin = 100000;
      spec.end = 199999;
      spec.digits[0] = '2';
      spec.rule = kDeleteOther;
      changer.Run(spec);
      return 0;
    });
    // 42 proves that the hook was reached; a change that ran to its end would give 0.
    EXPECT_EQ(status, 42);
    EXPECT_EQ(Certs(), certs);
    EXPECT_EQ(Additional(), ai);
  }
  // The next change clears the staging a crash left, and runs.
  Open();
  Enter(Rules(), "100000", "199999", 0, '2', kDeleteOther);
  EXPECT_TRUE(Change());
  host.FileClose();
  EXPECT_EQ(Certs(), (std::vector<std::string>{"200001:A", "200002:B"}));
  EXPECT_EQ(Additional(), (std::vector<std::string>{"200001:a"}));
  for (const std::string& name : FileNames(data())) EXPECT_EQ(name.find('~'), std::string::npos) << name;
}

TEST_F(DigitChangeTest, AWriteRefusedBySizeLeavesTheBatchAndSaysSo) {
  WriteBatch(data(), kBatch, {Row("100001", "A"), Row("200001", "X")});
  const std::vector<std::string> certs = Certs();
  const int status = InChild([&] {
    Open();
    // No file may grow past the smallest of the batch: the copies cannot be made.
    struct rlimit limit {};
    // The limit is set in the child because it binds the whole process, and a lowered hard limit
    // cannot normally be raised again. With SIGXFSZ ignored, a write past 512 bytes returns an
    // error and does not kill the process.
    limit.rlim_cur = limit.rlim_max = 512;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Enter(Rules(), "100000", "199999", 0, '2', kDeleteOther);
    Change();
    // The messages live in the child's memory, so the exit status carries the verdict: 7 for the
    // refusal alone, 8 for anything else.
    return dialogs.Saw(kDigitsNotChanged) && !dialogs.Saw(kDigitsChangedText[2]) ? 7 : 8;
  });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(Certs(), certs);
}

// The tables close before they are copied so that what they hold unwritten reaches the disk. An
// additional-information table whose close could not write its changed row is not copied: the
// change would put back a table without that row's change and say the digits were changed.
TEST_F(DigitChangeTest, AnAdditionalTableThatCannotBeWrittenBeforeTheCopyStopsTheChange) {
  WriteBatch(data(), kBatch, {Row("100001", "A"), Row("200001", "X")}, std::vector<Cert>{Row("100001", "a")});
  const std::vector<std::string> certs = Certs(), ai = Additional();
  Open();
  CertRecord row;
  ASSERT_EQ(host.AIFile()->Seek(row, "100001"), 0);
  row.certifier = "CHANGED";
  ASSERT_EQ(host.AIFile()->WriteRecord(row), 0);
  Enter(Rules(), "100000", "199999", 0, '2', kDeleteOther);
  {
    // The first write from here on is that of the additional-information table's changed row.
    ScopedWriteFault fault(1);
    EXPECT_TRUE(Change());
    // Shows that the fault was really met, so that the refusal below cannot have come about
    // without it.
    EXPECT_TRUE(WriteFaultFired());
  }
  EXPECT_TRUE(dialogs.Saw(kDigitsNotChanged));
  EXPECT_FALSE(dialogs.Saw(kDigitsChangedText[kDeleteOther]));
  host.FileClose();
  EXPECT_EQ(Certs(), certs);
  // Only the row count and the number are compared, since the new certifier was in the write that
  // failed.
  EXPECT_EQ(Additional().size(), ai.size());
  EXPECT_EQ(Additional().front().substr(0, 6), "100001");
}

// A backup folder that a crash in the swap left with files, and no record of what they replaced:
// they may be the only copy of a table, and the change stops. One left empty (a crash before the
// swap's record stood) holds nothing: it goes, and the change runs.
TEST_F(DigitChangeTest, ABackupLeftByACrashInTheSwapStopsTheChangeWhileItHoldsFiles) {
  const fs::path backup = data() / "~digits-DIGITS.bak$";
  for (const bool holdsFiles : {true, false}) {
    SCOPED_TRACE(holdsFiles ? "holding a table" : "empty");
    // The second round starts from a freshly written batch, not from the files the first one left.
    for (const char* kind : {".DBF", ".CDX", ".FPT"}) fs::remove(data() / (std::string(kBatch) + kind));
    WriteBatch(data(), kBatch, {Row("100001", "A")});
    fs::remove_all(backup);
    fs::create_directories(backup);
    if (holdsFiles) {
      ASSERT_TRUE(WriteFileAtomically(backup / "DIGITS.DBF", "the only copy"));
    }
    dialogs.texts.clear();
    Open();
    Enter(Rules(), "100000", "199999", 0, '2', kKeepBoth);
    EXPECT_TRUE(Change());
    EXPECT_EQ(dialogs.Saw(kDigitsNotChanged), holdsFiles);
    EXPECT_EQ(dialogs.Saw(kDigitsChangedText[kKeepBoth]), !holdsFiles);
    // A refusal over the backup folder comes before the tables are closed, and a completed change
    // opens them again, so the batch is open either way.
    EXPECT_TRUE(host.MainFile()->IsOpen());
    host.FileClose();
    EXPECT_EQ(Certs(), (std::vector<std::string>{holdsFiles ? "100001:A" : "200001:A"}));
    EXPECT_EQ(FileBytes(backup / "DIGITS.DBF"), holdsFiles ? "the only copy" : "");
    EXPECT_EQ(fs::exists(backup), holdsFiles);
  }
}

// ---- the dialog's rules -----------------------------------------------------------------------

TEST_F(DigitChangeTest, TheEntryChecksRefuseWithTheirMessageAndFocus) {
  WriteBatch(data(), kBatch, {Row("100001", "A")});
  Open();
  struct Case {
    std::string begin, end;
    std::array<bool, 6> checked;
    std::array<std::string, 6> values;
    const char* message;
    DigitFocus focus;
    bool emptied;
  };
  // The checks run in a fixed order and stop at the first failure. In the last case the 2nd digit
  // is empty but unchecked and is passed over, so the focus goes to index 2, whose value is a
  // blank.
  const Case cases[] = {
      {"", "100009", {true}, {"2"}, kDigitBlankNumber, {DigitControl::BeginEdit, 0}, false},
      {"100001", "  ", {true}, {"2"}, kDigitBlankNumber, {DigitControl::EndEdit, 0}, false},
      {"10 001", "100009", {true}, {"2"}, kDigitNotANumber, {DigitControl::BeginEdit, 0}, false},
      {"100009", "100001", {true}, {"2"}, kBeginGreaterThanEnd, {DigitControl::BeginEdit, 0}, true},
      {"100001", "100009", {}, {}, kDigitNoneChecked, {DigitControl::DigitBox, 0}, false},
      {"100001", "100009", {true, false, true}, {"2", "", " "}, kDigitValueBlank, {DigitControl::ValueEdit, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TDigitChangeRules& r = Rules();
    r.beginText = c.begin;
    r.endText = c.end;
    r.checked = c.checked;
    r.values = c.values;
    dialogs.texts.clear();
    DigitFocus focus;
    EXPECT_FALSE(r.ChangeBtnClick(focus));
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{c.message});
    EXPECT_EQ(focus, c.focus);
    // Only a reversed range empties both edits; the other refusals leave what was typed.
    EXPECT_EQ(r.beginText.empty() && r.endText.empty(), c.emptied);
  }
  host.FileClose();
  EXPECT_EQ(Certs(), (std::vector<std::string>{"100001:A"}));
}

TEST_F(DigitChangeTest, RangeEditsDigitBoxesAndAll) {
  // The rows are written out of order, so All finds 100001 and 300007 only if it follows the
  // number order.
  WriteBatch(data(), kBatch, {Row("300007", "C"), Row("100001", "A"), Row("200001", "X")});
  Open();
  TDigitChangeRules& r = Rules();
  EXPECT_TRUE(r.checked[0]);
  EXPECT_FALSE(r.checked[1]);
  r.beginText = "12345";
  EXPECT_EQ(r.BeginChange(), DigitFocus{});
  r.beginText = "123456";
  EXPECT_EQ(r.BeginChange(), (DigitFocus{DigitControl::EndEdit, 0}));
  // Blanks around a number are dropped and it is padded to six digits. An empty text, or one with
  // a blank inside, is not a number and stays as typed.
  for (const auto& [typed, shown] : std::vector<std::pair<std::string, std::string>>{
           {"7", "000007"}, {"  42", "000042"}, {"123456", "123456"}, {"", ""}, {"1 2", "1 2"}}) {
    r.endText = typed;
    r.EditExit(DigitControl::EndEdit);
    EXPECT_EQ(r.endText, shown) << typed;
  }
  EXPECT_EQ(r.DigitClick(3, true), (DigitFocus{DigitControl::ValueEdit, 3}));
  r.values[3] = "8";
  EXPECT_EQ(r.DigitClick(3, false), DigitFocus{});
  EXPECT_FALSE(r.checked[3]);
  EXPECT_TRUE(r.values[3].empty());
  EXPECT_EQ(r.AllBtnClick(), (DigitFocus{DigitControl::EndEdit, 0}));
  EXPECT_EQ(r.beginText, "100001");
  EXPECT_EQ(r.endText, "300007");
  // All reads the last record for the ending number and then the first one again, so the buffer is
  // left on the first certificate.
  EXPECT_EQ(buffer.certNumber.Str().substr(0, 6), "100001");
}

}  // namespace
}  // namespace plox
