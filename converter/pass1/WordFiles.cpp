/*
 * Looks up the word files in two folders, parses them and keeps the result in memory. Every load
 * goes through ReadFile, which searches the folders with Find and returns the shown name and the
 * reason on failure. The two pair files share LoadPairs and its three states, while the substitute
 * numbers have a loaded flag of their own. SetFolders has to come before the first lookup, and
 * Free makes the next use read the files again.
 */
#include "converter/pass1/WordFiles.h"

#include <cerrno>
#include <cstring>

#include "common/base/Utilfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox::vorel200 {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDeletedWordsFile = "DELWORD.FIL";
constexpr const char* kSynonymFile = "SYNONYM.FIL";
constexpr const char* kAbbreviationFile = "ABBREV.FIL";
constexpr const char* kSubernFile = "SUBERN.FIL";

std::string Reason(int error) { return std::strerror(error); }

// The bytes are widened as unsigned, so that one above 0x7F does not spread its sign into the
// higher bits. The bytes 70 11 01 00 give 0x00011170, which is 70000.
int32_t LittleEndian32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int32_t>(static_cast<uint32_t>(u[0]) | static_cast<uint32_t>(u[1]) << 8 |
                              static_cast<uint32_t>(u[2]) << 16 | static_cast<uint32_t>(u[3]) << 24);
}

}  // namespace

std::vector<std::string> TextPieces(std::string_view bytes, size_t limit) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // With a limit of 4, ten characters give pieces from 0, 4 and 8, the last of two characters.
    // The limit must not be 0, or `from` would never advance.
    for (size_t from = 0; from < line.size(); from += limit) pieces.emplace_back(line.substr(from, limit));
    at = end + 1;
  }
  return pieces;
}

// What is already loaded stays as it is; a change of folders reaches those files only after Free.
void TWordFiles::SetFolders(fs::path first, fs::path second) {
  first_ = std::move(first);
  second_ = std::move(second);
}

std::optional<fs::path> TWordFiles::Find(std::string_view name1, std::string_view name2, fs::path* tried) const {
  if (std::optional<fs::path> found = FindFileNoCase(first_, name1)) return found;
  // Set only when the first folder lacks the file; otherwise the caller's path is left untouched.
  if (tried != nullptr) *tried = JoinPath(second_, name2);
  return FindFileNoCase(second_, name2);
}

bool TWordFiles::ReadFile(std::string_view name, std::string& bytes, std::string& shownName,
                          std::string& reason) const {
  fs::path tried;
  std::optional<fs::path> path = Find(name, name, &tried);
  if (!path) {
    shownName = tried.string();
    reason = Reason(ENOENT);
    return false;
  }
  if (!ReadWholeFile(*path, bytes)) {
    shownName = path->string();
    // A failed read may leave errno at 0, which would give a reason that names no error; EIO
    // stands in for it.
    reason = Reason(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

bool TWordFiles::LoadDeletedWords() {
  // Cleared before the read, so a failed load leaves an empty list and not the previous one.
  deletedWords_.clear();
  std::string bytes, name, reason;
  if (!ReadFile(kDeletedWordsFile, bytes, name, reason)) {
    ShowMessage("Cannot open " + name + " " + reason);
    return false;
  }
  for (const std::string& piece : TextPieces(bytes, kDeletedWordPiece)) {
    TDeletedWord word;
    const size_t mark = piece.find('>');
    // "RECENT >771" gives the text "RECENT ", its blank kept, and the duration "771"; without a
    // mark, npos makes the whole piece the text.
    word.text = piece.substr(0, mark);
    if (mark != std::string::npos) word.duration = piece.substr(mark + 1, 3);
    // A piece of blanks, or one that is only a duration, names no word: every term would start
    // with it.
    if (word.text.find_first_not_of(' ') == std::string::npos) continue;
    deletedWords_.push_back(std::move(word));
  }
  return true;
}

TWordFiles::PairFile& TWordFiles::LoadPairs(PairFile& file, const char* name) {
  // A missing file is remembered too: it is not looked for again before Free, and the stored name
  // and reason serve the later messages.
  if (file.state != State::kUnread) return file;
  std::string bytes;
  if (!ReadFile(name, bytes, file.missingName, file.missingReason)) {
    file.state = State::kMissing;
    return file;
  }
  for (const std::string& piece : TextPieces(bytes, kWordLineLimit)) {
    const size_t star = piece.find('*');
    // A line needs a word before the star, but its replacement may be empty. Only the first star
    // divides, so later ones belong to the replacement.
    if (star == std::string::npos || star == 0) continue;
    file.pairs.push_back({piece.substr(0, star), piece.substr(star + 1)});
  }
  file.state = State::kRead;
  return file;
}

const std::vector<TWordPair>* TWordFiles::Synonyms() {
  PairFile& file = LoadPairs(synonyms_, kSynonymFile);
  if (file.state == State::kMissing) {
    ShowMessage("Unable to open " + file.missingName + "\n" + file.missingReason);
    return nullptr;
  }
  return &file.pairs;
}

const std::vector<TWordPair>* TWordFiles::Abbreviations() {
  PairFile& file = LoadPairs(abbreviations_, kAbbreviationFile);
  return file.state == State::kRead ? &file.pairs : nullptr;
}

std::optional<long> TWordFiles::SearchSubernFile(long number) {
  if (!subernLoaded_) {
    std::string bytes, name, reason;
    if (!ReadFile(kSubernFile, bytes, name, reason)) {
      ShowMessage("Unable to open " + name + "\n" + reason);
      ShowMessage(kSubernAbortMessage);
      // The loaded flag stays false, so the next search tries the file again and repeats both
      // messages.
      return std::nullopt;
    }
    // The division drops an incomplete record at the end; a file of 3 bytes counts as 0 records.
    const size_t count = bytes.size() / kSubernRecord;
    subern_.clear();
    subern_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const char* record = bytes.data() + i * kSubernRecord;
      subern_.emplace_back(LittleEndian32(record), LittleEndian32(record + 4));
    }
    subernLoaded_ = true;
  }
  // Halving over records 0 to count - 1, as the file is searched.
  long low = 0;
  // An empty table gives -1, so the loop is not entered.
  long high = static_cast<long>(subern_.size()) - 1;
  while (low <= high) {
    // The keys must ascend. With 70000, 100000, 200000 and 300000, a search for 200000 looks at
    // record 1, moves low to 2 and finds it there.
    const long middle = (low + high) / 2;
    const long key = subern_[static_cast<size_t>(middle)].first;
    if (key == number) return subern_[static_cast<size_t>(middle)].second;
    if (number < key) high = middle - 1;
    else low = middle + 1;
  }
  return std::nullopt;
}

void TWordFiles::Free() {
  deletedWords_.clear();
  // A fresh PairFile also resets the state to unread. Pointers handed out earlier still point at
  // the member, but its pairs are gone.
  synonyms_ = PairFile();
  abbreviations_ = PairFile();
  subernLoaded_ = false;
  subern_.clear();
}

}  // namespace plox::vorel200
