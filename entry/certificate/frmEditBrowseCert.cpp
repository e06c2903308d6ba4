#include "entry/certificate/frmEditBrowseCert.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/base/UserDialogs.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtFormKey.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/certificate/qtCertFieldEdit.h"

#include <algorithm>
#include <cmath>

namespace plox {

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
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

// The widest of `characters` in `metrics`.
QChar WidestOf(const QString& characters, const QFontMetrics& metrics) {
  QChar widest = characters.isEmpty() ? QLatin1Char(' ') : characters.at(0);
  for (QChar c : characters) {
    if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
  }
  return widest;
}

// The printable characters a coder types (the fields take letters in upper case).
QString TypedCharacters() {
  QString all;
  for (char c = ' '; c <= '~'; ++c) {
    if (c < 'a' || c > 'z') all.append(QLatin1Char(c));
  }
  return all;
}

// The widest value a field can show in `metrics`: each position of its mask (or each character
// up to its maximum length) holding the widest character it takes, the literals as they stand.
QString LongestValueOf(CertControl control, const QFontMetrics& metrics) {
  const CertFieldDef& def = CertField(control);
  const QChar digit = WidestOf(QStringLiteral("0123456789"), metrics);
  const QChar any = WidestOf(TypedCharacters(), metrics);
  const TEditMask mask{std::string_view(def.mask)};
  if (!mask.IsMasked()) return QString(def.maxLength > 0 ? def.maxLength : 0, any);
  QString value;
  for (size_t i = 0; i < mask.Length(); ++i) {
    switch (mask.At(i).kind) {
      case TEditMask::Kind::Literal: value.append(QLatin1Char(mask.At(i).literal)); break;
      case TEditMask::Kind::Digit: value.append(digit); break;
      case TEditMask::Kind::DigitOrSign: value.append(WidestOf(QStringLiteral("0123456789+- "), metrics)); break;
      case TEditMask::Kind::Letter:
        value.append(WidestOf(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), metrics));
        break;
      case TEditMask::Kind::LetterOrDigit:
        value.append(WidestOf(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), metrics));
        break;
      case TEditMask::Kind::Any: value.append(any); break;
    }
  }
  return value;
}

// The width of a label that shows its whole text.
int LabelWidth(const QLabel* label) {
  const QFontMetrics metrics(label->font());
  const int margins = 2 * (label->frameWidth() + label->margin()) + 2;
  return std::max(label->sizeHint().width(), metrics.horizontalAdvance(label->text()) + margins);
}

// The longest texts the status panels show: the fields' hints, "F1-Help", the record position,
// the additional-information panel and the typing mode.
QString LongestPanelText(int index, const QFontMetrics& metrics) {
  QStringList texts;
  switch (index) {
    case 0:
      for (const CertFieldDef& def : CertFields()) texts << QString::fromLatin1(def.hint);
      break;
    case 1: texts << QStringLiteral("F1-Help"); break;
    case 2: {
      const QString number(6, WidestOf(QStringLiteral("0123456789"), metrics));
      texts << QStringLiteral("Record ") + number + QStringLiteral(" of ") + number
            << QStringLiteral("Adding Record 1") + number;
      break;
    }
    case 3: texts << QString::fromLatin1(kAIPanelText); break;
    default: texts << QString::fromLatin1(kTypingOvr) << QString::fromLatin1(kTypingIns); break;
  }
  QString longest;
  for (const QString& t : texts) {
    if (metrics.horizontalAdvance(t) > metrics.horizontalAdvance(longest)) longest = t;
  }
  return longest;
}

}  // namespace

void TfrmEditBrowseCert::Showing(bool shown) {
  // While it is shown, the boxes and dialogs opened belong to it (the dialog-owner seam).
  SetFrontWindowShown(this, shown);
}

TfrmEditBrowseCert::TfrmEditBrowseCert(TEditBrowseCert& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(QStringLiteral("frmEditBrowseCert"));
  setWindowTitle(QStringLiteral("Edit Certificates"));
  baseFont_ = font();
  BuildControls();
  installEventFilter(this);
  FitToScreen();
  Refresh();
}

TfrmEditBrowseCert::~TfrmEditBrowseCert() {
  if (isVisible()) hide();
  Showing(false);
}

