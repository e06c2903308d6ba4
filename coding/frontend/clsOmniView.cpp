/*
 * Looks up one certificate in a batch's main and additional-information tables and turns it into
 * display texts. The constructor only derives the two table names and checks whether the files
 * exist; FindCertificate opens the tables and LocateCertificate seeks a number in them. A hit
 * fills the shared record_ buffer, which ShowRecord copies into texts_ and flags_, so it belongs
 * after a successful look-up and ShowNotFound after a failed one. CloseTables releases both tables
 * while the database context stays for the next opening.
 */
#include "coding/frontend/clsOmniView.h"

#include <new>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "common/tables/clsVorelFile.h"

namespace plox::quil {

namespace {

bool ExistsIn(const fs::path& folder, const std::string& name) {
  return IsPlainFileName(name) && FindFileNoCase(folder, name).has_value();
}

}  // namespace

TOmniView::TOmniView(const std::string& batchFileName, int /*mode*/) {
  try {
    code_ = std::make_unique<xbase::Code4>();
  } catch (const std::bad_alloc&) {
    // code_ stays null from here on, so FindCertificate and InUse answer false.
    ShowMessage(kCodeBaseInitMessage);
  }
  const fs::path batch(batchFileName);
  mainTableName_ = ReplaceKind(batch, ".DBF").string();
  // ABC1234.QIN gives ABC1234.DBF above and ABC1234A.DBF here.
  aiTableName_ = ReplaceKind(batch.parent_path() / (batch.stem().string() + "A"), ".DBF").string();
  const fs::path mainPath(mainTableName_), aiPath(aiTableName_);
  mainExists_ = ExistsIn(mainPath.parent_path(), mainPath.filename().string());
  aiExists_ = ExistsIn(aiPath.parent_path(), aiPath.filename().string());
  for (std::string& text : texts_) text.clear();
}

TOmniView::~TOmniView() {
  // Both tables were built on *code_, so they go before the context is undone.
  CloseTables();
  if (code_) xbase::code4initUndo(*code_);
}

bool TOmniView::MainOpen() const { return main_ && main_->IsOpen(); }
bool TOmniView::AdditionalInfoOpen() const { return ai_ && ai_->IsOpen(); }

bool TOmniView::FindCertificate(const std::string& name, const fs::path& folder) {
  record_.Clear();
  if (name.empty() || folder.empty() || !code_) return false;
  if (!ExistsIn(folder, name)) {
    // With main_ null, InUse answers false, which tells an absent table from one that is held.
    main_.reset();
    return false;
  }
  // The old table is released first; the assignment alone would open the new one while the old was
  // still open.
  main_.reset();
  main_ = std::make_unique<TVorelFile>(*code_, name, folder, kMainFileReadOnly);
  if (main_->IsOpen()) {
    main_->SelectTag(1);
    std::string stem = trim(name);
    if (const size_t dot = stem.find('.'); dot != std::string::npos) stem.erase(dot);
    aiFileName_ = stem + "A.DBF";
    aiFullPath_ = JoinPath(folder, aiFileName_);
    if (ExistsIn(folder, aiFileName_)) {
      ai_.reset();
      ai_ = std::make_unique<TVorelFile>(*code_, aiFileName_, folder, kMainFileReadOnly);
      if (ai_->IsOpen()) ai_->SelectTag(1);
    }
  }
  return main_->IsOpen();
}

int TOmniView::LocateCertificate(const std::string& number) {
  int result = kCertificateNotFound;
  if (AdditionalInfoOpen() && ai_->Seek(record_, number) == 0) result = kFoundInAdditionalInfo;
  // The main table alone decides here, and its hit replaces the record just read from the other
  // table. The answer is then 2 even when the additional-information table lacks the number.
  if (showOriginal) {
    result = MainOpen() && main_->Seek(record_, number) == 0 ? kFoundInAdditionalInfo : kCertificateNotFound;
  }
  if (result == kCertificateNotFound && MainOpen() && main_->Seek(record_, number) == 0) result = kFoundInMainTable;
  return result;
}

void TOmniView::ShowRecord() {
  const CertRecord& r = record_;
  texts_[kGender] = r.sex.Str();
  texts_[kAgeCode] = r.age.Str();
  texts_[kAgeUnit] = r.ageUnit.Str();
  texts_[kDateOfDeath] = r.dateOfDeath.Str();
  for (int line = 0; line < 4; ++line) {
    texts_[kCauseIa + 2 * line] = r.lines[line].text.Str();
    texts_[kDurationIa + 2 * line] = r.lines[line].duration.Str();
  }
  texts_[kInjuryDescription] = r.injuryDescription.Str();
  texts_[kPartII] = r.lines[4].text.Str();
  texts_[kDateOfInjury] = r.dateOfInjury.Str();
  texts_[kPlaceOfInjuryCode] = r.placeOfInjuryCode.Str();
  texts_[kDateOfSurgery] = r.dateOfSurgery.Str();
  texts_[kTobaccoUse] = r.tobaccoUse.Str();
  texts_[kPregnancy] = r.pregnancy.Str();
  texts_[kPlaceOfInjury] = r.placeOfInjury.Str();
  texts_[kTransportInjury] = r.transportInjury.Str();
  flags_[kContinuesIb] = r.HasFlag(kCertContinuedIb);
  flags_[kContinuesIc] = r.HasFlag(kCertContinuedIc);
  flags_[kContinuesId] = r.HasFlag(kCertContinuedId);
  flags_[kContinuesPartII] = r.HasFlag(kCertContinuedPartII);
  flags_[kIncomplete] = r.HasFlag(kCertIncomplete);
}

void TOmniView::ShowNotFound() {
  for (std::string& text : texts_) text = " ";
  texts_[kCauseIa] = kOmniRecordNotFound;
  for (OmniText blank3 : {kDurationIa, kDurationIb, kCauseIc, kDurationIc, kCauseId, kDurationId,
                          kInjuryDescription, kPartII}) {
    texts_[blank3] = "   ";
  }
  texts_[kCauseIb] = " ";
  for (bool& flag : flags_) flag = false;
}

void TOmniView::CloseTables() {
  main_.reset();
  ai_.reset();
}

// A failed open leaves main_ set, so the context's error code tells why it failed.
bool TOmniView::InUse() const { return main_ != nullptr && code_ && xbase::code4errorCode(*code_) == xbase::e4open; }

}  // namespace plox::quil
