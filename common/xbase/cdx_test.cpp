// CDX library: key forms, the tag rules (seeks, unique tags, order), the cursor, writing back and
// reading again, and damaged files.
#include "common/xbase/cdx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "common/xbase/cdx_testutil.h"
#include "common/xbase/cdxnode.h"
#include "common/xbase/xbase.h"

namespace xbase {
namespace {

using cdxtest::Entries;
using cdxtest::Walk;
using cdxtest::WalkBackward;

// A tag whose key expression is its name in lower case.
CdxTagInfo TagOf(std::string name, int len, char type = 'C', bool unique = false,
                bool descending = false, std::string filter = {}) {
  std::string expression = plox::LowerAscii(name);
  return cdxtest::MakeTag(std::move(name), std::move(expression), len, type, unique, descending,
                          std::move(filter));
}

CdxFile::KeyTypeOf TypesOf(const std::vector<CdxTagInfo>& tagList) {
  return [tagList](const CdxTagInfo& s) {
    for (const auto& x : tagList)
      if (x.name == s.name) return x.keyType;
    return 'C';
  };
}

// Entries sorted as a tag orders them.
Entries Sorted(Entries e, bool descending) {
  std::sort(e.begin(), e.end(), [&](const auto& a, const auto& b) {
    const int c = a.first.compare(b.first);
    if (c != 0) return descending ? c > 0 : c < 0;
    return a.second < b.second;
  });
  return e;
}

int BuildFrom(CdxTag& tag, const Entries& entries, size_t* leftOut = nullptr) {
  CdxKeyList list(tag.KeyLength());
  for (const auto& [k, r] : entries) EXPECT_TRUE(list.Add(k, r));
  return tag.Build(list, leftOut);
}

std::string Word(std::mt19937& rng, int len) {
  std::string s;
  const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(len));
  for (int i = 0; i < n; ++i) s += static_cast<char>('A' + rng() % 6);
  return PadCharKey(s, len);
}

// ---- key forms ----------------------------------------------------------------------------------

TEST(CdxKeys, NumericKeysSortBytewiseInNumericOrder) {
  const double values[] = {-1e300, -12345.5, -2, -1, -0.5, -1e-300, 0, 1e-300, 0.5, 1, 2,
                           12345.5, 1e300};
  for (size_t i = 0; i < std::size(values); ++i) {
    const std::string k = EncodeNumericKey(values[i]);
    ASSERT_EQ(k.size(), 8u);
    EXPECT_EQ(DecodeNumericKey(k), values[i]);
    if (i > 0) {
      EXPECT_LT(EncodeNumericKey(values[i - 1]), k) << values[i];
    }
  }
  EXPECT_EQ(EncodeNumericKey(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
  EXPECT_EQ(EncodeNumericKey(-0.0), EncodeNumericKey(0.0));
}

TEST(CdxKeys, DateKeysAreNumericJulianDays) {
  EXPECT_EQ(JulianDay(2000, 1, 1), 2451545);
  EXPECT_EQ(JulianDay(1970, 1, 1), 2440588);
  EXPECT_EQ(JulianDay(2000, 2, 29), 2451604);
  EXPECT_EQ(JulianDay(1900, 2, 29), 0);
  EXPECT_EQ(EncodeDateKey("20000101"), EncodeNumericKey(2451545));
  EXPECT_LT(EncodeDateKey("19991231"), EncodeDateKey("20000101"));
  for (const char* bad : {"", "        ", "2000011", "20001301", "2000AB01", "20000230"})
    EXPECT_EQ(EncodeDateKey(bad), EncodeNumericKey(0)) << bad;
}

TEST(CdxKeys, CharacterKeysArePaddedOrCut) {
  EXPECT_EQ(PadCharKey("AB", 4), "AB  ");
  EXPECT_EQ(PadCharKey("ABCDEF", 4), "ABCD");
}

// ---- tag rules ----------------------------------------------------------------------------------

class CdxTagTest : public ::testing::Test {
 protected:
  CdxTag& Make(const CdxTagInfo& info) {
    EXPECT_EQ(file.Create(dir / "T.CDX", {info}, true), 0) << file.ErrorText();
    return *file.TagAt(0);
  }
  plox::TestFolder dir;
  CdxFile file;
};

struct SeekCase {
  const char* key;
  int result;
  const char* at;  // the entry the cursor stands on (padded key), or null past the end
  uint32_t recNo;
};

void CheckSeeks(const CdxTag& tag, const std::vector<SeekCase>& cases) {
  for (const SeekCase& c : cases) {
    CdxCursor cur(tag);
    EXPECT_EQ(cur.Seek(c.key), c.result) << "seek '" << c.key << "'";
    if (c.at) {
      EXPECT_TRUE(cur.OnEntry()) << c.key;
      EXPECT_EQ(cur.Key(), tag.PadKey(c.at)) << c.key;
      EXPECT_EQ(cur.RecNo(), c.recNo) << c.key;
    } else {
      EXPECT_FALSE(cur.OnEntry()) << c.key;
    }
  }
}

const Entries kFruit = {{"BANANA", 3}, {"APPLE ", 5}, {"CHERRY", 1}, {"APRIL ", 4}, {"APPLE ", 2}};

TEST_F(CdxTagTest, SeekMatchesPrefixesAndStopsOnTheNextKey) {
  CdxTag& tag = Make(TagOf("FRUIT", 6));
  ASSERT_EQ(BuildFrom(tag, kFruit), 0);
  CheckSeeks(tag, {
                      {"APPLE ", r4found, "APPLE", 2},
                      {"APPLE", r4found, "APPLE", 2},
                      {"AP", r4found, "APPLE", 2},
                      {"", r4found, "APPLE", 2},
                      {"APR", r4found, "APRIL", 4},
                      {"APZ", r4after, "BANANA", 3},
                      {"0", r4after, "APPLE", 2},
                      {"BANANAS", r4after, "CHERRY", 1},  // longer than the key: no match
                      {"CHERRYX", r4eof, nullptr, 0},
                      {"D", r4eof, nullptr, 0},
                  });
}

TEST_F(CdxTagTest, DescendingTagHoldsItsKeysInverted) {
  CdxTag& tag = Make(TagOf("FRUIT", 6, 'C', false, true));
  ASSERT_EQ(BuildFrom(tag, kFruit), 0);
  EXPECT_EQ(Walk(tag), (Entries{{"CHERRY", 1}, {"BANANA", 3}, {"APRIL ", 4}, {"APPLE ", 2},
                                {"APPLE ", 5}}));
  CheckSeeks(tag, {
                      {"APPLE", r4found, "APPLE", 2},
                      {"B", r4found, "BANANA", 3},
                      {"BZ", r4after, "BANANA", 3},
                      {"D", r4after, "CHERRY", 1},
                      {"0", r4eof, nullptr, 0},
                  });
}

TEST_F(CdxTagTest, NumericSeeksAndAnEmptyTag) {
  CdxTag& tag = Make(TagOf("NUM", 8, 'N'));
  CdxCursor empty(tag);
  EXPECT_EQ(empty.Seek(EncodeNumericKey(1)), r4eof);
  EXPECT_FALSE(empty.First());
  EXPECT_FALSE(empty.Last());
  for (uint32_t r = 1; r <= 200; ++r) ASSERT_EQ(tag.Insert(EncodeNumericKey(r * 0.5 - 50), r), 0);
  CdxCursor c(tag);
  EXPECT_EQ(c.Seek(EncodeNumericKey(-10)), r4found);
  EXPECT_EQ(c.RecNo(), 80u);
  EXPECT_EQ(c.Seek(EncodeNumericKey(-10.2)), r4after);
  EXPECT_EQ(DecodeNumericKey(c.Key()), -10);
  EXPECT_EQ(c.Seek(EncodeNumericKey(51)), r4eof);
  EXPECT_EQ(c.Seek(EncodeNumericKey(-1000)), r4after);
  EXPECT_EQ(c.RecNo(), 1u);
}

TEST_F(CdxTagTest, UniqueTagLeavesRepeatedKeysOut) {
  CdxTag& tag = Make(TagOf("U", 4, 'C', true));
  size_t leftOut = 0;
  EXPECT_EQ(BuildFrom(tag, {{"B   ", 1}, {"A   ", 2}, {"B   ", 3}, {"A   ", 4}, {"C   ", 5}},
                      &leftOut),
            r4unique);
  EXPECT_EQ(leftOut, 2u);
  EXPECT_EQ(Walk(tag), (Entries{{"A   ", 2}, {"B   ", 1}, {"C   ", 5}}));
  EXPECT_EQ(tag.Insert("B   ", 9), r4unique);
  EXPECT_EQ(tag.Count(), 3u);
  EXPECT_EQ(tag.Remove("B   ", 1), 0);
  EXPECT_EQ(tag.Insert("B   ", 9), 0);
  EXPECT_EQ(Walk(tag), (Entries{{"A   ", 2}, {"B   ", 9}, {"C   ", 5}}));
  EXPECT_EQ(BuildFrom(tag, {{"X   ", 1}}), 0);
}

TEST_F(CdxTagTest, RepeatedKeysComeInRecordOrderAndBadCallsAreRefused) {
  CdxTag& tag = Make(TagOf("K", 4));
  for (uint32_t r : {7u, 3u, 5u}) ASSERT_EQ(tag.Insert("B   ", r), 0);
  ASSERT_EQ(tag.Insert("A   ", 9), 0);
  EXPECT_EQ(Walk(tag), (Entries{{"A   ", 9}, {"B   ", 3}, {"B   ", 5}, {"B   ", 7}}));
  EXPECT_EQ(tag.Insert("B   ", 5), e4parm);  // already there
  EXPECT_EQ(tag.Insert("B", 6), e4parm);     // wrong length
  EXPECT_EQ(tag.Insert("B   ", 0), e4parm);  // no row 0
  EXPECT_EQ(tag.Remove("B   ", 4), cdxNoEntry);
  EXPECT_EQ(tag.Remove("Z   ", 4), cdxNoEntry);
  EXPECT_EQ(tag.Remove("BB", 4), e4parm);
  EXPECT_EQ(tag.Count(), 4u);
  CdxKeyList wrong(5);
  EXPECT_EQ(tag.Build(wrong), e4parm);
}

TEST_F(CdxTagTest, PositionAndCountFollowTagOrder) {
  CdxTag& tag = Make(TagOf("P", 20));
  std::mt19937 rng(7);
  for (uint32_t r = 1; r <= 3000; ++r) ASSERT_EQ(tag.Insert(Word(rng, 20), r), 0);
  const Entries all = Walk(tag);
  for (size_t i = 0; i < all.size(); i += 2) ASSERT_EQ(tag.Remove(all[i].first, all[i].second), 0);
  const Entries left = Walk(tag);
  ASSERT_EQ(tag.Count(), left.size());
  for (size_t i = 0; i < left.size(); ++i)
    ASSERT_EQ(tag.Position(left[i].first, left[i].second), static_cast<long>(i));
  EXPECT_EQ(tag.Position(all[0].first, all[0].second), -1);
  // Contains answers what Position does: every entry held, and no removed one, no held key under
  // another row, no key of another length.
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(tag.Contains(all[i].first, all[i].second), i % 2 == 1) << i;
    ASSERT_EQ(tag.Contains(all[i].first, all[i].second + 5000), false) << i;
  }
  EXPECT_FALSE(tag.Contains(all[1].first.substr(0, 19), all[1].second));
  EXPECT_FALSE(tag.Contains(all[1].first + " ", all[1].second));
  std::string why;
  EXPECT_TRUE(tag.CheckStructure(&why)) << why;
}

TEST_F(CdxTagTest, CursorFindsItsPlaceAgainAfterChanges) {
  CdxTag& tag = Make(TagOf("C", 10));
  Entries model;
  for (uint32_t r = 1; r <= 1000; ++r) model.emplace_back(PadCharKey("K" + std::to_string(r * 10), 10), r);
  ASSERT_EQ(BuildFrom(tag, model), 0);
  model = Sorted(model, false);
  CdxCursor c(tag);
  ASSERT_TRUE(c.GoTo(model[500].first, model[500].second));
  ASSERT_EQ(tag.Remove(model[500].first, model[500].second), 0);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(c.RecNo(), model[501].second);
  ASSERT_EQ(tag.Remove(model[501].first, model[501].second), 0);
  ASSERT_TRUE(c.Prior());
  EXPECT_EQ(c.RecNo(), model[499].second);
  // An entry put in just after the current one is the next one met.
  ASSERT_EQ(tag.Insert(model[499].first, 5000), 0);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(c.RecNo(), 5000u);
  EXPECT_FALSE(c.GoTo(model[500].first, model[500].second));  // gone: stands on the next one
  EXPECT_EQ(c.RecNo(), model[502].second);
  // The ends.
  ASSERT_TRUE(c.Last());
  EXPECT_FALSE(c.Next());
  EXPECT_TRUE(c.AtEof());
  ASSERT_TRUE(c.Prior());
  EXPECT_EQ(c.RecNo(), model.back().second);
  ASSERT_TRUE(c.First());
  EXPECT_FALSE(c.Prior());
  EXPECT_TRUE(c.AtBof());
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(c.RecNo(), model.front().second);
}

// ---- files --------------------------------------------------------------------------------------

std::vector<CdxTagInfo> MixedTags() {
  return {TagOf("CODE7", 7),
          TagOf("TEXT80", 80, 'C', false, false, ".NOT.DELETED()"),
          TagOf("AMOUNT", 8, 'N'),
          TagOf("UNIQ", 10, 'C', true),
          TagOf("DOWN", 12, 'C', false, true),
          TagOf("WHEN", 8, 'D')};
}

// Deterministic entries for each mixed tag: many rows, repeated keys, long blank runs.
Entries MixedEntries(const CdxTagInfo& s, size_t rows, unsigned seed) {
  std::mt19937 rng(seed);
  Entries e;
  for (uint32_t r = 1; r <= rows; ++r) {
    if (s.keyType == 'N') {
      e.emplace_back(EncodeNumericKey((static_cast<int>(rng() % 20001) - 10000) / 8.0), r);
    } else if (s.keyType == 'D') {
      e.emplace_back(EncodeDateKey(2440000 + static_cast<long>(rng() % 30000)), r);
    } else {
      e.emplace_back(Word(rng, s.keyLength), r);
    }
  }
  return e;
}

class CdxFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Path() const { return dir / "MIXED.CDX"; }
  // Creates the mixed file with `rows` rows per tag; answers each tag's entries in tag order.
  std::vector<Entries> MakeMixed(size_t rows) {
    CdxFile f;
    EXPECT_EQ(f.Create(Path(), MixedTags(), false), 0) << f.ErrorText();
    std::vector<Entries> expected;
    for (int i = 0; i < f.TagCount(); ++i) {
      CdxTag& t = *f.TagAt(i);
      Entries e = MixedEntries(t.Info(), rows, static_cast<unsigned>(i + 1));
      BuildFrom(t, e);
      expected.push_back(Walk(t));
    }
    EXPECT_EQ(f.Close(), 0);
    return expected;
  }
  // The file as a new reader opens it: every tag walks as `expected` and is sound.
  void ExpectReadBackAs(const std::vector<Entries>& expected) {
    CdxFile g;
    ASSERT_EQ(g.Open(Path(), true, TypesOf(MixedTags())), 0) << g.ErrorText();
    ASSERT_EQ(static_cast<size_t>(g.TagCount()), expected.size());
    for (int i = 0; i < g.TagCount(); ++i) {
      EXPECT_EQ(Walk(*g.TagAt(i)), expected[static_cast<size_t>(i)]);
      std::string why;
      EXPECT_TRUE(g.TagAt(i)->CheckStructure(&why)) << why;
    }
  }
  plox::TestFolder dir;
};

TEST_F(CdxFileTest, WrittenFileReadsBackWithEveryTagAndEntry) {
  const std::vector<Entries> expected = MakeMixed(3000);
  CdxFile f;
  ASSERT_EQ(f.Open(Path(), true, TypesOf(MixedTags())), 0) << f.ErrorText();
  const auto tagList = MixedTags();
  ASSERT_EQ(f.TagCount(), static_cast<int>(tagList.size()));
  for (int i = 0; i < f.TagCount(); ++i) {
    const CdxTag& t = *f.TagAt(i);
    const CdxTagInfo& s = tagList[static_cast<size_t>(i)];
    EXPECT_EQ(t.Name(), s.name);
    EXPECT_EQ(t.Expression(), s.expression);
    EXPECT_EQ(t.Filter(), s.filter);
    EXPECT_EQ(t.KeyLength(), s.keyLength);
    EXPECT_EQ(t.Unique(), s.unique);
    EXPECT_EQ(t.Descending(), s.descending);
    EXPECT_EQ(Walk(t), expected[static_cast<size_t>(i)]) << s.name;
    Entries back = WalkBackward(t);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected[static_cast<size_t>(i)]) << s.name;
    std::string why;
    EXPECT_TRUE(t.CheckStructure(&why)) << why;
  }
  EXPECT_NE(f.FindTag("text80"), nullptr);
  EXPECT_EQ(f.FindTag("NOSUCH"), nullptr);
}

