/*
 * Runs the modal header dialog: masked edits built from one table are filled from the current
 * header copy, checked by THeaderChecks when left, and handed to it together on OK. Typing reaches
 * the code by two paths: the change signal moves the focus on or runs the state picker, while the
 * event filter handles keys and posts the check of a field the focus has left. Both paths can
 * correct text and move the focus themselves, so returningTo_ and skipStateChange_ keep such
 * corrections from setting off further checks. ShowModal fills the fields before it starts the
 * modal loop.
 */
#include "entry/app/dlgHeaderInfo.h"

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

#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"
#include "common/base/strfuns.h"
#include "common/dialogs/frmStateList.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox {

namespace {

// maxLength has to agree with the number of places in the mask, as FieldChange uses it to tell
// when a field is full.
struct FieldDesign {
  const char* name;
  const char* label;
  const char* mask;
  int maxLength;
};

// The rows must stand in the order of HeaderField's values: a row's index is cast to the
// enumerator and also indexes fields_. Moving one alone would pair a label and mask with another
// field's check.
const FieldDesign kFields[kHeaderFieldCount] = {
    {"ShipmentNumEc", "Shipment Number: ", "aaa;0; ", 3}, {"LotNumEc", "Lot Number: ", "9999;0; ", 4},
    {"SectionNumEc", "Section Number: ", "9;0; ", 1},    {"DataYearEc", "Data Year: ", "9999;0; ", 4},
    {"StateCodeEc", "State Code: ", "cc;0; ", 2},        {"CoderStatusEc", "Coder Status: ", "9;0; ", 1},
};

// Entering a field colours it (red 122, green 198, blue 214).
const QColor kEnteredColor(122, 198, 214);

HeaderField FieldAt(int index) { return static_cast<HeaderField>(index); }

}  // namespace

