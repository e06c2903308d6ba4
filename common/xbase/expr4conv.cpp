#include "common/xbase/expr4conv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace xbase {

namespace {

constexpr ExprDate kUnixEpochJulian = 2440588;  // 01/01/1970

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

}  // namespace

double ValText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t start = i;
  bool digits = false;
  while (i < text.size() && IsDigit(text[i])) {
    ++i;
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return 0;
  double value = 0;
  const auto result =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  return negative ? -value : value;
}

ExprDate DateFromCivil(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return 0;
  }
  // Days since 01/01/1970 of the proleptic Gregorian calendar, counted in 400-year eras that
  // start on March 1st.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kUnixEpochJulian;
}

void CivilFromDate(ExprDate date, int* year, int* month, int* day) {
  if (date <= 0) {
    *year = *month = *day = 0;
    return;
  }
  const int z = date - kUnixEpochJulian + 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

ExprDate CtodText(std::string_view text, std::string_view format) {
  if (text.size() < format.size()) return 0;
  int century = 0, year = 0, month = 0, day = 0;
  int centuryDigits = 0, yearDigits = 0, monthDigits = 0, dayDigits = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char f = UpperLetter(format[i]);
    int* target = nullptr;
    int* count = nullptr;
    switch (f) {
      case 'C': target = &century; count = &centuryDigits; break;
      case 'Y': target = &year; count = &yearDigits; break;
      case 'M': target = &month; count = &monthDigits; break;
      case 'D': target = &day; count = &dayDigits; break;
      default: continue;  // a separator's place
    }
    if (!IsDigit(text[i]) || *count >= 4) return 0;
    *target = *target * 10 + (text[i] - '0');
    ++*count;
  }
  if (yearDigits == 0 || monthDigits == 0 || dayDigits == 0) return 0;
  if (centuryDigits > 0) {
    int scale = 1;
    for (int k = 0; k < yearDigits; ++k) scale *= 10;
    year += century * scale;
  } else if (yearDigits <= 2) {
    year += 1900;
  }
  return DateFromCivil(year, month, day);
}

ExprDate DateFromStored(std::string_view stored) { return CtodText(stored, "CCYYMMDD"); }

std::string DateToStored(ExprDate date) {
  if (date <= 0) return std::string(8, ' ');
  int y = 0, m = 0, d = 0;
  CivilFromDate(date, &y, &m, &d);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", y, m, d);
  return buffer;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  if (common > 0) {
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c;
  }
  // The rest of the longer text against blanks.
  const std::string_view rest = a.size() > b.size() ? a.substr(common) : b.substr(common);
  const int sign = a.size() > b.size() ? 1 : -1;
  for (const char ch : rest) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u != ' ') return u > ' ' ? sign : -sign;
  }
  return 0;
}

std::string FormatNumber(double value, int width, int decimals) {
  if (width <= 0) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
  }
  if (width > 255) width = 255;
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  if (!std::isfinite(value)) return std::string(static_cast<size_t>(width), '*');
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  if (n < 0 || n > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace xbase
