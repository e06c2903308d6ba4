#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

using testing::FileBytes;
using testing::RecordingContext;

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8) |
                               (static_cast<unsigned char>(b[at + 2]) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24));
}
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

const std::vector<Field4Info> kSmallFields = {
    {"NAME", 'C', 10, 0}, {"cnt", 'N', 5, 0}, {"AMT", 'N', 8, 2},
    {"OK", 'L', 1, 0},    {"BORN", 'D', 8, 0}, {"NOTE", 'M', 10, 0},
};

class TableTest : public ::testing::Test {
 protected:
  plox::TestFolder dir;
  RecordingContext ctx;
  Code4& c = ctx.code;
  std::string Path(const std::string& name) { return (dir / name).string(); }

  // Appends one row of the small layout.
  void AppendSmall(Data4* d, const std::string& name, long cnt, double amt, const std::string& note) {
    ASSERT_EQ(d4appendStart(d, 0), 0);
    ASSERT_EQ(d4blank(d), 0);
    ASSERT_EQ(f4assign(d4field(d, "NAME"), name), 0);
    ASSERT_EQ(f4assignLong(d4field(d, "CNT"), cnt), 0);
    ASSERT_EQ(f4assignDouble(d4field(d, "AMT"), amt), 0);
    ASSERT_EQ(f4assign(d4field(d, "OK"), "T"), 0);
    ASSERT_EQ(f4assign(d4field(d, "BORN"), "20200102"), 0);
    ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), note), 0);
    ASSERT_EQ(d4append(d), 0);
  }
};

TEST_F(TableTest, CreateWritesTheFoxProHeaderByteForByte) {
  Data4* d = d4create(c, Path("SMALL"), kSmallFields);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4fileName(d), Path("SMALL.DBF"));
  ASSERT_EQ(d4close(d), 0);

  const std::string dbf = FileBytes(dir / "SMALL.DBF");
  const size_t headerLen = 32 + 32 * 6 + 1;
  ASSERT_EQ(dbf.size(), headerLen + 1);
  EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0xF5);  // FoxPro 2.x with memo
  EXPECT_EQ(Le32(dbf, 4), 0u);
  EXPECT_EQ(Le16(dbf, 8), headerLen);
  EXPECT_EQ(Le16(dbf, 10), 1 + 10 + 5 + 8 + 1 + 8 + 10);
  EXPECT_EQ(dbf[28], 0);       // no structural index yet
  EXPECT_EQ(dbf[29], 0x03);    // Windows ANSI
  EXPECT_EQ(dbf.substr(12, 16), std::string(16, '\0'));
  struct Want { const char* name; char type; int offset, len, dec; };
  const Want want[] = {{"NAME", 'C', 1, 10, 0}, {"CNT", 'N', 11, 5, 0}, {"AMT", 'N', 16, 8, 2},
                       {"OK", 'L', 24, 1, 0},   {"BORN", 'D', 25, 8, 0}, {"NOTE", 'M', 33, 10, 0}};
  for (size_t i = 0; i < 6; ++i) {
    const std::string desc = dbf.substr(32 + 32 * i, 32);
    std::string name(11, '\0');
    std::memcpy(name.data(), want[i].name, std::strlen(want[i].name));
    EXPECT_EQ(desc.substr(0, 11), name) << i;
    EXPECT_EQ(desc[11], want[i].type) << i;
    EXPECT_EQ(Le32(desc, 12), static_cast<uint32_t>(want[i].offset)) << i;
    EXPECT_EQ(desc[16], want[i].len) << i;
    EXPECT_EQ(desc[17], want[i].dec) << i;
    EXPECT_EQ(desc.substr(18), std::string(14, '\0')) << i;
  }
  EXPECT_EQ(dbf[headerLen - 1], 0x0D);
  EXPECT_EQ(dbf[headerLen], 0x1A);

  const std::string fpt = FileBytes(dir / "SMALL.FPT");
  ASSERT_EQ(fpt.size(), 512u);
  EXPECT_EQ(fpt.substr(0, 8), std::string("\0\0\0\x08\0\0\0\x40", 8));  // next block 8, blocks of 64
  EXPECT_EQ(fpt.substr(8), std::string(504, '\0'));

  // Without a memo field: version 0x03 and no memo file.
  d = d4create(c, Path("PLAIN.DBF"), {{"A", 'C', 3, 0}});
  ASSERT_NE(d, nullptr);
  d4close(d);
  EXPECT_EQ(static_cast<unsigned char>(FileBytes(dir / "PLAIN.DBF")[0]), 0x03);
  EXPECT_FALSE(std::filesystem::exists(dir / "PLAIN.FPT"));
}

