// The editor's code grid without a display: the cell check, the row and cell operations, the
// character keys and the typing mode, each over a record model whose code text follows the grid.
#include "coding/frontend/clsCodeGrid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "coding/frontend/clsQuilEdit.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"

namespace plox::quil {
namespace {

class CodeGridTest : public ::testing::Test {
 protected:
  // A model over one record with the code text, and the grid filled from it.
  void Show(const std::string& codes) {
    std::string line(261, ' ');
    line.replace(0, 12, "2010AB000001");
    line.replace(50, codes.size(), codes);
    const auto path = folder / "ABC1234.QIN";
    std::ofstream(path, std::ios::binary) << line << "\r\n";
    model = std::make_unique<TQuilEdit>(path.string(), kEditInput);
    ASSERT_TRUE(model->Loaded());
    grid = TCodeGrid();
    grid.FillGrid(*model);
  }
  // The rows of the grid as texts, cells joined by '|', trailing empty cells left out.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < TCodeGrid::kRows; ++row) {
      std::string text;
      int last = -1;
      for (int column = 0; column < TCodeGrid::kColumns; ++column)
        if (!grid.Cell(column, row).empty()) last = column;
      for (int column = 0; column <= last; ++column) text += (column ? "|" : "") + grid.Cell(column, row);
      rows.push_back(text);
    }
    return rows;
  }

  TestFolder folder;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
  std::unique_ptr<TQuilEdit> model;
  TCodeGrid grid;
};

TEST_F(CodeGridTest, CellCheckShowsItsMessageOncePerInvalidRun) {
  struct Row {
    const char* text;
    bool valid;
  };
  for (const Row& row : {Row{"", true}, Row{"I21", true}, Row{"I219", true}, Row{"&I219", true}, Row{"&I2190", true},
                         Row{"I2", false}, Row{"219", false}, Row{"I21A", false}, Row{"I21900", false},
                         Row{"&I21900", false}, Row{"&I2", false}, Row{"&&219", false}}) {
    SCOPED_TRACE(row.text);
    dialogs.requests.clear();
    TCodeGrid cells;
    EXPECT_EQ(cells.valid_grid_cell(row.text), row.valid);
    EXPECT_EQ(cells.valid_grid_cell(row.text), row.valid);  // no second message while invalid
    EXPECT_EQ(dialogs.Texts(), row.valid ? std::vector<std::string>{} : std::vector<std::string>{kInvalidIcdFormat});
  }
}

TEST_F(CodeGridTest, RowAndCellOperations) {
  Show("A419 J189/I219/K35//R54*E119 F03");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419|J189", "I219", "K35", "", "R54", "E119|F03"}));

  grid.InsertGridRow(*model, 1);  // line Id is empty: Ib and Ic move down, Ib gets blank cells
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419|J189", " | | | | | | | ", "I219", "K35", "R54", "E119|F03"}));
  EXPECT_TRUE(dialogs.Texts().empty());
  EXPECT_EQ(model->GetCodes(), "A419 J189//I219/K35/R54*E119 F03");

  Show("A419/I219/X59/Y09/R54");
  grid.InsertGridRow(*model, 1);  // Part II empty: line Ie moves into it
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419", " | | | | | | | ", "I219", "X59", "Y09", "R54"}));
  EXPECT_EQ(model->GetCodes(), "A419//I219/X59/Y09*R54");

  grid.InsertGridRow(*model, 0);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kNoRoomToInsert});
  grid.InsertGridRow(*model, TCodeGrid::kPartIIRow);
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{kNoRoomToInsert, kCannotInsertInPartII}));
  EXPECT_EQ(model->GetCodes(), "A419//I219/X59/Y09*R54");

  Show("A419/I219/X59/Y09/R54*E119");
  grid.DeleteGridRow(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419", "X59", "Y09", "R54", "E119", ""}));
  grid.DeleteGridRow(TCodeGrid::kPartIIRow);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A419", "X59", "Y09", "R54", "E119", ""}));
  EXPECT_EQ(grid.FindEmptyRowBelow(0), 5);
  EXPECT_EQ(grid.FindEmptyRowBelow(4), 5);
  grid.ClearGridRow(4);
  EXPECT_EQ(grid.FindEmptyRowBelow(3), 5);
  EXPECT_EQ(grid.FindEmptyRowBelow(5), -1);

  Show("A419 B20 C30 D40");
  grid.Enter();
  grid.SelectCell(1, 0);
  grid.DeleteGridCell();
  EXPECT_EQ(Rows()[0], "A419|C30|D40");
  grid.SaveGrid(*model);
  EXPECT_EQ(model->GetCodes(), "A419 C30 D40");
  grid.ClearCurrentCell(*model);  // Ctrl+W
  EXPECT_EQ(grid.Cell(1, 0), "");
  EXPECT_EQ(model->Cells().At(0, 1), "");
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
                         Row{7, 2, '\x7f', GridKey::kConsumed, 7, 2}, Row{2, 2, '\x7f', GridKey::kConsumed, 2, 2},
                         Row{2, 2, '\b', GridKey::kPass, 2, 2}}) {
    SCOPED_TRACE(std::string(1, row.key) + " at " + std::to_string(row.column) + "," + std::to_string(row.row));
    Show("A419");
    grid.Enter();
    ASSERT_TRUE(grid.SelectCell(row.column, row.row));
    EXPECT_EQ(grid.KeyPress(*model, row.key), row.result);
    EXPECT_EQ(grid.Column(), row.toColumn);
    EXPECT_EQ(grid.Row(), row.toRow);
  }
}