TEST_F(CdxFileTest, ChangesAreWrittenInPlaceAndSurviveReopening) {
  MakeMixed(2000);
  const auto types = TypesOf(MixedTags());
  CdxFile f;
  ASSERT_EQ(f.Open(Path(), false, types), 0) << f.ErrorText();
  std::mt19937 rng(11);
  for (int i = 0; i < f.TagCount(); ++i) {
    CdxTag& t = *f.TagAt(i);
    Entries now = Walk(t);
    for (size_t j = 0; j < now.size(); j += 3) ASSERT_EQ(t.Remove(now[j].first, now[j].second), 0);
    Entries more = MixedEntries(t.Info(), 700, 99 + static_cast<unsigned>(i));
    for (auto& [k, r] : more) {
      const int rc = t.Insert(k, r + 5000);
      ASSERT_TRUE(rc == 0 || (t.Unique() && rc == r4unique)) << rc;
    }
  }
  std::vector<Entries> expected;
  for (int i = 0; i < f.TagCount(); ++i) expected.push_back(Walk(*f.TagAt(i)));
  ASSERT_EQ(f.Flush(), 0) << f.ErrorText();
  {  // another reader sees the flushed file while ours is still open
    CdxFile g;
    ASSERT_EQ(g.Open(Path(), true, types), 0) << g.ErrorText();
    for (int i = 0; i < g.TagCount(); ++i) EXPECT_EQ(Walk(*g.TagAt(i)), expected[static_cast<size_t>(i)]);
  }
  ASSERT_EQ(f.Close(), 0);
  ExpectReadBackAs(expected);
}

