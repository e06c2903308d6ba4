// Tools > Spelling: every free-text field of every certificate through the spelling checker, each
// checked text stored back, and the certificates listed as they stand afterwards (.EPL).
#include <memory>
#include <string>

#include "common/base/ProgressDialog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/certificate/clsSpellChk.h"
#include "entry/literal/access.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsListings.h"
#include "entry/tools/clsScanForms.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

namespace {

// The checked fields in their order, with the widths they are stored back in.
enum class Checked { kCauseLine, kPlace, kInjury };
struct CheckedField {
  Checked kind;
  int line;  // the cause line (0 to 4)
  size_t width;
};
// `line` is read only for the cause lines; the place and the injury description carry a 0. The
// same width goes to the checker and cuts the text stored back.
constexpr CheckedField kCheckedFields[] = {
    {Checked::kCauseLine, 0, 120}, {Checked::kCauseLine, 1, 120}, {Checked::kCauseLine, 2, 120},
    {Checked::kCauseLine, 3, 120}, {Checked::kCauseLine, 4, 240}, {Checked::kPlace, 0, 50},
    {Checked::kInjury, 0, 250},
};

std::string FieldText(const CertRecord& r, const CheckedField& f) {
  switch (f.kind) {
    case Checked::kCauseLine: return r.lines[f.line].text.Str();
    case Checked::kPlace: return r.placeOfInjury.Str();
    case Checked::kInjury: return r.injuryDescription.Str();
  }
  return {};
}

void SetFieldText(CertRecord& r, const CheckedField& f, std::string_view text) {
  text = text.substr(0, f.width);
  switch (f.kind) {
    case Checked::kCauseLine: r.lines[f.line].text = text; break;
    case Checked::kPlace: r.placeOfInjury = text; break;
    case Checked::kInjury: r.injuryDescription = text; break;
  }
}

// Digits and blanks only, at least one character: "12 34" passes, "3A" does not. An empty text
// does not either, so an empty field still goes to the checker.
bool NumberText(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789 ") == std::string::npos;
}

// The operator's fields of one record of a pass: `mode` 0 in the main file's pass, 1 in the
// additional-information pass. Answers the fields for which the checker showed its dialog.
int CheckRecord(IToolHost& host, IScanSpeller& speller, IScanForm& form, TVorelFile& file, CertRecord& record, int mode) {
  // Counts the fields that brought up the dialog, not the texts changed: a field altered without
  // it is stored but not counted.
  int corrections = 0;
  bool causeLinesDeclined = false;
  for (const CheckedField& f : kCheckedFields) {
    const bool causeLine = f.kind == Checked::kCauseLine;
    if (causeLine && causeLinesDeclined) continue;
    const std::string text = trim(FieldText(record, f));
    if (NumberText(text) || text == "(" || text == ")") continue;
    const std::string checked = speller.CheckText(form, text, mode, f.width);
    // The marker comes inside the returned text, so the loop must move on before SetFieldText, or
    // the marker would be stored in the certificate.
    if (mode == 0 && checked.find(kAIFlagIsTrue) != std::string::npos) {
      // The checker declines a parent that has an additional-information record: its cause lines
      // stay as they are; the place and the injury description are still offered.
      if (causeLine) causeLinesDeclined = true;
      continue;
    }
    if (form.Visible()) form.Hide();
    if (!causeLine) {
      if (IProgressView* progress = ProgressDlg(); progress != nullptr && !progress->Visible()) progress->Show();
    }
    SetFieldText(record, f, checked);
    // Written after each checked field, not once per record; a later cancel does not take it back.
    // A failed write is reported and the loop goes on with the next field.
    if (file.Update(record, record.certNumber.View()) != 0) ShowMessage(TableNotWrittenText(file.TablePath()));
    if (speller.TakeDialogShown()) {
      ++corrections;
      if (!causeLine) host.SetMenuState(5);
    }
  }
  return corrections;
}

}  // namespace

// Runs the main file, then the additional-information file if it is open and has live records,
// into one report and one count. False means that no dialog was needed, that the main table, the
// speller or the forms are missing, that the report failed to open or close, or that the first
// pass did not reach its end.
bool TListings::CheckSpelling(bool showReport) {
  TVorelFile* main = host_.MainFile();
  IScanSpeller* speller = host_.Speller();
  IScanFormFactory* forms = host_.CertificateForms();
  if (main == nullptr || !main->IsOpen() || speller == nullptr || forms == nullptr) return false;
  const std::string batch = host_.CurrentFileName();
  TListingReport report(ReportPath(batch, ".EPL"));
  if (!report.Open()) return false;
  report.Write(Format("SPELL CHECK AFTER EDIT OF %s\n", batch.c_str()));
  open_dict_table();

  int corrections = 0;
  CertRecord record;
  CertRecord parent;
  {
    TListingPass pass(*main, kSpellingCaption, kScanCancelQuestion);
    const bool ended = pass.Run(record, [&](CertRecord& r) {
      std::unique_ptr<IScanForm> form = forms->OpenScanForm(trim_right(r.certNumber.View()));
      form->SetEditMode(*main);
      host_.SetMenuState(5);
      corrections += CheckRecord(host_, *speller, *form, *main, r, 0);
      report.Write(CertificateBlock(r));
    });
    if (!ended) {
      report.Close();
      return false;
    }
  }
  // Kept apart because `corrections` goes on counting in the second pass. With 0 in the main file
  // and 3 before the second pass is cancelled, the answer is false; with 2 and 3 it is true.
  const bool firstResult = corrections > 0;
  TVorelFile* ai = host_.AIFile();
  if (ai == nullptr || !ai->IsOpen() || ai->Count(kCountLive) == 0) {
    if (corrections == 0) report.Write(std::string("\n") + kNoSpellingErrorsText);
    if (!report.Close()) return false;
    if (corrections == 0) ShowMessage(kNoSpellingErrorsText);
    return firstResult;
  }

  report.Write(Format("\nAI SPELL CHECK AFTER EDIT OF %s\n", batch.c_str()));
  open_dict_table();
  {
    TListingPass pass(*ai, kAISpellingCaption, kScanCancelQuestion);
    const bool ended = pass.Run(record, [&](CertRecord& r) {
      const std::string number = trim_right(r.certNumber.View());
      std::unique_ptr<IScanForm> form = forms->OpenScanForm(number);
      form->SetEditMode(*ai);
      // The position shown is the parent certificate's in the main file, or 0 when Seek does not
      // find it. `parent` takes what Seek reads, so that `r`, the record under check, is not
      // overwritten.
      form->ShowRecordPosition(main->Seek(parent, number) == 0 ? main->Position() : 0, true);
      form->MakeAIScreen(host_.AIBackgroundColor());
      host_.SetMenuState(5);
      corrections += CheckRecord(host_, *speller, *form, *ai, r, 1);
      report.Write(CertificateBlock(r));
    });
    if (!ended) {
      report.Close();
      return firstResult;
    }
  }
  // Both passes must have stayed without a dialog for this text; one in the main file is enough to
  // leave it out.
  if (corrections == 0) report.Write(std::string("\n") + kNoSpellingErrorsText);
  if (!report.Close()) return false;
  if (corrections == 0) {
    ShowMessage(kNoSpellingErrorsText);
    return false;
  }
  if (showReport) {
    ShowInReportViewer(report.Path());
  } else {
    ShowMessage(kSpellingDoneText);
  }
  return true;
}

}  // namespace plox
