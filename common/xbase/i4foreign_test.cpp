// Tables with their indexes and other programs: FoxPro's rooms table opens with its index through
// d4open, and its tags walk as Debian's independent reader (index_dump of libdbd-xbase-perl)
// lists them, filters honoured; the indexes we build and keep through changes list the same
// keys in the same order for that reader. The comparisons with index_dump are skipped when it is
// not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/cdx_testutil.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

using cdxtest::Entries;

#define SKIP_WITHOUT_INDEX_DUMP()                                                        \
  if (!cdxtest::FindIndexDump())                                                         \
  GTEST_SKIP() << "index_dump (Debian package libdbd-xbase-perl) is not installed; the " \
                  "comparison with an independent reader is skipped"

// A tag walked with d4top and d4skip, each row's key computed from the tag's expression and
// written as index_dump writes it: character keys right-trimmed, numbers and dates (Julian days)
// as Perl prints a double.
Entries WalkAsDumped(Data4* d, Tag4* tag, bool numeric) {
  Expr4* key = expr4parse(d, t4expr(tag));
  EXPECT_NE(key, nullptr);
  Entries out;
  d4tagSelect(d, tag);
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    std::string k;
    if (numeric) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", expr4double(key));
      k = buf;
    } else {
      k = cdxtest::RightTrim(expr4str(key));
    }
    out.emplace_back(k, static_cast<uint32_t>(d4recNo(d)));
  }
  expr4free(key);
  return out;
}

std::vector<std::string> DumpedTagNames(const std::filesystem::path& cdx) {
  const auto out = cdxtest::RunProgram({cdxtest::FindIndexDump()->string(), "-type=char", cdx.string()});
  std::vector<std::string> names;
  if (!out) return names;
  size_t at = 0;
  while (at < out->size()) {
    size_t end = out->find('\n', at);
    if (end == std::string::npos) end = out->size();
    names.push_back(cdxtest::RightTrim(out->substr(at, end - at)));
    at = end + 1;
  }
  return names;
}

TEST(TableIndexForeign, FoxProsRoomsOpenWithTheirIndexAndWalkAsTheReaderListsThem) {
  plox::TestFolder dir;
  const auto src = std::filesystem::path(PLOX_SOURCE_DIR) / "common/xbase/testdata/foreign";
  std::filesystem::copy_file(src / "rooms.dbf", dir / "rooms.dbf");
  std::filesystem::copy_file(src / "rooms.cdx", dir / "rooms.cdx");
  testing::RecordingContext ctx;
  Code4& c = ctx.code;
  code4readOnly(c, 1);
  Data4* d = d4open(c, (dir / "ROOMS").string());
  ASSERT_NE(d, nullptr) << (ctx.reports.empty() ? "" : ctx.reports.front().second);

  // Every tag, in the file's own order (the order they were made).
  std::vector<std::string> names;
  for (Tag4* t = d4tagNext(d, nullptr); t != nullptr; t = d4tagNext(d, t)) names.push_back(t4alias(t));
  EXPECT_EQ(names, (std::vector<std::string>{"ROOMNAME", "FACILITY", "AUDIO", "MAIN", "FILM"}));

  // Each tag's rows: exactly those whose filter holds, in key order.
  long filtered = 0;
  for (Tag4* t = d4tagNext(d, nullptr); t != nullptr; t = d4tagNext(d, t)) {
    SCOPED_TRACE(t4alias(t));
    const Entries walked = WalkAsDumped(d, t, false);
    std::vector<uint32_t> want;
    if (t4filter(t).empty()) {
      for (long n = 1; n <= d4recCount(d); ++n) want.push_back(static_cast<uint32_t>(n));
    } else {
      ++filtered;
      Expr4* filter = expr4parse(d, t4filter(t));
      ASSERT_NE(filter, nullptr);
      d4tagSelect(d, nullptr);
      for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
        if (expr4true(filter) == 1) want.push_back(static_cast<uint32_t>(d4recNo(d)));
      }
      expr4free(filter);
    }
    std::vector<uint32_t> got;
    for (const auto& e : walked) got.push_back(e.second);
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end(), [](const auto& a, const auto& b) {
      return a.first < b.first;
    }));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(filtered, 3);
  d4tagSelect(d, d4tag(d, "FILM"));
  ASSERT_EQ(d4top(d), 0);
  EXPECT_EQ(d4recNo(d), 36);  // BullPen, the first film room by name
  EXPECT_EQ(d4seek(d, "FILM 2"), r4found);
  EXPECT_EQ(d4recNo(d), 30);
  EXPECT_EQ(d4seek(d, "Mix"), r4after);  // a room of another facility is not in this tag
  EXPECT_EQ(d4recNo(d), 32);

  if (!cdxtest::FindIndexDump()) return;
  std::vector<std::string> sortedNames = names;
  std::sort(sortedNames.begin(), sortedNames.end());
  EXPECT_EQ(DumpedTagNames(dir / "rooms.cdx"), sortedNames);  // the reader lists them by name
  for (Tag4* t = d4tagNext(d, nullptr); t != nullptr; t = d4tagNext(d, t)) {
    const auto theirs = cdxtest::IndexDump(*cdxtest::FindIndexDump(), dir / "rooms.cdx", t4alias(t), "char");
    ASSERT_TRUE(theirs.has_value()) << t4alias(t);
    EXPECT_EQ(WalkAsDumped(d, t, false), *theirs) << t4alias(t);
  }
}

