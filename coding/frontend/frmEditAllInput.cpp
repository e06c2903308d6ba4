/*
 * Shows the editor's model in a window and feeds the operator's input back to it. Keys and clicks
 * change form_ first, and Refresh then copies its texts, visibility and focus into the widgets, so
 * no widget is the source of what it shows. Closing takes the same path: the model is asked, and
 * Refresh ends the dialog once form_.Closed() is true. Two flags keep the loop stable: refreshing_
 * stops painting from feeding back as input, and closingByForm_ marks a close that the model has
 * already agreed to. BuildControls must run before the first Refresh, which uses the widgets
 * without testing most of them.
 */
#include "coding/frontend/frmEditAllInput.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "coding/frontend/clsOmniView.h"
#include "coding/frontend/clsQuilEditorRules.h"
#include "coding/frontend/dlgQuilSearch.h"
#include "common/base/ProgramEnd.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtFormKey.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {

namespace {

// Pairs a control with the caption in front of its edit; an ampersand in the caption marks the
// mnemonic letter.
struct FieldLabel {
  EditorControl control;
  const char* caption;
};

// The captions of the edits, in tab order (the certificate and the code line stand apart).
constexpr FieldLabel kFieldLabels[] = {
    {kRejectVal, "Reject"},
    {kUCVal, "&UC"},
    {kQUILRejectVal, "QUIL &Reject"},
    {kMODVal, "Manner of Death"},
    {kActVal, "Activity"},
    {kAutopVal, "Autopsy performed?"},
    {kFindingsVal, "Autopsy Findings Available?"},
    {kCertifierVal, "Certifier"},
    {kTobacVal, "Did Tobacco Contribute to Death?"},
    {kPregVal2, "Pregnancy?"},
    {kStateVal, "State Data"},
    {kPOIVal, "Place of Injury"},
    {kIAWVal, "Injury at Work:"},
    {kDoInjVal, "Date of Inj:"},
    {kTimeInjVal, "Time of Inj:"},
};

// Row headers of the code grid, indexed by grid row, so their order must follow the rows of the
// model's cells.
constexpr const char* kGridRowLabels[kCodeRows] = {"Ia", "b", "c", "d", "e", "II"};

// Makes a display line that takes no focus by click or Tab, so reading the viewer panel never
// moves the focus away from the model's active control.
QLineEdit* ReadOnlyLine(QWidget* parent, const char* name) {
  auto* line = new QLineEdit(parent);
  line->setObjectName(QString::fromLatin1(name));
  line->setReadOnly(true);
  line->setFocusPolicy(Qt::NoFocus);
  return line;
}

}  // namespace

TfrmEditAllInput::TfrmEditAllInput(int mode, const std::string& fileName, QWidget* owner)
    : QDialog(owner), form_(mode, fileName) {
  setObjectName(QStringLiteral("frmEditAllInput"));
  BuildControls();
  // The search dialog runs nested inside the form's key handling, so the form waits here for the
  // answer. An empty string means that no search was made.
  form_.certSearch = [this] {
    TCertSearchFrm search(this);
    search.ShowModal();
    // The editor is the active window again, whatever the window manager does.
    activateWindow();
    return search.Field();
  };
  // The rules and the search callback are in place before FormCreate, which loads the file and may
  // already rely on them.
  InstallEditorRules(form_);
  form_.FormCreate();
  Refresh();
}

TfrmEditAllInput::~TfrmEditAllInput() = default;

