// Independent readers agree with the engine: Debian's python3-dbf reads what we write and writes
// what we read; tables written by FoxPro itself read as dbf_dump (libdbd-xbase-perl) reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;
using testing::CertificateFields;
using testing::FileBytes;
using testing::Hex;
using testing::RightTrim;
using testing::RunProgram;
using testing::WriteBytes;

// The tests look for both programs at these fixed paths before running them and skip, not fail,
// where one is not installed.
const char kPython[] = "/usr/bin/python3";
const char kDbfDump[] = "/usr/bin/dbf_dump";

// Takes off blanks at both ends, so "    10" gives "10". A text of blanks alone gives an empty
// string, since substr may start at the very end.
std::string Trim(std::string s) {
  s = RightTrim(std::move(s));
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// getline drops each line's '\n' and adds no empty entry after the last one, so the result has one
// entry for each row printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Dumps every row: the deleted mark, then per field its value (texts and memos as hex of their
// Windows-1252 bytes, texts without trailing blanks; numbers as Python prints them; logicals
// T, F or ?). Exit code 3 when the dbf module is missing.
const char kDumpScript[] = R"PY(
import sys
try:
    import dbf
except ImportError:
    sys.exit(3)
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
for rec in table:
    out = ['*' if dbf.is_deleted(rec) else ' ']
    for name in table.field_names:
        value = rec[name]
        kind = table.field_info(name)[0]
        if kind in (ord('C'), ord('M'), 'C', 'M'):
            text = value or ''
            if kind in (ord('C'), 'C'):
                text = text.rstrip()
            out.append(text.encode('cp1252').hex())
        elif kind in (ord('L'), 'L'):
            out.append('?' if value is None else ('T' if value else 'F'))
        else:
            out.append(str(value))
    print('|'.join(out))
table.close()
)PY";

// Writes a FoxPro table with memos, then (with "check") checks the rows our engine added.
const char kWriteScript[] = R"PY(
import sys
try:
    import dbf
except ImportError:
    sys.exit(3)
path = sys.argv[1]
if sys.argv[2] == 'write':
    t = dbf.Table(path, 'name C(12); cnt N(6,0); amt N(9,2); ok L; note M; born D',
                  dbf_type='fp', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    t.append(('caf\xe9', 12, 3.25, True, 'short memo', dbf.Date(2021, 3, 4)))
    t.append(('gone', -5, -0.5, False, 'x' * 1000, None))
    t.append(('blank', 0, 0, None, '', None))
    dbf.delete(t[1])
    t.close()
else:
    t = dbf.Table(path)
    t.open(dbf.READ_ONLY)
    rows = [(r.name.rstrip(), r.cnt, r.note, dbf.is_deleted(r)) for r in t]
    t.close()
    want = [('caf\xe9', 12, 'rewritten by the engine, longer than before', False),
            ('gone', -5, 'x' * 1000, True),
            ('blank', 0, '', False),
            ('added', 77, 'n' * 300, False)]
    if rows != want:
        print(rows)
        sys.exit(1)
)PY";

// `dir` is declared before `c`, so it is destroyed after it: the folder object outlives the engine
// that has files open in it.
class ReadersTest : public ::testing::Test {
 protected:
  plox::TestFolder dir;
  Code4 c;

