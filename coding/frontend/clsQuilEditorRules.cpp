/*
 * Checks the editor's fields as they are typed and left, and connects the form to its record file
 * and code grid through callbacks. InstallEditorRules stores lambdas in the form that share
 * ownership of one rules object. Change handlers look at a value still being typed and may queue
 * the move to another field; exit handlers judge the finished value and, on refusal, show a
 * message and set the focus back. The UC and injury handlers also keep the record's valid flag,
 * and return at once when Edit() is null.
 */
#include "coding/frontend/clsQuilEditorRules.h"

#include <string>

#include "coding/frontend/clsQuilFieldChecks.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"

namespace plox::quil {

namespace {

// The lengths count the separators: eight typed digits fill "03/04/2008" to 10 and four fill
// "01:46" to 5.
constexpr size_t kDateLength = 10;
constexpr size_t kTimeLength = 5;
constexpr size_t kCertificateLength = 6;

struct CheckedField {
  EditorControl control;
  QuilCharField field;
};

// CharFieldChange looks its control up here, and InstallEditorRules walks the same table to attach
// the handler, so one new row gives a field both its check and its handler.
constexpr CheckedField kCharFields[] = {
    {kRejectVal, QuilCharField::kReject},       {kPOIVal, QuilCharField::kPlaceOfInjury},
    {kMODVal, QuilCharField::kMannerOfDeath},   {kActVal, QuilCharField::kActivity},
    {kAutopVal, QuilCharField::kAutopsy},       {kFindingsVal, QuilCharField::kFindings},
    {kTobacVal, QuilCharField::kTobacco},       {kPregVal2, QuilCharField::kPregnancy},
    {kIAWVal, QuilCharField::kInjuryAtWork},
};

// Guards std::stoi in CertValExit, which throws on text that does not start with a number. Empty
// text counts as not numeric, and so does a value with a blank or sign in it, such as "00 120".
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void TQuilEditorRules::FocusAfterGrid() {
  FormModel& model = form_.Model();
  model.QueueFocus(model.NextTabStop(kICDGrid, true));
}

void TQuilEditorRules::CharFieldChange(EditorControl control) {
  FormModel& model = form_.Model();
  // Text set while another control is active, as when a record is loaded, is not treated as
  // typing.
  if (settingField_ || model.ActiveControl() != control) return;
  for (const CheckedField& checked : kCharFields) {
    if (checked.control != control) continue;
    const QuilCharCheck check = CheckCharField(checked.field, form_.Text(control));
    if (check.accepted) {
      model.QueueFocus(model.NextTabStop(control, true));
      return;
    }
    // SetText runs this handler again while the control is still active. Without the flag the
    // substitute, such as the "9" put in place of a refused "a" in kPregVal2, would be checked
    // like a typed value and could move the focus on.
    settingField_ = true;
    form_.SetText(control, check.text);
    settingField_ = false;
    ShowMessage(check.message);
    model.SetFocus(control);
    return;
  }
}

void TQuilEditorRules::UCValChange() {
  TQuilEdit* edit = form_.Edit();
  if (edit == nullptr) return;
  // The flag is raised first so that emptying the field clears an earlier refusal. The check here
  // tolerates an unfinished code: "I2" passes while it is typed and is refused only by UCValExit.
  edit->SetRecordValid(true);
  const std::string text = form_.Text(kUCVal);
  if (text.empty()) return;
  edit->SetRecordValid(IsValidUC(text));
  if (!edit->RecordValid()) ShowMessage(kUcFormatError);
}

void TQuilEditorRules::UCValExit() {
  TQuilEdit* edit = form_.Edit();
  if (edit == nullptr) return;
  edit->SetRecordValid(true);
  if (UcAcceptedOnExit(form_.Text(kUCVal))) return;
  edit->SetRecordValid(false);
  ShowMessage(kUcFormatError);
  form_.Model().SetFocus(kUCVal);
}

// InjuryFieldChange reads this flag, so that a deletion that leaves the caret at the end is not
// taken for a completed value. Any other key clears it again.
void TQuilEditorRules::InjuryFieldKeyDown(int key) { form_.SetDeleting(key == vk::Back || key == vk::Delete); }

void TQuilEditorRules::InjuryFieldEnter(EditorControl control) { form_.Model().Control(control).engine.SetCaret(0); }

void TQuilEditorRules::InjuryFieldChange(EditorControl control) {
  TQuilEdit* edit = form_.Edit();
  if (edit == nullptr) return;
  edit->SetRecordValid(true);
  FormModel& model = form_.Model();
  const size_t end = control == kDoInjVal ? kDateLength : kTimeLength;
  if (model.ActiveControl() == control && model.Control(control).engine.Caret() == end && !form_.Deleting())
    model.QueueFocus(model.NextTabStop(control, true));
}

void TQuilEditorRules::InjuryFieldExit(EditorControl control) {
  TQuilEdit* edit = form_.Edit();
  if (edit == nullptr) return;
  edit->SetRecordValid(true);
  const std::string text = form_.Text(control);
  // Validity and message are handled separately: a message is shown whenever there is one, but
  // only an invalid result sends the focus back. The date is checked against the file's data year,
  // the time on its own.
  const QuilFieldCheck check =
      control == kDoInjVal ? InjuryDateOnExit(text, edit->GetDataYear()) : InjuryTimeOnExit(text);
  edit->SetRecordValid(check.valid);
  if (!check.message.empty()) ShowMessage(check.message);
  if (check.valid) return;
  // Back into the field, entered again: the caret at its start, so that the digits typed next
  // replace the refused value.
  form_.Model().SetFocus(control);
  InjuryFieldEnter(control);
}

void TQuilEditorRules::CertValChange() {
  FormModel& model = form_.Model();
  if (model.ActiveControl() != kCertVal) return;
  // Both tests are needed: a full number edited in its middle has six characters but not the caret
  // at the end. The move goes straight to the code line, not to the next tab stop.
  if (model.Control(kCertVal).engine.Caret() == kCertificateLength && form_.Text(kCertVal).size() == kCertificateLength)
    model.QueueFocus(kEntCodes);
}

void TQuilEditorRules::CertValExit() {
  TQuilEdit* edit = form_.Edit();
  if (edit == nullptr) return;
  std::string text = form_.Text(kCertVal);
  // Padding comes before the duplicate check and is written back, so "42" is shown as "000042" and
  // looked up as 42.
  if (text.size() < kCertificateLength) {
    text = PadCertificate(text);
    form_.SetText(kCertVal, text);
  }
  if (AllDigits(text) && edit->IsDuplicateCertificate(std::stoi(text))) {
    ShowMessage(kCertificateExists);
    form_.Model().SetFocus(kCertVal);
  }
}

void TQuilEditorRules::InsertBtnClick() {
  FormModel& model = form_.Model();
  TMaskEngine& codes = model.Control(kEntCodes).engine;
  // The code line's mask is what remembers the mode. Finding kEntCodesMask there means replace
  // mode is on and is now switched off; the UC field and the grid follow the same result, so the
  // three stay in step.
  const bool replace = codes.EditMask() != kEntCodesMask;
  codes.SetEditMask(replace ? kEntCodesMask : "");
  model.Control(kUCVal).engine.SetEditMask(replace ? kUCValMask : "");
  grid_.SetReplaceMode(replace);
  form_.SetStatusPanel(kStatusPanelCount - 1, grid_.TypingModeText());
}

// The lambdas keep the rules alive but hold the form by plain pointer, so the form has to stay at
// its address for as long as its hooks can be called.
std::shared_ptr<TQuilEditorRules> InstallEditorRules(TQuilEditorForm& form) {
  auto rules = std::make_shared<TQuilEditorRules>(form);
  TQuilEditorHooks& hooks = form.hooks;
  TQuilEditorForm* f = &form;
  hooks.writeSwapFile = [f, rules] {
    if (f->Edit() != nullptr) f->Edit()->WriteSwapFile();
  };
  // The casts give each return the type int, since a lambda without a declared return type must
  // deduce the same one from all its returns.
  hooks.saveAndMergeVrj = [f, rules] {
    TQuilEdit* edit = f->Edit();
    if (edit == nullptr) return static_cast<int>(mrNo);
    // A .VRJ that could not be written keeps the editor open with the swap copy kept.
    if (!edit->SaveVrjFile()) return static_cast<int>(mrCancel);
    return edit->MergeVrjIntoQin();
  };
  // Picks the save by the mode at the time of closing. The mode can change after opening: a QC
  // editor recovered from its swap copy closes as kEditInput and so does not mark its records
  // coded. Modes not listed write nothing here and report true.
  hooks.saveOnClose = [f, rules] {
    TQuilEdit* edit = f->Edit();
    if (edit == nullptr) return true;
    switch (edit->Mode()) {
      case kEditQc:
        edit->MarkAllCoded();
        return edit->SaveInputFile();
      case kEditInput: return edit->SaveInputFile();
      case kEditQuilRejects: return edit->SaveRejectFile();
      default: return true;
    }
  };
  hooks.retireSwapFiles = [f, rules] {
    if (f->Edit() != nullptr) f->Edit()->RetireSwapFiles();
  };
  hooks.validGridCell = [rules](const std::string& cell) { return rules->Grid().valid_grid_cell(cell); };
  hooks.selectGridCell = [rules](int column, int row) { return rules->Grid().SelectCell(column, row); };
  // A character handed to the grid is zeroed so that the form does not handle it a second time.
  // The cast matters where char is signed: characters above 127 would be negative and pass for
  // control characters.
  hooks.gridKeyPress = [rules](char& ch) {
    // Tab and the other control characters stay with the form.
    if (ch == 0 || (static_cast<unsigned char>(ch) < 32 && ch != '\b' && ch != '\r')) return;
    rules->Grid().KeyPress(ch);
    ch = 0;
  };
  hooks.deleteGridRow = [f, rules](int row) { DeleteGridRow(f->GridCells(), row); };
  hooks.insertGridRow = [f, rules](int row) { InsertGridRow(f->GridCells(), row); };
  hooks.deleteGridCell = [f, rules] { DeleteGridCell(f->GridCells(), f->GridColumn(), f->GridRow()); };
  hooks.insertBtnClick = [rules] { rules->InsertBtnClick(); };

  FormModel& model = form.Model();
  for (const CheckedField& checked : kCharFields) {
    const EditorControl control = checked.control;
    model.Control(control).onChange = [rules, control] { rules->CharFieldChange(control); };
  }
  model.Control(kUCVal).onChange = [rules] { rules->UCValChange(); };
  model.Control(kUCVal).onExit = [rules] { rules->UCValExit(); };
  for (EditorControl control : {kDoInjVal, kTimeInjVal}) {
    FormControl& field = model.Control(control);
    field.onKeyDown = [rules](int& key, ShiftState) { rules->InjuryFieldKeyDown(key); };
    // The form's own enter handler is copied before being replaced, and runs first, so that the
    // caret position set afterwards is the one that stays. The other handlers are plain
    // assignments and drop whatever was attached before.
    field.onEnter = [rules, control, entered = field.onEnter] {
      if (entered) entered();
      rules->InjuryFieldEnter(control);
    };
    field.onChange = [rules, control] { rules->InjuryFieldChange(control); };
    field.onExit = [rules, control] { rules->InjuryFieldExit(control); };
  }
  model.Control(kCertVal).onChange = [rules] { rules->CertValChange(); };
  model.Control(kCertVal).onExit = [rules] { rules->CertValExit(); };
  return rules;
}

}  // namespace plox::quil