void TfrmEditBrowseCert::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // The panel follows the view's width (FitPanelToView); the bars show only when the screen
  // cannot hold the form.
  scroll_->setWidgetResizable(false);
  scroll_->setFocusPolicy(Qt::NoFocus);
  panel1_ = new QWidget(scroll_);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  panel1_->setAutoFillBackground(true);
  scroll_->setWidget(panel1_);
  scroll_->viewport()->installEventFilter(this);
  outer->addWidget(scroll_, 1);

  for (int id = 0; id < kCertLabelCount; ++id) {
    const FormLabel& l = form_.Model().Label(id);
    labels_[static_cast<size_t>(id)] = MakeLabel(panel1_, QString::fromLatin1(l.name.c_str()), FromLatin(l.caption));
  }

  for (const CertFieldDef& def : CertFields()) {
    auto* edit = new TCertFieldEdit(panel1_);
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
    if (def.onPanel2) edit->hide();
    edits_[static_cast<size_t>(def.control)] = edit;

    // The label in front of the field: the data-carrying continuation labels stand in front of
    // their lines.
    const int dataLabel = LineLabelOf(def.control);
    if (dataLabel >= 0) {
      fieldLabels_[static_cast<size_t>(def.control)] = labels_[static_cast<size_t>(dataLabel)];
    } else if (def.label[0] != '\0' && !def.onPanel2) {
      fieldLabels_[static_cast<size_t>(def.control)] = MakeLabel(
          panel1_, QString::fromLatin1(def.name) + QStringLiteral("Label"), QString::fromLatin1(def.label));
    }
  }
  stateLabel_ = MakeLabel(panel1_, QStringLiteral("StateLabel"), QStringLiteral("State of Death:"));
  causesHeading_ = MakeLabel(panel1_, QStringLiteral("CausesHeading"), QStringLiteral("Conditions Causing Death"));
  durationHeading_ = MakeLabel(panel1_, QStringLiteral("DurationHeading"), QStringLiteral("Duration"));
  timeUnitLabel_ = MakeLabel(panel1_, QStringLiteral("TimeUnitLabel"), QStringLiteral("(AM/PM/Military)"));
  keyHelpLabel_ = MakeLabel(panel1_, QStringLiteral("KeyHelpLabel"), QStringLiteral("Alt-F1 - Key Help"));
  for (size_t i = 0; i < bevels_.size(); ++i) {
    bevels_[i] = new QFrame(panel1_);
    bevels_[i]->setObjectName(QStringLiteral("Bevel%1").arg(i + 1));
    bevels_[i]->setFrameShape(QFrame::HLine);
    bevels_[i]->setFrameShadow(QFrame::Sunken);
  }

  // The screen lines, each with its fields in tab order and their labels in front.
  auto label = [&](CertControl c, int spacing = 0) {
    return PanelItem{fieldLabels_[static_cast<size_t>(c)], -1, spacing, false};
  };
  auto field = [&](CertControl c, int spacing = 1) { return PanelItem{edits_[static_cast<size_t>(c)], c, spacing, false}; };
  auto text = [&](QWidget* w, int spacing, bool atRight = false) { return PanelItem{w, -1, spacing, atRight}; };
  auto items = [&](std::vector<PanelItem> list) { lines_.push_back(PanelLine{PanelLine::Items, std::move(list), 0}); };
  items({label(kCertVal), field(kCertVal), label(kSexVal, 2), field(kSexVal), label(kDODVal, 2), field(kDODVal),
         text(labels_[kDataYr], 1), text(labels_[kIncLbl], 2)});
  items({label(kAgeVal), field(kAgeVal), label(kUnitVal, 2), field(kUnitVal), text(stateLabel_, 2, true),
         text(labels_[kSODVal], 1, true)});
  lines_.push_back(PanelLine{PanelLine::Bevel, {}, 0});
  lines_.push_back(PanelLine{PanelLine::Causes, {}, 0});
  items({label(kAutPerfVal), field(kAutPerfVal), label(kAutFindVal, 2), field(kAutFindVal), label(kTobUseVal, 2),
         field(kTobUseVal)});
  items({label(kIfFemVal), field(kIfFemVal), label(kMODVal, 2), field(kMODVal), label(kDOSVal, 2), field(kDOSVal),
         label(kActCodeVal, 2), field(kActCodeVal)});
  lines_.push_back(PanelLine{PanelLine::Bevel, {}, 1});
  items({label(kDOIVal), field(kDOIVal), label(kTimeInjVal, 2), field(kTimeInjVal), field(kTimeUnitVal),
         text(timeUnitLabel_, 1), label(kIAWVal, 2), field(kIAWVal)});
  items({label(kPOIVal), field(kPOIVal), text(labels_[kPoICode], 1)});
  items({label(kInjuryDescVal), field(kInjuryDescVal)});
  items({label(kTransInjVal), field(kTransInjVal), text(keyHelpLabel_, 2, true)});
  items({label(kCertifierVal), field(kCertifierVal), label(kStateSpecVal, 2), field(kStateSpecVal),
         field(kEndOfRecordCtrl, 0)});

  // The status bar: five panels from the left, placed by LayOutStatusBar.
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("StatusBar"));
  for (size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setAutoFillBackground(true);
  }
  statusBar_ = bar;
  outer->addWidget(bar);
}

