// The windows of the code-list pickers: one generic form that shows a picker's list alone (Enter
// OK, Esc Cancel, a double click OK, the first line selected whenever it is activated), the
// certifier's small box of its own, and the program's set of them (ICertPickerWindows): the
// long-lived ones made once, the age-unit picker made for each use.
#pragma once

#include <QDialog>

#include <map>
#include <memory>

#include "entry/certificate/clsCertPickers.h"

class QListWidget;
class QPushButton;

namespace plox {

class TfrmCodeList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCodeList(const CertPickerDef& picker, QWidget* parent = nullptr);
  // Placed over `over` (or at the screen's centre), run modally: the selected line on OK.
  std::optional<int> Run(const Rect& over);
  // Places the window as its picker says.
  void Place(const Rect& over);
  const CertPickerDef& Picker() const { return picker_; }
  QListWidget* List() const { return list_; }

 public Q_SLOTS:
  // OK takes the selected line as it stands when the window closes.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const CertPickerDef& picker_;
  QListWidget* list_;
  Rect over_;
  int chosen_ = -1;
};

class TfrmCertifierList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCertifierList(QWidget* parent = nullptr);
  std::optional<int> Run();
  QPushButton* OkButton() const { return ok_; }

 private:
  QPushButton* ok_;
};

class TQtCertPickerWindows : public ICertPickerWindows {
 public:
  explicit TQtCertPickerWindows(QWidget* parent = nullptr);
  ~TQtCertPickerWindows() override;
  std::optional<int> Run(const CertPickerDef& picker, const Rect& over) override;
  // The long-lived window of a picker (null for the age-unit picker, made per use).
  QDialog* Window(CertPickerKind kind) const;

 private:
  QWidget* parent_;
  std::map<CertPickerKind, std::unique_ptr<TfrmCodeList>> lists_;
  std::unique_ptr<TfrmCertifierList> certifier_;
};

}  // namespace plox
