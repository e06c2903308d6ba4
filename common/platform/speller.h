// The spelling library behind a small interface, so that the rules that use it run with a
// scripted speller in tests. The library is GNU Aspell, linked at build time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plox {

class ISpeller {
 public:
  virtual ~ISpeller() = default;
  // The speller knows the word.
  virtual bool Check(std::string_view word) = 0;
  // The speller's suggestions for the word, in its order.
  virtual std::vector<std::string> Suggest(std::string_view word) = 0;
};

// The name of the suite's own master word list in the table folder.
inline constexpr const char* kMasterDictionaryName = "PLOX_Spell";

struct SpellerCreation {
  std::unique_ptr<ISpeller> speller;  // none when the speller could not be made
  std::string error;                  // the library's message when it could not
};

// A speller over the master word list "PLOX_Spell" of `dictionaryFolder`: a configuration with
// "dict-dir" = the folder, "lang" = "EN_US" and "master" = "PLOX_Spell", then the speller. When
// the library refuses (no word list in the folder, say), `speller` is empty and `error` holds the
// library's message.
SpellerCreation MakeAspellSpeller(const std::filesystem::path& dictionaryFolder);

// Makes "PLOX_Spell" in `folder` from `wordList` (one word a line) with the aspell program
// ("aspell --lang=en create master"), under a temporary name renamed when complete. False, with
// the reason in `error`, when the program is missing or refuses the list.
bool BuildMasterDictionary(const std::filesystem::path& folder, const std::filesystem::path& wordList,
                           std::string& error);

}  // namespace plox
