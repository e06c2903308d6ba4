// Damaged and foreign-made files: a clear error code, the rows that can be trusted, no read
// outside a buffer and no write over data.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

using testing::FileBytes;
using testing::RecordingContext;
using testing::WriteBytes;

void PutLe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutLe16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

class DamagedTest : public ::testing::TestWithParam<int> {
 protected:
  plox::TestFolder dir;
  RecordingContext ctx;
  Code4& c = ctx.code;
  std::filesystem::path dbf = dir / "T.DBF";
  std::filesystem::path fpt = dir / "T.FPT";
  size_t headerLen = 0;
  size_t recLen = 0;

  void SetUp() override {
    c.optimize = GetParam();
    c.exclusive = GetParam();  // only exclusive tables that may be written are buffered
  }

  // Five rows "r1".."r5", each with the memo "memo N".
  void MakeTable() {
    Code4 maker;
    Data4* d = d4create(maker, (dir / "T").string(), {{"K", 'C', 4, 0}, {"M", 'M', 10, 0}});
    ASSERT_NE(d, nullptr);
    for (int i = 1; i <= 5; ++i) {
      d4appendStart(d);
      f4assign(d4field(d, "K"), "r" + std::to_string(i));
      f4memoAssign(d4field(d, "M"), "memo " + std::to_string(i));
      d4append(d);
    }
    d4close(d);
    const std::string b = FileBytes(dbf);
    headerLen = Le16(b, 8);
    recLen = Le16(b, 10);
  }

  std::vector<std::string> Keys(Data4* d) {
    std::vector<std::string> keys;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) keys.push_back(f4str(d4field(d, "K")));
    return keys;
  }
};

TEST_P(DamagedTest, AShortFileOpensWithTheRowsItHolds) {
  MakeTable();
  std::string b = FileBytes(dbf);
  struct Case { std::string name; std::string bytes; long rows; int code; };
  std::string halfRow = b.substr(0, headerLen + 3 * recLen + recLen / 2);
  std::string countTooBig = b;
  PutLe32(countTooBig, 4, 1000);
  std::string countSmall = b;
  PutLe32(countSmall, 4, 2);
  const Case cases[] = {
      {"cut in a row", halfRow, 3, e4read},
      {"count past the end", countTooBig, 5, e4read},
      {"count below the rows", countSmall, 2, 0},
      {"no end-of-file mark", b.substr(0, b.size() - 1), 5, 0},
  };
  for (const Case& k : cases) {
    WriteBytes(dbf, k.bytes);
    c.errorCode = 0;
    ctx.reports.clear();
    Data4* d = d4open(c, dbf.string());
    ASSERT_NE(d, nullptr) << k.name;
    EXPECT_EQ(c.errorCode, k.code) << k.name;
    EXPECT_EQ(ctx.reports.size(), k.code != 0 ? 1u : 0u) << k.name;
    EXPECT_EQ(d4recCount(d), k.rows) << k.name;
    EXPECT_EQ(Keys(d).size(), static_cast<size_t>(k.rows)) << k.name;
    c.offError = 1;
    EXPECT_EQ(d4go(d, k.rows + 1), e4read) << k.name;
    c.offError = 0;
    d4close(d);
  }

  // Appending to the short table continues after the rows it trusts.
  WriteBytes(dbf, halfRow);
  c.errorCode = 0;
  Data4* d = d4open(c, dbf.string());
  ASSERT_NE(d, nullptr);
  d4appendStart(d);
  f4assign(d4field(d, "K"), "new");
  ASSERT_EQ(d4append(d), 0);
  d4close(d);
  c.errorCode = 0;
  d = d4open(c, dbf.string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(c.errorCode, 0);
  EXPECT_EQ(Keys(d), (std::vector<std::string>{"r1  ", "r2  ", "r3  ", "new "}));
  EXPECT_EQ(FileBytes(dbf).size(), headerLen + 4 * recLen + 1);
  d4close(d);
}

TEST_P(DamagedTest, HeadersThatDoNotDescribeTheFileAreRefused) {
  MakeTable();
  const std::string good = FileBytes(dbf);
  // Each case: a name and what it does to the sound table's bytes.
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"record shorter than its fields", [](std::string& b) { PutLe16(b, 10, 3); }},
      {"record longer than its fields", [](std::string& b) { PutLe16(b, 10, 40); }},
      {"field list longer than the header", [](std::string& b) { PutLe16(b, 8, 65); }},
      {"header longer than the file", [](std::string& b) { PutLe16(b, 8, 60000); }},
      {"unknown version", [](std::string& b) { b[0] = 0x7B; }},
      {"field of no width", [](std::string& b) { b[32 + 16] = 0; }},
      {"empty file", [](std::string& b) { b.clear(); }},
      {"ten bytes", [](std::string& b) { b.resize(10); }},
      {"header only", [](std::string& b) { b.resize(32); }},
      {"zeros", [](std::string& b) { b.assign(600, '\0'); }},
  };
  for (const Case& k : cases) {
    std::string bytes = good;
    k.damage(bytes);
    WriteBytes(dbf, bytes);
    c.errorCode = 0;
    ctx.reports.clear();
    EXPECT_EQ(d4open(c, dbf.string()), nullptr) << k.name;
    EXPECT_EQ(c.errorCode, e4data) << k.name;
    EXPECT_EQ(ctx.reports.size(), 1u) << k.name;
    EXPECT_EQ(FileBytes(dbf), bytes) << k.name;
  }
  EXPECT_TRUE(c.impl->tables.empty());
}

