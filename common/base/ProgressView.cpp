#include "common/base/ProgressView.h"

#include <cstdio>

#include "common/base/MessagePump.h"

namespace plox {

namespace {
ProgressViewFactory& Factory() {
  static ProgressViewFactory factory;
  return factory;
}
}  // namespace

void SetProgressViewFactory(ProgressViewFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IProgressView> CreateProgressView() {
  if (!Factory()) return nullptr;
  return Factory()();
}

void ProgressViewBase::SetCaption(const std::string& caption) {
  caption_ = caption;
  PaintCaption(caption);
}

void ProgressViewBase::SetMin(int value) {
  minValue_ = value;
  cancelled_ = false;
  PaintRange(minValue_, maxValue_);
}

void ProgressViewBase::SetMax(int value) {
  maxValue_ = value;
  PaintRange(minValue_, maxValue_);
}

void ProgressViewBase::SetPosition(int value) {
  if (value == 0) {
    cancelled_ = false;
    Show();
  }
  position_ = value;
  if (value == 99) Hide();
  PaintPosition(value);
  if (showEstimatedTime_) PaintTextLine(RemainingTimeText(value));
  ProcessMessages();
}

void ProgressViewBase::SetStyle(int style) {
  style_ = style;
  PaintStyle(style_, fillColor_);
  if (showText_) PaintTextLine(text_);
}

void ProgressViewBase::SetFillColor(int32_t color) {
  fillColor_ = color;
  if (style_ == 1) PaintStyle(style_, fillColor_);
}

void ProgressViewBase::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  if (!showEstimatedTime_) PaintTextLine(text_);
}

void ProgressViewBase::SetShowText(bool on) {
  if (on == showText_) return;
  showText_ = on;
  PaintShowText(on);
}

void ProgressViewBase::Cancel() {
  cancelled_ = true;
  Hide();
}

void ProgressViewBase::Show() {
  visible_ = true;
  PaintVisible(true);
}

void ProgressViewBase::Hide() {
  visible_ = false;
  PaintVisible(false);
}

double ProgressViewBase::ElapsedSinceStart() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime_).count();
}

std::string ProgressViewBase::RemainingTimeText(int position) {
  const int remaining = 100 - position;
  if (position == 1) stepTime_ = ElapsedSinceStart();
  double estimate = remaining * stepTime_;
  const char* label = estimate < 59 ? "Seconds remaining: " : "Minutes remaining: ";
  if (remaining == 1) estimate = 0;
  char number[64];
  std::snprintf(number, sizeof number, "%2.2f", estimate);
  return std::string(label) + number;
}

}  // namespace plox
