// Randomized model test of the CDX trees: thousands of inserts and removes on character and
// numeric tags (unique and not, descending, key lengths 7 and 80, many repeated keys and shared
// prefixes), each batch checked against a sorted model; written back now and then, reopened at the
// end, and finally listed by the independent reader when it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "common/platform/test_folder.h"
#include "common/xbase/cdx.h"
#include "common/xbase/cdx_testutil.h"
#include "common/xbase/xbase.h"

namespace xbase {
namespace {

using cdxtest::Entries;

struct Model {
  CdxTagInfo info;
  Entries entries;  // in tag order

  int CompareKeys(const std::string& a, const std::string& b) const {
    const int c = a.compare(b);
    return info.descending ? -c : c;
  }
  bool Before(const std::pair<std::string, uint32_t>& a,
              const std::pair<std::string, uint32_t>& b) const {
    const int c = CompareKeys(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  }
  Entries::iterator LowerBound(const std::string& key, uint32_t recNo) {
    return std::lower_bound(entries.begin(), entries.end(), std::make_pair(key, recNo),
                            [&](const auto& a, const auto& b) { return Before(a, b); });
  }
  bool HasKey(const std::string& key) {
    auto it = LowerBound(key, 0);
    return it != entries.end() && it->first == key;
  }
  // The seek rule: a shorter key matches the stored keys it begins, a longer one none.
  int SeekCompare(const std::string& stored, const std::string& key) const {
    const size_t len = stored.size();
    int c = std::memcmp(stored.data(), key.data(), std::min(len, key.size()));
    if (c == 0 && key.size() > len) c = -1;
    return info.descending ? -c : c;
  }
};

std::string RandomKey(std::mt19937& rng, const CdxTagInfo& info) {
  if (info.keyType == 'N') {
    const int pick = static_cast<int>(rng() % 4);
    if (pick == 0) return EncodeNumericKey(static_cast<double>(rng() % 50));  // many repeats
    if (pick == 1) return EncodeNumericKey(-static_cast<double>(rng() % 1000) / 4);
    return EncodeNumericKey((static_cast<double>(rng() % 2000000) - 1000000) / 3.0);
  }
  // Few letters, so that keys repeat and share long prefixes; ends padded with blanks.
  static const char* stems[] = {"", "A", "AB", "ABC", "HEART", "HEART FAIL", "HEARTBURN"};
  std::string s = stems[rng() % 7];
  const int extra = static_cast<int>(rng() % static_cast<unsigned>(std::min(info.keyLength, 12)));
  for (int i = 0; i < extra; ++i) s += static_cast<char>("AB C"[rng() % 4]);
  if (info.keyLength > 20 && rng() % 3 == 0) s += std::string(40, 'X') + std::to_string(rng() % 7);
  return PadCharKey(s, info.keyLength);
}

uint32_t RandomRecNo(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0:
      return 1 + rng() % 20000000u;  // wide record numbers: wider leaf entries
    case 1:
      return 1 + rng() % 70000u;
    default:
      return 1 + rng() % 3000u;
  }
}

void CheckAgainstModel(const CdxTag& tag, Model& m, std::mt19937& rng, const std::string& when) {
  SCOPED_TRACE(tag.Name() + " " + when);
  std::string why;
  ASSERT_TRUE(tag.CheckStructure(&why)) << why;
  ASSERT_EQ(tag.Count(), m.entries.size());
  ASSERT_EQ(cdxtest::Walk(tag), m.entries);
  Entries back = cdxtest::WalkBackward(tag);
  std::reverse(back.begin(), back.end());
  ASSERT_EQ(back, m.entries);
  // Seeks of present keys, of absent keys and of prefixes (character tags), longer keys too.
  for (int i = 0; i < 60; ++i) {
    std::string key;
    const int pick = static_cast<int>(rng() % 4);
    if (pick == 0 && !m.entries.empty()) {
      key = m.entries[rng() % m.entries.size()].first;
    } else {
      key = RandomKey(rng, m.info);
      if (m.info.keyType == 'C' && pick == 2) key.resize(rng() % key.size());
      if (m.info.keyType == 'C' && pick == 3 && rng() % 4 == 0) key += "Z";
    }
    const auto it = std::partition_point(m.entries.begin(), m.entries.end(), [&](const auto& e) {
      return m.SeekCompare(e.first, key) < 0;
    });
    CdxCursor c(tag);
    const int rc = c.Seek(key);
    if (it == m.entries.end()) {
      ASSERT_EQ(rc, r4eof) << "'" << key << "'";
      continue;
    }
    const bool match = key.size() <= it->first.size() && m.SeekCompare(it->first, key) == 0;
    ASSERT_EQ(rc, match ? r4found : r4after) << "'" << key << "'";
    ASSERT_EQ(c.Key(), it->first);
    ASSERT_EQ(c.RecNo(), it->second);
    ASSERT_EQ(tag.Position(it->first, it->second), it - m.entries.begin());
  }
}

// The trees held in memory whole, and with two leaves in memory at most: every other leaf is
// written back and read again as the changes go.
class CdxModel : public ::testing::TestWithParam<size_t> {};

TEST_P(CdxModel, RandomChangesMatchASortedModel) {
  const std::vector<CdxTagInfo> tagList = [] {
    std::vector<CdxTagInfo> s(6);
    const struct {
      const char* name;
      int len;
      char type;
      bool unique, desc;
    } list[] = {{"C7", 7, 'C', false, false},   {"C80", 80, 'C', false, false},
                {"NUM", 8, 'N', false, false},  {"U7", 7, 'C', true, false},
                {"U80", 80, 'C', true, true},   {"DESC7", 7, 'C', false, true}};
    for (size_t i = 0; i < s.size(); ++i) {
      s[i].name = list[i].name;
      s[i].expression = "field" + std::to_string(i);
      s[i].keyType = list[i].type;
      s[i].keyLength = list[i].len;
      s[i].unique = list[i].unique;
      s[i].descending = list[i].desc;
    }
    s[1].filter = ".NOT.DELETED()";
    return s;
  }();
  const auto typeOf = [&](const CdxTagInfo& h) {
    for (const auto& s : tagList)
      if (s.name == h.name) return s.keyType;
    return 'C';
  };
  plox::TestFolder dir;
  const auto path = dir / "MODEL.CDX";
  std::vector<Model> models;
  for (const auto& s : tagList) models.push_back({s, {}});
  std::mt19937 rng(20240601);
  {
    CdxFile f;
    f.SetLeafBudget(GetParam());
    ASSERT_EQ(f.Create(path, tagList, false), 0) << f.ErrorText();
    for (int t = 0; t < f.TagCount(); ++t) {
      CdxTag& tag = *f.TagAt(t);
      Model& m = models[static_cast<size_t>(t)];
      const int steps = 6000;
      for (int step = 1; step <= steps; ++step) {
        // Grow first, then shrink, so that nodes split, merge and the tree loses levels again.
        const int insertShare = step < steps / 2 ? 70 : (step < steps * 9 / 10 ? 30 : 5);
        if (static_cast<int>(rng() % 100) < insertShare || m.entries.empty()) {
          const std::string key = RandomKey(rng, m.info);
          const uint32_t recNo = RandomRecNo(rng);
          const auto it = m.LowerBound(key, recNo);
          const bool present = it != m.entries.end() && it->first == key && it->second == recNo;
          const int rc = tag.Insert(key, recNo);
          if (present) {
            ASSERT_EQ(rc, e4parm);
          } else if (m.info.unique && m.HasKey(key)) {
            ASSERT_EQ(rc, r4unique);
          } else {
            ASSERT_EQ(rc, 0);
            m.entries.insert(m.LowerBound(key, recNo), {key, recNo});
          }
        } else if (rng() % 10 == 0) {
          const std::string key = RandomKey(rng, m.info);
          const uint32_t recNo = RandomRecNo(rng);
          const auto it = m.LowerBound(key, recNo);
          const bool present = it != m.entries.end() && it->first == key && it->second == recNo;
          ASSERT_EQ(tag.Remove(key, recNo), present ? 0 : cdxNoEntry);
          if (present) m.entries.erase(it);
        } else {
          const size_t at = rng() % m.entries.size();
          ASSERT_EQ(tag.Remove(m.entries[at].first, m.entries[at].second), 0);
          m.entries.erase(m.entries.begin() + static_cast<long>(at));
        }
        if (step % 250 == 0) {
          CheckAgainstModel(tag, m, rng, "step " + std::to_string(step));
          if (HasFatalFailure()) return;
        }
        if (step % 1500 == 0) {
          ASSERT_EQ(f.Flush(), 0) << f.ErrorText();
        }
        if (step == steps / 3) {
          // A rebuild in the middle: the tree is made anew from the same entries.
          CdxKeyList keys(tag.KeyLength());
          for (const auto& [k, r] : m.entries) keys.Add(k, r);
          ASSERT_EQ(tag.Build(keys), 0);
          CheckAgainstModel(tag, m, rng, "after the rebuild");
        }
      }
      // Leave enough behind for the reopened file and the independent reader.
      for (uint32_t r = 1; r <= 1500; ++r) {
        const std::string key = RandomKey(rng, m.info);
        const uint32_t recNo = 30000000 + r;
        const int rc = tag.Insert(key, recNo);
        if (m.info.unique && m.HasKey(key)) {
          ASSERT_EQ(rc, r4unique);
        } else {
          ASSERT_EQ(rc, 0);
          m.entries.insert(m.LowerBound(key, recNo), {key, recNo});
        }
      }
      CheckAgainstModel(tag, m, rng, "after the last inserts");
      ASSERT_LE(f.LeavesInMemory(), std::max<size_t>(GetParam(), f.TagCount()) * 2);
    }
    ASSERT_EQ(f.Close(), 0) << f.ErrorText();
  }
  {
    // Opened for writing, the leaves are read back as they are needed.
    CdxFile w;
    w.SetLeafBudget(GetParam());
    ASSERT_EQ(w.Open(path, false, typeOf), 0) << w.ErrorText();
    for (int t = 0; t < w.TagCount(); ++t)
      CheckAgainstModel(*w.TagAt(t), models[static_cast<size_t>(t)], rng, "reopened for writing");
    ASSERT_EQ(w.Close(), 0) << w.ErrorText();
  }
  CdxFile g;
  ASSERT_EQ(g.Open(path, true, typeOf), 0) << g.ErrorText();
  ASSERT_EQ(g.TagCount(), static_cast<int>(tagList.size()));
  for (int t = 0; t < g.TagCount(); ++t)
    CheckAgainstModel(*g.TagAt(t), models[static_cast<size_t>(t)], rng, "reopened");
  const auto dump = cdxtest::FindIndexDump();
  if (!dump) GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed; not compared";
  for (int t = 0; t < g.TagCount(); ++t) {
    const CdxTag& tag = *g.TagAt(t);
    const auto theirs =
        cdxtest::IndexDump(*dump, path, tag.Name(), tag.KeyType() == 'N' ? "num" : "char");
    ASSERT_TRUE(theirs.has_value()) << tag.Name();
    EXPECT_EQ(*theirs, cdxtest::AsDumped(models[static_cast<size_t>(t)].entries, tag.KeyType()))
        << tag.Name();
  }
}

INSTANTIATE_TEST_SUITE_P(LeafBudgets, CdxModel, ::testing::Values(CdxFile::kDefaultLeafBudget, size_t{2}));

}  // namespace
}  // namespace xbase
