// libFuzzer target for a table's index as the engine opens it with the table: whatever the CDX
// bytes beside a small table, d4open either refuses them or gives a table whose tags can be
// walked both ways, sought, and kept through row changes, appends, deletes and a pack without a
// crash; an index whose keys do not match the rows is reported (e4index), never followed out of
// the table.
//
// The table has the fields of FoxPro's rooms table (ROOMNAME C 10, FACILITY C 10) and as many rows
// (42), so that its rooms.cdx (common/xbase/testdata/foreign) is a seed that opens; its keys are
// not those of these rows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"

namespace {

namespace fs = std::filesystem;

void Require(bool ok) {
  if (!ok) std::abort();
}

struct Fixture {
  plox::TestFolder temp;
  fs::path folder = temp.path();
  std::string dbf;  // the table's bytes, put back before each input

  Fixture() {
    xbase::Code4 c;
    c.errorSink = [](int, const std::string&) {};
    xbase::Data4* d = xbase::d4create(c, (folder / "ROOMS").string(),
                                      {{"ROOMNAME", 'C', 10, 0}, {"FACILITY", 'C', 10, 0}},
                                      {{"ROOMNAME", "roomname", "", 0, false}});
    Require(d != nullptr);
    const char* facilities[] = {"Audio", "Main", "Film", "MAIN  "};
    for (int i = 0; i < 42; ++i) {
      xbase::d4appendStart(d);
      xbase::f4assign(xbase::d4field(d, "ROOMNAME"), "Room " + std::to_string((i * 17) % 42));
      xbase::f4assign(xbase::d4field(d, "FACILITY"), facilities[i % 4]);
      xbase::d4append(d);
    }
    Require(xbase::d4close(d) == 0);
    std::ifstream in(folder / "ROOMS.DBF", std::ios::binary);
    dbf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Walk(xbase::Data4* d) {
  long rows = xbase::d4recCount(d);
  long seen = 0;
  for (int rc = xbase::d4top(d); rc == 0; rc = xbase::d4skip(d, 1)) {
    Require(xbase::d4recNo(d) >= 1 && xbase::d4recNo(d) <= rows);
    Require(++seen <= rows);
  }
  seen = 0;
  for (int rc = xbase::d4bottom(d); rc == 0; rc = xbase::d4skip(d, -1)) Require(++seen <= rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  Write(fixture.folder / "ROOMS.DBF", fixture.dbf);
  Write(fixture.folder / "ROOMS.CDX", std::string_view(reinterpret_cast<const char*>(data), size));
  xbase::Code4 c;
  c.errorSink = [](int, const std::string&) {};
  c.exclusive = 1;
  xbase::Data4* d = xbase::d4open(c, (fixture.folder / "ROOMS").string());
  if (d == nullptr) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (xbase::Tag4* t = xbase::d4tagNext(d, nullptr); t != nullptr; t = xbase::d4tagNext(d, t)) {
    xbase::d4tagSelect(d, t);
    Walk(d);
    for (size_t i = 0; i < 4 && i < size; ++i) {
      xbase::d4seek(d, bytes.substr((i * 97) % size, 1 + i * 3));
      xbase::d4seekNext(d, bytes.substr((i * 31) % size, 2));
      xbase::d4skip(d, -1);
    }
    // Changes through the tag: a key, a delete, an append, each stored by a move.
    if (xbase::d4top(d) == 0) {
      xbase::f4assign(xbase::d4field(d, "ROOMNAME"), bytes.substr(0, 10));
      xbase::d4skip(d, 1);
      xbase::d4delete(d);
      xbase::d4skip(d, 1);
    }
    xbase::d4appendStart(d);
    xbase::f4assign(xbase::d4field(d, "FACILITY"), bytes.substr(size / 2));
    xbase::d4append(d);
    Walk(d);
  }
  xbase::d4tagSelect(d, xbase::d4tagDefault(d));
  xbase::d4pack(d);
  Walk(d);
  xbase::d4close(d);
  return 0;
}
