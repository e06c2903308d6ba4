// The index layer against a model: thousands of random appends, key changes, deletes, recalls,
// changes of a filter's field and packs on a table with unique, plain, filtered, numeric and
// descending tags, each tag walked both ways and sought after every step and checked against
// the rows as a fresh build would index them; then closed, reopened and checked again.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/cdx.h"
#include "common/xbase/index4.h"
#include "common/xbase/xbase.h"

namespace xbase {
namespace {

struct ModelRow {
  std::string cert;  // 7 characters as stored
  bool rejected = false;
  bool deleted = false;
  long ern = 0;
};

struct TagModel {
  const char* name;
  bool unique;
  bool descending;
  bool numeric;
  bool (*passes)(const ModelRow&);
};

const TagModel kTags[] = {
    {"CERT_TAG", true, false, false, [](const ModelRow& r) { return !r.deleted; }},
    {"DEL_TAG", true, false, false, [](const ModelRow& r) { return r.deleted; }},
    {"REJ_TAG", true, false, false, [](const ModelRow& r) { return !r.deleted && r.rejected; }},
    {"ALLDOWN", false, true, false, [](const ModelRow&) { return true; }},
    {"ERN", false, false, true, [](const ModelRow& r) { return !r.deleted; }},
};

std::vector<Tag4Info> TagList() {
  return {
      {"CERT_TAG", "cert_nmb", ".NOT.DELETED()", r4uniqueContinue, false},
      {"DEL_TAG", "cert_nmb", "DELETED()", r4uniqueContinue, false},
      {"REJ_TAG", "cert_nmb", ".NOT.DELETED().AND.rejects=.T.", r4uniqueContinue, false},
      {"ALLDOWN", "cert_nmb", "", 0, true},
      {"ERN", "ern", ".NOT. DELETED()", 0, false},
  };
}

using Entry = std::pair<std::string, long>;  // key as the test sees it, row number

// What a fresh build gives: the rows that pass, ordered by key (numeric for ERN) and row, the
// lowest row of each key in a unique tag.
std::vector<Entry> Expected(const std::vector<ModelRow>& rows, const TagModel& t) {
  std::vector<std::tuple<double, std::string, long>> all;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ModelRow& r = rows[i];
    if (!t.passes(r)) continue;
    all.emplace_back(t.numeric ? static_cast<double>(r.ern) : 0.0, r.cert, static_cast<long>(i + 1));
  }
  std::sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
    if (t.numeric && std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    if (!t.numeric && std::get<1>(a) != std::get<1>(b))
      return t.descending ? std::get<1>(a) > std::get<1>(b) : std::get<1>(a) < std::get<1>(b);
    return std::get<2>(a) < std::get<2>(b);
  });
  std::vector<Entry> out;
  for (const auto& [n, cert, rec] : all) {
    const std::string key = t.numeric ? std::to_string(static_cast<long>(n)) : cert;
    if (t.unique && !out.empty() && out.back().first == key) continue;
    out.emplace_back(key, rec);
  }
  return out;
}

// Buffered or written through; the index with its leaves in memory, or one leaf at most.
class IndexModel : public ::testing::TestWithParam<std::tuple<bool, int>> {
 protected:
  plox::TestFolder dir;
  Code4 c;
  Data4* d = nullptr;
  std::vector<ModelRow> rows;
  std::mt19937 rng{20240611};

  std::string Name() { return (dir / "MODEL").string(); }
  std::string RandomCert() {
    std::string s = std::to_string(100000 + rng() % 60).substr(0, 6);
    return s + " ";
  }

  std::string KeyOfCurrent(const TagModel& t) {
    if (t.numeric) return std::to_string(f4long(d4field(d, "ERN")));
    return f4str(d4field(d, "CERT_NMB"));
  }

  void CheckTag(const TagModel& t, const std::string& when) {
    SCOPED_TRACE(std::string(t.name) + " after " + when);
    const std::vector<Entry> want = Expected(rows, t);
    Tag4* tag = d4tag(d, t.name);
    ASSERT_NE(tag, nullptr);
    Tag4* before = d4tagSelected(d);
    d4tagSelect(d, tag);
    std::vector<Entry> got;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) got.emplace_back(KeyOfCurrent(t), d4recNo(d));
    ASSERT_TRUE(d4eof(d));
    ASSERT_EQ(got, want);
    ASSERT_EQ(t4count(tag), static_cast<long>(want.size()));
    std::vector<Entry> back;
    for (int rc = d4bottom(d); rc == 0; rc = d4skip(d, -1)) back.emplace_back(KeyOfCurrent(t), d4recNo(d));
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(back, want);
    std::string why;
    ASSERT_TRUE(tag->cdx->CheckStructure(&why)) << why;
    // Seeks of a few keys, present or not.
    for (int k = 0; k < 3 && !t.numeric; ++k) {
      const std::string key = RandomCert().substr(0, 6);
      auto it = std::find_if(want.begin(), want.end(), [&](const Entry& e) {
        const std::string head = e.first.substr(0, 6);
        return t.descending ? head <= key : head >= key;
      });
      const int rc = d4seek(d, key);
      if (it == want.end()) {
        ASSERT_EQ(rc, r4eof) << key;
      } else {
        ASSERT_EQ(rc, it->first.substr(0, 6) == key ? r4found : r4after) << key;
        ASSERT_EQ(d4recNo(d), it->second) << key;
      }
    }
    if (t.numeric && !want.empty()) {
      const Entry& e = want[rng() % want.size()];
      ASSERT_EQ(d4seekDouble(d, std::stod(e.first)), r4found);
      ASSERT_EQ(std::to_string(f4long(d4field(d, "ERN"))), e.first);
    }
    d4tagSelect(d, before);
  }

  void CheckAll(const std::string& when) {
    ASSERT_EQ(d4recCount(d), static_cast<long>(rows.size()));
    for (const TagModel& t : kTags) {
      CheckTag(t, when);
      if (HasFatalFailure()) return;
    }
  }

  void Open() {
    d = d4open(c, Name());
    ASSERT_NE(d, nullptr);
  }
};

