#include "common/dialogs/SeqCheckRules.h"

#include <cstdio>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/dialogs/clsSeqCheck.h"
#include "common/tables/clsDataWrapper.h"

namespace plox {

namespace {
std::string Trimmed(std::string_view text) { return trim_left(trim_right(text)); }
}  // namespace

std::string TSequenceCheckRules::NumberText(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(n));
  return text;
}

uint32_t TSequenceCheckRules::TextToNumber(std::string_view text) { return TDataWrapper::ToNumber(text); }

SeqCheckKeyMove TSequenceCheckRules::KeyMove(SeqCheckKey key) {
  switch (key) {
    case SeqCheckKey::Enter:
    case SeqCheckKey::Down:
    case SeqCheckKey::Tab: return SeqCheckKeyMove::Next;
    case SeqCheckKey::Up: return SeqCheckKeyMove::Previous;
    case SeqCheckKey::Other: break;
  }
  return SeqCheckKeyMove::None;
}

std::string& TSequenceCheckRules::TextOf(SeqCheckControl edit) {
  return edit == SeqCheckControl::EndEdit ? endText : beginText;
}

SeqCheckControl TSequenceCheckRules::FormShow() {
  loading = false;
  defaultBegin = beginText;
  defaultEnd = endText;
  return SeqCheckControl::OkBtn;
}

SeqCheckControl TSequenceCheckRules::EditChange(SeqCheckControl edit) const {
  if (loading) return SeqCheckControl::None;
  const std::string& text = edit == SeqCheckControl::EndEdit ? endText : beginText;
  if (Trimmed(text).size() < static_cast<size_t>(kMaxLength)) return SeqCheckControl::None;
  return edit == SeqCheckControl::BeginEdit ? SeqCheckControl::EndEdit : SeqCheckControl::OkBtn;
}

SeqCheckControl TSequenceCheckRules::EditExit(SeqCheckControl edit) {
  std::string& text = TextOf(edit);
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty()) {
    ShowMessage(kMustEnterCertificateNumber);
    return edit;
  }
  if (trimmed.size() < static_cast<size_t>(kMaxLength)) text = NumberText(TextToNumber(trimmed));
  return SeqCheckControl::None;
}

SeqCheckControl TSequenceCheckRules::OptionsClick(int kind) {
  reportKind = kind;
  if (kind == kSequenceActual) {
    if (beginText != defaultBegin || endText != defaultEnd) {
      beginText = defaultBegin;
      endText = defaultEnd;
      ShowMessage(kActualRangeMessage);
    }
    editsEnabled = false;
  } else {
    editsEnabled = true;
  }
  return SeqCheckControl::OkBtn;
}

bool TSequenceCheckRules::OkClick(SeqCheckControl& focus) {
  // What leaving the edits checks holds at OK too, also when OK was reached without leaving them
  // (its mnemonic).
  if (editsEnabled) {
    for (SeqCheckControl edit : {SeqCheckControl::BeginEdit, SeqCheckControl::EndEdit}) {
      focus = EditExit(edit);
      if (focus != SeqCheckControl::None) return false;
    }
  }
  if (TextToNumber(Trimmed(endText)) < TextToNumber(Trimmed(beginText))) {
    ShowMessage(kBeginGreaterThanEnd);
    focus = SeqCheckControl::BeginEdit;
    return false;
  }
  focus = SeqCheckControl::None;
  return true;
}

}  // namespace plox
