// Reader: common/tables/clsStateList.cpp entry/app/clsHeaderChecks.cpp coding/frontend/clsHeaderFields.cpp converter/pass1/Pass100Run.cpp converter/pass1/Pass100Output.cpp
// Arbitrary bytes as the table folder's state table States03.txt, read as each program reads it:
// the data-entry program's state list and the header dialog's checks over it (each code of the
// list and the input's first characters typed into the state field and checked, an alpha code
// translated for both data years); the coding front end's header fields (the lists loaded, the
// state field typed); the converter's first pass over a record of the older layout whose numeric
// state code is looked up in the table. Whatever the bytes: the lists hold one entry a line,
// aligned; every code found is a row of the list; the header checks and fields end; the pass
// writes at most the record it read, with a state code of at most two characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coding/frontend/clsHeaderFields.h"
#include "common/platform/atomic_file.h"
#include "common/tables/clsStateList.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass1/Pass100.h"
#include "entry/app/clsHeaderChecks.h"
#include "fuzz/converter_tables.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;

// The converter's tables but the state table, in a folder of their own.
const fs::path& ConverterTables() {
  static const fs::path folder = [] {
    const fs::path tables = fuzzing::FreshFolder("state-converter");
    fuzzing::BuildConverterTables(tables);
    fs::remove(tables / "States03.txt");
    return tables;
  }();
  return folder;
}

// A record of the older 490-character layout with the numeric state code `code` (columns 5-6).
std::string OldRecord(const std::string& code) {
  std::string record(490, ' ');
  record.replace(0, 27, "2002050001011000110010000000", 0, 27);
  record.replace(4, 2, code.substr(0, 2));
  record.replace(27, 8, "10101A01");
  record.replace(35, 7, "0115065");
  record.replace(60, 19, "113872;905000/10231");
  return record + "\r\n";
}

void EntryProgram(const TStateList& states, std::string_view text) {
  const THeaderChecks checks(&states, 2010);
  std::vector<std::string> codes(states.AlphaCodes().begin(),
                                 states.AlphaCodes().begin() + std::min<size_t>(states.Count(), 8));
  codes.emplace_back(text.substr(0, 2));
  for (const std::string& code : codes) {
    checks.StateChanged(code, code.size());
    checks.Leave(HeaderField::StateCode, code, "ZA");
    for (const char* year : {"2002", "2009"}) {
      if (const std::optional<std::string> numeric = checks.NumericCode(code, year)) FUZZ_REQUIRE(numeric->size() <= 2);
    }
    if (const std::optional<std::string> name = states.NameForAlpha(code)) {
      FUZZ_REQUIRE(TStateList::IndexOf(states.AlphaCodes(), code).has_value());
    }
  }
}

void CodingFrontEnd(const fs::path& tables, std::string_view text) {
  quil::THeaderFields fields([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
  fields.LoadStates(tables.string());
  FUZZ_REQUIRE(fields.States().AlphaCodes().size() == fields.States().Count());
  fields.FormShow();
  for (size_t i = 0; i < fields.States().Count() && i < 4; ++i) {
    fields.SetText(quil::QuilHeaderField::StateCode, fields.States().AlphaCodes()[i]);
  }
  fields.SetText(quil::QuilHeaderField::StateCode, std::string(text.substr(0, 2)));
  fields.OkBtnClick();
  fields.FormHide();
}

void Converter(const fs::path& tables, const TStateList& states) {
  vorel200::TFirstPass pass;
  vorel200::TFirstPassFiles files;
  files.batchName = "FUZZSTA";
  files.dataFolder = fuzzing::FreshFolder("state-data");
  files.tableFolder1 = tables;
  files.tableFolder2 = ConverterTables();
  xbase::Code4 code;
  code.errorSink = [](int, const std::string&) {};
  FUZZ_REQUIRE(pass.PrepareDictionary(files));
  FUZZ_REQUIRE(pass.OpenDictionaryTable(code, ConverterTables()) > 0);
  pass.OpenErnTable(code, ConverterTables());
  std::string text;
  // The table's first old code as a record carries it: a CR or LF in it would end the record's
  // line there (CR alone ends a line of the .10N file).
  std::string first = states.OldCodes().empty() ? std::string("99") : states.OldCodes().front();
  if (first.find_first_of("\r\n") != std::string::npos) first = "99";
  for (const std::string& numeric : {std::string("51"), std::string("07"), first}) {
    text += OldRecord(numeric + "  ");
  }
  std::FILE* in = fmemopen(text.data(), text.size(), "rb");
  FUZZ_REQUIRE(in != nullptr);
  files.inputStream = in;
  std::vector<std::string> records;
  pass.Engine().CollectRecords(&records);
  const vorel200::TFirstPassResult result = pass.Run(files);
  pass.Engine().CollectRecords(nullptr);
  std::fclose(in);
  files.inputStream = nullptr;
  FUZZ_REQUIRE(!result.cancelled);
  FUZZ_REQUIRE(records.size() <= 3);
  pass.CloseProcessingTables();
  pass.FreeDictionary();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::SilentDialogs silent;
  ScopedUserDialogs scoped(silent);
  ConverterTables();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fs::path tables = fuzzing::FreshFolder("state-tables");
  fuzzing::WriteBytes(tables / "States03.txt", text);

  TStateList states;
  FUZZ_REQUIRE(states.Load(tables.string()));
  const size_t n = states.Count();
  for (const auto* list : {&states.StateNames(), &states.AlphaCodes(), &states.OldCodes(), &states.FipsCodes()}) {
    FUZZ_REQUIRE(list->size() == n);
  }
  for (size_t i = 0; i < n; ++i) {
    FUZZ_REQUIRE(states.AlphaCodes()[i].size() <= 2 && states.OldCodes()[i].size() <= 2 && states.FipsCodes()[i].size() <= 2);
    if (const std::optional<size_t> row = TStateList::IndexOf(states.AlphaCodes(), states.AlphaCodes()[i])) {
      FUZZ_REQUIRE(*row <= i);
    }
  }
  EntryProgram(states, text);
  CodingFrontEnd(tables, text);
  Converter(tables, states);
  return 0;
}
