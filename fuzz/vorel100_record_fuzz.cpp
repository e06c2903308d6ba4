// Reader: converter/pass1/FirstPass.cpp converter/pass1/Pass100*.cpp
// Any .10N text through VOREL200's first pass (ProcessRecord100 for each of its lines): the
// layout decided from its first line, the checks, the splitting of the cause text, the term
// coding against the sample dictionary, word files and SUBERN.FIL, the .2IN record and the
// message lines, with the run's files opened as a run opens them (the .10N in the data folder, the
// .2IN, .1TE and the message files), then closed, the statistics .1ST written and the message
// files merged into .3MS. The pass must end; it writes one .2IN record of exactly 430 characters,
// with no control byte, for each record it keeps, never more records than it read, and its
// counters never go below zero; the .2IN file holds those records in their order, each with CR LF;
// the statistics end each line with CR LF.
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
  // The run's file set as the converter names it, the input in the data folder.
  const fs::path base = s.data / s.files.batchName;
  for (const auto& entry : fs::directory_iterator(s.data)) fs::remove(entry.path());
  plox::fuzzing::WriteBytes(base.string() + ".10N", std::string_view(reinterpret_cast<const char*>(bytes), size));
  s.files.input = base.string() + ".10N";
  s.files.pass1Output = base.string() + ".2IN";
  s.files.termErrors = base.string() + ".1TE";
  s.files.rejectFile = base.string() + ".VRJ";
  s.files.statistics = base.string() + ".1ST";
  s.files.messages = base.string() + ".1MS";
  s.files.rawRejects = base.string() + ".1RJ";
  s.files.invalidErns = base.string() + ".1EE";
  s.files.OpenForRun();
  std::vector<std::string> records;
  s.pass.Engine().CollectRecords(&records);
  const plox::vorel200::TFirstPassResult result = s.pass.Run(s.files);
  s.pass.Engine().CollectRecords(nullptr);
  static_cast<void>(s.files.CloseAll());
  FUZZ_REQUIRE(!s.files.AnyOpen());
  if (result.recordsRead > 0) static_cast<void>(s.pass.WriteStatistics(s.files));
  static_cast<void>(s.pass.MergeMessageFiles(s.files));

  FUZZ_REQUIRE(!result.cancelled);
  const TPass100Counters& c = s.pass.Engine().Counters();
  FUZZ_REQUIRE(c.recordsWritten <= c.recordsRead);
  FUZZ_REQUIRE(c.recordsRejected <= c.recordsRead);
  for (long n : {c.termsEntered, c.dictionaryMatches, c.enteredAsNumber, c.enteredAsText, c.externalTerms,
                 c.firstAttemptMatches, c.messageLines})
    FUZZ_REQUIRE(n >= 0);
  FUZZ_REQUIRE(records.size() == static_cast<size_t>(c.recordsWritten));
  std::string written;
  for (const std::string& record : records) {
    FUZZ_REQUIRE(record.size() == plox::vorel200::k2InLength);
    FUZZ_REQUIRE(record[387] == '0' || record[387] == '1' || record[387] == '2');
    // A control byte of the input makes its line a reject whose bytes are blanked.
    for (char ch : record) FUZZ_REQUIRE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F);
    written += record + "\r\n";
  }
  FUZZ_REQUIRE(plox::FileBytes(s.files.pass1Output) == written);
  if (result.recordsRead > 0) {
    const std::string statistics = plox::FileBytes(s.files.statistics);
    FUZZ_REQUIRE(!statistics.empty());
    for (size_t i = 0; i < statistics.size(); ++i) {
      if (statistics[i] == '\n') FUZZ_REQUIRE(i > 0 && statistics[i - 1] == '\r');
    }
  }
  return 0;
}