TEST_F(TableTest, AppendedRowsAreStoredAsFoxProRecords) {
  Data4* d = d4create(c, Path("SMALL"), kSmallFields);
  ASSERT_NE(d, nullptr);
  AppendSmall(d, "abc", 5, 1.5, "hello");
  AppendSmall(d, "a name that is too long", -3, -2.256, "");
  EXPECT_EQ(d4recNo(d), 2);
  EXPECT_EQ(d4recCount(d), 2);
  ASSERT_EQ(d4close(d), 0);

  const std::string dbf = FileBytes(dir / "SMALL.DBF");
  const size_t headerLen = Le16(dbf, 8);
  const size_t recLen = Le16(dbf, 10);
  EXPECT_EQ(Le32(dbf, 4), 2u);
  ASSERT_EQ(dbf.size(), headerLen + 2 * recLen + 1);
  EXPECT_EQ(dbf.back(), 0x1A);
  EXPECT_EQ(dbf.substr(headerLen, recLen), std::string(" abc           5    1.50T20200102         8"));
  EXPECT_EQ(dbf.substr(headerLen + recLen, recLen), std::string(" a name tha   -3   -2.26T20200102          "));
  const std::string fpt = FileBytes(dir / "SMALL.FPT");
  ASSERT_EQ(fpt.size(), 512u + 64u);
  EXPECT_EQ(fpt.substr(0, 4), std::string("\0\0\0\x09", 4));
  EXPECT_EQ(fpt.substr(512, 13), std::string("\0\0\0\x01\0\0\0\x05hello", 13));
  EXPECT_EQ(fpt.substr(525), std::string(64 - 13, '\0'));
}

TEST_F(TableTest, FieldValuesAreStoredAndReadAsFoxProDoes) {
  Data4* d = d4create(c, Path("VALUES"), {{"C", 'C', 6, 0}, {"N", 'N', 6, 0}, {"D", 'N', 7, 2}, {"L", 'L', 1, 0}});
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d4appendStart(d), 0);
  ASSERT_EQ(d4append(d), 0);
  Field4* cf = d4field(d, "c");
  Field4* nf = d4field(d, "N");
  Field4* df = d4field(d, "D");
  Field4* lf = d4field(d, "L");

  struct Case { Field4* f; std::string assign; std::string stored; long asLong; double asDouble; };
  const Case cases[] = {
      {cf, "ab", "ab    ", 0, 0.0},
      {cf, "abcdefgh", "abcdef", 0, 0.0},
      {cf, " 12x", " 12x  ", 12, 12.0},
      {nf, "42", "    42", 42, 42.0},
      {nf, "  -7  ", "    -7", -7, -7.0},
      {nf, "abc", "   abc", 0, 0.0},
      {df, "3.75", "   3.75", 3, 3.75},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(f4assign(k.f, k.assign), 0);
    EXPECT_EQ(f4str(k.f), k.stored) << k.assign;
    EXPECT_EQ(f4long(k.f), k.asLong) << k.assign;
    EXPECT_DOUBLE_EQ(f4double(k.f), k.asDouble) << k.assign;
  }

  struct NumberCase { Field4* f; long l; double v; bool useDouble; std::string stored; };
  const NumberCase numbers[] = {
      {nf, 123456, 0, false, "123456"},
      {nf, 1234567, 0, false, "******"},  // does not fit: FoxPro's overflow mark
      {nf, -12345, 0, false, "-12345"},
      {df, 5, 0, false, "   5.00"},
      {df, 0, 2.346, true, "   2.35"},
      {df, 0, 0.125, true, "   0.13"},
      {df, 0, -0.001, true, "   0.00"},
      {df, 0, 12345.6, true, "*******"},
      {nf, 0, 2.5, true, "     3"},
      {nf, 0, -2.5, true, "    -3"},
      {cf, 77, 0, false, "    77"},
  };
  for (const NumberCase& k : numbers) {
    ASSERT_EQ(k.useDouble ? f4assignDouble(k.f, k.v) : f4assignLong(k.f, k.l), 0);
    EXPECT_EQ(f4str(k.f), k.stored) << k.l << " " << k.v;
  }
  EXPECT_EQ(f4int(nf), -3);

  for (const char* t : {"T", "t", "Y", "y"}) {
    f4assign(lf, t);
    EXPECT_TRUE(f4true(lf)) << t;
  }
  for (const char* t : {"F", "N", "?", ""}) {
    f4assign(lf, t);
    EXPECT_FALSE(f4true(lf)) << t;
  }
  ASSERT_EQ(f4assignChar(cf, 'Z'), 0);
  EXPECT_EQ(f4str(cf), "Z     ");
  EXPECT_EQ(f4name(df), "D");
  EXPECT_EQ(f4type(df), 'N');
  EXPECT_EQ(f4len(df), 7);
  EXPECT_EQ(f4decimals(df), 2);
  EXPECT_EQ(d4numFields(d), 4);
  EXPECT_EQ(d4fieldJ(d, 2), nf);
  EXPECT_EQ(d4fieldJ(d, 5), nullptr);
  d4close(d);
}