// `currentHeader` is kept by reference, so the caller's record must outlive the dialog.
THeaderInfoDlg::THeaderInfoDlg(QWidget* owner, HeaderTarget target, HeaderRecord& currentHeader,
                               const std::string& tablePath)
    : QDialog(owner), target_(std::move(target)), current_(currentHeader) {
  setObjectName(QStringLiteral("HeaderInfoDlg"));
  setWindowTitle(QStringLiteral("Header Information"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int i = 0; i < kHeaderFieldCount; ++i) {
    const FieldDesign& design = kFields[i];
    auto* label = new QLabel(QString::fromLatin1(design.label), this);
    auto* field = new TMaskEdit(design.mask, design.maxLength, this);
    field->setObjectName(QString::fromLatin1(design.name));
    field->SetUpperCase(true);
    field->SetAutoSelect(false);
    field->setFixedWidth(60);
    field->installEventFilter(this);
    label->setBuddy(field);
    grid->addWidget(label, i, 0);
    grid->addWidget(field, i, 1);
    fields_[static_cast<size_t>(i)] = field;
    const HeaderField which = FieldAt(i);
    connect(field, &TMaskEdit::changed, this, [this, which] { FieldChange(which); });
  }
  layout->addLayout(grid);
  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  layout->addWidget(bevel);
  okBtn_ = new QPushButton(QStringLiteral("&OK"), this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  okBtn_->setEnabled(false);
  okBtn_->installEventFilter(this);
  layout->addWidget(okBtn_, 0, Qt::AlignHCenter);
  // Esc is the Cancel button's work; the button itself is not shown.
  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->setFocusPolicy(Qt::NoFocus);
  cancelBtn_->hide();
  connect(okBtn_, &QPushButton::clicked, this, &THeaderInfoDlg::OkBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  SetF1Help(this, kHelpContext);

  // The size is settled first, so that the centring works with the final one.
  adjustSize();
  CenterOverMainWindow(this);

  // The dialog's own copy of the state table; the shared picker offers the same table.
  haveStates_ = states_.Load(tablePath);
  if (haveStates_) picker_ = std::make_unique<TStateListHolder>(tablePath);
  // The checks get a null table when loading failed. They point into states_, which is declared
  // before checks_ and so outlives it.
  checks_ = std::make_unique<THeaderChecks>(haveStates_ ? &states_ : nullptr, PresentYearFromClock());
}

THeaderInfoDlg::THeaderInfoDlg(QWidget* owner, HeaderTarget target, HeaderRecord& currentHeader, THeaderInfo& info,
                               const std::string& tablePath)
    : THeaderInfoDlg(owner, std::move(target), currentHeader, tablePath) {
  info_ = &info;
}

// Defined here because the header only forward-declares TStateListHolder, and destroying the
// unique_ptr needs the complete type.
THeaderInfoDlg::~THeaderInfoDlg() = default;

void THeaderInfoDlg::SetPresentYear(int year) {
  checks_ = std::make_unique<THeaderChecks>(haveStates_ ? &states_ : nullptr, year);
}

// Going back to Edit does not enable OK by itself; FormShow works that out again from the fields.
void THeaderInfoDlg::SetMode(Mode mode) {
  browse_ = mode == Mode::Browse;
  cancelBtn_->setText(browse_ ? QStringLiteral("&Close") : QStringLiteral("&Cancel"));
  if (browse_) okBtn_->setEnabled(false);
  setWindowTitle(QStringLiteral("Header Information"));
}

// Browse mode wins over every request to enable OK, whether from a check, a filled field or
// FormShow.
void THeaderInfoDlg::EnableOk(bool on) { okBtn_->setEnabled(on && !browse_); }

int THeaderInfoDlg::ShowModal() {
  FormShow();
  return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

// Gives -1 for an object that is no header field, such as the OK button, which eventFilter then
// treats separately.
int THeaderInfoDlg::FieldIndex(const QObject* object) const {
  for (int i = 0; i < kHeaderFieldCount; ++i) {
    if (fields_[static_cast<size_t>(i)] == object) return i;
  }
  return -1;
}

// Reads the current header copy, not what the field held on entry. With "001" in the copy, a
// shipment typed as "7" and left as "007" still has "001" as its restore value at the next check.
std::string THeaderInfoDlg::RestoreValue(HeaderField field) const { return ValuesOf(current_)[field]; }

HeaderValues THeaderInfoDlg::Values() const {
  HeaderValues values;
  for (int i = 0; i < kHeaderFieldCount; ++i) values[FieldAt(i)] = fields_[static_cast<size_t>(i)]->Text();
  return values;
}

bool THeaderInfoDlg::FieldsComplete() const {
  for (TMaskEdit* field : fields_) {
    if (trim(field->Text()).empty()) return false;
  }
  return true;
}

void THeaderInfoDlg::PutText(HeaderField field, const std::string& text) { Field(field)->SetText(text); }

void THeaderInfoDlg::FormShow() {
  const HeaderValues values = ValuesOf(current_);
  for (int i = 0; i < kHeaderFieldCount; ++i) PutText(FieldAt(i), values[FieldAt(i)]);
  // A mark left over from an earlier showing would make eventFilter skip the checks.
  returningTo_ = -1;
  Field(HeaderField::Shipment)->setFocus();
  EnableOk(FieldsComplete());
}

void THeaderInfoDlg::PaintFocusColour() {
  // The field the dialog's focus is in wears the entered colour, every other one the window
  // colour. The dialog's focus moves also while another window (a message box) is active, when
  // the fields see no focus events; so the colours follow the focus, not the events.
  for (int i = 0; i < kHeaderFieldCount; ++i) {
    TMaskEdit* edit = Field(FieldAt(i));
    if (edit == focusWidget()) {
      QPalette palette = edit->palette();
      palette.setColor(QPalette::Base, kEnteredColor);
      edit->setPalette(palette);
    } else {
      // An empty palette drops the field's own colour, so it inherits the normal one again.
      edit->setPalette(QPalette());
    }
  }
}

void THeaderInfoDlg::ReturnTo(HeaderField field) {
  // No FocusIn would follow here to clear the mark, and later checks would be skipped.
  if (focusWidget() == Field(field)) return;  // still there
  // Set before setFocus, which can send the FocusOut at once. After a refused shipment with the
  // focus already in Lot, the mark is 0, Lot's FocusOut posts no check, and Shipment's FocusIn
  // sets the mark back to -1.
  returningTo_ = static_cast<int>(field);
  Field(field)->setFocus();
  PaintFocusColour();
}

void THeaderInfoDlg::FieldExit(HeaderField field) {
  // A posted check can come due after the dialog has closed; it must not open a message box then.
  if (!isVisible()) return;
  const FieldCheck check = checks_->Leave(field, Field(field)->Text(), RestoreValue(field));
  if (!check.message.empty()) ShowMessageButtons(check.message, mbOK);
  // The check may hand back a different text: "7" in Shipment becomes "007", and a refused value
  // gives way to the restored one.
  if (check.value != Field(field)->Text()) PutText(field, check.value);
  if (check.enableOk) EnableOk(true);
  if (check.keepFocus) ReturnTo(field);
}

void THeaderInfoDlg::FieldChange(HeaderField field) {
  if (field == HeaderField::StateCode) {
    StateCodeEcChange();
    return;
  }
  TMaskEdit* edit = Field(field);
  const size_t maxLength = static_cast<size_t>(edit->MaxLength());
  // One digit fills Section and moves on, while "42" in the four-place Lot waits for Enter or
  // Down. Moving the focus also brings about the check of the field just filled, through its
  // FocusOut.
  if (!FieldFilled(edit->Text(), static_cast<size_t>(edit->cursorPosition()), edit->EditText().size(), maxLength)) {
    return;
  }
  switch (field) {
    case HeaderField::Shipment: Field(HeaderField::Lot)->setFocus(Qt::TabFocusReason); break;
    case HeaderField::Lot: Field(HeaderField::Section)->setFocus(Qt::TabFocusReason); break;
    case HeaderField::Section: Field(HeaderField::DataYear)->setFocus(Qt::TabFocusReason); break;
    case HeaderField::DataYear: Field(HeaderField::StateCode)->setFocus(Qt::TabFocusReason); break;
    case HeaderField::CoderStatus:
      // Enabled first, because a disabled button cannot take the focus.
      EnableOk(true);
      okBtn_->setFocus(Qt::TabFocusReason);
      break;
    case HeaderField::StateCode: break;
  }
}

void THeaderInfoDlg::StateCodeEcChange() {
  if (skipStateChange_) {
    skipStateChange_ = false;
    return;
  }
  TMaskEdit* state = Field(HeaderField::StateCode);
  const StateChangeResult change = checks_->StateChanged(state->Text(), static_cast<size_t>(state->cursorPosition()));
  switch (change.kind) {
    case StateChange::Nothing: break;
    case StateChange::ToCoderStatus: Field(HeaderField::CoderStatus)->setFocus(Qt::TabFocusReason); break;
    case StateChange::RefuseThenPicker:
      ShowMessageButtons(change.message, mbOK);
      RunStatePicker();
      break;
    case StateChange::Picker: RunStatePicker(); break;
  }
}

void THeaderInfoDlg::RunStatePicker() {
  TMaskEdit* state = Field(HeaderField::StateCode);
  TfrmStateList* picker = frmStateList();
  std::string chosen;
  // No picker, a cancelled picker and an empty choice all leave `chosen` empty, and the old code
  // is put back.
  if (picker != nullptr && picker->ShowModal(this) == mrOk) chosen = picker->SelectedAlphaCode();
  if (chosen.empty()) {
    PutText(HeaderField::StateCode, RestoreValue(HeaderField::StateCode));
    ReturnTo(HeaderField::StateCode);
    return;
  }
  // The code the dialog puts in is not checked again.
  skipStateChange_ = chosen != state->Text();
  PutText(HeaderField::StateCode, chosen);
  // Cleared here as well, so that a flag no change signal used up cannot swallow the operator's
  // next keystroke.
  skipStateChange_ = false;
  Field(HeaderField::CoderStatus)->setFocus(Qt::TabFocusReason);
}

void THeaderInfoDlg::OkBtnClick() {
  // All the fields go in together, whatever their single checks said. On refusal the result
  // carries the texts to show and the field to return to.
  const THeaderChecks::OkResult result = checks_->Accept(Values(), target_, current_);
  if (!result.written) {
    for (int i = 0; i < kHeaderFieldCount; ++i) {
      if (result.values[FieldAt(i)] != Field(FieldAt(i))->Text()) PutText(FieldAt(i), result.values[FieldAt(i)]);
    }
    if (!result.message.empty()) ShowMessageButtons(result.message, mbOK);
    ReturnTo(result.field);
    return;
  }
  // Reached only once the header is written, which is what mrOk tells the caller.
  accept();
}

bool THeaderInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  const int index = FieldIndex(watched);
  if (index >= 0) {
    const HeaderField field = FieldAt(index);
    switch (event->type()) {
      case QEvent::FocusIn:
        if (returningTo_ == index) returningTo_ = -1;
        PaintFocusColour();
        break;
      case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window or a popup took the focus, and the operator will come back to the same
        // field.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;  // not left
        PaintFocusColour();
        if (returningTo_ >= 0) break;  // on the way back to a field whose check failed
        // The check runs once the focus has arrived where it was going.
        QPointer<THeaderInfoDlg> self(this);
        // The QPointer and the context object `this` both keep the posted call from reaching a
        // destroyed dialog.
        QTimer::singleShot(0, this, [self, field] {
          if (self) self->FieldExit(field);
        });
        break;
      }
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
          case Qt::Key_Return:
          case Qt::Key_Enter:
          // Returning true consumes the key, so Enter does not also press the dialog's default
          // button.
          case Qt::Key_Down: focusNextChild(); return true;
          case Qt::Key_Up: focusPreviousChild(); return true;
          // With "1234" and the cursor after the 1, Delete leaves "134" and the cursor where it
          // was.
          case Qt::Key_Delete: Field(field)->DeleteClosingUp(); return true;
          default: break;
        }
        break;
      }
      default: break;
    }
  } else if (watched == okBtn_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The arrows wrap round from the button, Down to the first field and Up to the last; Enter is
    // left to the button itself.
    if (key->key() == Qt::Key_Down) {
      Field(HeaderField::Shipment)->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (key->key() == Qt::Key_Up) {
      Field(HeaderField::CoderStatus)->setFocus(Qt::BacktabFocusReason);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void InstallHeaderInfoDialog(QWidget* mainWindow) {
  // The runner may outlive the main window; the QPointer then yields null instead of a dangling
  // owner.
  QPointer<QWidget> main(mainWindow);
  SetHeaderDialogRunner([main](const HeaderDialogRequest& request) {
    THeaderInfo unused;
    THeaderInfo& info = request.info != nullptr ? *request.info : unused;
    THeaderInfoDlg dialog(DialogOwner(main.data()), request.target, *request.currentHeader, info, request.tablePath);
    dialog.SetMode(request.browse ? THeaderInfoDlg::Mode::Browse : THeaderInfoDlg::Mode::Edit);
    return dialog.ShowModal();
  });
}

}  // namespace plox
