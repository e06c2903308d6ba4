/*
 * Turns user input into calls on the dialog's rules and then redraws itself from what the rules
 * hold. Key presses, list choices and clicks run a rules call followed by AfterRules, which either
 * closes the dialog or calls Refresh. Refresh copies captions, items, places, colours and focus
 * from the model into the Qt widgets, with refreshing_ raised so that its own focus changes are
 * not taken for the user's. Lists are widened to their longest item, and the columns to their
 * right, and if need be the whole form, give way. BuildControls has to run before anything that
 * reads controls_ or labels_.
 */
#include "entry/tools/dlgFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtFormKey.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox {

namespace {

// The panel's starting size. FitCheckBoxes keeps the difference between this width and the form's
// when the form grows, and the status bar takes the height left below the panel.
constexpr int kPanelWidth = 625;
constexpr int kPanelHeight = 193;

const char* ButtonCaption(int control) {
  switch (control) {
    case kGenerateButton1: return "&Generate Database";
    case kCancelButton1: return "&Cancel";
    default: return "&Save Filters";
  }
}

// The width a list needs to show the widest of `items` whole in its font.
int ListWidthFor(const QComboBox* list, const std::vector<std::string>& items) {
  const QFontMetrics metrics(list->font());
  int text = 0;
  for (const std::string& item : items) text = std::max(text, metrics.horizontalAdvance(FromLatin(item)));
  // The style adds its own frame and arrow to the bare text size, so the result is right for
  // whatever style is in use.
  QStyleOptionComboBox option;
  option.initFrom(list);
  option.editable = false;
  return list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), list).width();
}

// Tells the controls that stand in the filter rows, whose columns shift when a list is widened,
// from the boxes and buttons, which FitCheckBoxes places.
bool InARow(int control) {
  const FilterControlKind kind = KindOfControl(control);
  return kind == FilterControlKind::List || kind == FilterControlKind::Value;
}

// A system colour is taken from the form's palette, not the widget's, so a widget painted earlier
// gets its normal look back. Base and Button are both set because fields draw their background
// with the one and closed lists, in many styles, with the other.
void Paint(QWidget* widget, int32_t color, const QPalette& base) {
  QPalette p = widget->palette();
  const QColor c = IsSystemColor(color) ? base.color(QPalette::Base) : ColorOf(color);
  p.setColor(QPalette::Base, c);
  p.setColor(QPalette::Button, IsSystemColor(color) ? base.color(QPalette::Button) : c);
  widget->setPalette(p);
}

}  // namespace

