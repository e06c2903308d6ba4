// The certificate form's typing mode, the character filters of its fields with the lock of a
// parent certificate that has an additional-information record, the click into a field, and the
// status bar's additional-information panel.
#include <string>
#include <vector>

#include "common/base/strfuns.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

namespace {

struct TypingField {
  CertControl control;
  int length;
};
// The free-text fields and their lengths, in the order the typing mode switches them.
constexpr TypingField kTypingFields[] = {
    {kCause1aVal, 120},    {kCause1bVal, 120},  {kCause1cVal, 120},    {kCause1dVal, 120},
    {kOccupationEdit, 120}, {kIndustryEdit, 120}, {kCause2Val, 240},     {kInjuryDescVal, 250},
    {kDur1aVal, 20},       {kDur1bVal, 20},     {kDur1cVal, 20},       {kDur1dVal, 20},
    {kPOIVal, 50},         {kStateSpecVal, 30}, {kTransInjVal, 30},    {kCertifierVal, 30},
    {kUnitVal, 10},
};
// The length of the six fields whose mode the status bar shows.
constexpr int kLineLength = 120;

bool IsTypedCharacter(char key) {
  const unsigned char c = static_cast<unsigned char>(key);
  return (c >= 32 && c <= 126) || c == '\b';
}

}  // namespace

std::string OvrMaskOf(CertControl control) {
  for (const TypingField& f : kTypingFields) {
    if (f.control == control) return std::string(static_cast<size_t>(f.length), 'c') + ";0; ";
  }
  return {};
}

const std::vector<CertControl>& TypingModeFields() {
  static const std::vector<CertControl> fields = [] {
    std::vector<CertControl> list;
    for (const TypingField& f : kTypingFields) list.push_back(f.control);
    return list;
  }();
  return fields;
}

// ---- typing mode ------------------------------------------------------------------------------

void TEditBrowseCert::ToggleTypingMode() {
  // Each field flips by itself: an edit with a mask overwrites, one without inserts up to its
  // maximum length. Fields out of step stay out of step; the status follows the last line field.
  for (const TypingField& f : kTypingFields) {
    TMaskEngine& engine = model_.Control(f.control).engine;
    const std::string ovr = OvrMaskOf(f.control);
    engine.SetEditMask(engine.EditMask() != ovr ? ovr : std::string());
    engine.SetMaxLength(f.length);
    if (f.length == kLineLength) {
      TypingModeOvr = engine.EditMask() == ovr;
      Panels[4] = TypingModeOvr ? kTypingOvr : kTypingIns;
    }
  }
}

// ---- the key filters --------------------------------------------------------------------------

bool TEditBrowseCert::CommonFilterSteps(char& key, bool certificateNumber) {
  JustEntered = false;
  // The parent's lock is read from the sex field, which every lock makes read-only. A Backspace
  // whose key the field's own key handling refused has been told already.
  if (model_.Control(kSexVal).readOnly && IsTypedCharacter(key)) {
    if (!(key == '\b' && model_.KeyDownCleared())) {
      RefreshView();
      ShowMessage(kLockedMessage);
    }
    key = 0;
    return false;
  }
  if (certificateNumber && model_.Control(kCertVal).readOnly && IsTypedCharacter(key)) {
    RefreshView();
    ShowMessage(kAINumberMessage);
    key = 0;
    return false;
  }
  if (key == '\n') {
    // The character that Ctrl+Enter produces.
    key = 0;
    return false;
  }
  return true;
}

void TEditBrowseCert::EraseToEndCharacter(CertControl family, char& key) {
  // After Ctrl+W in overwrite typing the character that follows becomes Backspace, which the
  // masked edit takes as nothing more (the erase was the key's).
  if (!EraseToEndPending || model_.Control(family).engine.EditMask() != OvrMaskOf(family)) return;
  key = '\b';
  EraseToEndPending = false;
}

void TEditBrowseCert::SexValKeyPress(int, char& key) {
  if (!CommonFilterSteps(key, false)) return;
  switch (key) {
    case '1': key = 'M'; break;
    case '2': key = 'F'; break;
    case '9': key = 'U'; break;
    default: break;
  }
}

void TEditBrowseCert::MODValKeyPress(int sender, char& key) {
  if (!CommonFilterSteps(key, false)) return;
  if (sender == kMODVal && model_.ActiveControl() == kMODVal && (key == 'U' || key == 'u')) key = 'C';
}

void TEditBrowseCert::CertValKeyPress(int, char& key) { CommonFilterSteps(key, true); }

void TEditBrowseCert::AgeValKeyPress(int, char& key) { CommonFilterSteps(key, false); }

void TEditBrowseCert::Cause1aValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kCause1aVal, key);
}

void TEditBrowseCert::Cause2ValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kCause2Val, key);
}

void TEditBrowseCert::UnitValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kUnitVal, key);
}

void TEditBrowseCert::Dur1aValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kDur1aVal, key);
}

void TEditBrowseCert::POIValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kPOIVal, key);
}

void TEditBrowseCert::StateSpecValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kStateSpecVal, key);
}

void TEditBrowseCert::TransInjValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kTransInjVal, key);
}

void TEditBrowseCert::CertifierValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kCertifierVal, key);
}

void TEditBrowseCert::InjuryDescValKeyPress(int, char& key) {
  if (CommonFilterSteps(key, false)) EraseToEndCharacter(kInjuryDescVal, key);
}

// ---- the click, the status panel ----------------------------------------------------------------

void TEditBrowseCert::CertValClick(int sender) {
  if (sender >= 0 && sender < kCertControlCount && JustEntered &&
      trim_left(trim_right(model_.Text(sender))).empty()) {
    // A click into an empty field just entered starts typing at its left edge.
    model_.Control(sender).engine.SetCaret(0);
  }
  JustEntered = false;
}

CertStatusPanel TEditBrowseCert::StatusBarDrawPanel() const {
  CertStatusPanel panel;
  if (HasAIRecord) {
    panel.filled = true;
    panel.color = host_.AIBackgroundColor();
    panel.text = kAIPanelText;
  }
  return panel;
}

}  // namespace plox
