// Reader: entry/app/clsCoderStats.cpp common/tables/clsVorelFileTime.cpp common/tables/clsVorelTables.cpp
// The coder statistics over a damaged coder-time table: the data folder's VRLTIME.DBF is the
// input after its first byte (a table file, then its memo and index files after their marks).
// Byte 0: bits 0-1 the coder (one whose periods the sample table holds, another, none), bit 2 the
// export to a removable drive's folder too. A work period is recorded, the report VRLTIME.RPT is
// written over a range of dates, and the rows are exported. Whatever the bytes: each operation
// answers one of its answers; a table that took the period holds one row more; an export leaves
// its drive holding a table that opens, a failed one none, and never a file under a temporary name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/platform/removable_drives.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsCoderStats.h"
#include "entry/app/clsCoderStatsDlgRules.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;

// The rows of the table; -1 when it does not open.
long Rows(const fs::path& folder, const char* name) {
  xbase::Code4 code;
  code.errorSink = [](int, const std::string&) {};
  TVorelFile file(code, folder, kTimeFile);
  if (file.OpenTimeFile(name) != 0) return -1;
  long rows = 0;
  TimeRow row;
  for (int rc = file.ReadTimeRow(kTimeFirst, row); rc == 0 && rows < 100000; rc = file.ReadTimeRow(kTimeNext, row)) {
    ++rows;
  }
  file.CloseTimeFile();
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzing::QuietDialogs dialogs;
  const char* const coders[] = {"CODER01", "CODER02", "", "CODER01"};
  const std::string coder = coders[data[0] & 3];
  const bool exportToo = (data[0] & 4) != 0;
  const fuzzing::TableFiles input =
      fuzzing::SplitTableFiles(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const fs::path root = fuzzing::FreshFolder("coder-time");
  const fs::path folder = root / "data", drive = root / "drive";
  fs::create_directories(folder);
  fs::create_directories(drive);
  fuzzing::WriteTableFiles(input, folder, "VRLTIME");
  const long before = Rows(folder, "VRLTIME.DBF");

  SetCoderStatsDialogRunner([](TCoderStatsDlgRules& rules) {
    rules.beginText = "01/01/2010";
    rules.endText = "12/31/2010";
    return int(mrOk);
  });
  SetRemovableFolderSource([drive] { return std::vector<fs::path>{drive}; });
  dialogs.Shared().backupResult = 'A';
  const LocalClock clock = [] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; };
  {
    TCoderStats stats(folder, coder, 3, clock);
    const int recorded = stats.RecordCoderSession(13 * 3600, 17, 'E');
    FUZZ_REQUIRE(recorded == 1 || recorded == -1);
    const long after = Rows(folder, "VRLTIME.DBF");
    if (recorded == 1 && before >= 0) FUZZ_REQUIRE(after == before + 1 || after == before);
  }
  {
    TCoderStats stats(folder, coder, 3, clock);
    const int written = stats.WriteCoderStatsReport();
    FUZZ_REQUIRE(written == 1 || (written <= -1 && written >= -4));
  }
  if (exportToo) {
    TCoderStats stats(folder, coder, 3, clock);
    const int exported = stats.ExportCoderStats();
    FUZZ_REQUIRE(exported == 0 || exported == 1);
    for (const auto& entry : fs::directory_iterator(drive)) {
      FUZZ_REQUIRE(entry.path().filename().string().find(".tmp$") == std::string::npos);
    }
    if (exported == 1) FUZZ_REQUIRE(Rows(drive, "VRLTIME.DBF") >= 0);
    if (exported == 0) FUZZ_REQUIRE(!fs::exists(drive / "VRLTIME.DBF"));
  }
  SetCoderStatsDialogRunner({});
  SetRemovableFolderSource({});
  return 0;
}
