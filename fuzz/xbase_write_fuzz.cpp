// Reader: common/xbase/d4data.cpp common/xbase/d4row.cpp common/xbase/file4.cpp common/xbase/m4memo.cpp common/xbase/i4index.cpp
// libFuzzer target for the engine's write paths over damaged tables: a small sound table (DBF,
// FPT and CDX made by the engine) is patched where the input says, opened as the input says
// (buffered or not, exclusive or shared, a small memory limit, the index or not, a leaf budget
// of the index of 1, 2 or 4 leaves, so that its leaves are written back, let go and read back
// between the operations, or the default one), changed by a
// script of appends, updates, memo rewrites, deletes, recalls, packs, zaps, reindexes, flushes and
// seeks, optionally with one I/O point of the file layer failing, closed and opened again.
//
// Besides never crashing: an index that matched the rows before the script (after a reindex when
// it did not) matches them after it, or reports itself damaged and matches once rebuilt.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/index4.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"

namespace {

namespace fs = std::filesystem;

void Require(bool ok) {
  if (!ok) std::abort();
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Fixture {
  plox::TestFolder temp;
  fs::path folder = temp.path();
  std::string files[3];  // DBF, FPT, CDX

  Fixture() {
    xbase::Code4 c;
    c.errorSink = [](int, const std::string&) {};
    xbase::Data4* d = xbase::d4create(
        c, (folder / "W").string(), {{"K", 'C', 8, 0}, {"N", 'N', 6, 0}, {"F", 'L', 1, 0}, {"M", 'M', 10, 0}},
        {{"LIVE", "K", ".NOT.DELETED()", xbase::r4uniqueContinue, false},
         {"NUM", "N", "", 0, true},
         {"FLAG", "UPPER(K)", "F", 0, false}});
    Require(d != nullptr);
    for (int i = 0; i < 20; ++i) {
      xbase::d4appendStart(d);
      xbase::f4assign(xbase::d4field(d, "K"), "k" + std::to_string((i * 7) % 13));
      xbase::f4assignLong(xbase::d4field(d, "N"), (i * 37) % 101);
      xbase::f4assign(xbase::d4field(d, "F"), i % 3 == 0 ? "T" : "F");
      xbase::f4memoAssign(xbase::d4field(d, "M"), std::string(static_cast<size_t>(i * 11), static_cast<char>('a' + i)));
      if (i % 5 == 4) xbase::d4delete(d);
      xbase::d4append(d);
    }
    Require(xbase::d4close(d) == 0);
    files[0] = Read(folder / "W.DBF");
    files[1] = Read(folder / "W.FPT");
    files[2] = Read(folder / "W.CDX");
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// Every tag against a fresh build from the rows: false when an entry differs.
bool TagsMatchRows(xbase::Data4* d) {
  if (!d->index) return true;
  for (const auto& t : d->index->tags) {
    std::vector<std::pair<std::string, uint32_t>> want;
    xbase::RowScanner rows(*d);
    std::string key;
    for (long n = 1; n <= d->recCount; ++n) {
      const std::string_view image = rows.Row(n);
      if (image.empty()) return false;
      const xbase::RowImage row(*d, image);
      if (t->EntryOf(row, &key)) want.emplace_back(key, static_cast<uint32_t>(n));
    }
    const bool descending = t->cdx->Descending();
    std::stable_sort(want.begin(), want.end(), [descending](const auto& a, const auto& b) {
      if (a.first != b.first) return descending ? a.first > b.first : a.first < b.first;
      return a.second < b.second;
    });
    if (t->Unique()) {
      want.erase(std::unique(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 want.end());
    }
    std::vector<std::pair<std::string, uint32_t>> have;
    xbase::CdxCursor walk(*t->cdx);
    for (bool on = walk.First(); on; on = walk.Next()) have.emplace_back(std::string(walk.Key()), walk.RecNo());
    if (have != want) return false;
  }
  return true;
}

void Walk(xbase::Data4* d) {
  for (xbase::Tag4* t = xbase::d4tagNext(d, nullptr); t != nullptr; t = xbase::d4tagNext(d, t)) {
    xbase::d4tagSelect(d, t);
    int steps = 0;
    for (int rc = xbase::d4top(d); rc == 0 && steps < 200; rc = xbase::d4skip(d, 1), ++steps) xbase::f4memoStr(xbase::d4field(d, "M"));
    for (int rc = xbase::d4bottom(d); rc == 0 && steps < 400; rc = xbase::d4skip(d, -1), ++steps) {
    }
  }
  xbase::d4tagSelect(d, nullptr);
}

// Opens the table; with a damaged index, opens it without and rebuilds it. Null when the table
// does not open at all.
xbase::Data4* OpenTable(xbase::Code4& c, const fs::path& folder, bool* rebuilt) {
  *rebuilt = false;
  c.errorCode = 0;
  c.autoOpen = 1;
  xbase::Data4* d = xbase::d4open(c, (folder / "W").string());
  if (d != nullptr) return d;
  c.errorCode = 0;
  c.autoOpen = 0;
  d = xbase::d4open(c, (folder / "W").string());
  if (d == nullptr) return nullptr;
  *rebuilt = true;
  c.errorCode = 0;
  if (xbase::d4reindex(d) != 0) xbase::code4errorCode(c, 0);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Fixture& f = Data();
  const uint8_t mode = data[0];
  const uint8_t faultAt = data[1];
  size_t patches = data[2] % 32;
  data += 3;
  size -= 3;
  std::string files[3] = {f.files[0], f.files[1], f.files[2]};
  for (; patches > 0 && size >= 4; --patches, data += 4, size -= 4) {
    std::string& target = files[data[0] % 3];
    if (target.empty()) continue;  // cut to nothing by an earlier patch
    const size_t at = (static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8) % target.size();
    if (data[0] / 3 % 4 == 3) {
      target.resize(at);  // cut short
    } else {
      target[at] = static_cast<char>(data[3]);
    }
  }
  const fs::path folder = f.folder / "run";
  fs::remove_all(folder);
  fs::create_directories(folder);
  Write(folder / "W.DBF", files[0]);
  Write(folder / "W.FPT", files[1]);
  Write(folder / "W.CDX", files[2]);

  xbase::Code4 c;
  c.errorSink = [](int, const std::string&) {};
  c.optimize = mode & 1;
  c.optimizeWrite = (mode >> 1) & 1;
  c.optimizeMemory = (mode & 4) ? 0 : int64_t(16) << 20;  // 0: the least the engine keeps
  c.exclusive = (mode >> 3) & 1;
  static const int leaves[4] = {xbase::Code4().indexLeaves, 1, 2, 4};  // by mode bits 6 and 7
  c.indexLeaves = leaves[(mode >> 6) & 3];
  c.safety = 0;
  bool rebuilt = false;
  xbase::Data4* d = OpenTable(c, folder, &rebuilt);
  if (d == nullptr) return 0;
  xbase::code4optAll(c);
  // An index that does not match its rows (a damage the open cannot see) is rebuilt first.
  if (d->index && !TagsMatchRows(d)) {
    c.errorCode = 0;
    xbase::d4reindex(d);
  }
  const bool sound = d->index != nullptr && TagsMatchRows(d);
  const bool faulty = (mode & 16) != 0;
  if (faulty) xbase::fault4Arm(1 + faultAt, (mode & 32) ? xbase::Fault4::kFailFrom : xbase::Fault4::kFail);

  xbase::Field4* k = xbase::d4field(d, "K");
  xbase::Field4* n = xbase::d4field(d, "N");
  xbase::Field4* fl = xbase::d4field(d, "F");
  xbase::Field4* m = xbase::d4field(d, "M");
  for (size_t i = 0; i < size && i < 64; ++i) {
    const int op = data[i] % 12;
    const int arg = data[i] / 12;
    switch (op) {
      case 0:
        if (xbase::d4appendStart(d, arg & 1) == 0) {
          if (k != nullptr) xbase::f4assign(k, "a" + std::to_string(arg));
          if (m != nullptr) xbase::f4memoAssign(m, std::string(static_cast<size_t>(arg * 13), 'm'));
          xbase::d4append(d);
        }
        break;
      case 1:
        if (xbase::d4go(d, 1 + arg % std::max<long>(1, xbase::d4recCount(d))) == 0 && k != nullptr) {
          xbase::f4assign(k, "u" + std::to_string(arg % 7));
        }
        break;
      case 2:
        if (xbase::d4go(d, 1 + arg % std::max<long>(1, xbase::d4recCount(d))) == 0 && m != nullptr) {
          xbase::f4memoAssign(m, std::string(static_cast<size_t>(arg * 29), static_cast<char>('A' + arg % 26)));
        }
        break;
      case 3:
        if (xbase::d4go(d, 1 + arg % std::max<long>(1, xbase::d4recCount(d))) == 0) xbase::d4delete(d);
        break;
      case 4:
        if (xbase::d4go(d, 1 + arg % std::max<long>(1, xbase::d4recCount(d))) == 0) xbase::d4recall(d);
        break;
      case 5:
        if (xbase::d4go(d, 1 + arg % std::max<long>(1, xbase::d4recCount(d))) == 0) {
          if (n != nullptr) xbase::f4assignLong(n, arg * 3 - 20);
          if (fl != nullptr) xbase::f4assign(fl, arg & 1 ? "T" : "F");
        }
        break;
      case 6: xbase::d4pack(d); break;
      case 7:
        if (arg % 4 == 0) xbase::d4zap(d);
        break;
      case 8: xbase::d4reindex(d); break;
      case 9: xbase::d4flush(d); break;
      case 10: xbase::d4seek(d, "k" + std::to_string(arg % 13)); break;
      default: Walk(d); break;
    }
  }
  xbase::d4close(d);
  xbase::fault4Disarm();

  // Reopened, the index still matches the rows, or reports itself damaged and is rebuilt to.
  xbase::Code4 again;
  again.errorSink = [](int, const std::string&) {};
  again.exclusive = 1;
  again.safety = 0;
  xbase::Data4* e = OpenTable(again, folder, &rebuilt);
  if (sound && !faulty) Require(e != nullptr && !rebuilt);
  if (e == nullptr) return 0;
  if (sound) Require(TagsMatchRows(e));
  Walk(e);
  xbase::d4close(e);
  return 0;
}
