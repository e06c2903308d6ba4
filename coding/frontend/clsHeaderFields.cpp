/*
 * Runs the header dialog on a form model: each control's change, exit and key handlers lead into
 * THeaderFields, which checks, rewrites and moves on. A full field queues the focus onward; the
 * exit handler then runs CheckHeaderField through RunCheck, and a failure brings the focus back.
 * The handlers call each other through SetText and SetFocus, so the marks for checking, closing,
 * moving up and a suppressed change decide which nested calls take effect. Closing by OK checks
 * the six fields again, while a cancelled close checks none.
 */
#include "coding/frontend/clsHeaderFields.h"

#include <cstdio>

#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"

namespace plox::quil {

namespace {

// The rows stand in the order of QuilHeaderField, because the enum value serves both as index here
// and as control number in the model. A row moved alone would give a field another field's mask.
const THeaderFieldDesign kDesigns[kQuilHeaderFieldCount] = {
    {"ShipmentNumEc", "Shipment Number: ", "aaa;0; ", 3}, {"LotNumEc", "Lot Number: ", "9999;0; ", 4},
    {"SectionNumEc", "Section Number: ", "0;0; ", 1},    {"DataYearEc", "Data Year: ", "9999;0; ", 4},
    {"StateCodeEc", "State Code: ", "LL;0; ", 2},        {"CoderStatusEc", "Coder Status: ", "0;0; ", 1},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text without the blanks around it as a number; 0 when it is not all digits.
long WholeNumber(const std::string& text) {
  // At most nine digits are taken, so the value fits a 32-bit long. A blank between digits gives
  // 0, just as a letter does, and a caller cannot tell either from a typed 0.
  const std::string t = trim(text);
  if (t.empty() || t.size() > 9) return 0;
  long value = 0;
  for (char c : t) {
    if (!IsDigit(c)) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string Digits(long value, int width) {
  // Zeros fill up to the width, 12 at width 4 giving "0012"; a longer number is not cut. Sixteen
  // places are enough for the nine digits that WholeNumber lets through.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
  return buffer;
}

QuilStatePicker& Picker() {
  // Built on first use, so a picker can be installed during start-up whatever the order in which
  // static objects are initialised. One picker serves the whole process.
  static QuilStatePicker picker;
  return picker;
}

}  // namespace

const THeaderFieldDesign& HeaderFieldDesign(QuilHeaderField field) { return kDesigns[static_cast<int>(field)]; }

THeaderFieldCheck CheckHeaderField(QuilHeaderField field, const std::string& text, int presentYear) {
  THeaderFieldCheck check;
  check.text = text;
  // A failed check either empties the field or leaves its text to be corrected, as `emptied` says.
  auto fail = [&](const char* message, bool emptied) {
    check.ok = false;
    check.message = message;
    if (emptied) check.text.clear();
  };
  switch (field) {
    case QuilHeaderField::Shipment: {
      // An empty text has no character outside the set either, so it takes this path and becomes
      // "000"; "7" becomes "007". "A01" skips it and is judged as typed, while "AB1" fails below
      // on its second character.
      if (text.find_first_not_of("0123456789 ") == std::string::npos) check.text = Digits(WholeNumber(text), 3);
      const std::string& t = check.text;
      const bool numbered = t.size() >= 3 && IsDigit(t[1]) && IsDigit(t[2]);
      const bool other = !t.empty() && !IsAsciiLetter(t[0]) && !IsDigit(t[0]);
      if (!numbered && !other) fail(kShipmentFieldMessage, true);
      break;
    }
    case QuilHeaderField::Lot: {
      const long lot = WholeNumber(text);
      // Empty, "0" and text that is no number all arrive here as 0, so one test refuses them.
      if (lot == 0) {
        fail(kLotFieldMessage, true);
      } else {
        check.text = Digits(lot, 4);
      }
      break;
    }
    case QuilHeaderField::Section:
      if (text.size() != 1) fail(kSectionFieldMessage, false);
      break;
    case QuilHeaderField::DataYear: {
      const long year = WholeNumber(text);
      // Both limits pass: with presentYear 2010, the years 1990 to 2010. Text that is no number
      // counts as 0 and falls below the lower one.
      if (year < 1990 || year > presentYear) fail(kDataYearFieldMessage, true);
      break;
    }
    case QuilHeaderField::StateCode:
      if (trim(text).empty()) {
        fail(kStateBlankFieldMessage, false);
      } else if (text.size() == 1 && IsDigit(text[0])) {
        // "5" becomes "05", the two-character form that the look-up needs. RunCheck writes it back
        // with SetText, and that change starts the look-up in StateCodeChange; nothing here asks
        // whether a code exists.
        check.text = Digits(text[0] - '0', 2);
      } else if (text.size() != 2) {
        fail(kStateLengthMessage, false);
      }
      break;
    case QuilHeaderField::CoderStatus:
      if (text.size() != 1) fail(kCoderStatusFieldMessage, false);
      break;
  }
  return check;
}

void SetQuilStatePicker(QuilStatePicker picker) { Picker() = std::move(picker); }

// Calling an empty std::function would throw, so a missing picker is answered as Cancel.
int RunQuilStatePicker(const TStateList& states) { return Picker() ? Picker()(states) : -1; }

// ---- the dialog ----------------------------------------------------------------------------------

THeaderFields::THeaderFields(LocalClock clock) : clock_(std::move(clock)) {
  for (int i = 0; i < kQuilHeaderFieldCount; ++i) {
    const QuilHeaderField field = static_cast<QuilHeaderField>(i);
    const THeaderFieldDesign& design = kDesigns[i];
    // The controls must be added in enum order, as Id() takes the enum value for the control
    // number; the OK button has to follow as the seventh to be kHeaderOkButton.
    const int id = model_.AddControl(design.name, design.mask, design.length);
    FormControl& control = model_.Control(id);
    control.engine.SetUpperCase(true);
    control.onExit = [this, field] { FieldExit(field); };
    control.onChange = [this, field] { FieldChange(field); };
    control.onKeyDown = [this](int& key, ShiftState) { FieldKeyDown(key); };
    // Entering a field selects its text, except the data year's.
    if (field != QuilHeaderField::DataYear) {
      control.onEnter = [this, id] {
        TMaskEngine& engine = model_.Control(id).engine;
        engine.SetSelection(0, engine.EditText().size());
      };
    }
  }
  const int ok = model_.AddControl("OkBtn", "", 0);
  model_.Control(ok).readOnly = true;
  model_.Control(ok).onKeyDown = [this](int& key, ShiftState) { OkKeyDown(key); };
  model_.keyPreview = true;
  model_.onFormKeyDown = [this](int& key, ShiftState) { FormKeyDown(key); };
}

bool THeaderFields::LoadStates(const std::string& tablePath) { return states_.Load(tablePath); }

void THeaderFields::ClearFields() {
  for (int i = 0; i < kQuilHeaderFieldCount; ++i) SetText(static_cast<QuilHeaderField>(i), {});
}

std::string THeaderFields::Text(QuilHeaderField field) const { return model_.Text(Id(field)); }

void THeaderFields::SetText(QuilHeaderField field, const std::string& text) { model_.SetText(Id(field), text); }

// The order is that of TQuilHeaderFields, year first and shipment last, not the order of the
// dialog. All six are strings, so a swapped pair would still compile.
TQuilHeaderFields THeaderFields::Values() const {
  return {Text(QuilHeaderField::DataYear), Text(QuilHeaderField::StateCode), Text(QuilHeaderField::CoderStatus),
          Text(QuilHeaderField::Lot),      Text(QuilHeaderField::Section),   Text(QuilHeaderField::Shipment)};
}

void THeaderFields::FormShow() {
  // Cancelled is the state from the start, so a close by any way but OK passes CloseQuery
  // unchecked. The close request must be cleared too, or KeyDown would go on ignoring keys.
  cancelled_ = true;
  accepted_ = false;
  closeRequested_ = false;
  shown_ = true;
  model_.SetFocus(Id(QuilHeaderField::Shipment));
}

void THeaderFields::FormHide() {
  shown_ = false;
  model_.DropQueuedFocus();
}

void THeaderFields::KeyDown(int key, ShiftState shift, char ch) {
  if (!shown_ || closeRequested_) return;
  model_.KeyDown(key, shift, ch);
}

void THeaderFields::Type(const std::string& text) {
  for (char c : text) {
    // The key is the upper-case letter while the character keeps its case: 'a' gives key 65 with
    // 'a'. The cast keeps characters above 127 from becoming negative keys.
    const int key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
    KeyDown(key, {}, c);
  }
}

void THeaderFields::MoveTo(int control) {
  // The checking mark matters when RunCheck rewrites a field: lot "12" becomes "0012", which is
  // full and would otherwise queue a move of its own.
  if (!shown_ || checking_ || closing_ || !model_.CanFocus(control)) return;
  model_.QueueFocus(control);
}

bool THeaderFields::RunCheck(QuilHeaderField field) {
  lastCheck_ = true;
  checking_ = true;
  const THeaderFieldCheck check = CheckHeaderField(field, Text(field), PresentYear());
  if (!check.message.empty()) ShowMessageButtons(check.message, mbOK);
  // Written only when it differs, since SetText runs the change handler; an unchanged state code
  // is not looked up again.
  if (check.text != Text(field)) SetText(field, check.text);
  checking_ = false;
  if (check.ok) return true;
  lastCheck_ = false;
  // The focus stays in the field, or comes back to it.
  if (shown_) model_.SetFocus(Id(field));
  return false;
}

void THeaderFields::FieldExit(QuilHeaderField field) {
  if (!shown_ || closing_) return;
  if (movingUp_) return;
  if (!RunCheck(field)) return;
  // These three fields name their successor themselves, whichever control the focus was heading
  // for. The others let the move that is under way go on.
  switch (field) {
    case QuilHeaderField::Section: model_.SetFocus(Id(QuilHeaderField::DataYear)); break;
    case QuilHeaderField::StateCode: model_.SetFocus(Id(QuilHeaderField::CoderStatus)); break;
    case QuilHeaderField::CoderStatus: model_.SetFocus(kHeaderOkButton); break;
    default: break;
  }
}

void THeaderFields::FieldChange(QuilHeaderField field) {
  const std::string text = Text(field);
  switch (field) {
    case QuilHeaderField::Shipment:
      if (text.size() == 3) MoveTo(Id(QuilHeaderField::Lot));
      break;
    case QuilHeaderField::Lot:
      if (text.size() == 4) MoveTo(Id(QuilHeaderField::Section));
      break;
    case QuilHeaderField::Section:
      if (text.size() == 1) MoveTo(Id(QuilHeaderField::DataYear));
      break;
    case QuilHeaderField::DataYear:
      // The year goes by the caret, not the length: a change inside a year that already has four
      // digits does not move on until the caret stands behind the fourth.
      if (model_.Control(Id(field)).engine.Caret() == 4) MoveTo(Id(QuilHeaderField::StateCode));
      break;
    case QuilHeaderField::StateCode: StateCodeChange(); break;
    case QuilHeaderField::CoderStatus:
      if (text.size() == 1) MoveTo(kHeaderOkButton);
      break;
  }
}

void THeaderFields::StateCodeChange() {
  // The nested call from SetText ends here, so an alpha code put in below is not looked up a
  // second time.
  if (suppressChange_) {
    suppressChange_ = false;
    return;
  }
  const std::string code = Text(QuilHeaderField::StateCode);
  if (code.size() != 2) return;
  const std::optional<size_t> alpha = TStateList::IndexOf(states_.AlphaCodes(), code);
  const std::optional<size_t> numeric = TStateList::IndexOf(states_.OldCodes(), code);
  if (!alpha && !numeric) {
    ShowMessageButtons(code + kNotAStateCode, mbOK);
    const int chosen = RunQuilStatePicker(states_);
    // The range test also covers empty lists, where no row can be taken.
    if (chosen < 0 || static_cast<size_t>(chosen) >= states_.AlphaCodes().size()) {
      SetText(QuilHeaderField::StateCode, {});
      // Queued directly rather than through MoveTo, so the focus returns even when the look-up was
      // started by a check.
      if (shown_ && !closing_) model_.QueueFocus(Id(QuilHeaderField::StateCode));
      return;
    }
    suppressChange_ = true;
    SetText(QuilHeaderField::StateCode, states_.AlphaCodes()[static_cast<size_t>(chosen)]);
    suppressChange_ = false;
    MoveTo(Id(QuilHeaderField::CoderStatus));
    return;
  }
  // A code in both lists stays as alpha. Otherwise the row found in the older codes is used in the
  // alpha codes, so the two lists must run parallel; in the sample table "05" becomes "EV".
  if (!alpha && numeric) {
    suppressChange_ = true;
    SetText(QuilHeaderField::StateCode, states_.AlphaCodes()[*numeric]);
    suppressChange_ = false;
  }
  MoveTo(Id(QuilHeaderField::CoderStatus));
}

void THeaderFields::FieldKeyDown(int& key) {
  const int from = model_.ActiveControl();
  switch (key) {
    case vk::Return:
    case vk::Down:
      key = 0;
      model_.SetFocus(model_.NextTabStop(from, true));
      break;
    case vk::Up:
      // The field being left is not checked.
      key = 0;
      // The mark is up only during SetFocus, where the exit handler sees it and skips the check.
      movingUp_ = true;
      model_.SetFocus(model_.NextTabStop(from, false));
      movingUp_ = false;
      break;
    default: break;
  }
}

void THeaderFields::OkKeyDown(int& key) {
  switch (key) {
    case vk::Return:
    case vk::Space:
      key = 0;
      OkBtnClick();
      break;
    case vk::Down:
    case vk::Right:
    case vk::Up:
    case vk::Left: {
      // The direction has to be read before the key is cleared.
      const bool forward = key == vk::Down || key == vk::Right;
      key = 0;
      model_.SetFocus(model_.NextTabStop(kHeaderOkButton, forward));
      break;
    }
    default: break;
  }
}

void THeaderFields::FormKeyDown(int& key) {
  if (key != vk::Escape) return;
  // Cleared before the question, so Esc is used up by a No as well.
  key = 0;
  if (!AskYesNo(kCancelHeaderQuestion)) return;
  cancelled_ = true;
  RequestClose();
}

void THeaderFields::OkBtnClick() {
  // Both marks are set ahead of the checks; CloseQuery takes them back when a field fails.
  accepted_ = true;
  cancelled_ = false;
  RequestClose();
}

void THeaderFields::CloseBoxClick() { RequestClose(); }

void THeaderFields::RequestClose() {
  if (CloseQuery()) {
    closeRequested_ = true;
    model_.DropQueuedFocus();
  }
}

bool THeaderFields::CloseQuery() {
  if (cancelled_) return true;
  // Has to stay up until RunCheck has returned: on failure that call sets the focus, and the exit
  // handler would otherwise check the field being left as well.
  closing_ = true;
  for (int i = 0; i < kQuilHeaderFieldCount; ++i) {
    const QuilHeaderField field = static_cast<QuilHeaderField>(i);
    // The first failure ends the loop, so one OK brings one failure message. The marks go back to
    // cancelled, and a later close box passes without checks.
    if (!RunCheck(field)) {
      accepted_ = false;
      cancelled_ = true;
      closing_ = false;
      return false;
    }
  }
  closing_ = false;
  return true;
}

}  // namespace plox::quil
