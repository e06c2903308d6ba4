// The certificate forms of the processing run's review: what each request prepares, and the
// record handed back after a modal edit.
#include "entry/certificate/clsCertificateForms.h"

#include <gtest/gtest.h>


#include "common/base/strfuns.h"
#include "entry/certificate/cert_test_support.h"

namespace plox {
namespace {

using cert_testing::Certificate;
using ReviewFormsTest = cert_testing::CertFormTest;

// The stored row and the handed-over record carry different texts, so each check tells which of
// the two it reads. A one-certificate form in edit mode seeks the row by number when shown, so
// PNEUMONIA appears and not BEING CODED.
TEST_F(ReviewFormsTest, ADataFileRequestHandsTheRecordOverAndShowsTheStoredCertificate) {
  ASSERT_TRUE(host.OpenBatch("TESTBAT.DBF", true));
  Append(Certificate("000001", "CARDIAC ARREST"));
  Append(Certificate("000002", "PNEUMONIA"));
  TCertificateForms forms(host);
  CertificateFormRequest request;
  request.certNumber = "000002";
  request.record = Certificate("000002", "BEING CODED");
  request.dataFile = host.main.get();
  TEditBrowseCert* shown = nullptr;
  host.script.push_back([&](TEditBrowseCert& form) {
    shown = &form;
    EXPECT_TRUE(form.ProcessingPass);
    EXPECT_FALSE(form.AIScreen);
    EXPECT_TRUE(form.EditMode);
    EXPECT_EQ(form.Caption, "Edit Certificates: TESTBAT.DBF");
    EXPECT_EQ(form.Text(kCause1aVal), "PNEUMONIA");  // the row as stored
  });
  auto form = forms.OpenCertificateForm(request);
  ASSERT_NE(form, nullptr);
  // The hand-over record is filled when the form is opened, before it is shown.
  EXPECT_EQ(trim_right(host.handOver.lines[0].text.View()), "BEING CODED");
  form->ShowModal();
  // The checks in the script count only if it ran; a null here means that the form never reached
  // it.
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(trim_right(form->EditedRecord().lines[0].text.View()), "PNEUMONIA");
}

TEST_F(ReviewFormsTest, AnAdditionalInformationRequestOpensTheScreenInItsColour) {
  ASSERT_TRUE(host.OpenBatch("TESTBAT.DBF", true));
  Append(Certificate("000001", "CARDIAC ARREST"));
  ASSERT_EQ(host.ai->Append(Certificate("000001", "MORE ABOUT IT")), 0);
  host.aiColor = 0x123456;
  TCertificateForms forms(host);
  CertificateFormRequest request;
  request.additionalInformation = true;
  request.certNumber = "000001";
  request.record = Certificate("000001", "MORE ABOUT IT");
  request.captionSuffix = " - Additional Information";
  host.script.push_back([](TEditBrowseCert& form) {
    EXPECT_TRUE(form.AIScreen);
    EXPECT_EQ(form.Panel1Color, 0x123456);
    // No edit mode is set for this request, so the caption is the constructor's text with the
    // request's suffix added.
    EXPECT_EQ(form.Caption, "Edit Certificates - Additional Information");
    EXPECT_EQ(form.Text(kCause1aVal), "MORE ABOUT IT");
    // The certificate number stays locked on this screen, while the lock that an existing row puts
    // on the other masked fields does not apply.
    EXPECT_TRUE(form.Model().Control(kCertVal).readOnly);
  });
  auto form = forms.OpenCertificateForm(request);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(host.handOver.certNumber.Empty());  // the hand-over record is the data file's
  form->ShowModal();
  EXPECT_EQ(trim_right(form->EditedRecord().lines[0].text.View()), "MORE ABOUT IT");
}

TEST_F(ReviewFormsTest, TheRecordHandedBackIsAlwaysTheRequestedCertificate) {
  ASSERT_TRUE(host.OpenBatch());
  Append(Certificate("000001", "CARDIAC ARREST"));
  Append(Certificate("000002", "PNEUMONIA"));
  TCertificateForms forms(host);
  CertificateFormRequest request;
  request.certNumber = "000002";
  request.record = Certificate("000002", "HANDED IN");
  request.dataFile = host.main.get();
  {
    // Moved elsewhere: the row as stored.
    host.script.push_back([](TEditBrowseCert& form) {
      // WorkRecord now holds 000001, so its number no longer matches the request and EditedRecord
      // seeks 000002 in the data file.
      form.MainFile->First(form.WorkRecord);
      form.RecordToControls(form.WorkRecord);
    });
    auto form = forms.OpenCertificateForm(request);
    form->ShowModal();
    EXPECT_EQ(trim_right(form->EditedRecord().lines[0].text.View()), "PNEUMONIA");
  }
  {
    // Renumbered away from its number: the record handed in.
    host.script.push_back([](TEditBrowseCert& form) {
      form.MainFile->First(form.WorkRecord);
      form.RecordToControls(form.WorkRecord);
      // With the row gone the seek fails too, which leaves only the copy of the request's record.
      // This case comes last because it deletes the row that the one above needs.
      ASSERT_EQ(form.MainFile->Delete("000002"), 0);
    });
    auto form = forms.OpenCertificateForm(request);
    form->ShowModal();
    EXPECT_EQ(trim_right(form->EditedRecord().lines[0].text.View()), "HANDED IN");
  }
  // Without a window there is no form.
  host.withWindow = false;
  // Prepare stops at the missing window, before it writes the hand-over record.
  EXPECT_EQ(forms.OpenCertificateForm(request), nullptr);
}

}  // namespace
}  // namespace plox
