// The splash window shown while the program starts: title, the system's name and the central
// office, a moving busy picture and "Opening Files, Please Wait...".
#pragma once

#include <QWidget>

#include <string>

class QLabel;

namespace plox {

class TCopyAnimation;

class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* owner = nullptr);

  void SetTitle(const std::string& text);
  QLabel* TitleLbl() const { return titleLbl_; }
  TCopyAnimation* Animate1() const { return animate1_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLabel* titleLbl_ = nullptr;
  TCopyAnimation* animate1_ = nullptr;
};

}  // namespace plox