void TfrmEditBrowseCert::ApplyFont(double scale) {
  fontScale_ = scale;
  QFont scaled = baseFont_;
  if (scale != 1.0) {
    if (baseFont_.pointSizeF() > 0) {
      scaled.setPointSizeF(baseFont_.pointSizeF() * scale);
    } else {
      scaled.setPixelSize(static_cast<int>(baseFont_.pixelSize() * scale + 0.5));
    }
  }
  setFont(scaled);
  QFont bold = scaled;
  bold.setBold(true);
  for (CertLabel l : {kPoICode, kDataYr, kSODVal}) labels_[l]->setFont(bold);
  Measure();
}

int TfrmEditBrowseCert::StatusPanelNeed(int index) const {
  const QLabel* panel = panels_[static_cast<size_t>(index)];
  const QFontMetrics metrics(panel->font());
  // A framed label without an indent of its own sets its text in from the frame by half an "x".
  const int indent = panel->indent() >= 0   ? panel->indent()
                     : panel->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 - panel->margin()
                                               : 0;
  const int margins = 2 * (panel->frameWidth() + panel->margin()) + std::max(0, indent) + 4;
  return metrics.horizontalAdvance(LongestPanelText(index, metrics)) + margins;
}

int TfrmEditBrowseCert::LayOutStatusBar(int width, bool apply) {
  // The form's widths, narrowed towards what their texts need where the window is narrower;
  // a window narrower than every text needs takes the panels on two rows.
  constexpr int kGap = 2;
  std::array<int, 5> wanted{};
  std::array<int, 5> need{};
  int total = -kGap;
  int spare = 0;
  for (size_t i = 0; i < wanted.size(); ++i) {
    need[i] = StatusPanelNeed(static_cast<int>(i));
    wanted[i] = std::max(form_.PanelWidths[i], need[i]);
    total += wanted[i] + kGap;
    spare += wanted[i] - need[i];
  }
  const int excess = std::min(spare, std::max(0, total - width));
  const int panelHeight = panels_[0]->sizeHint().height();
  int x = 0;
  int y = 0;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (spare > 0) {
      wanted[i] -= static_cast<int>((static_cast<long long>(wanted[i] - need[i]) * excess + spare - 1) / spare);
    }
    const int wide = std::max(wanted[i], need[i]);
    if (x > 0 && x + wide > width) {
      x = 0;
      y += panelHeight + kGap;
    }
    if (apply) panels_[i]->setGeometry(x, y, wide, panelHeight);
    x += wide + kGap;
  }
  return y + panelHeight;
}

