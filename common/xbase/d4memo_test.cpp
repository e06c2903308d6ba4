#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

using testing::CertificateFields;
using testing::FileBytes;
using testing::RecordingContext;

// Memo texts of every size class for blocks of 64 bytes (8 of them the block header).
std::vector<std::string> MemoSizes() {
  std::string several;
  for (int i = 0; i < 300; ++i) several += static_cast<char>('A' + i % 26);
  std::string big;
  for (int i = 0; i < 65536; ++i) big += static_cast<char>(i % 251 == 0 ? '\n' : ' ' + i % 90);
  return {"", "short", std::string(56, 'x'), std::string(57, 'y'), several, big,
          std::string("\xE9t\xE9 \x80 \xFF", 8)};
}

// The text of field j of row r: every field gets its own value.
std::string FieldText(const Field4Info& f, int r, int j) {
  std::string t = std::to_string(r) + "." + std::to_string(j);
  if (f.type == 'N') return std::to_string(r * 100 + j);
  if (f.type == 'L') return r % 2 ? "T" : "F";
  while (static_cast<int>(t.size()) < f.len - 1) t += static_cast<char>('a' + (r + j + static_cast<int>(t.size())) % 26);
  return t.substr(0, static_cast<size_t>(f.len - 1));
}

class MemoTest : public ::testing::TestWithParam<int> {
 protected:
  plox::TestFolder dir;
  RecordingContext ctx;
  Code4& c = ctx.code;
  void SetUp() override {
    c.optimize = GetParam() >= 1;
    c.optimizeWrite = GetParam() >= 2;
    c.exclusive = 1;
  }
};

TEST_P(MemoTest, CertificateRowsWithMemosOfEverySizeReadBackIdentical) {
  const std::vector<Field4Info> layout = CertificateFields();
  ASSERT_EQ(layout.size(), 39u);
  const std::vector<std::string> sizes = MemoSizes();
  const std::string name = (dir / "CERT01A").string();
  Data4* d = d4create(c, name, layout);
  ASSERT_NE(d, nullptr);
  code4optAll(c);
  const int rows = 20;
  int memoNo = 0;
  std::vector<std::vector<std::string>> expected;
  for (int r = 1; r <= rows; ++r) {
    ASSERT_EQ(d4appendStart(d, 0), 0);
    ASSERT_EQ(d4blank(d), 0);
    std::vector<std::string> want;
    for (int j = 0; j < 39; ++j) {
      Field4* f = d4fieldJ(d, j + 1);
      if (layout[static_cast<size_t>(j)].type == 'M') {
        const std::string& text = sizes[static_cast<size_t>(memoNo++ % static_cast<int>(sizes.size()))];
        ASSERT_EQ(f4memoAssign(f, text), 0);
        want.push_back(text);
      } else {
        ASSERT_EQ(f4assign(f, FieldText(layout[static_cast<size_t>(j)], r, j)), 0);
        want.push_back(f4str(f));
      }
    }
    ASSERT_EQ(d4append(d), 0);
    expected.push_back(want);
  }
  ASSERT_EQ(d4close(d), 0);
  EXPECT_TRUE(ctx.reports.empty());

  // Every memo lies in whole 64-byte blocks after the 512-byte header.
  const std::string fpt = FileBytes(dir / "CERT01A.FPT");
  EXPECT_EQ(fpt.size() % 64, 0u);

  for (int optimize : {0, 1}) {
    c.optimize = optimize;
    d = d4open(c, name);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4recCount(d), rows);
    int r = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++r) {
      for (int j = 0; j < 39; ++j) {
        Field4* f = d4fieldJ(d, j + 1);
        const std::string got = f4type(f) == 'M' ? f4memoStr(f) : f4str(f);
        ASSERT_EQ(got, expected[static_cast<size_t>(r)][static_cast<size_t>(j)]) << "row " << r + 1 << " field " << j + 1;
        ASSERT_EQ(f4view(f), got) << "row " << r + 1 << " field " << j + 1;
      }
      EXPECT_EQ(f4long(d4field(d, "ATTR_BYTE")), (r + 1) * 100 + 1);
      EXPECT_EQ(f4true(d4field(d, "REJECTS")), (r + 1) % 2 == 1);
    }
    EXPECT_EQ(r, rows);
    d4close(d);
  }
}

