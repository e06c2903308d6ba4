// The certificate form's page keys over small batches (a gap in the numbers, 999999 last, an
// empty batch): the moves, new certificates after the last one and across a gap, the
// required-fields refusals, one-certificate forms, and the writes the keys make.
#include <gtest/gtest.h>

#include <string>

#include "common/base/strfuns.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {
namespace {

using cert_testing::Certificate;
using cert_testing::CertFormTest;
using cert_testing::kCtrlKey;
using cert_testing::Press;
using cert_testing::TypeRequiredFields;
using cert_testing::TypeText;

class NavTest : public CertFormTest {
 protected:
  std::string Line(const std::string& number) { return trim_right(Row(*host.main, number).lines[0].text.View()); }
  // The form moved to a certificate with Ctrl+PgUp and PgDn.
  void GoTo(TEditBrowseCert& form, const std::string& number) {
    Press(form, vk::Prior, kCtrlKey);
    for (int i = 0; i < 10 && form.Text(kCertVal) != number; ++i) Press(form, vk::Next);
    ASSERT_EQ(form.Text(kCertVal), number);
  }
};

TEST_F(NavTest, PageDownAndUpWalkTheBatchInNumberOrderWithTheirPositions) {
  Batch({"000005", "000001", "000002"});
  auto form = ShownForm();
  EXPECT_EQ(form->Panels[2], "Record 1 of 3");
  Press(*form, vk::Next);
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->Panels[2], "Record 2 of 3");
  Press(*form, vk::Next);
  EXPECT_EQ(form->Text(kCause1aVal), "LINE 000005");
  EXPECT_EQ(form->Panels[2], "Record 3 of 3");
  Press(*form, vk::Prior);
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->Panels[2], "Record 2 of 3");
  Press(*form, vk::Next, kCtrlKey);
  EXPECT_EQ(form->Text(kCertVal), "000005");
  EXPECT_EQ(form->Panels[2], "Record 3 of 3");
  Press(*form, vk::Prior, kCtrlKey);
  EXPECT_EQ(form->Text(kCertVal), "000001");
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(Rows(*host.main).size(), 3u);
  for (const CertRecord& r : Rows(*host.main)) EXPECT_FALSE(r.HasFlag(kCertEdited));  // nothing written
}

TEST_F(NavTest, PageUpOnTheFirstCertificateSavesItAndSaysSo) {
  Batch({"000001", "000002"});
  auto form = ShownForm();
  TypeText(*form, kCause1aVal, "FIRST CHANGED");
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*form, vk::Prior);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?", "You are at the first certificate."}));
  EXPECT_EQ(form->Text(kCertVal), "000001");
  EXPECT_EQ(form->Text(kCause1aVal), "FIRST CHANGED");
  EXPECT_EQ(Line("000001"), "FIRST CHANGED");
}

TEST_F(NavTest, PageUpWithARequiredFieldBlankBringsBackTheCertificateAsShown) {
  Batch({"000001", "000002"});
  auto form = ShownForm();
  Press(*form, vk::Next);
  TypeText(*form, kCause1aVal, "DROPPED");
  form->Model().SetText(kAgeVal, "");  // blank, and not left (no exit check puts it back)
  Press(*form, vk::Prior);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Some Required Fields Do Not Have A Value,\nCurrent record will not be saved."}));
  EXPECT_TRUE(form->EditMode);
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->Text(kCause1aVal), "LINE 000002");
  EXPECT_EQ(form->Text(kAgeVal), "45");
  EXPECT_EQ(Line("000002"), "LINE 000002");
}

