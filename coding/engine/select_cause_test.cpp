// The selection driver: the parse of the code string, the WITHSUB substitutions, the entity axis
// and the field checks, the closing up of empty lines, the manual cause of a record that comes
// back, and the outcomes of the driver. Most rows are fictional QIN records run through the stage
// over the sample tables, with their decision state, selected cause and complete .QMS trace.
#include "coding/engine/select_cause.h"

#include "coding/engine/selection_state.h"
#include "coding/engine/selection_test_support.h"

namespace plox::quil {
namespace {

using testing::SelectionCase;
using testing::SelectionTest;
using testing::WriteTable;

using DriverTest = SelectionTest;

// Each code gets a trailing blank, the last one included, so a mark added after the result follows
// a blank and not a code. Repeat("I500", 8) is 40 characters; adding "/I10" gives eight finished
// codes before the "/", while adding "I10/I219" leaves a ninth code that ends at the mark.
std::string Repeat(const std::string& code, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += code + " ";
  return out;
}

TEST_F(DriverTest, ParsingTheCodeString) {
  // Two rows depend on exact counts. In "I10 /I10 /I10 /I10 /I10 /I10" four "/" lead to the fifth
  // line, the last of Part I, so the fifth "/" has no line to open. "I500", 112 blanks and "/I10"
  // make 120 characters, the full width of the input's code field, so the last code ends with the
  // field and not at a blank.
  Check({
      {.name = "a code of six characters", .codes = "I21999",
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  WRONG LENGTH CODE",
           "04  No codes found on record.",
           "05  MANUAL UC:        QUIL UC:",
           "06  NO UC CODED",
       }},
      {.name = "a ninth code on a line", .codes = Repeat("I500", 9),
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  TOO MANY CODES PER LINE",
           "04  MANUAL UC:        QUIL UC:",
           "05  NO UC CODED",
       }},
      {.name = "eight codes, a blank and \"/\": nothing is written past the eighth slot",
       .codes = Repeat("I500", 8) + "/I10",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Is I500 due to I10? YES",
           "05  Is I500 due to I10? YES",
           "06  Is I500 due to I10? YES",
           "07  Is I500 due to I10? YES",
           "08  Is I500 due to I10? YES",
           "09  Is I500 due to I10? YES",
           "10  Is I500 due to I10? YES",
           "11  Select Initial TUC = I10   - GenPrin",
           "12  MANUAL UC:        QUIL UC: I10",
           "13  TUC = I10",
       }},
      {.name = "eight codes, a blank and \"*\"", .codes = Repeat("I500", 8) + "*I10",
       .state = 0,
       .cause = "I500",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = I500  - Rule2",
           "04  MANUAL UC:        QUIL UC: I500",
           "05  TUC = I500",
       }},
      {.name = "a ninth code that ends at \"/\"", .codes = Repeat("I500", 8) + "I10/I219",
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  TOO MANY CODES PER LINE",
           "04  MANUAL UC:        QUIL UC:",
           "05  NO UC CODED",
       }},
      {.name = "\"/\" on the fifth line", .codes = "I10 /I10 /I10 /I10 /I10 /I10",
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  TOO MANY LINES",
           "04  MANUAL UC:        QUIL UC:",
           "05  NO UC CODED",
       }},
      {.name = "a second \"*\" restarts Part II at its first position", .codes = "I500 *I10 J189 *I219",
       .state = 0,
       .cause = "I500",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = I500  - GenPrin",
           "04  MANUAL UC:        QUIL UC: I500",
           "05  TUC = I500",
       }},
      {.name = "\"&\" before, inside and after a code", .codes = "&I500 I2&19 I10&",
       .state = 0,
       .cause = "I500",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select TUC = I500  - Rule2",
           "04  MANUAL UC:        QUIL UC: I500",
           "05  TUC = I500",
       }},
      {.name = "a code string that ends without a blank", .codes = "I500" + std::string(112, ' ') + "/I10",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Select Initial TUC = I10   - GenPrin",
           "05  MANUAL UC:        QUIL UC: I10",
           "06  TUC = I10",
       }},
      {.name = "no code", .codes = "",
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  No codes found on record.",
           "04  MANUAL UC:        QUIL UC:",
           "05  NO UC CODED",
       }},
      {.name = "codes that are not valid each get their message", .codes = "Q999 /Q998",
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  INVALID CODE Q999",
           "04  INVALID CODE Q998",
           "05  MANUAL UC:        QUIL UC:",
           "06  NO UC CODED",
       }},
  });
}