TEST_P(DamagedTest, MemoBlocksOutsideTheMemoFileReadAsErrorsAndAreNeverWrittenOver) {
  MakeTable();
  std::string b = FileBytes(dbf);
  const std::string pointers[] = {"       999", "         2", "       abc", "      4294967296"};
  // Row 1: past the end; row 2: inside the header; row 3: not a number; row 4: too large.
  for (int r = 0; r < 4; ++r) {
    b.replace(headerLen + static_cast<size_t>(r) * recLen + 5, 10, pointers[r].substr(pointers[r].size() - 10));
  }
  WriteBytes(dbf, b);
  // Row 5's block claims more bytes than the memo file holds.
  std::string m = FileBytes(fpt);
  const size_t block5 = 12 * 64;
  m[block5 + 4] = 0x7F;
  WriteBytes(fpt, m);
  const std::string headerBefore = m.substr(4, 508);

  c.exclusive = 1;
  Data4* d = d4open(c, dbf.string());
  ASSERT_NE(d, nullptr);
  Field4* memo = d4field(d, "M");
  for (long r = 1; r <= 5; ++r) {
    d4go(d, r);
    c.errorCode = 0;
    ctx.reports.clear();
    EXPECT_EQ(f4memoStr(memo), "") << r;
    EXPECT_EQ(c.errorCode, e4read) << r;
    EXPECT_EQ(ctx.reports.size(), 1u) << r;
  }
  // New texts for the damaged rows go to new blocks; nothing else in the memo file changes.
  for (long r = 1; r <= 5; ++r) {
    d4go(d, r);
    ASSERT_EQ(f4memoAssign(memo, "fixed " + std::to_string(r)), 0);
  }
  d4close(d);
  const std::string after = FileBytes(fpt);
  EXPECT_EQ(after.substr(4, 508), headerBefore);
  EXPECT_EQ(after.substr(512, m.size() - 512), m.substr(512));
  c.errorCode = 0;
  d = d4open(c, dbf.string());
  ASSERT_NE(d, nullptr);
  for (long r = 1; r <= 5; ++r) {
    d4go(d, r);
    EXPECT_EQ(f4memoStr(d4field(d, "M")), "fixed " + std::to_string(r));
  }
  EXPECT_EQ(c.errorCode, 0);
  d4close(d);
}

TEST_P(DamagedTest, ANewMemoGoesAtTheEndOfTheMemoFileWhateverItsHeaderSays) {
  // The header's next free block lies among the memos, or far past the end of the file.
  for (const std::string& nextFree : {std::string("\0\0\0\x08", 4), std::string("\x7F\xFF\xFF\xFF", 4)}) {
    MakeTable();
    std::string m = FileBytes(fpt);
    const size_t sizeBefore = m.size();
    m.replace(0, 4, nextFree);
    WriteBytes(fpt, m);
    Data4* d = d4open(c, dbf.string());
    ASSERT_NE(d, nullptr);
    d4appendStart(d);
    f4assign(d4field(d, "K"), "r6");
    f4memoAssign(d4field(d, "M"), std::string(200, 'n'));
    ASSERT_EQ(d4append(d), 0);
    std::vector<std::string> memos;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) memos.push_back(f4memoStr(d4field(d, "M")));
    d4close(d);
    EXPECT_EQ(memos, (std::vector<std::string>{"memo 1", "memo 2", "memo 3", "memo 4", "memo 5", std::string(200, 'n')}));
    EXPECT_EQ(FileBytes(fpt).size(), sizeBefore + 4 * 64);
    std::filesystem::remove(dbf);
    std::filesystem::remove(fpt);
  }
}

