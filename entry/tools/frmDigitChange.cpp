/*
 * Runs a modal dialog whose state lives in a separate rules object that the widgets edit and
 * display. A click on a digit box, All or Change Digits takes one path: TakeEntries copies the
 * typed texts into the rules, one rules method decides, ShowRules redraws from the result, and
 * FocusOn goes to the control the rules named. The range edits also report while typed in and when
 * left, through their change signals and the event filter. The showing_ flag keeps a redraw from
 * being taken for typing.
 */
#include "entry/tools/frmDigitChange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/dialogs/SeqCheckRules.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox {

namespace {

constexpr const char* kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
// The index of a text is its button's id and so the value stored in duplicateRule; reordering the
// texts changes what a choice means.
constexpr const char* kRuleItems[] = {"Don't change it", "Delete it", "Delete the other record"};

// Shift, Ctrl or Alt turns a key into Other, so Shift+Tab is not read as a forward Tab. The keypad
// modifier is not tested, so the keypad's Enter counts as Enter.
SeqCheckKey KeyOf(const QKeyEvent* key) {
  if ((key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0) {
    return SeqCheckKey::Other;
  }
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return SeqCheckKey::Enter;
    case Qt::Key_Down: return SeqCheckKey::Down;
    case Qt::Key_Tab: return SeqCheckKey::Tab;
    case Qt::Key_Up: return SeqCheckKey::Up;
    default: return SeqCheckKey::Other;
  }
}

}  // namespace