void TfrmEditAllInput::BuildControls() {
  resize(642, 516);
  auto* outer = new QVBoxLayout(this);
  FormModel& model = form_.Model();

  for (int id = 0; id < kEditorControlCount; ++id) {
    // These four ids are shown by other widgets, so their slots in edits_ stay null. WidgetOf maps
    // them to the right widget, and Refresh skips the null slots.
    if (id == kICDGrid || id == kCloseBtn || id == kHelpBtn || id == kQUILMsgViewer) continue;
    auto* edit = new TMaskEdit(this);
    edit->setObjectName(QString::fromLatin1(model.Control(id).name.c_str()));
    // The edit displays the model's own engine rather than a copy of its text, so a key handled by
    // the form shows up after edit->Refresh().
    edit->ShowEngineOf(&model.Control(id).engine);
    edit->SetKeySink([this](QKeyEvent* event) { SendKey(event); });
    // A mouse click has already moved the Qt focus, so the model is told afterwards. Refresh then
    // puts the focus wherever the model says it is, which may be another control.
    edit->SetMouseFocusSink([this, id] {
      form_.FocusByMouse(id);
      Refresh();
    });
    edit->installEventFilter(this);
    edits_[static_cast<size_t>(id)] = edit;
  }
  edits_[kUCVal]->setToolTip(QString());
  edits_[kAutopVal]->setToolTip(QStringLiteral("Y, N, or U"));

  // The certificate and the record count.
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Certificate #"), this));
  // Room for eight average characters plus 12 pixels: with an average width of 7 pixels that is 8
  // * 7 + 12 = 68.
  edits_[kCertVal]->setFixedWidth(fontMetrics().averageCharWidth() * 8 + 12);
  top->addWidget(edits_[kCertVal]);
  top->addStretch(1);
  auto* bevel = new QFrame(this);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* bevelLayout = new QHBoxLayout(bevel);
  bevelLayout->setContentsMargins(4, 2, 4, 2);
  recCount_ = new QLabel(bevel);
  recCount_->setObjectName(QStringLiteral("RecCountLbl"));
  bevelLayout->addWidget(recCount_);
  top->addWidget(bevel);
  outer->addLayout(top);

  auto* codesLabel = new QLabel(QStringLiteral("&Entity-axis Codes"), this);
  codesLabel->setBuddy(edits_[kEntCodes]);
  outer->addWidget(codesLabel);
  outer->addWidget(edits_[kEntCodes]);

  // The grid, and the message panel over it.
  auto* middle = new QGridLayout;
  grid_ = new QTableWidget(kCodeRows, kCodeColumns, this);
  grid_->setObjectName(QStringLiteral("ICDGrid"));
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setBold(true);
  grid_->setFont(fixed);
  // Cells are written by PaintGrid alone; typing goes to the model through the event filter.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setTabKeyNavigation(false);
  QStringList rowLabels;
  for (const char* label : kGridRowLabels) rowLabels << QString::fromLatin1(label);
  grid_->setVerticalHeaderLabels(rowLabels);
  QStringList columnLabels;
  for (int c = 1; c <= kCodeColumns; ++c) columnLabels << QString::number(c);
  grid_->setHorizontalHeaderLabels(columnLabels);
  grid_->horizontalHeader()->setDefaultSectionSize(72);
  // A new table has no items, and PaintGrid calls item(r, c)->setText without a null test, so each
  // cell gets one here. The table owns them.
  for (int r = 0; r < kCodeRows; ++r)
    for (int c = 0; c < kCodeColumns; ++c) grid_->setItem(r, c, new QTableWidgetItem);
  grid_->installEventFilter(this);
  // The model may refuse the focus, so the cell is selected only if the grid really became active.
  // The signal gives row then column, while ICDGridSelectCell takes column then row.
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    form_.Focus(kICDGrid);
    if (form_.ActiveControl() == kICDGrid) form_.ICDGridSelectCell(column, row);
    Refresh();
  });
  middle->addWidget(grid_, 0, 0);

  msgPanel_ = new QFrame(this);
  msgPanel_->setObjectName(QStringLiteral("MsgPanel"));
  auto* msgLayout = new QVBoxLayout(msgPanel_);
  msgLabel_ = new QLabel(QString::fromLatin1(form_.Label(kMsgLabel).caption.c_str()), msgPanel_);
  msgLabel_->setObjectName(QStringLiteral("MsgLabel"));
  msgLabel_->setAlignment(Qt::AlignHCenter);
  msgLayout->addWidget(msgLabel_);
  memo_ = new QPlainTextEdit(msgPanel_);
  memo_->setObjectName(QStringLiteral("QUILMsgViewer"));
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memo_->installEventFilter(this);
  msgLayout->addWidget(memo_);

  // The viewer panel: the data-entry program's record.
  omniPanel_ = new QFrame(msgPanel_);
  omniPanel_->setObjectName(QStringLiteral("OmniPanel"));
  omniPanel_->setAutoFillBackground(true);
  auto* omni = new QGridLayout(omniPanel_);
  // The order must follow ViewerField, because the same index picks both the object name here and
  // the slot in viewerFields_.
  const char* names[kViewerFieldCount] = {
      "SexVal",    "AgeVal",  "UnitVal", "DODVal",  "Cause1aVal", "Dur1aVal",  "Cause1bVal",
      "Dur1bVal",  "Cause1cVal", "Dur1cVal", "Cause1dVal", "Dur1dVal", "Cause2Val", "InjDescVal",
      "DOIVal",    "POIVal2", "DOSVal",  "TobVal",  "PregVal",    "POITextVal", "TransTextVal"};
  for (int f = 0; f < kViewerFieldCount; ++f) viewerFields_[static_cast<size_t>(f)] = ReadOnlyLine(omniPanel_, names[f]);
  auto field = [this](ViewerField f) { return viewerFields_[static_cast<size_t>(f)]; };
  auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), omniPanel_); };
  int row = 0;
  omni->addWidget(label("Sex:"), row, 0);
  omni->addWidget(field(kViewSex), row, 1);
  omni->addWidget(label("Age:"), row, 2);
  omni->addWidget(field(kViewAge), row, 3);
  omni->addWidget(label("Unit:"), row, 4);
  omni->addWidget(field(kViewUnit), row, 5);
  omni->addWidget(label("Date of Death:"), row, 6);
  omni->addWidget(field(kViewDateOfDeath), row, 7);
  ++row;
  omni->addWidget(label("Duration"), row, 7);
  const std::pair<ViewerField, ViewerField> causes[] = {
      {kView1a, kViewDur1a}, {kView1b, kViewDur1b}, {kView1c, kViewDur1c}, {kView1d, kViewDur1d}};
  const EditorLabel causeLabels[] = {kRecCountLbl, kLine1bLbl, kLine1cLbl, kLine1dLbl};
  for (int i = 0; i < 4; ++i) {
    ++row;
    QLabel* front = label(i == 0 ? "1a:" : form_.Label(causeLabels[i]).caption.c_str());
    if (i > 0) lineLabels_[causeLabels[i]] = front;
    omni->addWidget(front, row, 0);
    omni->addWidget(field(causes[i].first), row, 1, 1, 6);
    omni->addWidget(field(causes[i].second), row, 7);
  }
  ++row;
  lineLabels_[kPartIILbl] = label("II:");
  omni->addWidget(lineLabels_[kPartIILbl], row, 0);
  omni->addWidget(field(kViewPartII), row, 1, 1, 7);
  ++row;
  omni->addWidget(label("Injury Description:"), row, 0, 1, 2);
  omni->addWidget(field(kViewInjuryDescription), row, 2, 1, 6);
  ++row;
  omni->addWidget(label("Date of Inj:"), row, 0);
  omni->addWidget(field(kViewDateOfInjury), row, 1);
  QLabel* placeLabel = label("Place of Inj:");
  // Hidden explicitly, so showing the viewer panel does not bring the label and its field back.
  // Refresh still fills the field with its text.
  placeLabel->hide();
  field(kViewPlaceOfInjury)->hide();
  omni->addWidget(placeLabel, row, 2);
  omni->addWidget(field(kViewPlaceOfInjury), row, 3);
  omni->addWidget(label("Date of Surg:"), row, 4);
  omni->addWidget(field(kViewDateOfSurgery), row, 5);
  ++row;
  omni->addWidget(label("Tobacco:"), row, 0);
  omni->addWidget(field(kViewTobacco), row, 1);
  omni->addWidget(label("Pregnancy:"), row, 2);
  omni->addWidget(field(kViewPregnancy), row, 3);
  btnAI_ = new QPushButton(QString::fromLatin1(kOrigShown), omniPanel_);
  btnAI_->setObjectName(QStringLiteral("btnAI"));
  // Without focus the button can be clicked while the model's active control stays unchanged.
  btnAI_->setFocusPolicy(Qt::NoFocus);
  connect(btnAI_, &QPushButton::clicked, this, [this] {
    form_.btnAIClick();
    Refresh();
  });
  omni->addWidget(btnAI_, row, 6, 1, 2);
  msgLayout->addWidget(omniPanel_);
  // Shares cell (0, 0) with the grid, so the two occupy the same place and Refresh decides from
  // the model which of them is visible.
  middle->addWidget(msgPanel_, 0, 0);
  outer->addLayout(middle, 1);

  // The fields.
  auto* fields = new QGridLayout;
  int index = 0;
  for (const FieldLabel& f : kFieldLabels) {
    auto* caption = new QLabel(QString::fromLatin1(f.caption), this);
    caption->setBuddy(edits_[f.control]);
    // Three caption and edit pairs make a row, so each pair takes two columns. The Certifier entry
    // has index 7, which gives row 7 / 3 = 2 and column (7 % 3) * 2 = 2, with its edit in column
    // 3.
    const int r = index / 3;
    const int c = (index % 3) * 2;
    fields->addWidget(caption, r, c);
    if (f.control == kUCVal) {
      auto* box = new QHBoxLayout;
      box->addWidget(edits_[kUCVal]);
      auto* hint = new QLabel(QStringLiteral("<--F7"), this);
      hint->setStyleSheet(QStringLiteral("color: gray"));
      box->addWidget(hint);
      fields->addLayout(box, r, c + 1);
    } else {
      fields->addWidget(edits_[f.control], r, c + 1);
    }
    ++index;
  }
  outer->addLayout(fields);

  // The data-entry program's two text lines, shown with the viewer panel.
  auto* deLines = new QGridLayout;
  auto* poiLabel = new QLabel(QStringLiteral("Place of Injury Text"), this);
  auto* transLabel = new QLabel(QStringLiteral("Transportation Injury, Specify: "), this);
  deLines->addWidget(poiLabel, 0, 0);
  deLines->addWidget(field(kViewPlaceOfInjuryText), 0, 1);
  deLines->addWidget(transLabel, 1, 0);
  deLines->addWidget(field(kViewTransportText), 1, 1);
  // The two fields were created on the viewer panel, but adding deLines to the window's layout
  // makes them children of the window. Hiding omniPanel_ therefore does not hide them, and Refresh
  // switches this list separately.
  dataEntryLines_ = {poiLabel, field(kViewPlaceOfInjuryText), transLabel, field(kViewTransportText)};
  outer->addLayout(deLines);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  closeBtn_ = new QPushButton(QStringLiteral("&Close"), this);
  closeBtn_->setObjectName(QStringLiteral("CloseBtn"));
  helpBtn_ = new QPushButton(QStringLiteral("&Help"), this);
  helpBtn_->setObjectName(QStringLiteral("HelpBtn"));
  for (QPushButton* b : {closeBtn_, helpBtn_}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, which would tie Enter to
    // them; here Enter belongs to the form.
    b->setAutoDefault(false);
    b->installEventFilter(this);
    buttons->addWidget(b);
  }
  // The click does not close the window itself. Only if the model ends up closed does the Refresh
  // that follows call done().
  connect(closeBtn_, &QPushButton::clicked, this, [this] {
    form_.CloseBtnClick();
    Refresh();
  });
  connect(helpBtn_, &QPushButton::clicked, this, [this] {
    form_.Focus(kHelpBtn);
    form_.HelpBtnClick();
    Refresh();
  });
  outer->addLayout(buttons);

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < kStatusPanelCount; ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("Panel%1").arg(i));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedWidth(TQuilEditorForm::StatusPanelWidth(i));
    bar->addWidget(panel);
    panels_[static_cast<size_t>(i)] = panel;
  }
  outer->addWidget(bar);
}

