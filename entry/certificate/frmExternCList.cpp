/*
 * Runs two modal prompts as thin windows over dialog objects that hold the state and take the
 * decisions. Keys go in through SendKey, clicks and focus moves through the picker's or box's own
 * calls, and Refresh copies title, rows, selection and focus back out. ShowModal blocks in exec()
 * until Close ends the run, and closingByDialog_ tells that ending from a user's attempt to close
 * the window. The dialog objects are held by reference, so they must outlive their windows.
 */
#include "entry/certificate/frmExternCList.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/certificate/clsExternCList.h"
#include "entry/certificate/clsR88Text.h"
#include "entry/certificate/frmEditBrowseCert.h"

namespace plox {

// ---- both windows -------------------------------------------------------------------------

TCertDialogWindow::TCertDialogWindow(TCertModalDialog& dialog, QWidget* parent) : QDialog(parent), dialog_(dialog) {}

TCertDialogWindow::~TCertDialogWindow() = default;

void TCertDialogWindow::SendKey(QKeyEvent* event) {
  const TfrmEditBrowseCert::FormKey k = TfrmEditBrowseCert::KeyOf(event);
  // An event that yields neither a key code nor a character has nothing for the dialog to act on
  // and is dropped here.
  if (k.key == 0 && k.ch == 0) return;
  dialog_.KeyDown(k.key, k.shift, k.ch);
}

// Accepts the event without calling QDialog::keyPressEvent, so Qt's own handling of Enter (press
// the default button) and Esc (reject) does not run beside the dialog's.
void TCertDialogWindow::keyPressEvent(QKeyEvent* event) {
  SendKey(event);
  event->accept();
}

// Refresh comes before the sizing so that adjustSize and the centring work on the content that
// will be shown. The flag is reset first because an earlier Close leaves it set, and a reused
// window would then skip the dialog's Cancel in reject.
void TCertDialogWindow::ShowModal() {
  closingByDialog_ = false;
  Refresh();
  // At the screen's centre.
  if (QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen()) {
    adjustSize();
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
  setModal(true);
  BeforeRun();
  // Refresh moves the focus only in a visible window, so the opening focus has to be given here.
  FirstFocus()->setFocus(Qt::OtherFocusReason);
  exec();
}

// Sets the flag before done(), so that a reject() from then on goes straight to QDialog. On a
// window that is not visible just the flag changes.
void TCertDialogWindow::Close() {
  closingByDialog_ = true;
  if (isVisible()) done(QDialog::Rejected);
}

void TCertDialogWindow::reject() {
  // Esc or the close box: the dialog cancels.
  if (closingByDialog_) {
    QDialog::reject();
    return;
  }
  // The window does not close itself here: it stays open until the dialog calls Close.
  dialog_.CloseWith(mrCancel);
}

// ---- the external-cause picker ------------------------------------------------------------

TfrmExternCList::TfrmExternCList(TExternCList& picker, QWidget* parent)
    : TCertDialogWindow(picker, parent), picker_(picker) {
  setObjectName(QStringLiteral("frmExternCList"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ExternCListBox"));
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::Monospace);
  courier.setFixedPitch(true);
  list_->setFont(courier);
  list_->setFixedWidth(600);
  list_->setMinimumHeight(260);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->installEventFilter(this);
  layout->addWidget(list_);

  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(QStringLiteral("Enter Selection: "), this));
  select_ = new TMaskEdit(this);
  select_->setObjectName(QStringLiteral("SelectVal"));
  // The box displays the engine of the model's own control, so the typed text lives in the model
  // and Refresh only has to redraw it.
  select_->ShowEngineOf(&picker_.Model().Control(kSelectVal).engine);
  select_->SetAutoSelect(false);
  select_->setFixedWidth(select_->fontMetrics().averageCharWidth() * 4 + 12);
  select_->SetKeySink([this](QKeyEvent* event) { SendKey(event); });
  select_->SetMouseFocusSink([this] {
    picker_.Model().SetFocus(kSelectVal);
    Refresh();
  });
  row->addWidget(select_);
  row->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel_->setObjectName(QStringLiteral("CancelBtn"));
  // An auto-default button would answer Enter by itself while it has the focus; here Enter belongs
  // to the picker, like the other keys.
  cancel_->setAutoDefault(false);
  cancel_->installEventFilter(this);
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] { picker_.CancelBtnClick(); });
  row->addWidget(cancel_);
  layout->addLayout(row);

  QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] { picker_.ListDblClick(); });
  // Tab from the list or the button goes round the picker's own order (selection, list, Cancel);
  // the selection box watches its focus too, so that the picker's control follows Qt's focus.
  QWidget::setTabOrder(select_, list_);
  QWidget::setTabOrder(list_, cancel_);
  QWidget::setTabOrder(cancel_, select_);
  select_->installEventFilter(this);
}

TfrmExternCList::~TfrmExternCList() = default;

