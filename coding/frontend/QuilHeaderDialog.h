// How the controller runs the header information dialog of an input file without depending on
// the toolkit: it hands over the dialog's fields (THeaderFields, with the state lists the picker
// read from States03.txt of the table folder) and the table folder; the program installs the
// dialog's form. Without an installed form (batch mode, logic tests) the dialog answers Cancel at
// once.
#pragma once

#include <functional>
#include <string>

namespace plox::quil {

// The dialog's fields, as typed (each is cut to its width when a line is made of them).
struct TQuilHeaderFields {
  std::string dataYear;     // 4
  std::string stateCode;    // 2, alpha
  std::string coderStatus;  // 1
  std::string lot;          // 4
  std::string section;      // 1
  std::string shipment;     // 3
  bool operator==(const TQuilHeaderFields&) const = default;
};

class THeaderFields;

struct QuilHeaderDialogRequest {
  THeaderFields* header = nullptr;  // shown, and on OK the operator's values
  std::string tablePath;            // the controller's table folder
};

// mrOk when the operator confirmed the fields, else mrCancel.
int RunQuilHeaderDialog(const QuilHeaderDialogRequest& request);

using QuilHeaderDialogRunner = std::function<int(const QuilHeaderDialogRequest&)>;
// Installs the form; an empty runner goes back to answering Cancel.
void SetQuilHeaderDialogRunner(QuilHeaderDialogRunner runner);

}  // namespace plox::quil
