/*
 * Wraps GNU Aspell as an ISpeller and builds the master word list it reads. Checking and
 * suggesting go through the linked library, while building runs the separate aspell program.
 * BuildMasterDictionary must have put the list in a folder before MakeAspellSpeller can open a
 * speller over it.
 */
#include "common/platform/speller.h"

#include <aspell.h>

#include <climits>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "common/platform/child_process.h"

namespace plox {

namespace {

// The library takes the length as an int and reads a negative one as "ends at a NUL", which a
// string_view need not have; longer words are therefore capped at INT_MAX.
int WordSize(std::string_view word) {
  return word.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(word.size());
}

// Owns the configuration and the speller for the speller's life; both go with it.
class LinkedSpeller : public ISpeller {
 public:
  LinkedSpeller(AspellConfig* config, ::AspellSpeller* speller) : config_(config), speller_(speller) {}
  ~LinkedSpeller() override {
    delete_aspell_speller(speller_);
    delete_aspell_config(config_);
  }
  LinkedSpeller(const LinkedSpeller&) = delete;
  LinkedSpeller& operator=(const LinkedSpeller&) = delete;

  bool Check(std::string_view word) override {
    // 1 known, 0 unknown; -1 is the library's own error (a word it cannot take), which no dialog
    // could mend: the word is let through.
    return aspell_speller_check(speller_, word.data(), WordSize(word)) != 0;
  }

  std::vector<std::string> Suggest(std::string_view word) override {
    std::vector<std::string> out;
    // The word list stays the speller's own and is not freed here; the enumeration over it is the
    // caller's to delete, and the strings are copied out before that.
    const AspellWordList* list = aspell_speller_suggest(speller_, word.data(), WordSize(word));
    if (list == nullptr) return out;
    AspellStringEnumeration* elements = aspell_word_list_elements(list);
    if (elements == nullptr) return out;
    while (const char* next = aspell_string_enumeration_next(elements)) out.emplace_back(next);
    delete_aspell_string_enumeration(elements);
    return out;
  }

 private:
  AspellConfig* config_;
  ::AspellSpeller* speller_;
};

}  // namespace

SpellerCreation MakeAspellSpeller(const std::filesystem::path& dictionaryFolder) {
  SpellerCreation result;
  AspellConfig* config = new_aspell_config();
  if (config == nullptr) {
    result.error = "The spelling library could not make its configuration.";
    return result;
  }
  const std::string folder = dictionaryFolder.string();
  // The settings must be in place before new_aspell_speller, which looks for the word list while
  // it makes the speller.
  aspell_config_replace(config, "dict-dir", folder.c_str());
  aspell_config_replace(config, "lang", "EN_US");
  aspell_config_replace(config, "master", kMasterDictionaryName);
  AspellCanHaveError* made = new_aspell_speller(config);
  if (aspell_error_number(made) != 0) {
    const char* message = aspell_error_message(made);
    // The message belongs to `made`, so it is copied before `made` is deleted.
    result.error = message != nullptr ? message : "";
    delete_aspell_can_have_error(made);
    delete_aspell_config(config);
    return result;
  }
  // On success `made` is the speller itself under another type, so it is not deleted here;
  // LinkedSpeller takes over both it and the configuration.
  result.speller = std::make_unique<LinkedSpeller>(config, to_aspell_speller(made));
  return result;
}

namespace {

// The aspell program on the PATH.
std::filesystem::path FindAspellProgram() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr && *path != '\0' ? path : "/usr/bin:/bin";
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // Empty entries, as in "/usr/bin::/bin", are passed over rather than read as the current
    // folder.
    if (!folder.empty()) {
      std::filesystem::path candidate = std::filesystem::path(folder) / "aspell";
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace

bool BuildMasterDictionary(const std::filesystem::path& folder, const std::filesystem::path& wordList,
                           std::string& error) {
  const std::filesystem::path program = FindAspellProgram();
  if (program.empty()) {
    error = "The aspell program was not found.";
    return false;
  }
  const std::filesystem::path target = folder / kMasterDictionaryName;
  // Lies in the same folder as the target, so that the rename stays within one file system and an
  // earlier word list remains until the new one is complete.
  const std::filesystem::path temporary = folder / (std::string(kMasterDictionaryName) + ".tmp$");
  std::error_code ec;
  // Clears a leftover of an earlier run, so that a file found after the run was made by it.
  std::filesystem::remove(temporary, ec);
  const ChildResult run =
      RunChildProcess(program, {"aspell", "--lang=en", "create", "master", temporary.string()}, wordList);
  // An exit status of 0 is not enough: the file must be there too, or the rename would have
  // nothing to move.
  if (!run.started || run.exitStatus != 0 || !std::filesystem::is_regular_file(temporary, ec)) {
    error = !run.started ? run.error : "aspell could not make the word list " + target.string() + ".";
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    // Taken before the clean-up, because remove overwrites `ec`.
    error = ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace plox
