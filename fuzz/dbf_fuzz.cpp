// libFuzzer target for the DBF and FPT readers of the xBase engine. The input is split into a
// table file and a memo file; the table is opened (buffered or not), every field and memo of every
// row is read, and a few changes are stored, so that the writers meet damaged files too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"

namespace {

std::filesystem::path Folder() {
  static const plox::TestFolder folder;
  return folder.path();
}

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t mode = data[0];
  size_t dbfSize = (static_cast<size_t>(data[1]) << 8 | data[2]);
  data += 3;
  size -= 3;
  if (dbfSize > size) dbfSize = size;

  // The header reader alone.
  xbase::TableLayout layout;
  std::string why;
  xbase::ParseTableHeader(std::string_view(reinterpret_cast<const char*>(data), dbfSize), dbfSize,
                          &layout, &why);

  const std::filesystem::path dbf = Folder() / "F.DBF";
  Write(dbf, data, dbfSize);
  Write(Folder() / "F.FPT", data + dbfSize, size - dbfSize);

  xbase::Code4 c;
  c.offError = 1;
  c.exclusive = 1;
  c.optimize = mode & 1;
  c.optimizeWrite = (mode >> 1) & 1;
  xbase::Data4* d = xbase::d4open(c, dbf.string());
  if (d == nullptr) return 0;
  long rows = 0;
  for (int rc = xbase::d4top(d); rc == 0 && rows < 2000; rc = xbase::d4skip(d, 1), ++rows) {
    for (int j = 1; j <= xbase::d4numFields(d); ++j) {
      xbase::Field4* f = xbase::d4fieldJ(d, j);
      xbase::f4str(f);
      xbase::f4long(f);
      xbase::f4double(f);
      xbase::f4true(f);
      xbase::f4memoStr(f);
      d->FieldRaw(j - 1);
    }
    xbase::d4deleted(d);
  }
  if (mode & 4) {
    // Changes over the damaged files: a memo rewrite, an append, a delete and a pack.
    if (xbase::d4top(d) == 0) {
      for (int j = 1; j <= xbase::d4numFields(d); ++j) {
        xbase::Field4* f = xbase::d4fieldJ(d, j);
        if (xbase::f4type(f) == 'M') xbase::f4memoAssign(f, std::string((mode >> 3) * 9u, 'm'));
      }
      xbase::d4delete(d);
    }
    if (xbase::d4appendStart(d, (mode >> 4) & 1) == 0) {
      xbase::d4blank(d);
      if (xbase::d4numFields(d) > 0) xbase::f4assign(xbase::d4fieldJ(d, 1), "fuzz");
      xbase::d4append(d);
    }
    if (mode & 8) xbase::d4pack(d);
  }
  xbase::d4close(d);
  return 0;
}