TEST_F(NavTest, PageDownPastTheLastAsksAndStartsANewCertificateOnYes) {
  Batch({"000001", "000002"});
  auto form = ShownForm();
  Press(*form, vk::Next);
  dialogs.answers["No More Records."] = {mrNo, mrYes};
  Press(*form, vk::Next);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"No More Records.\nDo You Want To Add Records?"}));
  EXPECT_TRUE(form->EditMode);
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->Caption, "Edit Certificates: TESTBAT.DBF");

  Press(*form, vk::Next);
  EXPECT_FALSE(form->EditMode);
  EXPECT_EQ(form->Text(kCertVal), "000003");
  EXPECT_EQ(form->Text(kCause1aVal), "");
  EXPECT_EQ(form->Caption, "Add Certificates: TESTBAT.DBF");
  EXPECT_EQ(form->Panels[2], "Adding Record 3");
  EXPECT_EQ(form->WorkRecord.flags, 0);
  EXPECT_TRUE(form->Label(kLine1bLabel).visible);
  EXPECT_EQ(form->Label(kDataYr).caption, "2003");

  // Typed and PgDn: stored without a question, and the next number in add mode without asking.
  TypeRequiredFields(*form, "000003");
  dialogs.texts.clear();
  Press(*form, vk::Next);
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002", "000003"}));
  EXPECT_EQ(form->Text(kCertVal), "000004");
  EXPECT_EQ(form->Panels[2], "Adding Record 4");
  // PgDn on the blank new one: its stage finds the required fields blank and says so once.
  Press(*form, vk::Next);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Some Required Fields Do Not Have A Value,\nCurrent record will not be saved."}));
  EXPECT_EQ(form->Text(kCertVal), "000004");
}

TEST_F(NavTest, AfterCertificate999999TheNewNumberIs000001AndAnEmptyBatchStartsThere) {
  Batch({"000001", "999999"});
  auto form = ShownForm();
  Press(*form, vk::Next, kCtrlKey);
  dialogs.answers["No More Records."] = {mrYes};
  Press(*form, vk::Next);
  EXPECT_EQ(form->Text(kCertVal), "000001");
  EXPECT_FALSE(form->EditMode);
  form->Close();

  host.CloseBatch();
  ASSERT_TRUE(host.OpenBatch("EMPTYBA.DBF"));
  auto empty = ShownForm();
  EXPECT_FALSE(empty->EditMode);
  EXPECT_EQ(empty->Text(kCertVal), "000001");
  TypeRequiredFields(*empty, "000001");
  Press(*empty, vk::Next);
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001"}));
  EXPECT_EQ(empty->Text(kCertVal), "000002");
}

TEST_F(NavTest, PageDownInAddModeSwitchesToEditOnTheNextNumberAndKeepsAddingAcrossAGap) {
  // 000123 typed when 000124 is stored: edit mode, on 000124 as stored (its own flags).
  Batch({"000100", "000124"});
  CertRecord stored = Row(*host.main, "000124");
  stored.flags = static_cast<int32_t>(kCertContinuedIb | kCertProcessed);
  ASSERT_EQ(host.main->Update(stored, "000124"), 0);
  auto form = ShownForm();
  Press(*form, vk::Next);
  dialogs.answers["No More Records."] = {mrYes};
  Press(*form, vk::Next);
  ASSERT_FALSE(form->EditMode);
  TypeRequiredFields(*form, "000123");
  Press(*form, vk::Next);
  EXPECT_TRUE(form->EditMode);
  EXPECT_EQ(form->Text(kCertVal), "000124");
  EXPECT_EQ(form->Text(kCause1aVal), "LINE 000124");
  EXPECT_FALSE(form->Label(kLine1bLabel).visible);  // the stored flags, not those of a new one
  EXPECT_EQ(form->Panels[2], "Record 3 of 3");
  // Nothing was written to 000124 by the move.
  EXPECT_EQ(Row(*host.main, "000124").flags, stored.flags);

  // With 000130 next instead: add mode goes on with 000124.
  host.CloseBatch();
  ASSERT_TRUE(host.OpenBatch("GAPBATC.DBF"));
  Append(Certificate("000100"));
  Append(Certificate("000130"));
  auto gap = ShownForm();
  Press(*gap, vk::Next);
  Press(*gap, vk::Next);
  ASSERT_FALSE(gap->EditMode);
  TypeRequiredFields(*gap, "000123");
  Press(*gap, vk::Next);
  EXPECT_FALSE(gap->EditMode);
  EXPECT_EQ(gap->Text(kCertVal), "000124");
  EXPECT_EQ(gap->Caption, "Add Certificates: GAPBATC.DBF");
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000100", "000123", "000130"}));
}

