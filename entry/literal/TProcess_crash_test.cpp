// Process > All Records killed: a child process runs the processing of a batch and is killed
// (SIGKILL) at one write call of the engine, once for every write call of the run (a sample of
// them when there are more than a few hundred). Every row of the batch must then read as it was
// before the run or as the whole run leaves it, with every memo text, for python3-dbf (a reader
// that knows only the file formats) and for the engine; the next open must say that the batch was
// interrupted when it was, and a run after it must code every certificate.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/base/ProgressDialog.h"
#include "common/base/ProgressView.h"
#include "common/platform/paths.h"
#include "common/tables/FieldText.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/process_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tables_testing::FileBytes;
using tables_testing::InChild;
using tables_testing::WriteText;

class SilentProgressView : public ProgressViewBase {};

// Certificate texts of the sample dictionary's terms, with words it does not know here and there.
const char* const kLines[] = {"ACUTE MYOCARDIAL INFARCTION", "PNEUMONIA", "HEART FAILURE", "RENAL FAILURE",
                              "DEMENTIA", "STROKE", "LUNG CANCER", "SEPSIS", "XYZZY", "HIP FRACTURE"};

class ProcessKillTest : public testing_support::BatchRunTest {
 protected:
  ProcessKillTest() { SetProgressViewFactory([] { return std::make_unique<SilentProgressView>(); }); }
  ~ProcessKillTest() override { SetProgressViewFactory({}); }

  // Process > All Records over the batch in `folder`, in a context of its own that holds at most a
  // small share of the batch in memory (so that rows are written back during the run as well).
  // 0 when the run completed.
  static int ProcessAll(const fs::path& folder) {
    xbase::Code4 code;
    code.errorSink = [](int, const std::string&) {};
    xbase::code4optimizeMemory(code, 2 << 20);
    TVorelFile data(code, "BATCH01.DBF", folder, kMainFile);
    if (!data.IsOpen()) return 10;
    data.SelectTag(1);
    TProcess p;
    p.ClockTime = [] { return std::string("10:00:00"); };
    p.RunDate = [] { return std::string("03/18/10"); };
    return p.Run(data, folder / "BATCH01.DBF", nullptr, kProcessAll) ? 0 : 11;
  }

  // A batch of `certificates` certificates, every one edited and not yet processed, with its
  // header file, in `folder`.
  static void MakeBatch(const fs::path& folder, int certificates) {
    fs::create_directories(folder);
    xbase::Code4 code;
    TVorelFile f(code, "BATCH01.DBF", folder, kMainFile);
    ASSERT_TRUE(f.IsOpen());
    for (int i = 0; i < certificates; ++i) {
      CertRecord r;
      char number[8];
      std::snprintf(number, sizeof number, "%06d", i + 1);
      r.certNumber = number;
      r.dateOfDeath = "03/14/2009";
      r.lines[0].text = kLines[i % 10];
      r.lines[1].text = kLines[(i / 10) % 10];
      r.lines[4].text = i % 3 == 0 ? "HYPERTENSION" : "";
      r.flags = kCertEdited;
      r.codedEntity = "OLD";
      ASSERT_EQ(f.Append(r), 0);
    }
    WriteText(folder / "BATCH01.HDR", "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
  }

  // Every row of the batch in physical order as the engine reads it: its deleted mark and every
  // field, memo texts included.
  static std::vector<std::string> EngineRows(TVorelFile& file) {
    std::vector<std::string> rows;
    xbase::Data4* d = file.Data();
    for (long n = 1; d != nullptr && n <= xbase::d4recCount(d); ++n) {
      if (xbase::d4go(d, n) != 0) break;
      std::string row = xbase::d4deleted(d) ? "*" : " ";
      for (int j = 1; j <= xbase::d4numFields(d); ++j) {
        xbase::Field4* f = xbase::d4fieldJ(d, j);
        row += "|" + (xbase::f4type(f) == 'M' ? xbase::f4memoStr(f) : xbase::f4str(f));
      }
      rows.push_back(row);
    }
    return rows;
  }

};

// Each folder's rows as python3-dbf reads them (the row's bytes and its memo texts, one line per
// row), in the order of the folders; empty when the reader is not there.
std::vector<std::vector<std::string>> PythonRows(const fs::path& work, const std::vector<fs::path>& folders) {
  WriteText(work / "rows.py",
            "import sys\n"
            "try:\n    import dbf\nexcept ImportError:\n    sys.exit(3)\n"
            "for folder in sys.argv[1:]:\n"
            "    print('=')\n"
            "    t = dbf.Table(folder + '/BATCH01.DBF')\n"
            "    t.open(dbf.READ_ONLY)\n"
            "    memos = [f for f in t.field_names if t.field_info(f)[0] == dbf.FieldType.MEMO]\n"
            "    for r in t:\n"
            "        out = [bytes(r._data).hex()]\n"  // the row's bytes, its deleted mark included
            "        for f in memos:\n"
            "            try:\n"
            "                out.append(repr(r[f]))\n"
            "            except Exception as e:\n"
            "                out.append('!' + type(e).__name__)\n"
            "        print('|'.join(out))\n"
            "    t.close()\n");
  const int rc = xbase::testing::RunPythonScript(work / "rows.py", folders, work / "rows.out");
  if (rc == 3 || rc == -1) return {};
  EXPECT_EQ(rc, 0) << "python3-dbf";
  std::vector<std::vector<std::string>> out;
  std::istringstream in(FileBytes(work / "rows.out"));
  std::string line;
  while (std::getline(in, line)) {
    if (line == "=") {
      out.emplace_back();
    } else if (!out.empty()) {
      out.back().push_back(line);
    }
  }
  return out;
}

// Which rows of `found` are those of `before`, which those of `after`; a row that is neither is
// named in `failures`.
void Match(const std::string& who, const std::string& at, const std::vector<std::string>& found,
           const std::vector<std::string>& before, const std::vector<std::string>& after, long* nBefore, long* nAfter,
           std::vector<std::string>* failures) {
  *nBefore = *nAfter = 0;
  if (found.size() != before.size()) {
    failures->push_back(at + ": " + who + " reads " + std::to_string(found.size()) + " rows, not " +
                        std::to_string(before.size()));
    return;
  }
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i] == after[i]) {
      ++*nAfter;
    } else if (found[i] == before[i]) {
      ++*nBefore;
    } else {
      failures->push_back(at + ": " + who + " reads row " + std::to_string(i + 1) + " as neither: " +
                          found[i].substr(0, 160));
    }
  }
}

