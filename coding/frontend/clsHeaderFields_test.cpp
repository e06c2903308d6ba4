// The header information dialog without its window: the checks of each field, the moves of a
// full field, the state look-up with the picker, Esc's question and the closing rules, over the
// sample state table and a fixed clock.
#include "coding/frontend/clsHeaderFields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;
using F = QuilHeaderField;

// The year is captured by value and the rest of the date is fixed, so the last permitted data year
// does not depend on the day the tests run.
LocalClock ClockIn(int year) {
  return [year] { return LocalDateTime{year, 6, 15, 12, 0, 0}; };
}

// `after` is the text the check leaves behind, and an empty `message` stands for a pass. `name`
// becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct CheckCase {
  const char* name;
  F field;
  const char* text;
  bool ok;
  const char* after;
  const char* message;
};

class HeaderCheckCases : public ::testing::TestWithParam<CheckCase> {};

// Calls the check directly, with 2010 as the present year: no mask, dialog or state table takes
// part.
TEST_P(HeaderCheckCases, LeavingTheField) {
  const CheckCase& c = GetParam();
  const THeaderFieldCheck check = CheckHeaderField(c.field, c.text, 2010);
  EXPECT_EQ(check.ok, c.ok);
  EXPECT_EQ(check.text, c.after);
  EXPECT_EQ(check.message, c.message);
}

// The failures differ in what they leave: a bad shipment, lot or year is emptied, while the single
// state letter "A" stays. " 12" shows the blanks being trimmed before the zeros are added.
const CheckCase kCheckCases[] = {
    {"Shipment7", F::Shipment, "7", true, "007", ""},
    {"ShipmentEmpty", F::Shipment, "", true, "000", ""},
    {"ShipmentA01", F::Shipment, "A01", true, "A01", ""},
    {"ShipmentAB1", F::Shipment, "AB1", false, "", kShipmentFieldMessage},
    {"ShipmentBlankFirst", F::Shipment, " 12", true, "012", ""},
    {"Lot12", F::Lot, "12", true, "0012", ""},
    {"Lot0", F::Lot, "0", false, "", kLotFieldMessage},
    {"LotEmpty", F::Lot, "", false, "", kLotFieldMessage},
    {"Section", F::Section, "3", true, "3", ""},
    {"SectionEmpty", F::Section, "", false, "", kSectionFieldMessage},
    {"Year1989", F::DataYear, "1989", false, "", kDataYearFieldMessage},
    {"Year1990", F::DataYear, "1990", true, "1990", ""},
    {"YearNow", F::DataYear, "2010", true, "2010", ""},
    {"YearNext", F::DataYear, "2011", false, "", kDataYearFieldMessage},
    {"StateBlank", F::StateCode, "", false, "", kStateBlankFieldMessage},
    {"StateDigit", F::StateCode, "5", true, "05", ""},
    {"StateLetter", F::StateCode, "A", false, "A", kStateLengthMessage},
    {"StateTwo", F::StateCode, "AD", true, "AD", ""},
    {"Coder", F::CoderStatus, "1", true, "1", ""},
    {"CoderEmpty", F::CoderStatus, "", false, "", kCoderStatusFieldMessage},
};

INSTANTIATE_TEST_SUITE_P(Fields, HeaderCheckCases, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.name); });

// The upper limit is the year passed in: 2000 fails against 1995, though it would pass against the
// 2010 of the cases above.
TEST(HeaderChecks, TheYearOfASystemDateIn1995) {
  EXPECT_FALSE(CheckHeaderField(F::DataYear, "2000", 1995).ok);
  EXPECT_TRUE(CheckHeaderField(F::DataYear, "1995", 1995).ok);
}

class HeaderFieldsTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the function and
  // cannot be used in a constructor.
  HeaderFieldsTest() : header(ClockIn(2010)) {
    fs::path tables = fs::path(PLOX_SOURCE_DIR) / "sample" / "tables";
    EXPECT_TRUE(header.LoadStates(tables.string()));
  }
  // The picker belongs to the process and a test's lambda may hold references to its locals, so it
  // must not outlive the test.
  ~HeaderFieldsTest() override { SetQuilStatePicker({}); }

  int Active() const { return header.ActiveControl(); }
  static int Id(F field) { return static_cast<int>(field); }
  // The whole dialog typed: each field full moves on by itself.
  void TypeAll(const std::string& shipment, const std::string& lot, const std::string& section,
               const std::string& year, const std::string& state, const std::string& coder) {
    // Each text lands in whatever field has the focus, so every one but the last must fill its
    // field. An empty text types nothing and leaves the focus where it is; the tests therefore
    // leave out only texts at the end.
    header.Type(shipment);
    header.Type(lot);
    header.Type(section);
    header.Type(year);
    header.Type(state);
    header.Type(coder);
  }

  // The order matters: `scoped` is built from `dialogs`, and both must stand before the
  // constructor's body loads the states, which may report a file error.
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
  THeaderFields header;
};

