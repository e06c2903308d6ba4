// Expressions over tables, named calculations, relations with a query, and the row copy, as the
// filter into a new batch uses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

using testing::CertificateFields;
using testing::CertificateTags;
using Rows = std::vector<std::string>;

struct Cert {
  const char* cert;
  const char* sex;
  const char* age;
  const char* ed;
  bool deleted;
};

// A small batch in no particular order, with a deleted row, a number that a deleted and a live
// row share, and a number twice among the live rows.
const Cert kBatch[] = {
    {"000500", "M", "1045", "12", false}, {"000100", "F", "1030", "16", false},
    {"000300", "M", "1010", "8", false},  {"000200", "M", "1070", "12", true},
    {"000400", "M", "1090", "10", false}, {"000200", "M", "1020", "14", false},
    {"000400", "M", "1050", "9", false},  {"000050", "M", "2010", "", false},
    {"000600", "U", "1040", "11", false},
};

class RelationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    code4exclusive(c, 1);
    code4optimize(c, 1);
    code4optimizeWrite(c, 1);
    d = d4create(c, (dir / "SRCBTCH").string(), CertificateFields(), CertificateTags());
    ASSERT_NE(d, nullptr);
    for (const Cert& r : kBatch) {
      ASSERT_EQ(d4appendStart(d), 0);
      d4blank(d);
      f4assign(d4field(d, "CERT_NMB"), r.cert);
      f4assign(d4field(d, "SEX"), r.sex);
      f4assign(d4field(d, "AGE"), r.age);
      f4assign(d4field(d, "ED"), r.ed);
      f4memoAssign(d4field(d, "DESCR_LIN2"), std::string("LINE TWO OF ") + r.cert);
      f4memoAssign(d4field(d, "VRL100"), std::string(400, 'E') + r.cert);
      if (r.deleted) d4delete(d);
      ASSERT_EQ(d4append(d), 0);
    }
    ASSERT_EQ(code4optAll(c), 0);
    d4tagSelect(d, d4tag(d, "CERT_TAG"));
  }

  // Registers a filter row as the filter does: parsed against the table, named in the context.
  void Register(const std::string& name, const std::string& text) {
    Expr4* e = expr4parse(d, text);
    ASSERT_NE(e, nullptr) << text;
    ASSERT_EQ(code4calcCreate(c, e, name), 0);
  }

  Rows Scan(Relate4* r, int* last) {
    Rows out;
    int rc = relate4top(r);
    while (rc == 0) {
      out.push_back(f4str(d4field(d, "CERT_NMB")));
      rc = relate4skip(r, 1);
    }
    *last = rc;
    return out;
  }

  plox::TestFolder dir;
  testing::RecordingContext ctx;
  Code4& c = ctx.code;
  Data4* d = nullptr;
};

TEST_F(RelationTest, AQueryOfNamedCalculationsGivesTheMatchesInTagOrder) {
  Register("MyExpr1", "SEX = 'M' ");
  Register("MyExpr2", "VAL(SUBSTR(AGE,2,3)) < 18 ");
  Relate4* r = relate4init(d);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(relate4querySet(r, "MyExpr1() .AND. .NOT. MyExpr2()"), 0);
  ASSERT_EQ(relate4sortSet(r, ""), 0);
  int last = 0;
  // Live certificates only, once per number, in certificate order.
  EXPECT_EQ(Scan(r, &last), (Rows{"000200 ", "000400 ", "000500 "}));
  EXPECT_EQ(last, r4eof);
  EXPECT_TRUE(d4eof(d));
  ASSERT_EQ(relate4top(r), 0);
  ASSERT_EQ(relate4skip(r, 1), 0);
  EXPECT_EQ(d4recNo(d), 5);  // 000400 is row 5; its repeat, row 7, is not in the tag
  ASSERT_EQ(relate4skip(r, -1), 0);
  EXPECT_EQ(d4recNo(d), 6);
  // Without a query every row of the order comes; one calculation alone as the query.
  ASSERT_EQ(relate4querySet(r, ""), 0);
  EXPECT_EQ(Scan(r, &last).size(), 7u);
  ASSERT_EQ(relate4querySet(r, "MyExpr2()"), 0);
  EXPECT_EQ(Scan(r, &last), (Rows{"000050 ", "000300 "}));
  EXPECT_EQ(relate4free(r), 0);
  EXPECT_TRUE(ctx.reports.empty());
}

