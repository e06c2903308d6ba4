// The busy message: "Attention!" with a large bold message and a moving busy picture, shown while
// a long command works. Visible from its creation on; the caller sets the caption and the text,
// does the work, then closes and frees it.
#pragma once

#include <QDialog>

#include <string>

class QLabel;

namespace plox {

class TCopyAnimation;

class TMsgDialog : public QDialog {
  Q_OBJECT
 public:
  // Centred on the screen.
  explicit TMsgDialog(QWidget* owner = nullptr);
  // Without an owner, centred over `form`.
  explicit TMsgDialog(const QWidget& form);

  void SetMessage(const std::string& text);
  QLabel* MessageTxt() const { return messageTxt_; }
  TCopyAnimation* Animate() const { return animate_; }

  // Makes the busy form of the user-dialog seam (QtUserDialogs::SetBusyFormFactory): over the
  // seam's window when it has one, else centred on the screen.
  static QWidget* CreateBusyForm(QWidget* parent, const std::string& caption, const std::string& text);

 private:
  void Build();
  QLabel* messageTxt_ = nullptr;
  TCopyAnimation* animate_ = nullptr;
};

}  // namespace plox
