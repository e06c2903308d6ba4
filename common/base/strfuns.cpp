#include "common/base/strfuns.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstring>

namespace plox {

namespace {
std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}
}  // namespace

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

unsigned long long file_size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<unsigned long long>(st.st_size);
}

std::optional<std::string> read_line(std::FILE* file, size_t n) {
  if (file == nullptr) return std::nullopt;
  std::string line;
  line.reserve(n < 256 ? n : 256);
  bool any = false;
  while (line.size() < n) {
    int c = std::fgetc(file);
    if (c == EOF) {
      if (std::ferror(file)) return std::nullopt;
      break;
    }
    any = true;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (!any) return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

std::string replace_substring(std::string_view text, std::string_view old_text,
                              std::string_view new_text, size_t limit) {
  const long long grown = static_cast<long long>(text.size()) - static_cast<long long>(old_text.size()) +
                         static_cast<long long>(new_text.size());
  if (grown > static_cast<long long>(limit)) return Cut(std::string(text), kReplaceLimit);
  size_t at = old_text.empty() ? 0 : text.find(old_text);
  if (at == std::string_view::npos) return Cut(std::string(text), kReplaceLimit);
  std::string out;
  out.reserve(text.size() + new_text.size());
  out.append(text.substr(0, at));
  out.append(new_text);
  out.append(text.substr(at + old_text.size()));
  return Cut(std::move(out), kReplaceLimit);
}

std::string repeat_char(char c, int n) {
  if (n <= 0) return std::string();
  return std::string(static_cast<size_t>(n) > kGeneralLimit ? kGeneralLimit : static_cast<size_t>(n), c);
}

bool char_in_set(char c, std::string_view set) {
  if (c == '\0') return false;
  return set.find(c) != std::string_view::npos;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text.substr(start, stop - start));
    if (last) break;
    start = end + 1;
  }
  return lines;
}

std::string trim_right(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return Cut(std::string(text.substr(0, end)), kGeneralLimit);
}

std::string trim_left(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return Cut(std::string(text.substr(start)), kGeneralLimit);
}

std::string trim(std::string_view text, std::string_view blanks) {
  // One blank character (the usual case) is looked for as a character, not as a set.
  const bool one = blanks.size() == 1;
  const size_t start = one ? text.find_first_not_of(blanks[0]) : text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return std::string();
  const size_t end = one ? text.find_last_not_of(blanks[0]) : text.find_last_not_of(blanks);
  return Cut(std::string(text.substr(start, end - start + 1)), kGeneralLimit);
}

std::string pad_right(std::string_view text, int n) {
  if (n <= 0) return std::string();
  size_t width = static_cast<size_t>(n) > kGeneralLimit ? kGeneralLimit : static_cast<size_t>(n);
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string PadRight(const std::string& text, int n) {
  if (n <= 0 || text.size() >= static_cast<size_t>(n)) return text;
  std::string out = text;
  out.resize(static_cast<size_t>(n), ' ');
  return out;
}

std::string substring(std::string_view text, int position, int n) {
  if (position < 0 || static_cast<size_t>(position) >= text.size() || n <= 0) return std::string();
  return Cut(std::string(text.substr(static_cast<size_t>(position), static_cast<size_t>(n))), kGeneralLimit);
}

std::string insert_char(char c, std::string_view text, int position) {
  if (position < 0 || static_cast<size_t>(position) > text.size()) return Cut(std::string(text), kGeneralLimit);
  std::string out(text);
  out.insert(out.begin() + position, c);
  return Cut(std::move(out), kGeneralLimit);
}

std::string remove_chars(std::string_view text, std::string_view set) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (!char_in_set(c, set)) out.push_back(c);
  }
  return Cut(std::move(out), kReplaceLimit);
}

std::string delete_chars(std::string_view text, int position, int count) {
  if (position < 0 || static_cast<size_t>(position) >= text.size() || count <= 0) {
    return Cut(std::string(text), kGeneralLimit);
  }
  std::string out(text);
  out.erase(static_cast<size_t>(position), static_cast<size_t>(count));
  return Cut(std::move(out), kGeneralLimit);
}

int index_of_char(std::string_view text, char c) {
  if (c == '\0') return static_cast<int>(text.size());
  size_t at = text.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int32_t to_long(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    if (value <= static_cast<long long>(INT32_MAX) + 1) value = value * 10 + (text[i] - '0');
  }
  if (!any) return 0;
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool valid_hms(std::string_view text) {
  if (text.size() < 8) return false;
  int32_t h = to_long(text.substr(0, 2));
  int32_t m = to_long(text.substr(3, 2));
  int32_t s = to_long(text.substr(6, 2));
  return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

int32_t hms_to_seconds(std::string_view text) {
  if (!valid_hms(text)) return 0;
  return to_long(text.substr(0, 2)) * 3600 + to_long(text.substr(3, 2)) * 60 + to_long(text.substr(6, 2));
}

std::string center_text(std::string_view text, int n) {
  if (n <= 0) return std::string();
  int margin = n / 2 - static_cast<int>(text.size() / 2);
  std::string out;
  if (margin > 0) out.assign(static_cast<size_t>(margin), ' ');
  out.append(text);
  return Cut(pad_right(out, n), kCenterLimit);
}

std::string WithThousands(unsigned long long value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace plox
