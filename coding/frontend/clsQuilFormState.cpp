/*
 * Turns a file name or the debug key into caption, panel and colour state; each method answers
 * true only when that state changed.
 */
#include "coding/frontend/clsQuilFormState.h"

#include "common/base/Utilfuns.h"

namespace plox::quil {

// caption_ copies the member title_, not the moved-from parameter, so title_ must stay declared
// before caption_.
TQuilFormState::TQuilFormState(std::string title) : title_(std::move(title)), caption_(title_) {}

bool TQuilFormState::ShowFileName(const std::string& name) {
  const std::string caption = name.empty() ? title_ : title_ + "-" + name;
  if (caption == caption_) return false;
  caption_ = caption;
  return true;
}

bool TQuilFormState::ToggleDebugSwitch(bool fileOpen, bool& debuggingFlag) {
  if (fileOpen) {
    ShowMessage(kCloseBeforeSwitchMessage);
    return false;
  }
  // Turned over first, because everything below follows the new value.
  debugSwitch_ = !debugSwitch_;
  debuggingFlag = debugSwitch_;
  ShowMessage(debugSwitch_ ? kMessagesOnMessage : kMessagesOffMessage);
  panels_[0] = debugSwitch_ ? kMessagesOnPanel : kMessagesOffPanel;
  statusBarRed_ = debugSwitch_;
  return true;
}

}  // namespace plox::quil
