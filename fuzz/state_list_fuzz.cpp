// Reader: entry/batchfiles/BuildQrjRules.cpp
// The state list of the .QRJ dialog over arbitrary bytes, as the dialog reads it: the bytes are
// the table folder's States03.txt, then, with that file gone, its States.txt, each loaded through
// the dialog's own loader. Every list holds one entry per line, aligned with the others; every
// code found is the first row of that code; and the state edit's look-ups over the codes of the
// list and the bytes themselves (typed as the operator would, with a picker that is cancelled)
// leave texts within the edit's width and never find a code the list does not hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "entry/batchfiles/BuildQrjRules.h"
#include "fuzz/fuzz_support.h"

namespace {

size_t LinesOf(std::string_view text) {
  if (text.empty()) return 0;
  size_t lines = 1;
  for (size_t i = 0; i + 1 < text.size(); ++i) lines += text[i] == '\n';
  return lines;
}

void CheckList(const plox::QrjStateList& list, std::string_view text) {
  const size_t n = LinesOf(text);
  FUZZ_REQUIRE(list.alphaCodes.size() == n);
  FUZZ_REQUIRE(list.names.size() == n);
  FUZZ_REQUIRE(list.oldCodes.size() == n);
  FUZZ_REQUIRE(list.fipsCodes.size() == n);
  for (size_t i = 0; i < n; ++i) {
    FUZZ_REQUIRE(list.alphaCodes[i].size() <= 2);
    FUZZ_REQUIRE(list.oldCodes[i].size() <= 2);
    FUZZ_REQUIRE(list.fipsCodes[i].size() <= 2);
    const std::optional<size_t> row = list.Find(list.alphaCodes[i]);
    if (list.alphaCodes[i].empty()) {
      FUZZ_REQUIRE(!row);
    } else {
      FUZZ_REQUIRE(row && *row <= i && plox::EqualsNoCase(list.alphaCodes[*row], list.alphaCodes[i]));
    }
  }
}

// The state edit as the operator types `code` into it and leaves it.
void TypeState(plox::TBuildQrjRules& rules, std::string_view code) {
  rules.stateText.clear();
  rules.stateLabel.clear();
  for (size_t i = 0; i < code.size() && i < 2; ++i) {
    rules.stateText += code[i];
    rules.StateEditChange(i + 1);
  }
  rules.StateEditExit();
  FUZZ_REQUIRE(rules.stateText.size() <= 2);
  // A label names a state of the list, whose code the edit then holds.
  if (!rules.stateLabel.empty()) FUZZ_REQUIRE(rules.States().Find(plox::trim(rules.stateText)).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs silent;
  static plox::ScopedUserDialogs scoped(silent);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::filesystem::path tables = plox::fuzzing::FreshFolder("tables");
  const std::filesystem::path folder = plox::fuzzing::FreshFolder("data");
  for (const char* name : {"States03.txt", "States.txt"}) {
    std::error_code ec;
    std::filesystem::remove(tables / "States03.txt", ec);
    plox::fuzzing::WriteBytes(tables / name, text);
    plox::TBuildQrjRules rules(folder.string(), tables.string());
    FUZZ_REQUIRE(rules.FormCreate());
    FUZZ_REQUIRE(!rules.CloseWhenPainted());
    const plox::QrjStateList& list = rules.States();
    FUZZ_REQUIRE(list.source == (name[6] == '0' ? plox::QrjStateList::Source::States03 : plox::QrjStateList::Source::States));
    CheckList(list, text);
    rules.SetStatePicker([] { return std::optional<plox::TBuildQrjRules::PickedState>(); });
    for (size_t i = 0; i < list.alphaCodes.size() && i < 8; ++i) TypeState(rules, list.alphaCodes[i]);
    TypeState(rules, text.substr(0, 2));
  }
  return 0;
}
