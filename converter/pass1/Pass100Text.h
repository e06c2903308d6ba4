// Small text helpers of the first pass: printf-style formatting into a string, the separator
// sets of the coded cause text, and blank handling of the fixed-width texts.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/base/strfuns.h"

namespace plox::vorel200::pass100 {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The separators after which a parenthesis or a trailing character is dropped: ";:,>/*&".
inline bool IsListSeparator(char c) {
  switch (c) {
    case ';':
    case ':':
    case ',':
    case '>':
    case '/':
    case '*':
    case '&':
      return true;
    default:
      return false;
  }
}

// The characters that end a term or a duration: ';' ',' ':' '*' '/' '&' '?' '>'.
inline bool IsTermSeparator(char c) { return c == '?' || IsListSeparator(c); }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLetter(char c) { return IsUpperLetter(c) || (c >= 'a' && c <= 'z'); }

inline bool AllDigits(std::string_view text) {
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

inline bool StartsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

inline std::string TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

inline std::string TrimLeft(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

// Blank-padded (or cut) to exactly `width` characters.
inline std::string Padded(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The text up to its first NUL, as a C string of it reads.
inline std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The singular of the last word of a text (`every` false) or of every word: an 'S' that ends a
// word is dropped, "IES" becomes "Y", the endings SSES, XES, CHES, SHES, USES and ZES lose their
// "ES", "CAUSES" its 'S'; the words MES and MIS, and an 'S' after 'S', 'U' or 'I', stay. The last
// word of a text that ends in " D" or " DISEASE" is the word before them. True when the text
// changed.
bool Singular(std::string& text, bool every);
// 1 when the text names the lung ("LUNG", "LCA ", "LCAR") and a lobe ("LOBE ", "RLL ", "RUL ",
// "RML ", "LLL ", "LUL ", "LML ", "LL ", "UL ", "ML " at the start or after a blank); else 0.
int IsLungTerm(const std::string& text);

// "%06ld".
inline std::string SixDigits(long number) {
  if (number < 0 || number > 999999) return Format("%06ld", number);
  std::string text(6, '0');
  for (size_t i = 6; i-- > 0 && number > 0; number /= 10) text[i] = static_cast<char>('0' + number % 10);
  return text;
}

// "%02d" of a number (line, term and message numbers, most often 0 to 99) as a piece of a message
// line: 0 to 99 from the suite's table, any other formatted. It is viewed where it stands, so it
// is neither copied nor moved.
class TNumberPiece {
 public:
  explicit TNumberPiece(int n) {
    if (n >= 0 && n < 100) {
      view_ = TwoDigitText(n);
    } else {
      other_ = Format("%02d", n);
      view_ = other_;
    }
  }
  TNumberPiece(const TNumberPiece&) = delete;
  TNumberPiece& operator=(const TNumberPiece&) = delete;
  std::string_view View() const { return view_; }

 private:
  std::string other_;
  std::string_view view_;
};

}  // namespace plox::vorel200::pass100
