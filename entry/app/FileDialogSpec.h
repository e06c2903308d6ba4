// The file dialogs of the main window as data: title, filter (DialogFilter.h), default extension.
#pragma once

#include <string>

#include "common/base/DialogFilter.h"

namespace plox {

struct TFileDialogSpec {
  std::string title;
  std::string filter;            // "ASCII File (*.e10)|*.e10|All Files (*.*)|*.*"
  std::string defaultExtension;  // without the dot
};

// The three dialogs that the main window owns for the commands.
TFileDialogSpec ImportDialogSpec();
TFileDialogSpec MergeDialogSpec();
TFileDialogSpec DeleteDialogSpec();

}  // namespace plox
