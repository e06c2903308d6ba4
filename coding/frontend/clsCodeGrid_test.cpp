// The editor's code grid without a display: the cell check, the row and cell operations, the
// character keys and the typing mode, over a small host whose code text follows the grid through
// a record model.
#include "coding/frontend/clsCodeGrid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"

namespace plox::quil {
namespace {

// The grid's side of the editor form: the cells, the current cell, the flags, and the model's
// code text rebuilt from the cells.
class GridHost : public ICodeGridHost {
 public:
  CodeGridCells& GridCells() override { return cells; }
  int GridColumn() const override { return column; }
  int GridRow() const override { return row; }
  void SetGridCell(int c, int r) override {
    column = c;
    row = r;
  }
  bool GridMode() const override { return gridMode; }
  bool GridInvalid() const override { return gridInvalid; }
  void SetGridInvalid(bool on) override { gridInvalid = on; }
  void SaveGrid() override {
    for (int r = 0; r < kCodeRows; ++r)
      for (int c = 0; c < kCodeColumns; ++c) model->Cells().Set(r, c, cells[r][c]);
    model->BuildCodes();
  }
  void FocusAfterGrid() override { focusMoved = true; }

  CodeGridCells cells{};
  int column = 7, row = 4;
  bool gridMode = true, gridInvalid = false, focusMoved = false;
  TQuilEdit* model = nullptr;
};

class CodeGridTest : public ::testing::Test {
 protected:
  // A model over one record with the code text; the grid filled from its cells.
  void Show(const std::string& codes) {
    std::string line(261, ' ');
    line.replace(0, 12, "2010AB000001");
    line.replace(50, codes.size(), codes);
    const auto path = folder / "ABC1234.QIN";
    std::ofstream(path, std::ios::binary) << line << "\r\n";
    model = std::make_unique<TQuilEdit>(path.string(), kEditInput);
    ASSERT_TRUE(model->Loaded());
    model->CheckPartII();
    host = GridHost();
    host.model = model.get();
    for (int r = 0; r < kCodeRows; ++r)
      for (int c = 0; c < kCodeColumns; ++c) host.cells[r][c] = model->Cells().At(r, c);
    host.SetGridCell(0, 0);
  }
  // The rows as texts, cells joined by '|', trailing empty cells left out.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < kCodeRows; ++r) {
      std::string text;
      int last = -1;
      for (int c = 0; c < kCodeColumns; ++c)
        if (!host.cells[r][c].empty()) last = c;
      for (int c = 0; c <= last; ++c) text += (c ? "|" : "") + host.cells[r][c];
      rows.push_back(text);
    }
    return rows;
  }

  TestFolder folder;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
  std::unique_ptr<TQuilEdit> model;
  GridHost host;
};

TEST_F(CodeGridTest, CellCheckShowsItsMessageOnlyWhileTheGridIsValid) {
  struct Row {
    const char* text;
    bool valid;
  };
  for (const Row& row : {Row{"", true}, Row{" ", true}, Row{"I21", true}, Row{"I219", true}, Row{"&I219", true}, Row{"&I2190", true},
                         Row{"I2", false}, Row{"219", false}, Row{"I21A", false}, Row{"I21900", false},
                         Row{"&I21900", false}, Row{"&I2", false}, Row{"&&219", false}}) {
    SCOPED_TRACE(row.text);
    dialogs.requests.clear();
    GridHost plain;
    TCodeGrid grid(plain);
    EXPECT_EQ(grid.valid_grid_cell(row.text), row.valid);
    plain.gridInvalid = true;
    EXPECT_EQ(grid.valid_grid_cell(row.text), row.valid);  // no second message while invalid
    EXPECT_EQ(dialogs.Texts(), row.valid ? std::vector<std::string>{} : std::vector<std::string>{kInvalidIcdFormat});
  }
}

TEST_F(CodeGridTest, RowAndCellOperations) {
  Show("A419 J189/I219/K35//R54*E119 F03");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419|J189", "I219", "K35", "", "R54", "E119|F03"}));
  ASSERT_TRUE(InsertGridRow(host.cells, 1));  // line Id is empty: Ib and Ic move down
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419|J189", " | | | | | | | ", "I219", "K35", "R54", "E119|F03"}));
  host.SaveGrid();
  EXPECT_EQ(model->GetCodes(), "A419 J189//I219/K35/R54*E119 F03");  // the blank cells count as empty
  EXPECT_TRUE(dialogs.Texts().empty());

  Show("A419/I219/X59/Y09/R54");
  ASSERT_TRUE(InsertGridRow(host.cells, 1));  // Part II empty: line Ie moves into it
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419", " | | | | | | | ", "I219", "X59", "Y09", "R54"}));
  EXPECT_FALSE(InsertGridRow(host.cells, 0));
  EXPECT_FALSE(InsertGridRow(host.cells, kPartIIRow));
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{kNoRoomToInsert, kCannotInsertInPartII}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419", " | | | | | | | ", "I219", "X59", "Y09", "R54"}));

  Show("A419/I219/X59/Y09/R54*E119");
  DeleteGridRow(host.cells, 1);  // the lines below move up, Part II into line Ie
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419", "X59", "Y09", "R54", "E119", ""}));
  Show("A419*E119");
  DeleteGridRow(host.cells, kPartIIRow);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419", "", "", "", "", ""}));
  EXPECT_EQ(FindEmptyRowBelow(host.cells, 0), 5);
  EXPECT_EQ(FindEmptyRowBelow(host.cells, 5), -1);
  ClearGridRow(host.cells, 0);
  EXPECT_EQ(Rows()[0], "");

  Show("A419 B20 C30 D40");
  DeleteGridCell(host.cells, 1, 0);
  EXPECT_EQ(Rows()[0], "A419|C30|D40");
  DeleteGridCell(host.cells, 7, 0);
  EXPECT_EQ(Rows()[0], "A419|C30|D40");
}