void TfrmEditBrowseCert::Measure() {
  const QFontMetrics metrics(font());
  margin_ = metrics.averageCharWidth();
  blank_ = metrics.horizontalAdvance(QLatin1Char(' '));
  room_ = 2 * metrics.averageCharWidth();
  lineGap_ = std::max(2, metrics.height() / 4);
  rowHeight_ = edits_[kCertVal]->sizeHint().height();
  for (int id = 0; id < kCertControlCount; ++id) {
    auto* edit = static_cast<TCertFieldEdit*>(edits_[static_cast<size_t>(id)]);
    const QFontMetrics m(edit->font());
    const CertControl control = static_cast<CertControl>(id);
    longest_[static_cast<size_t>(id)] = LongestValueOf(control, m);
    // The field as wide as its longest value, with the edit's frame and margins around it; a
    // long field may take no less than ten of its widest characters a row.
    constexpr int kProbe = 1000;
    const int around = kProbe - edit->TextWidthFor(kProbe);
    fieldWidth_[static_cast<size_t>(id)] = control == kEndOfRecordCtrl ? 0 : m.horizontalAdvance(longest_[static_cast<size_t>(id)]) + around;
    narrowest_[static_cast<size_t>(id)] =
        IsLongField(control) ? m.horizontalAdvance(longest_[static_cast<size_t>(id)].left(10)) + around
                             : fieldWidth_[static_cast<size_t>(id)];
  }
  labelColumn_ = 0;
  for (CertControl c : {kCause1aVal, kCause1bVal, kCause1cVal, kCause1dVal, kCause2Val}) {
    labelColumn_ = std::max(labelColumn_, LabelWidth(fieldLabels_[static_cast<size_t>(c)]));
  }

  // The narrowest panel, and the one whose lines hold their fields on one row (Part II and the
  // injury description run over rows whatever the screen).
  minimumWidth_ = 0;
  preferredWidth_ = 0;
  for (const PanelLine& line : lines_) {
    int narrow = 2 * margin_;
    int wide = 2 * margin_;
    if (line.kind == PanelLine::Causes) {
      const int columns = labelColumn_ + blank_ + room_ + fieldWidth_[kDur1aVal];
      narrow += std::max({columns + narrowest_[kCause1aVal], labelColumn_ + blank_ + narrowest_[kCause2Val],
                          labelColumn_ + blank_ + LabelWidth(causesHeading_) + room_ + std::max(fieldWidth_[kDur1aVal], LabelWidth(durationHeading_))});
      wide += columns + fieldWidth_[kCause1aVal];
    } else if (line.kind == PanelLine::Items) {
      bool oneRow = true;
      for (const PanelItem& item : line.items) {
        const int before = item.spacing == 1 ? blank_ : item.spacing == 2 ? room_ : 0;
        narrow += before + ItemWidth(item, true);
        wide += before + ItemWidth(item, false);
        if (item.control == kInjuryDescVal) oneRow = false;
      }
      if (!oneRow) wide = 0;
    }
    minimumWidth_ = std::max(minimumWidth_, narrow);
    preferredWidth_ = std::max(preferredWidth_, wide);
  }
  preferredWidth_ = std::max(preferredWidth_, minimumWidth_);
}

bool TfrmEditBrowseCert::IsLongField(int control) {
  switch (control) {
    case kCause1aVal: case kCause1bVal: case kCause1cVal: case kCause1dVal: case kCause2Val: case kPOIVal:
    case kInjuryDescVal: case kTransInjVal: case kCertifierVal: case kStateSpecVal:
      return true;
    default:
      return false;
  }
}

int TfrmEditBrowseCert::ItemWidth(const PanelItem& item, bool narrowest) const {
  if (item.control >= 0) {
    return narrowest ? narrowest_[static_cast<size_t>(item.control)] : fieldWidth_[static_cast<size_t>(item.control)];
  }
  auto* label = static_cast<QLabel*>(item.widget);
  // A label that carries data is as wide as the widest text it shows.
  const QFontMetrics m(label->font());
  const QChar digit = WidestOf(QStringLiteral("0123456789"), m);
  const QChar letter = WidestOf(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), m);
  QString widest;
  if (label == labels_[kDataYr]) widest = QString(4, digit);
  if (label == labels_[kSODVal]) widest = QString(2, letter);
  if (label == labels_[kPoICode]) widest = QStringLiteral("(") + letter + QStringLiteral(")");
  if (label == labels_[kIncLbl]) widest = QStringLiteral("(INC)");
  return std::max(LabelWidth(label), m.horizontalAdvance(widest) + 2);
}

int TfrmEditBrowseCert::LongHeight(int control, int width) const {
  auto* edit = static_cast<TCertFieldEdit*>(edits_[static_cast<size_t>(control)]);
  // The longest value holds no blank: its rows are filled to their last character.
  const auto rows =
      TCertFieldEdit::BreakRows(longest_[static_cast<size_t>(control)], edit->fontMetrics(), edit->TextWidthFor(width));
  return std::max(rowHeight_, edit->HeightForRows(static_cast<int>(rows.size())));
}

