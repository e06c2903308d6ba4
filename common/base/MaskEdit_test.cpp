#include "common/base/MaskEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plox {
namespace {

// A script of keys: characters are typed; "{B}" Backspace, "{D}" Delete, "{X}" Delete closing
// up, "{C3}" caret to 3, "{S1,3}" select 3 characters from 1, "{P...}" paste the text.
struct MaskCase {
  const char* name;
  const char* mask;
  bool upper;
  const char* set;  // nullptr: nothing set
  const char* keys;
  const char* editText;
  const char* text;
  size_t caret;
  int refused;
};

int RunKeys(TMaskEngine& engine, const std::string& keys) {
  int refused = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '{') {
      if (!engine.KeyPress(keys[i])) ++refused;
      continue;
    }
    const size_t close = keys.find('}', i);
    const std::string op = keys.substr(i + 1, close - i - 1);
    i = close;
    switch (op[0]) {
      case 'B': engine.Backspace(); break;
      case 'D': engine.Delete(); break;
      case 'X': engine.DeleteClosingUp(); break;
      case 'C': engine.SetCaret(std::stoul(op.substr(1))); break;
      case 'S': {
        const size_t comma = op.find(',');
        engine.SetSelection(std::stoul(op.substr(1, comma - 1)), std::stoul(op.substr(comma + 1)));
        break;
      }
      case 'P':
        if (!engine.Paste(op.substr(1))) ++refused;
        break;
      default: ADD_FAILURE() << "unknown key " << op;
    }
  }
  return refused;
}

const std::string k120c = std::string(120, 'c') + ";0; ";
const std::string k150x(150, 'x');
const std::string k120x(120, 'x');

class MaskEngineCases : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskEngineCases, KeysGiveTheTextAndCaret) {
  const MaskCase& c = GetParam();
  TMaskEngine engine(std::string(c.mask) == "120c" ? k120c : c.mask, 5);
  engine.SetUpperCase(c.upper);
  if (c.set != nullptr) engine.SetText(c.set);
  EXPECT_EQ(RunKeys(engine, c.keys), c.refused);
  EXPECT_EQ(engine.EditText(), c.editText);
  EXPECT_EQ(engine.Text(), c.text);
  EXPECT_EQ(engine.Caret(), c.caret);
}

