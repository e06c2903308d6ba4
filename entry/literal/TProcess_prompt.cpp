// The error prompt of the rejects and additional-information modes: a certificate that still has
// uncoded terms is shown in the certificate form, a confirmation box names the lines in error and
// asks whether to edit it; the coder may edit, go on, or cancel the run.
#include <cstdio>
#include <string>
#include <string_view>

#include "common/base/ProgressView.h"
#include "common/base/ProgressDialog.h"
#include "common/base/UserDialogs.h"
#include "entry/literal/TProcess.h"

namespace plox {

namespace {

constexpr std::string_view kAdditionalCaption = " - Additional Information";

// An entity number with '&' and a three-digit modifier (NNNNNN&MMM) is coded.
bool IsCodeWithModifier(std::string_view term) { return term.size() == 10 && term[6] == '&'; }

CertificateFormRequest MakeRequest(bool aiRecord, TVorelFile* dataFile) {
  CertificateFormRequest r;
  r.additionalInformation = aiRecord;
  r.certNumber = work_record.certNumber.Str();
  r.record = work_record;
  r.dataFile = dataFile;
  if (aiRecord) r.captionSuffix = std::string(kAdditionalCaption);
  return r;
}

}  // namespace

bool TProcessCoder::PromptErrors(bool aiRecord, TVorelFile* dataFile) {
  LineNotes notes;
  notes.fill(-1);
  bool cancelled = false;
  Reject = FindErrorLines(notes);
  if (Reject) {
    std::string message = ErrorLinesText(notes);
    if (InjuryHasError()) message += "Error in Injury Description.\n\n";
    message += "Do You Want To Edit The Certificate?";
    const int answer = AskEditCertificate(aiRecord, dataFile, message);
    if (answer == mrYes) {
      EditCertificate(aiRecord, dataFile);
    } else if (answer == mrCancel) {
      cancelled = true;
    }
    if (IProgressView* progress = ProgressDlg(); progress != nullptr && !progress->Visible()) progress->Show();
  }
  return cancelled;
}

bool TProcessCoder::FindErrorLines(LineNotes& notes) {
  int taken = 0;
  bool any = false;
  for (const line_group& g : line_groups) {
    for (const term_slot& s : g.slots) {
      if (taken >= kLineNoteCount) break;
      const bool error = s.ern == kExternErn || (s.ern == kNotFoundErn && !IsCodeWithModifier(s.term.View()));
      if (!error) continue;
      notes[static_cast<size_t>(taken++)] = g.line_code;
      any = true;
    }
    if (taken >= kLineNoteCount) break;
  }
  if (!any) {
    for (const term_slot& s : injury_slots)
      if (s.Uncoded()) return true;
  }
  return any;
}

std::string TProcessCoder::ErrorLinesText(const LineNotes& notes) {
  std::string text;
  for (int32_t note : notes) {
    if (note == -1) continue;
    // Part II is filed under line code 9, or under 4 when it was coded as a line of its own in
    // the joined pass; either way there is no line "Ie".
    if (note > 3) {
      text += "Error in Part II.\n\n";
    } else {
      char line[40];
      std::snprintf(line, sizeof line, "Error in line I%c.\n\n", static_cast<char>('a' + note));
      text += line;
    }
  }
  return text;
}

bool TProcessCoder::InjuryHasError() {
  for (const term_slot& s : injury_slots)
    if (!s.term.Empty() && s.Uncoded()) return true;
  return false;
}

int TProcessCoder::AskEditCertificate(bool aiRecord, TVorelFile* dataFile, const std::string& message) {
  std::unique_ptr<ICertificateForm>& form = aiRecord ? AIEditForm : EditForm;
  if (CertificateForms != nullptr) form = CertificateForms->OpenCertificateForm(MakeRequest(aiRecord, dataFile));
  if (IProgressView* progress = ProgressDlg(); progress != nullptr && progress->Visible()) progress->Hide();
  if (form) form->ShowNonBlocking();

  DialogRequest request;
  request.type = DlgType::Confirmation;
  request.text = message;
  request.buttons = mbYes | mbNo | mbCancel;
  request.defaultResult = mrYes;
  request.escapeResult = mrCancel;
  const int answer = UserDialogs().Ask(request);

  if (form) {
    form->Close();
    form.reset();
  }
  return answer;
}

void TProcessCoder::EditCertificate(bool aiRecord, TVorelFile* dataFile) {
  if (CertificateForms == nullptr) return;
  std::unique_ptr<ICertificateForm> form = CertificateForms->OpenCertificateForm(MakeRequest(aiRecord, dataFile));
  if (!form) return;
  form->ShowModal();
  work_record = form->EditedRecord();
}

}  // namespace plox
