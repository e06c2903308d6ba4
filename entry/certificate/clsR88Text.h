// The full-text box TfrmR88Text without a toolkit: "Enter full text of term", one upper-case
// line R88Val and the buttons "&Ok" (the default: Enter) and "&Cancel" (Esc). Each show empties
// the line; OK and Cancel only close. The line takes at most 80 characters, and never more than
// the caller's cause line has room for.
#pragma once

#include <string>

#include "entry/certificate/CertDialog.h"

namespace plox {

enum R88TextControl : int { kR88Val, kR88OkBtn, kR88CancelBtn };

inline constexpr const char* kR88TextCaption = "Enter full text of term";
inline constexpr int kR88TextLength = 80;

class TR88Text : public TCertModalDialog {
 public:
  // `room`: the characters the caller's line has left for the term (at most 80 are taken).
  explicit TR88Text(int room = kR88TextLength);
  // The term as typed.
  std::string R88Val() const { return model_.Text(kR88Val); }
  int MaxLength() const { return model_.Control(kR88Val).engine.MaxLength(); }

 protected:
  void FormShow() override;
};

}  // namespace plox