TEST_F(CdxFileTest, AFileLeftWithUnwrittenChangesIsDamaged) {
  MakeMixed(300);
  const auto types = TypesOf(MixedTags());
  CdxFile f;
  ASSERT_EQ(f.Open(Path(), false, types), 0) << f.ErrorText();
  CdxTag& t = *f.FindTag("CODE7");
  const Entries before = Walk(t);
  ASSERT_EQ(f.MarkUnflushed(), 0);
  ASSERT_EQ(t.Remove(before[0].first, before[0].second), 0);
  // What a crash leaves on disk now: the old nodes under the mark.
  std::string left;
  ASSERT_TRUE(plox::ReadWholeFile(Path(), left));
  CdxFile crashed;
  EXPECT_EQ(crashed.OpenImage(left, types), e4index);
  EXPECT_NE(crashed.ErrorText().find("not written back"), std::string::npos) << crashed.ErrorText();
  // Written back, the mark is gone; a mark with no change after it is cleared by Flush too.
  ASSERT_EQ(f.Flush(false), 0) << f.ErrorText();
  ASSERT_EQ(f.MarkUnflushed(), 0);
  ASSERT_EQ(f.Close(), 0);
  CdxFile g;
  ASSERT_EQ(g.Open(Path(), true, types), 0) << g.ErrorText();
  EXPECT_EQ(Walk(*g.FindTag("CODE7")), Entries(before.begin() + 1, before.end()));
}