const MaskCase kCases[] = {
    // Batch names and user IDs: letters or digits, upper case, blanks and punctuation refused.
    {"NameUpperCased", "aaaaaaa;0; ", true, nullptr, "abc1234", "ABC1234", "ABC1234", 7, 0},
    {"NameRefusesBlankAndDash", "aaaaaaa;0; ", true, nullptr, "ab c-d", "ABCD   ", "ABCD", 4, 2},
    {"NameEighthCharacterRefused", "aaaaaaa;0; ", true, nullptr, "ABCDEFGH", "ABCDEFG", "ABCDEFG", 7, 1},
    {"SetPutsCaretAtZeroAndTypingOverwrites", "aaaaaaa;0; ", false, "ABCDEFG", "x", "xBCDEFG", "xBCDEFG", 1, 0},
    {"AccentedLetterIsALetter", "aaaaaaaa;0; ", true, nullptr, "\xE9t\xE9", "\xC9T\xC9     ", "\xC9T\xC9", 3, 0},
    {"ShipmentLetterAndDigits", "aaa;0; ", true, nullptr, "b12", "B12", "B12", 3, 0},
    {"ChoiceTwoCharacters", "aa;0; ", true, nullptr, "a", "A ", "A", 1, 0},
    // Digit fields.
    {"DigitsRefuseLetters", "999999;0; ", false, nullptr, "12a3", "123   ", "123", 3, 1},
    {"DigitsRefuseBlank", "999;0; ", false, nullptr, "1 2", "12 ", "12", 2, 1},
    {"StoredNumberShown", "999999;0; ", false, "000123", "", "000123", "000123", 0, 0},
    {"BackspaceBlanksThePositionBefore", "999999;0; ", false, "123456", "{C2}{B}", "1 3456", "1 3456", 1, 0},
    {"DeleteBlanksThePositionAtTheCaret", "999999;0; ", false, "123456", "{C2}{D}", "12 456", "12 456", 2, 0},
    {"DeleteClosingUpShiftsTheRest", "999999;0; ", false, "123456", "{C2}{X}", "12456 ", "12456", 2, 0},
    {"DeleteClosingUpASelection", "9999;0; ", false, "1942", "{S1,2}{X}", "12  ", "12", 1, 0},
    {"TypingOverASelection", "999999;0; ", false, "123456", "{S1,3}9", "19  56", "19  56", 2, 0},
    {"BackspaceOverEverything", "999999;0; ", false, "123456", "{S0,6}{B}", "      ", "", 0, 0},
    {"PasteStopsAtTheFirstRefused", "999999;0; ", false, nullptr, "{P12x4}", "12    ", "12", 2, 1},
    {"TwoDigits", "99;0; ", false, nullptr, "07", "07", "07", 2, 0},
    {"OneDigitFieldFullAtTheEnd", "9;0; ", false, nullptr, "56", "5", "5", 1, 1},
    {"RequiredDigit", "0;0; ", false, nullptr, "x7", "7", "7", 1, 1},
    {"LotOfFourDigits", "9999;0; ", false, "42", "", "42  ", "42", 0, 0},
    // Dates and times with their literals kept.
    {"MonthDayTyped", "99/99;1; ", false, nullptr, "1231", "12/31", "12/31", 5, 0},
    {"MonthDaySlashTypedJumps", "99/99;1; ", false, nullptr, "1/5", "1 /5 ", "1 /5 ", 4, 0},
    {"MonthDayEmpty", "99/99;1; ", false, "", "", "  /  ", "  /  ", 0, 0},
    {"MonthDayOfALongerDate", "99/99;1; ", false, "12/31/2003", "", "12/31", "12/31", 0, 0},
    {"MonthDayWithoutSlashes", "99/99;1; ", false, "1231", "", "12/31", "12/31", 0, 0},
    {"FullDateTyped", "99/99/9999;1; ", false, nullptr, "03152003", "03/15/2003", "03/15/2003", 10, 0},
    {"FullDateEmpty", "99/99/9999;1; ", false, "", "", "  /  /    ", "  /  /    ", 0, 0},
    {"FullDateBackspaceOverTheSlash", "99/99/9999;1; ", false, "03/15/2003", "{C6}{B}", "03/1 /2003", "03/1 /2003", 4, 0},
    {"RequiredDateHalfTyped", "00/00/0000;1; ", false, nullptr, "0315", "03/15/    ", "03/15/    ", 6, 0},
    {"RequiredMonthDay", "00/00;1; ", false, nullptr, "0a1", "01/  ", "01/  ", 3, 1},
    {"TimeTyped", "99:99;1; ", false, nullptr, "1230", "12:30", "12:30", 5, 0},
    {"TimeEmpty", "99:99;1; ", false, "", "", "  :  ", "  :  ", 0, 0},
    {"TimeColonTypedJumps", "00:00;1; ", false, nullptr, "1:30", "1 :30", "1 :30", 5, 0},
    {"TimeColonJustPassedOverIsTaken", "00:00;1; ", false, nullptr, "12:30", "12:30", "12:30", 5, 0},
    {"FullDateTypedWithSlashes", "99/99/9999;1; ", false, nullptr, "03/15/2003", "03/15/2003", "03/15/2003", 10, 0},
    {"SecondSlashTypedEarlyJumps", "99/99/9999;1; ", false, nullptr, "03/1/2003", "03/1 /2003", "03/1 /2003", 10, 0},
    // Blanks leading: each run is set at its end.
    {"LeadingBlanksDate", "!99/99/9999;1; ", false, "1/5/2003", "", " 1/ 5/2003", " 1/ 5/2003", 0, 0},
    {"LeadingBlanksTime", "!99:99;1; ", false, nullptr, "0945", "09:45", "09:45", 5, 0},
    {"LeadingBlanksOneDigitEmpty", "!9;1; ", false, "", "", " ", " ", 0, 0},
    {"LeadingBlanksOneDigit", "!9;1; ", false, nullptr, "3", "3", "3", 1, 0},
    {"LeadingBlanksOneCharacter", "!c;1; ", true, nullptr, "y", "Y", "Y", 1, 0},
    {"LeadingBlanksTextTrimmedAtTheFront", "!999;0; ", false, "7", "", "  7", "7", 0, 0},
    // Any character.
    {"AnyCharacterTakesABlank", "c;0; ", true, nullptr, " ", " ", "", 1, 0},
    {"AnyCharacterUpperCased", "c;0; ", true, nullptr, "m", "M", "M", 1, 0},
    {"AnyTwoCharacters", "cc;0; ", false, nullptr, "?", "? ", "?", 1, 0},
    {"UnitWord", "cccccccccc;0; ", true, nullptr, "years", "YEARS     ", "YEARS", 5, 0},
    {"LongTextCutAtTheMask", "120c", false, k150x.c_str(), "", k120x.c_str(), k120x.c_str(), 0, 0},
    // Letters, case directives, required positions.
    {"OptionalLetterThenDigits", ">l9999;0; ", false, nullptr, "a123", "A123 ", "A123", 4, 0},
    {"OptionalLetterRefusesADigit", ">l9999;0; ", false, nullptr, "1", "     ", "", 0, 1},
    {"OptionalLetterLiteralsKept", ">l9999;1; ", false, nullptr, "b12", "B12  ", "B12  ", 3, 0},
    {"UpperCaseMaskSixCharacters", ">CCCCCC;0; ", false, nullptr, "j18.9", "J18.9 ", "J18.9", 5, 0},
    {"TwoRequiredLetters", "LL;0; ", true, nullptr, "c1a", "CA", "CA", 2, 1},
    {"LowerCaseThenAsTyped", "<LL<>L;0; ", false, nullptr, "ABC", "abC", "abC", 3, 0},
    {"SignedDigits", "#99;0; ", false, nullptr, "-12", "-12", "-12", 3, 0},
    {"OtherBlankCharacter", "999;0;_", false, "1 2", "", "1_2", "1 2", 0, 0},
    {"OtherBlankCharacterEmpty", "999;0;_", false, nullptr, "", "___", "", 0, 0},
    {"EscapedLiteral", "\\A99;1;_", false, nullptr, "12", "A12", "A12", 3, 0},
    // No mask: a plain edit that inserts and stops at the maximum length (5 here).
    {"PlainEditStopsAtMaxLength", "", true, nullptr, "abcdef", "ABCDE", "ABCDE", 5, 1},
    {"PlainEditInserts", "", false, "ACE", "{C1}B", "ABCE", "ABCE", 2, 0},
    {"PlainEditBackspaceAndDelete", "", false, "ABCD", "{C2}{B}{D}", "AD", "AD", 1, 0},
    {"PlainEditKeepsALongerStoredText", "", false, "ABCDEFG", "", "ABCDEFG", "ABCDEFG", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Masks, MaskEngineCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MaskCase>& param) { return std::string(param.param.name); });

