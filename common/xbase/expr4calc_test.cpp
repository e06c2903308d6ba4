// Named calculations as the filter uses them: conditions registered over the certificate table
// and over the additional-information table, joined in queries by their names.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/xbase/expr4.h"
#include "common/xbase/expr4memtable.h"

namespace xbase {
namespace {

std::vector<ExprField> Layout() {
  return {{"CERT_NMB", 'C', 7, 0}, {"SEX", 'C', 2, 0}, {"AGE", 'C', 5, 0}, {"REJECTS", 'L', 1, 0},
          {"INJ_DESCR", 'M', 10, 0}};
}

class Calcs : public ::testing::Test {
 protected:
  Calcs() : main_(Layout()), ai_(Layout()) {
    main_.AppendRow({{"CERT_NMB", "000001"}, {"SEX", "M"}, {"AGE", "1045"}, {"REJECTS", "T"}});
    main_.AppendRow({{"CERT_NMB", "000002"}, {"SEX", "F"}, {"AGE", "1030"}, {"REJECTS", "F"}});
    main_.AppendRow({{"CERT_NMB", "000003"}, {"SEX", "M"}, {"AGE", "2005"}, {"REJECTS", "F"}});
    ai_.AppendRow({{"CERT_NMB", "000002"}, {"SEX", "M"}, {"AGE", "1030"},
                   {"INJ_DESCR", "FALL FROM ROOF"}});
  }

  std::unique_ptr<ExprTree> Parse(const std::string& text, const Expr4Source& table) {
    ExprError error;
    auto tree = ExprTree::Parse(text, table, &calcs_, &error);
    EXPECT_NE(tree, nullptr) << text << ": " << error.message << " at " << error.position;
    return tree;
  }

  std::vector<std::string> Matches(const ExprTree& query, MemoryTable& table) {
    std::vector<std::string> numbers;
    for (int row = 0; row < table.RowCount(); ++row) {
      table.Go(row);
      bool match = false;
      EXPECT_EQ(query.EvalLogical(&match), ExprStatus::kOk);
      if (match) numbers.emplace_back(table.FieldRaw(0).substr(0, 6));
    }
    return numbers;
  }

