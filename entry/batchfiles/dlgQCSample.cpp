#include "entry/batchfiles/dlgQCSample.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox {

namespace {

constexpr QCControl kEdits[] = {QCControl::BegEdit, QCControl::EndEdit, QCControl::StartEdit, QCControl::SkipEdit};

QCKey KeyOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QCKey::Enter;
    case Qt::Key_Down: return QCKey::Down;
    case Qt::Key_Tab: return QCKey::Tab;
    case Qt::Key_Up: return QCKey::Up;
    default: return QCKey::Other;
  }
}

}  // namespace

TQCSampleDlg::TQCSampleDlg(TQCSampleRules& rules, QWidget* owner) : QDialog(owner), rules_(rules) {
  setObjectName(QStringLiteral("QCSample"));
  setWindowTitle(QString::fromLatin1(kQCSampleCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("Enter range of certificates:"), this);
  heading->setObjectName(QStringLiteral("Label5"));
  layout->addWidget(heading);
  auto* grid = new QGridLayout;
  const char* const names[] = {"BegCertifNumEc", "EndCertifNumEc", "StartNumEc", "SkipIntervalEc"};
  const char* const captions[] = {"Beginning Certificate:", "Ending Certificate:", "Start Number/Digit:",
                                  "Skip Interval:"};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(QString::fromLatin1(captions[i]), this);
    edits_[i] = new TMaskEdit(TQCSampleRules::kEditMask, TQCSampleRules::kMaxLength, this);
    edits_[i]->setObjectName(QString::fromLatin1(names[i]));
    edits_[i]->SetAutoSelect(false);
    label->setBuddy(edits_[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(edits_[i], i, 1);
    edits_[i]->installEventFilter(this);
    const QCControl control = kEdits[i];
    connect(edits_[i], &TMaskEdit::changed, this, [this, control] { EditChange(control); });
  }
  allBtn_ = new QToolButton(this);
  allBtn_->setObjectName(QStringLiteral("AllBtn"));
  allBtn_->setText(QStringLiteral("&All"));
  allBtn_->setFocusPolicy(Qt::NoFocus);
  grid->addWidget(allBtn_, 0, 2, 2, 1);
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  getBtn_ = new QPushButton(QStringLiteral("Get &Sample"), this);
  getBtn_->setObjectName(QStringLiteral("GetBtn"));
  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch();
  buttons->addWidget(getBtn_);
  buttons->addWidget(cancelBtn_);
  layout->addLayout(buttons);

  for (int i = 0; i + 1 < 4; ++i) setTabOrder(edits_[i], edits_[i + 1]);
  setTabOrder(edits_[3], getBtn_);
  setTabOrder(getBtn_, cancelBtn_);

  connect(allBtn_, &QToolButton::clicked, this, &TQCSampleDlg::AllBtnClick);
  connect(getBtn_, &QPushButton::clicked, this, &TQCSampleDlg::GetBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  SetF1Help(this, kQCSampleHelp);
  ShowTexts();
}

int TQCSampleDlg::ShowModal() {
  CenterOnScreen(this);
  return ModalResultOf(exec());
}

TMaskEdit* TQCSampleDlg::EditOf(QCControl control) const {
  for (int i = 0; i < 4; ++i) {
    if (kEdits[i] == control) return edits_[i];
  }
  return nullptr;
}

QCControl TQCSampleDlg::ControlOf(const QObject* object) const {
  for (int i = 0; i < 4; ++i) {
    if (edits_[i] == object) return kEdits[i];
  }
  return QCControl::None;
}

void TQCSampleDlg::ShowTexts() {
  settingText_ = true;
  for (QCControl control : kEdits) {
    TMaskEdit* edit = EditOf(control);
    const std::string& text = rules_.TextOf(control);
    if (edit->Text() != text) edit->SetText(text);
  }
  settingText_ = false;
}

void TQCSampleDlg::FocusOn(QCControl control) {
  QWidget* target = EditOf(control);
  if (control == QCControl::GetBtn) target = getBtn_;
  if (control == QCControl::CancelBtn) target = cancelBtn_;
  if (target != nullptr) target->setFocus(Qt::TabFocusReason);
}

void TQCSampleDlg::EditChange(QCControl edit) {
  rules_.TextOf(edit) = EditOf(edit)->Text();
  if (settingText_) return;
  FocusOn(rules_.EditChange(edit));
}

void TQCSampleDlg::EditExit(QCControl edit) {
  rules_.EditExit(edit);
  ShowTexts();
}

void TQCSampleDlg::AllBtnClick() {
  const QCControl next = rules_.AllBtnClick();
  ShowTexts();
  FocusOn(next);
}

void TQCSampleDlg::GetBtnClick() {
  QCControl focus = QCControl::None;
  switch (rules_.GetBtnClick(focus)) {
    case TQCSampleRules::Outcome::Stay:
      ShowTexts();
      FocusOn(focus);
      break;
    case TQCSampleRules::Outcome::Ok: accept(); break;
    case TQCSampleRules::Outcome::Cancel: reject(); break;
  }
}

bool TQCSampleDlg::eventFilter(QObject* watched, QEvent* event) {
  const QCControl edit = ControlOf(watched);
  if (edit == QCControl::None) return QDialog::eventFilter(watched, event);
  auto* widget = static_cast<TMaskEdit*>(watched);
  switch (event->type()) {
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        // After the edit's own handling of the focus: the caret to the start.
        QPointer<TMaskEdit> target(widget);
        QTimer::singleShot(0, this, [target] {
          if (target) target->setCursorPosition(0);
        });
      }
      break;
    }
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) EditExit(edit);
      break;
    }
    case QEvent::MouseButtonRelease:
      if (edit == QCControl::StartEdit || edit == QCControl::SkipEdit) {
        QPointer<TMaskEdit> target(widget);
        QTimer::singleShot(0, this, [target] {
          if (target) target->setCursorPosition(static_cast<int>(target->Text().size()));
        });
      }
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) break;
      if (key->key() == Qt::Key_End) {
        widget->setCursorPosition(static_cast<int>(widget->Text().size()));
        return true;
      }
      if (key->key() == Qt::Key_Delete) {
        widget->DeleteClosingUp();
        return true;
      }
      switch (TQCSampleRules::KeyMove(KeyOf(key->key()))) {
        case QCKeyMove::Next: focusNextChild(); return true;
        case QCKeyMove::Previous: focusPreviousChild(); return true;
        case QCKeyMove::None: break;
      }
      break;
    }
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

void InstallQCSampleDialog(QWidget* owner) {
  QPointer<QWidget> parent(owner);
  SetQCSampleDialogRunner([parent](TQCSampleRules& rules) {
    TQCSampleDlg dialog(rules, DialogOwner(parent.data()));
    return dialog.ShowModal();
  });
}

}  // namespace plox
