/*
 * Carries the records of a TQuilEdit to the controls of a display-free form model and back, and
 * turns keys and button clicks into moves, saves and view changes. FormCreate must run first,
 * since it makes edit_; FormClose destroys it. ShowRecord fills the fields from the current record
 * and WriteFieldsToRecord takes them back, so a move writes, moves and shows again. The codes
 * exist as text, as the cells of edit_ and as grid_, which FillGrid and SaveGrid keep in step.
 * Work left to the surrounding program runs through hooks that are tested before use.
 */
#include "coding/frontend/clsQuilEditorForm.h"

#include <cstdio>

#include "coding/frontend/clsOmniView.h"
#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"

namespace plox::quil {

namespace {

// The design of one control: name, mask, length, upper case.
struct EditorControlDesign {
  const char* name;
  const char* mask;
  int maxLength;
  bool upperCase;
  int helpContext;
};

// The rows must stand in the order of EditorControl. BuildControls adds the controls in this
// order, and the rest of the code addresses them by enumerator; FormShow also uses the control
// number as an index into this table.
constexpr EditorControlDesign kDesign[kEditorControlCount] = {
    {"CertVal", "999999;0; ", 6, false, 202},
    {"EntCodes", kEntCodesMask, 120, true, 203},
    {"ICDGrid", "", 0, false, 204},
    {"RejectVal", "!9;1; ", 1, true, 207},
    {"UCVal", kUCValMask, 5, true, 208},
    {"QUILRejectVal", "!9;1; ", 1, false, 209},
    {"MODVal", "!c;1; ", 1, true, 210},
    {"ActVal", "!9;1; ", 1, true, 171},
    {"AutopVal", "!c;1; ", 1, true, 249},
    {"FindingsVal", "!c;1; ", 1, true, 50},
    {"CertifierVal", "", 30, true, 173},
    {"TobacVal", "!c;1; ", 1, true, 246},
    {"PregVal2", "!c;1; ", 1, false, 247},
    {"StateVal", kStateValMask, 30, true, 212},
    {"POIVal", "!9;1; ", 1, true, 206},
    {"IAWVal", "!c;1; ", 1, true, 50},
    {"DoInjVal", "!99/99/9999;1; ", 10, false, 50},
    {"TimeInjVal", "!99:99;1; ", 5, false, 50},
    {"CloseBtn", "", 0, false, 0},
    {"HelpBtn", "", 0, false, 0},
    {"QUILMsgViewer", "", 0, false, 205},
};

// The order must be that of EditorLabel, for the same reason as with the controls. The caption of
// btnAI is more than text: btnAIClick reads it to decide what a click does.
constexpr const char* kLabelNames[kEditorLabelCount][2] = {
    {"RecCountLbl", "#### of NNNN"}, {"MsgLabel", "QUIL PROCESSING MESSAGES"},
    {"Line1bLbl", "1b:"},            {"Line1cLbl", "1c:"},
    {"Line1dLbl", "1d:"},            {"PartIILbl", "II:"},
    {"btnAI", kOrigShown},
};

// The viewer's text shown in each field of the panel.
constexpr OmniText kViewerSource[kViewerFieldCount] = {
    kGender,       kAgeCode,      kAgeUnit,           kDateOfDeath,   kCauseIa,        kDurationIa,  kCauseIb,
    kDurationIb,   kCauseIc,      kDurationIc,        kCauseId,       kDurationId,     kPartII,      kInjuryDescription,
    kDateOfInjury, kPlaceOfInjuryCode, kDateOfSurgery, kTobaccoUse,   kPregnancy,      kPlaceOfInjury,
    kTransportInjury,
};

// A field of the record can hold a zero character, which is shown as a blank.
std::string OneChar(char c) { return std::string(1, c == '\0' ? ' ' : c); }

// An empty field gives a zero character, which the record's setters can tell from a typed blank.
char FirstChar(const std::string& text) { return text.empty() ? '\0' : text[0]; }

// The certificate field as a number: its digits, blanks around them allowed; -1 otherwise.
int CertificateFieldNumber(const std::string& text) {
  // " 125 " gives 125, while "12 34" gives -1 because a blank between digits is not a digit. An
  // empty or blank field also gives -1, so it is not taken for certificate 0.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return -1;
  const size_t last = text.find_last_not_of(' ');
  int value = 0;
  for (size_t i = first; i <= last; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    // Checked before the multiplication, so the result stays at or below 999999999 and cannot
    // overflow an int. Values above six digits can still come back; WriteFieldsToRecord tests for
    // those.
    if (value > 99999999) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::string SixDigits(int number) {
  char digits[16];
  // 125 becomes "000125". The width is a minimum, so a number above 999999 would come out longer
  // than six digits.
  std::snprintf(digits, sizeof digits, "%06d", number);
  return digits;
}

}  // namespace

// 0 stands for a mode without a topic of its own, and HelpBtnClick then shows nothing.
int EditorModeHelpTopic(int mode) {
  switch (mode) {
    case kEditInput: return 51;
    case kEditVorelRejects: return 49;
    case kEditQuilRejects: return 58;
    default: return 0;
  }
}

// No file is opened here. Until FormCreate has run edit_ is null, which the handlers must allow
// for.
TQuilEditorForm::TQuilEditorForm(int mode, std::string fileName) : mode_(mode), fileName_(std::move(fileName)) {
  BuildControls();
}

TQuilEditorForm::~TQuilEditorForm() = default;

void TQuilEditorForm::BuildControls() {
  for (const EditorControlDesign& design : kDesign) {
    const int id = model_.AddControl(design.name, design.mask, design.maxLength);
    FormControl& control = model_.Control(id);
    control.engine.SetUpperCase(design.upperCase);
  }
  for (const auto& label : kLabelNames) model_.AddLabel(label[0], label[1]);
  // Buttons, the grid and the memo take no typing of the engine.
  for (EditorControl c : {kICDGrid, kCloseBtn, kHelpBtn, kQUILMsgViewer}) model_.Control(c).readOnly = true;
  model_.Control(kQUILMsgViewer).tabStop = false;
  model_.Control(kQUILMsgViewer).visible = false;
  // The certificate number can be typed just for a new record; ShowRecord and FormShow enable the
  // field then.
  model_.Control(kCertVal).enabled = false;
  // A field entered from the keyboard or by the program selects its text, so that what is typed
  // replaces it; the code line keeps its caret, and a click places the caret instead.
  for (int id = 0; id < kEditorControlCount; ++id) {
    if (id == kEntCodes || model_.Control(id).readOnly) continue;
    model_.Control(id).onEnter = [this, id] {
      if (mouseEntry_) return;
      TMaskEngine& engine = model_.Control(id).engine;
      engine.SetSelection(0, engine.EditText().size());
    };
  }
  model_.Label(kMsgLabel).visible = false;
  model_.Label(kBtnAI).visible = false;

  model_.onFormKeyDown = [this](int& key, ShiftState shift) { FormKeyDown(key, shift); };
  FormControl& grid = model_.Control(kICDGrid);
  grid.onEnter = [this] { ICDGridEnter(); };
  grid.onExit = [this] { ICDGridExit(); };
  grid.onKeyDown = [this](int& key, ShiftState shift) { GridKeyDown(key, shift); };
  // The hook is looked up at each key press, so it may be set or changed after the form is built.
  grid.onKeyPress = [this](char& ch) {
    if (hooks.gridKeyPress) hooks.gridKeyPress(ch);
  };
  model_.Control(kEntCodes).onExit = [this] { ApplyCodesText(); };
}

// Life --------------------------------------------------------------------------------------------

void TQuilEditorForm::FormCreate() {
  edit_ = std::make_unique<TQuilEdit>(fileName_, mode_);
  // Crash recovery can change the mode: a QC editor whose swap copy was put back goes on as the
  // input editor.
  mode_ = edit_->Mode();
  if (edit_->Loaded()) {
    // Column 7, row 4 is where the grid cell rests while the grid is not in use; ICDGridExit puts
    // it back there.
    SetGridCell(7, 4);
    ShowRecord();
  } else {
    ShowMessage(kUnableToOpenFile);
    opened_ = false;
  }
}

void TQuilEditorForm::FormShow() {
  model_.SetFocus(kEntCodes);
  // A certificate number of 0 marks a record not yet numbered. It is treated as new, and the field
  // is enabled before it gets the focus.
  if (edit_ && edit_->Loaded() && CertificateNumberOf(edit_->GetRecord()) == 0) {
    edit_->SetNewRecord(true);
    model_.Control(kCertVal).enabled = true;
    model_.SetFocus(kCertVal);
  }
  for (int id = 0; id < kEditorControlCount; ++id) model_.Control(id).helpContext = kDesign[id].helpContext;
}

void TQuilEditorForm::Close() {
  if (closed_) return;
  if (!FormCloseQuery()) return;
  FormClose();
}

// Answers whether the form may close. With saved_ set, the records are written and saved first,
// and a failed or cancelled save keeps the form open. Without it, an open message view or viewer
// panel is closed instead of the form, and the question about leaving unsaved comes when neither
// is showing.
bool TQuilEditorForm::FormCloseQuery() {
  if (saved_) {
    if (!opened_ || !edit_) return true;
    if (mode_ != kEditVorelRejects) {
      SaveRecordFor(true);
      if (mode_ == kEditQuilRejects && edit_->UpdateMaybesFlag() && edit_->MessagesPresent()) {
        edit_->UpdateMaybes();
        // Cleared at once, so that a second try after a failed save does not run the update again.
        edit_->SetUpdateMaybesFlag(false);
      }
      if (!hooks.saveOnClose || hooks.saveOnClose()) return true;
      // The save has said why it failed; the records stay on the screen for another try.
      saved_ = false;
      // UpdateMaybes may have left another record current, so the fields are filled again before
      // typing goes on.
      ShowRecord();
      return false;
    }
    if (!hooks.saveAndMergeVrj) return true;
    // In this mode the fields are written without the focus checks of SaveRecordFor, and the
    // hook's answer decides: mrNo closes with saved_ off, mrCancel keeps the form open, and any
    // other answer closes as saved.
    WriteFieldsToRecord(true);
    switch (hooks.saveAndMergeVrj()) {
      case mrNo: saved_ = false; return true;
      case mrCancel: saved_ = false; return false;
      default: return true;
    }
  }
  if (MessageViewShown()) {
    HideMessageView();
  } else if (omniPanelVisible_) {
    HideViewerPanel();
  } else if (opened_ && AskYesNo(kExitWithoutSaving)) {
    return true;
  }
  return false;
}

void TQuilEditorForm::FormClose() {
  // Set first, so that keys and a second Close that arrive from here on are ignored. Queued focus
  // changes are dropped because their handlers would work on a record model that is about to go.
  closed_ = true;
  model_.DropQueuedFocus();
  if (hooks.retireSwapFiles) hooks.retireSwapFiles();
  edit_.reset();
}

// Closes without asking anything: the fields go into the record as they stand, even with an
// invalid certificate number, and FormCloseQuery is skipped. The swap copy must be kept before
// FormClose, which destroys edit_.
void TQuilEditorForm::EndUnattended() {
  if (closed_) return;
  if (opened_ && edit_ && edit_->Loaded()) {
    WriteFieldsToRecord(true);
    edit_->KeepSwapCopyAtEnd();
  }
  saved_ = false;
  FormClose();
}

// Records -----------------------------------------------------------------------------------------

void TQuilEditorForm::ShowRecord() {
  if (!edit_ || !edit_->Loaded()) return;
  TQuilEdit& e = *edit_;
  e.GetRecord();
  model_.Label(kRecCountLbl).caption = std::to_string(e.Position()) + " of " + std::to_string(e.Count());
  SetText(kCertVal, e.GetCertificate());
  SetText(kEntCodes, e.GetCodes());
  SetText(kPOIVal, OneChar(e.GetPlaceOfInjury()));
  SetText(kRejectVal, OneChar(e.GetIntentionalReject()));
  SetText(kUCVal, e.GetUC());
  // QC mode shows 2 whatever the record holds, and the next WriteFieldsToRecord stores it.
  SetText(kQUILRejectVal, mode_ == kEditQc ? std::string("2") : OneChar(e.GetQuilReject()));
  SetText(kMODVal, OneChar(e.GetMannerOfDeath()));
  SetText(kActVal, OneChar(e.GetActivity()));
  SetText(kCertifierVal, e.GetCertifier());
  SetText(kStateVal, e.GetStateData());
  SetText(kAutopVal, OneChar(e.GetAutopsy()));
  SetText(kIAWVal, OneChar(e.GetInjuryAtWork()));
  SetText(kFindingsVal, OneChar(e.GetFindings()));
  SetText(kTobacVal, OneChar(e.GetTobacco()));
  SetText(kDoInjVal, e.GetInjuryDate());
  SetText(kTimeInjVal, e.GetInjuryTime());
  SetText(kPregVal2, OneChar(e.GetPregnancy()));

  // Reading the codes into the grid can rewrite them, as "A419,B20" becomes "A419 B20", so this
  // comes before the test whether they fit.
  FillGrid();
  if (!e.CodesFit()) ShowMessage(kCodesDoNotFit);
  SetText(kEntCodes, e.GetCodes());

  if (e.NewRecord()) {
    model_.Control(kCertVal).enabled = true;
    model_.SetFocus(kCertVal);
  } else {
    // The focus leaves the certificate field before the field is disabled.
    if (model_.ActiveControl() == kCertVal) model_.SetFocus(kEntCodes);
    model_.Control(kCertVal).enabled = false;
  }

  if (e.MessagesPresent()) {
    e.LoadMessages();
    messageLines_ = e.Messages();
    // Loading the messages can fill an empty UC from a message text in the mode for QUIL rejects,
    // so the field is set a second time.
    SetText(kUCVal, e.GetUC());
  }

  if (e.ViewerOpen() && e.Viewer() != nullptr) {
    // Every record starts with its additional information showing, even if the original was chosen
    // for the one before. This must come before LocateInViewer, whose text depends on it.
    e.Viewer()->showOriginal = false;
    SetLabelVisible(kBtnAI, false);
    omniPanelColor_ = clBtnFace;
    e.LocateInViewer();
    ToggleOriginal();
  }
}

// Returns whether the certificate number was valid. An invalid one stops the writing at once,
// unless the form is closing: then the record keeps its old number and the other fields are still
// written. The number is set first because it can move the record within the sorted list, and the
// setters that follow then work on its new place.
bool TQuilEditorForm::WriteFieldsToRecord(bool closing) {
  TQuilEdit& e = *edit_;
  const int number = CertificateFieldNumber(Text(kCertVal));
  const bool certificateOk = number >= 0 && number <= 999999;
  if (certificateOk) {
    SetText(kCertVal, SixDigits(number));
    e.SetCertificate(Text(kCertVal));
  } else if (!closing) {
    ShowMessage(kInvalidCertificate);
    return false;
  }
  // The cell being edited has to reach the code text before that text is stored below. The exit
  // handler does this but ends grid mode, which is set again because the focus has not left the
  // grid.
  if (gridMode_) {
    ICDGridExit();
    gridMode_ = true;
  }
  e.SetCodes(Text(kEntCodes));
  e.SetPlaceOfInjury(FirstChar(Text(kPOIVal)));
  e.SetIntentionalReject(FirstChar(Text(kRejectVal)));
  e.SetUC(Text(kUCVal));
  e.SetQuilReject(FirstChar(Text(kQUILRejectVal)));
  e.SetMannerOfDeath(FirstChar(Text(kMODVal)));
  e.SetActivity(FirstChar(Text(kActVal)));
  e.SetCertifier(Text(kCertifierVal));
  e.SetStateData(Text(kStateVal));
  e.SetAutopsy(FirstChar(Text(kAutopVal)));
  e.SetInjuryAtWork(FirstChar(Text(kIAWVal)));
  e.SetFindings(FirstChar(Text(kFindingsVal)));
  e.SetTobacco(FirstChar(Text(kTobacVal)));
  e.SetInjuryDate(Text(kDoInjVal));
  e.SetInjuryTime(Text(kTimeInjVal));
  const std::string pregnancy = Text(kPregVal2);
  // Unlike the other one-character setters, this one would store a zero character, so an empty
  // field is passed as a blank.
  e.SetPregnancy(pregnancy.empty() ? ' ' : pregnancy[0]);
  return certificateOk;
}

bool TQuilEditorForm::SaveRecordFor(bool closing) {
  if (!edit_ || !edit_->Loaded()) return false;
  if (!WriteFieldsToRecord(closing) && !closing) return false;
  edit_->SetNewRecord(false);
  bool result = !gridInvalid_;
  // These fields are checked when the focus leaves them. Moving it to the state field forces the
  // check, and a field that still has the focus afterwards has refused its content, so the save
  // counts as failed.
  for (EditorControl field : {kUCVal, kDoInjVal, kTimeInjVal}) {
    if (!result) break;
    if (model_.ActiveControl() != field) continue;
    model_.SetFocus(kStateVal);
    result = model_.ActiveControl() != field;
  }
  // Runs even after a refused field, since the record has already been changed by then.
  if (hooks.writeSwapFile) hooks.writeSwapFile();
  return result;
}

void TQuilEditorForm::FillGrid() {
  if (!edit_) return;
  gridInvalid_ = false;
  // Splits the code text into the cells. SaveGrid then builds the text again from them, which
  // brings it to its regular form; a text that does not fit the cells stays as stored.
  edit_->CheckPartII();
  for (int row = 0; row < kCodeRows; ++row)
    for (int column = 0; column < kCodeColumns; ++column)
      grid_[static_cast<size_t>(row)][static_cast<size_t>(column)] = edit_->Cells().At(row, column);
  SaveGrid();
  // While the code text does not fit the cells the grid is left out of the tab order.
  model_.Control(kICDGrid).tabStop = edit_->CodesFit();
}

// The way back from the grid: grid_ to the cells, the cells to the record's code text, and that to
// the code line. Anything typed in the code line and not yet applied is overwritten.
void TQuilEditorForm::SaveGrid() {
  if (!edit_) return;
  TCodeCells& cells = edit_->Cells();
  for (int row = 0; row < kCodeRows; ++row)
    for (int column = 0; column < kCodeColumns; ++column)
      cells.Set(row, column, grid_[static_cast<size_t>(row)][static_cast<size_t>(column)]);
  edit_->BuildCodes();
  SetText(kEntCodes, edit_->GetCodes());
}

void TQuilEditorForm::ApplyCodesText() {
  if (!edit_ || !edit_->Loaded()) return;
  // Kept for the comparison at the end, so that leaving an unchanged line does not bring the
  // message again.
  const std::string before = edit_->GetCodes();
  edit_->SetCodes(Text(kEntCodes));
  FillGrid();
  // A code line changed and still too long for the grid is named again.
  if (!edit_->CodesFit() && edit_->GetCodes() != before) ShowMessage(kCodesDoNotFit);
}

// Moves -------------------------------------------------------------------------------------------

void TQuilEditorForm::Move(int (TQuilEdit::*move)()) {
  if (!edit_ || !edit_->Loaded()) return;
  // The move takes place just when the save succeeded. The focus is put on the code line or the
  // first grid cell before it. ShowRecord runs in both cases, so after a refusal the fields show
  // what the record now holds.
  if (SaveRecord()) {
    if (gridMode_) {
      SetGridCell(0, 0);
    } else {
      model_.SetFocus(kEntCodes);
    }
    ((*edit_).*move)();
  }
  ShowRecord();
}

void TQuilEditorForm::FirstBtnClick() { Move(&TQuilEdit::First); }
void TQuilEditorForm::NextBtnClick() { Move(&TQuilEdit::Next); }
void TQuilEditorForm::LastBtnClick() { Move(&TQuilEdit::Last); }

void TQuilEditorForm::PrevBtnClick() {
  if (edit_ && edit_->Duplicate()) return;
  Move(&TQuilEdit::Prev);
}

// The test matters while the certificate field has the focus, because a number being typed is not
// in the record yet. If it is taken, the focus goes back to the field and the caller is expected
// to stop.
bool TQuilEditorForm::CertificateFree() {
  if (!edit_ || model_.ActiveControl() != kCertVal) return true;
  if (!edit_->IsDuplicateCertificate(CertificateFieldNumber(Text(kCertVal)))) return true;
  ShowMessage(kCertificateExists);
  model_.SetFocus(kCertVal);
  return false;
}

void TQuilEditorForm::FindBtnClick() {
  if (!edit_ || !edit_->Loaded()) return;
  SaveRecord();
  if (!edit_->RecordValid()) return;
  const std::string field = certSearch ? certSearch() : std::string();
  // Without a search dialog, or when it is left empty, this is -1. Certificate 0 cannot be
  // searched for either, and both cases are reported as no search performed.
  const int number = CertificateFieldNumber(field);
  if (number > 0) {
    if (SaveRecord()) edit_->GoToCertificate(number);
  } else {
    ShowMessage(kNoSearchPerformed);
  }
  ShowRecord();
}

// Views -------------------------------------------------------------------------------------------

void TQuilEditorForm::ShowGridView() {
  gridVisible_ = true;
  model_.Control(kICDGrid).visible = true;
}

void TQuilEditorForm::HideMessageView() {
  msgPanelVisible_ = false;
  model_.Control(kQUILMsgViewer).visible = false;
  SetLabelVisible(kMsgLabel, false);
  ShowGridView();
}

void TQuilEditorForm::MsgBtnClick() {
  const bool show = !MessageViewShown();
  if (show) {
    // The focus has to leave the grid before the grid is hidden. Leaving it also stores its codes
    // through ICDGridExit.
    if (model_.ActiveControl() == kICDGrid || model_.ActiveControl() == kQUILMsgViewer) model_.SetFocus(kEntCodes);
    msgPanelVisible_ = true;
    model_.Control(kQUILMsgViewer).visible = true;
    SetLabelVisible(kMsgLabel, true);
    gridVisible_ = false;
    model_.Control(kICDGrid).visible = false;
  } else {
    HideMessageView();
  }
  omniPanelVisible_ = false;
  omniPanelEnabled_ = false;
  dataEntryLinesVisible_ = false;
}

void TQuilEditorForm::HideViewerPanel() {
  ShowGridView();
  model_.Control(kQUILMsgViewer).visible = false;
  SetLabelVisible(kMsgLabel, false);
  omniPanelVisible_ = false;
  omniPanelEnabled_ = false;
  msgPanelVisible_ = false;
  dataEntryLinesVisible_ = false;
  ShowLineLabels(false);
}

void TQuilEditorForm::ShowViewerPanel() {
  if (model_.ActiveControl() == kICDGrid || model_.ActiveControl() == kQUILMsgViewer) model_.SetFocus(kEntCodes);
  gridVisible_ = false;
  model_.Control(kICDGrid).visible = false;
  model_.Control(kQUILMsgViewer).visible = false;
  SetLabelVisible(kMsgLabel, false);
  omniPanelVisible_ = true;
  omniPanelEnabled_ = true;
  // The flag is set here too, although the message list itself is hidden. On its own it therefore
  // does not say that messages are showing.
  msgPanelVisible_ = true;
  dataEntryLinesVisible_ = true;
  ShowLineLabels(true);
}

// With byContinuation on, a line's label is hidden where the viewer says that the line continues
// the one above. Without a viewer, or with false, all four labels show.
void TQuilEditorForm::ShowLineLabels(bool byContinuation) {
  const TOmniView* viewer = edit_ ? edit_->Viewer() : nullptr;
  const std::pair<EditorLabel, OmniFlag> lines[] = {
      {kLine1bLbl, kContinuesIb}, {kLine1cLbl, kContinuesIc}, {kLine1dLbl, kContinuesId}, {kPartIILbl, kContinuesPartII}};
  for (const auto& [label, flag] : lines)
    SetLabelVisible(label, !byContinuation || viewer == nullptr || !viewer->Flag(flag));
}

void TQuilEditorForm::OmniViewClick() {
  if (edit_ && edit_->ViewerOpen() && edit_->Viewer() != nullptr) {
    if (edit_->FoundInAdditionalInfo()) omniPanelColor_ = edit_->Viewer()->backgroundColor;
    if (omniPanelVisible_) {
      HideViewerPanel();
    } else {
      ShowViewerPanel();
    }
  } else if (edit_ && edit_->TableHeld()) {
    ShowMessage(kOmniFileInUse);
  } else {
    ShowMessage(kNoOmniFile);
  }
}

// Changes no setting itself: it takes over the texts the viewer holds and sets colour and button
// to match showOriginal. The caption names what the next click will show, so it is the opposite of
// the present view.
void TQuilEditorForm::ToggleOriginal() {
  TOmniView* viewer = edit_ ? edit_->Viewer() : nullptr;
  if (viewer == nullptr) return;
  for (int field = 0; field < kViewerFieldCount; ++field) viewerTexts_[field] = viewer->Text(kViewerSource[field]);
  for (ViewerField field : {kView1a, kView1b, kView1c, kView1d, kViewPartII, kViewInjuryDescription})
    viewerHints_[field] = viewerTexts_[field];
  ShowLineLabels(true);
  FormLabel& button = model_.Label(kBtnAI);
  if (edit_->FoundInAdditionalInfo()) {
    button.visible = true;
    if (!viewer->showOriginal) {
      omniPanelColor_ = viewer->backgroundColor;
      button.caption = kShowOrig;
    } else {
      omniPanelColor_ = clBtnFace;
      button.caption = kShowAI;
    }
  } else {
    button.visible = false;
    button.caption = kOrigShown;
  }
}

void TQuilEditorForm::btnAIClick() {
  if (!edit_ || edit_->Viewer() == nullptr) return;
  // The caption decides: "show original" turns the original on, anything else turns it off. The
  // record must then be located again before ToggleOriginal, which copies the viewer's texts.
  edit_->Viewer()->showOriginal = model_.Label(kBtnAI).caption == kShowOrig;
  if (edit_->ViewerOpen()) {
    edit_->LocateInViewer();
    ToggleOriginal();
  }
}

void TQuilEditorForm::HelpBtnClick() {
  if (model_.ActiveControl() == kHelpBtn) {
    const int topic = EditorModeHelpTopic(mode_);
    if (topic != 0 && showHelp) showHelp(topic);
  } else if (showHelp) {
    showHelp(kEditorFormHelpContext);
  }
}

// The grid ----------------------------------------------------------------------------------------

void TQuilEditorForm::SetGridCell(int column, int row) {
  // A cell outside the grid is ignored, so the current row and column stay usable as indexes into
  // grid_.
  if (column < 0 || column >= kCodeColumns || row < 0 || row >= kCodeRows) return;
  gridColumn_ = column;
  gridRow_ = row;
}

void TQuilEditorForm::ICDGridSelectCell(int column, int row) {
  if (hooks.selectGridCell) hooks.selectGridCell(column, row);
  else SetGridCell(column, row);
}

void TQuilEditorForm::FocusByMouse(int control) {
  // The flag is up just during the focus change. The field's enter handler sees it and leaves the
  // text unselected, so the click can place the caret.
  mouseEntry_ = true;
  model_.SetFocus(control);
  mouseEntry_ = false;
}

void TQuilEditorForm::FocusGridCell(int column, int row) {
  model_.SetFocus(kICDGrid);
  // The cell is set after the focus because entering the grid goes to cell 0, 0. If the grid
  // turned the focus away, the cell is left alone.
  if (model_.ActiveControl() == kICDGrid) SetGridCell(column, row);
}

void TQuilEditorForm::ICDGridEnter() {
  // Codes that do not fit the cells could be lost by editing them in the grid, so the focus goes
  // to the code line and grid mode stays off.
  if (edit_ && !edit_->CodesFit()) {
    model_.SetFocus(kEntCodes);
    return;
  }
  SetGridCell(0, 0);
  deleting_ = false;
  gridMode_ = true;
  gridInvalid_ = false;
}

// Leaving is refused while the current cell is not valid: grid mode stays on, gridInvalid_ is set
// for SaveRecordFor to read, and the focus is sent back. Otherwise the grid is stored before grid
// mode ends.
void TQuilEditorForm::ICDGridExit() {
  if (!gridMode_) return;
  const std::string& cell = grid_[static_cast<size_t>(gridRow_)][static_cast<size_t>(gridColumn_)];
  if (hooks.validGridCell && !hooks.validGridCell(cell)) {
    gridInvalid_ = true;
    model_.SetFocus(kICDGrid);
    return;
  }
  SaveGrid();
  SetGridCell(7, 4);
  gridMode_ = false;
}

void TQuilEditorForm::GridKeyDown(int& key, ShiftState shift) {
  if (hooks.gridKeyDown) hooks.gridKeyDown(key, shift);
}

// Keys --------------------------------------------------------------------------------------------

void TQuilEditorForm::KeyDown(int key, ShiftState shift, char ch) { model_.KeyDown(key, shift, ch); }

void TQuilEditorForm::Type(const std::string& text) {
  for (char c : text) {
    // A letter's key code is that of its capital, so 'a' is sent as key 65 with the character 'a'.
    // The cast keeps characters above 127 from becoming negative key codes.
    const int key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
    KeyDown(key, {}, c);
  }
}

void TQuilEditorForm::AltF9() {
  if (!CertificateFree()) return;
  SaveRecord();
  // Validity is read from the record model after the save. The form closes with saved_ set if it
  // holds, and stays open with a message if not.
  if (edit_ && edit_->RecordValid()) {
    saved_ = true;
    Close();
  } else {
    ShowMessage(kSaveAborted);
  }
}

void TQuilEditorForm::SaveAndClose() {
  saved_ = true;
  Close();
}

// Runs in three layers: Alt alone, Ctrl alone, then no modifier. Keys with Shift, or with Ctrl and
// Alt together, are left alone. Setting key to 0 marks it as used up; a branch that leaves it lets
// the key go on to the active control.
void TQuilEditorForm::FormKeyDown(int& key, ShiftState shift) {
  if (closed_ || shift.shift) return;
  const bool inGrid = model_.ActiveControl() == kICDGrid;
  if (shift.alt && !shift.ctrl) {
    switch (key) {
      case '2': FocusGridCell(0, 5); break;
      case 'A': btnAIClick(); break;
      case 'B':
        if (edit_) edit_->SetSwapWriting(!edit_->SwapWriting());
        break;
      case 'F': FindBtnClick(); break;
      case 'G': model_.SetFocus(kICDGrid); break;
      case 'M': MsgBtnClick(); break;
      case 'S': OmniViewClick(); break;
      case vk::F(9): AltF9(); break;
      // Returns ahead of the line that clears the key, so Alt keys not listed here pass on.
      default: return;
    }
    key = 0;
    return;
  }
  if (shift.ctrl && !shift.alt) {
    switch (key) {
      case vk::End:
        key = 0;
        // Row 5 is the Part II row, the same cell that Alt+2 reaches.
        FocusGridCell(0, 5);
        return;
      case vk::Back:
        if (inGrid) {
          key = 0;
          if (hooks.deleteGridRow) hooks.deleteGridRow(gridRow_);
        }
        return;
      case vk::Return:
        if (gridMode_) {
          if (hooks.insertGridRow) hooks.insertGridRow(gridRow_);
          // The hook changes the grid, and storing it here brings the cells and the code line into
          // step at once.
          SaveGrid();
        }
        return;
      case vk::Prior:
        if (CertificateFree()) FirstBtnClick();
        return;
      case vk::Next: LastBtnClick(); return;
      case 'D':
        if (gridMode_) {
          if (hooks.deleteGridCell) hooks.deleteGridCell();
          SaveGrid();
        }
        return;
      case 'W':
        if (gridMode_) {
          // The cell is emptied in grid_ and in the record's cells alike. The code line follows at
          // the next SaveGrid, at the latest when the grid is left.
          grid_[static_cast<size_t>(gridRow_)][static_cast<size_t>(gridColumn_)].clear();
          if (edit_) edit_->Cells().Set(gridRow_, gridColumn_, "");
        }
        return;
      case vk::F(6):
        // The flag has to be set before closing starts, because FormCloseQuery reads it to decide
        // on the update.
        if (edit_) edit_->SetUpdateMaybesFlag(true);
        caption_ = kUpdatingMaybesCaption;
        SaveAndClose();
        return;
      case vk::F(9): SaveAndClose(); return;
      default: return;
    }
  }
  if (shift.ctrl || shift.alt) return;
  switch (key) {
    case vk::Return:
      key = 0;
      if (!gridMode_) model_.SelectNext(true);
      return;
    case vk::Escape:
      key = 0;
      if (MessageViewShown() || omniPanelVisible_) {
        if (MessageViewShown()) HideMessageView();
        if (omniPanelVisible_) HideViewerPanel();
      } else {
        CloseBtnClick();
      }
      return;
    case vk::Prior:
      key = 0;
      if (CertificateFree()) PrevBtnClick();
      return;
    case vk::Next:
      key = 0;
      NextBtnClick();
      return;
    case vk::Up:
    case vk::Down: {
      const bool up = key == vk::Up;
      const int edgeRow = up ? 0 : kCodeRows - 1;
      if (gridMode_) gridColumn_ = 0;
      // Inside the grid, the arrow leaves just from the edge row: Down in row 5 goes to the next
      // control, while Down in row 2 stays and the key goes on to the grid.
      if (!gridMode_ || gridRow_ == edgeRow) model_.SelectNext(!up);
      // Read again after the move, as the window library does: entering the grid has set grid
      // mode (the key then reaches the control it came to), leaving it has cleared it.
      if (!gridMode_) {
        gridRow_ = edgeRow;
        key = 0;
      }
      return;
    }
    case vk::Insert:
      key = 0;
      if (hooks.insertBtnClick) hooks.insertBtnClick();
      return;
    case vk::F1: HelpBtnClick(); return;
    case vk::F(5): FindBtnClick(); return;
    case vk::F(7): model_.SetFocus(kUCVal); return;
    case vk::F(8):
      // The record is shown again only after a deletion; if it was declined or refused, what has
      // been typed in the fields stays.
      if (edit_ && edit_->DeleteRecord()) ShowRecord();
      return;
    default: return;
  }
}

}  // namespace plox::quil