TEST_F(TableTest, PhysicalOrderMovesAndEnds) {
  Data4* d = d4create(c, Path("MOVE"), {{"K", 'C', 2, 0}});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4recNo(d), 0);
  EXPECT_EQ(d4top(d), r4eof);
  EXPECT_TRUE(d4eof(d));
  EXPECT_TRUE(d4bof(d));
  EXPECT_EQ(d4bottom(d), r4eof);
  for (const char* k : {"a", "b", "c"}) {
    d4appendStart(d);
    f4assign(d4field(d, "K"), k);
    ASSERT_EQ(d4append(d), 0);
  }
  Field4* key = d4field(d, "K");
  EXPECT_EQ(d4top(d), 0);
  EXPECT_EQ(f4str(key), "a ");
  EXPECT_FALSE(d4eof(d));
  EXPECT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(d4recNo(d), 2);
  EXPECT_EQ(d4skip(d, 5), r4eof);
  EXPECT_TRUE(d4eof(d));
  EXPECT_EQ(d4recNo(d), 4);
  EXPECT_EQ(f4str(key), "  ");  // nothing at the end
  EXPECT_EQ(d4skip(d, -1), 0);   // from the end back onto the last row
  EXPECT_EQ(f4str(key), "c ");
  EXPECT_EQ(d4skip(d, -10), r4bof);
  EXPECT_TRUE(d4bof(d));
  EXPECT_EQ(d4recNo(d), 1);
  EXPECT_EQ(d4bottom(d), 0);
  EXPECT_EQ(d4recNo(d), 3);
  EXPECT_EQ(d4go(d, 2), 0);
  EXPECT_EQ(f4str(key), "b ");

  c.offError = 1;
  EXPECT_EQ(d4go(d, 4), e4read);
  EXPECT_EQ(d4go(d, 0), e4read);
  EXPECT_EQ(code4errorCode(c), e4read);
  EXPECT_TRUE(ctx.reports.empty());
  d4close(d);

  // Skipping needs a current row.
  d = d4open(c, Path("MOVE"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4skip(d, 1), e4parm);
  EXPECT_EQ(d4recCount(d), 3);
  d4close(d);
}

TEST_F(TableTest, AChangedRowIsWrittenWhenTheTableMovesFlushesOrCloses) {
  Data4* d = d4create(c, Path("CHG"), {{"K", 'C', 4, 0}});
  ASSERT_NE(d, nullptr);
  for (const char* k : {"one", "two"}) {
    d4appendStart(d);
    f4assign(d4field(d, "K"), k);
    d4append(d);
  }
  const std::string path = d4fileName(d);
  auto row = [&](int n) {
    const std::string b = FileBytes(path);
    return b.substr(Le16(b, 8) + static_cast<size_t>(n - 1) * 5, 5);
  };
  Field4* key = d4field(d, "K");

  d4go(d, 1);
  f4assign(key, "ONE");
  EXPECT_EQ(row(1), " one ");  // not yet
  d4skip(d, 1);
  EXPECT_EQ(row(1), " ONE ");  // the move stored it

  f4assign(key, "TWO");
  EXPECT_EQ(d4flush(d), 0);
  EXPECT_EQ(row(2), " TWO ");

  d4delete(d);
  EXPECT_TRUE(d4deleted(d));
  EXPECT_EQ(row(2), " TWO ");
  d4close(d);
  EXPECT_EQ(row(2), "*TWO ");

  // A started append that the table leaves is dropped.
  d = d4open(c, path);
  ASSERT_NE(d, nullptr);
  d4appendStart(d);
  f4assign(d4field(d, "K"), "xx");
  EXPECT_EQ(d4top(d), 0);
  EXPECT_EQ(d4recCount(d), 2);
  d4close(d);
  EXPECT_EQ(Le32(FileBytes(path), 4), 2u);
}

TEST_F(TableTest, DeleteRecallPackAndZap) {
  Data4* d = d4create(c, Path("PACK"), {{"K", 'C', 3, 0}, {"M", 'M', 10, 0}});
  ASSERT_NE(d, nullptr);
  for (int i = 1; i <= 5; ++i) {
    d4appendStart(d);
    f4assign(d4field(d, "K"), std::to_string(i));
    f4memoAssign(d4field(d, "M"), "memo " + std::to_string(i));
    d4append(d);
  }
  d4go(d, 2);
  d4delete(d);
  d4go(d, 4);
  d4delete(d);
  d4recall(d);
  d4go(d, 5);
  d4delete(d);
  EXPECT_EQ(d4pack(d), 0);
  EXPECT_EQ(d4recCount(d), 3);
  std::vector<std::string> keys;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    EXPECT_FALSE(d4deleted(d));
    keys.push_back(f4str(d4field(d, "K")) + "|" + f4memoStr(d4field(d, "M")));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"1  |memo 1", "3  |memo 3", "4  |memo 4"}));
  const std::string path = d4fileName(d);
  d4close(d);
  std::string b = FileBytes(path);
  EXPECT_EQ(Le32(b, 4), 3u);
  EXPECT_EQ(b.size(), Le16(b, 8) + 3u * 14u + 1u);
  EXPECT_EQ(b.back(), 0x1A);

  d = d4open(c, path);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4zap(d), 0);
  EXPECT_EQ(d4recCount(d), 0);
  EXPECT_EQ(d4top(d), r4eof);
  d4close(d);
  b = FileBytes(path);
  EXPECT_EQ(Le32(b, 4), 0u);
  EXPECT_EQ(b.size(), Le16(b, 8) + 1u);
}

