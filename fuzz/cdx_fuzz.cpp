// Reader: common/xbase/cdxfile.cpp common/xbase/cdxnode.cpp common/xbase/cdxkey.cpp common/xbase/cdxtag.cpp
// libFuzzer target for the CDX reader and writer: whatever the bytes, opening never crashes, loops
// or reads outside them; a file that opens is a sound tree that can be walked, sought, changed and
// laid out again, and the layout reads back with the same entries. The same bytes are then opened
// as a file on disk for writing: changed, written back in place, closed and opened again, they
// must hold what was written; and a tag rebuilt from its entries, written anew, must too. Opened
// for writing, the file holds as many leaves in memory as byte 11 (the low byte of the header's
// change counter, which is read as nothing else) says: with its bit 2 clear, 1 to 4 (its
// two low bits plus one), so that leaves are written back, let go and read back again between
// the operations; with it set, the default budget.
//
// Seeds: any CDX files (FoxPro's rooms.cdx in common/xbase/testdata/foreign, files the tests
// write).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/xbase/cdx.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::pair<std::string, uint32_t>> WalkAll(const xbase::CdxTag& tag) {
  std::vector<std::pair<std::string, uint32_t>> out;
  xbase::CdxCursor c(tag);
  for (bool on = c.First(); on; on = c.Next()) {
    out.emplace_back(std::string(c.Key()), c.RecNo());
    FUZZ_REQUIRE(out.size() <= tag.Count());
  }
  return out;
}

// 8-byte keys are read as numeric keys (their trailing pad is 0), all others as character keys.
char TypeOf(const xbase::CdxTagInfo& s) { return s.keyLength == 8 ? 'N' : 'C'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  xbase::CdxFile file;
  if (file.OpenImage(bytes, TypeOf) != 0) return 0;
  for (int t = 0; t < file.TagCount(); ++t) {
    xbase::CdxTag& tag = *file.TagAt(t);
    FUZZ_REQUIRE(tag.CheckStructure());
    const auto all = WalkAll(tag);
    FUZZ_REQUIRE(all.size() == tag.Count());
    size_t back = 0;
    xbase::CdxCursor c(tag);
    for (bool on = c.Last(); on; on = c.Prior()) FUZZ_REQUIRE(++back <= tag.Count());
    FUZZ_REQUIRE(back == tag.Count());
    // Seeks of keys taken from the input, whole and cut short.
    for (size_t i = 0; i < 8 && i < size; ++i) {
      const size_t at = (i * 131) % size;
      const std::string key(bytes.substr(at, static_cast<size_t>(tag.KeyLength()) - i % 3));
      xbase::CdxCursor s(tag);
      s.Seek(key);
    }
    if (!all.empty()) {
      FUZZ_REQUIRE(tag.Remove(all.front().first, all.front().second) == 0);
      FUZZ_REQUIRE(tag.Position(all.back().first, all.back().second) ==
              static_cast<long>(tag.Count()) - 1);
    }
    tag.Insert(std::string(static_cast<size_t>(tag.KeyLength()), 'M'), 4242);
    FUZZ_REQUIRE(tag.CheckStructure());
  }
  std::vector<std::vector<std::pair<std::string, uint32_t>>> before;
  for (int t = 0; t < file.TagCount(); ++t) before.push_back(WalkAll(*file.TagAt(t)));
  xbase::CdxFile again;
  FUZZ_REQUIRE(again.OpenImage(file.Image(), TypeOf) == 0);
  FUZZ_REQUIRE(again.TagCount() == file.TagCount());
  for (int t = 0; t < again.TagCount(); ++t)
    FUZZ_REQUIRE(WalkAll(*again.TagAt(t)) == before[static_cast<size_t>(t)]);

  // Written back on disk: the changes in place, then a rebuild of the first tag written anew.
  const std::filesystem::path path = plox::fuzzing::FreshFolder("cdx") / "F.CDX";
  plox::fuzzing::WriteBytes(path, bytes);
  std::vector<std::vector<std::pair<std::string, uint32_t>>> written;
  {
    xbase::CdxFile disk;
    const uint8_t leaves = size > 11 ? data[11] : 4;
    disk.SetLeafBudget((leaves & 4) != 0 ? xbase::CdxFile::kDefaultLeafBudget : 1 + (leaves & 3u));
    FUZZ_REQUIRE(disk.Open(path, false, TypeOf) == 0);
    FUZZ_REQUIRE(disk.MarkUnflushed() == 0);
    for (int t = 0; t < disk.TagCount(); ++t) {
      xbase::CdxTag& tag = *disk.TagAt(t);
      const auto all = WalkAll(tag);
      if (!all.empty()) FUZZ_REQUIRE(tag.Remove(all.back().first, all.back().second) == 0);
      for (uint32_t i = 0; i < 3; ++i) {
        const std::string key(bytes.substr((i * 53) % size, static_cast<size_t>(tag.KeyLength())));
        tag.Insert(tag.PadKey(key), 7000 + i);
      }
      FUZZ_REQUIRE(tag.CheckStructure());
    }
    if (disk.TagCount() > 0 && (size & 1) != 0) {
      xbase::CdxTag& tag = *disk.TagAt(0);
      xbase::CdxKeyList keys(tag.KeyLength());
      for (const auto& [key, recNo] : WalkAll(tag)) keys.Add(key, recNo);
      FUZZ_REQUIRE(tag.Build(keys) == 0);
    }
    for (int t = 0; t < disk.TagCount(); ++t) written.push_back(WalkAll(*disk.TagAt(t)));
    FUZZ_REQUIRE(disk.Close() == 0);
  }
  xbase::CdxFile reopened;
  FUZZ_REQUIRE(reopened.Open(path, true, TypeOf) == 0);
  FUZZ_REQUIRE(reopened.TagCount() == static_cast<int>(written.size()));
  for (int t = 0; t < reopened.TagCount(); ++t) {
    FUZZ_REQUIRE(reopened.TagAt(t)->CheckStructure());
    FUZZ_REQUIRE(WalkAll(*reopened.TagAt(t)) == written[static_cast<size_t>(t)]);
  }
  return 0;
}
