// The certificate form's small modal dialogs without a toolkit (the external-cause picker, the
// full-text box): a form model of their own controls, a caption and a modal result. The window
// (ICertDialogView) shows the state and hands every key to KeyDown; the dialog closes it.
#pragma once

#include <string>

#include "common/base/FormModel.h"
#include "common/base/UserDialogs.h"
#include "entry/certificate/CertFormHost.h"

namespace plox {

class TCertModalDialog {
 public:
  TCertModalDialog() = default;
  virtual ~TCertModalDialog() = default;
  TCertModalDialog(const TCertModalDialog&) = delete;
  TCertModalDialog& operator=(const TCertModalDialog&) = delete;

  FormModel& Model() { return model_; }
  const FormModel& Model() const { return model_; }
  const std::string& Caption() const { return caption_; }
  int ModalResult() const { return modalResult_; }

  // Shows the dialog through its window and runs until the dialog closes; the modal result.
  // Without a window the dialog cannot be answered and ends with Cancel.
  int ShowModal(ICertDialogView* view);
  // One keystroke of the window (see FormModel::KeyDown).
  void KeyDown(int key, ShiftState shift = {}, char ch = 0);
  // Ends the modal run with `result`; the close handling runs once.
  void CloseWith(int result);
  bool Closed() const { return closed_; }

 protected:
  // Every show starts here; the close handling ends every run.
  virtual void FormShow() = 0;
  virtual void FormClose() {}
  // After each keystroke: a dialog whose state asks for the close closes.
  virtual void AfterKey() {}
  void Refresh() {
    if (view_ != nullptr) view_->Refresh();
  }

  FormModel model_;
  std::string caption_;

 private:
  int modalResult_ = mrNone;
  ICertDialogView* view_ = nullptr;
  bool closed_ = false;
};

}  // namespace plox
