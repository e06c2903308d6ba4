// Open modes between processes and between contexts of one process: an exclusive holder shuts
// every other open out (70); an exclusive open refused by other opens, and a second writer, are
// told the table is locked (50).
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
  // An exclusive open is refused by the readers' locks: locked (50), not "could not open".
  EXPECT_EQ(ChildOpen(name, 1, 0), r4locked);
  EXPECT_EQ(ChildOpen(name, 1, 1), r4locked);
  EXPECT_EQ(ChildOpen(name, 0, 0), 0);  // one writer beside the readers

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

// Shared opens that may write: one at a time. A second is refused as locked (50), in this process
// and in another, so that no writer's index is ever written over another's.
TEST_F(LockTest, OneSharedWriterAtATimeBesideAnyReaders) {
  Code4 a;
  Code4 b;
  b.openError = 0;
  Data4* d = d4open(a, name);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4open(b, name), nullptr);
  EXPECT_EQ(b.errorCode, r4locked);
  EXPECT_EQ(ChildOpen(name, 0, 0), r4locked);
  EXPECT_EQ(ChildOpen(name, 1, 0), r4locked);
  b.errorCode = 0;
  b.readOnly = 1;
  Data4* e = d4open(b, name);  // readers are welcome
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ChildOpen(name, 0, 1), 0);
  for (int i = 1; i <= 2; ++i) {
    d4appendStart(d);
    f4memoAssign(d4field(d, "M"), "by " + std::to_string(i));
    ASSERT_EQ(d4append(d), 0);
  }
  EXPECT_EQ(d4recCount(e), 3);  // the reader sees the writer's rows
  std::vector<std::string> memos;
  for (int rc = d4top(e); rc == 0; rc = d4skip(e, 1)) memos.push_back(f4memoStr(d4field(e, "M")));
  EXPECT_EQ(memos, (std::vector<std::string>{"text", "by 1", "by 2"}));

  a.offError = 1;
  EXPECT_EQ(d4pack(d), r4locked);  // pack and code4optAll need the table alone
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

  // A reader in another process sees what was held back.
  EXPECT_EQ(InChild([&] {
              Code4 other;
              other.readOnly = 1;
              Data4* t = d4open(other, name);
              return t != nullptr && d4go(t, 2) == 0 && f4memoStr(d4field(t, "M")) == "held back until the unlock" ? 0 : 1;
            }),
            0);
  EXPECT_EQ(d4pack(d), 0);
  d4close(d);

  // Once the writer closed, another may write.
  EXPECT_EQ(InChild([&] {
              Code4 other;
              Data4* t = d4open(other, name);
              if (t == nullptr) return 1;
              d4appendStart(t);
              f4memoAssign(d4field(t, "M"), "from the child");
              return d4append(t) == 0 && d4close(t) == 0 ? 0 : 2;
            }),
            0);
  d = d4open(a, name);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4recCount(d), 4);
  d4go(d, 4);
  EXPECT_EQ(f4memoStr(d4field(d, "M")), "from the child");
  d4close(d);
}

// A reader that uses the index holds a copy of it that would not follow a writer's changes: while
// one of them has the table, the other is refused as locked. Readers without the index stay
// welcome beside the writer.
TEST_F(LockTest, AWriterAndReadersOfTheIndexKeepApart) {
  const std::string indexed = (dir / "INDEXED").string();
  {
    Code4 c;
    Data4* d = d4create(c, indexed, {{"K", 'C', 4, 0}}, {{"K", "K", "", 0, false}});
    ASSERT_NE(d, nullptr);
    d4appendStart(d);
    f4assign(d4field(d, "K"), "one");
    ASSERT_EQ(d4append(d), 0);
    ASSERT_EQ(d4close(d), 0);
  }
  auto childReads = [&](int autoOpen) {
    return InChild([&] {
      Code4 other;
      other.readOnly = 1;
      other.autoOpen = autoOpen;
      other.openError = 0;
      Data4* t = d4open(other, indexed);
      return t == nullptr ? other.errorCode : 0;
    });
  };
  Code4 w;
  Data4* d = d4open(w, indexed);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(childReads(1), r4locked);
  EXPECT_EQ(childReads(0), 0);
  Code4 r;
  r.readOnly = 1;
  r.openError = 0;
  EXPECT_EQ(d4open(r, indexed), nullptr);
  EXPECT_EQ(r.errorCode, r4locked);
  d4close(d);

  r.errorCode = 0;
  Data4* e = d4open(r, indexed);  // now the index may be read ...
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(d4seek(e, "one"), 0);
  w.openError = 0;
  EXPECT_EQ(d4open(w, indexed), nullptr);  // ... and no one writes meanwhile
  EXPECT_EQ(w.errorCode, r4locked);
  EXPECT_EQ(InChild([&] {
              Code4 other;
              other.openError = 0;
              return d4open(other, indexed) == nullptr ? other.errorCode : 0;
            }),
            r4locked);
  d4close(e);
  w.errorCode = 0;
  EXPECT_NE(d4open(w, indexed), nullptr);
}

}  // namespace
}  // namespace xbase
