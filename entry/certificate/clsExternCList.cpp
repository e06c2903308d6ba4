/*
 * Runs a pick list that is answered from the keyboard, with typed text stepping through the
 * prompts of a file. Open loads the prompt file and FormShow resets the dialogue. After that, each
 * change of the entry field goes through SelectValChange to prompt_answer. The handlers share
 * picker_, which holds the answer so far, the list lines and the modal result that AfterKey turns
 * into closing.
 */
#include "entry/certificate/clsExternCList.h"

#include <algorithm>

#include "common/base/Utilfuns.h"

namespace plox {

TExternCList::TExternCList() {
  const int select = model_.AddControl("SelectVal", "aa;0; ", 2);
  model_.Control(select).engine.SetUpperCase(true);
  const int list = model_.AddControl("ExternCListBox", "", 0);
  model_.Control(list).readOnly = true;
  const int cancel = model_.AddControl("CancelBtn", "", 0);
  model_.Control(cancel).readOnly = true;
  caption_ = kExternCListCaption;

  model_.Control(kSelectVal).onChange = [this] { SelectValChange(); };
  model_.Control(kSelectVal).onKeyDown = [this](int& key, ShiftState shift) { SelectValKeyDown(key, shift); };
  model_.Control(kExternCListBox).onKeyDown = [this](int& key, ShiftState shift) {
    // The hidden "Select" button is the default button while the list has the focus.
    if (key == vk::Return && shift.None()) {
      key = 0;
      ListDblClick();
    } else if (key == vk::Up || key == vk::Down) {
      // The selection moves as in any list.
      const int count = static_cast<int>(picker_.list_box.size());
      // With nothing selected (-1), Down and Up both land on row 0, since -2 is clamped too.
      if (count > 0) ListItemIndex = std::clamp(ListItemIndex + (key == vk::Up ? -1 : 1), 0, count - 1);
      key = 0;
    }
  };
  model_.Control(kExternCListBox).onExit = [this] { ListExit(); };
  model_.Control(kExternCancelBtn).onKeyDown = [this](int& key, ShiftState) {
    if (key == vk::Return || key == vk::Space) {
      key = 0;
      CancelBtnClick();
    }
  };
  model_.onFormKeyDown = [this](int& key, ShiftState shift) {
    if (key == vk::Escape || (shift.alt && !shift.ctrl && key == 'C')) {
      key = 0;
      CancelBtnClick();
    }
  };
  set_prompt_picker(&picker_);
}

TExternCList::~TExternCList() {
  // Unregisters only if this picker is still the current one, so a picker set later stays in
  // place.
  if (&prompt_picker() == &picker_) set_prompt_picker(nullptr);
}

int TExternCList::Open(const std::filesystem::path& promptFile) {
  const int opened = open_prompt_file(promptFile);
  picker_.list_box = picker_.display;
  ListTopIndex = 0;
  ListItemIndex = -1;
  return opened;
}

void TExternCList::FormShow() {
  picker_.answer = ">";
  // A leftover mrOk would make AfterKey close the form on the first key.
  picker_.modal_result = mrNone;
  caption_ = kExternCListCaption;
  model_.SetText(kSelectVal, {});
  model_.SetFocus(kSelectVal);
}

void TExternCList::SelectValChange() {
  const std::string text = model_.Text(kSelectVal);
  // While the answer is still ">", a single letter A to R is taken at once; any other entry waits
  // for two characters.
  const bool firstLetter = picker_.answer == ">" && !text.empty() && text[0] >= 'A' && text[0] <= 'R';
  if (!firstLetter && text.size() != 2) return;
  if (prompt_answer(text) >= 0) {
    caption_ = "Select External Cause: " + picker_.answer + "...";
    ListTopIndex = 0;
    ListItemIndex = -1;
  }
  // Cleared whether or not the answer was accepted; the empty text fails the length test above, so
  // a change event from it does nothing.
  model_.SetText(kSelectVal, {});
}

void TExternCList::SelectValKeyDown(int& key, ShiftState shift) {
  if (!shift.None() && !(shift.shift && (key == vk::Up || key == vk::Down))) return;
  switch (key) {
    case vk::Return: {
      const std::string text = model_.Text(kSelectVal);
      // Pads a lone digit to the two characters SelectValChange needs, so "7" becomes "07".
      if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') model_.SetText(kSelectVal, "0" + text);
      key = 0;
      break;
    }
    case vk::Prior: ScrollList(-std::max(1, ListPageLines)); key = 0; break;
    case vk::Next: ScrollList(std::max(1, ListPageLines)); key = 0; break;
    case vk::Up: ScrollList(-1); key = 0; break;
    case vk::Down: ScrollList(1); key = 0; break;
    default: break;
  }
}

void TExternCList::ScrollList(int lines) {
  const int count = static_cast<int>(picker_.list_box.size());
  const int page = std::max(1, ListPageLines);
  // With 30 lines and a page of 12 the top line stops at 18; a list shorter than a page stays at
  // 0.
  const int last = std::max(0, count - page);
  ListTopIndex = std::clamp(ListTopIndex + lines, 0, last);
}

void TExternCList::ListDblClick() { ShowInfo(kUseKeyboardMessage); }

void TExternCList::ListExit() {
  ListTopIndex = 0;
  ListItemIndex = -1;
}

void TExternCList::CancelBtnClick() { CloseWith(mrCancel); }

void TExternCList::AfterKey() {
  // An answer that led to the exit set the modal result.
  if (picker_.modal_result == mrOk) CloseWith(mrOk);
}

void TExternCList::FormClose() {
  picker_.display.clear();
  picker_.list_box.clear();
  free_prompt_lines();
  close_prompt_file();
}

}  // namespace plox
