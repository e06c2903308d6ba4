// What the forms whose rules live in a form model (common/base/FormModel.h) take from Qt: a key
// event as the model's key entry point reads it (the platform's virtual-key code, the Shift, Alt
// and Ctrl state and the character typed), and the platform's colour values as Qt colours.
#pragma once

#include <QColor>

#include <cstdint>

#include "common/base/FormModel.h"

class QKeyEvent;

namespace plox {

struct FormKey {
  int key = 0;
  ShiftState shift;
  char ch = 0;
};

// No character for Alt combinations (the platform sends those to the menu); the control
// characters of Enter, Esc and Backspace; the text typed otherwise (one 8-bit character).
FormKey FormKeyOf(const QKeyEvent* event);

// A system colour (clWindow, clBtnFace) is left to the style.
bool IsSystemColor(int32_t color);
// A colour as the platform writes it (0x00BBGGRR).
QColor ColorOf(int32_t color);

}  // namespace plox
