// The editor commands of the main window (Edit > VOREL Rejects, QUIL Rejects, All Input Records,
// Tools > Edit QC File) and File > New Input File, which opens the new file in the editor.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "coding/engine/quil_state.h"
#include "coding/frontend/QuilEditorRunner.h"
#include "coding/frontend/clsQuilCommands.h"
#include "coding/frontend/clsQuilEdit.h"
#include "common/base/Utilfuns.h"

namespace fs = std::filesystem;

namespace plox::quil {

namespace {

// The name with its kind (from the last '.') replaced, found in its folder in any letter case.
std::string WithKind(const std::string& name, const char* kind) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  const std::string base = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name : name.substr(0, dot);
  return ExistingFile(fs::path(base + kind)).string();
}

// False after its message when the file is missing or cannot be written.
bool CheckWritable(const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK | W_OK) == 0) return true;
  ShowMessage(kFileNotWritableMessage);
  return false;
}

}  // namespace

TEditorResult TQuilCommands::OpenEditor(int mode, const std::string& file, const char* caption, bool sort) {
  if (sort) controller_.SortInput(file);
  return RunEditor({mode, file, caption, controller_.AIBackgroundColor()});
}

void TQuilCommands::EditVORELRejMnuClick() {
  if (Running()) return;
  const std::string file = WithKind(controller_.CurrentFileName(), ".VRJ");
  if (!CheckWritable(file)) return;
  OpenEditor(kEditVorelRejects, file, "Edit Vorel Reject File - ", true);
  UpdateMenuState(kMenuStateFileOpen);
}

void TQuilCommands::EditQUILRejMnuClick() {
  if (Running()) return;
  const std::string file = WithKind(controller_.CurrentFileName(), ".QRJ");
  if (!CheckWritable(file)) return;
  const TEditorResult result = OpenEditor(kEditQuilRejects, file, "Edit QUIL Reject File - ", false);
  UpdateMenuState(kMenuStateFileOpen);
  if (result.saved) {
    // The edited rejects wait to be run again.
    window_.State().Menu().SetEnabled("ProcessMnu", true);
    window_.State().Menu().SetEnabled("ProcessQUILRejectsMnu", true);
    window_.StateChanged();
  }
}

void TQuilCommands::EditAllInputMnuClick() {
  if (Running()) return;
  const std::string file = controller_.CurrentFileName();
  if (!CheckWritable(file)) return;
  if (OpenEditor(kEditInput, file, "Edit .QIN File - ", true).opened) UpdateMenuState(kMenuStateFileOpen);
}

void TQuilCommands::ToolsEditQCFileMnuClick() {
  if (Running()) return;
  if (OpenEditor(kEditQc, controller_.CurrentFileName(), "Edit QC - .QIN File - ", false).opened)
    UpdateMenuState(kMenuStateFileOpen);
}

void TQuilCommands::FileNewMnuClick() {
  if (Running()) return;
  if (controller_.FileNew()) {
    ShowFileName(controller_.CurrentFileName());
    EditAllInputMnuClick();
    UpdateMenuState(kMenuStateFileOpen);
  } else if (controller_.CurrentFileName().empty()) {
    ShowFileName({});
    UpdateMenuState(kMenuStateNoFile);
  }
}

}  // namespace plox::quil