TEST_P(IndexModel, TagsFollowEveryChangeAsAFreshBuildWould) {
  if (std::get<0>(GetParam())) {  // buffered, as processing runs open their tables
    code4exclusive(c, 1);
    code4optimize(c, 1);
    code4optimizeWrite(c, 1);
  }
  c.indexLeaves = std::get<1>(GetParam());
  d = d4create(c, Name(), {{"CERT_NMB", 'C', 7, 0}, {"REJECTS", 'L', 1, 0}, {"ERN", 'N', 6, 0},
                           {"NOTE", 'M', 10, 0}},
               TagList());
  ASSERT_NE(d, nullptr);
  auto set = [&](long n, const ModelRow& r) {
    f4assign(d4field(d, "CERT_NMB"), r.cert);
    f4assign(d4field(d, "REJECTS"), r.rejected ? "T" : "F");
    f4assignLong(d4field(d, "ERN"), r.ern);
    if (r.deleted) d4delete(d); else d4recall(d);
    rows[static_cast<size_t>(n - 1)] = r;
  };
  const int steps = 2500;
  for (int step = 0; step < steps; ++step) {
    const unsigned op = rng() % 100;
    std::string what;
    if (rows.empty() || op < 30) {
      what = "append";
      ModelRow r{RandomCert(), rng() % 3 == 0, rng() % 6 == 0, static_cast<long>(rng() % 50) - 10};
      ASSERT_EQ(d4appendStart(d), 0);
      ASSERT_EQ(d4blank(d), 0);
      rows.push_back(r);
      set(static_cast<long>(rows.size()), r);
      f4memoAssign(d4field(d, "NOTE"), "note " + std::to_string(step));
      ASSERT_EQ(d4append(d), 0);
    } else if (op < 32) {
      what = "pack";
      ASSERT_EQ(d4pack(d), 0);
      rows.erase(std::remove_if(rows.begin(), rows.end(), [](const ModelRow& r) { return r.deleted; }),
                 rows.end());
    } else if (op < 34) {
      what = "started append dropped";
      ASSERT_EQ(d4appendStart(d), 0);
      f4assign(d4field(d, "CERT_NMB"), RandomCert());
      ASSERT_EQ(d4top(d), rows.empty() ? r4eof : 0);
    } else {
      const long n = 1 + static_cast<long>(rng() % rows.size());
      ASSERT_EQ(d4go(d, n), 0);
      ModelRow r = rows[static_cast<size_t>(n - 1)];
      if (op < 55) {
        what = "key change";
        r.cert = RandomCert();
      } else if (op < 65) {
        what = "number change";
        r.ern = static_cast<long>(rng() % 50) - 10;
      } else if (op < 78) {
        what = "delete";
        r.deleted = true;
      } else if (op < 88) {
        what = "recall";
        r.deleted = false;
      } else if (op < 96) {
        what = "reject flag";
        r.rejected = !r.rejected;
      } else {
        what = "everything";
        r = ModelRow{RandomCert(), rng() % 2 == 0, rng() % 2 == 0, static_cast<long>(rng() % 50)};
      }
      set(n, r);
      // The change is stored by a flush, by a move in a tag's order or physically.
      switch (rng() % 3) {
        case 0: ASSERT_EQ(d4flush(d), 0); break;
        case 1:
          d4tagSelect(d, d4tag(d, kTags[rng() % 5].name));
          d4skip(d, rng() % 2 ? 1 : -1);
          d4tagSelect(d, nullptr);
          break;
        default: d4go(d, 1 + static_cast<long>(rng() % rows.size())); break;
      }
    }
    // Every step checks the tags; a full walk of each is cheap at this size.
    CheckAll(what + " at step " + std::to_string(step));
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(d4close(d), 0);
  Open();
  CheckAll("reopening");
  ASSERT_EQ(d4reindex(d), 0);
  CheckAll("reindex");
}

INSTANTIATE_TEST_SUITE_P(WrittenThroughAndBuffered, IndexModel,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(Code4().indexLeaves, 1)));

}  // namespace
}  // namespace xbase