  // Runs a Python script of ours; skips the test when the reader is not there.
  bool RunPython(const char* script, const std::vector<std::string>& args, std::string* output) {
    // This return leaves lastExit as it was, so callers look at the answer first and at lastExit
    // only when it is true.
    if (::access(kPython, X_OK) != 0) return false;
    const fs::path scriptPath = dir / "reader.py";
    WriteBytes(scriptPath, script);
    std::vector<std::string> argv = {kPython, scriptPath.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path out = dir / "reader.out";
    const int rc = RunProgram(argv, out);
    *output = FileBytes(out);
    lastExit = rc;
    // Exit code 3 is the scripts' own sign that the import failed. Any other failure still answers
    // true, so that the caller's check of lastExit fails the test instead of skipping it. The
    // caller does the skipping, because GTEST_SKIP returns only from the function it stands in.
    return rc != 3;
  }
  int lastExit = 0;
};

TEST_F(ReadersTest, PythonDbfReadsEveryFieldMemoAndDeletedMarkWeWrite) {
  const std::vector<Field4Info> layout = CertificateFields();
  const std::string name = (dir / "CERT02").string();
  Data4* d = d4create(c, name, layout);
  ASSERT_NE(d, nullptr);
  // Lengths at the edges: nothing; 56 bytes, which with the 8-byte block header fill a 64-byte
  // block exactly; 65536, one more than 16 bits can count. The last text has bytes above 0x7F and
  // a line break, which must come back unchanged.
  const std::vector<std::string> memos = {"", "short", std::string(56, 'b'), std::string(200, 'c'),
                                          std::string(65536, 'd'), "caf\xE9 \x80 \xFF\r\nline two"};
  std::vector<std::string> expected;
  for (int r = 1; r <= 12; ++r) {
    d4appendStart(d);
    d4blank(d);
    std::string line = r % 4 == 0 ? "*" : " ";
    // Starting from the row number shifts the texts by one on each row: row 1 puts "short" into
    // its first memo field, row 6 the empty text. Over 12 rows each memo field gets each of the
    // six texts twice.
    int m = r;
    for (size_t j = 0; j < layout.size(); ++j) {
      Field4* f = d4fieldJ(d, static_cast<int>(j) + 1);
      const Field4Info& info = layout[j];
      if (info.type == 'M') {
        const std::string& text = memos[static_cast<size_t>(m++) % memos.size()];
        f4memoAssign(f, text);
        line += "|" + Hex(text);
      } else if (info.type == 'N') {
        // Row and field position are both in the number (row 3, j 4 gives 3004), so a value read
        // from the wrong row or column shows.
        f4assignLong(f, r * 1000 + static_cast<long>(j));
        line += "|" + std::to_string(r * 1000 + static_cast<long>(j));
      } else if (info.type == 'L') {
        f4assign(f, r % 2 ? "T" : "F");
        line += r % 2 ? "|T" : "|F";
      } else {
        std::string text = "r" + std::to_string(r) + "f" + std::to_string(j) + (j % 3 == 0 ? " \xE9" : "");
        f4assign(f, text);
        // Read back from the field, not taken from `text`, so that the expected value is what the
        // record holds at the field's width. Trimmed because the script strips trailing blanks
        // too.
        line += "|" + Hex(RightTrim(f4str(f)));
      }
    }
    // Marked while the append is still open, so the row enters the file already deleted. This hits
    // rows 4, 8 and 12, matching the '*' put at the start of `line`.
    if (r % 4 == 0) d4delete(d);
    ASSERT_EQ(d4append(d), 0);
    expected.push_back(line);
  }
  ASSERT_EQ(d4close(d), 0);

  std::string output;
  // The skip comes after the writing and closing, so those checks run even without the Python
  // module.
  if (!RunPython(kDumpScript, {name + ".DBF"}, &output)) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_EQ(lastExit, 0) << output;
  EXPECT_EQ(Lines(output), expected);
}

TEST_F(ReadersTest, APythonDbfFoxProTableReadsAndGrowsThroughTheEngine) {
  const std::string path = (dir / "pyfox.dbf").string();
  std::string output;
  if (!RunPython(kWriteScript, {path, "write"}, &output)) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_EQ(lastExit, 0) << output;

  c.exclusive = 1;
  // Opened in capitals and without an extension although the files are in lower case: the engine
  // has to find them on a file system that tells the two apart.
  Data4* d = d4open(c, (dir / "PYFOX").string());  // its memo file is "pyfox.fpt"
  ASSERT_NE(d, nullptr) << c.errorCode;
  // Must stop the test on a mismatch: the loop below indexes want[r], which has three entries.
  ASSERT_EQ(d4recCount(d), 3);
  struct Row { std::string name; long cnt; double amt; bool ok; std::string note; std::string born; bool deleted; };
  // What Python wrote as None reads as false for the logical and as eight blanks for the date. The
  // deleted row is listed too, since d4skip does not pass over it.
  const Row want[] = {{"caf\xE9", 12, 3.25, true, "short memo", "20210304", false},
                      {"gone", -5, -0.5, false, std::string(1000, 'x'), "        ", true},
                      {"blank", 0, 0, false, "", "        ", false}};
  int r = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++r) {
    EXPECT_EQ(RightTrim(f4str(d4field(d, "NAME"))), want[r].name);
    EXPECT_EQ(f4long(d4field(d, "CNT")), want[r].cnt);
    EXPECT_DOUBLE_EQ(f4double(d4field(d, "AMT")), want[r].amt);
    EXPECT_EQ(f4true(d4field(d, "OK")), want[r].ok);
    EXPECT_EQ(f4memoStr(d4field(d, "NOTE")), want[r].note);
    EXPECT_EQ(f4str(d4field(d, "BORN")), want[r].born);
    EXPECT_EQ(d4deleted(d), want[r].deleted);
  }
  EXPECT_EQ(r, 3);

