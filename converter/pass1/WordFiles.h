// The word files of the first pass, found in the table folders (the first, then the second, in
// any letter case): the deleted-word list DELWORD.FIL, the synonyms SYNONYM.FIL, the
// abbreviations ABBREV.FIL and the substitute entity numbers SUBERN.FIL. Each file is read once
// per run and kept until the engine's close step; what a missing file says is said at every use,
// as if the file were opened each time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plox::vorel200 {

inline constexpr size_t kDeletedWordPiece = 25;  // characters of one deleted-word entry
inline constexpr size_t kWordLineLimit = 199;    // characters of a synonym or abbreviation line
inline constexpr size_t kSubernRecord = 8;       // key and substitute, 32-bit little-endian each

inline constexpr const char* kSubernAbortMessage = "Program cannot continue without table\nProgram Aborted";

// One entry of the deleted-word list: its text, and the three characters of its duration code
// when the line gave one after '>'.
struct TDeletedWord {
  std::string text;
  std::string duration;
};

// A line of SYNONYM.FIL or ABBREV.FIL: the word before '*' and what replaces it.
struct TWordPair {
  std::string word;
  std::string replacement;
};

// The lines of a text file cut into pieces of at most `limit` characters (line ends, CR LF or
// LF, not counted; an empty line gives no piece).
std::vector<std::string> TextPieces(std::string_view bytes, size_t limit);

class TWordFiles {
 public:
  void SetFolders(std::filesystem::path first, std::filesystem::path second);
  // The file `name1` in the first folder, else `name2` in the second; nothing when neither
  // exists. `tried` is the last path looked at (for the message of a missing file).
  std::optional<std::filesystem::path> Find(std::string_view name1, std::string_view name2,
                                            std::filesystem::path* tried = nullptr) const;

  // DELWORD.FIL; false, with "Cannot open NAME REASON", when it cannot be read.
  bool LoadDeletedWords();
  const std::vector<TDeletedWord>& DeletedWords() const { return deletedWords_; }
  // SYNONYM.FIL; null, with "Unable to open NAME\nREASON", when it cannot be read.
  const std::vector<TWordPair>* Synonyms();
  // ABBREV.FIL; null (and nothing said) when it cannot be read.
  const std::vector<TWordPair>* Abbreviations();
  // The substitute of `number` in SUBERN.FIL, searched by halving over its records. A missing
  // file says "Unable to open NAME\nREASON" and "Program cannot continue without table\nProgram
  // Aborted" and gives no substitute; the run goes on.
  std::optional<long> SearchSubernFile(long number);
  // Everything read is dropped.
  void Free();

 private:
  enum class State { kUnread, kRead, kMissing };
  struct PairFile {
    State state = State::kUnread;
    std::vector<TWordPair> pairs;
    std::string missingName;
    std::string missingReason;
  };
  // Reads `name` (both folders) into `bytes`; false with the name tried and the reason.
  bool ReadFile(std::string_view name, std::string& bytes, std::string& shownName, std::string& reason) const;
  PairFile& LoadPairs(PairFile& file, const char* name);

  std::filesystem::path first_;
  std::filesystem::path second_;
  std::vector<TDeletedWord> deletedWords_;
  PairFile synonyms_;
  PairFile abbreviations_;
  bool subernLoaded_ = false;
  std::vector<std::pair<int32_t, int32_t>> subern_;
};

}  // namespace plox::vorel200
