// The record-file class after a program stopped while writing a batch: what the open of the batch
// repairs and what it says, and the certificates that no look-up by number can reach.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"
#include "common/xbase/xbase_internal.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tables_testing::BuildTable;
using tables_testing::FieldsOf;
using tables_testing::FileBytes;
using tables_testing::InChild;
using tables_testing::Rows;
using tables_testing::SampleCert;
using tables_testing::TagsOf;
using tables_testing::WriteText;

constexpr const char* kLastLine =
    "Every certificate is as it was before or after the change under way; Process > All Records codes them all again.";

// The number of a process that has ended.
pid_t GonePid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

class RepairTest : public tables_testing::TableTest {
 protected:
  // A batch of `count` certificates numbered from 000001, with its header.
  void MakeBatch(const std::string& name, int count) {
    {
      TVorelFile f(code, name, data(), kMainFile);
      ASSERT_TRUE(f.IsOpen());
      for (int i = 1; i <= count; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%06d", i);
        ASSERT_EQ(f.Append(SampleCert(number)), 0);
      }
    }
    WriteHeader(name.substr(0, name.size() - 4) + ".HDR");
    dialogs.requests.clear();
  }

  // A table of the certificate layout whose rows have the given numbers, with its index built from
  // the rows (a repeated number is left out of the unique tags).
  void MakeTableOfNumbers(const std::string& name, const std::vector<std::string>& numbers) {
    const std::vector<xbase::Field4Info> fields = FieldsOf<OMNVOREL_TBL>();
    Rows rows;
    for (const std::string& number : numbers) {
      std::vector<std::string> row(fields.size());
      for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == "CERT_NMB") row[i] = number;
        if (fields[i].name == "ATTR_BYTE") row[i] = "0";
      }
      rows.push_back(row);
    }
    BuildTable(data() / name, fields, rows, TagsOf<OMNVOREL_TBL>());
    WriteHeader(name.substr(0, name.size() - 4) + ".HDR");
  }
};

// A processing run killed while it wrote its rows back: the next open says that the batch was
// interrupted and what it repaired, every certificate is there, and the open after it says
// nothing more.
TEST_F(RepairTest, AnInterruptedRunIsToldAndRepairedAtTheNextOpen) {
  const int kCount = 2000;  // more than a megabyte of rows: written back during the run
  MakeBatch("BATCH01.DBF", kCount);
  const fs::path made = dir / "made";
  fs::create_directories(made);
  for (const auto& e : fs::directory_iterator(data())) {
    if (e.is_regular_file()) fs::copy_file(e.path(), made / e.path().filename());
  }
  auto run = [&] {
    xbase::Code4 c;
    xbase::code4optimizeMemory(c, 2 << 20);
    TVorelFile f(c, "BATCH01.DBF", data(), kMainFile);
    if (!f.IsOpen()) return 1;
    CertRecord r;
    int n = 0;
    for (int rc = f.First(r); rc == 0; rc = f.Next(r)) {
      // One certificate in seven rejected: a tag of the index reads the flag.
      r.flags = kCertProcessed | (++n % 7 == 0 ? kCertRejected : 0u);
      r.codedEntity = "11/000042";
      if (f.Update(r, r.certNumber.View()) != 0) return 2;
    }
    return 0;
  };
  auto restore = [&] {
    for (const auto& e : fs::directory_iterator(data())) {
      if (e.is_regular_file()) fs::remove(e.path());
    }
    for (const auto& e : fs::directory_iterator(made)) fs::copy_file(e.path(), data() / e.path().filename());
  };
  const int points = InChild([&] {
    xbase::fault4Arm(0, xbase::Fault4::kNone);
    const int rc = run();
    return rc == 0 ? static_cast<int>(std::min<long>(xbase::fault4Points(), 250)) : 255;
  });
  ASSERT_LT(points, 255);
  // The first point at which the run stopped with rows written back and more to come.
  bool found = false;
  for (long k = 1; k <= points && !found; ++k) {
    restore();
    const int rc = InChild([&] {
      xbase::fault4Arm(k, xbase::Fault4::kStop);
      return run();
    });
    ASSERT_EQ(rc, xbase::fault4StopExit) << k;
    found = FileBytes(data() / "BATCH01.DBF")[xbase::kWriteBackMarkAt] != 0;
  }
  ASSERT_TRUE(found);
  {
    TVorelFile f(code, "BATCH01.DBF", data(), kMainFile);
    ASSERT_TRUE(f.IsOpen());
    const std::string expected =
        "The batch BATCH01.DBF was interrupted: the program that was writing it stopped before it had finished.\n"
        "Repaired: its index was built again.\n" +
        std::string(kLastLine);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{expected});
    EXPECT_EQ(f.RepairReport(), expected);
    EXPECT_EQ(f.Count(kCountLive), kCount);
    CertRecord r;
    EXPECT_EQ(f.Seek(r, "001200"), 0);
  }
  dialogs.requests.clear();
  TVorelFile again(code, "BATCH01.DBF", data(), kMainFile);
  EXPECT_TRUE(again.IsOpen());
  EXPECT_TRUE(dialogs.Texts().empty());
  EXPECT_EQ(again.RepairReport(), "");
}

