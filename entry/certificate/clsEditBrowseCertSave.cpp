// The certificate form: saving a certificate, the change test, and the date and required-field
// checks.
#include <cstdio>
#include <string>

#include "common/base/strfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/certificate/DateChecks.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

namespace {

std::string Trimmed(std::string_view text) { return trim_left(trim_right(text)); }

bool Same(std::string_view a, std::string_view b) { return Trimmed(a) == Trimmed(b); }

constexpr uint32_t kComparedFlags[] = {kCertIncomplete, kCertContinuedIb, kCertContinuedIc, kCertContinuedId,
                                       kCertContinuedPartII};

}  // namespace

// ---- the change test ------------------------------------------------------------------------

bool TEditBrowseCert::RecordsDiffer(CertRecord controls, CertRecord loaded) {
  bool same = true;
  if (!EditMode && ClosingByEsc) same = false;
  if (!EditMode && AddNext) return !ClosingByEsc;

  auto field = [&](CertControl c) {
    if (!Same(FieldText(controls, c), FieldText(loaded, c))) same = false;
  };
  // A date whose loaded value is blank counts as unchanged while the image holds the empty mask.
  auto dateField = [&](CertControl c, std::string_view emptyMask) {
    const std::string image = Trimmed(FieldText(controls, c));
    const std::string stored = Trimmed(FieldText(loaded, c));
    if (image != stored && !(stored.empty() && image == emptyMask)) same = false;
  };

  field(kActCodeVal);
  if (!AgeFromCode) field(kAgeVal);
  field(kUnitVal);
  field(kCertVal);
  {
    // The image holds month and day only.
    const std::string image = Trimmed(controls.dateOfDeath.View());
    const std::string stored = Trimmed(substring(loaded.dateOfDeath.View(), 0, 5));
    if (image != stored && !Trimmed(loaded.dateOfDeath.View()).empty() && image != "/  /") same = false;
  }
  for (CertControl c : {kSexVal, kTobUseVal, kIfFemVal, kAutPerfVal, kAutFindVal, kCertifierVal, kMODVal}) field(c);
  dateField(kDOSVal, "/  /");
  for (CertControl c : {kCause1aVal, kDur1aVal, kCause1bVal, kDur1bVal, kCause1cVal, kDur1cVal, kCause1dVal,
                        kDur1dVal, kCause2Val}) {
    field(c);
  }
  if (!Same(controls.lines[4].duration.View(), loaded.lines[4].duration.View())) same = false;
  dateField(kDOIVal, "/  /");
  for (CertControl c : {kPOIVal, kIAWVal, kInjuryDescVal, kTransInjVal}) field(c);
  dateField(kTimeInjVal, ":");
  for (CertControl c : {kTimeUnitVal, kStateSpecVal, kOccupationEdit, kIndustryEdit, kEducationEdit}) field(c);
  const CertRecord& current = AIScreen ? AIRecord : WorkRecord;
  for (uint32_t bit : kComparedFlags) {
    if (loaded.HasFlag(bit) != current.HasFlag(bit)) same = false;
  }

  const bool addAICaption = AIScreen && ParentAddMode;
  if (!same && (EditMode || !AddNext) && !addAICaption) {
    RefreshView();
    return AskYesNo(kDataChangedQuestion);
  }
  return !same;
}

// ---- the store routine ----------------------------------------------------------------------

