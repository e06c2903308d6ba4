#include "entry/batchfiles/frmBuildQRJ.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/base/strfuns.h"
#include "common/dialogs/frmStateList.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtStatusClock.h"

namespace plox {

namespace {

// 0x00BBGGRR as a colour.
QColor ColourOf(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The caret to the start of an edit whose text is only blanks.
void CaretToStartWhenEmpty(TMaskEdit* edit) {
  if (trim(edit->Text()).empty()) edit->setCursorPosition(0);
}

}  // namespace

TfrmBuildQRJ::TfrmBuildQRJ(TBuildQrjRules& rules, const std::string& tableFolder, QWidget* owner)
    : QDialog(owner), rules_(rules) {
  setObjectName(QStringLiteral("frmBuildQRJ"));
  setWindowTitle(QString::fromLatin1(kBuildQrjCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  picker_ = std::make_unique<TStateListHolder>(tableFolder);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto* stateCaption = new QLabel(QStringLiteral("Enter State:"), this);
  stateEdit_ = new TMaskEdit(std::string(), TBuildQrjRules::kStateLength, this);
  stateEdit_->setObjectName(QStringLiteral("StateEdit"));
  stateEdit_->SetUpperCase(true);
  stateEdit_->SetAutoSelect(false);
  stateLbl_ = new QLabel(this);
  stateLbl_->setObjectName(QStringLiteral("StateLbl"));
  stateLbl_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette green = stateLbl_->palette();
  green.setColor(QPalette::WindowText, QColor(0, 128, 0));
  stateLbl_->setPalette(green);
  auto* certCaption = new QLabel(QStringLiteral("Enter Certificate:"), this);
  certificateEdit_ = new TMaskEdit(TBuildQrjRules::kCertificateMask, TBuildQrjRules::kCertificateLength, this);
  certificateEdit_->setObjectName(QStringLiteral("CertificateEdit"));
  certificateEdit_->SetAutoSelect(false);
  auto* listCaption = new QLabel(QStringLiteral("List:"), this);
  certListBox_ = new QListWidget(this);
  certListBox_->setObjectName(QStringLiteral("CertListBox"));
  grid->addWidget(stateCaption, 0, 0);
  grid->addWidget(stateEdit_, 0, 1);
  grid->addWidget(stateLbl_, 0, 2);
  grid->addWidget(certCaption, 1, 0);
  grid->addWidget(certificateEdit_, 1, 1);
  grid->addWidget(listCaption, 2, 0, Qt::AlignTop);
  grid->addWidget(certListBox_, 2, 1, 1, 2);
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  buildBtn_ = new QPushButton(QStringLiteral("&Build"), this);
  buildBtn_->setObjectName(QStringLiteral("BuildBtn"));
  buildBtn_->setAutoDefault(false);
  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(buildBtn_);
  buttons->addWidget(cancelBtn_);
  layout->addLayout(buttons);
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar"));
  statusBar_->setSizeGripEnabled(false);
  const int widths[2] = {260, 110};
  const std::vector<QLabel*> panels = AddStatusPanels(statusBar_, widths);
  panels_[0] = panels[0];
  panels_[1] = panels[1];
  layout->addWidget(statusBar_);

  setTabOrder(stateEdit_, certificateEdit_);
  setTabOrder(certificateEdit_, certListBox_);
  setTabOrder(certListBox_, buildBtn_);
  setTabOrder(buildBtn_, cancelBtn_);
  for (QWidget* w : {static_cast<QWidget*>(stateEdit_), static_cast<QWidget*>(certificateEdit_),
                     static_cast<QWidget*>(certListBox_), static_cast<QWidget*>(buildBtn_),
                     static_cast<QWidget*>(cancelBtn_)}) {
    w->installEventFilter(this);
  }
  certListBox_->viewport()->installEventFilter(this);

  connect(stateEdit_, &TMaskEdit::changed, this, &TfrmBuildQRJ::StateEditChange);
  connect(certListBox_, &QListWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
  connect(buildBtn_, &QPushButton::clicked, this, &TfrmBuildQRJ::BuildBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  SetF1Help(this, kBuildQrjHelp);

  // The picker's choice: the alpha code and the name of its selected row.
  rules_.SetStatePicker([this]() -> std::optional<TBuildQrjRules::PickedState> {
    TfrmStateList& picker = picker_->Picker();
    if (picker.ShowModal(this) != mrOk) return std::nullopt;
    const int row = picker.SelectedIndex();
    if (row < 0 || static_cast<size_t>(row) >= picker.AlphaCodes().size()) return std::nullopt;
    return TBuildQrjRules::PickedState{picker.AlphaCodes()[static_cast<size_t>(row)],
                                       picker.StateNames()[static_cast<size_t>(row)]};
  });
  rules_.FormCreate();
  ShowRules();
}

TfrmBuildQRJ::~TfrmBuildQRJ() { rules_.SetStatePicker({}); }

int TfrmBuildQRJ::ShowModal() {
  CenterOnScreen(this);
  return ModalResultOf(exec());
}

void TfrmBuildQRJ::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without a state list the dialog closes as soon as it is painted.
  if (rules_.CloseWhenPainted()) {
    QTimer::singleShot(0, this, [this] { reject(); });
  }
}

void TfrmBuildQRJ::ShowRules() {
  settingText_ = true;
  if (stateEdit_->Text() != rules_.stateText) stateEdit_->SetText(rules_.stateText);
  if (certificateEdit_->Text() != rules_.certificateText) certificateEdit_->SetText(rules_.certificateText);
  settingText_ = false;
  stateLbl_->setText(FromLatin(rules_.stateLabel));
  const QString current = certListBox_->currentItem() ? certListBox_->currentItem()->text() : QString();
  certListBox_->clear();
  for (const std::string& cert : rules_.Certificates()) certListBox_->addItem(FromLatin(cert));
  const QList<QListWidgetItem*> again = certListBox_->findItems(current, Qt::MatchExactly);
  if (!again.isEmpty()) certListBox_->setCurrentItem(again.front());
  panels_[1]->setText(FromLatin(rules_.CountText()));
}

void TfrmBuildQRJ::FocusOn(QrjControl control) {
  QWidget* target = nullptr;
  switch (control) {
    case QrjControl::StateEdit: target = stateEdit_; break;
    case QrjControl::CertificateEdit: target = certificateEdit_; break;
    case QrjControl::CertListBox: target = certListBox_; break;
    case QrjControl::BuildBtn: target = buildBtn_; break;
    case QrjControl::CancelBtn: target = cancelBtn_; break;
    case QrjControl::None: return;
  }
  target->setFocus(Qt::OtherFocusReason);
}

void TfrmBuildQRJ::StateEditChange() {
  if (settingText_) return;
  rules_.stateText = stateEdit_->Text();
  const QrjControl next = rules_.StateEditChange(static_cast<size_t>(stateEdit_->cursorPosition()));
  ShowRules();
  FocusOn(next);
}

void TfrmBuildQRJ::CertificateEnter() {
  rules_.certificateText = certificateEdit_->Text();
  const QrjControl next = rules_.CertificateEnter();
  ShowRules();
  FocusOn(next);
}

void TfrmBuildQRJ::RemoveSelected() {
  QListWidgetItem* item = certListBox_->currentItem();
  if (item == nullptr) return;
  rules_.RemoveCertificate(ToLatin(item->text()));
  ShowRules();
}

void TfrmBuildQRJ::BuildBtnClick() {
  QrjControl focus = QrjControl::None;
  if (rules_.BuildBtnClick(focus)) {
    accept();
    return;
  }
  ShowRules();
  FocusOn(focus);
}

const char* TfrmBuildQRJ::HintOf(const QObject* widget) const {
  if (widget == stateEdit_) return kQrjStateHint;
  if (widget == certificateEdit_) return kQrjCertificateHint;
  if (widget == certListBox_) return kQrjListHint;
  if (widget == buildBtn_) return kQrjBuildHint;
  if (widget == cancelBtn_) return kQrjCancelHint;
  return nullptr;
}

void TfrmBuildQRJ::SetFocusColour(QWidget* widget, bool focused) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, focused ? ColourOf(kQrjFocusColor) : this->palette().color(QPalette::Base));
  widget->setPalette(palette);
}

bool TfrmBuildQRJ::eventFilter(QObject* watched, QEvent* event) {
  if (watched == certListBox_->viewport()) return QDialog::eventFilter(watched, event);
  auto* widget = static_cast<QWidget*>(watched);
  const bool coloured = watched == stateEdit_ || watched == certificateEdit_ || watched == certListBox_;
  switch (event->type()) {
    case QEvent::FocusIn:
      if (const char* hint = HintOf(watched)) panels_[0]->setText(QString::fromLatin1(hint));
      if (coloured) SetFocusColour(widget, true);
      break;
    case QEvent::FocusOut: {
      if (coloured) SetFocusColour(widget, false);
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (watched == stateEdit_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        // The check runs once the focus has arrived where it was going.
        QPointer<TfrmBuildQRJ> self(this);
        QTimer::singleShot(0, this, [self] {
          if (!self || !self->isVisible()) return;
          self->rules_.stateText = self->stateEdit_->Text();
          const QrjControl back = self->rules_.StateEditExit();
          self->ShowRules();
          self->FocusOn(back);
        });
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      if (watched == stateEdit_ || watched == certificateEdit_) {
        QPointer<TMaskEdit> edit(static_cast<TMaskEdit*>(widget));
        QTimer::singleShot(0, this, [edit] {
          if (edit) CaretToStartWhenEmpty(edit);
        });
      }
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
      const int k = key->key();
      if (watched == stateEdit_) {
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down) {
          focusNextChild();
          return true;
        }
        if (k == Qt::Key_Up) {
          focusPreviousChild();
          return true;
        }
        if (k == Qt::Key_Delete) {
          stateEdit_->DeleteClosingUp();
          return true;
        }
      } else if (watched == certificateEdit_) {
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
          CertificateEnter();
          return true;
        }
        if (k == Qt::Key_End) {
          certificateEdit_->setCursorPosition(static_cast<int>(certificateEdit_->Text().size()));
          return true;
        }
        if (k == Qt::Key_Delete) {
          certificateEdit_->DeleteClosingUp();
          return true;
        }
        if (k == Qt::Key_Backspace) {
          // The character before the caret goes, with the selection when two or more are selected.
          const int selected = static_cast<int>(certificateEdit_->selectedText().size());
          const int from = selected >= 2 ? certificateEdit_->selectionStart() : certificateEdit_->cursorPosition();
          if (from > 0) {
            std::string text = certificateEdit_->Text();
            const size_t start = static_cast<size_t>(from - 1);
            const size_t count = 1 + static_cast<size_t>(selected >= 2 ? selected : 0);
            if (start < text.size()) text.erase(start, count);
            certificateEdit_->SetText(text);
            certificateEdit_->setCursorPosition(from - 1);
          }
          return true;
        }
      } else if (watched == certListBox_ && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        RemoveSelected();
        return true;
      }
      break;
    }
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

void InstallBuildQrjDialog(QWidget* owner) {
  QPointer<QWidget> parent(owner);
  SetBuildQrjDialogRunner([parent](TBuildQrjRules& rules) {
    TfrmBuildQRJ dialog(rules, rules.TableFolder(), DialogOwner(parent.data()));
    return dialog.ShowModal();
  });
}

}  // namespace plox