TfrmFilter::TfrmFilter(TFilterDialogRules& rules, QWidget* parent) : QDialog(parent), rules_(rules) {
  setObjectName(QStringLiteral("frmFilter"));
  setWindowTitle(QString::fromLatin1(kFilterCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(kFilterClientWidth, kFilterClientHeight);
  BuildControls();
  // Each list as wide as the widest of the items it can hold (it starts with all of them).
  for (int id = 0; id < kFilterControlCount; ++id) {
    if (KindOfControl(id) == FilterControlKind::List) {
      // Measured once, before the first Refresh, because ListExtra reads it for every placement.
      // The entry stays as it is when the rules later shorten the list, and it stays 0 for
      // controls that are not lists.
      listNeed_[static_cast<size_t>(id)] = ListWidthFor(static_cast<QComboBox*>(controls_[static_cast<size_t>(id)]), rules_.Items(id));
    }
  }
  Refresh();
  CenterOnScreen(this);
}

// A list that needs 140 pixels in a place of 120 gives 20; one that needs 100 gives 0, so a list
// is never made narrower than its place.
int TfrmFilter::ListExtra(int control) const {
  if (KindOfControl(control) != FilterControlKind::List) return 0;
  return std::max(0, listNeed_[static_cast<size_t>(control)] - rules_.Place(control).width);
}

// With columns at 10, 150 and 300 whose lists need 5, 12 and 0 pixels extra, a left of 310 belongs
// to column 300 and moves by 5 + 12 = 17, while a left of 150 moves by 5. A left before the first
// column belongs to none and moves by 0.
int TfrmFilter::ShiftAt(int left) const {
  // The columns of the rows shown: a list wider than its place moves what stands in the columns
  // to its right by as much (a label moves with the column it stands over).
  std::vector<std::pair<int, int>> columns;
  for (int id = 0; id < kFilterControlCount; ++id) {
    // A hidden control takes no room, so the shift has to be worked out again whenever rows or the
    // unit column come and go.
    if (!InARow(id) || !rules_.Model().Control(id).visible) continue;
    const int column = rules_.Place(id).left;
    auto it = std::find_if(columns.begin(), columns.end(), [column](const auto& c) { return c.first == column; });
    if (it == columns.end()) {
      columns.emplace_back(column, ListExtra(id));
    } else {
      // Rows share columns, so the neediest row decides and the rows stay aligned.
      it->second = std::max(it->second, ListExtra(id));
    }
  }
  int own = -1;
  for (const auto& [column, extra] : columns) {
    if (column <= left) own = std::max(own, column);
  }
  int shift = 0;
  for (const auto& [column, extra] : columns) {
    // A column's own extra is left out: it widens the list to the right and does not move its left
    // edge.
    if (column < own) shift += extra;
  }
  return shift;
}

TfrmFilter::~TfrmFilter() = default;

// The widgets belong to their Qt parents, so the arrays only point at them. A control's id is its
// index in controls_, and KindOfControl(id) picks the class created here, which is what makes the
// static_casts elsewhere valid.
void TfrmFilter::BuildControls() {
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("FilterPanel1"));
  panel_->setGeometry(0, 0, kPanelWidth, kPanelHeight);

  const FormModel& model = rules_.Model();
  for (int id = 0; id < kFilterLabelCount; ++id) {
    auto* label = new QLabel(FromLatin(model.Label(id).caption), panel_);
    label->setObjectName(QString::fromLatin1(model.Label(id).name.c_str()));
    labels_[static_cast<size_t>(id)] = label;
  }
  for (int id = 0; id < kFilterControlCount; ++id) {
    const QString name = QString::fromLatin1(model.Control(id).name.c_str());
    QWidget* widget = nullptr;
    switch (KindOfControl(id)) {
      case FilterControlKind::List: {
        auto* list = new QComboBox(panel_);
        list->setEditable(false);
        // Qt emits activated only for a choice by the user, not for setCurrentIndex, so Refresh
        // does not come back through here.
        connect(list, &QComboBox::activated, this, [this, id](int index) {
          rules_.ChooseItem(id, index);
          AfterRules();
        });
        widget = list;
        break;
      }
      case FilterControlKind::Value: {
        auto* edit = new TMaskEdit(panel_);
        // The field is handed the address of an engine inside the rules' model, so the rules must
        // outlive the form.
        edit->ShowEngineOf(&rules_.Model().Control(id).engine);
        edit->SetAutoSelect(false);
        edit->SetKeySink([this](QKeyEvent* event) { SendKey(event); });
        edit->SetMouseFocusSink([this, id] {
          // Focus given by Refresh already comes from the model; passing it back would start
          // another round of rules and Refresh.
          if (refreshing_) return;
          rules_.Model().SetFocus(id);
          AfterRules();
        });
        const int row = RowOfControl(id);
        edit->SetClickSink([this, row] {
          rules_.ValueMEditClick(row);
          AfterRules();
        });
        widget = edit;
        break;
      }
      case FilterControlKind::CheckBox: {
        auto* box = new QCheckBox(id == kBothCheckBox ? QStringLiteral("Search both AI and original files")
                                                      : QStringLiteral("Remove filtered records from original file"),
                                  panel_);
        // A click reaches the box through the rules, which give it the focus first.
        box->setFocusPolicy(Qt::TabFocus);
        // Qt has already flipped the tick when clicked arrives. The Refresh in AfterRules sets it
        // again from Checked, so a click the rules do not act on leaves no stray tick.
        connect(box, &QCheckBox::clicked, this, [this, id] {
          rules_.ClickControl(id);
          AfterRules();
        });
        widget = box;
        break;
      }
      case FilterControlKind::Button: {
        auto* button = new QPushButton(QString::fromLatin1(ButtonCaption(id)), panel_);
        // Buttons in a QDialog are auto-default unless told otherwise; Enter is to go to the rules
        // like the other keys. With tab focus only, a mouse click does not move the focus before
        // the rules have run.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, id] {
          rules_.ClickControl(id);
          AfterRules();
        });
        widget = button;
        break;
      }
    }
    widget->setObjectName(name);
    widget->installEventFilter(this);
    controls_[static_cast<size_t>(id)] = widget;
  }
  // The buttons and boxes stand in tab order for the platform's own order too.
  for (int id = 1; id < kFilterControlCount; ++id) setTabOrder(controls_[static_cast<size_t>(id - 1)], controls_[static_cast<size_t>(id)]);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar1"));
  statusBar_->setSizeGripEnabled(false);
  statusBar_->setGeometry(0, kPanelHeight, kFilterClientWidth, kFilterClientHeight - kPanelHeight);
  auto* panelText = new QLabel(QString::fromLatin1(kFilterStatusText), statusBar_);
  panelText->setObjectName(QStringLiteral("StatusPanel0"));
  statusBar_->addWidget(panelText, 1);
}

