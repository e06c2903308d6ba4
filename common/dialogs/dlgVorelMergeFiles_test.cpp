// The merge-file picker's form offscreen: the lists and captions it shows, the buttons, a
// double-click, F2 and Shift+F2, Cancel, OK, the hidden delete box, and the factory.
#include "common/dialogs/dlgVorelMergeFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

using testing::ModalDriver;

QStringList Items(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

class MergeFilesFormTest : public ::testing::Test {
 protected:
  MergeFilesFormTest() {
    for (const char* n : {"HIJKLMN.DBF", "ABCDEFG.DBF", "ABCDEFGA.DBF"}) EXPECT_TRUE(WriteFileAtomically(dir / n, ""));
  }
  TestFolder dir;
};

TEST_F(MergeFilesFormTest, ShowsTheModelAndMovesEntries) {
  TVorelMergeFilesForm form;
  form.caption = "Process Multiple Files";
  form.srcLabel = "Available Files:";
  form.dstLabel = "Chosen Files:";
  form.checkBoxCaption = "Sequence Check Only";
  ASSERT_TRUE(form.FillSourceList(dir / "*.DBF"));
  form.Show();
  EXPECT_EQ(form.windowTitle(), "Process Multiple Files");
  EXPECT_EQ(form.SrcLabel()->text(), "Available Files:");
  EXPECT_EQ(form.DstLabel()->text(), "Chosen Files:");
  EXPECT_EQ(form.DeleteOriginalFilesCB()->text(), "Sequence Check Only");
  EXPECT_EQ(form.DataDirPathStcLbl()->text().toStdString(), dir.path().string());
  EXPECT_EQ(Items(form.SrcList()), (QStringList{"ABCDEFG.DBF", "HIJKLMN.DBF"}));
  EXPECT_FALSE(form.ExcludeBtn()->isEnabled());

  // A double-click on HIJKLMN, then F2 on what is left.
  form.SrcList()->setCurrentRow(1);
  Q_EMIT form.SrcList()->itemDoubleClicked(form.SrcList()->item(1));
  EXPECT_EQ(Items(form.DstList()), QStringList{"HIJKLMN.DBF"});
  QTest::keyClick(form.SrcList(), Qt::Key_F2);
  EXPECT_EQ(Items(form.DstList()), (QStringList{"HIJKLMN.DBF", "ABCDEFG.DBF"}));
  EXPECT_EQ(form.SrcList()->count(), 0);
  EXPECT_FALSE(form.IncludeBtn()->isEnabled());
  EXPECT_FALSE(form.IncAllBtn()->isEnabled());
  EXPECT_TRUE(form.ExAllBtn()->isEnabled());

  // Shift+F2 in the destination takes them all back, sorted.
  QTest::keyClick(form.DstList(), Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(Items(form.SrcList()), (QStringList{"ABCDEFG.DBF", "HIJKLMN.DBF"}));
  QTest::mouseClick(form.IncAllBtn(), Qt::LeftButton);
  EXPECT_EQ(Items(form.DstList()), (QStringList{"ABCDEFG.DBF", "HIJKLMN.DBF"}));
  form.DstList()->setCurrentRow(0);
  QTest::mouseClick(form.ExcludeBtn(), Qt::LeftButton);
  EXPECT_EQ(Items(form.SrcList()), QStringList{"ABCDEFG.DBF"});
  form.DeleteOriginalFilesCB()->click();
  EXPECT_TRUE(form.DeleteOriginals());
}

// A double click on an entry that was not selected before takes that entry, from either list;
// a click in a list leaves the focus there, so that F2 acts in the list clicked.
TEST_F(MergeFilesFormTest, ADoubleClickTakesTheEntryItLandsOn) {
  TVorelMergeFilesForm form;
  ASSERT_TRUE(form.FillSourceList(dir / "*.DBF"));
  form.Show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  auto at = [](QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); };
  // A double click as the window system delivers it: a press and a release, then the double
  // click and its release, on the viewport at the entry.
  auto doubleClick = [&at](QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at(list, row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at(list, row));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at(list, row));
  };

  form.SrcList()->setCurrentRow(0);  // ABCDEFG.DBF selected
  doubleClick(form.SrcList(), 1);
  EXPECT_EQ(Items(form.DstList()), QStringList{"HIJKLMN.DBF"});
  EXPECT_EQ(Items(form.SrcList()), QStringList{"ABCDEFG.DBF"});

  QTest::mouseClick(form.IncAllBtn(), Qt::LeftButton);
  ASSERT_EQ(Items(form.DstList()), (QStringList{"HIJKLMN.DBF", "ABCDEFG.DBF"}));
  form.DstList()->setCurrentRow(0);  // HIJKLMN.DBF selected
  doubleClick(form.DstList(), 1);
  EXPECT_EQ(Items(form.DstList()), QStringList{"HIJKLMN.DBF"});
  EXPECT_EQ(Items(form.SrcList()), QStringList{"ABCDEFG.DBF"});

  // Include leaves the focus in the source list; a click on the destination's other entry takes
  // it there, and F2 then moves that entry back.
  form.SrcList()->setCurrentRow(0);
  QTest::mouseClick(form.IncludeBtn(), Qt::LeftButton);
  ASSERT_EQ(Items(form.DstList()), (QStringList{"HIJKLMN.DBF", "ABCDEFG.DBF"}));
  ASSERT_EQ(QApplication::focusWidget(), form.SrcList());
  QTest::mouseClick(form.DstList()->viewport(), Qt::LeftButton, {}, at(form.DstList(), 1));
  EXPECT_EQ(QApplication::focusWidget(), form.DstList());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  EXPECT_EQ(Items(form.DstList()), QStringList{"HIJKLMN.DBF"});
  EXPECT_EQ(Items(form.SrcList()), QStringList{"ABCDEFG.DBF"});
}

TEST_F(MergeFilesFormTest, OkKeepsTheChoiceAndCancelEmptiesIt) {
  for (bool ok : {true, false}) {
    TVorelMergeFilesForm form;
    form.FillSourceList(dir / "*.DBF");
    ModalDriver driver;
    driver.Then([ok](QWidget* dialog) {
      auto* f = static_cast<TVorelMergeFilesForm*>(dialog);
      QTest::mouseClick(f->IncAllBtn(), Qt::LeftButton);
      QTest::mouseClick(ok ? f->OKBtn() : f->CancelBtn(), Qt::LeftButton);
    });
    EXPECT_EQ(form.ShowModal(), ok ? mrOk : mrCancel);
    EXPECT_EQ(form.HasChosenFiles(), ok);
  }
}

TEST_F(MergeFilesFormTest, ObxHidesTheDeleteBoxAndTheFactoryMakesTheForm) {
  ASSERT_TRUE(WriteFileAtomically(dir / "NY09A01.OBX", ""));
  InstallMergeFilesForm(nullptr);
  std::unique_ptr<TVorelMergeFilesDlg> dlg = CreateMergeFilesDlg();
  auto* form = dynamic_cast<TVorelMergeFilesForm*>(dlg.get());
  ASSERT_NE(form, nullptr);
  form->FillSourceList(dir / "*.OBX");
  form->Show();
  EXPECT_FALSE(form->DeleteOriginalFilesCB()->isVisible());
  EXPECT_EQ(form->windowTitle(), "Merge Files Dialog");
  SetMergeFilesDlgFactory({});
}

}  // namespace
}  // namespace plox
