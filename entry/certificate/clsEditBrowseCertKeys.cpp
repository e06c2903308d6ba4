// The certificate form's key handler: the order of its tests, help and the function-key card, the
// incomplete and continuation flags, Ctrl+Enter, Esc and Alt+F9, find, processed output and
// printing, and the save steps that the other keys share (the additional-information save, the
// quick save, showing a certificate after a move).
#include <string>

#include "common/tables/clsVorelFile.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

namespace {

// The line of a continuation label, its flag bit and its label.
struct ContinuationLine {
  CertControl control;
  uint32_t bit;
  CertLabel label;
};
constexpr ContinuationLine kContinuationLines[] = {{kCause1bVal, kCertContinuedIb, kLine1bLabel},
                                                   {kCause1cVal, kCertContinuedIc, kLine1cLabel},
                                                   {kCause1dVal, kCertContinuedId, kLine1dLabel},
                                                   {kCause2Val, kCertContinuedPartII, kLabel12}};

bool IsAutoAdvanceField(int control) {
  return control == kSexVal || control == kDODVal || control == kAgeVal || control == kUnitVal || control == kDOIVal;
}

}  // namespace

void TEditBrowseCert::BindKeyHandlers() {
  model_.onFormKeyDown = [this](int& key, ShiftState shift) { FormKeyDown(key, shift); };
  // The last field's exit is the save.
  model_.Control(kStateSpecVal).onExit = [this] { StateSpecValExit(kStateSpecVal); };

  using Filter = void (TEditBrowseCert::*)(int, char&);
  struct Binding {
    CertControl control;
    Filter filter;
  };
  const Binding bindings[] = {
      {kSexVal, &TEditBrowseCert::SexValKeyPress},
      {kCause1aVal, &TEditBrowseCert::Cause1aValKeyPress},
      {kCause1bVal, &TEditBrowseCert::Cause1aValKeyPress},
      {kCause1cVal, &TEditBrowseCert::Cause1aValKeyPress},
      {kCause1dVal, &TEditBrowseCert::Cause1aValKeyPress},
      {kOccupationEdit, &TEditBrowseCert::Cause1aValKeyPress},
      {kIndustryEdit, &TEditBrowseCert::Cause1aValKeyPress},
      {kCause2Val, &TEditBrowseCert::Cause2ValKeyPress},
      {kDODVal, &TEditBrowseCert::MODValKeyPress},
      {kMODVal, &TEditBrowseCert::MODValKeyPress},
      {kIAWVal, &TEditBrowseCert::MODValKeyPress},
      {kDOSVal, &TEditBrowseCert::MODValKeyPress},
      {kActCodeVal, &TEditBrowseCert::MODValKeyPress},
      {kTobUseVal, &TEditBrowseCert::MODValKeyPress},
      {kIfFemVal, &TEditBrowseCert::MODValKeyPress},
      {kAutPerfVal, &TEditBrowseCert::MODValKeyPress},
      {kAutFindVal, &TEditBrowseCert::MODValKeyPress},
      {kDOIVal, &TEditBrowseCert::MODValKeyPress},
      {kTimeInjVal, &TEditBrowseCert::MODValKeyPress},
      {kTimeUnitVal, &TEditBrowseCert::MODValKeyPress},
      {kCertVal, &TEditBrowseCert::CertValKeyPress},
      {kAgeVal, &TEditBrowseCert::AgeValKeyPress},
      {kUnitVal, &TEditBrowseCert::UnitValKeyPress},
      {kDur1aVal, &TEditBrowseCert::Dur1aValKeyPress},
      {kDur1bVal, &TEditBrowseCert::Dur1aValKeyPress},
      {kDur1cVal, &TEditBrowseCert::Dur1aValKeyPress},
      {kDur1dVal, &TEditBrowseCert::Dur1aValKeyPress},
      {kPOIVal, &TEditBrowseCert::POIValKeyPress},
      {kStateSpecVal, &TEditBrowseCert::StateSpecValKeyPress},
      {kTransInjVal, &TEditBrowseCert::TransInjValKeyPress},
      {kCertifierVal, &TEditBrowseCert::CertifierValKeyPress},
      {kInjuryDescVal, &TEditBrowseCert::InjuryDescValKeyPress},
  };
  for (const Binding& b : bindings) {
    const CertControl control = b.control;
    const Filter filter = b.filter;
    model_.Control(control).onKeyPress = [this, control, filter](char& key) { (this->*filter)(control, key); };
  }
}

// ---- the order of handling --------------------------------------------------------------------

void TEditBrowseCert::FormKeyDown(int& key, ShiftState shift) {
  // A write refused or declined during the key keeps the form on its certificate until the key
  // is done; the run for Enter at the end of Esc belongs to the same key.
  if (formKeyDepth_ == 0) {
    SaveFailed = false;
    StoreDeclined = false;
    RequiredMessageShown = false;
  }
  ++formKeyDepth_;
  HandleFormKey(key, shift);
  --formKeyDepth_;
}

