// The error prompt of the rejects and additional-information modes: the message naming the
// lines in error, the certificate form opened beside the question, editing, going on, Cancel,
// and the progress form hidden while the coder answers.
#include <gtest/gtest.h>

#include <string>

#include "common/base/ProgressDialog.h"
#include "common/base/ProgressView.h"
#include "entry/literal/process_test_support.h"

namespace plox::testing_support {
namespace {

class PromptTest : public ProcessTest {
 protected:
  PromptTest() { coder.CertificateForms = &forms; }

  static void Uncoded(int group, int code, int slots) {
    line_group& g = line_groups[static_cast<size_t>(group)];
    g.text = " X ";
    g.line_code = code;
    for (int i = 0; i < slots; ++i) {
      g.slots[static_cast<size_t>(i)].term = "QUAX" + std::to_string(i);
      g.slots[static_cast<size_t>(i)].ern = "999999";
    }
  }
  std::string Message() {
    LineNotes notes;
    notes.fill(-1);
    if (!coder.FindErrorLines(notes)) return "(none)";
    std::string m = TProcessCoder::ErrorLinesText(notes);
    if (TProcessCoder::InjuryHasError()) m += "Error in Injury Description.\n\n";
    return m;
  }

  TProcessCoder coder;
  FakeCertificateForms forms;
};

TEST_F(PromptTest, TheMessageNamesEachLineInError) {
  Uncoded(0, 0, 1);
  Uncoded(2, 2, 1);
  injury_slots[0].term = "WOBBLE";
  injury_slots[0].ern = "999999";
  EXPECT_EQ(Message(), "Error in line Ia.\n\nError in line Ic.\n\nError in Injury Description.\n\n");

  reset_working_state();
  Uncoded(1, 1, 2);
  EXPECT_EQ(Message(), "Error in line Ib.\n\nError in line Ib.\n\n");

  reset_working_state();
  Uncoded(0, 0, 3);
  Uncoded(9, 9, 3);
  EXPECT_EQ(Message(), "Error in line Ia.\n\nError in line Ia.\n\nError in line Ia.\n\nError in Part II.\n\n"
                       "Error in Part II.\n\n");  // at most five notes

  // Part II filed under line code 4 is named as Part II too.
  reset_working_state();
  Uncoded(4, 4, 1);
  EXPECT_EQ(Message(), "Error in Part II.\n\n");

  reset_working_state();
  Uncoded(0, 0, 1);
  line_groups[0].slots[0].term = "108748&772";  // a code with its modifier
  EXPECT_EQ(Message(), "(none)");
  line_groups[0].slots[0].ern = "EXTERN";
  EXPECT_EQ(Message(), "Error in line Ia.\n\n");

  // Only the injury description in error: no line note.
  reset_working_state();
  injury_slots[1].term = "WOBBLE";
  injury_slots[1].ern = "EXTERN";
  EXPECT_EQ(Message(), "Error in Injury Description.\n\n");
}

TEST_F(PromptTest, ModeZeroNeverPrompts) {
  Code(coder, MakeCertificate("000001", {"QUAXITIS"}), kProcessAll);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(forms.events.empty());
}

TEST_F(PromptTest, NoGoesOnWithTheRecordAsCoded) {
  dialogs.Plan(mrNo);
  const CertRecord in = MakeCertificate("000001", {"PNEUMONIA", "QUAXITIS"});
  work_record = in;
  EXPECT_EQ(coder.ProcessRecord(nullptr, nullptr, false, false, kProcessRejects), 0);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].text, "Error in line Ib.\n\nDo You Want To Edit The Certificate?");
  EXPECT_EQ(dialogs.requests[0].buttons, mbYes | mbNo | mbCancel);
  EXPECT_EQ(forms.events, (std::vector<std::string>{"open 000001", "show", "close"}));
  ASSERT_EQ(forms.requests.size(), 1u);
  EXPECT_FALSE(forms.requests[0].additionalInformation);
  EXPECT_EQ(forms.requests[0].record.lines[1].text, "QUAXITIS");
  EXPECT_EQ(Part1(work_record), "093870/QUAXITIS");
  EXPECT_FALSE(work_record.HasFlag(kCertRejected));  // the rejects pass leaves bit 0 to the recount
  EXPECT_TRUE(work_record.HasFlag(kCertProcessed));
}

