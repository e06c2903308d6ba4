#include "entry/app/clsMainWindowState.h"

#include "common/base/Utilfuns.h"

namespace plox {

int ScreenScalePercent(int screenWidth) {
  switch (screenWidth) {
    case 800: return 125;
    case 1024: return 160;
    case 1152: return 180;
    case 1280: return 200;
    case 1600: return 250;
  }
  return 0;
}

int ScaledPanelWidth(int width, int percent) { return percent == 0 ? width : width * percent / 100; }

bool UserIdAccepted(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

TMainWindowState::TMainWindowState(IShellController& controller) : controller_(controller) {
  title_ = controller_.Title();
  caption_ = title_;
  menu_.SetMenuState(1);
  externalCauseSeen_ = false;
  if (controller_.FileIsOpen()) {
    UpdateCaption(controller_.CurrentFileName());
    SetMenuStateByCount();
  }
  panels_[0] = "F1-Help";
}

bool TMainWindowState::UpdateCaption(const std::string& name) {
  std::string caption = name.empty() ? title_ : title_ + "-" + name;
  if (caption == caption_) return false;
  caption_ = caption;
  return true;
}

void TMainWindowState::SetMenuStateByCount() { menu_.SetMenuState(controller_.LiveCertificateCount() >= 1 ? 0 : 2); }

void TMainWindowState::Created() {
  queryLettersOn_ = false;
  processingMultiple_ = false;
  firstActivation_ = true;
}

void TMainWindowState::Shown() {
  bool on = controller_.CoderStatActive();
  panels_[2] = std::string("Coder Statistics ") + (on ? "On" : "Off");
  menu_.ApplyCoderStatistics(on);
}

TMainWindowState::PromptResult TMainWindowState::PromptUserId(
    const std::function<std::optional<std::string>()>& ask) {
  if (!controller_.CoderStatActive() || !firstActivation_) return PromptResult::NotDue;
  while (true) {
    std::optional<std::string> id = ask();
    if (!id) {
      userId_.clear();
      panels_[1].clear();
      if (AskYesNo(kExitQuestion)) {
        firstActivation_ = false;
        return PromptResult::Exit;
      }
      continue;
    }
    userId_ = *id;
    if (userId_ == kReservedUserId) externProcLblVisible_ = true;
    panels_[1] = "User ID: " + userId_;
    firstActivation_ = false;
    return PromptResult::Accepted;
  }
}

bool TMainWindowState::CloseQuery() {
  if (!AskYesNo(kExitQuestion)) return false;
  CloseSteps();
  return true;
}

void TMainWindowState::CloseSteps() {
  controller_.MainWindowClosing();
  for (auto& step : closeSteps_) step();
  closeSteps_.clear();
}

KeyEffect TMainWindowState::HandleKey(ShellKey key) {
  switch (key) {
    case ShellKey::Escape:
    case ShellKey::AltF4:
      return KeyEffect::Close;
    case ShellKey::CtrlAltE:
      externProcLblVisible_ = !externProcLblVisible_;
      return KeyEffect::None;
    case ShellKey::CtrlAltL:
      queryLettersOn_ = !queryLettersOn_;
      if (queryLettersOn_) ShowInfo(kQueryLettersOnText);
      return KeyEffect::None;
    case ShellKey::CtrlAltQ:
    case ShellKey::CtrlShiftM:
    case ShellKey::Other:
      return KeyEffect::None;
  }
  return KeyEffect::None;
}

void TMainWindowState::BeginLongCommand() {
  menu_.SetMenuState(5);
  longCommand_ = true;
}

void TMainWindowState::EndLongCommand() { longCommand_ = false; }

void TMainWindowState::ClearUserId() {
  userId_.clear();
  panels_[1].clear();
  externProcLblVisible_ = false;
}

}  // namespace plox
