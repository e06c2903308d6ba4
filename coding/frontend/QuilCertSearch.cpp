/*
 * Decides whether the released key closes the search dialog; the digits are read by hand so that a
 * sign, a letter or an inner blank counts as no number.
 */
#include "coding/frontend/QuilCertSearch.h"

#include "coding/engine/text_lines.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"

namespace plox::quil {

bool TCertSearchRule::KeyUp(CertSearchKey key) {
  if (key == CertSearchKey::Escape) {
    field.clear();
    return true;
  }
  if (key != CertSearchKey::Enter) return false;
  const std::string text = trim(field);
  if (text.empty()) return false;
  // The field's value as a number: 0 when it is not one.
  long value = 0;
  bool digits = true;
  for (char c : text) {
    // The bound is tested before another digit is added, so value stays below 100000000 and fits
    // any long: 123456789 stops at its ninth digit and is then refused as 0.
    if (c < '0' || c > '9' || value > 9999999) {
      digits = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  if (!digits) value = 0;
  if (value <= 0 || value > 999999) {
    MessageDlg(kCertSearchInvalid, DlgType::Information, mbOK, kCertSearchMessageCaption);
    field.clear();
    return false;
  }
  field = FormatText("%06ld", value);
  return true;
}

}  // namespace plox::quil
