// Tools > Illegibles: the list (Check) and the edit scan (Edit) of the certificates whose texts
// the coder marked unreadable.
#include <memory>
#include <set>
#include <string>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/access.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsListings.h"
#include "entry/tools/clsScanForms.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

namespace {

// Both searches are needed: UNINTELLIGIBLE does not contain ILLEGIBLE, so the first would miss it.
// The match is case-sensitive and finds the word anywhere in the text.
bool Holds(std::string_view text) {
  return text.find("ILLEGIBLE") != std::string_view::npos || text.find("UNINTELLIGIBLE") != std::string_view::npos;
}

std::string Trimmed(std::string_view text) { return trim(text); }

// The batch's additional-information file when it is open.
TVorelFile* OpenAIFile(IToolHost& host) {
  // A closed file counts as none, so callers need only test the pointer for null.
  TVorelFile* ai = host.AIFile();
  return ai != nullptr && ai->IsOpen() ? ai : nullptr;
}

}  // namespace

// Durations count as well as causes: one marked duration makes the certificate a hit even when its
// cause texts are readable.
bool HasIllegibles(const CertRecord& record) {
  for (const CauseLine& line : record.lines) {
    if (Holds(line.text.View()) || Holds(line.duration.View())) return true;
  }
  return Holds(record.injuryDescription.View());
}

std::string CertificateBlock(const CertRecord& record, const char* suffix) {
  std::string block = Format("\nCERTIFICATE: %s%s\n", record.certNumber.c_str(), suffix);
  for (int i = 0; i < 4; ++i) block += Format("    I%c: %s\n", 'A' + i, Trimmed(record.lines[i].text.View()).c_str());
  block += Format("    II: %s\n", Trimmed(record.lines[4].text.View()).c_str());
  block += Format("   INJ: %s\n", Trimmed(record.injuryDescription.View()).c_str());
  block += "DURATIONS\n";
  for (int i = 0; i < 4; ++i) block += Format("    I%c: %s\n", 'A' + i, Trimmed(record.lines[i].duration.View()).c_str());
  return block;
}

bool TListings::CheckIllegibles(bool showReport) { return Illegibles(false, showReport); }
bool TListings::EditIllegibles(bool showReport) { return Illegibles(true, showReport); }

// Walks the main file, then the additional-information file, into one report. True means that
// there were hits and the report was saved; no open batch, a failed report, a confirmed cancel or
// no hits give false.
bool TListings::Illegibles(bool edit, bool showReport) {
  TVorelFile* main = host_.MainFile();
  if (main == nullptr || !main->IsOpen()) return false;
  const std::string batch = host_.CurrentFileName();
  TListingReport report(ReportPath(batch, ".EIL"));
  if (!report.Open()) return false;
  if (edit) {
    report.Write(Format("ILLEGIBLES AFTER EDIT OF %s\n", batch.c_str()));
    open_dict_table();
  } else {
    report.Write(Format("ILLEGIBLES FOR SHIPMENT %s\n", batch.c_str()));
    report.Write("   ('Parent' records are shown first then AI)\n");
  }

  int hits = 0;
  CertRecord record;
  CertRecord spare;
  TVorelFile* ai = OpenAIFile(host_);
  IScanFormFactory* forms = edit ? host_.CertificateForms() : nullptr;
  // Numbers that a form gave a hit: the walk passes over them, so that a certificate moved
  // further up is not offered again.
  std::set<std::string> renumbered;

  // The operator corrects one hit in its form; the walk goes on above the hit's own number.
  auto offer = [&](TListingPass& pass, CertRecord& hit, TVorelFile& file, bool additional) {
    const std::string number = trim_right(hit.certNumber.View());
    pass.ResumeAbove(number);
    if (forms == nullptr) return;
    if (!additional) host_.HandOverRecord() = hit;
    std::unique_ptr<IScanForm> form = forms->OpenScanForm(number);
    form->SetEditMode(file);
    if (additional) {
      // The form gets the parent row's position, or 0 when the main file lacks the number. Reading
      // into spare leaves the hit untouched.
      const long parent = main->Seek(spare, number) == 0 ? main->Position() : 0;
      form->ShowRecordPosition(parent, true);
      form->MakeAIScreen(host_.AIBackgroundColor());
      host_.SetMenuState(5);
    }
    form->ShowModal();
    const std::string now = form->CertNumber();
    // A hit moved from 000120 to 000300 is remembered as 000300, which the walk has yet to reach.
    // One moved down to 000050 is already behind it.
    if (!now.empty() && now != number) renumbered.insert(now);
    form.reset();
    // The form takes a handed-over record only in add mode; a later form must not find this one.
    host_.HandOverRecord().Clear();
  };

  {
    TListingPass pass(*main, edit ? kEditIllegiblesCaption : kCheckIllegiblesCaption, kScanCancelQuestion);
    const bool ended = pass.Run(record, [&](CertRecord& r) {
      const std::string number = trim_right(r.certNumber.View());
      if (renumbered.count(number) != 0) return;
      // A number also found in the additional-information file is left to the second pass, which
      // judges that record instead, so the certificate is not listed twice.
      if (ai != nullptr && ai->Seek(spare, r.certNumber.View()) == 0) return;
      if (!HasIllegibles(r)) return;
      ++hits;
      // The block is written after the form closes, so this copy keeps the texts as they were
      // before any correction.
      const CertRecord asRead = r;
      if (edit) offer(pass, r, *main, false);
      report.Write(CertificateBlock(asRead));
    });
    // Closing saves the hits found so far; the second pass and the viewer are skipped.
    if (!ended) {
      report.Close();
      return false;
    }
  }
  if (ai != nullptr) {
    if (edit) open_dict_table();
    // Numbers given out in the main pass must not hide additional-information records that bear
    // the same number.
    renumbered.clear();
    TListingPass pass(*ai, edit ? kEditIllegiblesCaption : kCheckAIIllegiblesCaption, kScanCancelQuestion);
    const bool ended = pass.Run(record, [&](CertRecord& r) {
      if (renumbered.count(trim_right(r.certNumber.View())) != 0) return;
      if (!HasIllegibles(r)) return;
      ++hits;
      const CertRecord asRead = r;
      if (edit) offer(pass, r, *ai, true);
      report.Write(CertificateBlock(asRead, "(AI)"));
    });
    if (!ended) {
      report.Close();
      return false;
    }
  }

  if (hits == 0) report.Write(std::string("\n") + kNoIllegiblesText);
  // Must come before the viewer, because the report gets its final name only on closing.
  if (!report.Close()) return false;
  if (hits == 0) {
    ShowMessage(kNoIllegiblesText);
    return false;
  }
  if (showReport) {
    ShowInReportViewer(report.Path());
  } else if (edit) {
    ShowMessage(kIllegiblesDoneText);
  }
  return true;
}

}  // namespace plox
