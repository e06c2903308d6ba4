// The rules of the "Enter Range of Certificate Numbers to Delete" dialog, without a toolkit: its
// two six-digit edits and what each event of the form does, over the open batch's certificate
// table and additional-information table (neither owned) and the controller's record buffer.
// The form (dlgDelCert) holds one of these, hands it the edits' texts and shows the answer;
// messages and the busy form go through the user-dialog seam.
#pragma once

#include <functional>
#include <string>

#include "common/tables/CertRecord.h"

namespace plox {

class TVorelFile;

inline constexpr const char* kDeleteCertCaption = "Enter Range of Certificate Numbers to Delete";
inline constexpr const char* kDeletingCaption = "Deleting Certificates";
inline constexpr const char* kDeletingText = "Please Wait...";
inline constexpr const char* kRangeDeletedText = "All database certificates within the specified range have been deleted.";
inline constexpr const char* kDeleteOthersQuestion = "Do you want to delete other certificates?";

// The dialog's controls in their tab order (Cancel lies outside the visible area).
enum class DelCertControl { None, BeginEdit, EndEdit, OkBtn };

class TDeleteCertRules {
 public:
  static constexpr int kWidth = 310;
  static constexpr int kHeight = 152;

  TDeleteCertRules(CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile);

  std::string beginText;
  std::string endText;
  // Sets the main window's menu state (the dialog sets 2 when it deleted the last certificate).
  std::function<void(int)> setMenuState;

  // Shown: both edits empty, the focus on the beginning edit.
  DelCertControl FormShow();
  // Six characters typed move the focus on: from the beginning edit to the ending edit, from
  // there to OK.
  DelCertControl EditChange(DelCertControl edit) const;
  // Leaving an edit: an empty text is refused ("Must enter a certificate number.", the focus goes
  // back); a shorter one is padded with zeros to six digits.
  DelCertControl EditExit(DelCertControl edit);
  // OK: the range checked (an empty edit refused as its exit refuses it; an ending below the
  // beginning refused with both edits emptied), then every certificate of the range deleted with
  // its additional-information record and both tables packed. True when the dialog closes: the
  // operator wants no other range, or no certificate is left (menu state 2). False with `focus`
  // where it goes: a refused edit, or the emptied beginning edit for a further range.
  bool OkClick(DelCertControl& focus);

 private:
  std::string& TextOf(DelCertControl edit);
  void DeleteRange(uint32_t begin, uint32_t end);

  CertRecord& buffer_;
  TVorelFile* aiFile_;
  TVorelFile& certFile_;
};

}  // namespace plox
