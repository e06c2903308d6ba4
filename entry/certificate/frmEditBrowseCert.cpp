#include "entry/certificate/frmEditBrowseCert.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtFormKey.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox {

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  // A caption is never cut: the panel scrolls instead.
  label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  return label;
}

// The label of a data-carrying label id in front of a line, or none.
int LineLabelOf(CertControl control) {
  switch (control) {
    case kCause1bVal: return kLine1bLabel;
    case kCause1cVal: return kLine1cLabel;
    case kCause1dVal: return kLine1dLabel;
    case kCause2Val: return kLabel12;
    default: return -1;
  }
}

}  // namespace

TfrmEditBrowseCert::TfrmEditBrowseCert(TEditBrowseCert& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(QStringLiteral("frmEditBrowseCert"));
  setWindowTitle(QStringLiteral("Edit Certificates"));
  BuildControls();
  installEventFilter(this);
  Refresh();
}

TfrmEditBrowseCert::~TfrmEditBrowseCert() = default;

void TfrmEditBrowseCert::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox"));
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);
  panel1_ = new QWidget(scroll_);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  panel1_->setAutoFillBackground(true);
  scroll_->setWidget(panel1_);
  outer->addWidget(scroll_, 1);

  auto* lines = new QVBoxLayout(panel1_);
  lines->setSpacing(4);
  const int charWidth = fontMetrics().averageCharWidth();

  for (int id = 0; id < kCertLabelCount; ++id) {
    const FormLabel& l = form_.Model().Label(id);
    labels_[static_cast<size_t>(id)] = MakeLabel(panel1_, QString::fromLatin1(l.name.c_str()), FromLatin(l.caption));
  }
  QFont bold = font();
  bold.setBold(true);
  for (CertLabel l : {kPoICode, kDataYr, kSODVal}) labels_[l]->setFont(bold);

  for (const CertFieldDef& def : CertFields()) {
    auto* edit = new TMaskEdit(panel1_);
    edit->setObjectName(QString::fromLatin1(def.name));
    edit->ShowEngineOf(&form_.Model().Control(def.control).engine);
    edit->SetAutoSelect(false);
    edit->setToolTip(QString::fromLatin1(def.hint));
    const CertControl control = def.control;
    edit->SetKeySink([this](QKeyEvent* event) { SendKey(event); });
    edit->installEventFilter(this);
    edit->SetMouseFocusSink([this, control] {
      form_.Model().SetFocus(control);
      Refresh();
    });
    edit->SetClickSink([this, control] {
      form_.CertValClick(control);
      Refresh();
    });
    const int chars = def.maxLength <= 0 ? 0 : (def.maxLength > 40 ? 40 : def.maxLength + 1);
    if (def.control == kEndOfRecordCtrl) {
      edit->setFixedWidth(0);
    } else if (def.maxLength <= 30) {
      edit->setFixedWidth(charWidth * chars + 12);
    }
    if (def.onPanel2) edit->hide();
    edits_[static_cast<size_t>(def.control)] = edit;
  }

  // The screen lines, each with its fields in tab order and their labels in front.
  auto line = [&](std::initializer_list<QWidget*> widgets, bool stretchLast = false) {
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    for (QWidget* w : widgets) row->addWidget(w);
    if (!stretchLast) row->addStretch(1);
    lines->addLayout(row);
  };
  auto label = [&](CertControl c) {
    return MakeLabel(panel1_, QString::fromLatin1(CertField(c).name) + QStringLiteral("Label"),
                     QString::fromLatin1(CertField(c).label));
  };
  auto bevel = [&] {
    auto* rule = new QFrame(panel1_);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    lines->addWidget(rule);
  };
  auto e = [&](CertControl c) -> QWidget* { return edits_[static_cast<size_t>(c)]; };

  line({label(kCertVal), e(kCertVal), label(kSexVal), e(kSexVal), label(kDODVal), e(kDODVal), labels_[kDataYr],
        labels_[kIncLbl]});
  line({label(kAgeVal), e(kAgeVal), label(kUnitVal), e(kUnitVal), MakeLabel(panel1_, "StateLabel", "State of Death:"),
        labels_[kSODVal]});
  bevel();
  {
    auto* headings = new QHBoxLayout();
    headings->addWidget(MakeLabel(panel1_, "CausesHeading", "Conditions Causing Death"));
    headings->addStretch(1);
    QWidget* duration = MakeLabel(panel1_, "DurationHeading", "Duration");
    duration->setFixedWidth(edits_[kDur1aVal]->width());
    headings->addWidget(duration);
    lines->addLayout(headings);
  }
  const CertControl causes[4][2] = {{kCause1aVal, kDur1aVal}, {kCause1bVal, kDur1bVal}, {kCause1cVal, kDur1cVal},
                                    {kCause1dVal, kDur1dVal}};
  for (const auto& pair : causes) {
    const int dataLabel = LineLabelOf(pair[0]);
    QWidget* front = dataLabel >= 0 ? static_cast<QWidget*>(labels_[static_cast<size_t>(dataLabel)]) : label(pair[0]);
    line({front, e(pair[0]), e(pair[1])}, true);
  }
  line({labels_[kLabel12], e(kCause2Val)}, true);
  line({label(kAutPerfVal), e(kAutPerfVal), label(kAutFindVal), e(kAutFindVal), label(kTobUseVal), e(kTobUseVal)});
  line({label(kIfFemVal), e(kIfFemVal), label(kMODVal), e(kMODVal), label(kDOSVal), e(kDOSVal), label(kActCodeVal),
        e(kActCodeVal)});
  bevel();
  line({label(kDOIVal), e(kDOIVal), label(kTimeInjVal), e(kTimeInjVal), e(kTimeUnitVal),
        MakeLabel(panel1_, "TimeUnitLabel", "(AM/PM/Military)"), label(kIAWVal), e(kIAWVal)});
  line({label(kPOIVal), e(kPOIVal), labels_[kPoICode]}, true);
  line({label(kInjuryDescVal), e(kInjuryDescVal)}, true);
  line({label(kTransInjVal), e(kTransInjVal), MakeLabel(panel1_, "KeyHelpLabel", "Alt-F1 - Key Help")});
  line({label(kCertifierVal), e(kCertifierVal), label(kStateSpecVal), e(kStateSpecVal), e(kEndOfRecordCtrl)});
  lines->addStretch(1);
  for (CertControl c : {kOccupationEdit, kIndustryEdit, kEducationEdit}) lines->addWidget(e(c));

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);
  for (size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setAutoFillBackground(true);
    panels_[i]->setFixedWidth(form_.PanelWidths[i]);
    bar->addWidget(panels_[i]);
  }
  outer->addWidget(bar);

  if (form_.Scale.scaleNumerator != form_.Scale.scaleDenominator) {
    QFont scaled = font();
    scaled.setPointSizeF(scaled.pointSizeF() * form_.Scale.scaleNumerator / form_.Scale.scaleDenominator);
    setFont(scaled);
  }
}

