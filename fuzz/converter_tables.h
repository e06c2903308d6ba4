// The converter's table folder as the fuzz targets of its readers lay it out: the sample
// dictionary's BBD and ERN tables, the word files DELWORD.FIL, SYNONYM.FIL and ABBREV.FIL, the
// state table, and every fixed-record table of sample/converter (SUBERN.FIL, CVTERN and the
// second pass's tables), each built from its text source.
#pragma once

#include <filesystem>

#include "converter/pass1/pass1_tables_fixture.h"
#include "fuzz/fuzz_support.h"

namespace plox::fuzzing {

inline void BuildConverterTables(const fs::path& tables) {
  const fs::path sample = fs::path(PLOX_SOURCE_DIR) / "sample";
  FUZZ_REQUIRE(plox::vorel200::testing_support::MakeSampleTables(sample / "tables", tables));
  for (const char* name : {"DELWORD.FIL", "SYNONYM.FIL", "ABBREV.FIL"}) {
    fs::copy_file(sample / "converter" / name, tables / name, fs::copy_options::overwrite_existing);
  }
  fs::copy_file(sample / "tables" / "States03.txt", tables / "States03.txt", fs::copy_options::overwrite_existing);
  BuildSampleTables(tables, {"converter"});
}

}  // namespace plox::fuzzing