// Opened for writing with room for two leaves, the file holds no more of them than that while
// it is changed and walked: the others are written back, under the mark of changes not written
// back (a stop before the flush leaves a file found damaged, never one read as sound), and read
// again when they are needed. Whether the changes follow a rebuild (the whole file written anew
// first) or not, the flushed file holds them all.
TEST_F(CdxFileTest, LeavesBeyondTheBudgetAreWrittenUnderTheMarkAndReadBack) {
  for (const bool rebuilt : {false, true}) {
    SCOPED_TRACE(rebuilt ? "after a rebuild" : "changed in place");
    std::filesystem::remove(Path());
    MakeMixed(2000);
    const auto types = TypesOf(MixedTags());
    CdxFile f;
    f.SetLeafBudget(2);
    ASSERT_EQ(f.Open(Path(), false, types), 0) << f.ErrorText();
    EXPECT_LE(f.LeavesInMemory(), static_cast<size_t>(f.TagCount()));
    std::vector<Entries> expected;
    for (int i = 0; i < f.TagCount(); ++i) {
      CdxTag& t = *f.TagAt(i);
      Entries now = Walk(t);
      if (rebuilt) BuildFrom(t, now);
      for (size_t j = 0; j < now.size(); j += 3) ASSERT_EQ(t.Remove(now[j].first, now[j].second), 0);
      for (auto& [k, r] : MixedEntries(t.Info(), 700, 99 + static_cast<unsigned>(i))) {
        const int rc = t.Insert(k, r + 5000);
        ASSERT_TRUE(rc == 0 || (t.Unique() && rc == r4unique)) << rc;
      }
      expected.push_back(Walk(t));
      EXPECT_LE(f.LeavesInMemory(), 8u);
    }
    std::string left;
    ASSERT_TRUE(plox::ReadWholeFile(Path(), left));
    CdxFile crashed;
    EXPECT_EQ(crashed.OpenImage(left, types), e4index);
    EXPECT_NE(crashed.ErrorText().find("not written back"), std::string::npos) << crashed.ErrorText();
    ASSERT_EQ(f.Close(), 0) << f.ErrorText();
    ExpectReadBackAs(expected);
  }
}

