// How the coding front end asks for a small number (the QC skip value, the first certificate
// digit) without depending on the toolkit: the caption, the label and the text the edit starts
// with go in; the text and how the dialog was closed (Enter, Esc or the window's close box) come
// back. The program installs the dialog's form; without one the dialog closes at once as Esc
// closes it, which sets the text to "1".
#pragma once

#include <functional>
#include <string>

namespace plox::quil {

inline constexpr const char* kIntervalEscapeText = "1";

enum class IntervalClose { Enter, Escape, CloseBox };

struct TIntervalDialogRequest {
  std::string caption;
  std::string label;
  std::string preset;
};

struct TIntervalDialogAnswer {
  std::string text;
  IntervalClose closedBy = IntervalClose::Escape;
};

TIntervalDialogAnswer RunIntervalDialog(const TIntervalDialogRequest& request);

using IntervalDialogRunner = std::function<TIntervalDialogAnswer(const TIntervalDialogRequest&)>;
// Installs the form; an empty runner goes back to closing at once with Esc.
void SetIntervalDialogRunner(IntervalDialogRunner runner);

}  // namespace plox::quil