TDigitChange::TDigitChange(TDigitChangeRules& rules, QWidget* owner) : QDialog(owner), rules_(rules) {
  setObjectName(QStringLiteral("DigitChange"));
  setWindowTitle(QString::fromLatin1(kDigitChangeCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter range of certificates:"), this));
  auto* range = new QGridLayout;
  begEdit_ = new TMaskEdit(TSequenceCheckRules::kEditMask, TSequenceCheckRules::kMaxLength, this);
  begEdit_->setObjectName(QStringLiteral("BegCertifNumEc"));
  endEdit_ = new TMaskEdit(TSequenceCheckRules::kEditMask, TSequenceCheckRules::kMaxLength, this);
  endEdit_->setObjectName(QStringLiteral("EndCertifNumEc"));
  allBtn_ = new QToolButton(this);
  allBtn_->setObjectName(QStringLiteral("AllBtn"));
  allBtn_->setText(QStringLiteral("&All"));
  // Without focus of its own, a click on All does not take the focus from a range edit, so no
  // FocusOut runs EditExit ahead of the click.
  allBtn_->setFocusPolicy(Qt::NoFocus);
  range->addWidget(new QLabel(QStringLiteral("Beginning Certificate:"), this), 0, 0);
  range->addWidget(begEdit_, 0, 1);
  range->addWidget(allBtn_, 0, 2, 2, 1);
  range->addWidget(new QLabel(QStringLiteral("Ending Certificate:"), this), 1, 0);
  range->addWidget(endEdit_, 1, 1);
  layout->addLayout(range);

  auto* digits = new QGroupBox(QStringLiteral(" Select Digits / New Value "), this);
  auto* grid = new QGridLayout(digits);
  for (int i = 0; i < TDigitChangeRules::kDigits; ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(kOrdinals[i]), digits);
    box->setObjectName(QStringLiteral("DigCB%1").arg(i + 1));
    auto* value = new TMaskEdit("9;0; ", 1, digits);
    value->setObjectName(QStringLiteral("ValueEdit%1").arg(i + 1));
    value->SetAutoSelect(false);
    grid->addWidget(box, i, 0);
    grid->addWidget(value, i, 1);
    digitBoxes_[static_cast<size_t>(i)] = box;
    valueEdits_[static_cast<size_t>(i)] = value;
    // clicked comes from the user, not from setChecked, so ShowRules can set the boxes without
    // calling DigitClick again.
    connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
      TakeEntries();
      const DigitFocus focus = rules_.DigitClick(i, on);
      ShowRules();
      FocusOn(focus);
    });
    value->installEventFilter(this);
  }
  layout->addWidget(digits);

  layout->addWidget(new QLabel(QStringLiteral("If changing a record would"), this));
  auto* ruleBox = new QGroupBox(QStringLiteral(" make a duplicate ... "), this);
  ruleBox->setObjectName(QStringLiteral("DupRG"));
  auto* ruleLayout = new QVBoxLayout(ruleBox);
  auto* group = new QButtonGroup(this);
  for (int r = 0; r < 3; ++r) {
    auto* button = new QRadioButton(QString::fromLatin1(kRuleItems[r]), ruleBox);
    group->addButton(button, r);
    ruleLayout->addWidget(button);
    ruleButtons_[static_cast<size_t>(r)] = button;
  }
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { rules_.duplicateRule = id; });
  layout->addWidget(ruleBox);

  auto* buttons = new QHBoxLayout;
  changeBtn_ = new QPushButton(QStringLiteral("Change &Digits"), this);
  changeBtn_->setObjectName(QStringLiteral("ChangeBtn"));
  changeBtn_->setAutoDefault(false);
  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->setAutoDefault(false);
  // The edits take Enter as a move on; a focused button takes it as a click.
  ClickOnEnter(changeBtn_);
  ClickOnEnter(cancelBtn_);
  buttons->addWidget(changeBtn_);
  buttons->addWidget(cancelBtn_);
  layout->addLayout(buttons);

  // focusNextChild and focusPreviousChild follow this chain, so Enter, Down and Up depend on it as
  // well as Tab. Disabled value edits are skipped: with only the first box checked, Enter in its
  // value edit goes to the second box, and Tab there to the third.
  setTabOrder(begEdit_, endEdit_);
  QWidget* previous = endEdit_;
  for (int i = 0; i < TDigitChangeRules::kDigits; ++i) {
    setTabOrder(previous, digitBoxes_[static_cast<size_t>(i)]);
    setTabOrder(digitBoxes_[static_cast<size_t>(i)], valueEdits_[static_cast<size_t>(i)]);
    previous = valueEdits_[static_cast<size_t>(i)];
  }
  setTabOrder(previous, changeBtn_);
  setTabOrder(changeBtn_, cancelBtn_);

  begEdit_->installEventFilter(this);
  endEdit_->installEventFilter(this);
  // BeginChange may name a new focus, as when the sixth digit of "100000" moves on to the ending
  // edit. Without the showing_ test, a redraw that sets this text could move the focus too.
  connect(begEdit_, &TMaskEdit::changed, this, [this] {
    if (showing_) return;
    rules_.beginText = begEdit_->Text();
    FocusOn(rules_.BeginChange());
  });
  connect(endEdit_, &TMaskEdit::changed, this, [this] {
    if (!showing_) rules_.endText = endEdit_->Text();
  });
  connect(allBtn_, &QToolButton::clicked, this, [this] {
    TakeEntries();
    const DigitFocus focus = rules_.AllBtnClick();
    ShowRules();
    FocusOn(focus);
  });
  connect(changeBtn_, &QPushButton::clicked, this, [this] {
    TakeEntries();
    DigitFocus focus;
    // `focus` is filled for the case where the dialog stays open; it is not used when the change
    // closes it.
    const bool close = rules_.ChangeBtnClick(focus);
    ShowRules();
    if (close) {
      accept();
      return;
    }
    FocusOn(focus);
  });
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  ShowRules();
}

int TDigitChange::ShowModal() {
  CenterOnScreen(this);
  return ModalResultOf(exec());
}

void TDigitChange::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterOnScreen(this);
  begEdit_->setFocus(Qt::OtherFocusReason);
}

// A digit typed in a value edit reaches the rules only here, so this must run before a rules
// method that reads the values. The boxes and the duplicate rule are not read, as their click
// handlers pass them on.
void TDigitChange::TakeEntries() {
  rules_.beginText = begEdit_->Text();
  rules_.endText = endEdit_->Text();
  for (int i = 0; i < TDigitChangeRules::kDigits; ++i) {
    rules_.values[static_cast<size_t>(i)] = valueEdits_[static_cast<size_t>(i)]->Text();
  }
}

