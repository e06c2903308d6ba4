#include "common/tables/clsVorelHeader.h"

#include <vector>

#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox {

namespace {

struct LineRead {
  std::string line;  // without its CR and LF
  bool endOfFile;    // the read met the end of the file
};

// The file as a sequence of reads of at most `width` characters: each read takes a line up to
// and including its LF; a line without a final LF ends the file; a read at the very end finds
// no character at all.
class LineReader {
 public:
  LineReader(std::string_view text, size_t width) : text_(text), width_(width) {}
  bool AtEnd() const { return eof_; }
  LineRead Next() {
    LineRead r{{}, false};
    if (pos_ >= text_.size()) {
      eof_ = r.endOfFile = true;
      return r;
    }
    size_t taken = 0;
    while (taken < width_ && pos_ < text_.size()) {
      char c = text_[pos_++];
      ++taken;
      r.line.push_back(c);
      if (c == '\n') break;
    }
    if (r.line.back() != '\n' && pos_ >= text_.size()) eof_ = r.endOfFile = true;
    while (!r.line.empty() && (r.line.back() == '\r' || r.line.back() == '\n')) r.line.pop_back();
    return r;
  }

 private:
  std::string_view text_;
  size_t width_;
  size_t pos_ = 0;
  bool eof_ = false;
};

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// What a line's value loses at both ends.
constexpr std::string_view kBlankAndTab = " \t";

// The first blank-delimited word of a line.
std::string FirstWord(std::string_view line) {
  size_t b = 0;
  while (b < line.size() && IsBlankChar(line[b])) ++b;
  size_t e = b;
  while (e < line.size() && !IsBlankChar(line[e])) ++e;
  return std::string(line.substr(b, e - b));
}

}  // namespace

TVorelHeader::TVorelHeader(const fs::path& folder, std::string_view fileName, int32_t initialValue,
                           HeaderRecord& record, HeaderStateLookup lookup)
    : record_(record),
      value_(initialValue),
      folder_(folder),
      fileName_(fileName),
      plainName_(IsPlainFileName(fileName)),
      lookup_(std::move(lookup)) {
  if (lookup_.enabled) states_.Load(lookup_.tableFolder);
}

TVorelHeader::~TVorelHeader() {
  if (writeOwed_) Write();
}

fs::path TVorelHeader::Path() const {
  if (!plainName_) return {};
  if (auto found = FindFileNoCase(folder_, fileName_)) return *found;
  return JoinPath(folder_, fileName_);
}

bool TVorelHeader::IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && (c < '0' || c > '9')) return false;
  }
  return true;
}

bool TVorelHeader::IsValidText(std::string_view text) {
  // Count the reads up to the end of the file; once eight are counted, a blank read ends the
  // count. Seven lines with their line breaks give seven reads and the empty read at the end.
  LineReader reader(text, kReadWidth);
  int count = 0;
  while (!reader.AtEnd()) {
    LineRead r = reader.Next();
    if (count >= 8 && trim(r.line, kBlankAndTab).empty()) break;
    ++count;
    if (count > 8) break;  // a ninth read that is not blank: not a header
  }
  return count == 8;
}

bool TVorelHeader::IsValid() const {
  fs::path path = Path();
  std::string text;
  if (path.empty() || !ReadWholeFile(path, text)) return false;
  return IsValidText(text);
}

bool TVorelHeader::Read() {
  fs::path path = Path();
  std::string text;
  if (path.empty() || !ReadWholeFile(path, text)) return false;
  return ReadFromText(text);
}

bool TVorelHeader::ReadFromText(std::string_view text) {
  if (!IsValidText(text)) return false;
  if (ParseText(text)) Write();
  return true;
}

// Fills the record from a valid file's text; answers whether the file is to be rewritten with
// the alpha state code.
bool TVorelHeader::ParseText(std::string_view text) {
  std::vector<std::string> words;
  LineReader reader(text, kReadWidth);
  while (words.size() < static_cast<size_t>(kLineCount) && !reader.AtEnd()) {
    words.push_back(FirstWord(reader.Next().line));
  }
  words.resize(kLineCount);

  inProgress_ = true;
  record_.shipment.Clear();
  record_.lot.Clear();
  record_.section.Clear();
  record_.dataYear.Clear();
  record_.numericState.Clear();
  record_.alphaState.Clear();
  record_.coderStatus.Clear();

  record_.shipment = words[0];
  record_.lot = words[1];
  record_.section = to_long(words[2]) < 0 ? std::string("0") : words[2];
  record_.dataYear = words[3];
  const long dataYear = to_long(words[3]);
  const std::string& state = words[4];
  record_.numericState = state;

  bool rewrite = false;
  if (!IsAllDigits(state)) {
    record_.alphaState = state;
    record_.numericState.Clear();
    if (!lookup_.enabled) {
      record_.numericState = state;
    } else if (auto numeric = states_.NumericForAlpha(record_.alphaState.View(), dataYear)) {
      record_.numericState = *numeric;
    }
  } else if (lookup_.enabled) {
    if (auto alpha = states_.AlphaForNumeric(record_.numericState.View(), dataYear)) {
      record_.alphaState = *alpha;
      rewrite = true;
    }
  }
  std::string numeric = trim(record_.numericState.View(), kBlankAndTab);
  if (numeric.size() == 1) record_.numericState = "0" + numeric;
  stateComplete_ = !trim(record_.alphaState.View(), kBlankAndTab).empty() &&
                   !trim(record_.numericState.View(), kBlankAndTab).empty();

  const long coderStatus = to_long(words[5]);
  record_.coderStatus = (coderStatus < 0 || coderStatus > 9) ? std::string("0") : words[5];
  value_ = to_long(words[6]);
  inProgress_ = false;
  return rewrite;
}

bool TVorelHeader::Write() {
  fs::path path = Path();
  if (path.empty()) return false;
  inProgress_ = true;
  const std::string_view state = record_.alphaState.Empty() ? record_.numericState.View() : record_.alphaState.View();
  std::string text;
  for (std::string_view line : {record_.shipment.View(), record_.lot.View(), record_.section.View(),
                                record_.dataYear.View(), state, record_.coderStatus.View()}) {
    text.append(line);
    text.append("\r\n");
  }
  text.append(std::to_string(value_));
  text.append("\r\n");
  if (!WriteFileAtomically(path, text)) {
    writeOwed_ = true;
    return false;
  }
  inProgress_ = false;
  writeOwed_ = false;
  return true;
}

}  // namespace plox
