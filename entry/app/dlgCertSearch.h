// "Certificate Number Search", behind the Find key (F5) of the certificate form: the coder types
// a certificate number and presses Enter; the dialog looks it up in the open batch and closes
// when it is there ("Record Not Found" otherwise, and it waits for another number). Esc leaves
// it. The decisions are TCertSearchRules's; the form mirrors them. Centred over the main window.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include "entry/app/clsCertSearchRules.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace plox {

class TMaskEdit;

class TCertSearchFrm : public QDialog {
  Q_OBJECT
 public:
  // `mainFile` is the open batch's certificate table the number is looked up in.
  explicit TCertSearchFrm(TVorelFile* mainFile, QWidget* owner = nullptr);

  // The modal run; afterwards the found flag (Tag) and the found number tell what came of it.
  int ShowModal();
  int Tag() const { return rules_.tag; }
  const std::string& FoundNumber() const { return rules_.foundNumber; }
  TMaskEdit* CertNoVal() const { return certNoVal_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }

  // The search the certificate form's Find key runs: the dialog over `mainFile`, and the number
  // it found (six digits), or nothing when the coder left it.
  static std::optional<std::string> Find(TVorelFile* mainFile, QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CertNoValKeyUp(CertSearchKey key);
  void CertNoValExit();
  void ShowRules();

  TCertSearchRules rules_;
  TMaskEdit* certNoVal_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  bool closing_ = false;
};

}  // namespace plox
