#include "common/base/IniFile.h"

#include <sys/stat.h>

#include <cstdio>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// A section header: "[name]" after optional blanks; the name is what lies before the first ']'
// (or the rest of the line when there is none), trimmed.
std::optional<std::string_view> SectionName(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.empty() || t.front() != '[') return std::nullopt;
  t.remove_prefix(1);
  size_t close = t.find(']');
  return Trim(close == std::string_view::npos ? t : t.substr(0, close));
}

struct KeyLine {
  std::string_view name;
  std::string_view value;
};

std::optional<KeyLine> ParseKey(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  KeyLine key{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
  if (key.name.empty()) return std::nullopt;
  if (key.value.size() >= 2 && (key.value.front() == '"' || key.value.front() == '\'') &&
      key.value.back() == key.value.front()) {
    key.value = key.value.substr(1, key.value.size() - 2);
  }
  return key;
}

}  // namespace

IniFile IniFile::Parse(std::string_view bytes) {
  IniFile ini;
  // A UTF-8 byte-order mark (an editor's) is no part of the first line: kept apart, so that
  // the line's section or name is found, and written back as it was.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) {
    ini.mark_ = std::string(kByteOrderMark);
    bytes.remove_prefix(kByteOrderMark.size());
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    Line line;
    if (lf == std::string_view::npos) {
      line.text = std::string(bytes.substr(start));
      start = bytes.size();
    } else {
      size_t end = lf;
      if (end > start && bytes[end - 1] == '\r') --end;
      line.text = std::string(bytes.substr(start, end - start));
      line.end = std::string(bytes.substr(end, lf + 1 - end));
      start = lf + 1;
    }
    ini.lines_.push_back(std::move(line));
  }
  return ini;
}

bool IniFile::Load(const std::filesystem::path& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    *this = IniFile();
    return false;
  }
  *this = Parse(bytes);
  return true;
}

std::string IniFile::Bytes() const {
  std::string out = mark_;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.end;
  }
  return out;
}

std::optional<size_t> IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = SectionName(lines_[i].text);
    if (name && EqualsNoCase(*name, Trim(section))) return i;
  }
  return std::nullopt;
}

size_t IniFile::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && !SectionName(lines_[i].text)) ++i;
  return i;
}

std::optional<size_t> IniFile::FindKey(size_t header, std::string_view name) const {
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    auto key = ParseKey(lines_[i].text);
    if (key && EqualsNoCase(key->name, Trim(name))) return i;
  }
  return std::nullopt;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section).has_value(); }

std::vector<std::pair<std::string, std::string>> IniFile::SectionValues(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  auto header = FindSection(section);
  if (!header) return values;
  const size_t end = SectionEnd(*header);
  std::vector<std::string_view> seen;
  for (size_t i = *header + 1; i < end; ++i) {
    auto key = ParseKey(lines_[i].text);
    if (!key) continue;
    bool repeated = false;
    for (std::string_view s : seen) repeated = repeated || EqualsNoCase(s, key->name);
    if (repeated) continue;
    seen.push_back(key->name);
    if (!key->value.empty()) values.emplace_back(std::string(key->name), std::string(key->value));
  }
  return values;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view name) const {
  auto header = FindSection(section);
  if (!header) return std::nullopt;
  auto at = FindKey(*header, name);
  if (!at) return std::nullopt;
  return std::string(ParseKey(lines_[*at].text)->value);
}

bool IniFile::HasKey(std::string_view section, std::string_view name) const {
  auto header = FindSection(section);
  return header && FindKey(*header, name);
}

void IniFile::Write(std::string_view section, std::string_view name, std::string_view value) {
  const std::string keyLine = std::string(Trim(name)) + "=" + std::string(value);
  auto header = FindSection(section);
  if (!header) {
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = "\r\n";
    lines_.push_back({"[" + std::string(Trim(section)) + "]", "\r\n"});
    lines_.push_back({keyLine, "\r\n"});
    return;
  }
  if (auto at = FindKey(*header, name)) {
    KeyLine key = *ParseKey(lines_[*at].text);
    if (key.value == value) return;
    lines_[*at].text = std::string(key.name) + "=" + std::string(value);
    return;
  }
  // After the last name of the section, so that blank lines and comments before the next
  // section stay where they are.
  size_t insertAfter = *header;
  const size_t end = SectionEnd(*header);
  for (size_t i = *header + 1; i < end; ++i) {
    if (ParseKey(lines_[i].text)) insertAfter = i;
  }
  if (lines_[insertAfter].end.empty()) lines_[insertAfter].end = "\r\n";
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAfter + 1), Line{keyLine, "\r\n"});
}

bool SaveIniFile(const std::filesystem::path& path, const IniFile& ini, std::string* error) {
  struct stat st {};
  const bool replacing = ::stat(path.c_str(), &st) == 0;
  AtomicFile file(path);
  bool ok = file.Open();
  // The new file takes the permission bits of the one it replaces, whatever the umask.
  if (ok && replacing) ok = ::fchmod(::fileno(file.Stream()), st.st_mode & 07777) == 0;
  ok = ok && file.Write(ini.Bytes()) && file.Commit();
  if (!ok && error != nullptr) *error = file.Error().empty() ? "cannot set the permissions" : file.Error();
  return ok;
}

}  // namespace plox
