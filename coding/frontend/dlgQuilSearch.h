// "Certificate Number Search": the dialog in which the editor's operator names the certificate to
// find, over TCertSearchRule. Enter with a valid number closes with the field in six digits, Esc
// closes with it empty.
#pragma once

#include <QDialog>

#include <string>

#include "coding/frontend/QuilCertSearch.h"

namespace plox {
class TMaskEdit;
}

namespace plox::quil {

class TCertSearchFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TCertSearchFrm(QWidget* owner = nullptr);

  // Runs the dialog; afterwards Field() is empty (no search) or six digits.
  int ShowModal();
  const std::string& Field() const { return rule_.field; }
  TMaskEdit* CertNoVal() const { return certNoVal_; }

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CertNoValKeyUp(CertSearchKey key);

  TCertSearchRule rule_;
  TMaskEdit* certNoVal_ = nullptr;
};

}  // namespace plox::quil
