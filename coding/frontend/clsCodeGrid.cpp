/*
 * Edits the grid of codes and steers the cursor through it. The free functions change the cells
 * they are given, while TCodeGrid keeps only its typing mode and reaches cells, cursor and invalid
 * mark through host_. KeyPress turns a character into a cell change or a move, and SelectCell
 * checks the cell being left before the cursor moves.
 */
#include "coding/frontend/clsCodeGrid.h"

#include <cctype>

#include "common/base/Utilfuns.h"

namespace plox::quil {

namespace {

constexpr char kDeleteCharacter = 127;  // Ctrl+Backspace
constexpr char kBackspace = 8;
constexpr char kEnterKey = 13;
constexpr size_t kMaskPlaces = 6;

bool InGrid(int column, int row) { return column >= 0 && column < kCodeColumns && row >= 0 && row < kCodeRows; }

// Does not check the range, so the position must already lie in the grid. Storage is by row first,
// the reverse of the argument order.
std::string& CellAt(CodeGridCells& cells, int column, int row) {
  return cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

}  // namespace

// Accepts an optional "&", one letter and two to four digits: "I10" and "&I2199" pass, "I1" is too
// short.
bool IsValidGridCellText(std::string_view text) {
  // A cell of blanks (a row inserted with Ctrl+Enter) is empty: the code text leaves it out.
  if (text.find_first_not_of(' ') == std::string_view::npos) return true;
  // text[0] exists here, because an empty text has already returned as valid.
  const size_t start = text[0] == '&' ? 1 : 0;
  const size_t longest = start == 1 ? 6 : 5;
  if (text.size() < start + 3 || text.size() > longest) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[start]))) return false;
  for (size_t i = start + 1; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

void ClearGridRow(CodeGridCells& cells, int row) {
  if (row < 0 || row >= kCodeRows) return;
  for (std::string& cell : cells[static_cast<size_t>(row)]) cell.clear();
}

void DeleteGridRow(CodeGridCells& cells, int row) {
  if (row < 0 || row >= kCodeRows) return;
  // Goes downwards so that each row is copied up before it is overwritten itself.
  for (int r = row; r < kPartIIRow; ++r) cells[static_cast<size_t>(r)] = cells[static_cast<size_t>(r) + 1];
  ClearGridRow(cells, kPartIIRow);
}

// Searches from the bottom up and returns the lowest empty row, or -1. A cell holding a blank
// counts as filled.
int FindEmptyRowBelow(const CodeGridCells& cells, int row) {
  for (int r = kPartIIRow; r > row && r >= 0; --r) {
    bool empty = true;
    for (const std::string& cell : cells[static_cast<size_t>(r)]) empty = empty && cell.empty();
    if (empty) return r;
  }
  return -1;
}

bool InsertGridRow(CodeGridCells& cells, int row) {
  if (row < 0 || row >= kCodeRows) return false;
  if (row == kPartIIRow) {
    ShowMessage(kCannotInsertInPartII);
    return false;
  }
  const int empty = FindEmptyRowBelow(cells, row);
  if (empty < 0) {
    ShowMessage(kNoRoomToInsert);
    return false;
  }
  // Goes upwards from the empty row so that nothing is lost: inserting at 1 with row 4 empty
  // copies 3 to 4, 2 to 3, then 1 to 2.
  for (int r = empty; r > row; --r) cells[static_cast<size_t>(r)] = cells[static_cast<size_t>(r) - 1];
  // A blank instead of an empty text keeps FindEmptyRowBelow from taking the new row as free room.
  for (std::string& cell : cells[static_cast<size_t>(row)]) cell = " ";
  return true;
}

void DeleteGridCell(CodeGridCells& cells, int column, int row) {
  if (!InGrid(column, row)) return;
  auto& line = cells[static_cast<size_t>(row)];
  for (int c = column; c < kCodeColumns - 1; ++c) line[static_cast<size_t>(c)] = line[static_cast<size_t>(c) + 1];
  line[kCodeColumns - 1].clear();
}

bool TCodeGrid::valid_grid_cell(std::string_view text) const {
  const bool valid = IsValidGridCellText(text);
  // The message appears only while the host is not yet marked invalid, so repeated tries to leave
  // a bad cell do not repeat it.
  if (!valid && !host_.GridInvalid()) ShowMessage(kInvalidIcdFormat);
  return valid;
}

bool TCodeGrid::SelectCell(int column, int row) {
  if (!InGrid(column, row)) return false;
  if (host_.GridMode()) {
    const bool valid = valid_grid_cell(CellAt(host_.GridCells(), host_.GridColumn(), host_.GridRow()));
    // Set only after the check, which reads the earlier mark to decide on its message.
    host_.SetGridInvalid(!valid);
    if (!valid) return false;
  }
  host_.SetGridCell(column, row);
  return true;
}

GridKey TCodeGrid::KeyPress(char key) {
  const int column = host_.GridColumn();
  const int row = host_.GridRow();
  const auto nextLine = [&] { return MoveTo(0, row == kPartIIRow ? 0 : row + 1); };
  switch (key) {
    // From the last column the step goes left, as SelectCell refuses a column outside the grid.
    case kDeleteCharacter:
      // Moving off the cell and back ends its editing.
      if (SelectCell(column == kCodeColumns - 1 ? column - 1 : column + 1, row)) SelectCell(column, row);
      return GridKey::kConsumed;
    case kBackspace: {
      std::string& cell = CellAt(host_.GridCells(), column, row);
      if (!cell.empty()) cell.pop_back();
      host_.SaveGrid();
      return GridKey::kTyped;
    }
    case kEnterKey:
      if (column < kCodeColumns - 1) return MoveTo(column + 1, row);
      if (row == kPartIIRow) {
        host_.FocusAfterGrid();
        return GridKey::kFocusNext;
      }
      return MoveTo(0, row + 1);
    case '*':
      return MoveTo(0, kPartIIRow);
    case '/':
      return nextLine();
    // Moves like Enter, but at the end of the Part II row it goes back to row 0 instead of leaving
    // the grid.
    case ';':
      if (column < kCodeColumns - 1) return MoveTo(column + 1, row);
      return nextLine();
    // The character is not checked here; SelectCell judges the format when the cell is left in
    // grid mode.
    default: {
      std::string& cell = CellAt(host_.GridCells(), column, row);
      if (!replace_ || cell.size() < kMaskPlaces)
        cell.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(key))));
      host_.SaveGrid();
      return GridKey::kTyped;
    }
  }
}

const char* TCodeGrid::ToggleTypingMode() {
  replace_ = !replace_;
  return TypingModeText();
}

}  // namespace plox::quil
