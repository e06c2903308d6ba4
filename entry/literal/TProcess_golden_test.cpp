// Golden runs: the benchmark's typical and harder certificates, and its varied ones, coded from
// the sample dictionary, read from a batch table and written back, compared byte for byte with
// the recorded runs in sample/golden/process_all.txt and process_all_varied.txt (every coded
// entity string, flag byte and place code, and the error listing). Speed work on the coding
// engine must leave every byte of them unchanged.
//
// PLOX_UPDATE_GOLDEN=1 rewrites the recorded run from the current engine (after a deliberate
// change of the coding, checked by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_all_data.h"
#include "common/platform/atomic_file.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "entry/literal/process_test_support.h"

namespace plox::testing_support {
namespace {

const std::filesystem::path kGoldenFolder = std::filesystem::path(PLOX_SOURCE_DIR) / "sample" / "golden";

class GoldenRunTest : public BatchTableTest {
 protected:
  // Codes every certificate of the batch as Process All does, writes it back, and compares the
  // batch and the error listing with the recorded run of that name.
  void ExpectRecordedRun(TVorelFile& f, const std::filesystem::path& path, long certificates, const char* recorded) {
    const std::filesystem::path kGolden = kGoldenFolder / recorded;
    TProcessCoder coder;
    std::vector<int> answers;
    ASSERT_NO_FATAL_FAILURE(CodeAndWriteBack(f, path, coder, answers));
    ASSERT_EQ(static_cast<long>(answers.size()), certificates);

    std::ostringstream run;
    run << "# The golden run of TProcess_golden_test: number | flag byte | place code | coded entity.\n";
    CertRecord r;
    for (int rc = f.First(r); rc != -1; rc = f.Next(r))
      run << r.certNumber.View() << " | " << r.flags << " | " << r.placeOfInjuryCode.View() << " | "
          << trim_right(r.codedEntity.View()) << "\n";
    run << "# The error listing (its FILE line, which names the temporary folder, left out; LF for CR LF).\n";
    std::string listing;
    ASSERT_TRUE(ReadWholeFile(TProcessCoder::ListingPath(path), listing));
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("FILE: ", 0) != 0) run << line << "\n";
    }
    run << "# Terms " << coder.TermsProcessed << ", incomplete terms " << coder.IncompleteTerms
        << ", incomplete records " << coder.IncompleteRecords << "\n";

    if (std::getenv("PLOX_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(kGolden.parent_path());
      ASSERT_TRUE(WriteFileAtomically(kGolden, run.str()));
      GTEST_SKIP() << "golden run rewritten: " << kGolden;
    }
    std::string golden;
    ASSERT_TRUE(ReadWholeFile(kGolden, golden)) << kGolden;
    // Line by line first, so that a difference names its certificate.
    std::istringstream want(golden);
    std::istringstream got(run.str());
    std::string a;
    std::string b;
    for (int n = 1; std::getline(want, a); ++n) {
      ASSERT_TRUE(std::getline(got, b)) << "the run ends before line " << n << " of the recorded run";
      ASSERT_EQ(b, a) << "line " << n;
    }
    EXPECT_EQ(run.str(), golden);
  }
};

TEST_F(GoldenRunTest, TypicalAndHarderBatchesCodeAsRecorded) {
  const std::filesystem::path path = dir.path() / "GOLDEN1.DBF";
  TVorelFile f(code, "GOLDEN1.DBF", dir.path(), kMainFile);
  ASSERT_TRUE(f.IsOpen());
  constexpr size_t kEach = 250;
  bench_data::ForEachTypicalCertificate(kEach, 42, [&](const CertRecord& r) { ASSERT_EQ(f.Append(r), 0); });
  uint32_t number = 500001;
  bench_data::ForEachTypicalCertificate(
      kEach, 43,
      [&](const CertRecord& r) {
        CertRecord copy = r;
        copy.certNumber = bench_data::SixDigits(number++);
        ASSERT_EQ(f.Append(copy), 0);
      },
      true);
  ASSERT_TRUE(f.SelectTag(1));

  ExpectRecordedRun(f, path, static_cast<long>(2 * kEach), "process_all.txt");
}

// Mostly distinct lines, as a registry's year brings them.
TEST_F(GoldenRunTest, VariedBatchCodesAsRecorded) {
  const std::filesystem::path path = dir.path() / "GOLDEN2.DBF";
  TVorelFile f(code, "GOLDEN2.DBF", dir.path(), kMainFile);
  ASSERT_TRUE(f.IsOpen());
  constexpr long kCertificates = 1500;
  bench_data::ForEachVariedCertificate(kCertificates, 44, [&](const CertRecord& r) { ASSERT_EQ(f.Append(r), 0); });
  ASSERT_TRUE(f.SelectTag(1));
  ExpectRecordedRun(f, path, kCertificates, "process_all_varied.txt");
}

}  // namespace
}  // namespace plox::testing_support