QWidget* TfrmExternCList::FirstFocus() { return select_; }

// Keeps two notions of focus in step: Qt's focus widget and the model's active control. It acts
// only when they differ, so the setFocus made by Refresh, which arrives when the model already
// names that control, does not start another round.
bool TfrmExternCList::eventFilter(QObject* watched, QEvent* event) {
  const int control = watched == list_     ? kExternCListBox
                      : watched == cancel_ ? kExternCancelBtn
                      : watched == select_ ? kSelectVal
                                           : kNoControl;
  if (control != kNoControl && event->type() == QEvent::FocusIn && picker_.Model().ActiveControl() != control) {
    // A click or Tab moves the picker's focus; the window's own focus on showing does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Only a click or Tab changes the model. For other reasons the model stays as it is, and the
    // Refresh below moves Qt's focus back to the control the model names.
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      picker_.Model().SetFocus(control);
    }
    Refresh();
  }
  // The selection box sends its own keys to the picker.
  if (control != kNoControl && control != kSelectVal && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab and Backtab are left to Qt, whose focus move then comes back as a FocusIn above. Other
    // keys are consumed, so arrows do not move the list's row and Space does not press Cancel
    // unless the picker decides so.
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
      SendKey(key);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Tells the picker how many whole rows the list shows. A viewport 250 pixels high with rows of 17
// gives 14. An empty list has no row hint, so the font height stands in, and the result is at
// least 1.
void TfrmExternCList::TakePageSize() {
  const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : list_->fontMetrics().height();
  picker_.ListPageLines = rowHeight > 0 ? std::max(1, list_->viewport()->height() / rowHeight) : 16;
}

void TfrmExternCList::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  TakePageSize();
}

void TfrmExternCList::Refresh() {
  setWindowTitle(FromLatin(picker_.Caption()));
  QStringList lines;
  for (const std::string& l : picker_.ListLines()) lines << FromLatin(l);
  QStringList shown;
  for (int i = 0; i < list_->count(); ++i) shown << list_->item(i)->text();
  // The items are rebuilt only when their texts differ, so a mere move of the selection keeps the
  // existing ones.
  if (shown != lines) {
    list_->clear();
    list_->addItems(lines);
  }
  list_->setCurrentRow(picker_.ListItemIndex);
  if (picker_.ListItemIndex < 0) list_->clearSelection();
  // Comes after setCurrentRow, which may scroll the list to show the row; in this order the
  // picker's top index wins.
  list_->verticalScrollBar()->setValue(picker_.ListTopIndex);
  select_->Refresh();
  QWidget* focus = select_;
  if (picker_.Model().ActiveControl() == kExternCListBox) focus = list_;
  if (picker_.Model().ActiveControl() == kExternCancelBtn) focus = cancel_;
  // Skipping a widget that already has the focus avoids needless focus events. A hidden window is
  // left to ShowModal.
  if (isVisible() && focusWidget() != focus) focus->setFocus(Qt::OtherFocusReason);
}

// ---- the full-text box --------------------------------------------------------------------

TfrmR88Text::TfrmR88Text(TR88Text& box, QWidget* parent) : TCertDialogWindow(box, parent), box_(box) {
  setObjectName(QStringLiteral("frmR88Text"));
  auto* layout = new QVBoxLayout(this);
  line_ = new TMaskEdit(this);
  line_->setObjectName(QStringLiteral("R88Val"));
  // As in the picker, the text belongs to the model's control and the widget displays its engine.
  line_->ShowEngineOf(&box_.Model().Control(kR88Val).engine);
  line_->SetAutoSelect(false);
  line_->setMinimumWidth(line_->fontMetrics().averageCharWidth() * 60);
  line_->SetKeySink([this](QKeyEvent* event) { SendKey(event); });
  layout->addWidget(line_);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("&Ok"), this);
  ok_->setObjectName(QStringLiteral("OkBtn"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel_->setObjectName(QStringLiteral("CancelBtn"));
  QObject::connect(ok_, &QPushButton::clicked, this, [this] { box_.CloseWith(mrOk); });
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] { box_.CloseWith(mrCancel); });
  row->addWidget(ok_);
  row->addWidget(cancel_);
  layout->addLayout(row);
}

TfrmR88Text::~TfrmR88Text() = default;

QWidget* TfrmR88Text::FirstFocus() { return line_; }

// The line has the focus unless the model names one of the two buttons, so an active control of
// any other value also falls back to the line.
void TfrmR88Text::Refresh() {
  setWindowTitle(FromLatin(box_.Caption()));
  line_->Refresh();
  QWidget* focus = line_;
  if (box_.Model().ActiveControl() == kR88OkBtn) focus = ok_;
  if (box_.Model().ActiveControl() == kR88CancelBtn) focus = cancel_;
  if (isVisible() && focusWidget() != focus) focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace plox
