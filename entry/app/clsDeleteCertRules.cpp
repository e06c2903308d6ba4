/*
 * Checks a typed range of certificate numbers and deletes its records from the certificate table
 * and, when one is open, the additional-information table. The form calls FormShow first, then
 * EditChange and EditExit as the operator types, and each returns the control that should get the
 * focus, None meaning no move. OkClick repeats the empty check through EditExit before DeleteRange
 * runs, so it does not rely on the exit events having come. The two texts are the only state kept
 * between calls.
 */
#include "entry/app/clsDeleteCertRules.h"

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/dialogs/SeqCheckRules.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace {
std::string Trimmed(std::string_view text) { return trim_left(trim_right(text)); }
}  // namespace

TDeleteCertRules::TDeleteCertRules(CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile)
    : buffer_(buffer), aiFile_(aiFile), certFile_(certFile) {}

// Any control other than EndEdit yields the beginning text, so pass only the two edits.
std::string& TDeleteCertRules::TextOf(DelCertControl edit) { return edit == DelCertControl::EndEdit ? endText : beginText; }

DelCertControl TDeleteCertRules::FormShow() {
  beginText.clear();
  endText.clear();
  return DelCertControl::BeginEdit;
}

DelCertControl TDeleteCertRules::EditChange(DelCertControl edit) const {
  const std::string& text = edit == DelCertControl::EndEdit ? endText : beginText;
  // Blanks around the text do not count towards the length, so a padded short number does not move
  // the focus.
  if (Trimmed(text).size() < static_cast<size_t>(TSequenceCheckRules::kMaxLength)) return DelCertControl::None;
  return edit == DelCertControl::BeginEdit ? DelCertControl::EndEdit : DelCertControl::OkBtn;
}

DelCertControl TDeleteCertRules::EditExit(DelCertControl edit) {
  std::string& text = TextOf(edit);
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty()) {
    ShowMessage(kMustEnterCertificateNumber);
    return edit;
  }
  // Going through the number supplies the leading zeros: "12" becomes "000012". A text of full
  // length is left as typed.
  if (trimmed.size() < static_cast<size_t>(TSequenceCheckRules::kMaxLength)) {
    text = TSequenceCheckRules::NumberText(TSequenceCheckRules::TextToNumber(trimmed));
  }
  return DelCertControl::None;
}

void TDeleteCertRules::DeleteRange(uint32_t begin, uint32_t end) {
  certFile_.First(buffer_);
  const bool additional = aiFile_ != nullptr && aiFile_->IsOpen();
  if (additional) aiFile_->First(buffer_);
  for (uint32_t n = begin; n <= end; ++n) {
    const std::string number = TSequenceCheckRules::NumberText(n);
    if (certFile_.Seek(buffer_, number) == 0) certFile_.Delete(number);
    // Looked up independently of the certificate, so an additional-information record goes even
    // when its certificate is not in the table.
    if (additional && aiFile_->Seek(buffer_, number) == 0) aiFile_->Delete(number);
    // Without this break an end of 0xFFFFFFFF would never finish: ++n wraps to 0, which is again
    // <= end.
    if (n == 0xFFFFFFFFu) break;
  }
  // The pack rewrites the table from its file: the deletions reach it first.
  for (TVorelFile* file : {&certFile_, additional ? aiFile_ : nullptr}) {
    if (file == nullptr) continue;
    // A table whose flush fails is left unpacked and named in a message; the loop still goes on to
    // the other table.
    if (file->Flush() == 0) file->Pack();
    else ShowMessage(TableNotWrittenText(file->TablePath()));
  }
}

bool TDeleteCertRules::OkClick(DelCertControl& focus) {
  for (DelCertControl edit : {DelCertControl::BeginEdit, DelCertControl::EndEdit}) {
    if (Trimmed(TextOf(edit)).empty()) {
      focus = EditExit(edit);
      return false;
    }
  }
  const uint32_t begin = TSequenceCheckRules::TextToNumber(Trimmed(beginText));
  const uint32_t end = TSequenceCheckRules::TextToNumber(Trimmed(endText));
  // Equal numbers are allowed and delete a single certificate.
  if (end < begin) {
    ShowMessage(kBeginGreaterThanEnd);
    beginText.clear();
    endText.clear();
    focus = DelCertControl::BeginEdit;
    return false;
  }
  UserDialogs().ShowBusy(kDeletingCaption, kDeletingText);
  DeleteRange(begin, end);
  UserDialogs().HideBusy();
  ShowMessage(kRangeDeletedText);
  if (certFile_.Count(kCountLive) > 0) {
    if (MessageDlg(kDeleteOthersQuestion, DlgType::Confirmation, mbYes | mbNo) == mrYes) {
      beginText.clear();
      endText.clear();
      focus = DelCertControl::BeginEdit;
      return false;
    }
    focus = DelCertControl::None;
    return true;
  }
  // Reached only when no live certificate is left. The callback is optional, and calling an empty
  // std::function would throw.
  if (setMenuState) setMenuState(2);
  focus = DelCertControl::None;
  return true;
}

}  // namespace plox
