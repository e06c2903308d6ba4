// "User ID Entry Screen": asks the coder for a user ID of up to eight letters or digits, upper
// case. Enter or the eighth character checks it (the field is the dialog's only control, so it is
// never left for another): an empty ID is refused with a message and the field keeps the focus;
// otherwise the dialog closes with OK. Esc cancels.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

namespace plox {

class TIDEntryDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TIDEntryDlg(QWidget* owner = nullptr);

  QLineEdit* UserIDVal() const { return userIdVal_; }
  std::string UserId() const;

  // Shows the dialog modally: the ID, or nothing when cancelled.
  static std::optional<std::string> Ask(QWidget* owner = nullptr);

 private:
  void UserIDValExit();
  QLineEdit* userIdVal_ = nullptr;
  bool checking_ = false;
};

}  // namespace plox
