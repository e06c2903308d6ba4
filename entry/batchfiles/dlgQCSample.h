// "Generate QC Sample Database": the range of certificates, the start digits and the skip
// interval of a systematic sample of the open batch, and Get Sample, which draws it and builds the
// sample database. The decisions are the rules of QCSampleRules.h; the form mirrors them.
//
// Keys in the four edits: Enter, Down and Tab move to the next control, Up to the previous one,
// End puts the caret after the text, Delete removes the selection (or the character after the
// caret) and closes up. Entering an edit puts the caret at its start; a click in the start digits
// or the skip interval puts it after the text. Six digits typed move the focus on; a shorter
// range number is padded when its edit is left. F1 opens the help.
#pragma once

#include <QDialog>

#include "entry/batchfiles/QCSampleRules.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace plox {

class TMaskEdit;

class TQCSampleDlg : public QDialog {
  Q_OBJECT
 public:
  TQCSampleDlg(TQCSampleRules& rules, QWidget* owner = nullptr);

  // Centred on the screen; mrOk when the sample database is complete and open, else mrCancel.
  int ShowModal();

  TMaskEdit* BegCertifNumEc() const { return edits_[0]; }
  TMaskEdit* EndCertifNumEc() const { return edits_[1]; }
  TMaskEdit* StartNumEc() const { return edits_[2]; }
  TMaskEdit* SkipIntervalEc() const { return edits_[3]; }
  QToolButton* AllBtn() const { return allBtn_; }
  QPushButton* GetBtn() const { return getBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditChange(QCControl edit);
  void EditExit(QCControl edit);
  void AllBtnClick();
  void GetBtnClick();
  void ShowTexts();
  void FocusOn(QCControl control);
  TMaskEdit* EditOf(QCControl control) const;
  QCControl ControlOf(const QObject* object) const;

  TQCSampleRules& rules_;
  TMaskEdit* edits_[4] = {};
  QToolButton* allBtn_ = nullptr;
  QPushButton* getBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  bool settingText_ = false;
};

// Installs the form as the program's QC sample dialog (over `owner`, which may be null).
void InstallQCSampleDialog(QWidget* owner);

}  // namespace plox
