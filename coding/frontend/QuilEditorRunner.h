// How the coding front end's commands open the editor without depending on the toolkit: the
// mode, the file, the caption's text and the additional-information colour of the viewer go in;
// whether the editor opened its file and whether it closed with save come back. The program
// installs the editor's window; without one the editor does not open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plox::quil {

struct TEditorRequest {
  int mode = 0;
  std::string fileName;
  std::string caption;  // followed by the file's full name
  int32_t aiBackgroundColor = 0;
};

struct TEditorResult {
  bool opened = false;
  bool saved = false;
};

TEditorResult RunEditor(const TEditorRequest& request);

using EditorRunner = std::function<TEditorResult(const TEditorRequest&)>;
// Installs the editor's window; an empty runner goes back to an editor that does not open.
void SetEditorRunner(EditorRunner runner);

}  // namespace plox::quil
