#include "common/dialogs/dlgSelectDir.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/OptionsRules.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TSelectDirDlg::TSelectDirDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("SelectDirDlg"));
  setWindowTitle(QStringLiteral("Select Directory"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  resize(360, 420);

  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  model_->setRootPath(QDir::rootPath());
  model_->setReadOnly(true);

  auto* layout = new QVBoxLayout(this);
  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("DirectoryTreeView"));
  tree_->setModel(model_);
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  tree_->expand(model_->index(QDir::rootPath()));
  layout->addWidget(tree_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  okBtn_ = new QPushButton(QStringLiteral("&OK"), this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(okBtn_);
  buttons->addWidget(cancelBtn_);
  layout->addLayout(buttons);
  connect(okBtn_, &QPushButton::clicked, this, &TSelectDirDlg::OKBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &TSelectDirDlg::CancelBtnClick);
  CenterOnScreen(this);
}

bool TSelectDirDlg::SelectFolder(const std::string& folder) {
  if (!FolderExists(folder)) return false;
  const QModelIndex index = model_->index(FromLatin(folder));
  if (!index.isValid()) return false;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  return true;
}

void TSelectDirDlg::SetStartFolder(const std::string& folder) {
  startFolder_ = folder;
  SelectFolder(folder);
}

void TSelectDirDlg::OKBtnClick() {
  const QModelIndex index = tree_->currentIndex();
  chosenFolder_ = index.isValid() && tree_->selectionModel()->isSelected(index)
                      ? ToLatin(QDir::toNativeSeparators(model_->filePath(index)))
                      : std::string();
  accept();
}

void TSelectDirDlg::CancelBtnClick() {
  startFolder_.clear();
  chosenFolder_.clear();
  reject();
}

}  // namespace plox
