#include "common/tables/clsStateList.h"

#include "common/base/strfuns.h"
#include "common/base/Utilfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox {

namespace {
std::string Columns(const std::string& line, size_t from, size_t count) {
  if (from >= line.size()) return {};
  return line.substr(from, count);
}

bool AllBlanks(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
}  // namespace

void TStateList::Clear() {
  lines_.clear();
  stateNames_.clear();
  alphaCodes_.clear();
  oldCodes_.clear();
  fipsCodes_.clear();
}

bool TStateList::Load(const std::string& tableFolder) {
  Clear();
  const fs::path folder = AllBlanks(tableFolder) ? ProgramFolder() : fs::path(tableFolder);
  std::optional<fs::path> file = FindFileNoCase(folder, kFileName);
  std::string text;
  if (!file || !ReadWholeFile(*file, text)) {
    ShowMessage(std::string(kNotFoundMessage));
    return false;
  }
  LoadFromText(text);
  return true;
}

void TStateList::LoadFromText(std::string_view text) {
  Clear();
  for (const std::string& line : split_lines(text)) {
    lines_.push_back(line);
    alphaCodes_.push_back(Columns(line, 0, 2));
    oldCodes_.push_back(Columns(line, 2, 2));
    fipsCodes_.push_back(Columns(line, 4, 2));
    stateNames_.push_back(Columns(line, 6, std::string::npos));
  }
}

std::optional<size_t> TStateList::IndexOf(const std::vector<std::string>& list, std::string_view code) {
  if (code.empty()) return std::nullopt;
  for (size_t i = 0; i < list.size(); ++i) {
    if (EqualsNoCase(list[i], code)) return i;
  }
  return std::nullopt;
}

const std::vector<std::string>& TStateList::NumericCodes(long dataYear) const {
  return dataYear > 2002 ? fipsCodes_ : oldCodes_;
}

std::optional<std::string> TStateList::NumericForAlpha(std::string_view alpha, long dataYear) const {
  auto row = IndexOf(alphaCodes_, alpha);
  if (!row) return std::nullopt;
  return NumericCodes(dataYear)[*row];
}

std::optional<std::string> TStateList::AlphaForNumeric(std::string_view numeric, long dataYear) const {
  auto row = IndexOf(NumericCodes(dataYear), numeric);
  if (!row) return std::nullopt;
  return alphaCodes_[*row];
}

std::optional<std::string> TStateList::NameForAlpha(std::string_view alpha) const {
  auto row = IndexOf(alphaCodes_, alpha);
  if (!row) return std::nullopt;
  return stateNames_[*row];
}

}  // namespace plox
