// The state picker: its lists, a modal choice and the shared picker.
#include "common/dialogs/frmStateList.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

using testing::ModalDriver;
using Lines = std::vector<std::string>;

class StateListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir / "STATES03.TXT", std::ios::binary) << "ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n";
  }
  TestFolder dir;
  FakeUserDialogs messages;
  ScopedUserDialogs scoped{messages};
};

TEST_F(StateListTest, ListsOfTheStateTable) {
  TfrmStateList picker(dir.path().string());
  EXPECT_EQ(picker.windowTitle(), "Select the State");
  EXPECT_EQ(picker.AlphaCodes(), (Lines{"ZA", "QB", "XY"}));
  EXPECT_EQ(picker.OldCodes(), (Lines{"01", "02", "13"}));
  EXPECT_EQ(picker.FipsCodes(), (Lines{"51", "07", "13"}));
  EXPECT_EQ(picker.StateNames(), (Lines{"Zarland", "Quibble Bay", "Xyland"}));
  EXPECT_EQ(picker.Lines().size(), 3u);
  ASSERT_EQ(picker.StateListBox()->count(), 3);
  EXPECT_EQ(picker.StateListBox()->item(2)->text(), "Xyland");
  EXPECT_EQ(picker.SelectedIndex(), 0);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(StateListTest, ChoosingTheThirdLineGivesItsCode) {
  TfrmStateList picker(dir.path().string());
  ModalDriver driver;
  driver
      .Then([&](QWidget* shown) {
        EXPECT_EQ(shown, &picker);
        EXPECT_EQ(picker.SelectedIndex(), 0);  // the first line when activated
        QTest::keyClick(picker.StateListBox(), Qt::Key_Down);
        QTest::keyClick(picker.StateListBox(), Qt::Key_Down);
        QTest::keyClick(picker.StateListBox(), Qt::Key_Return);
      })
      .Then([&](QWidget*) { QTest::keyClick(picker.StateListBox(), Qt::Key_Escape); });
  EXPECT_EQ(picker.ShowModal(), mrOk);
  EXPECT_EQ(picker.SelectedIndex(), 2);
  EXPECT_EQ(picker.SelectedAlphaCode(), "XY");
  EXPECT_EQ(picker.ShowModal(), mrCancel);
}

TEST_F(StateListTest, DoubleClickChooses) {
  TfrmStateList picker(dir.path().string());
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    QListWidget* list = picker.StateListBox();
    const QRect row = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
  });
  EXPECT_EQ(picker.ShowModal(), mrOk);
  EXPECT_EQ(picker.SelectedAlphaCode(), "QB");
}

TEST_F(StateListTest, MissingTableIsReportedAndLeavesTheListsEmpty) {
  TestFolder empty;
  TfrmStateList picker(empty.path().string());
  EXPECT_EQ(messages.Texts(), Lines{std::string(TStateList::kNotFoundMessage)});
  EXPECT_TRUE(picker.AlphaCodes().empty());
  EXPECT_EQ(picker.StateListBox()->count(), 0);
  EXPECT_EQ(picker.SelectedIndex(), -1);
  EXPECT_EQ(picker.SelectedAlphaCode(), "");
}

TEST_F(StateListTest, SharedPickerIsFreedOnlyByTheHolderThatMadeIt) {
  ASSERT_EQ(frmStateList(), nullptr);
  {
    TStateListHolder outer(dir.path().string());
    EXPECT_TRUE(outer.Created());
    TfrmStateList* shared = frmStateList();
    ASSERT_NE(shared, nullptr);
    {
      TStateListHolder inner(dir.path().string());
      EXPECT_FALSE(inner.Created());
      EXPECT_EQ(&inner.Picker(), shared);
    }
    EXPECT_EQ(frmStateList(), shared);  // still there for the outer user
  }
  EXPECT_EQ(frmStateList(), nullptr);
}

}  // namespace
}  // namespace plox
