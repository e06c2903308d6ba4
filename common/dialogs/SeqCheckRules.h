// The rules of the "Sequence Check" dialog, without a toolkit: the two six-digit edits of the
// range, the report kind, the range as it stood when the dialog was shown, and what each event
// of the form does. The form (dlgSequenceCheck) holds one of these, hands it the edits' texts and
// shows the answer; messages go through the user-dialog seam.
//
// While the form is loading (from its construction until it is shown) the change events do
// nothing, so that presetting the numbers moves no focus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plox {

inline constexpr const char* kSeqCheckCaption = "Sequence Check";
inline constexpr const char* kMustEnterCertificateNumber = "Must enter a certificate number.";
inline constexpr const char* kBeginGreaterThanEnd = "Beginning cannot be greater than end.";
inline constexpr const char* kActualRangeMessage =
    "You can only change the beginning and ending certificate numbers for the 'Standard' or 'Series' reports "
    "(which show MISSING records). Values changed back to internal (default) range.";

// The dialog's controls in their tab order.
enum class SeqCheckControl { None, BeginEdit, EndEdit, Options, OkBtn, CancelBtn };

// What a key in one of the edits does.
enum class SeqCheckKey { Other, Enter, Down, Tab, Up };
enum class SeqCheckKeyMove { None, Next, Previous };

class TSequenceCheckRules {
 public:
  static constexpr int kMaxLength = 6;
  static constexpr const char* kEditMask = "999999;0; ";

  // n as six digits ("%06u").
  static std::string NumberText(uint32_t n);
  // The decimal digits at the start of the text (leading blanks skipped); 0 when there are none.
  static uint32_t TextToNumber(std::string_view text);
  // Enter, Down and Tab move to the next control, Up to the previous one; the key is swallowed.
  static SeqCheckKeyMove KeyMove(SeqCheckKey key);

  // ---- the form's state ----
  std::string beginText;
  std::string endText;
  int reportKind = 1;  // SERIES
  bool editsEnabled = true;
  bool loading = true;
  // The range as it stood when the form was shown.
  std::string defaultBegin;
  std::string defaultEnd;

  void SetBeginNumber(uint32_t n) { beginText = NumberText(n); }
  void SetEndNumber(uint32_t n) { endText = NumberText(n); }
  uint32_t GetBeginNumber() const { return TextToNumber(beginText); }
  uint32_t GetEndNumber() const { return TextToNumber(endText); }

  // ---- events; each answers where the focus goes (None: it stays) ----
  // Clears the loading flag and keeps the range shown as the default; the focus goes to OK.
  SeqCheckControl FormShow();
  // After the edit's text changed: once its trimmed text has six characters the focus moves on,
  // from the beginning to the ending edit and from there to OK.
  SeqCheckControl EditChange(SeqCheckControl edit) const;
  // Leaving an edit: an empty text is refused ("Must enter a certificate number."; the focus
  // goes back to the edit); a shorter one becomes its value in six digits.
  SeqCheckControl EditExit(SeqCheckControl edit);
  // A choice of the report kind. ACTUAL puts a changed range back to the default (with the
  // message) and disables both edits; the other kinds enable them. The focus goes to OK.
  SeqCheckControl OptionsClick(int kind);
  // OK: the beginning and ending must be entered and the ending not below the beginning
  // ("Beginning cannot be greater than end.", the focus to the beginning edit). True: the dialog
  // closes with OK.
  bool OkClick(SeqCheckControl& focus);

 private:
  std::string& TextOf(SeqCheckControl edit);
};

}  // namespace plox
