/*
 * Exercises the header checks against a small made-up state table and a fixed present year of
 * 2010, so results depend on neither a states file nor the clock. A table of cases covers leaving
 * single fields, and plain tests cover typing in the state field and the automatic focus move. The
 * HeaderAcceptTest fixture stands in for the header file with a record and a counting rewrite
 * function, which lets the tests see both what was written and how often.
 */
#include "entry/app/clsHeaderChecks.h"

#include <gtest/gtest.h>

namespace plox {
namespace {

using F = HeaderField;

// In the ZA row, 01 is the code expected for data year 2002 and 51 for 2003. That makes ZA the row
// to use where the year must matter.
TStateList States() {
  TStateList states;
  states.LoadFromText("ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n");
  return states;
}

// One row of the parameterised test: the input, then the four results expected from Leave.
struct LeaveCase {
  const char* name;
  HeaderField field;
  const char* value;
  bool ok;
  const char* after;  // the field's text afterwards
  const char* message;
  bool keepFocus;
};

// An empty fixture; it only binds LeaveCase as the parameter type for TEST_P.
class HeaderLeaveCases : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(HeaderLeaveCases, LeavingAField) {
  const LeaveCase& c = GetParam();
  const TStateList states = States();
  const THeaderChecks checks(&states, 2010);
  // "OLD" stands for the current header copy's value. It is valid for no field tested here, so
  // seeing it in the result proves that the text was put back.
  const FieldCheck check = checks.Leave(c.field, c.value, "OLD");
  EXPECT_EQ(check.ok, c.ok);
  EXPECT_EQ(check.value, c.after);
  EXPECT_EQ(check.message, c.message);
  EXPECT_EQ(check.keepFocus, c.keepFocus);
  // Not a column of the table, because it follows from the row: true only for a coder status that
  // passes.
  EXPECT_EQ(check.enableOk, c.field == F::CoderStatus && c.ok);
}

const char* const kShip = kShipmentMessage;
// Refused rows expect "OLD", a message and the kept focus together. StateOneLetterKeepsTheFocus is
// the exception to that pattern: it passes, has no message and still keeps the focus. A new check
// in Leave needs a row on each side of its limit, as 1989 and 1990 or 2010 and 2011 show for the
// year.
const LeaveCase kLeaveCases[] = {
    {"ShipmentNumberPadded", F::Shipment, "7", true, "007", "", false},
    {"ShipmentThreeDigits", F::Shipment, "999", true, "999", "", false},
    {"ShipmentLetterAndTwoDigits", F::Shipment, "B12", true, "B12", "", false},
    {"ShipmentLetterAndOneDigit", F::Shipment, "A5", false, "OLD", kShip, true},
    {"ShipmentLetterAndZeros", F::Shipment, "Z00", false, "OLD", kShip, true},
    {"ShipmentZero", F::Shipment, "000", false, "OLD", kShip, true},
    {"ShipmentEmpty", F::Shipment, "", false, "OLD", kShip, true},
    {"ShipmentBlankBetweenDigits", F::Shipment, "1 2", false, "OLD", kShip, true},
    {"ShipmentDigitThenLetters", F::Shipment, "1AB", false, "OLD", kShip, true},
    {"LotKeepsItsZeros", F::Lot, "0042", true, "0042", "", false},
    {"LotPadded", F::Lot, "42", true, "0042", "", false},
    {"LotZero", F::Lot, "0000", false, "OLD", kLotMessage, true},
    {"LotEmpty", F::Lot, "", false, "OLD", kLotMessage, true},
    {"SectionOneDigit", F::Section, "0", true, "0", "", false},
    {"SectionEmpty", F::Section, "", false, "OLD", kSectionMessage, true},
    {"DataYearThisYear", F::DataYear, "2010", true, "2010", "", false},
    {"DataYearFirst", F::DataYear, "1990", true, "1990", "", false},
    {"DataYearTooEarly", F::DataYear, "1989", false, "OLD", kEarlyYearMessage, true},
    {"DataYearInTheFuture", F::DataYear, "2011", false, "OLD", kFutureYearMessage, true},
    {"DataYearEmpty", F::DataYear, "", false, "OLD", kEarlyYearMessage, true},
    {"StateAlpha", F::StateCode, "ZA", true, "ZA", "", false},
    {"StateNumberPadded", F::StateCode, "6", true, "06", "", false},
    {"StateOneLetterKeepsTheFocus", F::StateCode, "C", true, "C", "", true},
    {"StateBlank", F::StateCode, " ", false, "OLD", kStateBlankMessage, true},
    {"CoderStatus", F::CoderStatus, "3", true, "3", "", false},
    {"CoderStatusEmpty", F::CoderStatus, "", false, "OLD", kCoderStatusMessage, true},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Fields, HeaderLeaveCases, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& param) { return std::string(param.param.name); });

TEST(HeaderChecks, StateFieldChanges) {
  const TStateList states = States();
  const THeaderChecks checks(&states, 2010);
  struct Case {
    const char* value;
    size_t caret;
    StateChange kind;
    const char* message;
  } cases[] = {
      {"ZA", 2, StateChange::ToCoderStatus, ""},
      {"za", 2, StateChange::ToCoderStatus, ""},  // the look-up ignores the letter case
      {"Z", 1, StateChange::Nothing, ""},
      {"ZX", 1, StateChange::Nothing, ""},  // the caret just after the first character
      {"?", 1, StateChange::Picker, ""},
      {" ?", 2, StateChange::Picker, ""},
      {"XX", 2, StateChange::RefuseThenPicker, "XX is not a valid state code"},
      {"06", 2, StateChange::RefuseThenPicker, "06 is not a valid state code. Must use alpha code only!"},
      {"06", 0, StateChange::RefuseThenPicker, "06 is not a valid state code. Must use alpha code only!"},
      {"", 0, StateChange::Nothing, ""},
  };
  // The streamed value and caret tell which row failed, since all the rows share one test.
  for (const Case& c : cases) {
    const StateChangeResult result = checks.StateChanged(c.value, c.caret);
    EXPECT_EQ(result.kind, c.kind) << c.value << " caret " << c.caret;
    EXPECT_EQ(result.message, c.message) << c.value;
  }
  // Without a state table there is nothing to choose from and nothing to look a code up in.
  const THeaderChecks noTable(nullptr, 2010);
  // The same "?" that asks for the picker with a table leads to nothing here.
  EXPECT_EQ(noTable.StateChanged("?", 1).kind, StateChange::Nothing);
  // ZZ is not in the sample table either, but without a table it is let through and the focus
  // moves on.
  EXPECT_EQ(noTable.StateChanged("ZZ", 2).kind, StateChange::ToCoderStatus);
}

TEST(HeaderChecks, FieldFilledAtTheEnd) {
  EXPECT_TRUE(FieldFilled("B12", 3, 3, 3));
  EXPECT_FALSE(FieldFilled("B12", 2, 3, 3));  // caret inside the field
  // The caret is at 2 of 3 shown characters and the value is also too short, so neither condition
  // holds.
  EXPECT_FALSE(FieldFilled("B1", 2, 3, 3));
}

// GoogleTest builds a new fixture for each TEST_F, so records, counter and flag start fresh in
// every test.
class HeaderAcceptTest : public ::testing::Test {
 protected:
  // Shipment and lot are typed short on purpose: the padded "007" and "0042" in the record then
  // show that Accept stored the checked values, not the typed ones.
  HeaderValues Typed(const char* year, const char* state) const { return {"7", "42", "1", year, state, "3"}; }
  // The lambda captures this, so the target is only valid during the test. It counts each call and
  // answers with the flag as it stands at that moment.
  HeaderTarget Target() {
    return {&fileRecord, [this] {
              ++rewrites;
              return rewriteWorks;
            }};
  }
  TStateList states = States();
  HeaderRecord fileRecord;
  HeaderRecord current;
  int rewrites = 0;
  bool rewriteWorks = true;
};

TEST_F(HeaderAcceptTest, NumericStateCodeByDataYear) {
  struct Case {
    const char* year;
    const char* numeric;
  } cases[] = {{"2002", "01"}, {"2003", "51"}};
  // Both rounds share the same records, so the second one also shows that an earlier acceptance is
  // overwritten.
  for (const Case& c : cases) {
    const THeaderChecks checks(&states, 2010);
    const THeaderChecks::OkResult result = checks.Accept(Typed(c.year, "ZA"), Target(), current);
    ASSERT_TRUE(result.written) << result.message;
    EXPECT_EQ(fileRecord.shipment, "007");
    EXPECT_EQ(fileRecord.lot, "0042");
    EXPECT_EQ(fileRecord.section, "1");
    EXPECT_EQ(fileRecord.dataYear, c.year);
    EXPECT_EQ(fileRecord.numericState, c.numeric);
    EXPECT_EQ(fileRecord.alphaState, "ZA");
    EXPECT_EQ(fileRecord.coderStatus, "3");
    EXPECT_EQ(ValuesOf(current), ValuesOf(fileRecord));
    // Compared separately because ValuesOf leaves the numeric state code out.
    EXPECT_EQ(current.numericState, c.numeric);
  }
  // One rewrite for each accepted header, two in all.
  EXPECT_EQ(rewrites, 2);
}

TEST_F(HeaderAcceptTest, RefusedValuesWriteNothing) {
  // Both records start with "001", a value that no case types, so a stray write of the shipment
  // would show.
  current.shipment = "001";
  fileRecord.shipment = "001";
  const THeaderChecks checks(&states, 2010);
  // Each case has a single bad value, so the reported field can only come from that one. "C"
  // covers the code that Leave lets through with the focus kept and Accept must still refuse.
  struct Case {
    HeaderValues values;
    HeaderField field;
    std::string message;
  } cases[] = {
      {{"A5", "42", "1", "2003", "ZA", "3"}, F::Shipment, kShipmentMessage},
      {{"7", "42", "1", "2099", "ZA", "3"}, F::DataYear, kFutureYearMessage},
      {{"7", "42", "1", "2003", "XX", "3"}, F::StateCode, "XX is not a valid state code"},
      {{"7", "42", "1", "2003", "C", "3"}, F::StateCode, "C is not a valid state code"},
      {{"7", "42", "1", "2003", "ZA", ""}, F::CoderStatus, kCoderStatusMessage},
  };
  for (const Case& c : cases) {
    const THeaderChecks::OkResult result = checks.Accept(c.values, Target(), current);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.field, c.field) << c.message;
    EXPECT_EQ(result.message, c.message);
  }
  // Checked after all the cases: not one refusal may have reached the rewrite.
  EXPECT_EQ(rewrites, 0);
  EXPECT_EQ(fileRecord.shipment, "001");
  EXPECT_EQ(current.shipment, "001");
}

TEST_F(HeaderAcceptTest, FailedRewritePutsTheRecordBack) {
  fileRecord.shipment = "001";
  // The values themselves are valid and XY is in the table, so the rewrite is the only step that
  // can fail.
  rewriteWorks = false;
  const THeaderChecks checks(&states, 2010);
  const THeaderChecks::OkResult result = checks.Accept(Typed("2003", "XY"), Target(), current);
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.message, kHeaderWriteFailedMessage);
  EXPECT_EQ(fileRecord.shipment, "001");
  // The current copy was empty before and must stay so, because it is filled only after a
  // successful rewrite.
  EXPECT_TRUE(current.shipment.Empty());
}

TEST_F(HeaderAcceptTest, WithoutAStateTableTheCodeIsTakenAsTyped) {
  const THeaderChecks checks(nullptr, 2010);
  const THeaderChecks::OkResult result = checks.Accept(Typed("2003", "ZZ"), Target(), current);
  ASSERT_TRUE(result.written);
  EXPECT_EQ(fileRecord.alphaState, "ZZ");
  // No table means no numeric code to look up, and the record gets an empty one instead of a
  // refusal.
  EXPECT_TRUE(fileRecord.numericState.Empty());
}

}  // namespace
}  // namespace plox