// Translates a model control id into its widget. An id outside the range of controls, such as a
// negative one, gives null, which Refresh tests before it moves the focus.
QWidget* TfrmEditAllInput::WidgetOf(int control) const {
  switch (control) {
    case kICDGrid: return grid_;
    case kCloseBtn: return closeBtn_;
    case kHelpBtn: return helpBtn_;
    case kQUILMsgViewer: return memo_;
    default: return control >= 0 && control < kEditorControlCount ? edits_[static_cast<size_t>(control)] : nullptr;
  }
}

void TfrmEditAllInput::PaintGrid() {
  const TQuilEditorForm::Grid& cells = form_.GridCells();
  for (int r = 0; r < kCodeRows; ++r)
    for (int c = 0; c < kCodeColumns; ++c)
      grid_->item(r, c)->setText(FromLatin(cells[static_cast<size_t>(r)][static_cast<size_t>(c)]));
  // In grid mode the model's cell becomes the current one, which also undoes a selection the table
  // made by itself. Otherwise only the highlight is removed.
  if (form_.GridMode()) {
    grid_->setCurrentCell(form_.GridRow(), form_.GridColumn());
  } else {
    grid_->clearSelection();
  }
}

// Copies the whole model state into the widgets, then moves the focus, then closes the window if
// the model has closed. Call it after anything that may have changed the model. A nested call, for
// example from an event raised while painting, returns at once and leaves the work to the outer
// one.
void TfrmEditAllInput::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  setWindowTitle(FromLatin(form_.Caption()));
  recCount_->setText(FromLatin(form_.Label(kRecCountLbl).caption));
  for (int i = 0; i < kStatusPanelCount; ++i) panels_[static_cast<size_t>(i)]->setText(FromLatin(form_.StatusPanel(i)));
  const FormModel& model = form_.Model();
  for (int id = 0; id < kEditorControlCount; ++id) {
    TMaskEdit* edit = edits_[static_cast<size_t>(id)];
    if (edit == nullptr) continue;
    const FormControl& c = model.Control(id);
    edit->Refresh();
    edit->setEnabled(c.enabled);
    edit->setReadOnly(c.readOnly);
  }
  PaintGrid();
  grid_->setVisible(form_.GridVisible());
  msgPanel_->setVisible(form_.MsgPanelVisible());
  msgLabel_->setVisible(form_.Label(kMsgLabel).visible);
  memo_->setVisible(form_.MessageViewShown());
  QStringList lines;
  for (const std::string& line : form_.MessageLines()) lines << FromLatin(line);
  const QString memoText = lines.join(QLatin1Char('\n'));
  // Setting the text resets the caret and the scroll position, so an unchanged text is left alone.
  // Otherwise each key would throw the reader back to the top.
  if (memo_->toPlainText() != memoText) memo_->setPlainText(memoText);

  omniPanel_->setVisible(form_.OmniPanelVisible());
  omniPanel_->setEnabled(form_.OmniPanelEnabled());
  // The panel fills its background from the Window role, set to the model's colour. A system
  // colour is replaced by the window palette's Button colour instead of being converted.
  QPalette omniPalette = omniPanel_->palette();
  omniPalette.setColor(QPalette::Window, IsSystemColor(form_.OmniPanelColor()) ? palette().color(QPalette::Button)
                                                                              : ColorOf(form_.OmniPanelColor()));
  omniPanel_->setPalette(omniPalette);
  for (int f = 0; f < kViewerFieldCount; ++f) {
    QLineEdit* line = viewerFields_[static_cast<size_t>(f)];
    line->setText(FromLatin(form_.ViewerText(static_cast<ViewerField>(f))));
    // setText leaves the caret at the end, which would show the tail of a long text; position 0
    // shows its beginning.
    line->setCursorPosition(0);
    line->setToolTip(FromLatin(form_.ViewerHint(static_cast<ViewerField>(f))));
  }
  for (QWidget* w : dataEntryLines_) w->setVisible(form_.DataEntryLinesVisible());
  // Only these four slots of lineLabels_ are ever filled; the others are null and must not be used
  // here.
  for (EditorLabel l : {kLine1bLbl, kLine1cLbl, kLine1dLbl, kPartIILbl})
    lineLabels_[l]->setVisible(form_.Label(l).visible);
  btnAI_->setText(FromLatin(form_.Label(kBtnAI).caption));
  btnAI_->setVisible(form_.Label(kBtnAI).visible);

  // The model's active control gets the focus only when it can be seen and does not have it yet.
  // While refreshing_ is still true, the resulting FocusIn is not reported back to the model as a
  // click.
  QWidget* active = WidgetOf(model.ActiveControl());
  if (active != nullptr && isVisible() && active->isVisible() && focusWidget() != active) {
    active->setFocus(Qt::OtherFocusReason);
  }
  refreshing_ = false;
  // closingByForm_ is set before done(), so a reject or close event arriving meanwhile passes
  // through instead of asking the model again, and done() is called only once. If the window is
  // not visible yet, only the flag is set.
  if (form_.Closed() && !closingByForm_) {
    closingByForm_ = true;
    if (isVisible()) done(form_.Saved() ? QDialog::Accepted : QDialog::Rejected);
  }
}

