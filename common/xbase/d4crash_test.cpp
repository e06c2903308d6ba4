// The crash test: workloads over a table with three tags and a memo field run once per I/O point
// of the engine, with that point failing (once, or from there on as on a full disk) or the
// process stopping there. The table is then reopened and checked against a model of the rows and
// a plain scan: every row reads as before or after the operation that was under way, with its own
// memo; every tag holds what a build from the scanned rows gives, or the index reports itself
// damaged and is repaired; a row appended afterwards with a memo of its own disturbs nothing.
//
// Then the named cases: faults the engine once had, each driven through the same sweep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/xbase/cdx_testutil.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::InChild;

// ---- the model ----------------------------------------------------------------------------------

struct Row {
  std::string key;  // K, up to 6 characters
  char flag = 'N';  // F
  long num = 0;     // N
  bool deleted = false;
  std::string memo;  // M
  bool operator==(const Row& o) const {
    return key == o.key && flag == o.flag && num == o.num && deleted == o.deleted && memo == o.memo;
  }
};
using State = std::vector<Row>;  // in row order

std::string Show(const Row& r) {
  std::ostringstream out;
  out << (r.deleted ? "*" : "") << r.key << "/" << r.flag << "/" << r.num << "/\"" << r.memo.substr(0, 24)
      << (r.memo.size() > 24 ? "..." : "") << "\"(" << r.memo.size() << ")";
  return out.str();
}

std::string Show(const State& s) {
  std::string out = "[";
  for (const Row& r : s) out += (out.size() > 1 ? ", " : "") + Show(r);
  return out + "]";
}

const std::vector<Field4Info>& Fields() {
  static const std::vector<Field4Info> fields = {{"K", 'C', 6, 0}, {"F", 'C', 1, 0}, {"N", 'N', 5, 0}, {"M", 'M', 10, 0}};
  return fields;
}

using Tags = std::vector<Tag4Info>;

// Three tags: one of every row, two with filters that rows move in and out of.
const Tags& ThreeTags() {
  static const Tags tags = {
      {"LIVE", "K", ".NOT.DELETED()", r4uniqueContinue, false},
      {"FLAGGED", "K", "F = 'Y'", 0, false},
      {"NUM", "N", "", 0, false},
  };
  return tags;
}

// Only filtered tags, as a certificate table has: an empty tag is then no count short of the rows.
const Tags& FilteredTags() {
  static const Tags tags = {ThreeTags()[0], ThreeTags()[1]};
  return tags;
}

// One tag of a few rows, whose entries all name rows that a pack leaves in the table.
const Tags& FlaggedTag() {
  static const Tags tags = {ThreeTags()[1]};
  return tags;
}

std::string Padded(const std::string& key) { return (key + "      ").substr(0, 6); }

// What each tag holds for the rows, as row numbers in tag order.
std::map<std::string, std::vector<long>> TagRows(const State& s) {
  struct Entry {
    std::string key;
    long num;
    long row;
  };
  std::vector<Entry> live, flagged, num;
  for (size_t i = 0; i < s.size(); ++i) {
    const Row& r = s[i];
    const long n = static_cast<long>(i) + 1;
    if (!r.deleted) live.push_back({Padded(r.key), 0, n});
    if (r.flag == 'Y') flagged.push_back({Padded(r.key), 0, n});
    num.push_back({"", r.num, n});
  }
  auto byKey = [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.row < b.row; };
  std::sort(live.begin(), live.end(), byKey);
  std::sort(flagged.begin(), flagged.end(), byKey);
  std::sort(num.begin(), num.end(), [](const Entry& a, const Entry& b) { return a.num != b.num ? a.num < b.num : a.row < b.row; });
  std::map<std::string, std::vector<long>> out;
  for (size_t i = 0; i < live.size(); ++i) {
    if (i == 0 || live[i].key != live[i - 1].key) out["LIVE"].push_back(live[i].row);  // unique
  }
  for (const Entry& e : flagged) out["FLAGGED"].push_back(e.row);
  for (const Entry& e : num) out["NUM"].push_back(e.row);
  return out;
}

// ---- the engine side ----------------------------------------------------------------------------

void Assign(Data4* d, const Row& r) {
  f4assign(d4field(d, "K"), r.key);
  f4assignChar(d4field(d, "F"), r.flag);
  f4assignLong(d4field(d, "N"), r.num);
  f4memoAssign(d4field(d, "M"), r.memo);
}

int AppendRow(Data4* d, const Row& r) {
  if (int rc = d4appendStart(d); rc != 0) return rc;
  d4blank(d);
  Assign(d, r);
  if (r.deleted) d4delete(d);
  return d4append(d);
}

// The rows of a table read one by one in physical order; a memo that cannot be read shows as
// such and matches no row of the model.
State Scan(Data4* d) {
  State s;
  Code4& c = d4code(d);
  for (long n = 1; n <= d4recCount(d); ++n) {
    if (d4go(d, n) != 0) break;
    Row r;
    r.key = f4str(d4field(d, "K"));
    while (!r.key.empty() && r.key.back() == ' ') r.key.pop_back();
    r.flag = f4str(d4field(d, "F"))[0];
    r.num = f4long(d4field(d, "N"));
    r.deleted = d4deleted(d);
    c.errorCode = 0;
    r.memo = f4memoStr(d4field(d, "M"));
    if (c.errorCode != 0) r.memo = "<memo error " + std::to_string(c.errorCode) + ">";
    s.push_back(r);
  }
  return s;
}

// Every tag against the rows: its walk in both directions and the seeks of the unique tag. Empty
// when they agree; else what differs.
std::string CheckTags(Data4* d, const Tags& tags, const State& rows) {
  const auto want = TagRows(rows);
  std::string out;
  for (const Tag4Info& info : tags) {
    Tag4* tag = d4tag(d, info.name);
    if (tag == nullptr) return "no tag " + info.name;
    d4tagSelect(d, tag);
    std::vector<long> walk;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) walk.push_back(d4recNo(d));
    std::vector<long> back;
    for (int rc = d4bottom(d); rc == 0; rc = d4skip(d, -1)) back.insert(back.begin(), d4recNo(d));
    const auto it = want.find(info.name);
    const std::vector<long> expected = it == want.end() ? std::vector<long>{} : it->second;
    auto list = [](const std::vector<long>& v) {
      std::string s;
      for (long n : v) s += " " + std::to_string(n);
      return s;
    };
    if (walk != expected) out += "tag " + info.name + " walks" + list(walk) + ", the rows give" + list(expected) + "; ";
    if (back != expected) out += "tag " + info.name + " walks back" + list(back) + "; ";
  }
  const bool hasLive = std::any_of(tags.begin(), tags.end(), [](const Tag4Info& t) { return t.name == "LIVE"; });
  d4tagSelect(d, hasLive ? d4tag(d, "LIVE") : nullptr);
  for (long n : hasLive && want.count("LIVE") ? want.at("LIVE") : std::vector<long>{}) {
    const std::string key = rows[static_cast<size_t>(n - 1)].key;
    if (d4seek(d, Padded(key)) != 0 || d4recNo(d) != n) {
      out += "seek of \"" + key + "\" answers row " + std::to_string(d4recNo(d)) + " for row " + std::to_string(n) + "; ";
    }
  }
  d4tagSelect(d, nullptr);
  return out;
}

struct Settings {
  const char* name;
  int optimize;
  int optimizeWrite;
  int exclusive = 1;
  int indexLeaves = Code4().indexLeaves;
};
const Settings kWriteThrough{"WriteThrough", 0, 0};
const Settings kBuffered{"Buffered", 1, 1};
const Settings kSharedWriteThrough{"SharedWriteThrough", 0, 0, 0};
// One leaf of the index in memory: every operation writes the others back and reads them again.
const Settings kWriteThroughOneLeaf{"WriteThroughOneLeaf", 0, 0, 1, 1};
const Settings kBufferedOneLeaf{"BufferedOneLeaf", 1, 1, 1, 1};

void Apply(Code4& c, const Settings& s) {
  c.exclusive = s.exclusive;
  c.optimize = s.optimize;
  c.optimizeWrite = s.optimizeWrite;
  c.indexLeaves = s.indexLeaves;
  c.errorSink = [](int, const std::string&) {};
}

// ---- workloads ----------------------------------------------------------------------------------

struct Step {
  std::string name;
  std::function<void(Data4*)> engine;
  std::function<void(State&)> model;
  bool durable = false;  // when it is done, what came before it is on disk
};

struct Workload {
  std::string name;
  State initial;              // the rows of the table before the workload
  bool damagedIndex = false;  // the workload starts from an index that reports itself damaged
  std::vector<Step> steps;
  const Tags* tags = &ThreeTags();
};

Row R(const std::string& key, char flag, long num, const std::string& memo, bool deleted = false) {
  return Row{key, flag, num, deleted, memo};
}

Step Append(const Row& r) {
  return {"append " + r.key, [r](Data4* d) { AppendRow(d, r); }, [r](State& s) { s.push_back(r); }};
}

// Changes row n and stores it (by going to it again).
Step Update(long n, const std::string& what, std::function<void(Row&)> change) {
  return {"update row " + std::to_string(n) + ": " + what,
          [n, change](Data4* d) {
            if (d4go(d, n) != 0) return;
            Row r;
            r.key = f4str(d4field(d, "K"));
            while (!r.key.empty() && r.key.back() == ' ') r.key.pop_back();
            r.flag = f4str(d4field(d, "F"))[0];
            r.num = f4long(d4field(d, "N"));
            r.deleted = d4deleted(d);
            r.memo = f4memoStr(d4field(d, "M"));
            Row changed = r;
            change(changed);
            if (changed.key != r.key) f4assign(d4field(d, "K"), changed.key);
            if (changed.flag != r.flag) f4assignChar(d4field(d, "F"), changed.flag);
            if (changed.num != r.num) f4assignLong(d4field(d, "N"), changed.num);
            if (changed.memo != r.memo) f4memoAssign(d4field(d, "M"), changed.memo);
            if (changed.deleted && !r.deleted) d4delete(d);
            if (!changed.deleted && r.deleted) d4recall(d);
            d4go(d, n);
          },
          [n, change](State& s) { change(s[static_cast<size_t>(n - 1)]); }};
}

Step Flush() {
  return {"flush", [](Data4* d) { d4flush(d); }, [](State&) {}, true};
}

Step Pack() {
  return {"pack", [](Data4* d) { d4pack(d); },
          [](State& s) { s.erase(std::remove_if(s.begin(), s.end(), [](const Row& r) { return r.deleted; }), s.end()); },
          true};
}

Step Zap() {
  return {"zap", [](Data4* d) { d4zap(d); }, [](State& s) { s.clear(); }, true};
}

Step Reindex() {
  return {"reindex", [](Data4* d) { d4reindex(d); }, [](State&) {}, true};
}

