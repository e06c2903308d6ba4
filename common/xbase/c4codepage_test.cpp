// Code pages: the DOS code pages convert to Windows-1252 and back one to one, and tables written
// in them by python3-dbf read in Windows-1252, take our rows and keys, and read back there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::Hex;
using testing::RightTrim;
using testing::RunProgram;
using testing::WriteBytes;

TEST(CodePages, DosCodePagesConvertOneToOneAndKeepTheirCharacters) {
  EXPECT_EQ(CodePage4::ForMark(0x00), nullptr);  // no mark
  EXPECT_EQ(CodePage4::ForMark(0x03), nullptr);  // Windows-1252 itself
  EXPECT_EQ(CodePage4::ForMark(0xC8), nullptr);  // a code page the suite does not convert
  struct Known {
    uint8_t mark;
    unsigned char stored;
    unsigned char windows;
  };
  const Known known[] = {
      {0x01, 0x82, 0xE9},  // é
      {0x01, 0xA5, 0xD1},  // Ñ
      {0x01, 0x9C, 0xA3},  // £
      {0x01, 0xE1, 0xDF},  // ß
      {0x01, 0xFF, 0xA0},  // no-break space
      {0x02, 0xB5, 0xC1},  // Á
      {0x02, 0x9D, 0xD8},  // Ø
      {0x02, 0xD5, 0x98},  // dotless i, which Windows-1252 lacks, takes a place left over
      {0x01, 0xC4, 0x97},  // and so does a box-drawing line
      {0x02, 0x41, 0x41},  // ASCII as it is
  };
  for (const Known& k : known) {
    const CodePage4* cp = CodePage4::ForMark(k.mark);
    ASSERT_NE(cp, nullptr);
    char c = static_cast<char>(k.stored);
    cp->ToWindows(&c, 1);
    EXPECT_EQ(static_cast<unsigned char>(c), k.windows) << int(k.mark) << " " << int(k.stored);
    cp->ToStored(&c, 1);
    EXPECT_EQ(static_cast<unsigned char>(c), k.stored);
  }
  for (uint8_t mark : {0x01, 0x02}) {
    const CodePage4* cp = CodePage4::ForMark(mark);
    std::set<unsigned char> seen;
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      cp->ToWindows(&c, 1);
      seen.insert(static_cast<unsigned char>(c));
      if (b < 0x80) {
        EXPECT_EQ(static_cast<unsigned char>(c), b);
      }
      cp->ToStored(&c, 1);
      EXPECT_EQ(static_cast<unsigned char>(c), b) << int(mark) << " " << b;
    }
    EXPECT_EQ(seen.size(), 256u);
  }
}

// Writes a FoxPro table in the given code page with python3-dbf ("write"), or prints its rows
// ("read"): name and memo as UTF-8, in hex.
const char kScript[] = R"PY(
import sys
try:
    import dbf
except ImportError:
    sys.exit(3)
path, cp, mode = sys.argv[1], sys.argv[2], sys.argv[3]
if mode == 'write':
    t = dbf.Table(path, 'name C(20); note M', dbf_type='fp', codepage=cp)
    t.open(dbf.READ_WRITE)
    t.append(('Caf\xe9 \xd1and\xfa', 'Stra\xdfe, \xa35, \xbd kilo'))
    t.append(('plain', ''))
    t.close()
else:
    t = dbf.Table(path)
    t.open(dbf.READ_ONLY)
    for r in t:
        print((r.name.rstrip() + '|' + (r.note or '')).encode('utf-8').hex())
    t.close()
)PY";

class CodePageTables : public ::testing::TestWithParam<std::pair<const char*, int>> {
 protected:
  plox::TestFolder dir;
  int Python(const std::string& table, const char* mode, std::string* out) {
    if (::access("/usr/bin/python3", X_OK) != 0) return 3;
    WriteBytes(dir / "cp.py", kScript);
    const int rc = RunProgram({"/usr/bin/python3", (dir / "cp.py").string(), table, GetParam().first, mode},
                              dir / "cp.out");
    *out = FileBytes(dir / "cp.out");
    return rc;
  }
};

TEST_P(CodePageTables, ATableInADosCodePageReadsAndIsWrittenInWindows1252) {
  const std::string table = (dir / "dos.dbf").string();
  std::string out;
  const int written = Python(table, "write", &out);
  if (written == 3) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_EQ(written, 0) << out;
  ASSERT_EQ(static_cast<unsigned char>(FileBytes(table)[29]), GetParam().second);
  EXPECT_NE(FileBytes(table).find("Caf\x82"), std::string::npos);  // é in both DOS code pages

  Code4 c;
  c.exclusive = 1;
  c.optimize = 1;
  c.optimizeWrite = 1;
  c.safety = 0;
  Data4* d = d4open(c, table);
  ASSERT_NE(d, nullptr) << c.errorCode;
  d4top(d);
  EXPECT_EQ(RightTrim(f4str(d4field(d, "NAME"))), "Caf\xE9 \xD1" "and\xFA");
  EXPECT_EQ(f4memoStr(d4field(d, "NOTE")), "Stra\xDF" "e, \xA3" "5, \xBD kilo");
  EXPECT_EQ(f4view(d4field(d, "NOTE")), "Stra\xDF" "e, \xA3" "5, \xBD kilo");
  // Keys are kept as the table stores its texts; a seek with a Windows-1252 text finds its row.
  ASSERT_NE(i4create(d, {}, {{"NAME", "UPPER(NAME)", "", 0, false}}), nullptr);
  EXPECT_EQ(d4seek(d, "CAF\xC9"), 0);
  EXPECT_EQ(d4recNo(d), 1);
  d4appendStart(d);
  f4assign(d4field(d, "NAME"), "Gar\xE7on \xC9t\xE9");
  f4memoAssign(d4field(d, "NOTE"), "\xBFQu\xE9?");
  ASSERT_EQ(d4append(d), 0);
  EXPECT_EQ(d4seek(d, "GAR\xC7ON"), 0);
  EXPECT_EQ(d4recNo(d), 3);
  ASSERT_EQ(d4close(d), 0);
  EXPECT_EQ(static_cast<unsigned char>(FileBytes(table)[29]), GetParam().second);

  // Reopened, the index is sound; python3-dbf reads our row in the table's code page.
  d = d4open(c, table);
  ASSERT_NE(d, nullptr) << c.errorCode;
  EXPECT_EQ(d4seek(d, "CAF\xC9 \xD1"), 0);
  EXPECT_EQ(d4recNo(d), 1);
  d4close(d);
  ASSERT_EQ(Python(table, "read", &out), 0) << out;
  EXPECT_EQ(out, Hex("Caf\xC3\xA9 \xC3\x91\x61nd\xC3\xBA|Stra\xC3\x9F" "e, \xC2\xA3" "5, \xC2\xBD kilo") + "\n" +
                     Hex("plain|") + "\n" + Hex("Gar\xC3\xA7on \xC3\x89t\xC3\xA9|\xC2\xBFQu\xC3\xA9?") + "\n");
}

INSTANTIATE_TEST_SUITE_P(DosCodePages, CodePageTables,
                         ::testing::Values(std::make_pair("cp437", 0x01), std::make_pair("cp850", 0x02)),
                         [](const auto& p) { return std::string(p.param.first); });

}  // namespace
}  // namespace xbase