// These rows separate problems that reject from those that only leave a message. Too many
// substitutes (state 4) and bad fields (state 21) still let the rules run, so a cause is expected
// beside the reject state. More than 20 codes, here 3 lines of 7, writes TOO MANY CODES and is
// still accepted with state 0.
TEST_F(DriverTest, WithsubFieldChecksAndEmptyLines) {
  Check({
      {.name = "three substitutes on a line of six codes make eight", .codes = "J449 " + Repeat("C509", 5),
       .state = 0,
       .cause = "J440",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Line 1 Term 1 Updated via withsub table J440 J189 J969",
           "04  Select TUC = J440  - Rule2",
           "05  MANUAL UC:        QUIL UC: J440",
           "06  TUC = J440",
       }},
      {.name = "three substitutes on a line of seven codes are too many", .codes = "J449 " + Repeat("C509", 6),
       .state = 4,
       .cause = "J449",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  TOO MANY CODES DUE TO WITHSUB INSERTION",
           "04  Select TUC = J449  - Rule2",
           "05  TOO MANY CODES PER LINE",
           "06  MANUAL UC:        QUIL UC: J449",
       }},
      {.name = "two substitutes; Part II is never substituted", .codes = "C509 I709 *J449",
       .state = 0,
       .cause = "I259",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Line 1 Term 2 Updated via withsub table I10 I48",
           "04  Select TUC = C509  - Rule2",
           "05  LMC C509  I48 I259  YES",
           "06  Select TUC = I259  - RuleC",
           "07  MANUAL UC:        QUIL UC: I259",
           "08  TUC = I259",
       }},
      {.name = "more than 20 codes", .codes = Repeat("I500", 7) + "/" + Repeat("I500", 7) + "/" + Repeat("I500", 7),
       .state = 0,
       .cause = "I500",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  TOO MANY CODES",
           "04  Is I500 due to I500? NO",
           "05  Is I500 due to I500? NO",
           "06  Is I500 due to I500? NO",
           "07  Is I500 due to I500? NO",
           "08  Is I500 due to I500? NO",
           "09  Is I500 due to I500? NO",
           "10  Is I500 due to I500? NO",
           "11  Select TUC = I500  - Rule2",
           "12  MANUAL UC:        QUIL UC: I500",
           "13  TUC = I500",
       }},
      {.name = "the three field checks", .codes = "I219", .place = "X", .manner = "Z", .activity = "7",
       .state = 21,
       .cause = "I219",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = 'X'",
           "03  PLACE OF INJURY INVALID",
           "04  MANNER OF DEATH INVALID",
           "05  ACTIVITY CODE INVALID",
           "06  Select Initial TUC = I219  - GenPrin",
           "07  REJECT DUE TO FIELD VALIDATION FAILURE",
           "08  MANUAL UC:        QUIL UC: I219",
       }},
      {.name = "an empty line 1 is closed up", .codes = "/I10",
       .state = 0,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = I10   - GenPrin",
           "04  MANUAL UC:        QUIL UC: I10",
           "05  TUC = I10",
       }},
      {.name = "an intentional reject on line 2 moved onto line 1", .codes = "/I10", .intentionalReject = "1",
       .state = 21,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = '1'   Place of Inj = ' '",
           "03  FORMAT ERROR: INTENTIONAL REJECT ON BLANK LINE.",
           "04  Select Initial TUC = I10   - GenPrin",
           "05  REJECT DUE TO FIELD VALIDATION FAILURE",
           "06  MANUAL UC:        QUIL UC: I10",
       }},
      {.name = "an intentional reject on line 3 moves to line 2 with its line", .codes = "/I500 /I10",
       .intentionalReject = "2",
       .state = 0,
       .cause = "I500",
       .trace = {
           "02  Intentional Reject = '2'   Place of Inj = ' '",
           "03  Is I500 due to I10? YES",
           "04  Select Initial TUC = I10   - GenPrin",
           "05  TUC on reject line, apply restriction - reselect",
           "06  InconDurs - ignore line 2",
           "07  Select Initial TUC = I500  - GenPrin",
           "08  MANUAL UC:        QUIL UC: I500",
           "09  TUC = I500",
       }},
  });
}