// A scan of a generated table, rows with and without texts of many lengths, answers the same
// views when the files are mapped (where a memo's header and text are taken straight from the
// mapping) as when they are read, and both answer what was written; so does a table without memos.
TEST_P(MemoTest, AGeneratedTableScansAlikeMappedAndRead) {
  std::mt19937 rng(61);
  for (const bool withMemos : {true, false}) {
    const std::string name = (dir / (withMemos ? "SCANM" : "SCANC")).string();
    std::vector<Field4Info> layout = {{"K", 'C', 7, 0}, {"A", 'M', 10, 0}, {"N", 'N', 6, 0}, {"B", 'M', 10, 0}};
    if (!withMemos) layout = {{"K", 'C', 7, 0}, {"A", 'C', 90, 0}, {"N", 'N', 6, 0}, {"B", 'C', 200, 0}};
    Data4* d = d4create(c, name, layout);
    ASSERT_NE(d, nullptr);
    code4optAll(c);
    std::vector<std::vector<std::string>> want;
    for (int r = 0; r < 3000; ++r) {
      ASSERT_EQ(d4appendStart(d, 0), 0);
      std::vector<std::string> row = {std::to_string(r), "", std::to_string(r % 1000), ""};
      for (const size_t j : {size_t(1), size_t(3)}) {
        const size_t cap = withMemos ? (rng() % 7 == 0 ? 700 : 130) : (j == 1 ? 90 : 200);
        const size_t n = rng() % 4 == 0 ? 0 : rng() % cap;
        for (size_t i = 0; i < n; ++i) row[j] += static_cast<char>('A' + (r + i) % 26);
      }
      for (size_t j = 0; j < 4; ++j) {
        Field4* f = d4fieldJ(d, static_cast<int>(j) + 1);
        ASSERT_EQ(withMemos && (j == 1 || j == 3) ? f4memoAssign(f, row[j]) : f4assign(f, row[j]), 0);
      }
      ASSERT_EQ(d4append(d), 0);
      want.push_back(row);
    }
    ASSERT_EQ(d4close(d), 0);
    for (const int optimize : {1, 0}) {
      c.optimize = optimize;
      d = d4open(c, name);
      ASSERT_NE(d, nullptr);
      code4optAll(c);
      size_t r = 0;
      for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++r) {
        ASSERT_LT(r, want.size());
        for (size_t j = 0; j < 4; ++j) {
          std::string got(f4view(d4fieldJ(d, static_cast<int>(j) + 1)));
          if (j == 2) got.erase(0, got.find_first_not_of(' '));  // a number, right-aligned
          if (!withMemos || j == 0) got.erase(got.find_last_not_of(' ') + 1);  // a character field
          ASSERT_EQ(got, want[r][j]) << "row " << r + 1 << " field " << j + 1 << " optimize " << optimize;
        }
      }
      EXPECT_EQ(r, want.size());
      d4close(d);
    }
  }
  EXPECT_TRUE(ctx.reports.empty());
}

