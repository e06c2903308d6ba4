#include "common/dialogs/dlgVorelMergeFiles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TVorelMergeFilesForm::TVorelMergeFilesForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("VorelMergeFilesDlg"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(kWidth, kHeight);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QVBoxLayout;
  auto* label1 = new QLabel(this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setText(FromLatin(folderLabel));
  folderText_ = new QLabel(this);
  folderText_->setObjectName(QStringLiteral("DataDirPathStcLbl"));
  folderText_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  top->addWidget(label1);
  top->addWidget(folderText_);
  layout->addLayout(top);

  auto* lists = new QGridLayout;
  srcLabel_ = new QLabel(this);
  srcLabel_->setObjectName(QStringLiteral("SrcLabel"));
  dstLabel_ = new QLabel(this);
  dstLabel_->setObjectName(QStringLiteral("DstLabel"));
  srcList_ = new QListWidget(this);
  srcList_->setObjectName(QStringLiteral("SrcList"));
  dstList_ = new QListWidget(this);
  dstList_->setObjectName(QStringLiteral("DstList"));
  for (QListWidget* list : {srcList_, dstList_}) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->installEventFilter(this);
  }
  auto* moves = new QVBoxLayout;
  includeBtn_ = new QPushButton(QStringLiteral("&>"), this);
  includeBtn_->setObjectName(QStringLiteral("IncludeBtn"));
  incAllBtn_ = new QPushButton(QStringLiteral(">>"), this);
  incAllBtn_->setObjectName(QStringLiteral("IncAllBtn"));
  excludeBtn_ = new QPushButton(QStringLiteral("&<"), this);
  excludeBtn_->setObjectName(QStringLiteral("ExcludeBtn"));
  exAllBtn_ = new QPushButton(QStringLiteral("<<"), this);
  exAllBtn_->setObjectName(QStringLiteral("ExAllBtn"));
  moves->addStretch();
  for (QPushButton* b : {includeBtn_, incAllBtn_, excludeBtn_, exAllBtn_}) {
    b->setAutoDefault(false);
    moves->addWidget(b);
  }
  moves->addStretch();
  lists->addWidget(srcLabel_, 0, 0);
  lists->addWidget(dstLabel_, 0, 2);
  lists->addWidget(srcList_, 1, 0);
  lists->addLayout(moves, 1, 1);
  lists->addWidget(dstList_, 1, 2);
  layout->addLayout(lists, 1);
  deleteBox_ = new QCheckBox(this);
  deleteBox_->setObjectName(QStringLiteral("DeleteOriginalFilesCB"));
  layout->addWidget(deleteBox_);

  auto* buttons = new QHBoxLayout;
  okBtn_ = new QPushButton(QStringLiteral("OK"), this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  helpBtn_ = new QPushButton(QStringLiteral("Help"), this);
  helpBtn_->setObjectName(QStringLiteral("HelpBtn"));
  helpBtn_->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(okBtn_);
  buttons->addWidget(cancelBtn_);
  buttons->addWidget(helpBtn_);
  layout->addLayout(buttons);

  connect(includeBtn_, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
  connect(incAllBtn_, &QPushButton::clicked, this, [this] { IncAllBtnClick(); });
  connect(excludeBtn_, &QPushButton::clicked, this, [this] { ExcludeBtnClick(); });
  connect(exAllBtn_, &QPushButton::clicked, this, [this] { ExcAllBtnClick(); });
  connect(srcList_, &QListWidget::itemDoubleClicked, this, [this] { SrcListDblClick(); });
  connect(dstList_, &QListWidget::itemDoubleClicked, this, [this] { DstListDblClick(); });
  connect(srcList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!painting_) Select(List::Source, row);
  });
  connect(dstList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!painting_) Select(List::Destination, row);
  });
  connect(deleteBox_, &QCheckBox::toggled, this, [this](bool on) { checkBoxChecked = on; });
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, [this] {
    CancelBtnClick();
    reject();
  });
  connect(helpBtn_, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  SetF1Help(this, kHelpContext);
  SetButtons();
}

void TVorelMergeFilesForm::Fill(QListWidget* widget, const std::vector<std::string>& items, int selected) {
  // Only a list whose entries changed is filled again: a list filled anew forgets the press on
  // its entry, and the double click that began with it would only select.
  bool same = widget->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < widget->count(); ++i) same = widget->item(i)->text() == FromLatin(items[static_cast<size_t>(i)]);
  if (!same) {
    widget->clear();
    for (const std::string& item : items) widget->addItem(FromLatin(item));
  }
  if (widget->currentRow() != selected) widget->setCurrentRow(selected);
}

void TVorelMergeFilesForm::Changed() {
  painting_ = true;
  setWindowTitle(FromLatin(caption));
  folderText_->setText(FromLatin(folderText));
  srcLabel_->setText(FromLatin(srcLabel));
  dstLabel_->setText(FromLatin(dstLabel));
  deleteBox_->setText(FromLatin(checkBoxCaption));
  deleteBox_->setVisible(checkBoxVisible);
  deleteBox_->setChecked(checkBoxChecked);
  Fill(srcList_, SourceItems(), Selection(List::Source));
  Fill(dstList_, DestinationItems(), Selection(List::Destination));
  includeBtn_->setEnabled(includeEnabled);
  incAllBtn_->setEnabled(incAllEnabled);
  excludeBtn_->setEnabled(excludeEnabled);
  exAllBtn_->setEnabled(exAllEnabled);
  (Focus() == List::Source ? srcList_ : dstList_)->setFocus();
  painting_ = false;
}

void TVorelMergeFilesForm::OpenHelp(int context) { OpenDialogHelp(context); }

bool TVorelMergeFilesForm::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == srcList_ || watched == dstList_) && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F2) {
      const Key which = key->modifiers() & Qt::ShiftModifier ? Key::ShiftF2 : Key::F2;
      if (watched == srcList_) SrcListKeyUp(which);
      else DstListKeyUp(which);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int TVorelMergeFilesForm::ShowModal() {
  Changed();
  CenterOnScreen(this);
  return ModalResultOf(exec());
}

void TVorelMergeFilesForm::Show() {
  Changed();
  CenterOnScreen(this);
  show();
}

void InstallMergeFilesForm(QWidget* owner) {
  QPointer<QWidget> parent(owner);
  SetMergeFilesDlgFactory([parent]() -> std::unique_ptr<TVorelMergeFilesDlg> {
    return std::make_unique<TVorelMergeFilesForm>(parent.data());
  });
}

}  // namespace plox