TEST_F(HeaderFieldsTest, FullFieldsMoveOnAndOkAcceptsTheDialog) {
  header.FormShow();
  EXPECT_TRUE(header.Cancelled());
  EXPECT_EQ(Active(), Id(F::Shipment));
  // Typed in small letters; the fields' upper-case setting makes it "A01", as the values at the
  // end show.
  header.Type("a01");
  EXPECT_EQ(Active(), Id(F::Lot));
  header.Type("0042");
  EXPECT_EQ(Active(), Id(F::Section));
  header.Type("3");
  EXPECT_EQ(Active(), Id(F::DataYear));
  header.Type("2009");
  EXPECT_EQ(Active(), Id(F::StateCode));
  header.Type("bw");
  EXPECT_EQ(Active(), Id(F::CoderStatus));
  header.Type("1");
  EXPECT_EQ(Active(), kHeaderOkButton);
  EXPECT_TRUE(dialogs.requests.empty());
  // Return on the button runs OkBtnClick, which checks all six fields again before the close is
  // granted.
  header.KeyDown(vk::Return, {}, '\r');
  EXPECT_TRUE(header.CloseRequested());
  EXPECT_FALSE(header.Cancelled());
  EXPECT_TRUE(header.Accepted());
  // Year, state, coder status, lot, section, shipment: the order of the struct, not of the typing.
  EXPECT_EQ(header.Values(), (TQuilHeaderFields{"2009", "BW", "1", "0042", "3", "A01"}));
}

TEST_F(HeaderFieldsTest, AFailedCheckKeepsTheFocusAndEnterAndUpMove) {
  header.FormShow();
  header.Type("ab1");  // full: the move to the lot runs the check
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kShipmentFieldMessage});
  EXPECT_EQ(Active(), Id(F::Shipment));
  EXPECT_EQ(header.Text(F::Shipment), "");
  EXPECT_FALSE(header.LastCheckPassed());
  // Enter moves on: the empty shipment becomes 000.
  header.KeyDown(vk::Return, {}, '\r');
  EXPECT_EQ(header.Text(F::Shipment), "000");
  EXPECT_EQ(Active(), Id(F::Lot));
  // Up skips the check of the field it leaves.
  header.Type("0");
  // The lot holds "0", too short to move on by itself and sure to fail a check, so its unchanged
  // text proves that Up ran none.
  header.KeyDown(vk::Up);
  EXPECT_EQ(Active(), Id(F::Shipment));
  EXPECT_EQ(header.Text(F::Lot), "0");
  EXPECT_EQ(dialogs.Texts().size(), 1u);
  // Down runs it.
  header.KeyDown(vk::Down);
  // The first Down leaves the shipment, whose "000" passes; the second leaves the lot, whose "0"
  // does not.
  header.KeyDown(vk::Down);
  EXPECT_EQ(dialogs.Texts().back(), kLotFieldMessage);
  EXPECT_EQ(Active(), Id(F::Lot));
}

TEST_F(HeaderFieldsTest, AStateCodeInNeitherListBringsTheQuestionAndThePicker) {
  std::vector<int> offered;
  int answer = -1;
  // `answer` is captured by reference, so the test changes the picker's reply later without
  // installing it again.
  SetQuilStatePicker([&](const TStateList& states) {
    offered.push_back(static_cast<int>(states.Count()));
    return answer;
  });
  header.FormShow();
  TypeAll("001", "0001", "1", "2010", "", "");
  header.Type("ZZ");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"ZZ is not a valid state code"});
  // One entry means the picker ran once; its value is the eight rows of the sample table.
  EXPECT_EQ(offered, std::vector<int>{8});
  // Cancel in the picker: the field is empty and keeps the focus.
  EXPECT_EQ(header.Text(F::StateCode), "");
  EXPECT_EQ(Active(), Id(F::StateCode));
  // Select: the alpha code of the chosen row, and on to the coder status.
  answer = 2;
  // Row 2, counted from 0, is "CF" in the sample table. Putting it in must not start a second
  // look-up.
  header.Type("QQ");
  EXPECT_EQ(header.Text(F::StateCode), "CF");
  EXPECT_EQ(Active(), Id(F::CoderStatus));
  // The mask takes no digit; an older numeric code that the program puts in becomes its alpha
  // code, without a question.
  header.Focus(Id(F::StateCode));
  header.Type("04");
  EXPECT_EQ(header.Text(F::StateCode), "CF");
  // "04" is found among the older codes and replaced by the alpha code of the same row.
  header.SetText(F::StateCode, "04");
  EXPECT_EQ(header.Text(F::StateCode), "DM");
  // Still two calls, for "ZZ" and "QQ": the numeric code was resolved without the picker.
  EXPECT_EQ(offered.size(), 2u);
}

