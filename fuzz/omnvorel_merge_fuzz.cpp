// Reader: entry/app/clsOmnVorelMerge.cpp common/tables/clsVorelFile.cpp common/tables/clsVorelFileNav.cpp common/platform/file_renames.cpp
// The data-entry program's two merges over a damaged batch: BATCHAA is a sound batch of the data
// folder, BATCHBB the batch the input makes (its certificate table from the input with the
// fixture's additional-information table, or the fixture's certificate table with its
// additional-information table from the input; a table file, then its memo and index files after
// their marks). Byte 0: bit 0 the merge of BATCHBB into the open BATCHAA (else Merge Multiple of
// both into NEW0001), bit 1 the input is the additional-information table. The header dialog
// accepts, the originals are kept. Whatever the bytes: BATCHAA's tables keep their bytes unless
// the merge into it worked, and then it holds each of its certificates still; a failed Merge
// Multiple leaves no file of NEW0001 and a working one a NEW0001 that holds every certificate of
// BATCHAA; no merge leaves its staging folders.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "common/platform/atomic_file.h"
#include "common/tables/clsStateList.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/ShellWindow.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/app/clsOmnVorel.h"
#include "converter/pass1/pass1_tables_fixture.h"
#include "entry/literal/engine_state.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;
using fuzzing::Files;
using fuzzing::FolderFiles;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";
constexpr const char* kHeader = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

void Append(TVorelFile& table, const char* number, const char* cause) {
  CertRecord record;
  record.certNumber = number;
  record.sex = "F";
  record.lines[0].text = cause;
  FUZZ_REQUIRE(table.Append(record) == 0);
}

// The two fixture batches, made once: BATCHAA with 000001 and 000002 (additional information
// for 000001), BATCHBB with 000002 and 000300 (additional information for 000300).
const Files& Fixture() {
  static const Files files = [] {
    const fs::path folder = fuzzing::FreshFolder("merge-fixture");
    xbase::Code4 code;
    code.errorSink = [](int, const std::string&) {};
    {
      TVorelFile aa(code, "BATCHAA.DBF", folder, kMainFile), aaA(code, "BATCHAAA.DBF", folder, kMainFile);
      Append(aa, "000001", "A ONE");
      Append(aa, "000002", "A TWO");
      Append(aaA, "000001", "A ONE EXTRA");
      TVorelFile bb(code, "BATCHBB.DBF", folder, kMainFile), bbA(code, "BATCHBBA.DBF", folder, kMainFile);
      Append(bb, "000002", "B TWO");
      Append(bb, "000300", "B THREE");
      Append(bbA, "000300", "B THREE EXTRA");
    }
    for (const char* name : {"BATCHAA.HDR", "BATCHBB.HDR"}) fuzzing::WriteBytes(folder / name, kHeader);
    return FolderFiles(folder);
  }();
  return files;
}

// The live certificate numbers of a table; nothing when it does not open.
std::set<std::string> Numbers(const fs::path& folder, const std::string& table) {
  std::set<std::string> numbers;
  xbase::Code4 code;
  code.errorSink = [](int, const std::string&) {};
  TVorelFile file(code, folder, kMainFileQuiet);
  if (file.Open(table) != 0) return numbers;
  file.SelectTag(1);
  if (file.Count(kCountLive) == 0) return numbers;
  CertRecord record;
  for (int rc = file.First(record); rc == 0; rc = file.Next(record)) numbers.insert(record.certNumber.Str());
  return numbers;
}

// The picker as the operator uses it for Merge Multiple: both batches, the box not checked.
class BothBatches : public TVorelMergeFilesDlg {
 public:
  int ShowModal() override {
    for (const char* name : {"BATCHAA.DBF", "BATCHBB.DBF"}) {
      const auto& items = SourceItems();
      for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] != name) continue;
        Select(List::Source, static_cast<int>(i));
        IncludeBtnClick();
        break;
      }
    }
    checkBoxChecked = false;
    return mrOk;
  }
};

