// The rules of the "Certificate Number Search" dialog (F5 of the certificate form), without a
// toolkit: its one six-digit field, the found number and the found flag, and what each key
// release and the field's exit do. The look-up seeks the number in the open batch's certificate
// table into the dialog's own record, so that the form's record is not touched; the form then
// seeks the number itself. Messages go through the user-dialog seam.
#pragma once

#include <string>

#include "common/tables/CertRecord.h"

namespace plox {

class TVorelFile;

inline constexpr const char* kCertSearchCaption = "Certificate Number Search";
inline constexpr const char* kFindCertificateTitle = "Find Certificate";
inline constexpr const char* kInvalidCertificateNumber = "Invalid Certificate Number.  Please Reenter.";
inline constexpr const char* kRecordNotFound = "Record Not Found";

enum class CertSearchKey { Enter, Escape, Other };
// What a key release comes to: the dialog stays, closes with the certificate found, or is left.
enum class CertSearchOutcome { Stay, Found, Cancel };

class TCertSearchRules {
 public:
  static constexpr const char* kEditMask = "999999;0; ";
  static constexpr int kMaxLength = 6;

  // `mainFile` is the open batch's certificate table (null: none, nothing is found).
  explicit TCertSearchRules(TVorelFile* mainFile) : mainFile_(mainFile) {}

  std::string text;         // the field
  std::string foundNumber;  // six digits after a look-up that found it; empty otherwise
  int tag = 0;              // the found flag: 1 when the last look-up found the certificate

  // A key released in the field: the found number is cleared; Enter on a field that is not empty
  // reads the number (blanks left out) and looks it up: out of 1 to 999999 "Invalid Certificate
  // Number.  Please Reenter." and the field emptied; not in the batch "Record Not Found" and the
  // field emptied; found: the flag set and the dialog closes. Esc empties the field and leaves.
  CertSearchOutcome KeyUp(CertSearchKey key);
  // Leaving the field: an empty one shows "Must enter a certificate number." and takes the focus
  // back (true); a shorter one becomes its number in six digits.
  bool Exit();
  // The record a look-up read the found certificate into.
  const CertRecord& Record() const { return record_; }

 private:
  TVorelFile* mainFile_;
  CertRecord record_;
};

}  // namespace plox