TEST_F(TableTest, SettingsAnswerTheirPreviousValue) {
  EXPECT_EQ(c.autoOpen, 1);
  EXPECT_EQ(c.exclusive, 0);
  EXPECT_EQ(c.readOnly, 0);
  EXPECT_EQ(c.safety, 1);
  EXPECT_EQ(c.openError, 1);
  EXPECT_EQ(c.createError, 1);
  EXPECT_EQ(c.offError, 0);
  EXPECT_EQ(c.errorCode, 0);
  EXPECT_EQ(c.defaultUniqueError, r4unique);
  EXPECT_EQ(c.optimize, 0);
  EXPECT_EQ(c.optimizeWrite, 0);
  EXPECT_EQ(c.dateFormat, "MM/DD/CCYY");

  int (*setters[])(Code4&, int) = {code4autoOpen, code4exclusive, code4readOnly, code4safety,
                                    code4openError, code4createError, code4offError, code4errorCode,
                                    code4defaultUniqueError, code4optimize, code4optimizeWrite};
  int* settings[] = {&c.autoOpen, &c.exclusive, &c.readOnly, &c.safety, &c.openError, &c.createError,
                     &c.offError, &c.errorCode, &c.defaultUniqueError, &c.optimize, &c.optimizeWrite};
  for (size_t i = 0; i < std::size(setters); ++i) {
    const int before = *settings[i];
    EXPECT_EQ(setters[i](c, 77), before) << i;
    EXPECT_EQ(*settings[i], 77) << i;
    EXPECT_EQ(setters[i](c, before), 77) << i;
  }
  EXPECT_EQ(code4errorCode(static_cast<const Code4&>(c)), 0);
  code4dateFormatSet(c, "DD.MM.CCYY");
  EXPECT_EQ(c.dateFormat, "DD.MM.CCYY");
}

TEST_F(TableTest, ErrorsAreReportedOnlyWhenTheSettingsAllow) {
  Data4* d = d4create(c, Path("ERR"), {{"A", 'C', 1, 0}});
  ASSERT_NE(d, nullptr);
  struct Case { int openError, createError, offError; bool openReported, createReported, fieldReported; };
  const Case cases[] = {
      {1, 1, 0, true, true, true},
      {0, 1, 0, false, true, true},
      {1, 0, 0, true, false, true},
      {0, 0, 0, false, false, true},
      {1, 1, 1, false, false, false},
  };
  for (const Case& k : cases) {
    c.openError = k.openError;
    c.createError = k.createError;
    c.offError = k.offError;
    ctx.reports.clear();
    c.errorCode = 0;
    EXPECT_EQ(d4open(c, Path("MISSING")), nullptr);
    EXPECT_EQ(c.errorCode, e4open);
    EXPECT_EQ(ctx.reports.size(), k.openReported ? 1u : 0u);
    ctx.reports.clear();
    EXPECT_EQ(d4create(c, Path("ERR"), {{"A", 'C', 1, 0}}), nullptr);  // exists, under safety
    EXPECT_EQ(c.errorCode, e4create);
    EXPECT_EQ(ctx.reports.size(), k.createReported ? 1u : 0u);
    ctx.reports.clear();
    EXPECT_EQ(d4field(d, "NOPE"), nullptr);
    EXPECT_EQ(c.errorCode, e4fieldName);
    EXPECT_EQ(ctx.reports.size(), k.fieldReported ? 1u : 0u);
  }
  // The code stays until it is cleared; later successes leave it.
  EXPECT_NE(d4field(d, "a"), nullptr);
  EXPECT_EQ(c.errorCode, e4fieldName);
  d4close(d);
}

TEST_F(TableTest, BadFieldListsAreRefused) {
  const std::vector<std::vector<Field4Info>> bad = {
      {},
      {{"1ABC", 'C', 3, 0}},
      {{"TOOLONGNAME", 'C', 3, 0}},
      {{"A B", 'C', 3, 0}},
      {{"A", 'C', 3, 0}, {"a", 'N', 3, 0}},
      {{"A", 'C', 0, 0}},
      {{"A", 'C', 65501, 0}},
      {{"A", 'N', 21, 0}},
      {{"A", 'N', 4, 3}},
      {{"A", 'X', 4, 0}},
  };
  c.createError = 0;
  int i = 0;
  for (const auto& fields : bad) {
    c.errorCode = 0;
    EXPECT_EQ(d4create(c, Path("BAD" + std::to_string(i)), fields), nullptr) << i;
    EXPECT_EQ(c.errorCode, e4create) << i;
    EXPECT_FALSE(std::filesystem::exists(dir / ("BAD" + std::to_string(i) + ".DBF"))) << i;
    ++i;
  }
}