// What the open repairs without the mark of an interrupted write-back, each told with the batch's
// name; the quiet kind repairs the same and only keeps the words.
TEST_F(RepairTest, EveryRepairOfTheOpenIsToldWithTheBatchName) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string message;
  };
  const std::string gone = std::to_string(GonePid());
  const Case cases[] = {
      {"an index not written back",
       [&] {
         std::string cdx = FileBytes(data() / "BATCH02.CDX");
         cdx.replace(16, 4, "PLX!");
         WriteText(data() / "BATCH02.CDX", cdx);
       },
       "The index of the batch BATCH02.DBF did not match its rows: a program stopped while writing the batch, or "
       "another program changed it.\nRepaired: its index was built again.\n" +
           std::string(kLastLine)},
      {"two temporaries of a stopped pack",
       [&] {
         WriteText(data() / ("BATCH02.DBF." + gone + ".0.tmp$"), "new table");
         WriteText(data() / ("BATCH02.FPT." + gone + ".1.tmp$"), "new memo file");
       },
       "A program stopped while writing the batch BATCH02.DBF.\n"
       "Repaired: 2 files that the stopped program was writing were removed.\n" +
           std::string(kLastLine)},
      {"one temporary of a stopped index build",
       [&] { WriteText(data() / ("BATCH02.CDX." + gone + ".4.tmp$"), "new index"); },
       "A program stopped while writing the batch BATCH02.DBF.\n"
       "Repaired: 1 file that the stopped program was writing was removed.\n" +
           std::string(kLastLine)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int kind : {kMainFile, kMainFileQuiet}) {
      for (const auto& e : fs::directory_iterator(data())) {
        if (e.is_regular_file()) fs::remove(e.path());
      }
      MakeBatch("BATCH02.DBF", 3);
      k.damage();
      TVorelFile f(code, "BATCH02.DBF", data(), kind);
      ASSERT_TRUE(f.IsOpen());
      EXPECT_EQ(f.RepairReport(), k.message);
      EXPECT_EQ(dialogs.Texts(), kind == kMainFile ? std::vector<std::string>{k.message} : std::vector<std::string>{});
      EXPECT_EQ(f.Count(kCountLive), 3);
      for (const auto& e : fs::directory_iterator(data())) {
        EXPECT_FALSE(e.path().filename().string().ends_with(".tmp$")) << e.path();
      }
    }
  }
}

