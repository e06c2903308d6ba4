// The certificate form's page keys: Ctrl+PgUp and Ctrl+PgDn to the first and last certificate,
// PgUp and PgDn to the previous and next one, a new certificate after the last one or across a
// gap in the numbers, and the add-mode page-down stage.
#include <cstdio>
#include <string>

#include "common/base/strfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

std::string SixDigitNumber(long number) {
  char text[16];
  std::snprintf(text, sizeof text, "%06ld", number);
  return text;
}

}  // namespace

// ---- Ctrl+PgUp, Ctrl+PgDn -------------------------------------------------------------------------

bool TEditBrowseCert::FirstOrLast(bool last) {
  SaveByKey = true;
  MoveFocusOn();
  if (AIScreen) return AISave(false, false);
  if (!QuickSave()) return false;
  if (MainFile == nullptr || MainFile->Count(kCountLive) == 0) {
    RefreshView();
    ShowInfo(last ? kNoMoreRecordsMessage : kFirstCertificateMessage);
    return false;
  }
  if (last) {
    MainFile->Last(WorkRecord);
  } else {
    MainFile->First(WorkRecord);
    if (!EditMode) {
      SetEditMode(*MainFile);
      EditMode = true;
    }
  }
  ShowAfterMove();
  return true;
}

// ---- PgUp ---------------------------------------------------------------------------------------

void TEditBrowseCert::RestoreShownCertificate() {
  if (MainFile == nullptr) return;
  SetEditMode(*MainFile);
  WorkRecord = ShownRecord;
  MainFile->Seek(WorkRecord, WorkRecord.certNumber.Str());
  RecordToControls(WorkRecord);
}

void TEditBrowseCert::BackAfterFailedSave(int field) {
  // The save could not write the certificate and said so: the coder goes on where they were
  // typing (the required-fields check took the focus to the number as it ran).
  if (!SaveFailed || closed_ || field < 0 || field >= kCertControlCount) return;
  if (model_.ActiveControl() != field) model_.SetFocus(field);
}

bool TEditBrowseCert::PriorCertificate() {
  SaveByKey = true;
  const int coderField = model_.ActiveControl();
  const bool inCertifier = coderField == kCertifierVal;
  MoveFocusOn();
  if (inCertifier && !SaveByKey) SaveByKey = true;  // entering the last field cleared it
  if (AIScreen) return AISave(false, false);

  RequiredOk = CheckRequiredFields();
  if (!RequiredOk) {
    RefreshView();
    ShowInfo(kRequiredFieldsMessage);
    RestoreShownCertificate();
    return false;
  }
  const bool normalForm = !SingleRecord && !OpenedForOne;
  if (normalForm) {
    // A batch without live certificates has no previous one: the form closes once the typed
    // certificate is stored (the count is the table's, which every append changes).
    if (!EditMode && MainFile != nullptr && MainFile->Count(kCountLive) == 0) CloseAfterSave = true;
    RunSave();
    if (closed_ || SaveKeptCertificate()) {
      BackAfterFailedSave(coderField);
      return false;
    }
  } else {
    RunSave();
    if (SaveKeptCertificate()) {
      BackAfterFailedSave(coderField);
      return false;
    }
    CloseByKey();
    return false;
  }
  if (!RequiredOk) {
    RestoreShownCertificate();
    return true;
  }
  if (MainFile == nullptr) return true;
  // The save wrote the certificate; nothing more is written here. The certificate comes back as
  // the table holds it (an add-mode save leaves the last certificate in WorkRecord with its flags
  // cleared for the next new one), and the table stands on it for the move.
  SetEditMode(*MainFile);
  CertRecord stored;
  if (MainFile->Seek(stored, WorkRecord.certNumber.Str()) == 0) WorkRecord = stored;
  RecordToControls(WorkRecord);
  const int moved = MainFile->Prior(WorkRecord);
  MainFile->Seek(WorkRecord, WorkRecord.certNumber.Str());
  if (moved == -1) {
    RefreshView();
    ShowInfo(kFirstCertificateMessage);
  } else {
    ShowAfterMove();
  }
  return true;
}

// ---- PgDn ---------------------------------------------------------------------------------------

