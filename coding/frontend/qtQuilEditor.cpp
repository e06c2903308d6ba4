/*
 * Registers a runner that builds a new editor for each request, shows it modally and reports
 * whether it opened and saved.
 */
#include "coding/frontend/qtQuilEditor.h"

#include "coding/frontend/QuilEditorRunner.h"
#include "coding/frontend/clsOmniView.h"
#include "coding/frontend/frmEditAllInput.h"

namespace plox::quil {

// The runner keeps the bare owner pointer, so a non-null owner must outlive its registration.
void InstallEditorForm(QWidget* owner) {
  SetEditorRunner([owner](const TEditorRequest& request) {
    TEditorResult result;
    TfrmEditAllInput editor(request.mode, request.fileName, owner);
    result.opened = editor.Opened();
    if (!result.opened) return result;
    editor.Form().SetCaption(request.caption + request.fileName);
    if (TQuilEdit* edit = editor.Form().Edit(); edit != nullptr && edit->Viewer() != nullptr)
      edit->Viewer()->backgroundColor = request.aiBackgroundColor;
    editor.ShowModal();
    // Read after the modal loop ends, before the editor is destroyed.
    result.saved = editor.Saved();
    return result;
  });
}

void RemoveEditorForm() { SetEditorRunner({}); }

}  // namespace plox::quil