TEST_F(TableTest, CharacterFieldsWiderThan255KeepTheirWidth) {
  Data4* d = d4create(c, Path("wide"), {{"A", 'C', 2, 0}, {"VRL100", 'C', 361, 0}, {"B", 'C', 3, 0}});
  ASSERT_NE(d, nullptr);
  d4appendStart(d);
  f4assign(d4field(d, "VRL100"), std::string(400, 'V'));
  f4assign(d4field(d, "B"), "xyz");
  d4append(d);
  d4close(d);
  d = d4open(c, Path("wide"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(f4len(d4field(d, "VRL100")), 361);
  EXPECT_EQ(f4decimals(d4field(d, "VRL100")), 0);
  d4top(d);
  EXPECT_EQ(f4str(d4field(d, "VRL100")), std::string(361, 'V'));
  EXPECT_EQ(f4str(d4field(d, "B")), "xyz");
  d4close(d);
}

TEST_F(TableTest, SafetyKeepsExistingFilesInAnyLetterCase) {
  Data4* d = d4create(c, Path("keep.dbf"), {{"A", 'C', 1, 0}, {"M", 'M', 10, 0}});
  ASSERT_NE(d, nullptr);
  d4appendStart(d);
  f4assign(d4field(d, "A"), "x");
  d4append(d);
  d4close(d);
  EXPECT_TRUE(std::filesystem::exists(dir / "keep.fpt"));  // the memo file follows the table's case
  const std::string before = FileBytes(dir / "keep.dbf");

  c.createError = 0;
  EXPECT_EQ(d4create(c, Path("KEEP.DBF"), {{"B", 'C', 2, 0}}), nullptr);
  EXPECT_EQ(c.errorCode, e4create);
  EXPECT_EQ(FileBytes(dir / "keep.dbf"), before);

  // An orphan memo file is kept as well.
  testing::WriteBytes(dir / "ORPHAN.FPT", "memo bytes");
  EXPECT_EQ(d4create(c, Path("ORPHAN"), {{"M", 'M', 10, 0}}), nullptr);
  EXPECT_EQ(FileBytes(dir / "ORPHAN.FPT"), "memo bytes");

  // Without safety the existing file is replaced under its own name.
  c.safety = 0;
  d = d4create(c, Path("KEEP.DBF"), {{"B", 'C', 2, 0}});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4fileName(d), Path("keep.dbf"));
  EXPECT_EQ(d4recCount(d), 0);
  EXPECT_NE(d4field(d, "B"), nullptr);
  d4close(d);
  EXPECT_FALSE(std::filesystem::exists(dir / "KEEP.DBF"));
}

TEST_F(TableTest, OpenFindsTablesAndMemosInAnyLetterCase) {
  Data4* d = d4create(c, Path("Mixed.Dbf"), {{"A", 'C', 1, 0}, {"M", 'M', 10, 0}});
  ASSERT_NE(d, nullptr);
  d4appendStart(d);
  f4memoAssign(d4field(d, "M"), "found");
  d4append(d);
  d4close(d);
  std::filesystem::rename(dir / "Mixed.FPT", dir / "mIXED.fPt");
  d = d4open(c, Path("MIXED"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4fileName(d), Path("Mixed.Dbf"));
  d4top(d);
  EXPECT_EQ(f4memoStr(d4field(d, "m")), "found");
  d4close(d);

  // A name with a kind is taken as it is.
  c.openError = 0;
  EXPECT_EQ(d4open(c, Path("MIXED.TXT")), nullptr);
  EXPECT_EQ(c.errorCode, e4open);
}

TEST_F(TableTest, AReadOnlyTableRefusesChanges) {
  Data4* d = d4create(c, Path("RO"), {{"A", 'C', 2, 0}, {"M", 'M', 10, 0}});
  ASSERT_NE(d, nullptr);
  d4appendStart(d);
  f4assign(d4field(d, "A"), "ok");
  d4append(d);
  d4close(d);
  const std::string before = FileBytes(dir / "RO.DBF");
  c.readOnly = 1;
  c.offError = 1;
  d = d4open(c, Path("RO"));
  ASSERT_NE(d, nullptr);
  d4top(d);
  EXPECT_EQ(f4assign(d4field(d, "A"), "no"), e4write);
  EXPECT_EQ(f4memoAssign(d4field(d, "M"), "no"), e4write);
  EXPECT_EQ(d4delete(d), e4write);
  EXPECT_EQ(d4appendStart(d), e4write);
  EXPECT_EQ(d4pack(d), e4write);
  EXPECT_EQ(f4str(d4field(d, "A")), "ok");
  EXPECT_EQ(d4close(d), 0);
  EXPECT_EQ(FileBytes(dir / "RO.DBF"), before);
}

// The same changes give the same files whether the table is buffered or not.
TEST_F(TableTest, BufferingNeverChangesTheFiles) {
  std::vector<std::string> results;
  const int modes[][2] = {{0, 0}, {1, 0}, {1, 1}};
  for (const auto& mode : modes) {
    c.optimize = mode[0];
    c.optimizeWrite = mode[1];
    c.exclusive = 1;
    const std::string name = "BUF" + std::to_string(mode[0]) + std::to_string(mode[1]);
    Data4* d = d4create(c, Path(name), {{"K", 'C', 4, 0}, {"M", 'M', 10, 0}});
    ASSERT_NE(d, nullptr);
    code4optAll(c);
    // Short texts, then long ones, whose complete pages the buffered memo file writes back early.
    for (int i = 0; i < 80; ++i) {
      d4appendStart(d);
      f4assign(d4field(d, "K"), std::to_string(i));
      const size_t length = i < 50 ? static_cast<size_t>(i * 7) : static_cast<size_t>(20000 + i * 13);
      f4memoAssign(d4field(d, "M"), std::string(length, static_cast<char>('a' + i % 26)));
      d4append(d);
    }
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 3)) {
      f4memoAssign(d4field(d, "M"), "short");
      d4delete(d);
    }
    d4go(d, 2);
    f4memoAssign(d4field(d, "M"), std::string(300, 'z'));
    d4pack(d);
    d4top(d);
    f4assign(d4field(d, "K"), "top");
    ASSERT_EQ(code4close(c), 0);
    results.push_back(FileBytes(dir / (name + ".DBF")) + "|" + FileBytes(dir / (name + ".FPT")));
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

// A row read where the table file's mapping holds it (a buffered table held alone) answers as a
// row copied into the record buffer does: its fields, a change after a read, a delete and recall,
// an append that starts from it, and the row kept when the table gives its write lock back.
TEST_F(TableTest, ARowLeftInTheMappingAnswersAsACopiedRowDoes) {
  struct Mode {
    int optimize;
    int optimizeWrite;
    int exclusive;
  };
  const Mode modes[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}};
  std::vector<std::string> transcripts;
  for (const Mode& m : modes) {
    c.optimize = m.optimize;
    c.optimizeWrite = m.optimizeWrite;
    c.exclusive = m.exclusive;
    Data4* d = d4create(c, Path("VIEW" + std::to_string(transcripts.size())), kSmallFields);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 20; ++i) AppendSmall(d, "row" + std::to_string(i), i, i * 1.5, "note " + std::to_string(i));
    ASSERT_EQ(d4flush(d), 0);
    ASSERT_EQ(code4optAll(c), 0);
    std::string t;
    auto row = [&] {
      for (int j = 1; j <= d4numFields(d); ++j) t += std::string(f4view(d4fieldJ(d, j))) + "|";
      t += d4deleted(d) ? "*\n" : "\n";
    };
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) row();
    d4go(d, 3);
    EXPECT_EQ(d->rowView != nullptr, m.optimize == 1) << "a buffered table reads its rows where the mapping holds them";
    const std::string_view name = f4view(d4field(d, "NAME"));
    ASSERT_EQ(f4assignLong(d4field(d, "CNT"), 99), 0);  // another field: the name's view stays
    t += std::string(name) + "\n";
    row();
    d4go(d, 4);
    ASSERT_EQ(d4delete(d), 0);
    row();
    d4skip(d, 1);
    d4go(d, 4);
    row();
    ASSERT_EQ(d4recall(d), 0);
    row();
    d4go(d, 6);
    ASSERT_EQ(d4appendStart(d, 1), 0);  // from row 6, with its memo
    ASSERT_EQ(f4assign(d4field(d, "NAME"), "copy"), 0);
    ASSERT_EQ(d4append(d), 0);
    row();
    d4go(d, 7);
    ASSERT_EQ(code4unlock(c), 0);  // a shared table gives its write lock back, and the mapping goes
    row();
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) row();
    ASSERT_EQ(code4close(c), 0);
    transcripts.push_back(t);
  }
  for (size_t i = 1; i < transcripts.size(); ++i) EXPECT_EQ(transcripts[i], transcripts[0]) << "mode " << i;
}