bool TEditBrowseCert::NextCertificate() {
  SaveByKey = true;
  const int coderField = model_.ActiveControl();
  const bool inCertifier = coderField == kCertifierVal;
  MoveFocusOn();
  if (inCertifier && !SaveByKey) SaveByKey = true;
  if (AIScreen) return AISave(false, true);

  if (SingleRecord || OpenedForOne) {
    RunSave();
    if (SaveKeptCertificate()) {
      BackAfterFailedSave(coderField);
      return false;
    }
    CloseByKey();
    return false;
  }
  RunSave();
  if (closed_ || SaveKeptCertificate()) {
    BackAfterFailedSave(coderField);
    return false;
  }
  if (!RequiredOk) {
    model_.SetFocus(kCertVal);
    if (model_.Control(kCertVal).onEnter) model_.Control(kCertVal).onEnter();
    if (!RequiredMessageShown) {
      RefreshView();
      ShowInfo(kRequiredFieldsMessage);
    }
    RequiredMessageShown = false;
    return false;
  }
  RequiredMessageShown = false;
  if (MainFile == nullptr) return true;

  // The certificate just saved, the one after it, and the shown one's next.
  const std::string saved = ControlsRecord.certNumber.Str();
  const long s = to_long(saved);
  MainFile->Seek(ControlsRecord, saved);
  const bool nextFound = MainFile->Next(ControlsRecord) == 0;
  const long n = to_long(ControlsRecord.certNumber.View());
  MainFile->Seek(WorkRecord, WorkRecord.certNumber.Str());
  MainFile->Next(WorkRecord);
  const bool gap = !EditMode && nextFound && s + 1 != n;

  if (!nextFound) {
    if (EditMode) {
      model_.SetFocus(kCertVal);
      if (model_.Control(kCertVal).onEnter) model_.Control(kCertVal).onEnter();
      SetEditMode(*MainFile);
      RecordToControls(WorkRecord);
      RefreshView();
      if (MessageDlg(kAddRecordsQuestion, DlgType::Confirmation, mbYes | mbNo) != mrYes) return true;
    }
    StartNewCertificate(true, 0);
    return true;
  }
  if (!gap) {
    if (!EditMode) {
      // Edit mode shows the next certificate as stored: WorkRecord holds the last certificate
      // with its flags cleared for the next new one.
      SetEditMode(*MainFile);
      EditMode = true;
      WorkRecord = ControlsRecord;
      MainFile->Seek(WorkRecord, WorkRecord.certNumber.Str());
    }
    ShowAfterMove();
    return true;
  }
  StartNewCertificate(false, s + 1);
  return true;
}

void TEditBrowseCert::StartNewCertificate(bool afterLast, long gapNumber) {
  std::string last;
  if (afterLast && MainFile != nullptr) {
    MainFile->Last(WorkRecord);
    last = WorkRecord.certNumber.Str();
  }
  const bool wasEditMode = EditMode;
  WorkRecord = CertRecord{};
  ClearControls();
  HasAIRecord = false;
  RefreshView();
  WorkRecord.flags = 0;
  for (CertLabel label : {kLine1bLabel, kLine1cLabel, kLine1dLabel, kLabel12}) model_.Label(label).visible = true;
  model_.Label(kIncLbl).visible = false;
  if (afterLast) WorkRecord.certNumber = last;
  model_.Label(kDataYr).caption = current_header_copy.dataYear.Str();
  model_.Label(kSODVal).caption = current_header_copy.alphaState.Str();
  model_.Label(kPoICode).caption.clear();

  std::string number = "000001";
  if (!afterLast) {
    number = SixDigitNumber(gapNumber);
  } else if (!last.empty() && last[0] != ' ') {
    const long next = to_long(last) + 1;
    if (next >= 1 && next <= 999999) number = SixDigitNumber(next);
  }
  model_.SetText(kCertVal, number);

  EditMode = false;
  // A period of the mode the form leaves is recorded (after the last one the form was editing;
  // across a gap it was adding already).
  if (afterLast ? wasEditMode : !wasEditMode) FlushWorkPeriod();
  Caption = kAddCaption + host_.CurrentFileName();
  RecordPosition = MainFile != nullptr ? MainFile->Position() : 1;
  Panels[2] = "Adding Record " + std::to_string((MainFile != nullptr ? MainFile->Count(kCountLive) : 0) + 1);
  SetFieldsReadOnly(false);
}

bool TEditBrowseCert::AddModePageDown() {
  AddNext = true;
  MoveFocusOn();
  RequiredOk = CheckRequiredFields();
  if (!RequiredOk) return false;
  AddNext = true;
  RunSave();
  return !closed_;
}

}  // namespace plox
