// "QC_INTERVAL": the small modal dialog that asks for a number of up to three digits (the QC skip
// value, the first certificate digit) over TIntervalRule. No buttons: Enter accepts, Esc gives
// "1", the close box keeps the text. Installed as the program's interval dialog.
#pragma once

#include <QDialog>

#include "coding/frontend/clsIntervalRule.h"

class QLabel;

namespace plox {
class TMaskEdit;
}

namespace plox::quil {

class TQC_IntervalDlg : public QDialog {
  Q_OBJECT
 public:
  TQC_IntervalDlg(TIntervalRule& rule, QWidget* owner = nullptr);

  // Shows the dialog modally until the rule is closed.
  void ShowModal();

  TMaskEdit* SkipValEc() const { return skipValEc_; }
  QLabel* SkipValLbl() const { return skipValLbl_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  // The form sees every key first: Enter and Esc close it whichever control has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseWith(void (TIntervalRule::*how)());

  TIntervalRule& rule_;
  QLabel* skipValLbl_ = nullptr;
  TMaskEdit* skipValEc_ = nullptr;
  bool closing_ = false;
};

// Runs the dialog over `owner` for every RunIntervalDialog; RemoveIntervalDialogForm goes back.
void InstallIntervalDialogForm(QWidget* owner);
void RemoveIntervalDialogForm();

}  // namespace plox::quil