TEST_F(PromptTest, CancelEndsTheRecordWithoutAssemblyOrFlags) {
  for (int mode : {kProcessRejects, kProcessAdditional}) {
    dialogs.Plan(mrCancel);
    CertRecord in = MakeCertificate("000001", {"QUAXITIS"});
    in.codedEntity = "OLD";
    in.flags = kCertEdited | kCertRejected;
    work_record = in;
    EXPECT_EQ(coder.ProcessRecord(nullptr, nullptr, false, false, mode), 1) << mode;
    EXPECT_EQ(work_record.codedEntity, "OLD") << mode;
    EXPECT_EQ(work_record.flags, static_cast<int32_t>(kCertEdited | kCertRejected)) << mode;
  }
  EXPECT_EQ(coder.TermsProcessed, 0);
}

TEST_F(PromptTest, YesEditsTheCertificateWhileTheCodedTextStaysThatOfTheCoding) {
  dialogs.Plan(mrYes);
  forms.edits.push_back([](CertRecord& r) { r.lines[1].text = "SEPSIS"; });
  work_record = MakeCertificate("000001", {"PNEUMONIA", "QUAXITIS"});
  EXPECT_EQ(coder.ProcessRecord(nullptr, nullptr, false, false, kProcessAdditional), 0);
  EXPECT_EQ(forms.events, (std::vector<std::string>{"open 000001", "show", "close", "open 000001", "modal"}));
  EXPECT_EQ(work_record.lines[1].text, "SEPSIS");
  EXPECT_EQ(Part1(work_record), "093870/QUAXITIS");
  EXPECT_FALSE(work_record.HasFlag(kCertEdited));
}

TEST_F(PromptTest, AnAdditionalInformationRowOpensItsOwnForm) {
  dialogs.Plan(mrYes);
  work_record = MakeCertificate("000007", {"QUAXITIS"});
  EXPECT_EQ(coder.ProcessRecord(nullptr, nullptr, false, true, kProcessAdditional), 0);
  EXPECT_EQ(forms.events, (std::vector<std::string>{"open AI 000007", "show", "close", "open AI 000007", "modal"}));
  for (const CertificateFormRequest& r : forms.requests) {
    EXPECT_TRUE(r.additionalInformation);
    EXPECT_EQ(r.captionSuffix, " - Additional Information");
  }
  EXPECT_EQ(coder.AIEditForm, nullptr);
  EXPECT_EQ(coder.EditForm, nullptr);
}

class PlainProgressView : public ProgressViewBase {};

// Notes whether the progress form is visible when the question is asked.
class WatchingDialogs : public FakeUserDialogs {
 public:
  int Ask(const DialogRequest& request) override {
    visibleAtQuestion.push_back(ProgressDlg() != nullptr && ProgressDlg()->Visible());
    return FakeUserDialogs::Ask(request);
  }
  std::vector<bool> visibleAtQuestion;
};

TEST_F(PromptTest, TheProgressFormIsHiddenWhileTheCoderAnswersAndShownAgain) {
  SetProgressViewFactory([] { return std::make_unique<PlainProgressView>(); });
  WatchingDialogs watching;
  {
    ScopedUserDialogs scoped(watching);
    TProgressDialog progress;
    ASSERT_TRUE(progress.Execute());
    ASSERT_NE(ProgressDlg(), nullptr);
    ASSERT_TRUE(ProgressDlg()->Visible());
    watching.Plan(mrNo);
    work_record = MakeCertificate("000001", {"QUAXITIS"});
    coder.ProcessRecord(nullptr, nullptr, false, false, kProcessRejects);
    EXPECT_EQ(watching.visibleAtQuestion, std::vector<bool>{false});
    EXPECT_TRUE(ProgressDlg()->Visible());
  }
  SetProgressViewFactory({});
}

}  // namespace
}  // namespace plox::testing_support
