// Reader: common/tables/clsVorelHeader.cpp common/tables/clsStateList.cpp
// The batch header file and the state table over arbitrary bytes, as the program reads them: the
// bytes are a batch's .HDR beside a state table, read with the state look-up on (which rewrites a
// file that holds a numeric state code), written back and read again until what a read gives is
// what the write before it wrote, which must come within a few rounds. (A round may still
// complete a value: a one-digit numeric state code is looked up before it is padded to two
// digits and written back padded; a value cut to its field's width is read again as a word of
// its own.) The bytes are also read as a state table, and go through the text-file copy and the
// header comparison of the merges: the copy is complete and a copy of the copy is the same bytes;
// the copy reads the same data year and state code as the original; a header matches its own
// values exactly when it has five lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/platform/atomic_file.h"
#include "common/tables/Copyfile.h"
#include "common/tables/clsStateList.h"
#include "common/tables/clsVorelHeader.h"
#include "fuzz/fuzz_support.h"

namespace {


// Reads and writes before a header must read back as it was written.
constexpr int kRounds = 4;

std::string Fields(const plox::HeaderRecord& r) {
  return r.shipment.Str() + "|" + r.lot.Str() + "|" + r.section.Str() + "|" + r.dataYear.Str() + "|" +
         r.alphaState.Str() + "|" + r.numericState.Str() + "|" + r.coderStatus.Str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs silent;
  static plox::ScopedUserDialogs scoped(silent);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  static const std::filesystem::path tables = [] {
    const std::filesystem::path folder = plox::fuzzing::FreshFolder("tables");
    plox::fuzzing::WriteBytes(folder / "States03.txt", "ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n");
    return folder;
  }();
  const std::filesystem::path batch = plox::fuzzing::FreshFolder("batch");
  plox::fuzzing::WriteBytes(batch / "FUZZ001.HDR", text);

  const plox::HeaderStateLookup lookup{true, tables.string()};
  std::string previous;
  for (int round = 0; round < kRounds; ++round) {
    plox::HeaderRecord record;
    plox::TVorelHeader header(batch, "FUZZ001.HDR", 0, record, lookup);
    if (round > 0) FUZZ_REQUIRE(header.IsValid());
    const bool read = header.Read();
    if (round == 0 && !read) break;
    FUZZ_REQUIRE(read);
    header.StateCodesComplete();
    const std::string fields = Fields(record);
    if (round > 0 && fields == previous) break;  // what was written reads back
    FUZZ_REQUIRE(round < kRounds - 1);
    if (!header.Write()) break;
    previous = fields;
  }
  // Without the look-up (the coding front end's build) from the text itself.
  plox::HeaderRecord record;
  plox::TVorelHeader header(batch, "NONE.HDR", 0, record, {false, {}});
  header.ReadFromText(text);

  // The copy and the comparison, before the rounds above rewrote the header: from the bytes.
  plox::fuzzing::WriteBytes(batch / "FUZZ002.HDR", text);
  FUZZ_REQUIRE(plox::CopyTextFile(batch / "FUZZ002.HDR", batch / "COPY001.HDR"));
  FUZZ_REQUIRE(plox::CopyTextFile(batch / "COPY001.HDR", batch / "COPY002.HDR"));
  std::string once, twice;
  FUZZ_REQUIRE(plox::ReadWholeFile(batch / "COPY001.HDR", once));
  FUZZ_REQUIRE(plox::ReadWholeFile(batch / "COPY002.HDR", twice));
  FUZZ_REQUIRE(once == twice);
  FUZZ_REQUIRE(once.empty() || (once.size() >= 2 && once.compare(once.size() - 2, 2, "\r\n") == 0));
  // No line holds a line feed: the values a read did not set stay this.
  const std::string unset = "\n";
  std::string year = unset, state = unset, copiedYear = unset, copiedState = unset;
  plox::ReadHeaderStateAndYear(batch / "FUZZ002.HDR", year, state);
  plox::ReadHeaderStateAndYear(batch / "COPY001.HDR", copiedYear, copiedState);
  FUZZ_REQUIRE(year == copiedYear && state == copiedState);
  FUZZ_REQUIRE(year.size() <= plox::kHeaderLineLimit && state.size() <= plox::kHeaderLineLimit);
  const bool fiveLines = state != unset;
  FUZZ_REQUIRE(plox::HeaderMatches(batch / "FUZZ002.HDR", year, state) == fiveLines);
  FUZZ_REQUIRE(plox::HeaderMatches(batch / "COPY001.HDR", year, state) == fiveLines);

  plox::TStateList states;
  states.LoadFromText(text);
  for (size_t i = 0; i < states.Count() && i < 8; ++i) {
    states.AlphaForNumeric(states.OldCodes()[i], 2002);
    states.NumericForAlpha(states.AlphaCodes()[i], 2003);
  }
  return 0;
}