// The table folder: the sample dictionary's BBD and ERN (the program's critical table is BBD) and
// the state table, made once.
const fs::path& Tables() {
  static const fs::path folder = [] {
    const fs::path tables = fuzzing::FreshFolder("merge-tables");
    FUZZ_REQUIRE(vorel200::testing_support::MakeSampleTables(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables", tables));
    fuzzing::WriteBytes(tables / "States03.txt", kStates);
    return tables;
  }();
  return folder;
}

bool IsTableOf(const std::string& name, const std::string& batch) {
  for (const char* kind : {".DBF", ".CDX", ".FPT", "A.DBF", "A.CDX", "A.FPT"}) {
    if (name == batch + kind) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzing::QuietDialogs dialogs(mrNo);
  const bool intoOpen = (data[0] & 1) != 0;
  const bool additional = (data[0] & 2) != 0;
  const fuzzing::TableFiles input =
      fuzzing::SplitTableFiles(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  const fs::path root = fuzzing::FreshFolder("merge");
  const fs::path program = root / "prog", batches = root / "data", tables = Tables();
  for (const fs::path& f : {program, batches}) fs::create_directories(f);
  fuzzing::WriteBytes(program / "PLOX2003.ini", "[OmniVOREL]\r\nDataPath=" + batches.string() + "\r\nTablePath=" +
                                                    tables.string() +
                                                    "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n");
  const std::string stem = additional ? "BATCHBBA" : "BATCHBB";
  for (const auto& [name, bytes] : Fixture()) {
    if (IsTableOf(name, "BATCHBB") && name.rfind(stem + ".", 0) == 0) continue;  // the input's table
    fuzzing::WriteBytes(batches / name, bytes);
  }
  fuzzing::WriteTableFiles(input, batches, stem);
  const Files before = FolderFiles(batches);

  SetMergeFilesDlgFactory([] { return std::make_unique<BothBatches>(); });
  SetHeaderDialogRunner([](const HeaderDialogRequest& request) {
    TStateList states;
    states.LoadFromText(kStates);
    const THeaderChecks checks(&states, 2010);
    const auto result = checks.Accept({"B77", "0042", "1", "2009", "ZA", "3"}, request.target, *request.currentHeader);
    return int(result.written ? mrOk : mrCancel);
  });
  bool merged = false;
  {
    TOmnVorel controller(program);
    controller.SetActionLogClock([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
    TStateShellWindow window(controller);
    controller.AttachWindow(&window);
    if (intoOpen) {
      FUZZ_REQUIRE(controller.FileOpen((batches / "BATCHAA.DBF").string(), true));
      dialogs.Shared().openAnswers.push_back((batches / "BATCHBB.DBF").string());
      merged = controller.MergeFileIntoOpenFile();
    } else {
      dialogs.Shared().newFileAnswers.push_back({mrOk, "new0001"});
      merged = controller.MergeMultipleFiles();
    }
    if (controller.FileIsOpen()) controller.FileClose();
    controller.AttachWindow(nullptr);
  }
  SetMergeFilesDlgFactory({});
  SetHeaderDialogRunner({});
  current_header_copy.Clear();

  const Files after = FolderFiles(batches);
  for (const auto& [name, bytes] : after) FUZZ_REQUIRE(name.rfind("~merge-", 0) != 0);
  const std::set<std::string> aa = {"000001", "000002"};
  if (intoOpen && merged) {
    const std::set<std::string> now = Numbers(batches, "BATCHAA.DBF");
    for (const std::string& n : aa) FUZZ_REQUIRE(now.count(n) == 1);
    return 0;
  }
  for (const auto& [name, bytes] : before) {
    if (!IsTableOf(name, "BATCHAA")) continue;
    FUZZ_REQUIRE(after.count(name) == 1 && after.at(name) == bytes);
  }
  if (!intoOpen) {
    bool any = false;
    for (const auto& [name, bytes] : after) any = any || name.rfind("NEW0001", 0) == 0;
    FUZZ_REQUIRE(any == merged);
    if (merged) {
      const std::set<std::string> now = Numbers(batches, "NEW0001.DBF");
      for (const std::string& n : aa) FUZZ_REQUIRE(now.count(n) == 1);
    }
  }
  return 0;
}