void TfrmEditBrowseCert::Refresh() {
  setWindowTitle(FromLatin(form_.Caption));
  QPalette panelPalette = panel1_->palette();
  panelPalette.setColor(QPalette::Window, IsSystemColor(form_.Panel1Color) ? palette().color(QPalette::Window)
                                                                           : ColorOf(form_.Panel1Color));
  panel1_->setPalette(panelPalette);

  const FormModel& model = form_.Model();
  for (int id = 0; id < kCertControlCount; ++id) {
    const FormControl& c = model.Control(id);
    TMaskEdit* edit = edits_[static_cast<size_t>(id)];
    edit->Refresh();
    edit->setReadOnly(c.readOnly);
    edit->setEnabled(c.enabled);
    if (!CertField(static_cast<CertControl>(id)).onPanel2) edit->setVisible(c.visible);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, IsSystemColor(c.color) ? palette().color(QPalette::Base) : ColorOf(c.color));
    edit->setPalette(p);
  }
  for (int id = 0; id < kCertLabelCount; ++id) {
    const FormLabel& l = model.Label(id);
    QLabel* label = labels_[static_cast<size_t>(id)];
    label->setText(FromLatin(l.caption));
    label->setVisible(l.visible);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ColorOf(l.color));
    label->setPalette(p);
  }
  for (size_t i = 0; i < panels_.size(); ++i) panels_[i]->setText(FromLatin(form_.Panels[i]));
  // The additional-information panel as the form draws it.
  const CertStatusPanel ai = form_.StatusBarDrawPanel();
  QPalette aiPalette = panels_[3]->palette();
  aiPalette.setColor(QPalette::Window, ai.filled ? ColorOf(ai.color) : palette().color(QPalette::Button));
  aiPalette.setColor(QPalette::WindowText, ColorOf(clBlack));
  panels_[3]->setPalette(aiPalette);
  panels_[3]->setText(FromLatin(ai.text));

  const int active = model.ActiveControl();
  if (active != kNoControl && isVisible()) {
    TMaskEdit* edit = edits_[static_cast<size_t>(active)];
    if (focusWidget() != edit) edit->setFocus(Qt::OtherFocusReason);
    scroll_->ensureWidgetVisible(edit);
  }
}

