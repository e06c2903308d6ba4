// The Qt form of the user-dialog seam: QMessageBox for boxes and questions, a small modeless
// form for the busy message.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "common/base/UserDialogs.h"

class QDialog;
class QLabel;

namespace plox {

class QtUserDialogs : public IUserDialogs {
 public:
  // `parent` is the window the boxes belong to while the program waits in no other (may be null:
  // the main window of the dialog-owner seam).
  explicit QtUserDialogs(QWidget* parent = nullptr);
  ~QtUserDialogs() override;

  int Ask(const DialogRequest& request) override;
  void ShowBusy(const std::string& caption, const std::string& text) override;
  void HideBusy() override;
  // Sets the text of the busy form's label "MessageTxt" and repaints it.
  void SetBusyText(const std::string& text) override;

  void SetParent(QWidget* parent) { parent_ = parent; }
  // The busy form shown, or null.
  QWidget* BusyForm() const { return busy_.data(); }

  // Makes the program's own busy form (shown by ShowBusy, closed and freed by HideBusy). Without
  // one, a plain dialog with the caption and the text centred in bold is used.
  using BusyFormFactory =
      std::function<QWidget*(QWidget* parent, const std::string& caption, const std::string& text)>;
  void SetBusyFormFactory(BusyFormFactory factory) { busyFactory_ = std::move(factory); }

 private:
  QPointer<QWidget> parent_;
  QPointer<QWidget> busy_;
  BusyFormFactory busyFactory_;
};

// Converts 8-bit texts of the tables (Windows-1252) to and from Qt's strings at the widget edge.
QString FromLatin(const std::string& text);
std::string ToLatin(const QString& text);

}  // namespace plox
