// The expression language evaluated over a table's rows and over stored row images.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/expr4.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

TEST(TableSourceTest, TagFiltersAndKeysEvaluateOverTheRowsAndTheirOldImages) {
  plox::TestFolder dir;
  Code4 c;
  Data4* d = d4create(c, (dir / "CERT03").string(), testing::CertificateFields());
  ASSERT_NE(d, nullptr);
  struct Row { const char* cert; bool rejected; bool deleted; };
  const Row rows[] = {{"000003", true, false}, {"000001", false, false}, {"000002", true, true}};
  for (const Row& r : rows) {
    d4appendStart(d);
    d4blank(d);
    f4assign(d4field(d, "CERT_NMB"), r.cert);
    f4assign(d4field(d, "REJECTS"), r.rejected ? "T" : "F");
    f4memoAssign(d4field(d, "VRL100"), std::string("coded ") + r.cert);
    if (r.deleted) d4delete(d);
    ASSERT_EQ(d4append(d), 0);
  }

  ExprError error;
  auto key = ExprTree::Parse("cert_nmb", *d, nullptr, &error);
  auto notDeleted = ExprTree::Parse(".NOT.DELETED()", *d, nullptr, &error);
  auto rejected = ExprTree::Parse(".NOT.DELETED().AND.rejects=.T.", *d, nullptr, &error);
  auto memo = ExprTree::Parse("SUBSTR(VRL100, 7, 6)", *d, nullptr, &error);
  ASSERT_TRUE(key && notDeleted && rejected && memo) << error.message;
  EXPECT_EQ(key->ResultLength(), 7);

  std::vector<std::string> seen;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    std::string_view k;
    std::string_view m;
    bool live = false;
    bool rej = false;
    ASSERT_EQ(key->EvalString(&k), ExprStatus::kOk);
    ASSERT_EQ(memo->EvalString(&m), ExprStatus::kOk);
    ASSERT_EQ(notDeleted->EvalLogical(&live), ExprStatus::kOk);
    ASSERT_EQ(rejected->EvalLogical(&rej), ExprStatus::kOk);
    seen.push_back(std::string(k) + (live ? " live" : " gone") + (rej ? " rej " : " ok ") + std::string(m));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"000003  live rej 000003", "000001  live ok 000001",
                                            "000002  gone ok 000002"}));

  // The keys of a row as stored and as changed, as index maintenance will compute them.
  std::vector<std::string> keys;
  d->rowWriteHook = [&](Data4& table, long, std::string_view before, std::string_view after) {
    std::string_view k;
    bool rej = false;
    key->EvalString(RowImage(table, before), &k);
    rejected->EvalLogical(RowImage(table, before), &rej);
    keys.push_back(std::string(k) + (rej ? "+" : "-"));
    key->EvalString(RowImage(table, after), &k);
    rejected->EvalLogical(RowImage(table, after), &rej);
    keys.push_back(std::string(k) + (rej ? "+" : "-"));
    return 0;
  };
  d4go(d, 2);
  f4assign(d4field(d, "CERT_NMB"), "000009");
  f4assign(d4field(d, "REJECTS"), "T");
  d4flush(d);
  EXPECT_EQ(keys, (std::vector<std::string>{"000001 -", "000009 +"}));
  d4close(d);
}

}  // namespace
}  // namespace xbase
