// The certificate form's save over small batches: the change question, renumbering, add mode with
// its next number, duplicates, the required fields, the save flags one by one, and refused writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/base/strfuns.h"
#include "common/platform/write_faults.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {
namespace {

using cert_testing::Certificate;
using cert_testing::CertFormTest;
using cert_testing::TypeRequiredFields;
using cert_testing::TypeText;

class SaveTest : public CertFormTest {
 protected:
  // A batch with a gap in its numbers.
  void GapBatch() {
    ASSERT_TRUE(host.OpenBatch());
    Append(Certificate("000001", "CARDIAC ARREST"));
    Append(Certificate("000002", "PNEUMONIA"));
    Append(Certificate("000005", "SEPSIS"));
  }
  // The form in edit mode on its first certificate, as the command shows it.
  std::unique_ptr<TEditBrowseCert> EditForm() {
    auto form = std::make_unique<TEditBrowseCert>(host);
    form->SetEditMode(*host.main);
    form->FormShow();
    return form;
  }
  // A key that leaves the record: the save flag, then the save with the focused control.
  static void SaveKey(TEditBrowseCert& form) {
    form.SaveByKey = true;
    form.StateSpecValExit(form.Model().ActiveControl());
  }
  std::vector<std::string> Numbers() {
    std::vector<std::string> numbers;
    for (const CertRecord& r : Rows(*host.main)) numbers.push_back(trim_right(r.certNumber.View()));
    return numbers;
  }
  CertRecord Row(const std::string& number) {
    CertRecord r;
    EXPECT_EQ(host.main->Seek(r, number), 0) << number;
    return r;
  }
};

TEST_F(SaveTest, AnUnchangedCertificateIsNeitherAskedAboutNorWritten) {
  GapBatch();
  auto form = EditForm();
  ASSERT_EQ(form->Text(kCertVal), "000001");
  SaveKey(*form);
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_FALSE(Row("000001").HasFlag(kCertEdited));
  EXPECT_FALSE(form->SaveByKey);
  EXPECT_TRUE(form->SaveQuiet);
}

TEST_F(SaveTest, AChangedCauseLineIsSavedOnYesAndDroppedOnNo) {
  GapBatch();
  auto form = EditForm();
  TypeText(*form, kCause1aVal, "ACUTE MYOCARDIAL INFARCTION");
  dialogs.answers["Data Has Changed"] = {mrYes};
  SaveKey(*form);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  CertRecord saved = Row("000001");
  EXPECT_EQ(trim_right(saved.lines[0].text.View()), "ACUTE MYOCARDIAL INFARCTION");
  EXPECT_TRUE(saved.HasFlag(kCertEdited));
  EXPECT_EQ(form->Text(kCause1aVal), "ACUTE MYOCARDIAL INFARCTION");  // the form stays on it
  EXPECT_EQ(host.menuStates.back(), 0);

  auto again = EditForm();
  TypeText(*again, kCause1aVal, "SOMETHING ELSE");
  dialogs.answers.clear();
  dialogs.answers["Data Has Changed"] = {mrNo};
  SaveKey(*again);
  EXPECT_EQ(trim_right(Row("000001").lines[0].text.View()), "ACUTE MYOCARDIAL INFARCTION");
  EXPECT_EQ(again->WorkRecord.lines[0].text.View(), again->LoadedRecord.lines[0].text.View());
}

TEST_F(SaveTest, RenumberingToANumberInUseAsksTwiceAndMovesTheCertificateOnYes) {
  GapBatch();
  auto form = EditForm();
  TypeText(*form, kCertVal, "000002");
  dialogs.answers["Data Has Changed"] = {mrYes, mrYes};
  dialogs.answers["Duplicate certificate number"] = {mrNo, mrYes};
  SaveKey(*form);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?", "Duplicate certificate number. Do you want to overwrite the existing record."}));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000001", "000002", "000005"}));
  EXPECT_EQ(trim_right(Row("000002").lines[0].text.View()), "PNEUMONIA");  // No wrote nothing

  SaveKey(*form);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000002", "000005"}));
  EXPECT_EQ(trim_right(Row("000002").lines[0].text.View()), "CARDIAC ARREST");
}