// Opened for writing, the file starts no operation with more leaves in memory than its budget,
// and ends none with more than the few that the operation itself read or made besides (its leaf,
// the one a split makes, those beside it): over walks both ways, seeks, removals and inserts that
// visit many times as many leaves, for budgets of one leaf to many, and after a rebuild, whose
// tree is made in memory whole. Trimmed only down to twice the budget, the file held two and a
// half times as many; down to the budget from above it, half as many again.
TEST_F(CdxFileTest, LeavesInMemoryStayWithinTheBudgetOverWorkOnManyLeaves) {
  const auto types = TypesOf(MixedTags());
  constexpr size_t kOneOperation = 4;
  for (const size_t budget : {1, 2, 3, 8, 64}) {
    SCOPED_TRACE("a budget of " + std::to_string(budget) + " leaves");
    std::filesystem::remove(Path());
    MakeMixed(3000);
    CdxFile f;
    f.SetLeafBudget(budget);
    ASSERT_EQ(f.Open(Path(), false, types), 0) << f.ErrorText();
    size_t most = f.LeavesInMemory();
    std::string where = "the open";
    auto check = [&](const char* what) {
      const size_t held = f.LeavesInMemory();
      if (held > most) {
        most = held;
        where = what;
      }
    };
    std::vector<Entries> expected;
    for (int i = 0; i < f.TagCount(); ++i) {
      CdxTag& t = *f.TagAt(i);
      Entries now;
      CdxCursor c(t);
      for (bool on = c.First(); on; on = c.Next()) {
        now.emplace_back(std::string(c.Key()), c.RecNo());
        check("a step of a walk");
      }
      ASSERT_GT(now.size(), 20 * budget);
      for (bool on = c.Last(); on; on = c.Prior()) check("a step of a walk back");
      for (size_t j = 0; j < now.size(); j += 3) {
        ASSERT_EQ(t.Remove(now[j].first, now[j].second), 0);
        check("a removal");
      }
      for (auto& [k, r] : MixedEntries(t.Info(), 700, 99 + static_cast<unsigned>(i))) {
        const int rc = t.Insert(k, r + 5000);
        ASSERT_TRUE(rc == 0 || (t.Unique() && rc == r4unique)) << rc;
        check("an insert");
      }
      for (size_t j = 1; j < now.size(); j += 7) {
        CdxCursor s(t);
        s.Seek(now[j].first);
        check("a seek");
      }
      if (i == 0) {
        ASSERT_EQ(BuildFrom(t, Walk(t)), 0);
        for (bool on = c.First(); on; on = c.Next()) check("a step of a walk after a rebuild");
      }
      expected.push_back(Walk(t));
    }
    EXPECT_LE(most, budget + kOneOperation) << most << " leaves after " << where;
    ASSERT_EQ(f.Close(), 0) << f.ErrorText();
    ExpectReadBackAs(expected);
  }
}

