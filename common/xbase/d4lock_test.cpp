// Open modes between processes and between contexts of one process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

using testing::FileBytes;
using testing::InChild;

// In a child: the error code of an open with the given mode (0 when it opened).
int ChildOpen(const std::string& name, int exclusive, int readOnly) {
  return InChild([&] {
    Code4 c;
    c.openError = 0;
    c.exclusive = exclusive;
    c.readOnly = readOnly;
    Data4* d = d4open(c, name);
    const int code = d == nullptr ? c.errorCode : 0;
    return code;
  });
}

class LockTest : public ::testing::Test {
 protected:
  plox::TestFolder dir;
  std::string name = (dir / "LOCKED").string();
  void SetUp() override {
    Code4 c;
    Data4* d = d4create(c, name, {{"K", 'C', 2, 0}, {"M", 'M', 10, 0}});
    ASSERT_NE(d, nullptr);
    d4appendStart(d);
    f4memoAssign(d4field(d, "M"), "text");
    d4append(d);
    d4close(d);
  }
};

TEST_F(LockTest, AnExclusiveOpenShutsOutOtherProcesses) {
  Code4 c;
  c.exclusive = 1;
  Data4* d = d4open(c, name);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(ChildOpen(name, 1, 0), e4open);
  EXPECT_EQ(ChildOpen(name, 0, 0), e4open);
  EXPECT_EQ(ChildOpen(name, 0, 1), e4open);

  // Reading the file through another descriptor of this process keeps the lock.
  EXPECT_FALSE(FileBytes(dir / "LOCKED.DBF").empty());
  EXPECT_FALSE(FileBytes(dir / "LOCKED.FPT").empty());
  EXPECT_EQ(ChildOpen(name, 1, 0), e4open);

  // Nor may another process create the table over it.
  EXPECT_EQ(InChild([&] {
              Code4 other;
              other.safety = 0;
              other.createError = 0;
              return d4create(other, name, {{"X", 'C', 1, 0}}) == nullptr ? other.errorCode : 0;
            }),
            e4create & 0xFF);
  EXPECT_NE(d4field(d, "M"), nullptr);

  d4close(d);
  EXPECT_EQ(ChildOpen(name, 1, 0), 0);  // released on close
}

TEST_F(LockTest, TheLockGoesWithTheProcess) {
  // A child that ends without closing leaves the table free.
  EXPECT_EQ(InChild([&] {
              Code4 c;
              c.exclusive = 1;
              return d4open(c, name) == nullptr ? 1 : 0;
            }),
            0);
  Code4 c;
  c.exclusive = 1;
  EXPECT_NE(d4open(c, name), nullptr);
}

TEST_F(LockTest, SharedReadOnlyOpensAreWelcomeEverywhere) {
  Code4 a;
  a.readOnly = 1;
  Data4* d = d4open(a, name);
  ASSERT_NE(d, nullptr);
  Code4 b;
  b.readOnly = 1;
  Data4* e = d4open(b, name);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ChildOpen(name, 0, 1), 0);
  EXPECT_EQ(ChildOpen(name, 1, 0), e4open);
  EXPECT_EQ(ChildOpen(name, 1, 1), e4open);

  // code4optAll buffers the read-only tables and keeps them shared.
  a.optimize = 1;
  EXPECT_EQ(code4optAll(a), 0);
  EXPECT_TRUE(d->file->Buffered());
  EXPECT_EQ(ChildOpen(name, 0, 1), 0);
  d4top(d);
  EXPECT_EQ(f4memoStr(d4field(d, "M")), "text");
  d4close(e);
  d4close(d);
}

TEST_F(LockTest, ASecondContextOfThisProcessIsShutOutToo) {
  Code4 a;
  a.exclusive = 1;
  Data4* d = d4open(a, name);
  ASSERT_NE(d, nullptr);
  for (int exclusive : {1, 0}) {
    Code4 b;
    b.openError = 0;
    b.exclusive = exclusive;
    EXPECT_EQ(d4open(b, name), nullptr) << exclusive;
    EXPECT_EQ(b.errorCode, e4open) << exclusive;
  }
  // The failed attempts left the holder's lock in place.
  EXPECT_EQ(ChildOpen(name, 0, 1), e4open);
  Code4 b;
  b.safety = 0;
  b.createError = 0;
  EXPECT_EQ(d4create(b, name, {{"X", 'C', 1, 0}}), nullptr);
  EXPECT_EQ(b.errorCode, e4create);
  d4close(d);
  b.exclusive = 1;
  EXPECT_NE(d4open(b, name), nullptr);
}

TEST_F(LockTest, SharedWritersTakeTurnsForAppendsAndPackNeedsTheTableAlone) {
  Code4 a;
  Code4 b;
  Data4* d = d4open(a, name);
  Data4* e = d4open(b, name);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(e, nullptr);
  for (Data4* t : {d, e, d}) {
    d4appendStart(t);
    f4memoAssign(d4field(t, "M"), "by " + std::to_string(d4recCount(t)));
    ASSERT_EQ(d4append(t), 0);
  }
  EXPECT_EQ(d4recCount(d), 4);
  EXPECT_EQ(d4recCount(e), 4);
  std::vector<std::string> memos;
  for (int rc = d4top(e); rc == 0; rc = d4skip(e, 1)) memos.push_back(f4memoStr(d4field(e, "M")));
  EXPECT_EQ(memos, (std::vector<std::string>{"text", "by 1", "by 2", "by 3"}));

  a.offError = 1;
  EXPECT_EQ(d4pack(d), r4locked);
  EXPECT_EQ(code4optAll(a), r4locked);
  d4close(e);
  a.optimize = 1;
  a.optimizeWrite = 1;
  EXPECT_EQ(code4optAll(a), 0);  // now alone: the write lock is taken, writes are held back
  EXPECT_TRUE(d->file->WriteBuffered());
  EXPECT_EQ(ChildOpen(name, 0, 1), e4open);
  d4go(d, 2);
  f4memoAssign(d4field(d, "M"), "held back until the unlock");
  d4skip(d, 1);
  EXPECT_EQ(code4unlock(a), 0);  // and given back, with what was held back written

  // Another process appends; this table sees its row and memo, nothing stale.
  EXPECT_EQ(InChild([&] {
              Code4 other;
              Data4* t = d4open(other, name);
              if (t == nullptr || d4go(t, 2) != 0 || f4memoStr(d4field(t, "M")) != "held back until the unlock") return 1;
              d4appendStart(t);
              f4memoAssign(d4field(t, "M"), "from the child");
              return d4append(t) == 0 && d4close(t) == 0 ? 0 : 2;
            }),
            0);
  EXPECT_EQ(d4recCount(d), 5);
  d4go(d, 5);
  EXPECT_EQ(f4memoStr(d4field(d, "M")), "from the child");
  EXPECT_EQ(d4pack(d), 0);
  d4close(d);
}

}  // namespace
}  // namespace xbase