  // Our changes read back through python3-dbf.
  d4go(d, 1);
  f4memoAssign(d4field(d, "NOTE"), "rewritten by the engine, longer than before");
  // Leaving row 1 is what stores its new memo text. The new row then starts as a copy of row 1,
  // which d4blank clears.
  d4appendStart(d);
  d4blank(d);
  f4assign(d4field(d, "NAME"), "added");
  f4assignLong(d4field(d, "CNT"), 77);
  f4memoAssign(d4field(d, "NOTE"), std::string(300, 'n'));
  ASSERT_EQ(d4append(d), 0);
  ASSERT_EQ(d4close(d), 0);
  // An assertion, not a skip: the module was there for the "write" step. On a difference the
  // script prints the rows it read and exits with 1.
  ASSERT_TRUE(RunPython(kWriteScript, {path, "check"}, &output));
  EXPECT_EQ(lastExit, 0) << output;
}

// Memo texts as python3-dbf reads them: per row, the hex of each memo field's text.
const char kMemoScript[] = R"PY(
import sys
try:
    import dbf
except ImportError:
    sys.exit(3)
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
for rec in table:
    print('|'.join((rec[name] or '').encode('cp1252').hex() for name in ('a', 'b')))
table.close()
)PY";

TEST_F(ReadersTest, AThousandMemoRewritesThenAPackLeaveOnlyTheLiveTexts) {
  const std::string name = (dir / "REWRITE").string();
  c.exclusive = 1;
  c.optimize = 1;
  c.optimizeWrite = 1;
  Data4* d = d4create(c, name, {{"K", 'C', 4, 0}, {"N", 'N', 6, 0}, {"A", 'M', 10, 0}, {"B", 'M', 10, 0}});
  ASSERT_NE(d, nullptr);
  constexpr int kRows = 6;
  // The model the files are checked against: texts[r] holds the latest A and B of row r + 1.
  std::vector<std::vector<std::string>> texts(kRows, std::vector<std::string>(2));
  for (int r = 0; r < kRows; ++r) {
    d4appendStart(d);
    f4assign(d4field(d, "K"), "r" + std::to_string(r));
    ASSERT_EQ(d4append(d), 0);
  }
  // Each round gives every memo a new text of another length; every third round changes a number
  // of the row too (the rewrite of a text that fits then also goes to new blocks).
  uint32_t seed = 7;
  // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same lengths on every run.
  // The first value is 3429651764, which modulo 400 is 164, so the first text has 169 letters
  // before its suffix.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 1000; ++round) {
    for (int r = 0; r < kRows; ++r) {
      // Moving here stores the row just left. With both of its memos changed, StoreRow sends both
      // to new blocks, even a text that would fit its old ones.
      d4go(d, r + 1);
      for (int m = 0; m < 2; ++m) {
        std::string text(5 + next() % 400, static_cast<char>('a' + (round + r + m) % 26));
        text += " round " + std::to_string(round);
        f4memoAssign(d4field(d, m == 0 ? "A" : "B"), text);
        texts[static_cast<size_t>(r)][static_cast<size_t>(m)] = text;
      }
      if (round % 3 == 0) f4assignLong(d4field(d, "N"), round);
    }
  }
  d4go(d, 3);
  d4delete(d);  // its texts go with it
  // Changes may be held in memory (optimizeWrite), so they must reach the memo file before its
  // size is taken.
  ASSERT_EQ(d4flush(d), 0);
  const size_t grown = FileBytes(dir / "REWRITE.FPT").size();
  ASSERT_EQ(d4pack(d), 0);
  ASSERT_EQ(d4close(d), 0);
  // Index 2 is row 3, the one deleted above; the rows after it move up, as in the packed table.
  texts.erase(texts.begin() + 2);

  size_t live = 0;
  // Begins with the 512 bytes of the memo file's header.
  size_t bound = 512;
  std::vector<std::string> expected;
  for (const auto& row : texts) {
    for (const std::string& t : row) {
      live += t.size();
      // Covers the block header and the rounding up: 121 bytes and 8 of header need three 64-byte
      // blocks, and 121 / 64 + 2 is 3.
      bound += (t.size() / 64 + 2) * 64;  // within two blocks of the text
    }
    expected.push_back(Hex(row[0]) + "|" + Hex(row[1]));
  }
  const size_t packed = FileBytes(dir / "REWRITE.FPT").size();
  EXPECT_LE(packed, bound) << "live text " << live;
  // The margin is wide: 12,000 rewrites at one 64-byte block or more each make at least 768,000
  // bytes, while ten texts of at most 414 bytes keep `bound` at or below 5,632.
  EXPECT_GT(grown, 20 * packed);  // the rewrites had grown it

  d = d4open(c, name);
  ASSERT_NE(d, nullptr);
  std::vector<std::string> ours;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    ours.push_back(Hex(f4memoStr(d4field(d, "A"))) + "|" + Hex(f4memoStr(d4field(d, "B"))));
  }
  d4close(d);
  EXPECT_EQ(ours, expected);
  std::string output;
  if (!RunPython(kMemoScript, {name + ".DBF"}, &output)) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_EQ(lastExit, 0) << output;
  EXPECT_EQ(Lines(output), expected);
}

