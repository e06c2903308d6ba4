// A plain Qt form for the progress component: caption, an optional text line, a progress bar
// (or a gauge with the percentage) and a Cancel button; Esc and Enter press Cancel. It stays on
// top and is shown modeless.
#pragma once

#include <QDialog>
#include <QPointer>

#include "common/base/ProgressView.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace plox {

class QtProgressView : public QDialog, public ProgressViewBase {
  Q_OBJECT

 public:
  // `mainWindow` is the window the form centres over (not its owner: the progress component
  // owns the form).
  explicit QtProgressView(QWidget* mainWindow = nullptr);

  QPushButton* CancelButton() const { return cancel_; }
  QProgressBar* Bar() const { return bar_; }
  QLabel* TextLine() const { return textLine_; }

 public slots:
  void reject() override;  // Esc

 protected:
  void PaintCaption(const std::string& caption) override;
  void PaintRange(int min, int max) override;
  void PaintPosition(int value) override;
  void PaintStyle(int style, int32_t fillColor) override;
  void PaintTextLine(const std::string& text) override;
  void PaintShowText(bool on) override;
  void PaintVisible(bool on) override;
  void PaintCentre() override;

 private:
  QPointer<QWidget> mainWindow_;
  QLabel* textLine_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Makes the progress component create QtProgressView forms and lets long runs process Qt's
// pending events.
void InstallQtProgressViews(QWidget* mainWindow = nullptr);

}  // namespace plox
