#include "common/dialogs/dlgBackup.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/platform/atomic_file.h"
#include "common/platform/removable_drives.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

QStringList Items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

class BackupDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "usb");
    fs::create_directories(folder_ / "backup");
    fs::create_directories(folder_ / "data");
    ASSERT_TRUE(WriteFileAtomically(folder_ / "data" / "ABCDEFG.DBF", "table"));
    SetRemovableFolderSource([this] { return std::vector<fs::path>{folder_ / "usb"}; });
  }
  void TearDown() override { SetRemovableFolderSource({}); }
  QString Backup() const { return QString::fromStdString((folder_ / "backup").string()); }
  TestFolder folder_;
  FakeUserDialogs dialogs_;
  ScopedUserDialogs scoped_{dialogs_};
};

TEST_F(BackupDlgTest, TheFormInEachMode) {
  struct Case {
    int mode;
    QStringList items;
    int current;
  };
  const Case cases[] = {
      {0, {"A: FLOPPY", Backup(), "SELECT OTHER LOCATION"}, 1},
      {1, {"A: FLOPPY", Backup(), "SELECT OTHER LOCATION"}, 1},
      {2, {}, -1},
      {3, {"A: FLOPPY", Backup()}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TBackupDlg dlg;
    dlg.SetBackupPath(Backup().toStdString());
    if (c.mode == 0) dlg.SetBackupMode();
    if (c.mode == 1) dlg.SetCentralBackupMode();
    if (c.mode == 2) dlg.SetRestoreMode();
    if (c.mode == 3) dlg.SetFloppyChoiceMode();
    EXPECT_EQ(Items(dlg.BackupListLb()), c.items);
    EXPECT_EQ(dlg.BackupListLb()->currentRow(), c.current);
    EXPECT_EQ(dlg.windowTitle(), "Backup Dialog");
    EXPECT_EQ(dlg.BackupCheckBox()->text(), "Remove files when done");
    EXPECT_FALSE(dlg.BackupCheckBox()->isChecked());
    EXPECT_EQ(dlg.OKBtn()->text(), "&Start");
    EXPECT_EQ(dlg.CloseBtn()->text(), "&Close");
    EXPECT_EQ(dlg.HelpBtn()->text(), "&Help");
  }
}

TEST_F(BackupDlgTest, StartBacksUpAndTheFloppyChoiceAnswersTheLetter) {
  TBackupDlg dlg;
  dlg.SetBackupPath(Backup().toStdString());
  dlg.SetFileName("ABCDEFG.DBF");
  dlg.SetSourcePath((folder_ / "data").string());
  dlg.SetTargetPath(Backup().toStdString());
  dlg.SetKind(".EBK");
  dlg.SetBackupMode();
  dlg.SetCaption("Backup Dialog");
  testing::ModalDriver driver;
  driver.Then([](QWidget* shown) {
    auto* form = static_cast<TBackupDlg*>(shown);
    form->BackupCheckBox()->setChecked(true);
    form->OKBtn()->click();
  });
  dialogs_.Plan(mrNo);  // keep the originals
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_TRUE(dlg.RemoveFilesChecked());
  EXPECT_TRUE(fs::exists(folder_ / "backup" / "ABCDEFG.EBK"));
  EXPECT_TRUE(fs::exists(folder_ / "data" / "ABCDEFG.DBF"));

  TBackupDlg floppy;
  floppy.SetBackupPath(Backup().toStdString());
  floppy.SetCaption("Write to which floppy drive?");
  floppy.SetRemoveFilesVisible(false);
  floppy.SetFloppyChoiceMode();
  driver.Then([](QWidget* shown) {
    auto* form = static_cast<TBackupDlg*>(shown);
    QTest::keyClick(form->BackupListLb(), Qt::Key_Return);
  });
  EXPECT_EQ(floppy.ShowModal(), 'A');
  EXPECT_EQ(floppy.windowTitle(), "Write to which floppy drive?");
  EXPECT_TRUE(floppy.BackupCheckBox()->isHidden());
  driver.Then([](QWidget* shown) { static_cast<TBackupDlg*>(shown)->CloseBtn()->click(); });
  EXPECT_EQ(floppy.ShowModal(), mrCancel);
}

}  // namespace
}  // namespace plox
