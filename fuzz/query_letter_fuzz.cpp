// Reader: entry/tools/clsQueryLetters.cpp
// One query letter from any template bytes and any coded entity string: the first two bytes
// give the length of the coded entity string that follows, the rest is the template. The letter
// must end with its form feed and hold no line longer than a filled template line can be.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/platform/atomic_file.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/tools/clsEntityDecoder.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsListings.h"
#include "fuzz/fuzz_support.h"

namespace {

// A template line holds at most 300 characters once filled; a $CERTIFICATE$ line adds its
// entry's line and position in front ("%2d/%d ").
constexpr size_t kLongestLine = 300 + 8;

void UseFixtureTables() {
  static const bool done = [] {
    auto rows = std::make_shared<plox::MemoryRowSource>();
    rows->SetRows(plox::DictTable::ERN, {{"123456", "ACUTE MYOCARDIAL INFARCTION"}, {"000001", std::string(80, 'T')},
                                         {"000002", "$CERTIFICATE$ $CAUSE$"}});
    plox::set_dictionary_row_source(rows);
    plox::open_ern_table();
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs dialogs;
  static plox::ScopedUserDialogs scoped(dialogs);
  UseFixtureTables();
  if (size < 2) return 0;
  const size_t codedSize = (static_cast<size_t>(data[0]) << 8 | data[1]) % 400;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string coded = rest.substr(0, codedSize);
  const std::string templ = rest.size() > codedSize ? rest.substr(codedSize) : std::string();

  const plox::fuzzing::fs::path folder = plox::fuzzing::FreshFolder("query_letter");
  plox::fuzzing::WriteBytes(folder / "QL_RARE.LET", templ);
  plox::TEntityDecoder decoder;
  decoder.ParseEntityString(coded);
  plox::QueryLetterFacts facts;
  facts.certNumber = "000001";
  facts.lotNumber = "0042";
  facts.today = "03/07/10";
  facts.dataYear = "2009";
  facts.causeText = decoder.Entries[0].text.Str();
  facts.deathDate = "03/15";
  plox::TListingReport letters(folder / "LETTERS.EQY");
  FUZZ_REQUIRE(letters.Open());
  plox::WriteQueryLetter(letters, decoder.Entries, folder / "QL_RARE.LET", facts);
  FUZZ_REQUIRE(letters.Close());

  std::string out;
  FUZZ_REQUIRE(plox::ReadWholeFile(folder / "LETTERS.EQY", out));
  FUZZ_REQUIRE(!out.empty() && out.back() == '\f');
  size_t start = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\n') continue;
    FUZZ_REQUIRE(i - start <= kLongestLine + 1);  // and its CR
    start = i + 1;
  }
  return 0;
}
