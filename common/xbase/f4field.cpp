// Field values of the current row: the stored text, numbers, logicals and memo texts.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/xbase/xbase_internal.h"

namespace xbase {

namespace {

bool IsBinaryNumber(char type) { return type == 'I' || type == 'B' || type == 'Y'; }

const char* FieldPtr(const Field4* f) { return f->data->Row() + f->offset; }
char* FieldPtrW(Field4* f) { return f->data->record.data() + f->offset; }

int64_t ReadLe(const char* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  if (n < 8 && (v & (uint64_t{1} << (8 * n - 1))) != 0) v |= ~uint64_t{0} << (8 * n);  // sign
  return static_cast<int64_t>(v);
}
void WriteLe(char* p, int n, uint64_t v) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The value of a binary number field (Visual FoxPro I, B, Y).
double BinaryValue(const Field4* f) {
  const char* p = FieldPtr(f);
  switch (f->type) {
    case 'I':
      return f->len == 4 ? static_cast<double>(ReadLe(p, 4)) : 0.0;
    case 'Y':
      return f->len == 8 ? static_cast<double>(ReadLe(p, 8)) / 10000.0 : 0.0;
    case 'B':
      if (f->len == 8) {
        double v;
        uint64_t bits = static_cast<uint64_t>(ReadLe(p, 8));
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
      return 0.0;
    default:
      return 0.0;
  }
}

void SetBinary(Field4* f, double value) {
  // A field whose width is not its type's (a damaged or foreign table) is left as it is: it reads
  // as 0 (BinaryValue), and nothing is written past it.
  if (f->len != (f->type == 'I' ? 4 : 8)) return;
  char* p = FieldPtrW(f);
  switch (f->type) {
    case 'I': {
      const double r = std::nearbyint(value);
      const int32_t v = r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
      WriteLe(p, 4, static_cast<uint32_t>(v));
      break;
    }
    case 'Y': {
      const double r = std::nearbyint(value * 10000.0);
      const int64_t v = r >= 9.2e18 ? INT64_MAX : r <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(r);
      WriteLe(p, 8, static_cast<uint64_t>(v));
      break;
    }
    case 'B': {
      uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      WriteLe(p, 8, bits);
      break;
    }
    default:
      break;
  }
}

// The number at the start of a text: leading blanks, an optional sign, digits, one decimal point
// and digits, an optional exponent. 0 when there is no digit.
double ParseNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const size_t start = i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    ++i;
    ++digits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  double v = 0.0;
  std::from_chars(s.data() + start, s.data() + i, v, std::chars_format::general);
  return negative ? -v : v;
}

// The whole part of the number at the start of a text, saturated at the limits of long.
long ParseLong(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const int digit = s[i] - '0';
    if (v > (LONG_MAX - digit) / 10) return negative ? LONG_MIN : LONG_MAX;
    v = v * 10 + digit;
  }
  return negative ? -v : v;
}

// A number's text right-aligned in the field; asterisks when it does not fit.
int PutNumberText(Field4* f, std::string_view digits) {
  char* p = FieldPtrW(f);
  const size_t len = static_cast<size_t>(f->len);
  if (digits.size() > len) {
    std::memset(p, '*', len);
    return 0;
  }
  std::memset(p, ' ', len - digits.size());
  std::memcpy(p + len - digits.size(), digits.data(), digits.size());
  return 0;
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return std::string(1, '*');
  // Halves round away from zero, as FoxPro rounds.
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  if (std::fabs(scaled) < 9e15) value = std::round(scaled) / scale;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s(buf);
  // A value that rounds to zero is written without a sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

}  // namespace

std::string f4name(Field4* f) { return f == nullptr ? std::string() : f->name; }
char f4type(Field4* f) { return f == nullptr ? '\0' : f->type; }
int f4len(Field4* f) { return f == nullptr ? 0 : f->len; }
int f4decimals(Field4* f) { return f == nullptr ? 0 : f->dec; }

std::string f4str(Field4* f) {
  if (f == nullptr) return {};
  if (f->memo) return f4memoStr(f);
  return std::string(FieldPtr(f), static_cast<size_t>(f->len));
}

int f4assign(Field4* f, std::string_view text) {
  if (f == nullptr) return e4parm;
  if (f->memo) return f4memoAssign(f, text);
  const int rc = f->data->BeginChange();
  if (rc != 0) return rc;
  if (IsBinaryNumber(f->type)) {
    SetBinary(f, ParseNumber(text));
    return 0;
  }
  char* p = FieldPtrW(f);
  const size_t len = static_cast<size_t>(f->len);
  if (f->type == 'N' || f->type == 'F') {
    // Numbers stand right-aligned, as FoxPro writes them.
    size_t b = 0;
    size_t e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    std::string_view t = text.substr(b, std::min(e - b, len));
    std::memset(p, ' ', len - t.size());
    std::memcpy(p + len - t.size(), t.data(), t.size());
    return 0;
  }
  const size_t n = std::min(text.size(), len);
  std::memcpy(p, text.data(), n);
  std::memset(p + n, ' ', len - n);
  return 0;
}

int f4assignChar(Field4* f, char c) { return f4assign(f, std::string_view(&c, 1)); }

int f4assignLong(Field4* f, long value) {
  if (f == nullptr) return e4parm;
  if (f->memo) return f4memoAssign(f, std::to_string(value));
  const int rc = f->data->BeginChange();
  if (rc != 0) return rc;
  if (IsBinaryNumber(f->type)) {
    SetBinary(f, static_cast<double>(value));
    return 0;
  }
  if ((f->type == 'N' || f->type == 'F') && f->dec > 0) {
    return PutNumberText(f, FormatFixed(static_cast<double>(value), f->dec));
  }
  return PutNumberText(f, std::to_string(value));
}

int f4assignDouble(Field4* f, double value) {
  if (f == nullptr) return e4parm;
  const int decimals = (f->type == 'N' || f->type == 'F') ? f->dec : 0;
  if (f->memo) return f4memoAssign(f, FormatFixed(value, decimals));
  const int rc = f->data->BeginChange();
  if (rc != 0) return rc;
  if (IsBinaryNumber(f->type)) {
    SetBinary(f, value);
    return 0;
  }
  return PutNumberText(f, FormatFixed(value, decimals));
}

long f4long(Field4* f) {
  if (f == nullptr) return 0;
  if (IsBinaryNumber(f->type)) {
    const double v = BinaryValue(f);
    if (v >= 9.2e18) return LONG_MAX;
    if (v <= -9.2e18) return LONG_MIN;
    return static_cast<long>(v);
  }
  if (f->memo) return ParseLong(f4memoStr(f));
  return ParseLong(std::string_view(FieldPtr(f), static_cast<size_t>(f->len)));
}

int f4int(Field4* f) {
  const long v = f4long(f);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double f4double(Field4* f) {
  if (f == nullptr) return 0.0;
  if (IsBinaryNumber(f->type)) return BinaryValue(f);
  if (f->memo) return ParseNumber(f4memoStr(f));
  return ParseNumber(std::string_view(FieldPtr(f), static_cast<size_t>(f->len)));
}

bool f4true(Field4* f) {
  if (f == nullptr || f->len < 1 || f->memo) return false;
  const char c = FieldPtr(f)[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string f4memoStr(Field4* f) {
  if (f == nullptr) return {};
  if (!f->memo) return f4str(f);
  std::string text;
  f->data->ReadMemo(*f, &text);
  return text;
}

std::string_view f4view(Field4* f) {
  if (f == nullptr) return {};
  if (f->memo) return f->data->ViewMemo(*f, &f->memoView);
  return std::string_view(FieldPtr(f), static_cast<size_t>(f->len));
}

int f4memoAssign(Field4* f, std::string_view text) {
  if (f == nullptr) return e4parm;
  if (!f->memo) return f4assign(f, text);
  const int rc = f->data->BeginChange();
  if (rc != 0) return rc;
  f->memoPending = true;
  f->data->memosPending = true;
  f->memoText.assign(text.data(), text.size());
  return 0;
}

}  // namespace xbase