TEST_F(CodeGridTest, TypingFollowsIntoTheCodeLineAndAnInvalidCellHoldsTheFocus) {
  Show("A419");
  grid.Enter();
  grid.SelectCell(1, 0);
  for (char c : std::string("j18")) EXPECT_EQ(grid.KeyPress(*model, c), GridKey::kType);
  EXPECT_EQ(grid.Cell(1, 0), "J18");
  EXPECT_EQ(model->GetCodes(), "A419 J18");  // the code line follows at once
  grid.SetEditText(*model, "J1");
  EXPECT_FALSE(grid.SelectCell(2, 0));
  EXPECT_EQ(grid.KeyPress(*model, '*'), GridKey::kRefused);
  EXPECT_FALSE(grid.Exit(*model));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kInvalidIcdFormat});
  EXPECT_TRUE(grid.GridInvalid());
  grid.SetEditText(*model, "J189");
  EXPECT_TRUE(grid.Exit(*model));
  EXPECT_EQ(grid.Column(), 7);
  EXPECT_EQ(grid.Row(), 4);
  EXPECT_FALSE(grid.GridMode());
  EXPECT_EQ(model->GetCodes(), "A419 J189");
}

TEST_F(CodeGridTest, TypingModeSwitchesTheMasks) {
  Show("/A419");  // the first cell empty
  EXPECT_STREQ(grid.TypingModeText(), kReplaceMode);
  EXPECT_EQ(grid.EditMask(), kGridCellMask);
  EXPECT_EQ(grid.CodeLineEditMask(), std::string(120, 'c') + ";0; ");
  EXPECT_EQ(grid.UcEditMask(), kUcMask);
  grid.Enter();
  for (char c : std::string("ABCDEFG")) grid.KeyPress(*model, c);
  EXPECT_EQ(grid.Cell(0, 0), "ABCDEF");  // six places in Replace mode
  EXPECT_STREQ(grid.ToggleTypingMode(), kInsertMode);
  EXPECT_EQ(grid.EditMask(), "");
  EXPECT_EQ(grid.CodeLineEditMask(), "");
  EXPECT_EQ(grid.UcEditMask(), "");
  grid.KeyPress(*model, 'g');
  EXPECT_EQ(grid.Cell(0, 0), "ABCDEFG");
  EXPECT_EQ(model->Cells().At(0, 0), "ABCDEF");  // the model's cell keeps six characters
  EXPECT_STREQ(grid.ToggleTypingMode(), kReplaceMode);
}

}  // namespace
}  // namespace plox::quil