TEditBrowseCert::StoreResult TEditBrowseCert::StoreCertificate(TVorelFile& file, const CertRecord& record,
                                                               std::string_view movedFrom,
                                                               const std::function<bool()>& overwrite,
                                                               const std::function<bool()>& append) {
  const std::string number = record.certNumber.Str();
  auto fail = [&](std::string_view which) {
    SaveFailed = true;
    RefreshView();
    ShowMessage("Certificate " + std::string(which) + " could not be written to " + file.TablePath().string() + ".");
    return StoreResult::Failed;
  };
  // A number that is not six digits is never written: the table's look-up of a shorter key
  // matches the first certificate it begins, which would be overwritten.
  if (number.size() != 6 || number.find_first_not_of("0123456789") != std::string::npos) return fail(number);
  CertRecord stored;
  StoreResult result = StoreResult::Declined;
  if (file.Seek(stored, number) == 0) {
    if (overwrite && !overwrite()) return StoreResult::Declined;
    if (file.Update(record, number) != 0 || file.Flush() != 0) return fail(number);
    result = StoreResult::Updated;
  } else {
    if (append && !append()) return StoreResult::Declined;
    // A result of 2 (the number is there after all) wrote nothing either.
    if (file.Append(record) != 0 || file.Flush() != 0) return fail(number);
    result = StoreResult::Appended;
  }
  if (!movedFrom.empty() && movedFrom != number) {
    if (file.Delete(movedFrom) != 0 || file.Pack() != 0) return fail(movedFrom);
  }
  return result;
}

// ---- the save -------------------------------------------------------------------------------

void TEditBrowseCert::StateSpecValExit(int sender) {
  if (ClosingByEsc && sender != kStateSpecVal && sender >= 0 && sender < kCertControlCount &&
      CertField(static_cast<CertControl>(sender)).masked && model_.Control(sender).onExit) {
    // The focused field's exit checks run as if it had been left.
    model_.Control(sender).onExit();
  }
  model_.Control(kStateSpecVal).onEnter = StateSpecValEnterHandler;
  LastExitedField = "StateSpecVal";
  model_.Control(kStateSpecVal).color = clWindow;
  if (SkipFieldChecks || (!SaveByKey && !ClosingByEsc)) return;
  SaveFailed = false;
  StoreDeclined = false;

  if (AddNext && !EditMode) {
    RequiredOk = CheckRequiredFields();
    if (!RequiredOk) {
      if (!SaveQuiet && !ClosingByEsc) {
        RefreshView();
        ShowMessage(kRequiredFieldsMessage);
        RequiredMessageShown = true;
      }
      return;
    }
  } else {
    if (CloseAfterSave) {
      // PgUp on a batch without certificates: a new certificate with its required fields is
      // stored before the form closes (the next number is not offered); anything else closes.
      if (EditMode || AIScreen || !CheckRequiredFields()) {
        CloseAfterSave = false;
        CloseByKey();
        return;
      }
      closeAfterStore_ = true;
    }
    RequiredOk = CheckRequiredFields();
    if (!RequiredOk) {
      if (SaveQuiet || (EditMode && !ClosingByEsc)) return;
      RefreshView();
      ShowMessage(kRequiredFieldsMessage);
      // The key that asked for the save does not say it again.
      RequiredMessageShown = true;
      return;
    }
    AddNext = false;
  }

  SaveQuiet = false;
  ControlsToRecord(WorkRecord);
  KeepOnShow = true;
  {
    CertRecord image;
    image.flags = WorkRecord.flags;
    ControlsToRecord(image);  // refreshes ControlsRecord
  }
  ShownRecord = WorkRecord;

  if (EditMode) {
    SaveByKey = false;
    if (!RecordsDiffer(ControlsRecord, LoadedRecord)) {
      WorkRecord = LoadedRecord;  // nothing to save: the edits are dropped
    } else if (RecordTotal > 0 && !AIScreen && MainFile != nullptr) {
      StoreWorkRecord();
    }
  } else if (AIScreen) {
    // The additional-information screen keeps its record in its own table (its save keys write
    // it there); the save writes nothing to the certificate table from it.
    SaveByKey = false;
  } else if (SaveByKey || ClosingByEsc) {
    SaveByKey = false;
    if (ClosingByEsc && !RecordsDiffer(ControlsRecord, LoadedRecord)) {
      CloseByKey();
      return;
    }
    if (MainFile != nullptr && StoreWorkRecord() == StoreResult::Appended) {
      ShownRecord = WorkRecord;
      if (CloseAfterSave) {
        CloseAfterSave = false;
      } else {
        OfferNextNumber();
      }
    }
  }

  OverwriteSilently = false;
  SaveQuiet = true;
  if (closeAfterStore_) {
    closeAfterStore_ = false;
    CloseAfterSave = false;
    if (!SaveKeptCertificate()) CloseByKey();
  }
}