Step CreateIndex(const Tags& tags) {
  return {"i4create", [&tags](Data4* d) {
            Code4& c = d4code(d);
            c.safety = 0;
            i4create(d, {}, tags);
          },
          [](State&) {}, true};
}

std::string Text(int seed, size_t length) {
  std::string s;
  for (size_t i = 0; s.size() < length; ++i) s += "text " + std::to_string(seed) + "." + std::to_string(i) + " ";
  s.resize(length);
  return s;
}

State TenRows() {
  State s;
  for (int i = 1; i <= 10; ++i) {
    s.push_back(R("k" + std::to_string(i * 7 % 10), i % 3 == 0 ? 'Y' : 'N', (i * 37) % 11, i % 4 == 0 ? "" : Text(i, static_cast<size_t>(i * 23)), i == 5));
  }
  return s;
}

Workload Appends() {
  Workload w{"Appends", {}, false, {}};
  w.steps = {Append(R("b", 'Y', 3, "first memo")),
             Append(R("a", 'N', 1, Text(2, 150))),
             Append(R("b", 'Y', 2, "a repeated key, left out of the unique tag")),
             Flush(),
             Append(R("c", 'N', 9, "", true)),
             Append(R("a", 'Y', 5, Text(5, 70))),
             Append(R("d", 'Y', 4, Text(6, 300)))};
  return w;
}

Workload Updates() {
  Workload w{"Updates", TenRows(), false, {}};
  w.steps = {Update(3, "out of the flag filter", [](Row& r) { r.flag = 'N'; }),
             Update(4, "into the flag filter with a new memo", [](Row& r) { r.flag = 'Y'; r.memo = "now flagged"; }),
             Update(1, "new key", [](Row& r) { r.key = "zz"; }),
             Update(2, "deleted", [](Row& r) { r.deleted = true; }),
             Update(5, "recalled", [](Row& r) { r.deleted = false; }),
             Flush(),
             Update(6, "memo that fits in place", [](Row& r) { r.memo = "short"; }),
             Update(7, "memo that grows", [](Row& r) { r.memo = Text(77, 400); }),
             Update(8, "number and memo", [](Row& r) { r.num = 99; r.memo = Text(8, 40); }),
             Update(9, "memo emptied", [](Row& r) { r.memo.clear(); })};
  return w;
}

Workload PackAndReindex() {
  Workload w{"PackAndReindex", TenRows(), false, {}};
  w.steps = {Update(2, "deleted", [](Row& r) { r.deleted = true; }),
             Update(7, "deleted", [](Row& r) { r.deleted = true; }),
             Pack(),
             Update(1, "new key", [](Row& r) { r.key = "a0"; }),
             Reindex(),
             Append(R("e", 'Y', 7, Text(9, 90))),
             Zap(),
             Append(R("f", 'Y', 1, "after the zap"))};
  return w;
}

Workload CreateOverDamaged() {
  Workload w{"CreateOverDamaged", TenRows(), true, {}};
  w.steps = {CreateIndex(*w.tags), Update(3, "new key", [](Row& r) { r.key = "x"; })};
  return w;
}

// ---- the sweep ----------------------------------------------------------------------------------

// Writes the table with the rows and its index; with `damaged`, the index reports itself damaged
// (it carries the mark of changes never written back).
void MakeTable(const fs::path& folder, const Tags& tags, const State& rows, bool damaged) {
  Code4 c;
  c.errorSink = [](int, const std::string&) {};
  Data4* d = d4create(c, (folder / "T").string(), Fields(), tags);
  ASSERT_NE(d, nullptr);
  for (const Row& r : rows) ASSERT_EQ(AppendRow(d, r), 0);
  ASSERT_EQ(d4close(d), 0);
  if (damaged) {
    std::string cdx = FileBytes(folder / "T.CDX");
    cdx.replace(16, 4, "PLX!");
    testing::WriteBytes(folder / "T.CDX", cdx);
  }
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), to / e.path().filename());
}

// Runs the workload on the table in `folder`. Answers the I/O points passed at the end of each
// step (the last entry: after the table closed).
std::vector<long> RunWorkload(const fs::path& folder, const Workload& w, const Settings& s) {
  std::vector<long> points;
  Code4 c;
  Apply(c, s);
  c.autoOpen = w.damagedIndex ? 0 : 1;
  Data4* d = d4open(c, (folder / "T").string());
  if (d == nullptr) return points;
  code4optAll(c);
  for (const Step& step : w.steps) {
    step.engine(d);
    points.push_back(fault4Points());
  }
  d4close(d);
  points.push_back(fault4Points());
  return points;
}

struct Outcome {
  std::string failure;  // empty: the rule held
};

// The states the table may be found in after a fault at point `k`, the step at which it fell, and
// whether the rows may be a mix of them (buffered writes reach the file in their own order).
struct Window {
  std::vector<State> states;
  // kWhole: the rows are one of the states; kPerRow: each row is that row of one of them; kAnyRow:
  // each row is a row of one of them, wherever it stood (a workload that went on after a failed
  // call has its rows where the model does not).
  enum Match { kWhole, kPerRow, kAnyRow } match = kWhole;
};

Window WindowFor(const Workload& w, const std::vector<State>& states, const std::vector<long>& points, long k,
                 Fault4 mode, const Settings& s) {
  Window win;
  if (mode == Fault4::kFail) {
    win.states = states;
    win.match = Window::kAnyRow;
    return win;
  }
  size_t step = 0;  // the step under way at point k; w.steps.size(): the close
  while (step < points.size() && points[step] < k) ++step;
  size_t from = step;
  if (s.optimizeWrite != 0) {
    // Back to the last step that made everything before it durable.
    while (from > 0 && !(from - 1 < w.steps.size() && w.steps[from - 1].durable)) --from;
    win.match = Window::kPerRow;
  }
  for (size_t i = from; i <= std::min(step + 1, states.size() - 1); ++i) win.states.push_back(states[i]);
  return win;
}

std::string MatchRows(const State& found, const Window& win) {
  for (const State& s : win.states) {
    if (found == s) return "";
  }
  if (win.match == Window::kPerRow) {
    bool countOk = false;
    for (const State& s : win.states) countOk = countOk || s.size() == found.size();
    bool rowsOk = countOk;
    for (size_t i = 0; rowsOk && i < found.size(); ++i) {
      bool any = false;
      for (const State& s : win.states) any = any || (i < s.size() && s[i] == found[i]);
      rowsOk = any;
    }
    if (rowsOk) return "";
  }
  if (win.match == Window::kAnyRow) {
    bool rowsOk = true;
    for (const Row& r : found) {
      bool any = false;
      for (const State& s : win.states) any = any || std::find(s.begin(), s.end(), r) != s.end();
      rowsOk = rowsOk && any;
    }
    if (rowsOk) return "";
  }
  std::string out = "rows " + Show(found) + " are none of";
  for (const State& s : win.states) out += " " + Show(s);
  return out;
}

// Reopens the table after the fault and checks the rule; empty when it held.
std::string CheckReopened(const fs::path& folder, const Tags& tags, const Window& win) {
  Code4 c;
  c.exclusive = 1;
  c.autoOpen = 0;
  c.errorSink = [](int, const std::string&) {};
  Data4* d = d4open(c, (folder / "T").string());
  if (d == nullptr) return "the table does not open (" + std::to_string(c.errorCode) + ")";
  if (c.errorCode != 0) return "the table opens with error " + std::to_string(c.errorCode);
  const State rows = Scan(d);
  std::string failure = MatchRows(rows, win);
  if (!failure.empty()) return failure;
  c.errorCode = 0;
  if (i4open(d) == nullptr) {
    if (c.errorCode != e4index) return "the index does not open and is not reported damaged (" + std::to_string(c.errorCode) + ")";
    c.errorCode = 0;
    if (d4reindex(d) != 0 || d->index == nullptr) {
      c.errorCode = 0;
      c.safety = 0;
      if (i4create(d, {}, tags) == nullptr) return "the damaged index could not be built again";
    }
  }
  failure = CheckTags(d, tags, rows);
  if (!failure.empty()) return "after the fault: " + failure;

  // A row appended now takes memo blocks of its own.
  State after = rows;
  after.push_back(R("new", 'Y', 50, "appended after the fault, " + Text(1, 200)));
  if (AppendRow(d, after.back()) != 0) return "a row could not be appended after the fault";
  if (d4close(d) != 0) return "the table could not be closed after the fault";
  c.autoOpen = 1;
  c.errorCode = 0;
  d = d4open(c, (folder / "T").string());
  if (d == nullptr) return "the table does not open again (" + std::to_string(c.errorCode) + ")";
  const State again = Scan(d);
  if (again != after) return "after one more append the rows are " + Show(again) + ", not " + Show(after);
  failure = CheckTags(d, tags, again);
  d4close(d);
  return failure.empty() ? "" : "after one more append: " + failure;
}

const char* ModeName(Fault4 m) {
  switch (m) {
    case Fault4::kStop: return "stop";
    case Fault4::kKill: return "kill";
    case Fault4::kFailFrom: return "fail from";
    case Fault4::kFail: return "fail";
    case Fault4::kNone: break;
  }
  return "none";
}

// The points swept: all of them up to a few thousand, else an even sample with the first and the
// last ones.
std::vector<long> PointsToTry(long total) {
  constexpr long kAll = 3000;
  std::vector<long> out;
  if (total <= kAll) {
    for (long k = 1; k <= total; ++k) out.push_back(k);
    return out;
  }
  for (long k = 1; k <= total; k += std::max<long>(1, total / kAll)) out.push_back(k);
  if (out.back() != total) out.push_back(total);
  return out;
}

