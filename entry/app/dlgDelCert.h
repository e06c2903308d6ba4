// The batch tools' small dialogs over their rules, and the program's installation of them:
//
// - TDeleteCertDlg, "Enter Range of Certificate Numbers to Delete" (clsDeleteCertRules.h): two
//   six-digit edits; Enter, Down and Tab move to the next control and Up to the previous one;
//   six digits typed move on; an edit left empty is refused, a shorter number padded; OK deletes
//   the range; Esc closes the dialog without deleting. Centred over the main window.
// - TCoderStatsDlg, the coder statistics' range of dates (clsCoderStatsDlgRules.h): two date
//   edits; ten characters in the beginning date move to the ending date, ten in the ending date
//   (or Enter there) accept the range; Esc cancels. Centred on the screen.
#pragma once

#include <QDialog>

#include "entry/app/clsCoderStatsDlgRules.h"
#include "entry/app/clsDeleteCertRules.h"

class QLabel;
class QPushButton;

namespace plox {

class TMaskEdit;

class TDeleteCertDlg : public QDialog {
  Q_OBJECT
 public:
  TDeleteCertDlg(TDeleteCertRules& rules, QWidget* owner = nullptr);

  int ShowModal();
  TMaskEdit* BegCertifNumEc() const { return begEdit_; }
  TMaskEdit* EndCertifNumEc() const { return endEdit_; }
  QPushButton* OkBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditChange(DelCertControl edit);
  void EditExit(DelCertControl edit);
  void OkBtnClick();
  void ShowRules();
  void FocusOn(DelCertControl control);
  TMaskEdit* EditOf(DelCertControl control) const;

  TDeleteCertRules& rules_;
  TMaskEdit* begEdit_ = nullptr;
  TMaskEdit* endEdit_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  bool settingText_ = false;
  DelCertControl returningTo_ = DelCertControl::None;
};

class TCoderStatsDlg : public QDialog {
  Q_OBJECT
 public:
  TCoderStatsDlg(TCoderStatsDlgRules& rules, QWidget* owner = nullptr);

  int ShowModal();
  TMaskEdit* BeginDateVal() const { return beginEdit_; }
  TMaskEdit* EndDateVal() const { return endEdit_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BeginDateValChange();
  void EndDateValChange();
  void BeginDateValExit();
  void EndDateValExit();
  void ShowRules();
  void FocusOn(CoderStatsControl control);

  TCoderStatsDlgRules& rules_;
  TMaskEdit* beginEdit_ = nullptr;
  TMaskEdit* endEdit_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  bool settingText_ = false;
  bool closing_ = false;
  CoderStatsControl returningTo_ = CoderStatsControl::None;
};

// Installs the forms of the delete dialog, the certificate-digit change (frmDigitChange.h), the
// rejects-source and illegibles questions and the coder statistics' range dialog for the
// controller's batch tools (ToolDialogs.h), over `mainWindow`.
void InstallToolDialogs(QWidget* mainWindow);

}  // namespace plox