TEST(TableIndexForeign, IndexesWeBuildAndKeepReadAsTheReaderListsThem) {
  SKIP_WITHOUT_INDEX_DUMP();
  plox::TestFolder dir;
  Code4 c;
  const std::vector<Tag4Info> tags = {
      {"CERT_TAG", "cert_nmb", ".NOT.DELETED()", r4uniqueContinue, false},
      {"DEL_TAG", "cert_nmb", "DELETED()", r4uniqueContinue, false},
      {"KEYTXT", "KEYTXT", "", 0, false},
      {"ERN", "ern", "", r4uniqueContinue, false},
      {"AMTDOWN", "amt", "", 0, true},
      {"BORN", "born", ".NOT.DELETED()", 0, false},
      {"TERMUP", "UPPER(TRIM(keytxt))", "ern > 100", 0, false},
  };
  Data4* d = d4create(c, (dir / "KINDS").string(),
                      {{"CERT_NMB", 'C', 7, 0}, {"KEYTXT", 'C', 80, 0}, {"ERN", 'N', 6, 0},
                       {"AMT", 'N', 9, 2}, {"BORN", 'D', 8, 0}},
                      tags);
  ASSERT_NE(d, nullptr);
  std::mt19937 rng(5);
  const char* words[] = {"HEART", "heart failure", "FAILURE", "CARDIAC ARREST", "ACUTE", "", "A"};
  auto fill = [&] {
    f4assign(d4field(d, "CERT_NMB"), std::to_string(100000 + rng() % 3000));
    f4assign(d4field(d, "KEYTXT"), std::string(words[rng() % 7]) + " " + std::to_string(rng() % 900));
    f4assignLong(d4field(d, "ERN"), static_cast<long>(rng() % 5000));
    f4assignDouble(d4field(d, "AMT"), (static_cast<int>(rng() % 20001) - 10000) / 8.0);
    char born[16];
    std::snprintf(born, sizeof born, "%04lu%02lu%02lu", 1900 + rng() % 120, 1 + rng() % 12, 1 + rng() % 28);
    f4assign(d4field(d, "BORN"), rng() % 10 == 0 ? "" : born);
  };
  for (int i = 0; i < 2500; ++i) {
    ASSERT_EQ(d4appendStart(d), 0);
    fill();
    if (rng() % 9 == 0) d4delete(d);
    ASSERT_EQ(d4append(d), 0);
  }
  for (int i = 0; i < 800; ++i) {  // changes kept incrementally
    ASSERT_EQ(d4go(d, 1 + static_cast<long>(rng() % 2500)), 0);
    if (rng() % 4 == 0) {
      rng() % 2 ? d4delete(d) : d4recall(d);
    } else {
      fill();
    }
  }
  ASSERT_EQ(d4close(d), 0);
  d = d4open(c, (dir / "KINDS").string());
  ASSERT_NE(d, nullptr);
  auto compare = [&](const std::string& when) {
    const auto dump = cdxtest::FindIndexDump();
    for (Tag4* t = d4tagNext(d, nullptr); t != nullptr; t = d4tagNext(d, t)) {
      const std::string name = t4alias(t);
      const bool numeric = name == "ERN" || name == "AMTDOWN" || name == "BORN";
      const auto theirs = cdxtest::IndexDump(*dump, dir / "KINDS.CDX", name, numeric ? "num" : "char");
      ASSERT_TRUE(theirs.has_value()) << name;
      EXPECT_EQ(WalkAsDumped(d, t, numeric), *theirs) << name << " " << when;
    }
  };
  compare("changes");
  ASSERT_EQ(d4pack(d), 0);
  ASSERT_EQ(d4close(d), 0);
  d = d4open(c, (dir / "KINDS").string());
  ASSERT_NE(d, nullptr);
  compare("pack");
}

}  // namespace
}  // namespace xbase