// Runs the sweep; answers the failures found (empty when the rule held at every point).
std::vector<std::string> Sweep(const Workload& w, const Settings& s, const std::vector<Fault4>& modes) {
  plox::TestFolder dir;
  const fs::path fixture = dir / "fixture";
  fs::create_directories(fixture);
  MakeTable(fixture, *w.tags, w.initial, w.damagedIndex);
  std::vector<State> states{w.initial};
  for (const Step& step : w.steps) {
    State next = states.back();
    step.model(next);
    states.push_back(next);
  }
  states.push_back(states.back());  // the close

  // The dry run: where each step ends, and what a run without faults leaves.
  const fs::path dry = dir / "dry";
  CopyFolder(fixture, dry);
  fault4Arm(0, Fault4::kNone);
  const std::vector<long> points = RunWorkload(dry, w, s);
  std::vector<std::string> failures;
  if (points.size() != w.steps.size() + 1) return {"the dry run did not open the table"};
  if (const std::string f = CheckReopened(dry, *w.tags, Window{{states.back()}, Window::kWhole}); !f.empty()) {
    return {"the dry run: " + f};
  }

  for (Fault4 mode : modes) {
    for (long k : PointsToTry(points.back())) {
      const fs::path run = dir / ("run" + std::to_string(k));
      CopyFolder(fixture, run);
      const int rc = InChild([&] {
        fault4Arm(k, mode);
        RunWorkload(run, w, s);
        return 0;
      });
      std::string failure;
      const bool ended = (mode == Fault4::kStop && rc == fault4StopExit) || (mode == Fault4::kKill && rc == -1);
      if (rc != 0 && !ended) failure = "the child ended with " + std::to_string(rc);
      if (failure.empty()) failure = CheckReopened(run, *w.tags, WindowFor(w, states, points, k, mode, s));
      if (!failure.empty()) {
        size_t step = 0;
        while (step < points.size() && points[step] < k) ++step;
        const std::string stepName = step < w.steps.size() ? w.steps[step].name : "close";
        failures.push_back(std::string(ModeName(mode)) + " at point " + std::to_string(k) + " of " +
                           std::to_string(points.back()) + " (" + stepName + "): " + failure);
      }
      fs::remove_all(run);
    }
  }
  return failures;
}

std::string Summary(const std::vector<std::string>& failures) {
  std::string out = std::to_string(failures.size()) + " failures:\n";
  for (size_t i = 0; i < failures.size() && i < 12; ++i) out += "  " + failures[i] + "\n";
  return out;
}

const std::vector<Fault4> kAllModes = {Fault4::kStop, Fault4::kFailFrom, Fault4::kFail};

using Case = std::pair<std::function<Workload()>, Settings>;

class CrashTest : public ::testing::TestWithParam<Case> {};

TEST_P(CrashTest, EveryIoPointLeavesTheStateBeforeOrAfterOrAnIndexReportedDamaged) {
  const auto& [make, settings] = GetParam();
  const std::vector<std::string> failures = Sweep(make(), settings, kAllModes);
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

INSTANTIATE_TEST_SUITE_P(
    Workloads, CrashTest,
    ::testing::Values(Case{Appends, kWriteThrough}, Case{Appends, kBuffered}, Case{Updates, kWriteThrough},
                      Case{Updates, kBuffered}, Case{PackAndReindex, kWriteThrough}, Case{PackAndReindex, kBuffered},
                      Case{CreateOverDamaged, kWriteThrough}, Case{CreateOverDamaged, kBuffered},
                      Case{Appends, kWriteThroughOneLeaf}, Case{Appends, kBufferedOneLeaf},
                      Case{Updates, kWriteThroughOneLeaf}, Case{Updates, kBufferedOneLeaf},
                      Case{PackAndReindex, kWriteThroughOneLeaf}, Case{CreateOverDamaged, kBufferedOneLeaf}),
    [](const ::testing::TestParamInfo<Case>& p) { return p.param.first().name + p.param.second.name; });

// ---- the named cases ----------------------------------------------------------------------------

// A row written through to the table file never gets there before the index carries the mark of
// changes not yet written back: a stop between the two left a clean-looking index that missed the
// row's new key or kept a deleted row in a .NOT.DELETED() tag.
TEST(CrashCases, AWrittenThroughRowNeverReachesTheFileBeforeTheIndexMark) {
  Workload w{"RowBeforeMark", TenRows(), false, {}};
  w.steps = {Update(3, "new key", [](Row& r) { r.key = "moved"; }),
             Update(4, "deleted", [](Row& r) { r.deleted = true; })};
  const auto failures = Sweep(w, kWriteThrough, {Fault4::kStop});
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

// A write that failed after an appended row had reached the table file (its header, with the new
// row count) left the row out of the index, and the index was written back at the close as if it
// matched: the row was missing from every tag with no error.
TEST(CrashCases, AFailedWriteAfterAnAppendedRowLeavesNoRowOutOfTheIndex) {
  Workload w{"Appends", TenRows(), false, {Append(R("n", 'Y', 6, "")), Append(R("m", 'Y', 2, "its memo"))}};
  w.tags = &FilteredTags();  // no tag of every row, whose count would show the missing row
  for (const Settings& s : {kWriteThrough, kSharedWriteThrough}) {
    const std::vector<std::string> failures = Sweep(w, s, {Fault4::kFail});
    EXPECT_TRUE(failures.empty()) << s.name << ": " << Summary(failures);
  }
}

// Pack: a stop or a full disk between replacing the table file and building the index again left
// the old index accepted over the renumbered rows.
TEST(CrashCases, APackNeverLeavesTheOldIndexOverTheNewTable) {
  Workload w{"PackIndex", TenRows(), false, {}};
  w.tags = &FlaggedTag();
  w.initial[1].deleted = true;  // row 2 goes: the flagged rows 3 and 6 become 2 and 5
  w.initial[4].deleted = false;
  w.initial[8].flag = 'N';
  w.steps = {Pack()};
  const auto failures = Sweep(w, kWriteThrough, {Fault4::kStop, Fault4::kFailFrom});
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

// The rows of a table file and its memo file as a reader that knows only the two formats reads
// them: the table file's rows and the memo file's blocks, with no repair of any kind. A memo that
// cannot be read shows as such.
State PlainRows(const std::string& dbf, const std::string& fpt) {
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(dbf[at + static_cast<size_t>(i)]);
    return v;
  };
  auto be = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(fpt[at + i]);
    return v;
  };
  State s;
  if (dbf.size() < 32 || fpt.size() < 512) return s;
  const size_t count = le(4, 4), start = le(8, 2), length = le(10, 2);
  const size_t blockSize = static_cast<unsigned char>(fpt[6]) << 8 | static_cast<unsigned char>(fpt[7]);
  for (size_t n = 0; n < count && start + (n + 1) * length <= dbf.size(); ++n) {
    const std::string row = dbf.substr(start + n * length, length);
    Row r;
    r.deleted = row[0] == '*';
    r.key = testing::RightTrim(row.substr(1, 6));
    r.flag = row[7];
    r.num = std::atol(row.substr(8, 5).c_str());
    const long block = std::atol(row.substr(13, 10).c_str());
    if (block > 0) {
      const size_t at = static_cast<size_t>(block) * blockSize;
      if (blockSize == 0 || at + 8 > fpt.size() || be(at + 4) > fpt.size() - at - 8) {
        r.memo = "<no memo at block " + std::to_string(block) + ">";
      } else {
        r.memo = fpt.substr(at + 8, be(at + 4));
      }
    }
    s.push_back(r);
  }
  return s;
}

// The table in `folder` as that reader reads it.
State PlainRead(const fs::path& folder) { return PlainRows(FileBytes(folder / "T.DBF"), FileBytes(folder / "T.FPT")); }

// Whether the memo header's next free block in `folder` lies past every text a row points to, as
// a writer that appends where the header says (FoxPro, python3-dbf) needs it to.
bool NextFreeBlockPastEveryText(const fs::path& folder) {
  const std::string dbf = FileBytes(folder / "T.DBF");
  const std::string fpt = FileBytes(folder / "T.FPT");
  if (dbf.size() < 32 || fpt.size() < 512) return false;
  auto be = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(fpt[at + i]);
    return v;
  };
  const size_t start = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  const size_t length = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
  const size_t blockSize = static_cast<unsigned char>(fpt[6]) << 8 | static_cast<unsigned char>(fpt[7]);
  for (size_t at = start; blockSize > 0 && at + length <= dbf.size(); at += length) {
    const long block = std::atol(dbf.substr(at + 13, 10).c_str());
    const size_t text = static_cast<size_t>(block) * blockSize;
    if (block <= 0 || text + 8 > fpt.size()) continue;
    if ((text + 8 + be(text + 4) + blockSize - 1) / blockSize > be(0)) return false;
  }
  return true;
}

// A reader that opened the table and its memo file in `folder` (a backup, another xBase reader)
// and reads them through the descriptors it opened, whatever the folder holds meanwhile.
class OpenReader {
 public:
  explicit OpenReader(const fs::path& folder)
      : dbf_(::open((folder / "T.DBF").c_str(), O_RDONLY | O_CLOEXEC)),
        fpt_(::open((folder / "T.FPT").c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenReader() {
    if (dbf_ >= 0) ::close(dbf_);
    if (fpt_ >= 0) ::close(fpt_);
  }
  OpenReader(const OpenReader&) = delete;
  OpenReader& operator=(const OpenReader&) = delete;
  State Read() const { return PlainRows(All(dbf_), All(fpt_)); }

 private:
  static std::string All(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return {};
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return {};
    return bytes;
  }
  int dbf_;
  int fpt_;
};

using testing::kPython;

// python3-dbf's part of the scripts below: show(folder) prints '=' and then the table's rows.
const char kPythonShow[] =
    "import sys, os, time\n"
    "try:\n    import dbf\nexcept ImportError:\n    sys.exit(3)\n"
    "def open_table(folder):\n"
    "    t = dbf.Table(folder + '/T.DBF')\n"
    "    t.open(dbf.READ_ONLY)\n"
    "    return t\n"
    "def show(t):\n"
    "    print('=')\n"
    "    for r in t:\n"
    "        try:\n"
    "            m = r.m.encode('latin-1').hex()\n"
    "        except Exception as e:\n"
    "            m = '!' + type(e).__name__\n"
    "        print('*' if dbf.is_deleted(r) else ' ', r.k.rstrip() or '-', r.f, int(r.n), m)\n"
    "    t.close()\n";

// The tables that python3-dbf printed, in the order it printed them.
std::vector<State> PythonRows(const std::string& printed) {
  std::vector<State> out;
  std::istringstream in(printed);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "=") {
      out.emplace_back();
      continue;
    }
    if (out.empty()) continue;
    Row r;
    std::istringstream fields(line.substr(2));
    std::string memo;
    fields >> r.key >> r.flag >> r.num >> memo;
    if (r.key == "-") r.key.clear();
    r.deleted = line[0] == '*';
    if (line[0] == '!') {
      r.key = line;
    } else if (!memo.empty() && memo[0] == '!') {
      r.memo = "<" + memo + ">";
    } else {
      for (size_t i = 0; i + 1 < memo.size(); i += 2) r.memo += static_cast<char>(std::stoi(memo.substr(i, 2), nullptr, 16));
    }
    out.back().push_back(r);
  }
  return out;
}

// Each folder's rows as python3-dbf reads them, in the order of the folders; empty when the reader
// is not there.
std::vector<State> PythonRead(const fs::path& work, const std::vector<fs::path>& folders) {
  testing::WriteBytes(work / "rows.py", std::string(kPythonShow) +
                                            "for folder in sys.argv[1:]:\n"
                                            "    try:\n"
                                            "        t = open_table(folder)\n"
                                            "    except Exception as e:\n"
                                            "        print('=')\n"
                                            "        print('!' + type(e).__name__)\n"
                                            "        continue\n"
                                            "    show(t)\n");
  const int rc = testing::RunPythonScript(work / "rows.py", folders, work / "rows.out");
  if (rc == 3 || rc == -1) return {};
  EXPECT_EQ(rc, 0) << "python3-dbf";
  return PythonRows(FileBytes(work / "rows.out"));
}

