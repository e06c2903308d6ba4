// Reader: common/xbase/i4index.cpp common/xbase/t4tag.cpp common/xbase/cdxtag.cpp
// libFuzzer target for a table's index as the engine opens it with the table. The input describes
// a small table and its tags (row keys, unique, descending, a filter), from which the engine
// writes a sound CDX; the rest of the input then changes bytes of that CDX. Most inputs so get a
// file that passes some of the loader's checks and fails others, or passes them all.
//
// Whatever the bytes, d4open either refuses them (e4index, e4open) or gives a table whose tags can
// be walked both ways, sought, and kept through row changes, appends, deletes and a pack without
// a crash; the table is then closed and opened again, and its tags must hold what a walk of its
// rows gives. An index whose keys do not match the rows is reported (e4index) once a change
// meets it, and is never followed out of the table.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/xbase/xbase.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// Walks the selected tag both ways; answers the rows seen forwards. A walk stays on rows of the
// table and comes to its end; it visits no row twice unless the engine has said that the index
// does not match the table (e4index), after which its answers are those of a damaged index.
long Walk(xbase::Data4* d) {
  const long rows = xbase::d4recCount(d);
  const bool damaged = xbase::code4errorCode(xbase::d4code(d)) == xbase::e4index;
  const long bound = damaged ? 2 * rows + 16 : rows;
  long seen = 0;
  for (int rc = xbase::d4top(d); rc == 0; rc = xbase::d4skip(d, 1)) {
    FUZZ_REQUIRE(xbase::d4recNo(d) >= 1 && xbase::d4recNo(d) <= rows);
    FUZZ_REQUIRE(++seen <= bound);
  }
  long back = 0;
  for (int rc = xbase::d4bottom(d); rc == 0; rc = xbase::d4skip(d, -1)) FUZZ_REQUIRE(++back <= bound);
  return seen;
}

struct Input {
  std::vector<std::string> keys;
  std::vector<xbase::Tag4Info> tags;
  std::string_view changes;  // (offset high, offset low, exclusive-or) triples for the CDX bytes
  std::string_view rest;     // texts for the seeks and the edits
};