// A table larger than the memory buffering may hold: appended, rewritten and read through with a
// limit of 4 or 8 MB, it never holds more than its share of each file in memory (with 8 MB the
// appends hold back more than half of the share, the window holding nothing), and it leaves the
// same files as the same work with the whole table in memory.
TEST_F(TableTest, BufferingHoldsAtMostItsLimitOfATableAndAnswersAlike) {
  std::vector<std::string> results;
  for (const int64_t limit : {int64_t(1) << 30, int64_t(4) << 20, int64_t(8) << 20}) {
    const bool bounded = limit < (int64_t(1) << 30);
    c.optimize = 1;
    c.optimizeWrite = 1;
    c.optimizeMemory = limit;
    c.exclusive = 1;
    const std::string name = "BIG" + std::to_string(results.size());
    Data4* d = d4create(c, Path(name), {{"K", 'C', 200, 0}, {"N", 'N', 8, 0}, {"M", 'M', 10, 0}});
    ASSERT_NE(d, nullptr);
    code4optAll(c);
    uint64_t most = 0;
    auto held = [&] {
      most = std::max({most, d->file->HeldBytes(), d->memoFile->HeldBytes()});
    };
    constexpr long kRows = 30000;
    for (long i = 0; i < kRows; ++i) {
      d4appendStart(d);
      f4assign(d4field(d, "K"), "row " + std::to_string(i));
      f4memoAssign(d4field(d, "M"), std::string(static_cast<size_t>(50 + i % 90), static_cast<char>('a' + i % 26)));
      ASSERT_EQ(d4append(d), 0);
      held();
      if (i % 7000 == 6999) {  // a look back at the first row beside the appends held back
        ASSERT_EQ(d4go(d, 1), 0);
        EXPECT_EQ(f4long(d4field(d, "N")), 0);
        held();
      }
    }
    ASSERT_EQ(d4flush(d), 0);
    for (long n = 1; n <= kRows; ++n) {  // every row and its memo changed, in row order
      d4go(d, n);
      f4assignLong(d4field(d, "N"), n * 3);
      f4memoAssign(d4field(d, "M"), "changed " + std::to_string(n));
      held();
    }
    long sum = 0;
    size_t memoBytes = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {  // and read again, memos too
      sum += f4long(d4field(d, "N"));
      memoBytes += f4view(d4field(d, "M")).size();
      held();
    }
    EXPECT_EQ(sum, 3 * kRows * (kRows + 1) / 2);
    EXPECT_GT(memoBytes, 10u * kRows);
    if (bounded) {
      EXPECT_LE(most, static_cast<uint64_t>(limit / 2));  // half of the limit for each file
    } else {
      EXPECT_GT(most, uint64_t(6) << 20);
    }
    ASSERT_EQ(code4close(c), 0);
    results.push_back(FileBytes(dir / (name + ".DBF")).substr(32) + "|" + FileBytes(dir / (name + ".FPT")));
  }
  EXPECT_TRUE(results[0] == results[1]);
  EXPECT_TRUE(results[0] == results[2]);
}

