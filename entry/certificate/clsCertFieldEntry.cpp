// The certificate form's field handlers: binding, entering a field, the changes that move on
// when a field is full, the cause lines' prompts and the field keys.
#include "entry/certificate/clsCertFieldEntry.h"

#include <algorithm>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/certificate/clsExternCList.h"
#include "entry/certificate/clsR88Text.h"
#include "entry/literal/EXTPROMPT.h"

namespace plox {

namespace {

std::string Trimmed(std::string_view text) { return trim(text); }

// These lines share the ">>" check in Cause1aValChange and the exit check Cause1aValExit.
// kInjuryDescVal belongs here for those two, but takes its key handler from kPlainKeyFields.
constexpr CertControl kCauseFields[] = {kCause1aVal, kCause1bVal, kCause1cVal, kCause1dVal, kCause2Val, kInjuryDescVal};
// The fields whose keys Dur1aValKeyDown handles.
constexpr CertControl kPlainKeyFields[] = {
    kDur1aVal,  kDur1bVal,   kDur1cVal,   kDur1dVal,  kInjuryDescVal, kPOIVal,     kAgeVal,
    kSexVal,    kUnitVal,    kDODVal,     kMODVal,    kIAWVal,        kActCodeVal, kTobUseVal,
    kIfFemVal,  kTransInjVal, kAutPerfVal, kAutFindVal, kTimeUnitVal, kCertifierVal};

}  // namespace

// How much of the line counts depends on the picker: the whole line, its first two characters, or
// its first one. The kinds that break out of the switch fall to the one-character return at the
// end. An empty line gives an empty code, since substr from 0 is valid on it.
std::string PickedCode(CertPickerKind kind, std::string_view line) {
  switch (kind) {
    case CertPickerKind::Unit:
    case CertPickerKind::POI:
    case CertPickerKind::Certifier: return std::string(line);
    case CertPickerKind::TransInj: return std::string(line.substr(0, 2));
    case CertPickerKind::MOD: {
      std::string code(line.substr(0, 1));
      // The code is not the letter shown in this one case: a line beginning with U yields C, while
      // any other first letter passes through.
      if (code == "U") code = "C";
      return code;
    }
    case CertPickerKind::ActCode:
    case CertPickerKind::IfFemCode:
    case CertPickerKind::TobUse:
    case CertPickerKind::Aut: break;
  }
  return std::string(line.substr(0, 1));
}

// ---- binding ------------------------------------------------------------------------------

TCertFieldEntry::TCertFieldEntry(TEditBrowseCert& form) : form_(form), model_(form.Model()) {
  // The handlers capture this object by raw pointer, so it must stay alive and in place for as
  // long as the model can call them. Fields of the second panel and the end-of-record control get
  // no enter handler here.
  for (const CertFieldDef& def : CertFields()) {
    if (def.onPanel2 || def.control == kEndOfRecordCtrl) continue;
    const CertControl c = def.control;
    model_.Control(c).onEnter = [this, c] { FieldEnter(c); };
  }
  // Read after the loop, so that it picks up an enter handler the loop has set.
  form_.StateSpecValEnterHandler = model_.Control(kStateSpecVal).onEnter;

  auto change = [this](CertControl c, std::function<void()> handler) { model_.Control(c).onChange = std::move(handler); };
  change(kCertVal, [this] { CertValChange(); });
  change(kSexVal, [this] { SexValChange(); });
  change(kDODVal, [this] { DODValChange(); });
  change(kAgeVal, [this] { AgeValChange(); });
  change(kUnitVal, [this] { UnitValChange(); });
  // Each pair names a field and where it goes once it holds one character, without asking the tab
  // order. Filling kAutPerfVal, for example, starts the run kAutFindVal, kTobUseVal, kIfFemVal,
  // kMODVal, kDOSVal, one step per character.
  const std::pair<CertControl, CertControl> oneCharacter[] = {
      {kMODVal, kDOSVal},       {kActCodeVal, kDOIVal},   {kIAWVal, kPOIVal},       {kAutPerfVal, kAutFindVal},
      {kAutFindVal, kTobUseVal}, {kTobUseVal, kIfFemVal}, {kIfFemVal, kMODVal},     {kTimeUnitVal, kIAWVal}};
  // The init-captures copy both names into the lambda; before C++20 a structured binding cannot be
  // captured directly.
  for (auto [c, next] : oneCharacter) change(c, [this, c = c, next = next] { OneCharacterChange(c, next); });
  // The number is the length at which the field counts as full: 10 characters for these dates, 5
  // for the time below.
  for (CertControl c : {kDOIVal, kDOSVal}) change(c, [this, c] { FullDateChange(c, 10); });
  change(kTimeInjVal, [this] { FullDateChange(kTimeInjVal, 5); });
  for (CertControl c : {kPOIVal, kTransInjVal}) change(c, [this, c] { FullLineChange(c); });
  for (CertControl c : kCauseFields) change(c, [this, c] { Cause1aValChange(c); });

  auto keys = [this](CertControl c, std::function<void(int&, ShiftState)> handler) {
    model_.Control(c).onKeyDown = std::move(handler);
  };
  keys(kCertVal, [this](int& key, ShiftState shift) { CertValKeyDown(key, shift); });
  // kInjuryDescVal is left out although it is in kCauseFields, because kPlainKeyFields gives it
  // its keys.
  for (CertControl c : {kCause1aVal, kCause1bVal, kCause1cVal, kCause1dVal, kCause2Val}) {
    keys(c, [this, c](int& key, ShiftState shift) { Cause1aValKeyDown(c, key, shift); });
  }
  for (CertControl c : kPlainKeyFields) keys(c, [this, c](int& key, ShiftState shift) { Dur1aValKeyDown(c, key, shift); });
  for (CertControl c : {kDOIVal, kDOSVal}) keys(c, [this, c](int& key, ShiftState shift) { DOIValKeyDown(c, key, shift); });
  keys(kStateSpecVal, [this](int& key, ShiftState shift) { StateSpecValKeyDown(key, shift); });
  keys(kTimeInjVal, [this](int& key, ShiftState shift) { TimeInjValKeyDown(key, shift); });

  auto exit = [this](CertControl c, std::function<void()> handler) { model_.Control(c).onExit = std::move(handler); };
  exit(kCertVal, [this] { CertValExit(); });
  exit(kSexVal, [this] { SexValExit(); });
  exit(kDODVal, [this] { DODValExit(); });
  exit(kAgeVal, [this] { AgeValExit(); });
  exit(kUnitVal, [this] { UnitValExit(); });
  exit(kMODVal, [this] { MODValExit(); });
  exit(kDOSVal, [this] { DOSValExit(); });
  exit(kActCodeVal, [this] { ActCodeValExit(); });
  exit(kDOIVal, [this] { DOIValExit(); });
  exit(kIAWVal, [this] { IAWValExit(); });
  exit(kPOIVal, [this] { POIValExit(); });
  for (CertControl c : {kDur1aVal, kDur1bVal, kDur1cVal, kDur1dVal}) exit(c, [this, c] { Dur1aValExit(c); });
  exit(kAutPerfVal, [this] { AutPerfValExit(); });
  exit(kAutFindVal, [this] { AutFindValExit(); });
  exit(kTobUseVal, [this] { TobUseValExit(); });
  exit(kIfFemVal, [this] { IfFemValExit(); });
  exit(kTransInjVal, [this] { TransInjValExit(); });
  exit(kCertifierVal, [this] { CertifierValExit(); });
  exit(kTimeInjVal, [this] { TimeInjValExit(); });
  exit(kTimeUnitVal, [this] { TimeUnitValExit(); });
  for (CertControl c : kCauseFields) exit(c, [this, c] { Cause1aValExit(c); });
  exit(kStateSpecVal, [this] { form_.StateSpecValExit(kStateSpecVal); });
}

// ---- entering -----------------------------------------------------------------------------

void TCertFieldEntry::FieldEnter(CertControl control) {
  // The Up key raises this flag to leave a field without its checks. Clearing it on entry keeps it
  // from reaching the next field's exit.
  form_.SkipFieldChecks = false;
  form_.JustEntered = true;
  FormControl& c = model_.Control(control);
  switch (control) {
    case kCertVal: break;  // the caret stays where the control puts it
    case kSexVal:
    case kMODVal:
    case kIAWVal:
    case kActCodeVal:
    case kAutPerfVal:
    case kAutFindVal:
    case kTimeUnitVal:
      // The content is selected, as the control does when it is entered.
      c.engine.SetSelection(0, c.engine.EditText().size());
      break;
    default: c.engine.SetCaret(0); break;
  }
  c.color = kFieldHighlightColor;
  form_.Panels[0] = c.hint;
  // Per-field state starts afresh here. A DateRefused left over from earlier would hold back the
  // automatic move in DODValChange and FullDateChange, and the age noted now is what AgeValChange
  // compares with later.
  switch (control) {
    case kDODVal:
    case kDOIVal:
    case kDOSVal:
    case kTimeInjVal: form_.DateRefused = false; break;
    case kStateSpecVal: form_.SaveByKey = false; break;
    case kAgeVal: ageOnEntry_ = model_.Text(kAgeVal); break;
    default: break;
  }
}

// ---- changes ------------------------------------------------------------------------------

void TCertFieldEntry::MoveOn(CertControl to) {
  // A change made while the focus moves (an exit check setting its field) redirects that move;
  // one made by a key moves once the key has been handled.
  if (model_.MovingFocus()) {
    model_.SetFocus(to);
  } else {
    model_.QueueFocus(to);
  }
}

// Follows the tab order forwards; when there is no further stop the focus stays where it is.
void TCertFieldEntry::MoveToNext(CertControl from) {
  const int next = model_.NextTabStop(from, true);
  if (next != kNoControl) MoveOn(static_cast<CertControl>(next));
}

// Sets a field from inside a handler without that field's change handler acting on it: handlers
// that ask Quiet return early while quiet_ names their control. OneCharacterChange, FullDateChange
// and FullLineChange do not ask, so they still react.
void TCertFieldEntry::SetQuietly(CertControl control, std::string_view text) {
  // The earlier value is put back rather than cleared, so a nested call leaves the outer one in
  // force.
  const int previous = quiet_;
  quiet_ = control;
  model_.SetText(control, text);
  quiet_ = previous;
}

// The question comes up only while the label is hidden, so a yes is not asked for again as long as
// the label shows. The focus moves on whatever the answer.
void TCertFieldEntry::OfferIncomplete(CertControl control) {
  FormLabel& inc = form_.Label(kIncLbl);
  if (!inc.visible && AskYesNo(kIncompleteQuestion)) inc.visible = true;
  MoveToNext(control);
}

void TCertFieldEntry::CertValChange() {
  if (form_.Loading || Quiet(kCertVal)) return;
  TMaskEngine& e = model_.Control(kCertVal).engine;
  const std::string text = model_.Text(kCertVal);
  // Both tests are needed: six characters with the caret further left means the number is being
  // edited in the middle, and that must not move the focus.
  if (e.Caret() == 6 && text.size() == 6) {
    MoveToNext(kCertVal);
  } else if (e.Caret() == 1) {
    // The first character typed over a shown number starts a new number.
    SetQuietly(kCertVal, text.substr(0, 1));
    // With "123456" shown and 9 typed at the front, the text is now "9" and the caret stands
    // behind it, ready for the second character.
    e.SetCaret(1);
  }
}

// Two one-shot flags hold back the move. SuppressAutoAdvance also puts the record's value back in
// place of what was entered, while SkipNextAdvance keeps the entry and is used up by this change
// even if the field is empty.
void TCertFieldEntry::SexValChange() {
  if (form_.Loading || Quiet(kSexVal)) return;
  if (form_.SuppressAutoAdvance) SetQuietly(kSexVal, RecordValue(kSexVal));
  if (form_.SkipNextAdvance) {
    form_.SkipNextAdvance = false;
  } else if (model_.Text(kSexVal).size() == 1 && !form_.SuppressAutoAdvance) {
    MoveToNext(kSexVal);
  }
  form_.SuppressAutoAdvance = false;
}

void TCertFieldEntry::DODValChange() {
  if (form_.Loading || Quiet(kDODVal)) return;
  if (form_.SuppressAutoAdvance) SetQuietly(kDODVal, RecordValue(kDODVal));
  // Trimming keeps edge blanks from counting: four characters and a trailing blank trim to 4 and
  // do not move on. The flag is tested again because the restored record value may itself be full.
  if (model_.Control(kDODVal).engine.Caret() == 5 && Trimmed(model_.Text(kDODVal)).size() == 5 &&
      !form_.DateRefused && !form_.SuppressAutoAdvance) {
    MoveToNext(kDODVal);
  }
  // Cleared last, after the test above has used it, so it covers a single change.
  form_.SuppressAutoAdvance = false;
}

void TCertFieldEntry::AgeValChange() {
  // This comes before the loading and quiet checks on purpose of order: text that differs from the
  // age noted on entry drops AgeFromCode even when the program set it.
  if (model_.Text(kAgeVal) != ageOnEntry_) form_.AgeFromCode = false;
  if (form_.Loading || Quiet(kAgeVal)) return;
  if (form_.SuppressAutoAdvance) SetQuietly(kAgeVal, RecordValue(kAgeVal));
  if (model_.Control(kAgeVal).engine.Caret() == 3 && Trimmed(model_.Text(kAgeVal)).size() == 3 &&
      !form_.SuppressAutoAdvance) {
    MoveToNext(kAgeVal);
  }
  form_.SuppressAutoAdvance = false;
}

void TCertFieldEntry::UnitValChange() {
  if (form_.Loading || Quiet(kUnitVal)) return;
  // The flag stays for the change handlers of sex, date of death and age to clear.
  if (form_.SuppressAutoAdvance) {
    SetQuietly(kUnitVal, RecordValue(kUnitVal));
  } else if (model_.Text(kUnitVal).size() == 10) {
    // Ten characters lead straight to the first cause line instead of the next tab stop, and the
    // caret position plays no part.
    MoveOn(kCause1aVal);
  }
}

// An emptied field stays put, as its length is 0. A one-character value set by code moves the
// focus just as a typed one does, unless the form is loading.
void TCertFieldEntry::OneCharacterChange(CertControl control, CertControl next) {
  if (form_.Loading) return;
  if (model_.Text(control).size() == 1) MoveOn(next);
}

// The length is that of the complete entry, and the caret must stand at its end, so correcting a
// character in the middle of a full field does not jump away. A refused entry also holds the focus
// until the field is entered again.
void TCertFieldEntry::FullDateChange(CertControl control, size_t length) {
  if (form_.Loading) return;
  if (model_.Control(control).engine.Caret() == length && Trimmed(model_.Text(control)).size() == length &&
      !form_.DateRefused) {
    MoveToNext(control);
  }
}

// Reaching the field's last position is taken as a full line, which may continue beyond the field,
// so the user is asked about it before moving on.
void TCertFieldEntry::FullLineChange(CertControl control) {
  if (form_.Loading) return;
  const FormControl& c = model_.Control(control);
  if (c.engine.Caret() == static_cast<size_t>(CertField(control).maxLength)) OfferIncomplete(control);
}

// ---- the cause lines ------------------------------------------------------------------------

void TCertFieldEntry::Cause1aValChange(CertControl sender) {
  // A line the record mapping fills, or one this handler sets itself, is not looked at.
  if (form_.Loading || Quiet(sender)) return;
  // Only the first ">>" is handled. In "FALL >>" it is found at 5; away from the AI screen the two
  // characters are taken out again and the caret returns to 5.
  std::string text = model_.Text(sender);
  const size_t at = text.find(">>");
  if (at != std::string::npos) {
    if (form_.AIScreen) {
      ExternalCausePrompt(sender, at);
    } else {
      ShowMessage(kPromptsMainScreenMessage);
      text.erase(at, 2);
      SetQuietly(sender, text);
      model_.Control(sender).engine.SetCaret(at);
    }
  }
  // The caret is read afresh, because the prompt or the removal above may have moved it; a code
  // that just fills the line therefore leads to the same question as typing would.
  if (model_.Control(sender).engine.Caret() == static_cast<size_t>(CertField(sender).maxLength)) {
    OfferIncomplete(sender);
  }
}

// Replaces the ">>" at the given position with the picked code. The position must still point at
// those two characters when the dialog closes, since the text is read again then. With "AB>>CD"
// and the code "X12", the line becomes "ABX12CD" and the caret stands at 5.
void TCertFieldEntry::ExternalCausePrompt(CertControl sender, size_t at) {
  const size_t room = static_cast<size_t>(CertField(sender).maxLength);
  TMaskEngine& e = model_.Control(sender).engine;
  {
    // The inner block ends the picker and its view before FullTextPrompt opens another dialog. The
    // view is declared after the picker it is made from, so it is destroyed first.
    TExternCList picker;
    // A blank table path falls back to the program folder.
    std::string folder = Trimmed(form_.Host().TablePath());
    picker.Open(prompt_file_in(folder.empty() ? form_.Host().ProgramFolder() : std::filesystem::path(folder)));
    const std::unique_ptr<ICertDialogView> view = form_.Host().MakeExternCListView(picker);
    const int result = picker.ShowModal(view.get());
    std::string text = model_.Text(sender);
    const std::string& code = picker.SelectedCode();
    const std::string built = text.substr(0, at) + code + text.substr(at + 2);
    // A code that does not fit the line is not put in: the line keeps its end.
    if (result == mrOk && built.size() <= room) {
      SetQuietly(sender, built);
      e.SetCaret(at + code.size());
    } else {
      // A cancelled picker ends here as well as a code that is too long. Taking the ">>" out keeps
      // the next change from opening the prompt again.
      ShowInfo(kTermBlankMessage);
      text.erase(at, 2);
      SetQuietly(sender, text);
      e.SetCaret(at);
    }
  }
  // The whole line is searched, not just the new code, and this is also done after a cancelled
  // picker.
  if (model_.Text(sender).find(">R88") != std::string::npos) FullTextPrompt(sender);
}

// Expects ">R88" to be on the line, which the caller has checked. If the box is cancelled, the
// term is blank or the result is too long, the line keeps its ">R88" and the caret goes in front
// of it.
void TCertFieldEntry::FullTextPrompt(CertControl sender) {
  const size_t room = static_cast<size_t>(CertField(sender).maxLength);
  const std::string text = model_.Text(sender);
  const size_t at = text.find(">R88");
  // ">R88" becomes ">R" and the term: the term takes what the line has left.
  TR88Text box(static_cast<int>(room + 2 - std::min(text.size(), room)));
  const std::unique_ptr<ICertDialogView> view = form_.Host().MakeR88TextView(box);
  const int result = box.ShowModal(view.get());
  const std::string term = box.R88Val();
  TMaskEngine& e = model_.Control(sender).engine;
  // Swapping four characters for two frees two places. In a field of 60 holding 50, the box is
  // given 60 + 2 - 50 = 12, and a 12-character term gives 50 - 4 + 2 + 12 = 60, an exact fit.
  const std::string built = text.substr(0, at) + ">R" + term + text.substr(at + 4);
  if (result == mrOk && !Trimmed(term).empty() && built.size() <= room) {
    SetQuietly(sender, built);
    e.SetCaret(at + 2 + term.size());
  } else {
    ShowInfo(kTermBlankMessage);
    e.SetCaret(at);
  }
}

// ---- keys ---------------------------------------------------------------------------------

void TCertFieldEntry::CertValKeyDown(int& key, ShiftState shift) { FieldKeyDown(KeyRules::CertNumber, kCertVal, key, shift); }

void TCertFieldEntry::Cause1aValKeyDown(CertControl sender, int& key, ShiftState shift) {
  FieldKeyDown(KeyRules::Cause, sender, key, shift);
}

void TCertFieldEntry::Dur1aValKeyDown(CertControl sender, int& key, ShiftState shift) {
  FieldKeyDown(KeyRules::Plain, sender, key, shift);
}

void TCertFieldEntry::DOIValKeyDown(CertControl sender, int& key, ShiftState shift) {
  // Ctrl+Enter is left entirely to the form keys.
  if (key == vk::Return && shift.ctrl) {
    form_.SkipFieldChecks = false;
    return;
  }
  FieldKeyDown(KeyRules::Date, sender, key, shift);
}

// Unlike DOIValKeyDown, this consumes Ctrl+Enter by setting the key to 0.
void TCertFieldEntry::TimeInjValKeyDown(int& key, ShiftState shift) {
  if (key == vk::Return && shift.ctrl) {
    form_.SkipFieldChecks = false;
    key = 0;
    return;
  }
  FieldKeyDown(KeyRules::Date, kTimeInjVal, key, shift);
}

void TCertFieldEntry::StateSpecValKeyDown(int& key, ShiftState shift) {
  // SaveByKey survives only a Page Down; any other key withdraws it.
  if (key != vk::Next) form_.SaveByKey = false;
  FieldKeyDown(KeyRules::StateSpecific, kStateSpecVal, key, shift);
}

// The common path for field keys, where setting the key to 0 marks it as handled. The order
// matters: the locked check comes first, then the Alt jumps and Ctrl+W in HandleFieldKey, then
// editing and movement. Number and date fields differ in some keys; Cause, Plain and StateSpecific
// are treated alike here.
void TCertFieldEntry::FieldKeyDown(KeyRules rules, CertControl sender, int& key, ShiftState shift) {
  form_.SkipFieldChecks = false;
  const bool ctrlW = key == 'W' && shift.ctrl && !shift.alt;
  // The read-only state of kSexVal stands for the whole form being locked, so the erasing keys are
  // refused in whichever field they are pressed.
  if (model_.Control(kSexVal).readOnly && (key == vk::Delete || key == vk::Back || ctrlW)) {
    ShowMessage(kLockedFieldsMessage);
    key = 0;
    return;
  }
  HandleFieldKey(sender, key, shift);
  if (key == 0) return;
  const bool dateRules = rules == KeyRules::Date;
  const bool readOnly = model_.Control(sender).readOnly;
  if (key == vk::End && !shift.ctrl && !shift.alt && !dateRules) {
    model_.Control(sender).engine.SetCaret(model_.Text(sender).size());
    key = 0;
    return;
  }
  if (ctrlW) {
    // The text has already been cut in HandleFieldKey; this only raises the flag, and not for
    // number or date fields.
    if (rules != KeyRules::CertNumber && !dateRules) form_.EraseToEndPending = true;
    key = 0;
    return;
  }
  if (key == vk::Delete && !shift.ctrl && !shift.alt) {
    // A read-only field (the certificate number on the additional-information screen) keeps its
    // text.
    if (!readOnly) DeleteKey(sender);
    key = 0;
    return;
  }
  if (key == vk::Back && !shift.ctrl && !shift.alt) {
    // Number and date fields handle Backspace here in either typing mode. The others do so only
    // while TypingModeOvr is set; otherwise the key is passed on unchanged.
    const bool always = rules == KeyRules::CertNumber || dateRules;
    if (always || form_.TypingModeOvr) {
      if (!readOnly) BackspaceKey(sender);
      key = 0;
    }
    return;
  }
  if (key == vk::Return || key == vk::Down) {
    const int next = model_.NextTabStop(sender, true);
    // The move is queued until the key has been handled. The key is consumed even at the last
    // stop.
    if (next != kNoControl) model_.QueueFocus(next);
    key = 0;
    return;
  }
  if (key == vk::Up && rules != KeyRules::CertNumber) {
    // Must be set before SetFocus, so that it is already in force while the field is being left.
    form_.SkipFieldChecks = true;
    const int previous = model_.NextTabStop(sender, false);
    if (previous != kNoControl) model_.SetFocus(previous);
    key = 0;
  }
}

// Works on a copy of the engine, so the field changes in one SetText, and not at all when nothing
// was removed. With "ABCD" and the caret at 1, B goes, the rest closes up to "ACD" and the caret
// stays at 1.
void TCertFieldEntry::DeleteKey(CertControl sender) {
  TMaskEngine& e = model_.Control(sender).engine;
  const size_t caret = e.SelStart();
  TMaskEngine closed = e;
  if (closed.SelLength() < 2) closed.SetSelection(caret, 1);
  closed.DeleteClosingUp();
  const std::string text = closed.Text();
  if (text != model_.Text(sender)) model_.SetText(sender, text);
  e.SetCaret(caret);
}

// Uses a copy as DeleteKey does. In "ABCDE" with C and D selected, the selection widens to start
// at 1 with length 3, leaving "AE" and the caret at 1. With no selection and the caret at 2, just
// B goes. At position 0 there is nothing before the caret, so nothing happens.
void TCertFieldEntry::BackspaceKey(CertControl sender) {
  TMaskEngine& e = model_.Control(sender).engine;
  const size_t caret = e.SelStart();
  if (caret == 0) return;
  TMaskEngine closed = e;
  // With a selection of two or more characters the character before it goes too.
  closed.SetSelection(caret - 1, closed.SelLength() >= 2 ? closed.SelLength() + 1 : 1);
  closed.DeleteClosingUp();
  const std::string text = closed.Text();
  if (text != model_.Text(sender)) model_.SetText(sender, text);
  e.SetCaret(caret - 1);
}

// Alt with one of the listed keys queues a jump to a field. Ctrl+Alt is kept out of both branches,
// since Windows reports AltGr that way and it types characters.
void TCertFieldEntry::HandleFieldKey(CertControl sender, int& key, ShiftState shift) {
  if (shift.alt && !shift.ctrl) {
    int target = kNoControl;
    switch (key) {
      case '1': target = kCause1aVal; break;
      case '2': target = kCause2Val; break;
      case 'S': target = kStateSpecVal; break;
      case 'C': target = kCertifierVal; break;
      case 'P': target = kPOIVal; break;
      default: break;
    }
    if (target != kNoControl) model_.QueueFocus(target);
    return;
  }
  if (key == 'W' && shift.ctrl && !shift.alt) {
    // Erase to the end: what stands before the caret, without its framing blanks.
    const std::string text = model_.Text(sender);
    const size_t caret = std::min(model_.Control(sender).engine.SelStart(), text.size());
    // With "ABC DEF" and the caret at 4, the part before the caret is "ABC " and what remains is
    // "ABC", with the caret at 3.
    const std::string kept = Trimmed(text.substr(0, caret));
    model_.SetText(sender, {});
    model_.SetText(sender, kept);
    model_.Control(sender).engine.SetCaret(kept.size());
  }
}

}  // namespace plox