TEST_F(NavTest, FirstAndLastOnAnEmptyBatchOnlySaySoAndKeepWhatWasTyped) {
  ASSERT_TRUE(host.OpenBatch());
  auto form = ShownForm();
  ASSERT_FALSE(form->EditMode);
  TypeText(*form, kCause1aVal, "STILL HERE");
  dialogs.answers["Data Has Changed"] = {mrNo};
  Press(*form, vk::Prior, kCtrlKey);
  Press(*form, vk::Next, kCtrlKey);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?", "You are at the first certificate.",
                                                     "Data Has Changed,\nDo You Want To Save It?", "No More Records"}));
  EXPECT_FALSE(form->EditMode);
  EXPECT_EQ(form->Text(kCause1aVal), "STILL HERE");
  EXPECT_EQ(form->Text(kCertVal), "000001");
  EXPECT_EQ(host.main->Count(kCountLive), 0);
}

TEST_F(NavTest, LastInAddModeKeepsAddModeAndItsStagePassesTheCertificateToTheSave) {
  Batch({"000001", "000002"});
  auto form = ShownForm();
  Press(*form, vk::Next);
  dialogs.answers["No More Records."] = {mrYes};
  Press(*form, vk::Next);
  ASSERT_FALSE(form->EditMode);
  dialogs.texts.clear();
  dialogs.answers["Duplicate certificate number"] = {mrYes};
  Press(*form, vk::Next, kCtrlKey);
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_FALSE(form->EditMode);
  EXPECT_EQ(form->Caption, "Add Certificates: TESTBAT.DBF");
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Duplicate certificate number. Do you want to overwrite the existing record."}));
  // First in add mode goes back to edit mode.
  Press(*form, vk::Prior, kCtrlKey);
  EXPECT_TRUE(form->EditMode);
  EXPECT_EQ(form->Caption, "Edit Certificates: TESTBAT.DBF");
  EXPECT_EQ(form->Text(kCertVal), "000001");
}

TEST_F(NavTest, OnAOneCertificateFormThePageKeysSaveAndClose) {
  Batch({"000001", "000002", "000003"});
  for (int key : {vk::Prior, vk::Next}) {
    TEditBrowseCert form(host, "000002", true);
    form.SetEditMode(*host.main);
    form.ShowNonBlocking();
    TypeText(form, kCause1aVal, key == vk::Prior ? "UP" : "DOWN");
    dialogs.answers["Data Has Changed"] = {mrYes};
    Press(form, key);
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(Line("000002"), key == vk::Prior ? "UP" : "DOWN");
  }
  EXPECT_EQ(dialogs.Count("Data Has Changed,\nDo You Want To Save It?"), 2);
}

// ---- the faults of the page keys ---------------------------------------------------------------

TEST_F(NavTest, PageUpWritesOnlyThroughTheSave) {
  // No to the duplicate question: the other certificate stays as it is, and so does the form.
  Batch({"000001", "000002", "000003"});
  auto form = ShownForm();
  Press(*form, vk::Next, kCtrlKey);
  TypeText(*form, kCertVal, "000001");
  dialogs.answers["Data Has Changed"] = {mrYes};
  dialogs.answers["Duplicate certificate number"] = {mrNo};
  Press(*form, vk::Prior);
  EXPECT_EQ(Line("000001"), "LINE 000001");
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002", "000003"}));
  EXPECT_EQ(form->Text(kCertVal), "000001");  // still what was typed, for the coder to mend
  EXPECT_EQ(form->Text(kCause1aVal), "LINE 000003");

  // After an add-mode append the new certificate keeps the flags it was stored with.
  auto adding = ShownForm();
  Press(*adding, vk::Next, kCtrlKey);
  dialogs.answers["No More Records."] = {mrYes};
  Press(*adding, vk::Next);
  ASSERT_FALSE(adding->EditMode);
  TypeRequiredFields(*adding, "000004");
  adding->Model().Label(kLine1bLabel).visible = false;  // line Ib continues line Ia
  Press(*adding, vk::Prior);
  EXPECT_TRUE(Row(*host.main, "000004").HasFlag(kCertContinuedIb));
  EXPECT_TRUE(Row(*host.main, "000004").HasFlag(kCertEdited));
  EXPECT_TRUE(adding->EditMode);
  EXPECT_EQ(adding->Text(kCertVal), "000003");
  Press(*adding, vk::Next);
  EXPECT_FALSE(adding->Label(kLine1bLabel).visible);
  EXPECT_TRUE(Row(*host.main, "000004").HasFlag(kCertContinuedIb));
}