// With reject mark "2" the manual cause decides: a valid one is taken over without any rule (19),
// an absent one gives 18 and an invalid one 13. Without the mark the rules run first and the two
// causes are then compared, giving 19 when they agree and 16 when they differ. Line digits 6 and 8
// end in state 11 with or without the mark, whereas digit 5 on a marked record does not stop it.
TEST_F(DriverTest, ManualCausesAndOutcomes) {
  // The order of the checks shows in the last rows. S099 agrees with its manual cause and still
  // ends in 22, because the injury check comes after the comparison and has the last word. G01
  // passes the parse and fails only as a selected cause (20), while U049 is already refused as a
  // code (18), so nothing is selected.
  Check({
      {.name = "a record that comes back with a valid manual cause: no rule runs", .codes = "I219 /I10",
       .rejectMark = "2", .manualCause = "I10",
       .state = 19,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  MANUAL UC: I10    QUIL UC: I10",
           "04  MUC AND TUC AGREE",
           "05  TUC = I10",
       }},
      // The manual cause holds however the record's codes lie: a direct sequel of it on its own
      // line, or on the line above, moves nothing.
      {.name = "a valid manual cause on a one-line record keeps its direct sequel beside it", .codes = "C349 I251",
       .rejectMark = "2", .manualCause = "C349",
       .state = 19,
       .cause = "C349",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  MANUAL UC: C349   QUIL UC: C349",
           "04  MUC AND TUC AGREE",
           "05  TUC = C349",
       }},
      {.name = "a valid manual cause on a two-line record", .codes = "I251 /C349",
       .rejectMark = "2", .manualCause = "C349",
       .state = 19,
       .cause = "C349",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  MANUAL UC: C349   QUIL UC: C349",
           "04  MUC AND TUC AGREE",
           "05  TUC = C349",
       }},
      {.name = "a valid manual cause alone in Part II beside its direct sequel", .codes = "*C349 I251",
       .rejectMark = "2", .manualCause = "C349",
       .state = 19,
       .cause = "C349",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  MANUAL UC: C349   QUIL UC: C349",
           "04  MUC AND TUC AGREE",
           "05  TUC = C349",
       }},
      {.name = "a record that comes back without a manual cause (the converter's R99 copy)", .codes = "I219 /I10",
       .rejectMark = "2",
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  NO UC CODED",
           "04  MANUAL UC:        QUIL UC:",
       }},
      {.name = "a record that comes back with an invalid manual cause", .codes = "I219 /I10", .rejectMark = "2",
       .manualCause = "Q999",
       .state = 13,
       .cause = "",
       .trace = {
           "02  INVALID MANUAL UC Q999",
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  INVALID MANUAL UC Q999",
           "04  MANUAL UC: Q999   QUIL UC:",
       }},
      {.name = "intentional-reject code 5 on a record that comes back", .codes = "I219 /I10",
       .intentionalReject = "5", .rejectMark = "2", .manualCause = "I219",
       .state = 19,
       .cause = "I219",
       .trace = {
           "02  Intentional Reject = '5'   Place of Inj = ' '",
           "03  MANUAL UC: I219   QUIL UC: I219",
           "04  MUC AND TUC AGREE",
           "05  TUC = I219",
       }},
      {.name = "the converter's line digit 6", .codes = "I219 /I10", .intentionalReject = "6",
       .state = 11,
       .cause = "",
       .trace = {
           "02  REJECT CODE=6",
           "03  MANUAL UC:        QUIL UC:",
       }},
      {.name = "the converter's line digit 8 on a record that comes back", .codes = "I219 /I10",
       .intentionalReject = "8", .rejectMark = "2", .manualCause = "I10",
       .state = 11,
       .cause = "",
       .trace = {
           "02  REJECT CODE=8",
           "03  MANUAL UC: I10    QUIL UC:",
       }},
      {.name = "the causes agree", .codes = "I219 /I10", .manualCause = "I10",
       .state = 19,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I219 due to I10? YES",
           "04  Select Initial TUC = I10   - GenPrin",
           "05  MANUAL UC: I10    QUIL UC: I10",
           "06  MUC AND TUC AGREE",
           "07  TUC = I10",
       }},
      {.name = "the causes differ", .codes = "I219 /I10", .manualCause = "I219",
       .state = 16,
       .cause = "I10",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I219 due to I10? YES",
           "04  Select Initial TUC = I10   - GenPrin",
           "05  MANUAL UC: I219   QUIL UC: I10",
           "06  MUC Different from TUC",
       }},
      {.name = "a maybe answer with agreeing causes", .codes = "I219 /E119", .manualCause = "E119",
       .state = 19,
       .cause = "E119",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Is I219 due to E119? MAYBE",
           "04  Select Initial TUC = E119  - GenPrin",
           "05  MANUAL UC: E119   QUIL UC: E119",
           "06  MUC AND TUC AGREE",
           "07  TUC = E119",
       }},
      {.name = "an injury without an external cause, even when the causes agree", .codes = "S099",
       .manualCause = "S099",
       .state = 22,
       .cause = "S099",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = S099  - GenPrin",
           "04  MANUAL UC: S099   QUIL UC: S099",
           "05  MUC AND TUC AGREE",
           "06  NATURE OF INJURY AND EXTERNAL CAUSE CODE BOTH REQUIRED.",
       }},
      {.name = "a selected cause that may not be an underlying cause", .codes = "I469",
       .state = 20,
       .cause = "I469",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = I469  - GenPrin",
           "04  MANUAL UC:        QUIL UC: I469",
           "05  INVALID UC - I469",
       }},
      {.name = "an asterisk code while FOREIGN.2K8 is missing", .codes = "G01",
       .state = 20,
       .cause = "G01",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = G01   - GenPrin",
           "04  MANUAL UC:        QUIL UC: G01",
           "05  INVALID UC - G01",
       }},
      {.name = "a foreign-set code while FOREIGN.2K8 is missing", .codes = "U049",
       .state = 18,
       .cause = "",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  INVALID CODE U049",
           "04  MANUAL UC:        QUIL UC:",
           "05  NO UC CODED",
       }},
  });
}

