/*
 * Puts a form in front of a model of header fields that makes the decisions. A key press is
 * translated to the model's key code and character, handed over, and Refresh then brings the
 * model's text, caret, focus and close request back to the widgets, so each path that changes the
 * model has to end in Refresh. The dialog closes in two steps: the user's wish goes to the model
 * first, and closing_ is set once the model has agreed. The install function hooks the form and a
 * state picker into the controller's runners, which share a guarded pointer to the dialog on
 * screen.
 */
#include "coding/frontend/dlgHeaderInfo.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "coding/frontend/clsQuil.h"
#include "common/base/UserDialogs.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/frmStateList.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {

namespace {

// A key of the keyboard as the model's controls take it: the key code and the character typed.
struct ModelKey {
  int key = 0;
  ShiftState shift;
  // Stays 0 for keys that type nothing, such as the arrows.
  char ch = 0;
};

// Letters and digits map by offset: Qt::Key_C gives 'A' + 2 = 'C' whether or not Shift is down,
// and the typed case survives in ch alone. Named keys other than Space return early, with a fixed
// character or none.
ModelKey ModelKeyOf(const QKeyEvent* event) {
  ModelKey k;
  const Qt::KeyboardModifiers mods = event->modifiers();
  k.shift = ShiftState{(mods & Qt::ShiftModifier) != 0, (mods & Qt::AltModifier) != 0, (mods & Qt::ControlModifier) != 0};
  const int key = event->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    k.key = 'A' + (key - Qt::Key_A);
  } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    k.key = '0' + (key - Qt::Key_0);
  } else {
    switch (key) {
      case Qt::Key_Return:
      case Qt::Key_Enter: k.key = vk::Return; k.ch = '\r'; return k;
      case Qt::Key_Escape: k.key = vk::Escape; k.ch = 0x1B; return k;
      case Qt::Key_Backspace: k.key = vk::Back; k.ch = '\b'; return k;
      case Qt::Key_Tab: k.key = vk::Tab; return k;
      // Qt reports Shift+Tab as a key of its own; it becomes Tab with shift set, so the model has
      // one key code to handle.
      case Qt::Key_Backtab: k.key = vk::Tab; k.shift.shift = true; return k;
      // Breaks instead of returning, so that the blank is picked up as a character from the
      // event's text below.
      case Qt::Key_Space: k.key = vk::Space; break;
      case Qt::Key_Home: k.key = vk::Home; return k;
      case Qt::Key_End: k.key = vk::End; return k;
      case Qt::Key_Left: k.key = vk::Left; return k;
      case Qt::Key_Right: k.key = vk::Right; return k;
      case Qt::Key_Up: k.key = vk::Up; return k;
      case Qt::Key_Down: k.key = vk::Down; return k;
      case Qt::Key_Delete: k.key = vk::Delete; return k;
      default: break;
    }
  }
  // A chord keeps its key code but carries no character: Ctrl+C arrives as 'C' with ctrl set and
  // ch 0.
  if (k.shift.alt || k.shift.ctrl) return k;
  const std::string text = ToLatin(event->text());
  // The casts matter where char is signed: an accented Latin letter would be negative there and
  // fail the test against 0x20.
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x20 && static_cast<unsigned char>(text[0]) != 0x7F) {
    k.ch = text[0];
  }
  return k;
}

}  // namespace

