// The Qt form of the user-dialog seam: QMessageBox for boxes and questions, a small modeless
// form for the busy message.
#pragma once

#include <QPointer>
#include <QWidget>

#include "common/base/UserDialogs.h"

class QDialog;
class QLabel;

namespace plox {

class QtUserDialogs : public IUserDialogs {
 public:
  // `parent` is the window the boxes belong to (may be null).
  explicit QtUserDialogs(QWidget* parent = nullptr);
  ~QtUserDialogs() override;

  int Ask(const DialogRequest& request) override;
  void ShowBusy(const std::string& caption, const std::string& text) override;
  void HideBusy() override;

  void SetParent(QWidget* parent) { parent_ = parent; }

 private:
  QPointer<QWidget> parent_;
  QPointer<QDialog> busy_;
};

// Converts 8-bit texts of the tables (Windows-1252) to and from Qt's strings at the widget edge.
QString FromLatin(const std::string& text);
std::string ToLatin(const QString& text);

}  // namespace plox
