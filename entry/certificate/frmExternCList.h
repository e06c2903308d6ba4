// The windows of the cause lines' prompts: the external-cause picker (the menu lines in a
// fixed-width list, the selection box, Cancel) and the full-text box. They show their dialog's
// state and hand every key to it; the dialog decides and closes them. Both open at the screen's
// centre.
#pragma once

#include <QDialog>

#include "entry/certificate/CertFormHost.h"

class QKeyEvent;
class QListWidget;
class QPushButton;

namespace plox {

class TExternCList;
class TR88Text;
class TMaskEdit;

class TfrmExternCList : public QDialog, public ICertDialogView {
  Q_OBJECT
 public:
  explicit TfrmExternCList(TExternCList& picker, QWidget* parent = nullptr);
  ~TfrmExternCList() override;

  // ICertDialogView
  void ShowModal() override;
  void Close() override;
  void Refresh() override;

  QListWidget* List() const { return list_; }
  TMaskEdit* SelectVal() const { return select_; }
  QPushButton* CancelBtn() const { return cancel_; }

 public Q_SLOTS:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SendKey(QKeyEvent* event);
  void TakePageSize();

  TExternCList& picker_;
  QListWidget* list_ = nullptr;
  TMaskEdit* select_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool closingByPicker_ = false;
};

class TfrmR88Text : public QDialog, public ICertDialogView {
  Q_OBJECT
 public:
  explicit TfrmR88Text(TR88Text& box, QWidget* parent = nullptr);
  ~TfrmR88Text() override;

  void ShowModal() override;
  void Close() override;
  void Refresh() override;

  TMaskEdit* R88Val() const { return line_; }

 public Q_SLOTS:
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TR88Text& box_;
  TMaskEdit* line_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool closingByBox_ = false;
};

}  // namespace plox
