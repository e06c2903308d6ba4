// The certificate forms that the processing run's error prompt opens, over the certificate form
// (TEditBrowseCert). A request for the data file hands the certificate over through the
// controller's hand-over record and opens a one-certificate form in edit mode on the data file;
// a request for an additional-information row opens a one-certificate form as the
// additional-information screen (its panel in the additional-information colour, its caption with
// the request's suffix). The form is shown through the program's window of a form; without one
// (batch mode) it is never shown.
//
// After a modal edit the run takes the form's record as the certificate it was coding. The form's
// keys may have moved it to another certificate: the record handed back is always the requested
// one, the form's record while it shows it, else that row as stored, else the record handed in.
#pragma once

#include <memory>

#include "entry/certificate/CertFormHost.h"
#include "entry/literal/TProcess.h"

namespace plox {

class TCertificateForms : public ICertificateFormFactory {
 public:
  explicit TCertificateForms(ICertFormHost& host) : host_(host) {}
  std::unique_ptr<ICertificateForm> OpenCertificateForm(const CertificateFormRequest& request) override;

 private:
  ICertFormHost& host_;
};

}  // namespace plox
