// Installs the editor's window TfrmEditAllInput as the editor the main window's commands open.
#pragma once

class QWidget;

namespace plox::quil {

void InstallEditorForm(QWidget* owner);
void RemoveEditorForm();

}  // namespace plox::quil
