// The older certificate record: the fixed 3000-byte image into which a row of the DOS-era
// program's certificate table (DKVOREL_TBL) is read. Every text holds the first characters of
// its column, not trimmed, and the NUL after them; numbers are 32-bit integers. The whole record
// is zero before it is filled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/base/FixedText.h"

namespace plox {

// One cause-line group (PART_NMBn .. MODn) or injury-line group (IPRT_NMBn .. IMODn).
struct DosLineGroup {
  FixedText<1> partNumber;     // PART_NMBn / IPRT_NMBn
  FixedText<2> lineCode;       // LINE_CDn / ILINE_CDn
  FixedText<2> causeNumber;    // CAUS_NMBn / ICAUS_NBn
  FixedText<6> referenceCode;  // RFRNC_CDn / IRFRNC_CDn
  FixedText<80> description;   // DESCRIPTn / IDESCRIPTn
  FixedText<3> duration;       // DURATIONn / IDURATIONn
  int32_t modifier = 0;        // MODn / IMODn
};

static_assert(sizeof(DosLineGroup) == 104, "a line group is 104 bytes");
static_assert(offsetof(DosLineGroup, partNumber) == 0);
static_assert(offsetof(DosLineGroup, lineCode) == 2);
static_assert(offsetof(DosLineGroup, causeNumber) == 5);
static_assert(offsetof(DosLineGroup, referenceCode) == 8);
static_assert(offsetof(DosLineGroup, description) == 15);
static_assert(offsetof(DosLineGroup, duration) == 96);
static_assert(offsetof(DosLineGroup, modifier) == 100);

struct DosCertRecord {
  static constexpr int kCauseLines = 20;
  static constexpr int kInjuryLines = 4;

  FixedText<1> activity;                 // ACTIVITY
  char reserved0[2] = {};
  int32_t flags = 0;                     // ATTR_BYTE
  FixedText<4> age;                      // AGE (the age code)
  FixedText<6> certNumber;               // CERT_NMB
  char reserved1[1] = {};
  FixedText<10> dateOfDeath;             // D_OF_DEATH
  FixedText<1> sex;                      // SEX
  FixedText<1> mannerOfDeath;            // MAN_OF_D
  FixedText<10> dateOfSurgery;           // D_OF_SURG
  char reserved2[1] = {};
  DosLineGroup causeLines[kCauseLines];  // groups 1 to 20
  FixedText<10> dateOfInjury;            // D_OF_INJ
  FixedText<1> injuryPlaceCode;          // I_PLAC_CD
  char reserved3[49] = {};
  FixedText<1> injuryAtWork;             // I_AT_W_CD
  DosLineGroup injuryLines[kInjuryLines];  // injury groups 1 to 4
  FixedText<30> additionalInfo;          // ADDT_INF
  FixedText<360> codedEntity;            // VRL100 (the byte after it, 2999, stays zero)

  void Clear() { *this = DosCertRecord(); }
};

static_assert(sizeof(DosCertRecord) == 3000, "the older certificate record is 3000 bytes");
static_assert(offsetof(DosCertRecord, activity) == 0);
static_assert(offsetof(DosCertRecord, flags) == 4);
static_assert(offsetof(DosCertRecord, age) == 8);
static_assert(offsetof(DosCertRecord, certNumber) == 13);
static_assert(offsetof(DosCertRecord, dateOfDeath) == 21);
static_assert(offsetof(DosCertRecord, sex) == 32);
static_assert(offsetof(DosCertRecord, mannerOfDeath) == 34);
static_assert(offsetof(DosCertRecord, dateOfSurgery) == 36);
static_assert(offsetof(DosCertRecord, causeLines) == 48);
static_assert(offsetof(DosCertRecord, dateOfInjury) == 2128);
static_assert(offsetof(DosCertRecord, injuryPlaceCode) == 2139);
static_assert(offsetof(DosCertRecord, reserved3) == 2141);
static_assert(offsetof(DosCertRecord, injuryAtWork) == 2190);
static_assert(offsetof(DosCertRecord, injuryLines) == 2192);
static_assert(offsetof(DosCertRecord, additionalInfo) == 2608);
static_assert(offsetof(DosCertRecord, codedEntity) == 2639);

}  // namespace plox
