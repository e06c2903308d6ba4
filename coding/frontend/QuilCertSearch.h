// The rule of the certificate search "Certificate Number Search" without a toolkit: the field
// (up to six digits) and what Enter and Esc do with it. Enter with a number from 1 to 999999
// rewrites the field in six digits and closes; any other number is refused with its message and
// empties the field; Enter with an empty field does nothing; Esc empties the field and closes.
// After the dialog closed the caller reads the field: empty means no search.
#pragma once

#include <string>

namespace plox::quil {

inline constexpr const char* kCertSearchCaption = "Certificate Number Search";
inline constexpr const char* kCertSearchLabel = "Enter Certificate Number To Find:";
inline constexpr const char* kCertSearchMask = "999999;0; ";
inline constexpr const char* kCertSearchInvalid = "Invalid Certificate Number.  Please Reenter.";
inline constexpr const char* kCertSearchMessageCaption = "Find Certificate";

enum class CertSearchKey { Enter, Escape, Other };

class TCertSearchRule {
 public:
  std::string field;  // the text of CertNoVal
  // The key released in the field; true when the dialog closes.
  bool KeyUp(CertSearchKey key);
};

}  // namespace plox::quil
