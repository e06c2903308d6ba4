// The options dialog: filled and read back by the settings, its checks at OK, browsing and the
// colour of the additional-information screen.
#include "common/dialogs/dlgOptions.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/base/UserDialogs.h"
#include "common/base/clsVorelOptions.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing::ModalDriver;
using Lines = std::vector<std::string>;
using Dlg = TVorelOptionsDlg;

class OptionsDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Data", "Tables", "Backup", "Backup2", "QDW"}) fs::create_directory(dir / name);
    std::ofstream(dir / "Tables" / "BBD.DBF") << "";
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void WriteSettings() const {
    std::ofstream(dir / "PLOX2003.INI", std::ios::binary)
        << "[OmniVOREL]\r\nDataPath=" << Path("Data") << "\r\nTablePath=" << Path("Tables") << "\r\nBackupPath="
        << Path("Backup") << "\r\nQDWPath=" << Path("QDW")
        << "\r\nCoderStatActive=false\r\nUseAliasLookup=false\r\nAIBackgroundColor=255\r\n";
  }
  static Dlg* AsOptions(QWidget* dialog) {
    auto* options = dynamic_cast<Dlg*>(dialog);
    EXPECT_NE(options, nullptr);
    return options;
  }

  TestFolder dir;
  FakeUserDialogs messages;
  ScopedUserDialogs scopedMessages{messages};
  TSharedDialogFactory factory;
  ScopedSharedDialogs scopedDialogs{factory};
};

TEST_F(OptionsDlgTest, FillsTheDataEntryTabAndReadsTheOperatorsChangesBack) {
  WriteSettings();
  TVorelOptions options(dir / "PLOX2003.ini", dir.path());
  ASSERT_TRUE(options.LoadSection("OmniVOREL"));

  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    Dlg* dialog = AsOptions(shown);
    EXPECT_EQ(dialog->windowTitle(), "OmniVOREL Option Settings");
    for (int tab = 0; tab < dialog->TabPageCtrl()->count(); ++tab) {
      EXPECT_EQ(dialog->TabPageCtrl()->isTabVisible(tab), tab == 2) << tab;  // spare page first
    }
    QLineEdit* data = dialog->PathEdit(Dlg::kDataPath, 1);
    EXPECT_EQ(data->objectName(), "OVrlDataPathEc");
    EXPECT_EQ(data->text().toStdString(), Path("Data"));
    EXPECT_FALSE(data->isEnabled());  // a batch is open
    EXPECT_FALSE(dialog->BrowseButton(Dlg::kDataPath, 1)->isEnabled());
    EXPECT_EQ(dialog->PathEdit(Dlg::kQdwPath, 1)->text().toStdString(), Path("QDW"));
    EXPECT_FALSE(dialog->CoderStatCheck(1)->isChecked());
    EXPECT_EQ(dialog->AIBackColorPanel()->palette().color(QPalette::Window), QColor(255, 0, 0));

    // The operator types the new backup folder the Windows way, with a trailing separator.
    QLineEdit* backup = dialog->PathEdit(Dlg::kBackupPath, 1);
    backup->setFocus();
    backup->selectAll();
    std::string typed = Path("Backup2") + "/";
    std::replace(typed.begin(), typed.end(), '/', '\\');
    QTest::keyClicks(backup, QString::fromStdString(typed));
    dialog->CoderStatCheck(1)->setFocus();  // leaving the edit writes its separators
    EXPECT_EQ(backup->text().toStdString(), Path("Backup2") + "/");
    dialog->CoderStatCheck(1)->click();
    QTest::mouseClick(dialog->DefaultColorButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->GetAIBackgroundColor(), TVorelOptions::kDefaultAIBackgroundColor);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  });

  EXPECT_TRUE(options.EditOptions(true));
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(options.GetBackupPath(), Path("Backup2"));  // trailing separator taken off at OK
  EXPECT_EQ(options.GetDataPath(), Path("Data"));
  EXPECT_TRUE(options.GetCoderStatActive());
  EXPECT_EQ(options.GetAIBackgroundColor(), TVorelOptions::kDefaultAIBackgroundColor);
}

TEST_F(OptionsDlgTest, NothingChangedNothingReadBack) {
  WriteSettings();
  TVorelOptions options(dir / "PLOX2003.ini", dir.path());
  ASSERT_TRUE(options.LoadSection("OmniVOREL"));
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    Dlg* dialog = AsOptions(shown);
    EXPECT_TRUE(dialog->PathEdit(Dlg::kDataPath, 1)->isEnabled());  // no batch open
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  });
  EXPECT_FALSE(options.EditOptions(false));
  EXPECT_FALSE(options.IsChanged());
}

TEST_F(OptionsDlgTest, CancelClearsTheChangedFlag) {
  Dlg dialog;
  dialog.SetProgram("OmniVOREL");
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    dialog.CoderStatCheck(1)->click();
    EXPECT_TRUE(dialog.Changed());
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_FALSE(dialog.Changed());
}