// Each test works on its own copies, opened read-only, so the tables in the source tree stay as
// they are.
class ForeignTablesTest : public ::testing::Test {
 protected:
  plox::TestFolder dir;
  Code4 c;
  void SetUp() override {
    const fs::path from = fs::path(PLOX_SOURCE_DIR) / "common/xbase/testdata/foreign";
    for (const char* f : {"rooms.dbf", "rooms.cdx", "afox5.dbf", "afox5.FPT"}) fs::copy_file(from / f, dir / f);
    c.readOnly = 1;
  }

  // The rows as dbf_dump prints them: values without surrounding blanks, joined by ':'.
  std::vector<std::string> OurDump(Data4* d) {
    // The walk ends past the last row, so a caller that wants a current row afterwards must move
    // to one.
    std::vector<std::string> lines;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      if (d4deleted(d)) continue;
      std::string line;
      for (int j = 1; j <= d4numFields(d); ++j) {
        Field4* f = d4fieldJ(d, j);
        if (j > 1) line += ":";
        // Only numbers lose their leading blanks. Other texts keep them, and memos are taken
        // whole.
        line += f4type(f) == 'M' ? f4memoStr(f) : (f4type(f) == 'N' ? Trim(f4str(f)) : RightTrim(f4str(f)));
      }
      lines.push_back(line);
    }
    return lines;
  }

  std::vector<std::string> DbfDump(const std::string& table) {
    const fs::path out = dir / "dump.out";
    // A failed run gives an empty list, which cannot equal the rows compared with it, so the
    // failure shows in the test.
    if (RunProgram({kDbfDump, (dir / table).string()}, out) != 0) return {};
    return Lines(FileBytes(out));
  }
};

TEST_F(ForeignTablesTest, AFoxProTwoTableWithAStructuralIndex) {
  Data4* d = d4open(c, (dir / "ROOMS").string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(c.errorCode, 0);
  EXPECT_EQ(d4recCount(d), 42);
  EXPECT_EQ(d4numFields(d), 2);
  EXPECT_EQ(f4len(d4field(d, "ROOMNAME")), 10);
  d4go(d, 2);
  EXPECT_EQ(f4str(d4field(d, "ROOMNAME")), "Bay  1    ");
  EXPECT_EQ(f4str(d4field(d, "FACILITY")), "Main      ");
  const std::vector<std::string> ours = OurDump(d);
  d4close(d);
  ASSERT_EQ(ours.size(), 42u);
  // Row 1 keeps the blank before "None", and its empty FACILITY leaves nothing after the colon.
  EXPECT_EQ(ours.front(), " None:");
  if (::access(kDbfDump, X_OK) != 0) GTEST_SKIP() << "dbf_dump (libdbd-xbase-perl) is not installed";
  EXPECT_EQ(ours, DbfDump("rooms.dbf"));
}

TEST_F(ForeignTablesTest, AVisualFoxProTableWithMemos) {
  Data4* d = d4open(c, (dir / "afox5").string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(c.errorCode, 0);
  ASSERT_EQ(d4recCount(d), 2);
  EXPECT_EQ(d4numFields(d), 5);
  const std::vector<std::string> ours = OurDump(d);
  EXPECT_EQ(ours, (std::vector<std::string>{"b20:10:John:first desc.:first mess.",
                                            "c21:5:Bill:second desc.:second mess."}));
  // Needed because OurDump left the table past its last row.
  d4go(d, 1);
  EXPECT_EQ(f4long(d4field(d, "PRICE")), 10);
  d4close(d);
  if (::access(kDbfDump, X_OK) != 0) GTEST_SKIP() << "dbf_dump (libdbd-xbase-perl) is not installed";
  EXPECT_EQ(ours, DbfDump("afox5.dbf"));
}

}  // namespace
}  // namespace xbase