// A leaf that cannot be read back (the file was cut short by another program) is a failure the
// file answers, never an empty leaf taken for the end of the tag; nothing is written over what
// the file holds.
TEST_F(CdxFileTest, ALeafThatCannotBeReadBackIsAFailureNeverAnEmptyLeaf) {
  const std::vector<Entries> made = MakeMixed(2000);
  CdxFile f;
  f.SetLeafBudget(2);
  ASSERT_EQ(f.Open(Path(), false, TypesOf(MixedTags())), 0) << f.ErrorText();
  CdxTag& t = *f.TagAt(0);
  ASSERT_EQ(Walk(t), made[0]);
  EXPECT_FALSE(f.ReadFailed());
  std::filesystem::resize_file(Path(), 4096);
  EXPECT_NE(Walk(t), made[0]);
  EXPECT_TRUE(f.ReadFailed());
  EXPECT_NE(f.ErrorText().find("could not be read back"), std::string::npos) << f.ErrorText();
  ASSERT_EQ(t.Insert(PadCharKey("NEW", t.KeyLength()), 99999), 0);
  EXPECT_EQ(f.Flush(), e4index);
  EXPECT_EQ(std::filesystem::file_size(Path()), 4096u);
}

TEST_F(CdxFileTest, ReadOnlyFileRefusesChanges) {
  MakeMixed(10);
  CdxFile f;
  ASSERT_EQ(f.Open(Path(), true), 0);
  CdxTag& t = *f.FindTag("CODE7");
  EXPECT_EQ(t.Insert("ZZZZZZZ", 99), e4parm);
  const Entries before = Walk(t);
  EXPECT_EQ(t.Remove(before[0].first, before[0].second), e4parm);
  EXPECT_EQ(t.Build(CdxKeyList(7)), e4parm);
  EXPECT_EQ(f.Close(), 0);
}

TEST_F(CdxFileTest, CreateKeepsAnExistingFileUnlessToldAndChecksTheTagList) {
  MakeMixed(10);
  std::string before;
  ASSERT_TRUE(plox::ReadWholeFile(Path(), before));
  CdxFile f;
  EXPECT_EQ(f.Create(Path(), {TagOf("A", 5)}, false), e4create);
  EXPECT_FALSE(f.IsOpen());
  std::string after;
  ASSERT_TRUE(plox::ReadWholeFile(Path(), after));
  EXPECT_EQ(before, after);
  EXPECT_EQ(f.Create(Path(), {TagOf("A", 5)}, true), 0);
  EXPECT_EQ(f.TagCount(), 1);
  EXPECT_EQ(f.Close(), 0);

  CdxTagInfo longExpr = TagOf("LONG", 5);
  longExpr.expression = std::string(300, 'x');
  longExpr.filter = std::string(300, 'y');
  const std::vector<std::vector<CdxTagInfo>> bad = {
      {TagOf("", 5)},
      {TagOf("ELEVENCHARS", 5)},
      {TagOf("TWO", 5), TagOf("two", 6)},
      {TagOf("ZERO", 0)},
      {TagOf("WIDE", 241)},
      {TagOf("NUM", 7, 'N')},
      {TagOf("TYPE", 4, 'X')},
      {longExpr},
  };
  for (const auto& tagList : bad) EXPECT_EQ(f.Create(dir / "BAD.CDX", tagList, true), e4parm);
  EXPECT_FALSE(std::filesystem::exists(dir / "BAD.CDX"));
}

TEST_F(CdxFileTest, MissingFileCannotBeOpened) {
  CdxFile f;
  EXPECT_EQ(f.Open(dir / "NONE.CDX", true), e4open);
  EXPECT_FALSE(f.IsOpen());
}

// ---- damaged files ------------------------------------------------------------------------------