TEST_F(SaveTest, RenumberingToAFreeNumberAppendsItAndDeletesTheOldRow) {
  GapBatch();
  auto form = EditForm();
  TypeText(*form, kCertVal, "000003");
  dialogs.answers["Data Has Changed"] = {mrYes};
  SaveKey(*form);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000002", "000003", "000005"}));
  EXPECT_EQ(trim_right(Row("000003").lines[0].text.View()), "CARDIAC ARREST");
}

TEST_F(SaveTest, AnAgeCodeLeftAloneAndADateOfDeathTypedIntoABlankOneAreNoChange) {
  GapBatch();
  auto form = EditForm();
  CertRecord coded = Certificate("000001", "CARDIAC ARREST");
  coded.age = "1045";  // a handed-in record with its age code
  form->RecordToControls(coded);
  SaveKey(*form);
  EXPECT_TRUE(dialogs.texts.empty());

  CertRecord undated = Certificate("000001", "CARDIAC ARREST");
  undated.dateOfDeath.Clear();
  form->RecordToControls(undated);
  TypeText(*form, kDODVal, "0514");
  SaveKey(*form);
  EXPECT_TRUE(dialogs.texts.empty());
  // Another change to the age is one.
  TypeText(*form, kAgeVal, "46");
  form->AgeFromCode = false;
  dialogs.answers["Data Has Changed"] = {mrNo};
  SaveKey(*form);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
}

TEST_F(SaveTest, AddingWithPageDownAppendsWithoutAQuestionAndOffersTheNextNumber) {
  GapBatch();
  auto form = EditForm();
  // The last certificate is processed, written and rejected: the next one starts without those.
  CertRecord last = Row("000005");
  last.flags = static_cast<int32_t>(kCertProcessed | kCertWritten10N | kCertRejected);
  ASSERT_EQ(host.main->Update(last, "000005"), 0);
  form->EditMode = false;
  form->ClearControls();
  TypeRequiredFields(*form, "000006");
  TypeText(*form, kCause1aVal, "STROKE");
  form->WorkRecord.flags = 0;
  form->Model().Label(kLine1bLabel).visible = false;  // line Ib continues line Ia
  form->AddNext = true;
  SaveKey(*form);
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000001", "000002", "000005", "000006"}));
  CertRecord added = Row("000006");
  EXPECT_EQ(trim_right(added.lines[0].text.View()), "STROKE");
  EXPECT_EQ(static_cast<uint32_t>(added.flags), kCertContinuedIb | kCertEdited);
  // The next number, blank fields, every line label shown again.
  EXPECT_EQ(form->Text(kCertVal), "000007");
  EXPECT_EQ(form->Text(kCause1aVal), "");
  EXPECT_TRUE(form->Model().Label(kLine1bLabel).visible);
  EXPECT_FALSE(form->Model().Label(kIncLbl).visible);
  EXPECT_EQ(form->WorkRecord.flags, 0);
  EXPECT_FALSE(form->EditMode);
  EXPECT_EQ(form->Panels[2], "Adding Record 5");
}

TEST_F(SaveTest, AfterCertificate999999TheNextNumberIs000001) {
  ASSERT_TRUE(host.OpenBatch());
  Append(Certificate("999998"));
  TEditBrowseCert form(host);
  form.EditMode = false;
  form.ClearControls();
  TypeRequiredFields(form, "999999");
  form.MainFile = host.main.get();
  form.AddNext = true;
  SaveKey(form);
  EXPECT_EQ(form.Text(kCertVal), "000001");
}

