/*
 * Keeps a fixed-size dialog and a filter object in step: the filter decides, the dialog only
 * carries values to and fro. Changing a combo box or pressing Search or Clear runs TakeControls,
 * then the filter's handler, then ShowState; Exit leaves out the first step. The dialog closes
 * from inside ShowState once the filter asks for it, so a handler never closes the window itself.
 * The main window reaches all this through a runner installed once, which builds a new dialog for
 * each run.
 */
#include "coding/frontend/frmQUILFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {

namespace {
// Both value boxes take this one mask, so Value1 and Value 2 accept the same form of entry.
constexpr const char* kValueMask = ">l9999;1; ";
}

TfrmQUILFilter::TfrmQUILFilter(const std::string& currentFile, QWidget* owner)
    : QDialog(owner), filter_(currentFile) {
  setObjectName(QStringLiteral("frmQUILFilter"));
  setWindowTitle(QString::fromLatin1(kFilterCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFixedSize(kWidth, kHeight);
  auto* grid = new QGridLayout(this);
  auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };

  cbSearchArea1_ = new QComboBox(this);
  cbSearchArea1_->setObjectName(QStringLiteral("cbSearchArea1"));
  for (const char* item : kSearchAreaItems) cbSearchArea1_->addItem(QString::fromLatin1(item));
  cbOperator1_ = new QComboBox(this);
  cbOperator1_->setObjectName(QStringLiteral("cbOperator1"));
  for (const char* item : kOperatorItems) cbOperator1_->addItem(QString::fromLatin1(item));
  mebValue1_ = new TMaskEdit(kValueMask, 5, this);
  mebValue1_->setObjectName(QStringLiteral("mebValue1"));
  mebValue2_ = new TMaskEdit(kValueMask, 5, this);
  mebValue2_->setObjectName(QStringLiteral("mebValue2"));
  lblValue2_ = label("Value 2");
  lblValue2_->setObjectName(QStringLiteral("lblValue2"));
  grid->addWidget(label("Search Area"), 0, 0);
  grid->addWidget(label("Operator"), 0, 1);
  grid->addWidget(label("Value1"), 0, 2);
  grid->addWidget(lblValue2_, 0, 3);
  grid->addWidget(cbSearchArea1_, 1, 0);
  grid->addWidget(cbOperator1_, 1, 1);
  grid->addWidget(mebValue1_, 1, 2);
  grid->addWidget(mebValue2_, 1, 3);

  rbtnListOnly_ = new QRadioButton(QStringLiteral("Create Filter Index "), this);
  rbtnListOnly_->setObjectName(QStringLiteral("rbtnListOnly"));
  rbtnNewFile_ = new QRadioButton(QStringLiteral("Create New File"), this);
  rbtnNewFile_->setObjectName(QStringLiteral("rbtnNewFile"));
  // Radio buttons with the same parent exclude each other, so checking this one leaves
  // rbtnNewFile_ off, and TakeControls needs to read only this one.
  rbtnListOnly_->setChecked(true);
  grid->addWidget(rbtnListOnly_, 2, 0);
  grid->addWidget(rbtnNewFile_, 2, 1);

  tbFileName_ = new QLineEdit(this);
  tbFileName_->setObjectName(QStringLiteral("tbFileName"));
  lblQIN_ = label(".QIN");
  lblQIN_->setObjectName(QStringLiteral("lblQIN"));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(label("File Name: "));
  nameRow->addWidget(tbFileName_);
  nameRow->addWidget(lblQIN_);
  grid->addLayout(nameRow, 3, 0, 1, 2);

  btnSearch_ = new QPushButton(QStringLiteral("Search"), this);
  btnSearch_->setObjectName(QStringLiteral("btnSearch"));
  btnClear_ = new QPushButton(QStringLiteral("Clear"), this);
  btnClear_->setObjectName(QStringLiteral("btnClear"));
  btnExit_ = new QPushButton(QStringLiteral("Exit"), this);
  btnExit_->setObjectName(QStringLiteral("btnExit"));
  // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in the
  // file name box would press one of them.
  for (QPushButton* b : {btnSearch_, btnClear_, btnExit_}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnSearch_);
  buttons->addWidget(btnClear_);
  buttons->addWidget(btnExit_);
  grid->addLayout(buttons, 4, 0, 1, 4);

  // Connected only after the lists are filled: the first addItem moves the index from -1 to 0, and
  // that change must not run the handler while the dialog is still being built.
  connect(cbOperator1_, &QComboBox::currentIndexChanged, this, [this] {
    TakeControls();
    filter_.cbOperator1Change();
    ShowState();
  });
  connect(cbSearchArea1_, &QComboBox::currentIndexChanged, this, [this] {
    TakeControls();
    filter_.cbSearchArea1Change();
    ShowState();
  });
  connect(btnSearch_, &QPushButton::clicked, this, [this] {
    TakeControls();
    filter_.btnSearchClick();
    ShowState();
  });
  connect(btnClear_, &QPushButton::clicked, this, [this] {
    TakeControls();
    filter_.btnClearClick();
    ShowState();
  });
  // Exit takes nothing from the controls, so whatever was typed since the last handler ran does
  // not reach the filter.
  connect(btnExit_, &QPushButton::clicked, this, [this] {
    filter_.btnExitClick();
    ShowState();
  });
  // Puts the filter's starting values on screen, including whether Value 2 shows, before the user
  // can touch a control.
  ShowState();
}

int TfrmQUILFilter::ShowModal() {
  CenterOnScreen(this);
  // exec blocks until ShowState accepts the dialog or the user closes it.
  return ModalResultOf(exec());
}

void TfrmQUILFilter::TakeControls() {
  filter_.searchArea = cbSearchArea1_->currentIndex();
  filter_.op = cbOperator1_->currentIndex();
  filter_.value1 = mebValue1_->EditText();
  filter_.value2 = mebValue2_->EditText();
  filter_.listOnly = rbtnListOnly_->isChecked();
  filter_.fileName = ToLatin(tbFileName_->text());
}

void TfrmQUILFilter::ShowState() {
  // setCurrentIndex would emit currentIndexChanged and start the handler again from within this
  // method. TakeControls would then read controls not yet updated, such as the old operator, over
  // the filter's new values. The blockers let signals through again when the method returns.
  const QSignalBlocker blockArea(cbSearchArea1_), blockOperator(cbOperator1_);
  cbSearchArea1_->setCurrentIndex(filter_.searchArea);
  cbOperator1_->setCurrentIndex(filter_.op);
  if (mebValue1_->EditText() != filter_.value1) mebValue1_->SetText(filter_.value1);
  if (mebValue2_->EditText() != filter_.value2) mebValue2_->SetText(filter_.value2);
  // Writes only on a difference, because QLineEdit::setText moves the cursor to the end and drops
  // the selection even when the text is the same.
  if (ToLatin(tbFileName_->text()) != filter_.fileName) tbFileName_->setText(FromLatin(filter_.fileName));
  mebValue2_->setVisible(filter_.Value2Visible());
  lblValue2_->setVisible(filter_.Value2Visible());
  lblQIN_->setText(FromLatin(filter_.KindLabel()));
  // Comes last, so the controls already match the filter when the dialog closes. accept only hides
  // the dialog and ends exec; the filter can still be read afterwards.
  if (filter_.CloseRequested()) accept();
}

// The runner outlives this call, so it holds the owner through a QPointer. If the owner is
// destroyed first, the pointer reads as null and the dialog opens without a parent.
void InstallQuilFilterForm(QWidget* owner) {
  QPointer<QWidget> parent(owner);
  SetQuilFilterRunner([parent](const std::string& currentFile) {
    // The dialog lives on the stack. The lambda's return type is deduced as a plain std::string,
    // so the name is copied out before the dialog and its filter are destroyed.
    TfrmQUILFilter form(currentFile, parent.data());
    form.ShowModal();
    return form.ReturnFileName();
  });
}

}  // namespace plox::quil
