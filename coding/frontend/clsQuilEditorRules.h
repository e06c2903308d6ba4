// What the editor's files, its code grid and its field checks add to the editor form's rules:
// the form's hooks (the swap copy after every record save, the saves and merges of a close with
// save, the swap copies retired at every close, the grid's cell check, keys and row and cell
// operations, the typing mode) and the change, exit, enter and key handlers of the checked
// fields. Installed once per form; the rules live as long as the form's hooks.
#pragma once

#include <memory>

#include "coding/frontend/clsCodeGrid.h"
#include "coding/frontend/clsQuilEditorForm.h"

namespace plox::quil {

class TQuilEditorRules : public ICodeGridHost {
 public:
  explicit TQuilEditorRules(TQuilEditorForm& form) : form_(form), grid_(*this) {}

  TCodeGrid& Grid() { return grid_; }

  // ICodeGridHost over the form.
  CodeGridCells& GridCells() override { return form_.GridCells(); }
  int GridColumn() const override { return form_.GridColumn(); }
  int GridRow() const override { return form_.GridRow(); }
  void SetGridCell(int column, int row) override { form_.SetGridCell(column, row); }
  bool GridMode() const override { return form_.GridMode(); }
  bool GridInvalid() const override { return form_.GridInvalid(); }
  void SetGridInvalid(bool on) override { form_.SetGridInvalid(on); }
  void SaveGrid() override { form_.SaveGrid(); }
  void FocusAfterGrid() override;

  // The handlers of the fields.
  void CharFieldChange(EditorControl control);
  void UCValChange();
  void UCValExit();
  void InjuryFieldKeyDown(int key);
  void InjuryFieldEnter(EditorControl control);
  void InjuryFieldChange(EditorControl control);
  void InjuryFieldExit(EditorControl control);
  void CertValChange();
  void CertValExit();
  // The Insert key: the typing mode of the code line, the UC field and the grid's cells.
  void InsertBtnClick();

 private:
  TQuilEditorForm& form_;
  TCodeGrid grid_;
  bool settingField_ = false;  // a refused value being replaced runs the change handler again
};

// Creates the rules of the form and installs them into its hooks and control handlers.
std::shared_ptr<TQuilEditorRules> InstallEditorRules(TQuilEditorForm& form);

}  // namespace plox::quil