TEST_F(SaveTest, EscOnABlankNewCertificateAsksAndClosesWithoutWritingOnNo) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  form.FormShow();
  ASSERT_FALSE(form.EditMode);
  ASSERT_EQ(form.Text(kCertVal), "000001");
  dialogs.answers["Data Has Changed"] = {mrNo};
  form.ClosingByEsc = true;
  form.StateSpecValExit(kCertVal);
  // The required fields are missing: Esc in add mode reports them first.
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Some Required Fields Do Not Have A Value,\nCurrent record will not be saved."}));
  EXPECT_FALSE(form.Closed());

  TypeRequiredFields(form, "000001");
  dialogs.texts.clear();
  form.SaveQuiet = false;
  form.StateSpecValExit(kCertVal);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(host.main->Count(kCountLive), 0);
  EXPECT_TRUE(form.ClosingByEsc);  // never cleared
}

TEST_F(SaveTest, AddingANumberInUseAsksAndOverwritesOnYesKeepingTheCertificateShown) {
  GapBatch();
  auto form = EditForm();
  form->EditMode = false;
  form->ClearControls();
  TypeRequiredFields(*form, "000002");
  TypeText(*form, kCause1aVal, "STROKE");
  dialogs.answers["Duplicate certificate number"] = {mrYes};
  SaveKey(*form);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Duplicate certificate number. Do you want to overwrite the existing record."}));
  EXPECT_EQ(trim_right(Row("000002").lines[0].text.View()), "STROKE");
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->Text(kCause1aVal), "STROKE");

  // Overwriting silently (the additional-information screen closing in add mode): no question,
  // and the flag is gone after the pass.
  TypeText(*form, kCause1aVal, "STROKE AGAIN");
  dialogs.texts.clear();
  form->OverwriteSilently = true;
  SaveKey(*form);
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_EQ(trim_right(Row("000002").lines[0].text.View()), "STROKE AGAIN");
  EXPECT_FALSE(form->OverwriteSilently);
}

TEST_F(SaveTest, TheMissingFieldsMessageIsShownOncePerKey) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  form.FormShow();
  ASSERT_FALSE(form.EditMode);
  TypeText(form, kSexVal, "F");  // no date of death, age or unit
  form.AddNext = true;
  SaveKey(form);
  EXPECT_EQ(dialogs.Count("Some Required Fields Do Not Have A Value,\nCurrent record will not be saved."), 1);
  EXPECT_TRUE(form.RequiredMessageShown);
  EXPECT_FALSE(form.RequiredOk);
  // The general path within the same key, once a pass has ended, stays silent.
  form.AddNext = false;
  form.SaveQuiet = true;
  SaveKey(form);
  EXPECT_EQ(dialogs.Count("Some Required Fields Do Not Have A Value,\nCurrent record will not be saved."), 1);
  // The next key (the key handler clears SaveQuiet when it completes a key) shows it again.
  form.SaveQuiet = false;
  SaveKey(form);
  EXPECT_EQ(dialogs.Count("Some Required Fields Do Not Have A Value,\nCurrent record will not be saved."), 2);
  EXPECT_EQ(host.main->Count(kCountLive), 0);
}

TEST_F(SaveTest, TheSaveFlagsOneByOne) {
  GapBatch();
  {
    // Neither SaveByKey nor ClosingByEsc: leaving the last field saves nothing.
    auto form = EditForm();
    TypeText(*form, kCause1aVal, "CHANGED");
    form->StateSpecValExit(kStateSpecVal);
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(form->LastExitedField, "StateSpecVal");
  }
  {
    // SkipFieldChecks: the save does nothing, whatever the keys asked.
    auto form = EditForm();
    TypeText(*form, kCause1aVal, "CHANGED");
    form->SkipFieldChecks = true;
    SaveKey(*form);
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_TRUE(form->SaveByKey);
  }
  {
    // ClosingByEsc: the focused field's exit handler runs first.
    auto form = EditForm();
    int exits = 0;
    form->Model().Control(kCause1aVal).onExit = [&] { ++exits; };
    form->Model().SetFocus(kCause1aVal);
    form->ClosingByEsc = true;
    form->StateSpecValExit(kCause1aVal);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(form->ClosingByEsc);
  }
  {
    // CloseAfterSave on the general path: the form closes instead of saving.
    auto form = EditForm();
    TypeText(*form, kCause1aVal, "CHANGED");
    form->CloseAfterSave = true;
    SaveKey(*form);
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(form->CloseAfterSave);
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(trim_right(Row("000001").lines[0].text.View()), "CARDIAC ARREST");
  }
  {
    // CloseAfterSave on the add-next path: saved, no next number offered.
    auto form = EditForm();
    form->EditMode = false;
    form->ClearControls();
    TypeRequiredFields(*form, "000009");
    form->AddNext = true;
    form->CloseAfterSave = true;
    SaveKey(*form);
    EXPECT_EQ(Numbers().back(), "000009");
    EXPECT_EQ(form->Text(kCertVal), "000009");
    EXPECT_FALSE(form->CloseAfterSave);
  }
}

