// The progress form as the logic sees it: the window that the progress component
// (ProgressDialog.h) shows during a long run, with a bar or gauge, an optional text line and a
// Cancel button. One form exists at a time; the program's forms create it through the view
// factory that they install (SetProgressViewFactory).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plox {

class IProgressView {
 public:
  virtual ~IProgressView() = default;

  virtual void SetCaption(const std::string& caption) = 0;
  // Stores the lower end and clears the cancel state.
  virtual void SetMin(int value) = 0;
  virtual void SetMax(int value) = 0;
  // 0 clears the cancel state and shows the form; 99 hides it; every value moves the bar or the
  // gauge, writes the remaining time into the text line when that is enabled, and lets the
  // application process pending messages.
  virtual void SetPosition(int value) = 0;
  virtual int GetPosition() const = 0;
  // 0 a plain progress bar, 1 a gauge with the percentage.
  virtual void SetStyle(int style) = 0;
  virtual void SetFillColor(int32_t color) = 0;  // 0x00BBGGRR
  // Kept, and shown unless the estimated time is shown.
  virtual void SetText(const std::string& text) = 0;
  virtual const std::string& Text() const = 0;
  virtual void SetShowText(bool on) = 0;
  virtual void SetShowEstimatedTime(bool on) = 0;
  virtual void SetCenterOnMainForm(bool on) = 0;
  virtual bool CenterOnMainForm() const = 0;
  virtual void SetStartTime(std::chrono::steady_clock::time_point start) = 0;
  // Set by the Cancel button and by Esc.
  virtual bool Cancelled() const = 0;
  virtual void Cancel() = 0;
  virtual bool Visible() const = 0;
  virtual void Show() = 0;  // modeless
  virtual void Hide() = 0;
  virtual void CenterOverMainForm() = 0;
};

// The rules of the progress form, without a toolkit. A form derives from it and paints in the
// protected hooks; a test derives from it to watch what would be painted.
class ProgressViewBase : public IProgressView {
 public:
  void SetCaption(const std::string& caption) override;
  void SetMin(int value) override;
  void SetMax(int value) override;
  void SetPosition(int value) override;
  int GetPosition() const override { return position_; }
  void SetStyle(int style) override;
  void SetFillColor(int32_t color) override;
  void SetText(const std::string& text) override;
  const std::string& Text() const override { return text_; }
  void SetShowText(bool on) override;
  void SetShowEstimatedTime(bool on) override { showEstimatedTime_ = on; }
  void SetCenterOnMainForm(bool on) override { centerOnMainForm_ = on; }
  bool CenterOnMainForm() const override { return centerOnMainForm_; }
  void SetStartTime(std::chrono::steady_clock::time_point start) override { startTime_ = start; }
  bool Cancelled() const override { return cancelled_; }
  // The Cancel button: sets the cancel state and hides the form.
  void Cancel() override;
  bool Visible() const override { return visible_; }
  void Show() override;
  void Hide() override;
  void CenterOverMainForm() override { PaintCentre(); }

  // "Seconds remaining: " or "Minutes remaining: " and the estimate (formatted "%2.2f"): the time
  // the first step took, measured at position 1, times the steps still to go (the estimate
  // counts the range as 0 to 100).
  std::string RemainingTimeText(int position);

  int Style() const { return style_; }
  int32_t FillColor() const { return fillColor_; }
  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  bool ShowText() const { return showText_; }
  bool ShowEstimatedTime() const { return showEstimatedTime_; }
  const std::string& Caption() const { return caption_; }

 protected:
  // Seconds since the start time; a form may measure otherwise (tests fix it).
  virtual double ElapsedSinceStart() const;

  virtual void PaintCaption(const std::string&) {}
  virtual void PaintRange(int /*min*/, int /*max*/) {}
  virtual void PaintPosition(int) {}
  virtual void PaintStyle(int /*style*/, int32_t /*fillColor*/) {}
  virtual void PaintTextLine(const std::string&) {}
  virtual void PaintShowText(bool) {}
  virtual void PaintVisible(bool) {}
  virtual void PaintCentre() {}

 private:
  int32_t fillColor_ = 16711680;  // blue
  bool centerOnMainForm_ = false;
  int minValue_ = 0;
  int maxValue_ = 100;
  int position_ = 0;
  bool cancelled_ = false;
  int style_ = 0;
  bool showEstimatedTime_ = false;
  std::string text_;
  bool showText_ = false;
  double stepTime_ = 0;
  std::chrono::steady_clock::time_point startTime_{};
  bool visible_ = false;
  std::string caption_;
};

using ProgressViewFactory = std::function<std::unique_ptr<IProgressView>()>;
// Installs the factory of the program's progress form; an empty one leaves the runs without a
// form (batch mode).
void SetProgressViewFactory(ProgressViewFactory factory);
// A new form from the installed factory; nothing when none is installed.
std::unique_ptr<IProgressView> CreateProgressView();

}  // namespace plox