TEST_P(MemoTest, ARewriteThatFitsStaysInPlaceALongerOneMovesToTheEnd) {
  const std::string name = (dir / "MEMO").string();
  Data4* d = d4create(c, name, {{"K", 'C', 2, 0}, {"M", 'M', 10, 0}});
  ASSERT_NE(d, nullptr);
  for (int i = 0; i < 2; ++i) {
    d4appendStart(d);
    f4memoAssign(d4field(d, "M"), std::string(100, static_cast<char>('a' + i)));  // 2 blocks each
    d4append(d);
  }
  Field4* m = d4field(d, "M");
  auto block = [&]() { return d->MemoBlockOf(*m, d->Row()); };
  auto fptSize = [&]() { d4flush(d); return FileBytes(dir / "MEMO.FPT").size(); };
  d4go(d, 1);
  EXPECT_EQ(block(), 8);
  EXPECT_EQ(fptSize(), 512u + 4 * 64u);

  struct Step { size_t length; long block; size_t fptSize; };
  const Step steps[] = {
      {120, 8, 512 + 4 * 64},   // 8 + 120 = 128 bytes: still two blocks, in place
      {10, 8, 512 + 4 * 64},    // shorter: in place
      {121, 12, 512 + 7 * 64},  // three blocks: after the last memo
      {180, 12, 512 + 7 * 64},  // 188 bytes fit the three blocks it has now
  };
  for (const Step& s : steps) {
    d4go(d, 1);
    f4memoAssign(m, std::string(s.length, 'z'));
    d4go(d, 1);
    EXPECT_EQ(block(), s.block) << s.length;
    EXPECT_EQ(f4memoStr(m), std::string(s.length, 'z'));
    EXPECT_EQ(fptSize(), s.fptSize) << s.length;
    d4go(d, 2);
    EXPECT_EQ(f4memoStr(m), std::string(100, 'b')) << "the neighbour is untouched";
  }
  // An empty text leaves the field blank.
  d4go(d, 1);
  f4memoAssign(m, "");
  d4go(d, 1);
  EXPECT_EQ(f4str(d4field(d, "M")), "");
  EXPECT_EQ(std::string(d->Row() + m->offset, 10), std::string(10, ' '));
  d4close(d);
}

// A rewrite in place takes only the blocks its old text holds: one that needs a single block more
// goes to new blocks, and the text in the blocks after the old one stays as it was.
TEST_P(MemoTest, ARewriteInPlaceNeverGrowsIntoTheNextText) {
  struct Case {
    size_t before;  // the old text (blocks: 8 + length over 64, rounded up)
    size_t after;
    bool inPlace;
  };
  const Case cases[] = {
      {100, 120, true},   // two blocks, two blocks
      {100, 121, false},  // two blocks, three
      {56, 56, true},     // one block, one (a changed text of the same length)
      {56, 57, false},    // one block, two
      {120, 56, true},    // two blocks, one
      {121, 184, true},   // three blocks, three
      {121, 185, false},  // three blocks, four
  };
  int n = 0;
  for (const Case& k : cases) {
    const std::string name = (dir / ("FIT" + std::to_string(n++))).string();
    Data4* d = d4create(c, name, {{"K", 'C', 2, 0}, {"M", 'M', 10, 0}});
    ASSERT_NE(d, nullptr);
    code4optAll(c);
    Field4* m = d4field(d, "M");
    for (const std::string& text : {std::string(k.before, 'a'), std::string(200, 'b')}) {
      d4appendStart(d);
      f4memoAssign(m, text);
      d4append(d);
    }
    d4go(d, 1);
    const long old = d->MemoBlockOf(*m, d->Row());
    f4memoAssign(m, std::string(k.after, 'z'));
    d4go(d, 2);
    EXPECT_EQ(f4memoStr(m), std::string(200, 'b')) << k.before << " to " << k.after;
    d4go(d, 1);
    EXPECT_EQ(f4memoStr(m), std::string(k.after, 'z')) << k.before << " to " << k.after;
    EXPECT_EQ(d->MemoBlockOf(*m, d->Row()) == old, k.inPlace) << k.before << " to " << k.after;
    ASSERT_EQ(d4close(d), 0);
    d = d4open(c, name);
    ASSERT_NE(d, nullptr);
    d4go(d, 2);
    EXPECT_EQ(f4memoStr(d4field(d, "M")), std::string(200, 'b')) << k.before << " to " << k.after << ", reopened";
    d4close(d);
  }
}