THeaderInfoDlg::THeaderInfoDlg(THeaderFields& fields, QWidget* owner) : QDialog(owner), fields_(fields) {
  setObjectName(QStringLiteral("HeaderInfoDlg"));
  setWindowTitle(QString::fromLatin1(kHeaderCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  FormModel& model = fields_.Model();
  for (int i = 0; i < kQuilHeaderFieldCount; ++i) {
    const THeaderFieldDesign& design = HeaderFieldDesign(static_cast<QuilHeaderField>(i));
    auto* edit = new TMaskEdit(this);
    edit->setObjectName(QString::fromLatin1(design.name));
    // The edit gets the address of an engine inside the model, so the fields must outlive the
    // dialog.
    edit->ShowEngineOf(&model.Control(i).engine);
    edit->SetKeySink([this](QKeyEvent* event) { SendKey(event); });
    // The index is captured by value, since the loop is long over when a click arrives.
    edit->SetMouseFocusSink([this, i] {
      fields_.Focus(i);
      Refresh();
    });
    edit->installEventFilter(this);
    edits_[static_cast<size_t>(i)] = edit;
    form->addRow(QString::fromLatin1(design.label), edit);
  }
  okBtn_ = new QPushButton(QStringLiteral("OK"), this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  // An auto-default button would be clicked by Enter through QDialog; here Enter belongs to the
  // model.
  okBtn_->setAutoDefault(false);
  okBtn_->installEventFilter(this);
  layout->addWidget(okBtn_, 0, Qt::AlignHCenter);
  connect(okBtn_, &QPushButton::clicked, this, [this] {
    fields_.OkBtnClick();
    Refresh();
  });
  SetF1Help(this, kHelpContext);
}

int THeaderInfoDlg::ShowModal() {
  closing_ = false;
  fields_.FormShow();
  CenterOnScreen(this);
  setModal(true);
  show();
  // Needs the visible dialog, because Refresh moves the focus and calls done() just while it is
  // shown.
  Refresh();
  // A model that asked to close while the dialog appeared has closed it already.
  if (!closing_) exec();
  fields_.FormHide();
  // The result comes from the model and not from exec(), so the dialog's own result code has no
  // influence on it.
  return fields_.Cancelled() ? mrCancel : mrOk;
}

void THeaderInfoDlg::Refresh() {
  for (TMaskEdit* edit : edits_) edit->Refresh();
  const int active = fields_.ActiveControl();
  if (isVisible() && active != kNoControl) {
    QWidget* target = active == kHeaderOkButton ? static_cast<QWidget*>(okBtn_) : edits_[static_cast<size_t>(active)];
    if (active < kQuilHeaderFieldCount || active == kHeaderOkButton) {
      if (focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
    }
  }
  if (fields_.CloseRequested() && !closing_) {
    // Set before done(), so that a reject or close event on the way out passes through instead of
    // asking the model again, and a further Refresh does not close twice.
    closing_ = true;
    if (isVisible()) done(fields_.Cancelled() ? QDialog::Rejected : QDialog::Accepted);
  }
}

void THeaderInfoDlg::SendKey(QKeyEvent* event) {
  const ModelKey k = ModelKeyOf(event);
  // Drops keys the model has no code for, such as Shift pressed alone.
  if (k.key == 0 && k.ch == 0) return;
  fields_.KeyDown(k.key, k.shift, k.ch);
  Refresh();
}

bool THeaderInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == okBtn_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Space presses the button as usual; every other key goes to the model.
    if (key->key() != Qt::Key_Space) {
      SendKey(key);
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of firing a
    // shortcut.
    event->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void THeaderInfoDlg::reject() {
  if (closing_) {
    QDialog::reject();
    return;
  }
  // Esc asks the model's question.
  fields_.KeyDown(vk::Escape, {}, 0x1B);
  Refresh();
}

// The event is refused even when the model agrees to close; Refresh then ends the dialog through
// done().
void THeaderInfoDlg::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  fields_.CloseBoxClick();
  event->ignore();
  Refresh();
}

// The runners keep owner and controller as bare pointers, so both must live until the runners are
// removed or replaced. The QPointer clears itself when the dialog on the stack is destroyed, and a
// later picker falls back to owner.
void InstallQuilHeaderForms(QWidget* owner, const TQuil& controller) {
  const TQuil* quil = &controller;
  // The header dialog shown, whose state field opens the state picker in front of it.
  auto shown = std::make_shared<QPointer<QWidget>>();
  SetQuilHeaderDialogRunner([owner, shown](const QuilHeaderDialogRequest& request) -> int {
    if (request.header == nullptr) return mrCancel;
    THeaderInfoDlg dialog(*request.header, owner);
    *shown = &dialog;
    return dialog.ShowModal();
  });
  SetQuilStatePicker([owner, quil, shown](const TStateList&) {
    QWidget* opener = !shown->isNull() && (*shown)->isVisible() ? shown->data() : owner;
    TfrmStateList picker(quil->TablePath(), opener);
    return picker.ShowModal(opener) == mrOk ? picker.SelectedIndex() : -1;
  });
}

void RemoveQuilHeaderForms() {
  SetQuilHeaderDialogRunner({});
  SetQuilStatePicker({});
}

}  // namespace plox::quil