TEST_F(OptionsDlgTest, FolderChecksAtOk) {
  struct Case {
    const char* name;
    const char* program;
    std::string data, table, backup, qdw;
    Lines messages;
    bool accepted;
    std::string dataAfter;
  };
  const std::string missing = Path("Missing");
  const Case cases[] = {
      {"DataMissing", "OmniVOREL", missing, Path("Tables"), Path("Backup"), Path("QDW"),
       {"The Directory you selected,\r" + missing + " does not exist."}, false, missing},
      {"QdwMissing", "OmniVOREL", Path("Data"), Path("Tables"), Path("Backup"), missing,
       {"The Directory you selected,\r" + missing + " does not exist."}, false, Path("Data")},
      {"TrailingSeparatorTakenOff", "OmniVOREL", Path("Data") + "/", Path("Tables"), Path("Backup"), Path("QDW"),
       {}, true, Path("Data")},
      {"DataEqualsBackup", "OmniVOREL", Path("Data"), Path("Tables"), Path("Data") + "/", Path("QDW"),
       {"Data path cannot be set equal to backup path."}, false, Path("Data")},
      {"RootKeepsItsSeparator", "DKVOREL", "/", Path("Tables"), Path("Backup"), "", {}, true, "/"},
      {"CodingFrontEndComparesToo", "Quil", Path("Data"), Path("Tables"), Path("Data"), "",
       {"Data path cannot be set equal to backup path."}, false, Path("Data")},
      // The converter's backup folder is neither checked nor compared (its tab has none).
      {"ConverterHasNoBackupFolder", "VOREL200", Path("Data") + "/", Path("Tables"), missing, missing, {}, true,
       Path("Data")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.requests.clear();
    Dlg dialog;
    dialog.SetProgram(c.program);
    dialog.SetDataPath(c.data);
    dialog.SetTablePath(c.table);
    dialog.SetBackupPath(c.backup);
    dialog.SetQdwPath(c.qdw);
    dialog.OKBtnClick();
    EXPECT_EQ(messages.Texts(), c.messages);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(dialog.GetDataPath(), c.dataAfter);
    if (std::string(c.program) == "VOREL200") {
      EXPECT_EQ(dialog.GetBackupPath(), "");
    }
    if (!c.messages.empty() && c.messages[0].rfind("The Directory", 0) == 0) {
      EXPECT_EQ(messages.requests[0].type, DlgType::Warning);
    }
  }
}

TEST_F(OptionsDlgTest, BrowseTakesTheChosenFolderUnlessItIsTheOtherPath) {
  Dlg dialog;
  dialog.SetProgram("OmniVOREL");
  dialog.SetDataPath(Path("Data"));
  dialog.SetBackupPath(Path("Backup"));
  std::string answer;
  std::vector<std::string> starts;
  dialog.SetFolderChooser([&](QWidget*, const std::string& start) {
    starts.push_back(start);
    return answer;
  });

  answer = Path("Backup");
  dialog.BrowseClick(Dlg::kDataPath);
  answer = Path("Data");
  dialog.BrowseClick(Dlg::kBackupPath);
  EXPECT_EQ(messages.Texts(), (Lines{"Data path cannot be set equal to backup path.",
                                     "Backup path cannot be set equal to data path."}));
  answer = "";  // Cancel
  dialog.BrowseClick(Dlg::kTablePath);
  EXPECT_FALSE(dialog.Changed());
  EXPECT_EQ(starts, (Lines{Path("Data"), Path("Backup"), "<Table Path>"}));

  answer = Path("QDW");
  dialog.BrowseClick(Dlg::kQdwPath);
  EXPECT_EQ(dialog.GetQdwPath(), Path("QDW"));
  EXPECT_TRUE(dialog.Changed());
}

TEST_F(OptionsDlgTest, ColourOfTheAdditionalInformationScreen) {
  Dlg dialog;
  dialog.SetProgram("OmniVOREL");
  dialog.SetAIBackgroundColor(255);
  dialog.show();  // the panel takes the stored colour
  std::optional<int32_t> answer;
  int32_t offered = -1;
  dialog.SetColorChooser([&](QWidget*, int32_t current) {
    offered = current;
    return answer;
  });
  dialog.AIScreenBGColorBtnClick();  // cancelled
  EXPECT_EQ(offered, 255);
  answer = 255;
  dialog.AIScreenBGColorBtnClick();  // the same colour
  EXPECT_FALSE(dialog.Changed());
  answer = 0x00FF00;
  dialog.AIScreenBGColorBtnClick();
  EXPECT_TRUE(dialog.Changed());
  EXPECT_EQ(dialog.GetAIBackgroundColor(), 0x00FF00);
  EXPECT_EQ(dialog.AIBackColorPanel()->palette().color(QPalette::Window), QColor(0, 255, 0));

  Dlg other;
  other.SetProgram("Quil");
  other.SetAIBackgroundColor(255);
  EXPECT_EQ(other.GetAIBackgroundColor(), 0);  // only the data-entry program keeps a colour
  EXPECT_EQ(other.GetQdwPath(), "");
  EXPECT_FALSE(other.GetCoderStatActive());
}

}  // namespace
}  // namespace plox
