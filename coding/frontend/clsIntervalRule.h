// The rules of the small number dialog (the QC skip value, the first certificate digit) without
// the toolkit: the edit is a mask engine of up to three digits; Enter closes it with the typed
// text, Esc sets the text to "1" and closes it, the window's close box closes it with the text as
// it is. How it was closed is kept, so that the caller can tell the three apart.
#pragma once

#include <string>

#include "common/base/MaskEdit.h"
#include "coding/frontend/QuilIntervalDialog.h"

namespace plox::quil {

inline constexpr const char* kIntervalCaption = "QC_INTERVAL";
inline constexpr const char* kIntervalLabel = "Enter skip value for Cert #: ";
inline constexpr const char* kIntervalMask = "999;0; ";
inline constexpr int kIntervalMaxLength = 3;

class TIntervalRule {
 public:
  explicit TIntervalRule(const TIntervalDialogRequest& request);

  const std::string& Caption() const { return caption_; }
  const std::string& Label() const { return label_; }
  TMaskEngine& Edit() { return edit_; }
  const TMaskEngine& Edit() const { return edit_; }

  // The edit's Enter: closes the dialog with the typed text.
  void Enter();
  // The form's Esc (the form sees every key first): the text becomes "1", the dialog closes.
  void Escape();
  // The window's close box: the text stays.
  void CloseBox();

  bool Closed() const { return closed_; }
  TIntervalDialogAnswer Answer() const;

 private:
  std::string caption_;
  std::string label_;
  TMaskEngine edit_;
  bool closed_ = false;
  IntervalClose closedBy_ = IntervalClose::CloseBox;
};

// The QC skip value from the dialog's text: the number typed; an empty text, a text that is no
// number, 0 or less gives 1.
int SkipValueFromText(const std::string& text);
// Asks the skip value through the installed dialog, starting with "1" under the design captions.
int AskSkipValue();

}  // namespace plox::quil
