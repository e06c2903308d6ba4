#include "common/base/MaskEdit.h"

#include <algorithm>

namespace plox {

namespace {
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }
}  // namespace

bool IsAnsiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAnsiLetter(char c) {
  const unsigned char b = Byte(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  switch (b) {
    case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default: break;
  }
  return b >= 0xC0 && b != 0xD7 && b != 0xF7;
}

// ---------------------------------------------------------------------------------------------
// TEditMask

TEditMask::TEditMask(std::string_view editMask) : source_(editMask) {
  // The mask part ends at the first ";" that is not escaped.
  size_t end = 0;
  while (end < editMask.size() && editMask[end] != ';') {
    if (editMask[end] == '\\' && end + 1 < editMask.size()) ++end;
    ++end;
  }
  const std::string_view part = editMask.substr(0, end);
  if (end < editMask.size()) {
    const std::string_view rest = editMask.substr(end + 1);
    if (!rest.empty() && rest[0] != ';') keepLiterals_ = rest[0] != '0';
    const size_t second = rest.find(';');
    if (second != std::string_view::npos && second + 1 < rest.size()) blank_ = rest[second + 1];
  }

  Case letterCase = Case::AsTyped;
  for (size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    Position pos;
    pos.letterCase = letterCase;
    switch (c) {
      case '!': blanksLead_ = true; continue;
      case '>': letterCase = Case::Upper; continue;
      case '<':
        if (i + 1 < part.size() && part[i + 1] == '>') {
          letterCase = Case::AsTyped;
          ++i;
        } else {
          letterCase = Case::Lower;
        }
        continue;
      case '\\':
        pos.kind = Kind::Literal;
        pos.literal = i + 1 < part.size() ? part[++i] : '\\';
        break;
      case '_': pos.kind = Kind::Literal; pos.literal = ' '; break;
      case 'L': pos.kind = Kind::Letter; pos.required = true; break;
      case 'l': pos.kind = Kind::Letter; break;
      case 'A': pos.kind = Kind::LetterOrDigit; pos.required = true; break;
      case 'a': pos.kind = Kind::LetterOrDigit; break;
      case 'C': pos.kind = Kind::Any; pos.required = true; break;
      case 'c': pos.kind = Kind::Any; break;
      case '0': pos.kind = Kind::Digit; pos.required = true; break;
      case '9': pos.kind = Kind::Digit; break;
      case '#': pos.kind = Kind::DigitOrSign; break;
      default: pos.kind = Kind::Literal; pos.literal = c; break;
    }
    positions_.push_back(pos);
  }
}

bool TEditMask::Accepts(size_t i, char c) const {
  if (i >= positions_.size()) return false;
  switch (positions_[i].kind) {
    case Kind::Literal: return false;
    case Kind::Letter: return IsAnsiLetter(c);
    case Kind::LetterOrDigit: return IsAnsiLetter(c) || IsAnsiDigit(c);
    case Kind::Any: return Byte(c) >= 0x20 && Byte(c) != 0x7F;
    case Kind::Digit: return IsAnsiDigit(c);
    case Kind::DigitOrSign: return IsAnsiDigit(c) || c == ' ' || c == '+' || c == '-';
  }
  return false;
}

char TEditMask::InCase(size_t i, char c) const {
  if (i >= positions_.size()) return c;
  switch (positions_[i].letterCase) {
    case Case::Upper: return UpperAnsi(c);
    case Case::Lower: return LowerAnsi(c);
    case Case::AsTyped: return c;
  }
  return c;
}

std::string TEditMask::EmptyEditText() const {
  std::string text;
  text.reserve(positions_.size());
  for (const Position& p : positions_) text += p.kind == Kind::Literal ? p.literal : blank_;
  return text;
}

// ---------------------------------------------------------------------------------------------
// TMaskEngine

TMaskEngine::TMaskEngine(std::string_view editMask, int maxLength) : mask_(editMask) {
  SetMaxLength(maxLength);
  edit_ = mask_.EmptyEditText();
}

void TMaskEngine::SetEditMask(std::string_view editMask) {
  const std::string text = Text();
  mask_ = TEditMask(editMask);
  SetText(text);
}

std::string TMaskEngine::Text() const {
  if (!IsMasked()) return edit_;
  const char blank = mask_.BlankChar();
  std::string text;
  if (mask_.KeepLiterals()) {
    text = edit_;
  } else {
    for (size_t i = 0; i < edit_.size(); ++i) {
      if (!mask_.IsLiteral(i)) text += edit_[i];
    }
    if (mask_.BlanksLead()) {
      const size_t first = text.find_first_not_of(blank);
      text.erase(0, first == std::string::npos ? text.size() : first);
    } else {
      const size_t last = text.find_last_not_of(blank);
      text.erase(last == std::string::npos ? 0 : last + 1);
    }
  }
  std::replace(text.begin(), text.end(), blank, ' ');
  return text;
}

void TMaskEngine::SetText(std::string_view text) {
  selStart_ = 0;
  selLength_ = 0;
  std::string source(text);
  if (upperCase_) std::transform(source.begin(), source.end(), source.begin(), UpperAnsi);
  if (!IsMasked()) {
    edit_ = source;
    return;
  }
  const char blank = mask_.BlankChar();
  std::replace(source.begin(), source.end(), ' ', blank);
  edit_ = mask_.EmptyEditText();
  const size_t length = edit_.size();

  // Places `part` into the positions [from, to), at their start or, under "!", at their end.
  auto place = [&](const std::string& part, const std::vector<size_t>& slots) {
    const size_t n = std::min(part.size(), slots.size());
    const size_t offset = mask_.BlanksLead() ? slots.size() - n : 0;
    for (size_t k = 0; k < n; ++k) edit_[slots[offset + k]] = part[k];
  };

  if (!mask_.KeepLiterals()) {
    std::vector<size_t> slots;
    for (size_t i = 0; i < length; ++i) {
      if (!mask_.IsLiteral(i)) slots.push_back(i);
    }
    place(source, slots);
    return;
  }

  // With literals kept, each run of characters between literals fills its own run of positions:
  // a run that ends early leaves blanks, and a literal of the text that matches the mask's is
  // taken as that literal.
  size_t v = 0;
  size_t p = 0;
  while (p < length) {
    if (mask_.IsLiteral(p)) {
      if (v < source.size() && source[v] == mask_.At(p).literal) ++v;
      ++p;
      continue;
    }
    std::vector<size_t> slots;
    size_t q = p;
    while (q < length && !mask_.IsLiteral(q)) slots.push_back(q++);
    const bool hasStop = q < length;
    const char stop = hasStop ? mask_.At(q).literal : '\0';
    std::string part;
    while (v < source.size() && part.size() < slots.size() && !(hasStop && source[v] == stop)) part += source[v++];
    place(part, slots);
    p = q;
  }
}

void TMaskEngine::SetSelection(size_t start, size_t length) {
  selStart_ = std::min(start, edit_.size());
  selLength_ = std::min(length, edit_.size() - selStart_);
}

std::string TMaskEngine::SelectedText() const { return edit_.substr(selStart_, selLength_); }

size_t TMaskEngine::NextEditable(size_t from) const {
  size_t p = from;
  while (p < edit_.size() && mask_.IsLiteral(p)) ++p;
  return std::min(p, edit_.size());
}

size_t TMaskEngine::PriorEditable(size_t before) const {
  size_t p = std::min(before, edit_.size());
  while (p > 0) {
    --p;
    if (!mask_.IsLiteral(p)) return p;
  }
  return std::string::npos;
}

void TMaskEngine::BlankRange(size_t from, size_t to) {
  for (size_t i = from; i < to && i < edit_.size(); ++i) {
    if (!mask_.IsLiteral(i)) edit_[i] = mask_.BlankChar();
  }
}

void TMaskEngine::DeleteSelection() {
  if (IsMasked()) BlankRange(selStart_, selStart_ + selLength_);
  else edit_.erase(selStart_, selLength_);
  selLength_ = 0;
}

bool TMaskEngine::KeyPress(char c) {
  if (Byte(c) < 0x20 || Byte(c) == 0x7F) return false;
  const char typed = CaseOf(c);
  if (!IsMasked()) {
    if (selLength_ == 0 && maxLength_ > 0 && edit_.size() >= static_cast<size_t>(maxLength_)) return false;
    DeleteSelection();
    edit_.insert(edit_.begin() + static_cast<std::ptrdiff_t>(selStart_), typed);
    ++selStart_;
    return true;
  }

  const size_t target = NextEditable(selStart_);
  if (target < edit_.size()) {
    const char shown = mask_.InCase(target, typed);
    if (mask_.Accepts(target, shown)) {
      DeleteSelection();
      edit_[target] = shown;
      selStart_ = NextEditable(target + 1);
      return true;
    }
  }
  // The literal the caret has just passed over may be typed as well (dates typed with their
  // slashes); typing the literal that follows jumps past it, and the positions skipped stay blank.
  if (selLength_ == 0 && selStart_ > 0 && mask_.IsLiteral(selStart_ - 1) && mask_.At(selStart_ - 1).literal == c) {
    return true;
  }
  for (size_t q = selStart_; q < edit_.size(); ++q) {
    if (!mask_.IsLiteral(q)) continue;
    if (mask_.At(q).literal != c) return false;
    DeleteSelection();
    selStart_ = NextEditable(q + 1);
    return true;
  }
  return false;
}

void TMaskEngine::Backspace() {
  if (selLength_ > 0) {
    DeleteSelection();
    return;
  }
  if (!IsMasked()) {
    if (selStart_ == 0) return;
    edit_.erase(--selStart_, 1);
    return;
  }
  const size_t prior = PriorEditable(selStart_);
  if (prior == std::string::npos) return;
  edit_[prior] = mask_.BlankChar();
  selStart_ = prior;
}

void TMaskEngine::Delete() {
  if (selLength_ > 0) {
    DeleteSelection();
    return;
  }
  if (selStart_ >= edit_.size()) return;
  if (!IsMasked()) edit_.erase(selStart_, 1);
  else if (!mask_.IsLiteral(selStart_)) edit_[selStart_] = mask_.BlankChar();
}

void TMaskEngine::DeleteClosingUp() {
  const size_t from = selStart_;
  const size_t to = std::min(edit_.size(), selLength_ > 0 ? selStart_ + selLength_ : selStart_ + 1);
  selLength_ = 0;
  if (from >= to) return;
  if (!IsMasked()) {
    edit_.erase(from, to - from);
    return;
  }
  std::vector<size_t> slots;
  std::string kept;
  for (size_t i = 0; i < edit_.size(); ++i) {
    if (mask_.IsLiteral(i)) continue;
    slots.push_back(i);
    if (i < from || i >= to) kept += edit_[i];
  }
  for (size_t k = 0; k < slots.size(); ++k) edit_[slots[k]] = k < kept.size() ? kept[k] : mask_.BlankChar();
}

bool TMaskEngine::Paste(std::string_view text) {
  for (char c : text) {
    if (!KeyPress(c)) return false;
  }
  return true;
}

bool TMaskEngine::Validate(size_t* position) const {
  for (size_t i = 0; i < edit_.size() && IsMasked(); ++i) {
    const TEditMask::Position& p = mask_.At(i);
    if (!p.required) continue;
    const bool empty = edit_[i] == mask_.BlankChar() || (edit_[i] == ' ' && p.kind != TEditMask::Kind::Any);
    if (empty) {
      if (position != nullptr) *position = i;
      return false;
    }
  }
  return true;
}

}  // namespace plox
