/*
 * Runs the pickers as modal windows and returns the index of the chosen line, or nothing when the
 * user cancels. TQtCertPickerWindows sends each request to the certifier's box, to a kept list
 * window or to one made for that call. In a list window, accept() stores the current row before
 * the dialog closes, and Run reads it once exec() is back. The rectangle given to Run is kept as
 * well, because showEvent places the window a second time.
 */
#include "entry/certificate/frmCodeList.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

// picker_ is a reference, so the definition must outlive the window.
TfrmCodeList::TfrmCodeList(const CertPickerDef& picker, QWidget* parent)
    : QDialog(parent), picker_(picker), list_(new QListWidget(this)) {
  setObjectName(QString::fromLatin1(picker.globalName));
  setWindowTitle(QString::fromLatin1(picker.caption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  for (const std::string& item : picker.items) list_->addItem(FromLatin(item));
  list_->setObjectName(QStringLiteral("ListBox"));
  list_->installEventFilter(this);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  const int rows = static_cast<int>(picker.items.size());
  const int width = std::max(list_->sizeHintForColumn(0) + 24, 180);
  // At most 17 rows are shown and the rest scroll. With rows 16 high, 8 items give 8 * 16 + 8 =
  // 136 and 30 items give 17 * 16 + 8 = 280. The floors of 180 and 13 hold when the items are
  // narrow or there are none to measure.
  resize(width, std::min(rows, 17) * std::max(list_->sizeHintForRow(0), 13) + 8);
  setFocusProxy(list_);
}

void TfrmCodeList::Place(const Rect& over) {
  // Over the form's frame as it stands now (or at the screen's centre), by the picker's own
  // frame, and wholly on the screen's free area.
  const CertPickerDef* picker = &picker_;
  // The lambda holds the rectangle and the pointer by value, so it does not depend on Place's own
  // variables.
  PlaceByFrame(this, [picker, over](const QSize& frame, const QRect& screen) {
    const Rect placed = PickerPlacement(*picker, over, frame.width(), frame.height(), {screen.width(), screen.height()});
    return QPoint(placed.left, placed.top);
  });
}

std::optional<int> TfrmCodeList::Run(const Rect& over) {
  over_ = over;
  chosen_ = -1;
  const TDialogOwner owner(this);
  Place(over);
  // OK with no current line leaves chosen_ at -1, which counts as a cancel.
  if (exec() != QDialog::Accepted || chosen_ < 0) return std::nullopt;
  return chosen_;
}

void TfrmCodeList::accept() {
  chosen_ = list_->currentRow();
  QDialog::accept();
}

void TfrmCodeList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window has its final size now.
  Place(over_);
  // A kept window still has the row of its last run, so each showing starts again at the top.
  list_->setCurrentRow(0);
  list_->setFocus();
}

void TfrmCodeList::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) list_->setCurrentRow(0);
}

bool TfrmCodeList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      accept();
      // The key ends here, so neither the list nor the dialog handles it a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TfrmCertifierList::TfrmCertifierList(QWidget* parent) : QDialog(parent), ok_(new QPushButton(QStringLiteral("&OK"), this)) {
  setObjectName(QStringLiteral("frmCertifierList"));
  setWindowTitle(QString::fromLatin1(CertPicker(CertPickerKind::Certifier).caption));
  auto* layout = new QVBoxLayout(this);
  // The labels show their texts as they stand: a doubled ampersand is one.
  for (const char* text : {kCertifierLabelD, kCertifierLabelP, kCertifierLabelM}) {
    layout->addWidget(new QLabel(QString::fromLatin1(text).replace(QStringLiteral("&&"), QStringLiteral("&")), this));
  }
  auto* own = new QLabel(QString::fromLatin1(kCertifierLabelOwn), this);
  QFont bold = own->font();
  bold.setBold(true);
  own->setFont(bold);
  layout->addWidget(own);
  layout->addWidget(ok_, 0, Qt::AlignHCenter);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
}

std::optional<int> TfrmCertifierList::Run() {
  const TDialogOwner owner(this);
  adjustSize();
  CenterOnScreen(this);
  ok_->setFocus();
  if (exec() != QDialog::Accepted) return std::nullopt;
  // There is no list to choose from; 0 only tells OK from a cancel.
  return 0;
}

// With a parent given, this set must be destroyed before it: Qt would otherwise delete child
// windows that the unique_ptrs still hold.
TQtCertPickerWindows::TQtCertPickerWindows(QWidget* parent) : parent_(parent) {
  for (const CertPickerDef& picker : CertPickerTable()) {
    if (!picker.longLived) continue;
    if (picker.kind == CertPickerKind::Certifier) {
      certifier_ = std::make_unique<TfrmCertifierList>(parent);
    } else {
      lists_[picker.kind] = std::make_unique<TfrmCodeList>(picker, parent);
    }
  }
}

TQtCertPickerWindows::~TQtCertPickerWindows() = default;

std::optional<int> TQtCertPickerWindows::Run(const CertPickerDef& picker, const Rect& over) {
  // Relies on the certifier's table entry being longLived, since the constructor makes certifier_
  // only then.
  if (picker.kind == CertPickerKind::Certifier) return certifier_->Run();
  auto it = lists_.find(picker.kind);
  if (it != lists_.end()) return it->second->Run(over);
  TfrmCodeList once(picker, parent_);
  return once.Run(over);
}

// The pointer is borrowed; the set keeps ownership.
QDialog* TQtCertPickerWindows::Window(CertPickerKind kind) const {
  if (kind == CertPickerKind::Certifier) return certifier_.get();
  auto it = lists_.find(kind);
  return it != lists_.end() ? it->second.get() : nullptr;
}

}  // namespace plox