int TfrmEditBrowseCert::LayOut(int width, bool apply) {
  const int right = width - margin_;
  int y = margin_ / 2;
  auto place = [&](QWidget* w, int x, int top, int wide, int high) {
    if (apply) w->setGeometry(x, top, std::max(0, wide), high);
  };
  // A label stands in the middle of the first row of its line.
  auto placeItem = [&](QWidget* w, int x, int wide, int high) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
      const int labelHeight = label->sizeHint().height();
      place(w, x, y + (rowHeight_ - labelHeight) / 2, wide, labelHeight);
    } else {
      place(w, x, y, wide, high);
    }
  };
  auto spacing = [&](const PanelItem& item) { return item.spacing == 1 ? blank_ : item.spacing == 2 ? room_ : 0; };

  for (const PanelLine& line : lines_) {
    if (line.kind == PanelLine::Bevel) {
      place(bevels_[static_cast<size_t>(line.bevel)], margin_, y, width - 2 * margin_, 2);
      y += 2 + lineGap_;
      continue;
    }
    if (line.kind == PanelLine::Causes) {
      // The cause lines: their labels in one column, the fields beside them, the durations in a
      // column at the right; Part II across both columns.
      const int causeX = margin_ + labelColumn_ + blank_;
      const int durationWidth = fieldWidth_[kDur1aVal];
      const int durationX = right - durationWidth;
      place(causesHeading_, causeX, y, LabelWidth(causesHeading_), causesHeading_->sizeHint().height());
      place(durationHeading_, durationX, y, LabelWidth(durationHeading_), durationHeading_->sizeHint().height());
      y += causesHeading_->sizeHint().height() + lineGap_ / 2;
      const CertControl causes[4][2] = {{kCause1aVal, kDur1aVal}, {kCause1bVal, kDur1bVal}, {kCause1cVal, kDur1cVal},
                                        {kCause1dVal, kDur1dVal}};
      for (const auto& pair : causes) {
        const int wide = durationX - room_ - causeX;
        const int high = LongHeight(pair[0], wide);
        placeItem(fieldLabels_[static_cast<size_t>(pair[0])], margin_, labelColumn_, 0);
        place(edits_[static_cast<size_t>(pair[0])], causeX, y, wide, high);
        place(edits_[static_cast<size_t>(pair[1])], durationX, y, durationWidth, rowHeight_);
        y += high + lineGap_;
      }
      const int high = LongHeight(kCause2Val, right - causeX);
      placeItem(fieldLabels_[kCause2Val], margin_, labelColumn_, 0);
      place(edits_[kCause2Val], causeX, y, right - causeX, high);
      y += high + lineGap_;
      continue;
    }
    // A line of items: the long fields share what the others leave, none wider than its longest
    // value on one row.
    int fixed = 0;
    std::vector<const PanelItem*> longItems;
    for (const PanelItem& item : line.items) {
      fixed += spacing(item);
      if (item.control >= 0 && IsLongField(item.control)) {
        longItems.push_back(&item);
      } else {
        fixed += ItemWidth(item, false);
      }
    }
    std::vector<int> share(line.items.size(), 0);
    int left = std::max(0, width - 2 * margin_ - fixed);
    for (size_t pending = longItems.size(); pending > 0;) {
      // The narrowest wish first: what it does not take goes to the others.
      const PanelItem* smallest = nullptr;
      for (const PanelItem* item : longItems) {
        const size_t i = static_cast<size_t>(item - line.items.data());
        if (share[i] == 0 && (smallest == nullptr || fieldWidth_[static_cast<size_t>(item->control)] <
                                                        fieldWidth_[static_cast<size_t>(smallest->control)])) {
          smallest = item;
        }
      }
      const size_t i = static_cast<size_t>(smallest - line.items.data());
      share[i] = std::min(fieldWidth_[static_cast<size_t>(smallest->control)], left / static_cast<int>(pending));
      left -= share[i];
      --pending;
    }
    int high = rowHeight_;
    for (const PanelItem* item : longItems) {
      const size_t i = static_cast<size_t>(item - line.items.data());
      high = std::max(high, LongHeight(item->control, share[i]));
    }
    int x = margin_;
    int rightWidth = 0;
    for (const PanelItem& item : line.items) {
      if (item.atRight) rightWidth += spacing(item) + ItemWidth(item, false);
    }
    int rx = right - rightWidth;
    for (size_t i = 0; i < line.items.size(); ++i) {
      const PanelItem& item = line.items[i];
      const bool isLong = item.control >= 0 && IsLongField(item.control);
      const int wide = isLong ? share[i] : ItemWidth(item, false);
      const int itemHeight = isLong ? LongHeight(item.control, wide) : rowHeight_;
      if (item.atRight) {
        rx += spacing(item);
        placeItem(item.widget, rx, wide, itemHeight);
        rx += wide;
      } else {
        x += spacing(item);
        placeItem(item.widget, x, wide, itemHeight);
        x += wide;
      }
    }
    y += high + lineGap_;
  }
  // The controls of the hidden second panel.
  for (CertControl c : {kOccupationEdit, kIndustryEdit, kEducationEdit}) place(edits_[c], margin_, y, fieldWidth_[c], rowHeight_);
  return y - lineGap_ + margin_ / 2;
}