// Order matters: FormShow prepares the model, modality must be set before show(), and the window
// must be visible before Refresh, which otherwise neither sets the focus nor calls done().
void TfrmEditAllInput::ShowModal() {
  closingByForm_ = false;
  form_.FormShow();
  CenterOnScreen(this);
  setModal(true);
  show();
  Refresh();
  // If FormShow already closed the model, the Refresh above has called done(). Running exec() then
  // would show the window again for a form that has ended.
  if (!closingByForm_) exec();
  // The loop ended without the form (the program's event loops told to end): as an end from
  // outside, the edit is kept for recovery.
  if (!form_.Closed()) {
    form_.EndUnattended();
    Refresh();
  }
}

// Passes one key press to the model as key code, shift state and character. A key for which
// FormKeyOf yields neither code nor character is dropped without a repaint.
void TfrmEditAllInput::SendKey(QKeyEvent* event) {
  const FormKey k = FormKeyOf(event);
  if (k.key == 0 && k.ch == 0) return;
  form_.KeyDown(k.key, k.shift, k.ch);
  Refresh();
}

void TfrmEditAllInput::keyPressEvent(QKeyEvent* event) {
  // Keys that reach the window outside a control go to the form as well.
  SendKey(event);
  // QDialog::keyPressEvent is deliberately not called: it would turn Esc into reject() and Enter
  // into a click on a default button, although the form has already handled the key.
  event->accept();
}