TEST_F(SaveTest, AnEditModeFormWithoutCountedCertificatesOrOnTheAIScreenWritesNothing) {
  GapBatch();
  for (bool aiScreen : {false, true}) {
    auto form = EditForm();
    TypeText(*form, kCause1aVal, "CHANGED");
    if (aiScreen) form->AIScreen = true;
    else form->RecordTotal = 0;
    dialogs.answers["Data Has Changed"] = {mrYes};
    SaveKey(*form);
    EXPECT_EQ(trim_right(Row("000001").lines[0].text.View()), "CARDIAC ARREST") << aiScreen;
  }
}

TEST_F(SaveTest, ARefusedWriteIsReportedAndTheFormStaysOnTheCertificate) {
  GapBatch();
  host.coderStatActive = true;
  auto form = EditForm();
  TypeText(*form, kCause1aVal, "CHANGED");
  const std::string path = host.main->TablePath().string();
  EXPECT_EQ(host.main->Close(), 0);  // the table refuses every write now
  dialogs.answers["Data Has Changed"] = {mrYes};
  SaveKey(*form);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?",
                                                     "Certificate 000001 could not be written to " + path + "."}));
  EXPECT_TRUE(form->SaveFailed);
  EXPECT_EQ(form->Text(kCause1aVal), "CHANGED");
  EXPECT_EQ(form->Period()->CoderPeriodCount, 0);  // nothing saved, nothing counted

  // In add mode the next number is not offered either.
  dialogs.texts.clear();
  form->EditMode = false;
  form->ClearControls();
  TypeRequiredFields(*form, "000010");
  form->AddNext = true;
  SaveKey(*form);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Certificate 000010 could not be written to " + path + "."}));
  EXPECT_EQ(form->Text(kCertVal), "000010");
}

