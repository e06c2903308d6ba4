// The about box: the product name and the version beside their bold prompts, and OK. Esc closes
// it as well.
#pragma once

#include <QDialog>

#include "common/base/SharedDialogs.h"

class QLabel;
class QPushButton;

namespace plox {

class TAboutBox : public QDialog, public IAboutBox {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* owner = nullptr);

  void SetProductName(const std::string& name) override;
  void SetVersion(const std::string& version) override;
  void SetCaption(const std::string& caption) override;
  int ShowModal() override;

  QLabel* ProdNameLbl() const { return prodNameLbl_; }
  QLabel* VersionLbl() const { return versionLbl_; }
  QPushButton* OKButton() const { return okButton_; }

 private:
  QLabel* prodNameLbl_ = nullptr;
  QLabel* versionLbl_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace plox