TEST(MaskEngine, RequiredPositionsAreValidated) {
  TMaskEngine date("00/00/0000;1; ");
  size_t at = 99;
  EXPECT_FALSE(date.Validate(&at));
  EXPECT_EQ(at, 0u);
  date.SetText("03/15/20");
  EXPECT_FALSE(date.Validate(&at));
  EXPECT_EQ(at, 8u);
  date.SetText("03/15/2003");
  EXPECT_TRUE(date.Validate());

  TMaskEngine optional("999999;0; ");
  EXPECT_TRUE(optional.Validate());  // optional positions may stay empty
}

TEST(MaskEngine, ChangingTheMaskKeepsTheText) {
  // The certificate form switches its free-text fields between overwrite (masked) and insert
  // (no mask) typing.
  TMaskEngine engine(k120c, 120);
  engine.SetText("ACUTE MI");
  engine.SetEditMask("");
  EXPECT_EQ(engine.EditText(), "ACUTE MI");
  engine.SetCaret(6);
  engine.KeyPress('X');
  EXPECT_EQ(engine.Text(), "ACUTE XMI");
  engine.SetEditMask(k120c);
  EXPECT_EQ(engine.Text(), "ACUTE XMI");
  EXPECT_EQ(engine.EditText().size(), 120u);
}

TEST(MaskEngine, Windows1252Case) {
  EXPECT_EQ(UpperAnsi('\xE9'), '\xC9');
  EXPECT_EQ(UpperAnsi('\xFF'), '\x9F');
  EXPECT_EQ(UpperAnsi('\xF7'), '\xF7');  // the division sign has no case
  EXPECT_EQ(LowerAnsi('\xD7'), '\xD7');
  EXPECT_FALSE(IsAnsiLetter('\xD7'));
  EXPECT_TRUE(IsAnsiLetter('\x8A'));
}

}  // namespace
}  // namespace plox