// Held-back pages reuse the memory of pages written back before them: a write that leaves a gap
// after the end of the file still leaves zeros there, and the bytes past the end of a page made
// again never reach the file.
TEST_F(TableTest, AGapAfterTheEndReadsAsZerosInReusedPages) {
  const std::string path = Path("GAP.BIN");
  testing::WriteBytes(path, "head");
  std::unique_ptr<File4> f;
  ASSERT_EQ(File4::Open(path, true, true, &f, nullptr), 0);
  f->SetBufferLimit(4 << 20);
  ASSERT_EQ(f->StartBuffering(true), 0);
  const std::string full(64 * 1024, 'x');
  ASSERT_TRUE(f->Write(4, full.data(), full.size()));  // pages 0 and 1, with x up to 65540
  ASSERT_EQ(f->WriteBack(), 0);                          // their memory stays for the next pages
  ASSERT_TRUE(f->Write(3 * 64 * 1024 + 10, "tail", 4));  // a gap over pages 1 to 3
  std::string middle(100, '?');
  ASSERT_TRUE(f->Read(64 * 1024 + 4, middle.data(), middle.size()));
  EXPECT_EQ(middle, std::string(100, '\0'));
  ASSERT_EQ(f->Flush(), 0);
  f.reset();
  const std::string bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 3u * 64 * 1024 + 14);
  EXPECT_EQ(bytes.substr(0, 4), "head");
  EXPECT_EQ(bytes.substr(4, full.size()), full);
  EXPECT_EQ(bytes.substr(4 + full.size(), 3 * 64 * 1024 + 10 - 4 - full.size()),
            std::string(3 * 64 * 1024 + 10 - 4 - full.size(), '\0'));
  EXPECT_EQ(bytes.substr(3 * 64 * 1024 + 10), "tail");
}

TEST_F(TableTest, EveryStoredRowPassesTheRowWriteHook) {
  Data4* d = d4create(c, Path("HOOK"), {{"K", 'C', 2, 0}});
  ASSERT_NE(d, nullptr);
  std::vector<std::string> seen;
  d->rowWriteHook = [&](Data4&, long recNo, std::string_view before, std::string_view after) {
    seen.push_back(std::to_string(recNo) + ":" + std::string(before) + ">" + std::string(after));
    return recNo == 2 ? r4unique : 0;
  };
  d4appendStart(d);
  f4assign(d4field(d, "K"), "a");
  EXPECT_EQ(d4append(d), 0);
  d4appendStart(d);
  f4assign(d4field(d, "K"), "b");
  EXPECT_EQ(d4append(d), r4unique);  // the hook's answer comes back
  d4go(d, 1);
  f4assign(d4field(d, "K"), "c");
  d4delete(d);
  d4skip(d, 1);
  d4recall(d);  // not deleted: nothing to store
  d4go(d, 1);
  d4recall(d);
  d4flush(d);
  d4close(d);
  EXPECT_EQ(seen, (std::vector<std::string>{"1:> a ", "2:> b ", "1: a >*c ", "1:*c > c "}));
}

