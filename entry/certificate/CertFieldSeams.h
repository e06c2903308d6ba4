// What the certificate form's field checks ask of the program's long-lived forms: the code-list
// pickers and the spelling checker.
//
// A picker shows its list modally and stores nothing; the caller reads the selected line after
// the run and cuts from it the part its field takes (PickedCode). The certifier's box only
// informs: whatever its result, the field gets the record's certifier back.
//
// The spelling checker checks a whole text; afterwards ResultText holds the checked text, upper
// case and trimmed, which the caller puts into its field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plox {

class TEditBrowseCert;

enum class CertPickerKind {
  ActCode,    // activity code: the first character
  MOD,        // manner of death: the first character, a chosen "U" stored as "C"
  POI,        // place of injury (no field opens it)
  Unit,       // age unit: the whole line
  IfFemCode,  // pregnancy: the first character
  TobUse,     // tobacco use: the first character
  TransInj,   // transport injury: the first two characters
  Certifier,  // the certifier's box: nothing is read
  Aut,        // autopsy performed and findings: the first character
};

class ICertPickers {
 public:
  virtual ~ICertPickers() = default;
  // Runs the picker modally over the form: the selected line on OK, nothing on Cancel.
  virtual std::optional<std::string> RunPicker(CertPickerKind kind, TEditBrowseCert& form) = 0;
};

// The part of a selected line that the caller's field takes. A line whose code position holds a
// blank (the "Blank" lines) gives a blank code.
std::string PickedCode(CertPickerKind kind, std::string_view line);

class ICertSpeller {
 public:
  virtual ~ICertSpeller() = default;
  // A speller is available.
  virtual bool CanSpell() = 0;
  // Checks the text for the form; the dialog is allowed on a certificate that has an
  // additional-information record only when `dialogAllowed` is set. A correction never makes the
  // text longer than `maxLength` (the caller's field). False when the text is empty.
  virtual bool CheckText(const std::string& text, TEditBrowseCert& form, bool dialogAllowed, size_t maxLength) = 0;
  // The checked text of the last CheckText.
  virtual std::string ResultText() = 0;
  // Whether the dialog opened since the last call; the flag is cleared (the batch spelling scan
  // counts the fields that needed the operator).
  virtual bool TakeDialogShown() { return false; }
};

}  // namespace plox
