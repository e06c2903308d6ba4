// "Select Directory": a tree of the file system's folders. OK takes the folder selected in the
// tree (nothing when none is selected); Cancel leaves the chosen folder empty.
#pragma once

#include <QDialog>

#include <string>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace plox {

class TSelectDirDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectDirDlg(QWidget* owner = nullptr);

  // Keeps the folder; when it exists, the tree selects it.
  void SetStartFolder(const std::string& folder);
  const std::string& StartFolder() const { return startFolder_; }
  const std::string& ChosenFolder() const { return chosenFolder_; }

  QTreeView* DirectoryTreeView() const { return tree_; }
  QPushButton* OKBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }
  // Selects a folder in the tree as the operator would; false when it does not exist.
  bool SelectFolder(const std::string& folder);

 private:
  void OKBtnClick();
  void CancelBtnClick();

  QFileSystemModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  std::string startFolder_;
  std::string chosenFolder_;
};

}  // namespace plox