uint32_t Le32At(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
void PutLe32At(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
void PutBe32At(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

// A file of two tags: "BIG" (key length 10) deep enough to have interior nodes, and "SMALL", a
// unique tag of two keys in one leaf ("AB", "CD", stored from the node's end backwards).
std::string TwoTagImage() {
  plox::TestFolder dir;
  CdxFile f;
  EXPECT_EQ(f.Create(dir / "D.CDX", {TagOf("BIG", 10), TagOf("SMALL", 4, 'C', true)}, false), 0);
  std::mt19937 rng(5);
  Entries big;
  for (uint32_t r = 1; r <= 4000; ++r) big.emplace_back(Word(rng, 10), r);
  BuildFrom(*f.TagAt(0), big);
  BuildFrom(*f.TagAt(1), {{"AB  ", 1}, {"CD  ", 2}});
  return f.Image();
}

struct Places {
  size_t dirRoot, bigHeader, bigRoot, bigChild0, bigChild1, smallHeader, smallRoot;
};

Places Locate(const std::string& b) {
  Places p{};
  p.dirRoot = Le32At(b, 0);
  // The directory leaf: entries of 3 bytes (or more) from byte 24, names sorted: BIG, SMALL.
  const size_t eb = static_cast<uint8_t>(b[p.dirRoot + 23]);
  const uint32_t mask = Le32At(b, p.dirRoot + 14);
  p.bigHeader = Le32At(b, p.dirRoot + 24) & mask;
  p.smallHeader = Le32At(b, p.dirRoot + 24 + eb) & mask;
  p.bigRoot = Le32At(b, p.bigHeader);
  p.smallRoot = Le32At(b, p.smallHeader);
  auto childAt = [&](size_t i) {
    const size_t e = p.bigRoot + 12 + i * 18 + 14;
    return size_t(uint8_t(b[e])) << 24 | size_t(uint8_t(b[e + 1])) << 16 |
           size_t(uint8_t(b[e + 2])) << 8 | size_t(uint8_t(b[e + 3]));
  };
  p.bigChild0 = childAt(0);
  p.bigChild1 = childAt(1);
  return p;
}

TEST(CdxDamage, DamagedFilesAreReportedNeverFollowed) {
  const std::string good = TwoTagImage();
  const Places p = Locate(good);
  {
    CdxFile f;
    ASSERT_EQ(f.OpenImage(good), 0) << f.ErrorText();
    ASSERT_EQ(f.TagAt(0)->Count(), 4000u);
    ASSERT_EQ(static_cast<uint8_t>(good[p.bigRoot]) & 2, 0) << "BIG must have interior nodes";
  }
  using Change = std::function<void(std::string&)>;
  const std::vector<std::pair<const char*, Change>> cases = {
      {"shorter than a header", [](std::string& b) { b.resize(1000); }},
      {"last node cut off", [](std::string& b) { b.resize(b.size() - 100); }},
      {"directory root outside", [](std::string& b) { PutLe32At(b, 0, 0x7FFFFE00); }},
      {"directory root not on a node", [&](std::string& b) { PutLe32At(b, 0, 0x401); }},
      {"not compound", [](std::string& b) { b[14] = 0x20; }},
      // Tag names are 10 bytes in every compound index, and a write in place writes the file
      // header so: a directory of shorter names, read as such, was written back unreadable.
      {"tag names of 4 bytes",
       [&](std::string& b) {
         const CdxKeyFormat four{4, ' ', false};
         CdxNode dir;
         dir.keys = {'B', 'I', 'G', ' ', 'S', 'M', 'A', 'L'};
         dir.recNos = {uint32_t(p.bigHeader), uint32_t(p.smallHeader)};
         std::string node(512, '\0');
         EncodeNode(four, dir, true, reinterpret_cast<uint8_t*>(node.data()));
         b.replace(p.dirRoot, 512, node);
         b[12] = 4;
       }},
      {"tag root is its header", [&](std::string& b) { PutLe32At(b, p.bigHeader, uint32_t(p.bigHeader)); }},
      {"tag root is the file header", [&](std::string& b) { PutLe32At(b, p.bigHeader, 0); }},
      {"child is its parent",
       [&](std::string& b) { PutBe32At(b, p.bigRoot + 12 + 14, uint32_t(p.bigRoot)); }},
      {"two entries share a child",
       [&](std::string& b) { PutBe32At(b, p.bigRoot + 12 + 18 + 14, uint32_t(p.bigChild0)); }},
      {"children swapped",
       [&](std::string& b) {
         PutBe32At(b, p.bigRoot + 12 + 14, uint32_t(p.bigChild1));
         PutBe32At(b, p.bigRoot + 12 + 18 + 14, uint32_t(p.bigChild0));
       }},
      {"child in another tag",
       [&](std::string& b) { PutBe32At(b, p.bigRoot + 12 + 14, uint32_t(p.smallRoot)); }},
      {"sibling link wrong", [&](std::string& b) { PutLe32At(b, p.bigChild0 + 8, uint32_t(p.bigChild0)); }},
      {"bad attributes", [&](std::string& b) { b[p.bigChild0] = 7; }},
      {"interior node too full", [&](std::string& b) { b[p.bigRoot + 2] = char(200); }},
      {"root flag on a child", [&](std::string& b) { b[p.bigChild0] |= 1; }},
      {"leaf too full", [&](std::string& b) { b[p.smallRoot + 2] = char(0xFF); b[p.smallRoot + 3] = char(0xFF); }},
      {"leaf entry size zero", [&](std::string& b) { b[p.smallRoot + 23] = 0; }},
      {"leaf masks disagree", [&](std::string& b) { b[p.smallRoot + 18] = 0x7F; }},
      {"leaf counts past the key",
       [&](std::string& b) { b[p.smallRoot + 26] = char(0xFF); }},  // first entry: dup and trail
      {"a key repeated in a unique tag",
       [&](std::string& b) { b[p.smallRoot + 508] = 'A'; b[p.smallRoot + 509] = 'B'; }},
      {"key length zero", [&](std::string& b) { b[p.smallHeader + 12] = 0; b[p.smallHeader + 13] = 0; }},
      {"key length too long", [&](std::string& b) { b[p.smallHeader + 12] = char(0x2C); b[p.smallHeader + 13] = 1; }},
      {"expressions overrun", [&](std::string& b) { b[p.smallHeader + 510] = 0; b[p.smallHeader + 511] = 2; }},
      {"tag header outside",
       [&](std::string& b) { PutLe32At(b, p.dirRoot + 24, (Le32At(b, p.dirRoot + 24) & 0xFF000000u) | 0xFFFE00u); }},
      {"two tags share a header",
       [&](std::string& b) {
         const size_t eb = static_cast<uint8_t>(b[p.dirRoot + 23]);
         for (size_t i = 0; i < 2; ++i) b[p.dirRoot + 24 + eb + i] = b[p.dirRoot + 24 + i];
       }},
  };
  plox::TestFolder dir;
  for (const auto& [what, change] : cases) {
    std::string bad = good;
    change(bad);
    CdxFile f;
    EXPECT_EQ(f.OpenImage(bad), e4index) << what;
    EXPECT_FALSE(f.IsOpen()) << what;
    ASSERT_TRUE(plox::WriteFileAtomically(dir / "BAD.CDX", bad));
    EXPECT_EQ(f.Open(dir / "BAD.CDX", false), e4index) << what;
    EXPECT_FALSE(f.ErrorText().empty()) << what;
  }
}

// A tag whose root sits on a chain of `levels` interior nodes of one entry each.
std::string ChainImage(int levels) {
  plox::TestFolder dir;
  CdxFile f;
  EXPECT_EQ(f.Create(dir / "C.CDX", {TagOf("T", 4)}, false), 0);
  EXPECT_EQ(f.TagAt(0)->Insert("AB  ", 1), 0);
  std::string b = f.Image();  // header, directory leaf, tag header (slots 3-4), root leaf (5)
  EXPECT_EQ(b.size(), 6u * 512u);
  const CdxKeyFormat fmt{4, ' ', false};
  for (int i = 0; i < levels; ++i) {
    CdxNode n;
    n.leaf = false;
    n.keys = {'A', 'B', ' ', ' '};
    n.recNos = {1};
    n.sizes = {1};
    n.children = {i + 1 < levels ? uint32_t(7 + i) : 5u};
    std::string node(512, '\0');
    EncodeNode(fmt, n, i == 0, reinterpret_cast<uint8_t*>(node.data()));
    b += node;
  }
  b[5 * 512] = 2;            // the leaf is no longer the root
  PutLe32At(b, 3 * 512, 6 * 512);  // the tag's root: the top of the chain
  return b;
}

TEST(CdxDamage, ChainsDeeperThanAnyRealTreeAreRefused) {
  CdxFile f;
  ASSERT_EQ(f.OpenImage(ChainImage(40)), 0) << f.ErrorText();
  EXPECT_EQ(Walk(*f.TagAt(0)), (Entries{{"AB  ", 1}}));
  ASSERT_EQ(f.TagAt(0)->Remove("AB  ", 1), 0);  // the chain goes with its last entry
  ASSERT_EQ(f.TagAt(0)->Insert("CD  ", 2), 0);
  std::string why;
  EXPECT_TRUE(f.TagAt(0)->CheckStructure(&why)) << why;
  EXPECT_EQ(f.OpenImage(ChainImage(60)), e4index);
  EXPECT_NE(f.ErrorText().find("too deep"), std::string::npos) << f.ErrorText();
}

// Random damage: every open either fails as damaged or gives a sound tree that can be walked,
// changed and written again.
TEST(CdxDamage, RandomlyDamagedFilesOpenSoundlyOrNotAtAll) {
  const std::string good = TwoTagImage();
  std::mt19937 rng(1234);
  int opened = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) {
      const size_t at = rng() % bad.size();
      bad[at] = static_cast<char>(rng() % 3 == 0 ? bad[at] ^ (1 << (rng() % 8)) : rng());
    }
    CdxFile f;
    const int rc = f.OpenImage(bad);
    ASSERT_TRUE(rc == 0 || rc == e4index) << rc;
    if (rc != 0) continue;
    ++opened;
    for (int t = 0; t < f.TagCount(); ++t) {
      CdxTag& tag = *f.TagAt(t);
      std::string why;
      ASSERT_TRUE(tag.CheckStructure(&why)) << why;
      const Entries all = Walk(tag);
      ASSERT_EQ(all.size(), tag.Count());
      std::string key(static_cast<size_t>(tag.KeyLength()), 'C');
      tag.Insert(key, 77777);
      if (!all.empty()) {
        ASSERT_EQ(tag.Remove(all[0].first, all[0].second), 0);
      }
      ASSERT_TRUE(tag.CheckStructure(&why)) << why;
    }
    CdxFile again;
    ASSERT_EQ(again.OpenImage(f.Image()), 0) << again.ErrorText();
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace xbase