// Runs one record twice, first as new input and then as a corrected reject, to show that the
// second pass does not repeat the selection that led to the disagreement. The steps depend on each
// other: the rerun needs the reject line that the first run leaves behind.
TEST_F(DriverTest, AManualCauseGivenToARejectHoldsThroughTheRerunOfRejects) {
  // The input run rejects the one-line record: the cause selected (C349 linked with its direct
  // sequel I251 into I259) is not the manual cause.
  SelectionCase c{.name = "manual C349", .codes = "C349 I251", .manualCause = "C349"};
  // The input holds just this record, so the .QRJ and .OIN can be compared as whole files
  // afterwards.
  WriteInput({testing::QinRecord(testing::FieldsOf(c))});
  RunQuilInput();
  ASSERT_EQ(Engine().record.decisionState, 16);
  // The reject line carries the certificate number from position 3 on. This is the line the rerun
  // has to clear.
  ASSERT_EQ(Lines(RunFiles().rejectName), std::vector<std::string>{"AD 000001"});
  // The coder keeps C349; the record comes back with its reject mark "2".
  c.rejectMark = "2";
  // Only the reject mark differs from the first input. Codes and manual cause stay the same, so a
  // different outcome can come only from the mark.
  WriteInput({testing::QinRecord(testing::FieldsOf(c))});
  EXPECT_FALSE(RunQuilRejects());  // no reject is left
  const std::vector<std::string> oin = Lines(RunFiles().oinName);
  ASSERT_EQ(oin.size(), 1u);
  // Two fields of five characters lie side by side here: the manual cause at 45 and the selected
  // cause at 50. Both must be C349; I259 in the second would mean that the rules had run again.
  EXPECT_EQ(oin[0].substr(45, 10), "C349 C349 ");
  std::vector<std::string> trace;
  // The first 12 characters of a message line end with the certificate number (positions 6 to 11).
  // Cutting them off leaves the message number and text, and trimming drops the blanks at the end.
  for (const std::string& line : Lines(RunFiles().messageName)) trace.push_back(testing::TrimRight(line.substr(12)));
  // The list is the whole message file, so it also proves that the messages of the first run are
  // gone and that numbering starts again at 01.
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "01  C349 I251",
                       "02  Intentional Reject = ' '   Place of Inj = ' '",
                       "03  MANUAL UC: C349   QUIL UC: C349",
                       "04  MUC AND TUC AGREE",
                       "05  TUC = C349",
                   }));
}

