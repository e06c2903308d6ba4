// The certificate form's additional-information keys: F9 opens the additional-information screen
// for the shown certificate and restores the parent afterwards, F3 moves to the next certificate
// with an additional-information record, F8 deletes the shown certificate or, on the screen, its
// additional-information record.
#include <string>

#include "common/tables/clsVorelFile.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

namespace {

std::string SixDigits(std::string_view number) {
  std::string padded(number);
  while (!padded.empty() && padded.back() == ' ') padded.pop_back();
  if (padded.size() < 6) padded.insert(0, 6 - padded.size(), '0');
  return padded;
}

bool AskDelete(const char* question) {
  return MessageDlg(question, DlgType::Confirmation, mbYes | mbNo) == mrYes;
}

}  // namespace

// ---- F9: the additional-information screen ---------------------------------------------------------

bool TEditBrowseCert::OpenAIScreen() {
  MoveFocusOn();
  ControlsToRecord(WorkRecord);
  if (!EditMode) {
    RequiredOk = CheckRequiredFields();
    if (!RequiredOk) {
      RefreshView();
      ShowMessage(kAIRequiredMessage);
      return false;
    }
  }
  // The certificate is stored under the save's rules before its screen opens; in edit mode
  // declined changes are dropped. A write refused, or a number the coder would not overwrite,
  // keeps the form on the certificate.
  bool stored = false;
  if (RecordsDiffer(ControlsRecord, LoadedRecord)) {
    const StoreResult result = StoreWorkRecord();
    if (result != StoreResult::Updated && result != StoreResult::Appended) return false;
    stored = true;
    WorkRecord = ControlsRecord;
  } else if (!EditMode) {
    // A new certificate the coder would not store has no additional information to take: the
    // form stays on it as typed.
    return false;
  } else {
    WorkRecord = LoadedRecord;
  }
  RecordToControls(WorkRecord);
  host_.HandOverRecord() = WorkRecord;

  if (AIFile == nullptr) return true;
  if (!AIFile->IsOpen()) {
    // A missing table is created by the open; one that cannot be opened has said why.
    if (AIFile->Open(host_.AIFileName()) != 0 || !AIFile->IsOpen()) return true;
    AIFileWasEmpty = AIFile->Count(kCountLive) == 0;
  }

  AIScreen = true;
  {
    TEditBrowseCert screen(host_, WorkRecord.certNumber.View(), true, period_);
    aiScreen_ = &screen;
    Hide();
    screen.Panel1Color = host_.AIBackgroundColor();
    screen.AIScreen = true;
    screen.ParentAddMode = !EditMode;
    screen.Caption = EditMode ? screen.Caption + kAICaptionSuffix : std::string(kAddAICaption);
    if (host_.FunctionKeyCardVisible()) {
      period_->FuncKeyCardOn = true;
      host_.CloseFunctionKeyCard();
      if (view_) view_->Activate();
    }
    screen.ShowModal();
    screen.AIScreen = false;
    aiScreen_ = nullptr;
  }
  AIScreen = false;

  // The parent shows its certificate again, read anew.
  WorkRecord = host_.HandOverRecord();
  RequestedNumber = SixDigits(WorkRecord.certNumber.View());
  TEditBrowseCert* shown = host_.EntryForm() != nullptr ? host_.EntryForm() : this;
  shown->SingleRecord = true;
  shown->ShowAgain();
  shown->SingleRecord = false;
  if (period_->FuncKeyCardOn) {
    host_.ShowFunctionKeyCard();
    if (view_) view_->Activate();
  }
  // The certificate is in the table now: its next save overwrites it without asking.
  if (!EditMode && stored) OverwriteSilently = true;
  DropEmptyAIFile();
  return true;
}

void TEditBrowseCert::DropEmptyAIFile() {
  if (AIFile == nullptr || !AIFile->IsOpen() || AIFile->Count(kCountLive) != 0) return;
  AIFile->CloseAndDeleteFiles();
}

// ---- F3: the next certificate with an additional-information record ---------------------------------