// A batch whose rows repeat certificate numbers (a damaged or foreign batch): the unique
// certificate-number tag leaves the later rows out, so that File > Open showed fewer certificates
// than the batch holds and processing passed them by, with no word. Now the open says how many
// and which.
TEST_F(RepairTest, CertificatesThatRepeatANumberAreNamedWhenTheBatchOpens) {
  struct Case {
    const char* what;
    std::vector<std::string> numbers;
    std::string message;  // empty: none
  };
  std::vector<std::string> many;
  std::string manyListed;
  for (int i = 0; i < 23; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", 100 + i);
    many.push_back(number);
    many.push_back(number);
    if (i < 20) manyListed += std::string(i > 0 ? ", " : "") + number + " in row " + std::to_string(2 * i + 2);
  }
  const Case cases[] = {
      {"no repeat", {"000001", "000002"}, ""},
      {"one repeat",
       {"000007", "000003", "000007"},
       "The batch REPEAT1.DBF holds 1 certificate whose number another certificate of the batch has too: it cannot "
       "be reached by number, and processing passes it by: 000007 in row 3."},
      {"three rows of two numbers",
       {"000005", "000002", "000002", "000005", "000002"},
       "The batch REPEAT1.DBF holds 3 certificates whose numbers other certificates of the batch have too: they "
       "cannot be reached by number, and processing passes them by: 000002 in row 3, 000002 in row 5, 000005 in "
       "row 4."},
      {"more than twenty", many,
       "The batch REPEAT1.DBF holds 23 certificates whose numbers other certificates of the batch have too: they "
       "cannot be reached by number, and processing passes them by: " +
           manyListed + ", and 3 more."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const auto& e : fs::directory_iterator(data())) {
      if (e.is_regular_file()) fs::remove(e.path());
    }
    MakeTableOfNumbers("REPEAT1.DBF", k.numbers);
    dialogs.requests.clear();
    TVorelFile f(code, "REPEAT1.DBF", data(), kMainFile);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(dialogs.Texts(), k.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.message});
    EXPECT_EQ(static_cast<size_t>(f.Count(kCountLive)) + f.UnreachableRows().size(), k.numbers.size());
    EXPECT_EQ(f.RepairReport(), "");
  }
}

// The batch that fuzz/dbf_fuzz found (fuzz/findings/dbf_fuzz/repeated-certificate-numbers: a
// table whose rows repeat certificate numbers, with an index that does not match them). The
// certificate form's edits left its index out of date; the next open built it again, and the
// unique certificate-number tag left rows out, so that File > Open showed fewer certificates than
// the batch holds, with no word. The quiet open still refuses it (a repeated key while the index
// is built); File > Open now names every live row that it cannot reach.
TEST_F(RepairTest, TheBatchDbfFuzzFoundNamesTheCertificatesItCannotReach) {
  const std::string input = FileBytes(fs::path(PLOX_SOURCE_DIR) / "fuzz/findings/dbf_fuzz/repeated-certificate-numbers");
  ASSERT_FALSE(input.empty());
  const size_t memo = input.find(std::string_view("\0PLOX-FPT\0", 10));
  const size_t index = input.find(std::string_view("\0PLOX-CDX\0", 10));
  ASSERT_TRUE(memo != std::string::npos && index != std::string::npos && memo < index);
  WriteText(data() / "FUZZ001.DBF", input.substr(0, memo));
  WriteText(data() / "FUZZ001.FPT", input.substr(memo + 10, index - memo - 10));
  WriteText(data() / "FUZZ001.CDX", input.substr(index + 10));
  WriteText(data() / "FUZZ001.HDR", "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");

  // The road the target took: the quiet open, the first certificate rewritten and deleted, one
  // added, a pack.
  {
    TVorelFile batch(code, "FUZZ001.DBF", data(), kMainFileQuiet);
    ASSERT_TRUE(batch.IsOpen());
    CertRecord record;
    ASSERT_EQ(batch.First(record), 0);
    record.lines[0].text = "REWRITTEN";
    ASSERT_EQ(batch.Update(record, record.certNumber.View()), 0);
    batch.Delete(record.certNumber.View());
    CertRecord added;
    added.certNumber = "999998";
    added.lines[0].text = "ADDED";
    EXPECT_EQ(batch.Append(added), 0);
    batch.Pack();
    // The edits met an index that does not match the rows: the flush writes the rows and says
    // that the index could not be written with them (it is built again at the next open).
    EXPECT_EQ(batch.Flush(), -1);
  }
  xbase::code4errorCode(code, 0);
  {
    TVorelFile quiet(code, "FUZZ001.DBF", data(), kMainFileQuiet);
    EXPECT_FALSE(quiet.IsOpen());
    EXPECT_EQ(xbase::code4errorCode(code), xbase::r4unique);
  }
  xbase::code4errorCode(code, 0);
  dialogs.requests.clear();
  TVorelFile shown(code, "FUZZ001.DBF", data(), kMainFile);
  ASSERT_TRUE(shown.IsOpen());
  EXPECT_EQ(dialogs.Texts(),
            std::vector<std::string>{"The batch FUZZ001.DBF holds 2 certificates whose numbers other certificates of the "
                                     "batch have too: they cannot be reached by number, and processing passes them by: "
                                     "no number in row 2, no number in row 3."});
  long live = 0;
  xbase::Data4* d = shown.Data();
  for (long n = 1; n <= xbase::d4recCount(d); ++n) live += xbase::d4go(d, n) == 0 && !xbase::d4deleted(d) ? 1 : 0;
  EXPECT_EQ(live, 4);
  EXPECT_EQ(shown.Count(kCountLive), 2);
  EXPECT_EQ(shown.Count(kCountLive) + static_cast<long>(shown.UnreachableRows().size()), live);
}

