// Reader: entry/certificate/clsSpellChk.cpp
// The spelling checker over arbitrary bytes: the first bytes choose the bound of a correction and
// which words the speller knows, the rest is the text; the dialog answers from the bytes too (a
// word of the text, a longer one, a retype). Never a crash, and for a text within the bound the
// checked text stays within it.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entry/certificate/clsSpellChk.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Bytes {
  std::string_view data;
  size_t at = 0;
  uint8_t Next() { return data.empty() ? 0 : static_cast<uint8_t>(data[at++ % data.size()]); }
};

// Knows a word when its length and a byte of the input agree.
class ByteSpeller : public plox::ISpeller {
 public:
  explicit ByteSpeller(Bytes& bytes) : bytes_(bytes) {}
  bool Check(std::string_view word) override { return (word.size() + bytes_.Next()) % 3 != 0; }
  std::vector<std::string> Suggest(std::string_view word) override {
    return {std::string(word) + "S", std::string(word.substr(0, word.size() / 2))};
  }

 private:
  Bytes& bytes_;
};

class ByteDialog : public plox::ISpellDialog {
 public:
  explicit ByteDialog(Bytes& bytes) : bytes_(bytes) {}
  plox::SpellDialogAnswer Run(const std::string& word, const std::vector<std::string>& list,
                              plox::TEditBrowseCert*) override {
    if (++runs_ > 64) return {word, false};
    switch (bytes_.Next() % 5) {
      case 0: return {word, false};
      case 1: return {list.empty() ? word : list.front(), false};
      case 2: return {word + word, true};
      case 3: return {std::string(bytes_.Next() % 40, 'Q'), true};
      default: return {"", bytes_.Next() % 2 == 0};
    }
  }
  void Reset() { runs_ = 0; }

 private:
  Bytes& bytes_;
  int runs_ = 0;
};

void SetupTables() {
  auto source = std::make_shared<plox::MemoryRowSource>();
  source->SetRows(plox::DictTable::DICT, {{"AND", "AND", "0", "0", "0", "0"},
                                          {"DT_", "DUE1", "-1", "0", "0", "0"},
                                          {"CANCER", "CANCER", "8", "0", "0", "0"}});
  plox::set_dictionary_row_source(source);
  plox::open_dict_table();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetupTables(), true);
  (void)ready;
  static plox::fuzzing::SilentDialogs silent;
  static plox::ScopedUserDialogs scoped(silent);
  if (size < 2) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t bound = 20 + static_cast<uint8_t>(all[0]) % 240;
  Bytes bytes{all.substr(1, 8)};
  const std::string text(all.substr(std::min<size_t>(size, 9)));
  ByteDialog dialog(bytes);
  plox::TSpellChk checker(std::make_unique<ByteSpeller>(bytes), &dialog);
  const bool checked = checker.CheckText(text, nullptr, (bytes.Next() & 1) != 0, bound);
  FUZZ_REQUIRE(checked != text.empty());
  FUZZ_REQUIRE(text.size() > bound || checker.ResultText().size() <= bound);
  return 0;
}
