// The certificate form and the spelling checker as the batch scans use them (the illegibles edit
// and the spelling scan): a one-certificate form opened by a scan, put in edit mode on one record
// file, shown modally or kept hidden behind the spelling checker's dialog; and the checker that
// returns a field's checked text and tells whether it had to show its dialog.
//
// The program's forms are the certificate entry form (TEditBrowseCert) over the program's
// ICertFormHost, and its checker is TSpellChk; tests give scripted ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plox {

class TVorelFile;
class TEditBrowseCert;
class ICertFormHost;
class ICertSpeller;

inline constexpr const char* kAIScreenCaptionSuffix = " - Additional Information";

class IScanForm {
 public:
  virtual ~IScanForm() = default;
  // Edit mode on the file's current record: the caption becomes "Edit Certificates: " and the
  // batch's file name, and the record's position is shown.
  virtual void SetEditMode(TVorelFile& file) = 0;
  // "Record " position " of " total in the status bar; with `recount` the total is read again.
  virtual void ShowRecordPosition(long position, bool recount) = 0;
  // The additional-information screen: the panel in `panelColor`, the form's additional-
  // information flag set and " - Additional Information" appended to its caption.
  virtual void MakeAIScreen(int32_t panelColor) = 0;
  virtual std::string Caption() const = 0;
  // Shows the form modally until the operator closes it; corrections are saved by the form.
  virtual void ShowModal() = 0;
  // The number of the certificate the form holds (after the operator's corrections).
  virtual std::string CertNumber() const = 0;
  virtual bool Visible() const = 0;
  virtual void Hide() = 0;
  // The entry form itself (the spelling checker's calling form); null for a form of tests.
  virtual TEditBrowseCert* EntryForm() = 0;
};

class IScanFormFactory {
 public:
  virtual ~IScanFormFactory() = default;
  // A form for the certificate number, flagged as opened by a scan, not yet shown.
  virtual std::unique_ptr<IScanForm> OpenScanForm(const std::string& certNumber) = 0;
};

class IScanSpeller {
 public:
  virtual ~IScanSpeller() = default;
  virtual bool CanSpell() = 0;
  // The checked text of one field (upper case, normalised, trimmed, with the operator's
  // corrections; within `width` characters). Mode 0 (the main file's pass) shows no dialog for a
  // form whose record has an additional-information record and puts "AIFlagIsTrue" into the
  // text in place of the unknown word; mode 1 always may.
  virtual std::string CheckText(IScanForm& form, const std::string& text, int mode, size_t width) = 0;
  // Whether the dialog was shown since the last call; the flag is cleared.
  virtual bool TakeDialogShown() = 0;
};

// The program's scan forms: certificate entry forms over `host`.
std::unique_ptr<IScanFormFactory> MakeEntryScanForms(ICertFormHost& host);
// The program's checker for the scans over its spelling checker (not owned; may be null: no
// speller).
std::unique_ptr<IScanSpeller> MakeScanSpeller(ICertSpeller* speller);

}  // namespace plox