// An index that misses a row whose number no other row has does not match the table: it is built
// again (and the open says so), so that the row is reached, rather than being named as a repeat.
TEST_F(RepairTest, AnIndexThatMissesARowIsBuiltAgainAtTheOpen) {
  MakeTableOfNumbers("MISSES1.DBF", {"000001", "000002", "000003"});
  // Row 2's number changed behind the index's back.
  std::string dbf = FileBytes(data() / "MISSES1.DBF");
  const size_t at = dbf.find("000002");
  ASSERT_NE(at, std::string::npos);
  dbf.replace(at, 6, "000009");
  WriteText(data() / "MISSES1.DBF", dbf);
  dialogs.requests.clear();
  TVorelFile f(code, "MISSES1.DBF", data(), kMainFile);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(dialogs.Texts(),
            std::vector<std::string>{"The index of the batch MISSES1.DBF did not match its rows: a program stopped while "
                                     "writing the batch, or another program changed it.\n"
                                     "Repaired: its index was built again.\n" +
                                     std::string(kLastLine)});
  EXPECT_TRUE(f.UnreachableRows().empty());
  EXPECT_EQ(f.Count(kCountLive), 3);
  CertRecord r;
  EXPECT_EQ(f.Seek(r, "000009"), 0);
  EXPECT_EQ(f.Seek(r, "000002"), -1);
}

// A batch whose table header counts more certificates than the file holds (a copy cut short) is
// refused by File > Open with what the engine found, whether or not its index is there: without
// it, the index built at the open took that answer away, so that the batch opened once, short of
// its rows and with no word, and was refused at every open after, once its index was there.
TEST_F(RepairTest, ABatchShortOfTheRowsItsHeaderCountsIsRefusedWithOrWithoutItsIndex) {
  MakeBatch("SHORT01.DBF", 3);
  std::string bytes = FileBytes(data() / "SHORT01.DBF");
  bytes[4] = 5;  // five rows counted, three held
  WriteText(data() / "SHORT01.DBF", bytes);
  for (const bool withIndex : {true, false}) {
    SCOPED_TRACE(withIndex ? "with its index" : "without its index");
    if (!withIndex) fs::remove(data() / "SHORT01.CDX");
    for (int open = 0; open < 2; ++open) {
      xbase::code4errorCode(code, 0);
      dialogs.requests.clear();
      TVorelFile f(code, "SHORT01.DBF", data(), kMainFile);
      EXPECT_FALSE(f.IsOpen()) << open;
      ASSERT_EQ(dialogs.Texts().size(), 1u) << open;
      EXPECT_NE(dialogs.Texts()[0].find("the file holds 3 of the 5 rows its header counts"), std::string::npos)
          << dialogs.Texts()[0];
      xbase::code4errorCode(code, 0);
      TVorelFile quiet(code, "SHORT01.DBF", data(), kMainFileQuiet);
      EXPECT_FALSE(quiet.IsOpen()) << open;
    }
    EXPECT_EQ(FileBytes(data() / "SHORT01.DBF"), bytes);
  }
}

}  // namespace
}  // namespace plox