  MemoryTable main_;
  MemoryTable ai_;
  CalcRegistry calcs_;
};

TEST_F(Calcs, QueriesJoinRegisteredConditionsByName) {
  ExprError error;
  ASSERT_TRUE(calcs_.Create("MyExpr1", "SEX = 'M' ", main_, &error)) << error.message;
  ASSERT_TRUE(calcs_.Create("MyExpr2", "VAL(SUBSTR(AGE,2,3)) > 40 ", main_, &error));
  ASSERT_TRUE(calcs_.Create("MyExpr3", "REJECTS = .T. ", main_, &error));
  EXPECT_EQ(calcs_.Count(), 3);

  using Numbers = std::vector<std::string>;
  EXPECT_EQ(Matches(*Parse("MyExpr1()", main_), main_), (Numbers{"000001", "000003"}));
  EXPECT_EQ(Matches(*Parse("MyExpr1() .AND. MyExpr2()", main_), main_), (Numbers{"000001"}));
  EXPECT_EQ(Matches(*Parse("MyExpr1() .AND. .NOT. MyExpr2()", main_), main_), (Numbers{"000003"}));
  EXPECT_EQ(Matches(*Parse("MyExpr1() .OR. MyExpr2() .AND. MyExpr3()", main_), main_),
            (Numbers{"000001", "000003"}));
  // Names without regard to letter case, blanks before the parentheses.
  EXPECT_EQ(Matches(*Parse("myexpr1 ( ) .AND. MYEXPR3()", main_), main_), (Numbers{"000001"}));
  // A calculation may call those registered before it.
  ASSERT_TRUE(calcs_.Create("Both", "MyExpr1() .AND. MyExpr2()", main_, &error));
  EXPECT_EQ(Matches(*Parse("Both()", main_), main_), (Numbers{"000001"}));
}

TEST_F(Calcs, EachCalculationReadsTheTableItWasParsedAgainst) {
  ASSERT_TRUE(calcs_.Create("MyExpr1", "SEX = 'M'", main_, nullptr));
  ASSERT_TRUE(calcs_.Create("MyAIExpr1", "SEX = 'M'", ai_, nullptr));
  const auto query = Parse("MyExpr1() .OR. MyAIExpr1()", main_);
  ai_.Go(0);  // the additional-information row says M
  main_.Go(1);  // the certificate row says F
  bool match = false;
  ASSERT_EQ(query->EvalLogical(&match), ExprStatus::kOk);
  EXPECT_TRUE(match);
  const auto mainOnly = Parse("MyExpr1()", ai_);  // parsed against one table, reads its own
  ASSERT_EQ(mainOnly->EvalLogical(&match), ExprStatus::kOk);
  EXPECT_FALSE(match);
}

TEST_F(Calcs, RegisteringAgainReplacesForLaterParsesOnly) {
  ASSERT_TRUE(calcs_.Create("MyExpr1", "SEX = 'M'", main_, nullptr));
  const auto before = Parse("MyExpr1()", main_);
  ASSERT_TRUE(calcs_.Create("MYEXPR1", "SEX = 'F'", main_, nullptr));
  EXPECT_EQ(calcs_.Count(), 1);
  const auto after = Parse("MyExpr1()", main_);
  main_.Go(0);
  bool match = false;
  ASSERT_EQ(before->EvalLogical(&match), ExprStatus::kOk);
  EXPECT_TRUE(match);
  ASSERT_EQ(after->EvalLogical(&match), ExprStatus::kOk);
  EXPECT_FALSE(match);
  // A calculation that names itself calls its previous definition: never a loop.
  ASSERT_TRUE(calcs_.Create("MyExpr1", "MyExpr1() .OR. SEX = 'M'", main_, nullptr));
  ASSERT_EQ(Parse("MyExpr1()", main_)->EvalLogical(&match), ExprStatus::kOk);
  EXPECT_TRUE(match);

  calcs_.Clear();
  EXPECT_EQ(calcs_.Count(), 0);
  ExprError error;
  EXPECT_EQ(ExprTree::Parse("MyExpr1()", main_, &calcs_, &error), nullptr);
  EXPECT_EQ(error.position, 0);
  ASSERT_EQ(before->EvalLogical(&match), ExprStatus::kOk);  // keeps what it was parsed with
  EXPECT_TRUE(match);
}

TEST_F(Calcs, TextResultsSurviveTwoCallsInOneExpression) {
  ASSERT_TRUE(calcs_.Create("Num", "ALLTRIM(CERT_NMB)", main_, nullptr));
  ASSERT_TRUE(calcs_.Create("Injury", "INJ_DESCR", ai_, nullptr));
  const auto tree = Parse("Num() + '/' + Num() + '/' + SUBSTR(Injury(), 1, 4)", main_);
  EXPECT_EQ(tree->ResultLength(), 7 + 1 + 7 + 1 + 4);
  main_.Go(2);
  ai_.Go(0);
  std::string_view text;
  ASSERT_EQ(tree->EvalString(&text), ExprStatus::kOk);
  EXPECT_EQ(text, "000003/000003/FALL");
}

TEST_F(Calcs, NamesAndFaults) {
  for (const char* name : {"", "1ABC", "A B", "MY-EXPR", "IIF", "deleted", "Val"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(calcs_.Register(name, ExprTree::Parse("SEX = 'M'", main_, nullptr, nullptr)));
    EXPECT_FALSE(calcs_.Create(name, "SEX = 'M'", main_, nullptr));
  }
  EXPECT_FALSE(calcs_.Register("Null", nullptr));
  EXPECT_EQ(calcs_.Count(), 0);

  ExprError error;
  EXPECT_FALSE(calcs_.Create("Bad", "SEX = ", main_, &error));
  EXPECT_EQ(error.position, 6);
  EXPECT_EQ(calcs_.Find("Bad"), nullptr);

  ASSERT_TRUE(calcs_.Create("Ratio", "1 / (VAL(AGE) - 1045) > 0", main_, nullptr));
  EXPECT_EQ(ExprTree::Parse("Ratio(1)", main_, &calcs_, &error), nullptr);
  const auto query = Parse("Ratio() .OR. .T.", main_);
  main_.Go(0);
  bool match = true;
  EXPECT_EQ(query->EvalLogical(&match), ExprStatus::kDivisionByZero);
  EXPECT_FALSE(match);

  ASSERT_TRUE(calcs_.Create("OnAi", "SEX = 'M'", ai_, nullptr));
  calcs_.RemoveForTable(main_);
  EXPECT_EQ(calcs_.Find("Ratio"), nullptr);
  EXPECT_NE(calcs_.Find("onai"), nullptr);
  EXPECT_TRUE(calcs_.Remove("ONAI"));
  EXPECT_FALSE(calcs_.Remove("ONAI"));
}

}  // namespace
}  // namespace xbase
