// The code-list pickers of the certificate form: one table of the nine pickers (their captions,
// their items exactly as the coders know them, their lifetime and where they open), and the
// program's ICertPickers over the windows that show them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/base/Utilfuns.h"
#include "entry/certificate/CertFieldSeams.h"
#include "entry/certificate/CertFormHost.h"

namespace plox {

struct CertPickerDef {
  CertPickerKind kind;
  const char* className;   // TfrmActCodeList, ...
  const char* globalName;  // frmActCodeList, ...
  const char* caption;
  std::vector<std::string> items;  // the "Blank" lines keep their leading blanks
  bool longLived;                  // made at start-up and kept; else made for each use
  bool atScreenCentre;             // opens at the centre of the screen, not over the form
};

// The nine pickers, the eight long-lived ones in the order the program makes them, then the
// age-unit picker.
const std::vector<CertPickerDef>& CertPickerTable();
const CertPickerDef& CertPicker(CertPickerKind kind);

// The certifier's box: no list, four lines of text and a visible OK button.
inline constexpr const char* kCertifierLabelD = "\"D\" for Certifying Physician";
inline constexpr const char* kCertifierLabelP = "\"P\" for Pronouncing && Certyfing Physician";
inline constexpr const char* kCertifierLabelM = "\"M\" for Medical Examiner/Coroner";
inline constexpr const char* kCertifierLabelOwn = "Or enter your own text";
inline constexpr const char* kCertifierOK = "&OK";

// Where a picker of `width` x `height` opens: centred over `over` (top = its top + half its
// height - half the picker's; left likewise), or at the centre of the screen.
Rect PickerPlacement(const CertPickerDef& picker, const Rect& over, int width, int height, ScreenSize screen);

// The windows of the pickers, as the program makes them.
class ICertPickerWindows {
 public:
  virtual ~ICertPickerWindows() = default;
  // Runs the picker modally placed over `over`: the selected line's index on OK, nothing on
  // Cancel. The certifier's box answers 0 for OK.
  virtual std::optional<int> Run(const CertPickerDef& picker, const Rect& over) = 0;
};

// The program's pickers: the list's selected line on OK (the certifier's box: an empty text),
// nothing on Cancel.
class TCertPickers : public ICertPickers {
 public:
  explicit TCertPickers(ICertPickerWindows& windows) : windows_(windows) {}
  std::optional<std::string> RunPicker(CertPickerKind kind, TEditBrowseCert& form) override;

 private:
  ICertPickerWindows& windows_;
};

}  // namespace plox
