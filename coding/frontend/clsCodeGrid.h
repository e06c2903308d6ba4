// The code grid of the QUIL editor without a toolkit: the ICD-10 check of a cell, the row and
// cell operations, the grid's character keys and the typing mode that the code line, the UC field
// and the grid's cells follow. The grid's cells, its current cell and its flags belong to the
// editor form, which the grid reaches through ICodeGridHost; messages go through the user-dialog
// seam.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "coding/frontend/clsQuilEdit.h"

namespace plox::quil {

inline constexpr const char* kInvalidIcdFormat = "Invalid ICD-10 format";
inline constexpr const char* kCannotInsertInPartII = "Cannot Insert Row in Part II.";
inline constexpr const char* kNoRoomToInsert = "No room to insert row.";
inline constexpr const char* kReplaceMode = "Replace";
inline constexpr const char* kInsertMode = "Insert";
inline constexpr const char* kGridCellMask = ">CCCCCC;0; ";
inline constexpr int kPartIIRow = kCodeRows - 1;

// The grid's cells: [row][column], rows 0 to 4 the cause lines Ia to Ie, row 5 Part II.
using CodeGridCells = std::array<std::array<std::string, kCodeColumns>, kCodeRows>;

// The ICD-10 form of a cell: empty (or blanks), or a letter and two to four digits, with or
// without a leading '&'.
bool IsValidGridCellText(std::string_view text);

// Row and cell operations on the cells.
void ClearGridRow(CodeGridCells& cells, int row);
// The rows below move up by one; Part II is emptied (on Part II only Part II is emptied).
void DeleteGridRow(CodeGridCells& cells, int row);
// The highest row from Part II up to row + 1 whose cells are all empty; -1 for none.
int FindEmptyRowBelow(const CodeGridCells& cells, int row);
// The rows from `row` to the empty row found below move down; `row` gets a blank in each cell.
// False after its message ("Cannot Insert Row in Part II.", "No room to insert row.") when
// nothing could be inserted.
bool InsertGridRow(CodeGridCells& cells, int row);
// The cell becomes empty, the cells to its right move one left.
void DeleteGridCell(CodeGridCells& cells, int column, int row);

// What the grid needs of the form it lies on.
class ICodeGridHost {
 public:
  virtual ~ICodeGridHost() = default;
  virtual CodeGridCells& GridCells() = 0;
  virtual int GridColumn() const = 0;
  virtual int GridRow() const = 0;
  virtual void SetGridCell(int column, int row) = 0;
  virtual bool GridMode() const = 0;
  virtual bool GridInvalid() const = 0;
  virtual void SetGridInvalid(bool on) = 0;
  // The grid into the model's cells and the code text, which the code line shows.
  virtual void SaveGrid() = 0;
  // The focus to the control after the grid.
  virtual void FocusAfterGrid() = 0;
};

// What a character key in the grid did.
enum class GridKey {
  kConsumed,  // taken; the current cell may have moved
  kTyped,     // the (upper-cased) character went into the cell, or Backspace took one out
  kFocusNext, // Enter in the last cell of Part II: the focus went on to the next control
  kRefused,   // a move that the cell check refused
};

class TCodeGrid {
 public:
  explicit TCodeGrid(ICodeGridHost& host) : host_(host) {}

  // The check with its message, shown only while the grid is not already invalid.
  bool valid_grid_cell(std::string_view text) const;
  // A move to another cell; in grid mode refused (the grid then invalid) while the cell being
  // left fails its check.
  bool SelectCell(int column, int row);
  // A character key on the current cell. A typed character goes into the cell (at its end,
  // within the six places of the mask in Replace mode) and the code text follows at once.
  GridKey KeyPress(char key);

  // The typing mode (the Insert key); answers the status panel's text.
  const char* ToggleTypingMode();
  void SetReplaceMode(bool on) { replace_ = on; }
  bool ReplaceMode() const { return replace_; }
  const char* TypingModeText() const { return replace_ ? kReplaceMode : kInsertMode; }
  // The cell editor's mask in the typing mode; empty for none.
  std::string EditMask() const { return replace_ ? std::string(kGridCellMask) : std::string(); }

 private:
  GridKey MoveTo(int column, int row) { return SelectCell(column, row) ? GridKey::kConsumed : GridKey::kRefused; }

  ICodeGridHost& host_;
  bool replace_ = true;
};

}  // namespace plox::quil