void TEditBrowseCert::HandleFormKey(int& key, ShiftState shift) {
  host_.RememberEntryFormBounds(view_ ? view_->Bounds() : bounds_);
  const int active = model_.ActiveControl();
  const int focused = active >= 0 && active < kCertControlCount && CertField(static_cast<CertControl>(active)).masked
                          ? active
                          : kNoControl;

  if (key == vk::F1 && !shift.alt) host_.ShowHelp(kCertFormHelpContext);
  if (key == vk::Insert) ToggleTypingMode();
  if (key == vk::F(9) && shift.alt) {
    shift = ShiftState{};
    key = vk::Escape;
  }
  if (key == vk::F1 && shift.alt) ToggleFunctionKeyCard();
  if (key == vk::KeyI && shift.alt) ToggleIncomplete();
  if (key == vk::KeyD && shift.alt) ToggleContinuation(focused);
  if (key == vk::Return && shift.ctrl) {
    // In add mode the key goes to the field untouched, and nothing else happens.
    if (!EditMode) return;
    if (!CtrlEnter(key, focused) || closed_) return;
  }
  if (key == vk::Home && shift.ctrl) model_.SetFocus(kCertVal);
  if (key == vk::End && shift.ctrl) model_.SetFocus(kStateSpecVal);
  if (key == vk::Prior && shift.ctrl && (!FirstOrLast(false) || closed_)) return;
  if (key == vk::Prior && !shift.ctrl && (!PriorCertificate() || closed_)) return;
  if (key == vk::Next && shift.ctrl && (!FirstOrLast(true) || closed_)) return;
  if (key == vk::Next && !shift.ctrl && (!NextCertificate() || closed_)) return;
  if (key == vk::F(3) && (!NextAICertificate() || closed_)) return;
  if (key == vk::F(5) && (!Find() || closed_)) return;
  if (key == vk::F(6)) {
    if (AIScreen) {
      RefreshView();
      ShowInfo(kNoProcessedOnAIMessage);
      return;
    }
    host_.ShowProcessedOutput(WorkRecord);
  }
  if (key == vk::F(7)) {
    if (AIScreen) {
      RefreshView();
      ShowInfo(kNoPrintOnAIMessage);
      return;
    }
    PrintCertificate();
  }
  if (key == vk::F(8) && (!(AIScreen ? DeleteAIRecord() : DeleteCertificate()) || closed_)) return;
  if (key == vk::F(9) && !shift.alt && !AIScreen && (!OpenAIScreen() || closed_)) return;

  if (!EditMode) {
    if (key == vk::Escape) {
      AddModeEsc(key);
      return;
    }
    if (key != vk::Next) return;
    if (!AddModePageDown() || closed_) return;
  }
  if (key == vk::Escape) {
    if (!AIDeleteDone && !ClosedByPageKey) {
      EditModeEsc(key);
      return;
    }
    ClosedByPageKey = false;
  }
  // The end of a key: the page key's close is over, and the next save may report again.
  ClosedByPageKey = false;
  SaveQuiet = false;
}

// ---- shared steps -----------------------------------------------------------------------------

void TEditBrowseCert::MoveFocusOn() { model_.SelectNext(true); }

void TEditBrowseCert::RunSave() { StateSpecValExit(model_.ActiveControl()); }

void TEditBrowseCert::RetypeFocusedText() {
  const int focused = model_.ActiveControl();
  if (focused < 0 || focused >= kCertControlCount || !CertField(static_cast<CertControl>(focused)).masked) return;
  const std::string text = model_.Text(focused);
  model_.SetText(focused, {});
  model_.SetText(focused, text);
}

void TEditBrowseCert::ShowAfterMove() {
  RecordToControls(WorkRecord);
  RecordPosition = MainFile != nullptr ? MainFile->Position() : 1;
  ShowRecordPosition(RecordPosition, false);
}

bool TEditBrowseCert::QuickSave() {
  ControlsToRecord(WorkRecord);
  if (!RecordsDiffer(ControlsRecord, LoadedRecord)) return true;
  // The save's own rules: an existing row is rewritten (a changed number asks first and moves
  // the certificate), a new certificate with its required fields is added.
  StoreWorkRecord();
  return !SaveKeptCertificate();
}

bool TEditBrowseCert::StoreAIRecord() {
  if (AIFile == nullptr) return false;
  const StoreResult stored = StoreCertificate(*AIFile, AIRecord, {}, {}, {});
  if (stored != StoreResult::Updated && stored != StoreResult::Appended) return false;
  CountSavedCertificate();
  return true;
}

