#include "coding/frontend/clsCodeGrid.h"

#include <cctype>

#include "coding/frontend/clsQuilEdit.h"
#include "common/base/Utilfuns.h"

namespace plox::quil {

namespace {

constexpr char kDeleteCharacter = 127;  // Ctrl+Backspace
constexpr char kBackspace = 8;
constexpr char kEnterKey = 13;
constexpr size_t kMaskPlaces = 6;

bool InGrid(int column, int row) {
  return column >= 0 && column < TCodeGrid::kColumns && row >= 0 && row < TCodeGrid::kRows;
}

}  // namespace

std::string CodeLineMask() { return std::string(kEditCodesWidth, 'c') + ";0; "; }

const std::string& TCodeGrid::Cell(int column, int row) const {
  static const std::string kEmpty;
  if (!InGrid(column, row)) return kEmpty;
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void TCodeGrid::SetCell(int column, int row, std::string_view text) {
  if (InGrid(column, row)) cells_[static_cast<size_t>(row)][static_cast<size_t>(column)] = std::string(text);
}

bool TCodeGrid::IsValidCellText(std::string_view text) {
  if (text.empty()) return true;
  const size_t start = text[0] == '&' ? 1 : 0;
  const size_t longest = start == 1 ? 6 : 5;
  if (text.size() < start + 3 || text.size() > longest) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[start]))) return false;
  for (size_t i = start + 1; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

bool TCodeGrid::valid_grid_cell(std::string_view text) {
  const bool valid = IsValidCellText(text);
  if (!valid && !gridInvalid_) ShowMessage(kInvalidIcdFormat);
  gridInvalid_ = !valid;
  return valid;
}

void TCodeGrid::FillGrid(TQuilEdit& model) {
  gridInvalid_ = false;
  model.CheckPartII();
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) SetCell(column, row, model.Cells().At(row, column));
  SaveGrid(model);
}

void TCodeGrid::SaveGrid(TQuilEdit& model) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) model.Cells().Set(row, column, Cell(column, row));
  model.BuildCodes();
}

void TCodeGrid::Enter() {
  column_ = 0;
  row_ = 0;
  gridMode_ = true;
  gridInvalid_ = false;
}

bool TCodeGrid::Exit(TQuilEdit& model) {
  if (!valid_grid_cell(Cell(column_, row_))) return false;
  SaveGrid(model);
  column_ = 7;
  row_ = 4;
  gridMode_ = false;
  return true;
}

bool TCodeGrid::SelectCell(int column, int row) {
  if (!InGrid(column, row)) return false;
  if (gridMode_ && !valid_grid_cell(Cell(column_, row_))) return false;
  column_ = column;
  row_ = row;
  return true;
}

void TCodeGrid::SetEditText(TQuilEdit& model, std::string_view text) {
  SetCell(column_, row_, text);
  SaveGrid(model);
}

std::string TCodeGrid::EditMask() const { return replace_ ? std::string(kGridCellMask) : std::string(); }

GridKey TCodeGrid::KeyPress(TQuilEdit& model, char key) {
  const auto moved = [](bool done) { return done ? GridKey::kConsumed : GridKey::kRefused; };
  const auto nextLine = [&] { return moved(SelectCell(0, row_ == kPartIIRow ? 0 : row_ + 1)); };
  switch (key) {
    case kDeleteCharacter: {
      // Moving off the cell and back ends its editing.
      const int column = column_;
      const int row = row_;
      if (SelectCell(column == kColumns - 1 ? column - 1 : column + 1, row)) SelectCell(column, row);
      return GridKey::kConsumed;
    }
    case kBackspace:
      return GridKey::kPass;
    case kEnterKey:
      if (column_ < kColumns - 1) return moved(SelectCell(column_ + 1, row_));
      if (row_ == kPartIIRow) return GridKey::kFocusNext;
      return moved(SelectCell(0, row_ + 1));
    case '*':
      return moved(SelectCell(0, kPartIIRow));
    case '/':
      return nextLine();
    case ';':
      if (column_ < kColumns - 1) return moved(SelectCell(column_ + 1, row_));
      return nextLine();
    default: {
      std::string text = Cell(column_, row_);
      if (!replace_ || text.size() < kMaskPlaces) {
        text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(key))));
        SetEditText(model, text);
      }
      return GridKey::kType;
    }
  }
}

void TCodeGrid::ClearGridRow(int row) {
  if (row < 0 || row >= kRows) return;
  for (std::string& cell : cells_[static_cast<size_t>(row)]) cell.clear();
}

void TCodeGrid::DeleteGridRow(int row) {
  if (row < 0 || row >= kRows) return;
  for (int r = row; r < kPartIIRow; ++r) cells_[static_cast<size_t>(r)] = cells_[static_cast<size_t>(r) + 1];
  ClearGridRow(kPartIIRow);
}

int TCodeGrid::FindEmptyRowBelow(int row) const {
  for (int r = kPartIIRow; r > row; --r) {
    bool empty = true;
    for (const std::string& cell : cells_[static_cast<size_t>(r)]) empty = empty && cell.empty();
    if (empty) return r;
  }
  return -1;
}

bool TCodeGrid::InsertGridRow(TQuilEdit& model, int row) {
  if (row < 0 || row >= kRows) return false;
  if (row == kPartIIRow) {
    ShowMessage(kCannotInsertInPartII);
    return false;
  }
  const int empty = FindEmptyRowBelow(row);
  if (empty < 0) {
    ShowMessage(kNoRoomToInsert);
    return false;
  }
  for (int r = empty; r > row; --r) cells_[static_cast<size_t>(r)] = cells_[static_cast<size_t>(r) - 1];
  for (std::string& cell : cells_[static_cast<size_t>(row)]) cell = " ";
  SaveGrid(model);
  return true;
}

void TCodeGrid::DeleteGridCell() {
  auto& line = cells_[static_cast<size_t>(row_)];
  for (int c = column_; c < kColumns - 1; ++c) line[static_cast<size_t>(c)] = line[static_cast<size_t>(c) + 1];
  line[kColumns - 1].clear();
}

void TCodeGrid::ClearCurrentCell(TQuilEdit& model) {
  SetCell(column_, row_, "");
  model.Cells().Set(row_, column_, "");
}

const char* TCodeGrid::ToggleTypingMode() {
  replace_ = !replace_;
  return TypingModeText();
}

}  // namespace plox::quil