TEST_F(RelationTest, AnEvaluationErrorEndsTheScanWithAnError) {
  Register("MyExpr1", "100 / VAL(ED) > 9 ");  // ED is blank in row 8 (000050, the first in order)
  Relate4* r = relate4init(d);
  ASSERT_EQ(relate4querySet(r, "MyExpr1()"), 0);
  EXPECT_EQ(relate4top(r), r4terminate);
  EXPECT_EQ(code4errorCode(c), e4expr);
  ASSERT_FALSE(ctx.reports.empty());
  EXPECT_NE(ctx.reports.back().second.find("division by zero"), std::string::npos);
  EXPECT_EQ(relate4skip(r, 1), r4terminate);  // stays ended

  // A fault met in the middle of a scan ends it there, after the rows before it.
  Register("MyExpr2", "100 / (VAL(CERT_NMB) - 300) < 0 ");  // 000300 divides by zero
  ASSERT_EQ(relate4querySet(r, "MyExpr2()"), 0);
  code4errorCode(c, 0);
  int last = 0;
  EXPECT_EQ(Scan(r, &last), (Rows{"000050 ", "000100 ", "000200 "}));
  EXPECT_EQ(last, r4terminate);
  EXPECT_EQ(code4errorCode(c), e4expr);
  // Started again, the scan runs again up to the fault.
  EXPECT_EQ(relate4top(r), 0);
  relate4free(r);
}

TEST_F(RelationTest, QueriesAndSortsThatCannotBeUsedAreRefused) {
  code4offError(c, 1);
  Relate4* r = relate4init(d);
  EXPECT_EQ(relate4querySet(r, "NoSuchCalc()"), e4expr);
  EXPECT_EQ(relate4top(r), e4expr);
  EXPECT_EQ(relate4querySet(r, "CERT_NMB"), e4expr);  // not logical
  EXPECT_EQ(relate4sortSet(r, "CERT_NMB"), e4parm);
  EXPECT_EQ(relate4init(nullptr), nullptr);
  relate4free(r);
}

TEST_F(RelationTest, ExpressionsEvaluateOverTheCurrentRow) {
  struct Case {
    const char* text;
    char type;
    std::string str;
    double number;
  };
  ASSERT_EQ(d4go(d, 1), 0);
  const Case cases[] = {
      {"CERT_NMB + SEX", 'C', "000500 M ", 500},  // a text's number is what VAL reads
      {"VAL(AGE) * 2", 'N', "2090", 2090},
      {"SEX = 'M'", 'L', "T", 1},
      {"CTOD('01/02/2003')", 'D', "20030102", 2452642},
      {"ATTR_BYTE", 'N', "        0", 0},
  };
  for (const Case& k : cases) {
    Expr4* e = expr4parse(d, k.text);
    ASSERT_NE(e, nullptr) << k.text;
    EXPECT_EQ(expr4type(e), k.type) << k.text;
    EXPECT_EQ(expr4str(e), k.str) << k.text;
    EXPECT_DOUBLE_EQ(expr4double(e), k.number) << k.text;
    expr4free(e);
  }
  Expr4* e = expr4parse(d, "SEX = 'F'");
  EXPECT_EQ(expr4true(e), 0);
  ASSERT_EQ(d4go(d, 2), 0);
  EXPECT_EQ(expr4true(e), 1);  // over the row the table stands on now
  expr4free(e);
  e = expr4parse(d, "1 / VAL(ED) > 0");
  ASSERT_EQ(d4go(d, 8), 0);
  EXPECT_LT(expr4true(e), 0);
  expr4free(e);
  code4offError(c, 1);
  EXPECT_EQ(expr4parse(d, "SEX = "), nullptr);
  EXPECT_EQ(code4errorCode(c), e4expr);
}

