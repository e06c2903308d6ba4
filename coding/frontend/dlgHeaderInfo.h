// "Header Information": the coding front end's form for the six header fields of an input file
// over THeaderFields, which holds the fields, their checks, the moves and the closing rules. The
// form shows the model's texts, caret and focus, hands it every key, the OK button and the close
// box, and closes when the model asks to. Installed as the controller's header dialog and as the
// state picker of the header fields (the list "Select the State" of States03.txt).
#pragma once

#include <QDialog>

#include <array>

#include "coding/frontend/clsHeaderFields.h"

class QPushButton;
class QKeyEvent;

namespace plox {
class TMaskEdit;
}

namespace plox::quil {

class TQuil;

class THeaderInfoDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpContext = 118;

  explicit THeaderInfoDlg(THeaderFields& fields, QWidget* owner = nullptr);

  // Shows the dialog over the model: mrOk when it closed accepted, else mrCancel.
  int ShowModal();

  TMaskEdit* Field(QuilHeaderField field) const { return edits_[static_cast<size_t>(field)]; }
  QPushButton* OkBtn() const { return okBtn_; }
  // The model's texts, caret and focus shown again; the dialog closes when the model asked.
  void Refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SendKey(QKeyEvent* event);

  THeaderFields& fields_;
  std::array<TMaskEdit*, kQuilHeaderFieldCount> edits_{};
  QPushButton* okBtn_ = nullptr;
  bool closing_ = false;
};

// The header dialog and the state picker of the controller's header fields, over `owner`.
void InstallQuilHeaderForms(QWidget* owner, const TQuil& controller);
void RemoveQuilHeaderForms();

}  // namespace plox::quil
