/*
 * Adapts the certificate entry form and the program's spelling checker to the interfaces the batch
 * scans work with. The factory makes one form object per certificate number, each holding its own
 * entry form over the shared host. A scan hands that object to the speller, which takes the entry
 * form out of it through EntryForm() and passes it on to the checker.
 */
#include "entry/tools/clsScanForms.h"

#include "common/base/strfuns.h"
#include "entry/certificate/CertFieldSeams.h"
#include "entry/certificate/CertFormHost.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

namespace {

class TEntryScanForm : public IScanForm {
 public:
  TEntryScanForm(ICertFormHost& host, const std::string& certNumber) : form_(host, certNumber, true) {}
  void SetEditMode(TVorelFile& file) override { form_.SetEditMode(file); }
  void ShowRecordPosition(long position, bool recount) override { form_.ShowRecordPosition(position, recount); }
  // Belongs after SetEditMode, which sets the caption anew. The suffix is appended at each call,
  // so a second call would double it. The flag also turns CertNumber() to the
  // additional-information record.
  void MakeAIScreen(int32_t panelColor) override {
    form_.Panel1Color = panelColor;
    form_.AIScreen = true;
    form_.Caption += kAIScreenCaptionSuffix;
  }
  std::string Caption() const override { return form_.Caption; }
  void ShowModal() override { form_.ShowModal(); }
  std::string CertNumber() const override {
    const CertRecord& held = form_.AIScreen ? form_.AIRecord : form_.WorkRecord;
    return trim_right(held.certNumber.View());
  }
  bool Visible() const override { return form_.Visible(); }
  void Hide() override { form_.Hide(); }
  TEditBrowseCert* EntryForm() override { return &form_; }

 private:
  TEditBrowseCert form_;
};

class TEntryScanForms : public IScanFormFactory {
 public:
  explicit TEntryScanForms(ICertFormHost& host) : host_(host) {}
  std::unique_ptr<IScanForm> OpenScanForm(const std::string& certNumber) override {
    return std::make_unique<TEntryScanForm>(host_, certNumber);
  }

 private:
  ICertFormHost& host_;
};

class TCertScanSpeller : public IScanSpeller {
 public:
  explicit TCertScanSpeller(ICertSpeller* speller) : speller_(speller) {}
  bool CanSpell() override { return speller_ != nullptr && speller_->CanSpell(); }
  // Only mode 1 reaches the checker as true. Without a speller or an entry form the answer is an
  // empty text.
  std::string CheckText(IScanForm& form, const std::string& text, int mode, size_t width) override {
    TEditBrowseCert* entry = form.EntryForm();
    // An empty text is checked to nothing.
    if (speller_ == nullptr || entry == nullptr || !speller_->CheckText(text, *entry, mode == 1, width)) return {};
    return speller_->ResultText();
  }
  bool TakeDialogShown() override { return speller_ != nullptr && speller_->TakeDialogShown(); }

 private:
  ICertSpeller* speller_;
};

}  // namespace

std::unique_ptr<IScanFormFactory> MakeEntryScanForms(ICertFormHost& host) { return std::make_unique<TEntryScanForms>(host); }

std::unique_ptr<IScanSpeller> MakeScanSpeller(ICertSpeller* speller) { return std::make_unique<TCertScanSpeller>(speller); }

}  // namespace plox