TEST_F(NavTest, PageUpInAddModeOnABatchThatWasEmptyStoresTheCertificate) {
  ASSERT_TRUE(host.OpenBatch());
  auto form = ShownForm();
  ASSERT_FALSE(form->EditMode);
  ASSERT_EQ(form->RecordTotal, 0);
  // The first certificate typed: stored, and the form closes (there is nothing before it).
  TypeRequiredFields(*form, "000001");
  Press(*form, vk::Prior);
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001"}));
  EXPECT_TRUE(form->Closed());

  // Two certificates added after the form opened on the empty batch: PgUp on the third moves
  // back to the second, with the third stored.
  host.CloseBatch();
  ASSERT_TRUE(host.OpenBatch("ADDMORE.DBF"));
  auto more = ShownForm();
  for (const char* number : {"000001", "000002"}) {
    TypeRequiredFields(*more, number);
    Press(*more, vk::Next);
  }
  ASSERT_EQ(more->RecordTotal, 0);  // the count last shown, which the appends did not refresh
  TypeRequiredFields(*more, "000003");
  Press(*more, vk::Prior);
  EXPECT_FALSE(more->Closed());
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002", "000003"}));
  EXPECT_EQ(more->Text(kCertVal), "000002");
  EXPECT_TRUE(more->EditMode);
}

TEST_F(NavTest, TheQuickSaveStoresANewCertificateAndMovesARenumberedOne) {
  Batch({"000001", "000002", "000003"});
  // Add mode, Yes to the change question: Ctrl+PgUp stores the new certificate.
  auto form = ShownForm();
  Press(*form, vk::Next, kCtrlKey);
  dialogs.answers["No More Records."] = {mrYes};
  Press(*form, vk::Next);
  TypeRequiredFields(*form, "000004");
  dialogs.answers["Data Has Changed"] = {mrYes};
  Press(*form, vk::Prior, kCtrlKey);
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002", "000003", "000004"}));
  EXPECT_EQ(form->Text(kCertVal), "000001");

  // Edit mode, the number changed to a stored one: the duplicate question, and Yes moves the
  // certificate (its old row goes).
  TypeText(*form, kCertVal, "000003");
  dialogs.texts.clear();
  dialogs.answers["Duplicate certificate number"] = {mrYes};
  Press(*form, vk::Next, kCtrlKey);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?", "Duplicate certificate number. Do you want to overwrite the existing record."}));
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000002", "000003", "000004"}));
  EXPECT_EQ(Line("000003"), "LINE 000001");
  EXPECT_EQ(form->Text(kCertVal), "000004");

  // No to the duplicate question: nothing written, and the form stays on what was typed.
  TypeText(*form, kCertVal, "000002");
  dialogs.answers["Duplicate certificate number"] = {mrNo};
  Press(*form, vk::Prior, kCtrlKey);
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000002", "000003", "000004"}));
  EXPECT_EQ(Line("000002"), "LINE 000002");
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->Text(kSexVal), "M");  // certificate 000004 as typed
}


TEST_F(NavTest, ACertificateWithoutItsSixDigitNumberIsNeverWritten) {
  Batch({"000001", "000002"});
  auto form = ShownForm();
  Press(*form, vk::Next);
  TypeText(*form, kCause1aVal, "NO NUMBER");
  form->Model().SetText(kCertVal, "");  // blank, and not left (no exit check runs on it)
  dialogs.answers["Data Has Changed"] = {mrYes};
  dialogs.answers["Duplicate certificate number"] = {mrYes};
  Press(*form, vk::Prior, kCtrlKey);
  // A blank key would find the first certificate: nothing is written, the form stays.
  EXPECT_EQ(dialogs.texts.back(), "Certificate  could not be written to " + host.main->TablePath().string() + ".");
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002"}));
  EXPECT_EQ(Line("000001"), "LINE 000001");
  EXPECT_EQ(Line("000002"), "LINE 000002");
  EXPECT_EQ(form->Text(kCause1aVal), "NO NUMBER");
}
}  // namespace
}  // namespace plox
