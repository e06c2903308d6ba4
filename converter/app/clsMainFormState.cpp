/*
 * Works out the caption, enabled items, panels and status bar colour as plain values, which the
 * caller then has the window show. Each menu state replaces the whole enabled set, so no item
 * carries over from the state before.
 */
#include "converter/app/clsMainFormState.h"

#include <filesystem>

#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"
#include "converter/app/ConverterMenu.h"

namespace plox::vorel200 {

TMainFormState::TMainFormState(std::string title) : title_(std::move(title)), caption_(title_) {
  // Every item as the window is built, until the first menu state.
  for (const TMenuItemDef& item : ConverterMenuItems()) enabled_.insert(item.name);
}

bool TMainFormState::UpdateCaption(const std::string& name) {
  const std::string caption = name.empty() ? title_ : title_ + "-" + name;
  if (caption == caption_) return false;
  caption_ = caption;
  return true;
}

void TMainFormState::UpdateMenuState(int state, const std::string& currentFileName) {
  const std::filesystem::path current(currentFileName);
  // Looks beside the open file, ignoring letter case: for AL10001.10N the kind .2ST is met by
  // al10001.2st. Without a current file no report counts as present.
  const auto reportExists = [&](const char* kind) {
    if (currentFileName.empty()) return false;
    const std::filesystem::path report = ReplaceKind(current, kind);
    return FindFileNoCase(report.parent_path(), report.filename().string()).has_value();
  };
  TMenuStateResult result = MenuStateFor(state, reportExists);
  enabled_ = std::move(result.enabled);
  menuState_ = state;
  if (result.errorInStatus) ShowMessage(kErrorInStatus);
}

// A refusal returns before the switch, panel or colour is touched.
bool TMainFormState::ToggleMessageFiles(bool fileOpen, bool& messageFiles) {
  if (fileOpen) {
    ShowMessage(kCloseBeforeSwitchMessage);
    return false;
  }
  messageFiles = !messageFiles;
  ShowMessage(messageFiles ? kMessagesOnMessage : kMessagesOffMessage);
  panels_[0] = messageFiles ? kMessagesOnPanel : kMessagesOffPanel;
  statusBarRed_ = messageFiles;
  return true;
}

}  // namespace plox::vorel200
