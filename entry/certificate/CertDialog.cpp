#include "entry/certificate/CertDialog.h"

namespace plox {

int TCertModalDialog::ShowModal(ICertDialogView* view) {
  modalResult_ = mrNone;
  closed_ = false;
  view_ = view;
  FormShow();
  if (view_ == nullptr) {
    CloseWith(mrCancel);
  } else {
    view_->Refresh();
    view_->ShowModal();
    // A window whose run ended on its own (its close box) cancels.
    if (!closed_) CloseWith(mrCancel);
  }
  view_ = nullptr;
  return modalResult_;
}

void TCertModalDialog::KeyDown(int key, ShiftState shift, char ch) {
  if (closed_) return;
  model_.KeyDown(key, shift, ch);
  if (!closed_) AfterKey();
  Refresh();
}

void TCertModalDialog::CloseWith(int result) {
  if (closed_) return;
  closed_ = true;
  modalResult_ = result;
  model_.DropQueuedFocus();
  FormClose();
  if (view_ != nullptr) view_->Close();
}

}  // namespace plox