TfrmEditBrowseCert::FormKey TfrmEditBrowseCert::KeyOf(const QKeyEvent* event) { return FormKeyOf(event); }

void TfrmEditBrowseCert::SendKey(QKeyEvent* event) {
  const FormKey k = KeyOf(event);
  if (k.key == 0 && k.ch == 0) return;
  form_.KeyDown(k.key, k.shift, k.ch);
}

void TfrmEditBrowseCert::keyPressEvent(QKeyEvent* event) {
  // Keys that reach the window outside an edit go to the form as well.
  SendKey(event);
  event->accept();
}

bool TfrmEditBrowseCert::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // No shortcut of another window takes a key from the form: it comes as a key press.
      event->accept();
      return true;
    case QEvent::KeyPress: {
      if (auto* edit = qobject_cast<TMaskEdit*>(watched)) edit->HandSelectionToEngine();
      SendKey(static_cast<QKeyEvent*>(event));
      return true;
    }
    case QEvent::KeyRelease: return true;
    default: return QDialog::eventFilter(watched, event);
  }
}

void TfrmEditBrowseCert::reject() {
  // Esc or the window's own close: the form closes (its close handler runs).
  if (closingByForm_) {
    QDialog::reject();
    return;
  }
  form_.Close();
}

void TfrmEditBrowseCert::closeEvent(QCloseEvent* event) {
  if (closingByForm_) {
    event->accept();
    return;
  }
  event->ignore();
  form_.Close();
}

void TfrmEditBrowseCert::ShowModal() {
  closingByForm_ = false;
  scroll_->horizontalScrollBar()->setValue(0);
  setModal(true);
  // Hiding a dialog ends its modal run; while the form hides the window (its
  // additional-information screen is up) and shows it again, the run goes on.
  do {
    exec();
  } while (!closingByForm_ && !hiddenByForm_ && form_.Visible());
}

void TfrmEditBrowseCert::ShowNonBlocking() {
  closingByForm_ = false;
  scroll_->horizontalScrollBar()->setValue(0);
  show();
  Refresh();
}

void TfrmEditBrowseCert::Hide() {
  hiddenByForm_ = true;
  hide();
}

void TfrmEditBrowseCert::ShowAgain() {
  hiddenByForm_ = false;
  show();
  Refresh();
}

void TfrmEditBrowseCert::Activate() {
  raise();
  activateWindow();
}

void TfrmEditBrowseCert::Close() {
  closingByForm_ = true;
  if (isModal() && isVisible()) {
    done(QDialog::Rejected);
  } else {
    hide();
  }
}

Rect TfrmEditBrowseCert::Bounds() const {
  const QRect g = geometry();
  return Rect{g.x(), g.y(), g.width(), g.height()};
}

void TfrmEditBrowseCert::SetBounds(const Rect& bounds) {
  settingBounds_ = true;
  if (bounds.width > 0 && bounds.height > 0) {
    setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
  } else {
    move(bounds.left, bounds.top);
  }
  settingBounds_ = false;
}

void TfrmEditBrowseCert::BoundsChanged() {
  if (!settingBounds_ && isVisible()) form_.FormResize(Bounds());
}

void TfrmEditBrowseCert::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  BoundsChanged();
}

}  // namespace plox