// Every road of the save through the table (a rewrite, a renumbering onto a number in use and
// onto a free one, an addition) on a drive that fills at its first write, and with each of its
// writes failing once in turn: a save that could not write everything says so and keeps the
// certificate on screen; one that says nothing has left the batch as an unfailed save does.
TEST_F(SaveTest, ASaveThatCannotWriteEverythingSaysSo) {
  struct Case {
    const char* what;
    std::function<void(TEditBrowseCert&)> type;
  };
  const Case cases[] = {
      {"a changed line", [](TEditBrowseCert& f) { TypeText(f, kCause1aVal, "CHANGED"); }},
      {"renumbered onto a number in use", [](TEditBrowseCert& f) { TypeText(f, kCertVal, "000002"); }},
      {"renumbered onto a free number", [](TEditBrowseCert& f) { TypeText(f, kCertVal, "000003"); }},
      {"a new certificate",
       [](TEditBrowseCert& f) {
         f.EditMode = false;
         f.ClearControls();
         TypeRequiredFields(f, "000006");
         f.AddNext = true;
       }},
  };
  // The batch as a reopening finds it: numbers, every row (deleted ones too) and line Ia of each.
  struct Stored {
    std::vector<std::string> numbers;
    long allRows = 0;
    std::vector<std::string> lines;
  };
  int batches = 0;
  // One save over a fresh batch with `arm` armed around it; whether it said it failed.
  const auto save = [&](const Case& c, const std::function<void()>& arm, Stored* stored, bool* closed) {
    char name[24];
    std::snprintf(name, sizeof name, "SWP%04d.DBF", ++batches);
    EXPECT_TRUE(host.OpenBatch(name));
    Append(Certificate("000001", "CARDIAC ARREST"));
    Append(Certificate("000002", "PNEUMONIA"));
    Append(Certificate("000005", "SEPSIS"));
    EXPECT_EQ(host.main->Flush(), 0);
    const std::string path = host.main->TablePath().string();
    bool reported = false;
    {
      auto form = EditForm();
      c.type(*form);
      dialogs.texts.clear();
      dialogs.answers["Data Has Changed"] = {mrYes};
      dialogs.answers["Duplicate certificate number"] = {mrYes};
      arm();
      SaveKey(*form);
      DisarmWriteFaults();
      for (const std::string& text : dialogs.texts) {
        reported = reported || (text.starts_with("Certificate ") && text.ends_with(" could not be written to " + path + "."));
      }
      EXPECT_EQ(form->SaveFailed, reported) << c.what;
    }
    *closed = host.CloseBatch();
    TVorelFile again(host.code, name, dir.path(), kMainFile);
    *stored = Stored{CertFormTest::Numbers(again), again.Count(kCountAll), {}};
    for (const CertRecord& r : Rows(again)) stored->lines.push_back(trim_right(r.lines[0].text.View()));
    EXPECT_EQ(again.Close(), 0);
    return reported;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stored unfailed;
    bool closed = false;
    unsigned long long points = 0;
    ASSERT_FALSE(save(c, [] { CountWriteCalls(); }, &unfailed, &closed));
    points = WriteCallsSeen();
    ASSERT_TRUE(closed);
    ASSERT_GT(points, 0u);

    Stored stored;
    EXPECT_TRUE(save(c, [] { ArmWriteFault(1, WriteFaultMode::kFullDrive); }, &stored, &closed))
        << "a full drive, and the save said nothing";
    for (unsigned long long n = 1; n <= points; ++n) {
      if (save(c, [n] { ArmWriteFault(n); }, &stored, &closed)) continue;
      EXPECT_TRUE(closed) << "write " << n << " failed, the save said nothing and the batch did not close whole";
      const std::string what = "write " + std::to_string(n) + " failed, the save said nothing, and the batch";
      EXPECT_EQ(stored.numbers, unfailed.numbers) << what;
      EXPECT_EQ(stored.allRows, unfailed.allRows) << what;
      EXPECT_EQ(stored.lines, unfailed.lines) << what;
    }
  }
}

TEST_F(SaveTest, SavedCertificatesCountForTheWorkPeriodWhileCoderStatisticsAreOn) {
  GapBatch();
  for (bool on : {false, true}) {
    host.coderStatActive = on;
    auto form = EditForm();
    TypeText(*form, kCause1aVal, on ? "COUNTED" : "NOT COUNTED");
    dialogs.answers["Data Has Changed"] = {mrYes};
    SaveKey(*form);
    EXPECT_EQ(form->Period()->CoderPeriodCount, on ? 1 : 0);
  }
}

TEST_F(SaveTest, RequiredFieldsOfANotStartedCertificateAndOfOneWithOnlyTheAge) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  form.ClearControls();
  TypeText(form, kCertVal, "000001");
  TypeText(form, kSexVal, "U");
  EXPECT_FALSE(form.CheckRequiredFields());
  EXPECT_EQ(form.Text(kSexVal), "");
  EXPECT_EQ(form.Text(kDODVal), "  /  ");

  // Sex and age filled in (the empty date of death, which has the focus, keeps it when left).
  form.Model().SetText(kSexVal, "U");
  form.Model().SetText(kAgeVal, "50");
  EXPECT_FALSE(form.CheckRequiredFields());
  EXPECT_EQ(form.Text(kSexVal), "U");  // nothing emptied
  EXPECT_EQ(form.Text(kAgeVal), "50");

  TypeText(form, kDODVal, "0101");
  TypeText(form, kUnitVal, "YEARS");
  EXPECT_TRUE(form.CheckRequiredFields());
  EXPECT_FALSE(form.SkipFieldChecks);
  EXPECT_FALSE(form.AddNext);
}

}  // namespace
}  // namespace plox
