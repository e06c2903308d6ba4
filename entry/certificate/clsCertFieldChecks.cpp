// The certificate form's exit checks: decedent and injury fields, autopsy, tobacco, pregnancy,
// transport, certifier, the time of injury, and the cause lines.
#include <cctype>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "entry/certificate/clsCertFieldEntry.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/literal/place_interval.h"

namespace plox {

namespace {

std::string Trimmed(std::string_view text) { return trim(text); }

// Matching is exact and case-sensitive, so callers trim first where blanks may surround a code. An
// empty text matches only a list that holds "".
bool OneOf(std::string_view text, std::initializer_list<std::string_view> values) {
  for (std::string_view v : values) {
    if (text == v) return true;
  }
  return false;
}

// A non-empty run of digits as a number; none for anything else.
std::optional<int> Number(std::string_view text) {
  // The six-digit cap keeps the result at 999999 or less, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Blanks inside the text go too, so digits typed apart close up: "1 2" becomes "12".
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// The first character after leading blanks is "?".
bool AsksForList(std::string_view text) {
  // Only the first non-blank character counts: "  ?" asks for the list, and whatever follows the
  // "?" is ignored.
  const std::string lead = trim_left(text);
  return !lead.empty() && lead[0] == '?';
}

}  // namespace

// Forms match whole, never as prefixes. A lone "M" finds nothing, since it could be months or
// minutes, and "YEAR" is no form either.
std::optional<std::string> AgeUnitWord(std::string_view typed) {
  struct Unit {
    const char* word;
    std::initializer_list<std::string_view> forms;
  };
  static const Unit kUnits[] = {
      {"YEARS", {"YEARS", "YE", "Y"}},   {"MONTHS", {"MONTHS", "MO"}},       {"WEEKS", {"WEEKS", "WE", "W"}},
      {"DAYS", {"DAYS", "DA", "D", "DY"}}, {"HOURS", {"HOURS", "HO", "H"}}, {"MINUTES", {"MINUTES", "MI"}},
      {"UNKNOWN", {"UNKNOWN", "UN", "U"}}};
  for (const Unit& u : kUnits) {
    if (OneOf(typed, u.forms)) return std::string(u.word);
  }
  return std::nullopt;
}

// Limits are inclusive: 135 YEARS passes and 136 does not. No result means the unit sets no limit,
// as for UNKNOWN; it does not mean the unit is wrong.
std::optional<int> AgeUnitLimit(std::string_view unit) {
  static const std::pair<std::string_view, int> kLimits[] = {{"YEARS", 135}, {"MONTHS", 23}, {"WEEKS", 47},
                                                              {"DAYS", 60},   {"HOURS", 72},  {"MINUTES", 95}};
  for (const auto& [word, limit] : kLimits) {
    if (unit == word) return limit;
  }
  return std::nullopt;
}

// ---- the common steps -------------------------------------------------------------------------

CertRecord& TCertFieldEntry::EditedRecord() { return form_.AIScreen ? form_.AIRecord : form_.WorkRecord; }

std::string TCertFieldEntry::RecordValue(CertControl control) {
  const CertRecord& r = EditedRecord();
  // In a four-character age code the first character is skipped and the other three are the value,
  // so "1045" gives "45".
  if (control == kAgeVal && r.age.View().size() == 4) {
    // An age code: its value without leading zeros.
    return std::to_string(to_long(r.age.View().substr(1, 3)));
  }
  return Trimmed(FieldText(r, control));
}

// Start of the exit handlers; false means the field's check must not run. The exited field's name
// and the normal colour are set in either case, so call this before any other test.
bool TCertFieldEntry::BeginExit(CertControl control, bool skippable) {
  form_.LastExitedField = CertField(control).name;
  model_.Control(control).color = clWindow;
  // The sex field's read-only state stands for the whole form here, whichever control is being
  // left.
  if (model_.Control(kSexVal).readOnly) return false;
  return !(skippable && form_.SkipFieldChecks);
}

void TCertFieldEntry::Restore(CertControl control) { model_.SetText(control, RecordValue(control)); }

void TCertFieldEntry::FocusBack(CertControl control) {
  // The field keeps the focus and takes it as a field entered: highlight, hint, caret, and the
  // flags of entering (a refused date is checked again when the field is left next time).
  model_.SetFocus(control);
  FieldEnter(control);
}

// Puts the record's value back and keeps the focus, but does not end the caller: steps after a
// refusal work on the restored text.
void TCertFieldEntry::Refuse(CertControl control, const char* message, bool plain) {
  if (plain) {
    ShowMessage(message);
  } else {
    ShowInfo(message);
  }
  Restore(control);
  FocusBack(control);
}

void TCertFieldEntry::SetChecked(CertControl control, const std::string& checked) {
  // A text the check left as it was stays with its caret, as a text set to itself does.
  if (checked != model_.Text(control)) model_.SetText(control, checked);
}

// True means the field held nothing but blanks and now holds a single one. Callers then end the
// exit, which accepts an empty answer.
bool TCertFieldEntry::BlankIfEmpty(CertControl control) {
  if (!Trimmed(model_.Text(control)).empty()) return false;
  model_.SetText(control, " ");
  return true;
}

// A cancelled list and a missing picker end alike: the field is already restored and focused, so a
// caller given no line has nothing left to do.
std::optional<std::string> TCertFieldEntry::Pick(CertPickerKind kind, CertControl control) {
  ICertPickers* pickers = form_.Host().Pickers();
  std::optional<std::string> line = pickers != nullptr ? pickers->RunPicker(kind, form_) : std::nullopt;
  if (!line) {
    Restore(control);
    FocusBack(control);
  }
  return line;
}

// ---- decedent fields --------------------------------------------------------------------------

void TCertFieldEntry::CertValExit() {
  if (!BeginExit(kCertVal, true)) return;
  const std::string text = model_.Text(kCertVal);
  // A number equal to the loaded one is not written again, so the field's change handler does not
  // run.
  if (Trimmed(text) == Trimmed(form_.LoadedRecord.certNumber.View())) return;
  std::string number = WithoutBlanks(text);
  // Pads on the left to six digits: "42" becomes "000042". An empty field becomes "000000", which
  // the next line turns into "000001".
  if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
  if (number == "000000") number = "000001";
  model_.SetText(kCertVal, number);
}

void TCertFieldEntry::SexValExit() {
  if (!BeginExit(kSexVal, true)) return;
  // With this flag set, the record's value replaces the field's text first, and the checks below
  // judge that value.
  if (form_.SuppressAutoAdvance) Restore(kSexVal);
  const std::string text = model_.Text(kSexVal);
  if (text.empty() || text == " ") {
    model_.SetText(kSexVal, "U");
  } else if (!OneOf(text, {"M", "F", "1", "2", "U", "9"})) {
    ShowInfo(kSexMessage);
    // The change the restore makes does not move the focus on.
    form_.SkipNextAdvance = true;
    Restore(kSexVal);
    FocusBack(kSexVal);
  }
}

void TCertFieldEntry::DODValExit() {
  // While a refusal stands the date is not checked again, so one bad date is not reported twice.
  if (!BeginExit(kDODVal, true) || form_.DateRefused) return;
  if (form_.SuppressAutoAdvance) Restore(kDODVal);
  const std::string date = Trimmed(model_.Text(kDODVal));
  // A full entry is month, slash and day, five characters. "03/  " trims to "03/" and is taken as
  // incomplete.
  if (date.size() != 5) {
    // An incomplete date goes back silently.
    Restore(kDODVal);
    FocusBack(kDODVal);
    return;
  }
  // The year is not keyed but comes from the data year label: "02/29" is tested as "02/29/2003"
  // when the label says 2003. CheckDate shows its own message, so only text and focus are handled
  // here.
  if (!form_.CheckDate(date + "/" + Trimmed(form_.Label(kDataYr).caption))) {
    // Set before the text and focus change, so that an exit those changes set off returns at the
    // top.
    form_.DateRefused = true;
    Restore(kDODVal);
    FocusBack(kDODVal);
  }
}

void TCertFieldEntry::AgeValExit() {
  if (!BeginExit(kAgeVal, true)) return;
  if (form_.SuppressAutoAdvance) Restore(kAgeVal);
  const std::string age = Trimmed(model_.Text(kAgeVal));
  if (age.empty()) {
    model_.SetText(kAgeVal, "999");
    const std::string unit = Trimmed(model_.Text(kUnitVal));
    // Only an empty unit or YEARS gives way to UNKNOWN; an empty age with MONTHS ends as 999
    // MONTHS.
    if (unit.empty() || unit == "YEARS") model_.SetText(kUnitVal, "UNKNOWN");
  } else {
    const std::optional<int> value = Number(age);
    if (!value || *value < 1 || *value > 999) Refuse(kAgeVal, kInvalidAgeMessage, true);
  }
  // Runs after a refusal too, and then tests the age just restored against the unit.
  AgeUnitCombination(false);
}

void TCertFieldEntry::UnitValExit() {
  if (!BeginExit(kUnitVal, true)) return;
  if (form_.SuppressAutoAdvance) Restore(kUnitVal);
  const std::string text = model_.Text(kUnitVal);
  if (Trimmed(text).empty()) {
    model_.SetText(kUnitVal, "YEARS");
  } else if (AsksForList(text)) {
    if (const std::optional<std::string> line = Pick(CertPickerKind::Unit, kUnitVal)) {
      model_.SetText(kUnitVal, PickedCode(CertPickerKind::Unit, *line));
    }
  } else if (const std::optional<std::string> word = AgeUnitWord(trim_right(text))) {
    // Only trailing blanks were cut, so " Y" matches no form and is refused below, while "D" is
    // written out as "DAYS".
    if (*word != text) model_.SetText(kUnitVal, *word);
  } else {
    Refuse(kUnitVal, kInvalidUnitMessage);
  }
  // Runs after a cancelled or refused unit as well. With age 140, cancelling the list restores
  // YEARS, and 140 YEARS is then refused.
  AgeUnitCombination(true);
}

// Checks age and unit as a pair, on behalf of both exits. A refused pair becomes 999 and UNKNOWN,
// which this check accepts next time.
void TCertFieldEntry::AgeUnitCombination(bool leavingUnit) {
  // An age that is not a number (a blank inside, or none) goes with no unit.
  const std::optional<int> age = Number(Trimmed(model_.Text(kAgeVal)));
  const std::string unit = Trimmed(model_.Text(kUnitVal));
  bool refused = !age;
  // 999 goes with every unit and skips the limits.
  if (age && *age != 999) {
    const std::optional<int> limit = AgeUnitLimit(unit);
    // A known age with UNKNOWN passes when the age is left, because the unit can still be keyed
    // next. It is refused once the unit itself is left.
    refused = (limit && *age > *limit) || (leavingUnit && unit == "UNKNOWN");
  }
  if (!refused) return;
  ShowMessage(kAgeUnitMessage);
  model_.SetText(kUnitVal, "UNKNOWN");
  model_.SetText(kAgeVal, "999");
  if (leavingUnit) {
    // Leaving the unit, the focus moves to another field, so a plain focus change is enough. When
    // the age itself is being left, it has to be entered anew through FocusBack.
    model_.SetFocus(kAgeVal);
  } else {
    FocusBack(kAgeVal);
  }
}

// ---- manner, activity, dates, injury at work, place -------------------------------------------

bool TCertFieldEntry::CodeCheck(CertControl control, CertPickerKind kind,
                                std::initializer_list<std::string_view> codes, const char* message) {
  // Returns true only when a code was picked from the list; a valid typed code and a refused one
  // both give false. Callers use this to move the focus on after a pick.
  const std::string text = model_.Text(control);
  if (AsksForList(text)) {
    if (const std::optional<std::string> line = Pick(kind, control)) {
      // The picked code is not held against the accepted codes, so a "Blank" line can empty the
      // field.
      model_.SetText(control, PickedCode(kind, *line));
      return true;
    }
  } else if (!OneOf(trim_right(text), codes)) {
    Refuse(control, message);
  }
  return false;
}

void TCertFieldEntry::MODValExit() {
  // The order matters: BeginExit must come first, and the blank is written only if the check is
  // due at all.
  if (!BeginExit(kMODVal, true) || BlankIfEmpty(kMODVal)) return;
  CodeCheck(kMODVal, CertPickerKind::MOD, {"N", "A", "S", "H", "P", "C"}, kMannerMessage);
}

void TCertFieldEntry::ActCodeValExit() {
  if (!BeginExit(kActCodeVal, true)) return;
  if (BlankIfEmpty(kActCodeVal)) {
    // A save key passes through the state-specific field without clearing its flag.
    if (form_.SaveByKey) model_.Control(kStateSpecVal).onEnter = nullptr;
    return;
  }
  if (CodeCheck(kActCodeVal, CertPickerKind::ActCode, {"0", "1", "2", "3", "4", "8", "9"}, kActivityMessage)) {
    MoveOn(kDOIVal);
  }
}

// Shared by the dates of injury and surgery, which differ only in the message. SkipFieldChecks
// does not suspend this check.
void TCertFieldEntry::InjuryDateExit(CertControl control) {
  if (!BeginExit(control, false) || form_.DateRefused) return;
  const std::string text = model_.Text(control);
  // The bare mask counts as an empty date and is accepted.
  if (text == "  /  /    ") return;
  if (!form_.CheckDate(text)) {
    form_.DateRefused = true;
    Restore(control);
    FocusBack(control);
    return;
  }
  const int month = to_long(substring(text, 0, 2));
  const int day = to_long(substring(text, 3, 2));
  const int year = to_long(substring(text, 6, 4));
  // Uses the date of death as it stands on the screen, not the record's. If that field is empty no
  // death year can be read, and a known injury year then counts as later.
  const std::string death = model_.Text(kDODVal) + "/" + form_.Label(kDataYr).caption;
  const int deathMonth = to_long(substring(death, 0, 2));
  const int deathDay = to_long(substring(death, 3, 2));
  const int deathYear = to_long(substring(death, 6, 4));
  // A year short of four characters is refused as well. 9999 is never later, and neither is month
  // 99 in the year of death nor day 99 in its month. Against 05/14/2003, 05/15/2003 is refused,
  // while 05/14/2003 and 99/01/2003 pass.
  const bool after = Trimmed(substring(text, 6, 4)).size() != 4 ||
                     (year != 9999 && (year > deathYear || (year == deathYear && month > deathMonth && month != 99) ||
                                       (year == deathYear && month == deathMonth && day > deathDay && day != 99)));
  if (after) {
    ShowInfo(control == kDOSVal ? kSurgeryAfterDeathMessage : kInjuryAfterDeathMessage);
    form_.DateRefused = true;
    Restore(control);
    FocusBack(control);
  }
}

void TCertFieldEntry::IAWValExit() {
  if (!BeginExit(kIAWVal, true) || BlankIfEmpty(kIAWVal)) return;
  if (!OneOf(model_.Text(kIAWVal), {"Y", "N", "U", "X"})) Refuse(kIAWVal, kYesNoUnknownMessage);
}

void TCertFieldEntry::POIValExit() {
  if (!BeginExit(kPOIVal, false)) return;
  FormLabel& code = form_.Label(kPoICode);
  if (Trimmed(model_.Text(kPOIVal)).empty()) {
    model_.SetText(kPOIVal, " ");
    code.caption.clear();
    return;
  }
  // An unchanged place is neither spelled nor classed again, so its label stays as it is.
  if (Trimmed(model_.Text(kPOIVal)) == Trimmed(form_.LoadedRecord.placeOfInjury.View())) return;
  ICertSpeller* speller = form_.Host().Speller();
  // Without a usable speller the place is still classed below, from the text as typed.
  if (speller != nullptr && speller->CanSpell() && !form_.Closed()) {
    speller->CheckText(model_.Text(kPOIVal), form_, form_.AIScreen, static_cast<size_t>(CertField(kPOIVal).maxLength));
    SetChecked(kPOIVal, speller->ResultText());
  }
  // Read again because the spelling check may have changed or emptied the text.
  const std::string place = Trimmed(model_.Text(kPOIVal));
  if (place.empty()) {
    code.caption = "()";
    return;
  }
  const int letter = place_of_injury_category(place, 0);
  // A place with no category falls to P: "FARM" gives "(B)", "MOON BASE" gives "(P)".
  code.caption = std::string("(") + (letter < 0 ? 'P' : static_cast<char>(letter)) + ")";
}

// Durations have no check of their own; the call only records the exit and resets the colour.
void TCertFieldEntry::Dur1aValExit(CertControl sender) { BeginExit(sender, false); }

// ---- autopsy, tobacco, pregnancy, transport, certifier, time --------------------------------

void TCertFieldEntry::AutPerfValExit() {
  if (!BeginExit(kAutPerfVal, true)) return;
  const std::string text = Trimmed(model_.Text(kAutPerfVal));
  // An empty field stays empty here, without the single blank that other fields receive.
  if (text == "N" || text.empty()) return;
  CodeCheck(kAutPerfVal, CertPickerKind::Aut, {"Y", "N", "U"}, kYesNoUnknownMessage);
}

void TCertFieldEntry::AutFindValExit() {
  if (BeginExit(kAutFindVal, true)) AutFindCheck();
}

// Kept apart from the exit handler so that a picked answer can be checked again without repeating
// BeginExit.
void TCertFieldEntry::AutFindCheck() {
  const std::string findings = Trimmed(model_.Text(kAutFindVal));
  // "?" and the empty answer pass this test and are dealt with at the end.
  if (!OneOf(findings, {"Y", "N", "X", "U", "?", ""})) {
    Refuse(kAutFindVal, kYesNoUnknownMessage);
    return;
  }
  const std::string performed = Trimmed(model_.Text(kAutPerfVal));
  // Performed Y rules out X; N rules out Y and U; U or blank rules out only Y. The other pairs,
  // including empty findings, are accepted.
  const bool inconsistent = (performed == "Y" && findings == "X") ||
                            (performed == "N" && (findings == "Y" || findings == "U")) ||
                            ((performed == "U" || performed.empty()) && findings == "Y");
  if (inconsistent) {
    MessageDlg(kAutopsyMessage, DlgType::Error, mbOK);
    model_.SetText(kAutFindVal, " ");
    model_.SetFocus(kAutPerfVal);
    return;
  }
  if (findings.empty()) {
    model_.SetText(kAutFindVal, " ");
  } else if (findings == "?") {
    if (const std::optional<std::string> line = Pick(CertPickerKind::Aut, kAutFindVal)) {
      model_.SetText(kAutFindVal, PickedCode(CertPickerKind::Aut, *line));
      AutFindCheck();  // the choice is checked as if typed
    }
  }
}

void TCertFieldEntry::TobUseValExit() {
  if (!BeginExit(kTobUseVal, true) || BlankIfEmpty(kTobUseVal)) return;
  CodeCheck(kTobUseVal, CertPickerKind::TobUse, {"Y", "N", "P", "U", "C"}, kTobaccoMessage);
}

void TCertFieldEntry::IfFemValExit() {
  if (!BeginExit(kIfFemVal, true) || BlankIfEmpty(kIfFemVal)) return;
  // A code picked moves on to the next field.
  if (CodeCheck(kIfFemVal, CertPickerKind::IfFemCode, {"1", "2", "3", "4", "7", "8", "9"}, kPregnancyMessage)) {
    MoveToNext(kIfFemVal);
  }
}

void TCertFieldEntry::TransInjValExit() {
  if (!BeginExit(kTransInjVal, true) || BlankIfEmpty(kTransInjVal)) return;
  // Typed text is accepted as it is; only a "?" leads to any action.
  if (!AsksForList(model_.Text(kTransInjVal))) return;
  if (const std::optional<std::string> line = Pick(CertPickerKind::TransInj, kTransInjVal)) {
    model_.SetText(kTransInjVal, PickedCode(CertPickerKind::TransInj, *line));
  }
}

void TCertFieldEntry::CertifierValExit() {
  if (!BeginExit(kCertifierVal, true) || BlankIfEmpty(kCertifierVal)) return;
  if (!AsksForList(model_.Text(kCertifierVal))) return;
  // The box only informs: the certifier of the record comes back whatever its result.
  if (ICertPickers* pickers = form_.Host().Pickers()) pickers->RunPicker(CertPickerKind::Certifier, form_);
  Restore(kCertifierVal);
  FocusBack(kCertifierVal);
}

void TCertFieldEntry::TimeInjValExit() {
  // Up out of the field does not suspend this check; a refused time does.
  if (!BeginExit(kTimeInjVal, false) || form_.DateRefused) return;
  const std::string time = model_.Text(kTimeInjVal);
  // The empty mask and 99:99 are exempt from the range check.
  if (time != "  :  " && time != "99:99") {
    const std::optional<int> hours = Number(WithoutBlanks(substring(time, 0, 2)));
    const std::optional<int> minutes = Number(WithoutBlanks(substring(time, 3, 2)));
    // The range is that of a 24-hour clock, whatever the unit; TimeUnitValExit applies the 12-hour
    // limit. "12:  " fails because its minutes hold no digits.
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
      ShowInfo(kTimeInvalidMessage);
      form_.DateRefused = true;
      // Unlike a refused date, the time stays as typed for the coder to correct.
      FocusBack(kTimeInjVal);
      return;
    }
  }
  // Left empty, the time takes its unit away with it. TimeUnitValExit, in contrast, keeps the unit
  // and sends the coder to the time.
  if (time == "  :  " && !Trimmed(model_.Text(kTimeUnitVal)).empty()) {
    ShowInfo(kUnitWithoutTimeMessage);
    form_.DateRefused = true;
    model_.SetText(kTimeUnitVal, {});
    FocusBack(kTimeInjVal);
  }
}

void TCertFieldEntry::TimeUnitValExit() {
  if (!BeginExit(kTimeUnitVal, true)) return;
  const std::string unit = Trimmed(model_.Text(kTimeUnitVal));
  if (unit.empty()) return;
  const std::string time = model_.Text(kTimeInjVal);
  if (time == "  :  ") {
    ShowInfo(kTimeMissingMessage);
    model_.SetFocus(kTimeInjVal);
    return;
  }
  if (!OneOf(unit, {"A", "P", "M"})) {
    Refuse(kTimeUnitVal, kTimeUnitMessage);
    return;
  }
  // Military time and 99:99 need no 12-hour test. For A and P the hour must be 1 to 12, so 13:30 P
  // and 00:15 A are refused and 12:15 A passes.
  if (unit != "M" && time != "99:99") {
    const std::optional<int> hours = Number(WithoutBlanks(substring(time, 0, 2)));
    if (!hours || *hours < 1 || *hours > 12) {
      ShowInfo(kTimeUnitInconsistentMessage);
      // Neither value is changed, since either could be the wrong one.
      model_.SetFocus(kTimeInjVal);
    }
  }
}

// ---- the cause lines --------------------------------------------------------------------------

void TCertFieldEntry::Cause1aValExit(CertControl sender) {
  if (!BeginExit(sender, false)) return;
  std::string text = model_.Text(sender);
  const size_t apostrophe = text.find('\'');
  if (apostrophe != std::string::npos) {
    text.erase(apostrophe, 1);
    model_.SetText(sender, text);
  }
  if (!form_.AIScreen) {
    // Written as i + 1 < size so that an empty text runs no turn; size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      // Looks for ">" directly followed by a letter A to R. The first hit prompts once, and the
      // exit then carries on with the steps below.
      if (text[i] == '>' && text[i + 1] >= 'A' && text[i + 1] <= 'R') {
        ShowMessage(kExternalPromptsMessage);
        FocusBack(sender);
        // Comes after FocusBack, because entering the field sets the caret too. In "FALL >B" the
        // ">" is at 5, so the caret is set to 6.
        model_.Control(sender).engine.SetCaret(i + 1);
        break;
      }
    }
  }
  // Only a text that differs from the loaded record goes to the speller.
  if (Trimmed(text) == Trimmed(FieldText(form_.LoadedRecord, sender))) return;
  // The spelling check belongs to the form on the screen; a form that has closed checks nothing.
  if (form_.Closed()) return;
  ICertSpeller* speller = form_.Host().Speller();
  if (speller == nullptr || !speller->CanSpell()) {
    // A missing speller is reported here, whereas the place of injury passes over it silently.
    ShowMessage(kNoSpellerMessage);
    return;
  }
  speller->CheckText(text, form_, form_.AIScreen, static_cast<size_t>(CertField(sender).maxLength));
  SetChecked(sender, speller->ResultText());
}

}  // namespace plox
