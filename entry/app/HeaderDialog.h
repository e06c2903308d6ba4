// How the controller runs the header information dialog without depending on the toolkit: it
// hands over where the header is written and the program's current header copy; the program
// installs the dialog's form at start-up (InstallHeaderInfoDialog in dlgHeaderInfo.h). Without an
// installed form (batch mode, logic tests) the dialog answers Cancel at once.
#pragma once

#include <functional>
#include <string>

#include "common/base/clsHeaderInfo.h"
#include "common/tables/CertRecord.h"
#include "entry/app/clsHeaderChecks.h"

namespace plox {

struct HeaderDialogRequest {
  HeaderTarget target;                   // the main record file's header record and its .HDR rewrite
  HeaderRecord* currentHeader = nullptr;  // the program-wide current header copy (read and, on OK, written)
  THeaderInfo* info = nullptr;            // kept by the dialog, not read
  std::string tablePath;                  // the main window's TablePath copy (States03.txt)
  bool browse = false;                    // the program's commands always edit
};

// mrOk after the header was written, else mrCancel.
int RunHeaderInfoDialog(const HeaderDialogRequest& request);

using HeaderDialogRunner = std::function<int(const HeaderDialogRequest&)>;
// Installs the form; an empty runner goes back to answering Cancel.
void SetHeaderDialogRunner(HeaderDialogRunner runner);

}  // namespace plox