// Sees the events of the edits, the grid, the memo and the two buttons before they do. Key presses
// go to the model and stop here, so the widgets do not act on them a second time.
bool TfrmEditAllInput::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // This holds for the window's own mnemonics too: with the focus in an edit, Alt+C arrives as a
    // key press for the form instead of clicking Close.
    case QEvent::ShortcutOverride:
      // No shortcut of another window takes a key from the form: it comes as a key press.
      event->accept();
      return true;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // A selection made in the widget, for example by dragging the mouse, has to reach the engine
      // before the key does, because the form applies the key to the engine's text.
      if (auto* edit = qobject_cast<TMaskEdit*>(watched)) edit->HandSelectionToEngine();
      // Space presses a focused button, as usual.
      if ((watched == closeBtn_ || watched == helpBtn_) && key->key() == Qt::Key_Space) return false;
      SendKey(key);
      return true;
    }
    // A button emits its click when Space is released, so the two buttons must receive releases.
    // For the other widgets the press has done all the work.
    case QEvent::KeyRelease: return watched != closeBtn_ && watched != helpBtn_;
    case QEvent::FocusIn:
      // A click into the grid, the memo or a button gives the model the focus there.
      if (!refreshing_) {
        // The edits yield kNoControl here, since they report mouse focus through their own sink.
        // Focus gained by other means, such as window activation, fails the reason test below and
        // leaves the model unchanged.
        const int control = watched == grid_       ? kICDGrid
                            : watched == memo_     ? kQUILMsgViewer
                            : watched == closeBtn_ ? kCloseBtn
                            : watched == helpBtn_  ? kHelpBtn
                                                   : kNoControl;
        if (control != kNoControl && form_.ActiveControl() != control &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
          form_.Focus(control);
          Refresh();
        }
      }
      // The widget still needs the event itself to draw its caret or focus frame.
      return false;
    default: return QDialog::eventFilter(watched, event);
  }
}

// Ends the dialog only when the model has closed. Any other request becomes an Esc key for the
// form, which may merely leave the message view, so the window can still be open afterwards.
void TfrmEditAllInput::reject() {
  // Esc or the window's own close: the form decides.
  if (closingByForm_) {
    QDialog::reject();
    return;
  }
  // The program is ending (an end signal, the session's end close the open dialogs so): never
  // "Exit without saving?"; the edit is kept for the next opening's recovery.
  if (ProgramEndRequested()) {
    form_.EndUnattended();
  } else {
    form_.KeyDown(vk::Escape, {}, 0x1B);
  }
  Refresh();
}

// The event is refused first, because the window is closed by done() in Refresh and not by this
// event. If the model stays open, for instance after a No to leaving without saving, the window
// simply remains. Unlike reject(), this asks the form to close outright instead of sending Esc,
// which could just leave a view.
void TfrmEditAllInput::closeEvent(QCloseEvent* event) {
  if (closingByForm_) {
    event->accept();
    return;
  }
  event->ignore();
  if (ProgramEndRequested()) {
    form_.EndUnattended();
  } else {
    form_.Close();
  }
  Refresh();
}

}  // namespace plox::quil