void TfrmFilter::Refresh() {
  // Stays up until the end of the method; an early return in between would leave later mouse focus
  // ignored.
  refreshing_ = true;
  const FormModel& model = rules_.Model();
  const QPalette base = palette();
  for (int id = 0; id < kFilterLabelCount; ++id) {
    QLabel* label = labels_[static_cast<size_t>(id)];
    const FormLabel& l = model.Label(id);
    const FilterPlace& place = rules_.LabelPlace(id);
    label->setText(FromLatin(l.caption));
    label->adjustSize();
    // The place is the unshifted one from the rules, so repeated calls do not add up their shifts.
    label->move(place.left + ShiftAt(place.left), place.top);
    label->setVisible(l.visible);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ColorOf(l.color));
    label->setPalette(p);
  }
  for (int id = 0; id < kFilterControlCount; ++id) {
    QWidget* widget = controls_[static_cast<size_t>(id)];
    const FormControl& c = model.Control(id);
    const FilterPlace& place = rules_.Place(id);
    if (InARow(id)) {
      widget->setGeometry(place.left + ShiftAt(place.left), place.top, place.width + ListExtra(id), place.height);
    } else {
      widget->setGeometry(place.left, place.top, place.width, place.height);
    }
    widget->setVisible(c.visible);
    widget->setEnabled(c.enabled);
    switch (KindOfControl(id)) {
      case FilterControlKind::List: {
        auto* list = static_cast<QComboBox*>(widget);
        const std::vector<std::string>& items = rules_.Items(id);
        bool same = list->count() == static_cast<int>(items.size());
        // The items are compared first and rebuilt only on a difference. Unequal counts end the
        // comparison before it starts, so items is not read past its end.
        for (int i = 0; same && i < list->count(); ++i) same = ToLatin(list->itemText(i)) == items[static_cast<size_t>(i)];
        const QSignalBlocker block(list);
        if (!same) {
          list->clear();
          for (const std::string& item : items) list->addItem(FromLatin(item));
        }
        list->setCurrentIndex(rules_.ItemIndex(id));
        Paint(list, c.color, base);
        break;
      }
      case FilterControlKind::Value: {
        auto* edit = static_cast<TMaskEdit*>(widget);
        edit->Refresh();
        Paint(edit, c.color, base);
        break;
      }
      case FilterControlKind::CheckBox: {
        auto* box = static_cast<QCheckBox*>(widget);
        const QSignalBlocker block(box);
        box->setChecked(rules_.Checked(id));
        break;
      }
      case FilterControlKind::Button: break;
    }
  }
  // Comes after the loop, which has just put the boxes and buttons back in their plain places, and
  // needs the rows' final geometry to find the right edge.
  FitCheckBoxes();
  const int active = model.ActiveControl();
  // Before the window is shown the focus is left alone; showEvent calls Refresh again and sets it
  // then.
  if (active != kNoControl && isVisible()) {
    QWidget* widget = controls_[static_cast<size_t>(active)];
    if (focusWidget() != widget) widget->setFocus(Qt::OtherFocusReason);
  }
  refreshing_ = false;
}

void TfrmFilter::FitCheckBoxes() {
  // The two boxes keep their places but are as wide as their texts need in the form's font; the
  // Generate and Cancel buttons beside them move right by what the boxes took of the room before
  // them, and the form grows when the buttons or the widened lists would pass its edge.
  int boxesRight = 0;
  for (int id : {kBothCheckBox, kRemoveCheckBox}) {
    QWidget* box = controls_[static_cast<size_t>(id)];
    const FilterPlace& place = rules_.Place(id);
    box->resize(std::max(place.width, box->sizeHint().width()), place.height);
    boxesRight = std::max(boxesRight, place.left + box->width());
  }
  constexpr int kGap = 8;
  // For a button placed at 288, boxes that end at 300 give 300 + 8 - 288 = 20, and boxes that end
  // at 270 give 0.
  const int shift = std::max(0, boxesRight + kGap - rules_.Place(kGenerateButton1).left);
  // Starting from the design width keeps the form from getting narrower than that, yet lets it
  // shrink back when a wide row is hidden.
  int right = kFilterClientWidth;
  for (int id : {kGenerateButton1, kCancelButton1}) {
    QWidget* button = controls_[static_cast<size_t>(id)];
    const FilterPlace& place = rules_.Place(id);
    button->move(place.left + shift, place.top);
    // QRect's right() is the last pixel inside the rectangle, hence the 1 added to reach its edge.
    right = std::max(right, button->geometry().right() + 1 + kGap);
  }
  for (int id = 0; id < kFilterControlCount; ++id) {
    if (InARow(id) && rules_.Model().Control(id).visible) {
      right = std::max(right, controls_[static_cast<size_t>(id)]->geometry().right() + 1 + kGap);
    }
  }
  for (const QLabel* label : labels_) {
    // isHidden also gives the right answer before the form is on screen, when isVisible is false
    // for every child.
    if (!label->isHidden()) right = std::max(right, label->geometry().right() + 1 + kGap);
  }
  if (width() != right) {
    setFixedSize(right, kFilterClientHeight);
    panel_->resize(right - (kFilterClientWidth - kPanelWidth), kPanelHeight);
    statusBar_->resize(right, kFilterClientHeight - kPanelHeight);
  }
}

