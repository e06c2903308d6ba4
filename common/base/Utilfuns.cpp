#include "common/base/Utilfuns.h"

#include <cstdlib>
#include <iostream>

namespace plox {

namespace {
int& DebugSetting() {
  static int setting = -1;  // -1: from the environment
  return setting;
}
}  // namespace

Rect CenterDlgWithMainForm(const Rect& form, const Rect& mainForm, int screenWidth, int screenHeight) {
  Rect placed = form;
  placed.left = mainForm.left + (mainForm.width - form.width) / 2;
  placed.top = mainForm.top + (mainForm.height - form.height) / 2;
  if (placed.left + placed.width > screenWidth) placed.left = screenWidth - placed.width;
  if (placed.top + placed.height > screenHeight) placed.top = screenHeight - placed.height;
  return placed;
}

void SetDebugTrace(bool on) { DebugSetting() = on ? 1 : 0; }

bool DebugTraceOn() {
  if (DebugSetting() >= 0) return DebugSetting() == 1;
  const char* env = std::getenv("PLOX_DEBUG_TRACE");
  return env != nullptr && std::string(env) != "0";
}

void DebugTrace(const std::string& text) {
  if (DebugTraceOn()) std::cerr << text << '\n';
}

int MessageDlg(const std::string& text, DlgType type, DlgButtons buttons, const std::string& caption) {
  DialogRequest request;
  request.type = type;
  request.caption = caption;
  request.text = text;
  request.buttons = buttons;
  auto order = ButtonsInOrder(buttons);
  request.defaultResult = order.empty() ? mrOk : ResultOfButton(order.front());
  request.escapeResult = (buttons & mbCancel) ? mrCancel : ((buttons & mbNo) ? mrNo : request.defaultResult);
  return UserDialogs().Ask(request);
}

bool AskYesNo(const std::string& text) { return ShowMessageButtons(text, mbYes | mbNo) == mrYes; }

int AskConfirmation(const std::string& text) {
  DialogRequest request;
  request.type = DlgType::Confirmation;
  request.caption = "Confirmation";
  request.text = text;
  request.buttons = mbYes | mbNo | mbCancel;
  request.defaultResult = mrNo;
  request.escapeResult = mrCancel;
  return UserDialogs().Ask(request);
}

void ShowInfo(const std::string& text) { ShowMessageButtons(text, mbOK); }

int ShowMessageButtons(const std::string& text, DlgButtons buttons) {
  return MessageDlg(text, DlgType::Information, buttons);
}

void ShowMessage(const std::string& text) { MessageDlg(text, DlgType::Custom, mbOK); }

}  // namespace plox