// The counterpart of the two FOREIGN.2K8 rows above: the same codes, G01 and U049, now with the
// file in place.
TEST_F(DriverTest, ForeignSetCodesWithTheForeignTable) {
  WriteTable(tables(), "ZCODE.2K8", "CODE\nZ515\n");  // any content: FOREIGN.2K8 is only looked for
  ASSERT_TRUE(WriteFileAtomically(tables() / "FOREIGN.2K8", "present\r\n"));
  // The file acts at two different points. For G01 it changes the verdict on the selected cause,
  // from state 20 to 0; for U049 it changes the parse, which now accepts the code, so a cause can
  // be selected at all.
  Check({
      {.name = "an asterisk code", .codes = "G01",
       .state = 0,
       .cause = "G01",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = G01   - GenPrin",
           "04  MANUAL UC:        QUIL UC: G01",
           "05  TUC = G01",
       }},
      {.name = "a foreign-set code", .codes = "U049",
       .state = 0,
       .cause = "U049",
       .trace = {
           "02  Intentional Reject = ' '   Place of Inj = ' '",
           "03  Select Initial TUC = U049  - GenPrin",
           "04  MANUAL UC:        QUIL UC: U049",
           "05  TUC = U049",
       }},
  });
}

}  // namespace
}  // namespace plox::quil

