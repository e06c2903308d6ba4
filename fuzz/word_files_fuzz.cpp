// Reader: converter/pass1/WordFiles.cpp converter/pass1/Pass100Text.cpp converter/pass1/Pass100Terms.cpp converter/pass1/Pass100Variants.cpp converter/pass1/Pass100Split.cpp
// Arbitrary bytes as one of the converter's word files in the first table folder: byte 0 picks
// DELWORD.FIL, SYNONYM.FIL, ABBREV.FIL or SUBERN.FIL, the rest is the file; the other files come
// from the sample in the second table folder. The files are read as the first pass reads them,
// then the pass codes the sample .10N records with them. Whatever the bytes: a deleted word is at
// most 25 characters with a duration code of at most three, a synonym or abbreviation line at
// most 199; the pass ends, writes at most one record per record read, and its counters never go
// below zero.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass1/Pass100.h"
#include "converter/pass1/WordFiles.h"
#include "fuzz/converter_tables.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;
using namespace plox::vorel200;

const char* const kFiles[] = {"DELWORD.FIL", "SYNONYM.FIL", "ABBREV.FIL", "SUBERN.FIL"};

struct Setup {
  fs::path tables = fuzzing::FreshFolder("words-tables");
  xbase::Code4 code;
  TFirstPass pass;
  std::string records;

  Setup() {
    fuzzing::BuildConverterTables(tables);
    code.errorSink = [](int, const std::string&) {};
    FUZZ_REQUIRE(pass.OpenDictionaryTable(code, tables) > 0);
    pass.OpenErnTable(code, tables);
    FUZZ_REQUIRE(ReadWholeFile(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "ADCONV1.10N", records));
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void CheckFiles(const fs::path& first, const fs::path& second) {
  TWordFiles words;
  words.SetFolders(first, second);
  if (words.LoadDeletedWords()) {
    for (const TDeletedWord& w : words.DeletedWords()) {
      FUZZ_REQUIRE(w.text.size() <= kDeletedWordPiece && w.duration.size() <= 3);
    }
  }
  for (const std::vector<TWordPair>* pairs : {words.Synonyms(), words.Abbreviations()}) {
    if (pairs == nullptr) continue;
    for (const TWordPair& p : *pairs) FUZZ_REQUIRE(p.word.size() + p.replacement.size() <= kWordLineLimit);
  }
  for (long number : {0L, 1L, 93870L, 113872L, 905000L, 999999L, -1L}) words.SearchSubernFile(number);
  words.Free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static fuzzing::SilentDialogs silent;
  ScopedUserDialogs scoped(silent);
  Setup& s = TheSetup();
  const fs::path first = fuzzing::FreshFolder("words-first");
  fuzzing::WriteBytes(first / kFiles[data[0] % 4], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  CheckFiles(first, s.tables);

  TFirstPassFiles files;
  files.batchName = "FUZZWRD";
  files.dataFolder = fuzzing::FreshFolder("words-data");
  files.tableFolder1 = first;
  files.tableFolder2 = s.tables;
  if (s.pass.PrepareDictionary(files)) {
    std::FILE* in = fmemopen(s.records.data(), s.records.size(), "rb");
    FUZZ_REQUIRE(in != nullptr);
    files.inputStream = in;
    std::vector<std::string> records;
    s.pass.Engine().CollectRecords(&records);
    const TFirstPassResult result = s.pass.Run(files);
    s.pass.Engine().CollectRecords(nullptr);
    std::fclose(in);
    files.inputStream = nullptr;
    FUZZ_REQUIRE(!result.cancelled);
    const TPass100Counters& c = s.pass.Engine().Counters();
    FUZZ_REQUIRE(c.recordsWritten <= c.recordsRead && c.recordsRejected <= c.recordsRead);
    for (long n : {c.termsEntered, c.dictionaryMatches, c.enteredAsNumber, c.enteredAsText, c.externalTerms,
                   c.firstAttemptMatches, c.messageLines})
      FUZZ_REQUIRE(n >= 0);
    FUZZ_REQUIRE(records.size() == static_cast<size_t>(c.recordsWritten));
  }
  s.pass.FreeDictionary();
  return 0;
}
