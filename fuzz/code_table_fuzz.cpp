// Reader: coding/engine/code_tables.cpp
// libFuzzer target for the code-table search over arbitrary table bytes: the bytes stand as every
// code table of a table folder, and the search and each look-up run with keys taken from them,
// so that group scans meet records of any content and tables of any length.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_state.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"

namespace fs = std::filesystem;
using namespace plox::quil;

namespace {

const plox::TestFolder& Folder() {
  static const plox::TestFolder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static plox::BatchUserDialogs quiet([](const std::string&) {});
  plox::SetUserDialogs(&quiet);
  const int recordLength = data[0] % 40;  // 0 included
  const int keyLength = data[1] % 20;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const fs::path tables = Folder().path();
  for (int id = 0; id < static_cast<int>(CodeTableId::kCount); ++id) {
    std::ofstream out(tables / CodeTableFileOf(static_cast<CodeTableId>(id)).name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ResetQuilEngine();
  SetRunFileNames((tables / "FUZZ001.QIN").string(), tables.string() + "/");

  const std::string path = tables.string() + "/VCODES.2KX";
  // Keys: the first bytes of each record the table holds, and what lies between them.
  for (size_t at = 0; at + 6 <= bytes.size() && at < 6 * 64; at += 3) {
    const std::string key = bytes.substr(at, 6);
    SearchCodeTable(key, path, recordLength, keyLength);
    LoadValidCode(key);
    IsTrivialCode(key);
    LookupSupinj(key);
    WithsubRecord withsub;
    LookupWithsub(key, withsub);
    std::string code = key.substr(0, 5);
    ConvertCreatedCode(code);
    const std::string second = bytes.substr(bytes.size() - 6, 5);
    IsDueTo(key, second);
    std::string record;
    LookupTableA(record, static_cast<long>(at), key, second);
    LookupTableB(record, static_cast<long>(at), key, second, key[0]);
    TableBResult result;
    LinkThroughTableB(key, second, key.size() > 1 ? key[1] : 'D', result);
    CodeInRange(key, second, code);
  }
  CheckCriticalTable(tables.string() + "/");
  ResetQuilEngine();
  plox::SetUserDialogs(nullptr);
  return 0;
}
