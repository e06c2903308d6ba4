// The suite's standard question and information boxes, the debug trace and the centring of a
// dialog over the main window. The boxes go through the user-dialog seam (UserDialogs.h).
#pragma once

#include <string>

#include "common/base/UserDialogs.h"

namespace plox {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Where a form of `form`'s size goes when centred over `mainForm`: halves truncated toward zero,
// pulled back inside the screen on the right and at the bottom (never moved for the left or top).
Rect CenterDlgWithMainForm(const Rect& form, const Rect& mainForm, int screenWidth, int screenHeight);

// Sends a line to standard error when the debug trace is on (SetDebugTrace, or the environment
// variable PLOX_DEBUG_TRACE set to anything but "0").
void DebugTrace(const std::string& text);
void SetDebugTrace(bool on);
bool DebugTraceOn();

// Information box with Yes and No; true only for Yes.
bool AskYesNo(const std::string& text);
// Box captioned "Confirmation" with Yes, No and Cancel, No the default; answers 6, 7 or 2
// (Escape gives Cancel).
int AskConfirmation(const std::string& text);
// Information box with OK.
void ShowInfo(const std::string& text);
// Information box with the given buttons; answers the modal result.
int ShowMessageButtons(const std::string& text, DlgButtons buttons);
// A plain message with OK (the platform's ShowMessage).
void ShowMessage(const std::string& text);
// The general message dialog: type, buttons; the default is the first button shown.
int MessageDlg(const std::string& text, DlgType type, DlgButtons buttons, const std::string& caption = {});

}  // namespace plox
