// The certificate form's fields as data: one row per control, in tab order (the thirty entry
// fields, the zero-width end-of-record control, then the three controls of the hidden second
// panel), with its mask or maximum length, the certificate-record field it maps to, that field's
// width, the trimming in each direction, upper case, the screen line, label, hint and help
// context. The form's rules (clsEditBrowseCert.h) and its Qt window read this table.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/tables/CertRecord.h"

namespace plox {

// The controls; the value is the control's id in the form model and its tab order.
enum CertControl : int {
  kCertVal,
  kSexVal,
  kDODVal,
  kAgeVal,
  kUnitVal,
  kCause1aVal,
  kDur1aVal,
  kCause1bVal,
  kDur1bVal,
  kCause1cVal,
  kDur1cVal,
  kCause1dVal,
  kDur1dVal,
  kCause2Val,
  kAutPerfVal,
  kAutFindVal,
  kTobUseVal,
  kIfFemVal,
  kMODVal,
  kDOSVal,
  kActCodeVal,
  kDOIVal,
  kTimeInjVal,
  kTimeUnitVal,
  kIAWVal,
  kPOIVal,
  kInjuryDescVal,
  kTransInjVal,
  kCertifierVal,
  kStateSpecVal,
  kEndOfRecordCtrl,
  kOccupationEdit,
  kIndustryEdit,
  kEducationEdit,
  kCertControlCount
};

// How a text is trimmed on its way between control and record.
enum class CertTrim { Right, Both };

struct CertFieldDef {
  CertControl control;
  const char* name;       // "CertVal"
  const char* mask;       // the edit mask; empty for a plain edit
  int maxLength;
  const char* fieldName;  // the main table's field ("CERT_NMB"); empty for none
  size_t width;           // characters of the record field
  CertTrim toRecord;
  bool upperCase;
  bool masked;            // a masked edit (the end-of-record control is one without a mask)
  bool onPanel2;          // on the hidden second panel
  bool tabStop;
  int line;               // screen line (0: none)
  const char* label;      // the label in front of the field
  const char* hint;
  int helpContext;
};

// Every control, indexed by CertControl.
const std::array<CertFieldDef, kCertControlCount>& CertFields();
const CertFieldDef& CertField(CertControl control);

// The record field a control maps to, as a bounded text of the record (capacity of the buffer,
// width of the field). A control without a field (the end-of-record control) has none.
struct CertFieldRef {
  char* data = nullptr;
  size_t capacity = 0;
  size_t width = 0;
  bool Exists() const { return data != nullptr; }
  std::string_view View() const;
  // Replaces the text, cut at the field's width; the rest of the buffer is zero.
  void Set(std::string_view text) const;
};
CertFieldRef FieldOf(CertRecord& record, CertControl control);
std::string_view FieldText(const CertRecord& record, CertControl control);

// The design size of the form and its scroll ranges.
inline constexpr int kCertFormDesignWidth = 638;
inline constexpr int kCertFormDesignHeight = 433;
inline constexpr int kCertFormScrollWidth = 630;
inline constexpr int kCertFormScrollHeight = 405;

}  // namespace plox
