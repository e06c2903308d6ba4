// "Build .QRJ File": a state code and a list of certificate numbers written as a rejects file in
// the data folder. The decisions are the rules of BuildQrjRules.h; the form mirrors them: the
// control with the focus shows its hint in the first status panel (the edits and the list also
// take the focus colour), the second panel counts the certificates, the green label names the
// state entered, and "?" or a refused code opens the shared state picker.
#pragma once

#include <QDialog>

#include <memory>

#include "entry/batchfiles/BuildQrjRules.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace plox {

class TMaskEdit;
class TStateListHolder;

class TfrmBuildQRJ : public QDialog {
  Q_OBJECT
 public:
  // Loads the state list of `rules` and makes sure the shared state picker exists over the
  // table folder.
  TfrmBuildQRJ(TBuildQrjRules& rules, const std::string& tableFolder, QWidget* owner = nullptr);
  ~TfrmBuildQRJ() override;

  // Centred on the screen; mrOk when a file was written, else mrCancel.
  int ShowModal();

  TMaskEdit* StateEdit() const { return stateEdit_; }
  QLabel* StateLbl() const { return stateLbl_; }
  TMaskEdit* CertificateEdit() const { return certificateEdit_; }
  QListWidget* CertListBox() const { return certListBox_; }
  QPushButton* BuildBtn() const { return buildBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }
  QLabel* Panel(int index) const { return panels_[index]; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StateEditChange();
  void CertificateEnter();
  void RemoveSelected();
  void BuildBtnClick();
  void ShowRules();
  void FocusOn(QrjControl control);
  void SetFocusColour(QWidget* widget, bool focused);
  const char* HintOf(const QObject* widget) const;

  TBuildQrjRules& rules_;
  std::unique_ptr<TStateListHolder> picker_;
  TMaskEdit* stateEdit_ = nullptr;
  QLabel* stateLbl_ = nullptr;
  TMaskEdit* certificateEdit_ = nullptr;
  QListWidget* certListBox_ = nullptr;
  QPushButton* buildBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* panels_[2] = {};
  bool settingText_ = false;
};

// Installs the form as the program's .QRJ dialog (over `owner`, which may be null).
void InstallBuildQrjDialog(QWidget* owner);

}  // namespace plox
