// The external-cause picker TfrmExternCList without a toolkit: a keyboard-driven menu over the
// prompt file EXTERN10.DAT of the table folder (entry/literal/EXTPROMPT.h). The picker opens with
// the built code ">"; each accepted answer appends its link's code, and a link to the exit closes
// the picker with OK. While it exists it is the picker the prompt module fills and steers.
//
// Answers are typed into the two-character box SelectVal: a first letter A to R is taken at once
// while the code is still ">", anything else once the box holds two characters; Enter on a single
// digit makes it that digit with a leading "0". The scroll keys in the box scroll the list by a
// line or a page without moving the focus. The list itself takes no answers ("Please enter the
// prompts using the keyboard"). Esc or Cancel closes with Cancel.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "entry/certificate/CertDialog.h"
#include "entry/literal/EXTPROMPT.h"

namespace plox {

// The controls of the picker, in tab order.
enum ExternCListControl : int { kSelectVal, kExternCListBox, kExternCancelBtn };

inline constexpr const char* kExternCListCaption = "Select External Cause";
inline constexpr const char* kUseKeyboardMessage = "Please enter the prompts using the keyboard";

class TExternCList : public TCertModalDialog {
 public:
  // Creation: an empty list, no lines, no code; the prompt module works for this picker.
  TExternCList();
  ~TExternCList() override;

  // Opens the prompt file (open_prompt_file) and shows its first menu; the file's own message
  // when it cannot be opened or is empty, and the list stays empty. 1 when it opened.
  int Open(const std::filesystem::path& promptFile);

  // The code built so far: ">" once shown, then each accepted answer's link code appended.
  const std::string& SelectedCode() const { return picker_.answer; }
  // The display lines of the current menu section, and what the list box shows.
  const std::vector<std::string>& PromptLines() const { return picker_.display; }
  const std::vector<std::string>& ListLines() const { return picker_.list_box; }
  // The list's first visible line, its selected line (-1: none) and how many lines a page holds
  // (the window sets it from its height).
  int ListTopIndex = 0;
  int ListItemIndex = -1;
  int ListPageLines = 16;

  // Event handlers (public so that the window runs them).
  void SelectValChange();
  void SelectValKeyDown(int& key, ShiftState shift);
  void ListDblClick();
  void ListExit();
  void CancelBtnClick();

 protected:
  void FormShow() override;
  void FormClose() override;
  void AfterKey() override;

 private:
  void ScrollList(int lines);

  PromptPicker picker_;
};

}  // namespace plox