bool TEditBrowseCert::NextAICertificate() {
  if (AIScreen) {
    RefreshView();
    ShowMessage(kF3ParentOnlyMessage);
    return false;
  }
  // The focused field is left (its check puts a short number into its six digits) before the
  // quick save writes the certificate.
  MoveFocusOn();
  if (!QuickSave()) return false;
  RunSave();
  if (SaveKeptCertificate() || MainFile == nullptr) return false;
  SetEditMode(*MainFile);

  // Additional-information rows in number order, from the shown certificate on, until one whose
  // certificate is in the main table; each row is visited at most once.
  CertRecord c = WorkRecord;
  bool found = false;
  if (AIFile != nullptr && AIFile->IsOpen()) {
    for (long left = AIFile->Count(kCountAll); left > 0 && AIFile->Count(kCountLive) > 0; --left) {
      const int rc = AIFile->SeekNext(c, c.certNumber.Str());
      if (rc == -1 || rc == xbase::r4eof) break;
      CertRecord main = c;
      if (MainFile->Seek(main, c.certNumber.Str()) == 0) {
        c = main;
        found = true;
        break;
      }
    }
  }
  if (!found) {
    RecordToControls(WorkRecord);
    // The position shown is the shown certificate's, wherever the search left the table.
    CertRecord scratch;
    MainFile->Seek(scratch, WorkRecord.certNumber.Str());
    RefreshView();
    ShowMessage(kNoLaterAIMessage);
  } else {
    RecordToControls(c);
    WorkRecord = c;
  }
  RecordPosition = MainFile->Position();
  ShowRecordPosition(RecordPosition, false);
  return true;
}

// ---- F8: delete ------------------------------------------------------------------------------

bool TEditBrowseCert::DeleteAIRecord() {
  RefreshView();
  if (!AskDelete(kDeleteAIQuestion)) return true;
  if (AIFile != nullptr && AIFile->Count(kCountLive) == 0) {
    AIDeleteDone = true;
    CloseByKey();
    return false;
  }
  ControlsToRecord(AIRecord);
  const std::string number = AIRecord.certNumber.Str();
  if (AIFile == nullptr || AIFile->Delete(number) == -1) {
    ShowMessage(kAIDeleteFailedMessage + number);
  } else {
    AIFile->Pack();
  }
  // The closing Esc writes nothing back.
  AIDeleteDone = true;
  CloseByKey();
  return false;
}

bool TEditBrowseCert::DeleteCertificate() {
  RefreshView();
  if (!AskDelete(kDeleteQuestion) || MainFile == nullptr) return true;
  if (MainFile->Count(kCountLive) == 0) {
    MainFile->Pack();
    CloseByKey();
    return false;
  }
  ControlsToRecord(WorkRecord);
  // The certificate deleted is the one the controls hold as loaded, whatever number was typed
  // over it; a new certificate not yet stored deletes nothing.
  if (holdsLoaded_ && !LoadedNumber.empty()) {
    MainFile->Delete(LoadedNumber);
    if (AIFile != nullptr) AIFile->Delete(LoadedNumber);
  }
  if (MainFile->Count(kCountLive) == 0) {
    host_.SetMenuState(2);
    RefreshView();
    ShowMessage(kNoMoreRecordsClosing);
    MainFile->Pack();
    CloseByKey();
    return false;
  }
  if (!EditMode) {
    EditMode = true;
    Caption = kEditCaption + host_.CurrentFileName();
  }
  host_.SetMenuState(0);
  const bool hadNext = MainFile->Next(WorkRecord) == 0;
  // Deleted rows are removed at once.
  MainFile->Pack();
  if (AIFile != nullptr) AIFile->Pack();
  if (!hadNext) {
    MainFile->Seek(WorkRecord, WorkRecord.certNumber.Str());
    MainFile->Last(WorkRecord);
    ClearControls();
  } else {
    MainFile->Seek(WorkRecord, WorkRecord.certNumber.Str());
  }
  RecordToControls(WorkRecord);
  RecordPosition = MainFile->Position();
  ShowRecordPosition(RecordPosition, true);
  return true;
}

}  // namespace plox
