// Tools > Change Certificate Digits: the digits chosen of every certificate number in a range are
// replaced, in the batch's certificate table and in its additional-information table, with a rule
// for a changed number that another certificate holds already.
//
// TDigitChanger does the change. It never changes the open batch's files in place: the tables of
// both files are copied into a staging folder of the data folder ("~digits-NAME.tmp$"), the
// change, the flush and the pack run on the copies with every result checked, and only when all
// of them succeeded do the copies take the places of the batch's files (SwapIntoFolder, the old
// files waiting in "~digits-NAME.bak$" until every new file stands). A failure, or a crash before
// the swap, leaves the batch as it was; a crash in the swap is undone by the next change or
// opening of the batch.
//
// TDigitChangeRules are the rules of the "Change Certificate Number Digits" dialog without a
// toolkit: the range edits, the six digit boxes with their value edits, the duplicate rule, the
// checks of Change Digits and the messages. The form (frmDigitChange) hands it the controls'
// values and shows its answers; messages and the busy window go through the user-dialog seam.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/tables/CertRecord.h"

namespace plox {

class TVorelFile;

inline constexpr const char* kDigitChangeCaption = "Change Certificate Number Digits";
inline constexpr const char* kChangingDigitsCaption = "Changing Certificate Number Digits";
inline constexpr const char* kChangingDigitsText = "Please Wait...";
inline constexpr const char* kDigitBlankNumber = "Certificate number cannot be blank.";
inline constexpr const char* kDigitNotANumber = "A certificate number has digits only.";
inline constexpr const char* kDigitNoneChecked =
    "At least one digit needs to be changed (or press 'Cancel' to close form).";
inline constexpr const char* kDigitValueBlank = "Checked digits cannot be blank. Please enter a value.";
inline constexpr const char* kDigitsNotChanged =
    "The certificate numbers could not be changed. The batch is as it was.";
// A change refused because an earlier change of the batch's files (a merge, a restore, a change
// of digits) that another program stopped while the files took their places is still running or
// cannot be undone; the table's path and the cause follow.
inline constexpr const char* kDigitsEarlierChangeUnfinished = "An earlier change of the batch's files is unfinished for ";
inline constexpr const char* kDigitsChangedText[3] = {
    "All database certificates within the specified range have had their digits changed, EXCLUDING any "
    "duplicates. You must reprocess in order to propogate these certificate number changes to other important "
    "(text) files.",
    "All database certificates within the specified range have had their digits changed (original certificates "
    "that have duplicates have been deleted). You must reprocess in order to propogate these certificate number "
    "changes to other important (text) files.",
    "All database certificates within the specified range have had their digits changed (detected duplicates "
    "have been deleted). You must reprocess in order to propogate these certificate number changes to other "
    "important (text) files.",
};

// What happens when a changed number is held by another certificate already.
enum DuplicateRule { kKeepBoth = 0, kDeleteChanged = 1, kDeleteOther = 2 };

struct TDigitChangeSpec {
  uint32_t begin = 0;
  uint32_t end = 0;
  // The new digit of each position, 1st to 6th; '\0' keeps the old one.
  std::array<char, 6> digits{};
  int rule = kKeepBoth;
};

// `old` (six digits) with the change's digits put in.
std::string ChangedNumber(const std::string& old, const TDigitChangeSpec& spec);

class TDigitChanger {
 public:
  TDigitChanger(TVorelFile& certFile, TVorelFile* aiFile);

  // The change of the requested range over both tables, swapped in when complete; both tables are
  // open again afterwards. False, with `why`, when it could not be made: the batch is as it was.
  bool Run(const TDigitChangeSpec& spec, std::string* why = nullptr);

  // Called before each number of the range is changed (tests end the process there).
  std::function<void(const std::string& number)> beforeNumber;
  // Called when the copies are complete, before they take their places.
  std::function<void()> beforeSwap;

 private:
  bool ChangeCopies(TVorelFile& cert, TVorelFile* ai, const TDigitChangeSpec& spec, std::string* why);

  TVorelFile& certFile_;
  TVorelFile* aiFile_;
};

// The dialog's controls that take the focus; the digit boxes and value edits with their index.
enum class DigitControl { None, BeginEdit, EndEdit, DigitBox, ValueEdit, ChangeBtn };
struct DigitFocus {
  DigitControl control = DigitControl::None;
  int index = 0;
  bool operator==(const DigitFocus&) const = default;
};

class TDigitChangeRules {
 public:
  static constexpr int kDigits = 6;

  TDigitChangeRules(CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile);

  std::string beginText;
  std::string endText;
  // The digit boxes ("1st" starts checked) and their value edits; a value edit is enabled while
  // its box is checked.
  std::array<bool, kDigits> checked{true, false, false, false, false, false};
  std::array<std::string, kDigits> values;
  int duplicateRule = kKeepBoth;
  // Sets the main window's menu state (2 when the change left no certificate).
  std::function<void(int)> setMenuState;

  // Six characters in the beginning edit move the focus to the ending edit.
  DigitFocus BeginChange() const;
  // Leaving a range edit: a shorter number is written back with leading zeros (7 becomes 000007).
  void EditExit(DigitControl edit);
  // A digit box clicked into `nowChecked`: checked, its value edit is enabled and takes the
  // focus; unchecked, its value is emptied.
  DigitFocus DigitClick(int index, bool nowChecked);
  // All: the range filled with the batch's first and last numbers; the focus to the ending edit.
  DigitFocus AllBtnClick();
  // Change Digits: the checks, then the change and its message. True when the dialog closes;
  // false with `focus` where it goes after a refused entry.
  bool ChangeBtnClick(DigitFocus& focus);

  // The change itself (a TDigitChanger over the batch unless a test puts another).
  std::function<bool(const TDigitChangeSpec&, std::string*)> change;

 private:
  CertRecord& buffer_;
  TVorelFile* aiFile_;
  TVorelFile& certFile_;
};

}  // namespace plox