TEST_F(TableTest, TheStructuralIndexFlagIsWrittenToTheHeader) {
  Data4* d = d4create(c, Path("FLAG"), {{"K", 'C', 2, 0}});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->SetStructuralIndexFlag(true), 0);
  EXPECT_EQ(FileBytes(dir / "FLAG.DBF")[28], 0x01);
  d4close(d);
  // The flag promises an index that is not there: opened with the table, it fails the open.
  EXPECT_EQ(d4open(c, Path("FLAG")), nullptr);
  EXPECT_EQ(code4errorCode(c), e4open);
  code4autoOpen(c, 0);
  d = d4open(c, Path("FLAG"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->layout.tableFlags, 0x01);
  EXPECT_EQ(d->SetStructuralIndexFlag(false), 0);
  d4close(d);
  EXPECT_EQ(FileBytes(dir / "FLAG.DBF")[28], 0x00);
}

// A binary number field (I, Y, B) whose header gives it a width its type does not have, as in a
// damaged table, at the end of the row: a number assigned to it is passed over and writes
// nothing, neither past the field (past the record buffer) nor into it, and the row's other
// fields and its append stay sound.
TEST_F(TableTest, ABinaryFieldOfTheWrongWidthTakesNoNumber) {
  for (const char type : {'I', 'Y', 'B'}) {
    SCOPED_TRACE(std::string(1, type));
    const std::string name = std::string("BIN") + type;
    Data4* d = d4create(c, Path(name), {{"K", 'C', 3, 0}, {"X", 'C', 2, 0}});
    ASSERT_NE(d, nullptr);
    d4close(d);
    // The second field made a binary number of two characters: the header as a damaged table has it.
    std::string bytes = FileBytes(dir / (name + ".DBF"));
    bytes[32 + 32 + 11] = type;
    ASSERT_TRUE(plox::WriteFileAtomically(dir / (name + ".DBF"), bytes));
    d = d4open(c, Path(name));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4appendStart(d, 0), 0);
    ASSERT_EQ(d4blank(d), 0);
    ASSERT_EQ(f4assign(d4field(d, "K"), "abc"), 0);
    Field4* x = d4field(d, "X");
    ASSERT_NE(x, nullptr);
    const std::string blank = f4str(x);
    f4assignLong(x, 7);
    f4assignDouble(x, 2.5);
    f4assign(x, "12");
    EXPECT_EQ(f4str(x), blank);
    EXPECT_EQ(f4str(d4field(d, "K")), "abc");
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }
}

TEST_F(TableTest, TheTableIsAnExpressionSource) {
  Data4* d = d4create(c, Path("SRC"), kSmallFields);
  ASSERT_NE(d, nullptr);
  AppendSmall(d, "abc", 5, 1.5, "the memo");
  const Expr4Source& src = *d;
  EXPECT_EQ(src.FieldCount(), 6);
  EXPECT_EQ(src.FindField("amt"), 2);
  EXPECT_EQ(src.FindField("nope"), -1);
  EXPECT_EQ(src.FieldAt(2).name, "AMT");
  EXPECT_EQ(src.FieldAt(2).type, 'N');
  EXPECT_EQ(src.FieldAt(2).dec, 2);
  EXPECT_EQ(src.FieldRaw(0), "abc       ");
  EXPECT_EQ(src.FieldRaw(1), "    5");
  EXPECT_EQ(src.MemoText(5), "the memo");
  EXPECT_FALSE(src.RowDeleted());
  d4delete(d);
  EXPECT_TRUE(src.RowDeleted());
  EXPECT_EQ(src.DateFormat(), "MM/DD/CCYY");
  // The view points into the row: a change shows at once.
  const std::string_view raw = src.FieldRaw(0);
  f4assign(d4field(d, "NAME"), "xyz");
  EXPECT_EQ(raw, "xyz       ");

  const std::string image(d->record.begin(), d->record.end());
  f4assign(d4field(d, "NAME"), "other");
  RowImage old(*d, image);
  EXPECT_EQ(old.FieldRaw(0), "xyz       ");
  EXPECT_EQ(old.MemoText(5), "the memo");
  EXPECT_TRUE(old.RowDeleted());
  d4close(d);
}

TEST_F(TableTest, ContextCloseFlushAndInitUndo) {
  Data4* a = d4create(c, Path("A1"), {{"K", 'C', 2, 0}});
  Data4* b = d4create(c, Path("B1"), {{"K", 'C', 2, 0}});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  d4appendStart(a);
  f4assign(d4field(a, "K"), "a");
  d4append(a);
  d4go(a, 1);
  f4assign(d4field(a, "K"), "A");
  EXPECT_EQ(code4flush(c), 0);
  EXPECT_NE(FileBytes(dir / "A1.DBF").find(" A "), std::string::npos);
  EXPECT_EQ(code4unlock(c), 0);
  EXPECT_EQ(code4close(c), 0);
  EXPECT_TRUE(c.impl->tables.empty());
  EXPECT_NE(d4open(c, Path("A1")), nullptr);
  EXPECT_EQ(code4initUndo(c), 0);
  EXPECT_TRUE(c.impl->tables.empty());
  EXPECT_EQ(d4close(nullptr), e4parm);
}

}  // namespace
}  // namespace xbase
