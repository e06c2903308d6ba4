#include "common/dialogs/frmStateList.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/base/UserDialogs.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

namespace {
QPointer<TfrmStateList>& Shared() {
  static QPointer<TfrmStateList> picker;
  return picker;
}
}  // namespace

TfrmStateList* frmStateList() { return Shared().data(); }
void SetFrmStateList(TfrmStateList* picker) { Shared() = picker; }

TfrmStateList::TfrmStateList(const std::string& tableFolder, QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmStateList"));
  setWindowTitle(QStringLiteral("Select the State"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(260, 320);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stateListBox_ = new QListWidget(this);
  stateListBox_->setObjectName(QStringLiteral("StateListBox"));
  layout->addWidget(stateListBox_);
  // The buttons are outside the visible area: Enter and Esc do their work.
  selectBtn_ = new QPushButton(QStringLiteral("Select"), this);
  selectBtn_->setObjectName(QStringLiteral("SelectBtn"));
  selectBtn_->hide();
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->hide();
  connect(selectBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  connect(stateListBox_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

  states_.Load(tableFolder);
  for (const std::string& name : states_.StateNames()) stateListBox_->addItem(FromLatin(name));
  SelectFirstLine();
}

void TfrmStateList::SelectFirstLine() {
  if (stateListBox_->count() > 0) stateListBox_->setCurrentRow(0);
}

int TfrmStateList::SelectedIndex() const { return stateListBox_->currentRow(); }

std::string TfrmStateList::SelectedAlphaCode() const {
  const int row = SelectedIndex();
  if (row < 0 || static_cast<size_t>(row) >= states_.AlphaCodes().size()) return {};
  return states_.AlphaCodes()[static_cast<size_t>(row)];
}

int TfrmStateList::ShowModal(QWidget* opener) {
  const TDialogOwner owner(this, opener != nullptr ? opener : DialogOwner());
  return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TfrmStateList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterOverMainWindow(this);
  SelectFirstLine();
  stateListBox_->setFocus();
}

bool TfrmStateList::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && isVisible()) SelectFirstLine();
  return QDialog::event(event);
}

void TfrmStateList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    selectBtn_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

TStateListHolder::TStateListHolder(const std::string& tableFolder) {
  if (frmStateList() != nullptr) return;
  created_ = std::make_unique<TfrmStateList>(tableFolder);
  SetFrmStateList(created_.get());
}

TStateListHolder::~TStateListHolder() {
  if (created_ != nullptr && frmStateList() == created_.get()) SetFrmStateList(nullptr);
}

}  // namespace plox
