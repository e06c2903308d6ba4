/*
 * Adds the line and its two buttons in the constructor and takes the closing keys in one
 * form-level handler. Showing the box clears the line and returns the focus to it.
 */
#include "entry/certificate/clsR88Text.h"

#include <algorithm>

namespace plox {

TR88Text::TR88Text(int room) {
  // A line that is full still gets one character: room 0 gives 1, room 100 gives 80.
  const int length = std::clamp(room, 1, kR88TextLength);
  // The controls are added in the order of R88TextControl, whose numbers address them afterwards.
  const int line = model_.AddControl("R88Val", "", length);
  model_.Control(line).engine.SetUpperCase(true);
  for (const char* button : {"OkBtn", "CancelBtn"}) {
    const int id = model_.AddControl(button, "", 0);
    model_.Control(id).readOnly = true;
  }
  caption_ = kR88TextCaption;
  model_.onFormKeyDown = [this](int& key, ShiftState shift) {
    const bool plain = shift.None();
    if (key == vk::Escape || (shift.alt && !shift.ctrl && key == 'C')) {
      key = 0;
      CloseWith(mrCancel);
    } else if (shift.alt && !shift.ctrl && key == 'O') {
      key = 0;
      CloseWith(mrOk);
    } else if ((key == vk::Return && plain) ||
               (key == vk::Space && plain && model_.ActiveControl() != kR88Val)) {
      // Enter presses the focused button, else the default one; Space a focused button.
      const int pressed = model_.ActiveControl() == kR88CancelBtn ? mrCancel : mrOk;
      key = 0;
      CloseWith(pressed);
    }
  };
}

void TR88Text::FormShow() {
  model_.SetText(kR88Val, {});
  model_.SetFocus(kR88Val);
}

}  // namespace plox
