#include "common/base/ProgressDialog.h"

#include <chrono>
#include <exception>
#include <memory>

#include "common/base/MessagePump.h"

namespace plox {

namespace {
std::unique_ptr<IProgressView>& Form() {
  static std::unique_ptr<IProgressView> form;
  return form;
}
}  // namespace

IProgressView* ProgressDlg() { return Form().get(); }

TProgressDialog::~TProgressDialog() { Form().reset(); }

bool TProgressDialog::Execute() {
  try {
    Form().reset();  // one form at a time
    std::unique_ptr<IProgressView> form = CreateProgressView();
    if (!form) return false;
    Form() = std::move(form);
    IProgressView& f = *Form();
    f.SetCaption(progressTitle_);
    f.SetMin(startPosition_);
    f.SetMax(endPosition_);
    f.SetPosition(position_);
    f.SetStyle(static_cast<int>(progressStyle_));
    f.SetFillColor(fillColor_);
    f.SetCenterOnMainForm(centerOnMainForm_);
    f.SetText(progressText_);
    f.SetShowText(progressTextVisible_);
    f.SetShowEstimatedTime(showEstTime_);
    f.SetStartTime(std::chrono::steady_clock::now());
    if (centerOnMainForm_) f.CenterOverMainForm();
    f.Show();
    return true;
  } catch (const std::exception&) {
    Form().reset();
    return false;
  }
}

void TProgressDialog::setPosition(int value) {
  IProgressView* form = ProgressDlg();
  if (form == nullptr) return;
  form->SetPosition(value);
  form = ProgressDlg();  // processing messages may have ended the form
  if (form == nullptr) return;
  cancelled_ = form->Cancelled();
  if (form->GetPosition() == 99) {
    form->Hide();
    Form().reset();
  }
}

void TProgressDialog::Close() {
  IProgressView* form = ProgressDlg();
  if (form == nullptr) return;
  form->Hide();
  Form().reset();
}

void TProgressDialog::setProgressText(const std::string& text) {
  IProgressView* form = ProgressDlg();
  if (form == nullptr || text == form->Text()) return;
  form->SetText(text);
  ProcessMessages();
}

}  // namespace plox