// Pack: the new table took its name first and its memo file after it, so that between the two
// renames the folder held the new table beside the old memo file (another reader then answered
// one row's memo with another's), and two stopped packs left two memo files with the same mark,
// of which the next open put the wrong one in place. Now the memo file keeps its name, and after a
// stop anywhere in one pack or in two one after another, the plain reader, python3-dbf and the
// engine all read the rows and memos as before or as after.
TEST(CrashCases, APackStoppedAnywhereLeavesATableAndMemoFileThatBelongTogether) {
  plox::TestFolder dir;
  const fs::path fixture = dir / "fixture";
  fs::create_directories(fixture);
  State before = TenRows();
  before[1].deleted = true;  // the rows after it move up, and their texts to the front
  before[2].memo = Text(30, 700);
  MakeTable(fixture, ThreeTags(), before, false);
  State after = before;
  after.erase(std::remove_if(after.begin(), after.end(), [](const Row& r) { return r.deleted; }), after.end());
  // The second of two packs opens the table without its index, which the first may have left
  // marked damaged.
  auto pack = [](const fs::path& folder, bool withIndex = true) {
    Code4 c;
    Apply(c, kBuffered);
    c.autoOpen = withIndex ? 1 : 0;
    Data4* d = d4open(c, (folder / "T").string());
    if (d == nullptr) return 1;
    code4optAll(c);
    const int rc = d4pack(d);
    return d4close(d) == 0 && rc == 0 ? 0 : 2;
  };
  const fs::path dry = dir / "dry";
  CopyFolder(fixture, dry);
  fault4Arm(0, Fault4::kNone);
  ASSERT_EQ(pack(dry), 0);
  const long points = fault4Points();
  ASSERT_EQ(PlainRead(dry), after);

  // One pack stopped at each point, then another one that runs to its end; and two packs stopped
  // one after the other (a sample of pairs). A reader that opened the files before the first pack
  // reads them through all of it.
  constexpr long kToTheEnd = -1;
  std::vector<std::pair<long, long>> stops;
  for (long k = 1; k <= points; ++k) stops.emplace_back(k, 0);
  for (long k = 1; k <= points; ++k) stops.emplace_back(k, kToTheEnd);
  for (long k = 1; k <= points; k += 2) {
    for (long j = 1; j <= points; j += 3) stops.emplace_back(k, j);
  }
  std::vector<std::string> failures;
  std::vector<fs::path> folders;
  std::vector<std::string> names;
  for (const auto& [first, second] : stops) {
    const fs::path folder = dir / ("run" + std::to_string(first) + "_" + std::to_string(second));
    CopyFolder(fixture, folder);
    const OpenReader across(folder);
    std::string name = "stop at point " + std::to_string(first) + " of " + std::to_string(points);
    for (int i = 0; i < 2; ++i) {
      const long k = i == 0 ? first : second;
      if (k == 0) continue;
      const int rc = InChild([&] {
        fault4Arm(k == kToTheEnd ? 0 : k, k == kToTheEnd ? Fault4::kNone : Fault4::kStop);
        return pack(folder, i == 0);
      });
      if (rc != fault4StopExit && rc != 0) failures.push_back(name + ": the child ended with " + std::to_string(rc));
    }
    if (second == kToTheEnd) name += ", then a pack to its end";
    if (second > 0) name += ", then at point " + std::to_string(second);
    const State plain = PlainRead(folder);
    if (plain != before && plain != after) failures.push_back(name + ": the plain reader reads " + Show(plain));
    if (second == kToTheEnd && plain != after) failures.push_back(name + ": the rows are not packed: " + Show(plain));
    if (!NextFreeBlockPastEveryText(folder)) failures.push_back(name + ": the memo file's next free block lies before a text");
    if (const State old = across.Read(); old != before) {
      failures.push_back(name + ": the reader open across the packs reads " + Show(old));
    }
    folders.push_back(folder);
    names.push_back(name);
  }
  const std::vector<State> python = PythonRead(dir.path(), folders);
  if (!python.empty()) {
    EXPECT_EQ(python.size(), folders.size());
  }
  for (size_t i = 0; i < python.size() && i < folders.size(); ++i) {
    if (python[i] != before && python[i] != after) failures.push_back(names[i] + ": python3-dbf reads " + Show(python[i]));
  }
  for (size_t i = 0; i < folders.size(); ++i) {
    Code4 c;
    c.errorSink = [](int, const std::string&) {};
    c.autoOpen = 0;
    Data4* d = d4open(c, (folders[i] / "T").string());
    if (d == nullptr) {
      failures.push_back(names[i] + ": the table does not open");
      continue;
    }
    const State rows = Scan(d);
    if (rows != before && rows != after) failures.push_back(names[i] + ": the engine reads " + Show(rows));
    d4close(d);
  }
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

// A pack into a table and memo file made from `rows` in `folder` (with its three tags), as the
// table layer packs: buffered, the whole table held. 0, or what failed.
int PackTable(const fs::path& folder, bool zap = false) {
  Code4 c;
  Apply(c, kBuffered);
  Data4* d = d4open(c, (folder / "T").string());
  if (d == nullptr) return 1;
  code4optAll(c);
  const int rc = zap ? d4zap(d) : d4pack(d);
  return d4close(d) == 0 && rc == 0 ? 0 : 2;
}

State Packed(State s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](const Row& r) { return r.deleted; }), s.end());
  return s;
}