TEST_F(CodeGridTest, CharacterKeys) {
  struct Row {
    int column, row;
    char key;
    GridKey result;
    int toColumn, toRow;
  };
  for (const Row& row : {Row{0, 0, '*', GridKey::kConsumed, 0, 5}, Row{3, 2, '*', GridKey::kConsumed, 0, 5},
                         Row{3, 5, '/', GridKey::kConsumed, 0, 0}, Row{3, 1, '/', GridKey::kConsumed, 0, 2},
                         Row{3, 1, ';', GridKey::kConsumed, 4, 1}, Row{7, 1, ';', GridKey::kConsumed, 0, 2},
                         Row{7, 5, ';', GridKey::kConsumed, 0, 0}, Row{2, 3, '\r', GridKey::kConsumed, 3, 3},
                         Row{7, 3, '\r', GridKey::kConsumed, 0, 4}, Row{7, 5, '\r', GridKey::kFocusNext, 7, 5},
                         Row{7, 2, '\x7f', GridKey::kConsumed, 7, 2}, Row{2, 2, '\x7f', GridKey::kConsumed, 2, 2}}) {
    SCOPED_TRACE(std::string(1, row.key) + " at " + std::to_string(row.column) + "," + std::to_string(row.row));
    Show("A419");
    TCodeGrid grid(host);
    host.SetGridCell(row.column, row.row);
    EXPECT_EQ(grid.KeyPress(row.key), row.result);
    EXPECT_EQ(host.column, row.toColumn);
    EXPECT_EQ(host.row, row.toRow);
    EXPECT_EQ(host.focusMoved, row.result == GridKey::kFocusNext);
  }
}

TEST_F(CodeGridTest, TypingFollowsIntoTheCodeTextAndAnInvalidCellHoldsTheCurrentCell) {
  Show("A419");
  TCodeGrid grid(host);
  host.SetGridCell(1, 0);
  for (char c : std::string("j18")) EXPECT_EQ(grid.KeyPress(c), GridKey::kTyped);
  EXPECT_EQ(host.cells[0][1], "J18");
  EXPECT_EQ(model->GetCodes(), "A419 J18");
  EXPECT_EQ(grid.KeyPress('\b'), GridKey::kTyped);
  EXPECT_EQ(model->GetCodes(), "A419 J1");
  EXPECT_EQ(grid.KeyPress('*'), GridKey::kRefused);
  EXPECT_FALSE(grid.SelectCell(2, 0));
  EXPECT_TRUE(host.gridInvalid);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kInvalidIcdFormat});  // once
  grid.KeyPress('8');
  grid.KeyPress('9');
  EXPECT_TRUE(grid.SelectCell(2, 0));
  EXPECT_FALSE(host.gridInvalid);
  host.gridMode = false;  // outside grid mode a move is not checked
  host.cells[0][2] = "X";
  EXPECT_TRUE(grid.SelectCell(3, 0));
}

TEST_F(CodeGridTest, TypingModeSetsTheCellMaskAndItsSixPlaces) {
  Show("/A419");  // the first cell empty
  TCodeGrid grid(host);
  EXPECT_STREQ(grid.TypingModeText(), kReplaceMode);
  EXPECT_EQ(grid.EditMask(), kGridCellMask);
  for (char c : std::string("ABCDEFG")) grid.KeyPress(c);
  EXPECT_EQ(host.cells[0][0], "ABCDEF");
  EXPECT_STREQ(grid.ToggleTypingMode(), kInsertMode);
  EXPECT_EQ(grid.EditMask(), "");
  grid.KeyPress('g');
  EXPECT_EQ(host.cells[0][0], "ABCDEFG");
  EXPECT_EQ(model->Cells().At(0, 0), "ABCDEF");  // the model's cell keeps six characters
  EXPECT_STREQ(grid.ToggleTypingMode(), kReplaceMode);
}

}  // namespace
}  // namespace plox::quil