TEST_P(DamagedTest, MemoFileProblemsAtOpen) {
  MakeTable();
  std::string m = FileBytes(fpt);
  m[6] = 0;
  m[7] = 0;  // block size 0
  WriteBytes(fpt, m);
  c.errorCode = 0;
  EXPECT_EQ(d4open(c, dbf.string()), nullptr);
  EXPECT_EQ(c.errorCode, e4data);
  WriteBytes(fpt, "abc");
  c.errorCode = 0;
  EXPECT_EQ(d4open(c, dbf.string()), nullptr);
  EXPECT_EQ(c.errorCode, e4data);
  std::filesystem::remove(fpt);
  c.errorCode = 0;
  EXPECT_EQ(d4open(c, dbf.string()), nullptr);
  EXPECT_EQ(c.errorCode, e4open);
  EXPECT_TRUE(c.impl->tables.empty());
}

// A binary number field whose width its type does not have (Visual FoxPro's I is 4 bytes wide, Y
// and B 8): an assignment wrote the type's width whatever the field's, over the fields after it
// and past the end of the row. It now leaves such a field as it is, and it reads as 0.
TEST_P(DamagedTest, ABinaryFieldTooNarrowForItsTypeIsNeverWrittenPast) {
  Code4 maker;
  Data4* d = d4create(maker, (dir / "T").string(), {{"K", 'C', 4, 0}, {"A", 'C', 1, 0}, {"B", 'C', 4, 0}});
  ASSERT_NE(d, nullptr);
  d4appendStart(d);
  f4assign(d4field(d, "K"), "row");
  f4assign(d4field(d, "B"), "keep");
  d4append(d);
  d4close(d);
  for (const char type : {'I', 'Y', 'B'}) {
    std::string b = FileBytes(dbf);
    b[0] = 0x30;              // Visual FoxPro
    b[32 + 32 + 11] = type;   // field A: one byte wide
    WriteBytes(dbf, b);
    c.errorCode = 0;
    d = d4open(c, dbf.string());
    ASSERT_NE(d, nullptr) << type << " " << c.errorCode;
    ASSERT_EQ(d4top(d), 0);
    Field4* a = d4field(d, "A");
    f4assignLong(a, 70000);
    f4assignDouble(a, 1.5);
    f4assign(a, "123456789");
    EXPECT_EQ(f4long(a), 0) << type;
    EXPECT_EQ(f4str(d4field(d, "B")), "keep") << type;
    EXPECT_EQ(f4str(d4field(d, "K")), "row ") << type;
    ASSERT_EQ(d4close(d), 0);
  }
}

// Random damage to a sound table: the engine answers, never crashes, never reads outside a buffer
// (the sanitiser builds of the fuzz target watch that part).
TEST_P(DamagedTest, RandomDamageIsAnsweredWithoutACrash) {
  MakeTable();
  const std::string goodDbf = FileBytes(dbf);
  const std::string goodFpt = FileBytes(fpt);
  std::mt19937 rng(20240601);
  c.offError = 1;
  for (int round = 0; round < 300; ++round) {
    std::string b = goodDbf;
    std::string m = goodFpt;
    std::string& target = round % 2 ? b : m;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < flips; ++i) target[rng() % target.size()] = static_cast<char>(rng() & 0xFF);
    if (round % 7 == 0) target.resize(rng() % target.size());
    WriteBytes(dbf, b);
    WriteBytes(fpt, m);
    c.errorCode = 0;
    Data4* d = d4open(c, dbf.string());
    if (d == nullptr) {
      EXPECT_NE(c.errorCode, 0);
      continue;
    }
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      for (int j = 1; j <= d4numFields(d); ++j) {
        Field4* f = d4fieldJ(d, j);
        f4str(f);
        f4double(f);
        f4memoStr(f);
      }
    }
    d4close(d);
  }
}

INSTANTIATE_TEST_SUITE_P(Buffering, DamagedTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return p.param == 0 ? std::string("Unbuffered") : std::string("Buffered");
                         });

}  // namespace
}  // namespace xbase