namespace plox::quil {
namespace {

// The entity axis of the work record: its 20 items of 8 characters, without the blank ones.
std::vector<std::string> AxisItems() {
  std::vector<std::string> items;
  // 160 characters are 20 items of 8, the most the axis can hold. For a record of more than 20
  // codes this area still has the plain code characters, so the split into items makes no sense
  // there.
  const std::string axis = Engine().record.work.substr(55, 160);
  for (size_t i = 0; i < axis.size(); i += 8)
    if (axis.substr(i, 8) != std::string(8, ' ')) items.push_back(axis.substr(i, 8));
  return items;
}

// Looks at the stored data instead of the messages, since a misplaced ampersand or a stale slot
// need not change the selected cause. The code table and the axis are checked separately because
// they differ on purpose once an empty line is closed up.
TEST_F(DriverTest, WhatTheParseLeavesInTheCodeTableAndTheEntityAxis) {
  // A reference to the live table, so the checks after each Run see what that run left there.
  const CodeTable& t = Selection().table;
  // Eight codes and a mark: the eighth slot is the last one written, and the next line is whole.
  for (const char* mark : {"/", "*"}) {
    // The "&" stands after the blank that ended the eighth code, so it belongs to no code. It must
    // neither mark the eighth slot nor carry over to the first code of the next line.
    Run({.codes = Repeat("I500", 8) + "&" + mark + "I10 J189"});
    // "/" opens the second line of Part I, index 1, while "*" jumps straight to Part II, whatever
    // line was being filled.
    const int next = mark[0] == '/' ? 1 : kPartII;
    EXPECT_EQ(t.Count(0), 8) << mark;
    EXPECT_EQ(t.Code(0, 7), "I500") << mark;
    EXPECT_EQ(t.Ampersand(0, 7), 0) << mark;
    EXPECT_EQ(t.Count(next), 2) << mark;
    EXPECT_EQ(t.Code(next, 0), "I10") << mark;
    EXPECT_EQ(t.Code(next, 1), "J189") << mark;
    EXPECT_EQ(t.Ampersand(next, 0), 0) << mark;
  }
  // A ninth code is not stored.
  Run({.codes = Repeat("I500", 8) + "I10 /I219"});
  EXPECT_EQ(t.Count(0), 8);
  EXPECT_EQ(t.Count(1), 0);
  EXPECT_EQ(Engine().record.work[43], '2');  // a format error marks the record
  // The ampersand before, inside and after a code; a second "*" overwrites Part II.
  Run({.codes = "&I500 I2&19 I10&"});
  // Wherever the "&" stands in a code, it is taken out of the code and kept as the item's mark, so
  // "I2&19" is stored as I219.
  EXPECT_EQ(AxisItems(), (std::vector<std::string>{"11I500 &", "12I219 &", "13I10  &"}));
  Run({.codes = "I500 *I10 J189 *I219"});
  // The second "*" goes back to position 1 without clearing the line: I219 replaces I10, and J189
  // stays at position 2.
  EXPECT_EQ(AxisItems(), (std::vector<std::string>{"11I500  ", "61I219  ", "62J189  "}));
  // WITHSUB: the substitutes in place of their code; a missing table leaves the codes.
  Run({.codes = "C509 I709 J449&"});
  // Later codes move right to make room: I709 becomes two codes at positions 2 and 3, so J449's
  // three start at 4. Its ampersand goes to the first substitute only.
  EXPECT_EQ(AxisItems(), (std::vector<std::string>{"11C509  ", "12I10   ", "13I48   ", "14J440 &", "15J189  ",
                                                   "16J969  "}));
  // Removed between two runs of the same record, so any difference in the axis comes from the
  // table alone. Its absence is no error: the codes go through unreplaced.
  fs::remove(tables() / "WITHSUB.2K8");
  Run({.codes = "C509 I709 J449&"});
  EXPECT_EQ(AxisItems(), (std::vector<std::string>{"11C509  ", "12I709  ", "13J449 &"}));
  // An empty line 1 is closed up in the code table; the axis keeps the lines as read.
  Run({.codes = "/I10 /I219"});
  EXPECT_EQ(t.Code(0, 0), "I10");
  EXPECT_EQ(t.Code(1, 0), "I219");
  // After the move the last line must be emptied, or I219 would count twice.
  EXPECT_EQ(t.Count(2), 0);
  EXPECT_EQ(AxisItems(), (std::vector<std::string>{"21I10   ", "31I219  "}));
  // More than 20 codes: the axis keeps the code characters.
  const std::string many = Repeat("I500", 7) + "/" + Repeat("I500", 7) + "/" + Repeat("I500", 7);
  Run({.codes = many});
  // The code string is 3 times 35 characters plus two "/", 107 in all, and 53 blanks fill up the
  // area.
  EXPECT_EQ(Engine().record.work.substr(55, 160), many + std::string(160 - many.size(), ' '));
}

TEST_F(DriverTest, TheIntentionalRejectCodeMovesWithItsLineIntoTheOinRecord) {
  Run({.codes = "/I500 /I10", .intentionalReject = "2"});
  const std::vector<std::string> oin = Lines(RunFiles().oinName);
  // An ASSERT, because the checks below index the first record and must not run on an empty list.
  ASSERT_EQ(oin.size(), 1u);
  // Position 42 holds the intentional-reject digit. "2" went in, and "1" has to come out to match
  // the codes' new lines.
  EXPECT_EQ(oin[0][42], '1');
  EXPECT_EQ(oin[0].substr(50, 5), "I500 ");
}

// deepestReselect keeps the greatest depth reached, while reselectDepth follows the current one.
// The second must be back at 0 after the run, which shows that each nested reselection was left
// again.
TEST_F(DriverTest, TheReselectionOfTheRejectLineNestsTwoDeep) {
  Run({.codes = "I500 /R99 /I10", .intentionalReject = "2"});
  EXPECT_EQ(Selection().deepestReselect, 2);
  EXPECT_EQ(Selection().reselectDepth, 0);
}

TEST_F(DriverTest, InBatchModeTheSuppressedLineIsRestoredBeforeTheOinRecord) {
  for (bool batch : {false, true}) {
    // Set before the run, since the mode decides whether the line is restored. The record is the
    // same both times.
    SetStartedWithArguments(batch);
    Run({.codes = "I500 /I219 /I10", .intentionalReject = "2"});
    EXPECT_EQ(Selection().lineSuppressed, !batch);
    EXPECT_EQ(Selection().table.Count(2), batch ? 1 : 0);
  }
}

// State 22's test of a record's codes: an injury (strictly between "R99" and "T99") without an
// external cause needs one; a selected external cause among other codes and without an injury
// needs an injury, unless its first three characters lie strictly between "X39" and "X50",
// "Y39" and "Y60", "Y82" and "Y85" or "W77" and "W81", or are "Y88" with a fourth character not
// above "3". Each end of each range on both sides.
TEST(InjuryAndExternalCause, EveryRangeAndItsEnds) {
  // The limits are strict, so the rows come in pairs around each end: X39 and X50 need an injury,
  // X40 and X49 do not. For Y88 the fourth character decides: Y883 is exempt, Y884 is not. R99 is
  // itself a limit and so no injury.
  const struct {
    const char* tuc;
    const char* other;  // on the line below; none when empty
    // The expected answer. It depends on which code is selected: I10 with W19 below needs nothing,
    // since the external cause is not the selected one, and W19 alone needs nothing because no
    // other code stands beside it.
    bool needed;
  } rows[] = {
      {"X39", "I10", true},  {"X40", "I10", false}, {"X49", "I10", false}, {"X50", "I10", true},
      {"Y39", "I10", true},  {"Y40", "I10", false}, {"Y59", "I10", false}, {"Y60", "I10", true},
      {"Y82", "I10", true},  {"Y83", "I10", false}, {"Y84", "I10", false}, {"Y85", "I10", true},
      {"W77", "I10", true},  {"W78", "I10", false}, {"W80", "I10", false}, {"W81", "I10", true},
      {"Y880", "I10", false}, {"Y883", "I10", false}, {"Y884", "I10", true}, {"Y87", "I10", true},
      {"V892", "I10", true}, {"W19", "", false},     {"I10", "W19", false},  {"U016", "I10", false},
      {"W19", "S720", false}, {"S720", "", true},     {"S720", "I10", true},  {"R99", "I10", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.tuc) + " " + row.other);
    // The selection state is shared between rows. Without the reset, a row with one code would
    // still see the second line of the row before.
    ResetSelection();
    CodeTable& t = Selection().table;
    t.SetCode(0, 0, row.tuc);
    // Code and count are set by separate calls, and both are needed to build a line as the parse
    // would leave it.
    t.SetCount(0, 1);
    if (*row.other != '\0') {
      t.SetCode(1, 0, row.other);
      t.SetCount(1, 1);
    }
    // The selected cause is given as a place in the table, not as a code, so the row's first code
    // has to be stored there before the call.
    SetTucAt({0, 0});
    EXPECT_EQ(NeedsInjuryAndExternalCause(), row.needed);
  }
  // This test has no fixture to tidy up after it, so it empties the shared state itself for the
  // tests that follow.
  ResetSelection();
}

// Callers may pass a line or position one step outside the table, so the setters must ignore it
// and the getters must answer with empty or 0.
TEST(CodeTable, ASlotOutsideTheTableReadsAsEmptyAndIsNeverWritten) {
  CodeTable t;
  // Valid lines are 0 to 5 and valid positions 0 to 7. The pairs step just over each limit; {5, 8}
  // lies directly behind the last slot of the last line.
  for (auto [line, pos] : {std::pair{-1, 0}, {6, 0}, {0, -1}, {0, 8}, {5, 8}}) {
    t.SetCode(line, pos, "I10");
    t.SetMark(line, pos, 1);
    t.SetAmpersand(line, pos, 1);
    t.SetClass(line, pos, 4);
    // Read back through the same bad index: a value that had been stored anywhere reachable this
    // way would show up here.
    EXPECT_TRUE(t.Empty(line, pos));
    EXPECT_EQ(t.Mark(line, pos), 0);
    EXPECT_EQ(t.Ampersand(line, pos), 0);
    EXPECT_EQ(t.Class(line, pos), 0);
  }
  // A count that is too high is cut to the eight slots of a line, so a loop up to Count never
  // leaves the line; a count for a line that does not exist is dropped.
  t.SetCount(0, 9);
  t.SetCount(6, 3);
  EXPECT_EQ(t.Count(0), 8);
  EXPECT_EQ(t.Count(6), 0);
  // A slot holds five characters; the rest of a longer code is cut off.
  t.SetCode(1, 0, "ABCDEFG");
  EXPECT_EQ(t.Code(1, 0), "ABCDE");
  for (int line = 0; line < kCodeLines; ++line)
    for (int pos = 0; pos < kSlots; ++pos)
      EXPECT_EQ(t.Empty(line, pos), line != 1 || pos != 0);
}

}  // namespace
}  // namespace plox::quil