int TfrmFilter::ShowModal() {
  // Lowered here because AfterRules does nothing while it is up.
  closing_ = false;
  setModal(true);
  return exec();
}

void TfrmFilter::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Refresh();
}

int TfrmFilter::ControlOf(QObject* widget) const {
  for (int id = 0; id < kFilterControlCount; ++id) {
    if (controls_[static_cast<size_t>(id)] == widget) return id;
  }
  return kNoControl;
}

void TfrmFilter::SendKey(QKeyEvent* event) {
  const FormKey k = FormKeyOf(event);
  // Keys that yield neither a code nor a character, as FormKeyOf reports them, run no rules and
  // cause no redraw.
  if (k.key == 0 && k.ch == 0) return;
  rules_.Model().KeyDown(k.key, k.shift, k.ch);
  AfterRules();
}

void TfrmFilter::AfterRules() {
  if (closing_) return;
  if (rules_.CloseRequested()) {
    // Raised before done, so that events set off by hiding the window find AfterRules inactive.
    closing_ = true;
    rules_.Model().DropQueuedFocus();
    done(rules_.Accepted() ? QDialog::Accepted : QDialog::Rejected);
    return;
  }
  Refresh();
}

bool TfrmFilter::eventFilter(QObject* watched, QEvent* event) {
  const int id = ControlOf(watched);
  if (id == kNoControl) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // No shortcut of another window takes a key from the dialog.
      event->accept();
      // An accepted override makes Qt deliver the key as an ordinary KeyPress, which the next case
      // passes to the rules.
      return true;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // The list opens its items with Alt+Down or F4, as the platform's list does.
      if (KindOfControl(id) == FilterControlKind::List &&
          ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) || key->key() == Qt::Key_F4)) {
        static_cast<QComboBox*>(watched)->showPopup();
        return true;
      }
      // Has to come before SendKey, so that the key works on the selection the user sees in the
      // field.
      if (auto* edit = qobject_cast<TMaskEdit*>(watched)) edit->HandSelectionToEngine();
      SendKey(key);
      // The widget never gets the key itself; a list would otherwise move its choice a second
      // time, and Tab would move the focus past the rules.
      return true;
    }
    // Releases are held back too, since the widgets did not see the presses.
    case QEvent::KeyRelease: return true;
    case QEvent::FocusIn: {
      // A click into a list: the focus moves through the rules, which may send it elsewhere.
      const auto* focus = static_cast<QFocusEvent*>(event);
      // Only lists are handled here: value fields report mouse focus through their sink, and boxes
      // and buttons act on clicked.
      if (!refreshing_ && KindOfControl(id) == FilterControlKind::List && focus->reason() == Qt::MouseFocusReason) {
        rules_.Model().SetFocus(id);
        AfterRules();
      }
      return QDialog::eventFilter(watched, event);
    }
    default: return QDialog::eventFilter(watched, event);
  }
}

void TfrmFilter::keyPressEvent(QKeyEvent* event) {
  // Keys that reach the window outside a control go to the rules as well.
  SendKey(event);
  // QDialog's own handler is not called, as it would close on Esc and press a default button on
  // Enter without asking the rules.
  event->accept();
}

void TfrmFilter::reject() {
  // The window's close box (Esc comes through the rules' keys).
  if (closing_) {
    QDialog::reject();
    return;
  }
  // QDialog sends the close box here. The flag is raised first, so that focus changes during the
  // closing no longer redraw the form.
  closing_ = true;
  QDialog::reject();
}

void InstallFilterDialog(QWidget* mainWindow) {
  // The runner may be called long after this returns; the QPointer turns null if the window is
  // destroyed meanwhile.
  QPointer<QWidget> main(mainWindow);
  SetFilterDialogRunner([main](TFilterDialogRules& rules) {
    // A new form is built for each run and destroyed at its end. ShowModal's result is not passed
    // on; the outcome is read from the rules.
    TfrmFilter form(rules, DialogOwner(main.data()));
    form.ShowModal();
  });
}

}  // namespace plox