TEST_F(RelationTest, NamedCalculationsLiveWithTheirTableAndContext) {
  code4offError(c, 1);
  Register("MyExpr1", "SEX = 'M'");
  Expr4* calls = expr4parse(d, "MyExpr1() .AND. ED = '12'");
  ASSERT_NE(calls, nullptr);
  Expr4* bad = expr4parse(d, "SEX");
  EXPECT_EQ(code4calcCreate(c, bad, "IIF"), e4parm);  // a built-in name: refused, the handle kept
  EXPECT_EQ(expr4str(bad), "U ");  // the last row appended
  EXPECT_EQ(code4calcCreate(c, bad, "9LIVES"), e4parm);
  expr4free(bad);
  // Reset: later parses no longer know the name; what was parsed keeps its definition.
  code4calcReset(c);
  EXPECT_EQ(expr4parse(d, "MyExpr1()"), nullptr);
  ASSERT_EQ(d4go(d, 1), 0);
  EXPECT_EQ(expr4true(calls), 1);

  // A second table whose calculation calls one over the first: closing the first drops both,
  // and every handle reading it is emptied, not left to read a closed table.
  Register("MyExpr1", "SEX = 'M'");
  Data4* other = d4create(c, (dir / "OTHER").string(), {{"K", 'C', 3, 0}});
  ASSERT_NE(other, nullptr);
  Expr4* onOther = expr4parse(other, "MyExpr1() .AND. K = 'A'");
  ASSERT_NE(onOther, nullptr);
  ASSERT_EQ(code4calcCreate(c, onOther, "Both"), 0);
  Expr4* plain = expr4parse(other, "K = 'A'");
  Relate4* r = relate4init(d);
  ASSERT_EQ(relate4querySet(r, "MyExpr1()"), 0);
  ASSERT_EQ(d4close(d), 0);
  EXPECT_EQ(expr4parse(other, "Both()"), nullptr);
  EXPECT_EQ(expr4parse(other, "MyExpr1()"), nullptr);
  EXPECT_EQ(expr4true(calls), e4parm);
  EXPECT_EQ(relate4top(r), e4parm);
  EXPECT_EQ(expr4true(plain), 0);  // the other table's own expression lives on
  relate4free(r);
  expr4free(calls);
  expr4free(onOther);
  expr4free(plain);
  // code4initUndo closes the rest and drops every calculation.
  Expr4* k = expr4parse(other, "K");
  ASSERT_EQ(code4calcCreate(c, k, "KAY"), 0);
  EXPECT_EQ(code4initUndo(c), 0);
  Data4* again = d4open(c, (dir / "OTHER").string());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(expr4parse(again, "KAY()"), nullptr);
}

TEST_F(RelationTest, TheRowCopyFillsAStartedRowWithEveryFieldAndMemo) {
  Data4* to = d4create(c, (dir / "NEWBTCH").string(), CertificateFields(), CertificateTags());
  ASSERT_NE(to, nullptr);
  Register("MyExpr1", "SEX = 'M'");
  Relate4* r = relate4init(d);
  ASSERT_EQ(relate4querySet(r, "MyExpr1()"), 0);
  for (int rc = relate4top(r); rc == 0; rc = relate4skip(r, 1)) {
    ASSERT_EQ(d4appendStart(to), 0);
    ASSERT_EQ(d4copyRow(to, d), 0);
    ASSERT_EQ(d4append(to), 0);
  }
  relate4free(r);
  ASSERT_EQ(d4close(to), 0);
  to = d4open(c, (dir / "NEWBTCH").string());
  ASSERT_NE(to, nullptr);
  EXPECT_EQ(testing::WalkTag(to, d4tag(to, "CERT_TAG"), "CERT_NMB"),
            (Rows{"000050:1", "000200:2", "000300:3", "000400:4", "000500:5"}));
  d4tagSelect(to, d4tag(to, "CERT_TAG"));
  ASSERT_EQ(d4seek(to, "000400"), r4found);
  EXPECT_EQ(f4str(d4field(to, "AGE")), "1090 ");
  EXPECT_EQ(f4memoStr(d4field(to, "DESCR_LIN2")), "LINE TWO OF 000400");
  EXPECT_EQ(f4memoStr(d4field(to, "VRL100")), std::string(400, 'E') + "000400");
  EXPECT_FALSE(d4deleted(to));

  // Into a table of another layout: by position, each value assigned to the field there.
  Data4* narrow = d4create(c, (dir / "NARROW").string(),
                           {{"A", 'C', 3, 0}, {"B", 'M', 10, 0}, {"C", 'C', 4, 0}, {"D", 'C', 3, 0}});
  ASSERT_NE(narrow, nullptr);
  ASSERT_EQ(d4go(d, 1), 0);
  ASSERT_EQ(d4appendStart(narrow), 0);
  ASSERT_EQ(d4copyRow(narrow, d), 0);
  ASSERT_EQ(d4append(narrow), 0);
  EXPECT_EQ(f4str(d4field(narrow, "A")), "   ");  // ACTIVITY, blank
  EXPECT_EQ(f4memoStr(d4field(narrow, "B")), std::string(9, ' '));  // ATTR_BYTE's text, a memo
  EXPECT_EQ(f4str(d4field(narrow, "D")), "000");  // CERT_NMB cut to the width
  code4offError(c, 1);
  ASSERT_EQ(d4top(narrow), 0);
  d4skip(narrow, 1);  // at the end: nothing to copy from
  ASSERT_EQ(d4appendStart(to), 0);
  EXPECT_EQ(d4copyRow(to, narrow), e4parm);
}

}  // namespace
}  // namespace xbase