// FormShow is never called here, so the change handlers run while MoveTo holds every move back.
TEST_F(HeaderFieldsTest, FieldsSetWhileHiddenAreLookedUpButMoveNothing) {
  header.SetText(F::Shipment, "001");
  header.SetText(F::StateCode, "05");
  EXPECT_EQ(header.Text(F::StateCode), "EV");
  EXPECT_EQ(Active(), kNoControl);
  header.SetText(F::StateCode, "XX");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"XX is not a valid state code"});
  // No picker is installed, which counts as Cancel, and the unknown code is removed.
  EXPECT_EQ(header.Text(F::StateCode), "");
  EXPECT_EQ(Active(), kNoControl);
}

TEST_F(HeaderFieldsTest, EscNoStaysAndTheCloseBoxStillCancels) {
  header.FormShow();
  TypeAll("001", "0001", "1", "2010", "AD", "2");
  // The reply has to be planned before the key, since the question is asked and answered inside
  // KeyDown.
  dialogs.Plan(mrNo);
  header.KeyDown(vk::Escape, {}, 0x1B);
  EXPECT_EQ(dialogs.Texts().back(), kCancelHeaderQuestion);
  EXPECT_FALSE(header.CloseRequested());
  // The cancelled mark still stands from FormShow, so the close box needs neither a check nor a
  // question.
  header.CloseBoxClick();
  EXPECT_TRUE(header.CloseRequested());
  EXPECT_TRUE(header.Cancelled());

  // Showing the dialog again clears the close request; without that the second Esc would be
  // ignored.
  header.FormShow();
  dialogs.Plan(mrYes);
  header.KeyDown(vk::Escape, {}, 0x1B);
  EXPECT_TRUE(header.CloseRequested());
  EXPECT_TRUE(header.Cancelled());
}

TEST_F(HeaderFieldsTest, OkWithAFieldThatFailsStaysOpenOnIt) {
  header.FormShow();
  TypeAll("001", "0001", "1", "2010", "AD", "");
  header.OkBtnClick();
  // The five fields before the coder status pass silently, so exactly one message appears.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kCoderStatusFieldMessage});
  EXPECT_FALSE(header.CloseRequested());
  // OkBtnClick had set the accepted mark; the failed check took it back.
  EXPECT_FALSE(header.Accepted());
  EXPECT_EQ(Active(), Id(F::CoderStatus));
  // A later close without OK counts as cancelled.
  header.CloseBoxClick();
  EXPECT_TRUE(header.CloseRequested());
  EXPECT_TRUE(header.Cancelled());
}

TEST_F(HeaderFieldsTest, OkChecksTheFieldsInTheirOrderAndRewritesThem) {
  header.FormShow();
  header.SetText(F::Shipment, "7");
  header.SetText(F::Lot, "12");
  header.SetText(F::Section, "1");
  header.SetText(F::DataYear, "1995");
  header.SetText(F::StateCode, "HL");
  header.SetText(F::CoderStatus, "0");
  // The short texts "7" and "12" are still unpadded here. OK's checks turn them into "007" and
  // "0012" without any field having been left by hand.
  header.OkBtnClick();
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(header.CloseRequested());
  EXPECT_EQ(header.Values(), (TQuilHeaderFields{"1995", "HL", "0", "0012", "1", "007"}));
}

TEST(HeaderFieldsStates, AMissingStateTableIsReportedAndEveryCodeIsUnknown) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  THeaderFields header(ClockIn(2010));
  // Loading fails with its own message and leaves the lists empty.
  EXPECT_FALSE(header.LoadStates((fs::path(PLOX_BINARY_DIR) / "no such folder").string()));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{std::string(TStateList::kNotFoundMessage)});
  // The sample table accepts "AD"; against empty lists the same code is unknown, and with no
  // picker the field ends up empty.
  header.SetText(F::StateCode, "AD");
  EXPECT_EQ(dialogs.Texts().back(), "AD is not a valid state code");
  EXPECT_EQ(header.Text(F::StateCode), "");
}

}  // namespace
}  // namespace plox::quil
