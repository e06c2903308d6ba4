#include "entry/certificate/clsCertificateForms.h"

#include "common/base/strfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

namespace {

std::string Trimmed(std::string_view text) { return trim_left(trim_right(text)); }

class TReviewForm : public ICertificateForm {
 public:
  TReviewForm(ICertFormHost& host, const CertificateFormRequest& request)
      : host_(host),
        form_(host, request.certNumber, true),
        requested_(Trimmed(request.certNumber)),
        handedIn_(request.record),
        dataFile_(request.dataFile),
        additional_(request.additionalInformation) {}

  // Prepares the form as the request asks; false (nothing changed) when the program has no
  // window for it.
  bool Prepare(const CertificateFormRequest& request) {
    if (!form_.HasWindow()) return false;
    if (additional_) {
      // The additional-information marker stays set while the form lives: its keys keep to the
      // additional-information table.
      form_.AIScreen = true;
      form_.Panel1Color = host_.AIBackgroundColor();
      form_.Caption += request.captionSuffix;
    } else {
      host_.HandOverRecord() = request.record;
      form_.ProcessingPass = true;
      if (dataFile_ != nullptr) form_.SetEditMode(*dataFile_);
    }
    return true;
  }

  void ShowNonBlocking() override { form_.ShowNonBlocking(); }
  void ShowModal() override { form_.ShowModal(); }
  void Close() override { form_.Close(); }

  CertRecord EditedRecord() const override {
    const CertRecord& shown = additional_ ? form_.AIRecord : form_.WorkRecord;
    if (Trimmed(shown.certNumber.View()) == requested_) return shown;
    TVorelFile* file = additional_ ? host_.AIFile() : (dataFile_ != nullptr ? dataFile_ : host_.MainFile());
    CertRecord stored;
    if (file != nullptr && file->IsOpen() && file->Seek(stored, requested_) == 0) return stored;
    return handedIn_;
  }

 private:
  ICertFormHost& host_;
  TEditBrowseCert form_;
  std::string requested_;
  CertRecord handedIn_;
  TVorelFile* dataFile_;
  bool additional_;
};

}  // namespace

std::unique_ptr<ICertificateForm> TCertificateForms::OpenCertificateForm(const CertificateFormRequest& request) {
  auto form = std::make_unique<TReviewForm>(host_, request);
  // Without a window (batch mode) there is no form: the run asks its question all the same.
  if (!form->Prepare(request)) return nullptr;
  return form;
}

}  // namespace plox