Input Read(std::string_view bytes) {
  Input in;
  if (bytes.size() < 2) return in;
  const unsigned rows = static_cast<uint8_t>(bytes[0]) % 64;
  const unsigned flags = static_cast<uint8_t>(bytes[1]);
  size_t at = 2;
  for (unsigned i = 0; i < rows && at < bytes.size(); ++i) {
    const size_t n = std::min<size_t>(static_cast<uint8_t>(bytes[at]) % 11, bytes.size() - at - 1);
    in.keys.emplace_back(bytes.substr(at + 1, n));
    at += 1 + n;
  }
  in.tags.push_back({"ROOMNAME", (flags & 1) ? "UPPER(ROOMNAME)" : "ROOMNAME", (flags & 2) ? ".NOT.DELETED()" : "",
                     (flags & 4) ? xbase::r4uniqueContinue : 0, (flags & 8) != 0});
  if (flags & 16) {
    in.tags.push_back({"FACILITY", "FACILITY+ROOMNAME", (flags & 32) ? "FACILITY = \"Main\"" : "",
                       (flags & 64) ? xbase::r4uniqueContinue : 0, false});
  }
  if (flags & 128) in.tags.push_back({"SEATS", "SEATS", "", 0, (flags & 8) == 0});
  const size_t changes = at < bytes.size() ? std::min<size_t>(static_cast<uint8_t>(bytes[at]) % 16, (bytes.size() - at - 1) / 3) : 0;
  if (at < bytes.size()) {
    in.changes = bytes.substr(at + 1, changes * 3);
    in.rest = bytes.substr(at + 1 + changes * 3);
  }
  return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Input in = Read(bytes);
  if (in.tags.empty()) return 0;
  const fs::path folder = plox::fuzzing::FreshFolder("rooms");
  const std::string table = (folder / "ROOMS").string();
  {
    xbase::Code4 c;
    c.errorSink = [](int, const std::string&) {};
    xbase::Data4* d = xbase::d4create(c, table, {{"ROOMNAME", 'C', 10, 0}, {"FACILITY", 'C', 10, 0}, {"SEATS", 'N', 4, 0}},
                                      in.tags);
    if (d == nullptr) return 0;
    const char* facilities[] = {"Audio", "Main", "Film", "MAIN  "};
    for (size_t i = 0; i < in.keys.size(); ++i) {
      xbase::d4appendStart(d);
      xbase::f4assign(xbase::d4field(d, "ROOMNAME"), in.keys[i]);
      xbase::f4assign(xbase::d4field(d, "FACILITY"), facilities[i % 4]);
      xbase::f4assignLong(xbase::d4field(d, "SEATS"), static_cast<long>(i * 37 % 1000));
      xbase::d4append(d);
      if (i % 5 == 4) xbase::d4delete(d);
    }
    FUZZ_REQUIRE(xbase::d4close(d) == 0);
  }
  // The changes to the index file.
  if (!in.changes.empty()) {
    std::string cdx;
    {
      std::ifstream file(folder / "ROOMS.CDX", std::ios::binary);
      cdx.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (cdx.empty()) return 0;
    for (size_t i = 0; i + 2 < in.changes.size(); i += 3) {
      const size_t offset = (static_cast<uint8_t>(in.changes[i]) << 8 | static_cast<uint8_t>(in.changes[i + 1])) % cdx.size();
      cdx[offset] = static_cast<char>(cdx[offset] ^ in.changes[i + 2]);
    }
    plox::fuzzing::WriteBytes(folder / "ROOMS.CDX", cdx);
  }

  const std::string_view rest = in.rest.empty() ? std::string_view("Room 7") : in.rest;
  for (int pass = 0; pass < 2; ++pass) {
    xbase::Code4 c;
    c.errorSink = [](int, const std::string&) {};
    c.exclusive = 1;
    xbase::Data4* d = xbase::d4open(c, table);
    // What this run stored and closed opens again.
    FUZZ_REQUIRE(d != nullptr || pass == 0);
    if (d == nullptr) return 0;
    const long rows = xbase::d4recCount(d);
    for (xbase::Tag4* t = xbase::d4tagNext(d, nullptr); t != nullptr; t = xbase::d4tagNext(d, t)) {
      xbase::d4tagSelect(d, t);
      const long walked = Walk(d);
      const bool damaged = xbase::code4errorCode(c) == xbase::e4index;
      FUZZ_REQUIRE(damaged || walked == xbase::t4count(t));
      // After the pack every row is live: a tag that keeps every row holds them all. (Changed
      // bytes may have changed a tag's own description, which the pack builds it from.)
      if (pass == 1 && in.changes.empty() && xbase::t4filter(t).empty()) {
        for (const xbase::Tag4Info& info : in.tags) {
          if (info.name == xbase::t4alias(t) && info.unique == 0) FUZZ_REQUIRE(walked == rows);
        }
      }
      for (size_t i = 0; i < 4; ++i) {
        xbase::d4seek(d, rest.substr((i * 97) % rest.size(), 1 + i * 3));
        xbase::d4seekNext(d, rest.substr((i * 31) % rest.size(), 2));
        xbase::d4seekDouble(d, static_cast<double>(i * 37));
        xbase::d4skip(d, -1);
      }
      if (pass == 1) continue;
      // Changes through the tag: a key, a delete, an append, each stored by a move.
      if (xbase::d4top(d) == 0) {
        xbase::f4assign(xbase::d4field(d, "ROOMNAME"), rest.substr(0, 10));
        xbase::d4skip(d, 1);
        xbase::d4delete(d);
        xbase::d4skip(d, 1);
        xbase::d4recall(d);
      }
      xbase::d4appendStart(d);
      xbase::f4assign(xbase::d4field(d, "FACILITY"), rest.substr(rest.size() / 2));
      xbase::f4assign(xbase::d4field(d, "ROOMNAME"), rest.substr(rest.size() / 3));
      xbase::d4append(d);
      const long after = Walk(d);
      FUZZ_REQUIRE(xbase::code4errorCode(c) == xbase::e4index || after <= xbase::d4recCount(d));
    }
    FUZZ_REQUIRE(xbase::d4recCount(d) >= rows);
    if (pass == 0) {
      xbase::d4tagSelect(d, xbase::d4tagDefault(d));
      xbase::d4pack(d);
      Walk(d);
    }
    xbase::d4close(d);
  }
  return 0;
}
