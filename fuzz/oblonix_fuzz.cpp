// Reader: coding/engine/oblonix_stage.cpp coding/engine/oblonix_axis.cpp coding/engine/obx_listings.cpp coding/engine/clsObxStats.cpp
// libFuzzer target for the multiple-cause stage over arbitrary bytes: the .OIN reader with the
// translation of each record's entity axis through the sample OBLXTAB.2KX and CONV.2KX, the .OBX
// records, the trace and the statistics. The first byte chooses the road: 0 the trace on, 1 the
// trace off, 2 the bytes up to the first "|" taken as OBLXTAB.2KX itself and the rest as the
// .OIN file, 3 the listings over the bytes taken as an .OBX file, 4 .OIN records whose entity
// axes the bytes compose of codes that the sample OBLXTAB.2KX links, recodes or deletes (so that
// the linkage, ambivalence and deletion rules meet their entries), with the trace as the next
// byte says. The .OBX records must be whole records of 407 characters, each holding its .OIN
// record's fields in place.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "coding/engine/code_tables.h"
#include "coding/engine/oblonix_axis.h"
#include "coding/engine/obx_listings.h"
#include "coding/engine/oblonix_stage.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/text_lines.h"
#include "common/platform/atomic_file.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;
using namespace plox::quil;

namespace {

// The sample code tables, built once from their sources.
const fs::path& Tables() {
  static const fs::path folder = [] {
    const fs::path tables = plox::fuzzing::FreshFolder("Tables");
    plox::fuzzing::BuildSampleTables(tables, {"coding"});
    return tables;
  }();
  return folder;
}

// The .OBX file is whole records of 407 characters and CR LF, each carrying the fields of the
// next non-empty .OIN line.
void CheckObx(const fs::path& oin, const fs::path& obx) {
  std::string bytes;
  FUZZ_REQUIRE(plox::ReadWholeFile(obx, bytes));
  FUZZ_REQUIRE(bytes.size() % (kObxLength + 2) == 0);
  LineReader input(oin);
  std::string in;
  for (size_t at = 0; at < bytes.size(); at += kObxLength + 2) {
    const std::string_view out = std::string_view(bytes).substr(at, kObxLength + 2);
    do FUZZ_REQUIRE(input.Next(in));
    while (in.empty());
    in = Fit(in, kOinLength);
    FUZZ_REQUIRE(out.substr(kObxLength) == "\r\n");
    FUZZ_REQUIRE(out.substr(0, 215) == std::string_view(in).substr(0, 215));
    FUZZ_REQUIRE(out.substr(316, 90) == std::string_view(in).substr(215, 90));
    FUZZ_REQUIRE(out[406] == (in[305] == ' ' ? '.' : in[305]));
  }
  while (input.Next(in)) FUZZ_REQUIRE(in.empty());
}

// The codes of the sample OBLXTAB.2KX's entries (codes, ends of ranges, outputs) and a few it
// does not name.
const char* const kLinkCodes[] = {"I500", "I110", "I119", "I10",  "I64",  "I700", "I709", "I639", "N19",  "I120",
                                  "N189", "J189", "F03",  "J690", "N17",  "I129", "G309", "J449", "J440", "I251",
                                  "I210", "I219", "R54",  "R99",  "A000", "Q999", "T149", "S000", "S999", "I139",
                                  "I630", "I115", "N185", "I704", "S720", "E119", "J00",  "C349"};

// .OIN records composed by the bytes: per record the number of items, the underlying cause and
// the certificate's last digit, then per item a code and its line and position.
std::string ComposedOin(std::string_view bytes) {
  constexpr size_t kCodes = sizeof kLinkCodes / sizeof kLinkCodes[0];
  std::string file;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : 0; };
  for (int r = 0; r < 16 && at < bytes.size(); ++r) {
    std::string record(kOinLength, ' ');
    const int items = 1 + next() % kAxisItems;
    const uint8_t uc = next();
    const uint8_t digit = next();
    record.replace(0, 12, "2010ZA00000" + std::string(1, static_cast<char>('0' + digit % 10)));
    std::string ucCode = kLinkCodes[uc % kCodes];
    ucCode.resize(5, ' ');
    record.replace(50, 5, ucCode);
    for (int i = 0; i < items; ++i) {
      const uint8_t code = next();
      const uint8_t place = next();
      std::string item(8, ' ');
      item[0] = static_cast<char>('1' + place % 6);
      item[1] = static_cast<char>('1' + (place / 6) % 8);
      const std::string c = kLinkCodes[code % kCodes];
      item.replace(2, c.size(), c);
      if ((place & 0x80) != 0) item[7] = '&';
      record.replace(55 + static_cast<size_t>(i) * 8, 8, item);
    }
    file += record + "\r\n";
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static plox::fuzzing::SilentDialogs quiet;
  plox::SetUserDialogs(&quiet);
  const uint8_t mode = data[0] % 5;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fs::path tables = mode == 2 ? plox::fuzzing::FreshFolder("OwnTables") : Tables();
  const fs::path folder = plox::fuzzing::FreshFolder("Data");
  if (mode == 2) {
    for (const char* name : {"CONV.2KX", "VCODES.2KX"}) fs::copy_file(Tables() / name, tables / name);
    const size_t bar = bytes.find('|');
    plox::fuzzing::WriteBytes(tables / "OBLXTAB.2KX", bytes.substr(0, bar));
    bytes = bar == std::string_view::npos ? std::string_view() : bytes.substr(bar + 1);
  }

  ResetQuilEngine();
  SetFreeSpaceProbe([](const fs::path&) { return 1000000LL; });
  SetRunFileNames((folder / "FUZZ001.QIN").string(), tables.string() + "/");
  if (mode == 3) {
    plox::fuzzing::WriteBytes(folder / "FUZZ001.OBX", bytes);
    FormatObxListing(folder / "FUZZ001.OBX");
  } else {
    const bool trace = mode == 0 || (mode == 4 && !bytes.empty() && (bytes[0] & 1) != 0);
    const std::string oin = mode == 4 ? ComposedOin(bytes.substr(bytes.empty() ? 0 : 1)) : std::string(bytes);
    plox::fuzzing::WriteBytes(folder / "FUZZ001.OIN", oin);
    const int result = RunOblonix(trace);
    FUZZ_REQUIRE(result == 1);
    CheckObx(folder / "FUZZ001.OIN", folder / "FUZZ001.OBX");
    FUZZ_REQUIRE(FormatObxListing(folder / "FUZZ001.OBX"));
  }
  ResetQuilEngine();
  plox::SetUserDialogs(nullptr);
  return 0;
}
