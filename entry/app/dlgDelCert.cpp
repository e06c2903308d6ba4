/*
 * Shows two range dialogs, certificate numbers to delete and dates for the coder statistics, and
 * installs the runners that open these and three other dialogs. An edit's text is copied into a
 * rules object, which answers where the focus goes or whether to close, and ShowRules copies its
 * text back. The check of a field that was left runs from a zero-delay timer, after the focus has
 * moved. settingText_ marks text written by the program; returningTo_ holds back that check while
 * the dialog itself moves the focus.
 */
#include "entry/app/dlgDelCert.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/SeqCheckRules.h"
#include "common/dialogs/dlgSequenceCheck.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/app/ToolDialogs.h"
#include "entry/certificate/dlgRejectsSource.h"
#include "entry/tools/frmDigitChange.h"

namespace plox {

namespace {

// Translates to the key type of the sequence check, whose KeyMove decides the moves in the delete
// dialog. Both Enter keys become one value.
SeqCheckKey KeyOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return SeqCheckKey::Enter;
    case Qt::Key_Down: return SeqCheckKey::Down;
    case Qt::Key_Tab: return SeqCheckKey::Tab;
    case Qt::Key_Up: return SeqCheckKey::Up;
    default: return SeqCheckKey::Other;
  }
}

bool Plain(const QKeyEvent* key) {
  // The keypad flag is not among those tested, so the keypad's Enter still counts as plain.
  // Shift+Tab does not and is left to Qt.
  return (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

// A focus loss that is not a move to another control of the dialog (another window took it).
bool LeftTheWindow(const QEvent* event) {
  const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// A button outside the visible area: it serves its key and is never seen.
QPushButton* HiddenButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(-200, -200, 75, 25);
  // Otherwise Tab and focusNextChild could stop on a button nobody can see.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

// ---- TDeleteCertDlg ---------------------------------------------------------------------------

TDeleteCertDlg::TDeleteCertDlg(TDeleteCertRules& rules, QWidget* owner) : QDialog(owner), rules_(rules) {
  setObjectName(QStringLiteral("DeleteCertDlg"));
  setWindowTitle(QString::fromLatin1(kDeleteCertCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(TDeleteCertRules::kWidth, TDeleteCertRules::kHeight);

  auto* layout = new QVBoxLayout(this);
  // Fills begEdit_ and endEdit_, which the tab order, the filters and the connections below need.
  AddCertificateRangeFields(this, layout, QStringLiteral("Beginning Certificate Number : "), begEdit_,
                            endEdit_);
  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameShape(QFrame::HLine);
  layout->addWidget(bevel);
  okBtn_ = new QPushButton(QStringLiteral("&OK"), this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  okBtn_->setAutoDefault(false);
  layout->addWidget(okBtn_, 0, Qt::AlignHCenter);
  cancelBtn_ = HiddenButton(QStringLiteral("&Cancel"), "CancelBtn", this);

  // This is also the order of the key moves, since eventFilter uses focusNextChild and
  // focusPreviousChild.
  setTabOrder(begEdit_, endEdit_);
  setTabOrder(endEdit_, okBtn_);
  begEdit_->installEventFilter(this);
  endEdit_->installEventFilter(this);
  ClickOnEnter(okBtn_);  // it is no default button: the edits take Enter as a move on
  connect(begEdit_, &TMaskEdit::changed, this, [this] { EditChange(DelCertControl::BeginEdit); });
  connect(endEdit_, &TMaskEdit::changed, this, [this] { EditChange(DelCertControl::EndEdit); });
  connect(okBtn_, &QPushButton::clicked, this, &TDeleteCertDlg::OkBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
}

int TDeleteCertDlg::ShowModal() {
  CenterOverMainWindow(this);
  return ModalResultOf(exec());
}

void TDeleteCertDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterOverMainWindow(this);
  // FormShow picks the first control; ShowRules follows it so that the edits show the texts as the
  // rules then hold them.
  FocusOn(rules_.FormShow());
  ShowRules();
}

// Null for OkBtn and None, by which the callers tell an edit from the other controls.
TMaskEdit* TDeleteCertDlg::EditOf(DelCertControl control) const {
  if (control == DelCertControl::BeginEdit) return begEdit_;
  if (control == DelCertControl::EndEdit) return endEdit_;
  return nullptr;
}

void TDeleteCertDlg::ShowRules() {
  // SetText reports a change like typing does. When 5 is padded to 000005 the edit suddenly has
  // six digits, and without the flag EditChange would send the focus onward.
  settingText_ = true;
  if (begEdit_->Text() != rules_.beginText) begEdit_->SetText(rules_.beginText);
  if (endEdit_->Text() != rules_.endText) endEdit_->SetText(rules_.endText);
  settingText_ = false;
}

void TDeleteCertDlg::FocusOn(DelCertControl control) {
  if (control == DelCertControl::None) return;
  QWidget* target = control == DelCertControl::OkBtn ? static_cast<QWidget*>(okBtn_) : EditOf(control);
  // Marked only when the focus really has to travel. FocusIn clears the mark, and an edit that
  // already has the focus gets no FocusIn: the mark would stay and hold back later checks.
  if (TMaskEdit* edit = EditOf(control); edit != nullptr && focusWidget() != edit) returningTo_ = control;
  target->setFocus(Qt::OtherFocusReason);
}

void TDeleteCertDlg::EditChange(DelCertControl edit) {
  (edit == DelCertControl::BeginEdit ? rules_.beginText : rules_.endText) = EditOf(edit)->Text();
  // The rules have the new text in either case; only typing may move the focus on.
  if (settingText_) return;
  const DelCertControl next = rules_.EditChange(edit);
  if (TMaskEdit* nextEdit = EditOf(next)) {
    // returningTo_ is left alone here, so the edit being left still gets its check.
    nextEdit->setFocus(Qt::TabFocusReason);
  } else if (next == DelCertControl::OkBtn) {
    okBtn_->setFocus(Qt::TabFocusReason);
  }
}

void TDeleteCertDlg::EditExit(DelCertControl edit) {
  if (!isVisible()) return;
  // The rules may pad or refuse the number. Their text is shown first, then the focus goes back if
  // they name a control; None leaves it where it went.
  const DelCertControl back = rules_.EditExit(edit);
  ShowRules();
  FocusOn(back);
}

void TDeleteCertDlg::OkBtnClick() {
  DelCertControl focus = DelCertControl::None;
  returningTo_ = DelCertControl::BeginEdit;  // the edits emptied by OK are not checked on the way
  // True closes the dialog. Otherwise it stays open for another range or a correction, and `focus`
  // names the control to go to.
  const bool close = rules_.OkClick(focus);
  ShowRules();
  if (close) {
    accept();
    return;
  }
  // Cleared before FocusOn, which sets its own mark if the focus has to move.
  returningTo_ = DelCertControl::None;
  FocusOn(focus);
}

bool TDeleteCertDlg::eventFilter(QObject* watched, QEvent* event) {
  const DelCertControl edit =
      watched == begEdit_ ? DelCertControl::BeginEdit : watched == endEdit_ ? DelCertControl::EndEdit : DelCertControl::None;
  if (edit != DelCertControl::None) {
    switch (event->type()) {
      case QEvent::FocusIn:
        // The focus has arrived where the dialog sent it, so from here on leaving the edit is
        // checked again.
        if (returningTo_ == edit) returningTo_ = DelCertControl::None;
        break;
      case QEvent::FocusOut: {
        if (LeftTheWindow(event) || returningTo_ != DelCertControl::None) break;
        // The check runs once the focus has arrived where it was going; Esc needs no number.
        QPointer<TDeleteCertDlg> self(this);
        QTimer::singleShot(0, this, [self, edit] {
          // Both tests are needed: reject leaves the result at 0 and is caught by the visibility,
          // while accept sets a result.
          if (self && self->isVisible() && self->result() == 0) self->EditExit(edit);
        });
        break;
      }
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!Plain(key)) break;
        switch (TSequenceCheckRules::KeyMove(KeyOf(key->key()))) {
          // Returning true keeps the key from the edit and from QDialog, so the focus moves once.
          case SeqCheckKeyMove::Next: focusNextChild(); return true;
          case SeqCheckKeyMove::Previous: focusPreviousChild(); return true;
          case SeqCheckKeyMove::None: break;
        }
        break;
      }
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- TCoderStatsDlg ---------------------------------------------------------------------------

TCoderStatsDlg::TCoderStatsDlg(TCoderStatsDlgRules& rules, QWidget* owner) : QDialog(owner), rules_(rules) {
  setObjectName(QStringLiteral("CoderStatsDlg"));
  setWindowTitle(FromLatin(rules_.caption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(TCoderStatsDlgRules::kWidth, TCoderStatsDlgRules::kHeight);
  auto* grid = new QGridLayout(this);
  auto* beginLabel = new QLabel(QStringLiteral("Beginning Date: "), this);
  beginLabel->setObjectName(QStringLiteral("Label1"));
  // Ten characters including the slashes, as in 03/01/2010.
  beginEdit_ = new TMaskEdit(TCoderStatsDlgRules::kMask, 10, this);
  beginEdit_->setObjectName(QStringLiteral("BeginDateVal"));
  auto* endLabel = new QLabel(QStringLiteral("Ending Date: "), this);
  endLabel->setObjectName(QStringLiteral("Label2"));
  endEdit_ = new TMaskEdit(TCoderStatsDlgRules::kMask, 10, this);
  endEdit_->setObjectName(QStringLiteral("EndDateVal"));
  grid->addWidget(beginLabel, 0, 0);
  grid->addWidget(beginEdit_, 0, 1);
  grid->addWidget(endLabel, 1, 0);
  grid->addWidget(endEdit_, 1, 1);
  // Neither button is seen: a valid ending date accepts the dialog by itself, and Esc is left to
  // QDialog.
  okBtn_ = HiddenButton(QStringLiteral("&OK"), "OkBtn", this);
  cancelBtn_ = HiddenButton(QStringLiteral("&Cancel"), "CancelBtn", this);
  setTabOrder(beginEdit_, endEdit_);
  beginEdit_->installEventFilter(this);
  endEdit_->installEventFilter(this);
  connect(beginEdit_, &TMaskEdit::changed, this, &TCoderStatsDlg::BeginDateValChange);
  connect(endEdit_, &TMaskEdit::changed, this, &TCoderStatsDlg::EndDateValChange);
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  // Shows dates the rules may already hold; settingText_ keeps this from counting as typing.
  ShowRules();
}

int TCoderStatsDlg::ShowModal() {
  CenterOnScreen(this);
  beginEdit_->setFocus();
  return ModalResultOf(exec());
}

void TCoderStatsDlg::ShowRules() {
  // Here an unmarked SetText could even close the dialog, since EndDateValChange accepts a
  // complete valid date.
  settingText_ = true;
  if (beginEdit_->Text() != rules_.beginText) beginEdit_->SetText(rules_.beginText);
  if (endEdit_->Text() != rules_.endText) endEdit_->SetText(rules_.endText);
  settingText_ = false;
}

void TCoderStatsDlg::FocusOn(CoderStatsControl control) {
  TMaskEdit* target = control == CoderStatsControl::BeginDate ? beginEdit_
                      : control == CoderStatsControl::EndDate ? endEdit_
                                                              : nullptr;
  if (target == nullptr) return;
  // With 02/01/2010 refused after 03/01/2010 the focus is already in the ending date, so no mark
  // is set; no FocusIn would come to clear it.
  if (focusWidget() != target) returningTo_ = control;
  target->setFocus(Qt::OtherFocusReason);
}

void TCoderStatsDlg::BeginDateValChange() {
  rules_.beginText = beginEdit_->Text();
  if (settingText_) return;
  // An ordinary move: the beginning date still gets its exit check once the focus has gone.
  if (rules_.BeginDateValChange() == CoderStatsControl::EndDate) endEdit_->setFocus(Qt::TabFocusReason);
}

void TCoderStatsDlg::EndDateValChange() {
  rules_.endText = endEdit_->Text();
  // After closing_ is set a further change must not accept the dialog a second time.
  if (settingText_ || closing_) return;
  CoderStatsControl focus = CoderStatsControl::None;
  // Asked at each change; 03/05/2010 after 03/01/2010 closes at its last digit. When it returns
  // false the rules may have emptied the date, so their text is shown again.
  if (rules_.EndDateValChange(focus)) {
    closing_ = true;
    accept();
    return;
  }
  ShowRules();
  FocusOn(focus);
}

void TCoderStatsDlg::BeginDateValExit() {
  if (!isVisible() || closing_) return;
  const CoderStatsControl back = rules_.BeginDateValExit();
  ShowRules();
  FocusOn(back);
}

void TCoderStatsDlg::EndDateValExit() {
  if (!isVisible() || closing_) return;
  CoderStatsControl focus = CoderStatsControl::None;
  // Leaving the ending date can accept the dialog just as completing it does, so closing_ is set
  // here too.
  if (rules_.EndDateValExit(focus)) {
    closing_ = true;
    accept();
    return;
  }
  ShowRules();
  FocusOn(focus);
}

bool TCoderStatsDlg::eventFilter(QObject* watched, QEvent* event) {
  const CoderStatsControl edit = watched == beginEdit_ ? CoderStatsControl::BeginDate
                                 : watched == endEdit_ ? CoderStatsControl::EndDate
                                                       : CoderStatsControl::None;
  if (edit != CoderStatsControl::None) {
    switch (event->type()) {
      case QEvent::FocusIn:
        if (returningTo_ == edit) returningTo_ = CoderStatsControl::None;
        break;
      case QEvent::FocusOut: {
        if (LeftTheWindow(event) || returningTo_ != CoderStatsControl::None) break;
        QPointer<TCoderStatsDlg> self(this);
        QTimer::singleShot(0, this, [self, edit] {
          // An accepted dialog needs no check. A rejected one still has result 0 and is stopped by
          // the visibility test in the exit methods.
          if (!self || self->result() != 0) return;
          if (edit == CoderStatsControl::BeginDate) self->BeginDateValExit();
          else self->EndDateValExit();
        });
        break;
      }
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!Plain(key)) break;
        // Unlike the delete dialog, only Enter is handled here; the arrows and Tab keep their
        // usual behaviour.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
          // Enter runs the field's exit; from the beginning date it moves on when the date stands.
          if (edit == CoderStatsControl::BeginDate) {
            const CoderStatsControl back = rules_.BeginDateValExit();
            ShowRules();
            if (back == CoderStatsControl::None) {
              // The exit check has just run. Without this mark the FocusOut caused by the next
              // line would run it again.
              returningTo_ = CoderStatsControl::EndDate;
              endEdit_->setFocus(Qt::TabFocusReason);
            } else {
              FocusOn(back);
            }
          } else {
            EndDateValExit();
          }
          // Passed on, Enter could press a default button of the dialog, and the hidden OK accepts
          // without checking the dates.
          return true;
        }
        break;
      }
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- installation -----------------------------------------------------------------------------

void InstallToolDialogs(QWidget* mainWindow) {
  // Each dialog belongs to the window that opens it: the main window (or a certificate window in
  // front of it), so that it opens in front of that window.
  QPointer<QWidget> main(mainWindow);
  // The lambda copies the QPointer, which turns null if the main window is destroyed, and the
  // owner is worked out anew at each run. The dialog lasts for one run; the rules belong to the
  // caller and can serve several.
  SetDeleteCertDialogRunner([main](TDeleteCertRules& rules) {
    TDeleteCertDlg dialog(rules, DialogOwner(main.data()));
    dialog.ShowModal();
  });
  // Here the rules are made for the single run and work on the caller's buffer and files by
  // reference or pointer.
  SetDigitChangeRunner([main](CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile) {
    TDigitChangeRules rules(buffer, aiFile, certFile);
    TDigitChange dialog(rules, DialogOwner(main.data()));
    dialog.ShowModal();
  });
  SetRejectsSourceRunner([main](TRejectsSource& source) {
    TfrmRejectsSource dialog(DialogOwner(main.data()));
    dialog.Run(source);
  });
  // The choice comes back as the runner's result; an empty optional stands for no choice.
  SetIllegibleChoiceRunner([main]() -> std::optional<int> {
    TfrmIllegible dialog(DialogOwner(main.data()));
    return dialog.Run();
  });
  // Returns the modal result, mrOk or mrCancel, while the two dates stay in the caller's rules.
  SetCoderStatsDialogRunner([main](TCoderStatsDlgRules& rules) {
    TCoderStatsDlg dialog(rules, DialogOwner(main.data()));
    return dialog.ShowModal();
  });
}

}  // namespace plox
