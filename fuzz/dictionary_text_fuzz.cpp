// Reader: entry/literal/dictionary_rows.cpp common/tables/TextTable.cpp
// The readable text form of the dictionary tables: any bytes parse into a table or a refusal,
// and what parses loads into the dictionary module and answers look-ups.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/base/UserDialogs.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/place_interval.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::FakeUserDialogs dialogs;
  static plox::ScopedUserDialogs scoped(dialogs);
  dialogs.requests.clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto source = std::make_shared<plox::MemoryRowSource>();
  for (plox::DictTable t : plox::kDictTables) {
    plox::TableData table;
    if (plox::TextTableRowSource::ParseTable(text, t, "FUZZ.txt", table).status == plox::RowReadResult::kRead)
      source->SetTable(t, table);
  }
  plox::close_dictionary_tables();
  plox::set_dictionary_row_source(source);
  plox::open_dictionary_tables();

  const std::string probe(text.substr(0, 120));
  plox::FixedText<499> phrase(probe);
  plox::FixedText<6> ern;
  std::string attribute;
  plox::LookupTerm(phrase, ern, attribute);
  plox::Token token;
  token.word = probe;
  plox::lookup_by_kind(token, ' ');
  token.word = probe;
  plox::lookup_by_kind(token, 'N');
  plox::place_of_injury_category(probe, 1);
  plox::FixedText<80> term;
  plox::ern_text(static_cast<int32_t>(size), term);
  plox::close_dictionary_tables();
  return 0;
}
