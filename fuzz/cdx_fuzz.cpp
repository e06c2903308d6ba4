// libFuzzer target for the CDX reader: whatever the bytes, opening never crashes, loops or reads
// outside them; a file that opens is a sound tree that can be walked, sought, changed and laid out
// again, and the layout reads back with the same entries.
//
// Seeds: any CDX files (FoxPro's rooms.cdx in common/xbase/testdata/foreign, files the tests
// write).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/xbase/cdx.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::pair<std::string, uint32_t>> WalkAll(const xbase::CdxTag& tag) {
  std::vector<std::pair<std::string, uint32_t>> out;
  xbase::CdxCursor c(tag);
  for (bool on = c.First(); on; on = c.Next()) {
    out.emplace_back(std::string(c.Key()), c.RecNo());
    Require(out.size() <= tag.Count());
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
    Require(tag.CheckStructure());
    const auto all = WalkAll(tag);
    Require(all.size() == tag.Count());
    size_t back = 0;
    xbase::CdxCursor c(tag);
    for (bool on = c.Last(); on; on = c.Prior()) Require(++back <= tag.Count());
    Require(back == tag.Count());
    // Seeks of keys taken from the input, whole and cut short.
    for (size_t i = 0; i < 8 && i < size; ++i) {
      const size_t at = (i * 131) % size;
      const std::string key(bytes.substr(at, static_cast<size_t>(tag.KeyLength()) - i % 3));
      xbase::CdxCursor s(tag);
      s.Seek(key);
    }
    if (!all.empty()) {
      Require(tag.Remove(all.front().first, all.front().second) == 0);
      Require(tag.Position(all.back().first, all.back().second) ==
              static_cast<long>(tag.Count()) - 1);
    }
    tag.Insert(std::string(static_cast<size_t>(tag.KeyLength()), 'M'), 4242);
    Require(tag.CheckStructure());
  }
  std::vector<std::vector<std::pair<std::string, uint32_t>>> before;
  for (int t = 0; t < file.TagCount(); ++t) before.push_back(WalkAll(*file.TagAt(t)));
  xbase::CdxFile again;
  Require(again.OpenImage(file.Image(), TypeOf) == 0);
  Require(again.TagCount() == file.TagCount());
  for (int t = 0; t < again.TagCount(); ++t)
    Require(WalkAll(*again.TagAt(t)) == before[static_cast<size_t>(t)]);
  return 0;
}
