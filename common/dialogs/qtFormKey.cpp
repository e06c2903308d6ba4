#include "common/dialogs/qtFormKey.h"

#include <QKeyEvent>

#include <string>

#include "common/base/qtUserDialogs.h"

namespace plox {

namespace {

// Keys of the punctuation row as the platform numbers them.
int PunctuationKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
  }
}

}  // namespace

bool IsSystemColor(int32_t color) { return (static_cast<uint32_t>(color) & 0xFF000000u) != 0; }

QColor ColorOf(int32_t color) {
  const auto c = static_cast<uint32_t>(color);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

FormKey FormKeyOf(const QKeyEvent* event) {
  FormKey k;
  const Qt::KeyboardModifiers mods = event->modifiers();
  k.shift = ShiftState{(mods & Qt::ShiftModifier) != 0, (mods & Qt::AltModifier) != 0, (mods & Qt::ControlModifier) != 0};
  const int key = event->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) k.key = 'A' + (key - Qt::Key_A);
  else if (key >= Qt::Key_0 && key <= Qt::Key_9) k.key = '0' + (key - Qt::Key_0);
  else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) k.key = vk::F(1 + key - Qt::Key_F1);
  else {
    switch (key) {
      case Qt::Key_Return: case Qt::Key_Enter: k.key = vk::Return; break;
      case Qt::Key_Tab: k.key = vk::Tab; break;
      case Qt::Key_Backtab: k.key = vk::Tab; k.shift.shift = true; break;
      case Qt::Key_Escape: k.key = vk::Escape; break;
      case Qt::Key_Backspace: k.key = vk::Back; break;
      case Qt::Key_Space: k.key = vk::Space; break;
      case Qt::Key_PageUp: k.key = vk::Prior; break;
      case Qt::Key_PageDown: k.key = vk::Next; break;
      case Qt::Key_End: k.key = vk::End; break;
      case Qt::Key_Home: k.key = vk::Home; break;
      case Qt::Key_Left: k.key = vk::Left; break;
      case Qt::Key_Up: k.key = vk::Up; break;
      case Qt::Key_Right: k.key = vk::Right; break;
      case Qt::Key_Down: k.key = vk::Down; break;
      case Qt::Key_Insert: k.key = vk::Insert; break;
      case Qt::Key_Delete: k.key = vk::Delete; break;
      case Qt::Key_Shift: k.key = vk::Shift; break;
      case Qt::Key_Control: k.key = vk::Control; break;
      case Qt::Key_Alt: k.key = vk::Menu; break;
      default: k.key = PunctuationKey(key); break;
    }
  }
  // The character: none for Alt combinations (the platform sends those to the menu), the
  // control characters of Enter, Esc and Backspace, and the text typed otherwise.
  if (k.shift.alt) return k;
  switch (k.key) {
    case vk::Return: k.ch = k.shift.ctrl ? '\n' : '\r'; return k;
    case vk::Escape: k.ch = 0x1B; return k;
    case vk::Back: k.ch = '\b'; return k;
    case vk::Tab: return k;
    default: break;
  }
  const std::string text = ToLatin(event->text());
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) != 0x7F) k.ch = text[0];
  return k;
}

}  // namespace plox