TEST_F(ProcessKillTest, ARunKilledAtAnyWriteLeavesEveryRowBeforeOrAfterAndTheNextRunCodesThemAll) {
  constexpr int kCertificates = 1500;  // a megabyte of rows, more than the run holds back at once
  const fs::path fixture = dir / "fixture";
  MakeBatch(fixture, kCertificates);
  auto copyOf = [&](const std::string& name) {
    const fs::path to = dir / name;
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(fixture)) fs::copy_file(e.path(), to / e.path().filename());
    return to;
  };
  xbase::Code4 code;
  code.errorSink = [](int, const std::string&) {};
  auto engineRows = [&](const fs::path& folder) {
    TVorelFile f(code, "BATCH01.DBF", folder, kMainFileQuiet);
    return EngineRows(f);
  };

  // Before and after, and the run's write calls.
  const fs::path before = copyOf("before");
  const fs::path after = copyOf("after");
  ASSERT_EQ(InChild([&] {
              xbase::fault4Arm(0, xbase::Fault4::kNone);
              if (ProcessAll(after) != 0) return 1;
              WriteText(dir / "points", std::to_string(xbase::fault4Points()));
              return 0;
            }),
            0);
  const long points = std::stol(FileBytes(dir / "points"));
  ASSERT_GT(points, 20);
  const std::vector<std::string> engineBefore = engineRows(before);
  const std::vector<std::string> engineAfter = engineRows(after);
  ASSERT_EQ(engineBefore.size(), static_cast<size_t>(kCertificates));
  ASSERT_NE(engineBefore, engineAfter);

  // Every write call, or an even sample of 300 of them with the first and the last.
  std::vector<long> kills;
  const long step = std::max<long>(1, points / 300);
  for (long k = 1; k <= points; k += step) kills.push_back(k);
  if (kills.back() != points) kills.push_back(points);
  std::vector<fs::path> killed;
  std::vector<std::string> failures;
  for (const long k : kills) {
    const fs::path folder = copyOf("kill" + std::to_string(k));
    const int rc = InChild([&] {
      xbase::fault4Arm(k, xbase::Fault4::kKill);
      return ProcessAll(folder);
    });
    if (rc != -1) failures.push_back("write " + std::to_string(k) + ": the child was not killed (" + std::to_string(rc) + ")");
    killed.push_back(folder);
  }

  // python3-dbf, straight after the kills.
  std::vector<fs::path> all = {before, after};
  all.insert(all.end(), killed.begin(), killed.end());
  const std::vector<std::vector<std::string>> python = PythonRows(dir.path(), all);
  if (!python.empty()) {
    ASSERT_EQ(python.size(), all.size());
    for (size_t i = 0; i < killed.size(); ++i) {
      long b = 0, a = 0;
      Match("python3-dbf", "write " + std::to_string(kills[i]), python[i + 2], python[0], python[1], &b, &a, &failures);
    }
  }

  // The engine: the same rows; the open says so when the run was interrupted with rows written;
  // and a run after it codes every certificate as the whole run did.
  long mixed = 0;
  for (size_t i = 0; i < killed.size(); ++i) {
    const std::string at = "write " + std::to_string(kills[i]);
    long b = 0, a = 0;
    {
      dialogs.requests.clear();
      TVorelFile f(code, "BATCH01.DBF", killed[i], kMainFile);
      if (!f.IsOpen()) {
        failures.push_back(at + ": the batch does not open");
        continue;
      }
      Match("the engine", at, EngineRows(f), engineBefore, engineAfter, &b, &a, &failures);
      EXPECT_EQ(f.Count(kCountLive), kCertificates) << at;
      if (b > 0 && a > 0) {
        ++mixed;
        if (f.RepairReport().empty()) failures.push_back(at + ": half the rows were written, and the open says nothing");
        if (dialogs.Texts().empty()) failures.push_back(at + ": nothing was shown");
      }
    }
    if (i % 7 == 0 || (b > 0 && a > 0 && mixed % 3 == 1)) {  // a sample: each run codes 1500 certificates
      if (ProcessAll(killed[i]) != 0) failures.push_back(at + ": the run after it did not complete");
      if (engineRows(killed[i]) != engineAfter) failures.push_back(at + ": the run after it left other rows");
    }
    fs::remove_all(killed[i]);
  }
  EXPECT_GT(mixed, 0) << "no kill fell between rows written back and rows still to come";
  std::string summary;
  for (size_t i = 0; i < failures.size() && i < 15; ++i) summary += "  " + failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " failures:\n" << summary;
}