TEditBrowseCert::StoreResult TEditBrowseCert::StoreWorkRecord() {
  if (MainFile == nullptr) return StoreResult::Failed;
  // A coder's No to the duplicate question keeps the form on the certificate; a new certificate
  // without its required fields is simply not added.
  auto declined = [this] {
    StoreDeclined = true;
    return false;
  };
  StoreResult stored;
  if (EditMode) {
    const std::string number = ControlsRecord.certNumber.Str();
    const bool renumbered = number != LoadedNumber;
    auto overwrite = [&] {
      RefreshView();
      if (renumbered && !AskYesNo(kDuplicateNumberQuestion)) return declined();
      host_.SetMenuState(0);
      return true;
    };
    stored = StoreCertificate(*MainFile, WorkRecord, renumbered ? LoadedNumber : std::string(), overwrite, {});
  } else {
    auto overwrite = [&] {
      RefreshView();
      return OverwriteSilently || AskYesNo(kDuplicateNumberQuestion) || declined();
    };
    auto append = [&] { return CheckRequiredFields(); };
    stored = StoreCertificate(*MainFile, WorkRecord, {}, overwrite, append);
  }
  if (stored == StoreResult::Updated || stored == StoreResult::Appended) CountSavedCertificate();
  return stored;
}

void TEditBrowseCert::OfferNextNumber() {
  ClearControls();
  model_.Label(kLine1bLabel).visible = true;
  model_.Label(kLine1cLabel).visible = true;
  model_.Label(kLine1dLabel).visible = true;
  model_.Label(kLabel12).visible = true;
  model_.Label(kIncLbl).visible = false;
  MainFile->Last(WorkRecord);
  WorkRecord.flags = 0;
  int32_t next = to_long(WorkRecord.certNumber.View()) + 1;
  if (next > 999999) next = 1;
  char text[16];
  std::snprintf(text, sizeof text, "%06d", next);
  EditMode = true;
  model_.SetText(kCertVal, text);
  EditMode = false;
  Panels[2] = "Adding Record " + std::to_string(MainFile->Count(kCountLive) + 1);
}

// ---- checks ---------------------------------------------------------------------------------

bool TEditBrowseCert::CheckDate(std::string_view text) {
  RefreshView();
  return CheckCertificateDate(text, clock_);
}

bool TEditBrowseCert::IsBlank(std::string& text) { return IsBlankText(text); }

bool TEditBrowseCert::IsLeapYear(int year) const { return IsLeapYearNumber(year); }

bool TEditBrowseCert::CheckRequiredFields() {
  const bool savedSkip = SkipFieldChecks;
  const bool savedAddNext = AddNext;
  SkipFieldChecks = true;
  AddNext = true;
  std::string number = model_.Text(kCertVal);
  std::string sex = model_.Text(kSexVal);
  std::string age = model_.Text(kAgeVal);
  std::string unit = model_.Text(kUnitVal);
  const bool deathEmpty = Trimmed(model_.Text(kDODVal)) == "/" || Trimmed(model_.Text(kDODVal)).empty();
  bool result = false;
  if (!IsBlank(number) && Trimmed(sex) == "U" && deathEmpty && IsBlank(age) && IsBlank(unit)) {
    // A certificate that was never started: back to empty rather than reported.
    model_.SetText(kSexVal, {});
    model_.SetText(kDODVal, {});
    model_.SetText(kAgeVal, {});
    model_.SetText(kUnitVal, {});
  } else {
    result = !IsBlank(number) && !IsBlank(sex) && !IsBlank(age) && !IsBlank(unit) && !deathEmpty;
  }
  if (visible_) FocusCertVal();
  SkipFieldChecks = savedSkip;
  AddNext = savedAddNext;
  return result;
}

}  // namespace plox
