// Reader: entry/literal/coded_entity.cpp entry/tools/clsEntityDecoder.cpp
// The coded entity string as it comes from a certificate record: any bytes read into at most
// thirty entries, each on a line and a position from 1 on; and decoded by the listings into
// entries whose texts keep their widths (80, 6 and 3 characters).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "entry/literal/access.h"
#include "entry/literal/coded_entity.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/tools/clsEntityDecoder.h"

namespace {

// An ERN table of a few terms, read once.
void UseFixtureErnTable() {
  static const bool done = [] {
    auto rows = std::make_shared<plox::MemoryRowSource>();
    rows->SetRows(plox::DictTable::ERN, {{"123456", "ACUTE MYOCARDIAL INFARCTION"}, {"000001", std::string(80, 'T')}});
    plox::set_dictionary_row_source(rows);
    plox::open_ern_table();
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseFixtureErnTable();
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

  plox::TEntityDecoder decoder;
  const int n = decoder.ParseEntityString(text);
  if (n < 0 || n > 30) std::abort();
  for (int i = 0; i < plox::kEntityEntryCount; ++i) {
    const plox::TCodedEntityEntry& e = decoder.Entries[static_cast<size_t>(i)];
    if (e.text.Length() > 80 || e.ern.Length() > 6 || e.duration.Length() > 3) std::abort();
    if ((i < n) != e.Used()) std::abort();
  }
  for (const auto& d : decoder.LineDurations) {
    if (d.Length() > 3) std::abort();
  }
  return 0;
}