// Texts are set only where they differ, leaving edits that already agree untouched. showing_ is a
// plain flag, not a counter, so a nested call would end the guard early.
void TDigitChange::ShowRules() {
  showing_ = true;
  if (begEdit_->Text() != rules_.beginText) begEdit_->SetText(rules_.beginText);
  if (endEdit_->Text() != rules_.endText) endEdit_->SetText(rules_.endText);
  for (int i = 0; i < TDigitChangeRules::kDigits; ++i) {
    const size_t k = static_cast<size_t>(i);
    digitBoxes_[k]->setChecked(rules_.checked[k]);
    TMaskEdit* value = valueEdits_[k];
    if (value->Text() != rules_.values[k]) value->SetText(rules_.values[k]);
    value->setEnabled(rules_.checked[k]);
    // Enabled, the window colour; disabled, the menu colour.
    value->setBackgroundRole(rules_.checked[k] ? QPalette::Base : QPalette::Button);
    value->setAutoFillBackground(true);
  }
  // A rule outside 0 to 2 leaves the buttons as they are and keeps the array index in bounds.
  if (rules_.duplicateRule >= 0 && rules_.duplicateRule < 3) {
    ruleButtons_[static_cast<size_t>(rules_.duplicateRule)]->setChecked(true);
  }
  showing_ = false;
}

// Must follow ShowRules when the target may just have been enabled, because Qt ignores setFocus on
// a disabled widget: checking the fourth box enables valueEdits_[3] first, then focuses it. The
// index is not checked and must be below kDigits for a box or value edit; None leaves the focus
// alone.
void TDigitChange::FocusOn(DigitFocus focus) {
  QWidget* target = nullptr;
  switch (focus.control) {
    case DigitControl::BeginEdit: target = begEdit_; break;
    case DigitControl::EndEdit: target = endEdit_; break;
    case DigitControl::DigitBox: target = digitBoxes_[static_cast<size_t>(focus.index)]; break;
    case DigitControl::ValueEdit: target = valueEdits_[static_cast<size_t>(focus.index)]; break;
    case DigitControl::ChangeBtn: target = changeBtn_; break;
    case DigitControl::None: break;
  }
  if (target != nullptr) target->setFocus(Qt::OtherFocusReason);
}

// Only the moving keys are consumed, by returning true, so neither the edit nor the dialog acts on
// them as well. The other events are observed and still reach the edit.
bool TDigitChange::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<TMaskEdit*>(watched);
  if (edit == nullptr) return QDialog::eventFilter(watched, event);
  const bool isValue = edit != begEdit_ && edit != endEdit_;
  switch (event->type()) {
    case QEvent::KeyPress:
      switch (TSequenceCheckRules::KeyMove(KeyOf(static_cast<QKeyEvent*>(event)))) {
        case SeqCheckKeyMove::Next: focusNextChild(); return true;
        case SeqCheckKeyMove::Previous: focusPreviousChild(); return true;
        case SeqCheckKeyMove::None: break;
      }
      break;
    case QEvent::FocusIn:
      // A value edit is entered with the caret at its first position.
      if (isValue) edit->SetText(edit->Text());
      break;
    case QEvent::FocusOut:
      // Leaving a range edit lets the rules complete it, for example "7" to "000007", and the
      // redraw shows that. Focus changes while the dialog is hidden are ignored.
      if (!isValue && isVisible()) {
        rules_.beginText = begEdit_->Text();
        rules_.endText = endEdit_->Text();
        rules_.EditExit(edit == begEdit_ ? DigitControl::BeginEdit : DigitControl::EndEdit);
        ShowRules();
      }
      break;
    case QEvent::MouseButtonRelease:
      if (isValue && edit->Text().empty()) edit->SetText({});
      break;
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace plox
