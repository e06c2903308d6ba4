// The progress component of every long run: it keeps the settings of a progress display,
// creates the progress form when the run starts (Execute), moves it (setPosition), passes text
// to it (setProgressText) and reports whether the user pressed Cancel. The run polls Cancelled()
// after each step; the component never stops anything.
//
// One progress form exists at a time, shared by every component: the form that Execute created
// is reached through ProgressDlg() until position 99 or the end of a component frees it.
#pragma once

#include <cstdint>
#include <string>

#include "common/base/ProgramEnd.h"
#include "common/base/ProgressView.h"

namespace plox {

enum ProgTypeEnum { ptWin95 = 0, ptPercent = 1 };

class TProgressDialog {
 public:
  // The window library's colour values of the gauge (kept here, beside their one use, so that the
  // header can stand beside the certificate form's, which names its own colours alike).
  static constexpr int32_t clBlue = 16711680;
  static constexpr int32_t clWhite = 16777215;

  TProgressDialog() = default;
  // Frees the progress form if it still exists.
  ~TProgressDialog();
  TProgressDialog(const TProgressDialog&) = delete;
  TProgressDialog& operator=(const TProgressDialog&) = delete;

  // Creates the progress form and shows it modeless; false when no form could be made (batch
  // mode, or a failure while preparing it): the run then goes on without a gauge.
  bool Execute();
  // Moves the shown form; before Execute and after the form was freed nothing happens. The
  // form's cancel state is copied at each call; position 99 hides and frees the form.
  void setPosition(int value);
  // Hands the text to the shown form when it differs from the form's text, and only then lets
  // the application process pending messages. The text is not kept for a later Execute.
  void setProgressText(const std::string& text);
  // Hides and frees the shown form now, so that the run's closing message stands alone; later
  // moves show nothing.
  void Close();

  int StartPosition() const { return startPosition_; }
  void SetStartPosition(int value) { startPosition_ = value; }
  int EndPosition() const { return endPosition_; }
  void SetEndPosition(int value) { endPosition_ = value; }
  // Writing the position moves the form and leaves the stored value as it was.
  int Position() const { return position_; }
  void SetPosition(int value) { setPosition(value); }
  // Also true once the program has been asked to end (ProgramEnd.h): the run stops as after a
  // confirmed Cancel.
  bool Cancelled() const { return cancelled_ || ProgramEndRequested(); }
  ProgTypeEnum ProgressStyle() const { return progressStyle_; }
  void SetProgressStyle(ProgTypeEnum style) { progressStyle_ = style; }
  int32_t FillColor() const { return fillColor_; }
  void SetFillColor(int32_t color) { fillColor_ = color; }
  int32_t TextColor() const { return textColor_; }
  void SetTextColor(int32_t color) { textColor_ = color; }
  bool CenterOnMainForm() const { return centerOnMainForm_; }
  void SetCenterOnMainForm(bool on) { centerOnMainForm_ = on; }
  const std::string& ProgressTitle() const { return progressTitle_; }
  void SetProgressTitle(const std::string& title) { progressTitle_ = title; }
  void SetProgressText(const std::string& text) { setProgressText(text); }
  void SetProgressTextVisible(bool on) { progressTextVisible_ = on; }
  void SetShowEstTime(bool on) { showEstTime_ = on; }

 private:
  int startPosition_ = 0;
  int endPosition_ = 100;
  int position_ = 0;
  bool cancelled_ = false;
  ProgTypeEnum progressStyle_ = ptPercent;
  int32_t fillColor_ = clBlue;
  int32_t textColor_ = clWhite;
  bool centerOnMainForm_ = false;
  std::string progressTitle_ = "Progress Gauge";
  std::string progressText_;
  bool progressTextVisible_ = false;
  bool showEstTime_ = false;
};

// The program's progress form, or null when none is shown. Code that puts another window in
// front during a run reads its visibility, hides it and shows it again.
IProgressView* ProgressDlg();

}  // namespace plox
