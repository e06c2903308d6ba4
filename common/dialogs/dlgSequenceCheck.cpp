#include "common/dialogs/dlgSequenceCheck.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/DialogHelp.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox {

namespace {

constexpr const char* kOptionCaptions[] = {
    "Standard Report (All series, Missing records)",
    "Series Report (Itemized, Missing records)",
    "Actual Report (All series, Non-missing records)",
};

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

}  // namespace

void AddCertificateRangeFields(QWidget* parent, QBoxLayout* layout, const QString& beginCaption,
                               TMaskEdit*& beginEdit, TMaskEdit*& endEdit) {
  auto* range = new QGridLayout;
  auto* begLabel = new QLabel(beginCaption, parent);
  begLabel->setObjectName(QStringLiteral("BegCertifNumLbl"));
  beginEdit = new TMaskEdit(TSequenceCheckRules::kEditMask, TSequenceCheckRules::kMaxLength, parent);
  beginEdit->setObjectName(QStringLiteral("BegCertifNumEc"));
  auto* endLabel = new QLabel(QStringLiteral("Ending Certificate Number: "), parent);
  endLabel->setObjectName(QStringLiteral("Label1"));
  endEdit = new TMaskEdit(TSequenceCheckRules::kEditMask, TSequenceCheckRules::kMaxLength, parent);
  endEdit->setObjectName(QStringLiteral("EndCertifNumEc"));
  range->addWidget(begLabel, 0, 0);
  range->addWidget(beginEdit, 0, 1);
  range->addWidget(endLabel, 1, 0);
  range->addWidget(endEdit, 1, 1);
  layout->addLayout(range);
}

