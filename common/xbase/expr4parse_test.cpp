// The language itself: operators, precedence, functions at their edges, and the texts that must
// be refused with a position rather than crash.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/xbase/expr4.h"
#include "common/xbase/expr4memtable.h"

namespace xbase {
namespace {

MemoryTable SmallTable() {
  MemoryTable table({{"NAME", 'C', 10, 0},
                     {"CODE", 'C', 3, 0},
                     {"NOTE", 'M', 10, 0},
                     {"COUNT", 'N', 6, 0},
                     {"RATE", 'N', 8, 2},
                     {"FLAG", 'L', 1, 0},
                     {"BORN", 'D', 8, 0}});
  table.AppendRow({{"NAME", "SMITH"}, {"CODE", "A1"}, {"NOTE", "SEEN TWICE"}, {"COUNT", "-42"},
                   {"RATE", "3.25"}, {"FLAG", "Y"}, {"BORN", "19620704"}});
  return table;
}

struct Case {
  const char* expression;
  ExprValue want;
};
ExprValue L(bool v) { return {ExprType::kLogical, v, 0, 0, {}}; }
ExprValue N(double v) { return {ExprType::kNumeric, false, v, 0, {}}; }
ExprValue C(const char* v) { return {ExprType::kCharacter, false, 0, 0, v}; }
ExprValue D(int y, int m, int d) { return {ExprType::kDate, false, 0, DateFromCivil(y, m, d), {}}; }

TEST(ExprLanguage, OperatorsFunctionsAndPrecedence) {
  MemoryTable table = SmallTable();
  const std::vector<Case> cases = {
      // precedence: * over +, comparisons over logic, .NOT. over .AND. over .OR.
      {"1 + 2 * 3", N(7)},
      {"(1 + 2) * 3", N(9)},
      {"10 - 4 - 3", N(3)},
      {"24 / 4 / 2", N(3)},
      {"2 * -3", N(-6)},
      {"- - 2", N(2)},
      {"+2", N(2)},
      {".T. .OR. .T. .AND. .F.", L(true)},
      {"(.T. .OR. .T.) .AND. .F.", L(false)},
      {".NOT. .F. .AND. .F.", L(false)},
      {".NOT. 1 = 2", L(true)},
      {"!FLAG", L(false)},
      {".t. .and. .y. .and. .NOT. .n.", L(true)},
      // comparisons of every type
      {"'abc' < 'abd'", L(true)},
      {"'ab' < 'ab '", L(false)},
      {"'ab' = 'ab   '", L(true)},
      {"'ab' <> 'ab '", L(false)},
      {"'ab' # 'abc'", L(true)},
      {"'ab' != 'ab'", L(false)},
      {"'abc' = 'ab'", L(false)},  // '=' is exact
      {"'ab' = 'abc'", L(false)},
      {"'' = '   '", L(true)},
      {"'B' > 'AZZ'", L(true)},
      {"'\xE9' > 'z'", L(true)},  // bytes compare unsigned
      {"'A' >= 'A '", L(true)},
      {"3 >= 3", L(true)},
      {"-1 < 0", L(true)},
      {"COUNT = -42", L(true)},
      {"RATE * 4 = 13", L(true)},
      {"FLAG = .T.", L(true)},
      {"FLAG <> .T.", L(false)},
      {".F. = FLAG", L(false)},
      {"FLAG = FLAG", L(true)},
      {"BORN < CTOD('01/01/1970')", L(true)},
      {"BORN = CTOD('07/04/1962')", L(true)},
      {"CTOD('') < BORN", L(true)},
      {"CTOD('') = CTOD('xx')", L(true)},
      // $: contained in, blanks count
      {"'EN T' $ NOTE", L(true)},
      {"'SEEN' $ 'SEE'", L(false)},
      {"'' $ 'ABC'", L(true)},
      {"'MI' $ NAME .AND. 'A' $ CODE", L(true)},
      // texts: + joins, - moves the left text's trailing blanks to the end, memo reads as text
      {"NAME + CODE", C("SMITH     A1 ")},
      {"NAME - CODE", C("SMITHA1      ")},
      {"'a  ' - 'b  ' - 'c'", C("abc    ")},
      {"NOTE + '!'", C("SEEN TWICE!")},
      {"ALLTRIM('  a b  ')", C("a b")},
      {"ALLTRIM(NAME) + '.'", C("SMITH.")},
      {"ALLTRIM('   ')", C("")},
      {"TRIM('  a b  ') + '.'", C("  a b.")},
      {"RTRIM(NAME) + '.'", C("SMITH.")},
      {"TRIM(UPPER(' Film  ')) == ' FILM'", L(true)},
      {"UPPER('abz{\xE9\xF7\xFF\x9A')", C("ABZ{\xC9\xF7\x9F\x8A")},  // Windows-1252 capitals
      // SUBSTR is 1-based; starts and counts past the ends are cut
      {"SUBSTR('ABCDEF', 2, 3)", C("BCD")},
      {"SUBSTR('ABCDEF', 4)", C("DEF")},
      {"SUBSTR('ABCDEF', 0, 2)", C("AB")},
      {"SUBSTR('ABCDEF', -5, 2)", C("AB")},
      {"SUBSTR('ABCDEF', 5, 10)", C("EF")},
      {"SUBSTR('ABCDEF', 7, 1)", C("")},
      {"SUBSTR('ABCDEF', 2, -1)", C("")},
      {"SUBSTR('ABCDEF', 2.9, 1.9)", C("B")},
      {"SUBSTR(NOTE, 6, 5)", C("TWICE")},
      {"SUBSTR(NAME, 1, 1000000000000)", C("SMITH     ")},
      // VAL
      {"VAL('  -12.5xyz')", N(-12.5)},
      {"VAL('+7')", N(7)},
      {"VAL('abc')", N(0)},
      {"VAL('')", N(0)},
      {"VAL('.5')", N(0.5)},
      {"VAL('1.2.3')", N(1.2)},
      {"VAL(CODE)", N(0)},
      // IIF picks one branch of any type
      {"IIF(FLAG, 'yes', 'no')", C("yes")},
      {"IIF(.NOT. FLAG, 1, 2)", N(2)},
      {"IIF(FLAG, CTOD('01/02/2003'), BORN)", D(2003, 1, 2)},
      {"IIF(.F., .F., .T.)", L(true)},
      {"IIF(.F., 1/0, 5)", N(5)},  // the branch not taken is not evaluated
      {".F. .AND. 1/0 = 1", L(false)},
      // fields without regard to letter case, any blanks between tokens
      {"  count\t+\r\n1 ", N(-41)},
      {"Name = \"SMITH\"", L(true)},
      {"deleted ( )", L(false)},
      {"RATE", N(3.25)},
      {"BORN", D(1962, 7, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ExprError error;
    const auto tree = ExprTree::Parse(c.expression, table, nullptr, &error);
    ASSERT_NE(tree, nullptr) << error.message << " at " << error.position;
    ExprValue value;
    ASSERT_EQ(tree->Evaluate(&value), ExprStatus::kOk);
    ASSERT_EQ(value.type, c.want.type);
    EXPECT_EQ(value.logical, c.want.logical);
    EXPECT_DOUBLE_EQ(value.number, c.want.number);
    EXPECT_EQ(value.text, c.want.text);
    EXPECT_EQ(value.date, c.want.date);
  }
}

TEST(ExprLanguage, MalformedTextsAreParseErrorsWithTheirPosition) {
  MemoryTable table = SmallTable();
  struct Bad {
    std::string expression;
    int position;
  };
  const std::vector<Bad> cases = {
      {"", 0},
      {"   ", 3},
      {"(NAME = 'A'", 11},                 // unbalanced
      {"NAME = 'A')", 10},
      {"((1)", 4},
      {"SUBSTR(NAME, 1", 14},
      {"NOSUCH = 'A'", 0},                 // unknown field
      {"NAME = NOSUCH", 7},
      {"NOSUCH()", 0},                     // unknown function
      {"LOWER(NAME)", 0},
      {"UPPER(COUNT)", 0},
      {"NAME = 'O'BRIEN' ", 10},           // an apostrophe inside apostrophes
      {"NAME = 'O'NEIL'S' ", 10},
      {"NAME = 'SMITH", 7},                // no closing quote
      {"A->NAME = 'X'", 1},                // no aliases
      {"NAME = 1", 5},                     // type mismatches
      {"NAME + 1", 5},
      {"COUNT - 'A'", 6},
      {"'A' * 'B'", 4},
      {"-NAME", 0},
      {".NOT. NAME", 0},
      {"FLAG .AND. 1", 5},
      {"FLAG > .F.", 5},
      {"1 $ 2", 2},
      {"IIF(FLAG, 'A', 1)", 0},
      {"IIF(NAME, 1, 2)", 0},
      {"IIF(FLAG, 1)", 0},
      {"SUBSTR(NAME)", 0},
      {"SUBSTR(NAME, 'A')", 0},
      {"SUBSTR(1, 2, 3, 4)", 16},
      {"VAL(COUNT)", 0},
      {"CTOD(1)", 0},
      {"DELETED(1)", 0},
      {"ALLTRIM()", 0},
      {"NAME 'A'", 5},                     // two operands in a row
      {"NAME = = 'A'", 7},
      {"1 +", 3},
      {".XYZ. .T.", 0},
      {".T", 0},
      {"NAME @ 'A'", 5},
      {"1, 2", 1},
      {"1.AND.2", 1},
      {std::string("NAME = 'A'\0", 11), 10},  // a NUL is no blank
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.expression);
    ExprError error;
    EXPECT_EQ(ExprTree::Parse(c.expression, table, nullptr, &error), nullptr);
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(error.position, c.position) << error.message;
  }
}

TEST(ExprLanguage, DeepNestingIsRefusedNotOverflowed) {
  MemoryTable table = SmallTable();
  const int n = 10000;
  const std::vector<std::string> texts = {
      std::string(n, '(') + "1" + std::string(n, ')'),
      std::string(n, '(') + "1",
      std::string(n, '-') + "1",
      [&] { std::string s; for (int i = 0; i < n; ++i) s += ".NOT. "; return s + ".T."; }(),
      [&] { std::string s = "COUNT"; for (int i = 0; i < n; ++i) s += " + 1"; return s; }(),
      [&] { std::string s; for (int i = 0; i < n; ++i) s += "IIF(.T.,"; return s + "1"; }(),
      [&] { std::string s; for (int i = 0; i < n; ++i) s += "ALLTRIM("; return s + "NAME"; }(),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    ExprError error;
    EXPECT_EQ(ExprTree::Parse(text, table, nullptr, &error), nullptr);
    EXPECT_FALSE(error.message.empty());
  }
  // Nesting that real expressions use is well within the bounds.
  const auto fine = ExprTree::Parse(std::string(50, '(') + "1" + std::string(50, ')') + " + " +
                                        [] { std::string s = "COUNT"; for (int i = 0; i < 500; ++i) s += " + COUNT"; return s; }(),
                                    table, nullptr, nullptr);
  ASSERT_NE(fine, nullptr);
  double number = 0;
  ASSERT_EQ(fine->EvalNumber(&number), ExprStatus::kOk);
  EXPECT_EQ(number, 1 + 501 * -42);
}

TEST(ExprLanguage, EvaluationFaultsAreStatusesNotCrashes) {
  MemoryTable table = SmallTable();
  struct Fault {
    const char* expression;
    ExprStatus status;
  };
  for (const Fault& c : std::vector<Fault>{{"1/0 = 1", ExprStatus::kDivisionByZero},
                                           {"COUNT / (COUNT + 42)", ExprStatus::kDivisionByZero},
                                           {"IIF(FLAG, 1/0, 1) > 0", ExprStatus::kDivisionByZero}}) {
    SCOPED_TRACE(c.expression);
    const auto tree = ExprTree::Parse(c.expression, table, nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    ExprValue value;
    EXPECT_EQ(tree->Evaluate(&value), c.status);
    EXPECT_FALSE(value.logical);
    EXPECT_EQ(value.number, 0);
  }

  // Asking for another type than the expression has.
  const auto text = ExprTree::Parse("NAME", table, nullptr, nullptr);
  bool logical = true;
  double number = 1;
  ExprDate date = 1;
  EXPECT_EQ(text->EvalLogical(&logical), ExprStatus::kWrongType);
  EXPECT_FALSE(logical);
  EXPECT_EQ(text->EvalNumber(&number), ExprStatus::kWrongType);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(text->EvalDate(&date), ExprStatus::kWrongType);
  EXPECT_EQ(date, 0);

  // A row of another table that lacks the fields read.
  MemoryTable narrow({{"NAME", 'C', 10, 0}});
  narrow.AppendRow({{"NAME", "JONES"}});
  const auto flag = ExprTree::Parse("FLAG .AND. NAME = 'SMITH'", table, nullptr, nullptr);
  EXPECT_EQ(flag->EvalLogical(narrow, &logical), ExprStatus::kLayoutMismatch);
  // ... while a record image of the same layout is read like the table.
  MemoryTable image = SmallTable();
  image.SetField(0, image.FindField("NAME"), "JONES");
  EXPECT_EQ(flag->EvalLogical(image, &logical), ExprStatus::kOk);
  EXPECT_FALSE(logical);
  EXPECT_EQ(flag->EvalLogical(&logical), ExprStatus::kOk);
  EXPECT_TRUE(logical);
}

TEST(ExprLanguage, ResultTypesLengthsAndTextForms) {
  MemoryTable table = SmallTable();
  struct Shape {
    const char* expression;
    ExprType type;
    int length;
    const char* text;  // EvalText
  };
  const std::vector<Shape> shapes = {
      {"NAME", ExprType::kCharacter, 10, "SMITH     "},
      {"NAME + CODE", ExprType::kCharacter, 13, "SMITH     A1 "},
      {"NAME - CODE", ExprType::kCharacter, 13, "SMITHA1      "},
      {"ALLTRIM(NAME)", ExprType::kCharacter, 10, "SMITH"},
      {"SUBSTR(NAME, 2, 3)", ExprType::kCharacter, 3, "MIT"},
      {"SUBSTR(NAME, 4)", ExprType::kCharacter, 7, "TH     "},
      {"SUBSTR(NAME, 20)", ExprType::kCharacter, 0, ""},
      {"IIF(FLAG, NAME, CODE)", ExprType::kCharacter, 10, "SMITH     "},
      {"'abc'", ExprType::kCharacter, 3, "abc"},
      {"COUNT", ExprType::kNumeric, 6, "   -42"},
      {"RATE", ExprType::kNumeric, 8, "    3.25"},
      {"RATE * 2", ExprType::kNumeric, 0, "6.5"},
      {"FLAG", ExprType::kLogical, 1, "T"},
      {"BORN", ExprType::kDate, 8, "19620704"},
      {"CTOD('2/3/2004')", ExprType::kDate, 8, "        "},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.expression);
    const auto tree = ExprTree::Parse(s.expression, table, nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Type(), s.type);
    EXPECT_EQ(tree->ResultLength(), s.length);
    std::string text;
    ASSERT_EQ(tree->EvalText(&text), ExprStatus::kOk);
    EXPECT_EQ(text, s.text);
  }
}

TEST(ExprLanguage, DateFormatOfTheContextIsReadWhenEvaluated) {
  MemoryTable table = SmallTable();
  const auto tree = ExprTree::Parse("CTOD('04/07/1962')", table, nullptr, nullptr);
  ExprDate date = 0;
  ASSERT_EQ(tree->EvalDate(&date), ExprStatus::kOk);
  EXPECT_EQ(date, DateFromCivil(1962, 4, 7));
  table.SetDateFormat("DD/MM/CCYY");
  ASSERT_EQ(tree->EvalDate(&date), ExprStatus::kOk);
  EXPECT_EQ(date, DateFromCivil(1962, 7, 4));
}

}  // namespace
}  // namespace xbase
