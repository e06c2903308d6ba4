// The code grid of the QUIL editor without a toolkit: 8 columns (positions on a line) by 6 rows
// (cause lines Ia to Ie, then Part II) of code texts, the current cell, the grid mode and the
// grid-invalid flag, the ICD-10 check of a cell, the row and cell operations, the grid's character
// keys and the typing mode that the code line, the UC field and the grid's cells follow. The
// grid is kept in step with the record model's code cells and code text (FillGrid, SaveGrid).
// Messages go through the user-dialog seam.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace plox::quil {

class TQuilEdit;

inline constexpr const char* kInvalidIcdFormat = "Invalid ICD-10 format";
inline constexpr const char* kCannotInsertInPartII = "Cannot Insert Row in Part II.";
inline constexpr const char* kNoRoomToInsert = "No room to insert row.";
inline constexpr const char* kReplaceMode = "Replace";
inline constexpr const char* kInsertMode = "Insert";
inline constexpr const char* kGridCellMask = ">CCCCCC;0; ";
inline constexpr const char* kUcMask = ">l9999;0; ";

// The fixed mask of the code line in overwrite typing: 120 'c' and ";0; ".
std::string CodeLineMask();

// What a character key in the grid does.
enum class GridKey {
  kConsumed,     // the key is taken; the current cell may have moved
  kPass,         // the cell's editor gets it (Backspace)
  kType,         // the (upper-cased) character goes into the cell
  kFocusNext,    // Enter in the last cell of Part II: the focus goes to the next control
  kRefused,      // a move the cell check refused
};

class TCodeGrid {
 public:
  static constexpr int kColumns = 8;
  static constexpr int kRows = 6;
  static constexpr int kPartIIRow = 5;

  const std::string& Cell(int column, int row) const;
  void SetCell(int column, int row, std::string_view text);
  int Column() const { return column_; }
  int Row() const { return row_; }
  bool GridMode() const { return gridMode_; }
  bool GridInvalid() const { return gridInvalid_; }
  void SetGridInvalid(bool on) { gridInvalid_ = on; }

  // The ICD-10 form of a cell: empty, or a letter and two to four digits, with or without a
  // leading '&'.
  static bool IsValidCellText(std::string_view text);
  // The check with its message, shown only while the grid is not already invalid; sets the
  // grid-invalid flag by the answer.
  bool valid_grid_cell(std::string_view text);

  // The grid and the model's codes.
  void FillGrid(TQuilEdit& model);
  void SaveGrid(TQuilEdit& model);

  // The grid events.
  void Enter();
  // True when the grid may be left (its cell valid); the code text is then written.
  bool Exit(TQuilEdit& model);
  // A move to another cell; in grid mode refused while the cell being left is invalid.
  bool SelectCell(int column, int row);
  // A change typed into the current cell.
  void SetEditText(TQuilEdit& model, std::string_view text);
  // The cell editor's mask for the typing mode.
  std::string EditMask() const;
  // A character key; a typed character is put into the current cell (at its end, within the
  // six places of the mask in Replace mode) and the code text follows.
  GridKey KeyPress(TQuilEdit& model, char key);

  // Row and cell operations.
  void ClearGridRow(int row);
  void DeleteGridRow(int row);
  // False after its message when nothing could be inserted.
  bool InsertGridRow(TQuilEdit& model, int row);
  // The highest row from Part II up to row + 1 whose cells are all empty; -1 for none.
  int FindEmptyRowBelow(int row) const;
  void DeleteGridCell();
  void ClearCurrentCell(TQuilEdit& model);  // Ctrl+W

  // The typing mode (Insert key): the status panel's text.
  const char* ToggleTypingMode();
  bool ReplaceMode() const { return replace_; }
  const char* TypingModeText() const { return replace_ ? kReplaceMode : kInsertMode; }
  // The masks of the code line and the UC field for the typing mode (empty: no mask).
  std::string CodeLineEditMask() const { return replace_ ? CodeLineMask() : std::string(); }
  std::string UcEditMask() const { return replace_ ? std::string(kUcMask) : std::string(); }

 private:
  std::array<std::array<std::string, kColumns>, kRows> cells_{};  // [row][column]
  int column_ = 7;
  int row_ = 4;
  bool gridMode_ = false;
  bool gridInvalid_ = false;
  bool replace_ = true;
};

}  // namespace plox::quil
