// The function-key card of the certificate form: the keys and what they do. Alt+F1 or Esc hides
// it, and so does any other window becoming active.
#pragma once

#include <QWidget>

namespace plox {

class TFuncKeyFrm : public QWidget {
  Q_OBJECT
 public:
  explicit TFuncKeyFrm(QWidget* owner = nullptr);

  static const char* const kLines[7];

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace plox