// The saves of the certificate form flush the batch after each certificate, but the flush wrote
// the rows and memo texts and not the index: a program killed some time after a save (kill -9),
// or ended as at a logout (SIGTERM), left a batch whose next open rebuilt the index and said that
// the batch was interrupted. Now the next open finds every save and says nothing.
TEST_F(ProcessKillTest, AProgramKilledAfterItsLastSaveLeavesABatchWhoseNextOpenRepairsNothing) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    const fs::path folder = dir / ("batch" + std::to_string(signal));
    MakeBatch(folder, 40);
    CertRecord edited;
    CertRecord added;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The saves as the certificate form makes them: a certificate rewritten (its texts, its
      // reject flag), a new one, each followed by the flush.
      xbase::Code4 code;
      TVorelFile f(code, "BATCH01.DBF", folder, kMainFile);
      CertRecord r;
      if (!f.IsOpen() || f.Seek(r, "000007") != 0) ::_exit(2);
      r.lines[0].text = "PULMONARY EMBOLISM";
      r.industry = "FARMING";
      r.flags = r.flags | 1;  // rejected
      if (f.Update(r, "000007") != 0 || f.Flush() != 0) ::_exit(3);
      CertRecord n = r;
      n.certNumber = "000100";
      n.lines[0].text = "SEPSIS";
      if (f.Append(n) != 0 || f.Flush() != 0) ::_exit(4);
      ::kill(::getpid(), signal);  // the program is stopped later, having written nothing since
      ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the saves failed: " << status;

    dialogs.requests.clear();
    xbase::Code4 code;
    TVorelFile f(code, "BATCH01.DBF", folder, kMainFile);
    ASSERT_TRUE(f.IsOpen()) << signal;
    EXPECT_EQ(f.RepairReport(), "") << signal;
    EXPECT_TRUE(dialogs.Texts().empty()) << signal << ": " << dialogs.Texts().front();
    EXPECT_EQ(f.Count(kCountLive), 41) << signal;
    ASSERT_EQ(f.Seek(edited, "000007"), 0) << signal;
    EXPECT_EQ(TrimRightBlanks(edited.lines[0].text.View()), "PULMONARY EMBOLISM") << signal;
    EXPECT_EQ(TrimRightBlanks(edited.industry.View()), "FARMING") << signal;
    ASSERT_EQ(f.Seek(added, "000100"), 0) << signal;
    EXPECT_EQ(TrimRightBlanks(added.lines[0].text.View()), "SEPSIS") << signal;
  }
}

}  // namespace
}  // namespace plox
