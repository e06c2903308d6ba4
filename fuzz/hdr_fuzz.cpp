// The batch header reader and the state table reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/tables/clsStateList.h"
#include "common/tables/clsVorelHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  plox::HeaderRecord record;
  // Without look-ups the reader never rewrites the file, so nothing touches the disk.
  plox::TVorelHeader header("/nonexistent", "FUZZ.HDR", 0, record, {false, {}});
  header.ReadFromText(text);
  plox::TStateList states;
  states.LoadFromText(text);
  for (size_t i = 0; i < states.Count() && i < 8; ++i) {
    states.AlphaForNumeric(states.OldCodes()[i], 2002);
    states.NumericForAlpha(states.AlphaCodes()[i], 2003);
  }
  return 0;
}