// python3-dbf holding the table of a folder open from Start until Finish, when it reads its rows
// through the files it opened, whatever the folder holds by then.
class PythonAcross {
 public:
  // Empty when python3-dbf has the table open; else why not, with `missing` when the reader is
  // not there (the test then skips).
  std::string Start(const fs::path& work, const fs::path& folder, bool* missing) {
    *missing = false;
    if (::access(kPython, X_OK) != 0) {
      *missing = true;
      return std::string(kPython) + " is not there";
    }
    testing::WriteBytes(work / "across.py", std::string(kPythonShow) +
                                                "t = open_table(sys.argv[1])\n"
                                                "open(sys.argv[2], 'w').close()\n"
                                                "while not os.path.exists(sys.argv[3]):\n"
                                                "    time.sleep(0.01)\n"
                                                "show(t)\n");
    ready_ = work / "python.ready";
    go_ = work / "python.go";
    out_ = work / "across.out";
    pid_ = testing::StartProgram({kPython, (work / "across.py").string(), folder.string(), ready_.string(), go_.string()},
                                 out_);
    if (pid_ <= 0) return "python3-dbf could not be started";
    for (int i = 0; i < 6000 && !fs::exists(ready_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (fs::exists(ready_)) return "";
    const int rc = Finish(nullptr);
    *missing = rc == 3;
    return *missing ? "python3-dbf is not installed" : "python3-dbf did not open the table (" + std::to_string(rc) + ")";
  }
  // Lets it read: its exit status, and the rows it read in `rows`.
  int Finish(State* rows) {
    testing::WriteBytes(go_, "x");
    const int rc = testing::WaitProgram(pid_);
    pid_ = -1;
    const std::vector<State> read = PythonRows(FileBytes(out_));
    if (rows != nullptr) *rows = read.size() == 1 ? read[0] : State{R("<python3-dbf printed no table>", 'N', 0, "")};
    return rc;
  }
  ~PythonAcross() {
    if (pid_ > 0) Finish(nullptr);
  }

 private:
  fs::path ready_, go_, out_;
  pid_t pid_ = -1;
};

// How many rows of `found` differ from `want` (all of them when the counts differ).
long WrongRows(const State& found, const State& want) {
  long n = found.size() == want.size() ? 0 : static_cast<long>(std::max(found.size(), want.size()));
  for (size_t i = 0; i < found.size() && i < want.size(); ++i) n += found[i] == want[i] ? 0 : 1;
  return n;
}

// The memo file was packed in place: a reader that had opened the table before the pack
// (python3-dbf here, a backup copying the folder) kept the old table file but shared the one memo
// file, whose front blocks then held other rows' texts: 33 of 34 rows answered another row's memo,
// with no error. Now the pack leaves the files such a reader holds as they were, and a reader that
// opens after it reads the new ones.
TEST(CrashCases, AReaderOpenAcrossAPackReadsTheOldRowsAndTextsAndOneOpenedAfterItTheNewOnes) {
  plox::TestFolder dir;
  State before;
  for (int i = 1; i <= 34; ++i) {
    before.push_back(R("r" + std::to_string(i), i % 4 == 0 ? 'Y' : 'N', i, i % 9 == 0 ? "" : Text(i, static_cast<size_t>(20 + i * 37 % 300)),
                       i % 5 == 2));
  }
  MakeTable(dir.path(), ThreeTags(), before, false);
  const State after = Packed(before);
  ASSERT_LT(after.size(), before.size());
  PythonAcross python;
  bool missing = false;
  if (const std::string why = python.Start(dir.path(), dir.path(), &missing); !why.empty()) {
    if (missing) GTEST_SKIP() << why;
    FAIL() << why;
  }
  const OpenReader ours(dir.path());
  ASSERT_EQ(PackTable(dir.path()), 0);
  State across;
  ASSERT_EQ(python.Finish(&across), 0);
  EXPECT_EQ(WrongRows(across, before), 0) << "python3-dbf open across the pack reads " << Show(across);
  EXPECT_EQ(WrongRows(ours.Read(), before), 0) << "our reader open across the pack reads " << Show(ours.Read());
  const std::vector<State> later = PythonRead(dir.path(), {dir.path()});
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(WrongRows(later[0], after), 0) << "python3-dbf opened after the pack reads " << Show(later[0]);
  EXPECT_EQ(WrongRows(PlainRead(dir.path()), after), 0);
}

// The file's identity: the same file under its name, or another that took the name.
ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A pack that kept its memo file (there was no room to give back) did not mark it as one that an
// older table's rows may point into, and the next pack measured the memo file's room against the
// rows of the table it replaced only: a reader open across both packs (python3-dbf, a backup),
// with texts rewritten longer between them, then read those rows' memos from blocks the second
// pack had filled with other rows' texts (2 of 40 rows, with no error). Now every pack leaves the
// memo file it keeps marked so, and the next pack copies only past its end; in one open of the
// table or in two, each reader reads the rows and texts of the table it opened.
TEST(CrashCases, AReaderOpenAcrossTwoPacksWithTextsRewrittenBetweenThemReadsTheOldRowsAndTexts) {
  // Forty rows whose deleted ones have no text: the first pack keeps the memo file.
  State before;
  for (int i = 1; i <= 40; ++i) {
    const bool deleted = i % 7 == 3;
    before.push_back(R(std::to_string(200000 + i), i % 4 == 0 ? 'Y' : 'N', i,
                       deleted ? "" : Text(i, static_cast<size_t>(30 + i * 53 % 250)), deleted));
  }
  const State middle = Packed(before);
  // Between the packs two texts are rewritten longer, so that no row of the table points to their
  // old blocks, and a row with a text is deleted.
  State edited = middle;
  const std::vector<std::pair<size_t, std::string>> rewrites = {{4, Text(500, 700)}, {19, Text(501, 400)}};
  for (const auto& [r, text] : rewrites) edited[r].memo = text;
  edited[30].deleted = true;
  const State after = Packed(edited);
  auto edit = [&](Data4* d) {
    for (const auto& [r, text] : rewrites) {
      if (d4go(d, static_cast<long>(r) + 1) != 0 || f4memoAssign(d4field(d, "M"), text) != 0) return 1;
    }
    if (d4go(d, 31) != 0 || d4delete(d) != 0) return 2;
    return d4flush(d) == 0 ? 0 : 3;
  };
  std::string skipped;  // why python3-dbf could not be had
  for (const bool oneOpen : {false, true}) {
    const std::string name = oneOpen ? "both packs in one open" : "each pack in an open of its own";
    plox::TestFolder dir;
    const fs::path folder = dir / "batch";
    fs::create_directories(folder);
    MakeTable(folder, ThreeTags(), before, false);
    PythonAcross python;
    bool missing = false;
    const std::string why = python.Start(dir.path(), folder, &missing);
    if (!missing) {
      ASSERT_EQ(why, "") << name;
    }
    const OpenReader first(folder);
    const ino_t memo = Inode(folder / "T.FPT");
    std::unique_ptr<OpenReader> second;  // opened between the packs, before the edit
    if (oneOpen) {
      Code4 c;
      Apply(c, kBuffered);
      Data4* d = d4open(c, (folder / "T").string());
      ASSERT_NE(d, nullptr);
      code4optAll(c);
      ASSERT_EQ(d4pack(d), 0) << name;
      ASSERT_EQ(Inode(folder / "T.FPT"), memo) << name << ": the first pack keeps its memo file";
      second = std::make_unique<OpenReader>(folder);
      ASSERT_EQ(edit(d), 0) << name;
      ASSERT_EQ(d4pack(d), 0) << name;
      ASSERT_EQ(d4close(d), 0) << name;
    } else {
      ASSERT_EQ(PackTable(folder), 0) << name;
      ASSERT_EQ(Inode(folder / "T.FPT"), memo) << name << ": the first pack keeps its memo file";
      ASSERT_EQ(PlainRead(folder), middle) << name;
      second = std::make_unique<OpenReader>(folder);
      {
        Code4 c;
        Apply(c, kWriteThrough);
        Data4* d = d4open(c, (folder / "T").string());
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(edit(d), 0) << name;
        ASSERT_EQ(d4close(d), 0) << name;
      }
      ASSERT_EQ(PackTable(folder), 0) << name;
    }
    EXPECT_EQ(WrongRows(first.Read(), before), 0) << name << ": the reader open across both packs reads " << Show(first.Read());
    EXPECT_EQ(WrongRows(second->Read(), edited), 0) << name << ": the reader open across the second pack reads "
                                                    << Show(second->Read());
    EXPECT_EQ(PlainRead(folder), after) << name << ": a reader after the packs";
    EXPECT_TRUE(NextFreeBlockPastEveryText(folder)) << name;
    if (missing) {
      skipped = why;
      continue;
    }
    State across;
    EXPECT_EQ(python.Finish(&across), 0) << name;
    EXPECT_EQ(WrongRows(across, before), 0) << name << ": python3-dbf open across both packs reads " << Show(across);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped << " (the readers of this process were checked)";
}

// The bytes the file system holds for a file (a file with holes holds fewer than its length).
uint64_t Allocated(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : 0;
}

// Whether the file system of `folder` leaves a file's holes unallocated.
bool KeepsHoles(const fs::path& folder) {
  const fs::path probe = folder / "holes.probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool written = fd >= 0 && ::pwrite(fd, "x", 1, 1 << 20) == 1;
  if (fd >= 0) ::close(fd);
  const bool holes = written && Allocated(probe) < (1u << 19);
  fs::remove(probe);
  return holes;
}

// A pack whose last texts belong to deleted rows gives their room back: the new memo file holds
// only the kept texts (past the old end, where no old row points), and the next pack moves them
// to its front, so that the file is then shorter too. Also after a pack that kept the memo file.
TEST(CrashCases, APackWhoseLastTextsAreDeletedRowsGivesTheirRoomBack) {
  struct Case {
    const char* name;
    std::vector<size_t> deleted;  // rows (0-based) deleted before the pack
    bool keptBefore;              // a pack that kept the memo file comes first
  };
  const Case cases[] = {
      {"the last row", {11}, false},
      {"the last three rows", {9, 10, 11}, false},
      {"the last two rows, after a pack that kept the memo file", {10, 11}, true},
  };
  for (const Case& k : cases) {
    plox::TestFolder dir;
    // Twelve rows with short texts, then long ones at the end; with keptBefore, rows without a
    // text between them that the first pack removes.
    State rows;
    for (int i = 0; i < 12; ++i) {
      rows.push_back(R("r" + std::to_string(i), 'N', i, Text(i, i < 9 ? 40 + 7 * static_cast<size_t>(i) : 20000)));
      if (k.keptBefore && i % 4 == 1) rows.push_back(R("x" + std::to_string(i), 'N', 0, "", true));
    }
    MakeTable(dir.path(), ThreeTags(), rows, false);
    if (k.keptBefore) {
      const ino_t memo = Inode(dir / "T.FPT");
      ASSERT_EQ(PackTable(dir.path()), 0) << k.name;
      ASSERT_EQ(Inode(dir / "T.FPT"), memo) << k.name << ": the first pack keeps its memo file";
      rows = Packed(rows);
    }
    {
      Code4 c;
      Apply(c, kWriteThrough);
      Data4* d = d4open(c, (dir / "T").string());
      ASSERT_NE(d, nullptr) << k.name;
      for (size_t r : k.deleted) {
        ASSERT_EQ(d4go(d, static_cast<long>(r) + 1), 0) << k.name;
        ASSERT_EQ(d4delete(d), 0) << k.name;
        rows[r].deleted = true;
      }
      ASSERT_EQ(d4close(d), 0) << k.name;
    }
    uint64_t deletedText = 0;
    for (size_t r : k.deleted) deletedText += rows[r].memo.size();
    const uint64_t length = fs::file_size(dir / "T.FPT");
    const uint64_t held = Allocated(dir / "T.FPT");
    const State after = Packed(rows);
    ASSERT_EQ(PackTable(dir.path()), 0) << k.name;
    EXPECT_EQ(PlainRead(dir.path()), after) << k.name;
    EXPECT_TRUE(NextFreeBlockPastEveryText(dir.path())) << k.name;
    if (KeepsHoles(dir.path())) {
      // Within three of the file system's blocks: the header's and those the kept texts begin and
      // end in.
      struct stat st {};
      ASSERT_EQ(::stat((dir / "T.FPT").c_str(), &st), 0);
      EXPECT_LE(Allocated(dir / "T.FPT") + deletedText, held + 3 * static_cast<uint64_t>(st.st_blksize))
          << k.name << ": the room is given back";
    }
    ASSERT_EQ(PackTable(dir.path()), 0) << k.name;
    EXPECT_EQ(PlainRead(dir.path()), after) << k.name << ": after a second pack";
    EXPECT_LE(fs::file_size(dir / "T.FPT") + deletedText, length) << k.name << ": after a second pack, the file is shorter";
  }
}

// Where a pack puts the texts it keeps, through the memo file's room: room that no row points to
// any more (a text rewritten longer went to new blocks) exactly as large as a kept text, a block
// too small for it or a block larger; texts that two rows share; a table whose every row goes,
// one with nothing to give back, a zap. A reader open across the pack reads the old rows and
// texts (deleted rows' too), one opened after it the new ones, and so does one open across a
// second pack (after a row appended with a text of its own), which copies into the room the
// first one left.
TEST(CrashCases, APackLeavesAReaderOpenAcrossItTheOldRowsAndTexts) {
  struct Case {
    const char* name;
    State rows;
    std::vector<std::pair<size_t, std::string>> rewrites;  // (row, its new text), 0-based, before the pack
    std::vector<std::pair<size_t, size_t>> sharing;  // (row, row whose text it points to), 0-based
    bool zap = false;
  };
  // Row 1's text takes two blocks of 64 bytes (with its header); row 2's, rewritten longer before
  // the pack, leaves the room of a text of `gap` characters behind it; row 3 is deleted.
  auto roomBehind = [](size_t gap) {
    return Case{"", {R("a", 'N', 1, Text(1, 100)), R("b", 'N', 2, Text(2, gap)), R("c", 'Y', 3, Text(3, 40), true),
                     R("d", 'N', 4, Text(4, 300))},
                {{1, Text(5, 1000)}}, {}};
  };
  State allDeleted = TenRows();
  for (Row& r : allDeleted) r.deleted = true;
  State noneDeleted = TenRows();
  for (Row& r : noneDeleted) r.deleted = false;
  Case exact = roomBehind(100);
  exact.name = "room of the kept text's blocks";
  Case less = roomBehind(50);
  less.name = "room of a block less";
  Case more = roomBehind(130);
  more.name = "room of a block more";
  const Case cases[] = {
      {"rows deleted here and there", TenRows(), {}, {}},
      exact,
      less,
      more,
      {"two kept rows and a deleted one share a text", TenRows(), {}, {{3, 2}, {4, 2}}},
      {"every row deleted", allDeleted, {}, {}},
      {"no row deleted", noneDeleted, {}, {}},
      {"no row deleted, a text rewritten", noneDeleted, {{3, Text(6, 900)}}, {}},
      {"a zap", TenRows(), {}, {}, true},
  };
  for (const Case& k : cases) {
    plox::TestFolder dir;
    MakeTable(dir.path(), ThreeTags(), k.rows, false);
    State before = k.rows;
    if (!k.rewrites.empty()) {
      Code4 c;
      c.errorSink = [](int, const std::string&) {};
      Data4* d = d4open(c, (dir / "T").string());
      ASSERT_NE(d, nullptr);
      for (const auto& [r, text] : k.rewrites) {
        ASSERT_EQ(d4go(d, static_cast<long>(r) + 1), 0);
        f4memoAssign(d4field(d, "M"), text);
        before[r].memo = text;
      }
      ASSERT_EQ(d4close(d), 0);
    }
    if (!k.sharing.empty()) {
      // Row r's memo field gets the block number of row s's text.
      std::string dbf = FileBytes(dir / "T.DBF");
      const size_t start = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
      const size_t length = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
      for (const auto& [r, from] : k.sharing) {
        dbf.replace(start + r * length + 13, 10, dbf.substr(start + from * length + 13, 10));
        before[r].memo = before[from].memo;
      }
      testing::WriteBytes(dir / "T.DBF", dbf);
    }
    ASSERT_EQ(PlainRead(dir.path()), before) << k.name;
    const State after = k.zap ? State{} : Packed(before);
    {
      const OpenReader across(dir.path());
      ASSERT_EQ(PackTable(dir.path(), k.zap), 0) << k.name;
      EXPECT_EQ(across.Read(), before) << k.name << ": the reader open across the pack";
    }
    EXPECT_EQ(PlainRead(dir.path()), after) << k.name << ": a reader after the pack";
    EXPECT_TRUE(NextFreeBlockPastEveryText(dir.path())) << k.name;
    State again = after;
    again.push_back(R("new", 'Y', 50, Text(60, 500)));
    {
      Code4 c;
      Apply(c, kBuffered);
      Data4* d = d4open(c, (dir / "T").string());
      ASSERT_NE(d, nullptr) << k.name;
      EXPECT_EQ(Scan(d), after) << k.name << ": the engine after the pack";
      EXPECT_EQ(CheckTags(d, ThreeTags(), after), "") << k.name;
      ASSERT_EQ(AppendRow(d, again.back()), 0);
      ASSERT_EQ(d4close(d), 0);
    }
    const OpenReader across(dir.path());
    ASSERT_EQ(PackTable(dir.path()), 0) << k.name;
    EXPECT_EQ(across.Read(), again) << k.name << ": the reader open across the second pack";
    EXPECT_EQ(PlainRead(dir.path()), again) << k.name << ": a reader after the second pack";
  }
}

// The number of a process that has ended.
pid_t GonePid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

void SetStamp(const fs::path& file, size_t at, uint32_t stamp, bool bigEndian) {
  std::string bytes = FileBytes(file);
  for (size_t i = 0; i < 4; ++i) {
    const int shift = bigEndian ? static_cast<int>(24 - 8 * i) : static_cast<int>(8 * i);
    bytes[at + i] = static_cast<char>(stamp >> shift & 0xFF);
  }
  testing::WriteBytes(file, bytes);
}

// Packs of the earlier engine renamed the table and then its memo file, and a stopped one left its
// memo file under a temporary name with the mark of its table. The mark of a pack was the table's
// mark plus one, so that two stopped packs could leave two such files with one mark, and the open
// put whichever the folder listed first in place: every memo then answered an older text. Now the
// open puts in place only the one that holds this table's texts, or none and says so.
TEST(CrashCases, AStoppedPackOfAnEarlierVersionGetsItsOwnMemoFileOrNone) {
  plox::TestFolder dir;
  const fs::path unpacked = dir / "unpacked";
  fs::create_directories(unpacked);
  MakeTable(unpacked, ThreeTags(), TenRows(), false);
  const std::string stale = FileBytes(unpacked / "T.FPT");  // the memo file from before the pack
  // The packed table and the memo file such a pack wrote for it: the kept rows' texts one after
  // another in row order, as appends lay them out.
  const fs::path made = dir / "made";
  fs::create_directories(made);
  const State rows = Packed(TenRows());
  MakeTable(made, ThreeTags(), rows, false);
  const std::string packed = FileBytes(made / "T.FPT");
  const std::string other = "T.FPT." + std::to_string(GonePid()) + ".0.tmp$";
  const std::string own = "T.FPT." + std::to_string(GonePid()) + ".1.tmp$";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, const std::string*>> temporaries;  // left by the stopped packs
    bool finished;
  };
  const Case cases[] = {
      {"both, the other listed first", {{other, &stale}, {own, &packed}}, true},
      {"both, the other listed last", {{own, &packed}, {other, &stale}}, true},
      {"only the other one", {{other, &stale}}, false},
  };
  for (const Case& k : cases) {
    const fs::path folder = dir / "case";
    fs::remove_all(folder);
    CopyFolder(made, folder);
    // The table of the second pack (mark 7) beside the memo file from before it (mark 6).
    SetStamp(folder / "T.DBF", 20, 7, false);
    testing::WriteBytes(folder / "T.FPT", stale);
    SetStamp(folder / "T.FPT", 8, 6, true);
    for (const auto& [name, bytes] : k.temporaries) {
      testing::WriteBytes(folder / name, *bytes);
      SetStamp(folder / name, 8, 7, true);
    }
    Code4 c;
    c.errorSink = [](int, const std::string&) {};
    c.autoOpen = 0;
    Data4* d = d4open(c, (folder / "T").string());
    ASSERT_NE(d, nullptr) << k.name;
    EXPECT_EQ(d4openFindings(d).packFinished, k.finished) << k.name;
    EXPECT_EQ(d4openFindings(d).memoUnpaired, !k.finished) << k.name;
    if (k.finished) {
      EXPECT_EQ(Scan(d), rows) << k.name;
    }
    d4close(d);
    if (!k.finished) {
      EXPECT_EQ(FileBytes(folder / "T.FPT").substr(12), stale.substr(12)) << k.name;
    }
    d = d4open(c, (folder / "T").string());
    ASSERT_NE(d, nullptr) << k.name;
    EXPECT_FALSE(d4openFindings(d).Any()) << k.name << ": said once";
    d4close(d);
    // The temporaries of the stopped packs are gone (their processes are).
    for (const auto& [name, bytes] : k.temporaries) EXPECT_FALSE(fs::exists(folder / name)) << k.name << " " << name;
  }
}

// Temporary files of a stopped writer (a new table as large as the table, a memo file, an index,
// the batch's listing or .10N file) stayed in the folder for ever. An open that may write removes
// those of the batch's files (the table's name with a three-character extension) whose process is
// gone, and nothing else.
TEST(CrashCases, TheTemporariesOfAStoppedWriterGoAtTheNextOpen) {
  plox::TestFolder dir;
  MakeTable(dir.path(), ThreeTags(), TenRows(), false);
  const std::string gone = std::to_string(GonePid());
  const pid_t sleeper = ::fork();
  if (sleeper == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string alive = std::to_string(sleeper);
  const std::vector<std::string> removed = {"T.DBF." + gone + ".0.tmp$", "t.fpt." + gone + ".3.tmp$",
                                            "T.CDX." + gone + ".12.TMP$"};
  // The batch's other files: a stopped writer of its listing or its .10N file.
  const std::vector<std::string> removedToo = {"T.EER." + gone + ".0.tmp$", "T.10N." + gone + ".3.tmp$"};
  const std::vector<std::string> kept = {"T.DBF." + alive + ".0.tmp$",  "T.DBF." + std::to_string(::getpid()) + ".1.tmp$",
                                         "OTHER.DBF." + gone + ".0.tmp$", "T.DBFX." + gone + ".0.tmp$",
                                         "TX.10N." + gone + ".0.tmp$",  "T.10N." + alive + ".0.tmp$",
                                         "T.10." + gone + ".0.tmp$",
                                         "T.DBF.x" + gone + ".0.tmp$",   "T.DBF." + gone + ".tmp$",
                                         "T.DBF." + gone + ".0.tmp"};
  for (const auto& list : {removed, removedToo, kept}) {
    for (const std::string& name : list) testing::WriteBytes(dir / name, "left");
  }
  Code4 c;
  c.errorSink = [](int, const std::string&) {};
  c.readOnly = 1;
  Data4* d = d4open(c, (dir / "T").string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4openFindings(d).leftoversRemoved, 0);
  d4close(d);
  for (const auto& list : {removed, removedToo}) {
    for (const std::string& name : list) EXPECT_TRUE(fs::exists(dir / name)) << "a read-only open removed " << name;
  }

  c.readOnly = 0;
  d = d4open(c, (dir / "T").string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4openFindings(d).leftoversRemoved, 5);
  EXPECT_EQ(Scan(d), TenRows());
  d4close(d);
  for (const auto& list : {removed, removedToo}) {
    for (const std::string& name : list) EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
}

// The names in `folder` that end in ".tmp$", sorted.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".tmp$")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A writer of the batch in another PID namespace (a container that shares the data folder) has a
// process number that means nothing here: an open here took its files for a stopped writer's, as
// their number was gone, and removed them under it. Its locks keep them now; once it has been
// killed they go.
TEST(CrashCases, ALiveWritersTemporariesInAnotherPidNamespaceStay) {
  plox::TestFolder dir;
  MakeTable(dir.path(), ThreeTags(), TenRows(), false);
  const pid_t gone = GonePid();  // the writer's number in its namespace: gone here
  const fs::path ready = dir / "writer.ready";
  const fs::path done = dir / "writer.done";
  constexpr int kNoNamespace = 42;
  auto waitFor = [](const fs::path& p, pid_t child, int* status) {
    for (int i = 0; i < 4000 && !fs::exists(p); ++i) {
      if (child > 0 && ::waitpid(child, status, WNOHANG) == child) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fs::exists(p);
  };
  const pid_t outer = ::fork();
  ASSERT_GE(outer, 0);
  if (outer == 0) {
    if (::unshare(CLONE_NEWPID) != 0) ::_exit(kNoNamespace);
    const pid_t init = ::fork();  // the namespace's first process
    if (init == 0) {
      // The next process made in the namespace gets the number `gone`.
      const std::string last = std::to_string(gone - 1);
      const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
      if (fd < 0 || ::write(fd, last.data(), last.size()) != static_cast<ssize_t>(last.size())) ::_exit(kNoNamespace);
      ::close(fd);
      const pid_t writer = ::fork();
      if (writer == 0) {
        if (::getpid() != gone) ::_exit(kNoNamespace);
        NewFile4 table(dir / "T.DBF");            // a pack's new table
        plox::AtomicFile listing(dir / "T.EER");  // the batch's listing
        if (!table.Open() || !table.Write(0, "rows") || !listing.Open() || !listing.Write("lines")) ::_exit(3);
        testing::WriteBytes(ready, "x");
        int unused = 0;
        waitFor(done, 0, &unused);
        ::kill(::getpid(), SIGKILL);  // stopped while writing: its files stay behind
      }
      int status = 0;
      ::waitpid(writer, &status, 0);
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 0);
    }
    int status = 0;
    ::waitpid(init, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  int status = 0;
  if (!waitFor(ready, outer, &status)) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) {
      GTEST_SKIP() << "no PID namespace with a chosen process number can be made here (unshare or ns_last_pid refused)";
    }
    ::kill(outer, SIGKILL);
    ::waitpid(outer, &status, 0);
    FAIL() << "the writer in its namespace did not start (" << status << ")";
  }
  const std::vector<std::string> held = Temporaries(dir.path());
  ASSERT_EQ(held.size(), 2u);
  for (const std::string& name : held) EXPECT_NE(name.find("." + std::to_string(gone) + "."), std::string::npos) << name;

  Code4 c;
  c.errorSink = [](int, const std::string&) {};
  Data4* d = d4open(c, (dir / "T").string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4openFindings(d).leftoversRemoved, 0) << "the live writer's files were taken for leftovers";
  d4close(d);
  EXPECT_EQ(Temporaries(dir.path()), held);

  testing::WriteBytes(done, "x");
  ASSERT_EQ(::waitpid(outer, &status, 0), outer);
  d = d4open(c, (dir / "T").string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4openFindings(d).leftoversRemoved, 2) << "the killed writer's files";
  d4close(d);
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// d4create renamed its new memo file into place before the table: killed between the two, it left
// a memo file and no table, no open ever removed the table's temporary file, and every later
// create of that name failed ("File exists: T.FPT"). Killed at any of its writes and renames now,
// it leaves no table, and a create of that name succeeds; or the table, which opens; and what it
// was still writing goes at that create or open.
TEST(CrashCases, ACreateKilledAnywhereLeavesNoTableAndACreateOfItsNameSucceedsOrATableThatOpens) {
  plox::TestFolder dir;
  auto create = [](const fs::path& folder) {
    Code4 c;
    c.errorSink = [](int, const std::string&) {};
    Data4* d = d4create(c, (folder / "T").string(), Fields(), ThreeTags());
    return d != nullptr && d4close(d) == 0 ? 0 : 1;
  };
  const fs::path dry = dir / "dry";
  fs::create_directories(dry);
  fault4Arm(0, Fault4::kNone);
  ASSERT_EQ(create(dry), 0);
  const long points = fault4Points();
  ASSERT_GT(points, 4);
  std::vector<std::string> failures;
  long withoutTable = 0;
  for (long k = 1; k <= points; ++k) {
    const fs::path folder = dir / ("run" + std::to_string(k));
    fs::create_directories(folder);
    const std::string at = "kill at point " + std::to_string(k) + " of " + std::to_string(points) + ": ";
    const int rc = InChild([&] {
      fault4Arm(k, Fault4::kKill);
      return create(folder);
    });
    if (rc != -1) failures.push_back(at + "the child was not killed (" + std::to_string(rc) + ")");
    Code4 c;
    c.errorSink = [](int, const std::string&) {};
    const State row = {R("a", 'Y', 1, "after the kill")};
    Data4* d = nullptr;
    if (!fs::exists(folder / "T.DBF")) {
      ++withoutTable;
      d = d4create(c, (folder / "T").string(), Fields(), ThreeTags());
      if (d == nullptr) {
        failures.push_back(at + "no table, and a create of its name fails (" + std::to_string(c.errorCode) + ")");
        continue;
      }
    } else {
      d = d4open(c, (folder / "T").string());
      if (d == nullptr) {
        failures.push_back(at + "the table does not open (" + std::to_string(c.errorCode) + ")");
        continue;
      }
      if (d4recCount(d) != 0) failures.push_back(at + "the new table holds rows");
    }
    if (AppendRow(d, row[0]) != 0 || d4close(d) != 0) failures.push_back(at + "a row could not be added");
    c.autoOpen = 0;
    d = d4open(c, (folder / "T").string());
    if (d == nullptr || Scan(d) != row) failures.push_back(at + "the row added does not read back");
    d4close(d);
    if (!Temporaries(folder).empty()) failures.push_back(at + "left " + Temporaries(folder)[0]);
    fs::remove_all(folder);
  }
  EXPECT_GT(withoutTable, 0);
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

// What a create removes of a memo file that no table owns: only the header-only memo file of a
// stopped create, shown to be its own by that create's new table left under a temporary name
// (a table of memo fields and no rows) whose writer has gone. Anything else stays, and the create
// is refused as before.
TEST(CrashCases, ACreateRemovesOnlyTheLoneMemoFileOfAStoppedCreateOfItsName) {
  plox::TestFolder dir;
  const fs::path made = dir / "made";
  fs::create_directories(made);
  MakeTable(made, {}, {}, false);
  const std::string emptyTable = FileBytes(made / "T.DBF");
  const std::string emptyMemo = FileBytes(made / "T.FPT");
  const fs::path withRow = dir / "withRow";
  fs::create_directories(withRow);
  MakeTable(withRow, {}, {R("a", 'Y', 1, "a text")}, false);
  const std::string tableWithRow = FileBytes(withRow / "T.DBF");
  const std::string memoWithText = FileBytes(withRow / "T.FPT");
  ASSERT_EQ(emptyMemo.size(), 512u);
  ASSERT_GT(memoWithText.size(), 512u);
  const std::string gone = std::to_string(GonePid());
  struct Case {
    const char* name;
    const std::string* memo;
    std::string temporary;  // its name; empty: none
    const std::string* table;
    bool writerAtWork;
    bool removed;
  };
  const Case cases[] = {
      {"the stopped create's own", &emptyMemo, "T.DBF." + gone + ".3.tmp$", &emptyTable, false, true},
      {"the stopped create's own, named in lower case", &emptyMemo, "t.dbf." + gone + ".0.tmp$", &emptyTable, false, true},
      {"a memo file that holds a text", &memoWithText, "T.DBF." + gone + ".3.tmp$", &emptyTable, false, false},
      {"no temporary table", &emptyMemo, "", nullptr, false, false},
      {"a temporary table whose writer is at work", &emptyMemo, "", &emptyTable, true, false},
      {"a temporary table with a row", &emptyMemo, "T.DBF." + gone + ".3.tmp$", &tableWithRow, false, false},
      {"a temporary of another table", &emptyMemo, "TX.DBF." + gone + ".3.tmp$", &emptyTable, false, false},
      {"a temporary that is not a table", &emptyMemo, "T.DBF." + gone + ".3.tmp$", &emptyMemo, false, false},
  };
  for (const Case& k : cases) {
    const fs::path folder = dir / "case";
    fs::remove_all(folder);
    fs::create_directories(folder);
    testing::WriteBytes(folder / "T.FPT", *k.memo);
    if (!k.temporary.empty()) testing::WriteBytes(folder / k.temporary, *k.table);
    pid_t writer = 0;
    if (k.writerAtWork) {
      writer = ::fork();
      if (writer == 0) {
        NewFile4 table(folder / "T.DBF");
        if (!table.Open() || !table.Write(0, *k.table)) ::_exit(2);
        testing::WriteBytes(folder / "ready", "x");
        ::pause();
        ::_exit(0);
      }
      for (int i = 0; i < 4000 && !fs::exists(folder / "ready"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Code4 c;
    c.errorSink = [](int, const std::string&) {};
    Data4* d = d4create(c, (folder / "T").string(), Fields(), {});
    EXPECT_EQ(d != nullptr, k.removed) << k.name;
    if (d != nullptr) {
      EXPECT_EQ(Scan(d), State{}) << k.name;
      d4close(d);
    } else {
      EXPECT_EQ(c.errorCode, e4create) << k.name;
      EXPECT_EQ(FileBytes(folder / "T.FPT"), *k.memo) << k.name;
    }
    if (writer > 0) {
      ::kill(writer, SIGKILL);
      ::waitpid(writer, nullptr, 0);
    }
  }
}

// i4create, the table layer's own repair of a damaged index: a stop inside it left every tag
// empty and the index unmarked, so that every seek answered past the end.
TEST(CrashCases, AnIndexCreateNeverLeavesEmptyTagsBehind) {
  Workload w{"CreateEmpty", TenRows(), true, {}};
  w.tags = &FilteredTags();
  w.steps = {CreateIndex(*w.tags)};
  const auto failures = Sweep(w, kWriteThrough, {Fault4::kStop});
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

// Buffered tables: the rows reached the table file before their memo blocks reached the memo
// file, so that a stop between the two left rows pointing past its end, and the next memo
// written took those blocks: one row answered another row's memo.
TEST(CrashCases, BufferedMemoBlocksReachTheFileBeforeTheRowsThatPointToThem) {
  Workload w{"MemoBeforeRow", TenRows(), false, {}};
  w.steps = {Append(R("m1", 'N', 1, Text(11, 200))), Append(R("m2", 'N', 2, Text(12, 90))),
             Update(1, "memo that grows", [](Row& r) { r.memo = Text(13, 500); }), Flush()};
  const auto failures = Sweep(w, kBuffered, {Fault4::kStop, Fault4::kFailFrom});
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

// Buffered appends of long memo texts: the memo file writes its complete pages back early, while
// the rows that point to them are still held back.
TEST(CrashCases, MemoPagesWrittenBackEarlyLeaveTheRowsAsBeforeOrAfter) {
  Workload w{"EarlyMemo", TenRows(), false, {}};
  for (int i = 0; i < 6; ++i) {
    w.steps.push_back(Append(R("e" + std::to_string(i), 'N', i, Text(20 + i, 70000))));
  }
  w.steps.push_back(Flush());
  const auto failures = Sweep(w, kBuffered, kAllModes);
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

// Buffered tables: a memo text rewritten in place (the row's one change, the same length) over
// blocks already in the memo file was held in pages of the memo file, and a text that crosses
// the edge of two pages reached the file in two write calls at the write-back: a stop between
// them left the row pointing to a text half new and half old. Written in one call, it is old or
// new.
TEST(CrashCases, AMemoRewrittenInPlaceOverTheFileReachesItInOneWrite) {
  Workload w{"MemoInPlace", TenRows(), false, {}};
  w.initial[0].memo = Text(40, 70000);  // from the first block on: past the edge of the first page
  w.steps = {Update(1, "memo rewritten in place", [](Row& r) { r.memo = Text(41, 70000); }), Flush()};
  const auto failures = Sweep(w, kBuffered, {Fault4::kStop, Fault4::kKill});
  EXPECT_TRUE(failures.empty()) << Summary(failures);
}

// Rows as long as a certificate's, every one rewritten as a processing run rewrites them (a flag at
// each end of the row and a memo), held back in memory and written back in pages: the row that
// spans the edge of two pages was written by two calls, and a stop between them left it half new
// and half old, read without an error. Now every row is before or after, and a reopened table that
// was stopped in the middle of a write-back says so, once.
TEST(CrashCases, AHeldBackRowThatSpansTwoPagesReachesTheFileWhole) {
  plox::TestFolder dir;
  const fs::path fixture = dir / "fixture";
  fs::create_directories(fixture);
  const std::vector<Field4Info> fields = {
      {"A", 'C', 1, 0}, {"K", 'C', 6, 0}, {"W", 'C', 770, 0}, {"Z", 'C', 1, 0}, {"M", 'M', 10, 0}};
  constexpr long kRows = 1500;  // past a megabyte: written back once during the run, once at the close
  {
    Code4 c;
    c.errorSink = [](int, const std::string&) {};
    Data4* d = d4create(c, (fixture / "T").string(), fields, {{"KEY", "K", "", 0, false}});
    ASSERT_NE(d, nullptr);
    for (long n = 1; n <= kRows; ++n) {
      ASSERT_EQ(d4appendStart(d), 0);
      f4assign(d4field(d, "A"), "b");
      f4assign(d4field(d, "K"), std::to_string(n));
      f4assign(d4field(d, "W"), std::string(770, static_cast<char>('a' + n % 26)));
      f4assign(d4field(d, "Z"), "b");
      ASSERT_EQ(d4append(d), 0);
    }
    ASSERT_EQ(d4close(d), 0);
  }
  auto run = [&](const fs::path& folder) {
    Code4 c;
    Apply(c, kBuffered);
    c.optimizeMemory = 2 << 20;
    Data4* d = d4open(c, (folder / "T").string());
    if (d == nullptr) return 1;
    code4optAll(c);
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      f4assign(d4field(d, "A"), "a");
      f4assign(d4field(d, "Z"), "a");
      f4memoAssign(d4field(d, "M"), "coded " + std::to_string(d4recNo(d)));
    }
    return d4close(d) == 0 ? 0 : 2;
  };
  const fs::path dry = dir / "dry";
  CopyFolder(fixture, dry);
  fault4Arm(0, Fault4::kNone);
  ASSERT_EQ(run(dry), 0);
  const long points = fault4Points();
  fs::remove_all(dry);

  std::vector<std::string> failures;
  long interrupted = 0;
  for (long k : PointsToTry(points)) {
    const fs::path folder = dir / ("run" + std::to_string(k));
    CopyFolder(fixture, folder);
    const int rc = InChild([&] {
      fault4Arm(k, Fault4::kStop);
      return run(folder);
    });
    const std::string at = "stop at point " + std::to_string(k) + " of " + std::to_string(points) + ": ";
    if (rc != fault4StopExit && rc != 0) failures.push_back(at + "the child ended with " + std::to_string(rc));
    Code4 c;
    c.autoOpen = 0;
    c.errorSink = [](int, const std::string&) {};
    Data4* d = d4open(c, (folder / "T").string());
    if (d == nullptr) {
      failures.push_back(at + "the table does not open");
      continue;
    }
    const bool said = d4openFindings(d).interrupted;
    long before = 0, after = 0;
    for (long n = 1; n <= d4recCount(d); ++n) {
      d4go(d, n);
      const std::string a = f4str(d4field(d, "A")), z = f4str(d4field(d, "Z")), m = f4memoStr(d4field(d, "M"));
      if (a == "b" && z == "b" && m.empty()) {
        ++before;
      } else if (a == "a" && z == "a" && m == "coded " + std::to_string(n)) {
        ++after;
      } else {
        failures.push_back(at + "row " + std::to_string(n) + " reads A=" + a + " Z=" + z + " M=\"" + m + "\"");
      }
    }
    if (before + after != kRows) failures.push_back(at + std::to_string(d4recCount(d)) + " rows");
    if (before > 0 && after > 0 && !said) failures.push_back(at + "half the rows were written back, and the open says nothing");
    interrupted += said ? 1 : 0;
    d4close(d);
    d = d4open(c, (folder / "T").string());
    if (d != nullptr && d4openFindings(d).interrupted) failures.push_back(at + "the second open says it again");
    d4close(d);
    fs::remove_all(folder);
  }
  EXPECT_TRUE(failures.empty()) << Summary(failures);
  EXPECT_GT(interrupted, 0);
}

// A table created with tags under buffered settings carried its index flag only in memory until
// its first flush: stopped before that, it reopened without its index.
TEST(CrashCases, ATableCreatedWithTagsCarriesItsIndexFlagOnDisk) {
  plox::TestFolder dir;
  const std::string name = (dir / "FLAGGED").string();
  const int rc = InChild([&] {
    Code4 c;
    Apply(c, kBuffered);
    Data4* d = d4create(c, name, Fields(), ThreeTags());
    if (d == nullptr) return 1;
    fault4Arm(1, Fault4::kStop);
    AppendRow(d, R("a", 'Y', 1, "x"));
    d4flush(d);
    return 2;
  });
  ASSERT_EQ(rc, fault4StopExit);
  Code4 c;
  c.errorSink = [](int, const std::string&) {};
  Data4* d = d4open(c, name);
  ASSERT_NE(d, nullptr) << c.errorCode;
  EXPECT_NE(d->index, nullptr);
  EXPECT_EQ(FileBytes(dir / "FLAGGED.DBF")[28] & 0x01, 0x01);
}

// A flush wrote the rows and memo texts but not the index, which kept the mark of changes not yet
// written: a program killed after its last save (by kill -9, or by SIGTERM as at a logout) left a
// batch whose next open found its index damaged and built it again. The flush writes the index
// too now, so that such a program leaves nothing to repair.
TEST(CrashCases, AProgramKilledAfterAFlushLeavesNothingToRepair) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    plox::TestFolder dir;
    MakeTable(dir.path(), ThreeTags(), TenRows(), false);
    Workload w{"Saves", TenRows(), false, {}};
    w.steps = {Update(3, "new key and text", [](Row& r) { r.key = "moved"; r.memo = Text(70, 300); }),
               Update(4, "deleted", [](Row& r) { r.deleted = true; }), Append(R("n", 'Y', 6, "a new row's text")),
               Update(6, "a text alone", [](Row& r) { r.memo = "only the text"; }), Flush()};
    State want = w.initial;
    for (const Step& step : w.steps) step.model(want);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Code4 c;
      Apply(c, kBuffered);
      Data4* d = d4open(c, (dir / "T").string());
      if (d == nullptr) ::_exit(2);
      code4optAll(c);
      for (const Step& step : w.steps) step.engine(d);
      ::kill(::getpid(), signal);  // some time after the save, with nothing written since
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    Code4 c;
    c.errorSink = [](int, const std::string&) {};
    Data4* d = d4open(c, (dir / "T").string());  // with its index
    ASSERT_NE(d, nullptr) << "signal " << signal << ": the index does not open (" << c.errorCode << ")";
    EXPECT_FALSE(d4openFindings(d).Any()) << signal;
    EXPECT_EQ(Scan(d), want) << signal;
    EXPECT_EQ(CheckTags(d, ThreeTags(), want), "") << signal;
    d4close(d);
  }
}

// Two programs writing one table shared with its index open: each kept its own copy of the index
// and the last to close wrote it over the other's, so that keys were lost with no error. Here the
// second waits until it may write; both programs' keys are in the index, as our walk, index_dump
// (libdbd-xbase-perl) and python3-dbf read it.
TEST(CrashCases, TwoSharedWritersLoseNoKey) {
  plox::TestFolder dir;
  MakeTable(dir.path(), FilteredTags(), {}, false);
  const std::string name = (dir / "T").string();
  auto waitFor = [](const fs::path& p) {
    for (int i = 0; i < 4000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fs::exists(p);
  };
  auto touch = [](const fs::path& p) { testing::WriteBytes(p, "x"); };
  // A writer appends 250 keys with its prefix. The first waits, once open, until the second has
  // tried to open the table; the second tries again while it is refused as locked (or, once the
  // first has marked its index, damaged).
  auto writer = [&](char prefix, bool first) -> int {
    Code4 c;
    c.exclusive = 0;
    c.errorSink = [](int, const std::string&) {};
    if (!first && !waitFor(dir / "first.open")) return 10;
    Data4* d = nullptr;
    for (int attempt = 0; attempt < 4000 && d == nullptr; ++attempt) {
      c.errorCode = 0;
      d = d4open(c, name);
      if (!first && attempt == 0) touch(dir / "second.tried");
      if (d == nullptr && c.errorCode != r4locked) return 100 + c.errorCode;
      if (d == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (d == nullptr) return 12;
    if (first) touch(dir / "first.open");
    for (int i = 0; i < 250; ++i) {
      if (first && i == 0 && !waitFor(dir / "second.tried")) return 13;
      char key[8];
      std::snprintf(key, sizeof key, "%c%03d", prefix, i);
      if (AppendRow(d, R(key, i % 2 ? 'Y' : 'N', i, "")) != 0) return 14;
    }
    return d4close(d) == 0 ? 0 : 15;
  };
  const pid_t a = ::fork();
  if (a == 0) ::_exit(writer('a', true));
  const pid_t b = ::fork();
  if (b == 0) ::_exit(writer('b', false));
  int sa = 0, sb = 0;
  ASSERT_EQ(::waitpid(a, &sa, 0), a);
  ASSERT_EQ(::waitpid(b, &sb, 0), b);
  ASSERT_TRUE(WIFEXITED(sa) && WIFEXITED(sb));
  ASSERT_EQ(WEXITSTATUS(sa), 0);
  ASSERT_EQ(WEXITSTATUS(sb), 0);

  Code4 c;
  c.errorSink = [](int, const std::string&) {};
  Data4* d = d4open(c, name);
  ASSERT_NE(d, nullptr) << c.errorCode;
  const State rows = Scan(d);
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(CheckTags(d, FilteredTags(), rows), "");
  std::vector<std::string> keys;
  for (const Row& r : rows) keys.push_back(r.key);
  std::sort(keys.begin(), keys.end());
  d4close(d);

  if (const auto dump = cdxtest::FindIndexDump()) {
    const auto theirs = cdxtest::IndexDump(*dump, dir / "T.CDX", "LIVE", "char");
    ASSERT_TRUE(theirs.has_value());
    std::vector<std::string> dumped;
    for (const auto& [key, rec] : *theirs) dumped.push_back(key);
    EXPECT_EQ(dumped, keys) << "index_dump";
  }
  if (::access(kPython, X_OK) == 0) {
    testing::WriteBytes(dir / "keys.py",
                        "import sys\n"
                        "try:\n    import dbf\nexcept ImportError:\n    sys.exit(3)\n"
                        "t = dbf.Table(sys.argv[1])\nt.open(dbf.READ_ONLY)\n"
                        "for k in sorted(r.k.rstrip() for r in t):\n    print(k)\n"
                        "t.close()\n");
    const int rc = testing::RunProgram({kPython, (dir / "keys.py").string(), (dir / "T.DBF").string()}, dir / "keys.out");
    if (rc != 3) {
      ASSERT_EQ(rc, 0);
      std::string expected;
      for (const std::string& k : keys) expected += k + "\n";
      EXPECT_EQ(FileBytes(dir / "keys.out"), expected) << "python3-dbf";
    }
  }
}

}  // namespace
}  // namespace xbase