TSequenceCheckDlg::TSequenceCheckDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("SequenceCheckDlg"));
  setWindowTitle(QString::fromLatin1(kSeqCheckCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(kWidth, kHeight);

  auto* layout = new QVBoxLayout(this);
  AddCertificateRangeFields(this, layout, QStringLiteral("Beginning Certificate Number: "), begEdit_,
                            endEdit_);

  options_ = new QGroupBox(QStringLiteral(" Options: "), this);
  options_->setObjectName(QStringLiteral("OptionsRG"));
  auto* optionLayout = new QVBoxLayout(options_);
  optionGroup_ = new QButtonGroup(this);
  for (int kind = 0; kind < 3; ++kind) {
    optionButtons_[kind] = new QRadioButton(QString::fromLatin1(kOptionCaptions[kind]), options_);
    optionButtons_[kind]->setObjectName(QStringLiteral("OptionsRG%1").arg(kind));
    optionGroup_->addButton(optionButtons_[kind], kind);
    optionLayout->addWidget(optionButtons_[kind]);
  }
  optionButtons_[rules_.reportKind]->setChecked(true);
  layout->addWidget(options_);

  auto* buttons = new QHBoxLayout;
  okBtn_ = new QPushButton(QStringLiteral("&OK"), this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch();
  buttons->addWidget(okBtn_);
  buttons->addWidget(cancelBtn_);
  layout->addLayout(buttons);

  setTabOrder(begEdit_, endEdit_);
  setTabOrder(endEdit_, optionButtons_[0]);
  setTabOrder(optionButtons_[2], okBtn_);
  setTabOrder(okBtn_, cancelBtn_);

  begEdit_->installEventFilter(this);
  endEdit_->installEventFilter(this);
  connect(begEdit_, &TMaskEdit::changed, this, [this] { EditChange(SeqCheckControl::BeginEdit); });
  connect(endEdit_, &TMaskEdit::changed, this, [this] { EditChange(SeqCheckControl::EndEdit); });
  connect(optionGroup_, &QButtonGroup::idToggled, this, [this](int kind, bool checked) {
    if (checked) OptionsRGClick(kind);
  });
  connect(okBtn_, &QPushButton::clicked, this, &TSequenceCheckDlg::OkBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &TSequenceCheckDlg::CancelBtnClick);

  SetF1Help(this, HelpContextFor(ProgramFileName(), kSequenceCheckHelp));
}

void TSequenceCheckDlg::SetBeginNumber(uint32_t n) {
  rules_.SetBeginNumber(n);
  PutText(begEdit_, rules_.beginText);
}

void TSequenceCheckDlg::SetEndNumber(uint32_t n) {
  rules_.SetEndNumber(n);
  PutText(endEdit_, rules_.endText);
}

int TSequenceCheckDlg::ShowModal() {
  CenterOnScreen(this);
  return ModalResultOf(exec());
}

void TSequenceCheckDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TSequenceCheckDlg::FormShow() { FocusOn(rules_.FormShow()); }

void TSequenceCheckDlg::PutText(TMaskEdit* edit, const std::string& text) {
  if (edit->Text() == text) return;
  settingText_ = true;
  edit->SetText(text);
  settingText_ = false;
}

void TSequenceCheckDlg::ShowRules() {
  PutText(begEdit_, rules_.beginText);
  PutText(endEdit_, rules_.endText);
  begEdit_->setEnabled(rules_.editsEnabled);
  endEdit_->setEnabled(rules_.editsEnabled);
}

TMaskEdit* TSequenceCheckDlg::EditOf(SeqCheckControl control) const {
  if (control == SeqCheckControl::BeginEdit) return begEdit_;
  if (control == SeqCheckControl::EndEdit) return endEdit_;
  return nullptr;
}

SeqCheckControl TSequenceCheckDlg::ControlOf(const QObject* object) const {
  if (object == begEdit_) return SeqCheckControl::BeginEdit;
  if (object == endEdit_) return SeqCheckControl::EndEdit;
  return SeqCheckControl::None;
}

void TSequenceCheckDlg::FocusOn(SeqCheckControl control) {
  QWidget* target = nullptr;
  switch (control) {
    case SeqCheckControl::BeginEdit:
    case SeqCheckControl::EndEdit:
      target = EditOf(control);
      if (focusWidget() != target) returningTo_ = control;
      break;
    case SeqCheckControl::Options: target = optionButtons_[rules_.reportKind]; break;
    case SeqCheckControl::OkBtn: target = okBtn_; break;
    case SeqCheckControl::CancelBtn: target = cancelBtn_; break;
    case SeqCheckControl::None: return;
  }
  if (target != nullptr) target->setFocus(Qt::OtherFocusReason);
}

void TSequenceCheckDlg::EditChange(SeqCheckControl edit) {
  TMaskEdit* widget = EditOf(edit);
  (edit == SeqCheckControl::BeginEdit ? rules_.beginText : rules_.endText) = widget->Text();
  if (settingText_) return;
  const SeqCheckControl next = rules_.EditChange(edit);
  // A move on, as the operator's Tab would make it: the edit left is checked on the way.
  if (TMaskEdit* nextEdit = EditOf(next)) {
    nextEdit->setFocus(Qt::TabFocusReason);
  } else {
    FocusOn(next);
  }
}

void TSequenceCheckDlg::EditExit(SeqCheckControl edit) {
  if (!isVisible() || !EditOf(edit)->isEnabled()) return;
  const SeqCheckControl back = rules_.EditExit(edit);
  ShowRules();
  FocusOn(back);
}

void TSequenceCheckDlg::OptionsRGClick(int kind) {
  rules_.reportKind = kind;
  if (rules_.loading) return;
  pendingExit_ = SeqCheckControl::None;
  const SeqCheckControl next = rules_.OptionsClick(kind);
  ShowRules();
  FocusOn(next);
}

void TSequenceCheckDlg::OkBtnClick() {
  pendingExit_ = SeqCheckControl::None;
  SeqCheckControl focus = SeqCheckControl::None;
  const bool close = rules_.OkClick(focus);
  ShowRules();
  if (!close) {
    FocusOn(focus);
    return;
  }
  accept();
}

void TSequenceCheckDlg::CancelBtnClick() {
  pendingExit_ = SeqCheckControl::None;
  reject();
}

bool TSequenceCheckDlg::eventFilter(QObject* watched, QEvent* event) {
  const SeqCheckControl edit = ControlOf(watched);
  if (edit != SeqCheckControl::None) {
    switch (event->type()) {
      case QEvent::FocusIn:
        if (returningTo_ == edit) returningTo_ = SeqCheckControl::None;
        break;
      case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;  // not left
        if (returningTo_ != SeqCheckControl::None) break;  // on the way back to a refused edit
        // The check runs once the focus has arrived where it was going; going to Cancel needs
        // no number.
        pendingExit_ = edit;
        QPointer<TSequenceCheckDlg> self(this);
        QTimer::singleShot(0, this, [self, edit] {
          if (!self || self->pendingExit_ != edit) return;
          self->pendingExit_ = SeqCheckControl::None;
          if (QApplication::focusWidget() == self->cancelBtn_) return;
          self->EditExit(edit);
        });
        break;
      }
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) break;
        switch (TSequenceCheckRules::KeyMove(KeyOf(key->key()))) {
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

}  // namespace plox
