// The certificate record: the fixed in-memory image of one certificate (a row of a batch's main
// table or of its additional-information table). Every text buffer holds its characters and a
// terminating NUL; the whole record is zero-filled before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/base/FixedText.h"

namespace plox {

// Certificate flag bits (table field ATTR_BYTE).
enum CertFlag : uint32_t {
  kCertRejected = 1u << 0,
  kCertContinuedIb = 1u << 1,
  kCertContinuedIc = 1u << 2,
  kCertContinuedId = 1u << 3,
  kCertEdited = 1u << 4,
  kCertIncomplete = 1u << 5,
  kCertExported = 1u << 7,  // written to an export file (.EEX)
  kCertWritten10N = 1u << 8,
  kCertProcessed = 1u << 10,
  kCertExternalAnswer = 1u << 12,
  kCertContinuedPartII = 1u << 16,
  kCertReview = 1u << 17,  // the review flag '2' of the .10N record
};

struct CauseLine {
  FixedText<240> text;
  FixedText<20> duration;
};

// The columns a read of a certificate row fills: every one, or those that the VOREL100 record is
// made of (the cause lines and their intervals, the injury description, the transport injury,
// industry, occupation and education are left empty, their memo texts unread).
enum class CertColumns { kAll, kVorel100 };

struct CertRecord {
  FixedText<1> activity;            // ACTIVITY
  int32_t flags = 0;                // ATTR_BYTE (and REJECTS for bit 0)
  FixedText<4> age;                 // AGE through the age code: the age value
  FixedText<10> ageUnit;            // AGE through the age code: the unit word ("YEARS")
  FixedText<6> certNumber;          // CERT_NMB
  FixedText<10> dateOfDeath;        // D_OF_DEATH
  FixedText<1> sex;                 // SEX
  FixedText<1> tobaccoUse;          // TOB_USE
  FixedText<1> pregnancy;           // IF_FEMALE
  FixedText<1> mannerOfDeath;       // MAN_OF_D
  FixedText<10> dateOfSurgery;      // D_OF_SUR
  FixedText<1> autopsyPerformed;    // AUT_PERF
  FixedText<1> autopsyFindings;     // AUT_FIND
  FixedText<30> certifier;          // CERTIFIER
  CauseLine lines[5];               // Ia, Ib, Ic, Id, Part II: DESCR_LIN1..5, DURATION1..5
  FixedText<10> dateOfInjury;       // D_OF_INJ
  FixedText<50> placeOfInjury;      // PLAC_OF_IN
  FixedText<1> placeOfInjuryCode;   // I_PLAC_CD
  FixedText<1> injuryAtWork;        // I_AT_W_CD
  FixedText<250> injuryDescription; // INJ_DESCR
  FixedText<30> transportInjury;    // TRANS_INJ
  FixedText<5> timeOfInjury;        // INJ_TIME
  FixedText<1> timeOfInjuryUnit;    // TIME_UNIT
  FixedText<33> additionalInfo;     // ADDT_INF ("State-Specific Data"; 30 characters transferred)
  FixedText<120> industry;          // IND
  FixedText<120> occupation;        // OCC
  FixedText<2> education;           // ED
  FixedText<360> codedEntity;       // VRL100, the coded entity string
  FixedText<1> femeditF;            // FEMEDIT_F
  FixedText<12> auxFile;            // AUXFILE

  void Clear() { *this = CertRecord(); }
  bool HasFlag(uint32_t bit) const { return (static_cast<uint32_t>(flags) & bit) != 0; }
  void SetFlag(uint32_t bit, bool on) {
    uint32_t f = static_cast<uint32_t>(flags);
    flags = static_cast<int32_t>(on ? (f | bit) : (f & ~bit));
  }
};

static_assert(sizeof(CertRecord) == 2420, "the certificate record is 2420 bytes");
static_assert(offsetof(CertRecord, flags) == 4);
static_assert(offsetof(CertRecord, certNumber) == 24);
static_assert(offsetof(CertRecord, codedEntity) == 2041);

// The batch header record: the text fields of a batch's .HDR file.
struct HeaderRecord {
  FixedText<3> shipment;
  FixedText<4> lot;
  FixedText<1> section;
  FixedText<4> dataYear;
  FixedText<2> numericState;
  FixedText<2> alphaState;
  FixedText<1> coderStatus;

  void Clear() { *this = HeaderRecord(); }
};

}  // namespace plox
