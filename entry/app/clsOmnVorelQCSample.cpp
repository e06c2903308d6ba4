// The selection rule of the QC sample.
#include <cstdio>

#include "common/base/strfuns.h"
#include "entry/app/clsOmnVorel.h"

namespace plox {

bool TOmnVorel::SelectQCSample(const std::string& /*batch*/, const std::string& begin, const std::string& end,
                               const std::string& startDigits, const std::string& skip) {
  // Cleared before the checks, so a call that returns false leaves an empty sample rather than the
  // previous one.
  QCSampleCertificates.clear();
  if (!MainFile || !MainFile->IsOpen() || MainFile->Count(kCountLive) == 0) {
    SetMenuState(2);
    return false;
  }
  const long first = to_long(begin);
  const long last = to_long(end);
  const long stride = to_long(skip);
  // A stride of 0 would keep the loop below on one number for ever.
  if (stride < 1) return false;

  // The start: the first certificate of the range whose number ends in the start digits.
  CertRecord record;
  MainFile->SelectTag(1);
  MainFile->First(record);
  bool read = MainFile->IsOnRow();
  long start = -1;
  while (read) {
    const std::string_view cert = record.certNumber.View();
    const long number = to_long(cert);
    // The length test comes before substr, because the unsigned subtraction would wrap for a
    // shorter number. Empty start digits match any number in range.
    if (number >= first && number <= last && startDigits.size() <= cert.size() &&
        cert.substr(cert.size() - startDigits.size()) == startDigits) {
      start = number;
      break;
    }
    read = MainFile->Next(record) == 0;
  }
  if (start < 0) return false;

  // From 105 with skip 10 and end 130 this tries 000105, 000115 and 000125; a number not found is
  // passed over without shifting the later steps.
  for (long number = start; number <= last; number += stride) {
    char cert[16];
    std::snprintf(cert, sizeof cert, "%06ld", number);
    if (MainFile->Seek(record, cert) == 0) QCSampleCertificates.insert(cert);
  }
  return true;
}

}  // namespace plox
