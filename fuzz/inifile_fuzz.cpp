// The settings-file reader over arbitrary bytes: parsing, reading and writing a value, and the
// promise that untouched bytes come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/base/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  plox::IniFile ini = plox::IniFile::Parse(bytes);
  if (ini.Bytes() != bytes) std::abort();
  for (const auto& [name, value] : ini.SectionValues("OmniVOREL")) {
    if (ini.Read("OMNIVOREL", name) != value) std::abort();
  }
  ini.Write("OmniVOREL", "DataPath", "/data");
  if (ini.Read("omnivorel", "datapath") != "/data") std::abort();
  return 0;
}
