/*
 * Decides what a key release or leaving the field means in the certificate search. Enter turns the
 * field into a number, checks its range, and seeks its six-digit form in the batch's table; the
 * result is left in the found number, the flag and the private record. Leaving the field only
 * normalises its text and looks nothing up.
 */
#include "entry/app/clsCertSearchRules.h"

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/dialogs/SeqCheckRules.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace {

// The digits of the field without its blanks as a number; -1 when they are not all digits or
// would not fit.
long FieldNumber(const std::string& text) {
  const std::string digits = remove_chars(text, " ");
  // Nine digits, at most 999999999, fit a 32-bit long, so the sum below cannot overflow; -1 is
  // free as the failure value because no sign is accepted.
  if (digits.empty() || digits.size() > 9) return -1;
  long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

CertSearchOutcome TCertSearchRules::KeyUp(CertSearchKey key) {
  foundNumber.clear();
  if (key == CertSearchKey::Escape) {
    text.clear();
    tag = 0;
    return CertSearchOutcome::Cancel;
  }
  if (key != CertSearchKey::Enter || trim(text).empty()) return CertSearchOutcome::Stay;
  const long n = FieldNumber(text);
  if (n < 1 || n > 999999) {
    MessageDlg(kInvalidCertificateNumber, DlgType::Information, mbOK, kFindCertificateTitle);
    text.clear();
    return CertSearchOutcome::Stay;
  }
  foundNumber = TSequenceCheckRules::NumberText(static_cast<uint32_t>(n));
  // The tests run left to right, so a missing or closed table counts as not found and is never
  // sought in; Seek returns 0 for a hit.
  if (mainFile_ == nullptr || !mainFile_->IsOpen() || mainFile_->Seek(record_, foundNumber) != 0) {
    tag = 0;
    text.clear();
    foundNumber.clear();
    ShowMessage(kRecordNotFound);
    return CertSearchOutcome::Stay;
  }
  tag = 1;
  return CertSearchOutcome::Found;
}

bool TCertSearchRules::Exit() {
  const std::string trimmed = trim(text);
  if (trimmed.empty()) {
    ShowMessage(kMustEnterCertificateNumber);
    return true;
  }
  // For example, "123" becomes "000123". Text already six characters long stays as typed, and so
  // does a shorter one that FieldNumber turns down.
  if (trimmed.size() < static_cast<size_t>(kMaxLength)) {
    const long n = FieldNumber(trimmed);
    if (n >= 0) text = TSequenceCheckRules::NumberText(static_cast<uint32_t>(n));
  }
  return false;
}

}  // namespace plox
