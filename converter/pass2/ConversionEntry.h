// The conversion entry of an entity number: the 175 columns that the conversion table's record
// expands into, one named constant per column role so that no step reads a bare column number.
// A flag column holds '1' or '0'; a number column holds six decimal digits ("000000" none).
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <cstddef>
#include <span>
#include <string_view>

#include "converter/pass2/WorkRecord.h"

namespace plox::vorel200 {

struct TPass200;

namespace entry {
inline constexpr size_t kNumberWidth = 6;
inline constexpr size_t kCodeWidth = 5;

inline constexpr size_t kErn = 0;
inline constexpr size_t kCode1 = 6;
inline constexpr size_t kCode2 = 11;
inline constexpr size_t kCode3 = 16;
inline constexpr size_t kMaternalDeath = 21;
inline constexpr size_t kECode = 22;
inline constexpr size_t kNECode = 23;
inline constexpr size_t kCancer = 24;
inline constexpr size_t kLateEffectECode = 25;
inline constexpr size_t kIntentSubanchor = 26;
inline constexpr size_t kIntentAnchor = 27;
inline constexpr size_t kNCode = 28;
inline constexpr size_t kSecondNCode = 29;
inline constexpr size_t kAccidentECode = 30;
inline constexpr size_t kSurgery = 31;
inline constexpr size_t kPoison = 32;
inline constexpr size_t kAsphyxiaECode = 33;
inline constexpr size_t kCarried34 = 34;
inline constexpr size_t kFemaleOnly = 35;
inline constexpr size_t kCarried36 = 36;
inline constexpr size_t kMaleRecode = 37;
inline constexpr size_t kNewbornSelector = 43;  // '1' newborn, '0' adult
inline constexpr size_t kNewbornAdultRecode = 44;
inline constexpr size_t kInfantRecode = 50;
inline constexpr size_t kCongenitalAgeRecode = 56;
inline constexpr size_t kChildRecode = 62;
inline constexpr size_t kShortDurationSelector = 68;  // '1' acute, '0' four weeks or less
inline constexpr size_t kShortDurationRecode = 69;
inline constexpr size_t kLongDurationSelector = 75;  // '1' chronic, '0' more than four weeks
inline constexpr size_t kLongDurationRecode = 76;
inline constexpr size_t kCarried82 = 82;
inline constexpr size_t kCongenital = 83;
inline constexpr size_t kCongenitalRecode = 84;
inline constexpr size_t kLateEffectClass = 90;
inline constexpr size_t kLateEffectRecode = 91;
inline constexpr size_t kLateEffectA = 97;
inline constexpr size_t kLateEffectB = 98;
inline constexpr size_t kLateEffectC = 99;
inline constexpr size_t kAids = 100;
inline constexpr size_t kTraumaticClass = 101;
inline constexpr size_t kTraumaticRecode = 102;
inline constexpr size_t kNatureExternalExclusion = 108;
inline constexpr size_t kDisease = 109;
inline constexpr size_t kInfectiousAnchor = 110;
inline constexpr size_t kInfectiousSubanchor = 111;
inline constexpr size_t kMalignantAnchor = 112;
inline constexpr size_t kMalignantSubanchor = 113;
inline constexpr size_t kHistologicalAnchor = 114;
inline constexpr size_t kHistologicalSubanchor = 115;
inline constexpr size_t kRelatingAnchor = 116;
inline constexpr size_t kRelatingSubanchor = 117;
inline constexpr size_t kRhdList04 = 118;
inline constexpr size_t kRhdTableNumber = 119;
inline constexpr size_t kAsphyxiaAnchor = 125;
inline constexpr size_t kAsphyxiaSubanchor = 126;
inline constexpr size_t kExposure = 127;
inline constexpr size_t kCarried128 = 128;
inline constexpr size_t kToxicAnchor = 129;
inline constexpr size_t kDrugTherapyClass = 135;  // '1', '2', '3'; '0' none
inline constexpr size_t kCarried136 = 136;        // 136 to 142, from the sixth flag byte
inline constexpr size_t kTherapyPoisonRecode = 143;
inline constexpr size_t kCarriedNumbers = 149;  // four numbers: 149, 155, 161, 167
inline constexpr size_t kCarried173 = 173;
inline constexpr size_t kCarried174 = 174;

// The age-recode columns in the order of the entry's age-recode slots 0 to 3.
inline constexpr std::array<size_t, 4> kAgeRecodes = {kNewbornAdultRecode, kInfantRecode, kCongenitalAgeRecode,
                                                      kChildRecode};
// The code columns in the order of code slots 1 to 3 (index 0 not used).
inline constexpr std::array<size_t, 4> kCodes = {0, kCode1, kCode2, kCode3};
}  // namespace entry

inline constexpr size_t kCvternW99Size = 72;
inline constexpr size_t kCvtern2K8Size = 100;

// The characters of an entry from `column`, `width` of them (fewer at the end of the entry).
inline std::string_view EntryField(const TConversionEntry& e, size_t column, size_t width) {
  // The entry ends at its first NUL: only the columns up to the field's end are looked at.
  if (column >= kEntryLength) return {};
  const size_t end = std::min(kEntryLength, column + std::min(width, kEntryLength));
  const void* nul = std::memchr(e.columns.data, '\0', end);
  const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - e.columns.data) : end;
  return column < length ? std::string_view(e.columns.data + column, length - column) : std::string_view();
}
inline char EntryAt(const TConversionEntry& e, size_t column) { return e.columns.At(column); }
inline bool EntryFlag(const TConversionEntry& e, size_t column) { return e.columns.At(column) == '1'; }
inline std::string_view EntryNumber(const TConversionEntry& e, size_t column) {
  return EntryField(e, column, entry::kNumberWidth);
}

// Reads the conversion-table record of a number (its first six characters) into `record`, which
// holds 72 (W99) or 100 (2K8) bytes: true when found; the buffer is left as it was otherwise.
bool ReadCvternRecord(TPass200& p, std::span<char> record, std::string_view ern);
bool ReadCvternRecord2K8(TPass200& p, std::span<char> record, std::string_view ern);

// Writes all 175 columns of `e` from a W99 (72-byte) or 2K8 (100-byte) record; the W99 record
// leaves the columns only the 2K8 set holds at '0' and "000000". False, with reject reason 9,
// when the record is short or one of its numbers does not fit six digits: the caller takes the
// record as not found.
bool ExpandCvternRecord(TPass200& p, TConversionEntry& e, std::span<const char> record);
bool ExpandCvternRecord2K8(TPass200& p, TConversionEntry& e, std::span<const char> record);

// The reselection step: reads the record of the current number (the entry of "999999" after
// reject reason 6 when there is none), appends its entry and sets the record flags it carries.
// The caller stores rec.entries.Count() as the entry index of its term. When no record is found
// or the entry table is full (reject reason 9), no entry is made and the not-found flag is '1'.
// Answers 1.
int ReselectErn(TPass200& p);

}  // namespace plox::vorel200
