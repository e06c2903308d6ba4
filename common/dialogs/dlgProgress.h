// The progress form of every long run: a modeless, stay-on-top window with a progress bar or a
// gauge with the percentage, an optional text line (the progress text or the time remaining) and
// a Cancel button that Esc and Enter press as well. The progress component drives it through
// IProgressView; its rules are ProgressViewBase's, this form only shows them. The bar and the
// gauge that are not in use stand beyond the right edge of the form.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "common/base/ProgressView.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace plox {

// A gauge: the done part filled in the fore colour, the percentage centred over it.
class TGauge : public QWidget {
  Q_OBJECT
 public:
  explicit TGauge(QWidget* parent = nullptr);
  void SetRange(int min, int max);
  void SetProgress(int value);
  int Progress() const { return value_; }
  // The percentage done, as shown.
  int PercentDone() const;
  void SetForeColor(int32_t color);  // 0x00BBGGRR
  int32_t ForeColor() const { return foreColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 100;
  int32_t foreColor_ = 16711680;  // blue
};

class TProgressDlg : public QDialog, public ProgressViewBase {
  Q_OBJECT
 public:
  static constexpr int kWidth = 297;
  static constexpr int kHeight = 98;
  static constexpr int kHeightWithText = 133;

  // `mainWindow` is the window the form centres over (not its owner: the progress component
  // owns the form); null: the shared dialogs' main window.
  explicit TProgressDlg(QWidget* mainWindow = nullptr);

  QProgressBar* ProgBar() const { return progBar_; }
  TGauge* Gauge() const { return gauge_; }
  QFrame* GaugeBvl() const { return gaugeBvl_; }
  QLabel* TextLbl() const { return textLbl_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }

 public Q_SLOTS:
  void reject() override;  // Esc, and closing the window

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
  void FitTextLine();

  QPointer<QWidget> mainWindow_;
  QProgressBar* progBar_ = nullptr;
  TGauge* gauge_ = nullptr;
  QFrame* gaugeBvl_ = nullptr;
  QLabel* textLbl_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
};

// Makes the progress component create TProgressDlg forms centred over `mainWindow`, and lets
// long runs process Qt's pending events.
void InstallProgressDlg(QWidget* mainWindow);

}  // namespace plox
