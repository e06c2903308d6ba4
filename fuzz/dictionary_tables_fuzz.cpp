// Reader: entry/literal/dictionary_dbf_rows.cpp entry/literal/access.cpp common/tables/clsVorelTables.cpp common/tables/clsVorelFileLookup.cpp converter/pass1/Pass100Run.cpp converter/pass1/Pass100Terms.cpp
// A damaged dictionary table in the table folder, opened as the two programs that read the
// dictionary open it. Byte 0 picks the table (BBD, DICT, ERN, EXT_ERN, RULEDATA, THESAUR); the
// rest is the table file, then its memo and index files after their marks; the other five are
// missing and made empty as a running program makes them. The data-entry program reads the six
// into its dictionary module and looks terms up; the converter opens BBD and ERN for its first
// pass and codes the sample's first records against them. Whatever the bytes: every open and
// look-up ends, a term found has its key and entity number within their widths, the table file
// keeps its bytes (but for the flag of the index it gets when it came without a sound one), and
// the first pass keeps its counters in order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass1/Pass100.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "fuzz/converter_tables.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;

const char* const kTables[] = {"BBD", "DICT", "ERN", "EXT_ERN", "RULEDATA", "THESAUR"};

// The word files of the first pass, in a second table folder of their own.
const fs::path& WordFolder() {
  static const fs::path folder = [] {
    const fs::path words = fuzzing::FreshFolder("dictionary-words");
    fuzzing::BuildConverterTables(words);
    for (const char* name : {"BBD.DBF", "BBD.CDX", "ERN.DBF", "ERN.CDX"}) fs::remove(words / name);
    return words;
  }();
  return folder;
}

// The sample's first records, as a .10N file.
const std::string& Records() {
  static const std::string records = [] {
    std::string text;
    FUZZ_REQUIRE(ReadWholeFile(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "ADCONV1.10N", text));
    size_t end = 0;
    for (int line = 0; line < 4 && end != std::string::npos; ++line) end = text.find('\n', end + 1);
    return end == std::string::npos ? text : text.substr(0, end + 1);
  }();
  return records;
}

void EntryProgram(const fs::path& tables, std::string_view probe) {
  close_dictionary_tables();
  set_dictionary_row_source(nullptr);
  set_table_folder(tables);
  open_dictionary_tables();
  for (const std::string_view word : {std::string_view("PNEUMONIA"), std::string_view("SEPSIS"),
                                      std::string_view("ACUTE MYOCARDIAL INFARCTION"), probe}) {
    FixedText<499> phrase(word);
    FixedText<6> ern;
    std::string attribute;
    LookupTerm(phrase, ern, attribute);
    FUZZ_REQUIRE(ern.Length() <= 6);
    FixedText<80> key(word.substr(0, 80));
    FixedText<6> keyErn;
    if (elookup(key, keyErn, attribute) == 1) FUZZ_REQUIRE(keyErn.Length() <= 6);
    Token token;
    token.word = word.substr(0, 32);
    lookup_by_kind(token, ' ');
    seek_dictionary(DictTable::DICT, word);
    seek_dictionary(DictTable::THESAUR, word);
    seek_rule(word);
  }
  for (uint32_t number : {93870u, 110200u, 1u, 999999u}) {
    seek_ern(number);
    seek_ext_ern(number);
    FixedText<80> term;
    ern_text(static_cast<int32_t>(number), term);
  }
  close_dictionary_tables();
}

void Converter(const fs::path& tables) {
  vorel200::TFirstPass pass;
  vorel200::TFirstPassFiles files;
  files.batchName = "FUZZDIC";
  files.dataFolder = fuzzing::FreshFolder("dictionary-data");
  files.tableFolder1 = tables;
  files.tableFolder2 = WordFolder();
  xbase::Code4 code;
  code.errorSink = [](int, const std::string&) {};
  if (!pass.PrepareDictionary(files)) return;
  const long rows = pass.OpenDictionaryTable(code, tables);
  pass.OpenErnTable(code, tables);
  if (rows > 0) {
    std::string text = Records();
    std::FILE* in = fmemopen(text.data(), text.size(), "rb");
    FUZZ_REQUIRE(in != nullptr);
    files.inputStream = in;
    const vorel200::TFirstPassResult result = pass.Run(files);
    std::fclose(in);
    files.inputStream = nullptr;
    FUZZ_REQUIRE(!result.cancelled);
    const vorel200::TPass100Counters& c = pass.Engine().Counters();
    FUZZ_REQUIRE(c.recordsWritten <= c.recordsRead && c.recordsRejected <= c.recordsRead);
  }
  pass.CloseProcessingTables();
  pass.FreeDictionary();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static fuzzing::SilentDialogs silent;
  ScopedUserDialogs scoped(silent);
  WordFolder();
  const std::string name = kTables[data[0] % 6];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fuzzing::TableFiles input = fuzzing::SplitTableFiles(rest);
  const fs::path tables = fuzzing::FreshFolder("dictionary");
  fuzzing::WriteTableFiles(input, tables, name);

  EntryProgram(tables, input.table.substr(input.table.size() > 40 ? input.table.size() - 40 : 0));
  Converter(tables);
  // The table keeps its bytes; one that came without its index (or with one that does not open)
  // gets one, and the header's flag of a production index with it. An open that may write clears
  // the header's marks of a stopped write-back (byte 14) and of a stopped earlier-version pack
  // (bytes 20-23).
  std::string after = FileBytes(tables / (name + ".DBF"));
  std::string before(input.table);
  if (after.size() > 28 && after.size() == before.size()) {
    if (after[28] == (before[28] | 1)) before[28] = after[28];
    if (after[14] == 0) before[14] = 0;
    if (after.compare(20, 4, std::string(4, '\0')) == 0) before.replace(20, 4, std::string(4, '\0'));
  }
  FUZZ_REQUIRE(after == before);
  return 0;
}
