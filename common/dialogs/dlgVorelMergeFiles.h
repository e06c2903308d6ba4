// The merge-file picker's form: the folder at the top, the sorted source list and the
// destination list with the four move buttons between them, the delete-originals box, and OK,
// Cancel and Help. What it decides is TVorelMergeFilesDlg's (clsVorelMergeFiles.h); the form
// shows that state and hands it the controls' events: the buttons, a double-click in a list, F2
// and Shift+F2 in a list.
#pragma once

#include <QDialog>

#include "common/dialogs/clsVorelMergeFiles.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace plox {

class TVorelMergeFilesForm : public QDialog, public TVorelMergeFilesDlg {
  Q_OBJECT
 public:
  explicit TVorelMergeFilesForm(QWidget* owner = nullptr);

  int ShowModal() override;
  void Show() override;

  QLabel* DataDirPathStcLbl() const { return folderText_; }
  QLabel* SrcLabel() const { return srcLabel_; }
  QLabel* DstLabel() const { return dstLabel_; }
  QListWidget* SrcList() const { return srcList_; }
  QListWidget* DstList() const { return dstList_; }
  QPushButton* IncludeBtn() const { return includeBtn_; }
  QPushButton* IncAllBtn() const { return incAllBtn_; }
  QPushButton* ExcludeBtn() const { return excludeBtn_; }
  QPushButton* ExAllBtn() const { return exAllBtn_; }
  QCheckBox* DeleteOriginalFilesCB() const { return deleteBox_; }
  QPushButton* OKBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }
  QPushButton* HelpBtn() const { return helpBtn_; }

 protected:
  void Changed() override;
  void OpenHelp(int context) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill(QListWidget* widget, const std::vector<std::string>& items, int selected);

  QLabel* folderText_ = nullptr;
  QLabel* srcLabel_ = nullptr;
  QLabel* dstLabel_ = nullptr;
  QListWidget* srcList_ = nullptr;
  QListWidget* dstList_ = nullptr;
  QPushButton* includeBtn_ = nullptr;
  QPushButton* incAllBtn_ = nullptr;
  QPushButton* excludeBtn_ = nullptr;
  QPushButton* exAllBtn_ = nullptr;
  QCheckBox* deleteBox_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QPushButton* helpBtn_ = nullptr;
  bool painting_ = false;
};

// Installs the form as the program's merge-file picker, owned by `owner` while it is shown.
void InstallMergeFilesForm(QWidget* owner);

}  // namespace plox
