// The about box, the open-file dialog of the utilities and the directory chooser.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fstream>

#include "common/base/UserDialogs.h"
#include "common/base/clsVorelBase.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgAbout.h"
#include "common/dialogs/dlgBackup.h"
#include "common/dialogs/dlgProgress.h"
#include "common/dialogs/dlgSelectDir.h"
#include "common/dialogs/dlgUtilities.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

using testing::ModalDriver;

TEST(dlgAbout, ShownByTheFileBaseClass) {
  TestFolder dir;
  TSharedDialogFactory factory;
  ScopedSharedDialogs scoped(factory);
  TVorelBase base(dir.path());
  base.SetProductName("OmniVOREL for Windows");
  base.SetVersion("2010.10");
  ModalDriver driver;
  driver.Then([](QWidget* shown) {
    auto* about = dynamic_cast<TAboutBox*>(shown);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About OmniVOREL for Windows");
    EXPECT_EQ(about->ProdNameLbl()->text(), "OmniVOREL for Windows");
    EXPECT_EQ(about->VersionLbl()->text(), "2010.10");
    QTest::keyClick(about, Qt::Key_Escape);  // Esc closes it as well as OK
  });
  base.ShowAbout();
  TAboutBox fresh;
  EXPECT_EQ(fresh.windowTitle(), "About Box");
  EXPECT_EQ(fresh.VersionLbl()->text(), "-Not Set-");
}

class OpenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"ABCDEFG.DBF", "abcdefh.dbf", "ABCDEF.DBF", "ABCDEFG.CDX"}) std::ofstream(dir / name) << "";
  }
  TFileCmDlgInfo Info() const {
    TFileCmDlgInfo info;
    info.Title = "Open";
    info.InitialDir = dir.path().string();
    info.DefaultExt = "*.dbf";
    info.Filter = "OmniVOREL (*.dbf)|???????.dbf";
    return info;
  }
  TestFolder dir;
};

TEST_F(OpenDialogTest, ChosenFileGoesIntoTheDescription) {
  TdmUtil utilities;
  TFileCmDlgInfo info = Info();
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    auto* dialog = qobject_cast<QFileDialog*>(shown);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open");
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.path().string());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"OmniVOREL (*.dbf) (???????.[dD][bB][fF])"});
    // The caption the operator reads names the kind once; the patterns stay behind it.
    auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->itemText(0).toStdString(), "OmniVOREL (*.dbf)");
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("abcdefh.dbf"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  EXPECT_TRUE(utilities.ExecuteOpenDialog(info));
  EXPECT_EQ(info.FileName, (dir / "abcdefh.dbf").string());
}

TEST_F(OpenDialogTest, CancelLeavesTheDescription) {
  TdmUtil utilities;
  TFileCmDlgInfo info = Info();
  info.FileName = "before";
  ModalDriver driver;
  driver.Then([](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
  EXPECT_FALSE(utilities.ExecuteOpenDialog(info));
  EXPECT_EQ(info.FileName, "before");
}

TEST_F(OpenDialogTest, FilterMatchesSevenCharacterNamesInEitherCase) {
  const QStringList filters = QtNameFilters(Info().Filter);
  ASSERT_EQ(filters.size(), 1);
  const QString pattern = filters[0].section(QLatin1Char('('), -1).chopped(1);
  QDir folder(QString::fromStdString(dir.path().string()), pattern, QDir::Name, QDir::Files | QDir::CaseSensitive);
  EXPECT_EQ(folder.entryList(), (QStringList{"ABCDEFG.DBF", "abcdefh.dbf"}));
}

TEST(dlgSelectDir, OkTakesTheSelectedFolderAndCancelNone) {
  TestFolder dir;
  const std::string start = (dir / "Backup").string();
  std::filesystem::create_directory(start);

  ModalDriver driver;
  driver
      .Then([](QWidget* shown) {
        auto* chooser = dynamic_cast<TSelectDirDlg*>(shown);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Select Directory");
        QTest::mouseClick(chooser->OKBtn(), Qt::LeftButton);
      })
      .Then([](QWidget* shown) { QTest::mouseClick(dynamic_cast<TSelectDirDlg*>(shown)->CancelBtn(), Qt::LeftButton); })
      .Then([](QWidget* shown) { QTest::mouseClick(dynamic_cast<TSelectDirDlg*>(shown)->OKBtn(), Qt::LeftButton); });
  EXPECT_EQ(TdmUtil::SelectFolder(nullptr, start), start);
  EXPECT_EQ(TdmUtil::SelectFolder(nullptr, start), "");
  // A start folder that does not exist selects nothing, so OK gives no folder.
  EXPECT_EQ(TdmUtil::SelectFolder(nullptr, (dir / "missing").string()), "");
}

TEST(dlgSelectDir, CancelForgetsTheStartFolder) {
  TestFolder dir;
  TSelectDirDlg chooser;
  chooser.SetStartFolder(dir.path().string());
  EXPECT_EQ(chooser.StartFolder(), dir.path().string());
  EXPECT_TRUE(chooser.DirectoryTreeView()->currentIndex().isValid());
  QTest::mouseClick(chooser.CancelBtn(), Qt::LeftButton);
  EXPECT_EQ(chooser.StartFolder(), "");
  EXPECT_EQ(chooser.ChosenFolder(), "");
}

TEST(qtSharedDialogs, SetupInstallsTheFormsAndTakesThemAway) {
  ISharedDialogFactory* before = &SharedDialogs();
  {
    TSharedDialogsSetup setup;
    EXPECT_EQ(&SharedDialogs(), &setup.Factory());
    EXPECT_NE(dynamic_cast<TAboutBox*>(SharedDialogs().CreateAboutBox().get()), nullptr);
    EXPECT_NE(dynamic_cast<TProgressDlg*>(CreateProgressView().get()), nullptr);
    QWidget mainWindow;
    setup.SetMainWindow(&mainWindow);
    EXPECT_EQ(DialogMainWindow(), &mainWindow);
    std::unique_ptr<IOptionsDlg> options = SharedDialogs().CreateOptionsDlg();
    EXPECT_EQ(dynamic_cast<QWidget*>(options.get())->parentWidget(), &mainWindow);
    EXPECT_NE(dynamic_cast<TBackupDlg*>(SharedDialogs().CreateBackupDlg().get()), nullptr);
  }
  EXPECT_EQ(&SharedDialogs(), before);
  EXPECT_EQ(CreateProgressView(), nullptr);
  EXPECT_EQ(DialogMainWindow(), nullptr);
}

}  // namespace
}  // namespace plox
