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

class TCertModalDialog;
class TExternCList;
class TR88Text;
class TMaskEdit;

// What both windows share: the modal run at the screen's centre, keys to the dialog, and Esc or
// the close box as the dialog's Cancel.
class TCertDialogWindow : public QDialog, public ICertDialogView {
  Q_OBJECT
 public:
  TCertDialogWindow(TCertModalDialog& dialog, QWidget* parent);
  ~TCertDialogWindow() override;

  // ICertDialogView
  void ShowModal() override;
  void Close() override;

 public Q_SLOTS:
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void SendKey(QKeyEvent* event);
  // The widget that has the focus when the window opens.
  virtual QWidget* FirstFocus() = 0;
  virtual void BeforeRun() {}

 private:
  TCertModalDialog& dialog_;
  bool closingByDialog_ = false;
};

class TfrmExternCList : public TCertDialogWindow {
  Q_OBJECT
 public:
  explicit TfrmExternCList(TExternCList& picker, QWidget* parent = nullptr);
  ~TfrmExternCList() override;

  void Refresh() override;

  QListWidget* List() const { return list_; }
  TMaskEdit* SelectVal() const { return select_; }
  QPushButton* CancelBtn() const { return cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QWidget* FirstFocus() override;
  void BeforeRun() override { TakePageSize(); }

 private:
  void TakePageSize();

  TExternCList& picker_;
  QListWidget* list_ = nullptr;
  TMaskEdit* select_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

class TfrmR88Text : public TCertDialogWindow {
  Q_OBJECT
 public:
  explicit TfrmR88Text(TR88Text& box, QWidget* parent = nullptr);
  ~TfrmR88Text() override;

  void Refresh() override;

  TMaskEdit* R88Val() const { return line_; }

 protected:
  QWidget* FirstFocus() override;

 private:
  TR88Text& box_;
  TMaskEdit* line_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace plox
