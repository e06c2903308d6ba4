// Reader: common/base/IniFile.cpp common/base/clsVorelOptions.cpp
// The settings file over arbitrary bytes, as the programs read and write it: the file layer's
// parse, read and write with the promise that untouched bytes come back unchanged; then the bytes
// as PLOX2003.INI in a program folder, loaded through TVorelOptions for each program's section
// with every value read, a value changed and the section saved. A saved section reads back with
// the change, and every other section of the file keeps its values.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/base/IniFile.h"
#include "common/base/clsVorelOptions.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

const char* const kSections[] = {"DKVOREL", "OmniVOREL", "Quil", "VOREL200"};

void FileLayer(const std::string& bytes) {
  plox::IniFile ini = plox::IniFile::Parse(bytes);
  FUZZ_REQUIRE(ini.Bytes() == bytes);
  for (const auto& [name, value] : ini.SectionValues("OmniVOREL")) FUZZ_REQUIRE(ini.Read("OMNIVOREL", name) == value);
  ini.Write("OmniVOREL", "DataPath", "/data");
  FUZZ_REQUIRE(ini.Read("omnivorel", "datapath") == "/data");
}

void Options(const std::string& bytes, const char* section) {
  const fs::path folder = plox::fuzzing::FreshFolder("program");
  fs::create_directories(folder / "Tables");
  plox::fuzzing::WriteBytes(folder / "Tables" / "BBD.DBF", "");
  const fs::path file = folder / "PLOX2003.INI";
  plox::fuzzing::WriteBytes(file, bytes);

  plox::TVorelOptions options(file, folder);
  options.LoadSection(section);
  options.GetDataPath();
  options.GetTablePath();
  options.GetBackupPath();
  options.GetQDWPath();
  options.GetDictionaryActive();
  options.GetCoderStatActive();
  options.GetUseAliasLookup();
  options.GetAIBackgroundColor();
  options.GetMultipleCauseActive();
  options.GetAutoOpenLastFileOpened();
  options.GetLogFile();
  options.GetExternals();
  options.GetLastFileOpened();
  options.SetLastFileOpened("FUZZ001.DBF");
  if (!options.SaveSection()) return;

  const plox::IniFile before = plox::IniFile::Parse(bytes);
  const plox::IniFile after = plox::IniFile::Parse(plox::FileBytes(file));
  for (const char* other : kSections) {
    if (plox::EqualsNoCase(other, section)) continue;
    FUZZ_REQUIRE(after.SectionValues(other) == before.SectionValues(other));
  }
  plox::TVorelOptions reread(file, folder);
  FUZZ_REQUIRE(reread.LoadSection(section));
  FUZZ_REQUIRE(reread.GetLastFileOpened() == "FUZZ001.DBF");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs silent;
  static plox::ScopedUserDialogs scoped(silent);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FileLayer(bytes);
  Options(bytes, kSections[size % 4]);
  return 0;
}