QRect TfrmEditBrowseCert::ScreenArea() const {
  if (hasScreenArea_) return screenArea_;
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TfrmEditBrowseCert::SetScreenArea(const QRect& area) {
  hasScreenArea_ = true;
  screenArea_ = area;
  FitToScreen();
  const Rect bounds = form_.Bounds();
  SetBounds(bounds);
}

void TfrmEditBrowseCert::FitToScreen() {
  const QRect area = ScreenArea();
  const int availableWidth = area.width() - frameExtra_.width();
  const int availableHeight = area.height() - frameExtra_.height();
  const Rect bounds = form_.Bounds();
  const double wanted = form_.Scale.scaleDenominator > 0
                            ? static_cast<double>(form_.Scale.scaleNumerator) / form_.Scale.scaleDenominator
                            : 1.0;
  // The form's enlargement where the form then fits the screen, else the largest one below it
  // that fits (in steps of 5 per cent), and at least the program's font.
  for (double scale = std::max(wanted, 1.0);; scale -= 0.05) {
    if (scale < 1.0) scale = 1.0;
    ApplyFont(scale);
    int statusWidth = 0;
    for (int i = 0; i < static_cast<int>(panels_.size()); ++i) statusWidth = std::max(statusWidth, StatusPanelNeed(i));
    const int minimum = std::max(MinimumPanelWidth(), statusWidth);
    const int width = std::min(availableWidth, std::max({PreferredPanelWidth(), bounds.width, minimum}));
    const int height = LayOut(std::max(width, minimum), false) + LayOutStatusBar(width, false);
    fitted_ = QSize(width, std::max(height, bounds.height));
    const bool fits = minimum <= availableWidth && height <= availableHeight;
    if (fits || scale <= 1.0) break;
  }
  FitPanelToView();
}

QSize TfrmEditBrowseCert::FittedSize(QSize wanted) {
  const QRect area = ScreenArea();
  const int availableWidth = area.width() - frameExtra_.width();
  const int availableHeight = area.height() - frameExtra_.height();
  return QSize(std::min(std::max(wanted.width(), fitted_.width()), availableWidth),
               std::min(std::max(wanted.height(), fitted_.height()), availableHeight));
}

void TfrmEditBrowseCert::FitPanelToView() {
  if (layingOut_) return;
  layingOut_ = true;
  // The view's whole area, and the room each scroll bar takes of it when shown.
  const QSize whole = scroll_->maximumViewportSize();
  const int barWidth = scroll_->verticalScrollBar()->sizeHint().width();
  const int barHeight = scroll_->horizontalScrollBar()->sizeHint().height();
  // The layout for the scroll bars it brings itself: the first of no bars, the vertical one, the
  // horizontal one, both, under which the panel laid out at the width left needs exactly those
  // bars. (Laid out for the view without bars, a panel that then needs the vertical bar loses
  // its width to it and wraps a line onto one row more than its height has room for.)
  int width = 0;
  int height = 0;
  QSize view;
  for (const auto& [vertical, horizontal] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    view = whole - QSize(vertical ? barWidth : 0, horizontal ? barHeight : 0);
    width = std::max(view.width(), MinimumPanelWidth());
    height = LayOut(width, false);
    if ((height > view.height()) == vertical && (width > view.width()) == horizontal) break;
  }
  LayOut(width, true);
  panel1_->resize(width, std::max(height, view.height()));
  layingOut_ = false;
}

void TfrmEditBrowseCert::ShowFieldInView(int control) {
  if (control == kCertVal) {
    // A certificate starts at its first field: the view goes back to the top left.
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
    return;
  }
  // The whole field with all its rows, and its label in front; where the view cannot hold them,
  // the row with the caret.
  TMaskEdit* edit = edits_[static_cast<size_t>(control)];
  const auto show = [this](const QWidget* w) {
    const QRect r = w->geometry();
    scroll_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 8, r.height() / 2 + 8);
  };
  show(edit);
  if (QLabel* label = fieldLabels_[static_cast<size_t>(control)]; label != nullptr && label->isVisible()) show(label);
  scroll_->ensureWidgetVisible(edit, 8, 8);
}