TEST_P(MemoTest, AnAppendedCopyNeverSharesTheBlocksOfItsSource) {
  const std::string name = (dir / "COPY").string();
  Data4* d = d4create(c, name, {{"K", 'C', 2, 0}, {"M", 'M', 10, 0}});
  ASSERT_NE(d, nullptr);
  d4appendStart(d);
  f4assign(d4field(d, "K"), "s");
  f4memoAssign(d4field(d, "M"), "source text");
  d4append(d);

  ASSERT_EQ(d4appendStart(d, 1), 0);  // with the memo entries
  ASSERT_EQ(d4append(d), 0);
  Field4* m = d4field(d, "M");
  EXPECT_EQ(f4memoStr(m), "source text");
  EXPECT_EQ(f4str(d4field(d, "K")), "s ");
  const long copyBlock = d->MemoBlockOf(*m, d->Row());
  f4memoAssign(m, "copy");  // fits in place
  d4go(d, 1);
  EXPECT_EQ(f4memoStr(m), "source text");
  EXPECT_NE(d->MemoBlockOf(*m, d->Row()), copyBlock);

  ASSERT_EQ(d4appendStart(d, 0), 0);  // without: the new row's memo is empty
  EXPECT_EQ(f4memoStr(m), "");
  ASSERT_EQ(d4append(d), 0);
  d4close(d);

  d = d4open(c, name);
  ASSERT_NE(d, nullptr);
  std::vector<std::string> texts;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) texts.push_back(f4memoStr(d4field(d, "M")));
  EXPECT_EQ(texts, (std::vector<std::string>{"source text", "copy", ""}));
  d4close(d);
}

// The block number of a ten-byte memo field, read eight bytes at a time, is the number the
// byte-by-byte reading finds for every field: well formed ones of every length and position,
// blanks as spaces or zero bytes, and fields with a stray byte anywhere.
TEST(MemoBlockNumber, ReadAtOnceAgreesWithTheByteByByteReading) {
  plox::TestFolder dir;
  RecordingContext ctx;
  Data4* d = d4create(ctx.code, (dir / "NUMBERS").string(), {{"K", 'C', 3, 0}, {"M", 'M', 10, 0}});
  ASSERT_NE(d, nullptr);
  const Field4& m = *d4field(d, "M");
  ASSERT_EQ(m.len, 10);
  char image[3 + 1 + 10 + 8] = {};
  auto blockOf = [&](std::string_view text) {
    std::memcpy(image + m.offset, text.data(), 10);
    return d->MemoBlockOf(m, image);
  };
  struct Case {
    std::string field;
    long block;
  };
  const Case cases[] = {
      {"          ", 0},          {std::string(10, '\0'), 0},  {"0000000000", 0},
      {"         1", 1},          {"      1234", 1234},         {"  12345678", 12345678},
      {"  99999999", 99999999},   {" 123456789", 123456789},    {"4294967295", 4294967295L},
      {"4294967296", -1},         {"9999999999", -1},           {"1234      ", 1234},
      {"   1234   ", 1234},       {"  1       ", 1},            {"  00000007", 7},
      {std::string("\0\0   \0 42", 10), 42},                     {std::string("  42\0\0\0\0\0\0", 10), 42},
      {"   12 34  ", -1},         {"     12A  ", -1},           {"  -1      ", -1},
      {"        1:", -1},         {"        /1", -1},           {"\t        1", -1},
      {"  \xB1       ", -1},      {" 1        ", 1},            {"12        ", 12},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(k.field.size(), 10u);
    EXPECT_EQ(blockOf(k.field), k.block) << "\"" << k.field << "\"";
    EXPECT_EQ(MemoBlockText(k.field.data(), 10), k.block) << "\"" << k.field << "\"";
  }
  std::mt19937 rng(10);
  const std::string blanks(" \0", 2);
  for (int n = 0; n < 200000; ++n) {
    std::string field(10, ' ');
    const size_t from = rng() % 11;
    const size_t to = from + rng() % (11 - from);
    for (size_t i = 0; i < 10; ++i) {
      field[i] = i >= from && i < to ? static_cast<char>('0' + rng() % 10) : blanks[rng() % 2];
    }
    if (rng() % 3 == 0) field[rng() % 10] = static_cast<char>(rng() % 256);
    ASSERT_EQ(blockOf(field), MemoBlockText(field.data(), 10)) << "\"" << field << "\"";
  }
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(Buffering, MemoTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return p.param == 0 ? std::string("Unbuffered")
                                                  : p.param == 1 ? std::string("ReadBuffered")
                                                                    : std::string("WriteBuffered");
                         });

}  // namespace
}  // namespace xbase
