// Stored forms of index keys and the key list of a build.
#include <bit>
#include <cmath>
#include <cstring>

#include "common/xbase/cdx.h"

namespace xbase {

std::string EncodeNumericKey(double value) {
  if (value == 0.0 || std::isnan(value)) value = 0.0;  // one key for +0, -0 and NaN
  uint64_t bits = std::bit_cast<uint64_t>(value);
  if (bits >> 63)
    bits = ~bits;
  else
    bits |= uint64_t(1) << 63;
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[static_cast<size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
  return key;
}

double DecodeNumericKey(std::string_view key) {
  if (key.size() != 8) return 0.0;
  uint64_t bits = 0;
  for (unsigned char c : key) bits = bits << 8 | c;
  if (bits >> 63)
    bits &= ~(uint64_t(1) << 63);
  else
    bits = ~bits;
  return std::bit_cast<double>(bits);
}

long JulianDay(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return 0;
  const long a = (14 - month) / 12;
  const long y = year + 4800 - a;
  const long m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

std::string EncodeDateKey(std::string_view ccyymmdd) {
  long julian = 0;
  if (ccyymmdd.size() == 8) {
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    size_t at = 0;
    bool digits = true;
    for (int p = 0; p < 3 && digits; ++p) {
      for (int i = 0; i < widths[p]; ++i, ++at) {
        const char c = ccyymmdd[at];
        if (c < '0' || c > '9') {
          digits = false;
          break;
        }
        parts[p] = parts[p] * 10 + (c - '0');
      }
    }
    if (digits) julian = JulianDay(parts[0], parts[1], parts[2]);
  }
  return EncodeDateKey(julian);
}

std::string EncodeDateKey(long julianDay) { return EncodeNumericKey(static_cast<double>(julianDay)); }

std::string PadCharKey(std::string_view text, int keyLength) {
  std::string key(text.substr(0, static_cast<size_t>(keyLength)));
  key.resize(static_cast<size_t>(keyLength), ' ');
  return key;
}

void CdxKeyList::Reserve(size_t count) {
  keys_.reserve(count * static_cast<size_t>(keyLength_));
  recNos_.reserve(count);
}

bool CdxKeyList::Add(std::string_view key, uint32_t recNo) {
  if (key.size() != static_cast<size_t>(keyLength_) || recNo == 0) return false;
  keys_.append(key);
  recNos_.push_back(recNo);
  return true;
}

std::string_view CdxKeyList::KeyAt(size_t i) const {
  return std::string_view(keys_).substr(i * static_cast<size_t>(keyLength_),
                                        static_cast<size_t>(keyLength_));
}

}  // namespace xbase