bool TEditBrowseCert::AISave(bool esc, bool pageDown) {
  if (!esc) {
    RequiredOk = CheckRequiredFields();
    if (!RequiredOk) {
      RefreshView();
      ShowInfo(kRequiredFieldsMessage);
      return false;
    }
  }
  ControlsToRecord(AIRecord);
  const bool changed = (pageDown && !EditMode) || RecordsDiffer(ControlsRecord, LoadedRecord);
  // A refused write keeps the screen open on its record.
  if (changed && !StoreAIRecord()) return false;
  if (pageDown) ClosedByPageKey = true;
  CloseByKey();
  return false;
}

// ---- help, the function-key card, the flags ---------------------------------------------------

void TEditBrowseCert::ToggleFunctionKeyCard() {
  if (host_.FunctionKeyCardVisible()) {
    period_->FuncKeyCardOn = false;
    host_.CloseFunctionKeyCard();
    if (view_) view_->Activate();
  } else {
    period_->FuncKeyCardOn = true;
    host_.ShowFunctionKeyCard();
  }
}

void TEditBrowseCert::ToggleIncomplete() {
  CertRecord& record = AIScreen ? AIRecord : WorkRecord;
  record.SetFlag(kCertIncomplete, !record.HasFlag(kCertIncomplete));
  FormLabel& label = model_.Label(kIncLbl);
  label.visible = !label.visible;
}

void TEditBrowseCert::ToggleContinuation(int focused) {
  for (const ContinuationLine& line : kContinuationLines) {
    if (line.control != focused) continue;
    CertRecord& record = AIScreen ? AIRecord : WorkRecord;
    record.SetFlag(line.bit, !record.HasFlag(line.bit));
    FormLabel& label = model_.Label(line.label);
    label.visible = !label.visible;
  }
}

// ---- Ctrl+Enter: save and stay ------------------------------------------------------------------

bool TEditBrowseCert::CtrlEnter(int& key, int focused) {
  SaveByKey = true;
  if (AIScreen) return AISave(false, false);
  if (SingleRecord) {
    RunSave();
    if (SaveKeptCertificate()) return false;
    RecordToControls(WorkRecord);
    CloseByKey();
    return false;
  }
  key = 0;
  if (IsAutoAdvanceField(focused)) SuppressAutoAdvance = true;
  if (model_.Control(kCause1aVal).engine.EditMask() == OvrMaskOf(kCause1aVal)) ToggleTypingMode();
  MoveFocusOn();
  RunSave();
  // A refused write leaves the typed certificate on the form.
  if (!SaveKeptCertificate()) RecordToControls(WorkRecord);
  return true;
}

// ---- Esc and Alt+F9: save and close ---------------------------------------------------------------

void TEditBrowseCert::AddModeEsc(int& key) {
  if (AIScreen) {
    // The additional-information screen keeps its record in its own table in either mode.
    if (!AIDeleteDone && !ClosedByPageKey) {
      EditModeEsc(key);
    } else {
      ClosedByPageKey = false;
    }
    return;
  }
  ClosingByEsc = true;
  RetypeFocusedText();
  AIDeleteDone = false;
  AddNext = false;
  SaveOnClose = false;
  RunSave();
  key = vk::Return;
  if (closed_) return;  // the coder declined to save: the save closed the form
  if (SaveFailed) {
    StayAfterRefusedEsc();
    return;
  }
  int enter = vk::Return;
  FormKeyDown(enter, ShiftState{});
  Close();
}

void TEditBrowseCert::EditModeEsc(int& key) {
  ClosingByEsc = true;
  RetypeFocusedText();
  SaveByKey = true;
  if (AIScreen) {
    // No required-field check on this path.
    ControlsToRecord(AIRecord);
    if (RecordsDiffer(ControlsRecord, LoadedRecord)) StoreAIRecord();
  } else {
    RunSave();
  }
  key = vk::Return;
  if (closed_) return;
  if (SaveFailed) {
    StayAfterRefusedEsc();
    return;
  }
  SaveOnClose = false;
  int enter = vk::Return;
  FormKeyDown(enter, ShiftState{});
  Close();
}

void TEditBrowseCert::StayAfterRefusedEsc() {
  // The write was refused and said so: the form stays open with what was typed, and a later
  // close saves again.
  ClosingByEsc = false;
  SaveOnClose = true;
  SaveByKey = false;
  ClosedByPageKey = false;
  SaveQuiet = false;
}

// ---- F5: find -------------------------------------------------------------------------------------

bool TEditBrowseCert::Find() {
  if (AIScreen) {
    RefreshView();
    ShowInfo(kNoFindOnAIMessage);
    return false;
  }
  RefreshView();
  const std::optional<std::string> found = host_.FindCertificate();
  if (!found || MainFile == nullptr) return true;
  // The focused field is left (its check puts a short number into its six digits) before the
  // quick save writes the certificate.
  MoveFocusOn();
  if (!QuickSave()) return false;
  RunSave();
  if (SaveKeptCertificate()) return false;
  SetEditMode(*MainFile);
  MainFile->Seek(WorkRecord, *found);
  ShowAfterMove();
  return true;
}

}  // namespace plox
