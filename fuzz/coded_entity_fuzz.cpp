// The coded entity string as it comes from a certificate record: any bytes read into at most
// thirty entries, each on a line and a position from 1 on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "entry/literal/coded_entity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size < 400 ? size : 400);
  const auto entries = plox::read_coded_entities(text);
  if (entries.size() > 30) std::abort();
  plox::ErnTermLookup none = [](int32_t, std::string&) { return false; };
  for (const plox::CodedEntry& e : entries) {
    if (e.line < 1 || e.position < 1) std::abort();
    plox::coded_entity_entry(e, none);
  }
  plox::CodedEntityField field;
  plox::FixedText<360> copy(text);
  field = copy;
  plox::read_coded_entities(field);
  return 0;
}
