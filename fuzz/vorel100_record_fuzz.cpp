// Any .10N text through VOREL200's first pass (ProcessRecord100 for each of its lines): the
// layout decided from its first line, the checks, the splitting of the cause text, the term
// coding against the sample dictionary, word files and SUBERN.FIL, the .2IN record and the
// message lines. The pass must end; it writes one .2IN record of exactly 430 characters, with no
// control byte, for each record it keeps, never more records than it read, and its counters never
// go below zero.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/tables/FixedTable.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass1/Pass100.h"
#include "converter/pass1/pass1_tables_fixture.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using plox::vorel200::TFirstPass;
using plox::vorel200::TFirstPassFiles;
using plox::vorel200::TPass100Counters;

struct Setup {
  plox::fuzzing::SilentDialogs dialogs;
  plox::ScopedUserDialogs scoped{dialogs};
  fs::path tables;
  fs::path data;
  xbase::Code4 code;
  TFirstPass pass;
  TFirstPassFiles files;

  Setup() {
    tables = plox::fuzzing::FreshFolder("pass100-tables");
    data = plox::fuzzing::FreshFolder("pass100-data");
    const fs::path sample = fs::path(PLOX_SOURCE_DIR) / "sample";
    FUZZ_REQUIRE(plox::vorel200::testing_support::MakeSampleTables(sample / "tables", tables));
    for (const char* name : {"DELWORD.FIL", "SYNONYM.FIL", "ABBREV.FIL"}) fs::copy_file(sample / "converter" / name, tables / name);
    fs::copy_file(sample / "tables" / "States03.txt", tables / "States03.txt");
    std::string text, subern;
    FUZZ_REQUIRE(plox::ReadWholeFile(sample / "converter" / "SUBERN.FIL.txt", text));
    FUZZ_REQUIRE(plox::BuildFixedTableFromText(*plox::FindFixedTableLayout("SUBERN.FIL"), text, "SUBERN.FIL.txt", subern)
                     .status == plox::RowReadResult::kRead);
    plox::fuzzing::WriteBytes(tables / "SUBERN.FIL", subern);

    files.batchName = "FUZZ100";
    files.dataFolder = data;
    files.tableFolder1 = files.tableFolder2 = tables;
    files.messageFiles = true;  // every message line built; the unopened files take none of them
    FUZZ_REQUIRE(pass.PrepareDictionary(files));
    FUZZ_REQUIRE(pass.OpenDictionaryTable(code, tables) > 0);
    pass.OpenErnTable(code, tables);
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Setup& s = TheSetup();
  if (size > 16384) return 0;
  std::string text(reinterpret_cast<const char*>(bytes), size);
  std::FILE* in = fmemopen(text.empty() ? nullptr : text.data(), text.size(), "rb");
  if (in == nullptr && !text.empty()) return 0;
  s.files.inputStream = in;
  std::vector<std::string> records;
  s.pass.Engine().CollectRecords(&records);
  const plox::vorel200::TFirstPassResult result = s.pass.Run(s.files);
  s.pass.Engine().CollectRecords(nullptr);
  if (in != nullptr) std::fclose(in);
  s.files.inputStream = nullptr;

  FUZZ_REQUIRE(!result.cancelled);
  const TPass100Counters& c = s.pass.Engine().Counters();
  FUZZ_REQUIRE(c.recordsWritten <= c.recordsRead);
  FUZZ_REQUIRE(c.recordsRejected <= c.recordsRead);
  for (long n : {c.termsEntered, c.dictionaryMatches, c.enteredAsNumber, c.enteredAsText, c.externalTerms,
                 c.firstAttemptMatches, c.messageLines})
    FUZZ_REQUIRE(n >= 0);
  FUZZ_REQUIRE(records.size() == static_cast<size_t>(c.recordsWritten));
  for (const std::string& record : records) {
    FUZZ_REQUIRE(record.size() == plox::vorel200::k2InLength);
    FUZZ_REQUIRE(record[387] == '0' || record[387] == '1' || record[387] == '2');
    // A control byte of the input makes its line a reject whose bytes are blanked.
    for (char c : record) FUZZ_REQUIRE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
  return 0;
}