void TfrmEditBrowseCert::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitToFrame();
}

void TfrmEditBrowseCert::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  FitToFrame();
}

void TfrmEditBrowseCert::FitToFrame() {
  // A window manager's frame takes room of the screen too.
  if (!isVisible() || settingBounds_) return;
  const QSize extra = frameGeometry().size() - geometry().size();
  if (extra != frameExtra_ && extra.width() >= 0 && extra.height() >= 0) {
    frameExtra_ = extra;
    frameOffset_ = geometry().topLeft() - frameGeometry().topLeft();
    FitToScreen();
    SetBounds(Bounds());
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
    ShowFieldInView(active);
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
  // A window manager puts its frame around the window only a little after it shows, and no event
  // of its own says so: the window is fitted to it as soon as it is known.
  if (watched == this && event->type() != QEvent::Hide) FitToFrame();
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
    case QEvent::Resize:
      if (watched == scroll_->viewport()) {
        FitPanelToView();
        // The view's scroll ranges follow its new size after this event: the focused field is
        // brought into view once they have.
        if (!focusQueued_) {
          focusQueued_ = true;
          QMetaObject::invokeMethod(this, [this] {
            focusQueued_ = false;
            const int active = form_.Model().ActiveControl();
            if (active != kNoControl && isVisible()) ShowFieldInView(active);
          }, Qt::QueuedConnection);
        }
      }
      return QDialog::eventFilter(watched, event);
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
  Showing(true);
  // Hiding a dialog ends its modal run; while the form hides the window (its
  // additional-information screen is up) and shows it again, the run goes on.
  do {
    exec();
  } while (!closingByForm_ && !hiddenByForm_ && form_.Visible());
}

void TfrmEditBrowseCert::ShowNonBlocking() {
  closingByForm_ = false;
  scroll_->horizontalScrollBar()->setValue(0);
  Showing(true);
  show();
  Refresh();
}

void TfrmEditBrowseCert::Hide() {
  hiddenByForm_ = true;
  hide();
  Showing(false);
}

void TfrmEditBrowseCert::ShowAgain() {
  hiddenByForm_ = false;
  Showing(true);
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
  Showing(false);
}

Rect TfrmEditBrowseCert::Bounds() const {
  const QRect g = geometry();
  return Rect{g.x(), g.y(), g.width(), g.height()};
}

Rect TfrmEditBrowseCert::Frame() const {
  const QRect g = frameGeometry();
  return Rect{g.x(), g.y(), g.width(), g.height()};
}

void TfrmEditBrowseCert::SetBounds(const Rect& bounds) {
  settingBounds_ = true;
  // The form's place, in a size that holds the content, kept inside the screen's free area.
  const QSize size = FittedSize(QSize(bounds.width, bounds.height));
  const QRect area = ScreenArea();
  // (The frame's left and top parts stand before the window's own left and top.)
  const int left = std::max(area.left() + frameOffset_.x(),
                            std::min(bounds.left, area.right() + 1 - size.width() - frameExtra_.width() + frameOffset_.x()));
  const int top = std::max(area.top() + frameOffset_.y(),
                           std::min(bounds.top, area.bottom() + 1 - size.height() - frameExtra_.height() + frameOffset_.y()));
  setGeometry(left, top, size.width(), size.height());
  settingBounds_ = false;
}

void TfrmEditBrowseCert::BoundsChanged() {
  if (!settingBounds_ && isVisible()) form_.FormResize(Bounds());
}

void TfrmEditBrowseCert::resizeEvent(QResizeEvent* event) {
  statusBar_->setFixedHeight(LayOutStatusBar(width(), true));
  QDialog::resizeEvent(event);
  BoundsChanged();
}

}  // namespace plox
